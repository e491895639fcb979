/*
 * Lets many customers be edited in one grid and writes the ticked rows back in a single
 * transaction. Showing the window fills the choice lists, then reads the customers twice over: as
 * grid records, worded for display, and as stored column values in loaded_. An edit passes through
 * cellEdited, which keeps the hidden keys and letters in step with the visible text and ticks the
 * row. Saving checks the ticked rows, turns them into CustomerEditRow values and lets
 * writeCustomerEdits compare them with loaded_. Grid rows and loaded_ describe the same customers,
 * so code that replaces or drops one must do so for the other.
 */
#include "masters/customers/customerbulkedit.h"

#include "app/bulklist.h"
#include "masters/customers/customerrecord.h"
#include "app/dbmdl.h"
#include "app/programfolder.h"
#include "app/settings.h"
#include "app/smallwindows.h"
#include "app/styles.h"
#include "platform/apptitle.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/grid/grid.h"
#include "platform/grid/gridlayout.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QCollator>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QTreeView>
#include <QLabel>
#include <QMessageBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace kovantu::app {

namespace {

using grid::ColumnKind;
using grid::GridColumn;

// The grid's text columns, in display order after the lookups: field, caption, source
// column, band, width.
struct TextColumn {
    const char *field;
    // Holds Korean text in a narrow literal, so it is decoded with fromUtf8; the field and column
    // names are plain ASCII and go through QLatin1String.
    const char *caption;
    const char *column;
    int band;
    int width;
};
// The numbers are positions in the vector buildBands returns, for example 3 for the fourth band,
// "주결제 장부". Inserting or moving a band there means renumbering here.
constexpr int kBandFixed = 0, kBandNick = 1, kBandEmployee = 2, kBandBook = 3, kBandRegistration = 4,
              kBandContact = 5, kBandLast = 6;

// Serves both buildColumns, which makes a column of each entry, and readRows, which fills it. A
// new entry is therefore shown and read at once, but it is saved only when CustomerEditRow,
// editRow, customerEditColumnNames and customerEditColumns carry it too.
const TextColumn kRegistrationColumns[] = {
    {"SAUPCODE", "사업자번호", "cu_saupcode", kBandRegistration, 100},
    {"SUBCODE", "종사업장번호", "cu_subcode", kBandRegistration, 90},
    {"NAME", "상호", "cu_name", kBandRegistration, 140},
    {"DAEPYO", "대표자명", "cu_daepyo", kBandRegistration, 80},
    {"CPOST", "우편번호", "cu_cpost", kBandRegistration, 70},
    {"CADD1", "주소1", "cu_cadd1", kBandRegistration, 200},
    {"CADD2", "주소2", "cu_cadd2", kBandRegistration, 140},
    {"UPTAE", "업태", "cu_uptae", kBandRegistration, 90},
    {"JONGMOK", "종목", "cu_jongmok", kBandRegistration, 90},
    {"CUDAMDANG", "담당1", "cu_cudamdang", kBandContact, 70},
    {"HANDPHON", "휴대폰1", "cu_handphon", kBandContact, 100},
    {"EMAIL", "e-mail1", "cu_email", kBandContact, 140},
    {"CUDAMDANG2", "담당2", "cu_cudamdang2", kBandContact, 70},
    {"HANDPHON2", "휴대폰2", "cu_handphon2", kBandContact, 100},
    {"EMAIL2", "e-mail2", "cu_email2", kBandContact, 140},
    {"TEL1", "전화1", "cu_tel1", kBandContact, 100},
    {"TEL2", "전화2", "cu_tel2", kBandContact, 100},
    {"FAX", "FAX", "cu_fax", kBandContact, 100},
};

// The order here is the display order. The rest of the code finds columns by field name, so they
// may be moved, but a renamed field has to be followed in readRows, cellEdited, editRow and the
// save checks.
std::vector<GridColumn> buildColumns()
{
    std::vector<GridColumn> cols;
    GridColumn tick = bulkEditColumn(QStringLiteral("CHOICE"), QString(), kBandFixed, 30);
    tick.kind = ColumnKind::Tick;
    cols.push_back(tick);
    GridColumn code = bulkEditColumn(QStringLiteral("CODE"), QStringLiteral("거래처코드"), kBandFixed, 80, false);
    code.focusable = false; // read-only: the cell cursor passes over it
    cols.push_back(code);
    cols.push_back(bulkEditColumn(QStringLiteral("NICK"), QStringLiteral("거래처명"), kBandNick, 150));
    cols.push_back(bulkEditColumn(QStringLiteral("DACODE"), QStringLiteral("코드"), kBandEmployee, 70));
    cols.push_back(bulkEditColumn(QStringLiteral("DANAME"), QStringLiteral("사원명"), kBandEmployee, 80));
    cols.push_back(bulkEditColumn(QStringLiteral("BOCODE"), QStringLiteral("코드"), kBandBook, 70));
    cols.push_back(bulkEditColumn(QStringLiteral("BONAME"), QStringLiteral("장부명"), kBandBook, 100));
    for (const TextColumn &t : kRegistrationColumns)
        cols.push_back(bulkEditColumn(QLatin1String(t.field), QString::fromUtf8(t.caption), t.band, t.width));
    // The cell holds the word, not the stored letter: readRows translates on the way in and
    // editRow on the way back.
    GridColumn gubun = bulkEditColumn(QStringLiteral("GUBUN"), QStringLiteral("구분"), kBandLast, 70);
    gubun.items = kCustomerKindWords;
    cols.push_back(gubun);
    // Holds the stored letter; shows and lists the level names (FormShow).
    cols.push_back(bulkEditColumn(QStringLiteral("CLASS"), QStringLiteral("출고등급"), kBandLast, 80));
    // This cell holds just the word; the letter that gets saved lives in the hidden TAXLETTER,
    // which cellEdited updates when the word changes.
    GridColumn tax = bulkEditColumn(QStringLiteral("TAX"), QStringLiteral("과세구분"), kBandLast, 70);
    tax.items = kTaxTypeListWords;
    cols.push_back(tax);
    GridColumn safe = bulkEditColumn(QStringLiteral("SAFEWON"), QStringLiteral("적정잔액"), kBandLast, 90);
    safe.kind = ColumnKind::Number;
    safe.numberFormat = text::NumberFormat::format_0;
    cols.push_back(safe);
    cols.push_back(bulkEditColumn(QStringLiteral("MEMO"), QStringLiteral("메모"), kBandLast, 160));
    // Row state the user doesn't see: the keys of customer, employee and book, the nick and
    // employee as they were read (to tell whether the copies need rewriting), and the tax letter.
    for (const char *f : {"CUNO", "DANO", "BONO", "OLDNICK", "OLDDANO", "TAXLETTER"})
        cols.push_back(bulkHiddenColumn(QLatin1String(f)));
    return cols;
}

std::vector<grid::GridBand> buildBands()
{
    return {grid::GridBand(QString(), true, QStringLiteral("fixed")),
            grid::GridBand(QString(), true, QStringLiteral("nick")),
            grid::GridBand(QStringLiteral("담당사원")),
            grid::GridBand(QStringLiteral("주결제 장부")),
            grid::GridBand(QStringLiteral("사업자 등록증 정보")),
            grid::GridBand(QStringLiteral("연락처")),
            grid::GridBand(QString(), true, QStringLiteral("last"))};
}

// The match is exact and case-sensitive, so an empty or unknown letter is replaced by the fallback
// before it can reach the database.
QString letterOrDefault(const QString &letter, const QStringList &set, const QString &fallback)
{
    return set.contains(letter) ? letter : fallback;
}

} // namespace

// Must name the same columns as customerEditColumns. readRows stores exactly these in loaded_, and
// a column that is written but not listed here would have no read value to be compared with. The
// customer code is absent because the window doesn't change it.
const QStringList &customerEditColumnNames()
{
    static const QStringList names{
        QStringLiteral("cu_name"),      QStringLiteral("cu_nick"),      QStringLiteral("cu_da_no"),
        QStringLiteral("cu_bo_no"),     QStringLiteral("cu_daepyo"),    QStringLiteral("cu_saupcode"),
        QStringLiteral("cu_subcode"),   QStringLiteral("cu_uptae"),     QStringLiteral("cu_jongmok"),
        QStringLiteral("cu_cpost"),     QStringLiteral("cu_cadd1"),     QStringLiteral("cu_cadd2"),
        QStringLiteral("cu_tel1"),      QStringLiteral("cu_tel2"),      QStringLiteral("cu_fax"),
        QStringLiteral("cu_cudamdang"), QStringLiteral("cu_handphon"),  QStringLiteral("cu_email"),
        QStringLiteral("cu_cudamdang2"), QStringLiteral("cu_handphon2"), QStringLiteral("cu_email2"),
        QStringLiteral("cu_gubun"),     QStringLiteral("cu_class"),     QStringLiteral("cu_tax"),
        QStringLiteral("cu_safewon"),   QStringLiteral("cu_memo")};
    return names;
}

// Gives the values in the form in which they are stored: texts cut, letters checked, keys and the
// amount as they are. It runs for the write and again after the commit to bring loaded_ up to
// date, so it must depend on nothing but the row.
db::Params customerEditColumns(const CustomerEditRow &r)
{
    auto cut = [](const char *col, const QString &v) { return cutCustomerText(QLatin1String(col), v); };
    return {{QStringLiteral("cu_name"), cut("cu_name", r.cu_name)},
            {QStringLiteral("cu_nick"), cut("cu_nick", r.cu_nick)},
            {QStringLiteral("cu_da_no"), r.cu_da_no},
            {QStringLiteral("cu_bo_no"), r.cu_bo_no},
            {QStringLiteral("cu_daepyo"), cut("cu_daepyo", r.cu_daepyo)},
            {QStringLiteral("cu_saupcode"), cut("cu_saupcode", r.cu_saupcode)},
            {QStringLiteral("cu_subcode"), cut("cu_subcode", r.cu_subcode)},
            {QStringLiteral("cu_uptae"), cut("cu_uptae", r.cu_uptae)},
            {QStringLiteral("cu_jongmok"), cut("cu_jongmok", r.cu_jongmok)},
            {QStringLiteral("cu_cpost"), cut("cu_cpost", r.cu_cpost)},
            {QStringLiteral("cu_cadd1"), cut("cu_cadd1", r.cu_cadd1)},
            {QStringLiteral("cu_cadd2"), cut("cu_cadd2", r.cu_cadd2)},
            {QStringLiteral("cu_tel1"), cut("cu_tel1", r.cu_tel1)},
            {QStringLiteral("cu_tel2"), cut("cu_tel2", r.cu_tel2)},
            {QStringLiteral("cu_fax"), cut("cu_fax", r.cu_fax)},
            {QStringLiteral("cu_cudamdang"), cut("cu_cudamdang", r.cu_cudamdang)},
            {QStringLiteral("cu_handphon"), cut("cu_handphon", r.cu_handphon)},
            {QStringLiteral("cu_email"), cut("cu_email", r.cu_email)},
            {QStringLiteral("cu_cudamdang2"), cut("cu_cudamdang2", r.cu_cudamdang2)},
            {QStringLiteral("cu_handphon2"), cut("cu_handphon2", r.cu_handphon2)},
            {QStringLiteral("cu_email2"), cut("cu_email2", r.cu_email2)},
            {QStringLiteral("cu_gubun"), letterOrDefault(r.cu_gubun, kCustomerKindLetters, QStringLiteral("O"))},
            {QStringLiteral("cu_class"), letterOrDefault(r.cu_class, kPriceLevelLetters, QStringLiteral("A"))},
            {QStringLiteral("cu_tax"), letterOrDefault(r.cu_tax, kTaxTypeLetters, QStringLiteral("I"))},
            {QStringLiteral("cu_safewon"), r.cu_safewon},
            {QStringLiteral("cu_memo"), cut("cu_memo", r.cu_memo)}};
}

// All rows succeed or none does, since the whole loop runs in one transaction. syncNick and
// syncEmployee decide whether a changed nick or employee is also carried into the customer's
// copies. An exception from any row, or from step, leaves the loop and ends the run.
void writeCustomerEdits(db::Database &db, const std::vector<CustomerEditRow> &rows, bool syncNick,
                        bool syncEmployee, const std::function<void()> &step)
{
    // Collected beforehand so that the locks can be taken in one call, ahead of the first update.
    std::vector<int> keys;
    for (const CustomerEditRow &r : rows)
        keys.push_back(r.cu_no);
    db::withTransaction(db, [&] {
        // Every customer first, by key, as the writers of deal rows take them.
        db::lockRows(db, QStringLiteral("customer"), QStringLiteral("cu_no"), keys);
        for (const CustomerEditRow &r : rows) {
            // Compares the row with what was read when the list was loaded, so columns the user
            // left alone are not part of the change.
            updateCustomer(db, r.cu_no, db::changedColumns(r.loaded, customerEditColumns(r)));
            CustomerCopyRewrite copies;
            // Both nicks are cut before they are compared: a difference that lies wholly in the
            // cut-off part is no rename. The copies also receive the same cut text as the customer
            // row itself.
            const QString nick = cutCustomerText(QStringLiteral("cu_nick"), r.cu_nick);
            if (syncNick && nick != cutCustomerText(QStringLiteral("cu_nick"), r.oldNick))
                copies.nick = nick;
            // A cleared employee counts as a change like any other: with 7 read and the cell
            // emptied, cu_da_no is 0, and 0 is what the copies are given.
            if (syncEmployee && r.cu_da_no != r.oldDaNo)
                copies.employee = r.cu_da_no;
            rewriteCustomerCopies(db, r.cu_no, copies);
            // The callback is optional, and calling an empty std::function would throw and so undo
            // the run. It is called inside the transaction, so a full count does not yet mean the
            // rows are committed.
            if (step)
                step();
        }
    });
}

// ---------------------------------------------------------------- the window

TCustomerNameEdit_f::TCustomerNameEdit_f(Tdbmdl_f &dm, QAbstractButton *registerBtnAll, QWidget *parent)
    : FirstShowDialog(parent), dm_(dm), btnAll_(registerBtnAll)
{
    // Builds the widgets and connections without reading customers; the choice lists and rows are
    // filled in FormShow.
    setObjectName(QStringLiteral("TCustomerNameEdit_f"));
    cuGrid1TV1 = new grid::Grid(buildColumns(), buildBands(), this);
    cuGrid1TV1->setObjectName(QStringLiteral("cuGrid1TV1"));

    // The same actions go to bulkEditHeader below, so the header works with the actions connected
    // here.
    const BulkActions actions = bulkActions(this);
    ac_sav = actions.save;
    ac_ext = actions.close;
    connect(ac_sav, &QAction::triggered, this, &TCustomerNameEdit_f::ac_savExecute);
    connect(ac_ext, &QAction::triggered, this, &TCustomerNameEdit_f::ac_extExecute);

    grp_sync = new QGroupBox(QStringLiteral("이미 입력 완료된 거래(매입, 매출, 수금...) 동기화"), this);
    grp_sync->setObjectName(QStringLiteral("grp_sync"));
    cb_customer = new QCheckBox(QStringLiteral("거래처명"), grp_sync);
    cb_customer->setObjectName(QStringLiteral("cb_customer"));
    cb_employee = new QCheckBox(QStringLiteral("담당사원"), grp_sync);
    cb_employee->setObjectName(QStringLiteral("cb_employee"));
    auto *syncRow = new QHBoxLayout(grp_sync);
    syncRow->addWidget(cb_customer);
    syncRow->addWidget(cb_employee);
    syncRow->addStretch();

    auto *main = new QVBoxLayout(this);
    main->addLayout(bulkEditHeader(this, QStringLiteral("일괄 거래처 수정"), grp_sync, actions));
    // The stretch of 1 gives the spare height to the grid when the window grows.
    main->addWidget(cuGrid1TV1, 1);

    // Made after the grid has its columns and bands, as it works on that finished grid.
    layout_ = new grid::RegisterLayout(cuGrid1TV1,
                                       ProgramFolder().filePath(QStringLiteral("TableConf/CustomerNameEdit1.ini")));
    // The constructor call above names no parent; this makes the window the owner, which deletes
    // the layout object with itself.
    layout_->setParent(this);
    ac_layoutSave = layout_->saveAction();
    ac_layoutRemove = layout_->removeAction();
    bulkLayoutMenu(*cuGrid1TV1, *layout_, this);

    markTickedRows(*cuGrid1TV1);
    connect(cuGrid1TV1, &grid::Grid::valueEdited, this, &TCustomerNameEdit_f::cellEdited);
    enterMovesToNextCell(*cuGrid1TV1);

    resize(1180, 640);
    // Has to come after the check boxes are created, because it sets them through their pointers.
    FormCreate();
}

TCustomerNameEdit_f::~TCustomerNameEdit_f() = default;

// Both choices start ticked, so a changed nick or employee is carried into existing deals unless
// the user unticks them. They are set at construction and not in FormShow.
void TCustomerNameEdit_f::FormCreate()
{
    cb_customer->setChecked(true);
    cb_employee->setChecked(true);
}

void TCustomerNameEdit_f::FormShow()
{
    // 1. caption and grid options
    showBulkList(*this, *cuGrid1TV1, *layout_);

    // 2. the fixed lists (the price-level names are the business's own)
    levelNames_.clear();
    // Builds the setting's name from the letter, so "A" reads "ki_price_a". The names end up in
    // the order of kPriceLevelLetters, and the index shared by the two lists is what ties a name
    // to its letter.
    for (const QString &l : kPriceLevelLetters)
        levelNames_ << dm_.setting(QStringLiteral("ki_price_") + l.toLower());
    // The list carries the letters: equal or empty names still choose their own level.
    const int classColumn = cuGrid1TV1->columnIndex(QStringLiteral("CLASS"));
    // A local copy for the lambdas: displayText stays in the column after this method returns, and
    // with its own list it depends on neither the window nor levelNames_.
    const QStringList names = levelNames_;
    cuGrid1TV1->model().updateColumn(classColumn, [names](GridColumn &c) {
        c.items = names;
        c.itemValues.clear();
        for (const QString &l : kPriceLevelLetters)
            c.itemValues << l;
        // A letter outside the list gives index -1 and shows as an empty cell; names.value also
        // returns an empty text for an index past the end.
        c.displayText = [names](const QVariant &v) {
            const int i = kPriceLevelLetters.indexOf(v.toString());
            return i < 0 ? QString() : names.value(i);
        };
    });

    // 4. the lookup lists first, so the rows find their partners
    dm_.loadPersonData1();
    dm_.loadBooksData1();
    // The empty first entry lets the user clear the employee or book; cellEdited turns it into key
    // 0. daNames starts without it and gets it after the sort, which keeps it in first place.
    QStringList daCodes{QString()}, daNames, boCodes{QString()}, boNames{QString()};
    for (const PersonRow &p : dm_.PersonData1) {
        daCodes << p.m_dacode;
        daNames << p.m_daname;
    }
    // Sorts by Korean language rules instead of character codes. After this, daNames no longer
    // runs parallel to daCodes, so a name must be matched by its text and not by its position.
    QCollator collator{QLocale(QLocale::Korean, QLocale::SouthKorea)};
    std::sort(daNames.begin(), daNames.end(), [&](const QString &a, const QString &b) { return collator(a, b); });
    daNames.prepend(QString());
    for (const BookRow &b : dm_.BooksData1) {
        boCodes << b.m_bocode;
        boNames << b.m_boname;
    }
    auto setItems = [this](const char *field, const QStringList &items) {
        cuGrid1TV1->model().updateColumn(cuGrid1TV1->columnIndex(QLatin1String(field)),
                                         [items](GridColumn &c) { c.items = items; });
    };
    setItems("DACODE", daCodes);
    setItems("DANAME", daNames);
    setItems("BOCODE", boCodes);
    setItems("BONAME", boNames);

    // 3. the customers in trade
    loadRows();
}

// Returns the grid records and, as a side effect, puts each customer's stored columns into
// loaded_. The condition is appended to an existing where clause, so it is either empty or starts
// with " and", with its values in params. The left joins keep customers that have no employee or
// book.
std::vector<grid::Record> TCustomerNameEdit_f::readRows(const QString &condition, const db::Params &params)
{
    QString sql = QStringLiteral(
        "select c.cu_no, c.cu_code, c.cu_nick, c.cu_da_no, c.cu_bo_no, d.da_no, d.da_code, d.da_name, b.bo_no, "
        "b.bo_code, b.bo_name, c.cu_saupcode, c.cu_subcode, c.cu_name, c.cu_daepyo, c.cu_cpost, c.cu_cadd1, "
        "c.cu_cadd2, c.cu_uptae, c.cu_jongmok, c.cu_cudamdang, c.cu_handphon, c.cu_email, c.cu_cudamdang2, "
        "c.cu_handphon2, c.cu_email2, c.cu_tel1, c.cu_tel2, c.cu_fax, c.cu_gubun, c.cu_class, c.cu_tax, "
        "c.cu_safewon, c.cu_memo "
        "from customer c left join damdang d on c.cu_da_no = d.da_no left join books b on c.cu_bo_no = b.bo_no "
        "where c.cu_inout = 'I'");
    sql += condition + customerListOrder(Settings(dm_.InfoData1));
    const grid::GridModel &m = cuGrid1TV1->model();
    const db::RowSet read = db::readRows(dm_.FDConnection1, sql, params);
    // Every field's model column and every read column by name, once for the read.
    auto field = [&m](const char *name) { return size_t(m.columnIndex(QLatin1String(name))); };
    auto column = [&read](const char *name) { return read.columnIndex(QLatin1String(name)); };
    const int cuCode = column("cu_code"), cuNick = column("cu_nick"), daCode = column("da_code"),
              daName = column("da_name"), boCode = column("bo_code"), boName = column("bo_name"),
              cuGubun = column("cu_gubun"), cuClass = column("cu_class"), cuTax = column("cu_tax"),
              cuSafewon = column("cu_safewon"), cuMemo = column("cu_memo"), cuNo = column("cu_no"),
              daNo = column("da_no"), boNo = column("bo_no");
    // Pairs of grid column and read column, resolved once so that the row loop needs no lookup by
    // name.
    std::vector<std::pair<size_t, int>> registration;
    for (const TextColumn &t : kRegistrationColumns)
        registration.emplace_back(field(t.field), column(t.column));
    const size_t fChoice = field("CHOICE"), fCode = field("CODE"), fNick = field("NICK"), fDaCode = field("DACODE"),
                 fDaName = field("DANAME"), fBoCode = field("BOCODE"), fBoName = field("BONAME"),
                 fGubun = field("GUBUN"), fClass = field("CLASS"), fTax = field("TAX"), fSafewon = field("SAFEWON"),
                 fMemo = field("MEMO"), fCuNo = field("CUNO"), fDaNo = field("DANO"), fBoNo = field("BONO"),
                 fOldNick = field("OLDNICK"), fOldDaNo = field("OLDDANO"), fTaxLetter = field("TAXLETTER");
    // Runs parallel to customerEditColumnNames: readColumns gets both lists and relies on the same
    // order in each.
    std::vector<int> stored;
    for (const QString &c : customerEditColumnNames())
        stored.push_back(read.columnIndex(c));
    std::vector<grid::Record> rows;
    rows.reserve(size_t(read.rowCount()));
    for (int i = 0; i < read.rowCount(); ++i) {
        grid::Record r(size_t(m.columnCount()));
        auto text = [&](int c) { return read.string(i, c); };
        r[fChoice] = false;
        r[fCode] = text(cuCode);
        r[fNick] = text(cuNick);
        r[fDaCode] = text(daCode);
        r[fDaName] = text(daName);
        r[fBoCode] = text(boCode);
        r[fBoName] = text(boName);
        for (const auto &[f, c] : registration)
            r[f] = text(c);
        r[fGubun] = customerKindWord(text(cuGubun));
        const QString level = text(cuClass);
        // An unknown level is left empty instead of being guessed, so a save of the row is refused
        // until the user picks one.
        r[fClass] = kPriceLevelLetters.contains(level) ? level : QString();
        const QString tax = text(cuTax);
        r[fTax] = taxTypeListWord(tax);
        r[fSafewon] = read.real(i, cuSafewon);
        r[fMemo] = text(cuMemo);
        const int no = int(read.integer(i, cuNo));
        r[fCuNo] = no;
        // Both DANO and OLDDANO take the key from the joined employee, not from cu_da_no. They
        // must share one source: writeCustomerEdits compares them, and a difference present from
        // the start would rewrite the copies without any edit.
        r[fDaNo] = int(read.integer(i, daNo));
        r[fBoNo] = int(read.integer(i, boNo));
        r[fOldNick] = text(cuNick);
        r[fOldDaNo] = int(read.integer(i, daNo));
        // Keeps the letter as read when the list has a word for it, so a row whose tax cell is not
        // touched is saved with that same letter. Otherwise it is empty, and the save asks for a
        // choice.
        r[fTaxLetter] = taxTypeListWord(tax).isEmpty() ? QString() : tax;
        rows.push_back(std::move(r));
        // What the save compares with: the columns as stored, not as the grid words them.
        loaded_[no] = readColumns(read, i, customerEditColumnNames(), stored);
    }
    return rows;
}

// loaded_ is emptied before the read because readRows fills it; clearing it afterwards would throw
// away the values the next save compares with.
void TCustomerNameEdit_f::loadRows()
{
    loaded_.clear();
    cuGrid1TV1->setRows(readRows(QString(), {}));
    cuGrid1TV1->focusFirstShown();
}

// Brings a single row back to what is stored, so the unsaved edits in the other rows survive. The
// fresh record comes unticked: the customer's own edits are dropped, and it stays out of the next
// save until it is edited or ticked again.
void TCustomerNameEdit_f::reloadCustomer(int no)
{
    const grid::GridModel &m = cuGrid1TV1->model();
    int record = -1;
    // Searches by key because the stale error carries the customer's key and not a grid position.
    for (int r = 0; r < m.recordCount(); ++r)
        if (m.value(r, QStringLiteral("CUNO")).toInt() == no)
            record = r;
    if (record < 0)
        return;
    std::vector<grid::Record> rows;
    try {
        rows = readRows(QStringLiteral(" and c.cu_no = :no"), {{QStringLiteral("no"), no}});
    } catch (const db::DbError &) {
        return; // the list keeps the row; the next save compares with what was read before
    }
    // No row means the customer was deleted or no longer has cu_inout 'I'. Its stored values and
    // its grid row go together.
    if (rows.empty()) {
        loaded_.erase(no);
        cuGrid1TV1->model().removeRecord(record);
    } else
        cuGrid1TV1->model().setRecord(record, rows.front());
}

// Runs after the grid has taken the new value, so the model already holds the text the user chose.
void TCustomerNameEdit_f::cellEdited(int record, const QString &field)
{
    grid::GridModel &m = cuGrid1TV1->model();
    // Without this return, unticking a row would reach the last line and tick it again.
    if (field == QLatin1String("CHOICE"))
        return;
    const QString v = m.value(record, field).toString();

    // A lookup: the key and the partner column follow the choice; the row's present key wins
    // when its entry carries the chosen text (equal codes or names elsewhere change nothing).
    auto lookup = [&](const char *keyField, const char *partnerField, auto &rows, auto keyOf, auto chosenOf,
                      auto partnerOf) {
        // Read before the key is overwritten below, since it decides between entries with equal
        // text.
        const int current = m.value(record, QLatin1String(keyField)).toInt();
        // These stay 0 and empty when the cell was cleared or no entry carries the text, so the
        // row then has no employee or book.
        int key = 0;
        QString partner;
        if (!v.isEmpty()) {
            const std::remove_reference_t<decltype(rows.front())> *match = nullptr;
            for (const auto &row : rows) {
                if (chosenOf(row) != v)
                    continue;
                // The first hit is taken, and the row's present key replaces it if it turns up
                // later. With keys 3 and 8 under one name, a row holding 8 first matches 3 and
                // then settles on 8; a row holding 5 stays with 3.
                if (!match || keyOf(row) == current)
                    match = &row;
            }
            if (match) {
                key = keyOf(*match);
                partner = partnerOf(*match);
            }
        }
        m.setValue(record, QLatin1String(keyField), key);
        m.setValue(record, QLatin1String(partnerField), partner);
    };
    if (field == QLatin1String("DACODE"))
        lookup("DANO", "DANAME", dm_.PersonData1, [](const PersonRow &p) { return p.m_dano; },
               [](const PersonRow &p) { return p.m_dacode; }, [](const PersonRow &p) { return p.m_daname; });
    else if (field == QLatin1String("DANAME"))
        lookup("DANO", "DACODE", dm_.PersonData1, [](const PersonRow &p) { return p.m_dano; },
               [](const PersonRow &p) { return p.m_daname; }, [](const PersonRow &p) { return p.m_dacode; });
    else if (field == QLatin1String("BOCODE"))
        lookup("BONO", "BONAME", dm_.BooksData1, [](const BookRow &b) { return b.m_bono; },
               [](const BookRow &b) { return b.m_bocode; }, [](const BookRow &b) { return b.m_boname; });
    else if (field == QLatin1String("BONAME"))
        lookup("BONO", "BOCODE", dm_.BooksData1, [](const BookRow &b) { return b.m_bono; },
               [](const BookRow &b) { return b.m_boname; }, [](const BookRow &b) { return b.m_bocode; });
    else if (field == QLatin1String("TAX")) {
        // Clearing the word clears the letter as well, which makes the save stop at this row.
        m.setValue(record, QStringLiteral("TAXLETTER"), v.isEmpty() ? QString() : taxTypeLetter(v));
    }
    // The save takes ticked rows only, so an edit ticks its row without the user having to think
    // of it.
    m.setTicked(record, QStringLiteral("CHOICE"), true);
}

// The way back from readRows: cells become the values to store. It only reads, so it can be called
// before it is known whether the save will succeed.
CustomerEditRow TCustomerNameEdit_f::editRow(int record) const
{
    const grid::GridModel &m = cuGrid1TV1->model();
    auto t = [&](const char *field) { return m.value(record, QLatin1String(field)).toString(); };
    auto n = [&](const char *field) { return m.value(record, QLatin1String(field)).toInt(); };
    CustomerEditRow r;
    r.cu_no = n("CUNO");
    r.cu_name = t("NAME");
    r.cu_nick = t("NICK");
    r.cu_da_no = n("DANO");
    r.cu_bo_no = n("BONO");
    r.cu_daepyo = t("DAEPYO");
    r.cu_saupcode = t("SAUPCODE");
    r.cu_subcode = t("SUBCODE");
    r.cu_uptae = t("UPTAE");
    r.cu_jongmok = t("JONGMOK");
    r.cu_cpost = t("CPOST");
    r.cu_cadd1 = t("CADD1");
    r.cu_cadd2 = t("CADD2");
    r.cu_tel1 = t("TEL1");
    r.cu_tel2 = t("TEL2");
    r.cu_fax = t("FAX");
    r.cu_cudamdang = t("CUDAMDANG");
    r.cu_handphon = t("HANDPHON");
    r.cu_email = t("EMAIL");
    r.cu_cudamdang2 = t("CUDAMDANG2");
    r.cu_handphon2 = t("HANDPHON2");
    r.cu_email2 = t("EMAIL2");
    // GUBUN needs translating from word to letter. The next two do not: CLASS holds the letter
    // itself, and TAXLETTER is read in place of the worded TAX.
    r.cu_gubun = customerKindLetter(t("GUBUN"));
    r.cu_class = t("CLASS");
    r.cu_tax = t("TAXLETTER");
    r.cu_safewon = m.value(record, QStringLiteral("SAFEWON")).toDouble();
    r.cu_memo = t("MEMO");
    r.oldNick = t("OLDNICK");
    r.oldDaNo = n("OLDDANO");
    // Uses find because operator[] would insert an empty entry and is not available in a const
    // method. Without an entry, r.loaded stays empty.
    if (const auto it = loaded_.find(r.cu_no); it != loaded_.end())
        r.loaded = it->second;
    return r;
}

void TCustomerNameEdit_f::ac_savExecute()
{
    const grid::GridModel &m = cuGrid1TV1->model();
    const std::vector<int> ticked = m.tickedRecords(QStringLiteral("CHOICE"));
    // 1. validation: the first failing row is named and focused; nothing is saved
    for (int r : ticked) {
        // The checks stop at the first empty field in this order: nick, kind, level, tax. They are
        // needed because letterOrDefault would otherwise quietly store "A" for an empty level and
        // "I" for an empty tax letter.
        QString message;
        if (m.value(r, QStringLiteral("NICK")).toString().isEmpty())
            message = kBulkEditNoNick;
        else if (m.value(r, QStringLiteral("GUBUN")).toString().isEmpty())
            message = kBulkEditNoKind;
        else if (m.value(r, QStringLiteral("CLASS")).toString().isEmpty())
            message = kBulkEditNoLevel;
        else if (m.value(r, QStringLiteral("TAXLETTER")).toString().isEmpty())
            message = kBulkEditNoTax;
        if (!message.isEmpty()) {
            QMessageBox::information(this, applicationTitle(), message);
            cuGrid1TV1->focusRecord(r); // after the box, whose loop lets the grid settle its edits
            return;
        }
    }
    // Filled after every ticked row has passed. From here on the save works with this snapshot,
    // including when it looks up a name for a message or updates loaded_.
    std::vector<CustomerEditRow> rows;
    rows.reserve(ticked.size());
    for (int r : ticked)
        rows.push_back(editRow(r));
    // 2.–4. one transaction with the gauge; a failure keeps the grid as it is and says so
    try {
        // Lives inside the try block, so it is gone before a catch block below opens its message
        // box.
        GaugeScope gauge(int(rows.size()), this);
        writeCustomerEdits(dm_.FDConnection1, rows, cb_customer->isChecked(), cb_employee->isChecked(),
                           [&gauge] { gauge.step(); });
    } catch (const db::StaleRecord &stale) {
        // Nothing was written; that customer shows what is stored, the other rows keep their edits.
        QString nick;
        // Finds the name for the message. The nick as read is used, because the user may have
        // typed a new one that is stored nowhere.
        for (const CustomerEditRow &r : rows)
            if (QVariant(r.cu_no) == stale.key())
                nick = r.oldNick;
        QMessageBox::information(this, applicationTitle(),
                                 (stale.deleted() ? kBulkEditDeletedElsewhere : kBulkEditChangedElsewhere).arg(nick));
        reloadCustomer(stale.key().toInt());
        return;
    } catch (const std::exception &e) {
        // loaded_ has not been touched at this point, so the user can press save again with the
        // same edits.
        showFailure(this, QMessageBox::Critical, kBulkEditFailed, QString::fromUtf8(e.what()));
        return;
    }
    // Runs after the commit. r.loaded is still the copy from before the save, so this yields the
    // same changes that were written; without them in loaded_, the next save of the row would
    // compare with outdated values.
    for (const CustomerEditRow &r : rows)
        takeWritten(loaded_[r.cu_no], db::changedColumns(r.loaded, customerEditColumns(r)));
    // The window can be opened without a register button; if there is one, clicking it lets the
    // register show the saved values.
    if (btnAll_)
        btnAll_->click();
}

void TCustomerNameEdit_f::ac_extExecute()
{
    close();
}

} // namespace kovantu::app
