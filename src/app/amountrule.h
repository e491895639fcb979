#pragma once

#include <QString>

namespace kovantu::app {

// Amounts the balances can sum exactly are below this in magnitude: beyond it the sums of
// DOUBLE PRECISION drop the units of small balances.
inline constexpr double kAmountLimit = 1e15;
// A finite number below kAmountLimit in magnitude.
bool storableAmount(double v);

// The refusal of any write holding an amount, price or balance that is not storableAmount.
extern const QString kDealAmountRefused;

} // namespace kovantu::app
