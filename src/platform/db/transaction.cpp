#include "platform/db/transaction.h"

#include <QThread>

namespace kovantu::db {

Transaction::Transaction(Database &db) : db_(db)
{
    db_.begin();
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

void withTransaction(Database &db, const std::function<void()> &work, int attempts)
{
    const bool owner = !db.inTransaction();
    for (int attempt = 1;; ++attempt) {
        try {
            Transaction tx(db);
            work();
            tx.commit();
            return;
        } catch (const DbError &e) {
            if (!owner || !e.isConflict() || attempt >= attempts)
                throw;
        }
        QThread::msleep(20 * attempt);
    }
}

} // namespace kovantu::db
