#pragma once

#include <QString>
#include <QStringList>

namespace kovantu::db {

class Database;

// Splits a script in isql's form into statements: ';' ends a statement, "SET TERM x ;"
// changes the terminator (for trigger bodies), comments and string literals are respected.
// COMMIT lines are dropped: the runner commits after every statement anyway.
QStringList splitSqlScript(const QString &script);

// Runs every statement of a script, each committed on its own as isql does with DDL.
// Throws DbError naming the failing statement.
void runSqlScript(Database &db, const QString &script);

} // namespace kovantu::db
