/*
 * Connects the statement windows to the hooks through which the deal entry, the ledgers and the
 * statement dispatch open or print them. It runs no window itself, it just stores function
 * pointers, so it has to run before one of these hooks is called.
 */
#include "documents/statements/windows.h"

#include "deals/entry/dealdocuments.h"
#include "deals/ledgers/ledgerstatement.h"
#include "documents/statements/batchinvoicewindow.h"
#include "documents/statements/invoiceselectwindow.h"
#include "documents/statements/ledgerissue.h"
#include "documents/statements/ledgerprintwindow.h"
#include "documents/statements/templatestatementwindow.h"
#include "documents/statements/statementdispatch.h"

namespace kovantu::app {

void registerStatementWindows()
{
    // Taken by reference: assignments to a copy would leave the shared hook table unchanged.
    DealDocumentHooks &deal = dealDocumentHooks();
    deal.statement = statements::dealEntryStatement;
    deal.statementPrints = statements::statementLayoutPrints;
    ledgers::ledgerStatementHooks().issueClickedDeal = statements::issueClickedDeal;
    ledgers::ledgerStatementHooks().openInvoiceSelect = statements::openInvoiceSelect;
    ledgers::ledgerStatementHooks().openBatchIssue = statements::openBatchInvoice;
    statements::registerLedgerPrintWindows();
    statements::statementWindowHooks().templateStatement = statements::programTemplateStatement;
}

} // namespace kovantu::app
