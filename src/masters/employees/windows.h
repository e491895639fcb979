#pragma once

namespace kovantu::app {

// Registers the employee windows with the menu's window registry and fills the customer
// register's hook for its employee "+".
void registerEmployeeWindows();

} // namespace kovantu::app
