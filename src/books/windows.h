#pragma once

namespace kovantu::app {

// Registers the money-book and title windows with the menu's window registry and sets the
// hooks through which the customer register opens them.
void registerBookWindows();

} // namespace kovantu::app
