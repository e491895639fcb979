/*
 * Shows the employees of damdang in a list, edits the chosen one in a panel beside it, and
 * inserts, changes, deletes, retires, merges, imports and exports them. A click passes the row's
 * key to a fresh read of that one record, and the record fills both the panel and the stored
 * values that later writes are compared with. The field no names the employee for editing, saving
 * and deleting; loadedNo_ and loadedInout_ name the one the retire button acts on. A refill can
 * move rows, so da_SelLine is looked up again by key afterwards. Other windows that may remove
 * employees report back through afterOtherWindow.
 */
#include "masters/employees/employee.h"

#include "access/rights.h"
#include "app/bulklist.h"
#include "app/codeproposal.h"
#include "app/dbmdl.h"
#include "app/gridactions.h"
#include "app/libmain.h"
#include "app/main.h"
#include "app/picking.h"
#include "app/settings.h"
#include "app/smallwindows.h"
#include "app/styles.h"
#include "masters/employees/employeeimport.h"
#include "masters/employees/employeemerge.h"
#include "masters/employees/employeerecord.h"
#include "platform/apptitle.h"
#include "platform/db/transaction.h"
#include "platform/errors.h"
#include "platform/grid/grid.h"
#include "platform/grid/gridlayout.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace kovantu::app {

namespace {

// Cell i of a row made by listColumns belongs to column i here, so a column that is added or moved
// must be changed in both functions. The key column comes last and carries da_no, which rowChosen
// reads back to find the employee.
std::vector<grid::GridColumn> registerColumns()
{
    auto column = [](const QString &field, const char *caption, int width) {
        return PickerDialog::listColumn(field, QString::fromUtf8(caption), width);
    };
    // The name column carries the count in two wordings: for 1234 employees the footer format
    // gives "Count = 1,234" and the group format "1,234 명".
    grid::GridColumn name = column(kEmployeeFieldName, "사원명", 110);
    name.footer = {grid::SummaryKind::Count, QStringLiteral("Count = #,##0")};
    name.group = {grid::SummaryKind::Count, QStringLiteral("#,##0 명")};
    const grid::GridColumn key = PickerDialog::keyColumn(kEmployeeFieldNo, QStringLiteral("no"));
    return {column(kEmployeeFieldCode, "코드(아이디)", 90), name,
            column(kEmployeeFieldInout, "재직 여부", 70),  column(kEmployeeFieldBelong, "로그인", 60),
            column(kEmployeeFieldType, "관리 권한", 90),   column(kEmployeeFieldTel, "전화", 110),
            column(kEmployeeFieldHand, "휴대폰", 110),     column(kEmployeeFieldEmail, "E-Mail", 170),
            key};
}

// The list's columns; the list and the single-record read name the same columns in other orders.
std::vector<grid::ReadColumn> listColumns(const db::RowSet &rows)
{
    using Rows = db::RowSet;
    // Positions are resolved by name once per result set, not once per row. The readers below
    // capture the resulting integers by value, because they are returned and run after this
    // function's locals are gone.
    auto at = [&rows](const char16_t *column) { return rows.columnIndex(column); };
    auto text = [](int c) { return grid::ReadColumn{-1, [c](const Rows &s, int r) { return QVariant(s.string(r, c)); }}; };
    const int inout = at(u"da_inout"), belong = at(u"da_belong"), type = at(u"da_type"), no = at(u"da_no");
    return {text(at(u"da_code")),
            text(at(u"da_name")),
            {-1, [inout](const Rows &s, int r) { return QVariant(employeeInoutWord(s.string(r, inout))); }},
            {-1, [inout, belong](const Rows &s, int r) {
                 // This word depends on two columns, and so does the one for da_type below.
                 // Retiring an employee or taking him back may therefore change these cells as
                 // well as the employment cell.
                 return QVariant(employeeLoginWord(s.string(r, inout), s.string(r, belong)));
             }},
            {-1, [inout, type](const Rows &s, int r) {
                 return QVariant(employeeTypeWord(s.string(r, inout), s.string(r, type)));
             }},
            text(at(u"da_tel")),
            text(at(u"da_hand")),
            text(at(u"da_email")),
            {-1, [no](const Rows &s, int r) { return QVariant(int(s.integer(r, no))); }}};
}

// The text stops inside its where clause so that fillGrid can append further conditions, each
// starting with " and ", and then the sort order. A row whose da_permission is not 'Y' stays out
// of the list in all three views; readStored does not repeat that test.
const char *kSelect = "select da_no, da_code, da_name, da_inout, da_belong, da_type, da_tel, da_hand, da_email "
                      "from damdang where da_permission = 'Y'";

} // namespace

// The actions are made first because the title strip, the list menu and the buttons are built from
// them, and the connections come last, when the controls they use exist. The list gets its first
// rows in FormShow, not here.
TEmployee_f::TEmployee_f(Tdbmdl_f &dm, const ProgramFolder &folder, QWidget *parent)
    : RegisterWindow(dm, folder, parent)
{
    setObjectName(QStringLiteral("Employee_f"));
    setWindowTitle(QStringLiteral("사원관리"));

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
    ad_EmployeeMerge = action("ad_EmployeeMerge", "사원 병합");
    ac_Prt = action("ac_Prt", "출력");
    ac_ExcelScreen = action("ac_ExcelScreen", "화면");
    ac_excelexport = action("ac_excelexport", "가져오기용");
    ac_excelimport = action("ac_excelimport", "가져오기");
    ac_SettingSave = action("ac_SettingSave", "형식 저장");
    ac_SettingOriginal = action("ac_SettingOriginal", "형식 제거");
    ac_GridExpand = action("ac_GridExpand", "그룹 펼침");
    ac_GridCollapse = action("ac_GridCollapse", "그룹 접기");

    // ---- title strip: 사원 병합 beside 출력, 엑셀 and 닫기
    QLayout *title = makeTitleStrip(
        QStringLiteral("사원 관리"), ac_Prt, ac_ExcelScreen, ac_excelexport, ac_excelimport,
        QStringLiteral("등록된 사원을 엑셀 파일로 내보내기 하거나, 엑셀에 정리된 사원 목록을 가져오기 할 수 "
                       "있습니다."),
        QStringLiteral("사원 관리 창을 닫습니다."), btn_print, btn_excel, btn_ext);
    btn_merge = actionButton(QStringLiteral("btn_merge"), ad_EmployeeMerge, this);
    btn_merge->setToolTip(QStringLiteral("중복 등록된 사원을 하나로 병합합니다."));
    // The strip comes back as a plain QLayout, which has no insertWidget, so this relies on
    // makeTitleStrip building a QHBoxLayout; the cast is not checked at run time. Index 2 puts the
    // button in front of the item that was third.
    static_cast<QHBoxLayout *>(title)->insertWidget(2, btn_merge);

    // ---- search / view / manage strip
    QGroupBox *grpFind = makeSearchBox({QStringLiteral("사원명으로"), QStringLiteral("코드로")},
                                       [this] { FindEmployees(); }, [this] { ListEmployees(); });
    auto *grpView = new QGroupBox(QStringLiteral("보기"), this);
    rdo_in = new QRadioButton(QStringLiteral("재직자"), grpView);
    rdo_in->setObjectName(QStringLiteral("rdo_in"));
    rdo_out = new QRadioButton(QStringLiteral("퇴사자"), grpView);
    rdo_out->setObjectName(QStringLiteral("rdo_out"));
    rdo_inout = new QRadioButton(QStringLiteral("모두"), grpView);
    rdo_inout->setObjectName(QStringLiteral("rdo_inout"));
    // The three buttons share one parent, so Qt keeps exactly one of them checked; fillGrid relies
    // on that when it takes "neither of the first two" to mean everybody.
    rdo_in->setChecked(true);
    auto *vl = new QHBoxLayout(grpView);
    for (QRadioButton *r : {rdo_in, rdo_out, rdo_inout}) {
        vl->addWidget(r);
        // The signal is clicked and not toggled: toggled would fire twice per switch, once for the
        // button going off and once for the one coming on, and again when FormShow checks rdo_in.
        // A click lists the whole view, without the search text.
        connect(r, &QRadioButton::clicked, this, [this] { ListEmployees(); });
    }
    auto *grpManage = new QGroupBox(QStringLiteral("관리"), this);
    btn_inout = new QPushButton(QStringLiteral("재직/퇴사"), grpManage);
    btn_inout->setObjectName(QStringLiteral("btn_inout"));
    // In a dialog, Enter typed in an edit box can press an auto-default button, and here that
    // would bring up the retire question.
    btn_inout->setAutoDefault(false);
    auto *ml = new QHBoxLayout(grpManage);
    ml->addWidget(btn_inout);
    auto *strip = new QWidget(this);
    auto *sl = new QHBoxLayout(strip);
    sl->setContentsMargins(0, 0, 0, 0);
    sl->addWidget(grpFind, 1);
    sl->addWidget(grpView);
    sl->addWidget(grpManage);
    connect(btn_inout, &QPushButton::clicked, this, &TEmployee_f::btn_inoutClick);

    // ---- list
    daGrid1 = makeList(registerColumns(), QStringLiteral("daGrid1"));
    daGrid1->setToolTip(QStringLiteral("사원 LIST."));
    const GridStyles styles;
    // The model holds the words made by listColumns, not the letters of da_inout, so the test
    // compares with the displayed word and must follow employeeInoutWord if that word changes. The
    // styles are captured by value because the local object ends with the constructor while the
    // grid goes on calling the function.
    daGrid1->model().setRowStyle([styles](const grid::GridModel &m, int row) {
        if (m.value(row, kEmployeeFieldInout).toString() == QStringLiteral("퇴사자"))
            return grid::CellStyle{{}, styles.IOStyle_O.text};
        return grid::CellStyle{};
    });
    pm_grid = makeListMenu(ac_SettingSave, ac_SettingOriginal, ac_GridExpand, ac_GridCollapse,
                           [this]() -> grid::RegisterLayout & { return listLayout(); });

    // ---- edit panel
    pnl_edit = new QWidget(this);
    pnl_edit->setObjectName(QStringLiteral("pnl_edit"));
    auto edit = [this](const char *name) {
        auto *e = new QLineEdit(pnl_edit);
        e->setObjectName(QLatin1String(name));
        // Events of the box pass through this window's eventFilter before the box itself handles
        // them.
        e->installEventFilter(this);
        return e;
    };
    edt_code = edit("edt_code");
    edt_code->setToolTip(QStringLiteral("사원 코드. 로그인 계정은 로그인 아이디입니다."));
    chb_fill = new QCheckBox(QStringLiteral("채움"), pnl_edit);
    chb_fill->setObjectName(QStringLiteral("chb_fill"));
    chb_fill->setChecked(true);
    chb_fill->setToolTip(
        QStringLiteral("체크 : 왼쪽 표에서 선택한 사원 코드의 연속된 코드들 중에 비어 있는 코드를 생성합니다."));
    edt_name = edit("edt_name");
    edt_tel = edit("edt_tel");
    edt_hand = edit("edt_hand");
    edt_email = edit("edt_email");
    enterSaves_ = edt_email;
    lab_notice = new QLabel(kEmployeeNotice, pnl_edit);
    lab_notice->setObjectName(QStringLiteral("lab_notice"));
    lab_notice->setStyleSheet(QStringLiteral("color: navy"));
    lab_notice->setWordWrap(true);
    auto text = [](QLineEdit *box, const char *column) {
        return FieldBinding::text(box, QLatin1String(column), employeeColumnWidth(QLatin1String(column)));
    };
    // Just these five columns are bound. The changes a save collects from the binding thus leave
    // out da_inout, da_belong and da_type; da_inout is switched by btn_inoutClick instead.
    binding_ = FormBinding({text(edt_code, "da_code"), text(edt_name, "da_name"), text(edt_tel, "da_tel"),
                            text(edt_hand, "da_hand"), text(edt_email, "da_email")});

    auto *form = new QGridLayout(pnl_edit);
    form->setContentsMargins(6, 6, 6, 6);
    int row = 0;
    for (auto [caption, box] : {std::pair<const char *, QLineEdit *>{"*코드(ID)", edt_code}, {"*사원명", edt_name},
                                {"전화", edt_tel}, {"휴대폰", edt_hand}, {"e-mail", edt_email}}) {
        form->addWidget(new QLabel(QString::fromUtf8(caption), pnl_edit), row, 0);
        // The code box shares its cell with the fill check box, so it goes in as a nested row; the
        // other boxes fill the cell alone.
        if (box == edt_code) {
            auto *codeRow = new QHBoxLayout;
            codeRow->addWidget(edt_code, 1);
            codeRow->addWidget(chb_fill);
            form->addLayout(codeRow, row, 1);
        } else {
            form->addWidget(box, row, 1);
        }
        ++row;
    }
    // After the five fields row is 5: the notice takes row 5 across both columns, and the
    // increment leaves 6, the empty row that gets the stretch and so keeps the fields together at
    // the top.
    form->addWidget(lab_notice, row++, 0, 1, 2);
    form->setRowStretch(row, 1);

    // ---- right-hand buttons
    QVBoxLayout *side = makeWorkButtons(ac_help, btn_help, QStringLiteral("사원"));
    layOutRegister(title, strip, daGrid1, {620, 300}, side);
    resize(1040, 560);

    // ---- behaviour; no action tests a right but 가져오기용
    connectWorkActions();
    connect(ac_help, &QAction::triggered, this, [this] { openHelpPage(folder_, QStringLiteral("Use3_1_5"), this); });
    connect(ad_EmployeeMerge, &QAction::triggered, this, &TEmployee_f::openMerge);
    connect(ac_Prt, &QAction::triggered, this, [this] {
        SelectReportPrinter(dm_.setting(QStringLiteral("ki_printer")), this);
        // Without a main window there is nothing to host the preview, and the action ends after
        // the printer choice; the screen export below makes the same test.
        if (Tmain_f *m = programMainWindow())
            previewGrid(*m, *daGrid1, QStringLiteral("사원 LIST"), this);
    });
    connect(ac_ExcelScreen, &QAction::triggered, this, [this] {
        if (Tmain_f *m = programMainWindow())
            exportGrid(*m, *daGrid1, SaveTarget::xlsx(QStringLiteral("사원 관리")), this);
    });
    connect(ac_excelexport, &QAction::triggered, this, &TEmployee_f::runImportExport);
    connect(ac_excelimport, &QAction::triggered, this, &TEmployee_f::runImport);
}

// The list menu and FormShow both come here, so saving, removing and restoring the layout work on
// the same ini file in the program folder.
grid::RegisterLayout &TEmployee_f::listLayout()
{
    return savedLayout(folder_.filePath(QStringLiteral("TableConf/Employee1.ini")));
}

grid::Grid &TEmployee_f::registerList()
{
    return *daGrid1;
}

// Hands the base class the field itself, so that both work on one index; -1 means that no row is
// chosen.
int &TEmployee_f::selectedLine()
{
    return da_SelLine;
}

// Brings the window to its starting state, and the order matters: fillGrid reads the view buttons
// and the field no, so rdo_in is checked and Comp_Clear has zeroed the key before ListEmployees
// runs. The first list thus shows the employed people with no row selected.
void TEmployee_f::FormShow()
{
    setWindowTitle(QStringLiteral("사원관리"));
    daGrid1->setContextMenu(pm_grid);
    showListFeatures(*daGrid1);
    listLayout().restoreOnShow();
    InsEdtCheck = QStringLiteral("i");
    rdo_in->setChecked(true);
    edt_find->clear();
    cmb_find->setCurrentIndex(0);
    Comp_Enabled_False();
    Comp_Clear();
    Res_Work_Btn();
    ListEmployees();
}

// ---------------------------------------------------------------- panel

void TEmployee_f::Comp_Clear()
{
    // Zeroing both keys is what disarms the window: with no at 0 editing and deleting return at
    // once, and with loadedNo_ at 0 the retire button asks for a choice first. The field code
    // keeps its last value, which matters to an edit only, and an edit needs a row chosen before
    // it.
    no = loadedNo_ = 0;
    loadedInout_.clear();
    OldCode.clear();
    OldName.clear();
    binding_.forget();
    for (QLineEdit *e : {edt_code, edt_name, edt_tel, edt_hand, edt_email})
        e->clear();
}

void TEmployee_f::loadPanel(const QSqlRecord &rec)
{
    // Panel, old code and name, key and employment state are all taken from one record, so they
    // describe the same moment. OldCode and OldName later decide whether a save asks about
    // renaming the copies; loadedInout_ is the value the retire button expects to find still
    // stored.
    binding_.load(rec);
    OldCode = db::asText(rec.value(QStringLiteral("da_code")));
    OldName = db::asText(rec.value(QStringLiteral("da_name")));
    loadedNo_ = db::asInt(rec.value(QStringLiteral("da_no")));
    loadedInout_ = db::asText(rec.value(QStringLiteral("da_inout")));
}

// ---------------------------------------------------------------- the list

void TEmployee_f::ListEmployees()
{
    fillGrid(QString(), {});
}

void TEmployee_f::FindEmployees()
{
    // containing with a bound text: ', % and _ are matched as typed.
    const QString column = cmb_find->currentIndex() == 1 ? QStringLiteral("da_code") : QStringLiteral("da_name");
    // The column is one of two fixed names and can be spliced into the statement, while the typed
    // text travels as a parameter. With the code mode chosen the condition reads " and da_code
    // containing :text".
    fillGrid(QStringLiteral(" and %1 containing :text").arg(column), searchParams());
}

void TEmployee_f::fillGrid(const QString &condition, const db::Params &params)
{
    // Joins the select, the view, the condition and the order, in that sequence. A name search
    // among retired people gives "... where da_permission = 'Y' and da_inout = 'O' and da_name
    // containing :text" and then the order. For rdo_inout the view stays empty, so both groups are
    // listed.
    QString view;
    if (rdo_in->isChecked())
        view = QStringLiteral(" and da_inout = 'I'");
    else if (rdo_out->isChecked())
        view = QStringLiteral(" and da_inout = 'O'");
    fillListFrom(QString::fromLatin1(kSelect) + view + condition + employeeListOrder(Settings(dm_.InfoData1)), params,
                 listColumns, kEmployeeListReadFailed);
    // The panel's employee keeps his row, wherever the new list put it.
    da_SelLine = no > 0 ? daGrid1->model().findRecord(kEmployeeFieldNo, no) : -1;
}

std::optional<QSqlRecord> TEmployee_f::readStored()
{
    // Finds the employee by key alone, whatever the view or search, so one who has dropped out of
    // the list is still read. An empty result means that the row is gone, which afterOtherWindow
    // depends on. The statement has to name each column that listColumns looks up, since
    // refreshShownRow sends this record through it.
    return readFirst(QStringLiteral("select da_no, da_code, da_name, da_tel, da_hand, da_email, da_inout, da_belong, "
                                    "da_type from damdang where da_no = :no"),
                     {{QStringLiteral("no"), no}});
}

void TEmployee_f::rowChosen(int record)
{
    if (record < 0)
        return;
    // The key must be set before loadStored, because readStored queries by it. The panel is filled
    // from the database and not from the grid's cells, so it shows changes made since the list was
    // read. The buttons switch to the selected state only after a successful load.
    da_SelLine = record;
    no = daGrid1->value(record, kEmployeeFieldNo).toInt();
    code = daGrid1->value(record, kEmployeeFieldCode).toString();
    if (!loadStored([this](const QSqlRecord &rec) { loadPanel(rec); }, kEmployeeReadFailed))
        return;
    Sel_Work_Btn();
}

void TEmployee_f::refreshShownRow(bool appended)
{
    // One read serves both the panel and the list row, so the two cannot disagree.
    const std::optional<QSqlRecord> rec = readStoredOrShow(kEmployeeReadFailed);
    if (!rec)
        return;
    loadPanel(*rec);
    const grid::Record row = listRow(listColumns, *rec);
    // Cell 0 is the code, the first entry of listColumns. The field has to follow a saved change:
    // after renaming A1 to A2, the next save sees A2 as unchanged and skips the duplicate check,
    // which would otherwise be asked about the employee's own code.
    code = row[0].toString();
    placeShownRow(row, appended);
}

// ---------------------------------------------------------------- new, edit

void TEmployee_f::ac_newExecute()
{
    // Comp_Clear empties the code box, so it must run before proposeCode writes the new code
    // there. It leaves da_SelLine alone, so the row selected in the list stays known. The focus
    // goes to the name because the code is already proposed.
    InsEdtCheck = QStringLiteral("i");
    Comp_Clear();
    Ins_Work_Btn();
    proposeCode(kEmployeeCodes, kEmployeeFieldCode, edt_code, chb_fill->isChecked(), kEmployeeCodesReadFailed);
    edt_name->setFocus();
}

void TEmployee_f::ac_edtExecute()
{
    if (no <= 0)
        return;
    // The letter decides what ac_savExecute does: "i" inserts, "e" updates the row named by no.
    // The panel needs no read here; the click that set no has filled it.
    InsEdtCheck = QStringLiteral("e");
    Edt_Work_Btn();
    edt_name->setFocus();
}

// ---------------------------------------------------------------- save

void TEmployee_f::ac_savExecute()
{
    // All checks come before any write: required boxes, mode, the binding, the questions to the
    // database and finally the question to the user. Each refusal returns with the panel still
    // open for correction, except for an unknown mode.
    if (edt_code->text().isEmpty() || edt_name->text().isEmpty()) {
        QMessageBox::information(this, applicationTitle(), kEmployeeRequired);
        edt_name->setFocus();
        return;
    }
    // A mode letter other than "i" or "e" writes nothing and puts the window back to its resting
    // state.
    const bool insert = InsEdtCheck == QLatin1String("i");
    if (!insert && InsEdtCheck != QLatin1String("e")) {
        Comp_Enabled_False();
        Res_Work_Btn();
        return;
    }
    if (!panelSaveable(binding_, insert))
        return;
    db::Database &db = dm_.FDConnection1;
    // Code and name as they will be stored: the checks and the rename compare those.
    const QString newCode = binding_.value(QStringLiteral("da_code")).toString();
    const QString newName = binding_.value(QStringLiteral("da_name")).toString();
    try {
        // Asked only when an edit changes the code, and da_belong is read from the database at
        // that moment, not taken from the list. The refusal restores the code box and leaves the
        // other typed fields as they are, so a second save can go through.
        if (!insert && newCode != code && employeeBelong(db, no) == QLatin1String("H")) {
            // A login ID is what its user signs in with.
            QMessageBox::information(this, applicationTitle(), kEmployeeLoginCodeFixed);
            edt_code->setText(code);
            return;
        }
        // An edit that keeps its code skips the lookup, which would find the employee himself.
        // Changing just the phone number of E07 therefore asks nothing, while a new employee with
        // the code E07 is checked.
        if ((insert || newCode != code) && isEmployeeCodeTaken(db, newCode)) {
            QMessageBox::information(this, applicationTitle(), kEmployeeDuplicateCode);
            edt_code->setFocus();
            return;
        }
    } catch (const db::DbError &e) {
        showFailure(this, QMessageBox::Warning, kEmployeeSaveFailed, e.text());
        return;
    }
    // Asked before the transaction: no write waits on the user.
    const bool rewriteCopies =
        !insert && (newCode != OldCode || newName != OldName)
        && QMessageBox::question(this, applicationTitle(), kEmployeeRenameQuestion, QMessageBox::Yes | QMessageBox::No)
               == QMessageBox::Yes;
    // Fetched only for an insert, and before saveRecord starts; an edit passes an empty text that
    // its branch does not use.
    const QString initialPassword = insert ? installedInitialPassword(folder_) : QString();

    saveRecord(
        insert, no,
        [&] {
            // The texts are positional: code, name, telephone, mobile, e-mail. An insert returns
            // the number from insertEmployee, an edit returns 0 because no already names its row.
            if (insert)
                return insertEmployee(db,
                                      {edt_code->text(), edt_name->text(), edt_tel->text(), edt_hand->text(),
                                       edt_email->text()},
                                      initialPassword);
            updateEmployeeChanges(db, no, binding_.changes());
            // Answering No to the question still saves the new code or name in the employee's own
            // row; just the copies keep the old one. The rewrite follows the update in the same
            // callback, so an error in either ends up in the handler below.
            if (rewriteCopies) {
                GaugeScope gauge(3, this);
                rewriteEmployeeCopies(db, no, newCode, newName, [&gauge] { gauge.step(); });
            }
            return 0;
        },
        [this](const db::DbError &e) {
            // Another computer stored the code between the check and the insert.
            if (isDuplicateEmployeeCode(e)) {
                QMessageBox::information(this, applicationTitle(), kEmployeeDuplicateCode);
                edt_code->setFocus();
                return;
            }
            showFailure(this, QMessageBox::Warning, kEmployeeSaveFailed, e.text());
        });
}

// ---------------------------------------------------------------- delete

void TEmployee_f::ac_delExecute()
{
    if (no <= 0)
        return;
    db::Database &db = dm_.FDConnection1;
    bool hasDeals = false;
    try {
        // Both questions are put to the database before anything is shown for confirmation: the
        // last administrator is refused outright, and the answer about deals chooses between the
        // two ways of deleting below.
        if (isLastAdministrator(db, no)) {
            QMessageBox::information(this, applicationTitle(), kLastAdminNoDelete);
            return;
        }
        hasDeals = employeeHasDeals(db, no);
    } catch (const db::DbError &e) {
        showReadFailure(this, kEmployeeReadFailed, e);
        return;
    }
    if (!hasDeals) {
        try {
            // Reached only for an employee without deals. The panel and list are tidied up only if
            // confirmDelete reports that the deletion was carried out.
            if (confirmDelete([&] { deleteEmployee(db, no); }, kEmployeeDeleteFailed))
                afterDelete();
        } catch (const UserError &e) {
            // Another computer took the other administrators out since the check above.
            QMessageBox::information(this, applicationTitle(), e.message());
        }
        return;
    }
    TEmployeeDeleteMSG_f dialog(dm_, folder_, no, this);
    // Signals are connected before exec, which returns only when the dialog is closed; the
    // handlers run while it is still open.
    connect(&dialog, &TEmployeeDeleteMSG_f::employeeDeleted, this, [this] { afterDelete(); });
    connect(&dialog, &TEmployeeDeleteMSG_f::mergeClosed, this, &TEmployee_f::afterOtherWindow);
    dialog.exec();
}

// ---------------------------------------------------------------- 재직/퇴사

void TEmployee_f::btn_inoutClick()
{
    // Works on loadedNo_ and loadedInout_, the record as last loaded, so the question asked and
    // the state expected in the database belong to the same employee.
    if (loadedNo_ <= 0) {
        QMessageBox::information(this, applicationTitle(), kEmployeeNoneChosen);
        return;
    }
    db::Database &db = dm_.FDConnection1;
    QString question, next;
    // The administrator test is made only on the way out, since taking someone back cannot reduce
    // the number of administrators. A state other than "I" or "O" ends without a question.
    if (loadedInout_ == QLatin1String("I")) {
        try {
            if (isLastAdministrator(db, loadedNo_)) {
                QMessageBox::information(this, applicationTitle(), kLastAdminNoRetire);
                return;
            }
        } catch (const db::DbError &e) {
            showFailure(this, QMessageBox::Warning, kEmployeeInoutFailed, e.text());
            return;
        }
        question = QStringLiteral("퇴사 처리 하시겠습니까?");
        next = QStringLiteral("O");
    } else if (loadedInout_ == QLatin1String("O")) {
        question = QStringLiteral("퇴사자 입니다.\n재직자로 복귀 시키겠습니까?");
        next = QStringLiteral("I");
    } else {
        return;
    }
    if (QMessageBox::question(this, applicationTitle(), question, QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;
    try {
        // Only while it still holds what the window read: another computer's change stays.
        db::withTransaction(db, [&] { setEmployeeInout(db, loadedNo_, loadedInout_, next); });
        // Set only once the transaction has succeeded. A second click then sees "O" and offers the
        // return; with the old "I" it would ask to retire him again and expect a state that is no
        // longer stored.
        loadedInout_ = next;
    } catch (const db::StaleRecord &stale) {
        QMessageBox::information(this, applicationTitle(),
                                 stale.deleted() ? kRecordDeletedElsewhere : kRecordChangedElsewhere);
        return;
    } catch (const UserError &e) {
        QMessageBox::information(this, applicationTitle(), e.message());
        return;
    } catch (const db::DbError &e) {
        showFailure(this, QMessageBox::Warning, kEmployeeInoutFailed, e.text());
        return;
    }
    // In the view of employed people a person just retired leaves the list, but the panel keeps
    // him, so the same button can still take him back.
    ListEmployees();
}

// ---------------------------------------------------------------- merge, exports, import

void TEmployee_f::openMerge()
{
    TEmployeeMerge_f merge(dm_, folder_, this);
    connect(&merge, &TEmployeeMerge_f::closing, this, &TEmployee_f::afterOtherWindow);
    merge.exec();
}

void TEmployee_f::afterOtherWindow()
{
    // The list is refilled in any case; the panel is cleared only if the employee's row no longer
    // exists. Someone merely retired elsewhere may be missing from the list and is still found by
    // readStored, so his panel stays.
    ListEmployees();
    bool gone = false;
    if (no > 0) {
        try {
            gone = !readStored();
        } catch (const db::DbError &) {
            gone = false; // the panel stays; a save tells what became of the row
        }
    }
    if (gone)
        afterDelete();
}

void TEmployee_f::runImportExport()
{
    // The right is tested before any row is collected, so a refusal costs nothing.
    if (!gate(QStringLiteral("da_customer_p")))
        return;
    std::vector<QStringList> rows;
    {
        // The gauge is sized by the rows that pass the grid's filter, and the inner block takes it
        // down before the workbook is saved.
        GaugeScope gauge(int(daGrid1->filteredRecords().size()), this);
        rows = employeeImportRows(*daGrid1, [&gauge] { gauge.step(); });
    }
    saveImportWorkbook(QStringLiteral("사원 관리"), [&rows](const QString &path, QString *error) {
        return writeEmployeeImportWorkbook(path, rows, error);
    });
}

void TEmployee_f::runImport()
{
    {
        // The block ends the import window before the list is read again. The refresh runs
        // whatever the window did, because its result is not looked at.
        TEmployeeImport_f window(dm_, folder_, this);
        window.exec();
    }
    afterOtherWindow();
}

} // namespace kovantu::app
