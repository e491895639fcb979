#include "masters/employees/windows.h"

#include "app/main.h"
#include "app/mainmenu.h"
#include "masters/customers/customer.h"
#include "masters/employees/employee.h"
#include "masters/employees/employeeauthorize.h"
#include "masters/employees/mypermission.h"

namespace kovantu::app {

void registerEmployeeWindows()
{
    // The menu item MEmployee (the top administrator's, checked by the menu).
    registerWindow(QStringLiteral("TEmployee_f"),
                   [](Tmain_f &m) { return new TEmployee_f(m.dataModule(), m.programFolder()); });
    // The customer register's "+" beside its employee box; it checks the role itself.
    customerWindowHooks().employeeRegister = [](QWidget *parent) {
        Tmain_f *m = programMainWindow();
        if (!m)
            return;
        TEmployee_f window(m->dataModule(), m->programFolder(), parent);
        window.exec();
    };
    // The menu items MEmployeeAuthorize (top administrator) and MEmployeeMyPermission (everyone);
    // the own rights are read afresh, and a failed read opens nothing.
    registerWindow(QStringLiteral("TEmployeeAuthorize_f"),
                   [](Tmain_f &m) { return new TEmployeeAuthorize_f(m.dataModule(), m.programFolder()); });
    registerWindow(QStringLiteral("TEmployeeMyPermission_f"),
                   [](Tmain_f &m) -> QWidget * { return TEmployeeMyPermission_f::open(m.dataModule(), &m); });
}

} // namespace kovantu::app
