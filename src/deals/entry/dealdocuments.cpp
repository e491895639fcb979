/*
 * Keeps the one shared table of document hooks and picks from it the function that opens a given
 * invoice kind.
 */
#include "deals/entry/dealdocuments.h"

namespace kovantu::app {

DealDocumentHooks &dealDocumentHooks()
{
    static DealDocumentHooks hooks;
    return hooks;
}

const std::function<void(const InvoiceRequest &)> &invoiceHook(const DealDocumentHooks &hooks,
                                                               InvoiceDocument document)
{
    switch (document) {
    case InvoiceDocument::PaperTaxInvoice:
        return hooks.paperTaxInvoice;
    case InvoiceDocument::PaperBill:
        return hooks.paperBill;
    case InvoiceDocument::ElectronicTaxInvoice:
        return hooks.electronicTaxInvoice;
    case InvoiceDocument::ElectronicBill:
        // Breaks to the return below, so a value outside the enum also gets a function reference.
        break;
    }
    return hooks.electronicBill;
}

} // namespace kovantu::app
