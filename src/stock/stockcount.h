#pragma once

#include "platform/db/database.h"
#include "platform/db/rowreader.h"

#include <QString>

#include <vector>

namespace kovantu::app {
class Settings;
} // namespace kovantu::app

namespace kovantu::stock {

// Every product (active or not) with its group, in `order` (a product list order
// " order by p..." or empty): columns pr_no, pb_name, pr_code, pr_pummyung, pr_gukuk, pr_danwi,
// nowsu (the present stock).
QString productsWithPresentStockSql(const QString &order);
// What the lines and adjustments dated after :linedate / :editdate (or without a date) moved,
// by product: columns k, moved.
QString stockMovedAfterSql();
// Every product with its stock at the end of `date`: pr_su, goods in (B, C) less goods out
// (A, D) of the lines dated up to that day, plus the adjustments dated up to it.
struct StockAtDate {
    db::RowSet products;       // as productsWithPresentStockSql
    std::vector<double> stock; // of each product row
};
// The same stock counted forwards from pr_su over every line, never from the present stock:
// columns pr_no, nowsu, a row for every product key that has a row or a movement.
QString stockCountedForwardsSql();
// The same stock of the one product :prno: columns pr_no, nowsu.
QString productStockAtDateSql();
StockAtDate readStockAtDate(db::Database &db, const QString &date, const app::Settings &settings);

// One counted product as it is written: the copies as shown (cut on write).
struct StockAdjustment {
    int pr_no = 0;
    QString code, pummyung, gukuk, danwi;
    double su = 0; // counted minus computed
    QString memo;
};

// Writes one adjustment per row dated `date`, in one transaction, and gives their keys in
// row order. The database moves each product's present stock. Any error rolls every row back
// and throws; a difference that is not app::storableAmount throws UserError(app::kDealAmountRefused)
// before anything is written.
std::vector<int> writeStockAdjustments(db::Database &db, const QString &date,
                                       const std::vector<StockAdjustment> &rows);

// The adjustments dated from `start` to `end` inclusive with their product's present group,
// by date and key.
db::RowSet readAdjustments(db::Database &db, const QString &start, const QString &end);

// Deletes one adjustment in a transaction of its own; false when `pe_no` names none.
bool deleteStockAdjustment(db::Database &db, int pe_no);

} // namespace kovantu::stock
