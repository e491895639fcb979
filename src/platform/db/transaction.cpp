/*
 * Wraps saves in transactions, retries them on conflict and takes row locks in a fixed order. Both
 * public runners share one retry loop, which opens a Transaction guard around the work; lockRows
 * builds its key lists with keyMarks and hands each statement to lockSelected.
 */
#include "platform/db/transaction.h"

#include "platform/db/rowreader.h"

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
    // Set before the commit, so the destructor does not roll back after a commit that throws.
    done_ = true;
    db_.commit();
}

namespace {

void run(Database &db, const std::function<void()> &work, int attempts, TransactionKind kind)
{
    // Must be read before the guard begins a transaction, since afterwards one is active in either
    // case.
    const bool owner = !db.inTransaction();
    for (int attempt = 1;; ++attempt) {
        try {
            Transaction tx(db, kind);
            work();
            tx.commit();
            return;
        } catch (const DbError &e) {
            if (!owner || !e.isConflict())
                throw;
            if (attempt >= attempts)
                throw BusyError(e);
        }
        // A random pause, growing with each attempt, so two computers that keep colliding
        // fall out of step instead of meeting again.
        const int ceiling = std::min(500, 25 * attempt);
        // The upper bound is exclusive: the first pause is 5 to 25 ms, and from attempt 20 on it
        // is 5 to 500 ms.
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

// `from` must lie below keys.size(), as the last key is reused for padding. Five keys give eight
// marks, the last three bound to the fifth key.
QString keyMarks(const std::vector<int> &keys, std::size_t from, const QString &prefix, Params &params)
{
    const std::size_t n = std::min(kKeysPerStatement, keys.size() - from);
    std::size_t width = 1;
    while (width < n)
        width *= 2;
    QStringList marks;
    for (std::size_t i = 0; i < width; ++i) {
        const QString name = prefix + QString::number(i);
        marks << QLatin1Char(':') + name;
        params.emplace_back(name, keys[from + std::min(i, n - 1)]);
    }
    return marks.join(QStringLiteral(", "));
}

void lockRows(Database &db, const QString &table, const QString &keyColumn, std::vector<int> keys)
{
    // Sorting and removing duplicates come before the chunking: 130 distinct keys go out as 64, 64
    // and 2, each chunk starting above the end of the one before.
    std::erase_if(keys, [](int k) { return k <= 0; });
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    // Chunks in key order keep the whole take ascending.
    for (std::size_t from = 0; from < keys.size(); from += kKeysPerStatement) {
        Params params;
        const QString marks = keyMarks(keys, from, QStringLiteral("k"), params);
        lockSelected(db,
                     QStringLiteral("select %2 from %1 where %2 in (%3) order by %2 with lock")
                         .arg(table, keyColumn, marks),
                     params);
    }
}

void lockSelected(Database &db, const QString &lockingSelect, const Params &params)
{
    // The engine takes each row as it is fetched: the cursor is read to its end.
    RowReader reader(db, lockingSelect, params);
    RowSet batch;
    while (reader.nextBatch(batch)) {
    }
}

} // namespace kovantu::db
