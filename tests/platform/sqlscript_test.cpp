/*
 * Checks that a script is cut into single statements without their terminators, and that
 * semicolons inside comments and string literals do not cut.
 */
#include "platform/db/sqlscript.h"

#include <gtest/gtest.h>

using kovantu::db::splitSqlScript;

namespace {

TEST(SqlScript, SplitsOnTheTerminatorAndHonoursSetTerm)
{
    const QString script = QStringLiteral(
        "-- a comment; with a semicolon\n"
        "CREATE TABLE a (x INTEGER);\n"
        "INSERT INTO a VALUES ('it''s; here'); /* block; comment */\n"
        "COMMIT;\n"
        "SET TERM ^ ;\n"
        "CREATE TRIGGER t FOR a BEFORE INSERT AS BEGIN NEW.x = 1; END^\n"
        "SET TERM ; ^\n"
        "SELECT 1 FROM rdb$database");
    const QStringList parts = splitSqlScript(script);
    // Seven statements give four parts: COMMIT and both SET TERM lines are dropped, and the last
    // SELECT counts although no terminator follows it.
    ASSERT_EQ(parts.size(), 4);
    EXPECT_EQ(parts[0], QStringLiteral("CREATE TABLE a (x INTEGER)"));
    EXPECT_EQ(parts[1], QStringLiteral("INSERT INTO a VALUES ('it''s; here')"));
    EXPECT_EQ(parts[2], QStringLiteral("CREATE TRIGGER t FOR a BEFORE INSERT AS BEGIN NEW.x = 1; END"));
    EXPECT_EQ(parts[3], QStringLiteral("SELECT 1 FROM rdb$database"));
}

} // namespace
