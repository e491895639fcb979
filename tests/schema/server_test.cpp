// Saves through a Firebird server on 127.0.0.1, as when several computers share one database.
#include "platform/db/creator.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "schema.h"
#include "support/privateserver.h"
#include "support/scenario.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <thread>

using namespace kovantu;
using namespace kovantu::test;

namespace {

TEST(Server, TwoComputersSavingDealsForOneCustomerKeepKeysDistinctAndBalancesExact)
{
    PrivateServer server;
    const QString why = server.start();
    if (!why.isEmpty())
        GTEST_SKIP() << "no Firebird server for this test: " << why.toStdString();

    const db::ConnectionSettings settings = server.settings(QStringLiteral("business.fdb"));
    db::createDatabaseWithSchema(settings, schema::businessScripts());
    EXPECT_TRUE(db::databaseExists(settings));

    int customer = 0, product = 0, book = 0;
    {
        db::Database setup(QStringLiteral("setup"));
        setup.open(settings);
        db::withTransaction(setup, [&] {
            customer = addCustomer(setup, "SHARED", 1000);
            product = addProduct(setup, "P", 500);
            book = addBook(setup, "B", 0);
        });
    }

    constexpr int kDealsEach = 25;
    std::vector<int> keys[2];
    std::string failures[2];
    auto computer = [&](int which) {
        try {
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
    std::set<int> committed;
    for (const auto &k : keys)
        for (int key : k)
            if (db::scalarInt(check, QStringLiteral("select count(*) from maechul_sum where cs_no = :k"),
                              {{"k", key}}))
                committed.insert(key);
    EXPECT_EQ(int(committed.size()), 4 * kDealsEach) << "every committed deal has its own key";
    EXPECT_EQ(presentValueMismatches(check), QString());
    EXPECT_EQ(customerBalance(check, customer), 1000.0 + 2 * kDealsEach * (1100 - 400));
    EXPECT_EQ(productStock(check, product), 500.0 - 2 * kDealsEach * 2);
    EXPECT_EQ(bookBalance(check, book), 2.0 * kDealsEach * 400);
}

} // namespace
