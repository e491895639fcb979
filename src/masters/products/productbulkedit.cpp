/*
 * Shows the active products in an editable grid and writes the ticked rows back in one
 * transaction, optionally carrying changed names into the copies kept with deals. FormShow sets
 * formats, captions and group choices, then loadRows fills the grid through readRows, which also
 * keeps each product's stored columns in loaded_. An edit in a cell ticks its row; saving turns
 * ticked rows into ProductEditRow values and writes what differs from loaded_. If a product was
 * changed or deleted elsewhere meanwhile, nothing is written and that product alone is read again.
 * loaded_ therefore has to match the last read or written state of each row.
 */
#include "masters/products/productbulkedit.h"

#include "app/bulklist.h"
#include "app/codewords.h"
#include "app/dbmdl.h"
#include "app/settings.h"
#include "app/smallwindows.h"
#include "app/styles.h"
#include "masters/products/producthooks.h"
#include "masters/products/productrecord.h"
#include "platform/apptitle.h"
#include "platform/db/query.h"
#include "platform/db/recordupdate.h"
#include "platform/db/transaction.h"
#include "platform/grid/grid.h"
#include "platform/grid/gridlayout.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QSqlQuery>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace kovantu::app {

namespace {

using grid::ColumnKind;
using grid::GridColumn;

// Positions in the list buildBands() returns, so both must keep the same order. Bands 2 and 4 have
// no caption but still take up a position.
constexpr int kBandProduct = 0, kBandGroup = 1, kBandStock = 2, kBandPrice = 3, kBandLast = 4;

// Parallel to kPriceColumns: index 0 pairs OUTPRICEA with pr_outprice, index 5 pairs OUTPRICEF
// with pr_outprice_f. The settings keys ki_price_a to ki_price_f and ProductEditRow::pr_outprice
// use the same index.
const char *const kPriceFields[6] = {"OUTPRICEA", "OUTPRICEB", "OUTPRICEC", "OUTPRICED", "OUTPRICEE", "OUTPRICEF"};
const char *const kPriceColumns[6] = {"pr_outprice",   "pr_outprice_b", "pr_outprice_c",
                                      "pr_outprice_d", "pr_outprice_e", "pr_outprice_f"};

// format_0 is just the starting format; FormShow replaces it when the settings give a number of
// decimals.
GridColumn numberColumn(const QString &field, const QString &caption, int band)
{
    GridColumn c = bulkEditColumn(field, caption, band, 80);
    c.kind = ColumnKind::Number;
    c.numberFormat = text::NumberFormat::format_0;
    return c;
}

// readRows, cellEdited and editRow find cells by field name, so a column can be moved here without
// touching them, but a renamed one must be renamed there too.
std::vector<GridColumn> buildColumns()
{
    std::vector<GridColumn> cols;
    GridColumn tick = bulkEditColumn(QStringLiteral("CHOICE"), QString(), kBandProduct, 30);
    tick.kind = ColumnKind::Tick;
    cols.push_back(tick);
    cols.push_back(bulkHiddenColumn(QStringLiteral("NO")));
    GridColumn code = bulkEditColumn(QStringLiteral("CODE"), QStringLiteral("코드"), kBandProduct, 80, false);
    code.focusable = false; // never written: the cell cursor passes over it
    cols.push_back(code);
    cols.push_back(bulkEditColumn(QStringLiteral("PUMMYUNG"), QStringLiteral("품명"), kBandProduct, 160));
    cols.push_back(bulkEditColumn(QStringLiteral("GUKUK"), QStringLiteral("규격"), kBandProduct, 90));
    cols.push_back(bulkEditColumn(QStringLiteral("DANWI"), QStringLiteral("단위"), kBandProduct, 60));
    // The group link that gets saved. The visible code and name columns are two ways to choose it,
    // and cellEdited keeps the three in step.
    cols.push_back(bulkHiddenColumn(QStringLiteral("PBNO")));
    cols.push_back(bulkEditColumn(QStringLiteral("PBCODE"), QStringLiteral("코드"), kBandGroup, 70));
    cols.push_back(bulkEditColumn(QStringLiteral("PBNAME"), QStringLiteral("분류"), kBandGroup, 100));
    cols.push_back(numberColumn(QStringLiteral("SAFESU"), QStringLiteral("적정재고"), kBandStock));
    GridColumn tax = bulkEditColumn(QStringLiteral("TAX"), QStringLiteral("과세구분"), kBandStock, 70);
    // The cell holds the word and not the stored letter: readRows translates on the way in,
    // editRow on the way out.
    tax.items = kTaxTypeListWords;
    cols.push_back(tax);
    cols.push_back(numberColumn(QStringLiteral("INPRICE"), QStringLiteral("입고가"), kBandPrice));
    for (const char *f : kPriceFields)
        cols.push_back(numberColumn(QLatin1String(f), QString(), kBandPrice)); // captions: the settings
    cols.push_back(bulkEditColumn(QStringLiteral("MEMO"), QStringLiteral("메모"), kBandLast, 160));
    // The names as they were read. They stay unchanged while the visible cells are edited, so the
    // save can tell whether the copies in deals need rewriting.
    for (const char *f : {"OLDPUMMYUNG", "OLDGUKUK", "OLDDANWI"})
        cols.push_back(bulkHiddenColumn(QLatin1String(f)));
    cols.push_back(bulkEditColumn(QStringLiteral("barcode"), QStringLiteral("바코드"), kBandLast, 110));
    return cols;
}

std::vector<grid::GridBand> buildBands()
{
    return {grid::GridBand(QStringLiteral("품목")), grid::GridBand(QStringLiteral("품목분류")),
            grid::GridBand(QString(), true, QStringLiteral("stock")), grid::GridBand(QStringLiteral("단가")),
            grid::GridBand(QString(), true, QStringLiteral("last"))};
}

// Used for the values written and for both sides of the name comparison, so a part of the text
// that is cut off on writing cannot count as a changed name.
QString cut(const char *column, const QString &value)
{
    return cutProductText(QLatin1String(column), value);
}

} // namespace

// ---------------------------------------------------------------- the write

const QStringList &productEditColumnNames()
{
    // The same fifteen columns that productEditColumns() fills. readRows stores them as the state
    // to compare with, so a column added to one function must be added to the other and to the
    // select in readRows.
    static const QStringList names{
        QStringLiteral("pr_pummyung"),   QStringLiteral("pr_gukuk"),      QStringLiteral("pr_danwi"),
        QStringLiteral("pr_inprice"),    QStringLiteral("pr_outprice"),   QStringLiteral("pr_outprice_b"),
        QStringLiteral("pr_outprice_c"), QStringLiteral("pr_outprice_d"), QStringLiteral("pr_outprice_e"),
        QStringLiteral("pr_outprice_f"), QStringLiteral("pr_tex"),        QStringLiteral("pr_safesu"),
        QStringLiteral("pr_pb_no"),      QStringLiteral("pr_barcode"),    QStringLiteral("pr_memo")};
    return names;
}

// The row's values under their database column names, with the texts already cut. Used once for
// the write and once more after it, to bring loaded_ up to what was written.
db::Params productEditColumns(const ProductEditRow &r)
{
    db::Params p{{QStringLiteral("pr_pummyung"), cut("pr_pummyung", r.pr_pummyung)},
                 {QStringLiteral("pr_gukuk"), cut("pr_gukuk", r.pr_gukuk)},
                 {QStringLiteral("pr_danwi"), cut("pr_danwi", r.pr_danwi)},
                 {QStringLiteral("pr_inprice"), r.pr_inprice}};
    for (int i = 0; i < 6; ++i)
        p.emplace_back(QLatin1String(kPriceColumns[i]), r.pr_outprice[i]);
    p.emplace_back(QStringLiteral("pr_tex"), r.pr_tex);
    p.emplace_back(QStringLiteral("pr_safesu"), r.pr_safesu);
    // 0 stands for no group. For a product whose stored link points to a group that is gone, the
    // row carries no group either, so saving any edit of that product also replaces the dead link.
    p.emplace_back(QStringLiteral("pr_pb_no"), r.pr_pb_no);
    p.emplace_back(QStringLiteral("pr_barcode"), cut("pr_barcode", r.pr_barcode));
    p.emplace_back(QStringLiteral("pr_memo"), cut("pr_memo", r.pr_memo));
    return p;
}

// Writes all rows or none: an exception for one row leaves the transaction and undoes the rows
// before it. The step callback may be empty; otherwise it runs once after each row, still inside
// the transaction, so its count is progress and not proof of a commit.
void writeProductEdits(db::Database &db, const std::vector<ProductEditRow> &rows, bool syncNames,
                       const std::function<void()> &step)
{
    // Collected up front so that every lock is asked for before the first update.
    std::vector<int> keys;
    for (const ProductEditRow &r : rows)
        keys.push_back(r.pr_no);
    db::withTransaction(db, [&] {
        // Every product first, by key, as the writers of deal rows take them.
        db::lockRows(db, QStringLiteral("product"), QStringLiteral("pr_no"), keys);
        for (const ProductEditRow &r : rows) {
            // Compares the values as read with the values as edited. If only price B went from 100
            // to 120, pr_outprice_b is the one column that differs and the other fourteen are left
            // out of the update.
            updateProduct(db, r.pr_no, db::changedColumns(r.loaded, productEditColumns(r)));
            const QString name = cut("pr_pummyung", r.pr_pummyung), spec = cut("pr_gukuk", r.pr_gukuk),
                          unit = cut("pr_danwi", r.pr_danwi);
            // One differing name, spec or unit is enough to rewrite the copies with all three. A
            // row where only prices or the memo changed leaves the deals alone, even with the
            // option on.
            if (syncNames
                && (name != cut("pr_pummyung", r.oldPummyung) || spec != cut("pr_gukuk", r.oldGukuk)
                    || unit != cut("pr_danwi", r.oldDanwi)))
                rewriteProductNameCopies(db, r.pr_no, ProductNames{QString(), name, spec, unit});
            if (step)
                step();
        }
    });
}

// ---------------------------------------------------------------- the window

TProductNameEdit_f::TProductNameEdit_f(Tdbmdl_f &dm, QAbstractButton *registerBtnAll, QWidget *parent,
                                       const ProgramFolder &folder)
    : FirstShowDialog(parent), dm_(dm), btnAll_(registerBtnAll)
{
    setObjectName(QStringLiteral("TProductNameEdit_f"));
    preGrid1TV1 = new grid::Grid(buildColumns(), buildBands(), this);
    preGrid1TV1->setObjectName(QStringLiteral("preGrid1TV1"));

    const BulkActions actions = bulkActions(this);
    ac_sav = actions.save;
    ac_sav->setText(QStringLiteral("저장"));
    ac_ext = actions.close;
    connect(ac_sav, &QAction::triggered, this, &TProductNameEdit_f::ac_savExecute);
    connect(ac_ext, &QAction::triggered, this, &TProductNameEdit_f::ac_extExecute);

    grp_sync = new QGroupBox(QStringLiteral("이미 입력 완료된 거래(매입, 매출, 재고조정) 동기화"), this);
    grp_sync->setObjectName(QStringLiteral("grp_sync"));
    cb_product = new QCheckBox(QStringLiteral("품명"), grp_sync);
    cb_product->setObjectName(QStringLiteral("cb_product"));
    // On by default: changed names are carried into existing deals unless the user clears the box
    // before saving.
    cb_product->setChecked(true);
    auto *syncRow = new QHBoxLayout(grp_sync);
    syncRow->addWidget(cb_product);
    syncRow->addStretch();

    auto *main = new QVBoxLayout(this);
    main->addLayout(bulkEditHeader(this, QStringLiteral("일괄 품목 수정"), grp_sync, actions));
    main->addWidget(preGrid1TV1, 1);

    // Made without a parent, so the setParent call below is what ties its lifetime to the window.
    layout_ = new grid::RegisterLayout(preGrid1TV1, folder.filePath(QStringLiteral("TableConf/ProductNameEdit1.ini")));
    layout_->setParent(this);
    ac_SettingSave = layout_->saveAction();
    ac_SettingSave->setObjectName(QStringLiteral("ac_SettingSave"));
    ac_SettingOriginal = layout_->removeAction();
    ac_SettingOriginal->setObjectName(QStringLiteral("ac_SettingOriginal"));
    bulkLayoutMenu(*preGrid1TV1, *layout_, this);

    markTickedRows(*preGrid1TV1);
    // Edits arrive here cell by cell; cellEdited fills in the partner group cell and ticks the
    // row.
    connect(preGrid1TV1, &grid::Grid::valueEdited, this, &TProductNameEdit_f::cellEdited);
    enterMovesToNextCell(*preGrid1TV1);
    resize(1180, 640);
}

TProductNameEdit_f::~TProductNameEdit_f() = default;

void TProductNameEdit_f::FormShow()
{
    showBulkList(*this, *preGrid1TV1, *layout_);
    grid::GridModel &m = preGrid1TV1->model();
    // Decimals "0" to "3" choose the format; any other value keeps the designed one.
    const Settings settings(dm_.InfoData1);
    auto formatBy = [&](const char *field, std::optional<int> decimals) {
        if (!decimals)
            return;
        // The number goes through text because decimalsFormat takes the setting as a string: 2
        // becomes "2".
        const text::NumberFormat f = text::decimalsFormat(QString::number(*decimals));
        m.updateColumn(m.columnIndex(QLatin1String(field)), [f](GridColumn &c) { c.numberFormat = f; });
    };
    formatBy("SAFESU", settings.quantityDecimals());
    formatBy("INPRICE", settings.priceDecimals());
    for (int i = 0; i < 6; ++i) {
        formatBy(kPriceFields[i], settings.priceDecimals());
        // Builds ki_price_a for i = 0 up to ki_price_f for i = 5. The caption replaces the empty
        // one given in buildColumns.
        const QString caption = dm_.setting(QStringLiteral("ki_price_") + QChar(QLatin1Char('a' + i)));
        m.updateColumn(m.columnIndex(QLatin1String(kPriceFields[i])), [caption](GridColumn &c) { c.caption = caption; });
    }

    // The group list first, so the rows find their partners.
    dm_.loadPrGroupData1();
    // Both lists start with an empty entry so that the user can choose no group. Equal codes or
    // names of different groups stay in the lists; cellEdited decides which group is meant.
    QStringList codes{QString()}, names{QString()};
    for (const GroupRow &g : dm_.PrGroupData1) {
        codes << g.m_pbcode;
        names << g.m_pbname;
    }
    m.updateColumn(m.columnIndex(QStringLiteral("PBCODE")), [codes](GridColumn &c) { c.items = codes; });
    m.updateColumn(m.columnIndex(QStringLiteral("PBNAME")), [names](GridColumn &c) { c.items = names; });

    loadRows();
}

// Reads active products into grid records and, as a side effect, renews their entries in loaded_.
// The condition is appended as it stands to the where clause, so it must be empty or begin with "
// and ", with its values passed in params. Putting the records into the grid is left to the
// caller: loadRows sets the whole list, reloadProduct one row.
std::vector<grid::Record> TProductNameEdit_f::readRows(const QString &condition, const db::Params &params)
{
    const QString sql =
        QStringLiteral("select p.pr_no, p.pr_code, p.pr_pummyung, p.pr_gukuk, p.pr_danwi, p.pr_tex, p.pr_inprice, "
                       "p.pr_outprice, p.pr_outprice_b, p.pr_outprice_c, p.pr_outprice_d, p.pr_outprice_e, "
                       "p.pr_outprice_f, p.pr_safesu, p.pr_pb_no, p.pr_memo, p.pr_barcode, pb.pb_no, pb.pb_code, "
                       "pb.pb_name from product p left join pr_bunryu pb on (p.pr_pb_no = pb.pb_no) "
                       "where (p.pr_inout = 'I')")
        + condition + productListOrder(Settings(dm_.InfoData1));
    const grid::GridModel &m = preGrid1TV1->model();
    const db::RowSet read = db::readRows(dm_.FDConnection1, sql, params);
    // Every field's model column and every read column by name, once for the read.
    auto field = [&m](const char *name) { return size_t(m.columnIndex(QLatin1String(name))); };
    auto column = [&read](const char *name) { return read.columnIndex(QLatin1String(name)); };
    const int prNo = column("pr_no"), prCode = column("pr_code"), prPummyung = column("pr_pummyung"),
              prGukuk = column("pr_gukuk"), prDanwi = column("pr_danwi"), pbNo = column("pb_no"),
              pbCode = column("pb_code"), pbName = column("pb_name"), prSafesu = column("pr_safesu"),
              prTex = column("pr_tex"), prInprice = column("pr_inprice"), prMemo = column("pr_memo"),
              prBarcode = column("pr_barcode");
    std::vector<std::pair<size_t, int>> prices;
    for (int i = 0; i < 6; ++i)
        prices.emplace_back(field(kPriceFields[i]), column(kPriceColumns[i]));
    const size_t fChoice = field("CHOICE"), fNo = field("NO"), fCode = field("CODE"), fPummyung = field("PUMMYUNG"),
                 fGukuk = field("GUKUK"), fDanwi = field("DANWI"), fPbNo = field("PBNO"), fPbCode = field("PBCODE"),
                 fPbName = field("PBNAME"), fSafesu = field("SAFESU"), fTax = field("TAX"),
                 fInprice = field("INPRICE"), fMemo = field("MEMO"), fOldPummyung = field("OLDPUMMYUNG"),
                 fOldGukuk = field("OLDGUKUK"), fOldDanwi = field("OLDDANWI"), fBarcode = field("barcode");
    // Positions of the editable columns in this read, in the order of productEditColumnNames(), as
    // readColumns gets both lists side by side.
    std::vector<int> stored;
    for (const QString &c : productEditColumnNames())
        stored.push_back(read.columnIndex(c));
    std::vector<grid::Record> rows;
    rows.reserve(size_t(read.rowCount()));
    for (int i = 0; i < read.rowCount(); ++i) {
        // One cell per model column, hidden ones included, since the field positions used below
        // are model column indexes.
        grid::Record r(size_t(m.columnCount()));
        auto text = [&](int c) { return read.string(i, c); };
        const int no = int(read.integer(i, prNo));
        // A freshly read row starts unticked, so a row replaced by reloadProduct also drops out of
        // the next save until it is edited or ticked again.
        r[fChoice] = false;
        r[fNo] = no;
        r[fCode] = text(prCode);
        r[fPummyung] = text(prPummyung);
        r[fGukuk] = text(prGukuk);
        r[fDanwi] = text(prDanwi);
        // A link to a group that no longer exists shows no group.
        r[fPbNo] = int(read.integer(i, pbNo));
        r[fPbCode] = text(pbCode);
        r[fPbName] = text(pbName);
        r[fSafesu] = read.real(i, prSafesu);
        r[fTax] = taxTypeListWord(text(prTex));
        r[fInprice] = read.real(i, prInprice);
        for (const auto &[f, c] : prices)
            r[f] = read.real(i, c);
        r[fMemo] = text(prMemo);
        r[fOldPummyung] = text(prPummyung);
        r[fOldGukuk] = text(prGukuk);
        r[fOldDanwi] = text(prDanwi);
        r[fBarcode] = text(prBarcode);
        rows.push_back(std::move(r));
        // What the save compares with: the columns as stored.
        loaded_[no] = readColumns(read, i, productEditColumnNames(), stored);
    }
    return rows;
}

void TProductNameEdit_f::loadRows()
{
    // Emptied before the read so that products no longer in the list leave no entry behind.
    loaded_.clear();
    try {
        preGrid1TV1->setRows(readRows(QString(), {}));
    } catch (const db::DbError &e) {
        QMessageBox::critical(this, applicationTitle(),
                              QStringLiteral("품목 목록을 읽지 못하였습니다.\n") + e.text());
        return;
    }
    preGrid1TV1->focusFirstShown();
}

// Replaces a single row after a save met a product that had changed in the database. The user's
// edits in that row are lost, while the other rows keep theirs, and the renewed loaded_ entry lets
// the next save compare with the present state.
void TProductNameEdit_f::reloadProduct(int no)
{
    const int record = preGrid1TV1->model().findRecord(QStringLiteral("NO"), no);
    if (record < 0)
        return;
    std::vector<grid::Record> rows;
    try {
        rows = readRows(QStringLiteral(" and p.pr_no = :no"), {{QStringLiteral("no"), no}});
    } catch (const db::DbError &) {
        return; // the row stays; the next save compares with what was read before
    }
    // No row comes back when the product was deleted, but also when it was switched to stopped, as
    // readRows takes active products only. Either way it leaves the list.
    if (rows.empty()) {
        loaded_.erase(no);
        preGrid1TV1->model().removeRecord(record);
    } else {
        preGrid1TV1->model().setRecord(record, rows.front());
    }
}

void TProductNameEdit_f::cellEdited(int record, const QString &field)
{
    // Without this return, clearing a tick would count as an edit and the last line would set it
    // again.
    if (field == QLatin1String("CHOICE"))
        return;
    grid::GridModel &m = preGrid1TV1->model();
    // Finds the group for the code or name just entered and sets the link and the other visible
    // cell. Empty or unmatched text gives link 0 and an empty partner cell. Say groups 3 and 8
    // share a name: a row already in 8 first matches 3 and then moves on to 8, while a row in
    // group 5 stays with 3, the first match.
    auto lookup = [&](bool byCode) {
        const QString v = m.value(record, field).toString();
        const int current = m.value(record, QStringLiteral("PBNO")).toInt();
        const GroupRow *match = nullptr;
        if (!v.isEmpty())
            for (const GroupRow &g : dm_.PrGroupData1) {
                if ((byCode ? g.m_pbcode : g.m_pbname) != v)
                    continue;
                // Equal codes or names elsewhere leave the row's own group.
                if (!match || g.m_pbno == current)
                    match = &g;
            }
        m.setValue(record, QStringLiteral("PBNO"), match ? match->m_pbno : 0);
        m.setValue(record, byCode ? QStringLiteral("PBNAME") : QStringLiteral("PBCODE"),
                   match ? (byCode ? match->m_pbname : match->m_pbcode) : QString());
    };
    if (field == QLatin1String("PBCODE"))
        lookup(true);
    else if (field == QLatin1String("PBNAME"))
        lookup(false);
    // Any edit marks the row for saving. The tick stays when the old value is typed back; the user
    // can clear it to keep the row out of the save.
    m.setTicked(record, QStringLiteral("CHOICE"), true);
}

// Collects a grid row into the form writeProductEdits takes, with the cell texts uncut, the tax
// word turned back into its letter and the state last read from loaded_.
ProductEditRow TProductNameEdit_f::editRow(int record) const
{
    const grid::GridModel &m = preGrid1TV1->model();
    auto t = [&](const char *field) { return m.value(record, QLatin1String(field)).toString(); };
    auto n = [&](const char *field) { return m.value(record, QLatin1String(field)).toDouble(); };
    ProductEditRow r;
    r.pr_no = m.value(record, QStringLiteral("NO")).toInt();
    r.pr_pummyung = t("PUMMYUNG");
    r.pr_gukuk = t("GUKUK");
    r.pr_danwi = t("DANWI");
    r.pr_pb_no = m.value(record, QStringLiteral("PBNO")).toInt();
    r.pr_safesu = n("SAFESU"); // an emptied cell holds no number: 0
    r.pr_tex = taxTypeLetter(t("TAX"));
    r.pr_inprice = n("INPRICE");
    for (int i = 0; i < 6; ++i)
        r.pr_outprice[i] = n(kPriceFields[i]);
    r.pr_memo = t("MEMO");
    r.pr_barcode = t("barcode");
    r.oldPummyung = t("OLDPUMMYUNG");
    r.oldGukuk = t("OLDGUKUK");
    r.oldDanwi = t("OLDDANWI");
    // find and not [], because this method is const and must not add an entry for an unknown key.
    if (const auto it = loaded_.find(r.pr_no); it != loaded_.end())
        r.loaded = it->second;
    return r;
}

void TProductNameEdit_f::ac_savExecute()
{
    const grid::GridModel &m = preGrid1TV1->model();
    const std::vector<int> ticked = m.tickedRecords(QStringLiteral("CHOICE"));
    // All ticked rows are checked before the first write. The first one without a name or tax type
    // gets the message and the focus, and nothing is saved.
    for (int r : ticked) {
        QString message;
        if (m.value(r, QStringLiteral("PUMMYUNG")).toString().isEmpty())
            message = kProductBulkNoName;
        else if (m.value(r, QStringLiteral("TAX")).toString().isEmpty())
            message = kProductBulkNoTax;
        if (!message.isEmpty()) {
            QMessageBox::information(this, applicationTitle(), message);
            preGrid1TV1->focusRecord(r);
            return;
        }
    }
    std::vector<ProductEditRow> rows;
    rows.reserve(ticked.size());
    for (int r : ticked)
        rows.push_back(editRow(r));
    try {
        // Sized to the number of rows and advanced once per row by the callback; as a local of the
        // try block it is gone before a message box of the handlers opens.
        GaugeScope gauge(int(rows.size()), this);
        writeProductEdits(dm_.FDConnection1, rows, cb_product->isChecked(), [&gauge] { gauge.step(); });
    } catch (const db::StaleRecord &stale) {
        // Nothing was written; that product shows what is stored, the other rows keep their edits.
        QString name;
        // The message names the product as it was read, since the name cell may hold an edit that
        // was never stored.
        for (const ProductEditRow &r : rows)
            if (QVariant(r.pr_no) == stale.key())
                name = r.oldPummyung;
        QMessageBox::information(
            this, applicationTitle(),
            (stale.deleted() ? kProductBulkDeletedElsewhere : kProductBulkChangedElsewhere).arg(name));
        reloadProduct(stale.key().toInt());
        return;
    } catch (const std::exception &e) {
        // Rows and ticks stay as they are; the register was not changed, so it is not reloaded.
        showFailure(this, QMessageBox::Critical, kProductBulkEditFailed, QString::fromUtf8(e.what()));
        return;
    }
    // What was written is what the rows read now, so a second save compares with it. The old
    // names stay: a second save repeats the copies' rewrite with the same texts.
    for (const ProductEditRow &r : rows)
        takeWritten(loaded_[r.pr_no], db::changedColumns(r.loaded, productEditColumns(r)));
    // Has the register reload its list through its own button, after a successful save only. The
    // button may be null, and then nothing is reloaded.
    if (btnAll_)
        btnAll_->click();
}

void TProductNameEdit_f::ac_extExecute()
{
    close();
}

// Puts the opening of this window behind a hook, so the caller needs only a parent and the button
// to click after a save. dm is captured by reference and must outlive the hook; folder is copied.
// The window lives on the stack and exec() blocks until it is closed, so the button pointer is
// needed no longer than that call.
void installProductBulkEditHook(Tdbmdl_f &dm, const ProgramFolder &folder)
{
    productWindowHooks().bulkEdit = [&dm, folder](QWidget *parent, QAbstractButton *reloadList) {
        TProductNameEdit_f window(dm, reloadList, parent, folder);
        window.exec();
    };
}

} // namespace kovantu::app
