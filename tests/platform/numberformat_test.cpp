/*
 * Turns numbers into grouped display text and rounds them. The table drives formatValue through
 * one parameterised test, and two plain tests cover the text for null, the choice of a format from
 * a setting, and the rounding function by itself. Rounding goes half away from zero on the decimal
 * reading of the number.
 */
#include "platform/text/numberformat.h"

#include <gtest/gtest.h>

using namespace kovantu::text;

namespace {

struct FormatCase {
    NumberFormat format;
    double value;
    const char *expected;
};

// Names a failing case by its expected text instead of a dump of its bytes.
void PrintTo(const FormatCase &c, std::ostream *os) { *os << c.expected; }

class NumberFormats : public ::testing::TestWithParam<FormatCase> {};

TEST_P(NumberFormats, GroupRoundAndSign)
{
    const FormatCase &c = GetParam();
    EXPECT_EQ(formatValue(c.format, c.value), QString::fromUtf8(c.expected));
}

INSTANTIATE_TEST_SUITE_P(Cases, NumberFormats, ::testing::Values(
    FormatCase{NumberFormat::format_0, 0, "0"},
    FormatCase{NumberFormat::format_0, 1234567, "1,234,567"},
    FormatCase{NumberFormat::format_0, -1234.5, "-1,235"},      // half away from zero
    FormatCase{NumberFormat::format_0, 999.5, "1,000"},         // carry into a new group
    FormatCase{NumberFormat::format_0, -0.4, "0"},              // no "-0"
    FormatCase{NumberFormat::format_2, 1.005, "1.01"},          // decimal reading, not binary
    FormatCase{NumberFormat::format_2, 1234.5, "1,234.50"},
    FormatCase{NumberFormat::format_3, -0.0005, "-0.001"},
    FormatCase{NumberFormat::format_1, 0.05, "0.1"},
    FormatCase{NumberFormat::format_s1, 12.0, "12"},            // optional decimal dropped
    FormatCase{NumberFormat::format_s2, 12.5, "12.5"},
    FormatCase{NumberFormat::format_s3, 1234.56789, "1,234.568"},
    FormatCase{NumberFormat::FormatCurrency0, 50000.4, "50,000"},
    FormatCase{NumberFormat::FormatCurrency2, -7, "-7.00"},
    FormatCase{NumberFormat::format_percent, 0.12345, "12.35%"},
    FormatCase{NumberFormat::format_0, 123456789012.0, "123,456,789,012"},
    FormatCase{NumberFormat::format_0, 0.000001, "0"},
    FormatCase{NumberFormat::format_0, -1000, "-1,000"},
    FormatCase{NumberFormat::format_0, -0.0, "0"},
    FormatCase{NumberFormat::format_3, 100, "100.000"},
    FormatCase{NumberFormat::format_0, 999999999999999.0, "999,999,999,999,999"},
    FormatCase{NumberFormat::format_0, 1e15, "1,000,000,000,000,000"}));

// Null shows as "0" in format_0 and format_s2 but as nothing in format_2 and FormatCurrency0, so a
// null and a zero can look different. A setting that is no number, such as "x", falls back to no
// decimals.
TEST(NumberFormat, NullTextsAndDecimalsSettings)
{
    EXPECT_EQ(nullText(NumberFormat::format_0), QStringLiteral("0"));
    EXPECT_EQ(nullText(NumberFormat::format_s2), QStringLiteral("0"));
    EXPECT_TRUE(nullText(NumberFormat::format_2).isEmpty());
    EXPECT_TRUE(nullText(NumberFormat::FormatCurrency0).isEmpty());
    EXPECT_EQ(decimalsFormat(QStringLiteral("2")), NumberFormat::format_2);
    EXPECT_EQ(decimalsFormat(QStringLiteral("x")), NumberFormat::format_0);
    EXPECT_EQ(currencyFormat(QStringLiteral("3")), NumberFormat::FormatCurrency3);
}

TEST(NumberFormat, RoundHalfAwayFromZero)
{
    EXPECT_DOUBLE_EQ(roundHalfAway(2.5, 0), 3.0);
    EXPECT_DOUBLE_EQ(roundHalfAway(-2.5, 0), -3.0);
    EXPECT_DOUBLE_EQ(roundHalfAway(1.005, 2), 1.01);
    // Away from zero also for negatives: -1234.5678 goes to -1234.57, not -1234.56.
    EXPECT_DOUBLE_EQ(roundHalfAway(-1234.5678, 2), -1234.57);
}

} // namespace
