/*
 * Runs the register window for money books: a searchable list on one side and an edit panel on the
 * other. Choosing a row sets the key, reads that book again from the database and loads the panel
 * through the form binding, which later tells what the user changed. New and edit only set the
 * mode; the save reads it to choose between insertBook and updateBookChanges, and may also rewrite
 * the copies in the money rows. Shared steps such as transactions, buttons and list filling are
 * left to RegisterWindow, which reaches this window through its overrides.
 */
#include "books/books.h"

#include "app/amountbox.h"
#include "app/bulklist.h"
#include "app/codeproposal.h"
#include "app/dbmdl.h"
#include "app/libmain.h"
#include "app/main.h"
#include "app/settings.h"
#include "app/smallwindows.h"
#include "books/bookrecord.h"
#include "books/booksdelete.h"
#include "books/booksexport.h"
#include "platform/db/transaction.h"
#include "platform/errors.h"
#include "platform/grid/grid.h"
#include "platform/grid/gridlayout.h"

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

namespace {

// The order of the returned columns must agree with listColumns, which delivers its values by
// position. A column inserted in only one of the two shifts the values after it under wrong
// headings.
std::vector<grid::GridColumn> bookColumns()
{
    auto column = [](const QString &field, const char *caption, int width) {
        grid::GridColumn c;
        c.field = field;
        c.caption = QString::fromUtf8(caption);
        c.width = width;
        return c;
    };
    // Hidden columns carry values for the code, not for the user, so they are also kept out of
    // column customizing.
    auto hidden = [&](const QString &field, const char *caption) {
        grid::GridColumn c = column(field, caption, 50);
        c.visible = false;
        c.hiddenKey = true;
        c.customizable = false;
        return c;
    };
    grid::GridColumn name = column(kBooksFieldName, "장부명", 160);
    // The same summary serves the list footer and the group rows, so a grouped list shows a count
    // per group in the same format.
    name.footer = {grid::SummaryKind::Count, QStringLiteral("Count=#,##0")};
    name.group = name.footer;
    grid::GridColumn balance = column(kBooksFieldBalance, "현잔액", 80);
    balance.kind = grid::ColumnKind::Number;
    balance.numberFormat = text::NumberFormat::format_0;
    balance.footer = {grid::SummaryKind::Sum, QStringLiteral("#,##0")};
    balance.group = balance.footer;
    balance.negativeSummaryRed = true;
    // The opening balance is hidden but still a number column, like the balance shown beside it.
    grid::GridColumn opening = hidden(kBooksFieldOpening, "기초잔액");
    opening.kind = grid::ColumnKind::Number;
    return {hidden(kBooksFieldNo, "순번"), column(kBooksFieldCode, "코드", 55), name,
            column(kBooksFieldType, "장부구분", 80), balance, column(kBooksFieldMemo, "메모", 400), opening};
}

// The statement ends without a where so that callers can append a condition, an order or both. The
// list and the single-row read share it, which lets refreshShownRow use listColumns for one
// record.
const char *kSelect = "select bo_no, bo_code, bo_name, bo_type, bo_bgbalance, bo_prbalance, bo_memo from books";

// The list's columns, by kSelect's column order.
std::vector<grid::ReadColumn> listColumns(const db::RowSet &)
{
    // These are positions in kSelect, not in the grid. The two differ: Opening is read from
    // position 4 and shown in grid column 6, Balance is read from position 5 and shown in grid
    // column 4.
    enum { No, Code, Name, Type, Opening, Balance, Memo };
    using Rows = db::RowSet;
    auto text = [](int c) { return grid::ReadColumn{-1, [c](const Rows &s, int r) { return QVariant(s.string(r, c)); }}; };
    auto amount = [](int c) { return grid::ReadColumn{-1, [c](const Rows &s, int r) { return QVariant(s.real(r, c)); }}; };
    // The entries stand in the order of bookColumns. The type is turned into its caption here, and
    // a stored code outside the six shows as an empty cell.
    return {{-1, [](const Rows &s, int r) { return QVariant(int(s.integer(r, No))); }},
            text(Code),
            text(Name),
            {-1, [](const Rows &s, int r) { return QVariant(bookTypeCaption(s.string(r, Type))); }},
            amount(Balance),
            text(Memo),
            amount(Opening)};
}

} // namespace

// The order of construction matters: the actions must exist before the strips and menus that take
// them, and the edit controls before the binding that points at them. The list is filled later, by
// FormShow.
TBooks_f::TBooks_f(Tdbmdl_f &dm, const ProgramFolder &folder, QWidget *parent)
    : RegisterWindow(dm, folder, parent)
{
    setObjectName(QStringLiteral("Books_f"));
    setWindowTitle(QStringLiteral("장부 관리"));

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
    ac_excelimport = action("ac_excelimport", "가져오기 ");
    ac_SettingSave = action("ac_SettingSave", "형식 저장");
    ac_SettingOriginal = action("ac_SettingOriginal", "형식 제거");
    ac_GridExpand = action("ac_GridExpand", "그룹 펼침");
    ac_GridCollapse = action("ac_GridCollapse", "그룹 접기");

    // ---- title strip
    QLayout *title = makeTitleStrip(
        QStringLiteral("장부 관리"), ac_print, ac_excelscreen, ac_excelexport, ac_excelimport,
        QStringLiteral("등록된 장부를 엑셀 파일로 내보내기 하거나, 엑셀에 정리된 장부 목록을 가져오기 할 "
                       "수 있습니다."),
        QStringLiteral("장부 관리 창을 닫습니다."), btn_print, btn_excel, btn_ext);

    // ---- search strip
    QGroupBox *grpFind = makeSearchBox({QStringLiteral("장부명으로"), QStringLiteral("코드로")},
                                       [this] { FindBooks(); }, [this] { ListBooks(); });

    // ---- list
    boGrid1 = makeList(bookColumns(), QStringLiteral("boGrid1"));
    boGrid1->setToolTip(QStringLiteral("장부 LIST."));
    const int balanceCol = boGrid1->columnIndex(kBooksFieldBalance);
    // The column index is looked up once and captured by value, because the style function
    // outlives this constructor. Other columns get the default style; a balance below 0 is red,
    // and 0 itself stays black.
    boGrid1->model().setCellStyle([balanceCol](const grid::GridModel &m, int row, int column) {
        if (column != balanceCol)
            return grid::CellStyle{};
        return grid::CellStyle{{}, m.value(row, column).toDouble() < 0 ? QColor(Qt::red) : QColor(Qt::black)};
    });
    // The reference return type has to be written out: a deduced one would drop the reference and
    // return a copy of the layout.
    pm_grid = makeListMenu(ac_SettingSave, ac_SettingOriginal, ac_GridExpand, ac_GridCollapse,
                           [this]() -> grid::RegisterLayout & { return listLayout(); });

    // ---- edit panel
    pnl_edit = new QWidget(this);
    pnl_edit->setObjectName(QStringLiteral("pnl_edit"));
    // The event filter lets this window see the field's events before the field handles them.
    auto edit = [this](const char *name, const char *hint) {
        auto *e = new QLineEdit(pnl_edit);
        e->setObjectName(QLatin1String(name));
        e->setToolTip(QString::fromUtf8(hint));
        e->installEventFilter(this);
        return e;
    };
    edt_code = edit("edt_code", "자동 생성 됨. F1을 눌러 도움말을 꼭 보세요.");
    // The state of this box is handed to proposeCode when a new book is started; changing it later
    // does not alter a code already proposed.
    chb_fill = new QCheckBox(QStringLiteral("채움"), pnl_edit);
    chb_fill->setObjectName(QStringLiteral("chb_fill"));
    chb_fill->setChecked(true);
    chb_fill->setToolTip(QStringLiteral(
        "체크 : 왼쪽 표에서 선택한 장부 코드의 연속된 코드들 중에 비어 있는 코드를 생성합니다."));
    edt_name = edit("edt_name", "당사가 부르는 장부의 이름.(예: 현금출납장, 000계좌...)");
    ced_bgbalance = new AmountBox(pnl_edit);
    ced_bgbalance->setObjectName(QStringLiteral("ced_bgbalance"));
    ced_bgbalance->setAlignment(Qt::AlignRight);
    ced_bgbalance->setToolTip(QStringLiteral("시작 잔액. 수입, 지출을 입력하면 여기에 등록한 잔액부터 계산됩니다."));
    ced_bgbalance->installEventFilter(this);
    // Only the six captions: a typed text would leave the save without a type code.
    cmb_type = new QComboBox(pnl_edit);
    cmb_type->setObjectName(QStringLiteral("cmb_type"));
    cmb_type->setEditable(false);
    // The items must keep the order of kBookTypeCodes, which the binding below receives as the
    // codes of this box: the third item, 카드매출, belongs to "3".
    cmb_type->addItems(kBookTypeCaptions);
    cmb_type->setToolTip(QStringLiteral("해당 장부의 장부 구분. 장부 구분별 보고서가 제공됩니다."));
    cmb_type->installEventFilter(this);
    edt_memo = edit("edt_memo", "메모");
    enterSaves_ = edt_memo;
    lab_notice = new QLabel(kBooksNotice, pnl_edit);
    lab_notice->setObjectName(QStringLiteral("lab_notice"));
    lab_notice->setStyleSheet(QStringLiteral("color: navy"));
    lab_notice->setWordWrap(true);
    // The binding ties each control to its column and serves loading, the values for the save and
    // the list of changes. Its widths come from bookColumnWidth, so the panel and the write use
    // the same limits. The present balance is not bound, as it is not the user's to edit.
    binding_ = FormBinding({
        FieldBinding::text(edt_code, QStringLiteral("bo_code"), bookColumnWidth(QStringLiteral("bo_code"))),
        FieldBinding::text(edt_name, QStringLiteral("bo_name"), bookColumnWidth(QStringLiteral("bo_name"))),
        FieldBinding::choice(cmb_type, QStringLiteral("bo_type"), kBookTypeCodes),
        FieldBinding::number(ced_bgbalance, QStringLiteral("bo_bgbalance")),
        FieldBinding::text(edt_memo, QStringLiteral("bo_memo"), bookColumnWidth(QStringLiteral("bo_memo"))),
    });

    auto *form = new QGridLayout(pnl_edit);
    form->setContentsMargins(6, 6, 6, 6);
    auto label = [this](const char *text) { return new QLabel(QString::fromUtf8(text), pnl_edit); };
    form->addWidget(label("*코드"), 0, 0);
    auto *codeRow = new QHBoxLayout;
    codeRow->addWidget(edt_code, 1);
    codeRow->addWidget(chb_fill);
    form->addLayout(codeRow, 0, 1);
    form->addWidget(label("*장부명"), 1, 0);
    form->addWidget(edt_name, 1, 1);
    form->addWidget(label("기초잔액"), 2, 0);
    form->addWidget(ced_bgbalance, 2, 1);
    form->addWidget(lab_notice, 3, 1);
    form->addWidget(label("장부구분"), 4, 0);
    form->addWidget(cmb_type, 4, 1);
    form->addWidget(label("메모"), 5, 0);
    form->addWidget(edt_memo, 5, 1);
    // The empty row below the memo takes the spare height and keeps the fields together at the
    // top.
    form->setRowStretch(6, 1);

    // ---- right-hand buttons
    QVBoxLayout *side = makeWorkButtons(ac_help, btn_help, QStringLiteral("장부"));
    layOutRegister(title, grpFind, boGrid1, {560, 300}, side);
    resize(980, 560);

    // ---- behaviour
    connectWorkActions();
    connect(ac_help, &QAction::triggered, this, [this] { openHelpPage(folder_, QStringLiteral("Use3_1_4"), this); });
    // Printing, the screen export and the import layout share the right da_books_p.
    connect(ac_print, &QAction::triggered, this,
            [this] { printList(QStringLiteral("da_books_p"), QStringLiteral("장부 LIST")); });
    connect(ac_excelscreen, &QAction::triggered, this,
            [this] { exportScreen(QStringLiteral("da_books_p"), QStringLiteral("장부 관리")); });
    connect(ac_excelexport, &QAction::triggered, this, &TBooks_f::runImportExport);
    // Importing asks for the same right as adding a book by hand. The list is read again as soon
    // as the hook returns, so the hook must not return before its import is finished. Whether the
    // entry is enabled is decided once, below, so the hook has to be set before this window is
    // built.
    connect(ac_excelimport, &QAction::triggered, this, [this] {
        if (!gate(QStringLiteral("da_books_i")) || !bookWindowHooks().booksImport)
            return;
        bookWindowHooks().booksImport(this);
        ListBooks();
    });
    // The import window is installed apart; until it is, its entry stays off.
    ac_excelimport->setEnabled(bool(bookWindowHooks().booksImport));
}

grid::RegisterLayout &TBooks_f::listLayout()
{
    // FormShow and the list menu both come through here, so they work on the same layout file.
    return savedLayout(folder_.filePath(QStringLiteral("TableConf/Books.ini")));
}

grid::Grid &TBooks_f::registerList()
{
    return *boGrid1;
}

int &TBooks_f::selectedLine()
{
    // Returned by reference, so that the base class can move the selection kept in this window.
    return ag_SelLine;
}

void TBooks_f::FormShow()
{
    // Brings the window back to its starting state: layout restored, search text and panel
    // emptied, insert mode, then the list read anew.
    setWindowTitle(QStringLiteral("장부 관리"));
    boGrid1->setContextMenu(pm_grid);
    showListFeatures(*boGrid1);
    listLayout().restoreOnShow();
    InsEdtCheck = QStringLiteral("i");
    edt_find->clear();
    // The search box was built with the name at index 0 and the code at index 1. A setting of "코드"
    // selects 1; another value selects 0.
    cmb_find->setCurrentIndex(dm_.setting(QStringLiteral("ki_cu_where")) == QStringLiteral("코드") ? 1 : 0);
    Comp_Enabled_False();
    Comp_Clear();
    Res_Work_Btn();
    ListBooks();
}

// ---------------------------------------------------------------- panel

void TBooks_f::Comp_Clear()
{
    // Key 0 means that no book is chosen, which makes ac_delExecute return at once. The binding
    // also forgets what it read, so a new book is not compared with the previous one. The field
    // code may keep its old value, because the save compares it only in edit mode.
    no = 0;
    OldCode.clear();
    OldName.clear();
    binding_.forget();
    edt_code->clear();
    edt_name->clear();
    edt_memo->clear();
    cmb_type->setCurrentIndex(0);
    ced_bgbalance->setValue(0);
}

void TBooks_f::loadPanel(const QSqlRecord &rec)
{
    // OldCode and OldName come from the record and not from the controls, so they hold what is
    // stored whatever is typed afterwards. After a save they are loaded again, and a second rename
    // is measured against the first.
    binding_.load(rec);
    OldCode = db::asText(rec.value(QStringLiteral("bo_code")));
    OldName = db::asText(rec.value(QStringLiteral("bo_name")));
}

// ---------------------------------------------------------------- the list

void TBooks_f::ListBooks()
{
    fillGrid(QString(), {});
}

void TBooks_f::FindBooks()
{
    // With no search text the condition is dropped and the whole list is shown.
    if (edt_find->text().isEmpty()) {
        ListBooks();
        return;
    }
    // The columns are given in the order of the search box entries, name first and code second.
    fillGrid(searchCondition({QStringLiteral("bo_name"), QStringLiteral("bo_code")}), searchParams());
}

void TBooks_f::fillGrid(const QString &condition, const db::Params &params)
{
    // The three parts are joined without separators, so a condition must bring its own leading
    // blank and "where". The order setting is asked at each fill.
    fillListFrom(QString::fromLatin1(kSelect) + condition + bookListOrder(Settings(dm_.InfoData1)), params,
                 listColumns, kBooksListReadFailed);
}

std::optional<QSqlRecord> TBooks_f::readStored()
{
    // The key is taken from the field no, so whoever calls this must have set it first.
    return readFirst(QString::fromLatin1(kSelect) + QStringLiteral(" where bo_no = :no"),
                     {{QStringLiteral("no"), no}});
}

void TBooks_f::rowChosen(int record)
{
    // A negative record stands for no row; the panel then keeps what it shows.
    if (record < 0)
        return;
    ag_SelLine = record;
    // The key must be set before loadStored, because readStored queries by it. The panel is filled
    // from the database and not from the list, whose values may be older and lack the stored type
    // code. If the read fails, the buttons are not switched to the state for a chosen row.
    no = boGrid1->value(record, kBooksFieldNo).toInt();
    code = boGrid1->value(record, kBooksFieldCode).toString();
    if (!loadStored([this](const QSqlRecord &rec) { loadPanel(rec); }, kBooksReadFailed))
        return;
    Sel_Work_Btn();
}

void TBooks_f::refreshShownRow(bool appended)
{
    // One read feeds both the panel and the list row, so they agree, including the present balance
    // that the triggers calculated. Loading the panel also gives the next edit fresh values to
    // compare with.
    const std::optional<QSqlRecord> rec = readStoredOrShow(kBooksReadFailed);
    if (!rec)
        return;
    loadPanel(*rec);
    const grid::Record row = listRow(listColumns, *rec);
    // Index 1 is the code in listColumns. The next edit's duplicate check compares against this
    // value.
    code = row[1].toString();
    placeShownRow(row, appended);
}

// ---------------------------------------------------------------- new, edit

void TBooks_f::ac_newExecute()
{
    if (!gate(QStringLiteral("da_books_i")))
        return;
    InsEdtCheck = QStringLiteral("i");
    // Clearing has to come before proposeCode, or it would wipe the proposed code. The focus then
    // goes to the name, since the code is already filled in.
    Comp_Clear();
    Ins_Work_Btn();
    proposeCode(kBookCodes, kBooksFieldCode, edt_code, chb_fill->isChecked(), kBooksCodesReadFailed);
    edt_name->setFocus();
}

void TBooks_f::ac_edtExecute()
{
    if (!gate(QStringLiteral("da_books_e")))
        return;
    // The panel is not read again here: the edit starts from the values rowChosen loaded, and the
    // later stale check compares with those.
    InsEdtCheck = QStringLiteral("e");
    Edt_Work_Btn();
    edt_name->setFocus();
}

// ---------------------------------------------------------------- save

void TBooks_f::ac_savExecute()
{
    // An amount still being typed takes its text now; emptied it holds 0.
    ced_bgbalance->interpretText();
    if (edt_code->text().isEmpty() || edt_name->text().isEmpty()) {
        QMessageBox::information(this, applicationTitle(), kBookRequired);
        edt_name->setFocus();
        return;
    }
    // A mode that is neither "i" nor "e" saves nothing and returns the buttons to their resting
    // state.
    const bool insert = InsEdtCheck == QLatin1String("i");
    if (!insert && InsEdtCheck != QLatin1String("e")) {
        Res_Work_Btn();
        btn_new->setFocus();
        return;
    }
    // The right is asked again at the save, matching the mode: da_books_i for a new book,
    // da_books_e for a changed one.
    if (!gate(insert ? QStringLiteral("da_books_i") : QStringLiteral("da_books_e")))
        return;
    if (!panelSaveable(binding_, insert))
        return;
    db::Database &db = dm_.FDConnection1;
    // Code and name as they will be stored: the check and the rename compare those.
    const QString newCode = binding_.value(QStringLiteral("bo_code")).toString();
    const QString newName = binding_.value(QStringLiteral("bo_name")).toString();
    try {
        // An unchanged code is not looked up when editing, because the query would find the book
        // itself and report it as a duplicate.
        if ((insert || newCode != code) && isBookCodeTaken(db, newCode)) {
            QMessageBox::information(this, applicationTitle(), kBookDuplicateCode);
            edt_code->setFocus();
            return;
        }
    } catch (const db::DbError &) {
        // Nothing has been written at this point, and the panel keeps what was typed.
        QMessageBox::warning(this, applicationTitle(), kBookSaveFailed);
        return;
    }
    // Asked before the transaction: no write waits on the user.
    const bool rewriteCopies =
        !insert && (newCode != OldCode || newName != OldName)
        && QMessageBox::question(this, applicationTitle(), kBookRenameQuestion, QMessageBox::Yes | QMessageBox::No)
               == QMessageBox::Yes;

    // The callback returns the key of a new book, or 0 after an edit, which creates none. The
    // changed columns and the rewritten copies belong to one save, so a failure in the second
    // update must also undo the first.
    saveRecord(
        insert, no,
        [&] {
            if (insert)
                return insertBook(db, {edt_code->text(), edt_name->text(),
                                       binding_.value(QStringLiteral("bo_type")).toString(), ced_bgbalance->value(),
                                       edt_memo->text()});
            updateBookChanges(db, no, binding_.changes());
            if (rewriteCopies) {
                // Two steps, one for each update in rewriteBookCopies: the book's own rows, then
                // the transfer rows naming it as the other book.
                GaugeScope gauge(2, this);
                rewriteBookCopies(db, no, newCode, newName, [&gauge] { gauge.step(); });
            }
            return 0;
        },
        warnSaveFailed(kBookSaveFailed));
}

// ---------------------------------------------------------------- delete

void TBooks_f::ac_delExecute()
{
    // Deleting has no right of its own; it goes with the right to edit.
    if (!gate(QStringLiteral("da_books_e")))
        return;
    if (no <= 0)
        return;
    db::Database &db = dm_.FDConnection1;
    bool used = false;
    try {
        // The answer selects the way to delete. A book without money rows needs only a
        // confirmation, while one that money rows still name goes to the dialog.
        used = bookHasMoneyRows(db, no);
    } catch (const db::DbError &e) {
        showReadFailure(this, kBooksReadFailed, e);
        return;
    }
    if (!used) {
        if (confirmDelete([&] { deleteBook(db, no); }, kBookDeleteFailed))
            afterDelete();
        return;
    }
    TBooksDeleteMSG_f dialog(db, no, this);
    // Connected before exec, which blocks until the dialog closes. The clean-up follows the signal
    // and not the closing, so a cancelled dialog leaves list and panel alone.
    connect(&dialog, &TBooksDeleteMSG_f::bookDeleted, this, [this] { afterDelete(); });
    dialog.exec();
}

// ---------------------------------------------------------------- the import layout

void TBooks_f::runImportExport()
{
    if (!gate(QStringLiteral("da_books_p")))
        return;
    std::vector<BookImportRow> rows;
    {
        // The gauge is sized by the filtered records, one step per exported row. The inner block
        // ends its life before the workbook is saved. The rows come from the list without another
        // query, which is why the list carries the opening balance.
        GaugeScope gauge(int(boGrid1->filteredRecords().size()), this);
        rows = bookImportRows(*boGrid1, [&gauge] { gauge.step(); });
    }
    saveImportWorkbook(QStringLiteral("장부 관리"), [&rows](const QString &path, QString *error) {
        return writeBookImportWorkbook(path, rows, error);
    });
}

} // namespace kovantu::app
