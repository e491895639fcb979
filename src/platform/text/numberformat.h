#pragma once

#include <QString>

namespace kovantu::text {

// The shared number formats of the program's grids and edits. Every one groups thousands
// with "," and puts "-" before a negative value; they differ in their decimals.
enum class NumberFormat {
    format_0,        // ",0"      no decimals, empty shows "0"
    format_1,        // ",0.0"
    format_2,        // ",0.00"
    format_3,        // ",0.000"
    format_s1,       // ",0.#"    up to one decimal, empty shows "0"
    format_s2,       // ",0.##"
    format_s3,       // ",0.###"
    format_percent,  // "#,##0.00%"  the value is a ratio, shown times 100
    FormatCurrency0, // ",0."
    FormatCurrency1, // ",0.0"
    FormatCurrency2, // ",0.00"
    FormatCurrency3, // ",0.000"
};

// value rounded half away from zero to `fixed` decimals, then trailing zeros beyond `fixed`
// dropped up to `optional` more decimals. Rounding works on the value's shortest decimal
// form, so 1.005 with two decimals gives "1.01" as a user reads it.
QString formatNumber(double value, int fixed, int optional = 0);

QString formatValue(NumberFormat format, double value);
// False for the formats whose decimals are dropped when zero: their texts do not grow with the value.
bool hasFixedDecimals(NumberFormat format);

// The text an empty cell shows, or an empty string where the format shows nothing.
QString nullText(NumberFormat format);

// The fixed-decimals format chosen by a decimals setting ("0" to "3"; anything else is 0).
NumberFormat decimalsFormat(const QString &decimalsSetting);
NumberFormat currencyFormat(const QString &decimalsSetting);

// Half away from zero at `decimals` places, on the value's shortest decimal form.
double roundHalfAway(double value, int decimals);

} // namespace kovantu::text
