/*
 * Writes back only the columns of a record that differ from what was read, and reports when
 * another computer got there first. Two parameter lists are compared into changes, and each change
 * becomes both an assignment and a test in one update statement. The old values sit in the where
 * clause, so checking and writing are a single statement for the database. When the update touches
 * no row, a select by key tells a deleted record from a changed one, and StaleRecord carries the
 * answer.
 */
#include "platform/db/recordupdate.h"

#include <QMetaType>

namespace kovantu::db {
namespace {

bool isNumber(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

bool isBlank(const QVariant &v)
{
    if (v.isNull())
        return true;
    if (isNumber(v))
        return v.toDouble() == 0;
    return v.toString().isEmpty();
}

// What the database must still hold: NULL stands for the empty value of the other side's kind.
// An empty text is bound as a real empty string: a null QString would bind SQL NULL, which
// equals nothing.
QVariant comparable(const QVariant &read, const QVariant &wanted)
{
    // A NULL read against a wanted number is tested as 0, to match coalesce(column, 0) in
    // updateChangedColumns. The type returned here decides which of the two coalesce forms that
    // method builds.
    if (read.isNull() && isNumber(wanted))
        return QVariant(0.0);
    if (!read.isNull() && isNumber(read))
        return read;
    const QString text = read.isNull() ? QString() : read.toString();
    return QVariant(text.isNull() ? QStringLiteral("") : text);
}

} // namespace

StaleRecord::StaleRecord(QString table, QVariant key, bool deleted)
    : std::runtime_error(deleted ? "the record was deleted meanwhile" : "the record was changed meanwhile"),
      table_(std::move(table)), key_(std::move(key)), deleted_(deleted)
{
}

bool sameColumnValue(const QVariant &a, const QVariant &b)
{
    if (isBlank(a) && isBlank(b))
        return true;
    // Two blanks are settled above, so a NULL here faces a real value, such as 5 or "abc".
    if (a.isNull() || b.isNull())
        return false;
    if (isNumber(a) && isNumber(b))
        return a.toDouble() == b.toDouble();
    return a.toString() == b.toString();
}

std::vector<ColumnChange> changedColumns(const Params &read, const Params &wanted)
{
    std::vector<ColumnChange> changes;
    for (const auto &[column, value] : wanted) {
        QVariant before;
        for (const auto &[c, v] : read)
            if (c.compare(column, Qt::CaseInsensitive) == 0) {
                before = v;
                break;
            }
        if (!sameColumnValue(before, value))
            changes.push_back({column, before, value});
    }
    return changes;
}

bool updateChangedColumns(Database &db, const QString &table, const QString &keyColumn, const QVariant &key,
                          const std::vector<ColumnChange> &changes)
{
    if (changes.empty())
        return false;
    QStringList sets, tests;
    Params params;
    int i = 0;
    // The index ties a column's two parameters together: a first change of qty from 3 to 5 gives
    // "qty = :n0" and "coalesce(qty, 0) = :o0", with n0 = 5 and o0 = 3.
    for (const ColumnChange &c : changes) {
        const QString n = QString::number(i++);
        // Column names come from the callers' fixed tables, never from what a user typed.
        sets << QStringLiteral("%1 = :n%2").arg(c.column, n);
        const QVariant read = comparable(c.read, c.wanted);
        tests << (isNumber(read) ? QStringLiteral("coalesce(%1, 0) = :o%2").arg(c.column, n)
                                 : QStringLiteral("coalesce(%1, '') = :o%2").arg(c.column, n));
        params.emplace_back(QStringLiteral("n") + n, c.wanted);
        params.emplace_back(QStringLiteral("o") + n, read);
    }
    params.emplace_back(QStringLiteral("key"), key);
    const int rows = execWrite(db,
                               QStringLiteral("update %1 set %2 where %3 = :key and %4")
                                   .arg(table, sets.join(QStringLiteral(", ")), keyColumn,
                                        tests.join(QStringLiteral(" and "))),
                               params);
    if (rows > 0)
        return true;
    // Either the key or one of the tests failed to match; looking up the key alone tells which.
    const bool exists =
        exec(db, QStringLiteral("select 1 from %1 where %2 = :key").arg(table, keyColumn), {{QStringLiteral("key"), key}})
            .next();
    throw StaleRecord(table, key, !exists);
}

} // namespace kovantu::db
