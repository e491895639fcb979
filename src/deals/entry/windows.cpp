#include "deals/entry/windows.h"

#include "app/main.h"
#include "app/mainmenu.h"
#include "deals/entry/paymentwindow.h"

namespace kovantu::app {

void registerDealEntryWindows()
{
    registerWindow(QStringLiteral("TPayment_f"),
                   [](Tmain_f &m) { return new TPayment_f(m.dataModule(), m.programFolder()); });
}

} // namespace kovantu::app
