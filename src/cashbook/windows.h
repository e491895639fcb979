#pragma once

namespace kovantu::app {

// Registers the cash book with the menu's window registry (MExpenseManagement and the
// toolbar's "입출금장부").
void registerCashBookWindows();

} // namespace kovantu::app
