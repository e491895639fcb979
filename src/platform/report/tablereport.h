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
struct TableColumn {
    QString caption;
    double widthMm = 20;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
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

    // Columns wider than the page are scaled down to fit its width.
    double scale() const;
    // The share of the print font the table's text is set in: the column scale, not below 0.6.
    double textScale() const;
    // The rows each page holds, first index and count.
    std::pair<int, int> pageRows(int index) const;

private:
    void paginate();
    PageFrame frame_;
    QString title_;
    QString reportTitle_;
    std::vector<TableColumn> columns_;
    std::vector<TableBand> bands_;
    std::vector<TableRow> rows_;
    QDateTime printed_;
    std::vector<std::pair<int, int>> pages_;
};

} // namespace kovantu::report
