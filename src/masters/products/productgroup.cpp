/*
 * Keeps the product groups of table pr_bunryu: free functions hold the SQL rules, and a register
 * window on top of them lists, searches, edits, deletes, prints and exports the groups. Choosing a
 * list row puts its key in no and its code in code, and loads the stored row into the edit panel
 * through binding_. The new and edit actions set InsEdtCheck to "i" or "e", and saving reads that
 * mark to decide between insert and update. After a write the stored row is read again, so panel,
 * list and code show what the database holds. The actions that write, print or export first ask
 * gate or hand their right's name to a base-class helper.
 */
#include "masters/products/productgroup.h"

#include "app/bulklist.h"
#include "app/codeproposal.h"
#include "app/dbmdl.h"
#include "app/gridactions.h"
#include "app/libmain.h"
#include "app/main.h"
#include "app/settings.h"
#include "app/smallwindows.h"
#include "masters/products/producthooks.h"
#include "masters/products/productrecord.h"
#include "platform/db/transaction.h"
#include "platform/errors.h"
#include "platform/grid/grid.h"
#include "platform/xlsx/workbook.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSplitter>
#include <QSqlQuery>
#include <QTreeView>
#include <QVBoxLayout>

namespace kovantu::app {

// ---------------------------------------------------------------- the group rules

namespace {

// Cuts only text to its column; a value of another type passes unchanged, since toString would
// turn it into text.
QVariant cutGroupValue(const QString &column, const QVariant &value)
{
    return value.typeId() == QMetaType::QString ? QVariant(cutProductText(column, value.toString())) : value;
}

} // namespace

// The code is cut the same way as on insert, so the query compares with the form that would be
// stored. The group being edited counts as well, so a caller must skip the check when its code has
// not changed.
bool isProductGroupCodeTaken(db::Database &db, const QString &code)
{
    QSqlQuery q = db::exec(db, QStringLiteral("select pb_no from pr_bunryu where pb_code = :code"),
                           {{QStringLiteral("code"), cutProductText(QStringLiteral("pb_code"), code)}});
    return q.next();
}

// Recognises the unique constraint on pb_code by its name, looked for in both the error's text and
// its what() string, in either letter case. If the constraint is renamed in the database, a
// duplicate is reported as a general save failure.
bool isDuplicateProductGroupCode(const db::DbError &error)
{
    return error.text().contains(QLatin1String("UQ_PR_BUNRYU_PB_CODE"), Qt::CaseInsensitive)
           || QString::fromUtf8(error.what()).contains(QLatin1String("UQ_PR_BUNRYU_PB_CODE"), Qt::CaseInsensitive);
}

// The result is the new group's pb_no, which the save action passes on as the key of the inserted
// record.
int insertProductGroup(db::Database &db, const QString &code, const QString &name)
{
    return db::insertReturningKey(db, QStringLiteral("insert into pr_bunryu (pb_code, pb_name) values (:code, :name)"),
                                  QStringLiteral("pb_no"),
                                  {{QStringLiteral("code"), cutProductText(QStringLiteral("pb_code"), code)},
                                   {QStringLiteral("name"), cutProductText(QStringLiteral("pb_name"), name)}});
}

// The list of changes is taken by value, so the filtering and cutting here leave the caller's copy
// alone.
bool updateProductGroup(db::Database &db, int no, std::vector<db::ColumnChange> changes)
{
    // Only code and name may be written; a change to another column, the key included, is dropped
    // silently. A new editable column has to be let through here.
    std::erase_if(changes, [](const db::ColumnChange &c) {
        return c.column.compare(QLatin1String("pb_code"), Qt::CaseInsensitive) != 0
               && c.column.compare(QLatin1String("pb_name"), Qt::CaseInsensitive) != 0;
    });
    for (db::ColumnChange &c : changes)
        c.wanted = cutGroupValue(c.column, c.wanted);
    return db::updateChangedColumns(db, QStringLiteral("pr_bunryu"), QStringLiteral("pb_no"), no, changes);
}

// The products of the group are kept: they are moved to group 0 first, then the group row goes, so
// no product is left pointing at a deleted key. The result is the count from the product update,
// not the number of groups deleted.
int deleteProductGroup(db::Database &db, int no)
{
    const int products = db::execWrite(db, QStringLiteral("update product set pr_pb_no = 0 where pr_pb_no = :no"),
                                       {{QStringLiteral("no"), no}});
    db::execWrite(db, QStringLiteral("delete from pr_bunryu where pb_no = :no"), {{QStringLiteral("no"), no}});
    return products;
}

// The text starts with a blank because it is appended straight to a select. With ListOrder::Other
// it is empty, and the database decides the row order.
QString productGroupListOrder(const Settings &settings)
{
    switch (settings.listOrder()) {
    case ListOrder::ByCode:
        return QStringLiteral(" order by pb_code");
    case ListOrder::ByName:
        return QStringLiteral(" order by pb_name");
    case ListOrder::Other:
        break;
    }
    return {};
}

bool writeProductGroupImportWorkbook(const QString &path, const std::vector<std::pair<QString, QString>> &rows,
                                     QString *error)
{
    xlsx::WorkbookWriter book(path);
    book.addSheet(QStringLiteral("Sheet1"));
    book.writeText(0, 0, QStringLiteral("코드"));
    book.writeText(0, 1, QStringLiteral("분류명"));
    // Sheet row 0 holds the headings, so rows[0] goes to sheet row 1 and rows[4] to row 5. An
    // empty text writes no cell but keeps its row, so code and name stay side by side.
    for (int r = 0; r < int(rows.size()); ++r) {
        // String cells: Excel keeps "0012" as the text it is.
        if (!rows[r].first.isEmpty())
            book.writeText(r + 1, 0, rows[r].first);
        if (!rows[r].second.isEmpty())
            book.writeText(r + 1, 1, rows[r].second);
    }
    return book.close(error);
}

// ---------------------------------------------------------------- the register

namespace {

// These field names tie the column definitions to the value look-ups in rowChosen and importRows,
// so both must use the same constants.
const QString F_NO = QStringLiteral("pbGrid1TV1NO");
const QString F_CODE = QStringLiteral("pbGrid1TV1CODE");
const QString F_NAME = QStringLiteral("pbGrid1TV1NAME");

// The order key, code, name is the one kSelect and listColumns use too; change all three together.
// The key column is not shown, but rowChosen reads it to learn which group was picked.
std::vector<grid::GridColumn> groupColumns()
{
    grid::GridColumn key;
    key.field = F_NO;
    key.caption = QStringLiteral("no");
    key.visible = false;
    key.hiddenKey = true;
    key.customizable = false;
    grid::GridColumn code;
    code.field = F_CODE;
    code.caption = QStringLiteral("코드");
    code.width = 100;
    grid::GridColumn name;
    name.field = F_NAME;
    name.caption = QStringLiteral("분류명");
    name.width = 200;
    name.footer = {grid::SummaryKind::Count, QStringLiteral("Count=#,##0")};
    name.group = name.footer;
    return {key, code, name};
}

// Ends without a condition or an order so that fillGrid and readStored can append their own.
// Columns are read by position, so a new one belongs at the end.
const char *kSelect = "select pb_no, pb_code, pb_name from pr_bunryu";

// The list's columns, by kSelect's column order.
std::vector<grid::ReadColumn> listColumns(const db::RowSet &)
{
    using Rows = db::RowSet;
    return {{-1, [](const Rows &s, int r) { return QVariant(int(s.integer(r, 0))); }},
            {-1, [](const Rows &s, int r) { return QVariant(s.string(r, 1)); }},
            {-1, [](const Rows &s, int r) { return QVariant(s.string(r, 2)); }}};
}

} // namespace

// The actions are made before the strips and buttons because the title strip and the side buttons
// are handed them as arguments. Signals are connected last, when the widgets their handlers use
// exist.
TProductGroup_f::TProductGroup_f(Tdbmdl_f &dm, const ProgramFolder &folder, QWidget *parent)
    : RegisterWindow(dm, folder, parent)
{
    setObjectName(QStringLiteral("ProductGroup_f"));
    setWindowTitle(QStringLiteral("품목 분류 관리"));

    auto action = [this](const char *name, const char *text, QList<QKeySequence> keys = {}) {
        return makeAction(name, text, keys);
    };
    ac_new = action("ac_new", "등록", {QKeySequence(Qt::Key_F2)});
    ac_edt = action("ac_edt", "수정", {QKeySequence(Qt::Key_F8)});
    ac_del = action("ac_del", "삭제", {QKeySequence(Qt::Key_F9)});
    ac_sav = action("ac_sav", "저장", {QKeySequence(Qt::Key_F3)});
    ac_cnc = action("ac_cnc", "취소", {QKeySequence(Qt::Key_F4)});
    ac_ext = action("ac_ext", "닫기", {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::ALT | Qt::Key_X)});
    ac_help = action("ac_help", "Help", {QKeySequence(Qt::Key_F1)});
    // The group register has no help page of its own: a button that could only do nothing is off.
    ac_help->setEnabled(false);
    ac_print = action("ac_print", "출력");
    ac_excelscreen = action("ac_excelscreen", "화면");
    ac_excelexport = action("ac_excelexport", "가져오기용");
    ac_excelimport = action("ac_excelimport", "가져오기");

    // ---- title strip
    QLayout *title = makeTitleStrip(
        QStringLiteral("품목 분류 관리"), ac_print, ac_excelscreen, ac_excelexport, ac_excelimport,
        QStringLiteral("등록된 품목 분류를 엑셀 파일로 내보내기 하거나, 엑셀에 정리된 품목 분류 목록을 "
                       "가져오기 할 수 있습니다."),
        QStringLiteral("품목 분류 관리 창을 닫습니다."), btn_print, btn_excel, btn_ext);

    // ---- search strip
    QGroupBox *grpFind = makeSearchBox({QStringLiteral("분류명으로"), QStringLiteral("코드로")},
                                       [this] { FindGroups(); }, [this] { ListGroups(); });

    // ---- list
    pbGrid1 = makeList(groupColumns(), QStringLiteral("pbGrid1"));
    pbGrid1->setToolTip(QStringLiteral("품목 분류 LIST."));

    // ---- edit panel
    pnl_edit = new QWidget(this);
    pnl_edit->setObjectName(QStringLiteral("pnl_edit"));
    edt_code = new QLineEdit(pnl_edit);
    edt_code->setObjectName(QStringLiteral("edt_code"));
    edt_code->setToolTip(QStringLiteral("자동 생성 됨. F1을 눌러 도움말을 꼭 보세요."));
    edt_code->installEventFilter(this);
    chb_fill = new QCheckBox(QStringLiteral("채움"), pnl_edit);
    chb_fill->setObjectName(QStringLiteral("chb_fill"));
    // Ticked from the start; ac_newExecute reads the box each time and passes its state to
    // proposeCode.
    chb_fill->setChecked(true);
    chb_fill->setToolTip(QStringLiteral(
        "체크 : 왼쪽 표에서 선택한 품목 분류 코드의 연속된 코드들 중에 비어 있는 코드를 생성합니다."));
    edt_name = new QLineEdit(pnl_edit);
    edt_name->setObjectName(QStringLiteral("edt_name"));
    edt_name->installEventFilter(this);
    enterSaves_ = edt_name;
    // Loading, change detection and the code compared on saving all go through this binding. A
    // further field needs an entry here, a column in kSelect and a place in updateProductGroup's
    // filter.
    binding_ = FormBinding({
        FieldBinding::text(edt_code, QStringLiteral("pb_code"), productColumnWidth(QStringLiteral("pb_code"))),
        FieldBinding::text(edt_name, QStringLiteral("pb_name"), productColumnWidth(QStringLiteral("pb_name"))),
    });
    auto *form = new QGridLayout(pnl_edit);
    form->setContentsMargins(6, 6, 6, 6);
    form->addWidget(new QLabel(QStringLiteral("*코드"), pnl_edit), 0, 0);
    auto *codeRow = new QHBoxLayout;
    codeRow->addWidget(edt_code, 1);
    codeRow->addWidget(chb_fill);
    form->addLayout(codeRow, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("*분류명"), pnl_edit), 1, 0);
    form->addWidget(edt_name, 1, 1);
    form->setRowStretch(2, 1);

    // ---- right-hand buttons
    QVBoxLayout *side = makeWorkButtons(ac_help, btn_help, QStringLiteral("품목 분류"));
    layOutRegister(title, grpFind, pbGrid1, {380, 260}, side);
    resize(760, 520);

    // ---- behaviour
    connectWorkActions();
    connect(ac_print, &QAction::triggered, this, &TProductGroup_f::runPrint);
    connect(ac_excelscreen, &QAction::triggered, this, &TProductGroup_f::runScreenExport);
    connect(ac_excelexport, &QAction::triggered, this, &TProductGroup_f::runImportExport);
    connect(ac_excelimport, &QAction::triggered, this, [this] {
        if (!gate(QStringLiteral("da_product_i")))
            return;
        // The hook is looked up at each click and may be empty, so it is tested before the call.
        // The list is read again afterwards to show the imported groups.
        if (productWindowHooks().groupImport) {
            productWindowHooks().groupImport(this);
            ListGroups();
        }
    });
    // The import window is a later part of the program; until then its entry stays off.
    ac_excelimport->setEnabled(bool(productWindowHooks().groupImport));
}

grid::Grid &TProductGroup_f::registerList()
{
    return *pbGrid1;
}

// Returned as a reference, so the caller can change pb_SelLine as well as read it.
int &TProductGroup_f::selectedLine()
{
    return pb_SelLine;
}

// Each showing starts afresh: insert mode, an empty panel, the first search kind and the full
// list, whatever the window held before.
void TProductGroup_f::FormShow()
{
    setWindowTitle(QStringLiteral("품목 분류 관리"));
    showListFeatures(*pbGrid1);
    InsEdtCheck = QStringLiteral("i");
    edt_find->clear();
    cmb_find->setCurrentIndex(0);
    Comp_Clear();
    Res_Work_Btn();
    ListGroups();
}

// ---------------------------------------------------------------- panel and buttons

void TProductGroup_f::Comp_Clear()
{
    // 0 means that no group is loaded, and ac_delExecute does nothing on it. The member code keeps
    // its old value here, which does no harm because saving compares it only for an edit.
    no = 0;
    binding_.forget();
    edt_code->clear();
    edt_name->clear();
}

// ---------------------------------------------------------------- the list

void TProductGroup_f::ListGroups()
{
    fillGrid(QString(), {});
}

void TProductGroup_f::FindGroups()
{
    // The columns stand in the same order as the search box's entries, name and then code; keep
    // the two lists in step.
    fillGrid(searchCondition({QStringLiteral("pb_name"), QStringLiteral("pb_code")}), searchParams());
}

void TProductGroup_f::fillGrid(const QString &condition, const db::Params &params)
{
    // The parts must come in this order to form one statement: select, condition, order. Settings
    // is built anew on each call rather than kept in the window.
    fillListFrom(QString::fromLatin1(kSelect) + condition + productGroupListOrder(Settings(dm_.InfoData1)), params,
                 listColumns, kProductGroupListReadFailed);
}

// Selects by the member no, so no must name the wanted group before this is called.
std::optional<QSqlRecord> TProductGroup_f::readStored()
{
    return readFirst(QString::fromLatin1(kSelect) + QStringLiteral(" where pb_no = :no"),
                     {{QStringLiteral("no"), no}});
}

void TProductGroup_f::rowChosen(int record)
{
    if (record < 0)
        return;
    // A negative record is no row and leaves the panel as it is. The key is set before loadStored
    // because readStored selects by it, and code is kept so that saving can tell whether the user
    // changed it.
    pb_SelLine = record;
    no = pbGrid1->value(record, F_NO).toInt();
    code = pbGrid1->value(record, F_CODE).toString();
    if (!loadStored([this](const QSqlRecord &rec) { binding_.load(rec); }, kProductGroupReadFailed))
        return;
    Sel_Work_Btn();
}

// Takes only the rows that pass the list's current filter, so the exported file matches what the
// user has narrowed the list to. The step function runs once per row and may be empty.
std::vector<std::pair<QString, QString>> TProductGroup_f::importRows(const std::function<void()> &step) const
{
    std::vector<std::pair<QString, QString>> rows;
    for (int r : pbGrid1->filteredRecords()) {
        rows.emplace_back(pbGrid1->value(r, F_CODE).toString(), pbGrid1->value(r, F_NAME).toString());
        if (step)
            step();
    }
    return rows;
}

// ---------------------------------------------------------------- new, edit, cancel

void TProductGroup_f::ac_newExecute()
{
    if (!gate(QStringLiteral("da_product_i")))
        return;
    InsEdtCheck = QStringLiteral("i");
    // Clearing comes before the proposal because it empties edt_code, which proposeCode then
    // fills. The focus goes to the name, the field still left to type.
    Comp_Clear();
    Ins_Work_Btn();
    proposeCode(kProductGroupCodes, F_CODE, edt_code, chb_fill->isChecked(), kProductGroupCodesReadFailed);
    edt_name->setFocus();
}

// The panel is not cleared: the group loaded by rowChosen stays in it, and binding_ later yields
// only what was changed.
void TProductGroup_f::ac_edtExecute()
{
    if (!gate(QStringLiteral("da_product_e")))
        return;
    InsEdtCheck = QStringLiteral("e");
    Edt_Work_Btn();
    edt_name->setFocus();
}

// ---------------------------------------------------------------- save and delete

void TProductGroup_f::ac_savExecute()
{
    if (edt_code->text().isEmpty() || edt_name->text().isEmpty()) {
        QMessageBox::information(this, applicationTitle(), kProductGroupRequired);
        edt_name->setFocus();
        return;
    }
    const bool insert = InsEdtCheck == QLatin1String("i");
    // With neither mode set there is nothing to save, so the buttons go back to their resting
    // state and no write happens.
    if (!insert && InsEdtCheck != QLatin1String("e")) {
        Res_Work_Btn();
        btn_new->setFocus();
        return;
    }
    // The right is asked again at saving and follows the mode: da_product_i for an insert,
    // da_product_e for an edit.
    if (!gate(insert ? QStringLiteral("da_product_i") : QStringLiteral("da_product_e")))
        return;
    if (!panelSaveable(binding_, insert))
        return;
    db::Database &db = dm_.FDConnection1;
    // Used twice: for a duplicate found by the query beforehand and for one refused by the
    // database during the write.
    auto refuseDuplicate = [this] {
        QMessageBox::information(this, applicationTitle(), kProductGroupDuplicateCode);
        edt_code->setFocus();
    };
    // The code as it will be stored: the check compares that, not the typed text.
    const QString newCode = binding_.value(QStringLiteral("pb_code")).toString();
    try {
        // An insert is checked in every case, an edit only when the code differs. Editing "0012"
        // and changing just the name skips the query, which would find the group itself; changing
        // it to "0013" runs it.
        if ((insert || newCode != code) && isProductGroupCodeTaken(db, newCode)) {
            refuseDuplicate();
            return;
        }
    } catch (const db::DbError &) {
        // If the check itself fails, the save stops here, since it is unknown whether the code is
        // free.
        QMessageBox::warning(this, applicationTitle(), kProductGroupSaveFailed);
        return;
    }

    saveRecord(
        insert, no,
        [&] {
            // An insert returns the new key; an edit returns 0, as its key is already in no. The
            // insert takes the field texts and cuts them itself, while the edit sends only the
            // binding's changes.
            if (insert)
                return insertProductGroup(db, edt_code->text(), edt_name->text());
            updateProductGroup(db, no, binding_.changes());
            return 0;
        },
        [this, &refuseDuplicate](const db::DbError &e) {
            // Another connection can store the same code between the check above and this write.
            // The unique constraint then refuses the row, and the user gets the duplicate message
            // instead of the general one.
            if (isDuplicateProductGroupCode(e))
                refuseDuplicate();
            else
                QMessageBox::warning(this, applicationTitle(), kProductGroupSaveFailed);
        });
}

// Reads the group back from the database because texts may have been cut on the way in. If no row
// comes back, panel and list are left as they are.
void TProductGroup_f::refreshShownRow(bool appended)
{
    const std::optional<QSqlRecord> rec = readStoredOrShow(kProductGroupReadFailed);
    if (!rec)
        return;
    binding_.load(*rec);
    const grid::Record row = listRow(listColumns, *rec);
    // Index 1 is pb_code. Without this line, after a change from "0012" to "0013" the next edit
    // would still compare with "0012", find the group's own "0013" and refuse it as a duplicate.
    code = row[1].toString();
    placeShownRow(row, appended);
}

// Deleting uses the same right as editing, da_product_e. The panel and list are updated only when
// confirmDelete reports success.
void TProductGroup_f::ac_delExecute()
{
    if (!gate(QStringLiteral("da_product_e")))
        return;
    if (no <= 0)
        return;
    db::Database &db = dm_.FDConnection1;
    if (confirmDelete([&] { deleteProductGroup(db, no); }, kProductGroupDeleteFailed))
        afterDelete();
}

// ---------------------------------------------------------------- print and exports

void TProductGroup_f::runPrint()
{
    printList(QStringLiteral("da_product_p"), QStringLiteral("품목 분류 LIST"));
}

void TProductGroup_f::runScreenExport()
{
    exportScreen(QStringLiteral("da_product_p"), QStringLiteral("품목 분류 관리"));
}

void TProductGroup_f::runImportExport()
{
    if (!gate(QStringLiteral("da_product_p")))
        return;
    std::vector<std::pair<QString, QString>> rows;
    {
        // The gauge is sized by the same filtered rows that importRows walks, so 40 rows give 40
        // steps. The inner block ends its life before saveImportWorkbook starts.
        GaugeScope gauge(int(pbGrid1->filteredRecords().size()), this);
        rows = importRows([&gauge] { gauge.step(); });
    }
    // The rows are captured by reference, so the writer has to run before this method returns.
    saveImportWorkbook(QStringLiteral("품목 분류 관리"), [&rows](const QString &path, QString *error) {
        return writeProductGroupImportWorkbook(path, rows, error);
    });
}

} // namespace kovantu::app
