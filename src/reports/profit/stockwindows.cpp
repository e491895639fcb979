/*
 * Registers the two stock report windows by class name, each with a factory that builds it from
 * the main window's data module, program folder and nowdate.
 */
#include "reports/profit/stockwindows.h"

#include "app/main.h"
#include "app/mainmenu.h"
#include "reports/profit/expectedorder.h"
#include "reports/profit/stockmovement.h"

namespace kovantu::reports {

void registerStockReportWindows()
{
    // nowdate is read when the factory runs, not at registration.
    app::registerWindow(QStringLiteral("TReportProduct7_f"), [](app::Tmain_f &m) {
        return new TReportProduct7_f(m.dataModule(), m.programFolder(), m.nowdate.date());
    });
    app::registerWindow(QStringLiteral("TReportProduct8_f"), [](app::Tmain_f &m) {
        return new TReportProduct8_f(m.dataModule(), m.programFolder(), m.nowdate.date());
    });
}

} // namespace kovantu::reports
