// The electronic windows' rules without a window: row amounts, checks, the receiver number,
// the serial buttons and the rows a deal's lines make.
#include "invoices/etax/hiworksrules.h"

#include <gtest/gtest.h>

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the global
// namespace, where QString lives. It makes a failed comparison print the text in quotes.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

using namespace kovantu;
using namespace kovantu::invoices::etax;
using app::Rounding;

namespace {

QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

TEST(ElectronicRows, CalcInGridFollowsTheLineRuleAndKeepsZeroRatedAndBillRowsExact)
{
    // The expected values fix the order of rounding. An inclusive row rounds the total, then the
    // VAT, and the supply is what remains: 2.5 × 999 = 2497.5 goes up to 2498, an eleventh is
    // 227.09, so VAT 227 and supply 2271. With Down, 100 gives VAT 9 and supply 91, where rounding
    // 100 / 1.1 = 90.9 down would give 90. Exclusive rows add VAT on top: 10.2 becomes 11, its 1.1
    // becomes 1, total 12.
    const struct {
        const char *what;
        const char *tax;
        bool zeroRated, bill;
        Rounding amount, vat;
        double su, dan;
        double gum, vat_, sum;
    } cases[] = {
        {"포함 올림", "포함", false, false, Rounding::Up, Rounding::HalfUp, 2.5, 999, 2271, 227, 2498},
        {"별도 올림", "별도", false, false, Rounding::Up, Rounding::HalfUp, 1, 10.2, 11, 1, 12},
        {"포함 버림", "포함", false, false, Rounding::Down, Rounding::Down, 1, 100, 91, 9, 100},
        {"a return", "별도", false, false, Rounding::HalfUp, Rounding::HalfUp, -2, 550, -1100, -110, -1210},
        {"zero-rated", "영세", true, false, Rounding::HalfUp, Rounding::HalfUp, 1.1, 100, 110, 0, 110},
        {"zero-rated half", "영세", true, false, Rounding::Down, Rounding::Down, 1.5, 1001, 1501.5, 0, 1501.5},
        {"bill", "면세", false, true, Rounding::Down, Rounding::Down, 1.5, 401, 601.5, 0, 0},
    };
    for (const auto &c : cases) {
        GridRow r;
        r.taxType = u(c.tax);
        r.su = c.su;
        r.dan = c.dan;
        calcInGrid(r, c.zeroRated, c.bill, {c.amount, c.vat});
        // EXPECT_EQ compares doubles exactly, so binary products would fail: 1.1 × 100 comes out
        // as 110.00000000000001.
        EXPECT_EQ(r.gum, c.gum) << c.what;
        EXPECT_EQ(r.vat, c.vat_) << c.what;
        EXPECT_EQ(r.sum, c.sum) << c.what;
    }
    // A tax type the rule does not know leaves the row as it was.
    GridRow typed;
    typed.taxType = u("면세");
    typed.su = 3;
    typed.dan = 10;
    // Differs from 3 × 10, so a recalculation would show.
    typed.gum = 7;
    calcInGrid(typed, false, false, {});
    EXPECT_EQ(typed.gum, 7);
}

TEST(ElectronicRows, TypedSupplyAndVatRecomputeWhatDependsOnThem)
{
    // Ten per cent of 155 is 15.5, which HalfUp takes to 16 and Down to 15. Below zero HalfUp goes
    // away from zero (-1.5 to -2) and Down towards it (-1).
    const struct {
        double supply;
        Rounding vat;
        bool zeroRated;
        double vat_, sum;
    } cases[] = {
        {155, Rounding::HalfUp, false, 16, 171}, {155, Rounding::Down, false, 15, 170},
        {-15, Rounding::HalfUp, false, -2, -17}, {-15, Rounding::Down, false, -1, -16},
        {0, Rounding::HalfUp, false, 0, 0},      {500.5, Rounding::HalfUp, true, 9, 500.5},
    };
    for (const auto &c : cases) {
        GridRow r;
        r.gum = c.supply;
        // A stale VAT: the taxed cases must overwrite it, while the zero-rated one leaves it and
        // still sums to the supply alone.
        r.vat = 9;
        applySupplyEdit(r, c.zeroRated, {Rounding::HalfUp, c.vat});
        EXPECT_EQ(r.vat, c.vat_) << c.supply;
        EXPECT_EQ(r.sum, c.sum) << c.supply;
    }
    GridRow r;
    r.gum = 0.1;
    r.vat = 0.2;
    applyVatEdit(r, false);
    EXPECT_EQ(r.sum, 0.3); // on the decimals, not 0.30000000000000004
    // The totals need decimal addition too: in binary, 0.3 added three times gives
    // 0.8999999999999999.
    const Totals t = calcTaxAll({r, r, r});
    EXPECT_EQ(t.gum, 0.3);
    EXPECT_EQ(t.sum, 0.9);
}

TEST(ElectronicRows, TheChecksTestOnlyASingleRow)
{
    GridRow named;
    named.pummyung = u("사과");
    GridRow vatOnly = named;
    vatOnly.vat = 5;
    GridRow blank;
    // An empty result means accepted. The name is checked before the amounts, so the blank row
    // reports kNoItemName though it lacks both. VAT alone is enough for a tax invoice but not for
    // a bill.
    const struct {
        const char *what;
        std::vector<GridRow> rows;
        bool bill;
        QString expected;
    } cases[] = {
        {"no row", {}, false, kNoRows},
        {"no name", {blank}, false, kNoItemName},
        {"no amounts", {named}, false, kNoSupplyAndVat},
        {"VAT only", {vatOnly}, false, QString()},
        {"bill without supply", {vatOnly}, true, kNoBillSupply},
        {"two rows, one blank", {named, blank}, false, QString()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(checkRows(c.rows, c.bill), c.expected) << c.what;
}

TEST(ElectronicRows, TheReceiverNumberIsFormattedWhileTypedAndRefusedWithWrongDigits)
{
    // Company numbers group 3-2-5. The first hyphen comes with the third digit, but 12345 gets no
    // second one until a digit follows; digits past the tenth are dropped. A person's number
    // splits 6-7, a foreigner's not at all.
    EXPECT_EQ(typedRegistration("12", ReceiverKind::Company), "12");
    EXPECT_EQ(typedRegistration("123", ReceiverKind::Company), "123-");
    EXPECT_EQ(typedRegistration("12345", ReceiverKind::Company), "123-45");
    EXPECT_EQ(typedRegistration("123-45-678901", ReceiverKind::Company), "123-45-67890");
    EXPECT_EQ(typedRegistration("9001011234567", ReceiverKind::Person), "900101-1234567");
    EXPECT_EQ(typedRegistration("12345", ReceiverKind::Person), "12345");
    EXPECT_EQ(typedRegistration("9999999999999", ReceiverKind::Foreigner), "9999999999999");

    // Hyphens do not count towards the length: a company needs ten digits, a person thirteen.
    const struct {
        const char *number;
        ReceiverKind kind;
        bool refused;
    } cases[] = {
        {"220-81-62517", ReceiverKind::Company, false}, {"2208162517", ReceiverKind::Company, false},
        {"220-81-625170", ReceiverKind::Company, true}, {"220-81-6251a", ReceiverKind::Company, true},
        {"", ReceiverKind::Company, true},              {"900101-1234567", ReceiverKind::Person, false},
        {"900101-123456", ReceiverKind::Person, true},  {"9999999999999", ReceiverKind::Foreigner, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(!receiverNumberProblem(u(c.number), c.kind).isEmpty(), c.refused) << c.number;
}

TEST(ElectronicRows, TheSerialButtonsStayWithinFourDigits)
{
    // Steps keep the zero padding and stop at 0001 and 9999 instead of wrapping round; an empty
    // serial stays empty.
    EXPECT_EQ(steppedSerial("0007", 1), "0008");
    EXPECT_EQ(steppedSerial("0001", -1), "0001");
    EXPECT_EQ(steppedSerial("9999", 1), "9999");
    EXPECT_EQ(steppedSerial("0100", -1), "0099");
    EXPECT_EQ(steppedSerial("", 1), "");
}

app::GoodsLine line(const char *name, const char *letter, double gum, double vat)
{
    app::GoodsLine g;
    g.pummyung = u(name);
    g.prvat = u(letter);
    g.su = 1;
    g.dan = gum;
    g.gum = gum;
    g.vat = vat;
    g.sum = gum + vat;
    return g;
}

TEST(ElectronicRows, ADealsLinesAreListedOrFoldedAndTheOthersNamed)
{
    std::vector<app::GoodsLine> lines;
    for (int i = 0; i < 17; ++i)
        lines.push_back(line(i == 0 ? "연필" : "지우개", "I", 100.5, 10.05));
    for (int i = 0; i < 3; ++i)
        lines.push_back(line("쌀", "N", 300, 0));
    const DealRows d = dealRows(lines, DealSource::DealEntry, false, false, QDate(2025, 12, 31));
    EXPECT_TRUE(d.folded);
    EXPECT_TRUE(d.taken);
    // ASSERT, not EXPECT: reading rows[0] of an empty vector below would be undefined.
    ASSERT_EQ(d.rows.size(), 1u);
    // The first line's name plus the number of the other taxable lines, 17 - 1 = 16. The amounts
    // are sums, 17 × 100.5 = 1708.5 and 17 × 10.05 = 170.85, and the quantity is 0 because one row
    // now stands for many.
    EXPECT_EQ(d.rows[0].pummyung, u("연필 외16"));
    EXPECT_EQ(d.rows[0].taxType, u("포함"));
    EXPECT_EQ(d.rows[0].gum, 1708.5);
    EXPECT_EQ(d.rows[0].vat, 170.85);
    EXPECT_EQ(d.rows[0].sum, 1879.35);
    EXPECT_EQ(d.rows[0].su, 0);
    EXPECT_EQ(d.rows[0].wol + d.rows[0].il, "1231");
    EXPECT_EQ(d.notice, u("[과세(포함, 별도)]품목 거래만 표시 됩니다.\r\r"
                          "[ 면세 ]품목 거래는 [전자계산서]창으로 이동하여 발급하세요.\r"));

    // The bill takes the exempt lines; from a ledger the notices name 제품.
    const DealRows b = dealRows(lines, DealSource::PeriodLedger, true, false, QDate(2025, 12, 31));
    EXPECT_FALSE(b.folded);
    ASSERT_EQ(b.rows.size(), 3u);
    EXPECT_EQ(b.rows[2].taxType, u("면세"));
    EXPECT_EQ(b.notice, u("[ 면세 ]품목 거래만 표시됩니다.\r[과세(포함, 별도)]품목 거래는 [전자세금계산서]에서 발급하세요.\r\r"));

    // "..외" with one taxable line among others: a row of its own.
    const DealRows one = dealRows({line("볼펜", "O", 1000, 100), line("쌀", "N", 5, 0), line("기타", "E", 1, 0)},
                                  DealSource::CustomerLedger, false, true, QDate(2025, 12, 31));
    ASSERT_EQ(one.rows.size(), 1u);
    EXPECT_EQ(one.rows[0].pummyung, u("볼펜"));
    EXPECT_EQ(one.rows[0].taxType, u("별도"));
    // Each class left out gets its own sentence: N points to the bill window, E can be issued
    // nowhere.
    EXPECT_EQ(one.notice, u("[과세(포함, 별도)]품목 거래만 표시 됩니다.\r\r[ 면세 ]제품 거래는 [계산서 발행]창으로 이동하여 "
                            "발급하세요.\r[ 없음 ]제품 거래는 세금계산서나 계산서를 발급할 수 없습니다."));

    // Nothing of the window's class: no row, and the deal is not to be flagged.
    const DealRows none = dealRows({line("쌀", "N", 5, 0)}, DealSource::DealEntry, false, false, QDate(2025, 12, 31));
    EXPECT_FALSE(none.taken);
    EXPECT_TRUE(none.rows.empty());
}

} // namespace
