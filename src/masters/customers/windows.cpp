/*
 * Makes the customer windows known by name and gives the customer register its way to open the
 * import, so registerCustomerWindows has to run before either is used.
 */
#include "masters/customers/windows.h"

#include "app/main.h"
#include "app/mainmenu.h"
#include "masters/customers/customer.h"
#include "masters/customers/customerimport.h"

namespace kovantu::app {

void registerCustomerWindows()
{
    registerWindow(QStringLiteral("Tcustomer_f"),
                   [](Tmain_f &m) { return new Tcustomer_f(m.dataModule(), m.programFolder()); });
    registerWindow(QStringLiteral("Tcustomer_import_f"),
                   [](Tmain_f &m) { return new Tcustomer_import_f(m.dataModule(), m.programFolder()); });
    // The register's 가져오기, after its own rights check.
    customerWindowHooks().customerImport = [](QWidget *parent) {
        if (Tmain_f *m = programMainWindow()) {
            // The window can live on the stack because exec returns only once it is closed.
            Tcustomer_import_f window(m->dataModule(), m->programFolder(), parent);
            window.exec();
        }
    };
}

} // namespace kovantu::app
