#pragma once

// Database files as a user's disk may hold them: a copy broken off, a file that is no
// database, a file another program on this computer holds with its own engine.

#include "platform/db/database.h"
#include "platform/db/integrity.h"
#include "support/testdb.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>

namespace kovantu::test {

// The file's pages after the header page, which the engine rewrites at every attach to count
// attachments: what any write of data would change.
inline QByteArray pagesHash(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || !f.seek(8192))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&f);
    return hash.result();
}

// A copy of the template database keeping the first `percent` of its bytes.
inline QString cutCopy(const QString &path, int percent)
{
    QFile::remove(path);
    if (!QFile::copy(templateDatabasePath(), path))
        return {};
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    QFile f(path);
    if (!f.resize(f.size() * percent / 100))
        return {};
    return path;
}

inline QString randomFile(const QString &path, qsizetype bytes)
{
    QByteArray data(bytes, Qt::Uninitialized);
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(data.data()), data.size() / 4);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size())
        return {};
    return path;
}

// Firebird's own command-line client in a process of its own, attached to the file with its
// embedded engine for as long as this object lives.
class HeldByAnotherProcess {
public:
    // Empty when the file is held; otherwise why not.
    QString hold(const db::ConnectionSettings &settings)
    {
        const QString isql = QStandardPaths::findExecutable(QStringLiteral("isql-fb"));
        if (isql.isEmpty())
            return QStringLiteral("isql-fb (firebird3.0-utils) is not installed");
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.start(isql, {QStringLiteral("-q"), QStringLiteral("-user"), settings.user, QStringLiteral("-password"),
                              settings.password, settings.location});
        if (!process_.waitForStarted(5000))
            return QStringLiteral("isql-fb does not start");
        // It attaches at start and then answers statements from its standard input; an answer
        // means it holds the file. Probing by attaching ourselves would race it for the file.
        process_.write("select 'kovantu-held' from rdb$database;\n");
        QByteArray said;
        for (QDeadlineTimer deadline(15000); !deadline.hasExpired();) {
            if (process_.waitForReadyRead(100))
                said += process_.readAll();
            if (said.contains("kovantu-held"))
                return {};
            if (said.contains("Statement failed") || process_.state() != QProcess::Running)
                return QStringLiteral("isql-fb did not attach: ") + QString::fromLocal8Bit(said);
        }
        return QStringLiteral("isql-fb did not attach within 15 s: ") + QString::fromLocal8Bit(said);
    }
    ~HeldByAnotherProcess()
    {
        if (process_.state() == QProcess::NotRunning)
            return;
        process_.closeWriteChannel(); // end of input: isql detaches and ends
        if (!process_.waitForFinished(5000)) {
            process_.kill();
            process_.waitForFinished(2000);
        }
    }

private:
    QProcess process_;
};

} // namespace kovantu::test
