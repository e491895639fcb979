#pragma once

// Where a printed tax invoice or bill page goes: the preview window (maximised, fit to page;
// its print applies the paper mode) or the default printer at once. Tests put a recorder in.

#include "invoices/paper/invoicepage.h"
#include "platform/report/preview.h"

class QWidget;

namespace kovantu::invoices {

class PaperInvoiceOutput {
public:
    virtual ~PaperInvoiceOutput() = default;
    virtual void preview(PaperInvoicePage &page, QWidget *parent) = 0;
    // Throws UserError when the printer cannot print.
    virtual void print(PaperInvoicePage &page) = 0;
};

// The output in use; null puts the program's back.
void setPaperInvoiceOutput(PaperInvoiceOutput *output);
PaperInvoiceOutput &paperInvoiceOutput();

// The printer settings of the page: one copy, no duplex, its paper tray.
void configurePrinter(QPrinter &printer, const PaperInvoicePage &page);
// The page to a printer: the printer pass (the paper mode applies), then back to the whole form.
bool printPage(PaperInvoicePage &page, QPrinter &printer, QString *error = nullptr);

// The preview of one page; every print from it applies the paper mode.
class InvoicePreviewWindow : public report::PreviewWindow {
    Q_OBJECT
public:
    InvoicePreviewWindow(PaperInvoicePage &page, QWidget *parent = nullptr);

protected:
    bool printTo(QPrinter &printer, QString *error) override;

private:
    PaperInvoicePage &page_;
};

} // namespace kovantu::invoices
