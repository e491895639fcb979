#pragma once

#include "platform/grid/grid.h"
#include "platform/report/tablereport.h"

namespace kovantu::grid {

// Writes exactly the rows the grid shows (after filter, sort and grouping; collapsed groups
// stay closed) to an XLSX workbook: the band and column headers, the shown columns in their
// order and widths, text cells as text ("000123" keeps its zeros), numbers as numbers with
// their column's decimals, ticks as booleans, group rows in bold with their summaries, the
// row styles, and the footer. False with a reason when the file cannot be written.
bool exportXlsx(const Grid &grid, const QString &path, QString *error = nullptr);

// What a printout of the grid holds, before pagination.
struct GridPrintout {
    std::vector<report::TableColumn> columns;
    std::vector<report::TableBand> bands;
    std::vector<report::TableRow> rows;
    std::vector<report::TableColumn> detailColumns; // of the detail rows (TableRow::detail)
};
GridPrintout gridPrintout(const Grid &grid);

// The grid as a band report for printing and preview: the title on every page, the shown
// bands and columns (laid out from what they print, not from their screen widths), the shown
// rows with group headers and their summaries, and the footer as the closing summary row.
// The leading key columns (GridColumn::printKey) are repeated on every column page.
report::TableReport gridReport(const Grid &grid, const QString &title, const report::PageFrame &frame);

// The shown columns in visual order (source column indexes): what export and print take.
std::vector<int> shownColumns(const Grid &grid);

} // namespace kovantu::grid
