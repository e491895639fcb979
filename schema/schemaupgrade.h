#pragma once

#include "platform/db/database.h"
#include "schema.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace kovantu::schema {

// The step recorded in the database; 0 for a database of a build before the record. Throws
// DbError when the catalogue or the record cannot be read.
int databaseStep(db::Database &db);

// The first of schemaObjects(steps, step) the database lacks; none when it has them all. One
// read of the catalogue. Throws DbError when the catalogue cannot be read.
std::optional<SchemaObject> firstMissingObject(db::Database &db, const std::vector<UpgradeStep> &steps, int step);

struct UpgradeOutcome {
    int from = 0;       // the database's step when the upgrade began
    int reached = 0;    // the step the database is at now
    int failedStep = 0; // the step that failed and was rolled back; 0 when every step was applied
    QString error;      // the engine's text of that failure
    bool ok() const { return failedStep == 0; }
};

// Brings the database to the last of `steps`: creates the record when it is missing, then
// applies every step above the recorded one in order, each in a transaction of its own that
// also moves the record on, so the database is always at a whole step. A failing step is
// rolled back with its record and ends the upgrade at the step before. `progress` hears the
// number of steps applied of those to apply, after each. A database above the last step is
// left alone (reached stays above it). Throws DbError only when the step cannot be read.
UpgradeOutcome upgradeDatabase(db::Database &db, const std::vector<UpgradeStep> &steps,
                               const std::function<void(int done, int total)> &progress = {});

} // namespace kovantu::schema
