/*
 * Checks a new database against what the program relies on, reading the answers from Firebird's
 * system tables and from test rows. The table test runs once per TableCase: it looks for the
 * table, then for its generator, then inserts rows to see keys assigned. The Schema tests cover
 * the built-in rows, the unique codes and the columns listed for the session copies. Each test
 * constructs its own TestDatabase, so the rows one test writes play no part in another.
 */
#include "app/sessioncolumns.h"
#include "app/startup.h"
#include "platform/db/query.h"
#include "support/testdb.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

using namespace kovantu;
using namespace kovantu::test;

namespace {

// One table to look for. A non-empty key names the column read back after an insert and also
// demands a generator called GE_ plus the table name.
struct TableCase {
    const char *table;
    const char *key; // empty: no generated key
};

// GoogleTest finds this overload by argument-dependent lookup and prints the table name for a
// failing case instead of the bytes of two pointers.
void PrintTo(const TableCase &c, std::ostream *os) { *os << c.table; }

class Tables : public ::testing::TestWithParam<TableCase> {};

TEST_P(Tables, ExistWithTheirGeneratorAndAssignKeysOnInsert)
{
    TestDatabase t;
    const TableCase c = GetParam();
    // Firebird stores unquoted names in upper case, so "maechul" must be looked up as MAECHUL; the
    // lower-case form would match no row.
    const QString table = QString::fromLatin1(c.table).toUpper();
    EXPECT_EQ(db::scalarInt(t.db(), QStringLiteral("select count(*) from rdb$relations where "
                                                   "rdb$relation_name = :t"), {{"t", table}}), 1);
    if (!*c.key)
        return;
    EXPECT_EQ(db::scalarInt(t.db(), QStringLiteral("select count(*) from rdb$generators where "
                                                   "rdb$generator_name = :g"),
                            {{"g", QStringLiteral("GE_") + table}}), 1);
    // Two inserts that name no key get two different keys from the database.
    const QString insert = QStringLiteral("insert into %1 default values").arg(table);
    // The insert names no column, so the table must accept a row made of defaults alone; a new
    // required column without a default fails here.
    const int a = db::insertReturningKey(t.db(), insert, QString::fromLatin1(c.key));
    const int b = db::insertReturningKey(t.db(), insert, QString::fromLatin1(c.key));
    EXPECT_GT(a, 0);
    EXPECT_GT(b, a);
}

// The last argument names each case after its table. GoogleTest requires these names to be unique
// and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Business, Tables, ::testing::Values(
    TableCase{"customer", ""}, // cu_code is required: covered by the scenario tests
    TableCase{"product", ""}, TableCase{"pr_bunryu", ""}, TableCase{"damdang", ""},
    TableCase{"books", "bo_no"}, TableCase{"acount", "ac_no"},
    TableCase{"maechul_sum", "cs_no"}, TableCase{"maechul", "ch_no"}, TableCase{"sugum", "su_no"},
    TableCase{"product_edit", "pe_no"}, TableCase{"assignmentprice", ""},
    TableCase{"delmcsum", ""}, TableCase{"delmc", ""}, TableCase{"delsg", ""},
    TableCase{"tex", "te_no"}, TableCase{"texdetail", "de_no"}, TableCase{"bil", "bi_no"},
    TableCase{"bildetail", "bd_no"}, TableCase{"serial_count", ""},
    TableCase{"estimate", "es_no"}, TableCase{"es_detail", "ed_no"}, TableCase{"balju", "ba_no"},
    TableCase{"ba_detail", "bad_no"}, TableCase{"log", "log_no"}, TableCase{"sendmail", "send_no"},
    TableCase{"myinfo", ""}),
    [](const auto &info) { return std::string(info.param.table); });

TEST(Schema, BuiltInContentAndTheGenerationTheSignInReads)
{
    TestDatabase t;
    EXPECT_EQ(db::scalarInt(t.db(), QStringLiteral("select count(*) from myinfo")), 1);
    EXPECT_THROW(db::exec(t.db(), QStringLiteral("insert into myinfo (my_no) values (2)")), db::DbError);
    EXPECT_EQ(db::scalarText(t.db(), QStringLiteral("select ki_total_handle from myinfo")),
              QStringLiteral("반올림"));
    // Comparing the ordered list catches a missing, an additional and a renumbered title alike.
    QSqlQuery titles = db::exec(t.db(), QStringLiteral("select ac_no from acount order by ac_no"));
    QList<int> keys;
    while (titles.next())
        keys << titles.value(0).toInt();
    EXPECT_EQ(keys, QList<int>({1, 2, 3, 4}));
    EXPECT_EQ(app::schemaGeneration(t.db()), app::kCurrentSchemaGeneration);
}

TEST(Schema, CodesThatMustBeUniqueAreRefusedTwice)
{
    TestDatabase t;
    // The first run stands outside EXPECT_THROW, so it must succeed; only the identical second one
    // may be refused.
    for (const char *sql : {"insert into customer (cu_code) values ('A')",
                            "insert into damdang (da_code) values ('kim')",
                            "insert into product (pr_code) values ('P')",
                            "insert into pr_bunryu (pb_code) values ('G')"}) {
        db::exec(t.db(), QString::fromLatin1(sql));
        EXPECT_THROW(db::exec(t.db(), QString::fromLatin1(sql)), db::DbError) << sql;
    }
    // A flag reads back as it was written: no padding, empty stays empty.
    db::exec(t.db(), QStringLiteral("update damdang set da_deal = 'Y', da_type = '' where da_code = 'kim'"));
    EXPECT_EQ(db::scalarText(t.db(), QStringLiteral("select da_deal from damdang")), QStringLiteral("Y"));
    EXPECT_EQ(db::scalarText(t.db(), QStringLiteral("select da_type from damdang")), QString());
}

TEST(Schema, EveryColumnOfTheSessionCopiesExistsAndIsWideEnough)
{
    TestDatabase t;
    const struct {
        const char *table;
        const std::vector<app::SessionColumn> &columns;
    } copies[] = {{"MYINFO", app::infoColumns()}, {"DAMDANG", app::employeeColumns()}};
    for (const auto &copy : copies) {
        for (const app::SessionColumn &c : copy.columns) {
            // A column's length and type belong to its domain: rdb$field_source leads from the
            // column to the rdb$fields row that holds them.
            QSqlQuery q = db::exec(
                t.db(),
                QStringLiteral("select f.rdb$character_length, f.rdb$field_type from rdb$relation_fields r "
                               "join rdb$fields f on f.rdb$field_name = r.rdb$field_source "
                               "where r.rdb$relation_name = :t and r.rdb$field_name = :c"),
                {{"t", QString::fromLatin1(copy.table)}, {"c", QString::fromLatin1(c.name)}});
            // Stops here when no row came back, because the width check below reads from the
            // current row.
            ASSERT_TRUE(q.next()) << copy.table << "." << c.name << " is missing";
            if (c.kind == app::SessionColumn::Text) {
                // The column may be wider than the copy but not narrower: for a width of 20,
                // VARCHAR(30) passes and VARCHAR(10) fails.
                EXPECT_GE(q.value(0).toInt(), c.width) << copy.table << "." << c.name;
            }
        }
    }
}

} // namespace
