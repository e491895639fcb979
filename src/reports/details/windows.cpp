/*
 * Ties the class names of the detail report windows to functions that create them. Each function
 * takes the data module, program folder and date from the main window when it is called, not when
 * it is registered, so a window starts with the date current at its opening.
 */
#include "reports/details/windows.h"

#include "app/main.h"
#include "app/mainmenu.h"
#include "reports/details/cashdetail.h"
#include "reports/details/goodsdetail.h"
#include "reports/details/goodsmovement.h"

namespace kovantu::app {

void registerDetailReportWindows()
{
    registerWindow(QStringLiteral("TReportCommon1_f"), [](Tmain_f &m) {
        return new reports::TReportCommon1_f(m.dataModule(), m.programFolder(), m.nowdate.date());
    });
    registerWindow(QStringLiteral("TReportCommon2_f"), [](Tmain_f &m) {
        return new reports::TReportCommon2_f(m.dataModule(), m.programFolder(), m.nowdate.date());
    });
    registerWindow(QStringLiteral("TReportCommon3_f"), [](Tmain_f &m) {
        return new reports::TReportCommon3_f(m.dataModule(), m.programFolder(), m.nowdate.date());
    });
    registerWindow(QStringLiteral("TReportCommon4_f"), [](Tmain_f &m) {
        return new reports::TReportCommon4_f(m.dataModule(), m.programFolder(), m.nowdate.date());
    });
    // No parent is passed, so Qt's parent ownership does not delete this window.
    registerWindow(QStringLiteral("TReportProduct3_f"), [](Tmain_f &m) {
        return new reports::TReportProduct3_f(m.dataModule(), m.programFolder(), m.nowdate.date());
    });
}

} // namespace kovantu::app
