#include "masters/customers/windows.h"

#include "app/main.h"
#include "app/mainmenu.h"
#include "masters/customers/customer.h"

namespace kovantu::app {

void registerCustomerWindows()
{
    registerWindow(QStringLiteral("Tcustomer_f"),
                   [](Tmain_f &m) { return new Tcustomer_f(m.dataModule(), m.programFolder()); });
}

} // namespace kovantu::app
