/*
 * Holds free functions that set up Grid objects for list and report windows and draw the pictures
 * of an issued flag. They keep no state of their own: each works on the grid or window passed in,
 * or hands back something new.
 */
#include "platform/grid/gridhelpers.h"

#include <QTreeView>
#include <QPainter>
#include <QPixmap>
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
    // findChildren searches recursively, so grids nested in panels are reached as well; a grid
    // added to the window afterwards is not.
    for (Grid *g : window->findChildren<Grid *>())
        g->setReadOnly(true);
}

Grid *makeListGrid(std::vector<GridColumn> columns, std::vector<GridBand> bands, const QString &name,
                   QWidget *parent, bool filterRow)
{
    auto *g = new Grid(std::move(columns), std::move(bands), parent);
    g->setObjectName(name);
    g->view()->setObjectName(name + QStringLiteral("View"));
    g->setReadOnly(true);
    g->setGroupByBoxVisible(false);
    g->setFooterVisible(false);
    g->setFilterRowVisible(filterRow);
    g->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
    return g;
}

namespace {

// A small round mark: filled with a tick for issued, an empty ring for not issued.
QIcon issueMark(const QColor &color, bool issued)
{
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    if (issued) {
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(QRectF(2, 2, 28, 28));
        QPen tick(Qt::white, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(tick);
        p.setBrush(Qt::NoBrush);
        const QPointF points[] = {{9, 16.5}, {14, 21.5}, {23, 11}};
        p.drawPolyline(points, 3);
    } else {
        p.setPen(QPen(color, 3));
        p.setBrush(Qt::NoBrush);
        // The pen is centred on the outline, so a pen 3 wide on the circle from 5 to 27 paints
        // from 3.5 to 28.5 and stays inside the 32 pixel canvas.
        p.drawEllipse(QRectF(5, 5, 22, 22));
    }
    p.end();
    return QIcon(pm);
}

} // namespace

std::vector<CellImage> issuedImages(bool taxInvoice)
{
    const QColor issued = taxInvoice ? QColor(0x2E, 0x9B, 0x4F) : QColor(0x2F, 0x6F, 0xD0);
    return {{true, QStringLiteral("발급"), issueMark(issued, true)},
            {false, QStringLiteral("안함"), issueMark(QColor(0xB0, 0xB6, 0xBF), false)}};
}

} // namespace kovantu::grid
