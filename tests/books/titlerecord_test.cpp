/*
 * Runs the functions that check, insert, change and delete rows of acount against a real database.
 * The fixture gives each test its own TestDatabase and a connection opened from it. Tests set up
 * rows with plain SQL, call the app functions that write inside withTransaction, and read the
 * stored values back with SQL, so a fault in those functions cannot hide itself. Where a second
 * computer matters, a further connection or a trigger plays its part.
 */
#include "books/titlerecord.h"

#include "platform/db/query.h"
#include "platform/db/recordupdate.h"
#include "platform/db/transaction.h"
#include "support/scenario.h"
#include "support/testdb.h"

#include <gtest/gtest.h>

using namespace kovantu;

namespace {

class TitleRecord : public ::testing::Test {
protected:
    TitleRecord() : db(t.openAnother()) {}

    // Inserts by SQL and not through app::insertAccountTitle, so that a test can set up rows of
    // its own choosing, such as two with the same code. Returns the new ac_no.
    int addTitle(const QString &code, const QString &name, double won = 0)
    {
        return db::insertReturningKey(*db, QStringLiteral("insert into acount (ac_code, ac_gwamok, ac_won) "
                                                          "values (:c, :n, :w)"),
                                      QStringLiteral("ac_no"), {{"c", code}, {"n", name}, {"w", won}});
    }
    // Makes a title count as used by pointing the su_gmcode of a new cash row at it. Returns the
    // su_no, so that a test can delete that row and free the title again.
    int useTitle(int title)
    {
        const int row = test::addCashRow(*db, 0, QStringLiteral("E"), 0, 0, 1000);
        db::execWrite(*db, QStringLiteral("update sugum set su_gmcode = :t where su_no = :s"), {{"t", title}, {"s", row}});
        return row;
    }
    int titles() { return db::scalarInt(*db, QStringLiteral("select count(*) from acount")); }
    QString stored(const char *column, int no)
    {
        // A column name cannot be a bound parameter, so it goes into the statement text; the
        // callers pass literals.
        return db::scalarText(*db, QStringLiteral("select %1 from acount where ac_no = :n").arg(QLatin1String(column)),
                              {{"n", no}});
    }

    // Must stay above db: members are built in this order and destroyed in reverse, so the
    // constructor can open db from t, and db is gone before t.
    test::TestDatabase t;
    std::unique_ptr<db::Database> db;
};

TEST_F(TitleRecord, BuiltInTitlesAreKeysOneToFourAndTheirCodes)
{
    for (int no : {-1, 0, 5, 100})
        EXPECT_FALSE(app::isBuiltInAccountTitle(no)) << no;
    for (int no = 1; no <= 4; ++no)
        EXPECT_TRUE(app::isBuiltInAccountTitle(no)) << no;
    for (const char *c : {"0001", "0004"})
        EXPECT_TRUE(app::isBuiltInAccountTitleCode(QLatin1String(c))) << c;
    // Codes are compared as whole text. "1" and "000001" equal 1 as numbers and " 0001" differs by
    // one blank, yet none of them is a built-in code.
    for (const char *c : {"0005", "1", "000001", " 0001"})
        EXPECT_FALSE(app::isBuiltInAccountTitleCode(QLatin1String(c))) << c;
    // The database every customer gets holds them.
    EXPECT_EQ(db::scalarText(*db, QStringLiteral("select list(ac_code, ',') from (select ac_code from acount "
                                                 "where ac_no between 1 and 4 order by ac_no)")),
              QStringLiteral("0001,0002,0003,0004"));
}

TEST_F(TitleRecord, TheDuplicateCheckComparesTheCodeAsStored)
{
    const QString tenHangul = QStringLiteral("가").repeated(10); // 20 bytes
    addTitle(tenHangul, QStringLiteral("긴 코드"));
    // Eleven characters match the ten stored ones, so the check cuts its argument to the stored
    // length first. Without that, a long code would pass as free and become a duplicate once
    // stored. Nine characters remain a different code.
    EXPECT_TRUE(app::isAccountTitleCodeTaken(*db, tenHangul + QStringLiteral("나")));
    EXPECT_TRUE(app::isAccountTitleCodeTaken(*db, QStringLiteral("0002")));
    EXPECT_FALSE(app::isAccountTitleCodeTaken(*db, QStringLiteral("가").repeated(9)));
    const int twice = addTitle(QStringLiteral("X1"), QStringLiteral("하나"));
    const int again = addTitle(QStringLiteral("X1"), QStringLiteral("둘"));
    // Comparing vectors fixes the order too: the title inserted first comes first.
    EXPECT_EQ(app::accountTitlesWithCode(*db, QStringLiteral("X1")), (std::vector<int>{twice, again}));
    EXPECT_TRUE(app::accountTitlesWithCode(*db, QStringLiteral("x1")).empty()); // exact, as the import wants
}

TEST_F(TitleRecord, InsertCutsTheTextsAndReturnsItsOwnKey)
{
    // Another computer's title inserted right after ours holds the larger key.
    db::execDirect(*db, QStringLiteral("CREATE TRIGGER T_TEST_OTHER FOR acount AFTER INSERT AS BEGIN "
                                       "IF (NEW.ac_code = 'MINE') THEN "
                                       "INSERT INTO acount (ac_code, ac_gwamok) VALUES ('OTHER', '남의 항목'); END"));
    int mine = 0;
    db::withTransaction(*db, [&] {
        // Eleven characters go in for the name and the first ten are expected back.
        mine = app::insertAccountTitle(*db, QStringLiteral("MINE"), QStringLiteral("임").repeated(11), 35000);
    });
    EXPECT_EQ(stored("ac_code", mine), QStringLiteral("MINE"));
    EXPECT_EQ(stored("ac_gwamok", mine), QStringLiteral("임").repeated(10));
    EXPECT_EQ(db::scalarInt(*db, QStringLiteral("select ac_won from acount where ac_no = :n"), {{"n", mine}}), 35000);
    // The trigger's row has the largest ac_no, so a key fetched with max(ac_no) after the insert
    // would fail here.
    EXPECT_LT(mine, db::scalarInt(*db, QStringLiteral("select max(ac_no) from acount")));
}

TEST_F(TitleRecord, UpdatesOnlyWhatChangedAndOnlyWhereItStillHoldsWhatWasRead)
{
    const int title = addTitle(QStringLiteral("100001"), QStringLiteral("임대료"), 500000);
    auto other = t.openAnother();
    // The other computer raised the amount; this one renames: both survive.
    db::execWrite(*other, QStringLiteral("update acount set ac_won = 600000 where ac_no = :n"), {{"n", title}});
    db::withTransaction(*db, [&] {
        // A change is the column, the value that was read and the new value. ac_won is not listed,
        // so the other computer's 600000 stays. The change of ac_no to 99 is dropped, and no row
        // 99 appears.
        EXPECT_TRUE(app::updateAccountTitle(*db, title,
                                            {{QStringLiteral("ac_gwamok"), QStringLiteral("임대료"),
                                              QStringLiteral("사무실 임대료")},
                                             {QStringLiteral("ac_no"), title, 99}}));
    });
    EXPECT_EQ(stored("ac_gwamok", title), QStringLiteral("사무실 임대료"));
    EXPECT_EQ(stored("ac_won", title).toDouble(), 600000);
    EXPECT_EQ(db::scalarInt(*db, QStringLiteral("select count(*) from acount where ac_no = 99")), 0);

    // Both renamed: this save is refused whole, the other's name stays.
    db::execWrite(*other, QStringLiteral("update acount set ac_gwamok = '창고 임대료' where ac_no = :n"), {{"n", title}});
    // The row no longer holds the name given as read, so the update throws and withTransaction
    // stores nothing. The amount's old value does still match, but one stale column refuses the
    // other columns as well.
    EXPECT_THROW(db::withTransaction(*db,
                                     [&] {
                                         app::updateAccountTitle(
                                             *db, title,
                                             {{QStringLiteral("ac_gwamok"), QStringLiteral("사무실 임대료"),
                                               QStringLiteral("내 이름")},
                                              {QStringLiteral("ac_won"), 600000, 1.0}});
                                     }),
                 db::StaleRecord);
    EXPECT_EQ(stored("ac_gwamok", title), QStringLiteral("창고 임대료"));
    EXPECT_EQ(stored("ac_won", title).toDouble(), 600000);

    // The import's rewrite: name and amount, never the code.
    db::withTransaction(*db, [&] { app::rewriteAccountTitle(*db, title, QStringLiteral("가").repeated(12), 7); });
    EXPECT_EQ(stored("ac_code", title), QStringLiteral("100001"));
    EXPECT_EQ(stored("ac_gwamok", title), QStringLiteral("가").repeated(10));
    EXPECT_EQ(stored("ac_won", title).toDouble(), 7);
}

TEST_F(TitleRecord, ATitleInUseOrBuiltInIsNeverDeleted)
{
    const int title = addTitle(QStringLiteral("100001"), QStringLiteral("유류대"));
    const int unused = addTitle(QStringLiteral("100002"), QStringLiteral("통신비"));
    const int row = useTitle(title);
    EXPECT_TRUE(app::isAccountTitleInUse(*db, title));
    EXPECT_FALSE(app::isAccountTitleInUse(*db, unused));
    const int before = titles();
    // One title is refused because a cash row names it, the other because key 2 is built in.
    for (int no : {title, 2}) {
        // Starts as the opposite of the expected result, so a call that never sets it cannot pass.
        bool deleted = true;
        db::withTransaction(*db, [&] { deleted = app::deleteAccountTitle(*db, no); });
        EXPECT_FALSE(deleted) << no;
    }
    EXPECT_EQ(titles(), before);

    // This was the only cash row naming the title, so the same delete now goes through.
    db::execWrite(*db, QStringLiteral("delete from sugum where su_no = :s"), {{"s", row}});
    bool deleted = false;
    db::withTransaction(*db, [&] { deleted = app::deleteAccountTitle(*db, title); });
    EXPECT_TRUE(deleted);
    EXPECT_EQ(titles(), before - 1);
    // Gone already (another computer deleted it): nothing to refuse.
    db::withTransaction(*db, [&] { deleted = app::deleteAccountTitle(*db, title); });
    EXPECT_TRUE(deleted);
}

} // namespace
