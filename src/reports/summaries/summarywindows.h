#pragma once

namespace kovantu::app {

// Registers the balance, stock and per-product report windows for their menu items.
void registerBalanceReportWindows();

} // namespace kovantu::app
