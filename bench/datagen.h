#pragma once

// The data every benchmark shares: a business database with years of trading, generated once
// per build folder and reused by every benchmark program after that.

#include "platform/db/database.h"

#include <QDate>
#include <QString>

namespace kovantu::bench {

inline constexpr int kCustomers = 1000;
inline constexpr int kProducts = 10000;
inline constexpr int kProductGroups = 200;
// Goods lines (`maechul`) of every goods kind; headers, money and discount rows, cash-book
// rows and stock adjustments come on top.
inline constexpr int kDealLines = 1000000;
// Estimates (`estimate`) and purchase orders (`balju`), each with five lines on average
// (`es_detail`, `ba_detail`), spread over the data's days.
inline constexpr int kQuoteDocuments = 50000;
inline constexpr int kQuoteLines = 250000;
// Special prices (`assignmentprice`): distinct (customer, product, side) triples.
inline constexpr int kSpecialPrices = 20000;
// Products whose lines the benchmarks rely on (pr_no; the code is the key with six digits):
// one with exactly 100 deal lines and 3 or more stock adjustments, one without deal lines.
inline constexpr int kHundredLineProduct = 5000;
inline constexpr int kLinelessProduct = 9999;
// A mixed customer (sales and purchases) with at least kBusyYearHeaders deal headers dated in
// the last year of the data (the 365 days up to lastDataDay()): the ledger benchmark reads it.
inline constexpr int kBusyCustomer = 18;
inline constexpr int kBusyYearHeaders = 10000;

// The last day the data has deals on.
QDate lastDataDay();

// The generated database of this build folder (`bench-data/kovantu_bench.fdb`, or the folder
// named by $KOVANTU_BENCH_DATA_DIR), generated first when it is missing, was made by another
// generator or from another schema, or $KOVANTU_BENCH_REGENERATE is 1. Generating says on
// stderr how long each phase took, how big the file is and what the check compared. Throws
// std::runtime_error (db::DbError included) when the generation or its own check fails.
db::ConnectionSettings benchDatabase();

} // namespace kovantu::bench
