// 매출 내역 and 매입 내역 over a sale of three lines, a sale return and a purchase: what each
// lists, the deal-line import layout, every subtotal action, print and the window through the
// main menu and its real widgets.
#include "reports/details/goodsdetail.h"
#include "reports/details/goodsmovement.h"
#include "reports/details/windows.h"
#include "reports/reportfixture.h"

#include "app/libmain.h"
#include "app/mainmenu.h"
#include "app/styles.h"
#include "platform/grid/gridviewmodel.h"
#include "platform/report/pages.h"
#include "support/scenario.h"
#include "support/screenshots.h"

#include <QAction>
#include <QDateEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTest>
#include <QToolButton>

using namespace kovantu;
using namespace kovantu::test;
using reports::TReportCommon1_f;
using reports::TReportCommon2_f;
using reports::TReportFrame_f;

namespace {

// Returns the text of a PDF as pdftotext prints it to standard output, so the poppler tools must
// be installed. A missing program, a run over 30 seconds or a failing exit code marks the test as
// failed and gives an empty string. ADD_FAILURE is used because the fatal assertions need a
// function that returns void.
QString pdfText(const QString &path)
{
    QProcess run;
    run.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"),
                                             path, QStringLiteral("-")});
    if (!run.waitForFinished(30000) || run.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext failed (poppler-utils)";
        return {};
    }
    return QString::fromUtf8(run.readAllStandardOutput());
}

// SetUp stores one set of deals in March 2024 that differ in kind, tax type and known or unknown
// masters. A test opens a window over them, runs the query and reads the grid, or exports and
// reads the sheet back. The query must run before an export or a print, since those work from the
// listed rows. A test that needs more deals stores them before it runs the query.
class GoodsDetail : public ReportFixture {
protected:
    void SetUp() override
    {
        ReportFixture::SetUp();
        // The register's full name differs from the name saved in the deal lines, so a test can
        // tell which of the two a column shows.
        cu = addCustomer(db(), QStringLiteral("000123"), 0);
        db::execWrite(db(), QStringLiteral("update customer set cu_nick = :n, cu_name = :name, cu_saupcode = '123-45-67890' "
                                           "where cu_no = :no"),
                      {{QStringLiteral("n"), u("가나상사")}, {QStringLiteral("name"), u("(주)가나상사 본점")}, {QStringLiteral("no"), cu}});
        const int group = db::insertReturningKey(
            db(), QStringLiteral("insert into pr_bunryu (pb_code, pb_name) values ('G01', :n)"), QStringLiteral("pb_no"),
            {{QStringLiteral("n"), u("음료")}});
        p1 = addProduct(db(), QStringLiteral("P001"), 0);
        p2 = addProduct(db(), QStringLiteral("P002"), 0);
        // Only the first product gets a group. The second stays without one, which gives the tests
        // a known product with an empty group.
        db::execWrite(db(), QStringLiteral("update product set pr_pb_no = :g where pr_no = :p"),
                      {{QStringLiteral("g"), group}, {QStringLiteral("p"), p1}});

        // The three lines share one header, and so one group key and one memo in the export. They
        // add up to a quantity of 2 + 1 + 3 = 6 and an amount of 2,000 + 1,500 + 1,650 = 5,150,
        // the figures the footers are checked against.
        sale = header("A", "2024-03-05", u("첫 거래 메모"));
        saleLines << line(sale, {"A", "2024-03-05", cu, "000123", "가나상사", 3, "E01", "김사원", p1, "P001", "사이다",
                                 "500ml", "병", 2, 1000, 1818, 182, 2000, "I"});
        saleLines << line(sale, {"A", "2024-03-05", cu, "000123", "가나상사", 3, "E01", "김사원", p2, "P002", "콜라",
                                 "1.5L", "병", 1, 1500, 1500, 0, 1500, "Z"});
        // Product key 0 stands for an item typed by hand, with no row in the product table. The
        // tax type Q is one the report has no word for, so its cell must stay empty.
        saleLines << line(sale, {"A", "2024-03-05", cu, "000123", "가나상사", 3, "E01", "김사원", 0, "H1", "가위", "",
                                 "개", 3, 500, 1500, 150, 1650, "Q"});
        // The return falls in the same month and has the same customer and product as the sale. If
        // the sales window took it in, the record count and the total would both change.
        line(header("D", "2024-03-07"), {"D", "2024-03-07", cu, "000123", "가나상사", 3, "E01", "김사원", p1, "P001",
                                         "사이다", "500ml", "병", -1, 1000, -909, -91, -1000, "I"});
        purchase = header("B", "2024-03-08", u("매입 메모"));
        // Customer key 0 with a code and a name is a supplier known only from the deal line
        // itself, and the employee is left out altogether.
        purchaseLine = line(purchase, {"B", "2024-03-08", 0, "S77", "미등록매입처", 0, "", "", p1, "P001", "사이다",
                                       "500ml", "병", 10, 800, 8000, 800, 8800, "O"});
    }
    // Builds the window for 20 March 2024 and shows it, but does not run the query. Each test
    // triggers that itself, once its data and its period are in place.
    template <typename W>
    std::unique_ptr<W> open()
    {
        auto w = std::make_unique<W>(dm, *folder, QDate(2024, 3, 20));
        w->resize(1200, 560);
        w->show();
        QApplication::processEvents();
        return w;
    }
    // Reads one column as displayed, record by record in the order of the filtered view. After a
    // sort the result follows the sorted order and not the order of loading.
    static QStringList column(const TReportFrame_f &w, const char *field)
    {
        QStringList out;
        const grid::GridModel &m = w.cxGrid1TV1->model();
        for (int r : w.cxGrid1TV1->filteredRecords())
            out << m.displayText(r, m.columnIndex(QString::fromLatin1(field)));
        return out;
    }
    // Tells whether a cell has the background of the ZeroNo style, taken from a default GridStyles
    // so that the test holds no colour of its own.
    static bool grey(const TReportFrame_f &w, int record, const char *field)
    {
        const grid::GridModel &m = w.cxGrid1TV1->model();
        return m.styleOf(record, m.columnIndex(QString::fromLatin1(field))).background == app::GridStyles{}.ZeroNo.background;
    }
    // Reads the first 18 columns of each row, which is the width of the import layout, header row
    // included. Column 0 is the deal's group, 8 the product name, 16 the tax type and 17 the memo.
    static std::vector<QStringList> sheetRowsOf(const QString &path)
    {
        const auto sheet = readSheet(path);
        std::vector<QStringList> rows;
        for (int r = 0; r < sheetRows(sheet); ++r) {
            QStringList row;
            for (int c = 0; c < 18; ++c)
                row << cellText(sheet, r, c);
            rows.push_back(row);
        }
        return rows;
    }

    // Keys of the stored rows, filled by SetUp. The tests compare them with the key column of the
    // grid and the group column of the export.
    int cu = 0, p1 = 0, p2 = 0, sale = 0, purchase = 0, purchaseLine = 0;
    QList<int> saleLines;
};

TEST_F(GoodsDetail, EachWindowListsTheLinesOfItsKindOnly)
{
    auto sales = open<TReportCommon1_f>();
    EXPECT_EQ(sales->windowTitle(), u("매출 내역"));
    EXPECT_EQ(sales->layoutPath(), folder->filePath(QStringLiteral("TableConf/ReportCommon1.ini")));
    sales->btn_view->click();
    // The return and the purchase also lie in March, so a count of three shows that the kind is
    // filtered and not just the date. It is an ASSERT because the checks below read records 0 to
    // 2.
    ASSERT_EQ(sales->cxGrid1TV1->recordCount(), 3);
    EXPECT_EQ(column(*sales, "cxGrid1TV1no"),
              (QStringList{QString::number(saleLines[0]), QString::number(saleLines[1]), QString::number(saleLines[2])}));
    EXPECT_EQ(column(*sales, "cxGrid1TV1PUMMYUNG"), (QStringList{u("사이다"), u("콜라"), u("가위")}));
    EXPECT_EQ(column(*sales, "cxGrid1TV1tax"), (QStringList{u("포함"), u("영세"), QString()})) << "Q is no tax type";
    EXPECT_EQ(column(*sales, "cxGrid1TV1weeknum"), (QStringList(3, u("2024년 10주"))));
    // 5 March 2024 is a Tuesday in the week that starts on Monday the 4th, nine weeks after the
    // Monday that opens week 1, hence week 10.
    EXPECT_EQ(column(*sales, "cxGrid1TV1week"), (QStringList(3, u("Ⅱ 화요일"))));
    EXPECT_EQ(column(*sales, "cxGrid1TV1cuname"), (QStringList(3, u("(주)가나상사 본점")))) << "the customer's present row";
    EXPECT_EQ(column(*sales, "cxGrid1TV1pbcode"), (QStringList{QStringLiteral("G01"), QString(), QString()}));
    // Code and name are joined with a space even when both are empty, so a row without a group
    // holds a single space and not an empty string.
    EXPECT_EQ(column(*sales, "cxGrid1TV1productgroup"), (QStringList{u("G01 음료"), u(" "), u(" ")}));
    // The typed item has no size. Its empty part is still joined in, which leaves two spaces
    // between the name and the unit.
    EXPECT_EQ(column(*sales, "cxGrid1TV1product"), (QStringList{u("P001 사이다 500ml 병"), u("P002 콜라 1.5L 병"), u("H1 가위  개")}));
    EXPECT_EQ(column(*sales, "cxGrid1TV1customer"), (QStringList(3, u("000123 가나상사"))));
    EXPECT_EQ(sales->cxGrid1TV1->footerText(QStringLiteral("cxGrid1TV1PUMMYUNG")), QStringLiteral("Count=3"));
    EXPECT_EQ(sales->cxGrid1TV1->footerText(QStringLiteral("cxGrid1TV1SU")), QStringLiteral("6"));
    EXPECT_EQ(sales->cxGrid1TV1->footerText(QStringLiteral("cxGrid1TV1SUM")), QStringLiteral("5,150"));
    // Key 0 shades its master's cells: a product with no group, a product typed by hand.
    EXPECT_FALSE(grey(*sales, 0, "cxGrid1TV1pbcode"));
    // Record 1 is a known product without a group: its group cells are shaded while its own
    // product cells, checked below, are not. The shading goes by the key of each master
    // separately.
    EXPECT_TRUE(grey(*sales, 1, "cxGrid1TV1pbname"));
    EXPECT_TRUE(grey(*sales, 2, "cxGrid1TV1PRCODE"));
    EXPECT_TRUE(grey(*sales, 2, "cxGrid1TV1DANWI"));
    EXPECT_FALSE(grey(*sales, 1, "cxGrid1TV1PRCODE"));
    EXPECT_FALSE(grey(*sales, 0, "cxGrid1TV1CUCODE"));
    // 기본 hides "거래일자 확장" and "거래처 확장".
    EXPECT_FALSE(sales->cxGrid1TV1->isColumnShown(QStringLiteral("cxGrid1TV1weeknum")));
    EXPECT_FALSE(sales->cxGrid1TV1->isColumnShown(QStringLiteral("cxGrid1TV1cuname")));
    EXPECT_TRUE(sales->cxGrid1TV1->isColumnShown(QStringLiteral("cxGrid1TV1DANAME")));

    auto purchases = open<TReportCommon2_f>();
    EXPECT_EQ(purchases->windowTitle(), u("매입 내역"));
    // This window is run through the action and the one above through its button, so both ways of
    // starting the query are covered.
    purchases->ac_view->trigger();
    EXPECT_EQ(column(*purchases, "cxGrid1TV1no"), QStringList{QString::number(purchaseLine)});
    EXPECT_EQ(column(*purchases, "cxGrid1TV1tax"), QStringList{u("별도")});
    // The supplier's cell does have text, so the shading comes from the key of 0 and not from an
    // empty cell.
    EXPECT_TRUE(grey(*purchases, 0, "cxGrid1TV1CUNICK")) << "a supplier saved without a register row";
    EXPECT_TRUE(grey(*purchases, 0, "cxGrid1TV1DACODE"));
    const grid::GridModel &pm = purchases->cxGrid1TV1->model();
    EXPECT_EQ(pm.column(pm.columnIndex(QStringLiteral("cxGrid1TV1yearmonth"))).caption, u("년 월"));
    EXPECT_EQ(purchases->btn_date->toolTip(), u("클릭하세요. 조회 기간 설정을 쉽게 할 수 있는 날짜 설정 판이 나옵니다."));

    // Grouping by a customer-extension column gives group rows without sums.
    sales->rdo_detail->setChecked(true);
    // All three lines have the same customer, so a sum on the group row would read 5,150, and that
    // text must be missing here.
    sales->cxGrid1TV1->setGrouping({QStringLiteral("cxGrid1TV1cuname")});
    for (const grid::DisplayedRow &r : sales->cxGrid1TV1->displayedRows()) {
        if (r.kind == grid::RowKind::Group) {
            EXPECT_FALSE(r.summaries.contains(QStringLiteral("5,150")));
        }
    }
    // Grouping by the ordinary customer column must show the 5,150. This also proves that the text
    // looked for above is written the way the grid would write it.
    sales->cxGrid1TV1->setGrouping({QStringLiteral("cxGrid1TV1customer")});
    bool summed = false;
    for (const grid::DisplayedRow &r : sales->cxGrid1TV1->displayedRows())
        summed |= r.kind == grid::RowKind::Group && r.summaries.contains(QStringLiteral("5,150"));
    EXPECT_TRUE(summed);
}

// The lines are read as the engine finds them and put in order after: a line stored first but
// dated later, and a line whose key was lowered after it was stored, still come by date, then key,
// each with its own product group and customer.
TEST_F(GoodsDetail, LinesComeByDateThenKeyWhateverOrderTheyAreStoredIn)
{
    // The deal of the 9th is stored before the one of the 2nd, so the order of storing and the
    // order of dates disagree.
    const int later = header("A", "2024-03-09");
    const int late = line(later, {"A", "2024-03-09", cu, "000123", "가나상사", 3, "E01", "김사원", p1, "P001", "사이다",
                                  "500ml", "병", 1, 1000, 909, 91, 1000, "I"});
    const int early = line(header("A", "2024-03-02"), {"A", "2024-03-02", 0, "X9", "손님", 0, "", "", p2, "P002", "콜라",
                                                       "1.5L", "병", 1, 1500, 1500, 0, 1500, "Z"});
    const int lowered = line(later, {"A", "2024-03-09", cu, "000123", "가나상사", 3, "E01", "김사원", 0, "H1", "가위",
                                     "", "개", 1, 500, 500, 0, 500, "I"});
    // One less than the smallest key puts this line before all others by key, though it was stored
    // last. It must still come after the lines of 2 and 5 March and go ahead only of the other
    // line of the 9th.
    db::execWrite(db(), QStringLiteral("update maechul set ch_no = (select min(ch_no) - 1 from maechul) where ch_no = :no"),
                  {{QStringLiteral("no"), lowered}});
    // The new key was worked out inside the update, so it is read back. The lowered line now has
    // the smallest key in the table.
    QSqlQuery lowest = db::exec(db(), QStringLiteral("select min(ch_no) from maechul"));
    ASSERT_TRUE(lowest.next());
    const int loweredKey = lowest.value(0).toInt();
    ASSERT_LT(loweredKey, early);

    auto sales = open<TReportCommon1_f>();
    // The period has to start on or before 2 March, or the early line would fall outside it.
    sales->startdate->setDate(QDate(2024, 3, 1));
    sales->ac_view->trigger();
    const auto key = [](int k) { return QString::number(k); };
    EXPECT_EQ(column(*sales, "cxGrid1TV1no"), (QStringList{key(early), key(saleLines[0]), key(saleLines[1]),
                                                           key(saleLines[2]), key(loweredKey), key(late)}));
    // Group and customer are checked line by line because they come from other tables. A mix-up
    // while sorting would put G01 beside a product that has no group, or a name beside the first
    // line, which has no customer key.
    EXPECT_EQ(column(*sales, "cxGrid1TV1pbcode"),
              (QStringList{QString(), QStringLiteral("G01"), QString(), QString(), QString(), QStringLiteral("G01")}));
    EXPECT_EQ(column(*sales, "cxGrid1TV1cuname"), (QStringList{QString(), u("(주)가나상사 본점"), u("(주)가나상사 본점"),
                                                               u("(주)가나상사 본점"), u("(주)가나상사 본점"),
                                                               u("(주)가나상사 본점")}));
    EXPECT_EQ(column(*sales, "cxGrid1TV1DATE"), (QStringList{QStringLiteral("2024-03-02"), QStringLiteral("2024-03-05"),
                                                             QStringLiteral("2024-03-05"), QStringLiteral("2024-03-05"),
                                                             QStringLiteral("2024-03-09"), QStringLiteral("2024-03-09")}));
    // The footer takes in the added lines: 1,500 + 5,150 + 500 + 1,000 = 8,150.
    EXPECT_EQ(sales->cxGrid1TV1->footerText(QStringLiteral("cxGrid1TV1SUM")), QStringLiteral("8,150"));
}

TEST_F(GoodsDetail, ImportLayoutWritesTheDealLineLayout)
{
    auto sales = open<TReportCommon1_f>();
    sales->ac_view->trigger();
    const QString path = desktopFile(QStringLiteral("sales.xlsx"));
    {
        // The answerer replies to the save dialog with this path and records the name the window
        // proposed, which is its title with the extension. The block ends its life before the next
        // answerer is made.
        ReportAnswerer answers(*main->SaveDialog1, path);
        sales->ac_excel->trigger();
        EXPECT_EQ(answers.dialogName, u("매출 내역.xlsx"));
    }
    const std::vector<QStringList> rows = sheetRowsOf(path);
    // One header row and the three sale lines.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0], reports::dealLineImportHeaders());
    EXPECT_EQ(rows[0].join(QLatin1Char(',')),
              u("거래그룹,날짜,구분,거래처코드,거래처명,사원코드,사원명,품목코드,품명,규격,단위,수량,단가,공급가액,세액,합계액,과세구분,메모"));
    const QString group = QString::number(sale);
    // Amounts are written without the separators the grid shows, 1000 and not 1,000. The customer
    // name is the one saved in the deal line and not the register's longer one.
    EXPECT_EQ(rows[1], (QStringList{group, "2024-03-05", u("매출"), "000123", u("가나상사"), "E01", u("김사원"), "P001",
                                    u("사이다"), "500ml", u("병"), "2", "1000", "1818", "182", "2000", u("포함"),
                                    u("첫 거래 메모")}));
    EXPECT_EQ(rows[2][0], group);
    EXPECT_EQ(rows[3][0], group);
    EXPECT_EQ(rows[2][16], u("영세"));
    EXPECT_EQ(rows[3][16], QString());
    EXPECT_EQ(rows[2][17], QString()) << "the memo on the deal's first row only";
    EXPECT_EQ(rows[3][17], QString());
    const auto sheet = readSheet(path);
    // As a number the code 000123 would lose its leading zeros and no longer match the customer,
    // so the cell type is checked and not only the value.
    EXPECT_TRUE(sheet.at(ref(1, 3)).text) << "000123 is a text cell";
    EXPECT_TRUE(sheet.at(ref(1, 0)).text) << "the group key is a text cell";
    EXPECT_FALSE(sheet.at(ref(1, 11)).text) << "수량 is a number";

    // 매입 내역: the face of 엑셀 runs this export, with "매입".
    auto purchases = open<TReportCommon2_f>();
    purchases->ac_view->trigger();
    const QString bought = desktopFile(QStringLiteral("purchases.xlsx"));
    {
        ReportAnswerer answers(*main->SaveDialog1, bought);
        purchases->btn_excel->click();
        EXPECT_EQ(answers.dialogsShown, 1);
    }
    const std::vector<QStringList> prow = sheetRowsOf(bought);
    ASSERT_EQ(prow.size(), 2u);
    // The group is the key of the deal's header, so lines of one deal can be joined again when the
    // sheet is read.
    EXPECT_EQ(prow[1][0], QString::number(purchase));
    EXPECT_EQ(prow[1][2], u("매입"));
    EXPECT_EQ(prow[1][16], u("별도"));
    EXPECT_EQ(prow[1][17], u("매입 메모"));
}

TEST_F(GoodsDetail, SortedByNameEachDealsRowsStayTogetherWithTheMemoOnce)
{
    const int second = header("A", "2024-03-06", u("두번째 메모"));
    line(second, {"A", "2024-03-06", cu, "000123", "가나상사", 3, "E01", "김사원", 0, "H2", "나비", "", "개", 1, 100,
                  91, 9, 100, "I"});
    auto sales = open<TReportCommon1_f>();
    sales->ac_view->trigger();
    // Sorted by name, the second deal's 나비 falls between 가위 and 사이다, which both belong to the
    // first deal.
    sales->cxGrid1TV1->setSort({{QStringLiteral("cxGrid1TV1PUMMYUNG"), Qt::AscendingOrder}});
    ASSERT_EQ(column(*sales, "cxGrid1TV1PUMMYUNG"), (QStringList{u("가위"), u("나비"), u("사이다"), u("콜라")}));
    const QString path = desktopFile(QStringLiteral("sorted.xlsx"));
    {
        ReportAnswerer answers(*main->SaveDialog1, path);
        sales->ac_excel->trigger();
    }
    const std::vector<QStringList> rows = sheetRowsOf(path);
    ASSERT_EQ(rows.size(), 5u);
    QStringList names, groups, memos;
    for (size_t r = 1; r < rows.size(); ++r) {
        names << rows[r][8];
        groups << rows[r][0];
        memos << rows[r][17];
    }
    // The export closes the gap. Deals come in the order of their first row in the grid, and
    // within a deal the rows keep the sorted order, so 나비 moves behind 콜라.
    EXPECT_EQ(names, (QStringList{u("가위"), u("사이다"), u("콜라"), u("나비")}));
    EXPECT_EQ(groups, (QStringList{QString::number(sale), QString::number(sale), QString::number(sale), QString::number(second)}));
    // The memo goes with the first row written for the deal. Here that is 가위, although it was the
    // last line stored.
    EXPECT_EQ(memos, (QStringList{u("첫 거래 메모"), QString(), QString(), u("두번째 메모")}));
}

TEST_F(GoodsDetail, ALineDeletedAfterTheQueryIsLeftOutAndCounted)
{
    auto sales = open<TReportCommon1_f>();
    sales->ac_view->trigger();
    // The row is deleted from the table while the grid still lists it. The export has to notice
    // that the line is gone, leave it out and tell the user how many were skipped.
    db::execWrite(db(), QStringLiteral("delete from maechul where ch_no = :no"), {{QStringLiteral("no"), saleLines[0]}});
    const QString path = desktopFile(QStringLiteral("deleted.xlsx"));
    ReportAnswerer answers(*main->SaveDialog1, path);
    sales->ac_excel->trigger();
    EXPECT_EQ(answers.boxes.value(0), reports::skippedRowsNotice(1));
    const std::vector<QStringList> rows = sheetRowsOf(path);
    // The header and the two lines that are left. The deleted line was the one that would have
    // carried the memo, so the memo must move to the next row of the deal.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1][8], u("콜라"));
    EXPECT_EQ(rows[1][17], u("첫 거래 메모")) << "the deal's first written row carries the memo";
    for (const QStringList &r : rows)
        EXPECT_NE(r[0], QStringLiteral("'"));
}

// Every subtotal action of the three goods-line windows: caption, first and second grouping
// column, and the menus that hold it.
TEST_F(GoodsDetail, SubtotalActionsOfTheGoodsLineWindows)
{
    struct Case {
        const char *action, *caption, *first, *second;
    };
    // The rows stand in five blocks of five, in the order of the menus below and of the entries
    // inside each menu. The loop finds button and place from the index alone, so a row moved here
    // breaks both lookups.
    const Case table[] = {
        {"ac_GroupMonth", "년월", "yearmonth", ""},
        {"ac_GroupMonthCustomer", "년월 - 거래처", "yearmonth", "customer"},
        {"ac_GroupMonthPerson", "년월 - 거래사원", "yearmonth", "person"},
        {"ac_GroupMonthProductGroup", "년월 - 품목분류", "yearmonth", "productgroup"},
        {"ac_GroupMonthProduct", "년월 - 품목", "yearmonth", "product"},
        {"ac_GroupCustomer", "거래처", "customer", ""},
        {"ac_GroupCustomerMonth", "거래처 - 년월", "customer", "yearmonth"},
        {"ac_GroupCustomerPerson", "거래처 - 거래사원", "customer", "person"},
        {"ac_GroupCustomerProductgroup", "거래처 - 품목분류", "customer", "productgroup"},
        {"ac_GroupCustomerProduct", "거래처 - 품목", "customer", "product"},
        {"ac_GroupPerson", "거래사원", "person", ""},
        {"ac_GroupPersonMonth", "거래사원 - 년월", "person", "yearmonth"},
        {"ac_GroupPersonCustomer", "거래사원 - 거래처", "person", "customer"},
        {"ac_GroupPersonProductgroup", "거래사원 - 품목분류", "person", "productgroup"},
        {"ac_GroupPersonProduct", "거래사원 - 품목", "person", "product"},
        {"ac_GroupProductgroup", "품목분류", "productgroup", ""},
        {"ac_GroupProductgroupMonth", "품목분류 - 년월", "productgroup", "yearmonth"},
        {"ac_GroupProductgroupCustomer", "품목분류 - 거래처", "productgroup", "customer"},
        {"ac_GroupProductgroupPerson", "품목분류 - 거래사원", "productgroup", "person"},
        {"ac_GroupProductgroupProduct", "품목분류 - 품목", "productgroup", "product"},
        {"ac_GroupProduct", "품목", "product", ""},
        {"ac_GroupProductMonth", "품목 - 년월", "product", "yearmonth"},
        {"ac_GroupProductCustomer", "품목 - 거래처", "product", "customer"},
        {"ac_GroupProductPerson", "품목 - 거래사원", "product", "person"},
        {"ac_GroupProductProductgroup", "품목 - 품목분류", "product", "productgroup"},
    };
    const std::pair<const char *, const char *> menus[] = {{"btn_month", "년월"},
                                                           {"btn_customer", "거래처"},
                                                           {"btn_person", "거래사원"},
                                                           {"btn_productgroup", "품목분류"},
                                                           {"btn_product", "품목"}};
    std::unique_ptr<TReportFrame_f> windows[] = {open<TReportCommon1_f>(), open<TReportCommon2_f>(),
                                                 open<reports::TReportProduct3_f>()};
    for (auto &w : windows) {
        SCOPED_TRACE(w->windowTitle().toStdString());
        const bool purchase = w->windowTitle() == u("매입 내역");
        const bool movement = w->windowTitle() == u("전체 입출고 거래 내역");
        // The query runs first because the check of open and closed groups needs group rows to
        // look at.
        w->ac_view->trigger();
        for (size_t i = 0; i < std::size(table); ++i) {
            const Case &c = table[i];
            SCOPED_TRACE(c.action);
            QAction *a = w->subtotalAction(QString::fromLatin1(c.action));
            ASSERT_NE(a, nullptr);
            // In the purchase window this one action has another caption. The entry in the grid's
            // pop-up keeps the caption of the table, which is why the two texts are compared
            // separately.
            const bool renamed = purchase && QLatin1String(c.action) == QLatin1String("ac_GroupCustomerPerson");
            EXPECT_EQ(a->text(), renamed ? u("거래처 - 담당사원") : u(c.caption));
            // The key's drop-down holds it at its place; the grid's pop-up under "소계 " + key.
            const auto [button, key] = menus[i / 5];
            auto *b = w->findChild<QToolButton *>(QString::fromLatin1(button));
            ASSERT_NE(b, nullptr);
            EXPECT_EQ(b->text(), u(key));
            // The drop-down must hold the very same action object, so the pointers are compared
            // and not the captions.
            EXPECT_EQ(b->menu()->actions().value(int(i % 5)), a);
            // 전체 입출고 calls the grid's 거래사원 submenu "소계 담당사원".
            const QString submenu = movement && i / 5 == 2 ? u("소계 담당사원") : u("소계 ") + u(key);
            QMenu *sub = nullptr;
            for (QAction *p : w->Popup_grid1->actions())
                if (p->menu() && p->text() == submenu)
                    sub = p->menu();
            ASSERT_NE(sub, nullptr);
            EXPECT_EQ(sub->actions().value(int(i % 5))->text(), u(c.caption));

            // A grouping that no action in the table sets is put in first. Without it an entry
            // that does nothing could pass on the grouping left by the step before.
            w->cxGrid1TV1->setGrouping({QStringLiteral("cxGrid1TV1cuname")});
            sub->actions().value(int(i % 5))->trigger();
            QStringList expected{QStringLiteral("cxGrid1TV1") + QLatin1String(c.first)};
            if (*c.second)
                expected << QStringLiteral("cxGrid1TV1") + QLatin1String(c.second);
            EXPECT_EQ(w->cxGrid1TV1->grouping(), expected);
            // Two levels: the first open, the second closed; one level: every group closed.
            for (const grid::DisplayedRow &r : w->cxGrid1TV1->displayedRows()) {
                if (r.kind == grid::RowKind::Group) {
                    // For 년월 - 거래처 the month rows must be open and the customer rows closed. For
                    // 년월 alone the second column is empty, so every group row must be closed.
                    EXPECT_EQ(r.expanded, *c.second && r.level == 0) << r.groupText.toStdString();
                }
            }
        }
        w->ac_Groupempty->trigger();
        EXPECT_TRUE(w->cxGrid1TV1->grouping().isEmpty());
    }
}

TEST_F(GoodsDetail, PrintsTheGridInLandscapeWithPeriodTitleAndBusinessName)
{
    auto sales = open<TReportCommon1_f>();
    sales->startdate->setDate(QDate(2024, 3, 1));
    sales->enddate->setDate(QDate(2024, 3, 31));
    sales->ac_view->trigger();
    const QString pdf = screenshotPath("report_sales_detail_print.pdf");
    // Filled in the callback, while the preview exists, and checked after the preview has closed.
    QPageLayout layout;
    ReportAnswerer answers(*main->SaveDialog1);
    // The callback must be set before the print button is clicked, because the PDF and the picture
    // are made from the preview's document during that click.
    answers.onPreview = [&](report::PreviewWindow &preview) {
        layout = preview.document().pageLayout();
        QString error;
        EXPECT_TRUE(report::writePdf(preview.document(), pdf, &error)) << error.toStdString();
        EXPECT_TRUE(report::renderPage(preview.document(), 0, 110).save(screenshotPath("report_sales_detail_print.png")));
    };
    sales->btn_prt->click();
    // Without a preview the layout would be an empty one and no new PDF would have been written,
    // so the test stops here.
    ASSERT_EQ(answers.previews, 1);
    EXPECT_TRUE(answers.boxes.isEmpty());
    EXPECT_EQ(layout.orientation(), QPageLayout::Landscape);
    EXPECT_EQ(layout.pageSize().id(), QPageSize::A4);
    EXPECT_NEAR(layout.margins(QPageLayout::Millimeter).top(), 12.7, 0.01);
    // The title and the rows are looked for in the text of the finished PDF, which shows that they
    // reached the page and not only the document's description.
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(u("기간 : 2024-03-01 ~ 2024-03-31"))) << text.toStdString();
    EXPECT_TRUE(text.contains(u("매출 내역")));
    EXPECT_TRUE(text.contains(u("코반투상사"))) << "the business name in the footer";
    EXPECT_TRUE(text.contains(u("사이다")));
}

TEST_F(GoodsDetail, TheMenuOpensOneWindowThatWorksThroughItsWidgets)
{
    // The menu can open a report only through its registration, so the windows are registered
    // before the menu refreshes which entries are enabled.
    app::registerProgramWindows();
    app::registerDetailReportWindows();
    main->menu->refreshEnabled();
    // Fixes the program's present day, so the window must start its period on 1 March whatever day
    // the test runs.
    main->nowdate = QDateTime(QDate(2024, 3, 20), QTime(9, 0));
    main->resize(1300, 700);
    main->show();
    QStringList errors;
    // Collects the messages in a list, so the refusal below can be compared as text and no dialog
    // waits for an answer.
    main->errorBox = [&](const QString &text) { errors << text; };

    // The right is checked when the entry is run: with N the user gets the refusal and no window,
    // and after the change to Y the same call works without another refresh of the menu.
    setRight("da_rpttransaction", "N");
    main->menu->run(QStringLiteral("MReportCommon1"));
    EXPECT_EQ(errors, QStringList{app::kPermissionRefused});
    EXPECT_TRUE(main->mdiArea()->subWindowList().isEmpty());

    setRight("da_rpttransaction", "Y");
    main->menu->run(QStringLiteral("MReportCommon1"));
    // Running the entry a second time must not add a second window.
    main->menu->run(QStringLiteral("MReportCommon1"));
    ASSERT_EQ(main->mdiArea()->subWindowList().size(), 1);
    auto *w = qobject_cast<TReportCommon1_f *>(main->mdiArea()->subWindowList().front()->widget());
    ASSERT_NE(w, nullptr);
    main->mdiArea()->subWindowList().front()->showMaximized();
    QApplication::processEvents();
    EXPECT_EQ(w->startdate->date(), QDate(2024, 3, 1));

    // Enter walks on from the period; the key reaches no button.
    w->startdate->setFocus();
    QTest::keyClick(w->startdate, Qt::Key_Return);
    EXPECT_FALSE(w->startdate->hasFocus());

    // From here on the test uses real mouse clicks, so a covered, disabled or unconnected button
    // would show up as missing records.
    QTest::mouseClick(w->btn_view, Qt::LeftButton);
    ASSERT_EQ(w->cxGrid1TV1->recordCount(), 3);
    QApplication::processEvents();
    EXPECT_TRUE(main->grab().save(screenshotPath("report_sales_detail.png")));
    auto *byMonth = w->findChild<QToolButton *>(QStringLiteral("btn_month"));
    byMonth->menu()->actions().value(1)->trigger(); // 년월 - 거래처
    EXPECT_EQ(w->cxGrid1TV1->grouping(),
              (QStringList{QStringLiteral("cxGrid1TV1yearmonth"), QStringLiteral("cxGrid1TV1customer")}));
    w->rdo_detail->setChecked(true);
    QApplication::processEvents();
    EXPECT_TRUE(main->grab().save(screenshotPath("report_sales_detail_grouped.png")));

    // The face of 엑셀 runs the screen export here; the drop-down offers 가져오기용.
    const QString screen = desktopFile(QStringLiteral("screen.xlsx"));
    {
        ReportAnswerer answers(*main->SaveDialog1, screen);
        // The click lands 8 pixels from the left edge at mid height, to hit the face of the button
        // and not its drop-down part.
        QTest::mouseClick(w->btn_excel, Qt::LeftButton, {}, QPoint(8, w->btn_excel->height() / 2));
        EXPECT_EQ(answers.dialogsShown, 1);
    }
    const auto shown = readSheet(screen);
    bool groupRow = false;
    for (const auto &[r, c] : shown)
        groupRow |= c.text && c.value.contains(u("2024-03"));
    EXPECT_TRUE(groupRow) << "the month group row as shown";
    QStringList offered;
    for (QAction *a : w->Popup_excel->actions())
        offered << a->text();
    EXPECT_EQ(offered, (QStringList{u("화면"), u("가져오기용")}));
    const QString lines = desktopFile(QStringLiteral("lines.xlsx"));
    {
        ReportAnswerer answers(*main->SaveDialog1, lines);
        w->Popup_excel->actions().value(1)->trigger();
    }
    // The grid is still grouped, yet the import sheet holds only the header and the three lines,
    // with no group rows.
    EXPECT_EQ(sheetRowsOf(lines).size(), 4u);

    w->ac_ext->trigger();
    // The events are processed so that the closing is finished before the list of windows is
    // checked.
    QApplication::processEvents();
    EXPECT_TRUE(main->mdiArea()->subWindowList().isEmpty());
    // The registration is made through free functions and not on the main window, so the two
    // windows are taken out again to leave nothing behind for other tests.
    app::unregisterWindow(QStringLiteral("TReportCommon1_f"));
    app::unregisterWindow(QStringLiteral("TReportCommon2_f"));
}

} // namespace
