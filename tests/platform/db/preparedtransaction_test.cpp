/*
 * Checks that saves through a prepared transaction behave as they do under Qt's driver while the
 * engine's statement stays prepared between commits. Several tests write customer rows under a
 * code prefix of their own, then count that prefix after a commit or a roll-back, from a second
 * connection where visibility matters. Others compare error texts, native codes and read values
 * with those of Qt's driver. One makes two connections collide, so that a save has to wait and be
 * retried.
 */
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "support/scenario.h"
#include "support/testdb.h"

#include <QDate>
#include <QUuid>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <chrono>
#include <thread>

using namespace kovantu;
using namespace kovantu::test;

namespace {

const QString kInsert = QStringLiteral("insert into customer (cu_code, cu_nick, cu_won) values (:code, :nick, :won)");

// The SQL text is the same on every call and only the bound values change, which lets a statement
// prepared once be used again.
void addPrepared(db::Database &db, const QString &code, double won = 0)
{
    db::execWrite(db, kInsert, {{"code", code}, {"nick", QStringLiteral("거래처 ") + code}, {"won", won}});
}

// Counts by prefix, so "R" takes in R1 to R3 while "R2" finds just that row. The count is what
// db's own connection may see, so pass a second connection to test that a commit happened.
int count(db::Database &db, const QString &codes)
{
    return db::scalarInt(db, QStringLiteral("select count(*) from customer where cu_code starting with :c"),
                         {{"c", codes}});
}

// The engine's own id of this connection's prepared insert, seen from a second connection.
int statementId(db::Database &watcher, int attachment)
{
    // A new prepare would get an id of its own, and max picks the highest, so an unchanged result
    // across commits shows that the statement was kept.
    return db::scalarInt(watcher,
                         QStringLiteral("select max(mon$statement_id) from mon$statements where "
                                        "mon$attachment_id = :a and mon$sql_text starting with 'insert into customer'"),
                         {{"a", attachment}});
}

TEST(PreparedTransaction, AWriteStaysPreparedAcrossCommitsAndEachCommitIsSeenAtOnce)
{
    TestDatabase t;
    auto other = t.openAnother();
    int attachment = 0;
    std::vector<int> ids;
    for (int i = 1; i <= 3; ++i) {
        db::withPreparedTransaction(t.db(), [&] {
            addPrepared(t.db(), QStringLiteral("P%1").arg(i));
            attachment = db::scalarInt(t.db(), QStringLiteral("select current_connection from rdb$database"));
        });
        EXPECT_FALSE(t.db().inTransaction());
        EXPECT_EQ(count(*other, QStringLiteral("P")), i) << "commit " << i << " is not visible to another connection";
        ids.push_back(statementId(*other, attachment));
    }
    // Without this, three lookups that found no statement could compare equal and pass.
    ASSERT_GT(ids.front(), 0);
    EXPECT_EQ(ids[1], ids[0]) << "the insert was prepared again after a commit";
    EXPECT_EQ(ids[2], ids[0]);
}

TEST(PreparedTransaction, ARollbackBetweenUsesWritesNothingAndTheStatementStillRuns)
{
    TestDatabase t;
    db::withPreparedTransaction(t.db(), [&] { addPrepared(t.db(), QStringLiteral("R1")); });
    // R2 is written first and the exception thrown after it, so the roll-back has a real row to
    // take back.
    EXPECT_THROW(db::withPreparedTransaction(t.db(),
                                             [&] {
                                                 addPrepared(t.db(), QStringLiteral("R2"));
                                                 throw db::DbError(QStringLiteral("the save gave up"));
                                             }),
                 db::DbError);
    EXPECT_FALSE(t.db().inTransaction());
    db::withPreparedTransaction(t.db(), [&] { addPrepared(t.db(), QStringLiteral("R3")); });
    EXPECT_EQ(count(t.db(), QStringLiteral("R")), 2);
    EXPECT_EQ(count(t.db(), QStringLiteral("R2")), 0);
}

// Gives back the DbError a save ended with, or a marker text when it did not throw. Comparing two
// failures needs a check against that marker, or two successes would look alike.
db::DbError failureOf(const std::function<void()> &save)
{
    try {
        save();
    } catch (const db::DbError &e) {
        return e;
    }
    return db::DbError(QStringLiteral("nothing failed"));
}

TEST(PreparedTransaction, AStatementFailingMidSaveLeavesNothingAndFailsAsUnderQtsDriver)
{
    TestDatabase t;
    db::withPreparedTransaction(t.db(), [&] { addPrepared(t.db(), QStringLiteral("F0")); });
    const QString tooLong(200, QLatin1Char('x'));
    // Two ways to fail in the engine: a code of 200 characters, and F0, which is already
    // committed. F1 and F2 go in before the bad row, so the failed save has good rows to undo.
    for (const QString &bad : {tooLong, QStringLiteral("F0")}) {
        const db::DbError prepared = failureOf([&] {
            db::withPreparedTransaction(t.db(), [&] {
                addPrepared(t.db(), QStringLiteral("F1"));
                addPrepared(t.db(), QStringLiteral("F2"));
                addPrepared(t.db(), bad);
            });
        });
        const db::DbError byQt = failureOf([&] { db::withTransaction(t.db(), [&] { addPrepared(t.db(), bad); }); });
        EXPECT_NE(byQt.text(), QStringLiteral("nothing failed"));
        EXPECT_EQ(prepared.text().toStdString(), byQt.text().toStdString());
        EXPECT_EQ(prepared.nativeCode().toStdString(), byQt.nativeCode().toStdString());
        EXPECT_FALSE(prepared.isConflict());
        EXPECT_TRUE(QString::fromStdString(prepared.what()).startsWith(QLatin1String("execute: insert into customer")));
        EXPECT_EQ(count(t.db(), QStringLiteral("F")), 1) << "a failed save left rows behind";
    }
    db::withPreparedTransaction(t.db(), [&] { addPrepared(t.db(), QStringLiteral("F3")); });
    EXPECT_EQ(count(t.db(), QStringLiteral("F")), 2);
}

TEST(PreparedTransaction, AConflictingSaveWithACachedStatementIsRetriedAfterTheOtherCommits)
{
    TestDatabase t;
    const int cu = addCustomer(t.db(), "C", 0);
    const QString insert = QStringLiteral("insert into maechul_sum (cs_cu_no, cs_gbcode_first, cs_salesum) "
                                          "values (:c, 'A', :sum)");
    db::Database second(QStringLiteral("second-") + QUuid::createUuid().toString());
    second.open(t.settings());
    // Runs the insert once on the second connection beforehand, so the later conflict meets a
    // statement that is already prepared.
    db::withPreparedTransaction(second, [&] { db::execWrite(second, insert, {{"c", cu}, {"sum", 1}}); });

    db::Transaction holder(t.db());
    db::exec(t.db(), insert, {{"c", cu}, {"sum", 100}});
    std::atomic<bool> done{false};
    std::atomic<int> attempts{0};
    std::string failure;
    std::thread saver([&] {
        try {
            db::withPreparedTransaction(second, [&] {
                ++attempts;
                db::execWrite(second, insert, {{"c", cu}, {"sum", 50}});
            });
        } catch (const std::exception &e) {
            // An exception leaving the thread function would end the process, so its text is kept
            // and checked after the join.
            failure = e.what();
        }
        done = true;
    });
    // Gives the saver time to run into the uncommitted change for the same customer; done still
    // false means it is waiting.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(done) << "the second save should wait for the first";
    holder.commit();
    saver.join();
    EXPECT_EQ(failure, std::string());
    EXPECT_GE(attempts, 2) << "the conflict was not met, so the retry was not tried";
    // 1 from the first save, 100 from the holder and 50 from the retried one: the attempt that
    // failed added nothing.
    EXPECT_EQ(customerBalance(t.db(), cu), 151.0);
}

TEST(PreparedTransaction, KeepsTheJoinAndInnerFailureRulesWithEitherKindOutside)
{
    TestDatabase t;
    // Joined into Qt's transaction: its writes go with the outer work.
    {
        db::Transaction outer(t.db());
        db::exec(t.db(), kInsert, {{"code", QStringLiteral("J1")}, {"nick", QStringLiteral("a")}, {"won", 0}});
        db::withPreparedTransaction(t.db(), [&] { addPrepared(t.db(), QStringLiteral("J2")); });
        // The inner call has returned, yet the transaction is still open: having joined, it leaves
        // the commit to outer, which ends here without one.
        EXPECT_TRUE(t.db().inTransaction());
    }
    EXPECT_EQ(count(t.db(), QStringLiteral("J")), 0) << "the outer roll-back left joined work behind";

    // An inner step of a prepared transaction fails: all of it is gone and the outer commit refuses.
    db::Transaction outer(t.db(), db::TransactionKind::Prepared);
    addPrepared(t.db(), QStringLiteral("K1"));
    // The second K1 fails inside the joined step and its error is caught here, so it is the
    // refusal in outer.commit() that keeps the first K1 from being saved.
    EXPECT_THROW(db::withTransaction(t.db(), [&] { addPrepared(t.db(), QStringLiteral("K1")); }), db::DbError);
    EXPECT_THROW(outer.commit(), db::DbError);
    // Counted from another connection because outer is still in scope on the first.
    auto other = t.openAnother();
    EXPECT_EQ(count(*other, QStringLiteral("K")), 0);
}

TEST(PreparedTransaction, RefusesAStatementThatWouldRunInQtsSeparateTransaction)
{
    TestDatabase t;
    EXPECT_THROW(db::withPreparedTransaction(t.db(),
                                             [&] {
                                                 addPrepared(t.db(), QStringLiteral("M1"));
                                                 // A select through exec would go by Qt's driver, in
                                                 // a transaction that cannot see M1; it must throw,
                                                 // and M1 is rolled back.
                                                 db::exec(t.db(), QStringLiteral("select cu_no from customer"));
                                             }),
                 db::DbError);
    EXPECT_EQ(count(t.db(), QStringLiteral("M")), 0);
}

// Values written and read through prepared statements read back as Qt's driver gives them.
TEST(PreparedTransaction, BindsAndReadsValuesAsQtsDriverDoes)
{
    TestDatabase t;
    db::execDirect(t.db(), QStringLiteral("create table kinds (k integer generated by default as identity primary "
                                          "key, i integer, s smallint, b bigint, d double precision, "
                                          "n numeric(9,2), m numeric(9,2), v varchar(10), c char(2), dt date, tm time, ts timestamp)"));
    const QDate day(2026, 12, 16);
    const QTime time(13, 45, 30, 250);
    // 9000000000 does not fit 32 bits, and 2.345 and 1234567.89 test how a numeric(9,2) is rounded
    // on writing and shown on reading.
    const db::Params values{{"i", -7},        {"s", 12},
                            {"b", qlonglong(9000000000)}, {"d", 2.5},
                            {"n", 2.345},     {"m", 1234567.89}, {"v", QStringLiteral("가나다")},
                            {"c", QStringLiteral("Y")}, {"dt", day},
                            {"tm", time},     {"ts", QDateTime(day, time)}};
    const QString insert = QStringLiteral("insert into kinds (i, s, b, d, n, m, v, c, dt, tm, ts) values "
                                          "(:i, :s, :b, :d, :n, :m, :v, :c, :dt, :tm, :ts)");
    int key = 0, nullKey = 0;
    db::withPreparedTransaction(t.db(), [&] {
        key = db::insertReturningKey(t.db(), insert, QStringLiteral("k"), values);
        // The null carries the type int, and the columns left out become null too, so one row
        // gives a null in each tested column.
        nullKey = db::insertReturningKey(t.db(), insert, QStringLiteral("k"),
                                         {{"i", QVariant(QMetaType::fromType<int>())}});
    });
    ASSERT_GT(key, 0);
    ASSERT_NE(nullKey, key);
    // What Qt's driver reads of the written row, and the same read through a prepared statement.
    const std::vector<std::pair<QString, QString>> expected{
        {"i", "-7"},  {"s", "12"},          {"b", "9000000000"},  {"d", "2.5"},
        {"n", "2.35"}, {"m", "1234567.8900000001"}, {"v", "가나다"},     {"c", "Y       "},    {"dt", "2026-12-16"},
        {"tm", "13:45:30.250"},             {"ts", "2026-12-16T13:45:30.250"}};
    for (const auto &[column, text] : expected)
        for (int row : {key, nullKey}) {
            const QString select = QStringLiteral("select %1 from kinds where k = :k").arg(column);
            // Outside a prepared transaction the read goes through Qt's driver and gives the
            // reference. The row with nullKey must read as an empty text.
            const QString byQt = db::scalarText(t.db(), select, {{"k", row}});
            QString prepared;
            db::withPreparedTransaction(t.db(), [&] { prepared = db::scalarText(t.db(), select, {{"k", row}}); });
            EXPECT_EQ(byQt, row == key ? text : QString())
                << column.toStdString();
            EXPECT_EQ(prepared, byQt) << column.toStdString() << " of row " << row;
        }
    int touched = 0, none = 0;
    db::withPreparedTransaction(t.db(), [&] {
        touched = db::execWrite(t.db(), QStringLiteral("update kinds set v = :v where k in (:a, :b)"),
                                {{"v", QStringLiteral("z")}, {"a", key}, {"b", nullKey}});
        // No row has key -1: a delete that matches nothing reports 0 rows and is not an error.
        none = db::execWrite(t.db(), QStringLiteral("delete from kinds where k = :k"), {{"k", -1}});
    });
    EXPECT_EQ(touched, 2);
    EXPECT_EQ(none, 0);
}

} // namespace
