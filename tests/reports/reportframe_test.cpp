// A small report window made from a description alone: three columns, one subtotal key, one
// ZeroNo rule, a further criterion and a two-column import layout; its grid, footer, grouping,
// layouts and layout file, rights and both exports.
#include "reports/frame/reportframe.h"
#include "reports/reportfixture.h"

#include "app/smallwindows.h"
#include "app/styles.h"
#include "app/windowread.h"
#include "platform/db/query.h"
#include "platform/grid/gridlayout.h"
#include "support/boxanswerer.h"
#include "support/screenshots.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolButton>

#include <atomic>

using namespace kovantu;
using namespace kovantu::test;
using reports::TReportFrame_f;

namespace {

// Returns a fresh description by value, so a test can change its own copy (a signed column, an
// item parameter, a rewritten query) without touching another test. The field names are the link
// between the parts: columns, cells, number rules, ZeroNo and subtotals refer to each other by
// these strings, so renaming one means renaming it in each list and in the tests.
reports::ReportDescription smallReport()
{
    using namespace reports;
    ReportDescription d;
    d.title = u("작은 보고서");
    d.unit = QStringLiteral("SmallReport");
    d.viewRight = QStringLiteral("da_rpttransaction");
    d.printRight = QStringLiteral("da_rpttransaction_p");
    // The captions and the bound values are paired by position: index 0 shows 매출 and binds A,
    // index 1 shows 매입 and binds B. The name "kind" is both the query's :kind parameter and the
    // key under which the tests find the combo box.
    d.criteria = {{QStringLiteral("kind"), u("구분"), {u("매출"), u("매입")}, {QStringLiteral("A"), QStringLiteral("B")}, true}};
    // Both ends of the period are included, and a start after the end matches nothing. The order
    // by ch_date, ch_no fixes the record numbers the tests rely on. The text "order by" must occur
    // once only, because the item report test replaces it to slip in its customer condition.
    d.query = QStringLiteral("select ch_no, ch_dno, ch_date, ch_cu_no, ch_cucode, ch_cunick, ch_salesu, ch_salesum "
                             "from maechul where ch_date between :startdate and :enddate and ch_gbcode_first = :kind "
                             "order by ch_date, ch_no");
    d.bands = {grid::GridBand(u("거래")), grid::GridBand(u("금액"))};
    // The number is an index into the bands above, so 1 is 금액. This band is hidden in 기본 and shown
    // in 상세.
    d.extendedBands = {1};
    // Band 0 or 1 places a column under 거래 or 금액. The columns that start out hidden take -1, as
    // they stand under neither.
    const auto col = [](const char *field, const QString &caption, int band) {
        grid::GridColumn c;
        c.field = QString::fromLatin1(field);
        c.caption = caption;
        c.band = band;
        return c;
    };
    grid::GridColumn date = col("cxGrid1TV1DATE", u("일자"), 0);
    grid::GridColumn nick = col("cxGrid1TV1CUNICK", u("거래처명"), 0);
    nick.footer = {grid::SummaryKind::Count, QStringLiteral("Count=#,##0")};
    grid::GridColumn su = col("cxGrid1TV1SU", u("수량"), 1);
    // One assignment sets both summaries, so the quantity is summed in the footer (1+2+3+4 = 10)
    // and in a group row (2+4 = 6 for X9) with the same format.
    su.footer = su.group = {grid::SummaryKind::Sum, QStringLiteral("#,##0")};
    // Never shown by itself: the column is there to be grouped by. It is kept out of the view and
    // out of the customization list, yet its text can still be read from the model.
    grid::GridColumn customer = col("cxGrid1TV1customer", u("거래처"), -1);
    customer.visible = false;
    customer.customizable = false;
    grid::GridColumn cuno = col("cxGrid1TV1cuno", {}, -1);
    cuno.hiddenKey = true;
    cuno.visible = false;
    // Copied after the flags of cuno are set, so the line key is a hidden key as well. Copying
    // earlier would lose hiddenKey and the invisibility.
    grid::GridColumn no = cuno;
    no.field = QStringLiteral("cxGrid1TV1no");
    d.columns = {date, nick, su, customer, cuno, no};
    // Each column declared above has a cell rule here that names its query column. The joined one
    // puts a space between its parts: ch_cucode 000123 and ch_cunick 가나상사 give "000123 가나상사",
    // which is the group text the subtotal tests expect.
    d.cells = {cells::copy(QStringLiteral("cxGrid1TV1DATE"), QStringLiteral("ch_date")),
               cells::copy(QStringLiteral("cxGrid1TV1CUNICK"), QStringLiteral("ch_cunick")),
               cells::number(QStringLiteral("cxGrid1TV1SU"), QStringLiteral("ch_salesu")),
               cells::joined(QStringLiteral("cxGrid1TV1customer"), {QStringLiteral("ch_cucode"), QStringLiteral("ch_cunick")}),
               cells::key(QStringLiteral("cxGrid1TV1cuno"), QStringLiteral("ch_cu_no")),
               cells::key(QStringLiteral("cxGrid1TV1no"), QStringLiteral("ch_no"))};
    d.numbers = {{QStringLiteral("cxGrid1TV1SU"), NumberRule::Quantity}};
    // When the key column cuno holds 0, the customer name cell of that record takes the ZeroNo
    // background. Other cells of the record keep theirs.
    d.zeroNo = {{QStringLiteral("cxGrid1TV1cuno"), {QStringLiteral("cxGrid1TV1CUNICK")}}};
    // One drop-down with two choices. The first groups by customer alone, and the second adds the
    // date as an inner level; the empty second field is what makes a choice one level deep.
    d.subtotals = {{QStringLiteral("btn_customer"), u("거래처"), QStringLiteral("PopupCustomer"),
                    {{QStringLiteral("ac_GroupCustomer"), u("거래처"), QStringLiteral("cxGrid1TV1customer"), {}, {}},
                     {QStringLiteral("ac_GroupCustomerDate"), u("거래처 - 거래일자"), QStringLiteral("cxGrid1TV1customer"),
                      QStringLiteral("cxGrid1TV1DATE"), {}}}}};
    ImportLayout l;
    // The %1 takes the keys of the grid's lines, so the export reads the lines again from the
    // database. A line deleted after the grid was filled is therefore missing from the result and
    // has to be counted as skipped.
    l.select = QStringLiteral("select ch_no, ch_dno, ch_cucode, ch_salesum from maechul where ch_no in (%1)");
    // Lines with the same ch_dno are written next to each other, even when the grid's sort order
    // separates them.
    l.groupSource = QStringLiteral("ch_dno");
    // The code is a Text column so that 000123 keeps its leading zeros in the sheet; the total is
    // a Number so that it can be calculated with.
    l.columns = {{u("거래처코드"), ImportColumn::Text, {{}, {QStringLiteral("ch_cucode")}, {}}},
                 {u("합계"), ImportColumn::Number, {{}, {QStringLiteral("ch_salesum")}, {}}}};
    d.importLayout = l;
    return d;
}

class SmallReport : public ReportFixture {
protected:
    void SetUp() override
    {
        ReportFixture::SetUp();
        // Two deals; the second's lines are typed apart by a line of the first deal's day.
        const int d1 = header("A", "2024-03-02");
        const int d2 = header("A", "2024-03-05");
        // The four sales lines alternate between the deals and carry quantities 1 to 4 and totals
        // 100 to 400, so a quantity identifies its line in every expectation. The lines of d2 have
        // customer key 0, which is what sets off ZeroNo.
        lines << line(d1, {"A", "2024-03-02", 7, "000123", "가나상사", 0, "", "", 0, "", "", "", "", 1, 0, 0, 0, 100, "I"});
        lines << line(d2, {"A", "2024-03-05", 0, "X9", "미등록", 0, "", "", 0, "", "", "", "", 2, 0, 0, 0, 200, "I"});
        lines << line(d1, {"A", "2024-03-07", 7, "000123", "가나상사", 0, "", "", 0, "", "", "", "", 3, 0, 0, 0, 300, "I"});
        lines << line(d2, {"A", "2024-03-09", 0, "X9", "미등록", 0, "", "", 0, "", "", "", "", 4, 0, 0, 0, 400, "I"});
        // The only purchase, with quantity 9. It lies inside the default period, so it would show
        // up among the sales if the :kind parameter were not applied. Its key is not kept in
        // lines.
        line(header("B", "2024-03-03"), {"B", "2024-03-03", 7, "000123", "가나상사", 0, "", "", 0, "", "", "", "", 9, 0, 0, 0, 900, "I"});
    }
    // The day passed in decides the first period: 2024-03-20 gives 2024-03-01 to 2024-03-20, which
    // covers all the fixture's lines. The window is shown and its events are handled before the
    // test goes on, but no query has run yet, so the grid is empty until a view is triggered.
    std::unique_ptr<TReportFrame_f> open(reports::ReportDescription d = smallReport())
    {
        auto w = std::make_unique<TReportFrame_f>(std::move(d), dm, *folder, QDate(2024, 3, 20));
        w->resize(900, 520);
        w->show();
        QApplication::processEvents();
        return w;
    }
    // Changing a date empties the grid, so call this before the view and not between the view and
    // the checks.
    static void period(TReportFrame_f &w, const char *start, const char *end)
    {
        w.startdate->setDate(QDate::fromString(QString::fromLatin1(start), Qt::ISODate));
        w.enddate->setDate(QDate::fromString(QString::fromLatin1(end), Qt::ISODate));
    }
    // Returns the formatted text of the records that pass the filter. It compares what a user
    // would read, so expectations depend on the decimals setting.
    static QStringList column(const TReportFrame_f &w, const char *field)
    {
        QStringList out;
        const grid::GridModel &m = w.cxGrid1TV1->model();
        for (int r : w.cxGrid1TV1->filteredRecords())
            out << m.displayText(r, m.columnIndex(QString::fromLatin1(field)));
        return out;
    }
    // Writes each group row as level:text:open, with 1 for open and 0 for closed. "0:X9 미등록:0" is
    // a closed group on the outermost level. Line rows are left out.
    static QStringList groupRows(const TReportFrame_f &w)
    {
        QStringList out;
        for (const grid::DisplayedRow &r : w.cxGrid1TV1->displayedRows())
            if (r.kind == grid::RowKind::Group)
                out << QStringLiteral("%1:%2:%3").arg(r.level).arg(r.groupValue.toString()).arg(r.expanded ? 1 : 0);
        return out;
    }
    // Keys of the sales lines in the order of insertion: lines[i] has quantity i + 1 and total (i
    // + 1) × 100.
    QList<int> lines;
};

TEST_F(SmallReport, FillsTheGridFromTheDescriptionWithFooterZeroNoAndCriterion)
{
    auto w = open();
    EXPECT_EQ(w->windowTitle(), u("작은 보고서"));
    EXPECT_EQ(w->lab_title->text(), u("작은 보고서"));
    EXPECT_EQ(w->startdate->date(), QDate(2024, 3, 1));
    EXPECT_EQ(w->enddate->date(), QDate(2024, 3, 20));
    EXPECT_EQ(w->cxGrid1TV1->recordCount(), 0);

    // The click comes back only when the read has ended, so the grid can be checked on the next
    // line without waiting.
    w->btn_view->click();
    EXPECT_EQ(column(*w, "cxGrid1TV1DATE"), (QStringList{"2024-03-02", "2024-03-05", "2024-03-07", "2024-03-09"}));
    EXPECT_EQ(column(*w, "cxGrid1TV1customer"),
              (QStringList{u("000123 가나상사"), u("X9 미등록"), u("000123 가나상사"), u("X9 미등록")}));
    EXPECT_EQ(w->cxGrid1TV1->footerText(QStringLiteral("cxGrid1TV1CUNICK")), QStringLiteral("Count=4"));
    EXPECT_EQ(w->cxGrid1TV1->footerText(QStringLiteral("cxGrid1TV1SU")), QStringLiteral("10"));

    // ZeroNo: the unregistered customer's name cell only.
    const grid::GridModel &m = w->cxGrid1TV1->model();
    const int nick = m.columnIndex(QStringLiteral("cxGrid1TV1CUNICK"));
    const int date = m.columnIndex(QStringLiteral("cxGrid1TV1DATE"));
    EXPECT_EQ(m.styleOf(1, nick).background, app::GridStyles{}.ZeroNo.background);
    EXPECT_FALSE(m.styleOf(0, nick).background.isValid());
    EXPECT_FALSE(m.styleOf(1, date).background.isValid());

    // A negative quantity reads red where the description asks for the sign look.
    reports::ReportDescription signedReport = smallReport();
    signedReport.signStyled = {QStringLiteral("cxGrid1TV1SU")};
    // lines[1] is the line of 2024-03-05, so its quantity goes from 2 to -2. The window opened
    // next reads the changed row as record 1.
    db::execWrite(db(), QStringLiteral("update maechul set ch_salesu = -ch_salesu where ch_no = :no"), {{QStringLiteral("no"), lines[1]}});
    auto s = open(signedReport);
    s->ac_view->trigger();
    // The index comes from the first window's model and is used on the second one's. That works
    // because both are built from the same column list.
    const int su = m.columnIndex(QStringLiteral("cxGrid1TV1SU"));
    EXPECT_EQ(s->cxGrid1TV1->model().styleOf(1, su).foreground, QColor(Qt::red));
    EXPECT_EQ(s->cxGrid1TV1->model().styleOf(0, su).foreground, QColor(Qt::black));
    EXPECT_FALSE(m.styleOf(1, su).foreground.isValid()) << "no sign look unless asked";

    // The further criterion is a bound parameter and its change empties the grid.
    w->criteria.at(QStringLiteral("kind"))->setCurrentIndex(1);
    EXPECT_EQ(w->cxGrid1TV1->recordCount(), 0);
    w->ac_view->trigger();
    EXPECT_EQ(column(*w, "cxGrid1TV1SU"), (QStringList{"9"}));
}

TEST_F(SmallReport, PeriodChangesEmptyTheGridAndAStartAfterTheEndListsNothing)
{
    auto w = open();
    BoxAnswerer boxes;
    // The answerer is created before the first run and lives to the end, so a message box from any
    // run in this test would be recorded and fail the last check.
    w->ac_view->trigger();
    ASSERT_EQ(w->cxGrid1TV1->recordCount(), 4);
    // With the end on 03-08 the line of 03-09 falls out and three remain. The grid must be emptied
    // at the change itself, before the new run, so that rows never stand beside a period they were
    // not read for.
    w->enddate->setDate(QDate(2024, 3, 8));
    EXPECT_EQ(w->cxGrid1TV1->recordCount(), 0) << "the end date changed";
    w->ac_view->trigger();
    ASSERT_EQ(w->cxGrid1TV1->recordCount(), 3);
    w->startdate->setDate(QDate(2024, 3, 2));
    EXPECT_EQ(w->cxGrid1TV1->recordCount(), 0) << "the start date changed";

    // Reversed dates go to the query as they are. Between then matches nothing, so the run
    // succeeds with no rows, a footer of Count=0 and no message.
    period(*w, "2024-03-10", "2024-03-01");
    w->ac_view->trigger();
    EXPECT_EQ(w->cxGrid1TV1->recordCount(), 0);
    EXPECT_EQ(w->cxGrid1TV1->footerText(QStringLiteral("cxGrid1TV1CUNICK")), QStringLiteral("Count=0"));
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(QLatin1Char('|')).toStdString();
}

TEST_F(SmallReport, SubtotalsShowClosedGroupsWithSumsAlsoAfterARefresh)
{
    auto w = open();
    w->ac_view->trigger();
    QAction *byCustomer = w->subtotalAction(QStringLiteral("ac_GroupCustomer"));
    ASSERT_NE(byCustomer, nullptr);
    // The drop-down button and the grid's pop-up offer the same action.
    auto *button = w->findChild<QToolButton *>(QStringLiteral("btn_customer"));
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->menu()->actions().contains(byCustomer));
    bool inPopup = false;
    for (QAction *a : w->Popup_grid1->actions())
        if (a->menu() && a->text() == u("소계 거래처"))
            inPopup = a->menu()->actions().contains(byCustomer);
    EXPECT_TRUE(inPopup);

    // The first menu entry is ac_GroupCustomer, as the choices keep the description's order.
    button->menu()->actions().constFirst()->trigger();
    EXPECT_EQ(w->cxGrid1TV1->grouping(), QStringList{QStringLiteral("cxGrid1TV1customer")});
    EXPECT_EQ(groupRows(*w), (QStringList{u("0:000123 가나상사:0"), u("0:X9 미등록:0")})) << "one level: closed";
    bool sums = false;
    for (const grid::DisplayedRow &r : w->cxGrid1TV1->displayedRows())
        if (r.kind == grid::RowKind::Group && r.groupValue.toString() == u("X9 미등록"))
            sums = r.summaries.contains(QStringLiteral("6"));
    EXPECT_TRUE(sums) << "the group row carries the sum of its quantities";

    // All groups are opened by hand first, so the closed groups after the next run prove that the
    // run itself collapses them while the grouping stays.
    w->cxGrid1TV1->expandAll();
    w->ac_view->trigger();
    EXPECT_EQ(groupRows(*w), (QStringList{u("0:000123 가나상사:0"), u("0:X9 미등록:0")})) << "조회 collapses again";

    // Taking the grouping away leaves the four records as plain rows with no group rows between
    // them.
    w->btn_empty->click();
    EXPECT_TRUE(w->cxGrid1TV1->grouping().isEmpty());
    EXPECT_EQ(w->cxGrid1TV1->displayedRows().size(), 4u);
}

TEST_F(SmallReport, QuantityFormatFollowsTheDecimalsSetting)
{
    struct Case {
        const char *setting;
        const char *cell, *footer;
        bool formatted;
    };
    // Quantities become 1.5, 2.5, 3.5 and 4.5 with a sum of 12. With the setting 0 the first cell
    // reads "2", while the footer shows the sum of the stored values, 1.5+2.5+3.5+4.5 = 12.
    db::execWrite(db(), QStringLiteral("update maechul set ch_salesu = ch_salesu + 0.5"));
    for (const Case &c : {Case{"0", "2", "12", true}, Case{"2", "1.50", "12.00", true}, Case{"3", "1.500", "12.000", true},
                          Case{"9", "", "", false}}) {
        SCOPED_TRACE(c.setting);
        // The setting is stored before the window is opened, and each case opens a new window to
        // pick it up. The value 9 must leave the column without a number format of its own.
        setSetting("ki_sosu_su", QString::fromLatin1(c.setting));
        auto w = open();
        w->ac_view->trigger();
        const grid::GridColumn &su = w->cxGrid1TV1->model().column(w->cxGrid1TV1->columnIndex(QStringLiteral("cxGrid1TV1SU")));
        EXPECT_EQ(su.numberFormatSet, c.formatted);
        if (c.formatted) {
            EXPECT_EQ(column(*w, "cxGrid1TV1SU").value(0), QString::fromLatin1(c.cell));
            EXPECT_EQ(w->cxGrid1TV1->footerText(QStringLiteral("cxGrid1TV1SU")), QString::fromLatin1(c.footer));
        } else {
            EXPECT_TRUE(su.footer.format.isEmpty()) << "the default display";
        }
    }
}

TEST_F(SmallReport, BasicDetailAndUserLayoutsWithTheLayoutFile)
{
    auto w = open();
    const QString file = w->layoutPath();
    EXPECT_EQ(file, folder->filePath(QStringLiteral("TableConf/SmallReport.ini")));
    EXPECT_TRUE(w->rdo_simple->isChecked());
    EXPECT_FALSE(w->cxGrid1TV1->isBandVisible(1)) << "기본 hides the extended band";
    w->rdo_detail->setChecked(true);
    EXPECT_TRUE(w->cxGrid1TV1->isBandVisible(1));
    // Hides a column on purpose, so that the switch to 사용자 without a file has something to bring
    // back.
    w->cxGrid1TV1->setColumnVisible(QStringLiteral("cxGrid1TV1DATE"), false);

    {
        // 사용자 without a file: the message, every column back, the button stays "저장".
        ReportAnswerer answers(*main->SaveDialog1);
        w->rdo_user->setChecked(true);
        QApplication::processEvents();
        EXPECT_EQ(answers.boxes, QStringList{grid::kNoUserLayoutNotice});
        EXPECT_TRUE(w->cxGrid1TV1->isColumnShown(QStringLiteral("cxGrid1TV1DATE")));
        EXPECT_TRUE(w->cxGrid1TV1->isBandVisible(1));
        EXPECT_TRUE(w->rdo_user->isChecked());
        EXPECT_EQ(w->btn_usergrid->text(), u("저장"));
        // Choosing 사용자 may open the column customization pop-up. It is hidden when there is one,
        // so that it does not stay over the window for the steps that follow.
        if (QWidget *popup = w->cxGrid1TV1->customizationPopup())
            popup->hide();
    }
    // Merely choosing 사용자 must not create the folder. It appears with the first save.
    ASSERT_FALSE(QDir(folder->filePath(QStringLiteral("TableConf"))).exists());
    w->cxGrid1TV1->setColumnVisible(QStringLiteral("cxGrid1TV1CUNICK"), false);
    {
        ReportAnswerer answers(*main->SaveDialog1);
        // One button serves both ways: without a layout file it asks and saves, with one it asks
        // and removes. Its caption follows the file, so the caption is checked after each step.
        w->btn_usergrid->click();
        EXPECT_EQ(answers.boxes, QStringList{grid::kAskSaveUserLayout});
    }
    EXPECT_TRUE(QFileInfo::exists(file)) << "TableConf made beside the program";
    EXPECT_EQ(w->btn_usergrid->text(), u("제거"));
    // The old window is destroyed before the next one is built, so what the new window shows can
    // come only from the file.
    w.reset();

    // A new window starts in 사용자 with the saved layout.
    w = open();
    EXPECT_TRUE(w->rdo_user->isChecked());
    EXPECT_FALSE(w->cxGrid1TV1->isColumnShown(QStringLiteral("cxGrid1TV1CUNICK")));
    EXPECT_EQ(w->btn_usergrid->text(), u("제거"));
    {
        ReportAnswerer answers(*main->SaveDialog1);
        // Removing the layout deletes the file and goes back to 기본, so neither this window nor the
        // next one stays in 사용자 without a layout.
        w->btn_usergrid->click();
        EXPECT_EQ(answers.boxes, QStringList{grid::kAskRemoveUserLayout});
    }
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_TRUE(w->rdo_simple->isChecked());
    EXPECT_EQ(w->btn_usergrid->text(), u("저장"));
    w.reset();
    w = open();
    EXPECT_TRUE(w->rdo_simple->isChecked()) << "removed: the next window starts in 기본";
    EXPECT_TRUE(w->cxGrid1TV1->isColumnShown(QStringLiteral("cxGrid1TV1CUNICK")));
}

TEST_F(SmallReport, ImportExportKeepsEachGroupTogetherAndSkipsRowsDeletedMeanwhile)
{
    auto w = open();
    w->ac_view->trigger();
    const QString path = desktopFile(QStringLiteral("small.xlsx"));

    // Sorted by quantity downwards: 4 (deal 2), 3 (deal 1), 2 (deal 2), 1 (deal 1).
    w->cxGrid1TV1->setSort({{QStringLiteral("cxGrid1TV1SU"), Qt::DescendingOrder}});
    // Deletes the line with quantity 3 behind the grid's back. The grid still lists four records,
    // but the export finds three of them, hence the notice for one skipped row.
    db::execWrite(db(), QStringLiteral("delete from maechul where ch_no = :no"), {{QStringLiteral("no"), lines[2]}});
    {
        ReportAnswerer answers(*main->SaveDialog1, path);
        w->ac_excel->trigger();
        EXPECT_EQ(answers.dialogsShown, 1);
        EXPECT_EQ(answers.dialogName, u("작은 보고서.xlsx")) << "the title proposed";
        EXPECT_EQ(answers.boxes.value(0), reports::skippedRowsNotice(1));
    }
    const auto sheet = readSheet(path);
    EXPECT_EQ(cellText(sheet, 0, 0), u("거래처코드"));
    EXPECT_EQ(cellText(sheet, 0, 1), u("합계"));
    ASSERT_EQ(sheetRows(sheet), 4) << "header and three rows: the deleted one is left out";
    // The sorted grid runs 400, 300, 200, 100 over the deals 2, 1, 2, 1. Deal 2 comes first and
    // pulls its 200 up beside the 400; deal 1 follows with its 100, since its 300 was deleted.
    const QStringList expected{"X9", "400", "X9", "200", "000123", "100"};
    QStringList got;
    for (int r = 1; r <= 3; ++r)
        got << cellText(sheet, r, 0) << cellText(sheet, r, 1);
    EXPECT_EQ(got, expected) << "deal 2's rows together at its first row's place";
    EXPECT_TRUE(sheet.at(ref(3, 0)).text) << "a code of digits is a text cell";
    EXPECT_FALSE(sheet.at(ref(3, 1)).text);

    // Filtered to nothing: the header row only.
    w->cxGrid1TV1->setFilterText(QStringLiteral("cxGrid1TV1CUNICK"), u("없는이름"));
    ASSERT_TRUE(w->cxGrid1TV1->filteredRecords().empty());
    const QString empty = desktopFile(QStringLiteral("empty.xlsx"));
    {
        ReportAnswerer answers(*main->SaveDialog1, empty);
        w->ac_excel->trigger();
    }
    const auto headerOnly = readSheet(empty);
    EXPECT_EQ(sheetRows(headerOnly), 1);
    EXPECT_EQ(cellText(headerOnly, 0, 1), u("합계"));
}

TEST_F(SmallReport, RefusedPrintRightOpensNothingAndACancelledDialogWritesNothing)
{
    auto w = open();
    w->ac_view->trigger();
    {
        // Without a path the answerer cancels the save dialog. The dialog must have been shown
        // once, and no file or further question may follow.
        ReportAnswerer answers(*main->SaveDialog1);
        w->ac_excel->trigger();
        EXPECT_EQ(answers.dialogsShown, 1);
        EXPECT_TRUE(answers.boxes.isEmpty()) << "a cancelled dialog offers nothing";
    }
    EXPECT_TRUE(QDir(desktop).entryList(QDir::Files).isEmpty());

    // The right is withdrawn while the window is open, so the refusal shows that rights are looked
    // up when the action is triggered.
    setRight("da_rpttransaction_p", "N");
    for (QAction *a : {w->ac_print, w->ac_excelscreen, w->ac_excel}) {
        SCOPED_TRACE(a->objectName().toStdString());
        // A path is given although no dialog should open: if one did, it would be accepted and the
        // stray file would fail the folder check after the loop.
        ReportAnswerer answers(*main->SaveDialog1, desktopFile(QStringLiteral("refused.xlsx")));
        a->trigger();
        EXPECT_EQ(answers.boxes, QStringList{app::kPermissionRefused});
        EXPECT_EQ(answers.dialogsShown, 0);
        EXPECT_EQ(answers.previews, 0);
    }
    EXPECT_TRUE(QDir(desktop).entryList(QDir::Files).isEmpty());
}

// The read a window gives the frame, failing on demand as a lost connection does.
class FailingReport : public TReportFrame_f {
public:
    using TReportFrame_f::TReportFrame_f;
    bool fail = false;
    // Atomic because the read sets it on the thread it runs on, while the test looks at it from
    // the screen's thread.
    std::atomic<bool> failedOffScreen{false};

protected:
    // The function returned here is run later with the connection it is given. The flag is looked
    // at when the read is made, so it has to be set before the view is triggered.
    reports::RowRead readRows() override
    {
        if (fail)
            return [this](db::Database &) -> db::RowSet {
                failedOffScreen = QThread::currentThread() != qApp->thread();
                throw db::DbError(u("연결이 끊어졌습니다."));
            };
        return TReportFrame_f::readRows();
    }
};

TEST_F(SmallReport, AFailingQueryKeepsTheRowsAndSaysWhy)
{
    // Built directly because open() makes the plain window. The first run must succeed, or there
    // would be no rows whose survival the failing run could prove.
    FailingReport w(smallReport(), dm, *folder, QDate(2024, 3, 20));
    w.show();
    w.ac_view->trigger();
    ASSERT_EQ(w.cxGrid1TV1->recordCount(), 4);
    w.fail = true;
    BoxAnswerer boxes;
    w.ac_view->trigger();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_TRUE(boxes.shown[0].text.contains(u("연결이 끊어졌습니다."))) << boxes.shown[0].text.toStdString();
    EXPECT_TRUE(boxes.shown[0].text.startsWith(u("조회하지 못했습니다.\n")));
    EXPECT_TRUE(w.failedOffScreen);
    EXPECT_EQ(w.cxGrid1TV1->recordCount(), 4);
}

// A report whose read can be made to run in the engine until it is stopped, or to read only the
// purchase lines.
class SlowReport : public TReportFrame_f {
public:
    using TReportFrame_f::TReportFrame_f;
    // Tested before purchasesOnly, so the endless read wins when both are set. Both flags are
    // looked at only when a read is made; a read that is already running keeps its statement.
    bool endless = false;
    bool purchasesOnly = false;

protected:
    reports::RowRead readRows() override
    {
        if (endless)
            return [](db::Database &db) {
                // A Firebird block that counts to four billion before it gives its one row. It
                // keeps the engine busy far longer than the tests' time limits, so a test gets
                // past it only when the statement is really cancelled.
                return db::readRows(db, QStringLiteral("execute block returns (n bigint) as begin n = 0;"
                                                       " while (n < 4000000000) do n = n + 1; suspend; end"));
            };
        if (purchasesOnly)
            return [](db::Database &db) {
                // Takes no parameters, so the period and the criterion have no effect and the
                // result is the one purchase with quantity 9. That value cannot be mistaken for
                // rows left from a sales run.
                return db::readRows(db, QStringLiteral("select ch_no, ch_date, ch_cunick, ch_salesu from maechul"
                                                       " where ch_gbcode_first = 'B'"));
            };
        return TReportFrame_f::readRows();
    }
};

// Returns null when no visible gauge is among the top-level windows, which both the polling and
// the check after the run rely on.
app::Tgauge_f *shownGauge()
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *g = qobject_cast<app::Tgauge_f *>(top); g && g->isVisible())
            return g;
    return nullptr;
}

// Counts the gauges shown while it lives.
class GaugeWatch : public QObject {
public:
    // Installed on the application object, the filter sees the events of all objects on the
    // screen's thread, so a gauge that is shown and hidden again between two checks is still
    // counted.
    GaugeWatch() { qApp->installEventFilter(this); }
    ~GaugeWatch() override { qApp->removeEventFilter(this); }
    int shown = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && qobject_cast<app::Tgauge_f *>(watched))
            ++shown;
        // False lets the event go on to its receiver; the watch only counts.
        return false;
    }
};

// Counts the connections through Firebird's monitoring table, leaving out the engine's own.
// Firebird keeps a monitoring snapshot for the length of a transaction, so two counts can differ
// only if they are read in separate transactions.
int attachments(db::Database &db)
{
    return db::scalarInt(db, QStringLiteral("select count(*) from mon$attachments where mon$system_flag = 0"));
}

TEST_F(SmallReport, ALongReadShowsTheGaugeLateAndItsCancelLeavesTheGridAndTheWindowReadingOn)
{
    SlowReport w(smallReport(), dm, *folder, QDate(2024, 3, 20));
    w.show();
    period(w, "2024-03-01", "2024-03-31");
    GaugeWatch watch;
    w.btn_view->click();
    ASSERT_EQ(column(w, "cxGrid1TV1SU"), (QStringList{"1", "2", "3", "4"}));
    EXPECT_EQ(watch.shown, 0) << "a quick read shows no gauge";

    w.endless = true;
    BoxAnswerer boxes;
    QElapsedTimer clock;
    qint64 gaugeAt = -1;
    QString cancelText;
    int rowsMeanwhile = -1;
    QTimer poll;
    poll.setInterval(10);
    // The click below returns only after the read has ended, so the cancel must come from this
    // timer, which fires while the window handles events during the read. It acts on the first
    // sighting of the gauge; afterwards gaugeAt is no longer -1 and further ticks do nothing.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        app::Tgauge_f *g = shownGauge();
        if (!g || gaugeAt >= 0)
            return;
        gaugeAt = clock.elapsed();
        rowsMeanwhile = w.cxGrid1TV1->recordCount();
        ASSERT_NE(g->btn_cancel, nullptr);
        cancelText = g->btn_cancel->text();
        g->grab().save(screenshotPath("report_read_gauge.png"));
        QTest::mouseClick(g->btn_cancel, Qt::LeftButton);
    });
    poll.start();
    clock.start();
    w.btn_view->click();
    // Taken directly after the click returns. Compared with gaugeAt it gives the time from the
    // press of 취소 to the end of the run.
    const qint64 ended = clock.elapsed();
    poll.stop();
    EXPECT_GE(gaugeAt, app::WindowRead::kGaugeDelayMs);
    EXPECT_LT(gaugeAt, 3000);
    EXPECT_EQ(cancelText, u("취소"));
    EXPECT_EQ(rowsMeanwhile, 4) << "the window paints its rows while it reads";
    EXPECT_LT(ended, gaugeAt + 3000) << "취소 stops the statement";
    EXPECT_TRUE(boxes.shown.empty()) << "a cancel says nothing";
    EXPECT_EQ(shownGauge(), nullptr);
    EXPECT_EQ(column(w, "cxGrid1TV1SU"), (QStringList{"1", "2", "3", "4"}));

    // Both the worker and the window's own connection read on.
    w.endless = false;
    w.purchasesOnly = true;
    w.btn_view->click();
    EXPECT_EQ(column(w, "cxGrid1TV1SU"), QStringList{"9"});
    EXPECT_EQ(db::scalarInt(db(), QStringLiteral("select count(*) from maechul")), 5);
}

TEST_F(SmallReport, ASecondViewDuringTheFirstShowsOnlyItsOwnRows)
{
    SlowReport w(smallReport(), dm, *folder, QDate(2024, 3, 20));
    w.show();
    period(w, "2024-03-01", "2024-03-31");
    w.endless = true;
    bool second = false;
    // Runs inside the event handling of the first click, so the second run starts while the first
    // one is still reading. The flags are changed before the click because the second read is made
    // from them.
    QTimer::singleShot(100, &w, [&] {
        w.endless = false;
        w.purchasesOnly = true;
        w.btn_view->click();
        // Recorded here, while the first click has not yet returned. The later check of the column
        // then shows that the end of the first run did not replace these rows.
        second = w.cxGrid1TV1->recordCount() == 1;
    });
    QElapsedTimer clock;
    clock.start();
    BoxAnswerer boxes;
    w.btn_view->click();
    EXPECT_LT(clock.elapsed(), 5000) << "the first read gave way";
    EXPECT_TRUE(second);
    EXPECT_EQ(column(w, "cxGrid1TV1SU"), QStringList{"9"});
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(SmallReport, AWindowClosedDuringItsReadGoesAndTakesItsConnection)
{
    // Counted before the window exists. The window opens a connection of its own for its first
    // read, so the count rises by one then and must fall back after the close.
    const int before = attachments(db());
    auto *w = new SlowReport(smallReport(), dm, *folder, QDate(2024, 3, 20));
    // The window deletes itself, which is why it is made with new and watched through a QPointer.
    // Nothing may use w after the triggered run has returned.
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->show();
    QPointer<SlowReport> alive(w);
    w->btn_view->click();
    EXPECT_EQ(attachments(db()), before + 1) << "its reads have a connection of their own";
    w->endless = true;
    QTimer::singleShot(200, w, [w] { w->close(); });
    QElapsedTimer clock;
    clock.start();
    w->ac_view->trigger();
    EXPECT_LT(clock.elapsed(), 5000);
    // Deferred deletions are carried out by an event loop, and none is running in the test body,
    // so they are sent by hand before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
    EXPECT_EQ(attachments(db()), before);
}

// A report about one customer: the card list above the grid drives the item parameter and the
// print's item line, and an empty list runs nothing.
class ItemReportWindow : public TReportFrame_f {
public:
    using TReportFrame_f::TReportFrame_f;
    using TReportFrame_f::printTitle;
};

TEST_F(SmallReport, AnItemReportBindsTheFocusedCardEmptiesOnEveryChangeAndRefusesAnEmptyList)
{
    // Customers 7 and 8 are in use; customer 9 has cu_inout 'O' and must not get a card, so the
    // list shows two. Customer 7 owns the lines of the first deal, and customer 8 has none.
    db::execWrite(db(), u("insert into customer (cu_no, cu_code, cu_nick, cu_name, cu_inout) values (7, '000123', '가나상사', '가나', 'I')"));
    db::execWrite(db(), u("insert into customer (cu_no, cu_code, cu_nick, cu_name, cu_inout) values (8, '000200', '다라유통', '다라', 'I')"));
    db::execWrite(db(), u("insert into customer (cu_no, cu_code, cu_nick, cu_name, cu_inout) values (9, '000300', '거래중지', 'x', 'O')"));
    reports::ReportDescription d = smallReport();
    d.item = reports::ItemReport{reports::ItemKind::Customer, QStringLiteral("cu_no")};
    // Adds the customer condition before the sort clause. The parameter name has to match the one
    // given to the item report above, since the focused card's key is bound under it.
    d.query.replace(QStringLiteral("order by"), QStringLiteral("and ch_cu_no = :cu_no order by"));
    ItemReportWindow w(std::move(d), dm, *folder, QDate(2024, 3, 20));
    w.resize(900, 600);
    w.show();
    QApplication::processEvents();

    ASSERT_NE(w.itemPane, nullptr);
    EXPECT_EQ(w.itemPane->cxGrid2TV1->cardCount(), 2);
    ASSERT_NE(w.itemPane->focusedCard(), nullptr);
    EXPECT_EQ(w.itemPane->focusedCard()->values.value(0), QStringLiteral("000123"));
    EXPECT_EQ(w.cxGrid1TV1->recordCount(), 0);
    EXPECT_EQ(w.itemPane->grp_find->title(), u("거래처"));

    period(w, "2024-03-01", "2024-03-31");
    w.ac_view->trigger();
    EXPECT_EQ(column(w, "cxGrid1TV1DATE"), (QStringList{QStringLiteral("2024-03-02"), QStringLiteral("2024-03-07")}));
    EXPECT_EQ(w.printTitle(), u("거래처 : [000123]가나상사\n기간 : 2024-03-01 ~ 2024-03-31"));
    EXPECT_TRUE(w.grab().save(screenshotPath("reportframe_item.png")));

    // Another card empties the grid; its run binds its own key.
    w.itemPane->cxGrid2TV1->focusCard(1);
    EXPECT_EQ(w.cxGrid1TV1->recordCount(), 0);
    // Customer 8 has no sales, so the grid stays empty even after the run. Rows appearing here
    // would mean that the key of the previous card was still bound.
    w.ac_view->trigger();
    EXPECT_EQ(w.cxGrid1TV1->recordCount(), 0);
    w.itemPane->cxGrid2TV1->focusCard(0);
    w.ac_view->trigger();
    ASSERT_EQ(w.cxGrid1TV1->recordCount(), 2);
    w.startdate->setDate(QDate(2024, 3, 2));
    EXPECT_EQ(w.cxGrid1TV1->recordCount(), 0);

    // A search without hits: no card, and neither a run nor a print happens.
    w.ac_view->trigger();
    w.itemPane->edt_find->setText(u("없는 거래처"));
    w.itemPane->btn_findClick();
    EXPECT_EQ(w.itemPane->cxGrid2TV1->cardCount(), 0);
    EXPECT_EQ(w.cxGrid1TV1->recordCount(), 0);
    BoxAnswerer boxes;
    w.ac_view->trigger();
    w.ac_print->trigger();
    // The same message twice: once from the view and once from the print, each stopping before it
    // does any work.
    EXPECT_EQ(boxes.texts(), QStringList(2, u("조회할 거래처가 선택되어있지 않습니다. 먼저 거래처를 찾아 선택하세요.")));
    EXPECT_EQ(w.cxGrid1TV1->recordCount(), 0);
}

} // namespace
