#include "deals/entry/productchoicelists.h"

#include "app/dbmdl.h"
#include "deals/entry/dealloaders.h"
#include "masters/products/productrecord.h"
#include "platform/db/query.h"
#include "platform/db/rowreader.h"
#include "platform/db/transaction.h"

#include <QStringMatcher>

namespace kovantu::app {

namespace {

// The register search and the group filter on the product columns of alias p. CONTAINING takes
// the text literally ("%", "_" and "'" are plain characters); an empty text adds nothing, so
// products whose searched columns are null still show.
void addProductConditions(QString &sql, db::Params &params, const ChooserQuery &q)
{
    if (q.pb_no != 0) {
        sql += QStringLiteral(" and p.pr_pb_no = :pb");
        params.emplace_back(QStringLiteral("pb"), q.pb_no);
    }
    if (q.findText.isEmpty())
        return;
    sql += q.findColumn == 0 ? QStringLiteral(" and p.pr_code containing :text")
                             : QStringLiteral(" and (p.pr_pummyung containing :text or p.pr_gukuk containing :text)");
    params.emplace_back(QStringLiteral("text"), q.findText);
}

QString orderBy(ListOrder order, const QString &byCode, const QString &byName)
{
    switch (order) {
    case ListOrder::ByCode:
        return QStringLiteral(" order by ") + byCode;
    case ListOrder::ByName:
        return QStringLiteral(" order by ") + byName;
    case ListOrder::Other:
        break;
    }
    return {};
}

const QString kHistoryColumns = QStringLiteral(
    "ch_cu_no, ch_pr_no, ch_date, ch_cucode, ch_cunick, ch_pr_code, ch_pr_pummyung, ch_pr_gukuk, ch_pr_danwi, "
    "ch_salesu, ch_saledan, ch_vat, ch_salegum, ch_salevat, ch_salesum");

std::vector<HistoryRow> readHistory(db::Database &db, const QString &sql, const db::Params &params)
{
    const db::RowSet q = db::readRows(db, sql, params);
    std::vector<HistoryRow> rows(std::size_t(q.rowCount()));
    for (int i = 0; i < q.rowCount(); ++i) {
        HistoryRow &r = rows[std::size_t(i)];
        r.cu_no = int(q.integer(i, 0));
        r.pr_no = int(q.integer(i, 1));
        r.date = q.string(i, 2);
        r.cuCode = q.string(i, 3);
        r.cuNick = q.string(i, 4);
        r.code = q.string(i, 5);
        r.pummyung = q.string(i, 6);
        r.gukuk = q.string(i, 7);
        r.danwi = q.string(i, 8);
        r.su = q.real(i, 9);
        r.dan = q.real(i, 10);
        r.taxLetter = q.string(i, 11);
        r.gum = q.real(i, 12);
        r.vat = q.real(i, 13);
        r.sum = q.real(i, 14);
    }
    return rows;
}

std::vector<AssignedRow> readAssigned(db::Database &db, const QString &sql, const db::Params &params)
{
    const db::RowSet q = db::readRows(db, sql, params);
    std::vector<AssignedRow> rows(std::size_t(q.rowCount()));
    for (int i = 0; i < q.rowCount(); ++i) {
        AssignedRow &r = rows[std::size_t(i)];
        r.pr_no = int(q.integer(i, 0));
        r.code = q.string(i, 1);
        r.pummyung = q.string(i, 2);
        r.gukuk = q.string(i, 3);
        r.danwi = q.string(i, 4);
        r.qty = q.real(i, 5);
        r.price = q.real(i, 6);
        r.taxLetter = q.string(i, 7);
        r.nowsu = q.real(i, 8);
        r.safesu = q.real(i, 9);
    }
    return rows;
}

// Special prices outlive their product (a delete or a merge leaves them): only those whose
// product still exists are offered, so a choice never writes a key that names nothing.
const QString kAssignedSelect = QStringLiteral(
    "select a.ap_prno, p.pr_code, p.pr_pummyung, p.pr_gukuk, p.pr_danwi, a.ap_qty, a.ap_price, a.ap_typetax, "
    "p.pr_nowsu, p.pr_safesu from assignmentprice a join product p on a.ap_prno = p.pr_no "
    "where a.ap_cuno = :cu and a.ap_typedeal = :side");

// Every chooser row names its product and tax letter by the same member names.
template <class Row> ChosenLine productLine(const Row &row, double su, double dan)
{
    ChosenLine l;
    l.byHand = row.pr_no == 0;
    l.pr_no = row.pr_no;
    l.code = row.code;
    l.pummyung = row.pummyung;
    l.gukuk = row.gukuk;
    l.danwi = row.danwi;
    l.taxIndex = taxBoxIndex(row.taxLetter);
    l.su = su;
    l.dan = dan;
    return l;
}

} // namespace

std::shared_ptr<const db::RowSet> readAllProducts(db::Database &db, const ChooserQuery &q)
{
    // Each flag is one indexed probe per product inside this statement, never a query per row.
    QString sql = QStringLiteral(
                      "select p.pr_no, p.pr_code, p.pr_pummyung, p.pr_gukuk, p.pr_danwi, p.pr_inprice, p.%1, p.pr_tex, "
                      "p.pr_nowsu, p.pr_safesu, "
                      "(select count(*) from assignmentprice a where a.ap_prno = p.pr_no and a.ap_cuno = :cu "
                      "and a.ap_typedeal = :side), "
                      "case when exists (select 1 from maechul m where m.ch_pr_no = p.pr_no and m.ch_cu_no = :cu "
                      "and m.ch_gbcode_first = :side) then 1 else 0 end "
                      "from product p where p.pr_inout = :onsale")
                      .arg(levelPriceColumn(q.clas));
    db::Params params{{QStringLiteral("cu"), q.cu_no}, {QStringLiteral("side"), q.side},
                      {QStringLiteral("onsale"), kProductOnSale}};
    addProductConditions(sql, params, q);
    sql += orderBy(q.order, QStringLiteral("p.pr_code"), QStringLiteral("p.pr_pummyung, p.pr_gukuk"));
    return std::make_shared<const db::RowSet>(db::readRows(db, sql, params));
}

ProductListRow productListRow(const db::RowSet &r, int i)
{
    ProductListRow row;
    row.pr_no = int(r.integer(i, kAllNo));
    row.code = r.string(i, kAllCode);
    row.pummyung = r.string(i, kAllPummyung);
    row.gukuk = r.string(i, kAllGukuk);
    row.danwi = r.string(i, kAllDanwi);
    row.inprice = r.real(i, kAllInprice);
    row.levelPrice = r.real(i, kAllLevelPrice);
    row.taxLetter = r.string(i, kAllTax);
    row.nowsu = r.real(i, kAllNowsu);
    row.safesu = r.real(i, kAllSafesu);
    row.hasSpecialPrice = r.integer(i, kAllSpecial) > 0;
    row.tradedBefore = r.integer(i, kAllTraded) > 0;
    return row;
}

std::vector<ProductListRow> loadAllProducts(db::Database &db, const ChooserQuery &q)
{
    const std::shared_ptr<const db::RowSet> read = readAllProducts(db, q);
    std::vector<ProductListRow> rows;
    rows.reserve(std::size_t(read->rowCount()));
    for (int i = 0; i < read->rowCount(); ++i)
        rows.push_back(productListRow(*read, i));
    return rows;
}

std::vector<AssignedRow> loadAssignedProducts(db::Database &db, const ChooserQuery &q)
{
    QString sql = kAssignedSelect;
    db::Params params{{QStringLiteral("cu"), q.cu_no}, {QStringLiteral("side"), q.side}};
    addProductConditions(sql, params, q);
    sql += orderBy(q.order, QStringLiteral("a.ap_typedeal, p.pr_code"),
                   QStringLiteral("a.ap_typedeal, p.pr_pummyung, p.pr_gukuk"));
    return readAssigned(db, sql, params);
}

std::vector<PreviousRow> loadPreviousProducts(db::Database &db, const ChooserQuery &q)
{
    // The latest date per product is taken on this side only; the lines of that date are then
    // taken whatever their kind, so a return of the same day shows beside the sale.
    QString sql = QStringLiteral(
        "select m.ch_date, p.pr_no, p.pr_code, p.pr_pummyung, p.pr_gukuk, p.pr_danwi, m.ch_gbcode_first, "
        "m.ch_salesu, m.ch_saledan, m.ch_vat, p.pr_nowsu, p.pr_safesu "
        "from (select ch_pr_no as last_pr, max(ch_date) as last_date from maechul "
        "where ch_cu_no = :cu and ch_pr_no <> 0 and ch_gbcode_first = :side group by ch_pr_no) l "
        "join maechul m on m.ch_pr_no = l.last_pr and m.ch_date = l.last_date and m.ch_cu_no = :cu "
        "join product p on p.pr_no = m.ch_pr_no "
        "where p.pr_inout = :onsale");
    db::Params params{{QStringLiteral("cu"), q.cu_no}, {QStringLiteral("side"), q.side},
                      {QStringLiteral("onsale"), kProductOnSale}};
    addProductConditions(sql, params, q);
    // One row per product, date, kind, quantity, price and tax: the lines' copies of code and
    // name only order the rows, so lines that differ in a copied name make no second row.
    sql += QStringLiteral(" group by m.ch_date, p.pr_no, p.pr_code, p.pr_pummyung, p.pr_gukuk, p.pr_danwi, "
                          "m.ch_gbcode_first, m.ch_salesu, m.ch_saledan, m.ch_vat, p.pr_nowsu, p.pr_safesu");
    sql += orderBy(q.order, QStringLiteral("min(m.ch_pr_code)"),
                   QStringLiteral("min(m.ch_pr_pummyung), min(m.ch_pr_gukuk)"));
    const db::RowSet r = db::readRows(db, sql, params);
    std::vector<PreviousRow> rows(std::size_t(r.rowCount()));
    for (int i = 0; i < r.rowCount(); ++i) {
        PreviousRow &row = rows[std::size_t(i)];
        row.date = r.string(i, 0);
        row.pr_no = int(r.integer(i, 1));
        row.code = r.string(i, 2);
        row.pummyung = r.string(i, 3);
        row.gukuk = r.string(i, 4);
        row.danwi = r.string(i, 5);
        row.kind = r.string(i, 6);
        row.su = r.real(i, 7);
        row.dan = r.real(i, 8);
        row.taxLetter = r.string(i, 9);
        row.nowsu = r.real(i, 10);
        row.safesu = r.real(i, 11);
    }
    return rows;
}

namespace {

// A text found in at most this many distinct line names is searched name by name.
constexpr int kHistoryNameWalks = 64;

// The kept texts as this connection first read them, case-folded. Texts kept since (here or on
// another computer) are missing, so a word can only look rarer than it is, and a word that
// looks rare is asked of the database anyway: the memory never decides which lines show.
struct KeptTextMemory {
    bool loaded = false;
    std::vector<QString> names, models; // a null name is kept as a null QString
};

// True when the memory alone shows the text to be common, or found in a text without a name:
// the walk along the date index then serves it, without the statement over the kept texts.
bool keptTextsShowCommon(db::Database &db, const QString &text)
{
    KeptTextMemory &m = db.memory<KeptTextMemory>();
    if (!m.loaded) {
        const db::RowSet r = db::readRows(db, QStringLiteral("select mt_pummyung, mt_gukuk from maechul_text"));
        m.names.reserve(std::size_t(r.rowCount()));
        m.models.reserve(std::size_t(r.rowCount()));
        for (int i = 0; i < r.rowCount(); ++i) {
            m.names.push_back(r.isNull(i, 0) ? QString() : r.string(i, 0).toCaseFolded());
            m.models.push_back(r.string(i, 1).toCaseFolded());
        }
        m.loaded = true;
    }
    const QStringMatcher matcher(text.toCaseFolded());
    int found = 0;
    for (std::size_t i = 0; i < m.names.size(); ++i) {
        if (matcher.indexIn(m.names[i]) < 0 && matcher.indexIn(m.models[i]) < 0)
            continue;
        if (m.names[i].isNull() || ++found > kHistoryNameWalks)
            return true;
    }
    return false;
}

// The lines of a rare text: the names that contain it (from maechul_text), then each name's
// newest lines along its own descending index, merged. Nothing when the text is common or a
// matching text has no name (the walk along the date index serves those).
std::optional<std::vector<HistoryRow>> searchHistoryByNames(db::Database &db, const QString &side,
                                                            std::optional<int> cu_no, const QString &text)
{
    if (keptTextsShowCommon(db, text))
        return std::nullopt;
    // Texts, not distinct names: with no sort the scan stops at the first few for a common text.
    const db::RowSet texts = db::readRows(
        db,
        QStringLiteral("select first %1 mt_pummyung from maechul_text "
                       "where mt_pummyung containing :text or mt_gukuk containing :text")
            .arg(kHistoryNameWalks + 1),
        {{QStringLiteral("text"), text}});
    if (texts.rowCount() > kHistoryNameWalks)
        return std::nullopt;
    QStringList names;
    for (int i = 0; i < texts.rowCount(); ++i) {
        if (texts.isNull(i, 0))
            return std::nullopt;
        if (!names.contains(texts.string(i, 0)))
            names << texts.string(i, 0);
    }
    if (names.isEmpty())
        return std::vector<HistoryRow>{};
    db::Params params{{QStringLiteral("side"), side}, {QStringLiteral("text"), text}};
    QString filter = QStringLiteral(" and ch_gbcode_first = :side");
    if (cu_no) {
        filter += QStringLiteral(" and ch_cu_no = :cu");
        params.emplace_back(QStringLiteral("cu"), *cu_no);
    }
    filter += QStringLiteral(" and (ch_pr_pummyung containing :text or ch_pr_gukuk containing :text)");
    QStringList walks;
    for (int i = 0; i < names.size(); ++i) {
        const QString name = QStringLiteral("n%1").arg(i);
        params.emplace_back(name, names[i]);
        walks << QStringLiteral("select * from (select first %1 %2, ch_no from maechul where ch_pr_pummyung = :%3%4 "
                                "order by ch_pr_pummyung desc, ch_date desc, ch_no desc)")
                     .arg(kHistoryLimit)
                     .arg(kHistoryColumns, name, filter);
    }
    return readHistory(db,
                       QStringLiteral("select first %1 %2 from (%3) order by ch_date desc, ch_no desc")
                           .arg(kHistoryLimit)
                           .arg(kHistoryColumns, walks.join(QStringLiteral(" union all "))),
                       params);
}

} // namespace

std::vector<HistoryRow> searchTradeHistory(db::Database &db, const QString &side, std::optional<int> cu_no,
                                           const QString &text)
{
    if (!text.isEmpty())
        if (auto rows = searchHistoryByNames(db, side, cu_no, text))
            return std::move(*rows);
    QString sql = QStringLiteral("select first %1 %2 from maechul where ch_gbcode_first = :side")
                      .arg(kHistoryLimit)
                      .arg(kHistoryColumns);
    db::Params params{{QStringLiteral("side"), side}};
    if (cu_no) {
        sql += QStringLiteral(" and ch_cu_no = :cu");
        params.emplace_back(QStringLiteral("cu"), *cu_no);
    }
    if (!text.isEmpty()) {
        sql += QStringLiteral(" and (ch_pr_pummyung containing :text or ch_pr_gukuk containing :text)");
        params.emplace_back(QStringLiteral("text"), text);
    }
    sql += QStringLiteral(" order by ch_date desc, ch_no desc");
    return readHistory(db, sql, params);
}

std::vector<HistoryRow> productTradeHistory(db::Database &db, const QString &side, int pr_no,
                                            std::optional<int> cu_no)
{
    QString sql = QStringLiteral("select first %1 %2 from maechul where ch_pr_no = :pr and ch_gbcode_first = :side")
                      .arg(kHistoryLimit)
                      .arg(kHistoryColumns);
    db::Params params{{QStringLiteral("pr"), pr_no}, {QStringLiteral("side"), side}};
    if (cu_no) {
        sql += QStringLiteral(" and ch_cu_no = :cu");
        params.emplace_back(QStringLiteral("cu"), *cu_no);
    }
    // Sorting an expression keeps the engine on the product's index: walking the descending
    // date index instead reads every line of the table for a product with few lines.
    sql += QStringLiteral(" order by ch_date || '' desc, ch_no desc");
    return readHistory(db, sql, params);
}

std::vector<GroupListRow> loadProductGroups(db::Database &db, ListOrder order)
{
    QString sql = QStringLiteral("select pb_no, pb_code, pb_name from pr_bunryu");
    sql += orderBy(order, QStringLiteral("pb_code"), QStringLiteral("pb_name"));
    const db::RowSet r = db::readRows(db, sql);
    std::vector<GroupListRow> rows;
    rows.reserve(std::size_t(r.rowCount()));
    for (int i = 0; i < r.rowCount(); ++i)
        rows.push_back({int(r.integer(i, 0)), r.string(i, 1), r.string(i, 2)});
    return rows;
}

ChosenLine registeredPriceLine(const ProductListRow &row, const QString &side, bool taxFromCustomer)
{
    ChosenLine l = productLine(row, 1, side == QLatin1String("B") ? row.inprice : row.levelPrice);
    l.byHand = false; // a registered price always names the listed product
    l.applyTaxType = taxFromCustomer;
    return l;
}

ChosenLine assignedLine(const AssignedRow &row)
{
    return productLine(row, row.qty, row.price);
}

ChosenLine previousRowLine(const PreviousRow &row)
{
    return productLine(row, row.su, row.dan);
}

ChosenLine historyLine(const HistoryRow &row)
{
    return productLine(row, row.su, row.dan);
}

PriceSourceChoice chooseByPriceSource(db::Database &db, const PriceSourceContext &ctx, const ProductListRow &row,
                                      PriceSource source)
{
    PriceSourceChoice c;
    switch (source) {
    case PriceSource::Registered:
        break;
    case PriceSource::Previous:
        if (const auto prev = previousLine(db, ctx.cu_no, row.pr_no, ctx.side)) {
            PreviousRow p;
            p.date = prev->date;
            p.pr_no = row.pr_no;
            p.code = row.code;
            p.pummyung = row.pummyung;
            p.gukuk = row.gukuk;
            p.danwi = row.danwi;
            p.kind = prev->kind;
            p.su = prev->su;
            p.dan = prev->dan;
            p.taxLetter = prev->taxLetter;
            p.nowsu = row.nowsu;
            p.safesu = row.safesu;
            c.line = previousRowLine(p);
            c.previousRows.push_back(std::move(p));
            return c;
        }
        break;
    case PriceSource::Special: {
        c.assignedRows = readAssigned(db, kAssignedSelect + QStringLiteral(" and a.ap_prno = :pr"),
                                      {{QStringLiteral("cu"), ctx.cu_no},
                                       {QStringLiteral("side"), ctx.side},
                                       {QStringLiteral("pr"), row.pr_no}});
        if (!c.assignedRows.empty()) {
            c.line = assignedLine(c.assignedRows.front());
            return c;
        }
        break;
    }
    case PriceSource::Searched:
        c.history = productTradeHistory(db, ctx.side, row.pr_no,
                                        ctx.historyAllCustomers ? std::nullopt : std::optional<int>(ctx.cu_no));
        if (!c.history.empty()) {
            c.outcome = PriceSourceChoice::Outcome::ShowHistory;
            return c;
        }
        break;
    }
    c.line = registeredPriceLine(row, ctx.side, ctx.taxFromCustomer);
    return c;
}

QString priceSourceColumn(const QString &side)
{
    return side == QLatin1String("B") ? QStringLiteral("ki_maeip_dan") : QStringLiteral("ki_maechul_dan");
}

QString writeChooserSetting(Tdbmdl_f &dm, const QString &column, const QString &value)
{
    QString failure;
    try {
        db::withTransaction(dm.FDConnection1, [&] { updateSettings(dm.FDConnection1, {{column, value}}); });
    } catch (const db::DbError &e) {
        failure = kSettingNotSaved + QLatin1Char(' ') + e.text();
    }
    try {
        dm.InfoSetting();
    } catch (const db::DbError &e) {
        if (failure.isEmpty())
            failure = kSettingNotSaved + QLatin1Char(' ') + e.text();
    }
    return failure;
}

} // namespace kovantu::app
