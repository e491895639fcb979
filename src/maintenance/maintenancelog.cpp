/*
 * Writes one row to the log table in two steps: it looks up the employee's code and name by
 * number, then inserts them as plain text with the event and the moment it was given.
 */
#include "maintenance/maintenancelog.h"

#include "platform/db/query.h"

namespace kovantu::app {

void writeMaintenanceLog(db::Database &db, int employeeNo, const QString &event, const QDateTime &now)
{
    QString code, name;
    QSqlQuery q = db::exec(db, QStringLiteral("select da_code, da_name from damdang where da_no = :no"),
                           {{QStringLiteral("no"), employeeNo}});
    if (q.next()) {
        code = db::asText(q.value(0));
        name = db::asText(q.value(1));
    }
    // Date and time come from the one `now`, so the two columns belong to the same moment. The
    // time is zero-padded on the 24-hour clock: five past nine in the morning gives "09:05:00".
    db::execWrite(db,
                  QStringLiteral("insert into log (log_date, log_time, log_da_code, log_da_name, log_gubun, "
                                 "log_kind) values (:d, :t, :code, :name, :event, 'P')"),
                  {{QStringLiteral("d"), now.date().toString(QStringLiteral("yyyy-MM-dd"))},
                   {QStringLiteral("t"), now.time().toString(QStringLiteral("hh:mm:ss"))},
                   {QStringLiteral("code"), code},
                   {QStringLiteral("name"), name},
                   {QStringLiteral("event"), event}});
}

} // namespace kovantu::app
