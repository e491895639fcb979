// 수금 내역 and 지불 내역 over two collection deals, a payment and rows of other kinds: what each
// lists with the present book, a deleted book, the collection/payment import layout, every
// subtotal action, and the window through the main menu and its real widgets.
#include "reports/details/cashdetail.h"
#include "reports/details/goodsmovement.h"
#include "reports/details/windows.h"
#include "reports/reportfixture.h"

#include "app/libmain.h"
#include "app/mainmenu.h"
#include "app/styles.h"
#include "books/bookrecord.h"
#include "platform/db/transaction.h"
#include "support/scenario.h"
#include "support/screenshots.h"

#include <QAction>
#include <QDateEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

using namespace kovantu;
using namespace kovantu::test;
using reports::TReportCommon3_f;
using reports::TReportCommon4_f;
using reports::TReportFrame_f;

namespace {

// Builds one customer, two books and a handful of money rows, then checks the collection and
// payment windows from the query to the exported sheet. SetUp() writes deals through header() and
// their rows through money(), and keeps the keys so that tests can compare row numbers and deal
// groups. The list looks a book up anew and shows when it is gone, while the import layout writes
// the copies stored in the money row; the tests on deleted books rest on that difference. Sheets
// come back through exportVia(), which answers the file dialog and returns the cells as text.
class CashDetail : public ReportFixture {
protected:
    void SetUp() override
    {
        // The base goes first, since the calls after it already use the database. cu in turn must
        // be filled before the first money(), which writes it into the row.
        ReportFixture::SetUp();
        cu = addCustomer(db(), QStringLiteral("000123"), 0);
        db::execWrite(db(), QStringLiteral("update customer set cu_nick = :n, cu_name = :name where cu_no = :no"),
                      {{QStringLiteral("n"), u("가나상사")}, {QStringLiteral("name"), u("(주)가나상사")}, {QStringLiteral("no"), cu}});
        bank = book("B01", "국민은행", "2");
        cash = book("C01", "현금", "1");

        collection = header("E", "2024-03-05", u("수금 메모"));
        // The kind E rows within the period are what the collection window should list: 1,000 and
        // 500 under one deal, then 700 without a book under another. Their keys go into rows in
        // the order of the listing.
        rows << money(collection, "E", "2024-03-05", bank, "B01", "국민은행", 1000);
        rows << money(collection, "E", "2024-03-05", cash, "C01", "현금", 500);
        later = header("E", "2024-03-07", u("두번째 수금"));
        rows << money(later, "E", "2024-03-07", 0, "", "", 700);
        payment = header("F", "2024-03-06", u("지불 메모"));
        paid = money(payment, "F", "2024-03-06", bank, "B01", "국민은행", 900);
        // Neither window lists a discount or a cash-book entry.
        money(header("G", "2024-03-05"), "G", "2024-03-05", 0, "", "", 50);
        // A deal number of 0 makes this a row without a header.
        money(0, "I", "2024-03-05", cash, "C01", "현금", 70);
        money(header("E", "2024-04-01"), "E", "2024-04-01", cash, "C01", "현금", 10); // after the period
    }
    // Inserts a book and returns its number, which the lambda hands out by reference from inside
    // the transaction. Type 2 shows as 통장 in the lists and type 1 as 현금.
    int book(const char *code, const char *name, const char *type)
    {
        app::BookValues v;
        v.code = QString::fromLatin1(code);
        v.name = u(name);
        v.type = QString::fromLatin1(type);
        int no = 0;
        db::withTransaction(db(), [&] { no = app::insertBook(db(), v); });
        return no;
    }
    // A money row as the deal entry keeps it: the customer's, employee's and book's copies.
    int money(int dno, const char *kind, const char *date, int bo, const char *bocode, const char *boname, double won)
    {
        // The employee number is fixed at 0 while the code and name copies are filled, and the
        // grey DACODE cell in the first test depends on that. A bo of 0 with empty copies makes a
        // row without a book.
        return db::insertReturningKey(
            db(),
            QStringLiteral("insert into sugum (su_dno, su_gbcode_first, su_date, su_cu_no, su_cucode, su_cunick, "
                           "su_da_no, su_dacode, su_daname, su_bo_no, su_bocode, su_boname, su_won) values "
                           "(:dno, :k, :d, :cu, '000123', :cn, 0, 'E01', :dn, :bo, :bc, :bn, :won)"),
            QStringLiteral("su_no"),
            {{QStringLiteral("dno"), dno},
             {QStringLiteral("k"), QString::fromLatin1(kind)},
             {QStringLiteral("d"), QString::fromLatin1(date)},
             {QStringLiteral("cu"), cu},
             {QStringLiteral("cn"), u("가나상사")},
             {QStringLiteral("dn"), u("김사원")},
             {QStringLiteral("bo"), bo},
             {QStringLiteral("bc"), u(bocode)},
             {QStringLiteral("bn"), u(boname)},
             {QStringLiteral("won"), won}});
    }
    // The day given makes the period 2024-03-01 to 2024-03-20, so the row of 2024-04-01 stays out.
    // Events are processed so that the focus has settled before a test asks for it.
    template <typename W>
    std::unique_ptr<W> open()
    {
        auto w = std::make_unique<W>(dm, *folder, QDate(2024, 3, 20));
        w->resize(1200, 560);
        w->show();
        QApplication::processEvents();
        return w;
    }
    // Reads displayed text in the order of the view, so after setSort() the list shows the sorted
    // order.
    static QStringList column(const TReportFrame_f &w, const char *field)
    {
        QStringList out;
        const grid::GridModel &m = w.cxGrid1TV1->model();
        for (int r : w.cxGrid1TV1->filteredRecords())
            out << m.displayText(r, m.columnIndex(QString::fromLatin1(field)));
        return out;
    }
    // Grey is the ZeroNo background of a default GridStyles, which the tests expect on code and
    // name cells whose book or employee has no register row.
    static bool grey(const TReportFrame_f &w, int record, const char *field)
    {
        const grid::GridModel &m = w.cxGrid1TV1->model();
        return m.styleOf(record, m.columnIndex(QString::fromLatin1(field))).background == app::GridStyles{}.ZeroNo.background;
    }
    // Index 0 is the heading line, so data starts at 1. The width is fixed at 11, the number of
    // columns in the import layout.
    static std::vector<QStringList> sheetRowsOf(const QString &path)
    {
        const auto sheet = readSheet(path);
        std::vector<QStringList> out;
        for (int r = 0; r < sheetRows(sheet); ++r) {
            QStringList row;
            for (int c = 0; c < 11; ++c)
                row << cellText(sheet, r, c);
            out.push_back(row);
        }
        return out;
    }
    // Presses btn_excel and reads back the file. The answerer has to exist before the click,
    // because it supplies the path to the dialog, and its messages are copied out before the scope
    // ends and destroys it.
    std::vector<QStringList> exportVia(TReportFrame_f &w, const char *file, QStringList *boxes = nullptr)
    {
        const QString path = desktopFile(QString::fromLatin1(file));
        {
            ReportAnswerer answers(*main->SaveDialog1, path);
            w.btn_excel->click();
            EXPECT_EQ(answers.dialogsShown, 1);
            if (boxes)
                *boxes = answers.boxes;
        }
        return sheetRowsOf(path);
    }

    // Keys from SetUp(): collection, later and payment are deal numbers, while paid and the
    // entries of rows are numbers of money rows. The column cxGrid1TV1no shows the latter, the
    // first column of the sheet the former.
    int cu = 0, bank = 0, cash = 0, collection = 0, later = 0, payment = 0, paid = 0;
    QList<int> rows;
};

TEST_F(CashDetail, EachWindowListsItsKindWithThePresentBook)
{
    auto w = open<TReportCommon3_f>();
    EXPECT_EQ(w->windowTitle(), u("수금 내역"));
    EXPECT_EQ(w->layoutPath(), folder->filePath(QStringLiteral("TableConf/ReportCommon3.ini")));
    EXPECT_TRUE(w->startdate->hasFocus());
    w->btn_view->click();
    EXPECT_EQ(column(*w, "cxGrid1TV1no"),
              (QStringList{QString::number(rows[0]), QString::number(rows[1]), QString::number(rows[2])}));
    EXPECT_EQ(column(*w, "cxGrid1TV1botype"), (QStringList{u("통장"), u("현금"), QString()}));
    EXPECT_EQ(column(*w, "cxGrid1TV1bocode"), (QStringList{"B01", "C01", ""}));
    // Joined from type word, code and name with a blank between them, so a row without a book is
    // left with the two blanks.
    EXPECT_EQ(column(*w, "cxGrid1TV1books"), (QStringList{u("통장 B01 국민은행"), u("현금 C01 현금"), u("  ")}));
    EXPECT_EQ(column(*w, "cxGrid1TV1customer"), (QStringList(3, u("000123 가나상사"))));
    EXPECT_EQ(column(*w, "cxGrid1TV1cuname"), (QStringList(3, u("(주)가나상사")))) << "the customer's present row";
    EXPECT_EQ(column(*w, "cxGrid1TV1yearmonth"), (QStringList(3, QStringLiteral("2024-03"))));
    EXPECT_EQ(w->cxGrid1TV1->footerText(QStringLiteral("cxGrid1TV1CUNICK")), QStringLiteral("Count=3"));
    // 1,000 + 500 + 700. The 50, 70 and 10 of the other rows would turn up here if the kind or the
    // period were not respected.
    EXPECT_EQ(w->cxGrid1TV1->footerText(QStringLiteral("cxGrid1TV1SUM")), QStringLiteral("2,200"));
    // A row without a book: grey code and name, the type word never shaded.
    EXPECT_FALSE(grey(*w, 0, "cxGrid1TV1bocode"));
    EXPECT_TRUE(grey(*w, 2, "cxGrid1TV1bocode"));
    EXPECT_TRUE(grey(*w, 2, "cxGrid1TV1boname"));
    EXPECT_FALSE(grey(*w, 2, "cxGrid1TV1botype"));
    EXPECT_TRUE(grey(*w, 0, "cxGrid1TV1DACODE")) << "an employee saved without a register row";
    EXPECT_FALSE(grey(*w, 0, "cxGrid1TV1CUCODE"));
    EXPECT_FALSE(w->cxGrid1TV1->isColumnShown(QStringLiteral("cxGrid1TV1weeknum")));
    EXPECT_FALSE(w->cxGrid1TV1->isColumnShown(QStringLiteral("cxGrid1TV1saupcode")));
    EXPECT_TRUE(w->cxGrid1TV1->isColumnShown(QStringLiteral("cxGrid1TV1boname")));

    // Grouped by 장부구분: one group row per type word with its count and sum.
    w->subtotalAction(QStringLiteral("ac_GroupBooksType"))->trigger();
    const grid::GridModel &m = w->cxGrid1TV1->model();
    const int sum = m.columnIndex(QStringLiteral("cxGrid1TV1SUM"));
    QStringList groups;
    // Takes value, count and sum from each group row. The row without a book has an empty value,
    // so its text begins with the bar. The list is sorted afterwards, which makes the comparison
    // independent of the order of the groups.
    for (const grid::DisplayedRow &r : w->cxGrid1TV1->displayedRows())
        if (r.kind == grid::RowKind::Group)
            groups << QStringLiteral("%1|%2|%3").arg(r.groupValue.toString()).arg(r.count).arg(r.summaries.value(sum));
    groups.sort();
    EXPECT_EQ(groups, (QStringList{QStringLiteral("|1|700"), u("통장|1|1,000"), u("현금|1|500")}));

    auto payments = open<TReportCommon4_f>();
    EXPECT_EQ(payments->windowTitle(), u("지불 내역"));
    EXPECT_EQ(payments->layoutPath(), folder->filePath(QStringLiteral("TableConf/ReportCommon4.ini")));
    payments->ac_view->trigger();
    EXPECT_EQ(column(*payments, "cxGrid1TV1no"), QStringList{QString::number(paid)});
    EXPECT_EQ(payments->btn_date->toolTip(), u("클릭하세요. 조회 기간 설정을 쉽게 할 수 있는 날짜 설정 판이 나옵니다."));

    // Start after end: an empty grid and no message.
    payments->startdate->setDate(QDate(2024, 3, 20));
    payments->enddate->setDate(QDate(2024, 3, 1));
    // In place before the query, so that a message box would be recorded. Events are processed
    // once more before the check, in case one comes late.
    ReportAnswerer answers(*main->SaveDialog1);
    payments->ac_view->trigger();
    EXPECT_EQ(payments->cxGrid1TV1->recordCount(), 0);
    EXPECT_EQ(payments->cxGrid1TV1->footerText(QStringLiteral("cxGrid1TV1CUNICK")), QStringLiteral("Count=0"));
    QApplication::processEvents();
    EXPECT_TRUE(answers.boxes.isEmpty());
}

TEST_F(CashDetail, ADeletedBookLeavesGreyEmptyCellsAndTheExportKeepsTheRowsCopies)
{
    // The book goes before the window is opened, so the query itself has to cope with a money row
    // whose book is missing.
    db::withTransaction(db(), [&] { app::deleteBook(db(), bank); });
    auto w = open<TReportCommon3_f>();
    w->ac_view->trigger();
    ASSERT_EQ(w->cxGrid1TV1->recordCount(), 3);
    EXPECT_EQ(column(*w, "cxGrid1TV1botype").value(0), QString());
    EXPECT_EQ(column(*w, "cxGrid1TV1bocode").value(0), QString());
    EXPECT_EQ(column(*w, "cxGrid1TV1boname").value(0), QString());
    EXPECT_TRUE(grey(*w, 0, "cxGrid1TV1bocode"));
    EXPECT_TRUE(grey(*w, 0, "cxGrid1TV1boname"));
    EXPECT_FALSE(grey(*w, 1, "cxGrid1TV1boname")) << "the other book is still there";

    // The face of 엑셀 runs 가져오기용.
    const std::vector<QStringList> sheet = exportVia(*w, "collections.xlsx");
    ASSERT_EQ(sheet.size(), 4u);
    EXPECT_EQ(sheet[0], reports::cashImportHeaders());
    EXPECT_EQ(sheet[0].join(QLatin1Char(',')), u("거래그룹,날짜,구분,거래처코드,거래처명,사원코드,사원명,장부코드,장부명,결제액,메모"));
    // The deal number is the group key in the sheet: rows of one deal carry the same number and
    // can be told from those of the next.
    const QString group = QString::number(collection);
    // B01 and 국민은행 are filled here although the same cells are empty in the grid, because the
    // sheet takes them from the money row.
    EXPECT_EQ(sheet[1], (QStringList{group, "2024-03-05", u("수금"), "000123", u("가나상사"), "E01", u("김사원"), "B01",
                                     u("국민은행"), "1000", u("수금 메모")}));
    EXPECT_EQ(sheet[2], (QStringList{group, "2024-03-05", u("수금"), "000123", u("가나상사"), "E01", u("김사원"), "C01",
                                     u("현금"), "500", QString()}))
        << "the memo on the deal's first row only";
    EXPECT_EQ(sheet[3][0], QString::number(later));
    EXPECT_EQ(sheet[3][10], u("두번째 수금"));
    const auto cells = readSheet(desktopFile(QStringLiteral("collections.xlsx")));
    // ref() counts from zero with the heading as row 0, so ref(1, 3) is the customer code of the
    // first data row. As a number 000123 would lose its leading zeros.
    EXPECT_TRUE(cells.at(ref(1, 3)).text) << "000123 is a text cell";
    EXPECT_TRUE(cells.at(ref(1, 0)).text) << "the group key is a text cell";
    EXPECT_FALSE(cells.at(ref(1, 9)).text) << "결제액 is a number";
}

TEST_F(CashDetail, ExportKeepsEachDealTogetherAndLeavesOutRowsDeletedSinceTheQuery)
{
    db::execWrite(db(), QStringLiteral("update sugum set su_won = 300 where su_no = :no"), {{QStringLiteral("no"), rows[1]}});
    auto w = open<TReportCommon3_f>();
    w->ac_view->trigger();
    // By amount the later deal's row stands between the two rows of the first.
    w->cxGrid1TV1->setSort({{QStringLiteral("cxGrid1TV1SUM"), Qt::AscendingOrder}});
    ASSERT_EQ(column(*w, "cxGrid1TV1SUM"), (QStringList{"300", "700", "1,000"}));
    // Deleted behind the open window, whose grid still holds three records. The export must notice
    // that the row is gone, leave it out and report one skipped row.
    db::execWrite(db(), QStringLiteral("delete from sugum where su_no = :no"), {{QStringLiteral("no"), rows[1]}});
    QStringList boxes;
    std::vector<QStringList> sheet = exportVia(*w, "gone.xlsx", &boxes);
    EXPECT_EQ(boxes.value(0), reports::skippedRowsNotice(1));
    ASSERT_EQ(sheet.size(), 3u);
    EXPECT_EQ(sheet[1][9], QStringLiteral("700"));
    EXPECT_EQ(sheet[2][9], QStringLiteral("1000"));
    EXPECT_EQ(sheet[2][10], u("수금 메모")) << "the deal's first written row carries the memo";

    // Nothing deleted: the first deal's rows together at its first row's place, the memo once.
    money(collection, "E", "2024-03-05", cash, "C01", "현금", 200);
    // The new 200 belongs to the first deal and sorts ahead of the later deal's 700. The sort set
    // above is still in force after the new query, as the next check shows.
    w->ac_view->trigger();
    ASSERT_EQ(column(*w, "cxGrid1TV1SUM"), (QStringList{"200", "700", "1,000"}));
    sheet = exportVia(*w, "together.xlsx", &boxes);
    // exportVia() overwrites boxes, so the notice of the first export cannot linger in it. Only
    // messages about deleted rows are looked for; others are not judged.
    EXPECT_EQ(boxes.filter(u("삭제된")), QStringList()) << "nothing to leave out";
    ASSERT_EQ(sheet.size(), 4u);
    QStringList amounts, groups, memos;
    for (size_t r = 1; r < sheet.size(); ++r) {
        amounts << sheet[r][9];
        groups << sheet[r][0];
        memos << sheet[r][10];
    }
    // The grid order 200, 700, 1,000 becomes 200, 1,000, 700: a deal takes the place of its first
    // row, and its other row is drawn up to it. The memo moves to the 200 accordingly.
    EXPECT_EQ(amounts, (QStringList{"200", "1000", "700"}));
    EXPECT_EQ(groups, (QStringList{QString::number(collection), QString::number(collection), QString::number(later)}));
    EXPECT_EQ(memos, (QStringList{u("수금 메모"), QString(), u("두번째 수금")}));
}

TEST_F(CashDetail, PaymentsExportWithTheirKindWord)
{
    // Gives the payment deal a second row, so that the shared group key and the memo standing on
    // one row can be checked for kind F as well.
    money(payment, "F", "2024-03-06", cash, "C01", "현금", 100);
    auto w = open<TReportCommon4_f>();
    w->ac_view->trigger();
    const std::vector<QStringList> sheet = exportVia(*w, "payments.xlsx");
    ASSERT_EQ(sheet.size(), 3u);
    EXPECT_EQ(sheet[1][0], QString::number(payment));
    EXPECT_EQ(sheet[2][0], QString::number(payment));
    EXPECT_EQ(sheet[1][2], u("지불"));
    EXPECT_EQ(sheet[2][2], u("지불"));
    EXPECT_EQ(sheet[1][10], u("지불 메모"));
    EXPECT_EQ(sheet[2][10], QString());
}

TEST_F(CashDetail, RefusedPrintRightExportsNothing)
{
    // Only the right ending in _p is withdrawn. Both ways of exporting must then refuse for
    // themselves, before a file dialog appears, hence two messages and no file.
    setRight("da_rpttransaction_p", "N");
    auto w = open<TReportCommon3_f>();
    w->ac_view->trigger();
    ReportAnswerer answers(*main->SaveDialog1, desktopFile(QStringLiteral("refused.xlsx")));
    w->btn_excel->click();
    w->ac_excelscreen->trigger();
    EXPECT_EQ(answers.dialogsShown, 0);
    EXPECT_EQ(answers.boxes, (QStringList{app::kPermissionRefused, app::kPermissionRefused}));
    EXPECT_FALSE(QFile::exists(desktopFile(QStringLiteral("refused.xlsx"))));
}

// Every subtotal action of both windows: caption, first and second grouping column, and the
// menus that hold it.
TEST_F(CashDetail, SubtotalActionsOfBothWindows)
{
    // first and second are column names without their cxGrid1TV1 prefix. An empty second stands
    // for a grouping of one level.
    struct Case {
        const char *action, *caption, *first, *second;
    };
    // The order of the lines is part of the test: each run of five belongs to one entry of menus,
    // and the place within the five is the place in that menu. Index 8 gives 8 / 5 = 1,
    // btn_customer, and 8 % 5 = 3, its fourth action 거래처 - 장부구분. A new action has to fit this
    // arrangement, or the index arithmetic below must change with it.
    const Case table[] = {
        {"ac_GroupMonth", "년월", "yearmonth", ""},
        {"ac_GroupMonthCustomer", "년월 - 거래처", "yearmonth", "customer"},
        {"ac_GroupMonthPerson", "년월 - 거래사원", "yearmonth", "person"},
        {"ac_GroupMonthBooksType", "년월 - 장부구분", "yearmonth", "botype"},
        {"ac_GroupMonthBooks", "년월 - 장부", "yearmonth", "books"},
        {"ac_GroupCustomer", "거래처", "customer", ""},
        {"ac_GroupCustomerMonth", "거래처 - 년월", "customer", "yearmonth"},
        {"ac_GroupCustomerPerson", "거래처 - 거래사원", "customer", "person"},
        {"ac_GroupCustomerBooksType", "거래처 - 장부구분", "customer", "botype"},
        {"ac_GroupCustomerBooks", "거래처 - 장부", "customer", "books"},
        {"ac_GroupPerson", "거래사원", "person", ""},
        {"ac_GroupPersonMonth", "거래사원 - 년월", "person", "yearmonth"},
        {"ac_GroupPersonCustomer", "거래사원 - 거래처", "person", "customer"},
        {"ac_GroupPersonBooksType", "거래사원 - 장부구분", "person", "botype"},
        {"ac_GroupPersonBooks", "거래사원 - 장부", "person", "books"},
        {"ac_GroupBooksType", "장부구분", "botype", ""},
        {"ac_GroupBooksTypeMonth", "장부구분 - 년월", "botype", "yearmonth"},
        {"ac_GroupBooksTypeCustomer", "장부구분 - 거래처", "botype", "customer"},
        {"ac_GroupBooksTypePerson", "장부구분 - 거래사원", "botype", "person"},
        {"ac_GroupBooksTypeBooks", "장부구분 - 장부", "botype", "books"},
        {"ac_GroupBooks", "장부", "books", ""},
        {"ac_GroupBooksMonth", "장부 - 년월", "books", "yearmonth"},
        {"ac_GroupBooksCustomer", "장부 - 거래처", "books", "customer"},
        {"ac_GroupBooksPerson", "장부 - 거래사원", "books", "person"},
        {"ac_GroupBooksBooksType", "장부 - 장부구분", "books", "botype"},
    };
    const std::tuple<const char *, const char *, const char *> menus[] = {
        {"btn_month", "PopupMonth", "년월"},
        {"btn_customer", "PopupCustomer", "거래처"},
        {"btn_person", "PopupPerson", "거래사원"},
        {"btn_bookstype", "PopupBooksType", "장부구분"},
        {"btn_books", "PopupBooks", "장부"}};
    // Both windows are held through their common base, since the same table has to hold for each.
    std::unique_ptr<TReportFrame_f> windows[] = {open<TReportCommon3_f>(), open<TReportCommon4_f>()};
    for (auto &w : windows) {
        SCOPED_TRACE(w->windowTitle().toStdString());
        w->ac_view->trigger();
        for (size_t i = 0; i < std::size(table); ++i) {
            const Case &c = table[i];
            SCOPED_TRACE(c.action);
            QAction *a = w->subtotalAction(QString::fromLatin1(c.action));
            ASSERT_NE(a, nullptr);
            EXPECT_EQ(a->text(), u(c.caption));
            const auto [button, popup, key] = menus[i / 5];
            auto *b = w->findChild<QToolButton *>(QString::fromLatin1(button));
            ASSERT_NE(b, nullptr);
            EXPECT_EQ(b->text(), u(key));
            EXPECT_EQ(b->menu()->objectName(), QString::fromLatin1(popup));
            EXPECT_EQ(b->menu()->actions().value(int(i % 5)), a);
            QMenu *sub = nullptr;
            // The submenu is found by its caption, 소계 followed by the key word. It must hold the
            // very same QAction as the button's menu, at the same position, so the two menus
            // cannot drift apart.
            for (QAction *p : w->Popup_grid1->actions())
                if (p->menu() && p->text() == u("소계 ") + u(key))
                    sub = p->menu();
            ASSERT_NE(sub, nullptr);
            EXPECT_EQ(sub->actions().value(int(i % 5)), a);

            // Starts from a grouping that is in none of the cases, so the action is seen to
            // replace what is there and not to add to it.
            w->cxGrid1TV1->setGrouping({QStringLiteral("cxGrid1TV1DACODE")});
            a->trigger();
            QStringList expected{QStringLiteral("cxGrid1TV1") + QLatin1String(c.first)};
            // An empty string ends at once, so a one-level case expects a single column.
            if (*c.second)
                expected << QStringLiteral("cxGrid1TV1") + QLatin1String(c.second);
            EXPECT_EQ(w->cxGrid1TV1->grouping(), expected);
        }
        QAction *none = w->findChild<QAction *>(QStringLiteral("ac_GroupEmpty"));
        ASSERT_NE(none, nullptr);
        // The object name and the member are spelled differently, yet both must lead to the same
        // action.
        EXPECT_EQ(none, w->ac_Groupempty);
        // The last action of the table has left a grouping behind, so an empty list afterwards is
        // the work of this click.
        w->btn_empty->click();
        EXPECT_TRUE(w->cxGrid1TV1->grouping().isEmpty());
    }
}

TEST_F(CashDetail, TheMenuOpensTheWindowsThatWorkThroughTheirWidgets)
{
    app::registerProgramWindows();
    app::registerDetailReportWindows();
    main->menu->refreshEnabled();
    // Windows opened from the menu take their period from this date: from the first of its month,
    // 2024-03-01, to the day itself. It must be set before the first one opens.
    main->nowdate = QDateTime(QDate(2024, 3, 20), QTime(9, 0));
    main->resize(1300, 700);
    main->show();
    QStringList errors;
    main->errorBox = [&](const QString &text) { errors << text; };

    // One right governs all three items, so three calls give three refusals and no window. The
    // same items open once it is back at Y.
    setRight("da_rpttransaction", "N");
    for (const char *item : {"MReportCommon3", "MReportCommon4", "MReportProduct3"})
        main->menu->run(QString::fromLatin1(item));
    EXPECT_EQ(errors, QStringList(3, app::kPermissionRefused));
    EXPECT_TRUE(main->mdiArea()->subWindowList().isEmpty());

    setRight("da_rpttransaction", "Y");
    main->menu->run(QStringLiteral("MReportCommon3"));
    // Running the item again must not open another window, so the count stays at 1.
    main->menu->run(QStringLiteral("MReportCommon3"));
    ASSERT_EQ(main->mdiArea()->subWindowList().size(), 1);
    auto *w = qobject_cast<TReportCommon3_f *>(main->mdiArea()->subWindowList().front()->widget());
    ASSERT_NE(w, nullptr);
    main->mdiArea()->subWindowList().front()->showMaximized();
    QApplication::processEvents();
    EXPECT_EQ(w->startdate->date(), QDate(2024, 3, 1));
    EXPECT_EQ(w->enddate->date(), QDate(2024, 3, 20));

    // Enter in the period moves on and stops there.
    w->startdate->setFocus();
    QTest::keyClick(w->startdate, Qt::Key_Return);
    EXPECT_FALSE(w->startdate->hasFocus());

    QTest::mouseClick(w->btn_view, Qt::LeftButton);
    ASSERT_EQ(w->cxGrid1TV1->recordCount(), 3);
    QApplication::processEvents();
    EXPECT_TRUE(main->grab().save(screenshotPath("report_collections_detail.png")));
    auto *byBook = w->findChild<QToolButton *>(QStringLiteral("btn_books"));
    byBook->menu()->actions().value(0)->trigger(); // 장부
    EXPECT_EQ(w->cxGrid1TV1->grouping(), QStringList{QStringLiteral("cxGrid1TV1books")});
    w->rdo_detail->setChecked(true);
    QApplication::processEvents();
    EXPECT_TRUE(main->grab().save(screenshotPath("report_collections_detail_grouped.png")));

    QStringList offered;
    for (QAction *a : w->Popup_excel->actions())
        offered << a->text();
    EXPECT_EQ(offered, (QStringList{u("화면"), u("가져오기용")}));
    const QString screen = desktopFile(QStringLiteral("screen.xlsx"));
    {
        ReportAnswerer answers(*main->SaveDialog1, screen);
        // Entry 0 exports the grid as displayed, group rows included. The name offered in the
        // dialog is the window title with the file extension.
        w->Popup_excel->actions().value(0)->trigger();
        EXPECT_EQ(answers.dialogName, u("수금 내역.xlsx"));
    }
    bool groupRow = false;
    // Searches the whole sheet, because the test does not fix the place of the group row.
    for (const auto &[r, c] : readSheet(screen))
        groupRow |= c.text && c.value.contains(u("국민은행"));
    EXPECT_TRUE(groupRow) << "the book group row as shown";
    const QString rowsFile = desktopFile(QStringLiteral("rows.xlsx"));
    {
        ReportAnswerer answers(*main->SaveDialog1, rowsFile);
        // Clicks near the left edge, on the button's face and not on the part that opens
        // Popup_excel. The face writes the import layout, so the sheet holds the heading and three
        // rows although the grid is grouped.
        QTest::mouseClick(w->btn_excel, Qt::LeftButton, {}, QPoint(8, w->btn_excel->height() / 2));
        EXPECT_EQ(answers.dialogsShown, 1);
    }
    EXPECT_EQ(sheetRowsOf(rowsFile).size(), 4u) << "collapsed groups are exported too";

    main->menu->run(QStringLiteral("MReportCommon4"));
    main->menu->run(QStringLiteral("MReportProduct3"));
    ASSERT_EQ(main->mdiArea()->subWindowList().size(), 3);
    QStringList titles;
    for (QMdiSubWindow *s : main->mdiArea()->subWindowList())
        titles << s->widget()->windowTitle();
    // The area lists its windows in the order they were created, unless told otherwise, so the
    // titles can be compared as a sequence.
    EXPECT_EQ(titles, (QStringList{u("수금 내역"), u("지불 내역"), u("전체 입출고 거래 내역")}));
    // subWindowList() returns a list by value, so windows closed in the loop do not change what it
    // walks over.
    for (QMdiSubWindow *s : main->mdiArea()->subWindowList())
        static_cast<TReportFrame_f *>(s->widget())->ac_ext->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(main->mdiArea()->subWindowList().isEmpty());
    // The registrations are not tied to the fixture object, so the names are taken out again
    // before other tests run in the same process.
    for (const char *name : {"TReportCommon1_f", "TReportCommon2_f", "TReportCommon3_f", "TReportCommon4_f", "TReportProduct3_f"})
        app::unregisterWindow(QString::fromLatin1(name));
}

} // namespace
