#include "platform/db/transaction.h"

#include <QRandomGenerator>
#include <QThread>

#include <algorithm>

namespace kovantu::db {

Transaction::Transaction(Database &db, TransactionKind kind) : db_(db)
{
    db_.begin(kind);
}

Transaction::~Transaction()
{
    if (!done_)
        db_.rollback();
}

void Transaction::commit()
{
    done_ = true;
    db_.commit();
}

namespace {

void run(Database &db, const std::function<void()> &work, int attempts, TransactionKind kind)
{
    const bool owner = !db.inTransaction();
    for (int attempt = 1;; ++attempt) {
        try {
            Transaction tx(db, kind);
            work();
            tx.commit();
            return;
        } catch (const DbError &e) {
            if (!owner || !e.isConflict() || attempt >= attempts)
                throw;
        }
        // A random pause, growing with each attempt, so two computers that keep colliding
        // fall out of step instead of meeting again.
        const int ceiling = std::min(500, 25 * attempt);
        QThread::msleep(unsigned(QRandomGenerator::global()->bounded(5, ceiling + 1)));
    }
}

} // namespace

void withTransaction(Database &db, const std::function<void()> &work, int attempts)
{
    run(db, work, attempts, TransactionKind::Driver);
}

void withPreparedTransaction(Database &db, const std::function<void()> &work, int attempts)
{
    run(db, work, attempts, TransactionKind::Prepared);
}

} // namespace kovantu::db
