#pragma once

#include "platform/db/database.h"
#include "platform/db/query.h"

#include <QString>
#include <QVariant>

#include <stdexcept>
#include <vector>

namespace kovantu::db {

// One column a window changed: the value it read from the database and the value to write.
struct ColumnChange {
    QString column;
    QVariant read;
    QVariant wanted;
};

// Another computer changed a column this save was about to write (or deleted the row) after
// the window read it. Thrown inside the save's transaction, so the whole save rolls back; it is
// not an update conflict and is never retried.
class StaleRecord : public std::runtime_error {
public:
    StaleRecord(QString table, QVariant key, bool deleted);
    const QString &table() const { return table_; }
    const QVariant &key() const { return key_; }
    bool deleted() const { return deleted_; }

private:
    QString table_;
    QVariant key_;
    bool deleted_;
};

// Whether two values of one column are the same for a save: NULL equals empty text and 0, and
// numbers compare by value whatever their type.
bool sameColumnValue(const QVariant &a, const QVariant &b);

// The columns of `wanted` whose value differs from the one of the same name in `read`, in the
// order of `wanted`. A column missing from `read` counts as read NULL.
std::vector<ColumnChange> changedColumns(const Params &read, const Params &wanted);

// The update of a register's record between computers: writes only `changes`, and only where
// each of those columns still holds what the window read (NULL read as empty text or 0). Columns
// outside `changes` (the present values kept by triggers among them) are neither written nor
// compared, so changes of other columns by another computer survive. Without changes nothing
// runs and the result is false. When a compared column differs or the row is gone, nothing is
// written and StaleRecord is thrown. Runs inside the caller's transaction.
bool updateChangedColumns(Database &db, const QString &table, const QString &keyColumn, const QVariant &key,
                          const std::vector<ColumnChange> &changes);

} // namespace kovantu::db
