/*
 * Holds a statement's lines and parameters apart from the rows it read: close drops the rows,
 * clear drops the text and parameters. Reads are copied whole into memory, writes are handed on to
 * the functions of query.h, and either kind of run closes the query first.
 */
#include "platform/db/pooledquery.h"

#include <QSqlField>
#include <QSqlQuery>

namespace kovantu::db {

PooledQuery::PooledQuery(Database &db, QString name) : db_(db), name_(std::move(name)) {}

void PooledQuery::close()
{
    rows_.clear();
    columns_ = QSqlRecord();
    pos_ = 0;
    open_ = false;
}

void PooledQuery::clear()
{
    lines_.clear();
    params_.clear();
}

void PooledQuery::add(const QString &line)
{
    lines_ << line;
}

void PooledQuery::setText(const QString &sql)
{
    // Replaces the lines only; bound parameters stay until clear.
    lines_ = QStringList{sql};
}

void PooledQuery::bind(const QString &name, const QVariant &value)
{
    // Names are kept without the colon and compared without case: binding ":Id" to 1 and then "ID"
    // to 2 leaves one parameter, 2.
    const QString key = name.startsWith(QLatin1Char(':')) ? name.mid(1) : name;
    for (auto &p : params_)
        if (p.first.compare(key, Qt::CaseInsensitive) == 0) {
            p.second = value;
            return;
        }
    params_.emplace_back(key, value);
}

void PooledQuery::open()
{
    close();
    QSqlQuery q = db::exec(db_, text(), params_);
    // Taken before any fetch, so columnNames also works for a select that finds no rows.
    columns_ = q.record();
    while (q.next())
        rows_.push_back(q.record());
    // A page the engine cannot read ends the fetch early; the rows read so far are not all.
    if (q.lastError().isValid()) {
        rows_.clear();
        throw DbError(QStringLiteral("fetch: ") + text().simplified().left(200), q.lastError());
    }
    // Set last, so a failed read does not count as open.
    open_ = true;
}

int PooledQuery::exec()
{
    close();
    return db::execWrite(db_, text(), params_);
}

int PooledQuery::insertReturningKey(const QString &keyColumn)
{
    close();
    return db::insertReturningKey(db_, text(), keyColumn, params_);
}

QVariant PooledQuery::value(const QString &column) const
{
    // Past the end and an unknown column both give a null value, which intValue turns into 0 and
    // textValue into an empty string.
    if (pos_ >= rows_.size())
        return {};
    const QSqlRecord &r = rows_[pos_];
    const int i = r.indexOf(column.toUpper());
    if (i >= 0)
        return r.value(i);
    for (int c = 0; c < r.count(); ++c)
        if (r.fieldName(c).compare(column, Qt::CaseInsensitive) == 0)
            return r.value(c);
    return {};
}

const QSqlRecord &PooledQuery::record() const
{
    // Gives the reference something to point at past the end. A reference to a real row is good
    // only until the query is closed or run again.
    static const QSqlRecord empty;
    return pos_ < rows_.size() ? rows_[pos_] : empty;
}

QStringList PooledQuery::columnNames() const
{
    QStringList out;
    for (int c = 0; c < columns_.count(); ++c)
        out << columns_.fieldName(c);
    return out;
}

} // namespace kovantu::db
