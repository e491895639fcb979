#pragma once

#include "app/programfolder.h"
#include "platform/grid/gridmodel.h"

#include <QDialog>
#include <QSize>
#include <QString>
#include <QVariant>

#include <functional>
#include <utility>
#include <vector>

class QAction;
class QHBoxLayout;
class QLineEdit;
class QMenu;
class QPushButton;
class QWidget;

namespace kovantu::grid {
class Grid;
class RegisterLayout;
} // namespace kovantu::grid

namespace kovantu::app {

class Tdbmdl_f;

// The opener sets its caller tag, creates the picker and runs it modally. On a choice the
// picker writes straight into the window the tag names: texts and ticks into that window's
// child widgets found by object name, form variables and recalculation methods through
// PickTarget. A window that a picker serves registers its open instance under its class name
// (setPickWindow) and implements PickTarget.

class PickTarget {
public:
    virtual ~PickTarget() = default;
    // A form variable of the window ("cu_no", "clas", "StartCode", ...).
    virtual void setFormValue(const QString &name, const QVariant &value) = 0;
    // A public method of the window the picker calls after writing ("ApplyTaxType").
    virtual void callMethod(const QString &name) = 0;
};

// The one reference to the open instance of a window class ("TDeal_f"); null clears it. The
// reference empties by itself when the window is destroyed.
void setPickWindow(const QString &className, QWidget *window);
QWidget *pickWindow(const QString &className);

// Writes into one target window. Widgets the window does not have are passed over.
class PickWriter {
public:
    explicit PickWriter(QWidget *window);
    QWidget *window() const { return window_; }
    // Line edits, editable combo boxes, labels and number boxes (which take the number).
    void text(const QString &widget, const QString &value) const;
    void tick(const QString &widget, bool ticked) const;
    void formValue(const QString &name, const QVariant &value) const;
    void call(const QString &method) const;
    void focus(const QString &widget) const;
    // A list of the window (a platform grid) left without rows.
    void emptyList(const QString &grid) const;
    // The focused row of a list of the window (a platform grid with that name, or whose view
    // has it): an open cell editor is posted first, then the values go in as one change of the
    // row; fields the list lacks are passed over. False when no data row is focused: nothing
    // is written.
    bool focusedRow(const QString &grid, const std::vector<std::pair<QString, QVariant>> &values) const;
    // The focused row's cell of the field becomes the current cell, its editor open.
    void editFocusedCell(const QString &grid, const QString &field) const;

private:
    QWidget *window_;
    PickTarget *target_;
};

// The deal entry's focus after a pick: by the active page of `pcl_list`.
void focusDealByPage(const PickWriter &deal, const Tdbmdl_f &dm);

// The shell every picker shares: the bar 모두 / search box / 찾기 / 선택 / 닫기, a read-only list
// with its layout menu (셋팅저장, 원래대로), the search on the first show, and the choice by
// Enter, click or 선택. A picker names its list and columns, fills the list in the two
// searches and hands a row over in choose().
class PickerDialog : public QDialog {
    Q_OBJECT
public:
    QPushButton *btn_all, *btn_find, *btn_choice, *btn_ext;
    QLineEdit *edt_find;
    QMenu *pm_grid;
    QAction *acFindAll, *acFiindPart, *acChoice, *acExit, *acSettingSave, *acSettingOriginal;

    // The first show: the list's options and saved layout, then the search by edt_find.
    void FormShow();
    virtual void acFindAllExecute() = 0;
    virtual void acFiindPartExecute() = 0;
    // Hands the focused row over and closes. An empty list, or a database error in the
    // hand-over (shown in a box), leaves the picker open.
    void acChoiceExecute();
    void acSettingSaveExecute();
    void acSettingOriginalExecute();

    QString layoutPath() const;
    grid::RegisterLayout &listLayout();

    // A list column for the pickers' column sets.
    static grid::GridColumn listColumn(const QString &field, const QString &caption, int width);
    // The row key: never shown, exported or offered in the column chooser.
    static grid::GridColumn keyColumn(const QString &field, const QString &caption = {});

protected:
    struct Shape {
        QString objectName; // the dialog's
        QString title;
        QString listName;   // the list's object name; its view is this name + "TV1"
        QString layoutFile; // under TableConf in the program folder
        int searchWidth;    // edt_find's least width
        QSize size;
    };
    PickerDialog(Tdbmdl_f &dm, const ProgramFolder &folder, const Shape &shape,
                 const std::vector<grid::GridColumn> &columns, QWidget *parent);


    grid::Grid *list() const { return list_; }
    // The bar of buttons and the search box, for a picker's own search widgets.
    QHBoxLayout *searchBar() const { return searchBar_; }
    // Runs in FormShow before the list's options.
    virtual void prepareShow() {}
    // Writes the record's row into the opener; may throw db::DbError.
    virtual void choose(int record) = 0;
    // Shows the rows read() returns, the first shown row focused and the list holding the focus.
    // A db::DbError is shown in a box and leaves the list as it was.
    void fillList(const std::function<std::vector<grid::Record>()> &read);

    void showEvent(QShowEvent *event) override;

    Tdbmdl_f &dm_;

private:

    ProgramFolder folder_;
    QString title_, layoutFile_;
    grid::Grid *list_;
    QHBoxLayout *searchBar_;
    grid::RegisterLayout *layout_ = nullptr;
    bool shown_ = false;
};

} // namespace kovantu::app
