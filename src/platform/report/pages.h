#pragma once

#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QString>

#include <functional>

class QPrinter;

namespace kovantu::report {

// A printable document: a page layout and a way to paint each page. Painting happens in
// millimetres with (0,0) at the top-left corner of the printable area (inside the margins),
// whatever the device, so the same code draws to a printer, a PDF and an image.
class PageSource {
public:
    virtual ~PageSource() = default;
    virtual QPageLayout pageLayout() const = 0;
    virtual int pageCount() const = 0;
    virtual void paintPage(int index, QPainter &painter) const = 0;
};

// Draws text in a box as QPainter::drawText(rect, flags, text) does with the painter's font and
// pen (alignment, Qt::TextSingleLine, Qt::TextWordWrap, line breaks); on a PDF (a file or a
// printer's) it leaves every blank undrawn, its room kept. The program's Korean fonts map the
// control characters and the space to one glyph, and the PDF writer names a glyph by the first
// character that maps to it, so a drawn blank reads back as U+0001; a gap reads back as the
// blank it is. Every page source draws its texts through this.
void drawText(QPainter &painter, const QRectF &box, int flags, const QString &text);

// Output of a whole document. False with a reason on failure.
bool writePdf(const PageSource &doc, const QString &path, QString *error = nullptr);
bool print(const PageSource &doc, QPrinter &printer, QString *error = nullptr);
// One page as an image at the given resolution (white paper, margins included).
QImage renderPage(const PageSource &doc, int index, int dpi = 96);
// Every page as an image file; several pages get "_1", "_2" ... before the extension.
bool writeImages(const PageSource &doc, const QString &path, int dpi = 150, QString *error = nullptr);

} // namespace kovantu::report
