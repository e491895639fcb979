/*
 * Lists the rows of table acount in a grid and lets one title at a time be entered, changed or
 * deleted in an edit panel. Choosing a row sets no, code and ac_SelLine and loads the stored
 * record into binding_; edit, save and delete then work from that state, and InsEdtCheck tells a
 * save whether it inserts ("i") or updates ("e"). After a save, refreshShownRow reads the row
 * again, so the list shows what was stored and not what was typed. The filtered rows can also
 * leave as a workbook in the import layout, and the import window is opened through a function
 * installed from outside.
 */
#include "books/accounttitle.h"

#include "app/amountbox.h"
#include "app/codeproposal.h"
#include "app/dbmdl.h"
#include "app/libmain.h"
#include "app/settings.h"
#include "app/smallwindows.h"
#include "books/titlerecord.h"
#include "platform/apptitle.h"
#include "platform/db/transaction.h"
#include "platform/errors.h"
#include "platform/grid/grid.h"
#include "platform/grid/gridlayout.h"
#include "platform/xlsx/workbook.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSplitter>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace kovantu::app {

// The static lives inside the function, so it is built on the first call and can be used whatever
// order other files' statics start in. The returned reference serves both for assigning the opener
// and for testing it. Assign it before the register window is constructed, because the constructor
// reads it once to switch the import action on or off.
std::function<void(QWidget *parent)> &accountTitleImportWindow()
{
    static std::function<void(QWidget *)> open;
    return open;
}

bool writeAccountTitleImportWorkbook(const QString &path, const std::vector<AccountTitleExportRow> &rows,
                                     QString *error)
{
    xlsx::WorkbookWriter book(path);
    book.addSheet(QStringLiteral("Sheet1"));
    book.writeText(0, 0, QStringLiteral("코드"));
    book.writeText(0, 1, QStringLiteral("항목"));
    book.writeText(0, 2, QStringLiteral("기초금액"));
    // Row 0 holds the headings, so record r goes to sheet row r + 1: the third record, r = 2,
    // lands at row index 3.
    for (int r = 0; r < int(rows.size()); ++r) {
        // Text cells: Excel keeps "0012" as the code it is.
        if (!rows[r].code.isEmpty())
            book.writeText(r + 1, 0, rows[r].code);
        // An empty code or name leaves its cell unwritten, while the amount is written for each
        // row, 0 included.
        if (!rows[r].name.isEmpty())
            book.writeText(r + 1, 1, rows[r].name);
        book.writeNumber(r + 1, 2, rows[r].won);
    }
    // The calls above report nothing, so a failure reaches the caller only through the result of
    // close.
    return book.close(error);
}

namespace {

// These names are the keys by which rowChosen and importRows fetch a record's values, so a column
// must keep the same constant here and in titleColumns.
const QString F_NO = QStringLiteral("acGrid1TV1no");
const QString F_CODE = QStringLiteral("acGrid1TV1code");
const QString F_NAME = QStringLiteral("acGrid1TV1gwamok");
const QString F_WON = QStringLiteral("acGrid1TV1WON");

const QString kTitle = QStringLiteral("입출금 항목 관리");
const QString kCaption = QStringLiteral("금전출납 항목 관리");

// The columns stand in the same order as the values from listColumns: key, code, name, amount.
// Moving one means moving it in kSelect and listColumns as well.
std::vector<grid::GridColumn> titleColumns()
{
    grid::GridColumn key;
    key.field = F_NO;
    key.caption = QStringLiteral("순서");
    key.width = 50;
    key.visible = false;
    // The key is kept from view and from column customising, yet its value stays in the record;
    // rowChosen needs it to find the ac_no of the chosen row.
    key.hiddenKey = true;
    key.customizable = false;
    grid::GridColumn code;
    code.field = F_CODE;
    code.caption = QStringLiteral("코드");
    code.width = 60;
    grid::GridColumn name;
    name.field = F_NAME;
    name.caption = QStringLiteral("항목");
    name.width = 120;
    name.footer = {grid::SummaryKind::Count, QStringLiteral("Count=#,##0")};
    name.group = {grid::SummaryKind::Count, QStringLiteral("#,##0 개")};
    grid::GridColumn won;
    won.field = F_WON;
    won.caption = QStringLiteral("기초금액");
    won.kind = grid::ColumnKind::Number;
    won.numberFormat = text::NumberFormat::format_0;
    won.width = 100;
    won.footer = {grid::SummaryKind::Sum, QStringLiteral("#,##0")};
    won.group = won.footer;
    return {key, code, name, won};
}

// There is no where clause here, so whatever is appended has to bring its own, with a leading
// space, as readStored does.
const char *kSelect = "select ac_no, ac_code, ac_gwamok, ac_won from acount";

// The list's columns, by kSelect's column order.
std::vector<grid::ReadColumn> listColumns(const db::RowSet &)
{
    using Rows = db::RowSet;
    return {{-1, [](const Rows &s, int r) { return QVariant(int(s.integer(r, 0))); }},
            {-1, [](const Rows &s, int r) { return QVariant(s.string(r, 1)); }},
            {-1, [](const Rows &s, int r) { return QVariant(s.string(r, 2)); }},
            {-1, [](const Rows &s, int r) { return QVariant(s.real(r, 3)); }}};
}

} // namespace

TAccountTitle_f::TAccountTitle_f(Tdbmdl_f &dm, const ProgramFolder &folder, QWidget *parent)
    : RegisterWindow(dm, folder, parent)
{
    setObjectName(QStringLiteral("AccountTitle_f"));
    setWindowTitle(kCaption);

    // Lets an action without a shortcut leave the key list out, as the print and layout actions
    // do.
    auto action = [this](const char *name, const char *text, QList<QKeySequence> keys = {}) {
        return makeAction(name, text, keys);
    };
    ac_new = action("ac_new", "등록", {QKeySequence(Qt::Key_F2)});
    ac_edt = action("ac_edt", "수정", {QKeySequence(Qt::Key_F8)});
    ac_del = action("ac_del", "삭제", {QKeySequence(Qt::Key_F9)});
    ac_sav = action("ac_sav", "저장", {QKeySequence(Qt::Key_F3)});
    ac_cnc = action("ac_cnc", "취소", {QKeySequence(Qt::Key_F4)});
    ac_ext = action("ac_ext", "닫기", {QKeySequence(Qt::Key_Escape)});
    ac_help = action("ac_help", "Help", {QKeySequence(Qt::Key_F1)});
    ac_print = action("ac_print", "출력");
    ac_excelscreen = action("ac_excelscreen", "화면");
    ac_excelexport = action("ac_excelexport", "가져오기용");
    ac_excelimport = action("ac_excelimport", "가져오기");
    ac_SettingSave = action("ac_SettingSave", "형식 저장");
    ac_SettingOriginal = action("ac_SettingOriginal", "형식 제거");

    // ---- title strip
    QLayout *title = makeTitleStrip(
        kTitle, ac_print, ac_excelscreen, ac_excelexport, ac_excelimport,
        QStringLiteral("등록된 금전 출납 항목을 엑셀 파일로 내보내기 하거나, 엑셀에 정리된 금전 출납 "
                       "항목 목록을 가져오기 할 수 있습니다."),
        QStringLiteral("금전 출납 항목 관리 창을 닫습니다."), btn_print, btn_excel, btn_ext);

    // ---- search strip
    QGroupBox *grpFind = makeSearchBox({QStringLiteral("항목으로"), QStringLiteral("코드로")},
                                       [this] { FindTitles(); }, [this] { ListTitles(); });

    // ---- list and its pop-up menu (layout only)
    acGrid1 = makeList(titleColumns(), QStringLiteral("acGrid1"));
    acGrid1->setToolTip(QStringLiteral("금전 출납 항목 LIST."));
    // The menu is only filled here; FormShow attaches it to the grid.
    pm_grid = new QMenu(this);
    pm_grid->setObjectName(QStringLiteral("pm_grid"));
    pm_grid->addAction(ac_SettingSave);
    pm_grid->addAction(ac_SettingOriginal);
    connect(ac_SettingSave, &QAction::triggered, this, [this] { listLayout().save(); });
    connect(ac_SettingOriginal, &QAction::triggered, this, [this] { listLayout().remove(); });

    // ---- edit panel
    pnl_edit = new QWidget(this);
    pnl_edit->setObjectName(QStringLiteral("pnl_edit"));
    edt_code = new QLineEdit(pnl_edit);
    edt_code->setObjectName(QStringLiteral("edt_code"));
    edt_code->setToolTip(QStringLiteral("자동 생성 됨. F1을 눌러 도움말을 꼭 보세요."));
    edt_code->installEventFilter(this);
    chb_fill = new QCheckBox(QStringLiteral("채움"), pnl_edit);
    chb_fill->setObjectName(QStringLiteral("chb_fill"));
    chb_fill->setChecked(true); // on whenever the window opens, never stored
    chb_fill->setToolTip(QStringLiteral(
        "체크 : 왼쪽 표에서 선택한 금전 출납 항목 코드의 연속된 코드들 중에 비어 있는 코드를 생성합니다."));
    edt_gwamok = new QLineEdit(pnl_edit);
    edt_gwamok->setObjectName(QStringLiteral("edt_gwamok"));
    edt_gwamok->setToolTip(QStringLiteral("금전 출납 항목."));
    edt_gwamok->installEventFilter(this);
    auto *won = new AmountBox(pnl_edit);
    won->setObjectName(QStringLiteral("ced_won"));
    won->setAlignment(Qt::AlignRight);
    won->setToolTip(QStringLiteral("수입 또는 지출 입력 시 표기될 금전 출납 항목 금액. 실제 수입 지출 입력 시 실제 "
                                   "금액으로 변경 가능합니다."));
    won->installEventFilter(this);
    ced_won = won;
    // Ties each input to its database column, the text columns with their widths. A save depends
    // on this: value() gives the code in the form that will be stored, and changes() gives what an
    // update writes.
    binding_ = FormBinding({
        FieldBinding::text(edt_code, QStringLiteral("ac_code"), accountTitleColumnWidth(QStringLiteral("ac_code"))),
        FieldBinding::text(edt_gwamok, QStringLiteral("ac_gwamok"),
                           accountTitleColumnWidth(QStringLiteral("ac_gwamok"))),
        FieldBinding::number(ced_won, QStringLiteral("ac_won")),
    });
    auto *form = new QGridLayout(pnl_edit);
    form->setContentsMargins(6, 6, 6, 6);
    form->addWidget(new QLabel(QStringLiteral("* 코드"), pnl_edit), 0, 0);
    auto *codeRow = new QHBoxLayout;
    codeRow->addWidget(edt_code, 1);
    codeRow->addWidget(chb_fill);
    form->addLayout(codeRow, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("* 항목"), pnl_edit), 1, 0);
    form->addWidget(edt_gwamok, 1, 1);
    form->addWidget(new QLabel(QStringLiteral("기초금액"), pnl_edit), 2, 0);
    form->addWidget(ced_won, 2, 1);
    form->setRowStretch(3, 1);

    // ---- right-hand buttons
    QVBoxLayout *side = makeWorkButtons(ac_help, btn_help, QStringLiteral("금전 출납 항목"));
    layOutRegister(title, grpFind, acGrid1, {380, 280}, side);
    resize(780, 520);

    // ---- behaviour
    connectWorkActions();
    connect(ac_help, &QAction::triggered, this, [this] { openHelpPage(folder_, QStringLiteral("Use3_1_6"), this); });
    connect(ac_print, &QAction::triggered, this,
            [this] { printList(QStringLiteral("da_accounttitle_p"), QStringLiteral("금전출납 항목 LIST")); });
    connect(ac_excelscreen, &QAction::triggered, this,
            [this] { exportScreen(QStringLiteral("da_accounttitle_p"), kTitle); });
    connect(ac_excelexport, &QAction::triggered, this, &TAccountTitle_f::runImportExport);
    connect(ac_excelimport, &QAction::triggered, this, [this] {
        // The opener is tested before it is called because calling an empty std::function throws
        // std::bad_function_call.
        if (!gate(QStringLiteral("da_accounttitle_i")) || !accountTitleImportWindow())
            return;
        accountTitleImportWindow()(this);
        // Runs once the opener has returned, whatever the import did, and drops a search condition
        // so that newly imported titles can appear.
        ListTitles();
    });
    // Until the import window is installed its entry stays off.
    ac_excelimport->setEnabled(bool(accountTitleImportWindow()));
}

// Dereferences acGrid1 without a test, so nothing may come through here until the constructor has
// assigned the result of makeList.
grid::Grid &TAccountTitle_f::registerList()
{
    return *acGrid1;
}

// Returned by reference so that the caller can move the selection as well as read it; rowChosen
// writes the same field.
int &TAccountTitle_f::selectedLine()
{
    return ac_SelLine;
}

QString TAccountTitle_f::layoutPath() const
{
    return folder_.filePath(QStringLiteral("TableConf/AccountTitle.ini"));
}

// Saving, removing and restoring the layout all pass through here, which keeps them on the one
// path from layoutPath.
grid::RegisterLayout &TAccountTitle_f::listLayout()
{
    return savedLayout(layoutPath());
}

void TAccountTitle_f::FormShow()
{
    setWindowTitle(kCaption);
    acGrid1->setContextMenu(pm_grid);
    acGrid1->setIndicatorVisible(true);
    acGrid1->setFooterVisible(true);
    acGrid1->setGroupByBoxVisible(false);
    acGrid1->setColumnMoving(true);
    acGrid1->setSortingEnabled(true);
    // Comes after the grid options above, so whatever the saved layout restores is applied over
    // them.
    listLayout().restoreOnShow();
    InsEdtCheck = QStringLiteral("i");
    edt_find->clear();
    cmb_find->setCurrentIndex(0);
    edt_find->setFocus();
    // The panel starts locked and empty, and no title counts as selected until rowChosen has run.
    Comp_Enabled_False();
    Comp_Clear();
    Res_Work_Btn();
    ListTitles();
}

// ---------------------------------------------------------------- panel and list

void TAccountTitle_f::Comp_Clear()
{
    // Zero means that no stored title is selected, and ac_delExecute stops on it. The field code
    // keeps its old value, which does not matter to an insert: its duplicate check runs without
    // comparing against code.
    no = 0;
    binding_.forget();
    edt_code->clear();
    edt_gwamok->clear();
    ced_won->setValue(0);
}

void TAccountTitle_f::ListTitles()
{
    fillGrid(QString(), {});
}

void TAccountTitle_f::FindTitles()
{
    // The columns follow the order of the choices given to makeSearchBox, title first and code
    // second. Reordering one list without the other would search the wrong column.
    fillGrid(searchCondition({QStringLiteral("ac_gwamok"), QStringLiteral("ac_code")}), searchParams());
}

void TAccountTitle_f::fillGrid(const QString &condition, const db::Params &params)
{
    // The settings are consulted on each fill, so the sort order is worked out anew whenever the
    // list is read.
    fillListFrom(QString::fromLatin1(kSelect) + condition + accountTitleListOrder(Settings(dm_.InfoData1)), params,
                 listColumns, kAccountTitleListReadFailed);
}

std::optional<QSqlRecord> TAccountTitle_f::readStored()
{
    // Which record is read depends on no alone, so no must be set first. The select list is the
    // same as the list's, which lets refreshShownRow turn this record into a grid row with
    // listColumns.
    return readFirst(QString::fromLatin1(kSelect) + QStringLiteral(" where ac_no = :no"),
                     {{QStringLiteral("no"), no}});
}

void TAccountTitle_f::rowChosen(int record)
{
    // A negative record leaves the selection, the panel and the buttons as they were.
    if (record < 0)
        return;
    ac_SelLine = record;
    // Set before loadStored because readStored looks the title up by no.
    no = acGrid1->value(record, F_NO).toInt();
    code = acGrid1->value(record, F_CODE).toString();
    // The panel is filled from the database and not from the grid, whose values may be older. Only
    // a successful read goes on to lock the panel and switch the buttons.
    if (!loadStored([this](const QSqlRecord &rec) { binding_.load(rec); }, kAccountTitleReadFailed))
        return;
    Comp_Enabled_False();
    Sel_Work_Btn();
}

std::vector<AccountTitleExportRow> TAccountTitle_f::importRows(const std::function<void()> &step) const
{
    std::vector<AccountTitleExportRow> rows;
    // Takes the values the grid holds, without a new database read, so the export matches the list
    // on screen.
    for (int r : acGrid1->filteredRecords()) {
        rows.push_back({acGrid1->value(r, F_CODE).toString(), acGrid1->value(r, F_NAME).toString(),
                        acGrid1->value(r, F_WON).toDouble()});
        if (step)
            step();
    }
    return rows;
}

// ---------------------------------------------------------------- new, edit

bool TAccountTitle_f::refuseBuiltIn(const QString &message)
{
    // A true result means the message has been shown and the caller must stop. The test uses no,
    // so it concerns the selected title and not the code typed in the panel.
    if (!isBuiltInAccountTitle(no))
        return false;
    QMessageBox::information(this, applicationTitle(), message);
    return true;
}

void TAccountTitle_f::ac_newExecute()
{
    if (!gate(QStringLiteral("da_accounttitle_i")))
        return;
    InsEdtCheck = QStringLiteral("i");
    // Has to precede proposeCode: it empties edt_code and would wipe out the proposal.
    Comp_Clear();
    Ins_Work_Btn();
    proposeCode(kAccountTitleCodes, F_CODE, edt_code, chb_fill->isChecked(), kAccountTitleCodesReadFailed);
    edt_gwamok->setFocus();
}

void TAccountTitle_f::ac_edtExecute()
{
    if (refuseBuiltIn(kAccountTitleEditBuiltIn))
        return;
    if (!gate(QStringLiteral("da_accounttitle_e")))
        return;
    // The panel is not cleared or reloaded, so editing starts from the record that rowChosen or
    // the last save loaded.
    InsEdtCheck = QStringLiteral("e");
    Edt_Work_Btn();
    edt_gwamok->setFocus();
}

// ---------------------------------------------------------------- save and delete

void TAccountTitle_f::ac_savExecute()
{
    // Code and title are required; the amount is not tested and may stay 0.
    if (edt_code->text().isEmpty() || edt_gwamok->text().isEmpty()) {
        QMessageBox::information(this, applicationTitle(), kRegisterRequired);
        return;
    }
    const bool insert = InsEdtCheck == QLatin1String("i");
    // With any other mode there is nothing to save, so the buttons are reset and nothing is
    // written.
    if (!insert && InsEdtCheck != QLatin1String("e")) {
        Res_Work_Btn();
        btn_new->setFocus();
        return;
    }
    // The right asked for depends on the mode, so a user may be allowed to change titles without
    // being allowed to add them.
    if (!gate(insert ? QStringLiteral("da_accounttitle_i") : QStringLiteral("da_accounttitle_e")))
        return;
    if (!panelSaveable(binding_, insert))
        return;
    db::Database &db = dm_.FDConnection1;
    // The code as it will be stored: the check compares that, not the typed text.
    const QString newCode = binding_.value(QStringLiteral("ac_code")).toString();
    try {
        // An edit that keeps its code skips the look-up, which would otherwise find the title's
        // own row and refuse it. With code "0012", saving "0012" goes straight on, while "0013" is
        // looked up first. An insert is checked each time.
        if ((insert || newCode != code) && isAccountTitleCodeTaken(db, newCode)) {
            QMessageBox::information(this, applicationTitle(), kRegisterDuplicateCode);
            edt_code->setFocus();
            return;
        }
    } catch (const db::DbError &) {
        // Without an answer from the look-up a duplicate can't be ruled out, so the save ends
        // here.
        QMessageBox::warning(this, applicationTitle(), kAccountTitleSaveFailed);
        return;
    }

    saveRecord(
        insert, no,
        [&] {
            // An insert hands back the result of insertAccountTitle. An update creates no row and
            // returns 0; it finds its title by no and passes only what changes() reports.
            if (insert)
                return insertAccountTitle(db, edt_code->text(), edt_gwamok->text(), ced_won->value());
            updateAccountTitle(db, no, binding_.changes());
            return 0;
        },
        warnSaveFailed(kAccountTitleSaveFailed));
}

void TAccountTitle_f::refreshShownRow(bool appended)
{
    const std::optional<QSqlRecord> rec = readStoredOrShow(kAccountTitleReadFailed);
    if (!rec)
        return;
    // Loading the stored record makes it the state from which the next changes() is worked out.
    binding_.load(*rec);
    const grid::Record row = listRow(listColumns, *rec);
    // Index 1 is the code in listColumns. It must follow a save: after "0012" became "0013", a
    // second save would otherwise compare "0013" with the old "0012", look it up and find the
    // title's own row.
    code = row[1].toString();
    placeShownRow(row, appended);
}

void TAccountTitle_f::ac_delExecute()
{
    if (refuseBuiltIn(kAccountTitleDeleteBuiltIn))
        return;
    // Deleting asks for the same right as editing.
    if (!gate(QStringLiteral("da_accounttitle_e")))
        return;
    // Nothing is selected, as after Comp_Clear.
    if (no <= 0)
        return;
    db::Database &db = dm_.FDConnection1;
    try {
        // Looked up before the confirmation, so the user isn't asked to confirm deleting a title
        // that is already known to be in use.
        if (isAccountTitleInUse(db, no)) {
            QMessageBox::information(this, applicationTitle(), kAccountTitleInUse);
            return;
        }
    } catch (const db::DbError &e) {
        showReadFailure(this, kAccountTitleReadFailed, e);
        return;
    }
    // Carries the refusal out of the lambda, because deleteAccountTitle reports a title in use by
    // returning false and not by throwing.
    bool inUse = false;
    const bool deleted = confirmDelete(
        [&] {
            inUse = !deleteAccountTitle(db, no);
        },
        kAccountTitleDeleteFailed);
    // Tested before deleted: the lambda ends normally even when the title was refused, so deleted
    // alone does not prove that the row is gone.
    if (inUse) {
        // A money row written by another computer after the look-up.
        QMessageBox::information(this, applicationTitle(), kAccountTitleInUse);
        return;
    }
    if (deleted)
        afterDelete();
}

// ---------------------------------------------------------------- exports

void TAccountTitle_f::runImportExport()
{
    if (!gate(QStringLiteral("da_accounttitle_p")))
        return;
    std::vector<AccountTitleExportRow> rows;
    {
        // The gauge gets one step per filtered record, the same records importRows walks. The
        // inner block ends it before the workbook is saved, while rows lives on outside.
        GaugeScope gauge(int(acGrid1->filteredRecords().size()), this);
        rows = importRows([&gauge] { gauge.step(); });
    }
    saveImportWorkbook(kTitle, [&rows](const QString &path, QString *error) {
        return writeAccountTitleImportWorkbook(path, rows, error);
    });
}

} // namespace kovantu::app
