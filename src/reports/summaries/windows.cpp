/*
 * Gives the application's window registry one factory per period-report window, keyed by the class
 * name as text. The calls share one template, whose factory builds a window from the main form's
 * data module, program folder and date.
 */
#include "reports/summaries/windows.h"

#include "app/main.h"
#include "app/mainmenu.h"
#include "reports/summaries/monthtotals.h"
#include "reports/summaries/returnlists.h"
#include "reports/summaries/totals.h"

namespace kovantu::reports {

namespace {

template <typename W> void add(const char *name)
{
    // The lambda reads the main form when it is called, so a window gets the date nowdate holds at
    // that moment, not the one at registration. The compiler does not compare name with W, so a
    // new entry must spell both.
    app::registerWindow(QString::fromLatin1(name), [](app::Tmain_f &m) {
        return new W(m.dataModule(), m.programFolder(), m.nowdate.date());
    });
}

} // namespace

void registerPeriodTotalWindows()
{
    add<TReportCommon10_f>("TReportCommon10_f");
    add<TReportCommon11_f>("TReportCommon11_f");
    add<TReportCommon12_f>("TReportCommon12_f");
    add<TReportCommon13_f>("TReportCommon13_f");
    add<TReportProduct16_f>("TReportProduct16_f");
    add<TReportProduct23_f>("TReportProduct23_f");
    add<TReportCommon7_f>("TReportCommon7_f");
    add<TReportCommon9_f>("TReportCommon9_f");
    add<TReportCommon8_f>("TReportCommon8_f");
    add<TReportCustomer6_f>("TReportCustomer6_f");
    add<TReportCustomer7_f>("TReportCustomer7_f");
    add<TReportEmployee7_f>("TReportEmployee7_f");
    add<TReportEmployee9_f>("TReportEmployee9_f");
    add<TReportEmployee10_f>("TReportEmployee10_f");
    add<TReportCommon5_f>("TReportCommon5_f");
    add<TReportCommon16_f>("TReportCommon16_f");
    add<TReportCommon20_f>("TReportCommon20_f");
    add<TReportCommon14_f>("TReportCommon14_f");
    add<TReportCustomer2_f>("TReportCustomer2_f");
    add<TReportProduct13_f>("TReportProduct13_f");
}

} // namespace kovantu::reports
