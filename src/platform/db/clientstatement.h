#pragma once

// Inside the database library only: statements of the engine's own client, shared by the
// prepared transactions and the row reader.

#include "platform/db/database.h"
#include "platform/db/enginestatus.h"

#include <QHash>
#include <QString>
#include <QVariant>

#include <memory>
#include <utility>
#include <vector>

namespace kovantu::db::client {

using Values = std::vector<std::pair<QString, QVariant>>;

// The same error Qt's driver builds from a status vector, so DbError reads alike either way.
[[noreturn]] void fail(const ISC_STATUS *status, const QString &driverText, const QString &context);
// "prepare: <the statement>", as the driver-side callers word their contexts.
QString about(const char *what, const QString &sql);

// Day 0 of the engine's dates.
inline constexpr int kEpochJulianDay = 2400001; // 1858-11-17

// One statement prepared on the engine's client, with its parameter area and a result area of
// the described types (every column may be NULL).
struct Statement {
    struct Slot {
        short type = 0; // as described, without the NULL flag
        short length = 0;
        short scale = 0;
        std::vector<char> data;
        short null = 0;
    };
    isc_stmt_handle handle = 0;
    bool ownsHandle = true;
    int kind = 0; // isc_info_sql_stmt_*
    XSQLDA *in = nullptr;
    XSQLDA *out = nullptr;
    std::vector<Slot> inSlots, outSlots;
    QHash<QString, std::vector<int>> positions; // parameter name to its positions
    QString sql;
    bool cursorOpen = false;

    Statement() = default;
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    // ":name" parameters; throws DbError with the driver's words.
    static std::unique_ptr<Statement> prepare(isc_db_handle attachment, isc_tr_handle *transaction,
                                              const QString &sql);
    // The result area of a statement prepared elsewhere (Qt's driver), which keeps its handle.
    static std::unique_ptr<Statement> describe(isc_stmt_handle handle, const QString &sql);

    // Every named value into its positions; a parameter given none is NULL.
    void bind(const Values &params);
    // Runs it; a select's cursor is then open. Throws DbError.
    void execute(isc_tr_handle *transaction);
    // Closes an open cursor; false when the engine refused (the status says why).
    bool closeCursor(ISC_STATUS *status);

    // A result column's value in the result area, as Qt's driver gives it.
    QVariant value(int column) const;
    // The rows an insert, update or delete touched; -1 for other statements.
    int rowsTouched();
};

} // namespace kovantu::db::client
