#pragma once

namespace kovantu::quotes {

// The estimate and purchase-order entry forms (TEstimate_f, TOrder_f) and the way their "발급"
// reaches the print windows.
void registerQuoteEntryWindows();

} // namespace kovantu::quotes
