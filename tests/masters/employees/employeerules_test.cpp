// The employee rules on the database: the new record, the rename of the copies, the merge and
// the delete that keeps the deals.
#include "access/passwords.h"
#include "access/rights.h"
#include "masters/employees/employeeauthorize.h"
#include "masters/employees/employeemerge.h"
#include "masters/employees/employeerecord.h"
#include "platform/db/transaction.h"
#include "platform/errors.h"
#include "masters/employees/employeefixture.h"

#include <QUuid>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace kovantu;
using namespace kovantu::test;

namespace {

// Adds nothing to the bench but a suite name. Googletest builds a new object for each test, so
// every test starts with its own database and data module.
class EmployeeRules : public EmployeeBench {};

TEST_F(EmployeeRules, ANewRecordIsAnApprovedInServiceRecordWithTheInitialPasswordHashedAndTextsCut)
{
    const QString sixteen = QString(16, QChar(0xAC00)); // 가 × 16: 32 bytes
    int no = 0;
    // The insert runs inside a transaction as its callers would run it; the key comes out through
    // the captured variable.
    db::withTransaction(db(), [&] {
        no = app::insertEmployee(db(), {QStringLiteral("000001"), sixteen, QStringLiteral("02-1"),
                                        QStringLiteral("010-1"), QStringLiteral("a@b.kr")},
                                 QStringLiteral("4321"));
    });
    ASSERT_GT(no, 0);
    // The table was empty, so the highest key must be the one returned.
    EXPECT_EQ(count("select max(da_no) from damdang"), no) << "the key of this very row";
    // Sixteen syllables are cut to fifteen, which is 30 bytes at two bytes each: the cut falls
    // between characters and leaves no half syllable.
    EXPECT_EQ(stored("da_name", no), QString(15, QChar(0xAC00)));
    EXPECT_EQ(stored("da_belong", no), QStringLiteral("P"));
    EXPECT_EQ(stored("da_permission", no), QStringLiteral("Y"));
    EXPECT_EQ(stored("da_inout", no), QStringLiteral("I"));
    EXPECT_TRUE(stored("da_type", no).isEmpty());
    const QString hash = stored("da_bimil", no);
    EXPECT_TRUE(hash.startsWith(QStringLiteral("pbkdf2-sha256$"))) << hash.toStdString();
    EXPECT_TRUE(app::verifyPassword(QStringLiteral("4321"), hash));

    // The unique index refuses a second row of one code, and is told apart from other errors.
    try {
        // Same code, different name: the code alone decides. FAIL() leaves the test at once if the
        // row is stored after all.
        app::insertEmployee(db(), {QStringLiteral("000001"), QStringLiteral("둘"), {}, {}, {}}, QStringLiteral("4321"));
        FAIL() << "a second 000001 was stored";
    } catch (const db::DbError &e) {
        EXPECT_TRUE(app::isDuplicateEmployeeCode(e)) << e.text().toStdString();
    }
    try {
        // A null code is refused by the database as well, but for another reason. It must not be
        // reported as a duplicate, or the user would be told about a code that does not exist.
        db::execWrite(db(), QStringLiteral("update damdang set da_code = null where da_no = :n"), {{"n", no}});
        FAIL();
    } catch (const db::DbError &e) {
        EXPECT_FALSE(app::isDuplicateEmployeeCode(e)) << e.text().toStdString();
    }
}

// Belong H marks a login account, P does not. Both get the same two changes, and only the code of
// the H account must stay as it was.
TEST_F(EmployeeRules, TheCodeOfALoginAccountIsNeverWrittenWhateverTheWindowSends)
{
    const int h = addEmployee(db(), QStringLiteral("kim"), QStringLiteral("김"), "H", "U");
    const int p = addEmployee(db(), QStringLiteral("000002"), QStringLiteral("박"));
    for (int no : {h, p}) {
        const QString code = stored("da_code", no);
        db::withTransaction(db(), [&] {
            // Each change names the column, the value it had and the new value. The old telephone
            // is the one addEmployee() stores.
            app::updateEmployeeChanges(db(), no,
                                       {{QStringLiteral("da_code"), code, QStringLiteral("NEW%1").arg(no)},
                                        {QStringLiteral("da_tel"), QStringLiteral("02-000-0000"), QStringLiteral("9")}});
        });
        EXPECT_EQ(stored("da_code", no), no == h ? code : QStringLiteral("NEW%1").arg(no));
        // The telephone changes for both: the code is left out of the update for a login account,
        // but the rest of the save goes through.
        EXPECT_EQ(stored("da_tel", no), QStringLiteral("9"));
    }
}

TEST_F(EmployeeRules, TheRenameRewritesTheDealCopiesOnlyAndOnlyOfThatEmployee)
{
    const int e = addEmployee(db(), QStringLiteral("000007"), QStringLiteral("옛이름"));
    const int other = addEmployee(db(), QStringLiteral("000008"), QStringLiteral("남"));
    // The estimate and the trash header are there to be left alone; they must still show the old
    // code and name afterwards.
    addHistory(db(), e, QStringLiteral("000007"), QStringLiteral("옛이름"),
               {.headers = 2, .lines = 3, .money = 1, .estimates = 1, .trashHeaders = 1});
    addHistory(db(), other, QStringLiteral("000008"), QStringLiteral("남"), {.headers = 1});
    int rows = 0;
    db::withTransaction(db(), [&] {
        // The name is one syllable too long, so the copies must receive the same cut to 15 that a
        // record's own name gets.
        rows = app::rewriteEmployeeCopies(db(), e, QStringLiteral("000077"), QString(16, QChar(0xB098)));
    });
    // The returned number counts the rewritten rows: 2 headers + 3 lines + 1 money row. The
    // estimate and the trash row would make it 8.
    EXPECT_EQ(rows, 6);
    const QString cutName(15, QChar(0xB098));
    EXPECT_EQ(rowsNaming(db(), kDealReferences[0], e, QStringLiteral("000077"), cutName), 2);
    EXPECT_EQ(rowsNaming(db(), kDealReferences[1], e, QStringLiteral("000077"), cutName), 3);
    EXPECT_EQ(rowsNaming(db(), kDealReferences[2], e, QStringLiteral("000077"), cutName), 1);
    EXPECT_EQ(rowsNaming(db(), kQuoteReferences[0], e, QStringLiteral("000007"), QStringLiteral("옛이름")), 1);
    EXPECT_EQ(rowsNaming(db(), kTrashReferences[0], e, QStringLiteral("000007"), QStringLiteral("옛이름")), 1);
    // The other employee's header lies in the same table, so an update without the key in its
    // condition would show here.
    EXPECT_EQ(rowsNaming(db(), kDealReferences[0], other, QStringLiteral("000008"), QStringLiteral("남")), 1);
}

TEST_F(EmployeeRules, AMergeMovesEverythingToTheRemainingEmployeeAsStoredAndDeletesTheOther)
{
    const int d = addEmployee(db(), QStringLiteral("D01"), QStringLiteral("중복 김"));
    const int r = addEmployee(db(), QStringLiteral("R01"), QStringLiteral("김철수"));
    // The history is saved under a code and name that differ from the record's own D01. This shows
    // that the merge finds rows by key, and that the trash keeps the recorded text and not the
    // current one.
    addHistory(db(), d, QStringLiteral("옛D"), QStringLiteral("옛 김"),
               {.headers = 2, .lines = 2, .money = 1, .estimates = 1, .orders = 1, .trashHeaders = 1, .customers = 2});
    // The remaining employee has a header and a customer of his own, which must be counted
    // together with those that arrive.
    addHistory(db(), r, QStringLiteral("R01"), QStringLiteral("김철수"), {.headers = 1, .customers = 1});

    db::withTransaction(db(), [&] { app::MergeEmployee(db(), d, r); });

    EXPECT_EQ(count("select count(*) from damdang where da_no = :d", {{"d", d}}), 0);
    const struct {
        const EmployeeReference &ref;
        int moved;
    } expected[] = {{kDealReferences[0], 2 + 1}, {kDealReferences[1], 2}, {kDealReferences[2], 1},
                    {kQuoteReferences[0], 1},    {kQuoteReferences[1], 1}};
    for (const auto &x : expected) {
        SCOPED_TRACE(x.ref.table);
        EXPECT_EQ(rowsWithKey(db(), x.ref, d), 0);
        // Moved rows carry the code and name from the remaining employee's record, not the old
        // copies.
        EXPECT_EQ(rowsNaming(db(), x.ref, r, QStringLiteral("R01"), QStringLiteral("김철수")), x.moved);
    }
    // The trash loses the key and keeps what it recorded.
    EXPECT_EQ(rowsNaming(db(), kTrashReferences[0], 0, QStringLiteral("옛D"), QStringLiteral("옛 김")), 1);
    EXPECT_EQ(count("select count(*) from customer where cu_da_no = :r", {{"r", r}}), 2 + 1);
    EXPECT_EQ(count("select count(*) from customer where cu_da_no = :d", {{"d", d}}), 0);
}

// Either side gone (another computer deleted it after the pick) or one employee on both sides:
// refused with the reason, nothing moved and nothing deleted.
TEST_F(EmployeeRules, AMergeOfOneEmployeeIntoHimselfOrWithAGoneOneChangesNothing)
{
    const int d = addEmployee(db(), QStringLiteral("D01"), QStringLiteral("김"));
    const int r = addEmployee(db(), QStringLiteral("R01"), QStringLiteral("이"));
    addHistory(db(), d, QStringLiteral("D01"), QStringLiteral("김"), {.headers = 1, .customers = 1});
    addHistory(db(), r, QStringLiteral("R01"), QStringLiteral("이"), {.headers = 1});
    // One snapshot serves all cases, because each of them must leave the database exactly as it
    // found it.
    const QString before = employeeSnapshot(db());
    const struct {
        int from, into;
        QString says;
    } cases[] = {
        {d, d, app::kEmployeeMergeSame},
        {d, 999999, app::kEmployeeMergeRemainGone},
        {999999, r, app::kEmployeeMergeDeleteGone},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.says.toStdString());
        try {
            db::withTransaction(db(), [&] { app::MergeEmployee(db(), c.from, c.into); });
            // ADD_FAILURE() only records the failure and lets the loop go on to the next case;
            // FAIL() would end the test.
            ADD_FAILURE() << "merged";
        } catch (const UserError &e) {
            EXPECT_EQ(e.message(), c.says);
        }
        // The exception leaves withTransaction(), which must roll back and close the transaction
        // before it passes the error on; the next case then starts clean.
        EXPECT_EQ(employeeSnapshot(db()), before);
        EXPECT_FALSE(db().inTransaction());
    }
}

TEST_F(EmployeeRules, TheDeleteThatKeepsTheDealsLeavesKeyZeroAndEveryCopy)
{
    const int e = addEmployee(db(), QStringLiteral("E01"), QStringLiteral("이"));
    const int other = addEmployee(db(), QStringLiteral("E02"), QStringLiteral("남"));
    // Each kind of row is present once, so every table below must show exactly one row with key 0
    // and the old code and name.
    addHistory(db(), e, QStringLiteral("E01"), QStringLiteral("이"),
               {.headers = 1, .lines = 1, .money = 1, .estimates = 1, .orders = 1, .trashHeaders = 1,
                .trashLines = 1, .customers = 1});
    addHistory(db(), other, QStringLiteral("E02"), QStringLiteral("남"), {.headers = 1, .customers = 1});
    db::withTransaction(db(), [&] { app::DeleteEmployeeKeepingDeals(db(), e); });

    EXPECT_EQ(count("select count(*) from damdang where da_no = :e", {{"e", e}}), 0);
    // Asking for key 0 together with the old copies checks two things at once: the link is gone,
    // and the deal still tells who made it.
    for (const EmployeeReference &ref : kDealReferences)
        EXPECT_EQ(rowsNaming(db(), ref, 0, QStringLiteral("E01"), QStringLiteral("이")), 1) << ref.table;
    for (const EmployeeReference &ref : kQuoteReferences)
        EXPECT_EQ(rowsNaming(db(), ref, 0, QStringLiteral("E01"), QStringLiteral("이")), 1) << ref.table;
    EXPECT_EQ(rowsNaming(db(), kTrashReferences[0], 0, QStringLiteral("E01"), QStringLiteral("이")), 1);
    EXPECT_EQ(rowsNaming(db(), kTrashReferences[1], 0, QStringLiteral("E01"), QStringLiteral("이")), 1);
    // addHistory() also makes an HC customer that it never assigns to the employee. The HK prefix
    // limits the count to the customer that really was his.
    EXPECT_EQ(count("select count(*) from customer where cu_da_no = 0 and cu_code starting 'HK'"), 1);
    // The second employee's customer and header must be untouched, which a statement without the
    // key in its condition would break.
    EXPECT_EQ(count("select count(*) from customer where cu_da_no = :o", {{"o", other}}), 1);
    EXPECT_EQ(rowsWithKey(db(), kDealReferences[0], other), 1);
}

// Two computers each take a different one of two top administrators out at the same moment.
// Each transaction counts two, so a count alone would let both through and leave nobody who can
// administer; the later one must wait for the first, be repeated and be refused.
TEST_F(EmployeeRules, TwoComputersCannotTakeOutTheLastTwoTopAdministratorsTogether)
{
    // One way of taking an administrator out of office, with the message expected when it is
    // refused. Every action gets the keeper, but only the merge uses it, as the employee who
    // remains.
    struct Action {
        const char *name;
        std::function<void(db::Database &, int who, int keeper)> run;
        QString refusal;
    };
    const Action retire{"retire", [](db::Database &d, int who, int) { app::setEmployeeInout(d, who, "I", "O"); },
                        app::kLastAdminNoRetire};
    const Action remove{"delete", [](db::Database &d, int who, int) { app::deleteEmployee(d, who); },
                        app::kLastAdminNoDelete};
    const Action mergeAway{"merge away",
                           [](db::Database &d, int who, int keeper) { app::MergeEmployee(d, who, keeper); },
                           app::kLastAdminNoDelete};
    const Action removeKeepingDeals{
        "delete keeping the deals", [](db::Database &d, int who, int) { app::DeleteEmployeeKeepingDeals(d, who); },
        app::kLastAdminNoDelete};
    const Action demote{"make a user",
                        [](db::Database &d, int who, int) { app::saveEmployeeRights(d, who, app::kRoleUser, {}); },
                        app::kLastAdminNoDemote};
    // Each of the five actions stands at least once on either side, so all of them must both hold
    // the others up and wait for them.
    const struct {
        const Action &first, &second;
    } cases[] = {{retire, retire},    {remove, demote},          {demote, mergeAway},
                 {mergeAway, remove}, {removeKeepingDeals, retire}, {retire, removeKeepingDeals}};
    int round = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.first.name) + " / " + c.second.name);
        ++round;
        // Two approved administrators in service who can sign in, and nobody else of the kind.
        db::execWrite(db(), "update damdang set da_type = 'U' where da_type = 'A'");
        const int first = addEmployee(db(), QStringLiteral("A%1").arg(round), QStringLiteral("관리자 하나"), "H", "A");
        const int second = addEmployee(db(), QStringLiteral("B%1").arg(round), QStringLiteral("관리자 둘"), "H", "A");
        const int keeper = addEmployee(db(), QStringLiteral("K%1").arg(round), QStringLiteral("남을 사원"));
        // The second administrator owns one deal header, so a delete or merge that was refused
        // halfway would show as a lost or moved row.
        addHistory(db(), second, QStringLiteral("B%1").arg(round), QStringLiteral("관리자 둘"), {.headers = 1});

        // The flags are read while the other thread runs and so are atomic. The two texts are
        // plain and may only be read after join().
        std::atomic<bool> entered{false}, done{false};
        QString refused;
        std::string failure;
        {
            // The first action has run but is not committed, which is the moment where the second
            // computer could still count two administrators.
            db::Transaction mine(db());
            c.first.run(db(), first, keeper);
            std::thread other([&] {
                try {
                    // A Qt database connection may only be used in the thread that created it, so
                    // the second computer opens its own here, under a unique name.
                    db::Database d(QStringLiteral("second-computer-") + QUuid::createUuid().toString());
                    d.open(t.settings());
                    db::withTransaction(d, [&] {
                        entered = true;
                        c.second.run(d, second, keeper);
                    });
                } catch (const UserError &e) {
                    refused = e.message();
                } catch (const std::exception &e) {
                    // Nothing may leave the thread function: an uncaught exception there would end
                    // the whole test program. The text is kept and checked after the join.
                    failure = e.what();
                }
                done = true;
            });
            // Waits up to 1000 × 10 ms, ten seconds, for the second transaction to begin, and goes
            // on at once when it has.
            for (int i = 0; i < 1000 && !entered; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            // Gives the second action time to finish if nothing holds it back; without the pause,
            // done could be false merely because the thread had just started.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            // EXPECT and not ASSERT: returning from here would destroy a thread that is still
            // joinable, and that terminates the program.
            EXPECT_FALSE(done) << "the second computer went on without waiting for the first";
            // The commit has to come before the join. The other thread waits for this transaction,
            // so joining first would leave both waiting for each other.
            mine.commit();
            other.join();
        }
        EXPECT_EQ(failure, std::string());
        // The message must be that of the second action, whichever action went first.
        EXPECT_EQ(refused, c.second.refusal);
        // Exactly one is left who meets all four conditions. Zero would mean both actions went
        // through, two that the first one had no effect.
        EXPECT_EQ(count("select count(*) from damdang where da_type = 'A' and da_belong = 'H' and da_inout = 'I' "
                        "and da_permission = 'Y'"),
                  1);
        // Type and in-service state read together: A and I, so the one who remains is the second
        // administrator, unchanged.
        EXPECT_EQ(stored("da_type", second) + stored("da_inout", second), QStringLiteral("AI"));
        EXPECT_EQ(rowsWithKey(db(), kDealReferences[0], second), 1) << "the refused write left nothing behind";
    }
}

} // namespace
