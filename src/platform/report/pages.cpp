#include "platform/report/pages.h"

#include "platform/report/gifwriter.h"

#include <QDir>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPaintEngine>
#include <QTextLayout>
#include <QFileInfo>
#include <QSaveFile>
#include <QImageWriter>
#include <QPageRanges>
#include <QPdfWriter>
#include <QPrinter>

#include <algorithm>

namespace kovantu::report {

namespace {

constexpr double kMmPerInch = 25.4;

void fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// Puts (0,0) at the top-left corner of the document's printable area and makes one unit a
// millimetre. `originMm` is where the device's own origin lies on the paper, so the document's
// margins hold whatever margins the device keeps for itself.
void mapToPrintableArea(QPainter &painter, const QPageLayout &layout, QPointF originMm)
{
    const QPaintDevice *device = painter.device();
    const double pxPerMmX = device->logicalDpiX() / kMmPerInch;
    const double pxPerMmY = device->logicalDpiY() / kMmPerInch;
    const QPointF offsetMm = layout.paintRect(QPageLayout::Millimeter).topLeft() - originMm;
    painter.resetTransform();
    painter.translate(offsetMm.x() * pxPerMmX, offsetMm.y() * pxPerMmY);
    painter.scale(pxPerMmX, pxPerMmY);
}

void paintOnePage(const PageSource &doc, int index, QPainter &painter, const QPageLayout &layout,
                  QPointF originMm)
{
    painter.save();
    mapToPrintableArea(painter, layout, originMm);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    doc.paintPage(index, painter);
    painter.restore();
}

// Where a PDF writer or printer really puts its origin, in millimetres on the paper: the corner
// of its paint rect in its own pixels, which it takes from margins rounded to whole points and
// then to pixels, not the document's margins as given.
QPointF deviceOrigin(const QPageLayout &deviceLayout, int resolution)
{
    return QPointF(deviceLayout.paintRectPixels(resolution).topLeft()) * kMmPerInch / resolution;
}

} // namespace

void drawText(QPainter &painter, const QRectF &box, int flags, const QString &text)
{
    if (text.isEmpty())
        return;
    // Only a PDF has words to read back; every other device draws as QPainter does.
    if (!painter.paintEngine() || painter.paintEngine()->type() != QPaintEngine::Pdf) {
        painter.drawText(box, flags, text);
        return;
    }
    QString laid = text;
    laid.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const bool singleLine = flags & Qt::TextSingleLine;
    laid.replace(QLatin1Char('\n'), singleLine ? QChar(QChar::Space) : QChar(QChar::LineSeparator));
    const QFont font = painter.font();
    QTextLayout layout(laid, font, painter.device());
    QTextOption option(Qt::Alignment(flags) & Qt::AlignHorizontal_Mask);
    option.setWrapMode(flags & Qt::TextWordWrap ? QTextOption::WordWrap : QTextOption::ManualWrap);
    layout.setTextOption(option);
    const QFontMetricsF metrics(font, painter.device());
    const double leading = metrics.leading();
    double height = -leading;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(box.width());
        height += leading;
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();

    double dy = 0;
    if (flags & Qt::AlignBottom)
        dy = box.height() - height;
    else if (flags & Qt::AlignVCenter)
        dy = (box.height() - height) / 2;
    const QPointF origin = box.topLeft() + QPointF(0, dy);
    for (int l = 0; l < layout.lineCount(); ++l) {
        const QTextLine line = layout.lineAt(l);
        const int end = line.textStart() + line.textLength();
        for (QGlyphRun run : line.glyphRuns()) {
            // The blanks' glyph of this run's font, left out with its position.
            QList<quint32> blanks = run.rawFont().glyphIndexesForString(QStringLiteral(" \u00a0\t"));
            blanks.removeAll(0); // a font without a blank: nothing to leave out
            const QList<quint32> glyphs = run.glyphIndexes();
            const QList<QPointF> positions = run.positions();
            QList<quint32> keptGlyphs;
            QList<QPointF> keptPositions;
            keptGlyphs.reserve(glyphs.size());
            keptPositions.reserve(glyphs.size());
            for (qsizetype g = 0; g < glyphs.size() && g < positions.size(); ++g) {
                if (blanks.contains(glyphs.at(g)))
                    continue;
                keptGlyphs.push_back(glyphs.at(g));
                keptPositions.push_back(positions.at(g));
            }
            if (keptGlyphs.isEmpty())
                continue;
            run.setGlyphIndexes(keptGlyphs);
            run.setPositions(keptPositions);
            run.setUnderline(false); // drawn once for the whole line below
            painter.drawGlyphRun(origin, run);
        }
        if (font.underline() && line.naturalTextWidth() > 0) {
            const double x = line.cursorToX(line.textStart());
            const double width = line.cursorToX(end) - x;
            const double y = line.y() + line.ascent() + metrics.underlinePos();
            painter.fillRect(QRectF(origin + QPointF(x, y), QSizeF(std::abs(width), metrics.lineWidth()))
                                 .translated(width < 0 ? width : 0, 0),
                             painter.pen().brush());
        }
    }
}

bool writePdf(const PageSource &doc, const QString &path, QString *error)
{
    const int count = doc.pageCount();
    if (count <= 0) {
        fail(error, QStringLiteral("출력할 쪽이 없습니다."));
        return false;
    }
    const QPageLayout layout = doc.pageLayout();
    QPdfWriter writer(path);
    writer.setResolution(300);
    writer.setCreator(QStringLiteral("Kovantu"));
    if (!writer.setPageLayout(layout)) {
        fail(error, QStringLiteral("용지 설정을 PDF에 적용할 수 없습니다."));
        return false;
    }
    QPainter painter;
    if (!painter.begin(&writer)) {
        fail(error, QStringLiteral("PDF 파일을 만들 수 없습니다: %1").arg(QDir::toNativeSeparators(path)));
        return false;
    }
    const QPointF origin = deviceOrigin(writer.pageLayout(), writer.resolution());
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            writer.newPage();
        paintOnePage(doc, i, painter, layout, origin);
    }
    if (!painter.end()) {
        fail(error, QStringLiteral("PDF 파일을 쓸 수 없습니다: %1").arg(QDir::toNativeSeparators(path)));
        return false;
    }
    return true;
}

bool print(const PageSource &doc, QPrinter &printer, QString *error)
{
    const int count = doc.pageCount();
    if (count <= 0) {
        fail(error, QStringLiteral("출력할 쪽이 없습니다."));
        return false;
    }
    const QPageLayout layout = doc.pageLayout();

    // The pages asked for, in the order they come out of the printer.
    std::vector<int> pages;
    if (printer.printRange() == QPrinter::PageRange && !printer.pageRanges().isEmpty()) {
        const QPageRanges ranges = printer.pageRanges();
        for (int page = 1; page <= count; ++page)
            if (ranges.contains(page))
                pages.push_back(page - 1);
    } else {
        for (int i = 0; i < count; ++i)
            pages.push_back(i);
    }
    if (pages.empty()) {
        fail(error, QStringLiteral("선택한 범위에 인쇄할 쪽이 없습니다."));
        return false;
    }
    if (printer.pageOrder() == QPrinter::LastPageFirst)
        std::reverse(pages.begin(), pages.end());

    // Copies the driver does not make itself are painted here, collated or not as asked.
    const int copies = printer.supportsMultipleCopies() ? 1 : std::max(1, printer.copyCount());
    std::vector<int> sequence;
    if (printer.collateCopies()) {
        for (int c = 0; c < copies; ++c)
            sequence.insert(sequence.end(), pages.begin(), pages.end());
    } else {
        for (int page : pages)
            sequence.insert(sequence.end(), copies, page);
    }

    // A printer may keep wider margins than the document asks for; the painter's origin is
    // then the corner of the printer's paint rect, and the offset makes up the difference.
    printer.setPageLayout(layout);
    const QPointF origin = deviceOrigin(printer.pageLayout(), printer.resolution());
    QPainter painter;
    if (!painter.begin(&printer)) {
        fail(error, QStringLiteral("프린터를 열 수 없습니다: %1").arg(printer.printerName()));
        return false;
    }
    for (size_t i = 0; i < sequence.size(); ++i) {
        if (i > 0 && !printer.newPage()) {
            painter.end();
            fail(error, QStringLiteral("프린터에 다음 쪽을 보낼 수 없습니다."));
            return false;
        }
        paintOnePage(doc, sequence[i], painter, layout, origin);
    }
    if (!painter.end() || printer.printerState() == QPrinter::Error) {
        fail(error, QStringLiteral("인쇄하지 못했습니다."));
        return false;
    }
    return true;
}

QImage renderPage(const PageSource &doc, int index, int dpi)
{
    const QPageLayout layout = doc.pageLayout();
    // From millimetres rather than the page size's rounded points, so the paper is exactly
    // as many pixels as the millimetre transform covers (A4 landscape at 96 dpi: 1123 x 794).
    const QSizeF mm = layout.fullRect(QPageLayout::Millimeter).size();
    const QSize size(qRound(mm.width() * dpi / kMmPerInch), qRound(mm.height() * dpi / kMmPerInch));
    QImage image(size, QImage::Format_RGB32);
    const int dotsPerMetre = qRound(dpi / 0.0254);
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
    image.fill(Qt::white);
    if (index < 0 || index >= doc.pageCount())
        return image;
    QPainter painter(&image);
    paintOnePage(doc, index, painter, layout, QPointF(0, 0));
    return image;
}

bool writeImages(const PageSource &doc, const QString &path, int dpi, QString *error)
{
    const QFileInfo info(path);
    const QString suffix = info.suffix().toLower();
    QByteArray format;
    if (suffix == QLatin1String("png"))
        format = "PNG";
    else if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg"))
        format = "JPEG";
    else if (suffix == QLatin1String("bmp"))
        format = "BMP";
    else if (suffix == QLatin1String("gif"))
        format = "GIF";
    else {
        fail(error, QStringLiteral("그림 파일은 PNG, JPEG, GIF 또는 BMP로만 저장할 수 있습니다."));
        return false;
    }
    const int count = doc.pageCount();
    if (count <= 0) {
        fail(error, QStringLiteral("출력할 쪽이 없습니다."));
        return false;
    }
    const QString stem = info.path() + QLatin1Char('/') + info.completeBaseName();
    for (int i = 0; i < count; ++i) {
        const QString file = count == 1
            ? path
            : QStringLiteral("%1_%2.%3").arg(stem).arg(i + 1).arg(info.suffix());
        if (format == "GIF") {
            // Qt reads GIF but cannot write it.
            QSaveFile out(file);
            QString reason;
            if (!out.open(QIODevice::WriteOnly) || !writeGif(renderPage(doc, i, dpi), out, &reason) || !out.commit()) {
                fail(error, QStringLiteral("그림 파일을 저장할 수 없습니다: %1 (%2)")
                                .arg(QDir::toNativeSeparators(file), reason.isEmpty() ? out.errorString() : reason));
                return false;
            }
            continue;
        }
        QImageWriter writer(file, format);
        if (format == "JPEG")
            writer.setQuality(90);
        if (!writer.write(renderPage(doc, i, dpi))) {
            fail(error, QStringLiteral("그림 파일을 저장할 수 없습니다: %1 (%2)")
                            .arg(QDir::toNativeSeparators(file), writer.errorString()));
            return false;
        }
    }
    return true;
}

} // namespace kovantu::report
