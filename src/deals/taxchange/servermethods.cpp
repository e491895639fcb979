/*
 * Serves the tax-type change calls on the business connection already open in the program. A
 * successful SetDataConnect sets connected_, which DoRecalcTax demands before it touches a deal;
 * SetDataDisConnect clears that flag and leaves the database open. Database errors end here as a
 * false or a text.
 */
#include "deals/taxchange/servermethods.h"

#include "deals/taxchange/recalctax.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"

#include <algorithm>

namespace kovantu::taxchange {

BusinessServerMethods::BusinessServerMethods(db::Database &db, QString signedInLocation, QString signedInLoginId)
    : db_(db), location_(std::move(signedInLocation)), loginId_(std::move(signedInLoginId).trimmed())
{
}

bool BusinessServerMethods::SetDataConnect(const QString &sDriverName, const QString &, const QString &sLocation,
                                           const QString &sEmpCode)
{
    // Cleared first, so a refused call also ends a connection granted earlier.
    connected_ = false;
    const QString employee = sEmpCode.trimmed();
    // The emptiness tests matter: a blank argument would otherwise match a blank sign-in value.
    if (sDriverName.compare(QLatin1String("FB"), Qt::CaseInsensitive) != 0 || !db_.isOpen()
        || sLocation.isEmpty() || sLocation != location_ || employee.isEmpty() || employee != loginId_)
        return false;
    try {
        connected_ = db::scalarInt(db_, QStringLiteral("select count(*) from damdang where da_code = :code"),
                                   {{QStringLiteral("code"), employee}})
                     > 0;
    } catch (const db::DbError &) {
        connected_ = false;
    }
    return connected_;
}

QString BusinessServerMethods::SetDataDisConnect()
{
    connected_ = false;
    return {};
}

QString BusinessServerMethods::DoRecalcTax(int ANo)
{
    if (!connected_)
        return kNotConnected;
    try {
        db::withPreparedTransaction(db_, [&] { recomputeHeaderTotals(db_, {ANo}); });
    } catch (const db::DbError &e) {
        // An error without text still needs one, because "" tells the caller that the
        // recalculation succeeded.
        return e.text().isEmpty() ? QStringLiteral("오류") : e.text();
    }
    return {};
}

QString BusinessServerMethods::EchoString(const QString &Value)
{
    return Value;
}

QString BusinessServerMethods::ReverseString(const QString &Value)
{
    // By characters as a reader sees them, so a Korean syllable or a surrogate pair stays whole.
    QString out;
    out.reserve(Value.size());
    // Units before i are still to be copied; a surrogate pair moves i back by two, any other unit
    // by one.
    for (qsizetype i = Value.size(); i > 0;) {
        qsizetype from = i - 1;
        if (from > 0 && Value.at(from).isLowSurrogate() && Value.at(from - 1).isHighSurrogate())
            --from;
        out += QStringView(Value).mid(from, i - from);
        i = from;
    }
    return out;
}

} // namespace kovantu::taxchange
