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
#include "support/testdb.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <unistd.h>

using namespace kovantu;
using namespace kovantu::test;

namespace {

const QDate kDay(2025, 1, 5);

// gfix -v -full on a file: its complaints, empty when it found none.
QString validationErrors(const QString &file)
{
    QProcess p;
    p.start(app::firebirdTool(QStringLiteral("gfix")), {QStringLiteral("-v"), QStringLiteral("-full"), file});
    p.waitForFinished(120000);
    const QString out = QString::fromLocal8Bit(p.readAllStandardOutput() + p.readAllStandardError()).trimmed();
    return p.exitCode() == 0 ? out : QStringLiteral("exit %1 %2").arg(p.exitCode()).arg(out);
}

int countIn(const QString &file, const QString &sql)
{
    db::Database copy(QStringLiteral("copy-") + QUuid::createUuid().toString(QUuid::Id128));
    db::ConnectionSettings s;
    s.location = file;
    copy.open(s);
    return db::scalarInt(copy, sql);
}

QString writeIni(const QTemporaryDir &home)
{
    const QString ini = home.filePath(QStringLiteral("User.ini"));
    QFile f(ini);
    f.open(QIODevice::WriteOnly);
    f.write("[User]\nHostname=\n");
    return ini;
}

TEST(BackupRules, FileNameAndTheComputerThatHoldsTheData)
{
    EXPECT_EQ(app::backupFileName(kDay), QStringLiteral("25-01-05.bak"));
    EXPECT_EQ(app::backupFileName(QDate(2024, 10, 30)), QStringLiteral("24-10-30.bak"));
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
        if (app::firebirdTool(QStringLiteral("nbackup")).isEmpty() || app::firebirdTool(QStringLiteral("gfix")).isEmpty())
            GTEST_SKIP() << "nbackup and gfix of firebird3.0-utils are needed";
        ini = writeIni(home);
        folder = home.filePath(QStringLiteral("backup"));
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
    const qint64 earlier = QFileInfo(target()).size();

    EXPECT_FALSE(app::makeBackupSet(t.db(), t.path(), ini, home.filePath(QStringLiteral("gone")), kDay).ok);

    // Permission bits do not stop root; /proc takes no new files from anybody.
    QString readOnly = folder;
    if (geteuid() == 0)
        readOnly = QStringLiteral("/proc");
    else
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    EXPECT_FALSE(app::makeBackupSet(t.db(), t.path(), ini, readOnly, kDay).ok);
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(QFileInfo(target()).size(), earlier);
    EXPECT_EQ(validationErrors(target()), QString());
    addCustomer(t.db(), "STILL", 0);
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
    db::withTransaction(mine, [&] {
        customer = addCustomer(mine, "SHARED", 1000);
        product = addProduct(mine, "P", 500);
        book = addBook(mine, "B", 0);
    });

    std::atomic<bool> stop = false;
    std::atomic<int> saved = 0;
    std::string failure;
    std::thread other([&] {
        try {
            db::Database db(QStringLiteral("second-computer"));
            db.open(settings);
            while (!stop) {
                db::withTransaction(db, [&] {
                    const int goods = addDealHeader(db, "A", customer, 1100);
                    addGoodsLine(db, goods, "A", customer, product, 2, 1100);
                    const int money = addDealHeader(db, "E", customer, 400);
                    addCashRow(db, money, "E", customer, book, 400);
                });
                ++saved;
            }
        } catch (const std::exception &e) {
            failure = e.what();
        }
    });
    while (saved < 20 && failure.empty())
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const int savedBefore = saved;
    const QString file = db::Location::parse(settings.location).path;
    const app::BackupOutcome outcome = app::makeBackupSet(mine, file, ini, folder, kDay);
    const int savedDuring = saved - savedBefore;
    stop = true;
    other.join();
    ASSERT_EQ(failure, std::string());
    ASSERT_TRUE(outcome.ok) << outcome.detail.toStdString();
    EXPECT_GT(savedDuring, 0) << "the other computer kept saving during the backup";

    EXPECT_EQ(validationErrors(target()), QString());
    db::Database copy(QStringLiteral("server-copy"));
    db::ConnectionSettings local;
    local.location = target();
    copy.open(local);
    const int deals = db::scalarInt(copy, QStringLiteral("select count(*) from maechul_sum"));
    EXPECT_GE(deals, 2 * 20);
    EXPECT_EQ(deals % 2, 0) << "every deal is whole in the copy";
    EXPECT_EQ(presentValueMismatches(copy), QString());
    EXPECT_EQ(db::scalarInt(mine, QStringLiteral("select count(*) from maechul_sum")), 2 * saved);
}

} // namespace
