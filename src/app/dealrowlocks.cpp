/*
 * Finds the customers, books and products that a write of deal rows will move, and locks them in
 * one fixed order. Selects return (kind, key) pairs, which are sorted into three lists. A writer
 * gathers the keys for all the rows it will touch, merges them with add(), and locks them in one
 * call before its first write.
 */
#include "app/dealrowlocks.h"

#include "platform/db/rowreader.h"
#include "platform/db/transaction.h"

#include <algorithm>

namespace kovantu::app {
namespace {

// These values must match the literal 1, 2 and 3 that the selects below return as their first
// column; a row of another kind would be dropped.
enum Kind { Customer = 1, Book = 2, Product = 3 };

// The keys of a select of (kind, key) rows, sorted into their lists.
void collect(db::Database &db, const QString &sql, const db::Params &params, DealMasterKeys &into)
{
    // Appends to the lists without clearing them, so results of several statements add up.
    const db::RowSet rows = db::readRows(db, sql, params);
    for (int r = 0; r < rows.rowCount(); ++r) {
        const int key = int(rows.integer(r, 1));
        switch (rows.integer(r, 0)) {
        case Customer:
            into.customers.push_back(key);
            break;
        case Book:
            into.books.push_back(key);
            break;
        case Product:
            into.products.push_back(key);
            break;
        }
    }
}

DealMasterKeys mastersOf(db::Database &db, const std::vector<int> &headers, const char *sql)
{
    DealMasterKeys keys;
    // With 64 keys per statement, 150 headers take three rounds, starting at 0, 64 and 128. An
    // empty list runs no statement, which avoids an invalid "in ()".
    for (std::size_t from = 0; from < headers.size(); from += db::kKeysPerStatement) {
        db::Params params;
        const QString list = db::keyMarks(headers, from, QStringLiteral("h"), params);
        // arg() replaces every %1, so the three parts of the union share one list of marks and one
        // set of bound keys.
        collect(db, QString::fromLatin1(sql).arg(list), params, keys);
    }
    return keys;
}

} // namespace

void DealMasterKeys::add(const DealMasterKeys &other)
{
    // Plain appending: a key present in both sets appears twice afterwards.
    customers.insert(customers.end(), other.customers.begin(), other.customers.end());
    books.insert(books.end(), other.books.begin(), other.books.end());
    products.insert(products.end(), other.products.begin(), other.products.end());
}

DealMasterKeys storedDealMasters(db::Database &db, const std::vector<int> &headers)
{
    std::vector<int> stored;
    // Headers without a positive key are left out: {0, 12} looks up only 12.
    std::copy_if(headers.begin(), headers.end(), std::back_inserter(stored), [](int h) { return h > 0; });
    return mastersOf(db, stored,
                     "select 1, cs_cu_no from maechul_sum where cs_no in (%1) "
                     "union all select 2, su_bo_no from sugum where su_dno in (%1) "
                     "union all select 3, ch_pr_no from maechul where ch_dno in (%1)");
}

DealMasterKeys customerDealMasters(db::Database &db, int customer)
{
    DealMasterKeys keys;
    // Added by hand because the select returns only books and products; a customer without deals
    // is still locked.
    keys.customers.push_back(customer);
    collect(db,
            QStringLiteral("select 2, u.su_bo_no from maechul_sum s join sugum u on u.su_dno = s.cs_no "
                           "where s.cs_cu_no = :cu "
                           "union select 3, m.ch_pr_no from maechul_sum s join maechul m on m.ch_dno = s.cs_no "
                           "where s.cs_cu_no = :cu"),
            {{"cu", customer}}, keys);
    return keys;
}

DealMasterKeys trashedDealMasters(db::Database &db, const QList<int> &trashHeaders)
{
    // Deals trashed together with their customer carry customer key 0, so the customer list can
    // contain 0.
    return mastersOf(db, std::vector<int>(trashHeaders.begin(), trashHeaders.end()),
                     "select 1, ds_cu_no from delmcsum where ds_no in (%1) "
                     "union all select 2, du_bo_no from delsg where du_dno in (%1) "
                     "union all select 3, dh_pr_no from delmc where dh_dno in (%1)");
}

void lockDealMasters(db::Database &db, const DealMasterKeys &keys)
{
    // Keep this order and lock once per transaction. If one writer held customer 5 and wanted
    // product 9 while another held product 9 and wanted customer 5, neither could go on. A second
    // call would take customers after products and break the order in the same way.
    db::lockRows(db, QStringLiteral("customer"), QStringLiteral("cu_no"), keys.customers);
    db::lockRows(db, QStringLiteral("books"), QStringLiteral("bo_no"), keys.books);
    db::lockRows(db, QStringLiteral("product"), QStringLiteral("pr_no"), keys.products);
}

} // namespace kovantu::app
