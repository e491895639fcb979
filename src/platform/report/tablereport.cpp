#include "platform/report/tablereport.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPageSize>

#include <algorithm>
#include <cmath>
#include <numeric>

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

// captionLines: two-line records have a caption tier of two lines; rowsPerPage counts lines.
Geometry measure(const PageFrame &frame, bool hasBands, int reportTitleLines, double textScale, int captionLines = 1)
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
    g.bodyTop = g.columnTop + g.rowHeight * captionLines;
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
    drawText(painter, box, int(alignment) | Qt::TextSingleLine, shown);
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
    layOut();
}

void TableReport::setReportTitle(const QString &text)
{
    reportTitle_ = text;
    layOut();
}

int TableReport::pageCount() const
{
    return int(rowPages_.size() * columnPages_.size());
}

std::pair<int, int> TableReport::pageRows(int index) const
{
    if (index < 0 || index >= pageCount())
        return {0, 0};
    return rowPages_[size_t(index) / columnPages_.size()];
}

std::vector<int> TableReport::pageColumns(int index) const
{
    if (index < 0 || index >= pageCount())
        return {};
    return columnPages_[size_t(index) % columnPages_.size()];
}

namespace {

// A cell text that decides its column's width, measured at the full print font.
struct Candidate {
    QString text;
    bool bold = false;
    double fixedMm = 0;   // what does not shrink with the font: insets and the group indent
    double widthMm = 0;
};

QString oneLine(QString text)
{
    return text.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
}

// Elision compares against the box in floating point; a hair of room keeps a text that was
// measured to fit from being cut by rounding.
constexpr double kSlackMm = 0.1;

} // namespace

int TableReport::rowLines(const TableRow &row) const
{
    return recordLines_ > 1 && row.kind != TableRow::GroupHeader && !row.detail ? recordLines_ : 1;
}

void TableReport::layOut()
{
    const int columnCount = int(columns_.size());
    recordLines_ = std::any_of(columns_.begin(), columns_.end(), [](const TableColumn &c) {
        return !c.lowerCaption.isEmpty() || c.spansLines;
    }) ? 2 : 1;
    const double available = frame_.layout.paintRect(QPageLayout::Millimeter).width();

    // Every text is measured once at the full font; text widths follow the font size, so at a
    // smaller size only the widest of each column (and near rivals, for rounding) are measured again.
    std::vector<std::vector<Candidate>> candidates(static_cast<size_t>(columnCount));
    {
        // Each column's caption, then every cell that takes a column's width, in one order.
        auto eachText = [&](const auto &visit) {
            for (int c = 0; c < columnCount; ++c) {
                visit(c, columns_[size_t(c)].caption, false, 2 * kPadX);
                if (!columns_[size_t(c)].lowerCaption.isEmpty())
                    visit(c, columns_[size_t(c)].lowerCaption, false, 2 * kPadX);
            }
            for (const TableRow &row : rows_) {
                if (row.kind == TableRow::GroupHeader || row.detail)
                    continue;   // spans the row, or follows the detail columns
                const bool isBold = row.bold || row.kind != TableRow::Detail;
                for (int c = 0; c < std::min(columnCount, int(row.cells.size())); ++c)
                    if (!row.cells[c].isEmpty())
                        visit(c, row.cells[c], isBold, 2 * kPadX + (c == 0 ? std::max(0, row.level) * kIndentMm : 0));
                for (int c = 0; c < std::min(columnCount, int(row.lowerCells.size())); ++c)
                    if (!row.lowerCells[c].isEmpty())
                        visit(c, row.lowerCells[c], isBold, 2 * kPadX + (c == 0 ? std::max(0, row.level) * kIndentMm : 0));
            }
        };
        const QFontMetricsF regular(styleFont(frame_, kBodyPixelSize, false));
        const QFontMetricsF bold(styleFont(frame_, kBodyPixelSize, true));
        std::vector<float> needs;
        std::vector<double> widest(size_t(columnCount), 0);
        eachText([&](int c, const QString &text, bool isBold, double fixed) {
            const double need = (isBold ? bold : regular).horizontalAdvance(oneLine(text)) / kUnit + fixed;
            needs.push_back(float(need));
            widest[size_t(c)] = std::max(widest[size_t(c)], need);
        });
        size_t i = 0;
        eachText([&](int c, const QString &text, bool isBold, double fixed) {
            const double need = needs[i++];
            if (need >= widest[size_t(c)] * 0.97 - 0.2)
                candidates[size_t(c)].push_back({oneLine(text), isBold, fixed, need - fixed});
        });
        // A column of many equally wide texts (codes of one length) needs only a few of them.
        constexpr size_t kKept = 16;
        for (std::vector<Candidate> &list : candidates) {
            if (list.size() <= kKept)
                continue;
            std::partial_sort(list.begin(), list.begin() + kKept, list.end(), [](const Candidate &x, const Candidate &y) {
                return x.widthMm + x.fixedMm > y.widthMm + y.fixedMm;
            });
            list.erase(list.begin() + kKept, list.end());
        }
    }

    auto widthsAt = [&](double share) {
        const QFontMetricsF regular(styleFont(frame_, kBodyPixelSize * share, false));
        const QFontMetricsF bold(styleFont(frame_, kBodyPixelSize * share, true));
        std::vector<double> widths(size_t(columnCount), 0);
        for (int c = 0; c < columnCount; ++c)
            for (const Candidate &k : candidates[size_t(c)])
                widths[size_t(c)] = std::max(widths[size_t(c)], (k.bold ? bold : regular).horizontalAdvance(k.text) / kUnit
                                                                    + k.fixedMm + kSlackMm);
        // A band caption wider than its columns widens them evenly.
        for (const TableBand &band : bands_) {
            const int first = std::max(0, band.first);
            const int last = std::min(columnCount, band.first + band.span);
            if (first >= last)
                continue;
            double spanned = 0;
            for (int c = first; c < last; ++c)
                spanned += widths[size_t(c)];
            const double need = regular.horizontalAdvance(oneLine(band.caption)) / kUnit + 2 * kPadX + kSlackMm;
            if (need > spanned)
                for (int c = first; c < last; ++c)
                    widths[size_t(c)] += (need - spanned) / (last - first);
        }
        return widths;
    };
    auto total = [](const std::vector<double> &widths) { return std::accumulate(widths.begin(), widths.end(), 0.0); };

    textScale_ = 1;
    widths_ = widthsAt(1);
    // The insets do not shrink with the font, so the share is found in a few steps.
    for (int step = 0; step < 8 && total(widths_) > available + 1e-9 && textScale_ > kMinTextScale; ++step) {
        const double sum = total(widths_);
        double fixed = 0;
        for (const auto &list : candidates)
            fixed += list.empty() ? 0 : list.front().fixedMm + kSlackMm;
        const double ratio = std::max(0.01, (available - fixed)) / std::max(0.01, sum - fixed);
        textScale_ = std::max(kMinTextScale, textScale_ * std::min(ratio, 0.999));
        widths_ = widthsAt(textScale_);
    }
    while (total(widths_) > available + 1e-9 && textScale_ > kMinTextScale) {
        textScale_ = std::max(kMinTextScale, textScale_ - 0.005);
        widths_ = widthsAt(textScale_);
    }

    // Column pages: the leading key columns on every page while they leave room for the others.
    columnPages_.clear();
    int keys = 0;
    while (keys < columnCount && columns_[size_t(keys)].key)
        ++keys;
    double keyWidth = 0;
    for (int c = 0; c < keys; ++c)
        keyWidth += widths_[size_t(c)];
    if (total(widths_) <= available + 1e-9 || keys == columnCount || keyWidth > available / 2) {
        keys = 0;
        keyWidth = 0;
    }
    // A text wider than a whole page is the one thing that is cut.
    for (int c = 0; c < columnCount; ++c)
        widths_[size_t(c)] = std::min(widths_[size_t(c)], c < keys ? available : available - keyWidth);
    std::vector<int> page;
    double used = keyWidth;
    auto startPage = [&] {
        page.clear();
        for (int c = 0; c < keys; ++c)
            page.push_back(c);
        used = keyWidth;
    };
    startPage();
    for (int c = keys; c < columnCount; ++c) {
        if (int(page.size()) > keys && used + widths_[size_t(c)] > available + 1e-9) {
            columnPages_.push_back(page);
            startPage();
        }
        page.push_back(c);
        used += widths_[size_t(c)];
    }
    columnPages_.push_back(page);

    rowPages_.clear();
    const Geometry g = measure(frame_, !bands_.empty(), int(reportTitleLines(reportTitle_).size()), textScale_,
                               recordLines_);
    const int count = int(rows_.size());
    int first = 0;
    while (first < count) {
        // As many rows as their lines fit, at least one.
        int n = 0;
        for (int lines = 0; first + n < count; ++n) {
            lines += rowLines(rows_[size_t(first + n)]);
            if (n > 0 && lines > g.rowsPerPage)
                break;
        }
        // A group header does not end a page while rows follow: it goes over with its group.
        if (first + n < count)
            while (n > 1 && rows_[size_t(first + n - 1)].kind == TableRow::GroupHeader)
                --n;
        rowPages_.emplace_back(first, n);
        first += n;
    }
    if (rowPages_.empty())
        rowPages_.emplace_back(0, 0);   // the headers alone
    layOutDetail();
}

void TableReport::paintPage(int index, QPainter &painter) const
{
    if (index < 0 || index >= pageCount())
        return;
    const QStringList titleLines = reportTitleLines(reportTitle_);
    const Geometry g = measure(frame_, !bands_.empty(), int(titleLines.size()), textScale_, recordLines_);
    const QFont titleFont = styleFont(frame_, frame_.titlePixelSize, true);
    const QFont footerFont = styleFont(frame_, frame_.footerPixelSize, false);
    const QFont bodyFont = styleFont(frame_, kBodyPixelSize * textScale_, false);
    const QFont boldFont = styleFont(frame_, kBodyPixelSize * textScale_, true);
    const QFont criteriaFont = styleFont(frame_, kBodyPixelSize, false);

    painter.save();

    // Page header: the title, centred in its band.
    drawTextIn(painter, QRectF(0, 0, g.width, frame_.headerBandMm), titleFont, Qt::AlignCenter, title_);

    // Report title lines.
    for (int i = 0; i < titleLines.size(); ++i)
        drawTextIn(painter, QRectF(0, g.reportTitleTop + i * g.reportTitleLine, g.width, g.reportTitleLine),
                   criteriaFont, Qt::AlignLeft | Qt::AlignVCenter, titleLines[i]);

    // Column edges of the columns this page shows.
    const std::vector<int> &shown = columnPages_[size_t(index) % columnPages_.size()];
    const int shownCount = int(shown.size());
    std::vector<double> edge{0};
    for (int c : shown)
        edge.push_back(edge.back() + widths_[size_t(c)]);
    const double tableWidth = edge.back();
    auto placeRect = [&](int first, int last, double top, double height) {   // places [first, last)
        return QRectF(edge[size_t(first)], top, edge[size_t(last)] - edge[size_t(first)], height);
    };
    auto headerCell = [&](const QRectF &r, const QString &caption) {
        painter.fillRect(r, kHeaderFill);
        painter.setPen(linePen());
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(r);
        drawTextIn(painter, r.adjusted(kPadX, 0, -kPadX, 0), bodyFont, Qt::AlignCenter, caption);
    };

    // Band headers over their columns, one box for each run of a band's columns that stand
    // side by side on this page; a column under no band takes both header rows.
    std::vector<bool> banded(size_t(shownCount), false);
    for (const TableBand &band : bands_) {
        if (band.span <= 0)
            continue;
        auto inBand = [&](int place) { return shown[size_t(place)] >= band.first && shown[size_t(place)] < band.first + band.span; };
        for (int p = 0; p < shownCount;) {
            if (!inBand(p)) {
                ++p;
                continue;
            }
            int q = p + 1;
            while (q < shownCount && inBand(q) && shown[size_t(q)] == shown[size_t(q - 1)] + 1)
                ++q;
            headerCell(placeRect(p, q, g.bandTop, g.rowHeight), band.caption);
            for (int k = p; k < q; ++k)
                banded[size_t(k)] = true;
            p = q;
        }
    }
    for (int p = 0; p < shownCount; ++p) {
        const bool underBand = banded[size_t(p)] || bands_.empty();
        const double top = underBand ? g.columnTop : g.bandTop;
        const TableColumn &column = columns_[size_t(shown[size_t(p)])];
        if (recordLines_ > 1 && !column.spansLines) {
            // Two-line records: the caption of each line in its half.
            const double line = (g.bodyTop - g.columnTop) / recordLines_;
            headerCell(placeRect(p, p + 1, top, g.bodyTop - line - top), column.caption);
            headerCell(placeRect(p, p + 1, g.bodyTop - line, line), column.lowerCaption);
        } else {
            headerCell(placeRect(p, p + 1, top, g.bodyTop - top), column.caption);
        }
    }

    // Rows.
    const auto [firstRow, rowCount] = pageRows(index);
    double rowTop = g.bodyTop;
    for (int i = 0; i < rowCount; ++i) {
        const TableRow &row = rows_[size_t(firstRow + i)];
        const int lines = rowLines(row);
        const QRectF rowRect(0, rowTop, tableWidth, g.rowHeight * lines);
        rowTop += rowRect.height();
        if (row.detail) {
            if (index % int(columnPages_.size()) == 0)
                paintDetailRow(painter, row, QRectF(0, rowRect.top(), g.width, g.rowHeight));
            continue;
        }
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
            for (int p = 0; p < shownCount; ++p) {
                const int c = shown[size_t(p)];
                const double pad = kPadX + (c == 0 ? indent : 0);
                if (lines > 1 && !columns_[size_t(c)].spansLines) {
                    // Two-line records: the first line's cell above the second's.
                    const QRectF upper = placeRect(p, p + 1, rowRect.top(), g.rowHeight);
                    const QRectF lower = placeRect(p, p + 1, rowRect.top() + g.rowHeight, g.rowHeight);
                    drawTextIn(painter, upper.adjusted(pad, 0, -kPadX, 0), font, columns_[size_t(c)].alignment,
                               row.cells.value(c), row.foreground);
                    drawTextIn(painter, lower.adjusted(pad, 0, -kPadX, 0), font, columns_[size_t(c)].alignment,
                               row.lowerCells.value(c), row.foreground);
                    painter.setPen(linePen());
                    painter.drawLine(lower.topLeft(), lower.topRight());
                    continue;
                }
                const QRectF cell = placeRect(p, p + 1, rowRect.top(), rowRect.height());
                drawTextIn(painter, cell.adjusted(pad, 0, -kPadX, 0), font,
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
        if (row.kind == TableRow::Summary && !row.continued) {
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

void TableReport::setDetailColumns(std::vector<TableColumn> columns)
{
    detailColumns_ = std::move(columns);
    layOutDetail();
}

void TableReport::layOutDetail()
{
    // At the table's text scale; a detail wider than the page is cut at the page's edge.
    const QFontMetricsF regular(styleFont(frame_, kBodyPixelSize * textScale_, false));
    const QFontMetricsF bold(styleFont(frame_, kBodyPixelSize * textScale_, true));
    const double pad = 2 * kPadX + kSlackMm;
    detailWidths_.assign(detailColumns_.size(), 0);
    for (size_t c = 0; c < detailColumns_.size(); ++c)
        detailWidths_[c] = regular.horizontalAdvance(oneLine(detailColumns_[c].caption)) / kUnit + pad;
    for (const TableRow &row : rows_) {
        if (!row.detail || row.kind == TableRow::ColumnHeader)
            continue;
        const bool group = row.kind == TableRow::GroupHeader;
        for (size_t c = 0; c < detailColumns_.size(); ++c) {
            const QString text = row.cells.value(int(c) + (group ? 1 : 0));
            if (!text.isEmpty())
                detailWidths_[c] = std::max(detailWidths_[c], (group || row.bold ? bold : regular).horizontalAdvance(oneLine(text)) / kUnit + pad);
        }
    }
}

void TableReport::paintDetailRow(QPainter &painter, const TableRow &row, const QRectF &rowRect) const
{
    const QFont bodyFont = styleFont(frame_, kBodyPixelSize * textScale_, false);
    const QFont boldFont = styleFont(frame_, kBodyPixelSize * textScale_, true);
    const double left = std::max(0, row.level) * kIndentMm;
    std::vector<double> edge{left};
    for (double w : detailWidths_)
        edge.push_back(std::min(rowRect.width(), edge.back() + w));
    const double right = edge.back();
    const QRectF area(left, rowRect.top(), right - left, rowRect.height());
    auto cell = [&](size_t c) { return QRectF(edge[c], rowRect.top(), edge[c + 1] - edge[c], rowRect.height()); };
    painter.setPen(linePen());
    painter.setBrush(Qt::NoBrush);
    switch (row.kind) {
    case TableRow::ColumnHeader:
        painter.fillRect(area, kHeaderFill);
        for (size_t c = 0; c < detailColumns_.size(); ++c) {
            painter.setPen(linePen());
            painter.drawRect(cell(c));
            drawTextIn(painter, cell(c).adjusted(kPadX, 0, -kPadX, 0), bodyFont, Qt::AlignCenter, detailColumns_[c].caption);
        }
        return;
    case TableRow::GroupHeader: {
        painter.fillRect(area, row.background.isValid() ? row.background : kGroupFill);
        const QString text = oneLine(row.cells.value(0));
        drawTextIn(painter, area.adjusted(kPadX, 0, -kPadX, 0), boldFont, Qt::AlignLeft | Qt::AlignVCenter, text, row.foreground);
        const double textRight = left + kPadX + QFontMetricsF(boldFont).horizontalAdvance(text) / kUnit + kPadX;
        for (size_t c = 0; c < detailColumns_.size(); ++c) {
            const QString sum = row.cells.value(int(c) + 1);
            if (!sum.isEmpty() && cell(c).left() >= textRight)
                drawTextIn(painter, cell(c).adjusted(kPadX, 0, -kPadX, 0), boldFont, Qt::AlignRight | Qt::AlignVCenter, sum,
                           row.foreground);
        }
        painter.setPen(linePen());
        painter.drawRect(area);
        return;
    }
    default:
        break;
    }
    if (row.background.isValid())
        painter.fillRect(area, row.background);
    for (size_t c = 0; c < detailColumns_.size(); ++c) {
        drawTextIn(painter, cell(c).adjusted(kPadX, 0, -kPadX, 0), row.bold ? boldFont : bodyFont,
                   detailColumns_[c].alignment, row.cells.value(int(c)), row.foreground);
        painter.setPen(linePen());
        painter.drawRect(cell(c));
    }
}

} // namespace kovantu::report
