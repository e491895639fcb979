/*
 * Holds the list of right columns, sorts them into kinds, and guards the last top administrator.
 * Code that reads or writes rights walks rightColumns and asks isSingleFlag and isStatementCopy
 * how to treat a name. The administrator rule has one counting function behind two entries: a
 * plain read that answers a question, and a locking read that throws.
 */
#include "access/rights.h"

#include "platform/db/query.h"
#include "platform/errors.h"

#include <QSqlError>
#include <QSqlQuery>

namespace kovantu::app {

const QStringList &rightColumns()
{
    // Built on the first call and shared afterwards, so the returned reference stays valid. The
    // sum is 11 * 4 + 2 + 12 * 2 + 4 = 74.
    static const QStringList columns = [] {
        QStringList c;
        for (const char *area : {"da_deal", "da_acount", "da_estimate", "da_management", "da_customer",
                                 "da_product", "da_books", "da_accounttitle", "da_tax", "da_inventory",
                                 "da_specification"}) {
            const QString a = QString::fromLatin1(area);
            c << a << a + QLatin1String("_i") << a + QLatin1String("_e") << a + QLatin1String("_p");
        }
        c << QStringLiteral("da_setting") << QStringLiteral("da_setting_e");
        for (const char *report : {"da_rptdaily", "da_rptmonth", "da_rpttransaction", "da_rptcustomer",
                                   "da_rptproduct", "da_rptemployee", "da_rptbooks", "da_rptaccount",
                                   "da_rptprofit", "da_rptrecentprice", "da_rptpfluctuation", "da_rpttax"}) {
            const QString r = QString::fromLatin1(report);
            c << r << r + QLatin1String("_p");
        }
        c << QStringLiteral("da_view") << QStringLiteral("da_total") << QStringLiteral("da_purchaseprice")
          << QStringLiteral("da_mobile");
        return c;
    }();
    return columns;
}

bool isSingleFlag(const QString &column)
{
    // Lower-cased so that names in the database's upper case match too. da_mobile is not listed
    // here and therefore counts as a box.
    const QString c = column.toLower();
    return c == QLatin1String("da_specification") || c == QLatin1String("da_view")
           || c == QLatin1String("da_total") || c == QLatin1String("da_purchaseprice");
}

bool isStatementCopy(const QString &column)
{
    const QString c = column.toLower();
    return c == QLatin1String("da_specification_i") || c == QLatin1String("da_specification_e")
           || c == QLatin1String("da_specification_p");
}

QString roleStatusText(const QString &role)
{
    if (role == kRoleAdministrator)
        return QStringLiteral("로그인 유형 : 최고 관리자");
    if (role == kRoleUser)
        return QStringLiteral("로그인 유형 : 권한 사용자");
    return {};
}

namespace {

// Left without an ordering so that refuseLastAdministrator can append its own clause; the leading
// space there is needed.
const char *kAdministrators = "select da_no from damdang where da_type = :datype and da_belong = :dabelong "
                              "and da_inout = 'I' and da_permission = :dapermission";

bool onlyAdministratorIs(db::Database &db, int daNo, const QString &sql)
{
    QSqlQuery q = db::exec(db, sql,
                           {{"datype", kRoleAdministrator}, {"dabelong", QStringLiteral("H")},
                            {"dapermission", QStringLiteral("Y")}});
    int count = 0;
    int only = 0;
    while (q.next()) {
        ++count;
        only = q.value(0).toInt();
    }
    // A locked row is taken as it is fetched: a conflict ends the fetch and must not read as
    // fewer administrators.
    if (q.lastError().isValid())
        throw db::DbError(QStringLiteral("fetch: the top administrators"), q.lastError());
    // With rows 7 and 12 the count is 2 and the answer is false for both. With row 7 alone it is
    // true for 7 and false for 12; with no row it is false.
    return count == 1 && only == daNo;
}

} // namespace

bool isLastAdministrator(db::Database &db, int daNo)
{
    // Takes no lock, so the answer can be out of date by the time a write follows.
    return onlyAdministratorIs(db, daNo, QLatin1String(kAdministrators));
}

void refuseLastAdministrator(db::Database &db, int daNo, const QString &refusal)
{
    // In key order, so two computers lock them in one order and neither waits for the other in turn.
    if (onlyAdministratorIs(db, daNo, QLatin1String(kAdministrators) + QLatin1String(" order by da_no with lock")))
        throw UserError(refusal);
}

} // namespace kovantu::app
