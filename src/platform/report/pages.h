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

// Output of a whole document. False with a reason on failure.
bool writePdf(const PageSource &doc, const QString &path, QString *error = nullptr);
bool print(const PageSource &doc, QPrinter &printer, QString *error = nullptr);
// One page as an image at the given resolution (white paper, margins included).
QImage renderPage(const PageSource &doc, int index, int dpi = 96);
// Every page as an image file; several pages get "_1", "_2" ... before the extension.
bool writeImages(const PageSource &doc, const QString &path, int dpi = 150, QString *error = nullptr);

} // namespace kovantu::report
