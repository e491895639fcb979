#include "maintenance/backup.h"

#include "platform/db/query.h"
#include "platform/db/service.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QUuid>

#include <filesystem>
#include <vector>

namespace kovantu::app {
namespace {

const QString kDatabaseHasErrors = QStringLiteral(
    "데이터베이스에 점검이 필요한 오류가 있습니다: %1.\n파일을 그대로 복사하는 대신 자료를 읽어 새 데이터베이스로 "
    "옮겨 백업하였고, 옮긴 자료의 건수와 현재 잔액을 확인하였습니다. 데이터베이스를 점검하십시오.");

BackupOutcome failed(const QString &why)
{
    return {false, why, {}};
}

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// The end of a tool's report: where it says what went wrong.
QString lastLines(const QString &text)
{
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return lines.mid(std::max(0, int(lines.size()) - 6)).join(QLatin1Char('\n'));
}

QString toolMissing(const QString &name)
{
    return QStringLiteral("백업에 필요한 Firebird 도구 %1 프로그램을 찾지 못했습니다. firebird3.0-utils 꾸러미를 "
                          "설치하세요.")
        .arg(name);
}

// Runs a tool to its end; empty when it exited with 0, else why. What it printed goes to `output`.
QString runTool(const QString &name, const QString &program, const QStringList &args, QString *output = nullptr,
                const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    if (program.isEmpty())
        return toolMissing(name);
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setProcessEnvironment(environment);
    p.start(program, args);
    if (!p.waitForStarted(30000))
        return QStringLiteral("Firebird 도구 %1 프로그램을 실행하지 못했습니다: %2").arg(name, p.errorString());
    // A large database takes its time; the user waits for the verdict either way.
    if (!p.waitForFinished(3 * 60 * 60 * 1000)) {
        p.kill();
        p.waitForFinished();
        return QStringLiteral("Firebird 도구 %1 프로그램이 세 시간 안에 끝나지 않았습니다.").arg(name);
    }
    const QString out = QString::fromLocal8Bit(p.readAll()).trimmed();
    if (output)
        *output = out;
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QStringLiteral("Firebird 도구 %1 프로그램이 오류로 끝났습니다: %2")
            .arg(name, out.isEmpty() ? p.errorString() : lastLines(out));
    return {};
}

QString errorWord(const QString &kind)
{
    static const std::pair<const char *, const char *> words[] = {
        {"record level", "레코드"},        {"blob page", "BLOB 페이지"},
        {"data page", "데이터 페이지"},     {"index page", "색인 페이지"},
        {"pointer page", "포인터 페이지"},  {"transaction page", "트랜잭션 페이지"},
        {"database page", "데이터베이스 페이지"}, {"inventory page", "페이지 목록"},
    };
    for (const auto &[english, korean] : words)
        if (kind.compare(QLatin1String(english), Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(korean) + QStringLiteral(" 오류");
    return kind + QStringLiteral(" 오류");
}

// The errors in gfix's validation summary, each as "색인 페이지 오류 4건". Warnings are no
// errors: a killed transaction leaves its pages allocated and unreachable for good. A line the
// summary does not explain counts as an error, as it is.
QStringList validationErrors(const QString &gfixOutput)
{
    static const QRegularExpression count(QStringLiteral(R"(^Number of (.+) (errors|warnings)\s*:\s*(\d+)$)"),
                                          QRegularExpression::CaseInsensitiveOption);
    QStringList errors;
    for (const QString &raw : gfixOutput.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.compare(QLatin1String("Summary of validation errors"), Qt::CaseInsensitive) == 0)
            continue;
        const QRegularExpressionMatch m = count.match(line);
        if (!m.hasMatch()) {
            errors << line;
            continue;
        }
        if (m.captured(2).compare(QLatin1String("warnings"), Qt::CaseInsensitive) == 0 || m.captured(3).toLongLong() == 0)
            continue;
        errors << QStringLiteral("%1 %2건").arg(errorWord(m.captured(1)), m.captured(3));
    }
    return errors;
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
            return QStringLiteral("백업한 데이터베이스에 테이블이 없습니다.");
        db::scalarInt(probe, QStringLiteral("select count(*) from myinfo"));
    } catch (const db::DbError &e) {
        return QStringLiteral("백업한 데이터베이스가 열리지 않습니다: ") + e.text();
    }
    return {};
}

struct TableRows {
    QString table;
    qint64 rows = 0;
};

// The tables and their rows as the logical backup's verbose report names them.
std::vector<TableRows> writtenRows(const QStringList &report)
{
    static const QRegularExpression table(QStringLiteral(R"(writing data for table (\S+))"));
    static const QRegularExpression rows(QStringLiteral(R"((\d+) records written)"));
    std::vector<TableRows> out;
    QString current;
    for (const QString &line : report) {
        if (const QRegularExpressionMatch m = table.match(line); m.hasMatch()) {
            current = m.captured(1);
        } else if (const QRegularExpressionMatch n = rows.match(line); n.hasMatch() && !current.isEmpty()) {
            out.push_back({current, n.captured(1).toLongLong()});
            current.clear();
        }
    }
    return out;
}

// Each present value against the rows it sums, by the database's own movement functions.
const std::pair<const char *, const char *> kPresentValueChecks[] = {
    {"거래처", "select cu_nowwon, coalesce(cu_won, 0) + CUSTOMER_MOVEMENT(cu_no) from customer"},
    {"품목", "select pr_nowsu, coalesce(pr_su, 0) + PRODUCT_MOVEMENT(pr_no) from product"},
    {"장부", "select bo_prbalance, coalesce(bo_bgbalance, 0) + BOOK_MOVEMENT(bo_no) from books"},
};

// The restored file read back: every row the backup wrote is there, and every present
// balance agrees with its rows.
QString readRestored(const QString &file, const db::ConnectionSettings &original, const std::vector<TableRows> &written)
{
    if (written.empty())
        return QStringLiteral("논리 백업(gbak)의 보고에 자료 건수가 없어 복원한 데이터베이스를 확인할 수 없습니다.");
    db::Database restored(QStringLiteral("backup-restored-") + QUuid::createUuid().toString(QUuid::Id128));
    db::ConnectionSettings s = original;
    s.location = file;
    try {
        restored.open(s);
        QStringList missing;
        for (const TableRows &t : written) {
            const QString name = QLatin1Char('"') + QString(t.table).replace(QLatin1Char('"'), QLatin1String("\"\"")) +
                                 QLatin1Char('"');
            const qint64 n = db::scalarInt(restored, QStringLiteral("select count(*) from ") + name);
            if (n != t.rows)
                missing << QStringLiteral("%1 %2건 중 %3건").arg(t.table).arg(t.rows).arg(n);
        }
        if (!missing.isEmpty())
            return QStringLiteral("복원한 데이터베이스의 자료 건수가 백업한 건수와 다릅니다: ") +
                   missing.join(QStringLiteral(", "));
        QStringList wrong;
        for (const auto &[what, sql] : kPresentValueChecks) {
            // Sums kept by the triggers and sums taken afresh differ in the last bits only.
            const int n = db::scalarInt(
                restored, QStringLiteral("select count(*) from (%1) v (present_value, fresh_value) "
                                         "where abs(coalesce(present_value, 0) - fresh_value) > 1e-6 + 1e-9 * abs(fresh_value)")
                              .arg(QLatin1String(sql)));
            if (n > 0)
                wrong << QStringLiteral("%1 %2건").arg(QString::fromUtf8(what)).arg(n);
        }
        if (!wrong.isEmpty())
            return QStringLiteral("복원한 데이터베이스의 현재 잔액이 자료와 맞지 않습니다: ") +
                   wrong.join(QStringLiteral(", "));
    } catch (const db::DbError &e) {
        return QStringLiteral("복원한 데이터베이스를 읽지 못했습니다: ") + e.text();
    }
    return {};
}

// The live database's logical backup, restored into `part` and read back. A database of this
// process's engine is read through that engine's service, one on a server by gbak as its client.
QString logicalBackupInto(db::Database &db, const QString &part, const BackupTools &tools)
{
    if (tools.gbak.isEmpty())
        return toolMissing(QStringLiteral("gbak"));
    const QString logical = part + QStringLiteral(".fbk");
    QFile::remove(logical);
    const auto removeLogical = qScopeGuard([&] { QFile::remove(logical); });
    const db::ConnectionSettings &settings = db.settings();
    const db::Location location = db::Location::parse(settings.location);
    QStringList report;
    if (location.isRemote()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("ISC_USER"), settings.user);
        environment.insert(QStringLiteral("ISC_PASSWORD"), settings.password);
        QString out;
        if (QString why = runTool(QStringLiteral("gbak"), tools.gbak,
                                  {QStringLiteral("-b"), QStringLiteral("-g"), QStringLiteral("-v"),
                                   location.connectString(), logical},
                                  &out, environment);
            !why.isEmpty())
            return why;
        report = out.split(QLatin1Char('\n'));
    } else {
        try {
            report = db::backupThroughService(settings, logical);
        } catch (const db::DbError &e) {
            return QStringLiteral("데이터베이스의 논리 백업(gbak)에 실패하였습니다: ") + e.text();
        }
    }
    if (QString why = runTool(QStringLiteral("gbak"), tools.gbak, {QStringLiteral("-c"), logical, part});
        !why.isEmpty())
        return QStringLiteral("논리 백업을 새 데이터베이스로 복원하지 못했습니다. ") + why;
    QFile::setPermissions(part, QFile::ReadOwner | QFile::WriteOwner);
    return readRestored(part, settings, writtenRows(report));
}

// In one step, so the day's earlier backup stays until the new one is in its place.
bool replaceFile(const QString &from, const QString &to)
{
    std::error_code error;
    std::filesystem::rename(QFile::encodeName(from).toStdString(), QFile::encodeName(to).toStdString(), error);
    return !error;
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

BackupTools BackupTools::found()
{
    return {firebirdTool(QStringLiteral("nbackup")), firebirdTool(QStringLiteral("gfix")),
            firebirdTool(QStringLiteral("gbak"))};
}

QString backupMessage(const BackupOutcome &outcome)
{
    if (!outcome.ok)
        return kBackupFailed + QLatin1Char('\n') + outcome.detail;
    if (outcome.pageErrors.isEmpty())
        return kBackupDone;
    return kBackupDone + QStringLiteral("\n\n") + kDatabaseHasErrors.arg(outcome.pageErrors);
}

BackupOutcome makeBackupSet(db::Database &db, const QString &databaseFile, const QString &userIni,
                            const QString &folder, const QDate &today, const BackupTools &tools)
{
    if (folder.isEmpty())
        return failed(QStringLiteral("백업할 폴더를 지정하지 않았습니다."));
    if (!QFileInfo(folder).isDir())
        return failed(QStringLiteral("백업할 폴더를 찾지 못했습니다: ") + native(folder));
    if (!QFileInfo(databaseFile).isFile())
        return failed(QStringLiteral("데이터베이스 파일이 이 컴퓨터에 없어 백업할 수 없습니다: ") + native(databaseFile));
    if (db.inTransaction())
        return failed(QStringLiteral("진행 중인 저장 작업이 끝나지 않아 백업할 수 없습니다."));
    // A missing tool is said before anything is copied.
    if (tools.nbackup.isEmpty())
        return failed(toolMissing(QStringLiteral("nbackup")));
    if (tools.gfix.isEmpty())
        return failed(toolMissing(QStringLiteral("gfix")));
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
        return failed(QStringLiteral("데이터베이스를 백업 상태로 바꾸지 못했습니다: ") + e.text());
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
        return discard(QStringLiteral("데이터베이스 파일을 백업 폴더(%1)에 복사하지 못했습니다: %2")
                           .arg(native(folder), copyError));
    if (!unlockError.isEmpty())
        return discard(QStringLiteral("데이터베이스의 백업 상태를 끝내지 못했습니다: ") + unlockError);
    QFile::setPermissions(part, QFile::ReadOwner | QFile::WriteOwner);

    // The copy still carries the backup-lock mark; fix-up makes it a database of its own.
    if (QString why = runTool(QStringLiteral("nbackup"), tools.nbackup, {QStringLiteral("-F"), part}); !why.isEmpty())
        return discard(why);
    QString validation;
    if (QString why = runTool(QStringLiteral("gfix"), tools.gfix,
                              {QStringLiteral("-v"), QStringLiteral("-full"), part}, &validation);
        !why.isEmpty())
        return discard(why);

    BackupOutcome done{true, {}, {}};
    if (const QStringList errors = validationErrors(validation); errors.isEmpty()) {
        if (QString why = opensAsDatabase(part, db.settings()); !why.isEmpty())
            return discard(why);
    } else {
        // The copy holds the live file's pages, errors included; the rows are read out instead.
        done.pageErrors = errors.join(QStringLiteral(", "));
        QFile::remove(part);
        if (QString why = logicalBackupInto(db, part, tools); !why.isEmpty())
            return discard(QStringLiteral("데이터베이스에 오류가 있어(%1) 자료를 읽어 옮기는 백업을 하였으나 "
                                          "실패하였습니다. %2")
                               .arg(done.pageErrors, why));
    }
    if (!replaceFile(part, target))
        return discard(QStringLiteral("백업 파일을 쓰지 못했습니다: ") + native(target));

    const QString iniCopy = QDir(folder).filePath(QFileInfo(userIni).fileName());
    QFile::remove(iniCopy);
    QFile ini(userIni);
    if (!ini.copy(iniCopy))
        return failed(QStringLiteral("%1 파일을 백업 폴더(%2)에 복사하지 못했습니다: %3")
                          .arg(native(userIni), native(folder), ini.errorString()));
    return done;
}

} // namespace kovantu::app
