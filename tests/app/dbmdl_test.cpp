/*
 * Checks that the data module's in-memory copies of settings, employee and lookup rows match the
 * database. Each test opens the module's connection on the fixture's database, changes tables with
 * db::exec, calls a loading method and reads the copy. The copies do not follow the tables by
 * themselves, so the loading call has to come after the change.
 */
#include "app/dbmdl.h"
#include "platform/db/query.h"
#include "support/testdb.h"

#include <gtest/gtest.h>

using namespace kovantu;
using namespace kovantu::test;

namespace {

class DataModule : public ::testing::Test {
protected:
    void SetUp() override { dm.FDConnection1.open(t.settings()); }
    // Declared before dm so that it is destroyed after it: the module's connection goes away while
    // the database object still exists.
    TestDatabase t;
    app::Tdbmdl_f dm;
};

TEST_F(DataModule, InfoSettingCopiesTheSettingsRowAndSeesLaterSaves)
{
    dm.InfoSetting();
    EXPECT_EQ(dm.setting(QStringLiteral("ki_total_handle")), QStringLiteral("반올림"));
    // Column names are looked up without regard to case.
    EXPECT_EQ(dm.setting(QStringLiteral("KI_TOTAL_HANDLE")), QStringLiteral("반올림"));
    EXPECT_EQ(dm.InfoData1.integer(QStringLiteral("ku_line")), 5);

    db::exec(dm.FDConnection1, QStringLiteral("update myinfo set my_name = :n, ki_total_handle = '버림'"),
             {{"n", QStringLiteral("코반투상사")}});
    EXPECT_EQ(dm.setting(QStringLiteral("my_name")), QString()) << "the copy changes only on reload";
    dm.InfoSetting();
    EXPECT_EQ(dm.setting(QStringLiteral("my_name")), QStringLiteral("코반투상사"));
    EXPECT_EQ(dm.setting(QStringLiteral("ki_total_handle")), QStringLiteral("버림"));
}

TEST_F(DataModule, StampsAreCopiedByteForByteAndAnEmptyStampStaysEmpty)
{
    QByteArray jpeg("\xFF\xD8\xFF\xE0", 4);
    // The long run of zero bytes would cut the value short if it were handled as a C string
    // anywhere on the way. The full value is 4 + 3000 + 2 = 3006 bytes.
    jpeg.append(QByteArray(3000, '\x00'));
    jpeg.append("\xFF\xD9");
    db::exec(dm.FDConnection1, QStringLiteral("update myinfo set do_tax_stamp = :s"), {{"s", jpeg}});
    dm.InfoSetting();
    EXPECT_EQ(dm.InfoData1.binary(QStringLiteral("do_tax_stamp")), jpeg);
    EXPECT_TRUE(dm.InfoData1.isEmpty(QStringLiteral("do_myung_stamp")));
}

TEST_F(DataModule, NoSettingsRowLeavesEveryValueEmpty)
{
    db::exec(dm.FDConnection1, QStringLiteral("delete from myinfo"));
    dm.InfoSetting();
    EXPECT_EQ(dm.setting(QStringLiteral("ki_total_handle")), QString());
    // With the row present this value is 5, as the first test shows, so the 0 comes from the
    // missing row.
    EXPECT_EQ(dm.InfoData1.integer(QStringLiteral("ku_line")), 0);
}

TEST_F(DataModule, EmployeeSettingMatchesTheLoginIdExactly)
{
    db::exec(dm.FDConnection1, QStringLiteral("insert into damdang (da_code, da_name, da_deal, da_type) "
                                              "values ('Kim', '김철수', 'Y', 'A')"));
    // Differs from the stored id only in case and must find nothing. The values then read as 0 and
    // empty text, and the next call with the exact id fills them.
    dm.EmployeeSetting(QStringLiteral("kim"));
    EXPECT_EQ(dm.EmployeeQuery1.recordCount(), 0);
    EXPECT_EQ(dm.EmployeeData1.integer(QStringLiteral("da_no")), 0);
    EXPECT_EQ(dm.employee(QStringLiteral("da_name")), QString());

    dm.EmployeeSetting(QStringLiteral("Kim"));
    EXPECT_EQ(dm.EmployeeQuery1.recordCount(), 1);
    EXPECT_GT(dm.EmployeeData1.integer(QStringLiteral("DA_NO")), 0);
    EXPECT_EQ(dm.employee(QStringLiteral("da_name")), QStringLiteral("김철수"));
    EXPECT_EQ(dm.employee(QStringLiteral("da_deal")), QStringLiteral("Y"));
    EXPECT_EQ(dm.employee(QStringLiteral("da_type")), QStringLiteral("A"));
}

TEST_F(DataModule, LookupListsAreFilledFromScratchInCodeOrder)
{
    // Inserted in reverse, so insertion order cannot pass for code order. The stale entry added
    // below must disappear, which shows that loading clears the list instead of appending.
    db::exec(dm.FDConnection1, QStringLiteral("insert into books (bo_code, bo_name) values ('02', '국민은행')"));
    db::exec(dm.FDConnection1, QStringLiteral("insert into books (bo_code, bo_name) values ('01', '현금')"));
    dm.BooksData1.push_back({99, QStringLiteral("stale"), QString()});
    dm.loadBooksData1();
    // Must stop the test on a wrong size, because the lines below index the list.
    ASSERT_EQ(dm.BooksData1.size(), 2u);
    EXPECT_EQ(dm.BooksData1[0].m_bocode, QStringLiteral("01"));
    EXPECT_EQ(dm.BooksData1[1].m_boname, QStringLiteral("국민은행"));
}

} // namespace
