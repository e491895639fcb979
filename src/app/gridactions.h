#pragma once

#include <QString>

#include <functional>

class QFileDialog;
class QWidget;

namespace kovantu::grid {
class Grid;
}

namespace kovantu::app {

class Tmain_f;

// What an export proposes in the save dialog: folder, default suffix, filter, file name.
struct SaveTarget {
    QString folder;
    QString suffix;
    QString filter;
    QString proposedName;
    // The registers' lists: the desktop (the home folder where there is none), an .xlsx file,
    // the window's title as the name.
    static SaveTarget desktopXlsx(const QString &proposedName);
    // A workbook in the user's documents folder.
    static SaveTarget documentsXlsx(const QString &proposedName);
};

// The one save dialog of every export; it asks before overwriting. The chosen path, or empty
// when the user cancels. While it is open it belongs to the opener (by default the modal
// window in front), so the opener is not pushed behind the main window.
QString runSaveDialog(QFileDialog &dialog, const SaveTarget &target, QWidget *opener = nullptr);

// The user's desktop folder, or the home folder where there is no desktop folder.
QString desktopFolder();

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
