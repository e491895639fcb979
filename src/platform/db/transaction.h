#pragma once

#include "platform/db/database.h"

#include "platform/db/query.h"

#include <functional>
#include <vector>

namespace kovantu::db {

// Scope guard for one save: starts a transaction when none is active and joins the active one
// otherwise. Leaving the scope without commit() rolls back, so an exception anywhere in the
// save leaves nothing half-written.
class Transaction {
public:
    explicit Transaction(Database &db, TransactionKind kind = TransactionKind::Driver);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    void commit();

private:
    Database &db_;
    bool done_ = false;
};

// Runs work as one transaction. When it started the transaction and another computer changed
// the same row first (Firebird reports an update conflict at the moment both touch, say, one
// customer's balance), the whole work is rolled back and run again after a short random pause, up to `attempts` times.
// Joined work is never repeated; the conflict goes to the outer owner. When the last attempt
// ends in a conflict too, BusyError. Forty attempts: where many computers queue for one row (a
// cash book), each commit ends every waiting attempt, and with twenty nearly one save in a
// hundred of fifty computers was refused after some three seconds of losing.
void withTransaction(Database &db, const std::function<void()> &work, int attempts = 40);

// The same, in a Prepared transaction when it starts one (see TransactionKind): for a save that
// only writes and reads single values, repeated often enough that preparing its statements counts.
void withPreparedTransaction(Database &db, const std::function<void()> &work, int attempts = 40);

// The most keys one statement of lockRows names; callers listing keys in chunks use it too.
inline constexpr std::size_t kKeysPerStatement = 64;
// ":k0, :k1, ..." for the keys [from, from + kKeysPerStatement) of `keys`, each bound in `params`
// as `prefix` and its number, padded to a power of two with the last key, so that a few
// statement texts serve every count and stay prepared.
QString keyMarks(const std::vector<int> &keys, std::size_t from, const QString &prefix, Params &params);

// Takes for the active transaction the rows of `table` whose `keyColumn` is one of `keys`, in
// ascending key order, as a write of them would (0 and below name no row and are skipped; a
// key naming no row takes nothing). Writers that take the rows they will change this way, in one
// fixed order of tables, never wait for each other in a circle. Throws DbError: a conflict when
// another transaction holds one of the rows past the lock timeout or changed it meanwhile.
// Table and column names are the caller's fixed words, never typed text.
void lockRows(Database &db, const QString &table, const QString &keyColumn, std::vector<int> keys);

// Runs `lockingSelect` ("select ... order by <key> with lock") to its last row, so every row
// it names is taken in its order. For a set of rows named by a condition rather than keys.
void lockSelected(Database &db, const QString &lockingSelect, const Params &params = {});

} // namespace kovantu::db
