// A money book's movements with the balance after each row, its totals, and the writes of one
// cash-book entry.
#include "books/bookrecord.h"
#include "cashbook/cashrules.h"
#include "platform/db/query.h"
#include "platform/db/sqlscript.h"
#include "schema.h"
#include "platform/db/transaction.h"
#include "platform/errors.h"
#include "platform/grid/gridmodel.h"
#include "support/scenario.h"
#include "support/testdb.h"

#include <gtest/gtest.h>

using namespace kovantu;
using namespace kovantu::cashbook;

namespace {

// Each test gets its own database, so rows and balances start fresh. db() is the connection that
// the helpers below work on.
class CashRules : public ::testing::Test {
protected:
    db::Database &db() { return t.db(); }
    int count(const QString &sql, const db::Params &p = {}) { return db::scalarInt(db(), sql, p); }
    // extra goes as text into the SET list behind su_gbcode_first, so it must be empty or begin
    // with a comma.
    void setKind(int su, const QString &kind, const QString &extra = {})
    {
        db::execWrite(db(), QStringLiteral("update sugum set su_gbcode_first = :k %1 where su_no = :su").arg(extra),
                      {{"k", kind}, {"su", su}});
    }
    // The book must already exist, because its code and name are read from books. bookType is the
    // fixed caption 현금, whatever bo_type the book has.
    CashEntry entryOf(int book, const QString &side = QStringLiteral("J"))
    {
        CashEntry e;
        e.side = side;
        e.date = QStringLiteral("2026-12-10");
        e.bookNo = book;
        e.bookCode = db::scalarText(db(), QStringLiteral("select bo_code from books where bo_no = :b"), {{"b", book}});
        e.bookName = db::scalarText(db(), QStringLiteral("select bo_name from books where bo_no = :b"), {{"b", book}});
        e.bookType = QStringLiteral("현금");
        return e;
    }
    // gubun keeps its default, which makes this an ordinary line and no transfer. acbono is the
    // key of an account title here, while in transferLine it is the key of a book.
    static CashLine expenseLine(double won, int title = 0)
    {
        CashLine l;
        l.won = won;
        l.acbono = title;
        l.account = QStringLiteral("식대");
        return l;
    }
    // to is the target book, and 0 stands for no target. code is not looked up from to, so a
    // transfer to a book other than B has to pass its own code.
    static CashLine transferLine(double won, int to, const QString &code = QStringLiteral("B"))
    {
        CashLine l;
        l.gubun = 1;
        l.won = won;
        l.acbono = to;
        l.bocode = code;
        l.link = QStringLiteral("통장 ") + code;
        l.account = QStringLiteral("지급어음");
        return l;
    }
    // Runs in a transaction of its own. An oldKey of 0 writes a new entry, another value replaces
    // the entry under that su_skey. Returns the new key, or 0 when the entry has no lines. An
    // exception passes on to the caller with nothing stored.
    int write(const CashEntry &e, int oldKey = 0)
    {
        int key = 0;
        db::withTransaction(db(), [&] { key = writeCashEntry(db(), e, oldKey); });
        return key;
    }

    test::TestDatabase t;
};

TEST(CashKinds, SignsAndTransferCaptions)
{
    // 1 is money into the book, -1 money out, and 0 moves nothing. The kind is compared whole:
    // "II" begins like an income but gives 0, as an empty kind does.
    const std::vector<std::pair<QString, int>> signs{{"E", 1}, {"I", 1}, {"K", 1}, {"F", -1}, {"J", -1},
                                                     {"L", -1}, {"G", 0}, {"H", 0}, {"", 0}, {"II", 0}};
    for (const auto &[kind, sign] : signs)
        EXPECT_EQ(cashKindSign(kind), sign) << kind.toStdString();
    EXPECT_EQ(transferTypeCaption(QStringLiteral("6")), QStringLiteral("지불어음"));
    EXPECT_EQ(transferTypeCaption(QStringLiteral("2")), QStringLiteral("통장"));
    EXPECT_EQ(transferTypeCaption(QStringLiteral("9")), QString());
    // Type 6 has two captions in the program: 지불어음 here and in transferTypeCaption, 지급어음 on a
    // transfer line and in the book list. Text comparisons must use the right one.
    EXPECT_EQ(panelTypeItems().last(), QStringLiteral("지불어음"));
}

TEST_F(CashRules, WalkStartsFromThePresentBalanceAndIncludesRowsAfterTheEnd)
{
    const int book = test::addBook(db(), QStringLiteral("A"), 0);
    // Two rows on one date, written in reverse of their display order by date: su_no decides.
    const int a = test::addCashRow(db(), 0, QStringLiteral("I"), 0, book, 500, QStringLiteral("2026-11-05"));
    const int b = test::addCashRow(db(), 0, QStringLiteral("J"), 0, book, 200, QStringLiteral("2026-11-05"));
    test::addCashRow(db(), 0, QStringLiteral("G"), 0, book, 999, QStringLiteral("2026-11-06")); // moves nothing
    test::addCashRow(db(), 0, QStringLiteral("I"), 0, book, 300, QStringLiteral("2026-12-20")); // after the end
    test::addCashRow(db(), 0, QStringLiteral("I"), 0, book, 77, QStringLiteral("2026-01-01")); // before the start
    // Written last but dated first: shown first, whatever order the engine finds the rows in.
    const int early = test::addCashRow(db(), 0, QStringLiteral("J"), 0, book, 50, QStringLiteral("2026-11-02"));
    // The rows add up to 500 - 200 + 300 + 77 - 50 = 627. Setting 1000 by hand makes the two
    // differ, so the balances below can only come out right if the walk starts from bo_prbalance.
    db::execWrite(db(), QStringLiteral("update books set bo_prbalance = 1000 where bo_no = :b"), {{"b", book}});

    const CashBook cb = readCashBook(db(), book, QDate(2026, 11, 1));
    // Five of the six rows are read. The one of 2026-01-01 lies before the start, while the one of
    // 2026-12-20 is needed although it is after the end, because its amount has to be undone.
    ASSERT_EQ(cb.size(), 5);
    EXPECT_EQ(cb.lastBalance, 1000);
    const std::vector<int> shown = rowsInPeriod(cb, QDate(2026, 11, 1), QDate(2026, 12, 10));
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(cb.row(shown[0]).no, early);
    EXPECT_EQ(cb.row(shown[1]).no, a);
    EXPECT_EQ(cb.row(shown[2]).no, b);
    // The walk goes back from 1000. Undoing the 300 of December 20 gives 700 after the G row,
    // which moves nothing, so 700 stands after b too. Undoing b's expense of 200 gives 900 after
    // a, and undoing a's income of 500 gives 400 after the earliest row.
    EXPECT_EQ(cb.row(shown.back()).balance, 700) << "the later income of 300 is undone";
    EXPECT_EQ(cb.row(shown[2]).balance, 700);
    EXPECT_EQ(cb.row(shown[1]).balance, 900);
    EXPECT_EQ(cb.row(shown[0]).balance, 400);
    // A start after the end gives an empty list and no error.
    EXPECT_TRUE(rowsInPeriod(cb, QDate(2026, 12, 11), QDate(2026, 12, 10)).empty());
}

TEST_F(CashRules, ShownTextsAndEditabilityFollowTheKind)
{
    const int a = test::addBook(db(), QStringLiteral("A"), 0);
    const int b = test::addBook(db(), QStringLiteral("B"), 0);
    const int e = test::addCashRow(db(), 0, QStringLiteral("E"), 0, a, 10);
    // An E row gets its account text from the title in su_gmcode, here the built-in title 1, and
    // its link text from su_cunick.
    db::execWrite(db(), QStringLiteral("update sugum set su_gmcode = 1, su_cunick = '가게' where su_no = :s"), {{"s", e}});
    const int own = test::addCashRow(db(), 0, QStringLiteral("L"), 0, a, 20);
    // su_write_no equal to su_bo_no means the leg was written in the book that shows it, which is
    // what makes it editable there.
    setKind(own, QStringLiteral("L"), QStringLiteral(", su_write_no = su_bo_no, su_lbotype = '6', su_lboname = 'B'"));
    const int other = test::addCashRow(db(), 0, QStringLiteral("K"), 0, a, 30);
    setKind(other, QStringLiteral("K"), QStringLiteral(", su_write_no = %1, su_lbotype = '1', su_lboname = 'C'").arg(b));
    test::addCashRow(db(), 0, QStringLiteral("G"), 0, a, 40);

    const CashBook cb = readCashBook(db(), a, QDate(2026, 1, 1));
    ASSERT_EQ(cb.size(), 4);
    struct Want { QString account, link, enable; bool in, out; };
    // In the order the rows were added. The two legs take their account from the caption of
    // su_lbotype and their link from su_lboname. Only the L leg, written in this book, has Y; the
    // K leg was written in B. The G row leaves the texts and both amounts blank.
    const std::vector<Want> want{{QStringLiteral("수금"), QStringLiteral("가게"), "N", true, false},
                                 {QStringLiteral("지불어음"), "B", "Y", false, true},
                                 {QStringLiteral("현금"), "C", "N", true, false},
                                 {"", "", "", false, false}};
    for (int i = 0; i < 4; ++i) {
        const CashRow r = cb.row(i);
        EXPECT_EQ(r.account, want[i].account) << i;
        EXPECT_EQ(r.link, want[i].link) << i;
        EXPECT_EQ(r.enable, want[i].enable) << i;
        EXPECT_EQ(r.hasIncome, want[i].in) << i;
        EXPECT_EQ(r.hasExpense, want[i].out) << i;
    }
}

TEST_F(CashRules, DayMonthYearTotalsCountIncomeAndExpenseButNoTransfers)
{
    const int book = test::addBook(db(), QStringLiteral("A"), 0);
    const QDate today(2026, 12, 17);
    // The amounts are powers of two, so a sum shows exactly which rows went into it. K (8) and L
    // (16) are transfers and 128 and 256 belong to other years; none of these four may turn up in
    // a total.
    const std::vector<std::tuple<const char *, const char *, double>> rows{
        {"I", "2026-12-17", 1}, {"E", "2026-12-17", 2}, {"J", "2026-12-17", 4}, {"K", "2026-12-17", 8},
        {"L", "2026-12-17", 16}, {"F", "2026-12-01", 32}, {"I", "2026-03-01", 64}, {"I", "2025-12-31", 128},
        {"J", "2027-01-01", 256}};
    for (const auto &[kind, date, won] : rows)
        test::addCashRow(db(), 0, QString::fromLatin1(kind), 0, book, won, QString::fromLatin1(date));
    const CashTotals t = readCashTotals(db(), book, today);
    // Income today is I 1 + E 2 = 3 and expense is J 4. The month adds F 32 to the expense, giving
    // 36, and the year adds the 64 of March to the income, giving 67.
    EXPECT_EQ(t.dayIn, 3);
    EXPECT_EQ(t.dayOut, 4);
    EXPECT_EQ(t.monthIn, 3);
    EXPECT_EQ(t.monthOut, 36);
    EXPECT_EQ(t.yearIn, 67);
    EXPECT_EQ(t.yearOut, 36);
    // Summed over a book read from the year's first day or earlier, or read again from a later
    // start: the same six figures.
    for (const QDate &start : {QDate(2024, 1, 1), QDate(2026, 1, 1), QDate(2026, 1, 2), QDate(2026, 12, 17)}) {
        // With a start of 2026-12-17 the book holds neither the 32 of December 1 nor the 64 of
        // March. cashTotals therefore also takes the connection, the book and the start, to reach
        // the full year from rows that cover only part of it.
        const CashTotals s = cashTotals(db(), book, readCashBook(db(), book, start), start, today);
        EXPECT_EQ(std::vector<double>({s.dayIn, s.dayOut, s.monthIn, s.monthOut, s.yearIn, s.yearOut}),
                  std::vector<double>({t.dayIn, t.dayOut, t.monthIn, t.monthOut, t.yearIn, t.yearOut}))
            << start.toString(Qt::ISODate).toStdString();
    }
}

TEST(CashScreenSums, IncludeTransfersAndFollowTheGivenRecords)
{
    std::vector<grid::GridColumn> columns(3);
    columns[0].field = QStringLiteral("gbcodefirst");
    columns[1].field = QStringLiteral("income");
    columns[2].field = QStringLiteral("expense");
    grid::GridModel m(columns);
    m.setRows({{QStringLiteral("I"), 1.0, QVariant()}, {QStringLiteral("K"), 2.0, QVariant()},
               {QStringLiteral("L"), QVariant(), 4.0}, {QStringLiteral("F"), QVariant(), 8.0},
               {QStringLiteral("G"), 16.0, 16.0}});
    // In is I 1 + K 2 = 3 and out is L 4 + F 8 = 12. The G record has 16 in both columns and still
    // adds nothing, so it is the kind that decides and not a filled cell.
    const ScreenSums all = screenSums(m, {0, 1, 2, 3, 4});
    EXPECT_EQ(all.in, 3);
    EXPECT_EQ(all.out, 12);
    // Only the records named in the list count, here K with 2 and F with 8. This is how the sums
    // can follow a filtered grid.
    const ScreenSums some = screenSums(m, {1, 3});
    EXPECT_EQ(some.in, 2);
    EXPECT_EQ(some.out, 8);
}

TEST_F(CashRules, ExpenseWithTransferWritesThreeRowsUnderOneKeyAndMovesBothBooks)
{
    const int a = test::addBook(db(), QStringLiteral("A"), 100000);
    const int b = test::addBook(db(), QStringLiteral("B"), 0);
    db::execWrite(db(), QStringLiteral("update books set bo_type = '6' where bo_no = :b"), {{"b", b}});
    CashEntry e = entryOf(a);
    e.lines = {expenseLine(5000), transferLine(20000, b)};
    const int key = write(e);
    ASSERT_GT(key, 0);
    // The expense gives one row, J. The transfer gives two: L takes the money out of A, and K puts
    // it into B.
    EXPECT_EQ(count(QStringLiteral("select count(*) from sugum where su_skey = :k"), {{"k", key}}), 3);
    // 100000 - 5000 - 20000 = 75000.
    EXPECT_EQ(test::bookBalance(db(), a), 75000);
    EXPECT_EQ(test::bookBalance(db(), b), 20000);
    // The writing-book leg first; each leg names the other book.
    const db::RowSet r = db::readRows(db(), QStringLiteral("select su_gbcode_first, su_bo_no, su_lbo_no, su_lbotype,"
                                                           " su_lbocode, su_write_no, su_gmcode from sugum where"
                                                           " su_skey = :k order by su_no"),
                                      {{"k", key}});
    ASSERT_EQ(r.rowCount(), 3);
    EXPECT_EQ(r.string(0, 0), "J");
    EXPECT_EQ(r.string(1, 0), "L");
    EXPECT_EQ(r.integer(1, 1), a);
    EXPECT_EQ(r.integer(1, 2), b);
    EXPECT_EQ(r.string(1, 3), "6");
    EXPECT_EQ(r.string(2, 0), "K");
    EXPECT_EQ(r.integer(2, 1), b);
    EXPECT_EQ(r.integer(2, 2), a);
    EXPECT_EQ(r.string(2, 3), "1");
    EXPECT_EQ(r.string(2, 4), "A");
    // The K leg in B also names A as the writing book. B can tell from this that the row is not
    // its own to edit.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(r.integer(i, 5), a);

    // Read back: two lines and the expense side (the last row is B's K leg).
    const StoredEntry s = readCashEntry(db(), key);
    ASSERT_EQ(s.lines.size(), 2u);
    EXPECT_EQ(s.side, "J");
    // The two legs come back as one line of gubun 1 with the target book in acbono, the same form
    // in which the line was written.
    EXPECT_EQ(s.lines[1].gubun, 1);
    EXPECT_EQ(s.lines[1].acbono, b);
    EXPECT_EQ(s.lines[1].account, QStringLiteral("지급어음"));

    // Rewritten with a new date: the old rows go, all three come back under a new key.
    e.date = QStringLiteral("2026-12-11");
    // A rewrite deletes the rows under the old key and inserts new ones, so a key held from before
    // it finds nothing afterwards.
    const int again = write(e, key);
    EXPECT_NE(again, key);
    EXPECT_EQ(count(QStringLiteral("select count(*) from sugum where su_skey = :k"), {{"k", key}}), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from sugum where su_skey = :k and su_date = '2026-12-11'"),
                    {{"k", again}}),
              3);
    // Unchanged, because the old amounts are taken back as the new ones are added. Counting both
    // would give 50000.
    EXPECT_EQ(test::bookBalance(db(), a), 75000);
    // No line left: the entry is simply gone.
    e.lines.clear();
    EXPECT_EQ(write(e, again), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from sugum")), 0);
    EXPECT_EQ(test::bookBalance(db(), b), 0);
    EXPECT_TRUE(test::presentValueMismatches(db()).isEmpty());
}

TEST_F(CashRules, KeysComeFromTheGeneratorNotFromTheLargestRow)
{
    const int a = test::addBook(db(), QStringLiteral("A"), 0);
    CashEntry e = entryOf(a);
    e.lines = {expenseLine(1)};
    const int first = write(e);
    // Another computer's entry written meanwhile, and rows far above: the next key is still new.
    db::execWrite(db(), QStringLiteral("insert into sugum (su_no, su_date, su_gbcode_first, su_bo_no, su_won, su_skey)"
                                       " values (90000, '2026-12-10', 'J', :b, 1, 0)"),
                  {{"b", a}});
    auto other = t.openAnother();
    int second = 0;
    // write() is tied to the fixture's own connection, so the entry from the second connection is
    // written directly.
    db::withTransaction(*other, [&] { second = writeCashEntry(*other, e, 0); });
    const int third = write(e);
    // Two entries under one key would read as a single entry, and deleting or rewriting one would
    // take the other's rows along.
    EXPECT_NE(first, second);
    EXPECT_NE(second, third);
    EXPECT_NE(first, third);
}

TEST_F(CashRules, TheUpgradeStartsTheKeyGeneratorAboveTheKeysAlreadyWritten)
{
    const int a = test::addBook(db(), QStringLiteral("A"), 0);
    // A database of an earlier build: entries keyed by the largest row, no generator yet.
    db::execDirect(db(), QStringLiteral("drop sequence GE_SUGUM_SKEY"));
    const int su = test::addCashRow(db(), 0, QStringLiteral("J"), 0, a, 1);
    // 5000 stands for a key given out before there was a generator.
    db::execWrite(db(), QStringLiteral("update sugum set su_skey = 5000 where su_no = :s"), {{"s", su}});
    QString script;
    for (const schema::UpgradeStep &step : schema::upgradeSteps())
        if (step.name == QLatin1String("0007_cash_entry_key"))
            script = step.script;
    // Guards against a renamed step: the loop would find nothing, and running an empty script
    // would prove nothing.
    ASSERT_FALSE(script.isEmpty());
    db::runSqlScript(db(), script);
    CashEntry e = entryOf(a);
    e.lines = {expenseLine(1)};
    // A generator that started from its beginning would in time hand out 5000 again and mix a new
    // entry with the stored one.
    EXPECT_GT(write(e), 5000);
}

// Deleting the book a transfer was written in hands the other book's leg to that book as an
// entry of its own: editable and deletable there, read as that book's money in (or out). The
// upgrade does the same for the legs that earlier deletes left naming a book that is gone.
TEST_F(CashRules, TheLegOfADeletedWritingBookBecomesItsOwnBooksEntry)
{
    // The two ways to reach the same end state: deleteBook as it works now, or the upgrade step
    // run over rows left by an older delete. how only labels a failure.
    struct Case {
        const char *how;
        bool byUpgrade;
    };
    for (const Case c : {Case{"delete", false}, Case{"upgrade", true}}) {
        SCOPED_TRACE(c.how);
        db::execWrite(db(), QStringLiteral("delete from sugum"));
        // Both rounds share one database and only sugum is emptied between them, so the round's
        // number goes into the book codes: A0, B0 and K0, then A1, B1 and K1.
        const int a = test::addBook(db(), QStringLiteral("A%1").arg(int(c.byUpgrade)), 0);
        const int b = test::addBook(db(), QStringLiteral("B%1").arg(int(c.byUpgrade)), 0);
        const int kept = test::addBook(db(), QStringLiteral("K%1").arg(int(c.byUpgrade)), 0);
        CashEntry e = entryOf(a);
        // Two transfers to B leave two K legs under one key, so the test can see that they are
        // split and not handed over as one entry.
        e.lines = {expenseLine(5), transferLine(20, b), transferLine(30, b)};
        const int key = write(e);
        // A transfer to the same book B whose writer stays. It shows that the change reaches only
        // legs whose writing book is gone.
        CashEntry untouched = entryOf(kept);
        untouched.lines = {transferLine(7, b)};
        const int keptKey = write(untouched);
        if (c.byUpgrade) {
            // What the delete of an earlier build left: the keys cleared, the writer kept.
            db::execWrite(db(), QStringLiteral("update sugum set su_bo_no = 0 where su_bo_no = :a"), {{"a", a}});
            db::execWrite(db(), QStringLiteral("update sugum set su_lbo_no = 0 where su_lbo_no = :a"), {{"a", a}});
            db::execWrite(db(), QStringLiteral("delete from books where bo_no = :a"), {{"a", a}});
            QString script;
            for (const schema::UpgradeStep &step : schema::upgradeSteps())
                if (step.name == QLatin1String("0013_transfer_legs_of_deleted_books"))
                    script = step.script;
            ASSERT_FALSE(script.isEmpty());
            db::runSqlScript(db(), script);
        } else {
            db::withTransaction(db(), [&] { app::deleteBook(db(), a); });
        }
        // B also holds the K leg of the untouched transfer. Leaving its key out keeps only the two
        // legs of the deleted book.
        const db::RowSet legs = db::readRows(
            db(), QStringLiteral("select su_no, su_skey, su_write_no, su_won from sugum where su_bo_no = :b"
                                 " and su_skey <> :kept order by su_no"),
            {{"b", b}, {"kept", keptKey}});
        ASSERT_EQ(legs.rowCount(), 2);
        EXPECT_NE(legs.integer(0, 1), legs.integer(1, 1)) << "each leg its own entry";
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(legs.integer(i, 2), b);
            // The deleted book's rows still carry the old key. A leg left under it would be one
            // entry with them, and rewriting that entry would remove them too.
            EXPECT_NE(legs.integer(i, 1), key);
            EXPECT_NE(legs.integer(i, 1), keptKey);
            const StoredEntry stored = readCashEntry(db(), int(legs.integer(i, 1)));
            // The row has no partner in an existing book any more, so it reads back as an ordinary
            // income of B with one line.
            EXPECT_EQ(stored.side, QStringLiteral("I")) << "money into B";
            EXPECT_EQ(stored.writeNo, b);
            ASSERT_EQ(stored.lines.size(), 1u);
            EXPECT_EQ(stored.lines[0].won, legs.real(i, 3));
        }
        // Three rows: the expense of 5 and the two L legs of 20 and 30. Their book is 0, while key
        // and writer are untouched.
        EXPECT_EQ(count(QStringLiteral("select count(*) from sugum where su_skey = :k and su_bo_no = 0 and su_write_no = :a"),
                        {{"k", key}, {"a", a}}),
                  3)
            << "the deleted book's own rows stay as they were";
        EXPECT_EQ(count(QStringLiteral("select count(*) from sugum where su_skey = :k and su_write_no = :w"),
                        {{"k", keptKey}, {"w", kept}}),
                  2)
            << "a transfer whose writer is still there is left alone";
        // Deleting the handed leg in B takes nothing else with it.
        db::withTransaction(db(), [&] {
            // The result is the number of rows removed. A transfer with both legs gives 2, but
            // this leg stands alone, so it gives 1.
            EXPECT_EQ(deleteCashRow(db(), int(legs.integer(0, 0)), QStringLiteral("K"), int(legs.integer(0, 1))), 1);
        });
        // The rows were read by su_no, so the leg deleted is the one of 20. The leg of 30 and the
        // 7 from the untouched transfer remain.
        EXPECT_EQ(test::bookBalance(db(), b), 30 + 7);
        EXPECT_TRUE(test::presentValueMismatches(db()).isEmpty());
    }
}

TEST_F(CashRules, LineRefusalsAndATransferWithoutTarget)
{
    const int a = test::addBook(db(), QStringLiteral("A"), 0);
    const int b = test::addBook(db(), QStringLiteral("B"), 0);
    const CashEntry expense = entryOf(a), income = entryOf(a, QStringLiteral("I"));
    EXPECT_EQ(lineRefusal(transferLine(1, a), expense), kSameBook);
    EXPECT_EQ(lineRefusal(transferLine(1, b), income), kTransferInIncome);
    EXPECT_EQ(lineRefusal(transferLine(1, 0), expense), kNoTransferTarget);
    // An empty text means that the line is accepted. An amount of 0 is accepted too.
    EXPECT_EQ(lineRefusal(transferLine(1, b), expense), QString());
    EXPECT_EQ(lineRefusal(expenseLine(0), income), QString());

    // A stored line without a target (a stale dialog) is refused at write time: nothing written.
    CashEntry e = entryOf(a);
    e.lines = {expenseLine(5), transferLine(7, 0)};
    // The first line is valid by itself, but one refused line keeps the whole entry from being
    // stored.
    EXPECT_THROW(write(e), UserError);
    EXPECT_EQ(count(QStringLiteral("select count(*) from sugum")), 0);

    // So is a memo holding a control character, named by its line; its line breaks pass.
    CashLine broken = expenseLine(7), spoiled = expenseLine(9);
    broken.jukyo = QStringLiteral("점심\r\n\t식대");
    spoiled.jukyo = QStringLiteral("점심") + QChar(0x1B);
    EXPECT_EQ(lineRefusal(broken, expense), QString());
    // The accepted memo comes first so that the refused one is the second line, which the message
    // has to name as 2행.
    e.lines = {broken, spoiled};
    // EXPECT_THROW would not let the test look at the message, hence the try block. The failure
    // inside it covers the case that nothing is thrown.
    try {
        write(e);
        ADD_FAILURE() << "a memo holding U+001B was written";
    } catch (const UserError &error) {
        EXPECT_EQ(error.message(),
                  QStringLiteral("2행의 '적요'에 입력할 수 없는 제어 문자(U+001B)가 있으므로 저장하지 않았습니다."));
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from sugum")), 0);
}

TEST_F(CashRules, DeletingATransferLineRemovesItsTwoLegsOnly)
{
    const int a = test::addBook(db(), QStringLiteral("A"), 0);
    const int b = test::addBook(db(), QStringLiteral("B"), 0);
    const int c = test::addBook(db(), QStringLiteral("C"), 0);
    CashEntry e = entryOf(a);
    // The amounts are powers of ten, so a balance shows which lines are left. The entry makes six
    // rows: one for each of the two expenses and two for each of the two transfers.
    e.lines = {expenseLine(1), transferLine(10, b), transferLine(100, c, QStringLiteral("C")), expenseLine(1000)};
    const int key = write(e);
    const int legToB = db::scalarInt(
        db(), QStringLiteral("select su_no from sugum where su_skey = :k and su_bo_no = :a and su_lbo_no = :b"),
        {{"k", key}, {"a", a}, {"b", b}});
    // Given the leg in A, the delete also finds its partner in B and returns 2. The transfer to C
    // has the same key and kind, so these are not enough to pick the partner.
    db::withTransaction(db(), [&] { EXPECT_EQ(deleteCashRow(db(), legToB, QStringLiteral("L"), key), 2); });
    EXPECT_EQ(test::bookBalance(db(), b), 0);
    EXPECT_EQ(test::bookBalance(db(), c), 100);
    // 1 + 100 + 1000 is still spent; only the 10 for B has come back.
    EXPECT_EQ(test::bookBalance(db(), a), -1101);
    // An expense line alone.
    const int line = db::scalarInt(
        db(), QStringLiteral("select su_no from sugum where su_skey = :k and su_won = 1000"), {{"k", key}});
    db::withTransaction(db(), [&] { EXPECT_EQ(deleteCashRow(db(), line, QStringLiteral("J"), key), 1); });
    // Of the six rows, two legs and one expense are gone. The expense of 1 and both legs of the
    // transfer to C stay.
    EXPECT_EQ(count(QStringLiteral("select count(*) from sugum where su_skey = :k"), {{"k", key}}), 3);
    EXPECT_TRUE(test::presentValueMismatches(db()).isEmpty());
}

} // namespace
