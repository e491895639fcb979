/*
 * Runs reads on a BackgroundRead against a real test database and checks how they end: with a
 * value, an engine error, a cancel, a replacement by a newer read, or the reader's destruction.
 * The work runs on the reader's own thread and connection, while the callbacks fill an Outcome and
 * quit a local event loop. A test therefore has to run that loop, or call waitBriefly, before it
 * looks for a result. A query that runs for minutes serves wherever a read must still be under
 * way.
 */
#include "platform/db/backgroundread.h"
#include "platform/db/query.h"
#include "platform/db/rowreader.h"
#include "support/testdb.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>

using namespace kovantu;
using namespace kovantu::test;

namespace {

// Minutes of work inside the engine, unless the engine is told to stop.
const QString kEndless = QStringLiteral(
    "execute block returns (n bigint) as begin n = 0; while (n < 4000000000) do n = n + 1; suspend; end");

// Leaves out the engine's own system attachments, so the count moves only when a client connects
// or goes.
int activeAttachments(db::Database &db)
{
    return db::scalarInt(db, QStringLiteral("select count(*) from mon$attachments where mon$system_flag = 0"));
}

// One read on the thread, waited for here; what it gave or why it failed.
struct Outcome {
    // Value and error both stay empty until a callback has run; the tests use that to tell that a
    // read handed nothing back.
    std::optional<qint64> value;
    std::optional<db::DbError> error;
    bool wasCancelled = false;
    bool cancelled() const { return wasCancelled; }
};

// The callbacks hold a reference to out and the loop's pointer, so both must outlive the read. The
// SQL is copied, since the work on the other thread may still run after this returns.
void startRead(db::BackgroundRead &reader, const QString &sql, Outcome &out, QEventLoop *loop)
{
    reader.start<qint64>(
        [sql](db::Database &db, db::ReadProgress &) {
            EXPECT_NE(QThread::currentThread(), QCoreApplication::instance()->thread());
            const db::RowSet r = db::readRows(db, sql);
            return r.rowCount() > 0 ? r.integer(0, 0) : qint64(-1);
        },
        [&out, loop](qint64 &&v) {
            out.value = v;
            loop->quit();
        },
        [&out, loop](const db::DbError &e) {
            out.error.emplace(e);
            // The type is taken from e itself: the copy in out.error is a plain DbError and would
            // no longer show a ReadCancelled.
            out.wasCancelled = dynamic_cast<const db::ReadCancelled *>(&e) != nullptr;
            loop->quit();
        });
}

Outcome readOnce(db::BackgroundRead &reader, const QString &sql)
{
    Outcome out;
    QEventLoop loop;
    startRead(reader, sql, out, &loop);
    // Ends the wait after 20 seconds if no callback comes, which leaves the Outcome empty. With
    // the loop as context object the timer goes when the loop does, so a quick read leaves no late
    // quit behind.
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    loop.exec();
    return out;
}

} // namespace

TEST(BackgroundRead, ACancelStopsTheStatementInTheEngineAndTheConnectionReadsOn)
{
    TestDatabase t;
    db::BackgroundRead reader(t.settings());
    const QString who = QStringLiteral("select current_connection from rdb$database");
    const Outcome first = readOnce(reader, who);
    ASSERT_TRUE(first.value) << (first.error ? first.error->text().toStdString() : "");
    EXPECT_NE(*first.value, db::scalarInt(t.db(), who)) << "a connection of its own";

    Outcome slow;
    QEventLoop loop;
    startRead(reader, kEndless, slow, &loop);
    EXPECT_TRUE(reader.busy());
    // Cancelled from inside the loop after 300 ms, when the statement should be running in the
    // engine and not waiting to start.
    QTimer::singleShot(300, &reader, [&] { reader.cancel(); });
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    QElapsedTimer clock;
    clock.start();
    loop.exec();
    EXPECT_TRUE(slow.cancelled()) << (slow.error ? slow.error->text().toStdString() : "no error");
    EXPECT_LT(clock.elapsed(), 5000) << "the engine broke the statement off";
    EXPECT_FALSE(reader.busy());

    // The same connection, with no cancel left over for its next statement.
    for (int i = 0; i < 2; ++i) {
        const Outcome next = readOnce(reader, who);
        ASSERT_TRUE(next.value) << (next.error ? next.error->text().toStdString() : "");
        EXPECT_EQ(*next.value, *first.value);
    }
}

// A read waited for briefly is handed back there and then: no other event runs meanwhile. One
// still running when the wait ends is handed back later, through the event loop, as ever.
TEST(BackgroundRead, ABriefWaitHandsAnEndedReadBackWithoutTheEventLoop)
{
    TestDatabase t;
    db::BackgroundRead reader(t.settings());
    Outcome quick;
    QEventLoop unused;
    bool otherEvent = false;
    // A zero timer fires as soon as events are processed, so otherEvent staying false shows that
    // waitBriefly did not run the event loop.
    QTimer::singleShot(0, [&] { otherEvent = true; });
    startRead(reader, QStringLiteral("select 42 from rdb$database"), quick, &unused);
    EXPECT_TRUE(reader.waitBriefly(std::chrono::seconds(20)));
    ASSERT_TRUE(quick.value) << (quick.error ? quick.error->text().toStdString() : "");
    EXPECT_EQ(*quick.value, 42);
    EXPECT_FALSE(reader.busy());
    EXPECT_FALSE(otherEvent);
    QCoreApplication::processEvents();
    EXPECT_TRUE(otherEvent);

    Outcome slow;
    QEventLoop loop;
    startRead(reader, kEndless, slow, &loop);
    EXPECT_FALSE(reader.waitBriefly(std::chrono::milliseconds(100)));
    EXPECT_FALSE(slow.value || slow.error);
    reader.cancel();
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_TRUE(slow.cancelled());
}

TEST(BackgroundRead, AReadStartedOverARunningOneTakesItsPlace)
{
    TestDatabase t;
    db::BackgroundRead reader(t.settings());
    Outcome slow;
    QEventLoop unused;
    startRead(reader, kEndless, slow, &unused);
    QThread::msleep(200); // the thread is inside the statement
    QElapsedTimer clock;
    clock.start();
    const Outcome fast = readOnce(reader, QStringLiteral("select 42 from rdb$database"));
    ASSERT_TRUE(fast.value) << (fast.error ? fast.error->text().toStdString() : "");
    EXPECT_EQ(*fast.value, 42);
    EXPECT_LT(clock.elapsed(), 5000);
    // Lets a callback of the replaced read arrive, if one were queued, before its Outcome is
    // checked.
    QCoreApplication::processEvents();
    EXPECT_FALSE(slow.value || slow.error) << "the first read hands nothing back";
}

TEST(BackgroundRead, AFailureComesBackAsTheEnginesErrorAndTheNextReadOpensAfresh)
{
    TestDatabase t;
    db::BackgroundRead reader(t.settings());
    const Outcome bad = readOnce(reader, QStringLiteral("select no_such_column from rdb$database"));
    ASSERT_TRUE(bad.error);
    EXPECT_FALSE(bad.cancelled());
    EXPECT_TRUE(bad.error->text().contains(QStringLiteral("NO_SUCH_COLUMN"), Qt::CaseInsensitive)) << bad.error->text().toStdString();
    // A connection ended from outside fails one read; the next one reads on a new connection.
    const Outcome before = readOnce(reader, QStringLiteral("select current_connection from rdb$database"));
    ASSERT_TRUE(before.value);
    // Deleting the row in mon$attachments makes the engine close that connection. Its id was read
    // by the reader itself, so the test's own connection is not the one ended.
    db::execWrite(t.db(), QStringLiteral("delete from mon$attachments where mon$attachment_id = :id"),
                  {{QStringLiteral("id"), *before.value}});
    EXPECT_TRUE(readOnce(reader, QStringLiteral("select 1 from rdb$database")).error);
    const Outcome after = readOnce(reader, QStringLiteral("select current_connection from rdb$database"));
    ASSERT_TRUE(after.value) << (after.error ? after.error->text().toStdString() : "");
    EXPECT_NE(*after.value, *before.value);
}

TEST(BackgroundRead, GoingAwayDuringAReadStopsItAndEndsTheConnection)
{
    TestDatabase t;
    // Taken before the reader connects, as the count to come back to at the end.
    const int alone = activeAttachments(t.db());
    QElapsedTimer clock;
    {
        auto reader = std::make_unique<db::BackgroundRead>(t.settings());
        Outcome slow;
        QEventLoop unused;
        startRead(*reader, kEndless, slow, &unused);
        QThread::msleep(300);
        EXPECT_EQ(activeAttachments(t.db()), alone + 1);
        clock.start();
        // Destroyed by hand while slow and unused still exist: they were declared later, so at the
        // closing brace they would go before the reader whose callbacks point to them.
        reader.reset();
        QCoreApplication::processEvents();
        EXPECT_FALSE(slow.value || slow.error);
    }
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_EQ(activeAttachments(t.db()), alone);
}

TEST(BackgroundRead, AChangeOfTablesElsewhereIsSeenByTheNextRead)
{
    TestDatabase t;
    db::BackgroundRead reader(t.settings());
    const QString sql = QStringLiteral("select count(ac_gwamok) from acount");
    ASSERT_TRUE(readOnce(reader, sql).value);
    // Renamed through the test's connection after the reader has already run the select, so the
    // same text must now fail on the missing column.
    db::execDirect(t.db(), QStringLiteral("ALTER TABLE acount ALTER COLUMN ac_gwamok TO ac_gwamok_gone"));
    const Outcome after = readOnce(reader, sql);
    ASSERT_TRUE(after.error) << "read " << (after.value ? *after.value : -9);
    EXPECT_TRUE(after.error->text().contains(QStringLiteral("AC_GWAMOK"), Qt::CaseInsensitive)) << after.error->text().toStdString();
}
