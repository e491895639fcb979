#pragma once

// The four Excel exports under both ledgers' "엑셀" button (LedgerExportFrame). Each checks the
// right da_deal_p, the chosen customer (ledger by customer) and that the list holds a record.
// "화면" hands the grid to the grid's own workbook export. "상세", "거래" and "적요" write their
// sheet (ledgerexport.h) into a workbook of their own under the progress gauge, then ask for the
// file in the one save dialog (on the desktop, an .xlsx file, the export's name proposed) and
// save it there; a cancelled dialog leaves no file and asks nothing, a file that cannot be
// written is named in the message. After a save the file is offered to be opened.

namespace kovantu::app {
class Tdbmdl_f;
class TPeriodManagement_f;
} // namespace kovantu::app

namespace kovantu::ledgers {

class TDealManagement_f;

// Turns the window's export actions on (ac_excel_screen, ac_excel_all, ac_excel_sumup and
// ac_excel_product / ac_exce_product) and connects them to their exports.
void connectLedgerExports(TDealManagement_f &ledger, app::Tdbmdl_f &dm);
void connectLedgerExports(app::TPeriodManagement_f &ledger, app::Tdbmdl_f &dm);

} // namespace kovantu::ledgers
