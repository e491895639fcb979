#pragma once

namespace kovantu::app {

// Registers the backup, exit, data delete, data initialisation and log windows with the menu's
// window registry.
void registerMaintenanceWindows();

} // namespace kovantu::app
