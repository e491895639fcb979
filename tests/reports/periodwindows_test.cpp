// The twenty period-report windows through their real widgets: every statement runs and its
// footer counts its rows, a start after the end lists nothing, every subtotal action groups by
// its keys, and 반품 입고 내역 and 업무집계 through the main menu with print and both exports.
#include "periodfixture.h"

#include "app/libmain.h"
#include "app/mainmenu.h"
#include "platform/report/pages.h"
#include "reports/summaries/monthtotals.h"
#include "reports/summaries/returnlists.h"
#include "reports/summaries/totals.h"
#include "reports/summaries/windows.h"
#include "support/screenshots.h"

#include <QMdiArea>
#include <QSpinBox>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTest>
#include <QToolButton>

using namespace kovantu;
using namespace kovantu::test;
using namespace kovantu::reports;

namespace {

// Drives the report windows in three ways that share one fixture. The first test builds a fresh
// window for each table row and compares row counts and footers. The second keeps its windows open
// from row to row and checks the grouping each subtotal action leaves. The last goes through the
// main menu, where user rights, printing and the exports come in. ReportAnswerer stands by while
// windows run, recording boxes, save dialogs and previews so a test can check them afterwards. The
// expected counts rest on the fixture's data, so a change there moves them.
class PeriodWindows : public PeriodFixture {
protected:
    using Maker = std::function<std::unique_ptr<TReportFrame_f>(PeriodWindows &)>;
    template <typename W> static Maker make()
    {
        // The fixture comes in as an argument because make() is static and has no object of its
        // own. The explicit return type turns each window's pointer into the common base, so
        // windows of different classes fit in one table.
        return [](PeriodWindows &f) -> std::unique_ptr<TReportFrame_f> { return f.open<W>(); };
    }
};

TEST_F(PeriodWindows, EveryStatementRunsCountsItsRowsAndAStartAfterTheEndListsNothing)
{
    struct Case {
        const char *title;
        Maker open;
        // Used twice: as the grid's record count and as the number in the footer text, so 3 must
        // give both 3 records and "Count=3".
        int mayRows;
        // Null where no count footer is to be checked; the row counts are still compared.
        const char *countField;
    };
    // Eighteen windows that run over a period; the two twelve-month tables after the loop make up
    // the twenty. Opening is put off until a row's turn, so only one of these windows exists at a
    // time.
    const Case cases[] = {
        {"반품 입고 내역", make<TReportCommon10_f>(), 3, "cxGrid1TV1PUMMYUNG"},
        {"반품 출고 내역", make<TReportCommon11_f>(), 1, "cxGrid1TV1PUMMYUNG"},
        {"수금 할인 내역", make<TReportCommon12_f>(), 1, "cxGrid1TV1CUNICK"},
        {"지불 할인 내역", make<TReportCommon13_f>(), 1, "cxGrid1TV1CUNICK"},
        {"품목분류별 거래 집계", make<TReportProduct16_f>(), 2, "cxGrid1TV1pbname"},
        {"품목별 거래 집계", make<TReportProduct23_f>(), 2, "cxGrid1TV1pummyung"},
        {"일자별 거래액 집계", make<TReportCommon7_f>(), 5, "cxGrid1TV1date"},
        {"일자별 입출금 집계", make<TReportCommon9_f>(), 4, "cxGrid1TV1date"},
        {"거래처별 거래액 집계", make<TReportCommon8_f>(), 3, "cxGrid1TV1cunick"},
        {"거래처별 과세구분 거래액 집계", make<TReportCustomer6_f>(), 3, "cxGrid1TV1cunick"},
        {"거래처별 장부구분 입출금 집계", make<TReportCustomer7_f>(), 2, "cxGrid1TV1cunick"},
        {"거래사원별 거래액 집계", make<TReportEmployee7_f>(), 2, "cxGrid1TV1daname"},
        {"거래사원별 과세구분 거래액 집계", make<TReportEmployee9_f>(), 2, "cxGrid1TV1daname"},
        {"거래사원별 장부구분 입출금 집계", make<TReportEmployee10_f>(), 2, "cxGrid1TV1daname"},
        {"항목별 입출금 내역", make<TReportCommon5_f>(), 6, "cxGrid1TV1acgwamok"},
        {"항목별 입출금 집계", make<TReportCommon16_f>(), 6, "cxGrid1TV1acgwamok"},
        {"전체 입출금 내역", make<TReportCommon20_f>(), 6, "cxGrid1TV1acgwamok"},
        {"업무집계", make<TReportCommon14_f>(), 16, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        std::unique_ptr<TReportFrame_f> w = c.open(*this);
        EXPECT_EQ(w->windowTitle(), u(c.title));
        // In place before the first run, so that a box raised by either run is caught by the check
        // at the end of the pass. Declared after the window, it is also destroyed before it.
        ReportAnswerer answers(*main->SaveDialog1);
        may(*w);
        EXPECT_EQ(w->cxGrid1TV1->recordCount(), c.mayRows);
        if (c.countField) {
            // Rows with an empty cell in the counted column count too (a transfer has no title).
            EXPECT_EQ(footer(*w, c.countField), QStringLiteral("Count=%1").arg(c.mayRows));
        }
        // One picture is enough for this table. Pending events are handled first so that layout
        // and painting are done before the grab.
        if (w->windowTitle() == u("전체 입출금 내역")) {
            QApplication::processEvents();
            EXPECT_TRUE(w->grab().save(screenshotPath("report_cash_all.png")));
        }
        // The same window goes on with its rows still listed, so a count of 0 also shows that the
        // new run took the old rows away. Both dates lie in the month that has just listed rows,
        // so only their order can empty the grid.
        w->startdate->setDate(QDate(2024, 5, 31));
        w->enddate->setDate(QDate(2024, 5, 1));
        w->ac_view->trigger();
        EXPECT_EQ(w->cxGrid1TV1->recordCount(), 0);
        if (c.countField) {
            EXPECT_EQ(footer(*w, c.countField), QStringLiteral("Count=0"));
        }
        // Gives anything the runs left queued a chance to show itself before the boxes are
        // counted.
        QApplication::processEvents();
        EXPECT_TRUE(answers.boxes.isEmpty()) << answers.boxes.join(QLatin1Char('\n')).toStdString();
    }
    // The twelve-month tables: their months in place of the period.
    for (bool products : {false, true}) {
        SCOPED_TRACE(products);
        std::unique_ptr<TMonthTotals_f> w;
        if (products)
            w = open<TReportProduct13_f>();
        else
            w = open<TReportCustomer2_f>();
        // isVisibleTo() asks whether the field would show if the window did, so the answer does
        // not depend on the window being on screen.
        EXPECT_FALSE(w->startdate->isVisibleTo(w.get()));
        ReportAnswerer answers(*main->SaveDialog1);
        w->ac_view->trigger();
        EXPECT_EQ(w->cxGrid1TV1->recordCount(), 2);
        // The two zeros that follow prove different things: the first that a change of year
        // empties the grid without a run, the second that a run for 2030 finds nothing.
        w->start_year->setValue(2030);
        EXPECT_EQ(w->cxGrid1TV1->recordCount(), 0);
        w->ac_view->trigger();
        EXPECT_EQ(w->cxGrid1TV1->recordCount(), 0);
        QApplication::processEvents();
        EXPECT_TRUE(answers.boxes.isEmpty());
    }
}

TEST_F(PeriodWindows, EverySubtotalActionGroupsByItsKeys)
{
    // window is a key of the map below, not a class name. second is an empty string for a single
    // key and must not be null, because the loop reads its first character.
    struct Case {
        const char *window;
        const char *action, *caption, *first, *second;
    };
    // Each window named in the cases needs an entry here: the lookup uses at(), which throws on an
    // unknown key.
    const std::map<QString, Maker> windows = {
        {QStringLiteral("10"), make<TReportCommon10_f>()}, {QStringLiteral("12"), make<TReportCommon12_f>()},
        {QStringLiteral("23"), make<TReportProduct23_f>()}, {QStringLiteral("7"), make<TReportCommon7_f>()},
        {QStringLiteral("9"), make<TReportCommon9_f>()},   {QStringLiteral("8"), make<TReportCommon8_f>()},
        {QStringLiteral("5"), make<TReportCommon5_f>()},   {QStringLiteral("20"), make<TReportCommon20_f>()},
        {QStringLiteral("c2"), make<TReportCustomer2_f>()}, {QStringLiteral("p13"), make<TReportProduct13_f>()},
    };
    const Case cases[] = {
        {"10", "ac_GroupMonth", "년월", "yearmonth", ""},
        {"10", "ac_GroupMonthCustomer", "년월 - 거래처", "yearmonth", "customer"},
        {"10", "ac_GroupMonthPerson", "년월 - 거래사원", "yearmonth", "person"},
        {"10", "ac_GroupMonthProductGroup", "년월 - 품목분류", "yearmonth", "productgroup"},
        {"10", "ac_GroupMonthProduct", "년월 - 품목", "yearmonth", "product"},
        {"10", "ac_GroupCustomer", "거래처", "customer", ""},
        {"10", "ac_GroupCustomerMonth", "거래처 - 년월", "customer", "yearmonth"},
        {"10", "ac_GroupCustomerPerson", "거래처 - 거래사원", "customer", "person"},
        {"10", "ac_GroupCustomerProductgroup", "거래처 - 품목분류", "customer", "productgroup"},
        {"10", "ac_GroupCustomerProduct", "거래처 - 품목", "customer", "product"},
        {"10", "ac_GroupPerson", "거래사원", "person", ""},
        {"10", "ac_GroupPersonMonth", "거래사원 - 년월", "person", "yearmonth"},
        {"10", "ac_GroupPersonCustomer", "거래사원 - 거래처", "person", "customer"},
        {"10", "ac_GroupPersonProductgroup", "거래사원 - 품목분류", "person", "productgroup"},
        {"10", "ac_GroupPersonProduct", "거래사원 - 품목", "person", "product"},
        {"10", "ac_GroupProductgroup", "품목분류", "productgroup", ""},
        {"10", "ac_GroupProductgroupMonth", "품목분류 - 년월", "productgroup", "yearmonth"},
        {"10", "ac_GroupProductgroupCustomer", "품목분류 - 거래처", "productgroup", "customer"},
        {"10", "ac_GroupProductgroupPerson", "품목분류 - 거래사원", "productgroup", "person"},
        {"10", "ac_GroupProductgroupProduct", "품목분류 - 품목", "productgroup", "product"},
        {"10", "ac_GroupProduct", "품목", "product", ""},
        {"10", "ac_GroupProductMonth", "품목 - 년월", "product", "yearmonth"},
        {"10", "ac_GroupProductCustomer", "품목 - 거래처", "product", "customer"},
        {"10", "ac_GroupProductPerson", "품목 - 거래사원", "product", "person"},
        {"10", "ac_GroupProductProductgroup", "품목 - 품목분류", "product", "productgroup"},
        {"12", "ac_GroupMonth", "년월", "yearmonth", ""},
        {"12", "ac_GroupMonthCustomer", "년월 - 거래처", "yearmonth", "customer"},
        {"12", "ac_GroupMonthPerson", "년월 - 거래사원", "yearmonth", "person"},
        {"12", "ac_GroupMonthJong", "년월 - 종류", "yearmonth", "jong"},
        {"12", "ac_GroupCustomer", "거래처", "customer", ""},
        {"12", "ac_GroupCustomerMonth", "거래처 - 년월", "customer", "yearmonth"},
        {"12", "ac_GroupCustomerPerson", "거래처 - 거래사원", "customer", "person"},
        {"12", "ac_GroupCustomerJong", "거래처 - 종류", "customer", "jong"},
        {"12", "ac_GroupPerson", "거래사원", "person", ""},
        {"12", "ac_GroupPersonMonth", "거래사원 - 년월", "person", "yearmonth"},
        {"12", "ac_GroupPersonCustomer", "거래사원 - 거래처", "person", "customer"},
        {"12", "ac_GroupPersonJong", "거래사원 - 종류", "person", "jong"},
        {"12", "ac_GroupJong", "종류", "jong", ""},
        {"12", "ac_GroupJongMonth", "종류 - 년월", "jong", "yearmonth"},
        {"12", "ac_GroupJongCustomer", "종류 - 거래처", "jong", "customer"},
        {"12", "ac_GroupJongPerson", "종류 - 거래사원", "jong", "person"},
        {"23", "ac_GroupProductGroup", "소계 품목분류", "productgroup", ""},
        {"7", "ac_Groupdate", "소계 년월", "yearmonth", ""},
        {"9", "ac_Groupdate", "소계 년월", "yearmonth", ""},
        {"8", "ac_GroupGubun", "소계 거래처구분", "gubun", ""},
        {"8", "ac_GroupPerson", "소계 담당사원", "person", ""},
        {"5", "ac_Groupacgwamok", "소계 항목", "account", ""},
        {"5", "ac_Groupyearmonth", "소계 년월", "yearmonth", ""},
        {"5", "ac_Groupbooks", "소계 장부", "books", ""},
        {"20", "ac_Groupacgwamok", "소계 항목", "account", ""},
        {"20", "ac_Groupyearmonth", "소계 년월", "yearmonth", ""},
        {"20", "ac_Groupbooks", "소계 장부", "books", ""},
        {"c2", "ac_GroupPerson", "소계 담당사원", "person", ""},
        {"p13", "ac_GroupProductGroup", "소계 품목분류", "productgroup", ""},
    };
    // Windows are kept for the whole test so that each is built and first run once, however many
    // cases name it. Each case therefore starts from the grouping the one before it left.
    std::map<QString, std::unique_ptr<TReportFrame_f>> open;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.window) + " " + c.action);
        // The first use of a key creates an empty pointer in the map; the reference lets the new
        // window be stored straight into that slot.
        std::unique_ptr<TReportFrame_f> &w = open[QString::fromLatin1(c.window)];
        if (!w) {
            w = windows.at(QString::fromLatin1(c.window))(*this);
            // The twelve-month tables take a year in place of the period, so they are run as they
            // open rather than through may().
            if (!dynamic_cast<TMonthTotals_f *>(w.get()))
                may(*w);
            else
                w->ac_view->trigger();
            // With no records there would be no group rows, and the loop over them further down
            // would pass without checking anything.
            ASSERT_GT(w->cxGrid1TV1->recordCount(), 0);
        }
        QAction *a = w->subtotalAction(QString::fromLatin1(c.action));
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->text(), u(c.caption));
        w->cxGrid1TV1->setGrouping({w->cxGrid1TV1->model().column(0).field}); // any grouping first goes
        // A key of its own is one click: a plain button, and the action itself in the grid's menu.
        const auto menu = std::find_if(w->description().subtotals.begin(), w->description().subtotals.end(),
                                       [&](const reports::SubtotalMenu &m) { return m.actions.front().name == a->objectName(); });
        // The search compares only the first action of each subtotal menu. An action that stands
        // later in its menu is not found, and one that heads a menu of several fails the size
        // test; both are triggered directly. Only a menu of one action goes through its button.
        if (menu != w->description().subtotals.end() && menu->actions.size() == 1) {
            auto *button = w->findChild<QPushButton *>(menu->button);
            ASSERT_NE(button, nullptr) << "a plain button";
            EXPECT_EQ(button->menu(), nullptr);
            EXPECT_TRUE(w->Popup_grid1->actions().contains(a));
            button->click();
        } else {
            a->trigger();
        }
        // Outer key first. "ac_GroupMonthCustomer" must give cxGrid1TV1yearmonth, then
        // cxGrid1TV1customer; "ac_GroupMonth" gives the first alone, with nothing left of the
        // column grouped beforehand.
        QStringList expected{QStringLiteral("cxGrid1TV1") + QLatin1String(c.first)};
        if (*c.second)
            expected << QStringLiteral("cxGrid1TV1") + QLatin1String(c.second);
        EXPECT_EQ(w->cxGrid1TV1->grouping(), expected);
        for (const grid::DisplayedRow &r : w->cxGrid1TV1->displayedRows())
            if (r.kind == grid::RowKind::Group) {
                // With two keys the outer groups (level 0) are open and the inner ones closed, so
                // the subtotals of both levels show without the records. With one key every group
                // is closed.
                EXPECT_EQ(r.expanded, *c.second && r.level == 0) << r.groupText.toStdString();
            }
        // A grouping survives a new run.
        w->ac_view->trigger();
        EXPECT_EQ(w->cxGrid1TV1->grouping(), expected);
    }
}

TEST_F(PeriodWindows, ReturnListThroughTheMenuPrintsAndExportsBothWays)
{
    app::registerProgramWindows();
    registerPeriodTotalWindows();
    main->menu->refreshEnabled();
    // Windows opened from the menu take their dates from this, so it is set before the first one
    // opens: May 31 here leads to the start date of May 1 checked below.
    main->nowdate = QDateTime(QDate(2024, 5, 31), QTime(9, 0));
    main->resize(1400, 720);
    main->show();
    QStringList errors;
    main->errorBox = [&](const QString &text) { errors << text; };

    setRight("da_rpttransaction", "N");
    main->menu->run(QStringLiteral("MReportCommon10"));
    // Comparing the whole list shows that the refusal was reported exactly once, and the next
    // check that no window was left behind.
    EXPECT_EQ(errors, QStringList{app::kPermissionRefused});
    EXPECT_TRUE(main->mdiArea()->subWindowList().isEmpty());
    setRight("da_rpttransaction", "Y");
    main->menu->run(QStringLiteral("MReportCommon10"));
    main->menu->run(QStringLiteral("MReportCommon10"));
    // The second call must bring back the window already open, so two runs leave one subwindow.
    ASSERT_EQ(main->mdiArea()->subWindowList().size(), 1);
    auto *w = qobject_cast<TReportCommon10_f *>(main->mdiArea()->subWindowList().front()->widget());
    ASSERT_NE(w, nullptr);
    main->mdiArea()->subWindowList().front()->showMaximized();
    QApplication::processEvents();
    EXPECT_EQ(w->startdate->date(), QDate(2024, 5, 1));

    QTest::mouseClick(w->btn_view, Qt::LeftButton);
    ASSERT_EQ(w->cxGrid1TV1->recordCount(), 3);
    auto *byCustomer = w->findChild<QToolButton *>(QStringLiteral("btn_customer"));
    ASSERT_NE(byCustomer, nullptr);
    // The first entry of the menu is the customer key alone, hence a grouping of one column.
    byCustomer->menu()->actions().value(0)->trigger();
    EXPECT_EQ(w->cxGrid1TV1->grouping(), QStringList{QStringLiteral("cxGrid1TV1customer")});
    // Opens the groups, so the picture shows the records under their group rows.
    w->ac_GridExpand->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(main->grab().save(screenshotPath("report_return_in.png")));

    // The face of 엑셀 does nothing here; the drop-down holds both exports.
    {
        ReportAnswerer answers(*main->SaveDialog1, desktopFile(QStringLiteral("face.xlsx")));
        // Eight pixels from the left edge at half height hits the face of the button and not its
        // drop-down arrow. The answerer holds a file name, so a save dialog that did open would be
        // answered and counted.
        QTest::mouseClick(w->btn_excel, Qt::LeftButton, {}, QPoint(8, w->btn_excel->height() / 2));
        QApplication::processEvents();
        EXPECT_EQ(answers.dialogsShown, 0);
    }
    const QString screen = desktopFile(QStringLiteral("screen.xlsx"));
    {
        ReportAnswerer answers(*main->SaveDialog1, screen);
        w->Popup_excel->actions().value(0)->trigger();
    }
    bool group = false;
    for (const auto &[r, c] : readSheet(screen))
        group |= c.text && c.value.contains(u("000123 가나상사"));
    EXPECT_TRUE(group) << "the grid as shown, with its group rows";
    const QString lines = desktopFile(QStringLiteral("lines.xlsx"));
    {
        ReportAnswerer answers(*main->SaveDialog1, lines);
        w->Popup_excel->actions().value(1)->trigger();
    }
    // One more than the three records, although the grid is still grouped and expanded: group rows
    // add nothing here, unlike in the first export.
    EXPECT_EQ(sheetRowsOf(lines, 18).size(), 4u);

    const QString pdf = screenshotPath("report_return_in_print.pdf");
    {
        ReportAnswerer answers(*main->SaveDialog1);
        // Set before the click, since the preview's document is at hand only while the preview is
        // being answered. The PDF and the page image are therefore made inside the callback.
        answers.onPreview = [&](report::PreviewWindow &preview) {
            QString error;
            EXPECT_TRUE(report::writePdf(preview.document(), pdf, &error)) << error.toStdString();
            EXPECT_TRUE(report::renderPage(preview.document(), 0, 110).save(screenshotPath("report_return_in_print.png")));
        };
        w->btn_prt->click();
        // Without this count a preview that never opened would go unnoticed, as the checks inside
        // the callback would not run.
        EXPECT_EQ(answers.previews, 1);
    }
    EXPECT_TRUE(QFile::exists(pdf));

    // A refused print right: nothing printed, nothing written.
    setRight("da_rpttransaction_p", "N");
    {
        const QString refused = desktopFile(QStringLiteral("refused.xlsx"));
        ReportAnswerer answers(*main->SaveDialog1, refused);
        w->btn_prt->click();
        w->Popup_excel->actions().value(1)->trigger();
        // One refusal for the print and one for the export, so the same right governs both. It was
        // withdrawn while the window was open, which shows that it is looked up when the action
        // runs and not just at opening.
        EXPECT_EQ(answers.boxes, QStringList(2, app::kPermissionRefused));
        EXPECT_EQ(answers.previews, 0);
        EXPECT_FALSE(QFile::exists(refused));
    }

    // 업무집계 of the cash-book day, grouped by kind.
    main->nowdate = QDateTime(QDate(2024, 5, 25), QTime(9, 0));
    main->menu->run(QStringLiteral("MReportCommon14"));
    // The return list is still open, so the new window is taken as the active one and not as the
    // first in the list.
    auto *summary = qobject_cast<TReportCommon14_f *>(main->mdiArea()->activeSubWindow()->widget());
    ASSERT_NE(summary, nullptr);
    main->mdiArea()->activeSubWindow()->showMaximized();
    // Only the start is set by hand. The end stays as the window opened it, the 25th from nowdate,
    // which is why 13 rows are listed and not the 16 of the whole of May in the first test.
    summary->startdate->setDate(QDate(2024, 5, 1));
    QTest::mouseClick(summary->btn_view, Qt::LeftButton);
    EXPECT_EQ(summary->cxGrid1TV1->recordCount(), 13) << "May 1 to the 25th";
    QApplication::processEvents();
    EXPECT_TRUE(main->grab().save(screenshotPath("report_business_summary.png")));
    // The windows are closed and their events handled before their names are withdrawn. The
    // registry is reached through free functions and is not the fixture's own, so what the test
    // opened is taken out of it by hand.
    for (QMdiSubWindow *s : main->mdiArea()->subWindowList())
        s->close();
    QApplication::processEvents();
    for (const char *name : {"TReportCommon10_f", "TReportCommon14_f"})
        app::unregisterWindow(QString::fromLatin1(name));
}

} // namespace
