#include "cashbook/windows.h"

#include "app/main.h"
#include "app/mainmenu.h"
#include "cashbook/expensemanagement.h"

namespace kovantu::app {

void registerCashBookWindows()
{
    // The menu item's right (da_acount) is checked by the menu.
    registerWindow(QStringLiteral("TExpenseManagement_f"), [](Tmain_f &m) {
        return new TExpenseManagement_f(m.dataModule(), m.programFolder(), m.nowdate.date(), &m);
    });
}

} // namespace kovantu::app
