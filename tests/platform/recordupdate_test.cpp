// The update of a register's record between computers: only changed columns, only where they
// still hold what was read.
#include "platform/db/query.h"
#include "platform/db/recordupdate.h"
#include "platform/db/transaction.h"
#include "support/scenario.h"
#include "support/testdb.h"

#include <gtest/gtest.h>

using namespace kovantu;

namespace {

struct SameCase {
    QVariant a, b;
    bool same;
};

// A null read from a column equals an empty text and a zero, but not a blank or 0.5, and text
// compares with case. Every pair is tried both ways round, so the comparison must be symmetric.
TEST(recordUpdate, ValuesCompareAsAColumnStoresThem)
{
    const SameCase cases[] = {
        {QVariant(), QStringLiteral(""), true},
        {QVariant(), 0.0, true},
        {QVariant(), 0, true},
        {QString(), QStringLiteral(""), true},
        {3, 3.0, true},
        {QStringLiteral("a"), QStringLiteral("a"), true},
        {QStringLiteral("a"), QStringLiteral("A"), false},
        {QVariant(), QStringLiteral(" "), false},
        {QVariant(), 0.5, false},
        {1000.0, 1000.5, false},
    };
    for (const SameCase &c : cases) {
        EXPECT_EQ(db::sameColumnValue(c.a, c.b), c.same) << c.a.toString().toStdString() << " / "
                                                         << c.b.toString().toStdString();
        EXPECT_EQ(db::sameColumnValue(c.b, c.a), c.same);
    }
    // The first list is what was read, the second what is to be written. x is 1 against 1.0 and
    // counts as equal in spite of its other position; z was never read, and its empty new value
    // equals null. Only y remains.
    const auto changes = db::changedColumns({{"x", 1}, {"y", QStringLiteral("a")}},
                                            {{"y", QStringLiteral("b")}, {"x", 1.0}, {"z", QStringLiteral("")}});
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].column, QStringLiteral("y"));
    // A change keeps the value that was read, since the update needs it to see whether the row
    // still holds it.
    EXPECT_EQ(changes[0].read, QVariant(QStringLiteral("a")));
}

class recordUpdateDb : public ::testing::Test {
protected:
    // The body runs after the member initialisers, so the key is not overwritten by the 0 below,
    // and the database already exists.
    recordUpdateDb() { customer = test::addCustomer(t.db(), QStringLiteral("R1"), 0); }
    QString text(const char *column)
    {
        // The column name goes into the SQL as text because a name cannot be bound as a parameter;
        // callers pass literals only.
        return db::scalarText(t.db(),
                              QStringLiteral("select %1 from customer where cu_no = :n").arg(QLatin1String(column)),
                              {{"n", customer}});
    }
    // Runs the update inside a transaction and hands back whether anything was written. A
    // StaleRecord passes through to the test.
    bool update(const std::vector<db::ColumnChange> &changes)
    {
        bool written = false;
        db::withTransaction(t.db(), [&] {
            written = db::updateChangedColumns(t.db(), QStringLiteral("customer"), QStringLiteral("cu_no"), customer,
                                               changes);
        });
        return written;
    }
    test::TestDatabase t;
    int customer = 0;
};

TEST_F(recordUpdateDb, NullStoredColumnsReadAsEmptyAreNoConflictAndNoChangeWritesNothing)
{
    db::execWrite(t.db(), QStringLiteral("update customer set cu_memo = null, cu_safewon = null where cu_no = :n"),
                  {{"n", customer}});
    // The row holds nulls while the form read "" and 0.0. A literal comparison in SQL would find
    // no match and report a conflict with nobody.
    EXPECT_TRUE(update({{QStringLiteral("cu_memo"), QStringLiteral(""), QStringLiteral("메모")},
                        {QStringLiteral("cu_safewon"), 0.0, 500.0}}));
    EXPECT_EQ(text("cu_memo"), QStringLiteral("메모"));
    // With no changes the result is false, and not an error.
    EXPECT_FALSE(update({}));
}

TEST_F(recordUpdateDb, AStaleColumnStopsTheWholeUpdateAndAGoneRowSaysSo)
{
    // Plays the other computer: the phone number changes after the caller read it as empty.
    db::execWrite(t.db(), QStringLiteral("update customer set cu_tel1 = 'B' where cu_no = :n"), {{"n", customer}});
    try {
        // cu_memo still matches what was read and cu_tel1 does not. One mismatch is enough to
        // refuse both, so the memo must be empty afterwards and 'B' must stand.
        update({{QStringLiteral("cu_memo"), QVariant(), QStringLiteral("A의 메모")},
                {QStringLiteral("cu_tel1"), QStringLiteral(""), QStringLiteral("A")}});
        ADD_FAILURE() << "no StaleRecord";
    } catch (const db::StaleRecord &e) {
        EXPECT_FALSE(e.deleted());
        EXPECT_EQ(e.key().toInt(), customer);
    }
    EXPECT_EQ(text("cu_tel1"), QStringLiteral("B"));
    EXPECT_EQ(text("cu_memo"), QString());

    // With the row gone the same exception is thrown, but deleted() tells this case from a changed
    // column.
    db::execWrite(t.db(), QStringLiteral("delete from customer where cu_no = :n"), {{"n", customer}});
    try {
        update({{QStringLiteral("cu_memo"), QVariant(), QStringLiteral("x")}});
        ADD_FAILURE() << "no StaleRecord";
    } catch (const db::StaleRecord &e) {
        EXPECT_TRUE(e.deleted());
    }
}

} // namespace
