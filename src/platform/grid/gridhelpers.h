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

} // namespace kovantu::grid
