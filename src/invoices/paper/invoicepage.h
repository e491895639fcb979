#pragma once

// The printed tax invoice page (TTax_p_f) and bill page (TTaxE_p_f): one A4 page with the
// supplier's copy in red above the receiver's copy in navy, drawn in millimetres from the
// page's tables. The paper mode (se_texpaper) applies only to what goes to the printer.

#include "invoices/paper/printdata.h"
#include "platform/report/pages.h"

#include <QFont>
#include <QImage>
#include <QRectF>
#include <QStringList>
#include <QPrinter>

#include <optional>
#include <vector>

namespace kovantu::app {
class Settings;
}

namespace kovantu::invoices {

// Plain: the whole form; Form (나용지): data only; ReceiverForm (다용지): data without the supplier.
enum class PaperMode { Plain, Form, ReceiverForm };

struct PageSetup {
    int topMm = 10, leftMm = 25;
    PaperMode paper = PaperMode::Plain;
    QImage seal;                  // null: no seal
    std::optional<double> sealWidth, sealHeight; // mm; nullopt: the design size
};

// The margins (se_top2, se_left2; a value that is not a whole number gives the design margins),
// the paper mode, and the seal when do_tax_yes_no is "사용함" and do_tax_stamp decodes as a
// JPEG (anything else: no seal, no message).
PageSetup pageSetupOf(const app::Settings &settings);

// One data text of the page as it is drawn: the cell it stands in and where each of its lines
// stands. Millimetres from the band's corner.
struct PageText {
    QRectF cell;
    QString text;              // as the cell was given it
    QStringList lines;         // as drawn: one, but in the remark box
    std::vector<QPointF> baselines; // the left end of each line's baseline
    QFont font;                // its pixel size is in hundredths of a millimetre
};

class PaperInvoicePage : public report::PageSource {
public:
    PaperInvoicePage(PaperInvoicePrintData data, PageSetup setup);

    QPageLayout pageLayout() const override;
    int pageCount() const override { return 1; }
    void paintPage(int index, QPainter &painter) const override;

    // The pass that goes to the printer: the paper mode applies to it.
    void setPrinterPass(bool printer) { printerPass_ = printer; }
    bool printerPass() const { return printerPass_; }

    const PaperInvoicePrintData &data() const { return data_; }
    const PageSetup &setup() const { return setup_; }
    bool isBill() const { return data_.bill; }
    // "계산서 발행  미리보기" for the bill; the tax invoice page has no report title.
    QString reportTitle() const;
    // The upper tray for the tax invoice, the printer's own choice for the bill.
    QPrinter::PaperSource paperSource() const;

    // The data texts of both copies as this pass draws them.
    std::vector<PageText> texts() const;

    // Where "- 이하여백 -" stands in copy 0 (upper) or 1 (lower): its y in mm from the band's
    // corner, nullopt when not printed.
    std::optional<double> belowEmptyY(int copy) const;

private:
    PaperInvoicePrintData data_;
    PageSetup setup_;
    bool printerPass_ = false;
};

} // namespace kovantu::invoices
