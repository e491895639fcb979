#include "maintenance/backup.h"

#include "platform/db/query.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUuid>

namespace kovantu::app {
namespace {

BackupOutcome failed(const QString &why)
{
    return {false, why};
}

// Runs a tool to its end; empty when it exited with 0 (and, when `silentWhenGood`, printed
// nothing: gfix lists validation errors and may still exit with 0).
QString runTool(const QString &name, const QStringList &args, bool silentWhenGood = false)
{
    const QString program = firebirdTool(name);
    if (program.isEmpty())
        return name + QStringLiteral(" is not installed");
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted(30000))
        return name + QStringLiteral(": ") + p.errorString();
    // A large database takes its time; the user waits for the verdict either way.
    p.waitForFinished(3 * 60 * 60 * 1000);
    const QString out = QString::fromLocal8Bit(p.readAllStandardOutput() + p.readAllStandardError()).trimmed();
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return name + QStringLiteral(" failed: ") + (out.isEmpty() ? p.errorString() : out);
    if (silentWhenGood && !out.isEmpty())
        return name + QStringLiteral(" reported: ") + out;
    return {};
}

// The copy attached with the engine of this process and its catalogue read.
QString opensAsDatabase(const QString &file, const db::ConnectionSettings &original)
{
    db::Database probe(QStringLiteral("backup-check-") + QUuid::createUuid().toString(QUuid::Id128));
    db::ConnectionSettings s = original;
    s.location = file;
    try {
        probe.open(s);
        if (db::scalarInt(probe, QStringLiteral("select count(*) from rdb$relations")) <= 0)
            return QStringLiteral("the copy holds no tables");
        db::scalarInt(probe, QStringLiteral("select count(*) from myinfo"));
    } catch (const db::DbError &e) {
        return QStringLiteral("the copy does not open: ") + e.text();
    }
    return {};
}

bool replaceFile(const QString &from, const QString &to)
{
    QFile::remove(to);
    return QFile::rename(from, to);
}

} // namespace

QString backupFileName(const QDate &day)
{
    return day.toString(QStringLiteral("yy-MM-dd")) + QStringLiteral(".bak");
}

bool holdsDatabase(const QString &hostname, const QString &computerName)
{
    if (hostname.isEmpty())
        return true;
    QString name = computerName;
    while (name.endsWith(QLatin1Char(' ')))
        name.chop(1);
    return hostname == QStringLiteral("\\\\") + name;
}

QString firebirdTool(const QString &name)
{
    if (const QString onPath = QStandardPaths::findExecutable(name); !onPath.isEmpty())
        return onPath;
    return QStandardPaths::findExecutable(
        name, {QStringLiteral("/usr/lib/firebird/3.0/bin"), QStringLiteral("/usr/lib/firebird/bin"),
               QStringLiteral("/opt/firebird/bin"), QStringLiteral("/usr/bin"), QStringLiteral("/usr/sbin")});
}

BackupOutcome makeBackupSet(db::Database &db, const QString &databaseFile, const QString &userIni,
                            const QString &folder, const QDate &today)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return failed(QStringLiteral("no folder ") + folder);
    if (!QFileInfo(databaseFile).isFile())
        return failed(QStringLiteral("the database file is not on this computer: ") + databaseFile);
    if (db.inTransaction())
        return failed(QStringLiteral("a transaction is still active"));
    // The tools run the engine embedded and share this process's lock folder.
    db::prepareEmbeddedEngine();

    const QString target = QDir(folder).filePath(backupFileName(today));
    const QString part = target + QStringLiteral(".part");
    QFile::remove(part);

    // While the engine holds the backup lock it writes every change into the delta file, so
    // the main file stands still for the copy, whoever else keeps writing.
    try {
        db::execDirect(db, QStringLiteral("ALTER DATABASE BEGIN BACKUP"));
    } catch (const db::DbError &e) {
        return failed(e.text());
    }
    QFile source(databaseFile);
    const bool copied = source.copy(part);
    const QString copyError = source.errorString();
    QString unlockError;
    try {
        db::execDirect(db, QStringLiteral("ALTER DATABASE END BACKUP"));
    } catch (const db::DbError &e) {
        unlockError = e.text();
    }
    const auto discard = [&](const QString &why) {
        QFile::remove(part);
        QFile::remove(part + QStringLiteral(".delta"));
        return failed(why);
    };
    if (!copied)
        return discard(QStringLiteral("copy: ") + copyError);
    if (!unlockError.isEmpty())
        return discard(QStringLiteral("end backup: ") + unlockError);
    QFile::setPermissions(part, QFile::ReadOwner | QFile::WriteOwner);

    // The copy still carries the backup-lock mark; fix-up makes it a database of its own.
    if (QString why = runTool(QStringLiteral("nbackup"), {QStringLiteral("-F"), part}); !why.isEmpty())
        return discard(why);
    if (QString why = runTool(QStringLiteral("gfix"), {QStringLiteral("-v"), QStringLiteral("-full"), part}, true);
        !why.isEmpty())
        return discard(why);
    if (QString why = opensAsDatabase(part, db.settings()); !why.isEmpty())
        return discard(why);
    if (!replaceFile(part, target))
        return discard(QStringLiteral("cannot write ") + target);

    const QString iniCopy = QDir(folder).filePath(QFileInfo(userIni).fileName());
    QFile::remove(iniCopy);
    QFile ini(userIni);
    if (!ini.copy(iniCopy))
        return failed(QStringLiteral("copy ") + userIni + QStringLiteral(": ") + ini.errorString());
    return {true, {}};
}

} // namespace kovantu::app
