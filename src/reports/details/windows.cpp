#include "reports/details/windows.h"

#include "app/main.h"
#include "app/mainmenu.h"
#include "reports/details/goodsdetail.h"

namespace kovantu::app {

void registerDetailReportWindows()
{
    registerWindow(QStringLiteral("TReportCommon1_f"), [](Tmain_f &m) {
        return new reports::TReportCommon1_f(m.dataModule(), m.programFolder(), m.nowdate.date());
    });
    registerWindow(QStringLiteral("TReportCommon2_f"), [](Tmain_f &m) {
        return new reports::TReportCommon2_f(m.dataModule(), m.programFolder(), m.nowdate.date());
    });
}

} // namespace kovantu::app
