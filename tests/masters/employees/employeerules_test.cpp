// The employee rules on the database: the new record, the rename of the copies, the merge and
// the delete that keeps the deals.
#include "access/passwords.h"
#include "masters/employees/employeemerge.h"
#include "masters/employees/employeerecord.h"
#include "platform/db/transaction.h"
#include "masters/employees/employeefixture.h"

#include <gtest/gtest.h>

using namespace kovantu;
using namespace kovantu::test;

namespace {

class EmployeeRules : public EmployeeBench {};

TEST_F(EmployeeRules, ANewRecordIsAnApprovedInServiceRecordWithTheInitialPasswordHashedAndTextsCut)
{
    const QString sixteen = QString(16, QChar(0xAC00)); // 가 × 16: 32 bytes
    int no = 0;
    db::withTransaction(db(), [&] {
        no = app::insertEmployee(db(), {QStringLiteral("000001"), sixteen, QStringLiteral("02-1"),
                                        QStringLiteral("010-1"), QStringLiteral("a@b.kr")},
                                 QStringLiteral("4321"));
    });
    ASSERT_GT(no, 0);
    EXPECT_EQ(count("select max(da_no) from damdang"), no) << "the key of this very row";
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
        app::insertEmployee(db(), {QStringLiteral("000001"), QStringLiteral("둘"), {}, {}, {}}, QStringLiteral("4321"));
        FAIL() << "a second 000001 was stored";
    } catch (const db::DbError &e) {
        EXPECT_TRUE(app::isDuplicateEmployeeCode(e)) << e.text().toStdString();
    }
    try {
        db::execWrite(db(), QStringLiteral("update damdang set da_code = null where da_no = :n"), {{"n", no}});
        FAIL();
    } catch (const db::DbError &e) {
        EXPECT_FALSE(app::isDuplicateEmployeeCode(e)) << e.text().toStdString();
    }
}

TEST_F(EmployeeRules, TheCodeOfALoginAccountIsNeverWrittenWhateverTheWindowSends)
{
    const int h = addEmployee(db(), QStringLiteral("kim"), QStringLiteral("김"), "H", "U");
    const int p = addEmployee(db(), QStringLiteral("000002"), QStringLiteral("박"));
    for (int no : {h, p}) {
        const QString code = stored("da_code", no);
        db::withTransaction(db(), [&] {
            app::updateEmployeeChanges(db(), no,
                                       {{QStringLiteral("da_code"), code, QStringLiteral("NEW%1").arg(no)},
                                        {QStringLiteral("da_tel"), QStringLiteral("02-000-0000"), QStringLiteral("9")}});
        });
        EXPECT_EQ(stored("da_code", no), no == h ? code : QStringLiteral("NEW%1").arg(no));
        EXPECT_EQ(stored("da_tel", no), QStringLiteral("9"));
    }
}

TEST_F(EmployeeRules, TheRenameRewritesTheDealCopiesOnlyAndOnlyOfThatEmployee)
{
    const int e = addEmployee(db(), QStringLiteral("000007"), QStringLiteral("옛이름"));
    const int other = addEmployee(db(), QStringLiteral("000008"), QStringLiteral("남"));
    addHistory(db(), e, QStringLiteral("000007"), QStringLiteral("옛이름"),
               {.headers = 2, .lines = 3, .money = 1, .estimates = 1, .trashHeaders = 1});
    addHistory(db(), other, QStringLiteral("000008"), QStringLiteral("남"), {.headers = 1});
    int rows = 0;
    db::withTransaction(db(), [&] {
        rows = app::rewriteEmployeeCopies(db(), e, QStringLiteral("000077"), QString(16, QChar(0xB098)));
    });
    EXPECT_EQ(rows, 6);
    const QString cutName(15, QChar(0xB098));
    EXPECT_EQ(rowsNaming(db(), kDealReferences[0], e, QStringLiteral("000077"), cutName), 2);
    EXPECT_EQ(rowsNaming(db(), kDealReferences[1], e, QStringLiteral("000077"), cutName), 3);
    EXPECT_EQ(rowsNaming(db(), kDealReferences[2], e, QStringLiteral("000077"), cutName), 1);
    EXPECT_EQ(rowsNaming(db(), kQuoteReferences[0], e, QStringLiteral("000007"), QStringLiteral("옛이름")), 1);
    EXPECT_EQ(rowsNaming(db(), kTrashReferences[0], e, QStringLiteral("000007"), QStringLiteral("옛이름")), 1);
    EXPECT_EQ(rowsNaming(db(), kDealReferences[0], other, QStringLiteral("000008"), QStringLiteral("남")), 1);
}

TEST_F(EmployeeRules, AMergeMovesEverythingToTheRemainingEmployeeAsStoredAndDeletesTheOther)
{
    const int d = addEmployee(db(), QStringLiteral("D01"), QStringLiteral("중복 김"));
    const int r = addEmployee(db(), QStringLiteral("R01"), QStringLiteral("김철수"));
    addHistory(db(), d, QStringLiteral("옛D"), QStringLiteral("옛 김"),
               {.headers = 2, .lines = 2, .money = 1, .estimates = 1, .orders = 1, .trashHeaders = 1, .customers = 2});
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
        EXPECT_EQ(rowsNaming(db(), x.ref, r, QStringLiteral("R01"), QStringLiteral("김철수")), x.moved);
    }
    // The trash loses the key and keeps what it recorded.
    EXPECT_EQ(rowsNaming(db(), kTrashReferences[0], 0, QStringLiteral("옛D"), QStringLiteral("옛 김")), 1);
    EXPECT_EQ(count("select count(*) from customer where cu_da_no = :r", {{"r", r}}), 2 + 1);
    EXPECT_EQ(count("select count(*) from customer where cu_da_no = :d", {{"d", d}}), 0);
}

TEST_F(EmployeeRules, AMergeOfOneEmployeeIntoHimselfOrIntoAGoneOneChangesNothing)
{
    const int d = addEmployee(db(), QStringLiteral("D01"), QStringLiteral("김"));
    addHistory(db(), d, QStringLiteral("D01"), QStringLiteral("김"), {.headers = 1, .customers = 1});
    const QString before = employeeSnapshot(db());
    for (int into : {d, 999999}) {
        SCOPED_TRACE(into);
        EXPECT_THROW(db::withTransaction(db(), [&] { app::MergeEmployee(db(), d, into); }), db::DbError);
        EXPECT_EQ(employeeSnapshot(db()), before);
        EXPECT_FALSE(db().inTransaction());
    }
}

TEST_F(EmployeeRules, TheDeleteThatKeepsTheDealsLeavesKeyZeroAndEveryCopy)
{
    const int e = addEmployee(db(), QStringLiteral("E01"), QStringLiteral("이"));
    const int other = addEmployee(db(), QStringLiteral("E02"), QStringLiteral("남"));
    addHistory(db(), e, QStringLiteral("E01"), QStringLiteral("이"),
               {.headers = 1, .lines = 1, .money = 1, .estimates = 1, .orders = 1, .trashHeaders = 1,
                .trashLines = 1, .customers = 1});
    addHistory(db(), other, QStringLiteral("E02"), QStringLiteral("남"), {.headers = 1, .customers = 1});
    db::withTransaction(db(), [&] { app::DeleteEmployeeKeepingDeals(db(), e); });

    EXPECT_EQ(count("select count(*) from damdang where da_no = :e", {{"e", e}}), 0);
    for (const EmployeeReference &ref : kDealReferences)
        EXPECT_EQ(rowsNaming(db(), ref, 0, QStringLiteral("E01"), QStringLiteral("이")), 1) << ref.table;
    for (const EmployeeReference &ref : kQuoteReferences)
        EXPECT_EQ(rowsNaming(db(), ref, 0, QStringLiteral("E01"), QStringLiteral("이")), 1) << ref.table;
    EXPECT_EQ(rowsNaming(db(), kTrashReferences[0], 0, QStringLiteral("E01"), QStringLiteral("이")), 1);
    EXPECT_EQ(rowsNaming(db(), kTrashReferences[1], 0, QStringLiteral("E01"), QStringLiteral("이")), 1);
    EXPECT_EQ(count("select count(*) from customer where cu_da_no = 0 and cu_code starting 'HK'"), 1);
    EXPECT_EQ(count("select count(*) from customer where cu_da_no = :o", {{"o", other}}), 1);
    EXPECT_EQ(rowsWithKey(db(), kDealReferences[0], other), 1);
}

} // namespace
