#pragma once

class QWidget;

namespace kovantu::app {
class ProgramFolder;
class Tmain_f;
} // namespace kovantu::app

namespace kovantu::invoices::etax {

// Points the two service clients at the installation's addresses (User.ini [Installation]
// SmileEdiAddress, HiworksAddress), opens their pages in the desktop's browser, registers the
// link dialogs and the console with the main menu and hands the dialogs to GetElecTaxState
// and UserInfo_Check; registers the electronic tax invoice and bill windows (THiworks_f,
// THiworksE_f) with the registry and the deal entry's hooks.
void registerElecTaxWindows(const app::ProgramFolder &folder);

// The notices after an issue, modal; their management buttons run the main menu's commands.
void showHiworksNotice(app::Tmain_f &main, QWidget *parent);
void showSmileEdiNotice(app::Tmain_f &main, QWidget *parent);

} // namespace kovantu::invoices::etax
