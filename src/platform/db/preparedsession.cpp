/*
 * Runs statements through the engine's client in a transaction the session holds itself. run finds
 * or prepares a statement by its text, binds, executes and brings back one row at most, while
 * cursorStatement lends statements to readers that fetch for themselves. The kept statements
 * outlast commit and rollback; they go when forgotten, when the map is full or with the session.
 */
#include "platform/db/preparedsession.h"

#include "platform/db/clientstatement.h"
#include "platform/db/database.h"

namespace kovantu::db {

// The addresses of these handles are passed to the client as its own types, so the sizes must
// agree.
static_assert(sizeof(PreparedSession::Handle) == sizeof(isc_db_handle));
static_assert(sizeof(PreparedSession::Handle) == sizeof(isc_tr_handle));

using client::about;
using client::fail;

PreparedSession::PreparedSession(Handle attachment) : attachment_(attachment) {}

PreparedSession::~PreparedSession()
{
    statements_.clear();
    rollback();
}

namespace {

// The engine's defaults (Qt's driver transactions: a snapshot that writes and waits for a row
// another transaction holds), except that a wait ends after kLockTimeoutSeconds as a lock
// conflict: a pair of saves stuck on each other's rows then gives way at once instead of
// waiting for the engine's deadlock check, and the conflict is retried.
const char kWriteTpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_concurrency, isc_tpb_wait,
                          isc_tpb_lock_timeout, 1, char(PreparedSession::kLockTimeoutSeconds)};

} // namespace

void PreparedSession::begin()
{
    // transaction_ must be 0 here; the client fills it in.
    ISC_STATUS_ARRAY status{};
    isc_db_handle db = attachment_;
    if (isc_start_transaction(status, &transaction_, 1, &db, short(sizeof kWriteTpb), kWriteTpb))
        fail(status, QStringLiteral("Could not start transaction"), QStringLiteral("start transaction"));
}

void PreparedSession::commit()
{
    ISC_STATUS_ARRAY status{};
    if (isc_commit_transaction(status, &transaction_)) {
        // A failed commit leaves the transaction open with its locks. rollback uses a status
        // vector of its own, so the commit's error is still there to report.
        rollback();
        fail(status, QStringLiteral("Unable to commit transaction"), QStringLiteral("commit"));
    }
}

void PreparedSession::rollback()
{
    if (!transaction_)
        return;
    ISC_STATUS_ARRAY status{};
    if (isc_rollback_transaction(status, &transaction_))
        transaction_ = 0; // the attachment is gone; so is the transaction
}

void PreparedSession::forgetStatements()
{
    // A reader holding a shared pointer keeps its statement alive; only the map's share ends.
    statements_.clear();
}

client::Statement &PreparedSession::statement(const QString &sql, Handle *transaction)
{
    if (auto it = statements_.find(sql); it != statements_.end())
        return *it->second;
    // The 257th different text empties the whole map, so a reference returned earlier must not be
    // kept across another call.
    if (statements_.size() >= 256)
        statements_.clear();
    std::shared_ptr<client::Statement> s = client::Statement::prepare(attachment_, transaction, sql);
    return *statements_.emplace(sql, std::move(s)).first->second;
}

std::shared_ptr<client::Statement> PreparedSession::cursorStatement(const QString &sql, Handle *transaction)
{
    if (auto it = statements_.find(sql); it != statements_.end() && !it->second->cursorOpen)
        return it->second;
    // The kept statement is busy with a cursor, so this one stays out of the map and lives as long
    // as its reader.
    if (statements_.count(sql))
        return client::Statement::prepare(attachment_, transaction, sql);
    statement(sql, transaction);
    return statements_.at(sql);
}

PreparedSession::Result PreparedSession::run(const QString &sql, const Values &params)
{
    client::Statement &s = statement(sql, &transaction_);
    // Running it again would disturb the rows its reader has still to fetch.
    if (s.cursorOpen)
        throw DbError(QStringLiteral("the statement is being read by a row reader: ") + sql.simplified().left(200));
    s.bind(params);
    s.execute(&transaction_);
    Result result;
    const bool returns = s.out->sqld > 0;
    if (s.cursorOpen) {
        ISC_STATUS_ARRAY status{};
        const ISC_STATUS fetched = isc_dsql_fetch(status, &s.handle, SQL_DIALECT_V6, s.out);
        ISC_STATUS_ARRAY closing{};
        // 100 means no more rows, which leaves the row empty. After a real failure the cursor is
        // closed before the throw, so the kept statement can run again, and the separate vector
        // preserves the fetch error.
        if (fetched != 0 && fetched != 100) {
            s.closeCursor(closing);
            fail(status, QStringLiteral("Could not fetch next item"), about("execute: ", sql));
        }
        if (fetched == 0)
            for (int i = 0; i < s.out->sqld; ++i)
                result.row.push_back(s.value(i));
        if (!s.closeCursor(closing))
            fail(closing, QStringLiteral("Unable to close statement"), about("execute: ", sql));
        return result;
    }
    // Output columns without a cursor are what RETURNING gave; execute has already filled them in.
    if (returns)
        for (int i = 0; i < s.out->sqld; ++i)
            result.row.push_back(s.value(i));
    result.rows = s.rowsTouched();
    return result;
}

} // namespace kovantu::db
