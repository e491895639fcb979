/*
 * Issues the statement of the deal clicked in a ledger, after three checks in a fixed order: the
 * user's right, a clicked deal, a layout that can print. A refusal puts a message box over the
 * ledger and returns before issueStatement runs. Past the checks, the ledger is refreshed whether
 * the issue succeeded or threw a UserError.
 */
#include "documents/statements/ledgerissue.h"

#include "app/dbmdl.h"
#include "app/libmain.h"
#include "app/settings.h"
#include "deals/entry/dealcompletion.h"
#include "deals/ledgers/ledgerview.h"
#include "documents/statements/statementdispatch.h"
#include "platform/errors.h"

#include <QMessageBox>

namespace kovantu::statements {

bool statementRightGranted(app::Tdbmdl_f &dm, QWidget *owner)
{
    // CheckPermission reports a missing right by throwing UserError; turning that into a message
    // box and false lets callers simply return.
    try {
        app::CheckPermission(dm, QStringLiteral("da_specification"));
        return true;
    } catch (const UserError &e) {
        QMessageBox::critical(owner, app::applicationTitle(), e.message());
        return false;
    }
}

void issueClickedDeal(ledgers::LedgerView &ledger, app::Tdbmdl_f &dm)
{
    QWidget *owner = ledger.ledgerWidget();
    if (!statementRightGranted(dm, owner))
        return;
    if (!ledger.clickedDealHasDetails()) {
        QMessageBox::information(owner, app::applicationTitle(), kNoDealClicked);
        return;
    }
    const app::Settings settings(dm.InfoData1);
    if (!statementLayoutPrints(settings.statementLayout())) {
        QMessageBox::information(owner, app::applicationTitle(), app::kStatementLayoutUnknown);
        return;
    }
    StatementIssue issue;
    // A Customer ledger gives DealManagement, any other kind PeriodManagement.
    issue.caller = ledger.ledgerKind() == ledgers::LedgerKind::Customer ? StatementCaller::DealManagement
                                                                         : StatementCaller::PeriodManagement;
    issue.SelectNO = ledger.SelectNO;
    issue.parent = owner;
    try {
        issueStatement(dm.FDConnection1, settings, issue);
    } catch (const UserError &e) {
        QMessageBox::critical(owner, app::applicationTitle(), e.message());
    }
    // The list shows the flags as written: after a commit the marked goods header, after a
    // rollback none.
    ledger.refreshAndRefocus();
}

} // namespace kovantu::statements
