/*
 * Registers four report windows under their class names. Each entry is a factory that builds a new
 * window from the main form it is handed, taking data module, program folder and date at that
 * moment.
 */
#include "reports/items/itemcashwindows.h"

#include "app/main.h"
#include "app/mainmenu.h"
#include "reports/items/cashbybook.h"
#include "reports/items/monthbalance.h"
#include "reports/items/repeatdeals.h"

namespace kovantu::app {

namespace {

template <typename W> void add(const char *className)
{
    registerWindow(QString::fromLatin1(className), [](Tmain_f &m) {
        return new W(m.dataModule(), m.programFolder(), m.nowdate.date());
    });
}

} // namespace

void registerItemCashWindows()
{
    add<reports::TReportProduct22_f>("TReportProduct22_f");
    add<reports::TReportCustomer4_f>("TReportCustomer4_f");
    add<reports::TReportCommon15_f>("TReportCommon15_f");
    add<reports::TReportEmployee6_f>("TReportEmployee6_f");
}

} // namespace kovantu::app
