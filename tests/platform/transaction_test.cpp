/*
 * Runs the database layer against real databases, often with a second connection that observes or
 * blocks the first. Transaction objects nest by joining the one already active on their
 * connection, and withTransaction and withPreparedTransaction run a piece of work inside one,
 * repeating it on a conflict up to a given number of attempts and then throwing BusyError. The
 * remaining tests cover row locks, a commit that fails, and the query helpers.
 */
#include "platform/db/creator.h"
#include "platform/db/pooledquery.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/errors.h"
#include "support/privateserver.h"
#include "support/scenario.h"
#include "support/testdb.h"

#include <QElapsedTimer>
#include <QUuid>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

using namespace kovantu;
using namespace kovantu::test;

namespace {

// Counts what the given connection can see, so passing a second connection shows whether work has
// been committed.
int customers(db::Database &db)
{
    return db::scalarInt(db, QStringLiteral("select count(*) from customer"));
}

// The second connection acts as the witness: it sees no customer after the inner commit and one
// after the outer commit.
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
    // The inner transaction ended without a commit, which spoils the shared one: the outer commit
    // throws instead of storing half the work, and the first customer is gone as well.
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
        // The key has to come from the insert itself. K2 is committed by the other connection
        // before this transaction ends and gets a larger key, so asking for the maximum would
        // return the wrong row.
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
    // Added before the holder begins, so the customer is already there for the second connection.
    const int cu = addCustomer(t.db(), "C", 0);
    // This connection changes the customer's balance and holds its transaction open.
    db::Transaction holder(t.db());
    db::exec(t.db(), QStringLiteral("insert into maechul_sum (cs_cu_no, cs_gbcode_first, cs_salesum) "
                                    "values (:c, 'A', 100)"), {{"c", cu}});
    // The flag is atomic because both threads touch it while the second one runs; the failure text
    // is a plain string and is read only after join.
    std::atomic<bool> done{false};
    std::string failure;
    std::thread second([&] {
        try {
            // Qt allows a connection to be used only in the thread that created it, so this one is
            // made and opened here, under a name of its own.
            db::Database db2(QStringLiteral("second-") + QUuid::createUuid().toString());
            db2.open(t.settings());
            db::withTransaction(db2, [&] {
                db::exec(db2, QStringLiteral("insert into maechul_sum (cs_cu_no, cs_gbcode_first, "
                                             "cs_salesum) values (:c, 'A', 50)"), {{"c", cu}});
            });
        } catch (const std::exception &e) {
            // An exception leaving a thread's function would terminate the whole program, so its
            // text is kept for the main thread to check.
            failure = e.what();
        }
        done = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(done) << "the second save should wait for the first";
    holder.commit();
    second.join();
    EXPECT_EQ(failure, std::string());
    // Both saves count: 100 from the holder plus 50 from the retried one. A lost update would
    // leave only one of the amounts.
    EXPECT_EQ(customerBalance(t.db(), cu), 150.0);
}

// A conflict as the engine reports one.
db::DbError conflict()
{
    return db::DbError(QStringLiteral("execute"),
                       QSqlError(QString(), QStringLiteral("deadlock update conflicts with concurrent update"),
                                 QSqlError::StatementError, QStringLiteral("-913")));
}

// With three attempts allowed, a conflict runs the work three times and ends busy, while another
// error runs it once and keeps its own type. Both wrappers must behave alike.
TEST(Transaction, ConflictsOnEveryAttemptEndBusyAndOtherFailuresPassAsTheyAre)
{
    TestDatabase t;
    struct Case {
        const char *what;
        std::function<void()> fail;
        int expectedCalls;
        bool busy;
    };
    const Case cases[] = {
        {"a conflict every time", [] { throw conflict(); }, 3, true},
        {"an error of another kind", [] { throw db::DbError(QStringLiteral("no such table")); }, 1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        for (bool prepared : {false, true}) {
            int calls = 0;
            try {
                const auto work = [&] {
                    ++calls;
                    c.fail();
                };
                if (prepared)
                    db::withPreparedTransaction(t.db(), work, 3);
                else
                    db::withTransaction(t.db(), work, 3);
                ADD_FAILURE() << "the failure was swallowed";
            } catch (const db::BusyError &e) {
                // The busy handler stands before the general one, so that one sees only failures
                // that are not busy.
                EXPECT_TRUE(c.busy);
                EXPECT_TRUE(e.isConflict());
                EXPECT_EQ(e.message(), kBusyElsewhere);
                EXPECT_EQ(db::failureMessage(e, QStringLiteral("other")), kBusyElsewhere);
            } catch (const db::DbError &e) {
                EXPECT_FALSE(c.busy);
                EXPECT_EQ(db::failureMessage(e, QStringLiteral("other")), QStringLiteral("other"));
            }
            EXPECT_EQ(calls, c.expectedCalls);
            // An open transaction left behind would make the next round join it instead of owning
            // its own attempts.
            EXPECT_FALSE(t.db().inTransaction());
        }
    }
    // Joined work hands the conflict itself to the owner, which repeats the whole.
    int outer = 0, inner = 0;
    // The inner call joins the outer transaction, so it runs once per outer attempt and lets the
    // plain conflict through. Two outer attempts therefore give two inner runs, and only the outer
    // call turns the conflict into BusyError.
    EXPECT_THROW(db::withTransaction(t.db(), [&] {
        ++outer;
        try {
            db::withPreparedTransaction(t.db(), [&] {
                ++inner;
                throw conflict();
            });
        } catch (const db::BusyError &) {
            ADD_FAILURE() << "joined work said busy before its owner tried again";
        }
    }, 2), db::BusyError);
    EXPECT_EQ(outer, 2);
    EXPECT_EQ(inner, 2);
}

// A save of the engine's client waits a few seconds at most for a row another computer holds;
// the wait ends as a conflict, which is retried, and with no attempt left says busy.
TEST(Transaction, AWaitForAHeldRowEndsAsAConflictAfterTheLockTimeout)
{
    TestDatabase t;
    const int cu = addCustomer(t.db(), "C", 0);
    auto other = t.openAnother();
    db::Transaction holder(t.db());
    // The uncommitted update keeps the row locked until the holder commits.
    db::exec(t.db(), QStringLiteral("update customer set cu_won = 5 where cu_no = :c"), {{"c", cu}});
    QElapsedTimer timer;
    timer.start();
    // One attempt only, so the time measured is a single lock wait and not several added together.
    EXPECT_THROW(db::withPreparedTransaction(*other, [&] {
        db::execWrite(*other, QStringLiteral("update customer set cu_won = 6 where cu_no = :c"), {{"c", cu}});
    }, 1), db::BusyError);
    // The lower bound shows that the save really waited, the upper one that the wait ends by
    // itself while the holder is still open.
    EXPECT_GT(timer.elapsed(), 2000);
    EXPECT_LT(timer.elapsed(), 6000);
    holder.commit();
    EXPECT_EQ(db::scalarInt(*other, QStringLiteral("select cu_won from customer where cu_no = :c"), {{"c", cu}}), 5);
}

TEST(Transaction, LockRowsTakesEveryNamedRowWhateverTheirNumberAndNoOther)
{
    TestDatabase t;
    std::vector<int> all;
    for (int i = 0; i < 70; ++i)
        all.push_back(addCustomer(t.db(), QStringLiteral("L%1").arg(i), 0));
    // Out of order, repeated, and keys that name no row: more than one statement's worth.
    std::vector<int> keys(all.rbegin() + 1, all.rend());
    // The list already holds 69 customers in descending order, all but the last one added. These
    // five bring it to 74 entries, still naming only 69 existing rows.
    keys.insert(keys.end(), {0, -3, all[5], all[5], 999999});
    auto other = t.openAnother();
    // A single attempt makes a held row show up as BusyError after one lock timeout.
    const auto update = [&](int customer) {
        db::withPreparedTransaction(*other, [&] {
            db::execWrite(*other, QStringLiteral("update customer set cu_won = 1 where cu_no = :c"), {{"c", customer}});
        }, 1);
    };
    // Row locks last as long as their transaction, so it must be open before lockRows and stay
    // open during the checks.
    db::Transaction holder(t.db(), db::TransactionKind::Prepared);
    db::lockRows(t.db(), QStringLiteral("customer"), QStringLiteral("cu_no"), keys);
    QElapsedTimer timer;
    timer.start();
    // The last customer is the one left out of the keys, so its update must succeed without
    // waiting.
    EXPECT_NO_THROW(update(all.back())) << "a row not named was taken";
    EXPECT_LT(timer.elapsed(), 1000);
    // The first key and one past the first 64, each held until the lock timeout.
    for (int customer : {all.front(), all[66]})
        EXPECT_THROW(update(customer), db::BusyError);
    holder.commit();
    EXPECT_NO_THROW(update(all.front()));
}

// Qt's driver forgets a transaction whose commit failed without ending it. The rows it changed
// must not stay locked for the connection's life: another computer gets them at once, and the
// connection goes on working.
class FailedCommit : public ::testing::TestWithParam<bool> {};

// Runs once on the local test database and once on a private server, since the parameter picks the
// settings. The server is declared before the connections and so outlives them.
TEST_P(FailedCommit, ReleasesItsRowsAtOnceAndTheConnectionWorksOn)
{
    TestDatabase local;
    PrivateServer server;
    db::ConnectionSettings settings = local.settings();
    if (GetParam()) {
        const QString why = server.start();
        if (!why.isEmpty())
            GTEST_SKIP() << "no Firebird server for this test: " << why.toStdString();
        settings = server.settings(QStringLiteral("commit.fdb"));
        db::createDatabase(settings);
    }
    db::Database d(QStringLiteral("failing-") + QUuid::createUuid().toString());
    d.open(settings);
    db::execDirect(d, QStringLiteral("create table held (h_no integer not null primary key, h_day varchar(10), "
                                     "h_note varchar(10))"));
    // Both rows get the same day on purpose: it is what makes the unique index impossible to
    // build.
    for (int i = 1; i <= 2; ++i)
        db::execWrite(d, QStringLiteral("insert into held values (:n, '2024-01-02', 'stored')"), {{"n", i}});
    db::Database other(QStringLiteral("other-") + QUuid::createUuid().toString());
    other.open(settings);

    d.begin();
    // This change locks row 1, the row the other connection asks for after the failed commit.
    db::execWrite(d, QStringLiteral("update held set h_note = 'failed' where h_no = 1"));
    // The engine builds an index at the commit: the duplicate days surface only there.
    db::execDirect(d, QStringLiteral("create unique index ix_held_day on held (h_day)"));
    EXPECT_THROW(d.commit(), db::DbError);

    QElapsedTimer timer;
    timer.start();
    try {
        // With one attempt and a limit of one second, a row still locked shows up as a failure or
        // as a delay.
        db::withPreparedTransaction(other, [&] {
            EXPECT_EQ(db::execWrite(other, QStringLiteral("update held set h_note = 'other' where h_no = 1")), 1);
        }, 1);
    } catch (const db::DbError &e) {
        ADD_FAILURE() << "the row stayed locked by the forgotten transaction: " << e.what();
    }
    EXPECT_LT(timer.elapsed(), 1000);

    ASSERT_TRUE(d.isOpen());
    EXPECT_FALSE(d.inTransaction());
    // The text is the other connection's: the failed transaction's own update was undone and did
    // not overwrite it.
    EXPECT_EQ(db::scalarText(d, QStringLiteral("select h_note from held where h_no = 1")), QStringLiteral("other"));
    // The index must have vanished with the rollback. Firebird stores unquoted names in capitals,
    // hence the spelling here.
    EXPECT_EQ(db::scalarInt(d, QStringLiteral("select count(*) from rdb$indices where rdb$index_name = 'IX_HELD_DAY'")),
              0);
    // A new transaction on the same connection must commit for real, which the other connection
    // confirms by reading the row.
    db::withTransaction(d, [&] { db::execWrite(d, QStringLiteral("update held set h_note = 'after' where h_no = 2")); });
    EXPECT_EQ(db::scalarText(other, QStringLiteral("select h_note from held where h_no = 2")), QStringLiteral("after"));
}

INSTANTIATE_TEST_SUITE_P(EmbeddedAndServer, FailedCommit, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "Server" : "Embedded"; });

// Relies on the accounts a new TestDatabase already contains: keys 1 to 3 are read here, and the
// insert below is expected to get key 5.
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
    // Column names match in either case, as the next reads show.
    EXPECT_EQ(q.intValue(QStringLiteral("AC_NO")), 1);
    q.next();
    EXPECT_EQ(q.intValue(QStringLiteral("ac_no")), 2);
    q.next();
    q.next();
    // The third step moves past the last of three rows; from there a value reads as null instead
    // of repeating the last row.
    EXPECT_TRUE(q.eof());
    EXPECT_TRUE(q.value(QStringLiteral("ac_no")).isNull());

    db::PooledQuery ins(t.db(), QStringLiteral("Max_Query1"));
    ins.clear();
    ins.add(QStringLiteral("insert into acount (ac_code, ac_gwamok) values (:c, :g)"));
    // A parameter can be named with or without its colon; this insert uses both forms.
    ins.bind(QStringLiteral(":c"), QStringLiteral("0005"));
    ins.bind(QStringLiteral("g"), QStringLiteral("임대료"));
    const int key = ins.insertReturningKey(QStringLiteral("ac_no"));
    EXPECT_EQ(key, 5);
}

TEST(Query, EmptyResultsReadAsZeroOrEmptyText)
{
    TestDatabase t;
    // No row at all reads as zero, and so does the single null row that sum gives over an empty
    // table. Only a statement that fails throws, as the last check shows.
    EXPECT_EQ(db::scalarInt(t.db(), QStringLiteral("select cu_no from customer where cu_no = -1")), 0);
    EXPECT_EQ(db::scalarDouble(t.db(), QStringLiteral("select sum(cu_won) from customer")), 0.0);
    EXPECT_EQ(db::scalarText(t.db(), QStringLiteral("select max(cu_code) from customer")), QString());
    EXPECT_THROW(db::exec(t.db(), QStringLiteral("select nothing from nowhere")), db::DbError);
}

} // namespace
