#pragma once

namespace kovantu::app {

// Registers the product windows with the menu's window registry.
void registerProductWindows();

} // namespace kovantu::app
