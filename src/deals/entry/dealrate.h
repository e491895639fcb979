#pragma once

#include "app/settings.h"
#include "deals/entry/dealopening.h" // DealPage
#include "deals/entry/dealstate.h"
#include "platform/db/database.h"

#include <QString>

#include <optional>

namespace kovantu::app {

// The refusal of a rate box that holds no number.
extern const QString kDiscountRateInvalid;
// The refusal of a rate that would make a line's amounts too large for its boxes.
extern const QString kDiscountRateTooLarge;
// The first sentence of a settings write that failed; the database's text follows it.
extern const QString kDiscountRateNotSaved; // "설정을 저장하지 못했습니다."

// The rate box's text as a number: empty text is 0, anything not a number nullopt.
std::optional<double> discountRate(const QString &text);

// price − price × rate / 100, rounded to `decimals` places as Trunc(p × 10^n + 0.5) / 10^n,
// computed exactly in decimal on the price's three decimals. nullopt decimals (ki_sosu_dan
// outside "0"-"3") keep p at three decimals.
double loweredPrice(double price, double rate, std::optional<int> decimals);

// What the window shows after a rate button.
struct RateOutcome {
    bool applied = false;  // prices lowered: the window shows the grid, totals and line editor again
    QString message;       // an information box (a refused rate, or a setting that was not saved)
    QString details;       // the database's text of a failed settings write (also ending message)
};

// 할인률 on every goods line (`btn_dis_all`) or on the focused line `focusedRow`
// (`btn_dis_choice`, nullopt for all). The rate box's text is stored in ki_discount first, in
// its own transaction (the in-memory copy is not reloaded); a failed write is reported and the
// prices are lowered all the same. Each line: tax box from its TaxType letter (another letter
// leaves it), quantity, the lowered price, then its amounts by CalcLineAmounts; then the totals,
// ClearLineEditor and MaEditCheck "yes" for a stored deal. The window then applies the entry
// focus rule. The focused line with an empty grid does nothing at all; every line with an empty
// grid only stores the rate. A rate box that holds no number changes nothing, nor does a rate
// that makes a line's amounts too large to compute (kDiscountRateTooLarge).
RateOutcome applyDiscountRate(db::Database &db, DealEntryState &s, const Settings &settings,
                              std::optional<int> focusedRow);

// ced_mae_sum − ced_su_sum − ced_hal_sum.
double remainingAmount(const DealEntryState &s);
// PCL_ListChange: the money page with an empty money grid proposes the remaining amount in
// ced_won, the discount page with an empty discount grid in ced_hal_won; otherwise nothing.
// True when an editor was changed.
bool proposeRemainingAmount(DealEntryState &s, DealPage page);

} // namespace kovantu::app
