#pragma once

namespace kovantu::app {

// Registers the deal-ledger windows with the menu's window registry.
void registerLedgerWindows();

} // namespace kovantu::app
