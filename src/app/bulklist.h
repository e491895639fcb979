#pragma once

#include "platform/db/query.h"
#include "platform/db/rowreader.h"
#include "platform/grid/gridmodel.h"

#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <functional>
#include <span>
#include <vector>

class QAction;
class QHBoxLayout;
class QLabel;
class QMenu;
class QPushButton;
class QSqlQuery;
class QWidget;

namespace kovantu::db {
struct ColumnChange;
}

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

// btn_sav and btn_ext, each running its action.
struct BulkButtons {
    QPushButton *save;
    QPushButton *close;
};
BulkButtons bulkButtons(QWidget *window, const BulkActions &actions);

// The layout's save and remove actions as the list's context menu.
QMenu *bulkLayoutMenu(grid::Grid &list, const grid::RegisterLayout &layout, QWidget *window);

// A bulk delete list's layout, its edited cells white, with its context menu "PopupMenu1".
grid::RegisterLayout *bulkDeleteLayout(grid::Grid &list, const QString &path, QWidget *window);

// The first show: the program's title, the list's filter row, group box, footers, column
// moving, sorting and grouping, then its saved layout.
void showBulkList(QWidget &window, grid::Grid &list, grid::RegisterLayout &layout);

// The list's filter row, group box, footers, column moving, sorting and grouping.
void showListFeatures(grid::Grid &list);

// A bold title label of the given pixel size.
QLabel *boldTitle(QWidget *parent, const QString &objectName, const QString &text, int pixelSize);

// The rows ticked in "CHOICE" take the checked colour.
void markTickedRows(grid::Grid &list);

// Enter in the list moves to the next cell of the row that the cursor may enter.
void enterMovesToNextCell(grid::Grid &list);

// The keys in `keyField` of the rows ticked in "CHOICE" that the list shows (a ticked row the
// filter hides stays), in the order they were listed.
std::vector<int> tickedShownKeys(const grid::Grid &list, const QString &keyField);

// The list rows of a bulk window: an unticked "CHOICE", then the named columns of the read
// (each looked up once), as read.
std::vector<grid::Record> tickableRows(const db::RowSet &rows, std::span<const char *const> columns);

// ---- the bulk delete windows

// A display-only column of a delete list: the cell cursor passes over it.
grid::GridColumn bulkDeleteColumn(const char *field, const QString &caption, int band, int width = 90);
// A key column the delete list keeps hidden, in `band`; its caption is the field's name unless given.
grid::GridColumn bulkDeleteHiddenColumn(const char *field, int band, const QString &caption = {});

// ---- the bulk edit windows

// A column of the edit grid, and a key column the grid keeps hidden.
grid::GridColumn bulkEditColumn(const QString &field, const QString &caption, int band, int width,
                                bool editable = true);
grid::GridColumn bulkHiddenColumn(const QString &field);

// The header strip: the title, the synchronisation choices, then 적용/저장 and 닫기.
QHBoxLayout *bulkEditHeader(QWidget *window, const QString &title, QWidget *sync, const BulkActions &actions);

// The named columns of one row as read (`at`: each name's column in the read, looked up once
// per read): what a save compares with.
db::Params readColumns(const db::RowSet &rows, int row, const QStringList &names, const std::vector<int> &at);
// What was written becomes what the row read, so a second save compares with it.
void takeWritten(db::Params &read, const std::vector<db::ColumnChange> &written);

// ---- the failure path of bulk runs and delete dialogs

// The failure sentence with the database's words behind "details".
void showFailure(QWidget *parent, QMessageBox::Icon icon, const QString &sentence, const QString &details);
// Runs `run`; a DbError shows `failed` (kBusyElsewhere for a db::BusyError) with its text and
// answers false (nothing was kept).
bool runOrShowFailure(QWidget *parent, const std::function<void()> &run, const QString &failed);
// Asks `question` first; false when declined.
bool confirmAndRun(QWidget *parent, const QString &question, const std::function<void()> &run,
                   const QString &failed);

// A cell of a delete dialog's table of what becomes of each kind of record.
QLabel *choiceCell(QWidget *parent, const QString &text, const char *background, bool bold = false);

} // namespace kovantu::app
