// Saves through a Firebird server on 127.0.0.1, as when several computers share one database.
#include "platform/db/creator.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "schema.h"
#include "support/privateserver.h"
#include "support/scenario.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

#include <chrono>
#include <map>
#include <set>
#include <thread>

using namespace kovantu;
using namespace kovantu::test;

namespace {

// Two threads with a connection each save 25 rounds for the same customer, product and book. A
// round is one transaction holding a goods deal and a cash deal, so the final balances can be
// worked out by hand and any lost update shows as a difference.
TEST(Server, TwoComputersSavingDealsForOneCustomerKeepKeysDistinctAndBalancesExact)
{
    PrivateServer server;
    const QString why = server.start();
    // A non-empty reason means the server did not start; the test is then skipped rather than
    // failed.
    if (!why.isEmpty())
        GTEST_SKIP() << "no Firebird server for this test: " << why.toStdString();

    const db::ConnectionSettings settings = server.settings(QStringLiteral("business.fdb"));
    db::createDatabaseWithSchema(settings, schema::businessScripts());
    EXPECT_TRUE(db::databaseExists(settings));

    int customer = 0, product = 0, book = 0;
    {
        // The block ends this connection object before the two computers start.
        db::Database setup(QStringLiteral("setup"));
        setup.open(settings);
        db::withTransaction(setup, [&] {
            customer = addCustomer(setup, "SHARED", 1000);
            product = addProduct(setup, "P", 500);
            book = addBook(setup, "B", 0);
        });
    }

    constexpr int kDealsEach = 25;
    // Each thread writes only the slot of its own number, and the slots are read after both joins,
    // so no lock is needed.
    std::vector<int> keys[2];
    std::string failures[2];
    auto computer = [&](int which) {
        // An exception leaving a std::thread function would terminate the whole test program, so
        // its text is kept for the main thread to check.
        try {
            // Qt allows a database connection to be used only in the thread that made it, hence
            // one connection per thread under a name of its own.
            db::Database db(QStringLiteral("computer-%1").arg(which));
            db.open(settings);
            for (int i = 0; i < kDealsEach; ++i) {
                db::withTransaction(db, [&] {
                    const int goods = addDealHeader(db, "A", customer, 1100);
                    addGoodsLine(db, goods, "A", customer, product, 2, 1100);
                    const int money = addDealHeader(db, "E", customer, 400);
                    addCashRow(db, money, "E", customer, book, 400);
                    keys[which].push_back(goods);
                    keys[which].push_back(money);
                });
            }
        } catch (const std::exception &e) {
            failures[which] = e.what();
        }
    };
    // A retried save pushes its keys again: keep only committed ones below.
    std::thread a(computer, 0), b(computer, 1);
    a.join();
    b.join();
    ASSERT_EQ(failures[0], std::string());
    ASSERT_EQ(failures[1], std::string());

    db::Database check(QStringLiteral("check"));
    check.open(settings);
    EXPECT_EQ(db::scalarInt(check, QStringLiteral("select count(*) from maechul_sum")), 4 * kDealsEach);
    EXPECT_EQ(db::scalarInt(check, QStringLiteral("select count(distinct cs_no) from maechul_sum")),
              4 * kDealsEach);
    // The set folds equal keys together, so a key handed to two deals would leave fewer than 100
    // entries. Keys of attempts that were rolled back are not found in the table and stay out.
    std::set<int> committed;
    for (const auto &k : keys)
        for (int key : k)
            if (db::scalarInt(check, QStringLiteral("select count(*) from maechul_sum where cs_no = :k"),
                              {{"k", key}}))
                committed.insert(key);
    EXPECT_EQ(int(committed.size()), 4 * kDealsEach) << "every committed deal has its own key";
    EXPECT_EQ(presentValueMismatches(check), QString());
    // Fifty rounds each add 1100 and take off 400: 1000 + 50 * 700 = 36000.
    EXPECT_EQ(customerBalance(check, customer), 1000.0 + 2 * kDealsEach * (1100 - 400));
    // Each round sells 2, so 100 leave the stock of 500 and 400 remain.
    EXPECT_EQ(productStock(check, product), 500.0 - 2 * kDealsEach * 2);
    EXPECT_EQ(bookBalance(check, book), 2.0 * kDealsEach * 400);
}

// Two computers, each reading a customer, pausing and saving, 100 rounds each through the
// server: no change is lost. Every save that reported success is a link of one chain of tel1
// values (each read what the one before wrote), every refused one wrote nothing, and each
// computer's own column holds its last successful value.
TEST(Server, TwoComputersSavingOneCustomerLoseNoChange)
{
    PrivateServer server;
    const QString why = server.start();
    if (!why.isEmpty())
        GTEST_SKIP() << "no Firebird server for this test: " << why.toStdString();
    const db::ConnectionSettings settings = server.settings(QStringLiteral("shared.fdb"));
    db::createDatabaseWithSchema(settings, schema::businessScripts());
    int customer = 0;
    {
        db::Database setup(QStringLiteral("setup"));
        setup.open(settings);
        db::withTransaction(setup, [&] { customer = addCustomer(setup, "SHARED", 0); });
        // The known first value from which the walk along the chain begins further down.
        db::execWrite(setup, QStringLiteral("update customer set cu_tel1 = 'start' where cu_no = :n"),
                      {{"n", customer}});
    }

    constexpr int kRounds = 100;
    QProcess computers[2];
    // Both processes are started before either is waited for, so that their saves overlap.
    for (int i = 0; i < 2; ++i) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The credentials travel in the environment and so do not appear among the command-line
        // arguments.
        env.insert(QStringLiteral("KOVANTU_DB_USER"), settings.user);
        env.insert(QStringLiteral("KOVANTU_DB_PASSWORD"), settings.password);
        computers[i].setProcessEnvironment(env);
        computers[i].start(QStringLiteral(KOVANTU_CUSTOMER_SAVER),
                           {settings.location, QString::number(customer), QString::number(i),
                            QString::number(kRounds), QStringLiteral("10")});
    }
    std::map<QString, QString> chain; // tel1 read -> tel1 written, for every reported success
    QString lastOwn[2];
    int refused = 0, forks = 0;
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(computers[i].waitForFinished(240000)) << "computer " << i << " did not finish";
        ASSERT_EQ(computers[i].exitCode(), 0) << computers[i].readAllStandardError().toStdString();
        const QStringList lines =
            QString::fromUtf8(computers[i].readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // The saver prints one line per round, either STALE for a refused save or three words
        // whose second and third are the value read and the value written.
        ASSERT_EQ(lines.size(), kRounds);
        for (const QString &line : lines) {
            const QStringList f = line.split(QLatin1Char(' '));
            if (f[0] == QLatin1String("STALE")) {
                ++refused;
                continue;
            }
            ASSERT_EQ(f.size(), 3) << line.toStdString();
            // emplace refuses a key that is already present, so two successes that read the same
            // value are counted here.
            if (!chain.emplace(f[1], f[2]).second)
                ++forks; // two successes from one read: one overwrote the other unseen
            // Lines come in the order of the rounds, so the last assignment leaves the latest
            // successful value.
            lastOwn[i] = f[2];
        }
    }
    EXPECT_EQ(forks, 0);
    EXPECT_GT(refused, 0) << "the computers never met; the test proved nothing";

    db::Database check(QStringLiteral("check"));
    check.open(settings);
    QString value = QStringLiteral("start");
    size_t links = 0;
    // Follows read to written from "start": with start->a and a->b the walk makes two links and
    // ends at b.
    for (auto it = chain.find(value); it != chain.end(); it = chain.find(value)) {
        value = it->second;
        ++links;
        // Values that lead back to an earlier one would make the walk endless; it stops once it
        // has more links than the map has entries.
        ASSERT_LE(links, chain.size());
    }
    EXPECT_EQ(links, chain.size()) << "a success that no later save read was overwritten";
    // A column name cannot be a bound parameter, so it is put into the text; the names are the
    // literals below.
    auto stored = [&](const char *column) {
        return db::scalarText(check,
                              QStringLiteral("select %1 from customer where cu_no = :n").arg(QLatin1String(column)),
                              {{"n", customer}});
    };
    EXPECT_EQ(stored("cu_tel1"), value);
    // Each computer's own column must survive the other's saves, which shows that a save does not
    // write back an old copy of the whole row.
    EXPECT_EQ(stored("cu_memo"), lastOwn[0]);
    EXPECT_EQ(stored("cu_fax"), lastOwn[1]);
}

} // namespace
