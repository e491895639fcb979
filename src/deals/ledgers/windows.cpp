/*
 * Registers three ledger windows by name, each with a factory that builds the window from the main
 * form when it is called.
 */
#include "deals/ledgers/windows.h"

#include "app/main.h"
#include "app/mainmenu.h"
#include "deals/ledgers/dealmanagement.h"
#include "deals/ledgers/deleteddeallist.h"
#include "deals/ledgers/periodmanagement.h"

namespace kovantu::app {

void registerLedgerWindows()
{
    registerWindow(QStringLiteral("TDealManagement_f"), [](Tmain_f &m) {
        return new ledgers::TDealManagement_f(m.dataModule(), m.programFolder(), m.nowdate.date());
    });
    registerWindow(QStringLiteral("TDeletedDealList_f"), [](Tmain_f &m) {
        return new TDeletedDealList_f(m.dataModule(), m.programFolder(), m.nowdate.date());
    });
    // Unlike the other two, this window takes no date from the main form, only the data module and
    // the program folder.
    registerWindow(QStringLiteral("TPeriodManagement_f"),
                   [](Tmain_f &m) { return new TPeriodManagement_f(m.dataModule(), m.programFolder()); });
}

} // namespace kovantu::app
