#pragma once

#include "app/dbmdl.h"
#include "platform/db/database.h"

namespace kovantu::app {

// Opens the business database; when the location holds none yet, creates it from the schema
// first. Throws UserError with the Korean message a user sees; nothing half-built remains.
void openBusinessDatabase(Tdbmdl_f &dm, const db::ConnectionSettings &settings);

// The schema generation the sign-in's gate reads from the catalog: "7.4" when the column
// TEX.TE_DOCTYPE exists, else "7.3" with table SENDMAIL, "7.2" with ASSIGNMENTPRICE,
// otherwise empty (an older database that needs its upgrade).
QString schemaGeneration(db::Database &db);
inline const QString kCurrentSchemaGeneration = QStringLiteral("7.4");

} // namespace kovantu::app
