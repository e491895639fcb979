#pragma once

#include "platform/report/savedialog.h"

#include <QString>

#include <functional>

class QFileDialog;
class QWidget;

namespace kovantu::grid {
class Grid;
}

namespace kovantu::app {

class Tmain_f;

using report::SaveTarget;

// The main window's shared save dialog (or any other) run through the program's one save
// dialog. While it is open it belongs to the opener (by default the modal window in front),
// so the opener is not pushed behind the main window.
QString runSaveDialog(QFileDialog &dialog, const SaveTarget &target, QWidget *opener = nullptr);
// The same with the main window's dialog, or a dialog of the opener's without a main window.
QString runSaveDialog(const SaveTarget &target, QWidget *opener);

// A grid's "엑셀로 저장": asks for the file, writes exactly the shown rows, reports a failure,
// and after a successful write offers to open the file.
bool exportGrid(Tmain_f &main, const grid::Grid &grid, const SaveTarget &target, QWidget *parent = nullptr);

// Enter in a picker's list makes the choice; the key goes no further.
void chooseOnEnter(grid::Grid &list, std::function<void()> choose);

// A grid's print preview in the grid print style, with the business name in the footer and
// the grid's own workbook export behind the preview's "엑셀로 저장". A report title prints
// under the page header of every page (TableReport::setReportTitle).
void previewGrid(Tmain_f &main, const grid::Grid &grid, const QString &title,
                 QWidget *parent = nullptr, const QString &reportTitle = {});

} // namespace kovantu::app
