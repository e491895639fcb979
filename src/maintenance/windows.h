#pragma once

namespace kovantu::app {

// Registers the backup, exit, data delete, data initialisation and log windows with the menu's
// window registry, and the backup the sign-in takes before a schema upgrade.
void registerMaintenanceWindows();

} // namespace kovantu::app
