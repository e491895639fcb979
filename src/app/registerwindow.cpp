/*
 * Shared behaviour of the register windows: a list, an edit panel, and the new, edit, delete, save
 * and cancel work between them. A subclass creates its actions and panel, has the widgets built
 * and laid out here, and connects the actions last. From then on the button states decide what the
 * user can do. Reads fill the list or the panel; writes run in a transaction, after which the
 * stored row is shown again and the window returns to its waiting state. The list, the selected
 * line and the stored row come from hooks such as registerList(), selectedLine() and readStored().
 */
#include "app/registerwindow.h"

#include "app/codeproposal.h"
#include "app/dbmdl.h"
#include "app/formbinding.h"
#include "app/gridactions.h"
#include "app/libmain.h"
#include "app/main.h"
#include "app/picking.h"
#include "platform/apptitle.h"
#include "platform/db/recordupdate.h"
#include "platform/db/transaction.h"
#include "platform/errors.h"
#include "platform/grid/grid.h"
#include "platform/grid/gridlayout.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QSqlQuery>
#include <QTreeView>
#include <QVBoxLayout>

#include <optional>

namespace kovantu::app {

void showReadFailure(QWidget *parent, const QString &what, const db::DbError &e)
{
    QMessageBox::critical(parent, applicationTitle(), what + QLatin1Char('\n') + e.text());
}

// True for the main Enter key and the one on the number pad, which Qt reports as different keys.
// The type is tested first because the cast holds only for key events.
bool isEnterPress(const QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent *>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

void FirstShowDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!shown_) {
        // Set before FormShow(), so that a show event arriving while it runs, for instance from a
        // message box's event loop, does not start it a second time.
        shown_ = true;
        FormShow();
    }
}

QAction *windowAction(QWidget *window, const char *name, const char *text, const QList<QKeySequence> &keys)
{
    auto *a = new QAction(QString::fromUtf8(text), window);
    a->setObjectName(QLatin1String(name));
    if (!keys.isEmpty()) {
        a->setShortcuts(keys);
        a->setShortcutContext(Qt::WindowShortcut);
        // A shortcut works only while its action belongs to a widget. Adding it to the window
        // keeps the keys alive even when the action otherwise sits in a closed menu.
        window->addAction(a);
    }
    return a;
}

QLabel *titleLabel(QWidget *window, const QString &text)
{
    auto *title = new QLabel(text, window);
    title->setObjectName(QStringLiteral("lab_title"));
    QFont tf = title->font();
    tf.setBold(true);
    tf.setPointSize(12);
    title->setFont(tf);
    return title;
}

SearchBox makeSearchBox(QWidget *owner, const QStringList &modes, const std::function<void()> &find,
                        const std::function<void()> &all)
{
    SearchBox b{};
    b.box = new QGroupBox(QStringLiteral("찾기"), owner);
    b.text = new QLineEdit(b.box);
    b.text->setObjectName(QStringLiteral("edt_find"));
    b.modes = new QComboBox(b.box);
    b.modes->setObjectName(QStringLiteral("cmb_find"));
    b.modes->addItems(modes);
    b.find = new QPushButton(QStringLiteral("찾기"), b.box);
    b.find->setObjectName(QStringLiteral("btn_find"));
    b.all = new QPushButton(QStringLiteral("모두"), b.box);
    b.all->setObjectName(QStringLiteral("btn_all"));
    // Buttons in a dialog are auto-default unless told otherwise, and Enter in the text box would
    // then click one as well as firing returnPressed, which already starts the search.
    for (QPushButton *button : {b.find, b.all})
        button->setAutoDefault(false);
    auto *fl = new QHBoxLayout(b.box);
    fl->addWidget(b.text, 1);
    fl->addWidget(b.modes);
    fl->addWidget(b.find);
    fl->addWidget(b.all);
    QObject::connect(b.find, &QPushButton::clicked, owner, find);
    QObject::connect(b.text, &QLineEdit::returnPressed, owner, find);
    QObject::connect(b.all, &QPushButton::clicked, owner, all);
    return b;
}

RegisterWindow::RegisterWindow(Tdbmdl_f &dm, const ProgramFolder &folder, QWidget *parent)
    : FirstShowDialog(parent), dm_(dm), folder_(folder)
{
    // 등록, 수정 and a refused save put the focus on a box the panel's scroll area may hold out
    // of sight; Tab alone would bring it into view.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (!now || !isAncestorOf(now))
            return;
        // Climbs from the focused widget to this window, so with nested scroll areas the inner one
        // scrolls first and then the outer. Testing area->widget() leaves out the area's own
        // parts, such as its scroll bars, which are not inside the scrolled content.
        for (QWidget *p = now->parentWidget(); p && p != this; p = p->parentWidget()) {
            auto *area = qobject_cast<QScrollArea *>(p);
            if (area && area->widget() && area->widget()->isAncestorOf(now))
                area->ensureWidgetVisible(now);
        }
    });
}

RegisterWindow::~RegisterWindow()
{
    // Clears the reference only while it still points here: another window of the same class may
    // have registered since, and its entry must stay.
    if (!pickClass_.isEmpty() && pickWindow(pickClass_) == this)
        setPickWindow(pickClass_, nullptr);
}

void RegisterWindow::becomePickWindow(const QString &className)
{
    pickClass_ = className;
    setPickWindow(className, this);
}

grid::RegisterLayout &RegisterWindow::savedLayout(const QString &path)
{
    // Made on the first call, so the list must exist by then. Later calls return the same layout
    // and ignore their path.
    if (!layout_)
        layout_ = new grid::RegisterLayout(&registerList(), path);
    return *layout_;
}

QAction *RegisterWindow::makeAction(const char *name, const char *text, const QList<QKeySequence> &keys)
{
    return windowAction(this, name, text, keys);
}

QLabel *RegisterWindow::makeTitle(const QString &text)
{
    lab_title = titleLabel(this, text);
    return lab_title;
}

// Needs ac_ext to exist already. The three buttons go back through the reference parameters, and
// the returned strip has no parent until layOutRegister() puts it into the window's layout.
QLayout *RegisterWindow::makeTitleStrip(const QString &title, QAction *print, QAction *screen,
                                        QAction *importSheet, QAction *import, const QString &excelTip,
                                        const QString &closeTip, QPushButton *&printButton,
                                        QPushButton *&excelButton, QPushButton *&closeButton)
{
    makeTitle(title);
    printButton = actionButton(QStringLiteral("btn_print"), print, this);
    printButton->setToolTip(QStringLiteral("표 내용을 출력합니다."));
    excelButton = new QPushButton(QStringLiteral("엑셀"), this);
    excelButton->setObjectName(QStringLiteral("btn_excel"));
    excelButton->setAutoDefault(false);
    excelButton->setToolTip(excelTip);
    auto *excelMenu = new QMenu(excelButton);
    QMenu *exportMenu = excelMenu->addMenu(QStringLiteral("내보내기"));
    exportMenu->addAction(screen);
    exportMenu->addAction(importSheet);
    excelMenu->addAction(import);
    excelButton->setMenu(excelMenu);
    closeButton = actionButton(QStringLiteral("btn_ext"), ac_ext, this);
    closeButton->setToolTip(closeTip);
    auto *strip = new QHBoxLayout;
    strip->addWidget(lab_title);
    strip->addStretch(1);
    for (QPushButton *b : {printButton, excelButton, closeButton})
        strip->addWidget(b);
    return strip;
}

QGroupBox *RegisterWindow::makeSearchBox(const QStringList &modes, const std::function<void()> &find,
                                         const std::function<void()> &all)
{
    // The namespace must be written out, because inside the class the member of the same name
    // hides the free function.
    const SearchBox box = app::makeSearchBox(this, modes, find, all);
    edt_find = box.text;
    cmb_find = box.modes;
    btn_find = box.find;
    btn_all = box.all;
    return box.box;
}

grid::Grid *RegisterWindow::makeList(std::vector<grid::GridColumn> columns, const QString &objectName)
{
    auto *list = new grid::Grid(std::move(columns), {}, this);
    list->setObjectName(objectName);
    list->view()->setObjectName(objectName + QStringLiteral("TV1"));
    list->setReadOnly(true);
    connect(list, &grid::Grid::recordClicked, this, &RegisterWindow::rowChosen);
    // trigger() does nothing while ac_edt is disabled, so a double click obeys the current button
    // state. The action is looked up at the click, not here, which lets the list be built before
    // the action.
    connect(list, &grid::Grid::recordDoubleClicked, this, [this](int) { ac_edt->trigger(); });
    return list;
}

QMenu *RegisterWindow::makeListMenu(QAction *save, QAction *remove, QAction *expand, QAction *collapse,
                                    const std::function<grid::RegisterLayout &()> &layout)
{
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("pm_grid"));
    menu->addAction(save);
    menu->addAction(remove);
    menu->addSeparator();
    menu->addAction(expand);
    menu->addAction(collapse);
    menu->addSeparator();
    // These are the same action objects the buttons use, so setButtons() enables and disables the
    // menu entries too. They must be created before this call.
    for (QAction *a : {ac_new, ac_edt, ac_del, ac_cnc})
        menu->addAction(a);
    // The layout is asked for only when the entry is chosen, so building the menu does not yet
    // create it.
    connect(save, &QAction::triggered, this, [layout] { layout().save(); });
    connect(remove, &QAction::triggered, this, [layout] { layout().remove(); });
    connect(expand, &QAction::triggered, this, [this] { registerList().expandAll(); });
    connect(collapse, &QAction::triggered, this, [this] { registerList().collapseAll(); });
    return menu;
}

// Creates the buttons that setButtons() and the focus calls use, so it must run before any of the
// work states is set. The work actions must exist before it.
QVBoxLayout *RegisterWindow::makeWorkButtons(QAction *help, QPushButton *&helpButton, const QString &what)
{
    btn_new = actionButton(QStringLiteral("btn_new"), ac_new, this);
    btn_edt = actionButton(QStringLiteral("btn_edt"), ac_edt, this);
    btn_del = actionButton(QStringLiteral("btn_del"), ac_del, this);
    btn_sav = actionButton(QStringLiteral("btn_sav"), ac_sav, this);
    btn_cnc = actionButton(QStringLiteral("btn_cnc"), ac_cnc, this);
    helpButton = actionButton(QStringLiteral("btn_help"), help, this);
    btn_new->setToolTip(what + QStringLiteral(" 신규 등록."));
    btn_edt->setToolTip(QStringLiteral("선택한 %1 수정.").arg(what));
    btn_del->setToolTip(QStringLiteral("선택한 %1 삭제.").arg(what));
    btn_sav->setToolTip(QStringLiteral("등록 및 수정 사항 저장."));
    btn_cnc->setToolTip(QStringLiteral("등록 및 수정 작업 취소."));
    helpButton->setToolTip(QStringLiteral("도움말."));
    auto *side = new QVBoxLayout;
    for (QPushButton *b : {btn_new, btn_edt, btn_del, btn_sav, btn_cnc, helpButton}) {
        b->setMinimumWidth(80);
        side->addWidget(b);
    }
    side->addStretch(1);
    return side;
}

void RegisterWindow::layOutRegister(QLayout *title, QWidget *find, QWidget *list, const QList<int> &sizes,
                                    QLayout *side)
{
    auto *split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(list);
    split->addWidget(pnl_edit);
    // Only the list has a stretch factor, so extra width goes to it while the panel keeps its
    // size. `sizes` gives the list's width first, then the panel's.
    split->setStretchFactor(0, 1);
    split->setSizes(sizes);
    auto *body = new QHBoxLayout;
    body->addWidget(split, 1);
    body->addLayout(side);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(title);
    layout->addWidget(find);
    layout->addLayout(body, 1);
}

// Call once, after all six actions are created: a second call would connect them again and run
// each step twice per click.
void RegisterWindow::connectWorkActions()
{
    connect(ac_new, &QAction::triggered, this, &RegisterWindow::ac_newExecute);
    connect(ac_edt, &QAction::triggered, this, &RegisterWindow::ac_edtExecute);
    connect(ac_del, &QAction::triggered, this, &RegisterWindow::ac_delExecute);
    connect(ac_sav, &QAction::triggered, this, &RegisterWindow::ac_savExecute);
    connect(ac_cnc, &QAction::triggered, this, &RegisterWindow::ac_cncExecute);
    connect(ac_ext, &QAction::triggered, this, &QDialog::reject);
}

// ---------------------------------------------------------------- panel and buttons

void RegisterWindow::Comp_Enabled_True()
{
    pnl_edit->setEnabled(true);
}

void RegisterWindow::Comp_Enabled_False()
{
    pnl_edit->setEnabled(false);
}

// Button and action are switched together, because the action is also reached by its shortcut and
// the list menu. Cancel, help and close are left as they are.
void RegisterWindow::setButtons(bool neu, bool edt, bool sav, bool del, bool panel)
{
    for (auto [button, action, on] : {std::tuple{btn_new, ac_new, neu}, std::tuple{btn_edt, ac_edt, edt},
                                      std::tuple{btn_sav, ac_sav, sav}, std::tuple{btn_del, ac_del, del}}) {
        button->setEnabled(on);
        action->setEnabled(on);
    }
    if (panel)
        Comp_Enabled_True();
    else
        Comp_Enabled_False();
}

// The arguments stand for new, edit, save, delete and panel. Res waits with only new enabled; Ins
// takes a new record with save and the panel; Edt changes a record with all but new; Sel has a row
// chosen but the panel locked, so save is off.
void RegisterWindow::Res_Work_Btn() { setButtons(true, false, false, false, false); }
void RegisterWindow::Ins_Work_Btn() { setButtons(false, false, true, false, true); }
void RegisterWindow::Edt_Work_Btn() { setButtons(false, true, true, true, true); }
void RegisterWindow::Sel_Work_Btn() { setButtons(true, true, false, true, false); }

void RegisterWindow::ac_cncExecute()
{
    Comp_Enabled_False();
    Comp_Clear();
    Res_Work_Btn();
    // The focus comes after Res_Work_Btn(), since a disabled button would not accept it.
    btn_new->setFocus();
}

// Turns the exception of a refused right into a message and false, so callers just return. Other
// exceptions pass through.
bool RegisterWindow::gate(const QString &right)
{
    try {
        CheckPermission(dm_, right);
        return true;
    } catch (const UserError &e) {
        QMessageBox::information(this, applicationTitle(), e.message());
        return false;
    }
}

// Runs one of three methods by name. False means the name is not among them, which leaves the
// caller free to handle it.
bool RegisterWindow::callRegisterMethod(const QString &name)
{
    if (name == QLatin1String("Comp_Enabled_False"))
        Comp_Enabled_False();
    else if (name == QLatin1String("Comp_Clear"))
        Comp_Clear();
    else if (name == QLatin1String("Res_Work_Btn"))
        Res_Work_Btn();
    else
        return false;
    return true;
}

bool RegisterWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (isEnterPress(event)) {
        // Tested before the panel rule, since this box may be a child of the panel too and would
        // then only pass the focus on.
        if (enterSaves_ && watched == enterSaves_) {
            btn_sav->setFocus();
            return true;
        }
        // Only direct children of the panel move on with Enter; a widget nested deeper keeps its
        // own handling. Returning true swallows the key, so it does not also press a default
        // button.
        if (auto *w = qobject_cast<QWidget *>(watched); w && w->parentWidget() == pnl_edit) {
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------- the list and its rows

void RegisterWindow::fillListFrom(const QString &sql, const db::Params &params, const ListColumns &columnsOf,
                                  const QString &failed)
{
    std::shared_ptr<const db::RowSet> rows;
    try {
        // Everything is read before the list is touched, so a failed read leaves the old rows
        // standing.
        rows = std::make_shared<const db::RowSet>(db::readRows(dm_.FDConnection1, sql, params));
    } catch (const db::DbError &e) {
        showReadFailure(this, failed, e);
        return;
    }
    grid::Grid &list = registerList();
    list.model().fillFrom(rows, columnsOf(*rows));
    focusLastShown();
}

grid::Record RegisterWindow::listRow(const ListColumns &columnsOf, const QSqlRecord &record)
{
    // Wraps the record as a one-row set, so that a single row is built by the same column function
    // as the full list and cannot differ from it in form.
    const db::RowSet one = db::RowSet::fromRecord(record);
    return grid::recordOf(columnsOf(one), one, 0);
}

QString RegisterWindow::searchCondition(const QStringList &modeColumns) const
{
    // The box's index picks the column: index 1 of {A, B} gives " where B containing :text". With
    // nothing chosen the index is -1 and the first column is used, so modeColumns must not be
    // empty. The name :text must match searchParams().
    const QString column = modeColumns.value(cmb_find->currentIndex(), modeColumns.first());
    return QStringLiteral(" where %1 containing :text").arg(column);
}

db::Params RegisterWindow::searchParams() const
{
    return {{QStringLiteral("text"), edt_find->text()}};
}

bool RegisterWindow::loadStored(const std::function<void(const QSqlRecord &)> &load, const QString &failed)
{
    try {
        // A missing row is no failure: `load` is skipped and the result is still true. False means
        // only a database error, whether from the read or from `load`.
        if (const std::optional<QSqlRecord> rec = readStored())
            load(*rec);
    } catch (const db::DbError &e) {
        showReadFailure(this, failed, e);
        return false;
    }
    return true;
}

void RegisterWindow::fillList(std::vector<grid::Record> rows)
{
    registerList().setRows(std::move(rows));
    focusLastShown();
}

void RegisterWindow::focusLastShown()
{
    grid::Grid &list = registerList();
    // Takes the last record the filter lets through, not the last of the model, which may be
    // hidden. With none shown the focus stays where it was.
    const std::vector<int> shown = list.filteredRecords();
    if (!shown.empty())
        list.focusRecord(shown.back());
}

bool RegisterWindow::placeShownRow(const grid::Record &row, bool appended)
{
    grid::Grid &list = registerList();
    // A reference to the window's own selected line: assigning it below makes the appended record
    // the selected one.
    int &line = selectedLine();
    if (appended) {
        line = list.model().appendRecord(row);
        list.view()->setFocus();
        list.view()->clearSelection();
        list.focusRecord(line);
        return true;
    }
    // The stored line can be -1 or past the end once the list has been refilled. With 5 records
    // only 0 to 4 are replaced; otherwise the list stays unchanged and the result is false.
    if (line >= 0 && line < list.recordCount()) {
        list.model().setRecord(line, row);
        return true;
    }
    return false;
}

void RegisterWindow::proposeCode(const CodeTable &table, const QString &codeField, QLineEdit *box, bool fill,
                                 const QString &readFailed)
{
    // With no focused row (an empty list, or the filter row hiding every row) the proposal
    // starts from the last code of the table.
    grid::Grid &list = registerList();
    const int focused = list.currentRecord();
    std::optional<QString> focusedCode;
    if (focused >= 0)
        focusedCode = list.value(focused, codeField).toString();
    try {
        // The box is set only after the code has been found, so a database error leaves its text
        // alone.
        box->setText(NextFreeCode(dm_.FDConnection1, table, focusedCode, fill));
    } catch (const db::DbError &e) {
        showReadFailure(this, readFailed, e);
    }
}

std::optional<QSqlRecord> RegisterWindow::readFirst(const QString &sql, const db::Params &params)
{
    QSqlQuery q = db::exec(dm_.FDConnection1, sql, params);
    if (!q.next())
        return std::nullopt;
    // The record is a copy holding the current row's values, so it outlives the query. Further
    // rows are ignored, and database errors go to the caller.
    return q.record();
}

// An empty result means either no such row or a failed read that has already been shown. Where the
// two must be told apart, use loadStored().
std::optional<QSqlRecord> RegisterWindow::readStoredOrShow(const QString &failed)
{
    try {
        return readStored();
    } catch (const db::DbError &e) {
        showReadFailure(this, failed, e);
        return std::nullopt;
    }
}

// ---------------------------------------------------------------- after a write

void RegisterWindow::showSaved(bool appended)
{
    // The row is refreshed before the window goes back to waiting, because Res_Work_Btn() must be
    // what finally locks the panel and enables new for the focus.
    refreshShownRow(appended);
    Res_Work_Btn();
    btn_new->setFocus();
}

bool RegisterWindow::panelSaveable(const FormBinding &binding, bool insert)
{
    try {
        if (insert)
            binding.refuseUnsaveable();
        else
            (void)binding.changes();
    } catch (const UserError &e) {
        QMessageBox::warning(this, applicationTitle(), e.message());
        return false;
    }
    return true;
}

// Runs `write` in one transaction and, once it is through, shows the saved row. For an update its
// return value is not used. After a refusal other than a stale record this method leaves the panel
// alone, so the typed values can be corrected and saved again.
void RegisterWindow::saveRecord(bool insert, int &key, const std::function<int()> &write,
                                const std::function<void(const db::DbError &)> &failed)
{
    int newKey = 0;
    try {
        // The new key waits in a local variable until the transaction has succeeded, so a failed
        // insert never leaves the caller with the key of a row that was rolled back.
        db::withTransaction(dm_.FDConnection1, [&] { newKey = write(); });
    } catch (const db::StaleRecord &stale) {
        showStaleRecord(stale.deleted());
        return;
    } catch (const db::BusyError &) {
        QMessageBox::warning(this, applicationTitle(), kBusyElsewhere);
        return;
    } catch (const db::DbError &e) {
        failed(e);
        return;
    } catch (const UserError &e) {
        QMessageBox::warning(this, applicationTitle(), e.message());
        return;
    }
    // Set before showSaved(), whose refresh may need the key to find the new row.
    if (insert)
        key = newKey;
    showSaved(insert);
}

// The returned function holds `this` and must not be called after the window is gone. It shows the
// given text for whatever error arrives.
std::function<void(const db::DbError &)> RegisterWindow::warnSaveFailed(const QString &text)
{
    return [this, text](const db::DbError &) { QMessageBox::warning(this, applicationTitle(), text); };
}

void RegisterWindow::showStaleRecord(bool deleted)
{
    QMessageBox::information(this, applicationTitle(), deleted ? kRecordDeletedElsewhere : kRecordChangedElsewhere);
    if (deleted) {
        afterDelete();
        return;
    }
    // The stored values replace what was typed, in the panel and in the list.
    refreshShownRow(false);
    // The panel is locked again with edit enabled: the user sees the other change first and has to
    // choose edit anew before saving.
    Sel_Work_Btn();
}

// Drops the selected row from the list and empties the panel. The line is checked first because it
// may be -1 or outdated, and is set to -1 afterwards so that no later step takes the next row,
// which moves up into its place, for the selected one.
void RegisterWindow::afterDelete()
{
    grid::Grid &list = registerList();
    int &line = selectedLine();
    if (line >= 0 && line < list.recordCount())
        list.model().removeRecord(line);
    line = -1;
    Comp_Enabled_False();
    Comp_Clear();
    Res_Work_Btn();
    btn_new->setFocus();
}

// True only when the user agreed and the transaction went through. The list is not touched here,
// so the caller follows a true result with afterDelete(). Closing the question without an answer
// counts as no.
bool RegisterWindow::confirmDelete(const std::function<void()> &remove, const QString &failed)
{
    if (QMessageBox::question(this, applicationTitle(), QStringLiteral("정말로 삭제 하시겠습니까?"),
                              QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return false;
    try {
        db::withTransaction(dm_.FDConnection1, remove);
    } catch (const db::DbError &e) {
        // The row and the panel stay as they were.
        QMessageBox::warning(this, applicationTitle(), db::failureMessage(e, failed));
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- print and exports

void RegisterWindow::printList(const QString &right, const QString &title)
{
    if (!gate(right))
        return;
    // The printer is chosen before the preview opens. Without a main window no preview follows.
    SelectReportPrinter(dm_.setting(QStringLiteral("ki_printer")), this);
    if (Tmain_f *m = programMainWindow())
        previewGrid(*m, registerList(), title, this);
}

void RegisterWindow::exportScreen(const QString &right, const QString &fileName)
{
    if (!gate(right))
        return;
    if (Tmain_f *m = programMainWindow())
        exportGrid(*m, registerList(), SaveTarget::xlsx(fileName), this);
}

void RegisterWindow::saveImportWorkbook(const QString &fileName,
                                        const std::function<bool(const QString &path, QString *error)> &write)
{
    const QString path = runSaveDialog(SaveTarget::xlsx(fileName), this);
    // An empty path means the save dialog was cancelled, which ends the export without a message.
    if (path.isEmpty())
        return;
    QString error;
    if (!write(path, &error)) {
        QMessageBox::warning(this, applicationTitle(), QStringLiteral("파일을 저장하지 못하였습니다.\n") + error);
        return;
    }
    // Must come before the offer to open the file, which is given no path of its own.
    NoteSavedFile(path);
    OfferOpenSavedFile(this);
}

} // namespace kovantu::app
