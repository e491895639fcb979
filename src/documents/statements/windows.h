#pragma once

namespace kovantu::app {

// Registers the statement windows and sets the statement hooks of the deal entry and the ledgers.
void registerStatementWindows();

} // namespace kovantu::app
