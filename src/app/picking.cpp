/*
 * Fills an open form from a row the user picks in a search dialog. PickWriter finds the form's
 * widgets by object name, ignores names it does not find, and reaches form values and methods
 * through PickTarget when the window implements it. PickerDialog is the dialog: its first show
 * prepares the list and runs a search, fillList() loads the rows, and a click or the choice button
 * leads to acChoiceExecute(), which calls choose() and closes on success. A program-wide registry
 * maps class names to the windows set for them.
 */
#include "app/picking.h"

#include "app/dbmdl.h"
#include "app/libmain.h"
#include "app/gridactions.h"
#include "platform/apptitle.h"
#include "platform/db/database.h"
#include "platform/grid/grid.h"
#include "platform/grid/gridlayout.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>

namespace kovantu::app {

namespace {

// A QPointer turns null when its widget is destroyed, so an entry left behind by a closed window
// reads as no window rather than as a dangling pointer.
QHash<QString, QPointer<QWidget>> &pickWindows()
{
    static QHash<QString, QPointer<QWidget>> windows;
    return windows;
}

} // namespace

void setPickWindow(const QString &className, QWidget *window)
{
    if (window)
        pickWindows().insert(className, window);
    else
        pickWindows().remove(className);
}

// Null both for a name that was never set and for a window destroyed since.
QWidget *pickWindow(const QString &className)
{
    return pickWindows().value(className).data();
}

// The window must not be null, because the other methods use it unchecked. If it does not
// implement PickTarget, target_ is null and formValue() and call() do nothing.
PickWriter::PickWriter(QWidget *window) : window_(window), target_(dynamic_cast<PickTarget *>(window)) {}

void PickWriter::text(const QString &widget, const QString &value) const
{
    QWidget *w = window_->findChild<QWidget *>(widget);
    if (auto *e = qobject_cast<QLineEdit *>(w))
        e->setText(value);
    else if (auto *c = qobject_cast<QComboBox *>(w); c && c->isEditable())
        c->setEditText(value);
    else if (auto *l = qobject_cast<QLabel *>(w))
        l->setText(value);
    else if (auto *d = qobject_cast<QDoubleSpinBox *>(w))
        d->setValue(value.toDouble());
    else if (auto *s = qobject_cast<QSpinBox *>(w))
        s->setValue(value.toInt());
}

void PickWriter::tick(const QString &widget, bool ticked) const
{
    if (auto *c = window_->findChild<QCheckBox *>(widget))
        c->setChecked(ticked);
}

void PickWriter::formValue(const QString &name, const QVariant &value) const
{
    if (target_)
        target_->setFormValue(name, value);
}

void PickWriter::call(const QString &method) const
{
    if (target_)
        target_->callMethod(method);
}

void PickWriter::focus(const QString &widget) const
{
    if (QWidget *w = window_->findChild<QWidget *>(widget))
        w->setFocus(Qt::OtherFocusReason);
}

void PickWriter::emptyList(const QString &gridName) const
{
    if (auto *g = window_->findChild<grid::Grid *>(gridName))
        g->model().clear();
}

namespace {

// Accepts the name of the grid or of the view inside it. For a view it climbs the parents until it
// meets a Grid, stopping below the window itself.
grid::Grid *listOf(QWidget *window, const QString &name)
{
    if (auto *g = window->findChild<grid::Grid *>(name))
        return g;
    if (auto *view = window->findChild<QAbstractItemView *>(name))
        for (QWidget *w = view->parentWidget(); w && w != window; w = w->parentWidget())
            if (auto *g = qobject_cast<grid::Grid *>(w))
                return g;
    return nullptr;
}

} // namespace

// Writes the values into the current row and returns false only when there is no such grid or no
// current row. Fields the grid has no column for are skipped and do not affect the result.
bool PickWriter::focusedRow(const QString &gridName, const std::vector<std::pair<QString, QVariant>> &values) const
{
    grid::Grid *g = listOf(window_, gridName);
    if (!g)
        return false;
    // An open editor is committed before the row is copied, so the copy already holds what was
    // being typed when setRecord() puts the whole row back.
    g->commitOpenEditor();
    const int record = g->currentRecord();
    if (record < 0)
        return false;
    grid::Record row = g->model().record(record);
    for (const auto &[field, value] : values)
        if (const int column = g->columnIndex(field); column >= 0)
            row.at(size_t(column)) = value;
    g->model().setRecord(record, std::move(row));
    return true;
}

void PickWriter::editFocusedCell(const QString &gridName, const QString &field) const
{
    grid::Grid *g = listOf(window_, gridName);
    // A missing grid gives column -1, so the test below returns before g is used.
    const int column = g ? g->columnIndex(field) : -1;
    if (column < 0 || g->currentRecord() < 0)
        return;
    // currentRecord() counts data records, while the view needs its own index for row and column.
    // A record without a cell in the view gives an invalid index, and nothing is opened.
    const QModelIndex cell =
        g->viewModel().indexOfRecord(g->currentRecord(), grid::GridViewModel::viewColumn(column));
    if (!cell.isValid())
        return;
    // NoUpdate moves the current cell without changing which rows are selected.
    g->view()->selectionModel()->setCurrentIndex(cell, QItemSelectionModel::NoUpdate);
    g->view()->setFocus(Qt::OtherFocusReason);
    g->view()->edit(cell);
}

// Picks the entry field by the object name of the current tab. On Tab_Mae the setting ki_pr_where
// decides: "코드" leads to edt_code, any other value to edt_pummyung. Without a known tab the focus
// stays where it is.
void focusDealByPage(const PickWriter &deal, const Tdbmdl_f &dm)
{
    auto *pages = deal.window()->findChild<QTabWidget *>(QStringLiteral("pcl_list"));
    const QString page = pages && pages->currentWidget() ? pages->currentWidget()->objectName() : QString();
    if (page == QLatin1String("Tab_Mae"))
        deal.focus(dm.setting(QStringLiteral("ki_pr_where")) == QStringLiteral("코드") ? QStringLiteral("edt_code")
                                                                                      : QStringLiteral("edt_pummyung"));
    else if (page == QLatin1String("Tab_Su"))
        deal.focus(QStringLiteral("edt_books"));
    else if (page == QLatin1String("Tab_Hal"))
        deal.focus(QStringLiteral("cmb_hal_jong"));
}

// ---------------------------------------------------------------- the picker shell

PickerDialog::PickerDialog(Tdbmdl_f &dm, const ProgramFolder &folder, const Shape &shape,
                           const std::vector<grid::GridColumn> &columns, QWidget *parent)
    : QDialog(parent), dm_(dm), folder_(folder), title_(shape.title), layoutFile_(shape.layoutFile)
{
    setObjectName(shape.objectName);
    setWindowTitle(shape.title);
    auto action = [this](const char *name, const char *text) {
        auto *a = new QAction(QString::fromUtf8(text), this);
        a->setObjectName(QLatin1String(name));
        return a;
    };
    acFindAll = action("acFindAll", "모두");
    acFiindPart = action("acFiindPart", "찾기");
    acChoice = action("acChoice", "선택");
    acExit = action("acExit", "닫기");
    acSettingSave = action("acSettingSave", "셋팅저장");
    acSettingOriginal = action("acSettingOriginal", "원래대로");
    connect(acFindAll, &QAction::triggered, this, &PickerDialog::acFindAllExecute);
    connect(acFiindPart, &QAction::triggered, this, &PickerDialog::acFiindPartExecute);
    connect(acChoice, &QAction::triggered, this, &PickerDialog::acChoiceExecute);
    connect(acExit, &QAction::triggered, this, &QDialog::reject);
    connect(acSettingSave, &QAction::triggered, this, &PickerDialog::acSettingSaveExecute);
    connect(acSettingOriginal, &QAction::triggered, this, &PickerDialog::acSettingOriginalExecute);

    btn_all = actionButton(QStringLiteral("btn_all"), acFindAll, this);
    edt_find = new QLineEdit(this);
    edt_find->setObjectName(QStringLiteral("edt_find"));
    edt_find->setMinimumWidth(shape.searchWidth);
    connect(edt_find, &QLineEdit::returnPressed, this, &PickerDialog::acFiindPartExecute);
    btn_find = actionButton(QStringLiteral("btn_find"), acFiindPart, this);
    btn_choice = actionButton(QStringLiteral("btn_choice"), acChoice, this);
    btn_ext = actionButton(QStringLiteral("btn_ext"), acExit, this);

    list_ = new grid::Grid(columns, {}, this);
    list_->setObjectName(shape.listName);
    list_->view()->setObjectName(shape.listName + QStringLiteral("TV1"));
    list_->setReadOnly(true);
    chooseOnEnter(*list_, [this] { acChoiceExecute(); });
    // The record number from the signal is dropped, since acChoiceExecute() reads the grid's
    // current record. A single click therefore chooses and closes.
    connect(list_, &grid::Grid::recordClicked, this, [this](int) { acChoiceExecute(); });
    // A filter that hides the focused row focuses the first row it shows, so a choice always
    // takes a row the user sees.
    connect(list_, &grid::Grid::filterChanged, this, [this] {
        if (list_->currentRecord() < 0)
            list_->focusFirstShown();
    });

    pm_grid = new QMenu(this);
    pm_grid->setObjectName(QStringLiteral("pm_grid"));
    pm_grid->addAction(acSettingSave);
    pm_grid->addAction(acSettingOriginal);

    searchBar_ = new QHBoxLayout;
    searchBar_->addWidget(btn_all);
    searchBar_->addWidget(edt_find, 1);
    searchBar_->addWidget(btn_find);
    searchBar_->addWidget(btn_choice);
    searchBar_->addWidget(btn_ext);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(searchBar_);
    layout->addWidget(list_, 1);
    resize(shape.size);
}

grid::GridColumn PickerDialog::listColumn(const QString &field, const QString &caption, int width)
{
    grid::GridColumn c;
    c.field = field;
    c.caption = caption;
    c.width = width;
    return c;
}

// The column carries a value in each row without showing it. customizable is off as well, so that
// the user is not offered it.
grid::GridColumn PickerDialog::keyColumn(const QString &field, const QString &caption)
{
    grid::GridColumn c = listColumn(field, caption, 0);
    c.visible = false;
    c.hiddenKey = true;
    c.customizable = false;
    return c;
}

QString PickerDialog::layoutPath() const
{
    return folder_.filePath(QStringLiteral("TableConf/") + layoutFile_);
}

// Created on first use and then shared by restoring, saving and removing, so all three work on the
// same layout file.
grid::RegisterLayout &PickerDialog::listLayout()
{
    if (!layout_)
        layout_ = new grid::RegisterLayout(list_, layoutPath(), grid::LayoutMessages::boxes(),
                                           grid::editedGridStyle(), grid::RegisterLayout::Shape::Picker);
    return *layout_;
}

// Qt sends a show event each time the dialog is shown, but the set-up belongs to the first. The
// flag is set before FormShow() because a message box in there runs its own event loop, in which
// another show event could arrive.
void PickerDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

// The fixed grid options come first, so they cannot overwrite what restoreOnShow() brings back.
// The search runs last, on a list that is already laid out.
void PickerDialog::FormShow()
{
    setWindowTitle(title_);
    prepareShow();
    list_->setIndicatorVisible(true);
    list_->setGroupByBoxVisible(false);
    list_->setFooterVisible(false);
    list_->setFilterRowVisible(true);
    list_->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSortingEnabled(true);
    list_->setColumnMoving(true);
    list_->setContextMenu(pm_grid);
    listLayout().restoreOnShow();
    acFiindPartExecute();
}

// The rows are read into a local vector first, so a database error leaves the old list in place.
// Focusing the first shown row, not record 0, respects an active filter.
void PickerDialog::fillList(const std::function<std::vector<grid::Record>()> &read)
{
    std::vector<grid::Record> rows;
    try {
        rows = read();
    } catch (const db::DbError &e) {
        QMessageBox::critical(this, applicationTitle(), e.text());
        return;
    }
    list_->setRows(std::move(rows));
    list_->focusFirstShown();
    list_->view()->setFocus(Qt::OtherFocusReason);
}

// accept() comes only after choose() has returned. On a database error the dialog stays open and
// the user can choose again.
void PickerDialog::acChoiceExecute()
{
    const int record = list_->currentRecord();
    if (record < 0)
        return; // an empty list: nothing to choose, the opener's fields stay as they were
    try {
        choose(record);
    } catch (const db::DbError &e) {
        QMessageBox::critical(this, applicationTitle(), e.text());
        return;
    }
    accept();
}

void PickerDialog::acSettingSaveExecute()
{
    listLayout().save();
}

void PickerDialog::acSettingOriginalExecute()
{
    listLayout().remove();
}

} // namespace kovantu::app
