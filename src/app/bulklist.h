#pragma once

#include <QString>

class QAction;
class QMenu;
class QWidget;

namespace kovantu::grid {
class Grid;
class RegisterLayout;
} // namespace kovantu::grid

namespace kovantu::app {

// The parts the bulk delete and bulk edit windows of the registers share: each lists its records
// in one banded grid, ticked rows go on "적용".

// 적용 (ac_sav) and 닫기 (ac_ext), owned by the window.
struct BulkActions {
    QAction *save;
    QAction *close;
};
BulkActions bulkActions(QWidget *window);

// The layout's save and remove actions as the list's context menu.
QMenu *bulkLayoutMenu(grid::Grid &list, const grid::RegisterLayout &layout, QWidget *window);

// The first show: the program's title, the list's filter row, group box, footers, column
// moving, sorting and grouping, then its saved layout.
void showBulkList(QWidget &window, grid::Grid &list, grid::RegisterLayout &layout);

} // namespace kovantu::app
