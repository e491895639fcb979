#pragma once

#include "platform/db/database.h"

#include <QStringList>

namespace kovantu::db {

// The engine's logical backup (the one gbak makes) of a database file on this computer, written
// to `backupFile` by this process's own engine through its service manager: a file this process
// holds open is read by the engine that holds it, which no other process may attach to. Garbage
// is left uncollected, so nothing is written to the database. Returns the lines of the verbose
// report. Throws DbError with the engine's message.
QStringList backupThroughService(const ConnectionSettings &settings, const QString &backupFile);

} // namespace kovantu::db
