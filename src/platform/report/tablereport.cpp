#include "platform/report/tablereport.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPageSize>

#include <algorithm>
#include <cmath>

namespace kovantu::report {

namespace {

// Text is set in hundredths of a millimetre: font pixel sizes are whole numbers, and a pixel
// of a millimetre would be far too coarse.
constexpr double kUnit = 100;
constexpr double kMmPerScreenPixel = 25.4 / 96;   // style sizes are pixels of a 96 dpi screen
constexpr int kBodyPixelSize = 12;                // 9 pt, the grid's print font
constexpr double kPadX = 0.8;                     // text inset from a cell's side
constexpr double kPadY = 0.6;                     // above and below a row's text
constexpr double kIndentMm = 4;                   // per group level
constexpr double kLineMm = 0.15;
constexpr double kGapMm = 1;                      // between the report title and the table
// Columns squeezed onto the page take their text down with them, but never below this share of
// the print font: smaller text is no longer readable on paper.
constexpr double kMinTextScale = 0.6;

const QColor kHeaderFill(0xEC, 0xEC, 0xEC);
const QColor kLineColour(0x90, 0x90, 0x90);
const QColor kGroupFill(0xE4, 0xE4, 0xE4);
const QColor kGroupFooterFill(0xF2, 0xF2, 0xF2);
const QColor kSummaryFill(0xD8, 0xD8, 0xD8);

QFont styleFont(const PageFrame &frame, double screenPixels, bool bold)
{
    QFont font = frame.fontFamily.isEmpty() ? QGuiApplication::font() : QFont(frame.fontFamily);
    font.setPixelSize(std::max(1, qRound(screenPixels * kMmPerScreenPixel * kUnit)));
    font.setBold(bold);
    font.setItalic(false);
    font.setUnderline(false);
    // Glyph advances must not depend on the device, or eliding on one device overflows on another.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

double lineHeightMm(const QFont &font)
{
    return QFontMetricsF(font).height() / kUnit;
}

// The table's vertical layout on a page, in millimetres from the printable area's top.
struct Geometry {
    double width = 0, height = 0;   // printable area
    double rowHeight = 0;
    double reportTitleTop = 0, reportTitleLine = 0;
    double bandTop = 0, columnTop = 0, bodyTop = 0, bodyBottom = 0;
    int rowsPerPage = 1;
};

Geometry measure(const PageFrame &frame, bool hasBands, int reportTitleLines, double textScale)
{
    Geometry g;
    const QSizeF area = frame.layout.paintRect(QPageLayout::Millimeter).size();
    g.width = area.width();
    g.height = area.height();
    g.rowHeight = lineHeightMm(styleFont(frame, kBodyPixelSize * textScale, true)) + 2 * kPadY * textScale;
    g.reportTitleTop = frame.headerBandMm;
    g.reportTitleLine = lineHeightMm(styleFont(frame, kBodyPixelSize, false));
    g.bandTop = g.reportTitleTop + (reportTitleLines > 0 ? reportTitleLines * g.reportTitleLine + kGapMm : 0);
    g.columnTop = g.bandTop + (hasBands ? g.rowHeight : 0);
    g.bodyTop = g.columnTop + g.rowHeight;
    g.bodyBottom = g.height - frame.footerBandMm;
    g.rowsPerPage = std::max(1, int(std::floor((g.bodyBottom - g.bodyTop) / g.rowHeight + 1e-9)));
    return g;
}

QStringList reportTitleLines(const QString &text)
{
    if (text.isEmpty())
        return {};
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t.split(QLatin1Char('\n'));
}

// One line of text inside a box, elided to the box and clipped to it, so that no text ever
// runs into its neighbour.
void drawTextIn(QPainter &painter, const QRectF &boxMm, const QFont &font, Qt::Alignment alignment,
                QString text, const QColor &colour = Qt::black)
{
    if (text.isEmpty() || boxMm.width() <= 0 || boxMm.height() <= 0)
        return;
    text.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    const QRectF box(boxMm.x() * kUnit, boxMm.y() * kUnit, boxMm.width() * kUnit, boxMm.height() * kUnit);
    const QString shown = QFontMetricsF(font).elidedText(text, Qt::ElideRight, box.width());
    if (shown.isEmpty())
        return;
    painter.save();
    painter.scale(1 / kUnit, 1 / kUnit);
    painter.setClipRect(box, Qt::IntersectClip);
    painter.setFont(font);
    painter.setPen(colour.isValid() ? colour : QColor(Qt::black));
    painter.drawText(box, int(alignment) | Qt::TextSingleLine, shown);
    painter.restore();
}

QPen linePen(const QColor &colour = kLineColour, double width = kLineMm)
{
    QPen pen(colour);
    pen.setWidthF(width);
    pen.setCosmetic(false);
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

} // namespace

PageFrame gridPrintFrame()
{
    PageFrame frame;
    frame.layout = QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                               QMarginsF(12.7, 12.7, 12.7, 12.7), QPageLayout::Millimeter);
    frame.headerBandMm = 6.35;
    frame.footerBandMm = 6.35;
    frame.titlePixelSize = 19;
    frame.footerPixelSize = 12;
    return frame;
}

TableReport::TableReport(PageFrame frame, QString title, std::vector<TableColumn> columns,
                         std::vector<TableBand> bands, std::vector<TableRow> rows, QDateTime printed)
    : frame_(std::move(frame)), title_(std::move(title)), columns_(std::move(columns)),
      bands_(std::move(bands)), rows_(std::move(rows)), printed_(std::move(printed))
{
    paginate();
}

void TableReport::setReportTitle(const QString &text)
{
    reportTitle_ = text;
    paginate();
}

int TableReport::pageCount() const
{
    return int(pages_.size());
}

double TableReport::scale() const
{
    double total = 0;
    for (const TableColumn &c : columns_)
        total += std::max(0.0, c.widthMm);
    const double available = frame_.layout.paintRect(QPageLayout::Millimeter).width();
    return total > available && total > 0 ? available / total : 1.0;
}

double TableReport::textScale() const
{
    return std::max(kMinTextScale, scale());
}

std::pair<int, int> TableReport::pageRows(int index) const
{
    if (index < 0 || index >= int(pages_.size()))
        return {0, 0};
    return pages_[size_t(index)];
}

void TableReport::paginate()
{
    pages_.clear();
    const Geometry g = measure(frame_, !bands_.empty(), int(reportTitleLines(reportTitle_).size()), textScale());
    const int total = int(rows_.size());
    int first = 0;
    while (first < total) {
        int count = std::min(g.rowsPerPage, total - first);
        // A group header does not end a page while rows follow: it goes over with its group.
        if (first + count < total)
            while (count > 1 && rows_[size_t(first + count - 1)].kind == TableRow::GroupHeader)
                --count;
        pages_.emplace_back(first, count);
        first += count;
    }
    if (pages_.empty())
        pages_.emplace_back(0, 0);   // the headers alone
}

void TableReport::paintPage(int index, QPainter &painter) const
{
    if (index < 0 || index >= pageCount())
        return;
    const QStringList titleLines = reportTitleLines(reportTitle_);
    const Geometry g = measure(frame_, !bands_.empty(), int(titleLines.size()), textScale());
    const QFont titleFont = styleFont(frame_, frame_.titlePixelSize, true);
    const QFont footerFont = styleFont(frame_, frame_.footerPixelSize, false);
    const QFont bodyFont = styleFont(frame_, kBodyPixelSize * textScale(), false);
    const QFont boldFont = styleFont(frame_, kBodyPixelSize * textScale(), true);
    const QFont criteriaFont = styleFont(frame_, kBodyPixelSize, false);

    painter.save();

    // Page header: the title, centred in its band.
    drawTextIn(painter, QRectF(0, 0, g.width, frame_.headerBandMm), titleFont, Qt::AlignCenter, title_);

    // Report title lines.
    for (int i = 0; i < titleLines.size(); ++i)
        drawTextIn(painter, QRectF(0, g.reportTitleTop + i * g.reportTitleLine, g.width, g.reportTitleLine),
                   criteriaFont, Qt::AlignLeft | Qt::AlignVCenter, titleLines[i]);

    // Column edges, scaled to the page when the columns are wider than it.
    const double k = scale();
    std::vector<double> edge{0};
    for (const TableColumn &c : columns_)
        edge.push_back(edge.back() + std::max(0.0, c.widthMm) * k);
    const double tableWidth = edge.back();
    const int columnCount = int(columns_.size());
    auto columnRect = [&](int first, int span, double top, double height) {
        const int last = std::clamp(first + span, first, columnCount);
        return QRectF(edge[size_t(first)], top, edge[size_t(last)] - edge[size_t(first)], height);
    };
    auto headerCell = [&](const QRectF &r, const QString &caption) {
        painter.fillRect(r, kHeaderFill);
        painter.setPen(linePen());
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(r);
        drawTextIn(painter, r.adjusted(kPadX, 0, -kPadX, 0), bodyFont, Qt::AlignCenter, caption);
    };

    // Band headers over their columns; a column under no band takes both header rows.
    std::vector<bool> banded(size_t(columnCount), false);
    for (const TableBand &band : bands_) {
        if (band.first < 0 || band.first >= columnCount || band.span <= 0)
            continue;
        const QRectF r = columnRect(band.first, band.span, g.bandTop, g.rowHeight);
        if (r.width() > 0)
            headerCell(r, band.caption);
        for (int c = band.first; c < std::min(columnCount, band.first + band.span); ++c)
            banded[size_t(c)] = true;
    }
    for (int c = 0; c < columnCount; ++c) {
        const bool underBand = banded[size_t(c)] || bands_.empty();
        const double top = underBand ? g.columnTop : g.bandTop;
        const QRectF r = columnRect(c, 1, top, g.bodyTop - top);
        if (r.width() > 0)
            headerCell(r, columns_[size_t(c)].caption);
    }

    // Rows.
    const auto [firstRow, rowCount] = pages_[size_t(index)];
    for (int i = 0; i < rowCount; ++i) {
        const TableRow &row = rows_[size_t(firstRow + i)];
        const QRectF rowRect(0, g.bodyTop + i * g.rowHeight, tableWidth, g.rowHeight);
        // Group and summary rows stand out by default; a row's own colour wins.
        QColor fill = row.background;
        if (!fill.isValid()) {
            if (row.kind == TableRow::GroupHeader)
                fill = kGroupFill;
            else if (row.kind == TableRow::GroupFooter)
                fill = kGroupFooterFill;
            else if (row.kind == TableRow::Summary)
                fill = kSummaryFill;
        }
        if (fill.isValid())
            painter.fillRect(rowRect, fill);
        const QFont &font = row.bold || row.kind != TableRow::Detail ? boldFont : bodyFont;
        const double indent = std::max(0, row.level) * kIndentMm;

        if (row.kind == TableRow::GroupHeader) {
            drawTextIn(painter, rowRect.adjusted(kPadX + indent, 0, -kPadX, 0), font,
                       Qt::AlignLeft | Qt::AlignVCenter, row.cells.value(0), row.foreground);
        } else {
            for (int c = 0; c < columnCount; ++c) {
                const QRectF cell = columnRect(c, 1, rowRect.top(), rowRect.height());
                drawTextIn(painter, cell.adjusted(kPadX + (c == 0 ? indent : 0), 0, -kPadX, 0), font,
                           columns_[size_t(c)].alignment, row.cells.value(c), row.foreground);
            }
        }

        painter.setPen(linePen());
        painter.drawLine(QPointF(rowRect.left(), rowRect.bottom()), QPointF(rowRect.right(), rowRect.bottom()));
        if (row.kind == TableRow::GroupHeader) {
            painter.drawLine(rowRect.topLeft(), rowRect.bottomLeft());
            painter.drawLine(rowRect.topRight(), rowRect.bottomRight());
        } else {
            for (double x : edge)
                painter.drawLine(QPointF(x, rowRect.top()), QPointF(x, rowRect.bottom()));
        }
        if (row.kind == TableRow::Summary) {
            painter.setPen(linePen(Qt::black, 2 * kLineMm));
            painter.drawLine(rowRect.topLeft(), rowRect.topRight());
        }
    }

    // Page footer: print time, centre text, page of pages.
    const QRectF footer(0, g.height - frame_.footerBandMm, g.width, frame_.footerBandMm);
    const QString page = QStringLiteral("%1/%2").arg(index + 1).arg(pageCount());
    const double third = g.width / 3;
    drawTextIn(painter, QRectF(footer.left(), footer.top(), third, footer.height()), footerFont,
               Qt::AlignLeft | Qt::AlignVCenter, printed_.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    drawTextIn(painter, QRectF(footer.left() + third, footer.top(), third, footer.height()), footerFont,
               Qt::AlignCenter, frame_.footerCentre);
    drawTextIn(painter, QRectF(footer.left() + 2 * third, footer.top(), third, footer.height()), footerFont,
               Qt::AlignRight | Qt::AlignVCenter, page);

    painter.restore();
}

} // namespace kovantu::report
