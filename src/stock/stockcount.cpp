#include "stock/stockcount.h"

#include "app/amountrule.h"
#include "app/settings.h"
#include "masters/products/productrecord.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/errors.h"
#include "platform/text/cp949.h"

namespace kovantu::stock {

using text::cutCp949;

namespace {

// A line's move of the stock: goods in (B, C) raise it, goods out (A, D) lower it.
const QString kSignedQuantity = QStringLiteral(
    "case when ch_gbcode_first in ('B', 'C') then coalesce(ch_salesu, 0) "
    "when ch_gbcode_first in ('A', 'D') then -coalesce(ch_salesu, 0) else 0 end");

} // namespace

QString stockAtDateSql(const QString &order)
{
    // The present stock the triggers keep, less what the lines and adjustments dated after the
    // day moved: only the days after it are read, along the date indexes, instead of every line
    // since the first. A row without a date counts in the present stock and never at a date.
    // The movements drive the read, summed by product in one sort with each product's own row,
    // then each product taken by its key: joined the other way round the engine walks the
    // lines product by product through their index.
    return QStringLiteral(
               "select p.pr_no, b.pb_name, p.pr_code, p.pr_pummyung, p.pr_gukuk, p.pr_danwi, s.nowsu "
               "from (select k, sum(q) as nowsu from ("
               "  select ch_pr_no as k, -(%1) as q "
               "  from maechul where ch_date > :linedate or ch_date is null "
               "  union all select pe_pr_no, -coalesce(pe_su, 0) from product_edit"
               "  where pe_date > :editdate or pe_date is null "
               "  union all select pr_no, coalesce(pr_nowsu, 0) from product) u group by k) s "
               "join product p on p.pr_no = s.k "
               "left join pr_bunryu b on b.pb_no = p.pr_pb_no")
               .arg(kSignedQuantity) +
           order;
}

QString stockCountedForwardsSql()
{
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
    return QStringLiteral("select p.pr_no, coalesce(p.pr_su, 0)"
                          " + coalesce((select sum(%1) from maechul where ch_pr_no = p.pr_no and ch_date <= :linedate), 0)"
                          " + coalesce((select sum(coalesce(pe_su, 0)) from product_edit"
                          " where pe_pr_no = p.pr_no and pe_date <= :editdate), 0) as nowsu"
                          " from product p where p.pr_no = :prno")
        .arg(kSignedQuantity);
}

db::RowSet readStockAtDate(db::Database &db, const QString &date, const app::Settings &settings)
{
    return db::readRows(db, stockAtDateSql(app::productListOrder(settings)),
                        {{QStringLiteral("linedate"), date}, {QStringLiteral("editdate"), date}});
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
    int deleted = 0;
    db::withTransaction(db, [&] {
        deleted = db::execWrite(db, QStringLiteral("delete from product_edit where pe_no = :peno"),
                                {{QStringLiteral("peno"), pe_no}});
    });
    return deleted > 0;
}

} // namespace kovantu::stock
