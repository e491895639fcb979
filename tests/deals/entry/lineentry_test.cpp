// The price of a scanned barcode and the shared price rules behind it.

#include "deals/entry/lineentry.h"
#include "app/settings.h"
#include "platform/db/query.h"
#include "support/scenario.h"
#include "support/testdb.h"

#include <gtest/gtest.h>

// The printer must live in QString's own namespace to be found by GoogleTest. These macros open
// that namespace when Qt is built inside one and expand to nothing otherwise.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

using namespace kovantu;
namespace w = app::settingwords;

namespace {

// Gives each test a fresh database with two customers, one sale header and one product that can be
// scanned. Tests add past lines or a special price and then scan, so whatever they leave out makes
// the price fall back.
class Barcode : public ::testing::Test {
protected:
    // The database member is already constructed when this body runs, although it is declared at
    // the end of the class. The header has to exist before line() is called, since every line
    // points at it.
    Barcode()
    {
        cu = test::addCustomer(db(), QStringLiteral("C1"), 0);
        other = test::addCustomer(db(), QStringLiteral("C2"), 0);
        header = test::addDealHeader(db(), QStringLiteral("A"), cu, 0);
        // Registered prices: 1000 purchase, A..F 2000..2500; tax 별도.
        pr = product(QStringLiteral("P1"), QStringLiteral("880123"), QStringLiteral("I"));
    }
    db::Database &db() { return t.db(); }

    // Every price level gets its own value, so a price read from the wrong column cannot pass by
    // chance. The tax letter 'O' is what the tests later see as tax index 1.
    int product(const QString &code, const QString &barcode, const QString &inout)
    {
        const int p = test::addProduct(db(), code, 0);
        db::execWrite(db(),
                      QStringLiteral("update product set pr_barcode = :b, pr_inout = :io, pr_pummyung = :n, "
                                     "pr_gukuk = 'G', pr_danwi = 'EA', pr_tex = 'O', pr_inprice = 1000, "
                                     "pr_outprice = 2000, pr_outprice_b = 2100, pr_outprice_c = 2200, "
                                     "pr_outprice_d = 2300, pr_outprice_e = 2400, pr_outprice_f = 2500 "
                                     "where pr_no = :p"),
                      {{"b", barcode}, {"io", inout}, {"n", QStringLiteral("품목 ") + code}, {"p", p}});
        return p;
    }
    // The caller picks the line key, so key order and date order can be set against each other.
    // All lines hang on the one header, even those of the other customer or another kind; the
    // line's own customer and kind columns make the difference.
    void line(int ch_no, const QString &date, const QString &kind, int customer, double su, double dan,
              const QString &vat = QStringLiteral("I"))
    {
        db::execWrite(db(),
                      QStringLiteral("insert into maechul (ch_no, ch_date, ch_dno, ch_gbcode_first, ch_cu_no, ch_pr_no, "
                                     "ch_salesu, ch_saledan, ch_vat) values (:no, :d, :h, :k, :cu, :pr, :su, :dan, :vat)"),
                      {{"no", ch_no}, {"d", date}, {"h", header}, {"k", kind}, {"cu", customer}, {"pr", pr},
                       {"su", su}, {"dan", dan}, {"vat", vat}});
    }
    // Always scans for the first customer. The defaults are price level A, no tax from the
    // customer and the barcode of the fixture's product.
    std::optional<app::ChosenLine> scan(const QString &kind, const QString &source, const QString &clas = "A",
                                        bool fromCustomer = false, const QString &code = QStringLiteral("880123"))
    {
        return app::barcodeLine(db(), code, kind, cu, clas, source, fromCustomer);
    }

    test::TestDatabase t;
    int cu = 0, other = 0, header = 0, pr = 0;
};

TEST(LineEntrySides, ModesAndKindsMapToTheirSide)
{
    // Mode names are matched exactly: the lower-case "dealsale" belongs to no side and gives an
    // empty string.
    for (const char *m : {"DealSale", "DealSalePre", "DealSaleAssign", "Estimate"})
        EXPECT_EQ(app::dealSideOfPickMode(QLatin1String(m)), QStringLiteral("A")) << m;
    for (const char *m : {"DealBuy", "DealBuyPre", "DealBuyAssign", "Order"})
        EXPECT_EQ(app::dealSideOfPickMode(QLatin1String(m)), QStringLiteral("B")) << m;
    EXPECT_EQ(app::dealSideOfPickMode(QStringLiteral("dealsale")), QString());
    // A return belongs to the side of the deal it reverses, so "D" goes with sales and "C" with
    // purchases. Kind "E" is no goods kind and has no side.
    const std::pair<const char *, const char *> kinds[] = {{"A", "A"}, {"D", "A"}, {"B", "B"}, {"C", "B"}, {"E", ""}};
    for (const auto &[kind, side] : kinds)
        EXPECT_EQ(app::dealSideOfGoodsKind(QLatin1String(kind)), QLatin1String(side)) << kind;
    // Anything but an exact level letter, here "G", an empty level or a lower-case "c", reads the
    // base price column.
    const std::pair<const char *, const char *> levels[] = {{"A", "pr_outprice"},   {"B", "pr_outprice_b"},
                                                            {"C", "pr_outprice_c"}, {"F", "pr_outprice_f"},
                                                            {"G", "pr_outprice"},   {"", "pr_outprice"},
                                                            {"c", "pr_outprice"}};
    for (const auto &[level, column] : levels)
        EXPECT_EQ(app::levelPriceColumn(QLatin1String(level)), QLatin1String(column)) << level;
}

TEST_F(Barcode, PreviousPriceTakesTheLatestDateThenTheLargestLineKey)
{
    line(120, QStringLiteral("2024-03-05"), QStringLiteral("A"), cu, 3, 1500);
    line(131, QStringLiteral("2024-03-05"), QStringLiteral("A"), cu, 7, 1700, QStringLiteral("N"));
    line(140, QStringLiteral("2024-02-28"), QStringLiteral("A"), cu, 9, 1900);
    // Noise the rule must pass over: another customer, a purchase and a return on later dates.
    line(150, QStringLiteral("2024-04-01"), QStringLiteral("A"), other, 1, 999);
    line(151, QStringLiteral("2024-04-01"), QStringLiteral("B"), cu, 1, 888);
    line(152, QStringLiteral("2024-04-01"), QStringLiteral("D"), cu, -1, 777);

    // Both sources take the previous line when there is one. The scan asks for the customer's tax,
    // yet applyTaxType stays false because the line brings its own: 'N' gives index 2.
    for (const QString &source : {w::PreviousPrice, w::SearchedPrice}) {
        const auto l = scan(QStringLiteral("A"), source, QStringLiteral("A"), true);
        ASSERT_TRUE(l) << source.toStdString();
        EXPECT_EQ(l->su, 7);
        EXPECT_EQ(l->dan, 1700);
        EXPECT_EQ(l->taxIndex, 2); // the line's own tax, whatever ki_vat_order says
        EXPECT_FALSE(l->applyTaxType);
        EXPECT_EQ(l->pr_no, pr);
        EXPECT_EQ(l->code, QStringLiteral("P1"));
        EXPECT_EQ(l->pummyung, QStringLiteral("품목 P1"));
        EXPECT_EQ(l->danwi, QStringLiteral("EA"));
    }
    // A return looks at the sales: positive quantity of the last sale.
    const auto ret = scan(QStringLiteral("D"), w::PreviousPrice);
    ASSERT_TRUE(ret);
    EXPECT_EQ(ret->su, 7);
    EXPECT_EQ(ret->dan, 1700);
    const auto prev = app::previousLine(db(), cu, pr, QStringLiteral("A"));
    ASSERT_TRUE(prev);
    EXPECT_EQ(prev->ch_no, 131);
    EXPECT_EQ(prev->date, QStringLiteral("2024-03-05"));
}

TEST_F(Barcode, RegisteredPriceByKindLevelAndTaxSource)
{
    struct Case {
        const char *kind, *source, *clas;
        bool fromCustomer;
        double dan;
        bool hasPrice;
    };
    // No line and no special price: every source falls back to the registered price, quantity 1.
    const Case cases[] = {
        {"A", "등록단가", "A", false, 2000, true}, {"A", "이전단가", "C", false, 2200, true},
        {"D", "전용단가", "F", false, 2500, true}, {"A", "검색단가", "Z", false, 2000, true},
        {"B", "전용단가", "C", false, 1000, true}, {"C", "이전단가", "B", true, 1000, true},
        {"E", "등록단가", "A", false, 0, false},   {"A", "아무말", "E", true, 2400, true},
    };
    // Sale-side kinds follow the level, so "D" with level F gives 2500, while "B" and "C" give the
    // purchase price of 1000 at any level. Level "Z" reads the base price, and an unknown source
    // word acts like the registered price. Kind "E" still returns a line, but with price 0 and
    // hasPrice false.
    for (const Case &c : cases) {
        // The source words are Korean and need fromUtf8; reading them as Latin-1 would garble
        // them, and each would then pass as an unknown source.
        const auto l = scan(QLatin1String(c.kind), QString::fromUtf8(c.source), QLatin1String(c.clas), c.fromCustomer);
        ASSERT_TRUE(l) << c.kind << c.source;
        EXPECT_EQ(l->su, 1) << c.kind << c.source;
        EXPECT_EQ(l->dan, c.dan) << c.kind << c.source << c.clas;
        EXPECT_EQ(l->hasPrice, c.hasPrice) << c.kind;
        // With a registered price the flag simply passes on the caller's choice. The tax index
        // remains the product's own in either case.
        EXPECT_EQ(l->applyTaxType, c.fromCustomer) << c.kind << c.source;
        EXPECT_EQ(l->taxIndex, 1) << "the product's 별도";
        EXPECT_FALSE(l->byHand);
    }
}

TEST_F(Barcode, SpecialPriceOfTheSideOnly)
{
    // The special price is stored for side 'B' alone. A scan of kind "C" reaches it through its
    // side and takes quantity 4, price 1234 and, from tax 'Z', index 3.
    db::execWrite(db(),
                  QStringLiteral("insert into assignmentprice (ap_cuno, ap_prno, ap_qty, ap_price, ap_typetax, ap_typedeal) "
                                 "values (:cu, :pr, 4, 1234, 'Z', 'B')"),
                  {{"cu", cu}, {"pr", pr}});
    const auto buy = scan(QStringLiteral("C"), w::SpecialPrice);
    ASSERT_TRUE(buy);
    EXPECT_EQ(buy->su, 4);
    EXPECT_EQ(buy->dan, 1234);
    EXPECT_EQ(buy->taxIndex, 3);
    // The sale side has none: level C price, quantity 1.
    const auto sale = scan(QStringLiteral("A"), w::SpecialPrice, QStringLiteral("C"));
    ASSERT_TRUE(sale);
    EXPECT_EQ(sale->su, 1);
    EXPECT_EQ(sale->dan, 2200);
}

TEST_F(Barcode, UnknownInactiveAndHostileBarcodesFindNothing)
{
    // This product does hold barcode 555, but its pr_inout is "O" where the findable ones have
    // "I", so the scan must pass it over.
    product(QStringLiteral("P2"), QStringLiteral("555"), QStringLiteral("O"));
    EXPECT_FALSE(scan(QStringLiteral("A"), w::RegisteredPrice, "A", false, QStringLiteral("999")));
    EXPECT_FALSE(scan(QStringLiteral("A"), w::RegisteredPrice, "A", false, QStringLiteral("555")));
    // Read as a LIKE pattern, "%", "8801%" and "88012_" would all match 880123. The barcode has to
    // be compared as one literal text and passed as a value, not as part of the statement.
    for (const char *text : {"%", "_", "8801%", "' or ''='", "88012_"})
        EXPECT_FALSE(scan(QStringLiteral("A"), w::RegisteredPrice, "A", false, QLatin1String(text))) << text;
    // A product without a barcode holds an empty one, which no blank scan names.
    product(QStringLiteral("P4"), QStringLiteral(""), QStringLiteral("I"));
    for (const char *text : {"", " ", "   "})
        EXPECT_FALSE(scan(QStringLiteral("A"), w::RegisteredPrice, "A", false, QLatin1String(text))) << '"' << text << '"';
    // The counterpart to the refusals above: a quote or percent sign inside a stored barcode is
    // ordinary text, so the same characters must still find their product.
    const int quoted = product(QStringLiteral("P3"), QStringLiteral("a'b%"), QStringLiteral("I"));
    const auto l = scan(QStringLiteral("A"), w::RegisteredPrice, "A", false, QStringLiteral("a'b%"));
    ASSERT_TRUE(l);
    EXPECT_EQ(l->pr_no, quoted);
}

} // namespace
