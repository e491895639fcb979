#pragma once

// Inside the database library only; callers reach it through Database and query.h.

#include <QString>
#include <QVariant>

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace kovantu::db {

// Transactions and statements of the engine's own client on the attachment Qt's driver opened.
// Qt ties each prepared query to the transaction it first ran in, so a statement it prepared is
// useless after a commit; these are prepared once and run in whatever transaction is active.
class PreparedSession {
public:
    using Handle = std::uint32_t;
    using Values = std::vector<std::pair<QString, QVariant>>;

    explicit PreparedSession(Handle attachment);
    ~PreparedSession();
    PreparedSession(const PreparedSession &) = delete;
    PreparedSession &operator=(const PreparedSession &) = delete;

    bool active() const { return transaction_ != 0; }
    void begin();    // throws DbError
    void commit();   // throws DbError; the transaction is rolled back and gone after a failure
    void rollback();

    struct Result {
        int rows = -1;              // rows an insert, update or delete touched
        std::vector<QVariant> row;  // a select's first row or what RETURNING gave; empty if none
    };
    // Runs one statement with ":name" parameters in the active transaction.
    Result run(const QString &sql, const Values &params);

    // Drops every prepared statement, as after a change of the tables they name.
    void forgetStatements();

private:
    struct Statement;
    Statement &statement(const QString &sql);

    Handle attachment_;
    Handle transaction_ = 0;
    std::map<QString, std::unique_ptr<Statement>> statements_;
};

} // namespace kovantu::db
