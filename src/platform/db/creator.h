#pragma once

#include "platform/db/database.h"

#include <QStringList>

namespace kovantu::db {

// Creates an empty database (UTF-8, dialect 3) at the settings' location, on the embedded
// engine or on a server. Throws DbError when the engine refuses (path not writable, file
// exists, server unreachable).
void createDatabase(const ConnectionSettings &settings);

// True when a local location names an existing file; a remote location is asked by connecting.
bool databaseExists(const ConnectionSettings &settings);

// Creates the database and applies the scripts in order. A failure removes a half-built local
// file, so a later start tries again from nothing.
void createDatabaseWithSchema(const ConnectionSettings &settings, const QStringList &scripts);

} // namespace kovantu::db
