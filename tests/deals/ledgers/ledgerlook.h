#pragma once

// What "shown whole" means for the ledgers' grids, measured the way their headers draw.

#include "platform/grid/grid.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QImage>
#include <QScrollBar>
#include <QStringList>
#include <QTreeView>

namespace kovantu::test {

// The captions of shown columns and bands that have less room than the header draws them in
// (4 pixels in from each edge, a line at the right).
inline QStringList cutCaptions(const grid::Grid *g)
{
    const QFontMetricsF fm(g->header()->font());
    const auto tooNarrow = [&fm](const QString &caption, int width) {
        return !caption.isEmpty() && width < fm.horizontalAdvance(caption) + 9;
    };
    QStringList cut;
    const grid::GridModel &m = g->model();
    for (int b = -1; b < int(m.bands().size()); ++b) {
        int bandWidth = 0;
        for (int c = 0; c < m.columnCount(); ++c) {
            const grid::GridColumn &column = m.column(c);
            if (column.band != b || !g->isColumnVisible(column.field))
                continue;
            bandWidth += g->columnWidth(column.field);
            if (tooNarrow(column.caption, g->columnWidth(column.field)))
                cut << column.caption;
        }
        if (b >= 0 && bandWidth > 0 && m.bands()[size_t(b)].visible
            && tooNarrow(m.bands()[size_t(b)].caption, bandWidth))
            cut << m.bands()[size_t(b)].caption;
    }
    return cut;
}

// Whether every record of the grid is on screen whole, every column too (no sideways scroll).
inline bool showsAllWhole(const grid::Grid *g)
{
    const QTreeView *v = g->view();
    if (v->horizontalScrollBar()->maximum() > 0)
        return false;
    for (int r = 0; r < g->recordCount(); ++r) {
        const QModelIndex i = g->viewModel().indexOfRecord(r, grid::GridViewModel::kLead);
        if (!i.isValid() || !v->viewport()->rect().contains(v->visualRect(i)))
            return false;
    }
    return true;
}

// Whether the cell paints something besides its background: the picture of an image cell.
inline bool paintsPicture(const grid::Grid *g, int record, const QString &field)
{
    const QTreeView *fixed = g->fixedView();
    const QTreeView *v = fixed && fixed->isVisible() ? fixed : g->view();
    const QModelIndex i = g->viewModel().indexOfRecord(record, grid::GridViewModel::viewColumn(g->columnIndex(field)));
    const QRect cell = v->visualRect(i).adjusted(2, 2, -2, -2);
    if (!i.isValid() || cell.isEmpty())
        return false;
    const QImage image = v->viewport()->grab(cell).toImage();
    const QRgb background = image.pixel(0, 0);
    int painted = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            painted += image.pixel(x, y) != background;
    return painted > 20;
}

} // namespace kovantu::test
