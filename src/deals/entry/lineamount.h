#pragma once

#include "app/amountrule.h"
#include "app/settings.h"

#include <QString>

#include <optional>

namespace kovantu::app {

// The refusal of a recompute whose amounts no box can hold.
extern const QString kLineAmountRefused;

// A line's tax type, numbered as the tax box lists it (and as kTaxTypeLetters orders the letters).
enum class TaxType { Included = 0, Excluded = 1, Exempt = 2, ZeroRated = 3, NoTax = 4 };

// The tax type a customer's tax letter gives a new line: "O" Excluded, "N" Exempt, "Z" ZeroRated,
// "E" NoTax; any other text, "I" and the empty text included, Included.
TaxType taxTypeOfLetter(const QString &letter);

// Supply value, VAT and total of one goods line, whole numbers.
struct LineAmounts {
    double supply = 0;
    double vat = 0;
    double total = 0;
    friend bool operator==(const LineAmounts &, const LineAmounts &) = default;
};

// The amounts of a line from its quantity and unit price (as their boxes hold them: up to three
// decimals, anything finer is rounded half away from zero), its tax type (nullopt: the box has no
// choice) and the two rounding settings.
//
// A quantity or price that is not a finite number gives no result, nor does a line whose
// supply, VAT or total would reach kAmountLimit: the caller keeps the boxes and says why. A
// zero quantity or price gives zeros whatever else is set. Otherwise, without a tax type the
// result is nullopt too: the caller leaves the three boxes as they are. Quantity × price is rounded by
// `amount` (Other counts as HalfUp), the VAT by `vat` (Other and Up count as HalfUp); rounding goes
// away from zero on the side of the sign of quantity × price, so returns mirror sales.
// 포함: total = rounded amount, VAT = its 1/11 rounded, supply = total − VAT.
// 별도: supply = rounded amount, VAT = its 1/10 rounded, total = supply + VAT.
// 면세, 영세, 없음: supply = total = rounded amount, VAT 0.
std::optional<LineAmounts> calcLineAmounts(double quantity, double unitPrice, std::optional<TaxType> taxType,
                                           Rounding amount, Rounding vat);
// The same with the rounding settings (ki_total_handle, ki_vat_handle) of the settings row.
std::optional<LineAmounts> calcLineAmounts(double quantity, double unitPrice, std::optional<TaxType> taxType,
                                           const Settings &settings);

// How quantity × price becomes a whole amount. DealUp is the deal entry's 올림 (adds 0.999 before
// cutting, so a fraction below 0.001 is not raised); Ceil goes to the next whole won for any
// fraction; HalfEven sends halves to the even neighbour. All are symmetric about zero.
enum class LineRounding { HalfUp, DealUp, Ceil, Down, HalfEven };

// A writer's whole line rule: the amount's rounding, the VAT's (Down, or half away from zero for
// every other value), and whether a zero-rated line keeps quantity × price unrounded.
struct LineRule {
    LineRounding amount = LineRounding::HalfUp;
    Rounding vat = Rounding::HalfUp;
    bool zeroRatedExact = false;
};

// The deal entry's rule for the two settings (the rule of the overloads above).
LineRule dealEntryRule(Rounding amount, Rounding vat);
// The paper tax invoice's: 올림 is Ceil, a zero-rated line is the exact product; words outside
// the settings window's lists read as the deal entry reads them (반올림).
LineRule paperInvoiceRule(Rounding amount, Rounding vat);
LineRule paperInvoiceRule(const Settings &settings);
// The paper bill's: half to even, whatever the settings say.
LineRule paperBillRule();
// The bulk-item box of the paper tax invoice: half away from zero for both, whatever the settings.
LineRule bulkItemRule();

// The amounts by a rule, computed on the exact decimals of the boxes like the overloads above.
std::optional<LineAmounts> calcLineAmounts(double quantity, double unitPrice, std::optional<TaxType> taxType,
                                           const LineRule &rule);

// The total after the user corrected the supply value or the VAT by hand: supply + VAT, summed as
// the decimals the boxes hold so that no binary residue shows.
double correctedTotal(double supply, double vat);

} // namespace kovantu::app
