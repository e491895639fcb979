// The completing actions of the deal entry: 완료닫기, 완료연속, 취소닫기, the statement and the
// invoices. The rules decide; the window shows their outcome.

#include "deals/entry/deal.h"

#include "app/dbmdl.h"
#include "app/libmain.h"
#include "app/settings.h"
#include "deals/entry/dealcompletion.h"
#include "platform/apptitle.h"

#include <QAction>
#include <QMessageBox>
#include <QTabWidget>
#include <QToolButton>

namespace kovantu::app {

// Puts each rule through the same steps: the boxes are read into st, the rule works on st, and
// finish shows what came of it. Cancelling skips this and goes straight to finish.
template <typename Rule>
void TDeal_f::complete(Rule rule)
{
    readBoxes();
    const Settings settings(dm_.InfoData1);
    // The two lambdas run only if the rule calls them, so an action that needs neither the
    // employee nor the electronic tax state does not ask for them.
    DealCompletionContext c{dm_.FDConnection1, settings, DealStamp::now(), callerTags.DealOpenMode,
                            [this](const QString &column) { return dm_.employee(column); },
                            [this] { return GetElecTaxState(dm_, this); }};
    c.window = this;
    finish(rule(st, c));
}

// The order matters: state first, so that the boxes behind the message already show the result,
// and closing last.
void TDeal_f::finish(const CompletionOutcome &outcome)
{
    showState();
    if (outcome.newDeal)
        for (int i = 0; i < pcl_list->count(); ++i)
            pcl_list->setTabEnabled(i, true);
    if (!outcome.message.isEmpty()) {
        QMessageBox box(outcome.box == CompletionOutcome::Box::Error ? QMessageBox::Critical
                                                                      : QMessageBox::Information,
                        applicationTitle(), outcome.message, QMessageBox::Ok, this);
        if (!outcome.details.isEmpty())
            box.setDetailedText(outcome.details);
        box.exec();
    }
    // Set after the message box has closed, because a modal box takes the focus while it is open.
    // The outcome gives an object name; one that matches no child leaves the focus alone.
    if (!outcome.focus.isEmpty())
        if (QWidget *w = findChild<QWidget *>(outcome.focus))
            w->setFocus(Qt::OtherFocusReason);
    if (outcome.close) {
        // The dialog's result tells the caller whether anything was saved, not merely that the
        // window closed.
        if (outcome.saved)
            accept();
        else
            reject();
    }
}

void TDeal_f::updateDocumentActions()
{
    const DealDocumentHooks &hooks = dealDocumentHooks();
    ac_myungse->setEnabled(statementAvailable(hooks));
    const std::pair<QAction *, InvoiceDocument> invoices[] = {
        {ac_tax, InvoiceDocument::PaperTaxInvoice},
        {ac_bil, InvoiceDocument::PaperBill},
        {ac_tax_edi, InvoiceDocument::ElectronicTaxInvoice},
        {ac_bil_edi, InvoiceDocument::ElectronicBill},
    };
    // One available document is enough for the button: with only ac_bil enabled, btn_tax is
    // enabled too.
    bool any = false;
    for (const auto &[action, document] : invoices) {
        action->setEnabled(invoiceAvailable(hooks, document));
        any = any || action->isEnabled();
    }
    btn_tax->setEnabled(any);
}

void TDeal_f::ac_extExecute()
{
    complete([](DealEntryState &s, const DealCompletionContext &c) { return completeAndClose(s, c); });
}

void TDeal_f::ac_continueExecute()
{
    complete([](DealEntryState &s, const DealCompletionContext &c) { return completeAndContinue(s, c); });
}

void TDeal_f::ac_closeExecute()
{
    // Answering no leaves the window and st untouched.
    if (holdsUnsavedRows(st) && !askYes(kDiscardUnsavedQuestion))
        return;
    finish(cancelAndClose());
}

void TDeal_f::ac_myungseExecute()
{
    complete([](DealEntryState &s, const DealCompletionContext &c) { return issueStatement(s, c); });
}

// The four invoice actions differ only in the document captured here.
void TDeal_f::issue(InvoiceDocument document)
{
    complete([document](DealEntryState &s, const DealCompletionContext &c) { return issueInvoice(s, c, document); });
}

void TDeal_f::ac_taxExecute()
{
    issue(InvoiceDocument::PaperTaxInvoice);
}

void TDeal_f::ac_bilExecute()
{
    issue(InvoiceDocument::PaperBill);
}

void TDeal_f::ac_tax_ediExecute()
{
    issue(InvoiceDocument::ElectronicTaxInvoice);
}

void TDeal_f::ac_bil_ediExecute()
{
    issue(InvoiceDocument::ElectronicBill);
}

} // namespace kovantu::app
