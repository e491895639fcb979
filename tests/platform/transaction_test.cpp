#include "platform/db/pooledquery.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "support/scenario.h"
#include "support/testdb.h"

#include <QUuid>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace kovantu;
using namespace kovantu::test;

namespace {

int customers(db::Database &db)
{
    return db::scalarInt(db, QStringLiteral("select count(*) from customer"));
}

TEST(Transaction, JoinsTheActiveOneAndCommitsOnlyAtTheOutermostLevel)
{
    TestDatabase t;
    auto other = t.openAnother();
    {
        db::Transaction outer(t.db());
        {
            db::Transaction inner(t.db());
            addCustomer(t.db(), "A", 0);
            inner.commit();
        }
        EXPECT_TRUE(t.db().inTransaction());
        EXPECT_EQ(customers(*other), 0) << "an inner commit must not commit the outer work";
        outer.commit();
    }
    EXPECT_FALSE(t.db().inTransaction());
    EXPECT_EQ(customers(*other), 1);
}

TEST(Transaction, AFailedInnerStepRollsBackEverythingAndTheOuterCommitRefuses)
{
    TestDatabase t;
    db::Transaction outer(t.db());
    addCustomer(t.db(), "A", 0);
    try {
        db::Transaction inner(t.db());
        addCustomer(t.db(), "A", 0); // duplicate code: the database refuses
        inner.commit();
        FAIL() << "a duplicate cu_code was accepted";
    } catch (const db::DbError &) {
    }
    EXPECT_THROW(outer.commit(), db::DbError);
    EXPECT_EQ(customers(t.db()), 0);
}

TEST(Transaction, NewKeysAreTheRowsOwnEvenWhenAnotherConnectionInsertsMeanwhile)
{
    TestDatabase t;
    auto other = t.openAnother();
    int ours = 0;
    {
        db::Transaction tx(t.db());
        ours = addCustomer(t.db(), "K1", 0);
        // Another computer commits a customer between our insert and any read-back.
        addCustomer(*other, "K2", 0);
        tx.commit();
    }
    EXPECT_EQ(db::scalarText(t.db(), QStringLiteral("select cu_code from customer where cu_no = :k"),
                             {{"k", ours}}), QStringLiteral("K1"));
    EXPECT_NE(db::scalarInt(t.db(), QStringLiteral("select max(cu_no) from customer")), ours)
        << "a read-back of the largest key would have named the other computer's customer";
}

TEST(Transaction, AConflictingSaveIsRetriedAfterTheOtherCommits)
{
    TestDatabase t;
    const int cu = addCustomer(t.db(), "C", 0);
    // This connection changes the customer's balance and holds its transaction open.
    db::Transaction holder(t.db());
    db::exec(t.db(), QStringLiteral("insert into maechul_sum (cs_cu_no, cs_gbcode_first, cs_salesum) "
                                    "values (:c, 'A', 100)"), {{"c", cu}});
    std::atomic<bool> done{false};
    std::string failure;
    std::thread second([&] {
        try {
            db::Database db2(QStringLiteral("second-") + QUuid::createUuid().toString());
            db2.open(t.settings());
            db::withTransaction(db2, [&] {
                db::exec(db2, QStringLiteral("insert into maechul_sum (cs_cu_no, cs_gbcode_first, "
                                             "cs_salesum) values (:c, 'A', 50)"), {{"c", cu}});
            });
        } catch (const std::exception &e) {
            failure = e.what();
        }
        done = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(done) << "the second save should wait for the first";
    holder.commit();
    second.join();
    EXPECT_EQ(failure, std::string());
    EXPECT_EQ(customerBalance(t.db(), cu), 150.0);
}

TEST(PooledQuery, BuildsLineByLineBindsByNameAndHoldsItsRows)
{
    TestDatabase t;
    db::PooledQuery q(t.db(), QStringLiteral("Calc_Query1"));
    q.clear();
    q.add(QStringLiteral("select ac_no, ac_code from acount"));
    q.add(QStringLiteral("where ac_no <= :last order by ac_no"));
    q.bind(QStringLiteral("last"), 3);
    q.open();
    EXPECT_EQ(q.recordCount(), 3);
    EXPECT_EQ(q.intValue(QStringLiteral("AC_NO")), 1);
    q.next();
    EXPECT_EQ(q.intValue(QStringLiteral("ac_no")), 2);
    q.next();
    q.next();
    EXPECT_TRUE(q.eof());
    EXPECT_TRUE(q.value(QStringLiteral("ac_no")).isNull());

    db::PooledQuery ins(t.db(), QStringLiteral("Max_Query1"));
    ins.clear();
    ins.add(QStringLiteral("insert into acount (ac_code, ac_gwamok) values (:c, :g)"));
    ins.bind(QStringLiteral(":c"), QStringLiteral("0005"));
    ins.bind(QStringLiteral("g"), QStringLiteral("임대료"));
    const int key = ins.insertReturningKey(QStringLiteral("ac_no"));
    EXPECT_EQ(key, 5);
}

TEST(Query, EmptyResultsReadAsZeroOrEmptyText)
{
    TestDatabase t;
    EXPECT_EQ(db::scalarInt(t.db(), QStringLiteral("select cu_no from customer where cu_no = -1")), 0);
    EXPECT_EQ(db::scalarDouble(t.db(), QStringLiteral("select sum(cu_won) from customer")), 0.0);
    EXPECT_EQ(db::scalarText(t.db(), QStringLiteral("select max(cu_code) from customer")), QString());
    EXPECT_THROW(db::exec(t.db(), QStringLiteral("select nothing from nowhere")), db::DbError);
}

} // namespace
