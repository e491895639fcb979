#pragma once

#include "platform/db/database.h"
#include "platform/db/query.h"

#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

namespace kovantu::db {

// A reusable statement of the shared query pool. A caller closes it, clears its text, adds the
// statement line by line, binds ":name" parameters and opens (reads) or executes (writes) it;
// nothing is kept between uses. An opened query holds its rows, so the count is known and a
// nested read can reuse a lower-numbered query without losing them.
class PooledQuery {
public:
    PooledQuery(Database &db, QString name);

    const QString &name() const { return name_; }

    void close();
    void clear();
    void add(const QString &line);
    void setText(const QString &sql);
    QString text() const { return lines_.join(QLatin1Char('\n')); }
    void bind(const QString &name, const QVariant &value);

    void open();         // runs a select and holds every row; positioned on the first
    int exec();          // runs a statement; the number of rows it touched
    // Runs an insert and gives the key the database assigned to that row (see insertReturningKey).
    int insertReturningKey(const QString &keyColumn);

    bool isOpen() const { return open_; }
    int recordCount() const { return int(rows_.size()); }
    bool eof() const { return pos_ >= rows_.size(); }
    void first() { pos_ = 0; }
    void next() { if (pos_ < rows_.size()) ++pos_; }

    // The current row's value of a column (case-insensitive); NULL when past the end.
    QVariant value(const QString &column) const;
    int intValue(const QString &column) const { return asInt(value(column)); }
    double doubleValue(const QString &column) const { return asDouble(value(column)); }
    QString textValue(const QString &column) const { return asText(value(column)); }
    const QSqlRecord &record() const;
    QStringList columnNames() const;

private:
    Database &db_;
    QString name_;
    QStringList lines_;
    Params params_;
    std::vector<QSqlRecord> rows_;
    QSqlRecord columns_;
    std::size_t pos_ = 0;
    bool open_ = false;
};

} // namespace kovantu::db
