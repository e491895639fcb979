/*
 * Pairs five window names with factories that build the balance, inventory and product report
 * windows. Each factory hands its window the data module, program folder and date held by the main
 * form.
 */
#include "reports/summaries/summarywindows.h"

#include "app/main.h"
#include "app/mainmenu.h"
#include "reports/summaries/balances.h"
#include "reports/summaries/inventory.h"
#include "reports/summaries/productdetail.h"

namespace kovantu::app {

void registerBalanceReportWindows()
{
    // In all five lambdas the date is read when the factory runs, so a window gets the main form's
    // date at that moment, not at registration.
    registerWindow(QStringLiteral("TPresentBalance_f"), [](Tmain_f &m) {
        return new reports::TPresentBalance_f(m.dataModule(), m.programFolder(), m.nowdate.date());
    });
    registerWindow(QStringLiteral("TReportEmployee8_f"), [](Tmain_f &m) {
        return new reports::TReportEmployee8_f(m.dataModule(), m.programFolder(), m.nowdate.date());
    });
    registerWindow(QStringLiteral("TBooksBalance_f"), [](Tmain_f &m) {
        return new reports::TBooksBalance_f(m.dataModule(), m.programFolder(), m.nowdate.date());
    });
    registerWindow(QStringLiteral("TPresentInventory_f"), [](Tmain_f &m) {
        return new reports::TPresentInventory_f(m.dataModule(), m.programFolder(), m.nowdate.date());
    });
    registerWindow(QStringLiteral("TReportProduct6_f"), [](Tmain_f &m) {
        return new reports::TReportProduct6_f(m.dataModule(), m.programFolder(), m.nowdate.date());
    });
}

} // namespace kovantu::app
