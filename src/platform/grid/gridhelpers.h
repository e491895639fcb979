#pragma once

#include "platform/grid/grid.h"

class QWidget;

namespace kovantu::grid {

// Shows the grouped grid expanded down to the level: every group is expanded, then group rows
// of a deeper level (0 the outermost grouping) are collapsed with their subgroups. The report
// windows pass the number of grouped columns minus 2, which leaves only the innermost groups
// closed; a level below 0 closes every group.
void CollapseToLevel(Grid &grid, int level);

// Every grid of the window becomes read-only: no editor, no tick box.
void SetGridsReadOnly(QWidget *window);

// A read-only list chosen by whole rows, named `name` (its view `name` + "View"), without group
// box and footer; the filter row as asked.
Grid *makeListGrid(std::vector<GridColumn> columns, std::vector<GridBand> bands, const QString &name,
                   QWidget *parent, bool filterRow = true);

} // namespace kovantu::grid

namespace kovantu::grid {

// The two pictures of an issued-flag cell (거래명세서, 세금계산서): true "발급", false "안함".
// The statement and the tax-invoice marks differ in colour; "안함" is the same for both.
std::vector<CellImage> issuedImages(bool taxInvoice);

} // namespace kovantu::grid
