/*
 * Counts twelve consecutive months on from a start month and turns them into the named parameters
 * a statement binds.
 */
#include "reports/summaries/monthparam.h"

#include "app/libmain.h"

namespace kovantu::reports {

MonthParam monthParam(int year, int month)
{
    MonthParam p;
    int y = year, m = month;
    for (int k = 1; k <= 12; ++k) {
        p.months << QString::number(y) + QLatin1Char('-') + app::ZeroPadLeft(QString::number(m), 2);
        // Overwritten on every pass, so the twelfth month stays: from 2024-03 the list ends at
        // 2025-02.
        p.endYear = y;
        p.endMonth = m;
        if (m == 12) {
            m = 1;
            ++y;
        } else {
            ++m;
        }
    }
    return p;
}

db::Params monthParams(const MonthParam &months)
{
    db::Params params;
    for (int k = 0; k < months.months.size(); ++k)
        params.emplace_back(QStringLiteral("m%1").arg(k + 1, 2, 10, QLatin1Char('0')), months.months[k]);
    return params;
}

} // namespace kovantu::reports
