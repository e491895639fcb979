// 전체 입출고 거래 내역 over lines of the four goods kinds: the band of each kind, the footer and
// group sums as net goods in and out, the kind colours, the order, the default period and the
// screen export as the only one.
#include "reports/details/goodsmovement.h"
#include "reports/reportfixture.h"

#include "app/styles.h"
#include "support/scenario.h"
#include "support/screenshots.h"

#include <QAction>
#include <QDateEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

using namespace kovantu;
using namespace kovantu::test;
using reports::TReportProduct3_f;

namespace {

// The fixture leaves five goods lines in March 2024: a sale of 5 and a return of -2 on the 5th and
// 6th, and three purchase-side lines on the 12th. The tests open the window, run view() for a span
// of days and read the grid back as displayed text.
class GoodsMovement : public ReportFixture {
protected:
    void SetUp() override
    {
        ReportFixture::SetUp();
        // The customer with the higher code is inserted first, so a list in insertion order would
        // differ from the list by customer code that the tests expect.
        cu = addCustomer(db(), QStringLiteral("000200"), 0);
        supplier = addCustomer(db(), QStringLiteral("000100"), 0);
        // The group's key is needed at once, for the link to P001 below.
        const int group = db::insertReturningKey(
            db(), QStringLiteral("insert into pr_bunryu (pb_code, pb_name) values ('G01', :n)"), QStringLiteral("pb_no"),
            {{QStringLiteral("n"), u("음료")}});
        p1 = addProduct(db(), QStringLiteral("P001"), 0);
        p2 = addProduct(db(), QStringLiteral("P002"), 0);
        // P001 gets the group and P002 stays without one. The checks on blank group text and grey
        // group cells depend on that difference, so P002 must not be linked here.
        db::execWrite(db(), QStringLiteral("update product set pr_pb_no = :g where pr_no = :p"),
                      {{QStringLiteral("g"), group}, {QStringLiteral("p"), p1}});
        // The sale side early in the month, the purchase side on the 12th.
        line(header("A", "2024-03-05"), {"A", "2024-03-05", cu, "000200", "가나상사", 3, "E01", "김사원", p1, "P001",
                                         "사이다", "500ml", "병", 5, 1000, 4545, 455, 5000, "I"});
        // A return carries a negative quantity and negative amounts: -2 x 1000 = -2000, split into
        // -1818 and -182. Because the sign is in the data, a plain sum nets it against the sale.
        line(header("D", "2024-03-06"), {"D", "2024-03-06", cu, "000200", "가나상사", 3, "E01", "김사원", p1, "P001",
                                         "사이다", "500ml", "병", -2, 1000, -1818, -182, -2000, "I"});
        // Entered out of order: the list orders one day's lines by customer code, then product code.
        line(header("B", "2024-03-12"), {"B", "2024-03-12", cu, "000200", "가나상사", 3, "E01", "김사원", p2, "P002",
                                         "콜라", "1.5L", "병", 4, 700, 2800, 280, 3080, "O"});
        // This purchase-side return is stored negative too: -3 x 800 = -2400, with -240 VAT on
        // top, gives -2640. It names no employee, so those fields are 0 and empty.
        line(header("C", "2024-03-12"), {"C", "2024-03-12", supplier, "000100", "다라상회", 0, "", "", p2, "P002",
                                         "콜라", "1.5L", "병", -3, 800, -2400, -240, -2640, "O"});
        // Entered last but expected first among the lines of the 12th, since 000100 with P001
        // sorts before 000100 with P002 and 000200 with P002.
        line(header("B", "2024-03-12"), {"B", "2024-03-12", supplier, "000100", "다라상회", 0, "", "", p1, "P001",
                                         "사이다", "500ml", "병", 10, 800, 8000, 800, 8800, "O"});
    }
    // The date handed over is the program's day, 20 March 2024, from which the window derives its
    // start date. Events are processed after show() so that layout and focus have settled before a
    // test looks at them.
    std::unique_ptr<TReportProduct3_f> open()
    {
        auto w = std::make_unique<TReportProduct3_f>(dm, *folder, QDate(2024, 3, 20));
        w->resize(1300, 560);
        w->show();
        QApplication::processEvents();
        return w;
    }
    // Takes days of March 2024, both ends included, and runs the query through the window's own
    // action, as a user would. Setting the dates comes first because the action reads them.
    void view(TReportProduct3_f &w, int fromDay, int toDay)
    {
        w.startdate->setDate(QDate(2024, 3, fromDay));
        w.enddate->setDate(QDate(2024, 3, toDay));
        w.ac_view->trigger();
    }
    // Returns one column as formatted text in the grid's record order, so the comparisons cover
    // thousands separators and sorting as well as values: 8000 reads "8,000".
    static QStringList column(const TReportProduct3_f &w, const char *field)
    {
        QStringList out;
        const grid::GridModel &m = w.cxGrid1TV1->model();
        for (int r : w.cxGrid1TV1->filteredRecords())
            out << m.displayText(r, m.columnIndex(QString::fromLatin1(field)));
        return out;
    }

    // Keys of the rows made in SetUp, which runs anew before each test.
    int cu = 0, supplier = 0, p1 = 0, p2 = 0;
};

// Works in three steps on one window: the sale side alone, then the whole month, then the month
// grouped by product. Each step builds on the state the one before it left.
TEST_F(GoodsMovement, EachKindFillsItsOwnBandAndTheFooterNetsReturns)
{
    auto w = open();
    EXPECT_EQ(w->windowTitle(), u("전체 입출고 거래 내역"));
    EXPECT_EQ(w->layoutPath(), folder->filePath(QStringLiteral("TableConf/ReportProduct3.ini")));
    // Days 1 to 10 leave out the lines of the 12th, so the purchase band has to show "0" in both
    // rows and in its footer.
    view(*w, 1, 10);
    EXPECT_EQ(column(*w, "cxGrid1TV1gubun"), (QStringList{u("매출"), u("반입")}));
    EXPECT_EQ(column(*w, "cxGrid1TV1outsu"), (QStringList{"5", "-2"}));
    EXPECT_EQ(column(*w, "cxGrid1TV1insu"), (QStringList{"0", "0"}));
    // 5 + (-2) = 3: the return lowers the quantity that went out and does not count as goods
    // coming in.
    EXPECT_EQ(w->cxGrid1TV1->footerText(QStringLiteral("cxGrid1TV1outsu")), QStringLiteral("3"));
    EXPECT_EQ(w->cxGrid1TV1->footerText(QStringLiteral("cxGrid1TV1insu")), QStringLiteral("0"));
    // The sum column includes VAT: 5,000 - 2,000 = 3,000.
    EXPECT_EQ(w->cxGrid1TV1->footerText(QStringLiteral("cxGrid1TV1outsum")), QStringLiteral("3,000"));
    EXPECT_EQ(w->cxGrid1TV1->footerText(QStringLiteral("cxGrid1TV1outdan")), QString()) << "unit prices are not summed";
    EXPECT_EQ(w->cxGrid1TV1->footerText(QStringLiteral("cxGrid1TV1pummyung")), QStringLiteral("Count=2"));

    view(*w, 1, 31);
    EXPECT_EQ(column(*w, "cxGrid1TV1date"),
              (QStringList{"2024-03-05", "2024-03-06", "2024-03-12", "2024-03-12", "2024-03-12"}));
    // mid(2) skips the two sale-side lines, leaving the three of the 12th, where the order within
    // one day shows.
    EXPECT_EQ(column(*w, "cxGrid1TV1cucode").mid(2), (QStringList{"000100", "000100", "000200"}));
    EXPECT_EQ(column(*w, "cxGrid1TV1gubun").mid(2), (QStringList{u("매입"), u("반출"), u("매입")}))
        << "ordered by customer code, then product code, whatever the kind";
    // These follow from the order by customer and product: 10 for 000100 with P001, -3 for 000100
    // with P002, 4 for 000200 with P002.
    EXPECT_EQ(column(*w, "cxGrid1TV1insu").mid(2), (QStringList{"10", "-3", "4"}));
    // This column holds the amounts before VAT, so the first value is 8,000 and not 8,800.
    EXPECT_EQ(column(*w, "cxGrid1TV1ingum").mid(2), (QStringList{"8,000", "-2,400", "2,800"}));
    EXPECT_EQ(column(*w, "cxGrid1TV1outsum").mid(2), (QStringList{"0", "0", "0"}));
    // 10 - 3 + 4 = 11 in, while the outgoing total below stays at 3 although three more lines are
    // listed.
    EXPECT_EQ(w->cxGrid1TV1->footerText(QStringLiteral("cxGrid1TV1insu")), QStringLiteral("11"));
    EXPECT_EQ(w->cxGrid1TV1->footerText(QStringLiteral("cxGrid1TV1outsu")), QStringLiteral("3"));
    // The product without a group: empty, grey group cells and a grouping text of one blank.
    EXPECT_EQ(column(*w, "cxGrid1TV1productgroup"), (QStringList{u("G01 음료"), u("G01 음료"), u("G01 음료"),
                                                                 u(" "), u(" ")}));
    const grid::GridModel &m = w->cxGrid1TV1->model();
    const QColor zeroNo = app::GridStyles{}.ZeroNo.background;
    // The last record is the line of 000200 with P002, the product without a group, so its group
    // cells must be grey.
    const int last = w->cxGrid1TV1->filteredRecords().back();
    EXPECT_EQ(m.styleOf(last, m.columnIndex(QStringLiteral("cxGrid1TV1pbname"))).background, zeroNo);
    // The product code on the same row is filled in and must not be grey, which shows that the
    // colour belongs to the cell and not to the row.
    EXPECT_NE(m.styleOf(last, m.columnIndex(QStringLiteral("cxGrid1TV1prcode"))).background, zeroNo);

    // Grouped by product: each group sums 입고 and 출고 apart.
    w->subtotalAction(QStringLiteral("ac_GroupProduct"))->trigger();
    // The summaries of a group row are looked up by column index, so both indexes are fetched once
    // before the loop.
    const int in = m.columnIndex(QStringLiteral("cxGrid1TV1insu")), out = m.columnIndex(QStringLiteral("cxGrid1TV1outsu"));
    QStringList groups;
    // The displayed rows can mix group rows with the lines under them; the group rows alone carry
    // the sums wanted here.
    for (const grid::DisplayedRow &r : w->cxGrid1TV1->displayedRows())
        if (r.kind == grid::RowKind::Group)
            groups << r.groupValue.toString() + QLatin1Char('|') + r.summaries.value(in) + QLatin1Char('|') + r.summaries.value(out);
    // P001 has 10 in and 5 - 2 = 3 out. P002 has -3 + 4 = 1 in and nothing out.
    EXPECT_EQ(groups, (QStringList{u("P001 사이다 500ml 병|10|3"), u("P002 콜라 1.5L 병|1|0")}));
}

TEST_F(GoodsMovement, KindWordsTakeTheirColours)
{
    auto w = open();
    view(*w, 1, 31);
    // The expected colours are taken from GridStyles instead of being written out, so a change of
    // palette needs no change here.
    const app::GridStyles looks;
    const std::pair<const char *, app::GridStyle> table[] = {
        {"매출", looks.BlueText}, {"반출", looks.BlueGrid}, {"매입", looks.RedText}, {"반입", looks.RedGrid}};
    const grid::GridModel &m = w->cxGrid1TV1->model();
    const int gubun = m.columnIndex(QStringLiteral("cxGrid1TV1gubun"));
    for (const auto &[word, look] : table) {
        SCOPED_TRACE(word);
        // The start value -1 marks a kind that is not in the grid. The ASSERT further down then
        // ends the test before -1 is used as a record number.
        int record = -1;
        // The loop runs to the end and keeps the last match. 매입 occurs twice, so its later line,
        // the one with quantity 4, is the one examined.
        for (int r : w->cxGrid1TV1->filteredRecords())
            if (m.displayText(r, gubun) == u(word))
                record = r;
        ASSERT_GE(record, 0);
        const grid::CellStyle s = m.styleOf(record, gubun);
        EXPECT_EQ(s.background, look.background);
        EXPECT_EQ(s.foreground, look.text);
        // Only the 구분 cell is coloured.
        EXPECT_FALSE(m.styleOf(record, m.columnIndex(QStringLiteral("cxGrid1TV1date"))).background.isValid());
    }
    // The loop compares each word with its own style and would also pass if both return styles had
    // the same background; this line rules that out.
    EXPECT_NE(looks.BlueGrid.background, looks.RedGrid.background) << "the table tells the returns apart";
}

TEST_F(GoodsMovement, OpensOnTheComputersDayAndExportsTheScreenOnly)
{
    auto w = open();
    // The first day of the month of 20 March 2024, the program's day that open() passes in.
    EXPECT_EQ(w->startdate->date(), QDate(2024, 3, 1));
    EXPECT_EQ(w->enddate->date(), QDate::currentDate()) << "the computer's day, not the program's";
    EXPECT_TRUE(w->startdate->hasFocus());
    EXPECT_EQ(w->btn_excel->menu(), nullptr);
    EXPECT_EQ(w->ac_excel, nullptr) << "no import-layout export";
    // The action is looked up by its object name because the window's ac_excel member is null, as
    // the line before checks.
    const QAction *excel = w->findChild<QAction *>(QStringLiteral("ac_excel"));
    ASSERT_NE(excel, nullptr) << "the screen export is this window's ac_excel";
    EXPECT_EQ(excel->text(), u("엑셀"));
    view(*w, 1, 31);
    // The size is changed for the picture, and events must run before grab() so that it shows the
    // new layout.
    w->resize(1700, 420);
    QApplication::processEvents();
    EXPECT_TRUE(w->grab().save(screenshotPath("report_goods_movement.png")));
    w->subtotalAction(QStringLiteral("ac_GroupProduct"))->trigger();
    w->ac_GridExpand->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(w->grab().save(screenshotPath("report_goods_movement_grouped.png")));

    // The grid's 거래사원 submenu reads "소계 담당사원".
    QStringList submenus;
    // Entries without a menu of their own, such as separators and plain commands, are skipped,
    // leaving the submenu captions in order.
    for (QAction *a : w->Popup_grid1->actions())
        if (a->menu())
            submenus << a->text();
    EXPECT_EQ(submenus, (QStringList{u("소계 년월"), u("소계 거래처"), u("소계 담당사원"), u("소계 품목분류"), u("소계 품목")}));

    const QString path = desktopFile(QStringLiteral("movement.xlsx"));
    {
        // The answerer has to be in place before the click, because the export asks for a file
        // name while click() is still running. It answers with the path and keeps the name the
        // dialog proposed.
        ReportAnswerer answers(*main->SaveDialog1, path);
        w->btn_excel->click();
        EXPECT_EQ(answers.dialogName, u("전체 입출고 거래 내역.xlsx"));
    }
    bool shown = false;
    // Scans every cell of the written sheet and considers text cells alone. One that contains the
    // month is enough, so the check does not depend on a cell position.
    for (const auto &[r, c] : readSheet(path))
        shown |= c.text && c.value.contains(u("2024-03"));
    EXPECT_TRUE(shown) << "the month group row as shown";
}

} // namespace
