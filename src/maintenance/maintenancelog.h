#pragma once

#include "platform/db/database.h"

#include <QDateTime>
#include <QString>

namespace kovantu::app {

// The log row of a maintenance run ("Delete", "Initialize"), device "P": the code and name of
// the employee row `employeeNo` as stored now, both empty when that row is gone.
void writeMaintenanceLog(db::Database &db, int employeeNo, const QString &event, const QDateTime &now);

} // namespace kovantu::app
