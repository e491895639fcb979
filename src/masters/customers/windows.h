#pragma once

namespace kovantu::app {

// Makes the customer windows openable from the menu; called before the main window is built.
void registerCustomerWindows();

} // namespace kovantu::app
