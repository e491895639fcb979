/*
 * Hands app::registerWindow four names with a factory apiece; a factory takes the data module and
 * program folder from the main window it is given, and the two management windows also take its
 * nowdate and, as last argument, the main window itself.
 */
#include "quotes/quotelist.h"
#include "quotes/quoteprintwindow.h"

#include "app/main.h"
#include "app/mainmenu.h"

namespace kovantu::quotes {

void registerQuoteListWindows()
{
    // nowdate is read when the factory runs, not at registration.
    app::registerWindow(QStringLiteral("TEstimateManagement_f"), [](app::Tmain_f &m) {
        return new TEstimateManagement_f(m.dataModule(), m.programFolder(), m.nowdate.date(), &m);
    });
    app::registerWindow(QStringLiteral("TOrderManagement_f"), [](app::Tmain_f &m) {
        return new TOrderManagement_f(m.dataModule(), m.programFolder(), m.nowdate.date(), &m);
    });
    // "발급" of the entry forms creates these, fills their records (FillPrintRecords) and shows them.
    app::registerWindow(QStringLiteral("TEstimatePRT_frm"),
                   [](app::Tmain_f &m) { return new TEstimatePRT_frm(m.dataModule(), m.programFolder()); });
    app::registerWindow(QStringLiteral("TOrderPRT_frm"),
                   [](app::Tmain_f &m) { return new TOrderPRT_frm(m.dataModule(), m.programFolder()); });
}

} // namespace kovantu::quotes
