/*
 * Checks when index statistics count as stale and what a refresh writes. Staleness is judged from
 * two generators, the current line count and the count at the last refresh, so the tests set these
 * directly instead of inserting thousands of rows.
 */
#include "platform/db/indexstatistics.h"
#include "platform/db/query.h"
#include "support/testdb.h"

#include <gtest/gtest.h>

using namespace kovantu;

namespace {

// Goes through the primary key constraint to find the index, so the test does not depend on the
// index's name.
double lineKeySelectivity(db::Database &db)
{
    return db::scalarDouble(db, QStringLiteral("select i.rdb$statistics from rdb$relation_constraints c "
                                               "join rdb$indices i on i.rdb$index_name = c.rdb$index_name "
                                               "where c.rdb$relation_name = 'MAECHUL' "
                                               "and c.rdb$constraint_type = 'PRIMARY KEY'"));
}

// Name and value are put into the text because the statement is DDL, which takes no bound
// parameters.
void setSequence(db::Database &db, const char *name, int value)
{
    db::execDirect(db, QStringLiteral("alter sequence %1 restart with %2").arg(QLatin1String(name)).arg(value));
}

} // namespace

TEST(IndexStatistics, StaleWhenTheLinesHaveMoreThanDoubledOrTheirGeneratorWasReset)
{
    test::TestDatabase t;
    // Under 1000 lines the cases expect no staleness, even for 500 after 80000. From there 2001
    // against 1000 is more than double and stale, 2000 is not; 5000 against 80000 means the
    // generator went back.
    struct Case {
        int lines, last;
        bool stale;
    } cases[] = {
        {0, 0, false},        {999, 0, false},     {1000, 0, true},      {1000, 500, false},
        {2001, 1000, true},   {2000, 1000, false}, {5000, 80000, true},  {500, 80000, false},
    };
    for (const Case &c : cases) {
        setSequence(t.db(), "GE_MAECHUL", c.lines);
        setSequence(t.db(), "GE_STATISTICS_LINES", c.last);
        EXPECT_EQ(db::indexStatisticsStale(t.db()), c.stale) << c.lines << " lines, last " << c.last;
    }
}

TEST(IndexStatistics, AGrownDatabaseGetsItsSelectivitiesOnceAndRemembersTheLines)
{
    test::TestDatabase t;
    db::Database &db = t.db();
    const int header = db::insertReturningKey(
        db, QStringLiteral("insert into maechul_sum (cs_date, cs_cu_no, cs_gbcode_first) values ('2026-01-02', 0, 'A')"),
        QStringLiteral("cs_no"));
    for (int i = 0; i < 40; ++i)
        db::execWrite(db, QStringLiteral("insert into maechul (ch_date, ch_dno, ch_gbcode_first) values "
                                         "('2026-01-02', :dno, 'A')"),
                      {{"dno", header}});
    // As a database the program created empty and then filled: the engine never computed them.
    EXPECT_EQ(lineKeySelectivity(db), 0.0);
    setSequence(db, "GE_MAECHUL", 1500);

    EXPECT_TRUE(db::refreshStaleIndexStatistics(db));
    // A unique key over 40 rows has selectivity 1/40 = 0.025: computed from the rows really there,
    // not from the generator's 1500.
    EXPECT_NEAR(lineKeySelectivity(db), 1.0 / 40, 1e-6);
    EXPECT_EQ(db::scalarInt(db, QStringLiteral("select gen_id(GE_STATISTICS_LINES, 0) from rdb$database")), 1500);
    // Nothing more to do until the lines double again.
    EXPECT_FALSE(db::refreshStaleIndexStatistics(db));
}
