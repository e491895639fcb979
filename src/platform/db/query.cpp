/*
 * Runs statements through Qt's driver or, while a Prepared transaction is active, through its
 * PreparedSession. The scalar reads, execWrite and insertReturningKey choose between the two by
 * asking preparedTransaction(); exec and execDirect go through db.sql(), which throws in such a
 * transaction. On Qt's side a failure becomes a DbError that quotes at most 200 characters of the
 * statement.
 */
#include "platform/db/query.h"

#include "platform/db/preparedsession.h"

#include <QSqlRecord>

namespace kovantu::db {

void bindAll(QSqlQuery &q, const Params &params)
{
    // Qt's placeholders carry the colon, so "id" and ":id" bind the same parameter.
    for (const auto &[name, value] : params)
        q.bindValue(name.startsWith(QLatin1Char(':')) ? name : QLatin1Char(':') + name, value);
}

QSqlQuery exec(Database &db, const QString &sql, const Params &params)
{
    QSqlQuery q(db.sql());
    // Qt then keeps no rows already passed, so a caller can only move ahead and must copy what it
    // needs.
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw DbError(QStringLiteral("prepare: ") + sql.simplified().left(200), q.lastError());
    bindAll(q, params);
    if (!q.exec())
        throw DbError(QStringLiteral("execute: ") + sql.simplified().left(200), q.lastError());
    // Stands before the first row. When next() gives false, the caller has to look at lastError()
    // to tell the end from a broken fetch.
    return q;
}

void execDirect(Database &db, const QString &sql)
{
    QSqlQuery q(db.sql());
    db.forgetPreparedStatements(); // what it changes may be a table they name
    if (!q.exec(sql))
        throw DbError(QStringLiteral("execute: ") + sql.simplified().left(200), q.lastError());
}

int asInt(const QVariant &v)
{
    return v.isNull() ? 0 : v.toInt();
}

double asDouble(const QVariant &v)
{
    return v.isNull() ? 0.0 : v.toDouble();
}

QString asText(const QVariant &v)
{
    return v.isNull() ? QString() : v.toString();
}

namespace {
// Gives the first column of the first row and ignores the rest; no row gives a null value.
QVariant scalar(Database &db, const QString &sql, const Params &params)
{
    if (PreparedSession *p = db.preparedTransaction()) {
        const PreparedSession::Result r = p->run(sql, params);
        return r.row.empty() ? QVariant() : r.row.front();
    }
    QSqlQuery q = exec(db, sql, params);
    if (q.next())
        return q.value(0);
    // A page the engine cannot read ends the fetch early; that is no empty answer.
    if (q.lastError().isValid())
        throw DbError(QStringLiteral("fetch: ") + sql.simplified().left(200), q.lastError());
    return {};
}
} // namespace

int scalarInt(Database &db, const QString &sql, const Params &params)
{
    // No row, NULL and a stored 0 all come back as 0 here.
    return asInt(scalar(db, sql, params));
}

double scalarDouble(Database &db, const QString &sql, const Params &params)
{
    return asDouble(scalar(db, sql, params));
}

QString scalarText(Database &db, const QString &sql, const Params &params)
{
    return asText(scalar(db, sql, params));
}

namespace {

// Inside a transaction a repeated write reuses its prepared statement; the driver ties a
// statement to the transaction it was prepared in, so the cache ends with the transaction.
QSqlQuery &runWrite(Database &db, const QString &sql, const Params &params, QSqlQuery &local)
{
    QSqlQuery *q = nullptr;
    QSqlError error;
    if (db.inTransaction()) {
        // There is no query to ask when the prepare fails, so its error comes back through the
        // argument.
        q = db.cachedStatement(sql, &error);
        if (!q)
            throw DbError(QStringLiteral("prepare: ") + sql.simplified().left(200), error);
    } else {
        // The caller owns this query, so the returned reference outlives the function;
        // insertReturningKey still has to fetch from it.
        local = QSqlQuery(db.sql());
        if (!local.prepare(sql))
            throw DbError(QStringLiteral("prepare: ") + sql.simplified().left(200), local.lastError());
        q = &local;
    }
    bindAll(*q, params);
    if (!q->exec())
        throw DbError(QStringLiteral("execute: ") + sql.simplified().left(200), q->lastError());
    return *q;
}

} // namespace

int execWrite(Database &db, const QString &sql, const Params &params)
{
    if (PreparedSession *p = db.preparedTransaction())
        return p->run(sql, params).rows;
    QSqlQuery local;
    return runWrite(db, sql, params, local).numRowsAffected();
}

int insertReturningKey(Database &db, const QString &insertSql, const QString &keyColumn,
                       const Params &params)
{
    // The insert must end where RETURNING can follow: "insert into T (A) values (:A)" with key
    // column ID becomes "insert into T (A) values (:A) RETURNING ID".
    const QString sql = insertSql + QStringLiteral(" RETURNING ") + keyColumn;
    QVariant key;
    QSqlQuery local;
    if (PreparedSession *p = db.preparedTransaction()) {
        const PreparedSession::Result r = p->run(sql, params);
        if (!r.row.empty())
            key = r.row.front();
    } else if (QSqlQuery &q = runWrite(db, sql, params, local); q.next()) {
        key = q.value(0);
    }
    // Without this, a missing key would turn into 0 and pass for a real one.
    if (key.isNull())
        throw DbError(QStringLiteral("the database returned no key for: ") + insertSql.simplified().left(200));
    return key.toInt();
}

} // namespace kovantu::db
