#pragma once

// The one order in which every writer of deal rows takes the master rows the present-value
// triggers change (customers, then books, then products, each by key ascending), before its
// first write. Two writers that both keep it never hold a row the other one waits for, so
// saves on many computers wait for each other in turn and never deadlock.

#include "platform/db/database.h"

#include <QList>

#include <vector>

namespace kovantu::app {

// The master rows a write of deal rows moves: cu_nowwon, bo_prbalance and pr_nowsu.
struct DealMasterKeys {
    std::vector<int> customers, books, products;
    void add(const DealMasterKeys &other);
};

// The masters the stored rows under these deal headers (cs_no) move when they are deleted or
// rewritten: the headers' customers, the books of their money rows, the products of their
// lines. One statement per 64 headers.
DealMasterKeys storedDealMasters(db::Database &db, const std::vector<int> &headers);
// The same for every deal header of the customer, the customer included.
DealMasterKeys customerDealMasters(db::Database &db, int customer);
// The masters the rows under these trash headers (ds_no) move when they are restored.
DealMasterKeys trashedDealMasters(db::Database &db, const QList<int> &trashHeaders);

// Takes the rows in the one order, inside the caller's transaction. Throws db::DbError (a
// conflict when another computer holds one past the lock timeout or changed it meanwhile).
void lockDealMasters(db::Database &db, const DealMasterKeys &keys);

} // namespace kovantu::app
