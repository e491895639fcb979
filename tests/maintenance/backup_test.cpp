// The backup copy is consistent even while others write, is checked before it counts, and
// replaces the day's earlier one only once it is good.
#include "maintenance/backup.h"

#include "platform/db/creator.h"
#include "platform/db/location.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "schema.h"
#include "support/privateserver.h"
#include "support/scenario.h"
#include "support/screenshots.h"
#include "support/testdb.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <csignal>

#include <unistd.h>

using namespace kovantu;
using namespace kovantu::test;

namespace {

// Makes backups of live Firebird databases and judges each result from outside: gfix validates the
// file, and it is opened as a database of its own to count rows and recompute balances. The day is
// fixed, so repeated backups into one folder aim at the same file, which lets a test see whether
// an earlier copy was replaced or kept. Tests that damage a database close their connection first,
// change the file, let gfix confirm the damage and reopen before they call makeBackupSet. The
// server tests use a private server, and one of them has a second connection writing from its own
// thread during the backup.
const QDate kDay(2025, 1, 5);

// gfix -v -full on a file: its complaints, empty when it found none. With -n it only reports
// (gfix -v would release orphan pages as it goes).
QString validationErrors(const QString &file)
{
    QProcess p;
    p.start(app::firebirdTool(QStringLiteral("gfix")),
            {QStringLiteral("-v"), QStringLiteral("-full"), QStringLiteral("-n"), file});
    p.waitForFinished(120000);
    const QString out = QString::fromLocal8Bit(p.readAllStandardOutput() + p.readAllStandardError()).trimmed();
    // A nonzero exit becomes part of the text, so that a run that failed without printing anything
    // does not pass for a file without complaints.
    return p.exitCode() == 0 ? out : QStringLiteral("exit %1 %2").arg(p.exitCode()).arg(out);
}

// The same complaints without the warnings' counts. A copy of a file that another computer
// was writing may hold a record of a transaction caught mid-way, which validation warns of.
QString validationErrorsBeyondWarnings(const QString &file)
{
    static const QRegularExpression warningCount(QStringLiteral(R"(^Number of .+ warnings\s*:\s*\d+$)"));
    QStringList kept;
    for (const QString &raw : validationErrors(file).split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        // Drops blank lines, the heading and counts of warnings. A line such as "Number of index
        // page errors : 1" does not match the pattern and is kept, so an empty result means that
        // nothing beyond warnings was reported.
        if (!line.isEmpty() && line != QLatin1String("Summary of validation errors") && !warningCount.match(line).hasMatch())
            kept << line;
    }
    return kept.join(QLatin1Char('\n'));
}

// The box the backup window shows, as a picture to look at.
void shootMessage(const QString &text, const char *name)
{
    QMessageBox box(QMessageBox::Information, QStringLiteral("Kovantu"), text);
    box.show();
    QApplication::processEvents();
    EXPECT_TRUE(box.grab().save(screenshotPath(name)));
}

int countIn(const QString &file, const QString &sql)
{
    // A new name for each call keeps this connection apart from the others the test has open.
    db::Database copy(QStringLiteral("copy-") + QUuid::createUuid().toString(QUuid::Id128));
    db::ConnectionSettings s;
    // Only the location is set, without a host, so the backup is opened as a plain local file.
    s.location = file;
    copy.open(s);
    return db::scalarInt(copy, sql);
}

QString writeIni(const QTemporaryDir &home)
{
    const QString ini = home.filePath(QStringLiteral("User.ini"));
    QFile f(ini);
    f.open(QIODevice::WriteOnly);
    // The content hardly matters here: the tests only look for the file beside the backup.
    f.write("[User]\nHostname=\n");
    return ini;
}

TEST(BackupRules, FileNameAndTheComputerThatHoldsTheData)
{
    EXPECT_EQ(app::backupFileName(kDay), QStringLiteral("25-01-05.bak"));
    EXPECT_EQ(app::backupFileName(QDate(2024, 10, 30)), QStringLiteral("24-10-30.bak"));
    // An empty host means this computer. Otherwise the host must be two backslashes and the
    // computer's name, with case counting: \\this does not match THIS, nor does THIS without the
    // backslashes. Blanks after the computer's name are ignored.
    const struct {
        const char *host, *computer;
        bool holds;
    } cases[] = {
        {"", "THIS", true},           {"\\\\THIS", "THIS", true},   {"\\\\THIS", "THIS  ", true},
        {"\\\\OTHER", "THIS", false}, {"\\\\this", "THIS", false},  {"THIS", "THIS", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(app::holdsDatabase(QString::fromLatin1(c.host), QString::fromLatin1(c.computer)), c.holds)
            << c.host << " on " << c.computer;
}

class Backup : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Skipping in SetUp() keeps the test body from running. Both tools are needed for a backup
        // to succeed, and gfix also serves the checks of this file.
        if (app::firebirdTool(QStringLiteral("nbackup")).isEmpty() || app::firebirdTool(QStringLiteral("gfix")).isEmpty())
            GTEST_SKIP() << "nbackup and gfix of firebird3.0-utils are needed";
        ini = writeIni(home);
        folder = home.filePath(QStringLiteral("backup"));
        // The folder has to exist beforehand, since a backup into a missing folder fails.
        QDir().mkpath(folder);
    }
    QString target() const { return QDir(folder).filePath(QStringLiteral("25-01-05.bak")); }

    TestDatabase t;
    QTemporaryDir home;
    QString ini, folder;
};

TEST_F(Backup, CopyOpensValidatesAndASecondOfTheDayReplacesTheFirst)
{
    addCustomer(t.db(), "FIRST", 100);

    const app::BackupOutcome first = app::makeBackupSet(t.db(), t.path(), ini, folder, kDay);
    ASSERT_TRUE(first.ok) << first.detail.toStdString();
    EXPECT_EQ(validationErrors(target()), QString());
    EXPECT_EQ(countIn(target(), QStringLiteral("select count(*) from customer")), 1);
    EXPECT_TRUE(QFile::exists(QDir(folder).filePath(QStringLiteral("User.ini"))));

    // The second customer tells the two copies apart: the first holds one row, the replacement
    // two.
    addCustomer(t.db(), "SECOND", 100);
    const app::BackupOutcome second = app::makeBackupSet(t.db(), t.path(), ini, folder, kDay);
    ASSERT_TRUE(second.ok) << second.detail.toStdString();
    EXPECT_EQ(countIn(target(), QStringLiteral("select count(*) from customer")), 2);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), (QStringList{QStringLiteral("25-01-05.bak"), QStringLiteral("User.ini")}))
        << "one backup of the day, nothing half-written beside it";
    // The live database left the backup state: it takes writes into its own file again.
    EXPECT_FALSE(QFile::exists(t.path() + QStringLiteral(".delta")));
    addCustomer(t.db(), "AFTER", 0);
}

TEST_F(Backup, AMissingOrReadOnlyFolderFailsAndKeepsTheEarlierBackup)
{
    ASSERT_TRUE(app::makeBackupSet(t.db(), t.path(), ini, folder, kDay).ok);
    // The size, together with the validation at the end, is the sign that the earlier backup was
    // left alone.
    const qint64 earlier = QFileInfo(target()).size();

    EXPECT_FALSE(app::makeBackupSet(t.db(), t.path(), ini, home.filePath(QStringLiteral("gone")), kDay).ok);

    // Permission bits do not stop root; /proc takes no new files from anybody.
    QString readOnly = folder;
    if (geteuid() == 0)
        readOnly = QStringLiteral("/proc");
    else
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    EXPECT_FALSE(app::makeBackupSet(t.db(), t.path(), ini, readOnly, kDay).ok);
    // Write permission is given back so that the temporary folder can be removed after the test.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(QFileInfo(target()).size(), earlier);
    EXPECT_EQ(validationErrors(target()), QString());
    addCustomer(t.db(), "STILL", 0);
}

// A process writing in one transaction killed mid-way: the pages it took stay allocated and
// unreachable in the live file, which validation reports as warnings for good.
QString killWriterMidTransaction(const QString &file)
{
    QProcess isql;
    isql.start(app::firebirdTool(QStringLiteral("isql-fb")), {QStringLiteral("-q")});
    if (!isql.waitForStarted(30000))
        return QStringLiteral("isql-fb did not start");
    // The block contains semicolons, so the terminator is changed around it for isql to read it as
    // one statement. Five million inserts keep the writer busy far beyond the moment it is killed,
    // so the commit is not reached.
    isql.write(QStringLiteral("connect '%1' user 'SYSDBA';\nset term ^;\n"
                              "execute block as declare i integer = 0; begin while (i < 5000000) do begin "
                              "insert into customer (cu_code, cu_name) values ('K' || :i, uuid_to_char(gen_uuid())); "
                              "i = i + 1; end end^\nset term ;^\ncommit;\n")
                   .arg(file)
                   .toUtf8());
    isql.closeWriteChannel();
    // Growth of 4 MiB shows that pages were taken on disk by the open transaction. The wait is at
    // most 1200 rounds of 50 ms, one minute, and it ends early if the writer stops by itself.
    const qint64 before = QFileInfo(file).size();
    for (int i = 0; i < 1200 && QFileInfo(file).size() < before + 4 * 1024 * 1024; ++i)
        if (isql.waitForFinished(50))
            break;
    // A writer that has already ended left no interrupted transaction, so the test would prove
    // nothing; the text returned makes the caller's assertion fail.
    if (isql.state() == QProcess::NotRunning)
        return QStringLiteral("the writer ended before it was killed: ") + QString::fromLocal8Bit(isql.readAll());
    ::kill(pid_t(isql.processId()), SIGKILL);
    // Waits until the killed process is really gone, so that it no longer holds the file when the
    // next program opens it.
    isql.waitForFinished(30000);
    return {};
}

// Damages the first leaf page of an index of `table`: its recorded length no longer covers
// its header. The rows themselves stay whole.
QString damageIndexPage(const QString &file, int relationId)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadWrite))
        return f.errorString();
    // The scan steps through the file in pages of this size, so it finds page headers only in a
    // database created with 8192-byte pages.
    const qint64 pageSize = 8192;
    for (qint64 page = 0; page * pageSize < f.size(); ++page) {
        f.seek(page * pageSize);
        const QByteArray head = f.read(40);
        // Reads two bytes with the low one first, as they are stored on disk: 07 00 gives 7.
        const auto u16 = [&head](int at) { return quint8(head.at(at)) | (quint8(head.at(at + 1)) << 8); };
        // page type 7 is a b-tree page; its relation at 28, its level at 33
        if (head.size() == 40 && head.at(0) == 7 && u16(28) == relationId && head.at(33) == 0 && u16(30) > 40) {
            // The length at offset 30 was above 40 and becomes 7. The function returns after this
            // one page, and an empty text means that the damage was done.
            f.seek(page * pageSize + 30);
            f.write(QByteArray("\x07\x00", 2));
            return {};
        }
    }
    return QStringLiteral("no index page of relation %1").arg(relationId);
}

TEST_F(Backup, WarningsOfAKilledTransactionNeverFailTheBackup)
{
    if (app::firebirdTool(QStringLiteral("isql-fb")).isEmpty())
        GTEST_SKIP() << "isql-fb of firebird3.0-utils is needed";
    addCustomer(t.db(), "KEPT", 100);
    // Closed while isql writes to the file and gfix examines it; it is opened again for the
    // backup.
    t.db().close();
    ASSERT_EQ(killWriterMidTransaction(t.path()), QString());
    const QString live = validationErrors(t.path());
    // Checks the starting point: the live file must have warnings and no errors, or the backups
    // below would not be testing this case.
    ASSERT_TRUE(live.contains(QStringLiteral("warnings"))) << live.toStdString();
    ASSERT_FALSE(live.contains(QStringLiteral("errors\t:"))) << live.toStdString();
    t.db().open(t.settings());

    // The warnings stay in the live file, so a second backup of the day meets them again and must
    // also replace the first.
    for (int again = 0; again < 2; ++again) {
        const app::BackupOutcome outcome = app::makeBackupSet(t.db(), t.path(), ini, folder, kDay);
        ASSERT_TRUE(outcome.ok) << outcome.detail.toStdString();
        EXPECT_EQ(outcome.pageErrors, QString()) << "warnings are no errors to report";
    }
    // Only the committed customer is visible in the copy; the rows of the killed transaction were
    // never committed.
    EXPECT_EQ(countIn(target(), QStringLiteral("select count(*) from customer")), 1);
}

TEST_F(Backup, PageErrorsTakeALogicalBackupThatIsRestoredAndReadBeforeItCounts)
{
    const int customer = addCustomer(t.db(), "C1", 1000);
    // Fills the customer table to 300 rows, so that its indexes have entries to damage and a lost
    // row would show in the count.
    for (int i = 2; i <= 300; ++i)
        addCustomer(t.db(), QStringLiteral("C%1").arg(i), i);
    const int product = addProduct(t.db(), "P", 50);
    const int book = addBook(t.db(), "B", 10);
    // Two rows of maechul_sum, goods for 1100 and a payment of 400, give the restored copy a
    // balance that can be worked out: 1000 + 1100 - 400 = 1700.
    const int goods = addDealHeader(t.db(), "A", customer, 1100);
    addGoodsLine(t.db(), goods, "A", customer, product, 2, 1100);
    const int money = addDealHeader(t.db(), "E", customer, 400);
    addCashRow(t.db(), money, "E", customer, book, 400);
    // An index page names its table by this number, which is how damageIndexPage finds the right
    // page. It is read while the database is still open and whole.
    const int relation = db::scalarInt(
        t.db(), QStringLiteral("select rdb$relation_id from rdb$relations where rdb$relation_name = 'CUSTOMER'"));
    // An earlier backup of the day, replaced only by a backup that was read back.
    ASSERT_TRUE(app::makeBackupSet(t.db(), t.path(), ini, folder, kDay).ok);
    t.db().close();
    // The file is changed only while the connection is closed, so that no page held in memory can
    // hide the damage or write over it.
    ASSERT_EQ(damageIndexPage(t.path(), relation), QString());
    ASSERT_TRUE(validationErrors(t.path()).contains(QStringLiteral("index page errors")));
    t.db().open(t.settings());

    const app::BackupOutcome outcome = app::makeBackupSet(t.db(), t.path(), ini, folder, kDay);
    ASSERT_TRUE(outcome.ok) << outcome.detail.toStdString();
    // The backup succeeds and still reports the damage, because the user has to learn that the
    // live database has bad pages.
    EXPECT_TRUE(outcome.pageErrors.contains(QStringLiteral("색인 페이지 오류"))) << outcome.pageErrors.toStdString();
    EXPECT_EQ(validationErrors(target()), QString()) << "the restored backup has whole pages";
    // All the customers are there, although an index of their table was damaged: the rows
    // themselves were readable, and restoring builds the indexes anew.
    EXPECT_EQ(countIn(target(), QStringLiteral("select count(*) from customer")), 300);
    EXPECT_EQ(countIn(target(), QStringLiteral("select count(*) from maechul_sum")), 2);
    db::Database copy(QStringLiteral("restored-copy"));
    db::ConnectionSettings local;
    local.location = target();
    copy.open(local);
    // Goes beyond counting: the stored present values must agree with the deals in the copy.
    EXPECT_EQ(presentValueMismatches(copy), QString());
    EXPECT_EQ(customerBalance(copy, customer), 1000 + 1100 - 400);
    // Closed before the folder is listed, so that the listing shows what the backup left and not
    // an open database.
    copy.close();
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), (QStringList{QStringLiteral("25-01-05.bak"), QStringLiteral("User.ini")}))
        << "nothing of the logical backup is left beside it";

    const QString message = app::backupMessage(outcome);
    // The message opens with the ordinary success text and adds the page errors after it.
    EXPECT_TRUE(message.startsWith(app::kBackupDone)) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("색인 페이지 오류"))) << message.toStdString();
    shootMessage(message, "backup_page_errors.png");
}

TEST_F(Backup, PageErrorsOfADatabaseOnAServerAreReadOutByGbakAsItsClient)
{
    PrivateServer server;
    if (const QString why = server.start(); !why.isEmpty())
        GTEST_SKIP() << "no Firebird server for this test: " << why.toStdString();
    const db::ConnectionSettings settings = server.settings(QStringLiteral("business.fdb"));
    db::createDatabaseWithSchema(settings, schema::businessScripts());
    // The location also names the server. The path alone is what gfix and damageIndexPage need,
    // since they work on the file directly.
    const QString file = db::Location::parse(settings.location).path;
    db::Database mine(QStringLiteral("backup-owner"));
    mine.open(settings);
    for (int i = 1; i <= 300; ++i)
        addCustomer(mine, QStringLiteral("S%1").arg(i), i);
    const int relation = db::scalarInt(
        mine, QStringLiteral("select rdb$relation_id from rdb$relations where rdb$relation_name = 'CUSTOMER'"));
    mine.close();
    ASSERT_EQ(damageIndexPage(file, relation), QString());
    ASSERT_TRUE(validationErrors(file).contains(QStringLiteral("index page errors")));
    // Connected through the server again, so the backup has to reach the data as a client while it
    // is also told the path of the file.
    mine.open(settings);

    const app::BackupOutcome outcome = app::makeBackupSet(mine, file, ini, folder, kDay);
    ASSERT_TRUE(outcome.ok) << outcome.detail.toStdString();
    EXPECT_TRUE(outcome.pageErrors.contains(QStringLiteral("색인 페이지 오류"))) << outcome.pageErrors.toStdString();
    EXPECT_EQ(validationErrors(target()), QString());
    EXPECT_EQ(countIn(target(), QStringLiteral("select count(*) from customer")), 300);
    // The customers were given the balances 1 to 300, so the sum must be 45150. It would reveal a
    // wrong amount that a count of rows cannot.
    EXPECT_EQ(countIn(target(), QStringLiteral("select sum(cu_nowwon) from customer")), 300 * 301 / 2);
}

TEST_F(Backup, AMissingToolIsNamedAndTheEarlierBackupStays)
{
    ASSERT_TRUE(app::makeBackupSet(t.db(), t.path(), ini, folder, kDay).ok);
    const qint64 earlier = QFileInfo(target()).size();
    for (const char *missing : {"nbackup", "gfix"}) {
        // Starts from the tools really installed and empties one path, which stands for a tool
        // that is not there. The conditional below yields the member itself, so clear() changes
        // tools and not a copy.
        app::BackupTools tools = app::BackupTools::found();
        (QLatin1String(missing) == QLatin1String("gfix") ? tools.gfix : tools.nbackup).clear();
        const app::BackupOutcome outcome = app::makeBackupSet(t.db(), t.path(), ini, folder, kDay, tools);
        EXPECT_FALSE(outcome.ok) << missing;
        EXPECT_TRUE(outcome.detail.contains(QLatin1String(missing))) << outcome.detail.toStdString();
        const QString message = app::backupMessage(outcome);
        // The failure text stands on a line of its own, followed by the detail that names the
        // tool.
        EXPECT_TRUE(message.startsWith(app::kBackupFailed + QLatin1Char('\n'))) << message.toStdString();
        EXPECT_TRUE(message.contains(QLatin1String(missing))) << message.toStdString();
        shootMessage(message, "backup_tool_missing.png");
        EXPECT_EQ(QFileInfo(target()).size(), earlier) << missing;
        // The earlier backup and User.ini, with no partial file added by the failed attempt.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 2) << missing;
    }
}

TEST_F(Backup, TakenThroughAServerWhileASecondComputerSavesDeals)
{
    PrivateServer server;
    if (const QString why = server.start(); !why.isEmpty())
        GTEST_SKIP() << "no Firebird server for this test: " << why.toStdString();
    const db::ConnectionSettings settings = server.settings(QStringLiteral("business.fdb"));
    db::createDatabaseWithSchema(settings, schema::businessScripts());
    db::Database mine(QStringLiteral("backup-owner"));
    mine.open(settings);
    int customer = 0, product = 0, book = 0;
    // Committed before the second connection starts, so that its deals can refer to these rows.
    db::withTransaction(mine, [&] {
        customer = addCustomer(mine, "SHARED", 1000);
        product = addProduct(mine, "P", 500);
        book = addBook(mine, "B", 0);
    });

    // Shared between the two threads: the main one sets stop and reads saved while the other is
    // running.
    std::atomic<bool> stop = false;
    std::atomic<int> saved = 0;
    std::string failure;
    std::thread other([&] {
        try {
            // The connection is created inside the thread, since a Qt database connection may be
            // used only by the thread that made it.
            db::Database db(QStringLiteral("second-computer"));
            db.open(settings);
            while (!stop) {
                // One transaction writes two rows of maechul_sum, the goods and the payment, so
                // they appear together or not at all. The checks on the copy rest on this.
                db::withTransaction(db, [&] {
                    const int goods = addDealHeader(db, "A", customer, 1100);
                    addGoodsLine(db, goods, "A", customer, product, 2, 1100);
                    const int money = addDealHeader(db, "E", customer, 400);
                    addCashRow(db, money, "E", customer, book, 400);
                });
                // Counted after the transaction has returned, so saved does not run ahead of what
                // is committed.
                ++saved;
            }
        } catch (const std::exception &e) {
            // An exception that left the thread function would end the whole process. Its text is
            // kept instead and checked after the join.
            failure = e.what();
        }
    });
    // Lets at least 20 deals be committed first, so the backup starts with known content and a
    // writer in full run. A failing writer ends the wait as well.
    while (saved < 20 && failure.empty())
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const int savedBefore = saved;
    const QString file = db::Location::parse(settings.location).path;
    const app::BackupOutcome outcome = app::makeBackupSet(mine, file, ini, folder, kDay);
    const int savedDuring = saved - savedBefore;
    // Set before join(), because the writer loops until it sees it.
    stop = true;
    other.join();
    ASSERT_EQ(failure, std::string());
    ASSERT_TRUE(outcome.ok) << outcome.detail.toStdString();
    EXPECT_GT(savedDuring, 0) << "the other computer kept saving during the backup";

    // Warnings are allowed here: the copy was taken while deals were being written, so it may hold
    // records of an unfinished transaction.
    EXPECT_EQ(validationErrorsBeyondWarnings(target()), QString());
    db::Database copy(QStringLiteral("server-copy"));
    db::ConnectionSettings local;
    local.location = target();
    copy.open(local);
    const int deals = db::scalarInt(copy, QStringLiteral("select count(*) from maechul_sum"));
    // The 20 deals committed before the backup began must be in it, two rows each, so at least 40.
    // Later ones may or may not be included.
    EXPECT_GE(deals, 2 * 20);
    // A deal copied by halves would add a single row and make the count odd.
    EXPECT_EQ(deals % 2, 0) << "every deal is whole in the copy";
    EXPECT_EQ(presentValueMismatches(copy), QString());
    // The live database has exactly two rows for each deal counted, so no save was lost while the
    // backup was running.
    EXPECT_EQ(db::scalarInt(mine, QStringLiteral("select count(*) from maechul_sum")), 2 * saved);
}

} // namespace
