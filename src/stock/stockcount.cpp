/*
 * Works out product stock at the end of a day and keeps the adjustment rows in product_edit. The
 * figure can be reached backwards, from pr_nowsu less the later movements, or forwards from pr_su,
 * for all products or for one. These ways share kSignedQuantity, so a change to the letters that
 * raise or lower stock reaches them together. readStockAtDate takes the backwards way and joins
 * the two results in memory. Adjustments written or deleted here enter the sums through pe_su and
 * pe_date.
 */
#include "stock/stockcount.h"

#include "app/amountrule.h"
#include "app/settings.h"
#include "masters/products/productrecord.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/errors.h"
#include "platform/text/cp949.h"

#include <unordered_map>

namespace kovantu::stock {

using text::cutCp949;

namespace {

// A line's move of the stock: goods in (B, C) raise it, goods out (A, D) lower it.
const QString kSignedQuantity = QStringLiteral(
    "case when ch_gbcode_first in ('B', 'C') then coalesce(ch_salesu, 0) "
    "when ch_gbcode_first in ('A', 'D') then -coalesce(ch_salesu, 0) else 0 end");

} // namespace

// The order text goes into the statement as it stands, so it must begin with a space and may name
// only p or b columns.
QString productsWithPresentStockSql(const QString &order)
{
    return QStringLiteral("select p.pr_no, b.pb_name, p.pr_code, p.pr_pummyung, p.pr_gukuk, p.pr_danwi,"
                          " coalesce(p.pr_nowsu, 0) as nowsu from product p"
                          " left join pr_bunryu b on b.pb_no = p.pr_pb_no") +
           order;
}

QString stockMovedAfterSql()
{
    // Only the days after it are read, along the date indexes, instead of every line since the
    // first. A row without a date counts in the present stock and never at a date.
    return QStringLiteral("select k, sum(q) as moved from ("
                          "  select ch_pr_no as k, %1 as q"
                          "  from maechul where ch_date > :linedate or ch_date is null"
                          "  union all select pe_pr_no, coalesce(pe_su, 0) from product_edit"
                          "  where pe_date > :editdate or pe_date is null) u group by k")
        .arg(kSignedQuantity);
}

QString stockCountedForwardsSql()
{
    // Each product adds a row with its opening pr_su to the union, so a product without movements
    // still appears. It has to be union all: a plain union would drop equal movements, and two
    // lines of 5 would count as 5. Undated rows fail the date comparison and stay out.
    return QStringLiteral(
               "select s.k as pr_no, s.nowsu "
               "from (select k, sum(q) as nowsu from ("
               "  select ch_pr_no as k, %1 as q "
               "  from maechul where ch_date <= :linedate "
               "  union all select pe_pr_no, coalesce(pe_su, 0) from product_edit where pe_date <= :editdate "
               "  union all select pr_no, coalesce(pr_su, 0) from product) u group by k) s")
        .arg(kSignedQuantity);
}

QString productStockAtDateSql()
{
    // A sum over no rows is null, and null plus a number is null, so each sum has its own
    // coalesce. Without it a product with no adjustments would lose its whole figure. An unknown
    // :prno gives no row at all.
    return QStringLiteral("select p.pr_no, coalesce(p.pr_su, 0)"
                          " + coalesce((select sum(%1) from maechul where ch_pr_no = p.pr_no and ch_date <= :linedate), 0)"
                          " + coalesce((select sum(coalesce(pe_su, 0)) from product_edit"
                          " where pe_pr_no = p.pr_no and pe_date <= :editdate), 0) as nowsu"
                          " from product p where p.pr_no = :prno")
        .arg(kSignedQuantity);
}

StockAtDate readStockAtDate(db::Database &db, const QString &date, const app::Settings &settings)
{
    // The present stock the triggers keep, less what moved after the day: the products are read
    // in their own order, the few later moves apart, both in one snapshot. Summed into the
    // products in the statement, the engine sorts every product twice and takes each by its key.
    const db::ReadSnapshot snapshot(db);
    // The statement groups by product, so each key comes once and the map needs no adding up.
    const db::RowSet later = db::readRows(db, stockMovedAfterSql(),
                                          {{QStringLiteral("linedate"), date}, {QStringLiteral("editdate"), date}});
    std::unordered_map<qint64, double> moved;
    moved.reserve(size_t(later.rowCount()));
    for (int r = 0; r < later.rowCount(); ++r)
        moved.emplace(later.integer(r, 0), later.real(r, 1));
    StockAtDate out;
    out.products = db::readRows(db, productsWithPresentStockSql(app::productListOrder(settings)));
    const int n = out.products.rowCount();
    out.stock.resize(size_t(n));
    for (int r = 0; r < n; ++r) {
        const auto m = moved.find(out.products.integer(r, 0));
        // Takes the later movements back out. With 10 in stock now, 4 received and 1 sold after
        // the day, moved is 3 and the result is 7. A product missing from the map had no later
        // movement and keeps its present stock. The result is only as right as pr_nowsu, which
        // must include each movement read above.
        out.stock[size_t(r)] = out.products.real(r, 6) - (m == moved.end() ? 0.0 : m->second);
    }
    return out;
}

std::vector<int> writeStockAdjustments(db::Database &db, const QString &date,
                                       const std::vector<StockAdjustment> &rows)
{
    for (const StockAdjustment &r : rows)
        if (!app::storableAmount(r.su))
            throw UserError(app::kDealAmountRefused);
    std::vector<int> keys;
    db::withTransaction(db, [&] {
        keys.clear();
        keys.reserve(rows.size());
        // The stock sums use only pe_pr_no, pe_su and the date. The texts are copies that
        // readAdjustments shows later, so they stay as written when the product is renamed.
        for (const StockAdjustment &r : rows)
            keys.push_back(db::insertReturningKey(
                db,
                QStringLiteral("insert into product_edit (pe_date, pe_pr_no, pe_pr_code, pe_pr_pummyung, "
                               "pe_pr_gukuk, pe_pr_danwi, pe_su, pe_memo) values (:date, :prno, :code, "
                               ":pummyung, :gukuk, :danwi, :su, :memo)"),
                QStringLiteral("pe_no"),
                {{QStringLiteral("date"), date},
                 {QStringLiteral("prno"), r.pr_no},
                 {QStringLiteral("code"), cutCp949(r.code, 20)},
                 {QStringLiteral("pummyung"), cutCp949(r.pummyung, 40)},
                 {QStringLiteral("gukuk"), cutCp949(r.gukuk, 30)},
                 {QStringLiteral("danwi"), cutCp949(r.danwi, 30)},
                 {QStringLiteral("su"), r.su},
                 {QStringLiteral("memo"), cutCp949(r.memo, 100)}}));
    });
    return keys;
}

db::RowSet readAdjustments(db::Database &db, const QString &start, const QString &end)
{
    // The texts come from the adjustment itself and only the group from the product. The left
    // joins keep adjustments whose product or group is gone. An undated row never matches between,
    // and a start later than the end gives no rows.
    return db::readRows(db,
                        QStringLiteral("select e.pe_no, e.pe_date, e.pe_pr_no, e.pe_pr_code, e.pe_pr_pummyung, "
                                       "e.pe_pr_gukuk, e.pe_pr_danwi, e.pe_su, e.pe_memo, b.pb_code, b.pb_name "
                                       "from product_edit e left join product p on p.pr_no = e.pe_pr_no "
                                       "left join pr_bunryu b on b.pb_no = p.pr_pb_no "
                                       "where e.pe_date between :startdate and :enddate "
                                       "order by e.pe_date, e.pe_no"),
                        {{QStringLiteral("startdate"), start}, {QStringLiteral("enddate"), end}});
}

bool deleteStockAdjustment(db::Database &db, int pe_no)
{
    // Set inside the transaction body and read after it, so the count is returned only once
    // withTransaction has come back without throwing.
    int deleted = 0;
    db::withTransaction(db, [&] {
        deleted = db::execWrite(db, QStringLiteral("delete from product_edit where pe_no = :peno"),
                                {{QStringLiteral("peno"), pe_no}});
    });
    return deleted > 0;
}

} // namespace kovantu::stock
