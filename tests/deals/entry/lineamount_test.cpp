/*
 * Pins the arithmetic that turns quantity, price and tax type into supply, VAT and total. A table
 * of named cases feeds calcLineAmounts with explicit roundings, and a typed VAT then goes through
 * correctedTotal as a second step. Further tests cover the tax letters, the rounding words read
 * from the settings row, and the LineRule variants for invoices, bills and bulk items. Results are
 * compared exactly, without a tolerance, so any binary residue in the calculation shows up as a
 * failure.
 */
#include "app/dbmdl.h"
#include "app/settings.h"
#include "deals/entry/lineamount.h"
#include "support/testdb.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <ostream>

using namespace kovantu;
using app::LineAmounts;
using app::Rounding;
using app::TaxType;

namespace kovantu::app {
// GoogleTest finds this printer by argument-dependent lookup, so it has to sit in the namespace of
// LineAmounts. Seventeen significant digits are enough to tell two neighbouring doubles apart,
// which a failed exact comparison needs.
void PrintTo(const LineAmounts &a, std::ostream *os)
{
    os->precision(17);
    *os << '(' << a.supply << ", " << a.vat << ", " << a.total << ')';
}
} // namespace kovantu::app

namespace {

constexpr Rounding HalfUp = Rounding::HalfUp;
constexpr Rounding Up = Rounding::Up;
constexpr Rounding Down = Rounding::Down;
constexpr Rounding Other = Rounding::Other;

// Rows are filled by position, so a new field belongs at the end with a default, as typedVat has;
// otherwise the existing rows shift.
struct LineCase {
    const char *name;
    double quantity;
    double price;
    std::optional<TaxType> tax;
    Rounding amount;
    Rounding vat;
    std::optional<LineAmounts> expected; // nullopt: no result, the boxes stay as they are
    std::optional<double> typedVat = {}; // a VAT the user types over the computed one
};

// Makes a failing parameter print as its name instead of a dump of its bytes.
std::ostream &operator<<(std::ostream &os, const LineCase &c) { return os << c.name; }

const LineCase lineCases[] = {
    {"excluded", 3, 1250, TaxType::Excluded, HalfUp, HalfUp, LineAmounts{3750, 375, 4125}},
    {"excluded_vat_half_up", 1, 15, TaxType::Excluded, HalfUp, HalfUp, LineAmounts{15, 2, 17}},
    {"excluded_vat_down", 1, 15, TaxType::Excluded, HalfUp, Down, LineAmounts{15, 1, 16}},
    {"included", 1, 11000, TaxType::Included, HalfUp, HalfUp, LineAmounts{10000, 1000, 11000}},
    {"included_10001", 1, 10001, TaxType::Included, HalfUp, HalfUp, LineAmounts{9092, 909, 10001}},
    {"included_9999", 1, 9999, TaxType::Included, HalfUp, HalfUp, LineAmounts{9090, 909, 9999}},
    {"included_exact_eleventh_down", 7, 1430, TaxType::Included, Down, Down, LineAmounts{9100, 910, 10010}},
    {"fraction_half_up", 2.5, 1001, TaxType::Excluded, HalfUp, HalfUp, LineAmounts{2503, 250, 2753}},
    {"fraction_up", 2.5, 1001, TaxType::Excluded, Up, HalfUp, LineAmounts{2503, 250, 2753}},
    {"fraction_down", 2.5, 1001, TaxType::Excluded, Down, HalfUp, LineAmounts{2502, 250, 2752}},
    {"return_excluded", -2.5, 1001, TaxType::Excluded, HalfUp, HalfUp, LineAmounts{-2503, -250, -2753}},
    {"return_included", -1, 11000, TaxType::Included, HalfUp, HalfUp, LineAmounts{-10000, -1000, -11000}},
    {"up_leaves_fraction_below_a_thousandth", 0.5, 20.001, TaxType::Exempt, Up, HalfUp, LineAmounts{10, 0, 10}},
    // An "올림" VAT or an unknown word is read as "반올림", never as 0.
    {"vat_up_reads_as_half_up", 1, 1000, TaxType::Excluded, HalfUp, Up, LineAmounts{1000, 100, 1100}},
    {"unknown_amount_word_reads_as_half_up", 1, 1234, TaxType::Included, Other, HalfUp, LineAmounts{1122, 112, 1234}},
    {"unknown_vat_word_reads_as_half_up", 1, 15, TaxType::Excluded, HalfUp, Other, LineAmounts{15, 2, 17}},
    {"zero_quantity", 0, 5000, TaxType::Included, Other, Other, LineAmounts{0, 0, 0}},
    {"zero_quantity_without_tax_choice", 0, 5000, std::nullopt, Up, Down, LineAmounts{0, 0, 0}},
    {"zero_price", 5, 0, TaxType::Excluded, Up, HalfUp, LineAmounts{0, 0, 0}},
    {"no_tax_choice_leaves_boxes", 3, 1250, std::nullopt, HalfUp, HalfUp, std::nullopt},
    {"zero_rated_after_excluded", 3, 1250, TaxType::ZeroRated, HalfUp, HalfUp, LineAmounts{3750, 0, 3750}},
    {"no_tax", 3, 1250, TaxType::NoTax, HalfUp, HalfUp, LineAmounts{3750, 0, 3750}},
    {"typed_vat_sets_total", 3, 1250, TaxType::Excluded, HalfUp, HalfUp, LineAmounts{3750, 400, 4150}, 400.0},
    // Typed decimals are taken as decimals, not as their binary neighbours.
    {"decimal_quantity_down", 0.3, 10, TaxType::Exempt, Down, HalfUp, LineAmounts{3, 0, 3}},
    {"decimal_quantity_down_small", 0.03, 1000, TaxType::Exempt, Down, HalfUp, LineAmounts{30, 0, 30}},
    {"decimal_price_up", 1, 10.001, TaxType::Exempt, Up, HalfUp, LineAmounts{11, 0, 11}},
    {"stored_binary_residue", 0.1 + 0.2, 10, TaxType::Exempt, Down, HalfUp, LineAmounts{3, 0, 3}},
    {"decimal_return_up", -1, 10.001, TaxType::Exempt, Up, HalfUp, LineAmounts{-11, 0, -11}},
    {"return_vat_down", -1, 15, TaxType::Excluded, HalfUp, Down, LineAmounts{-15, -1, -16}},
    {"tiny_amount_rounds_to_zero", 0.001, 0.001, TaxType::Excluded, Up, HalfUp, LineAmounts{0, 0, 0}},
    // Below 10^15 every amount is whole and exact; from there on no result, never a capped one.
    {"largest_included", 1, 999999999999999, TaxType::Included, HalfUp, HalfUp,
     LineAmounts{909090909090908, 90909090909091, 999999999999999}},
    {"excluded_total_reaching_the_limit", 1, 909090909090909, TaxType::Excluded, HalfUp, HalfUp, std::nullopt},
    {"return_at_the_limit", -1, 1e15, TaxType::Exempt, HalfUp, HalfUp, std::nullopt},
    {"beyond_decimal_range", 1e17, 1, TaxType::Excluded, HalfUp, HalfUp, std::nullopt},
    {"small_price_of_a_huge_quantity", 1e16, 0.01, TaxType::Exempt, HalfUp, HalfUp, LineAmounts{1e14, 0, 1e14}},
    {"not_a_number", std::nan(""), 100, TaxType::Excluded, HalfUp, HalfUp, std::nullopt},
    {"infinite_price", 1, HUGE_VAL, TaxType::Exempt, HalfUp, HalfUp, std::nullopt},
    {"infinite_price_of_no_quantity", 0, HUGE_VAL, TaxType::Exempt, HalfUp, HalfUp, std::nullopt},
};

class LineAmountRule : public ::testing::TestWithParam<LineCase> {};

TEST_P(LineAmountRule, GivesSupplyVatAndTotal)
{
    const LineCase &c = GetParam();
    // No result comes back when the tax choice is absent, an input is not finite or an amount
    // reaches 10^15. A supply of 909090909090909 with VAT 90909090909091 sums to exactly 10^15 and
    // is refused. Zero quantity gives zeros even without a tax choice, yet an infinite price is
    // refused even at quantity 0.
    std::optional<LineAmounts> got = app::calcLineAmounts(c.quantity, c.price, c.tax, c.amount, c.vat);
    // A typed VAT replaces the computed one and only the total follows: 3750 + 400 = 4150, with
    // the supply left alone.
    if (got && c.typedVat) {
        got->vat = *c.typedVat;
        got->total = app::correctedTotal(got->supply, got->vat);
    }
    EXPECT_EQ(got, c.expected);
}

// The case name becomes part of the test name, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Lines, LineAmountRule, ::testing::ValuesIn(lineCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(LineAmountCorrection, SumsTheTypedDecimals)
{
    // Plain double addition gives 0.30000000000000004 here, which is not equal to the literal 0.3,
    // so the sum has to be made on decimals.
    EXPECT_EQ(app::correctedTotal(0.1, 0.2), 0.3);
    EXPECT_EQ(app::correctedTotal(-3750, -400), -4150);
}

TEST(LineAmountTaxType, FollowsTheCustomersLetter)
{
    // The match is exact and case-sensitive. An empty, unknown or lower-case letter falls back to
    // Included.
    const std::pair<const char *, TaxType> cases[] = {
        {"I", TaxType::Included}, {"O", TaxType::Excluded}, {"N", TaxType::Exempt}, {"Z", TaxType::ZeroRated},
        {"E", TaxType::NoTax},    {"", TaxType::Included},  {"X", TaxType::Included}, {"z", TaxType::Included},
    };
    for (const auto &[letter, tax] : cases)
        EXPECT_EQ(app::taxTypeOfLetter(QString::fromLatin1(letter)), tax) << '"' << letter << '"';
}

// The words as the settings row stores them, unknown ones included.
TEST(LineAmountSettings, ReadsTheRoundingWordsOfTheSettingsRow)
{
    test::TestDatabase t;
    app::Tdbmdl_f dm;
    dm.FDConnection1.open(t.settings());
    // Every call reloads the settings row and builds a fresh Settings, so each expectation sees
    // the words written just before it.
    const auto line = [&](double quantity, double price, TaxType tax) {
        dm.InfoSetting();
        return app::calcLineAmounts(quantity, price, tax, app::Settings(dm.InfoData1));
    };

    app::updateSettings(dm.FDConnection1, {{QStringLiteral("ki_total_handle"), QStringLiteral("버림")},
                                           {QStringLiteral("ki_vat_handle"), QStringLiteral("버림")}});
    // Dropping the fraction turns 2.5 x 1001 = 2502.5 into 2502 and its VAT of 250.2 into 250;
    // below, the VAT of 1.5 becomes 1.
    EXPECT_EQ(line(2.5, 1001, TaxType::Excluded), (LineAmounts{2502, 250, 2752}));
    EXPECT_EQ(line(1, 15, TaxType::Excluded), (LineAmounts{15, 1, 16}));

    app::updateSettings(dm.FDConnection1, {{QStringLiteral("ki_total_handle"), QStringLiteral("사사오입")},
                                           {QStringLiteral("ki_vat_handle"), QStringLiteral("올림")}});
    // This line tells the VAT fallback apart from real rounding up: a tenth of 2503 is 250.3,
    // which gives 250 by halves but would give 251 if rounded up. The 1.5 of the next line becomes
    // 2 either way.
    EXPECT_EQ(line(2.5, 1001, TaxType::Excluded), (LineAmounts{2503, 250, 2753}));
    EXPECT_EQ(line(1, 15, TaxType::Excluded), (LineAmounts{15, 2, 17}));
}

} // namespace

// The invoice forms' rules on the same exact decimals: a double product would give the values
// in the comments.
TEST(LineAmountInvoiceRules, RoundTheExactDecimalsOfTheBoxes)
{
    // The first argument rounds the amount and the second the VAT, the same order as in the deal
    // entry's call.
    const app::LineRule invoiceUpHalf = app::paperInvoiceRule(Up, HalfUp);
    const app::LineRule invoiceUpDown = app::paperInvoiceRule(Up, Down);
    struct Case {
        const char *name;
        double quantity, price;
        TaxType tax;
        app::LineRule rule;
        LineAmounts expected;
    };
    // Invoice VAT comes from the rounded supply: 2 x 617.25 = 1234.5 becomes 1235, whose tenth of
    // 123.5 gives 124 by halves or 123 cut down; a tenth of 1234.5 would give 123 both ways.
    // Zero-rated lines keep their fraction, as 1501.5 shows. Bills send halves to the even
    // neighbour: 54.5 to 54, 101.5 to 102, -2.5 to -2. Bulk items round the VAT by halves away
    // from zero: 17 / 11 = 1.55 gives 2 and leaves 15, and -1500.5 gives -1501.
    const Case cases[] = {
        {"ceil_of_exact_110", 1.1, 100, TaxType::Excluded, invoiceUpHalf, {110, 11, 121}}, // double Ceil: 111
        {"ceil_of_a_small_fraction", 1.5, 0.667, TaxType::Excluded, invoiceUpHalf, {2, 0, 2}}, // deal entry: 1
        {"ceil_mirrors_returns", -1.5, 0.667, TaxType::Excluded, invoiceUpHalf, {-2, 0, -2}},
        {"half_up_vat", 2, 617.25, TaxType::Excluded, app::paperInvoiceRule(HalfUp, HalfUp), {1235, 124, 1359}},
        {"vat_down", 2, 617.25, TaxType::Excluded, app::paperInvoiceRule(HalfUp, Down), {1235, 123, 1358}},
        {"included_ceil", 1, 15000, TaxType::Included, invoiceUpDown, {13637, 1363, 15000}},
        {"zero_rated_exact", 1.1, 100, TaxType::ZeroRated, invoiceUpHalf, {110, 0, 110}},
        {"zero_rated_keeps_fraction", 1.5, 1001, TaxType::ZeroRated, invoiceUpHalf, {1501.5, 0, 1501.5}},
        {"unknown_word_reads_half_up", 3, 333.5, TaxType::Excluded, app::paperInvoiceRule(Other, Other),
         {1001, 100, 1101}},
        {"bill_half_to_even_down", 0.545, 100, TaxType::Exempt, app::paperBillRule(), {54, 0, 54}},   // double: 55
        {"bill_half_to_even_up", 1.015, 100, TaxType::Exempt, app::paperBillRule(), {102, 0, 102}},   // double: 101
        {"bill_negative_half", -2.5, 1, TaxType::Exempt, app::paperBillRule(), {-2, 0, -2}},
        {"bill_three_halves", 3, 2.5, TaxType::Exempt, app::paperBillRule(), {8, 0, 8}},
        {"bulk_included", 1, 100000, TaxType::Included, app::bulkItemRule(), {90909, 9091, 100000}},
        {"bulk_included_17", 1, 17, TaxType::Included, app::bulkItemRule(), {15, 2, 17}},
        {"bulk_excluded_negative", 1, -15005, TaxType::Excluded, app::bulkItemRule(), {-15005, -1501, -16506}},
    };
    // The check after the loop repeats 1.5 x 0.667 = 1.0005 with the deal entry's rounding: its
    // fraction is under a thousandth, so the amount stays 1 where the invoice rule gives 2.
    for (const Case &c : cases)
        EXPECT_EQ(app::calcLineAmounts(c.quantity, c.price, c.tax, c.rule), c.expected) << c.name;
    // The deal entry's 올림 is unchanged by the new rules.
    EXPECT_EQ(app::calcLineAmounts(1.5, 0.667, TaxType::Excluded, Up, HalfUp), (LineAmounts{1, 0, 1}));
}
