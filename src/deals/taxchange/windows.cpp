/*
 * Ties a window name to a factory whose null service makes each new dialog work on the business
 * connection.
 */
#include "deals/taxchange/windows.h"

#include "app/main.h"
#include "app/mainmenu.h"
#include "deals/taxchange/recalctaxwindow.h"

namespace kovantu::taxchange {

void registerTaxChangeWindows()
{
    app::registerWindow(QStringLiteral("TRecalcTax_f"),
                        [](app::Tmain_f &m) { return new TRecalcTax_f(m.dataModule(), nullptr, &m); });
}

} // namespace kovantu::taxchange
