#pragma once

#include "platform/report/pages.h"

#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QString>
#include <QStringList>

#include <vector>

namespace kovantu::report {

// A band report of a table, as grids print: page header with the title on every page, band
// and column headers repeated on every page, detail rows, group headers and footers by level,
// a summary row at the end, and the page footer with the print time on the left and
// "page/total" on the right.
//
// The columns are laid out from their content: each as wide as its caption and its widest
// cell need in the print font. Columns wider than the page together shrink the font evenly,
// down to 60 %; what still does not fit continues on further column pages, each repeating the
// key columns at its left. Pages run row page by row page, each row page through its column
// pages.
struct TableColumn {
    QString caption;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    // Repeated on every column page; only the leading run of key columns counts.
    bool key = false;
};

struct TableBand {       // a header spanning columns [first, first + span)
    QString caption;
    int first = 0;
    int span = 1;
};

struct TableRow {
    enum Kind { Detail, GroupHeader, GroupFooter, Summary };
    Kind kind = Detail;
    int level = 0;       // nesting depth of a group row; indents the first cell
    QStringList cells;   // already formatted; a group header uses cells[0] across the row
    QColor background;   // invalid: none
    QColor foreground;   // invalid: black
    bool bold = false;
    bool continued = false; // a further line of the summary row above it: no rule over it
};

struct PageFrame {       // the grid print style
    QPageLayout layout;  // A4 landscape 12.7 mm margins for grids
    double headerBandMm = 6.35;
    double footerBandMm = 6.35;
    int titlePixelSize = 19;
    int footerPixelSize = 12;
    QString fontFamily;  // empty: the application font
    QString footerCentre; // centre of the page footer (the business name in report windows)
};

// The grid print style "표준1": A4 landscape, margins 12.7 mm, header and footer bands
// 6.35 mm, title 19 px bold, footer 12 px (pixels of a 96 dpi screen).
PageFrame gridPrintFrame();

class TableReport : public PageSource {
public:
    TableReport(PageFrame frame, QString title, std::vector<TableColumn> columns,
                std::vector<TableBand> bands, std::vector<TableRow> rows,
                QDateTime printed = QDateTime::currentDateTime());

    // Lines printed left-aligned in 9 pt under the page header of every page (criteria,
    // period); empty: none.
    void setReportTitle(const QString &text);

    QPageLayout pageLayout() const override { return frame_.layout; }
    int pageCount() const override;
    void paintPage(int index, QPainter &painter) const override;

    // The share of the print font the table's text is set in: 1 when the columns fit the
    // page, otherwise what makes them fit, not below 0.6.
    double textScale() const { return textScale_; }
    // Each column's printed width at the text scale.
    const std::vector<double> &columnWidthsMm() const { return widths_; }
    // How many pages one page of rows takes side by side.
    int columnPageCount() const { return int(columnPages_.size()); }
    // The rows a page holds, first index and count.
    std::pair<int, int> pageRows(int index) const;
    // The columns a page shows, left to right: the key columns, then its share of the others.
    std::vector<int> pageColumns(int index) const;

private:
    void layOut();
    PageFrame frame_;
    QString title_;
    QString reportTitle_;
    std::vector<TableColumn> columns_;
    std::vector<TableBand> bands_;
    std::vector<TableRow> rows_;
    QDateTime printed_;
    double textScale_ = 1;
    std::vector<double> widths_;
    std::vector<std::vector<int>> columnPages_;
    std::vector<std::pair<int, int>> rowPages_;
};

} // namespace kovantu::report
