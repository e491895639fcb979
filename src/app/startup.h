#pragma once

#include "app/dbmdl.h"
#include "platform/db/database.h"

namespace kovantu::app {

// Opens the business database; when a local location has no file yet, creates it from the
// schema first. Throws UserError with the Korean message a user sees; nothing half-built
// remains, and an existing file is never created over.
void openBusinessDatabase(Tdbmdl_f &dm, const db::ConnectionSettings &settings);

// The schema generation the sign-in's gate reads from the catalog: "7.4" when the column
// TEX.TE_DOCTYPE exists, else "7.3" with table SENDMAIL, "7.2" with ASSIGNMENTPRICE,
// otherwise empty (an older database that needs its upgrade). A read that fails throws
// DbError: a catalogue that cannot be read says nothing about the schema's age.
QString schemaGeneration(db::Database &db);
inline const QString kCurrentSchemaGeneration = QStringLiteral("7.4");

} // namespace kovantu::app
