#pragma once

#include "platform/db/database.h"

#include <functional>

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
// Joined work is never repeated; the conflict goes to the outer owner.
void withTransaction(Database &db, const std::function<void()> &work, int attempts = 20);

// The same, in a Prepared transaction when it starts one (see TransactionKind): for a save that
// only writes and reads single values, repeated often enough that preparing its statements counts.
void withPreparedTransaction(Database &db, const std::function<void()> &work, int attempts = 20);

} // namespace kovantu::db
