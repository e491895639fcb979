#pragma once

#include "app/settings.h"
#include "deals/entry/dealstate.h"
#include "platform/db/database.h"

#include <QString>

#include <functional>
#include <vector>

class QWidget;

namespace kovantu::app {

// What the statement layouts need to print or preview the statement of one stored deal.
struct StatementRequest {
    StatementLayout layout = StatementLayout::Other; // never Other: the deal entry refuses that first
    // Layouts "0" to "3": ga_preview; "4" to "7": ga_newmethod.
    PrintMethod method = PrintMethod::Preview;
    QString printer;   // ga_newprinter, for the template layouts "4" to "7"
    int SelectNO = 0;  // the header whose statement is printed
    QWidget *deal = nullptr;                 // the deal entry window (receiver boxes), may be null in tests
    const DealEntryState *state = nullptr;   // the deal as the window holds it
    db::Database *db = nullptr;              // the connection the deal was saved on
    const Settings *settings = nullptr;      // the settings row the deal entry read
    // The headers the statement marks as issued once it is made: the printed header of a deal
    // without goods (the save marks a goods header itself).
    std::vector<int> marks;
};

// An invoice or bill form opened by the deal entry.
struct InvoiceRequest {
    QWidget *deal = nullptr;
    const DealEntryState *state = nullptr;
};

// The follow-up documents of the deal entry. Each is set by the issue that builds its form and
// stays empty until then; the deal entry disables the action of an empty one. Each runs
// modally and throws on failure (any std::exception). The invoice forms set cs_tax "Y" on the
// goods header MaSelectNO when the user saves or issues the document; the deal entry reads it
// back afterwards.
struct DealDocumentHooks {
    // The statement dispatch by layout (Tmyungse5_f, Tmyungse2_f, TSpecification_frm), including
    // the choice of printer for the template layouts.
    std::function<void(const StatementRequest &)> statement;
    // Whether the dispatch can print a layout now; empty: every layout "0" to "7". Asked before
    // the save marks the deal, so a layout nothing prints is refused with nothing marked.
    std::function<bool(StatementLayout)> statementPrints;
    std::function<void(const InvoiceRequest &)> paperTaxInvoice;      // TTax_f
    std::function<void(const InvoiceRequest &)> paperBill;            // TTaxE_f
    std::function<void(const InvoiceRequest &)> electronicTaxInvoice; // THiworks_f
    std::function<void(const InvoiceRequest &)> electronicBill;       // THiworksE_f
};

// The hooks of the running program.
DealDocumentHooks &dealDocumentHooks();

// The four invoice actions of the deal entry.
enum class InvoiceDocument { PaperTaxInvoice, PaperBill, ElectronicTaxInvoice, ElectronicBill };

// The hook of that document; an empty function when its form is not built.
const std::function<void(const InvoiceRequest &)> &invoiceHook(const DealDocumentHooks &hooks,
                                                               InvoiceDocument document);

} // namespace kovantu::app
