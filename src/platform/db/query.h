#pragma once

#include "platform/db/database.h"

#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <utility>
#include <vector>

namespace kovantu::db {

// Named parameters, ":name" in the statement. Every value a user typed goes through these.
using Params = std::vector<std::pair<QString, QVariant>>;

// Prepares, binds and runs a statement; a failure throws DbError with the statement's context.
QSqlQuery exec(Database &db, const QString &sql, const Params &params = {});

// Runs an insert, update or delete; the number of rows it touched. Repeated writes inside one
// transaction reuse their prepared statement, which makes a save of many lines much cheaper.
int execWrite(Database &db, const QString &sql, const Params &params = {});

// Runs a statement as written, with no parameters: for DDL, whose trigger and function bodies
// use ":name" for their own variables.
void execDirect(Database &db, const QString &sql);

// The first column of the first row; an empty result or NULL reads as 0 or empty text.
int scalarInt(Database &db, const QString &sql, const Params &params = {});
double scalarDouble(Database &db, const QString &sql, const Params &params = {});
QString scalarText(Database &db, const QString &sql, const Params &params = {});

// Values of a result, with NULL as 0 or empty text.
int asInt(const QVariant &v);
double asDouble(const QVariant &v);
QString asText(const QVariant &v);

// Runs "INSERT ... RETURNING <keyColumn>" and gives the key the database assigned to this
// very row: never the table's largest key, which another computer's insert can change.
int insertReturningKey(Database &db, const QString &insertSql, const QString &keyColumn,
                       const Params &params = {});

void bindAll(QSqlQuery &q, const Params &params);

} // namespace kovantu::db
