/*
 * Checks rows read through db::RowReader and db::readRows against the same select run by Qt's
 * driver: values, types, nulls and error texts must agree. Several tests repeat their work with no
 * transaction, in Qt's and in a prepared one, through a helper that takes the work as a function.
 * Others follow the rows further: read snapshots, sets spread over several chunks, reordering and
 * sorting, memory use in batches, and grid models filled from a set. Large inputs come from
 * recursive selects that compute a row's values from its key, so that expected results can be
 * worked out.
 */
#include "platform/db/rowreader.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/grid/gridmodel.h"
#include "platform/grid/gridread.h"
#include "support/testdb.h"

#include <QDate>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>

using namespace kovantu;
using namespace kovantu::test;

namespace {

// The transactions a reader meets: none (its own), Qt's, and a prepared one.
enum class Around { None, Driver, Prepared };
const Around kEveryKind[] = {Around::None, Around::Driver, Around::Prepared};

const char *nameOf(Around a)
{
    return a == Around::None ? "its own transaction" : a == Around::Driver ? "Qt's transaction" : "a prepared transaction";
}

// Runs work directly for None and otherwise in a plain transaction; Prepared gets no treatment of
// its own here, so tests that need it go through insidePreparedOr.
void inside(db::Database &db, Around around, const std::function<void()> &work)
{
    if (around == Around::None)
        work();
    else
        db::withTransaction(db, work, 1);
}

void insidePreparedOr(db::Database &db, Around around, const std::function<void()> &work)
{
    // Takes Prepared out first; the other two kinds fall through to inside.
    if (around == Around::Prepared)
        db::withPreparedTransaction(db, work, 1);
    else
        inside(db, around, work);
}

// Returns the error as a plain DbError copy, or one saying "nothing failed" if the read did not
// throw, so that a missing failure shows up in the text comparison.
db::DbError failureOf(const std::function<void()> &read)
{
    try {
        read();
    } catch (const db::DbError &e) {
        return e;
    }
    return db::DbError(QStringLiteral("nothing failed"));
}

bool sameBits(double a, double b)
{
    // Compares the stored bytes, without tolerance: 0.0 and -0.0 differ here though == calls them
    // equal, and a change in the last bit shows.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Resident memory of this process, in kB.
long residentKb()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    // The second field of statm is the resident size in pages, turned into kB at 4 kB a page. A
    // result of -1 means it could not be read.
    const QList<QByteArray> fields = f.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLong() * 4 : -1;
}

const QString kKinds = QStringLiteral(
    "create table kinds (k integer not null primary key, t varchar(40), c char(3), i integer, s smallint, "
    "b bigint, d double precision, n numeric(15,2), dt date, ts timestamp, bo boolean)");

TEST(RowReader, ReadsEveryValueTypeAsQtsDriverDoesInEveryKindOfTransaction)
{
    TestDatabase t;
    db::execDirect(t.db(), kKinds);
    const QVariant null;
    struct Row {
        QVariant t, c, i, s, b, d, n, dt, ts, bo;
    };
    // Nulls, empty values and the limits of the integer types. -9007199254740993 is -(2^53 + 1),
    // which a double cannot hold, so a bigint that passed through one would come back changed; the
    // texts bring quotes, Hangul and a trailing blank.
    const std::vector<Row> rows{
        {null, null, null, null, null, null, null, null, null, null},
        {QString(""), QString(""), 0, 0, qlonglong(0), 0.0, 0.0, QDate(2026, 1, 1), QDateTime(QDate(2026, 1, 1), QTime(0, 0)),
         false},
        {QStringLiteral("가나다 한글 텍스트"), QStringLiteral("가"), std::numeric_limits<int>::max(), -32768,
         std::numeric_limits<qlonglong>::max(), 0.1 + 0.2, 1234567890123.45, QDate(1999, 12, 31),
         QDateTime(QDate(2026, 12, 16), QTime(13, 45, 30, 250)), true},
        {QStringLiteral("a'b\"c ;"), QStringLiteral("x"), std::numeric_limits<int>::min(), 32767,
         qlonglong(-9007199254740993LL), 123456789.012345, -0.05, QDate(2100, 2, 28), null, null},
        {QStringLiteral("끝 "), null, -1, -1, std::numeric_limits<qlonglong>::min(), 9.87654321098765e14,
         -9999999999999.99, QDate(1900, 3, 1), null, null},
        {QStringLiteral("tiny"), QStringLiteral("abc"), 7, 7, qlonglong(1) << 53, 1.23456789012345e-300,
         1234567.89, null, null, null},
    };
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const Row &r = rows[k];
        db::exec(t.db(),
                 QStringLiteral("insert into kinds values (:k, :t, :c, :i, :s, :b, :d, :n, :dt, :ts, :bo)"),
                 {{"k", int(k)}, {"t", r.t}, {"c", r.c}, {"i", r.i}, {"s", r.s}, {"b", r.b}, {"d", r.d}, {"n", r.n},
                  {"dt", r.dt}, {"ts", r.ts}, {"bo", r.bo}});
    }
    // k * 2 is a computed column known only by its alias. Ordering by k keeps row r of the result
    // equal to rows[r].
    const QString select = QStringLiteral("select t, c, i, s, b, d, n, dt, ts, bo, k * 2 doubled from kinds order by k");
    // Expected storage: a boolean counts as Integer, a date is kept as DateText, and a timestamp
    // is plain Text.
    const std::vector<db::ValueType> types{db::ValueType::Text,    db::ValueType::Text,    db::ValueType::Integer,
                                           db::ValueType::Integer, db::ValueType::Integer, db::ValueType::Double,
                                           db::ValueType::Double,  db::ValueType::DateText, db::ValueType::Text,
                                           db::ValueType::Integer, db::ValueType::Integer};

    // The reference: the select is read once by Qt's driver into QVariants, which the later passes
    // compare against cell by cell.
    QSqlQuery q = db::exec(t.db(), select);
    std::vector<std::vector<QVariant>> byQt;
    while (q.next()) {
        byQt.emplace_back();
        for (int c = 0; c < q.record().count(); ++c)
            byQt.back().push_back(q.value(c));
    }
    ASSERT_EQ(byQt.size(), rows.size());
    // Lets go of the finished query, so that it holds nothing open while the readers run.
    q = QSqlQuery();

    for (Around around : kEveryKind) {
        SCOPED_TRACE(nameOf(around));
        db::RowSet set;
        insidePreparedOr(t.db(), around, [&] { set = db::readRows(t.db(), select); });
        ASSERT_EQ(set.rowCount(), int(rows.size()));
        ASSERT_EQ(set.columnCount(), int(types.size()));
        // Names match without regard to case, as DOUBLED and dt show; a name not in the select
        // gives -1.
        EXPECT_EQ(set.columnIndex(u"DOUBLED"), 10);
        EXPECT_EQ(set.columnIndex(u"dt"), 7);
        EXPECT_EQ(set.columnIndex(u"nothing"), -1);
        for (int c = 0; c < set.columnCount(); ++c) {
            EXPECT_EQ(set.type(c), types[std::size_t(c)]) << "column " << c;
            for (int r = 0; r < set.rowCount(); ++r) {
                SCOPED_TRACE(testing::Message() << "row " << r << ", column " << set.columnName(c).toStdString());
                const QVariant &qt = byQt[std::size_t(r)][std::size_t(c)];
                const QVariant mine = set.value(r, c);
                // Stops here on a mismatch, as the value comparisons below mean nothing if only
                // one side is null.
                ASSERT_EQ(set.isNull(r, c), qt.isNull());
                EXPECT_EQ(mine.isNull(), qt.isNull());
                if (qt.isNull())
                    continue;
                switch (set.type(c)) {
                case db::ValueType::Text:
                    EXPECT_EQ(set.text(r, c).toString().toStdString(), qt.toString().toStdString());
                    EXPECT_EQ(mine.toString(), qt.toString());
                    break;
                case db::ValueType::DateText:
                    EXPECT_EQ(set.string(r, c), qt.toDate().toString(Qt::ISODate));
                    break;
                case db::ValueType::Integer:
                    EXPECT_EQ(set.integer(r, c), qt.toLongLong());
                    // The variant's type matters as well as its value: integer() serves an int, a
                    // bigint and a boolean alike, while value() must restore the type Qt reports.
                    EXPECT_EQ(mine.typeId(), qt.typeId()) << "int, qlonglong or bool as Qt gives it";
                    EXPECT_EQ(mine, qt);
                    break;
                case db::ValueType::Double:
                    // The message prints 17 significant digits, enough to tell two different
                    // doubles apart.
                    EXPECT_TRUE(sameBits(set.real(r, c), qt.toDouble()))
                        << QString::number(set.real(r, c), 'g', 17).toStdString() << " against "
                        << QString::number(qt.toDouble(), 'g', 17).toStdString();
                    break;
                }
            }
        }
    }
}

// A select whose 500th row divides by zero: the engine stops the fetch there.
const QString kBreaksOff = QStringLiteral(
    "with recursive r(n) as (select 1 from rdb$database union all select n + 1 from r where n < 900) "
    "select n, 1 / (n - 500) from r");

TEST(RowReader, AFetchTheEngineBreaksOffThrowsWithTheEnginesTextAndTheConnectionGoesOn)
{
    TestDatabase t;
    QSqlQuery q = db::exec(t.db(), kBreaksOff);
    // n runs from 1 to 900 and 1 / (n - 500) fails at n = 500, so 499 rows come out before the
    // error.
    int rowsByQt = 0;
    while (q.next())
        ++rowsByQt;
    ASSERT_TRUE(q.lastError().isValid());
    // Built before q is replaced below, because the driver's error is read from q.
    const db::DbError byQt(QStringLiteral("fetch"), q.lastError());
    q = QSqlQuery();
    ASSERT_EQ(rowsByQt, 499);
    ASSERT_TRUE(byQt.text().contains(QLatin1String("divide by zero"))) << byQt.text().toStdString();

    for (Around around : kEveryKind) {
        SCOPED_TRACE(nameOf(around));
        int fetched = 0;
        const db::DbError mine = failureOf([&] {
            insidePreparedOr(t.db(), around, [&] {
                // Batches of 64: seven full ones make 448 rows. The eighth would take rows 449 to
                // 512 and meets the error at 500, so the 51 good rows before it in that batch are
                // not counted.
                db::RowReader reader(t.db(), kBreaksOff);
                db::RowSet batch;
                while (reader.nextBatch(batch, 64))
                    fetched += batch.rowCount();
            });
        });
        EXPECT_EQ(mine.text().toStdString(), byQt.text().toStdString());
        EXPECT_EQ(mine.nativeCode(), byQt.nativeCode());
        EXPECT_TRUE(QString::fromUtf8(mine.what()).startsWith(QLatin1String("fetch: with recursive"))) << mine.what();
        EXPECT_EQ(fetched, 448) << "the batches before the failing one";
        // The failed read must leave no transaction open, and a further read has to work on the
        // same connection.
        EXPECT_FALSE(t.db().inTransaction());
        EXPECT_EQ(db::readRows(t.db(), QStringLiteral("select 1 from rdb$database")).rowCount(), 1);
    }

    // A statement the engine refuses to prepare reads as under Qt's driver too.
    const QString unknown = QStringLiteral("select no_such_column from customer");
    const db::DbError qtPrepare = failureOf([&] { db::exec(t.db(), unknown); });
    for (Around around : kEveryKind) {
        SCOPED_TRACE(nameOf(around));
        const db::DbError mine =
            failureOf([&] { insidePreparedOr(t.db(), around, [&] { db::readRows(t.db(), unknown); }); });
        EXPECT_EQ(mine.text().toStdString(), qtPrepare.text().toStdString());
        EXPECT_EQ(mine.nativeCode(), qtPrepare.nativeCode());
    }
}

TEST(RowReader, ReadsInTheActiveTransactionOrInAReadOnlyOneOfItsOwn)
{
    TestDatabase t;
    db::execDirect(t.db(), QStringLiteral("create table marks (m integer)"));
    // A select that writes: it tells which transaction the reader ran in.
    db::execDirect(t.db(), QStringLiteral("create procedure mark returns (m integer) as begin "
                                          "insert into marks values (1); m = 1; suspend; end"));
    const QString marked = QStringLiteral("select count(*) from marks");

    // With no transaction active the reader opens a read-only one, so the insert inside the
    // procedure is refused by the engine.
    const db::DbError readOnly = failureOf([&] { db::readRows(t.db(), QStringLiteral("select m from mark")); });
    EXPECT_TRUE(readOnly.text().contains(QLatin1String("read-only transaction"))) << readOnly.text().toStdString();

    for (Around around : {Around::Driver, Around::Prepared}) {
        SCOPED_TRACE(nameOf(around));
        int seen = 0;
        EXPECT_THROW(insidePreparedOr(t.db(), around,
                                      [&] {
                                          db::readRows(t.db(), QStringLiteral("select m from mark"));
                                          // Counted in the same transaction, so it sees the
                                          // reader's own insert; the exception then rolls that
                                          // insert back, and the next pass starts from an empty
                                          // table.
                                          seen = int(db::readRows(t.db(), marked).integer(0, 0));
                                          throw db::DbError(QStringLiteral("the work gave up"));
                                      }),
                     db::DbError);
        EXPECT_EQ(seen, 1) << "the reader's write was not in the active transaction";
        EXPECT_EQ(db::scalarInt(t.db(), marked), 0) << "the roll-back left the reader's write behind";
    }

    // One select read twice at once, and read again afterwards.
    const QString numbers = QStringLiteral(
        "with recursive r(n) as (select 1 from rdb$database union all select n + 1 from r where n < :last) "
        "select n from r");
    db::RowReader outer(t.db(), numbers, {{"last", 10}});
    db::RowSet a, b;
    // Leaves outer open after three rows while the same SQL is read with another limit. The read
    // in between must not move outer's cursor, and outer goes on with row 4.
    ASSERT_EQ(outer.fetch(a, 3), 3);
    EXPECT_EQ(db::readRows(t.db(), numbers, {{"last", 5}}).rowCount(), 5);
    // fetch adds to the set it is given, so a ends with the first 3 rows and the other 7.
    while (outer.fetch(a) > 0) {
    }
    ASSERT_EQ(a.rowCount(), 10);
    EXPECT_EQ(a.integer(9, 0), 10);
    EXPECT_EQ(db::readRows(t.db(), numbers, {{"last", 7}}).rowCount(), 7);
}

TEST(RowReader, ReadsInOneSnapshotSeeOneStateWhileAnotherConnectionCommits)
{
    TestDatabase t;
    db::execDirect(t.db(), QStringLiteral("create table marks (m integer)"));
    db::exec(t.db(), QStringLiteral("insert into marks values (1)"));
    const QString counted = QStringLiteral("select count(*) from marks");
    auto other = t.openAnother();
    // Runs without a transaction around it, so the row is committed at once, on a connection that
    // has no part in the snapshot.
    const auto commitAnother = [&] { db::exec(*other, QStringLiteral("insert into marks values (2)")); };
    const auto count = [&] { return db::readRows(t.db(), counted).integer(0, 0); };

    {
        const db::ReadSnapshot snapshot(t.db());
        void *const outer = db::ReadSnapshot::handleFor(t.db());
        ASSERT_NE(outer, nullptr);
        EXPECT_EQ(count(), 1);
        commitAnother();
        EXPECT_EQ(count(), 1) << "a read in the snapshot saw a commit made after it began";
        {
            const db::ReadSnapshot inner(t.db());
            EXPECT_EQ(db::ReadSnapshot::handleFor(t.db()), outer) << "the inner scope did not join the outer snapshot";
            EXPECT_EQ(count(), 1);
        }
        EXPECT_EQ(db::ReadSnapshot::handleFor(t.db()), outer) << "the inner scope ended the outer snapshot";
        EXPECT_EQ(count(), 1);
        // A transaction begun inside the scope is where the readers read.
        db::withTransaction(t.db(), [&] {
            db::exec(t.db(), QStringLiteral("insert into marks values (3)"));
            // One row from the start, one committed by the other connection and one inserted here:
            // the active transaction is read, not the older snapshot, which would give 1.
            EXPECT_EQ(count(), 3);
        }, 1);
    }
    EXPECT_EQ(db::ReadSnapshot::handleFor(t.db()), nullptr);
    EXPECT_EQ(count(), 3) << "a read after the snapshot did not see the commits";

    // Inside an active transaction the scope joins it and opens nothing of its own.
    db::withTransaction(t.db(), [&] {
        const db::ReadSnapshot snapshot(t.db());
        // A null handle shows that no snapshot was opened: reads go to the active transaction and
        // see its uncommitted insert.
        EXPECT_EQ(db::ReadSnapshot::handleFor(t.db()), nullptr);
        db::exec(t.db(), QStringLiteral("insert into marks values (4)"));
        EXPECT_EQ(count(), 4);
    }, 1);
    for (Around around : {Around::Driver, Around::Prepared}) {
        SCOPED_TRACE(nameOf(around));
        insidePreparedOr(t.db(), around, [&] {
            const db::ReadSnapshot snapshot(t.db());
            EXPECT_EQ(db::ReadSnapshot::handleFor(t.db()), nullptr);
            commitAnother();
            // Only a lower bound, so the check holds whether or not the transaction sees the row
            // the other connection has just committed.
            EXPECT_GE(count(), 4);
        });
    }
    // 4 rows plus one committed by the other connection in each of the two passes.
    EXPECT_EQ(count(), 6);
}

TEST(RowReader, FillsAGridModelByItsFieldNamesLookedUpOnce)
{
    TestDatabase t;
    db::exec(t.db(), QStringLiteral("insert into customer (cu_code, cu_nick, cu_won) values ('G1', '가나', 1500.5)"));
    db::exec(t.db(), QStringLiteral("insert into customer (cu_code, cu_nick, cu_won) values ('G2', null, -3)"));
    auto column = [](const char *field) {
        grid::GridColumn c;
        c.field = QLatin1String(field);
        return c;
    };
    // The order and the letter case of the fields differ from the select, so the cells land
    // correctly only through a lookup by name.
    grid::GridModel model({column("CU_NICK"), column("unnamed"), column("cu_won"), column("cu_code")});
    // A row from before, which the fill must replace and not add to.
    model.setRows({{QStringLiteral("old")}});
    const int rows = grid::fillFromQuery(model, t.db(),
                                         QStringLiteral("select cu_code, cu_won, cu_nick from customer "
                                                        "where cu_code starting with :c order by cu_code"),
                                         {{"c", QStringLiteral("G")}});
    ASSERT_EQ(rows, 2);
    ASSERT_EQ(model.recordCount(), 2);
    EXPECT_EQ(model.value(0, 0), QVariant(QStringLiteral("가나")));
    EXPECT_TRUE(model.value(0, 1).isNull()) << "a field the select does not name";
    EXPECT_EQ(model.value(0, 2).toDouble(), 1500.5);
    EXPECT_EQ(model.value(0, 3), QVariant(QStringLiteral("G1")));
    EXPECT_TRUE(model.value(1, 0).isNull());
    EXPECT_EQ(model.value(1, 2).toDouble(), -3);

    EXPECT_THROW(grid::fillFromQuery(model, t.db(), QStringLiteral("select nothing from customer")), db::DbError);
    EXPECT_EQ(model.recordCount(), 2) << "a failed read keeps what the model held";
}

TEST(RowReader, AFilledModelKeepsTheReadUntilARecordChanges)
{
    TestDatabase t;
    for (int i = 1; i <= 4; ++i)
        db::exec(t.db(), QStringLiteral("insert into customer (cu_code, cu_nick, cu_won) values (:c, :n, :w)"),
                 {{"c", QStringLiteral("F%1").arg(i)}, {"n", QStringLiteral("거래처 %1").arg(i)}, {"w", i * 100}});
    // Shared and const, so the model can hold on to the set and the same rows can fill it again at
    // the end.
    auto rows = std::make_shared<const db::RowSet>(db::readRows(
        t.db(), QStringLiteral("select cu_code, cu_nick, cu_won from customer where cu_code starting with 'F' "
                               "order by cu_code")));
    auto column = [](const char *field, grid::ColumnKind kind = grid::ColumnKind::Text) {
        grid::GridColumn c;
        c.field = QLatin1String(field);
        c.kind = kind;
        return c;
    };
    grid::GridModel model({column("code"), column("doubled", grid::ColumnKind::Number), column("tick", grid::ColumnKind::Tick)});
    // The read's rows 1 and 2 only; the second column computed from the third of the read.
    model.fillFrom(rows,
                   {{0, {}},
                    {-1, [](const db::RowSet &s, int r) { return QVariant(s.real(r, 2) * 2); }},
                    {-1, [](const db::RowSet &s, int r) { return QVariant(s.text(r, 0) == u"F3"); }}},
                   1, 2);
    ASSERT_EQ(model.recordCount(), 2);
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.value(0, 0), QVariant(QStringLiteral("F2")));
    EXPECT_EQ(model.value(1, 1).toDouble(), 600);
    EXPECT_EQ(model.displayText(1, 0), QStringLiteral("F3"));
    // Record 0 is row 1 of the read: F2 with its 200 doubled to 400, and no tick since only F3 is
    // ticked.
    EXPECT_EQ(model.record(0), (grid::Record{QStringLiteral("F2"), 400.0, false}));
    EXPECT_EQ(model.findRecord(QStringLiteral("code"), QStringLiteral("F3")), 1);
    EXPECT_EQ(model.tickedRecords(QStringLiteral("tick")), std::vector<int>{1});
    EXPECT_TRUE(model.value(2, 0).isNull()) << "past the rows shown";

    // A change turns the cells into records; the others keep what the read gave.
    model.setValue(0, 1, 1.5);
    EXPECT_EQ(model.value(0, 1).toDouble(), 1.5);
    // Editing a cell of record 0 must leave the computed cell of record 1 as it was: 300 * 2 is
    // still 600.
    EXPECT_EQ(model.value(1, 1).toDouble(), 600);
    EXPECT_EQ(model.value(1, 0), QVariant(QStringLiteral("F3")));
    EXPECT_EQ(model.appendRecord({QStringLiteral("F9")}), 2);
    EXPECT_EQ(model.recordCount(), 3);
    // The later records move up, so F3 is at index 0 afterwards.
    model.removeRecord(0);
    EXPECT_EQ(model.value(0, 0), QVariant(QStringLiteral("F3")));

    model.fillFrom(rows);
    EXPECT_EQ(model.recordCount(), 4) << "by field names: the read names none of these, so every cell is null";
    EXPECT_TRUE(model.value(0, 0).isNull());
    model.clear();
    EXPECT_EQ(model.recordCount(), 0);
}

// The million rows come from a generated select, a thousand by a thousand.
const QString kMillion = QStringLiteral(
    "with recursive r(n) as (select 0 from rdb$database union all select n + 1 from r where n < 999) "
    "select a.n * 1000 + b.n k, 'row ' || (a.n * 1000 + b.n) || ' 가나다라마바사' t, (a.n * 1000 + b.n) * 0.5e0 h "
    "from r a cross join r b");

// Rows past several chunks of a set, NULLs in some chunks only, texts ASCII and Hangul, and a
// DATE, each row's values from its key.
const QString kChunked = QStringLiteral(
    "with recursive r(n) as (select 0 from rdb$database union all select n + 1 from r where n < 99) "
    "select k, case when k between 5000 and 5100 or k = 9999 then null else 'row ' || k end t, "
    "case when mod(k, 3) = 0 then '가' || k else 'a' || k end h, "
    "case when k between 4090 and 4100 then null else k * 0.5e0 end d, "
    "cast(k as numeric(15,2)) / 4 n, dateadd(day, k, date '2000-01-01') dt "
    "from (select a.n * 100 + b.n k from r a cross join r b) order by k");

TEST(RowReader, ASetOfManyChunksReadsEveryCellAsQtsDriverDoesHoweverItIsFetched)
{
    TestDatabase t;
    // The reference again comes from Qt's driver, read to the end before a reader starts.
    QSqlQuery q(t.db().sql());
    q.setForwardOnly(true);
    ASSERT_TRUE(q.exec(kChunked)) << q.lastError().text().toStdString();
    std::vector<std::vector<QVariant>> want;
    while (q.next()) {
        std::vector<QVariant> row;
        for (int c = 0; c < 6; ++c)
            row.push_back(q.value(c));
        want.push_back(std::move(row));
    }
    ASSERT_EQ(want.size(), 10000u);
    // Guards the test itself: should the chunk size grow, 10000 rows might no longer cross two
    // chunk boundaries.
    ASSERT_GT(10000, 2 * db::RowSet::kChunkRows) << "the rows fill fewer than three chunks";

    // Compares the six columns of a set with the reference and gives up after five bad rows to
    // keep the output short. For a null, text() has to give an empty text and real() 0.0, as a
    // null QVariant converts to these.
    const auto same = [&](const db::RowSet &set) {
        ASSERT_EQ(set.rowCount(), 10000);
        int differ = 0;
        for (int r = 0; r < set.rowCount() && differ < 5; ++r) {
            const std::vector<QVariant> &w = want[std::size_t(r)];
            const bool ok = set.integer(r, 0) == w[0].toLongLong() && !set.isNull(r, 0)
                         && set.isNull(r, 1) == w[1].isNull() && set.text(r, 1) == w[1].toString()
                         && set.text(r, 2) == w[2].toString() && set.isNull(r, 3) == w[3].isNull()
                         && sameBits(set.real(r, 3), w[3].toDouble()) && sameBits(set.real(r, 4), w[4].toDouble())
                         && set.text(r, 5) == w[5].toDate().toString(Qt::ISODate)
                         && (w[1].isNull() ? set.value(r, 1).isNull() : set.value(r, 1) == w[1])
                         && (w[3].isNull() ? set.value(r, 3).isNull() : set.value(r, 3) == w[3]);
            if (!ok) {
                ++differ;
                ADD_FAILURE() << "row " << r << ": " << set.string(r, 1).toStdString() << " / "
                              << w[1].toString().toStdString() << ", " << set.real(r, 3) << " / " << w[3].toDouble();
            }
        }
    };
    SCOPED_TRACE("read whole");
    same(db::readRows(t.db(), kChunked));
    // Bites smaller than a chunk, exactly one chunk and larger than one: where a fetch ends must
    // not show in the set. With 7, the last fetch brings 4 rows, as 1428 * 7 = 9996.
    for (int bite : {1, 7, 1000, db::RowSet::kChunkRows, 10000}) {
        SCOPED_TRACE(testing::Message() << "fetched " << bite << " rows at a time");
        db::RowReader reader(t.db(), kChunked);
        db::RowSet set;
        while (reader.fetch(set, bite) > 0) {
        }
        same(set);
    }
    // A set read again after its rows were dropped holds the new read only.
    db::RowReader reader(t.db(), kChunked);
    db::RowSet set;
    while (reader.fetch(set, 3000) > 0) {
    }
    // After clearRows the same set takes a second full read, in other bites. Rows left over would
    // push rowCount() past the 10000 that same() asks for.
    set.clearRows();
    EXPECT_EQ(set.rowCount(), 0);
    db::RowReader again(t.db(), kChunked);
    while (again.fetch(set, 5000) > 0) {
    }
    same(set);
}

// A set reordered holds the rows named, each cell as it was: the chunked rows read backwards and
// reordered equal the rows read forwards, NULLs, texts and numbers across every chunk boundary.
TEST(RowReader, AReorderedSetHoldsTheRowsNamedInThatOrder)
{
    TestDatabase t;
    const db::RowSet forwards = db::readRows(t.db(), kChunked);
    QString backwardsSql = kChunked;
    // The only change is the sort direction, so row r here is row 9999 - r of forwards.
    backwardsSql.replace(QStringLiteral("order by k"), QStringLiteral("order by k desc"));
    const db::RowSet backwards = db::readRows(t.db(), backwardsSql);
    ASSERT_EQ(backwards.rowCount(), forwards.rowCount());
    ASSERT_EQ(backwards.integer(0, 0), 9999);
    std::vector<int> order(size_t(backwards.rowCount()));
    // order[i] names the source row for place i: order[0] = 9999 and order[9999] = 0, which undoes
    // the descending sort.
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = backwards.rowCount() - 1 - int(i);
    const db::RowSet set = backwards.reordered(order);
    ASSERT_EQ(set.rowCount(), forwards.rowCount());
    ASSERT_EQ(set.columnCount(), forwards.columnCount());
    int differ = 0;
    for (int r = 0; r < set.rowCount() && differ < 5; ++r)
        for (int c = 0; c < set.columnCount(); ++c)
            if (set.isNull(r, c) != forwards.isNull(r, c) || set.value(r, c) != forwards.value(r, c)) {
                ++differ;
                ADD_FAILURE() << "row " << r << ", column " << c << ": " << set.value(r, c).toString().toStdString()
                              << " / " << forwards.value(r, c).toString().toStdString();
            }
    EXPECT_EQ(set.columnName(1), forwards.columnName(1));
    // A part of the rows, one named twice.
    const db::RowSet some = forwards.reordered({5050, 3, 3});
    ASSERT_EQ(some.rowCount(), 3);
    // In forwards the key equals the row number. Row 5050 lies in the range 5000 to 5100 where t
    // is null, so the null has to move along with its row; the second copy of row 3 must be as
    // complete as the first.
    EXPECT_TRUE(some.isNull(0, 1));
    EXPECT_EQ(some.integer(0, 0), 5050);
    EXPECT_EQ(some.string(2, 1), QStringLiteral("row 3"));
    EXPECT_FALSE(some.isNull(2, 1));
}

TEST(RowReader, AMillionRowsPassInBatchesOfBoundedMemory)
{
    TestDatabase t;
    db::RowReader reader(t.db(), kMillion);
    db::RowSet batch;
    const long before = residentKb();
    ASSERT_GT(before, 0);
    long highest = before;
    qint64 rows = 0, keys = 0;
    double halves = 0;
    int batches = 0, largest = 0;
    qsizetype chars = 0;
    // nextBatch puts the new rows in place of the last ones, so batch stays at 8192 rows or fewer.
    // The million rows need 123 batches, the last with 576.
    while (reader.nextBatch(batch, 8192)) {
        for (int r = 0; r < batch.rowCount(); ++r) {
            keys += batch.integer(r, 0);
            halves += batch.real(r, 2);
            chars += batch.text(r, 1).size();
        }
        rows += batch.rowCount();
        largest = std::max(largest, batch.rowCount());
        // Measured every 16 batches, about 131000 rows, and once more after the loop.
        if (++batches % 16 == 0)
            highest = std::max(highest, residentKb());
    }
    highest = std::max(highest, residentKb());
    EXPECT_EQ(rows, 1000000);
    EXPECT_EQ(largest, 8192);
    EXPECT_EQ(keys, 999999LL * 1000000 / 2) << "a row lost or read twice";
    // The doubles can be compared exactly: multiples of 0.5 up to this sum of 249999750000 are
    // held by a double without rounding.
    EXPECT_EQ(halves, 999999.0 * 1000000 / 4);
    // Held whole, the rows would take about 60 MB, their texts alone more than 30.
    EXPECT_GT(chars * 2, 30'000'000);
    // The limit is 8 MB above the start, against the more than 30 MB of text that passed through.
    EXPECT_LT(highest - before, 8 * 1024) << "memory grew with the rows, not with the batch";
}

} // namespace

// Rows taken in the engine's order come by date (as text), then key; with a lead column, by it
// first, a row without one before every other.
TEST(RowReader, RowsComeInDateAndKeyOrderUnderALeadColumn)
{
    TestDatabase t;
    // Sorted by k downwards, so the input is in neither of the expected orders. Three rows share
    // 2024-03-02 and need the key to settle their order, with -4 before 3 as a number.
    const QString sql = QStringLiteral(
        "select * from (select 7 k, '2024-03-02' d, 2 p from rdb$database"
        " union all select 3, '2024-03-02', 1 from rdb$database"
        " union all select 9, '2024-02-28', 2 from rdb$database"
        " union all select 5, '2024-03-01', cast(null as integer) from rdb$database"
        " union all select -4, '2024-03-02', 1 from rdb$database"
        " union all select 1, '2024-03-10', 1 from rdb$database) order by k desc");
    const auto keys = [](const db::RowSet &rows) {
        std::vector<qint64> out;
        for (int r = 0; r < rows.rowCount(); ++r)
            out.push_back(rows.integer(r, 0));
        return out;
    };
    // With p as the lead, 5 has none and comes first; then p = 1 with -4, 3 and 1; then p = 2 with
    // 9 before 7, by date.
    const struct {
        const char *lead;
        std::vector<qint64> keys;
    } cases[] = {
        {"", {9, 5, -4, 3, 7, 1}},
        {"p", {5, -4, 3, 1, 9, 7}},
    };
    for (const auto &c : cases) {
        const db::RowSet rows = db::inDateAndKeyOrder(db::readRows(t.db(), sql), u"d", u"k", QLatin1String(c.lead));
        EXPECT_EQ(keys(rows), c.keys) << "lead " << c.lead;
    }
}
