/*
 * Registers eight windows on the goods lines or price changes of one item, each under its class
 * name. Type and name are written separately and the compiler checks only the type, so a mistyped
 * string registers that window under a wrong name.
 */
#include "reports/items/itemlinewindows.h"

#include "app/main.h"
#include "app/mainmenu.h"
#include "reports/items/inoutlines.h"
#include "reports/items/pricechanges.h"

namespace kovantu::reports {

namespace {

template <typename W> void add(const char *name)
{
    app::registerWindow(QString::fromLatin1(name), [](app::Tmain_f &m) {
        return new W(m.dataModule(), m.programFolder(), m.nowdate.date());
    });
}

} // namespace

void registerItemLineWindows()
{
    add<TReportProduct11_f>("TReportProduct11_f");
    add<TReportProduct18_f>("TReportProduct18_f");
    add<TReportEmployee5_f>("TReportEmployee5_f");
    add<TReportProduct12_f>("TReportProduct12_f");
    add<TReportEmployee3_f>("TReportEmployee3_f");
    add<TReportProduct4_f>("TReportProduct4_f");
    add<TReportProduct17_f>("TReportProduct17_f");
    add<TReportProduct5_f>("TReportProduct5_f");
}

} // namespace kovantu::reports
