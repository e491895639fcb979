#include "app/bulklist.h"

#include "platform/apptitle.h"
#include "platform/grid/grid.h"
#include "platform/grid/gridlayout.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

namespace kovantu::app {

BulkActions bulkActions(QWidget *window)
{
    BulkActions a{new QAction(QStringLiteral("적용"), window), new QAction(QStringLiteral("닫기"), window)};
    a.save->setObjectName(QStringLiteral("ac_sav"));
    a.close->setObjectName(QStringLiteral("ac_ext"));
    return a;
}

QMenu *bulkLayoutMenu(grid::Grid &list, const grid::RegisterLayout &layout, QWidget *window)
{
    auto *menu = new QMenu(window);
    menu->addAction(layout.saveAction());
    menu->addAction(layout.removeAction());
    list.setContextMenu(menu);
    return menu;
}

void showBulkList(QWidget &window, grid::Grid &list, grid::RegisterLayout &layout)
{
    window.setWindowTitle(applicationTitle());
    list.setFilterRowVisible(true);
    list.setGroupByBoxVisible(true);
    list.setFooterVisible(true);
    list.setGroupFootersVisible(true);
    list.setColumnMoving(true);
    list.setSortingEnabled(true);
    list.setGroupingEnabled(true);
    layout.restoreOnShow();
}

} // namespace kovantu::app
