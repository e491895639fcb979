/*
 * Sends a page either to a modal preview or straight to a printer, through an output object that
 * can be swapped. Both routes meet in configurePrinter followed by printPage, so a print from the
 * preview gets the same settings as a direct one.
 */
#include "invoices/paper/invoiceoutput.h"

#include "platform/errors.h"

#include <QPrinter>

namespace kovantu::invoices {

namespace {

class ProgramOutput : public PaperInvoiceOutput {
public:
    void preview(PaperInvoicePage &page, QWidget *parent) override
    {
        InvoicePreviewWindow w(page, parent);
        w.setWindowState(w.windowState() | Qt::WindowMaximized);
        w.fitWholePage();
        w.exec();
    }
    void print(PaperInvoicePage &page) override
    {
        QPrinter printer(QPrinter::HighResolution);
        configurePrinter(printer, page);
        QString error;
        if (!printPage(page, printer, &error))
            throw UserError(error);
    }
};

// Not owned: nothing here deletes it, so whoever sets it must keep it alive until it is replaced
// or reset to null.
PaperInvoiceOutput *current = nullptr;

} // namespace

void setPaperInvoiceOutput(PaperInvoiceOutput *output)
{
    current = output;
}

PaperInvoiceOutput &paperInvoiceOutput()
{
    static ProgramOutput program;
    return current ? *current : program;
}

void configurePrinter(QPrinter &printer, const PaperInvoicePage &page)
{
    printer.setCopyCount(1);
    printer.setDuplex(QPrinter::DuplexNone);
    printer.setPaperSource(page.paperSource());
    printer.setDocName(page.isBill() ? page.reportTitle() : QStringLiteral("세금계산서"));
}

bool printPage(PaperInvoicePage &page, QPrinter &printer, QString *error)
{
    // texts() and paintPage() read this flag, so it is set before report::print and cleared after
    // a failed print too; otherwise the preview would go on showing the paper mode.
    page.setPrinterPass(true);
    const bool ok = report::print(page, printer, error);
    page.setPrinterPass(false);
    return ok;
}

InvoicePreviewWindow::InvoicePreviewWindow(PaperInvoicePage &page, QWidget *parent)
    : report::PreviewWindow(page, parent), page_(page)
{
    setDocumentName(page.isBill() ? page.reportTitle() : QStringLiteral("세금계산서"));
}

bool InvoicePreviewWindow::printTo(QPrinter &printer, QString *error)
{
    configurePrinter(printer, page_);
    return printPage(page_, printer, error);
}

} // namespace kovantu::invoices
