/*
 * Builds the inserts and updates of a register's table from column and value pairs. Both paths
 * drop the protected columns and cut texts before anything reaches the database; the database
 * helpers then run the statement.
 */
#include "app/registerrecord.h"

namespace kovantu::app {

namespace {

bool isProtected(const RegisterTable &table, const QString &column)
{
    return table.protectedColumns.contains(column, Qt::CaseInsensitive);
}

// Texts cut to their widths: the last guard before the database, whatever the caller did.
QVariant cutValue(const RegisterTable &table, const QString &column, const QVariant &value)
{
    return value.typeId() == QMetaType::QString ? QVariant(table.cut(column, value.toString())) : value;
}

} // namespace

int insertRegisterRow(db::Database &db, const RegisterTable &table, const db::Params &columns,
                      const db::Params &set)
{
    db::Params p;
    QStringList names, marks;
    for (const auto &[column, value] : columns) {
        // Each kept column adds one name, one mark and one parameter, so the three stay in step.
        if (isProtected(table, column))
            continue;
        names << column;
        marks << QLatin1Char(':') + column;
        p.emplace_back(column, cutValue(table, column, value));
    }
    // These pairs are neither filtered nor cut, so `set` can fill a protected column. A column
    // must not stand in both lists unless it is protected. Columns A and `set` B give "(A, B)
    // values (:A, :B)".
    for (const auto &[column, value] : set) {
        names << column;
        marks << QLatin1Char(':') + column;
        p.emplace_back(column, value);
    }
    return db::insertReturningKey(db,
                                  QStringLiteral("insert into %1 (%2) values (%3)")
                                      .arg(table.table, names.join(QStringLiteral(", ")),
                                           marks.join(QStringLiteral(", "))),
                                  table.keyColumn, p);
}

bool updateRegisterRow(db::Database &db, const RegisterTable &table, int no, std::vector<db::ColumnChange> changes)
{
    std::erase_if(changes, [&table](const db::ColumnChange &c) { return isProtected(table, c.column); });
    // Only the wanted value is rewritten; the rest of each change goes on as the caller built it.
    for (db::ColumnChange &c : changes)
        c.wanted = cutValue(table, c.column, c.wanted);
    return db::updateChangedColumns(db, table.table, table.keyColumn, no, changes);
}

} // namespace kovantu::app
