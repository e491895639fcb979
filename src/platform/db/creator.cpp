/*
 * Creates databases and finds out whether one exists, for local files on the embedded engine and
 * for servers. Creation goes through the engine's client directly, since there is nothing yet for
 * a Database to open; the scripts then run over an ordinary Database connection.
 */
#include "platform/db/creator.h"

#include "platform/db/enginestatus.h"
#include "platform/db/sqlscript.h"

#include <QFile>
#include <QFileInfo>
#include <QUuid>

namespace kovantu::db {
namespace {

QString quoted(const QString &s)
{
    // Doubling the quotes keeps the value one SQL literal: O'Brien becomes 'O''Brien'.
    QString out = s;
    out.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + out + QLatin1Char('\'');
}

QString statusText(const ISC_STATUS *status)
{
    return engineStatusText(status, QStringLiteral("; "));
}

} // namespace

void createDatabase(const ConnectionSettings &settings)
{
    const Location loc = Location::parse(settings.location);
    if (!loc.isRemote())
        prepareEmbeddedEngine();
    const QString sql = QStringLiteral("CREATE DATABASE %1 USER %2 PASSWORD %3 "
                                       "PAGE_SIZE 8192 DEFAULT CHARACTER SET UTF8")
                            .arg(quoted(loc.connectString()), quoted(settings.user),
                                 quoted(settings.password));
    const QByteArray utf8 = sql.toUtf8();
    ISC_STATUS_ARRAY status{};
    isc_db_handle handle = 0;
    isc_tr_handle trans = 0;
    if (isc_dsql_execute_immediate(status, &handle, &trans, 0, utf8.constData(), 3, nullptr)) {
        throw DbError(QStringLiteral("create database %1: %2")
                          .arg(loc.connectString(), statusText(status)));
    }
    // Creating the database also attaches to it, so that attachment is ended here.
    isc_detach_database(status, &handle);
}

bool databaseExists(const ConnectionSettings &settings)
{
    const Location loc = Location::parse(settings.location);
    if (!loc.isRemote())
        return QFileInfo::exists(loc.path);
    // Qt's connection names are global and a second use replaces the first, hence the random part.
    Database probe(QStringLiteral("kovantu-probe-") + QUuid::createUuid().toString());
    try {
        probe.open(settings);
        return true;
    } catch (const DbError &) {
        // Any failure to open counts as "does not exist", whatever its cause.
        return false;
    }
}

void createDatabaseWithSchema(const ConnectionSettings &settings, const QStringList &scripts)
{
    // Outside the try block: if creation is refused because the file already exists, that file
    // must not be removed.
    createDatabase(settings);
    try {
        Database db(QStringLiteral("kovantu-create-") + QUuid::createUuid().toString());
        db.open(settings);
        for (const QString &script : scripts)
            runSqlScript(db, script);
        db.close();
    } catch (...) {
        // The connection inside the try block is already closed by unwinding when the file is
        // removed. A remote database stays where it is.
        const Location loc = Location::parse(settings.location);
        if (!loc.isRemote())
            QFile::remove(loc.path);
        throw;
    }
}

} // namespace kovantu::db
