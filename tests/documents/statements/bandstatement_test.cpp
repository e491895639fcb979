// The band statements: what they read, the rows they pull page by page, the footer boxes, the
// box exchange of the purchase side, the name fit, the paper settings, and pages rendered to
// PNG and PDF.

#include "statementfixture.h"

#include "platform/report/pages.h"
#include "support/screenshots.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace kovantu;
using namespace kovantu::statements;
using kovantu::test::itemNamed;
using kovantu::test::rowCell;

namespace {

// Each test writes deals into the database with customer, header, saleOfLines and line, then read
// turns one header number into a BandStatement of finished texts, and makeBandStatement wraps that
// for drawing. Checks on values look at the BandStatement, and checks on position, font, colour or
// the two copies look at the items from pageItems. The class adds nothing to the fixture and gives
// these tests their suite name.
class BandStatements : public test::StatementFixture {};

// ---- pages and rows ----

struct PagingCase {
    // Shown when a case fails, and also part of the group number "G-..." the case writes, so it
    // has to differ from case to case.
    const char *what;
    BandLayout layout;
    // With 0 a goods header is written that has no lines under it, which is a different case from
    // having no goods header.
    int lines;        // -1: no goods part
    bool money;
    bool discount;
    int pages;
    int pageCount;    // printed after "/"
    int lastPageRows; // rows on the last page
    // UTF-8 text, compared through fromUtf8. "(none)" is what rowCell is expected to return when
    // the page has no such row.
    const char *lastFirstText; // product text of the last page's first row
    const char *lastFirstNo;
};

// A page takes 15 rows in Myungse5 and 45 in Myungse2, and the discount counts as a row. A page
// that is exactly full opens no further one: 15 lines stay on one page, while 16 lines, or 15
// lines and a discount, need two.
TEST_F(BandStatements, PullsRowsPageByPageAndBreaksAtMultiplesOfTheRowsPerPage)
{
    // The cases sit on both sides of the page break for each layout. The last three have no lines
    // at all: a goods header alone gives a page with no rows, while money or discount alone gives
    // one text row and fills up the rest of the page.
    const PagingCase cases[] = {
        {"3 lines", BandLayout::Myungse5, 3, false, false, 1, 1, 15, "품목1 - 10mm - EA", "1"},
        {"15 lines", BandLayout::Myungse5, 15, false, false, 1, 1, 15, "품목1 - 10mm - EA", "1"},
        {"15 lines and a discount", BandLayout::Myungse5, 15, false, true, 2, 2, 15, "[할인]", ""},
        {"16 lines", BandLayout::Myungse5, 16, false, false, 2, 2, 15, "품목16 - 10mm - EA", "16"},
        {"45 lines and a discount", BandLayout::Myungse2, 45, false, true, 2, 2, 45, "[할인]", ""},
        {"46 lines", BandLayout::Myungse2, 46, false, false, 2, 2, 45, "품목46 - 10mm - EA", "46"},
        {"a goods part without lines", BandLayout::Myungse5, 0, false, false, 1, 1, 0, "(none)", "(none)"},
        {"a money part alone", BandLayout::Myungse5, -1, true, false, 1, 1, 15, "[입금표] 아래 입금액 확인하세요.", ""},
        {"a discount part alone", BandLayout::Myungse2, -1, false, true, 1, 1, 45, "[할인]", ""},
    };
    for (const PagingCase &c : cases) {
        SCOPED_TRACE(c.what);
        const int cu = customer(QStringLiteral("가나상사"), 0);
        const QString maech = QStringLiteral("G-%1").arg(QLatin1String(c.what));
        // The header the statement is read from; 0 means none has been written yet. The first part
        // written wins, in the order goods, money, discount, and the others have to be found
        // through the shared group number.
        int chosen = 0;
        if (c.lines >= 0)
            chosen = c.lines > 0 ? saleOfLines(cu, c.lines, maech) : header(QStringLiteral("A"), cu, 0, maech);
        if (c.money) {
            const int m = header(QStringLiteral("E"), cu, 40000, maech);
            chosen = chosen ? chosen : m;
        }
        if (c.discount) {
            const int d = header(QStringLiteral("G"), cu, 10000, maech);
            chosen = chosen ? chosen : d;
        }
        const BandStatement st = read(chosen, c.layout);
        // Has to stop the case on a mismatch, because back() below needs at least one page.
        ASSERT_EQ(int(st.pages.size()), c.pages);
        EXPECT_EQ(st.pageCount, c.pageCount);
        const BandPage &last = st.pages.back();
        EXPECT_EQ(int(last.rows.size()), c.lastPageRows);
        EXPECT_EQ(rowCell(last, 0, 1), QString::fromUtf8(c.lastFirstText));
        EXPECT_EQ(rowCell(last, 0, 0), QString::fromUtf8(c.lastFirstNo));
        // After the lines and the discount the page is filled with empty rows.
        if (!last.rows.empty()) {
            // Only a page filled exactly by lines ends in a line. With 3 lines rows 4 to 15 are
            // empty, and with 16 lines the second page holds one line and 14 empty rows. The test
            // for 15 fits the Myungse5 cases; a case of 45 lines without a discount would need its
            // own condition.
            EXPECT_EQ(last.rows.back().kind, c.lines == 15 && !c.discount ? BandRow::Kind::Line : BandRow::Kind::Empty);
        }
        // Every page prints its number and the count after "/".
        const auto layout = makeBandStatement(st);
        // pageItems counts pages from 0 and the printed number counts from 1, so index 1 of a
        // two-page statement shows "2 / 2".
        EXPECT_EQ(itemNamed(layout->pageItems(c.pages - 1), QStringLiteral("page")).text,
                  QStringLiteral("%1 / %2").arg(c.pages).arg(c.pageCount));
    }
}

// Fifteen lines fill page 1, so the discount is row 16 and goes to page 2 by itself. The same page
// is checked twice, first as rows in the statement and then as drawn items in each copy.
TEST_F(BandStatements, APageAfterTheLinesHoldsTheDiscountThenEmptyRowsInBothCopies)
{
    const int cu = customer(QStringLiteral("가나상사"), 0);
    // The discount below joins this sale only through the common group number M1; read is given
    // the sale's header alone.
    const int sale = saleOfLines(cu, 15, QStringLiteral("M1"));
    header(QStringLiteral("G"), cu, 10000, QStringLiteral("M1"));
    const auto layout = makeBandStatement(read(sale));
    ASSERT_EQ(layout->pageCount(), 2);
    const BandPage &second = layout->statement().pages[1];
    EXPECT_EQ(rowCell(second, 0, 1), QStringLiteral("[할인]"));
    // The discount header stores a positive 10000; the minus sign comes from reading it as a
    // discount row.
    EXPECT_EQ(rowCell(second, 0, 4), QStringLiteral("-10,000"));
    for (int r = 1; r < 15; ++r)
        EXPECT_EQ(second.rows[size_t(r)].kind, BandRow::Kind::Empty);
    // The receiver's copy below holds the rows the page printed.
    const auto items = layout->pageItems(1);
    // The last argument of itemNamed picks among items of the same name: 0 is the upper copy and 1
    // the receiver's copy. The digit in the item name counts rows from 1, so n1 shows rows[0] and
    // n2 shows rows[1].
    EXPECT_EQ(itemNamed(items, QStringLiteral("n1"), 1).text, QStringLiteral("[할인]"));
    EXPECT_EQ(itemNamed(items, QStringLiteral("y1"), 1).text, QStringLiteral("-10,000"));
    EXPECT_TRUE(itemNamed(items, QStringLiteral("n2"), 1).text.isEmpty());
    // The discount is the only amount on this page, so the page total equals it. The 15 lines of
    // page 1 must not be carried over.
    for (int copy : {0, 1}) {
        EXPECT_EQ(itemNamed(items, QStringLiteral("sum_amount"), copy).text, QStringLiteral("-10,000"));
        EXPECT_EQ(itemNamed(items, QStringLiteral("page"), copy).text, QStringLiteral("2 / 2"));
    }
}

// Totals belong to a page, not to the whole statement: page 2 starts again from nothing and sums
// its single line.
TEST_F(BandStatements, PageTotalsAreTheSumsOfTheValuesThePageShows)
{
    const int cu = customer(QStringLiteral("가나상사"), 0);
    const int sale = saleOfLines(cu, 16);
    const auto layout = makeBandStatement(read(sale));
    ASSERT_EQ(layout->pageCount(), 2);
    const BandStatement &st = layout->statement();
    // Lines 1 to 15 are 1 000 … 15 000 (VAT a tenth), line 16 alone on page 2.
    EXPECT_EQ(st.pages[0].amountTotal, QStringLiteral("120,000"));
    EXPECT_EQ(st.pages[0].vatTotal, QStringLiteral("12,000"));
    EXPECT_EQ(st.pages[1].amountTotal, QStringLiteral("16,000"));
    EXPECT_EQ(st.pages[1].vatTotal, QStringLiteral("1,600"));
    const auto items = layout->pageItems(1);
    // Line numbers run on across the page break, so the first row of page 2 is 16 and not 1, in
    // the upper copy as well as in the lower one.
    EXPECT_EQ(itemNamed(items, QStringLiteral("QRL_no")).text, QStringLiteral("16"));
    EXPECT_EQ(itemNamed(items, QStringLiteral("o1"), 1).text, QStringLiteral("16"));
    for (int copy : {0, 1}) {
        EXPECT_EQ(itemNamed(items, QStringLiteral("sum_amount"), copy).text, QStringLiteral("16,000"));
        EXPECT_EQ(itemNamed(items, QStringLiteral("sum_vat"), copy).text, QStringLiteral("1,600"));
    }
}

// The money part shows as a row of text without an amount, and its 40,000 appears in the deposit
// box instead. The page total is therefore the discount alone, -10,000, and not 30,000.
TEST_F(BandStatements, MoneyAndDiscountWithoutGoodsFillOnePageTheDiscountCountingNegative)
{
    const int cu = customer(QStringLiteral("가나상사"), 0);
    const int money = header(QStringLiteral("E"), cu, 40000, QStringLiteral("M2"));
    header(QStringLiteral("G"), cu, 10000, QStringLiteral("M2"));
    const BandStatement st = read(money);
    ASSERT_EQ(st.pages.size(), 1u);
    const BandPage &p = st.pages[0];
    ASSERT_EQ(p.rows.size(), 15u);
    EXPECT_EQ(rowCell(p, 0, 1), QStringLiteral("[입금표] 아래 입금액 확인하세요."));
    // An amount here would be added to the page total and also be counted in the deposit box.
    EXPECT_TRUE(rowCell(p, 0, 4).isEmpty());
    EXPECT_EQ(rowCell(p, 1, 1), QStringLiteral("[할인]"));
    EXPECT_EQ(p.amountTotal, QStringLiteral("-10,000"));
    EXPECT_EQ(st.deposit, QStringLiteral("40,000"));
    EXPECT_EQ(st.pageCount, 1);
}

// ---- footer boxes and sides ----

TEST_F(BandStatements, FooterBoxesFromTheGroupAndTheBalanceBeforeTheDeal)
{
    // A 110 000, E 50 000, G 10 000; cu_nowwon 300 000 once they are written.
    const int sale = customer(QStringLiteral("가나상사"), 250000);
    // The variable sale holds the customer's number in this test; the headers are a and e. The
    // goods header is written without lines, and its sum and memo are set by the update that
    // follows.
    const int a = saleOfLines(sale, 0, QStringLiteral("S1"));
    db::exec(db(), QStringLiteral("update maechul_sum set cs_salesum = 110000, cs_memo = '메모1' where cs_no = :h"),
             {{"h", a}});
    const int e = header(QStringLiteral("E"), sale, 50000, QStringLiteral("S1"), QStringLiteral("메모2"));
    header(QStringLiteral("G"), sale, 10000, QStringLiteral("S1"), QStringLiteral("메모3"));
    // Checks the starting point before any box is read: 250,000 + 110,000 - 50,000 - 10,000 =
    // 300,000. If the stored balance did not follow these writes, the box values below would prove
    // nothing.
    ASSERT_EQ(test::customerBalance(db(), sale), 300000);
    // Any header of the group has to lead to the same boxes, so the statement is read once from
    // the goods and once from the money header.
    for (int chosen : {a, e}) {
        SCOPED_TRACE(chosen == a ? "from the goods header" : "from the money header");
        const BandStatement st = read(chosen);
        EXPECT_FALSE(st.purchase);
        // Got by undoing the group on the stored balance: 300,000 - 110,000 + 50,000 + 10,000 =
        // 250,000.
        EXPECT_EQ(st.previousBalance, 250000);
        EXPECT_EQ(st.receivable, QStringLiteral("250,000"));
        // The goods less the discount, 110,000 - 10,000. The deposit is not taken off here; it
        // enters with the present balance, 250,000 + 100,000 - 50,000 = 300,000.
        EXPECT_EQ(st.total, QStringLiteral("100,000"));
        EXPECT_EQ(st.present, QStringLiteral("300,000"));
        EXPECT_EQ(st.deposit, QStringLiteral("50,000"));
        // The memos of all three headers follow one another in the order goods, money, discount,
        // with nothing between them.
        EXPECT_EQ(st.message3, QStringLiteral("메모1메모2메모3"));
        EXPECT_EQ(st.message1, QStringLiteral("항상 감사합니다."));
        EXPECT_EQ(st.myungse_date, QStringLiteral("2024-10-30"));
        EXPECT_EQ(st.employee, QStringLiteral("이사원"));
    }

    // A later deal of the customer is undone too; the statement's own balance stays.
    header(QStringLiteral("A"), sale, 7000, {}, {}, QStringLiteral("2024-11-02"));
    // The later 7,000 must leave both boxes as they were: a reprinted statement shows 300,000 as
    // its balance and not 307,000.
    EXPECT_EQ(read(a).previousBalance, 250000);
    EXPECT_EQ(read(a).present, QStringLiteral("300,000"));
}

// The purchase letters B, F and H play the parts that A, E and G play on the sale side. The texts
// are checked first, then the positions, by laying a purchase page beside a sale page of the same
// layout.
TEST_F(BandStatements, ThePurchaseSideTradesTheBoxesAndMovesTheStampWithTheBusiness)
{
    setSettings({{"do_myung_yes_no", app::useWord(true)}, {"do_myung_width", "12"}, {"do_myung_height", "12"}});
    app::writeStamp(db(), app::Stamp::Statement, test::stampJpeg());
    dm.InfoSetting();
    // B 100 000, F 30 000, H 5 000 after −200 000.
    const int cu = customer(QStringLiteral("라마공업"), -200000);
    // A purchase moves the balance down and its payment and discount move it up: -200,000 -
    // 100,000 + 30,000 + 5,000 = -265,000. The total box again leaves out the payment, 100,000 -
    // 5,000 = 95,000.
    const int b = header(QStringLiteral("B"), cu, 100000, QStringLiteral("P1"));
    header(QStringLiteral("F"), cu, 30000, QStringLiteral("P1"));
    header(QStringLiteral("H"), cu, 5000, QStringLiteral("P1"));
    // Used only for its item positions, as the sale page the purchase page is measured against.
    const int sale = header(QStringLiteral("A"), customer(QStringLiteral("가나상사"), 0), 1000);

    for (BandLayout layout : {BandLayout::Myungse5, BandLayout::Myungse2}) {
        SCOPED_TRACE(layout == BandLayout::Myungse5 ? "Tmyungse5_f" : "Tmyungse2_f");
        const auto purchase = makeBandStatement(read(b, layout));
        const BandStatement &st = purchase->statement();
        EXPECT_TRUE(st.purchase);
        EXPECT_EQ(st.deposit, QStringLiteral("30,000"));
        EXPECT_EQ(st.total, QStringLiteral("95,000"));
        EXPECT_EQ(st.receivable, QStringLiteral("-200,000"));
        EXPECT_EQ(st.present, QStringLiteral("-265,000"));
        // Message lines 1 and 2 go on the purchase side of the two-copy layout only.
        EXPECT_EQ(st.message1.isEmpty(), layout == BandLayout::Myungse5);
        EXPECT_EQ(st.message2.isEmpty(), layout == BandLayout::Myungse5);

        const auto sold = makeBandStatement(read(sale, layout));
        const auto p = purchase->pageItems(0), s = sold->pageItems(0);
        // On a purchase the own business and its stamp stand 94.19 further right than on a sale,
        // and the customer's name stands the same distance further left. The two boxes change
        // places while the form around them stays.
        for (const char *field : {"my_saup", "my_name", "my_daepyo", "my_add1", "my_uptae", "stamp"}) {
            SCOPED_TRACE(field);
            const QString name = QLatin1String(field);
            EXPECT_NEAR(itemNamed(p, name).rect.x() - itemNamed(s, name).rect.x(), 94.19, 1e-9);
        }
        EXPECT_NEAR(itemNamed(s, QStringLiteral("cu_name")).rect.x() - itemNamed(p, QStringLiteral("cu_name")).rect.x(),
                    94.19, 1e-9);
        EXPECT_EQ(itemNamed(p, QStringLiteral("my_name")).text, QStringLiteral("코반투상사"));
        // The size comes from the two stamp settings at the top of the test, so the move to the
        // other box must not scale the stamp.
        EXPECT_EQ(itemNamed(p, QStringLiteral("stamp")).rect.size(), QSizeF(12, 12));
        // The captions stay where they are.
        EXPECT_EQ(itemNamed(p, QStringLiteral("lab_box0_0")).rect, itemNamed(s, QStringLiteral("lab_box0_0")).rect);
    }
}

struct OptionCase {
    const char *what;
    // Laid over the defaults that each round of the loop sets first, so a case names only what it
    // changes.
    app::SettingValues settings;
    // Cells 1 to 5 of the first row, in this order; cell 0, the line number, is not checked here.
    const char *text, *quantity, *price, *amount, *vat;
    const char *amountTotal, *vatTotal, *total;
};

// One line of 3 at 1,234 is read under each option: amount 3,702, VAT 370.2 shown as 370, and
// 4,072.2 for both, shown as 4,072.
TEST_F(BandStatements, PrintOptionsShapeTheRowCellsAndTheBoxes)
{
    // With line totals the VAT moves into the amount, 3,702 + 370.2, and its own column and total
    // go blank. With amounts off the cells are blank but the page totals print "0", while the
    // total box is blank. The decimal settings pad quantity and price and leave the amounts whole.
    const OptionCase cases[] = {
        {"defaults", {}, "볼트 - 10mm - EA", "3", "1,234", "3,702", "370", "3,702", "370", "4,072"},
        {"product code", {{"ga_pr_code", app::printWord(true)}}, "P1 볼트 - 10mm - EA", "3", "1,234", "3,702", "370",
         "3,702", "370", "4,072"},
        {"no price", {{"ga_pr_dan", app::printWord(false)}}, "볼트 - 10mm - EA", "3", "", "3,702", "370", "3,702", "370",
         "4,072"},
        {"line totals", {{"ga_sum", "합계액"}}, "볼트 - 10mm - EA", "3", "1,234", "4,072", "", "4,072", "", "4,072"},
        {"no amounts", {{"ga_pr_gum", app::printWord(false)}}, "볼트 - 10mm - EA", "3", "1,234", "", "", "0", "0", ""},
        {"decimals", {{"ki_sosu_su", "2"}, {"ki_sosu_dan", "1"}}, "볼트 - 10mm - EA", "3.00", "1,234.0", "3,702", "370",
         "3,702", "370", "4,072"},
    };
    const int cu = customer(QStringLiteral("가나상사"), 0);
    // The header carries the sum with VAT, 3,702 + 370.2; the total box is compared with this
    // figure after rounding.
    const int sale = header(QStringLiteral("A"), cu, 4072.2);
    line(sale, cu, QStringLiteral("A"), QStringLiteral("볼트"), 3, 1234);
    for (const OptionCase &c : cases) {
        SCOPED_TRACE(c.what);
        // Settings stay in force from one round to the next, so every option a case may change is
        // put back first. Without this the missing price of one case would also show in the cases
        // after it.
        setSettings({{"ga_pr_code", app::printWord(false)}, {"ga_pr_dan", app::printWord(true)},
                     {"ga_pr_gum", app::printWord(true)}, {"ga_sum", "공급가액"}, {"ki_sosu_su", "0"},
                     {"ki_sosu_dan", "0"}});
        if (!c.settings.empty())
            setSettings(c.settings);
        const BandStatement st = read(sale);
        const BandPage &p = st.pages[0];
        EXPECT_EQ(rowCell(p, 0, 1), QString::fromUtf8(c.text));
        EXPECT_EQ(rowCell(p, 0, 2), QString::fromUtf8(c.quantity));
        EXPECT_EQ(rowCell(p, 0, 3), QString::fromUtf8(c.price));
        EXPECT_EQ(rowCell(p, 0, 4), QString::fromUtf8(c.amount));
        EXPECT_EQ(rowCell(p, 0, 5), QString::fromUtf8(c.vat));
        EXPECT_EQ(p.amountTotal, QString::fromUtf8(c.amountTotal));
        EXPECT_EQ(p.vatTotal, QString::fromUtf8(c.vatTotal));
        EXPECT_EQ(st.total, QString::fromUtf8(c.total));
    }

    // A line without spec or unit has no hyphen; 1234.5 in two decimals and as an amount.
    setSettings({{"ki_sosu_su", "2"}});
    const int plain = header(QStringLiteral("A"), cu, 0);
    line(plain, cu, QStringLiteral("A"), QStringLiteral("너트"), 1234.5, 1, QString(), QString());
    const BandPage p = read(plain).pages[0];
    EXPECT_EQ(rowCell(p, 0, 1), QStringLiteral("너트"));
    EXPECT_EQ(rowCell(p, 0, 2), QStringLiteral("1,234.50"));
    // 1,234.5 as an amount has no decimals and the half is rounded up, although the quantity
    // beside it keeps two decimals.
    EXPECT_EQ(rowCell(p, 0, 4), QStringLiteral("1,235"));

    // Each footer value goes with its own option; the captions stay.
    setSettings({{"ga_dang", app::printWord(false)}, {"ga_misu", app::printWord(false)},
                 {"ga_hyun", app::printWord(false)}});
    const auto layout = makeBandStatement(read(sale));
    EXPECT_TRUE(layout->statement().deposit.isEmpty());
    EXPECT_TRUE(layout->statement().receivable.isEmpty());
    EXPECT_TRUE(layout->statement().present.isEmpty());
    EXPECT_EQ(itemNamed(layout->pageItems(0), QStringLiteral("lab_present")).text, QStringLiteral("현잔액"));
}

// ---- the receiver box ----

TEST_F(BandStatements, ALongReceiverNameTakesTheSmallFontLowerInItsCell)
{
    // The large font holds up to 20 bytes after the spaces are removed, a Korean syllable counting
    // as two: 10 syllables make 20 and fit, 11 make 22 and do not, and 21 Latin letters are one
    // too many. A case in the large font has to come first, because it supplies the position the
    // lowered ones are measured from.
    const struct {
        const char *name;
        const char *printed;
        double pointSize;
        bool bold;
        double lowered;
    } cases[] = {
        {"가나다라마바사아자차", "가나다라마바사아자차", 10, true, 0},         // 10 syllables
        {"가나다라마바사아자차카", "가나다라마바사아자차카", 7, false, 0.79},  // 11 syllables, 22 bytes
        {"가나다 라마바 사아자 차", "가나다라마바사아자차", 10, true, 0},     // spaces do not count
        {"ABCDEFGHIJKLMNOPQRSTU", "ABCDEFGHIJKLMNOPQRSTU", 7, false, 0.79},  // 21 bytes
    };
    const int cu = customer(QStringLiteral("x"), 0);
    const int sale = header(QStringLiteral("A"), cu, 0);
    // Negative until a name in the large font has been drawn; the assertion in the loop stops the
    // test if the cases are reordered so that none came before.
    double designedTop = -1;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The same customer is renamed each time, so one header serves all cases and read has to
        // fetch the name afresh. After the loop the last name is still stored, and the telephone
        // texts below rely on that.
        db::exec(db(), QStringLiteral("update customer set cu_name = :n where cu_no = :c"),
                 {{"n", QString::fromUtf8(c.name)}, {"c", cu}});
        const auto layout = makeBandStatement(read(sale));
        const statements::DrawItem name = itemNamed(layout->pageItems(0), QStringLiteral("cu_name"));
        EXPECT_EQ(name.text, QString::fromUtf8(c.printed));
        EXPECT_EQ(name.pointSize, c.pointSize);
        EXPECT_EQ(name.bold, c.bold);
        if (c.lowered == 0) {
            designedTop = name.rect.top();
        } else {
            ASSERT_GE(designedTop, 0);
            EXPECT_NEAR(name.rect.top() - designedTop, c.lowered, 1e-9);
        }
    }
    // The telephone text keeps the name as stored and ends in ", " without a second number.
    EXPECT_EQ(read(sale).receiverTel, QStringLiteral("ABCDEFGHIJKLMNOPQRSTU Tel : 051-000-1111, "));
    // This layout leaves out the name and the trailing comma when the customer row is the source.
    EXPECT_EQ(read(sale, BandLayout::Myungse2).receiverTel, QStringLiteral("Tel : 051-000-1111"));
}

// Three sources for the receiver are told apart by the caller's mode text: the edits for the deal
// entry, the stored customer row for other known callers, and nothing at all for an unknown one.
TEST_F(BandStatements, TheDealEntryGivesTheReceiverAndAnUnknownCallerAnEmptyForm)
{
    const int cu = customer(QStringLiteral("가나상사"), 0);
    const int sale = saleOfLines(cu, 2);
    // The name contains a blank on purpose: the receiver box drops it and the telephone text keeps
    // it.
    statements::ReceiverEdits edits{{QStringLiteral("111-11-11111"), QStringLiteral("수정 상사"), QStringLiteral("최"),
                                     QStringLiteral("주소1"), QStringLiteral("주소2"), QStringLiteral("업"),
                                     QStringLiteral("종")},
                                    QStringLiteral("02-1"),
                                    QStringLiteral("02-2")};
    const BandStatement fromEdits = read(sale, BandLayout::Myungse5, QStringLiteral("Deal_Print"), edits);
    EXPECT_TRUE(fromEdits.mode.print);
    EXPECT_EQ(fromEdits.receiver.name, QStringLiteral("수정상사"));
    EXPECT_EQ(fromEdits.receiver.saupcode, QStringLiteral("111-11-11111"));
    EXPECT_EQ(fromEdits.receiverTel, QStringLiteral("수정 상사 Tel : 02-1, 02-2"));
    // With edits the Myungse2 layout prints the name and both numbers too, unlike the number alone
    // that it prints from a customer row.
    EXPECT_EQ(read(sale, BandLayout::Myungse2, QStringLiteral("Deal_Preview"), edits).receiverTel,
              QStringLiteral("수정 상사 Tel : 02-1, 02-2"));
    // Another caller reads the customer row even when edits are handed over.
    EXPECT_EQ(read(sale, BandLayout::Myungse5, QStringLiteral("PeriodManagement_Print"), edits).receiver.name,
              QStringLiteral("가나상사"));

    // The ending "_Preview" is not enough to make a caller known, nor is a caller's name without
    // an ending.
    for (const char *mode : {"InvoiceSelect_Preview", "", "DealManagement"}) {
        SCOPED_TRACE(mode);
        const BandStatement empty = read(sale, BandLayout::Myungse5, QLatin1String(mode));
        EXPECT_FALSE(empty.mode.known);
        // The header number passed in is not taken over for an unknown caller, although the sale
        // exists.
        EXPECT_EQ(empty.SelectNO, 0);
        EXPECT_TRUE(empty.myungse_date.isEmpty());
        // The empty form still has one page, so code that draws page 0 needs no special case for
        // it.
        ASSERT_EQ(empty.pages.size(), 1u);
        EXPECT_TRUE(empty.pages[0].rows.empty());
    }
    // A header that is gone: the empty form too.
    db::exec(db(), QStringLiteral("delete from maechul_sum where cs_no = :h"), {{"h", sale}});
    EXPECT_TRUE(read(sale).pages[0].rows.empty());
}

// ---- margins and paper ----

TEST_F(BandStatements, MarginsAddUpToTwentyAndAMarginThatIsNoNumberReadsAsZero)
{
    const int sale = header(QStringLiteral("A"), customer(QStringLiteral("가"), 0), 0);
    // The bottom margin is what is left of 20 after the top: 5 gives 15, and 3 gives 17. Blanks
    // around a number are ignored, but "2.5" counts as no whole number and reads as 0, just as
    // "abc" and the empty text do.
    const struct {
        const char *top, *left;
        double topMm, bottomMm, leftMm;
    } cases[] = {{"5", "7", 5, 15, 7}, {"abc", "", 0, 20, 0}, {" 3 ", "2.5", 3, 17, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.top);
        setSettings({{"ga_top1", QString::fromUtf8(c.top)}, {"ga_left1", QString::fromUtf8(c.left)}});
        const auto layout = makeBandStatement(read(sale));
        const QMarginsF m = layout->pageLayout().margins(QPageLayout::Millimeter);
        EXPECT_DOUBLE_EQ(m.top(), c.topMm);
        EXPECT_DOUBLE_EQ(m.bottom(), c.bottomMm);
        EXPECT_DOUBLE_EQ(m.left(), c.leftMm);
        // The right margin is 10 whatever the settings say.
        EXPECT_DOUBLE_EQ(m.right(), 10);
    }
}

// Paper "0" draws lines and captions; "1" and "2" leave them out because the sheet already carries
// them. Sixteen lines give two pages, so the setting is seen to hold beyond the first one.
TEST_F(BandStatements, PreprintedPaperLeavesOutTheFormOnEveryPage)
{
    const int cu = customer(QStringLiteral("가나상사"), 0);
    const int sale = saleOfLines(cu, 16);
    for (const char *paper : {"0", "1", "2"}) {
        SCOPED_TRACE(paper);
        setSettings({{"ga_newpaper", QLatin1String(paper)}});
        const auto layout = makeBandStatement(read(sale));
        ASSERT_EQ(layout->pageCount(), 2);
        for (int page = 0; page < 2; ++page) {
            const auto items = layout->pageItems(page);
            const bool form = QLatin1String(paper) == QLatin1String("0");
            const auto lines = std::count_if(items.begin(), items.end(),
                                             [](const statements::DrawItem &i) { return i.kind == statements::DrawItem::Kind::Line; });
            EXPECT_EQ(lines > 0, form) << "page " << page;
            EXPECT_EQ(itemNamed(items, QStringLiteral("lab_title")).text.isEmpty(), !form);
            EXPECT_EQ(itemNamed(items, QStringLiteral("lab_receiver"), 1).text.isEmpty(), !form);
            // The data prints on every paper.
            EXPECT_FALSE(itemNamed(items, QStringLiteral("cu_name")).text.isEmpty());
            EXPECT_FALSE(itemNamed(items, QStringLiteral("QRL_pummyung")).text.isEmpty());
            const QColor business = itemNamed(items, QStringLiteral("my_name")).colour;
            // On paper "2" the own business is drawn in white, so the item is still in the list
            // but does not show on a white sheet. The two other papers must use another colour.
            EXPECT_EQ(business == QColor(Qt::white), QLatin1String(paper) == QLatin1String("2"));
        }
    }
}

// ---- pictures and PDF ----

QString runTool(const QString &tool, const QStringList &arguments)
{
    // A tool that is not on the search path fails the test instead of skipping it. The caller gets
    // an empty text and carries on, so its own checks fail as well.
    const QString path = QStandardPaths::findExecutable(tool);
    if (path.isEmpty()) {
        ADD_FAILURE() << tool.toStdString() << " is not installed (poppler-utils)";
        return {};
    }
    QProcess run;
    run.start(path, arguments);
    // waitForFinished returns false both when the program could not start and when 30 seconds have
    // passed; the exit code is looked at only after a finished run.
    if (!run.waitForFinished(30000) || run.exitCode() != 0) {
        ADD_FAILURE() << tool.toStdString() << " failed: " << run.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(run.readAllStandardOutput());
}

// The pictures are meant to be looked at; the test itself checks only the width of each image and
// that it could be saved.
TEST_F(BandStatements, PagesOfEveryBandLayoutRenderedForALook)
{
    setSettings({{"do_myung_yes_no", app::useWord(true)}, {"do_myung_width", "11"}, {"do_myung_height", "11"}});
    app::writeStamp(db(), app::Stamp::Statement, test::stampJpeg());
    dm.InfoSetting();
    const int cu = customer(QStringLiteral("가나상사"), 500000);
    const int sale = saleOfLines(cu, 16, QStringLiteral("R1"));
    header(QStringLiteral("E"), cu, 50000, QStringLiteral("R1"), QStringLiteral("현금"));
    header(QStringLiteral("G"), cu, 1000, QStringLiteral("R1"));
    // One line more than the 45 rows of a Myungse2 page, so that this layout is also drawn with a
    // second page.
    const int big = saleOfLines(cu, 46);
    const int supplier = customer(QStringLiteral("라마공업"), 0);
    const int purchase = header(QStringLiteral("B"), supplier, 33000);
    line(purchase, supplier, QStringLiteral("B"), QStringLiteral("원자재"), 3, 10000);

    const struct {
        const char *paper;
        int header;
        BandLayout layout;
        const char *file;
    } shots[] = {
        {"0", sale, BandLayout::Myungse5, "statement_0"},
        {"1", sale, BandLayout::Myungse5, "statement_1"},
        {"2", sale, BandLayout::Myungse5, "statement_2"},
        {"3", big, BandLayout::Myungse2, "statement_3"},
        {"0", purchase, BandLayout::Myungse5, "statement_0_purchase"},
    };
    for (const auto &s : shots) {
        SCOPED_TRACE(s.file);
        setSettings({{"ga_newpaper", QLatin1String(s.paper)}});
        const auto layout = makeBandStatement(read(s.header, s.layout));
        for (int page = 0; page < layout->pageCount(); ++page) {
            const QImage image = report::renderPage(*layout, page, 110);
            // A4 is 210 mm wide, which at 110 dots per inch makes 210 * 110 / 25.4 = 909.4, so 909
            // pixels.
            EXPECT_EQ(image.width(), qRound(210 * 110 / 25.4));
            // Page numbers in the file names count from 1, for example statement_0_page2.png.
            EXPECT_TRUE(image.save(test::screenshotPath(
                QStringLiteral("%1_page%2.png").arg(QLatin1String(s.file)).arg(page + 1).toUtf8().constData())));
        }
    }
}

TEST_F(BandStatements, APdfEmbedsTheKoreanFontAndItsTextCanBeExtracted)
{
    const int cu = customer(QStringLiteral("가나상사"), 0);
    const int sale = saleOfLines(cu, 16);
    const auto layout = makeBandStatement(read(sale));
    // The directory and the PDF in it are removed when the test ends, so both tools have to run
    // before that.
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("statement.pdf"));
    QString error;
    ASSERT_TRUE(report::writePdf(*layout, pdf, &error)) << error.toStdString();

    // pdffonts prints one row for each font, so the font name and the "yes" have to be found in
    // the same row.
    const QString fonts = runTool(QStringLiteral("pdffonts"), {pdf});
    bool embedded = false;
    for (const QString &row : fonts.split(QLatin1Char('\n')))
        if (row.contains(QLatin1String("NanumGothic")) && row.contains(QLatin1String(" yes ")))
            embedded = true;
    EXPECT_TRUE(embedded) << fonts.toStdString();

    // The options -f 2 and -l 2 limit the text to the second page, and the final "-" sends it to
    // standard output, which is what runTool returns.
    const QString page2 = runTool(QStringLiteral("pdftotext"),
                                  {QStringLiteral("-enc"), QStringLiteral("UTF-8"), QStringLiteral("-f"), QStringLiteral("2"),
                                   QStringLiteral("-l"), QStringLiteral("2"), pdf, QStringLiteral("-")});
    // The words are what counts here; a blank read back as a control character stays in and fails.
    const QString words = QString(page2).remove(QRegularExpression(QStringLiteral("\\s")));
    // The expected texts are written without blanks because all white space was removed from the
    // page: "품목16 - 10mm - EA" is looked for as "품목16-10mm-EA" and "2 / 2" as "2/2". This keeps
    // the check independent of how the tool spaces and breaks the lines.
    for (const char *expected : {"공급받는자", "보관용", "가나상사", "코반투상사", "품목16-10mm-EA", "2/2", "16,000",
                                 "부산광역시해운대구센텀로1"})
        EXPECT_TRUE(words.contains(QString::fromUtf8(expected))) << expected << "\n" << page2.toStdString();
}

} // namespace
