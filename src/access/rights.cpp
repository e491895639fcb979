#include "access/rights.h"

#include "platform/db/query.h"

namespace kovantu::app {

const QStringList &rightColumns()
{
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

bool isLastAdministrator(db::Database &db, int daNo)
{
    QSqlQuery q = db::exec(db,
                           QStringLiteral("select da_no from damdang where da_type = :datype and da_belong = :dabelong "
                                          "and da_inout = 'I' and da_permission = :dapermission"),
                           {{"datype", kRoleAdministrator}, {"dabelong", QStringLiteral("H")},
                            {"dapermission", QStringLiteral("Y")}});
    int count = 0;
    int only = 0;
    while (q.next()) {
        ++count;
        only = q.value(0).toInt();
    }
    return count == 1 && only == daNo;
}

} // namespace kovantu::app
