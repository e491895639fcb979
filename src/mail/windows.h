#pragma once

namespace kovantu::app {

// Registers the sent-mail list with the menu's window registry.
void registerMailWindows();

} // namespace kovantu::app
