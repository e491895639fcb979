#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace kovantu::schema {

// One numbered change of the business schema: schema/upgrade/NNNN_name.sql. The base files are
// the schema at step 0 and stay as they are; every later change of a table, column, index,
// generator or trigger is a new step. A step runs in one transaction, and Firebird applies DDL
// at the commit: no statement of a step may read or write what an earlier statement of the same
// step created (put that into the next step). An index on a column the step adds is fine.
struct UpgradeStep {
    int number = 0;
    QString name;   // the file name without ".sql"
    QString script; // in the base files' form: ';' ends a statement, SET TERM for bodies
};

// Every step shipped with the program, by number.
std::vector<UpgradeStep> upgradeSteps();
// The step the program's schema is at: the largest number of `steps`, 0 when there are none.
int lastStep(const std::vector<UpgradeStep> &steps);
int programStep();

// A named object a script makes, as the catalogue spells its name.
struct SchemaObject {
    enum class Kind { Table, Index, Trigger, Generator };
    Kind kind = Kind::Table;
    QString name;
};

// The tables, indexes, triggers and generators the base files and the `steps` up to `step`
// leave behind, in the order they are made; read from the scripts themselves so the list cannot
// fall behind them. Names the engine makes up (keys, constraints) are not among them.
std::vector<SchemaObject> schemaObjects(const std::vector<UpgradeStep> &steps, int step);

// The DDL of the table that records a database's step.
QString stepRecordScript();
// Moves the record on to `step`; run with the step's own statements.
QString stepRecordUpdate(int step);

// The DDL of the business database, file by file in the order it is applied: the base files,
// the step record, then every step with the record of its number. A new database thus runs what
// an older one runs when it upgrades, in the same order.
QStringList businessScripts();
QStringList businessScriptNames();
// The scripts that create a database as a build at `step` did (0: the base files and the record).
QStringList businessScripts(int step);
// The base files alone: a database of a build before the step record.
QStringList baseScripts();

// The DDL of the update database (program versions and the sign-in counter).
QStringList updateScripts();

} // namespace kovantu::schema
