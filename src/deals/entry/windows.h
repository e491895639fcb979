#pragma once

namespace kovantu::app {

// Registers the deal-entry windows with the menu's window registry.
void registerDealEntryWindows();

} // namespace kovantu::app
