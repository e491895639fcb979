#pragma once

// The paper windows' amounts without the window: a tax invoice line by the rounding settings,
// the digit boxes of a total, and the decimal texts the boxes show.

#include "deals/entry/lineamount.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace kovantu::invoices {

// The shortest decimal text of a value in fixed notation, no separators ("2500.5", "-50000").
QString shortestText(double v);
// What an amount box shows: the shortest text with thousands separators ("1,501.5").
QString boxText(double v);
// A box's text as a number: separators dropped; empty or not a number reads 0.
double boxNumber(const QString &text);
// The sum of box values on their decimals, so no binary residue reaches the digit boxes.
double decimalSum(const std::vector<double> &values);

// The digit boxes of a total: chars[k-1] goes into box k (k = 1 the units); blank count
// = boxes − length. A total longer than its boxes fits no box: every box empty, fits false.
struct DigitBoxes {
    QStringList chars; // `boxes` entries, units first
    int blankCount = 0;
    bool fits = true;
};
DigitBoxes digitBoxes(double total, int boxes);

// One line of the paper tax invoice (CalcForTax1 … 4). vatEnabled false: zero-rated, the supply
// is quantity × price unrounded and the VAT box keeps its value (vat nullopt). basis: 0 포함,
// 1 별도, -1 none (nullopt: the line is left as it is, as for amounts no box can hold).
struct TaxLineResult {
    double supply = 0;
    std::optional<double> vat;
};
std::optional<TaxLineResult> taxLine(double quantity, double price, bool vatEnabled, int basis,
                                     const app::LineRule &rule);

// The bulk-item box "확인": one amount split by the basis, half away from zero whatever the
// settings; zero-rated keeps the amount unrounded with no VAT.
TaxLineResult bulkAmount(double amount, bool vatEnabled, int basis);

} // namespace kovantu::invoices
