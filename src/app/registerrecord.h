#pragma once

#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/db/recordupdate.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <vector>

namespace kovantu::app {

// A register's table as its save writes it: the key, the columns a save never writes (the key,
// and the present values the triggers and switches own), and the cut of a text to its width.
struct RegisterTable {
    QString table;
    QString keyColumn;
    QStringList protectedColumns;
    std::function<QString(const QString &column, const QString &text)> cut;
};

// Inserts the row from `columns` (protected ones left out, texts cut) followed by `set` as
// given, and returns the key of this very row. Runs inside the caller's transaction.
int insertRegisterRow(db::Database &db, const RegisterTable &table, const db::Params &columns,
                      const db::Params &set);
// Writes the changed columns of row `no` (protected ones left out, texts cut), only where each
// still holds what was read (db::StaleRecord otherwise). False when there was nothing to write.
bool updateRegisterRow(db::Database &db, const RegisterTable &table, int no, std::vector<db::ColumnChange> changes);

} // namespace kovantu::app
