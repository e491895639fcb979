#pragma once

// Inside the database library only; callers reach it through Database, query.h and rowreader.h.

#include <QString>
#include <QVariant>

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace kovantu::db {

namespace client {
struct Statement;
}

// Transactions and statements of the engine's own client on the attachment Qt's driver opened.
// Qt ties each prepared query to the transaction it first ran in, so a statement it prepared is
// useless after a commit; these are prepared once and run in whatever transaction is active.
class PreparedSession {
public:
    using Handle = std::uint32_t;
    using Values = std::vector<std::pair<QString, QVariant>>;
    // How long a statement of a transaction begun here waits for a row another one holds.
    static constexpr int kLockTimeoutSeconds = 3;

    explicit PreparedSession(Handle attachment);
    ~PreparedSession();
    PreparedSession(const PreparedSession &) = delete;
    PreparedSession &operator=(const PreparedSession &) = delete;

    Handle attachment() const { return attachment_; }
    bool active() const { return transaction_ != 0; }
    void begin();    // throws DbError
    void commit();   // throws DbError; the transaction is rolled back and gone after a failure
    void rollback();
    // The active transaction, for statements run in it from outside.
    Handle *transaction() { return &transaction_; }

    struct Result {
        int rows = -1;              // rows an insert, update or delete touched
        std::vector<QVariant> row;  // a select's first row or what RETURNING gave; empty if none
    };
    // Runs one statement with ":name" parameters in the active transaction.
    Result run(const QString &sql, const Values &params);

    // The prepared select for a cursor in `transaction`: the kept one, or a statement of its own
    // while the kept one's cursor is still being read.
    std::shared_ptr<client::Statement> cursorStatement(const QString &sql, Handle *transaction);

    // Drops every prepared statement, as after a change of the tables they name.
    void forgetStatements();

private:
    client::Statement &statement(const QString &sql, Handle *transaction);

    Handle attachment_;
    Handle transaction_ = 0;
    std::map<QString, std::shared_ptr<client::Statement>> statements_;
};

} // namespace kovantu::db
