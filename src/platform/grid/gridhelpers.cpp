#include "platform/grid/gridhelpers.h"

#include <QWidget>

namespace kovantu::grid {

void CollapseToLevel(Grid &grid, int level)
{
    grid.collapseToLevel(level);
}

void SetGridsReadOnly(QWidget *window)
{
    if (!window)
        return;
    for (Grid *g : window->findChildren<Grid *>())
        g->setReadOnly(true);
}

} // namespace kovantu::grid
