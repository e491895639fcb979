#pragma once

class QDialog;

namespace kovantu::app {
class ProgramFolder;
class Tdbmdl_f;
} // namespace kovantu::app

namespace kovantu::web {

// Registers Tpost_f and TRemortControl_f and lets the customer register ("1") and the settings
// window ("3") open the address search; the ledger ("5") opens it through the registry.
void registerWebWindows(const app::ProgramFolder &folder);

// The update wizard for the gsupdate row in UD_Query1, owned by the sign-in window. Once the
// installer is handed over, the sign-in ends and so does the program.
void runUpdateWizard(app::Tdbmdl_f &dm, QDialog &signIn);

} // namespace kovantu::web
