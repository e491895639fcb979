/*
 * Registers a factory that reads the main window's data module, folder and date when it is called.
 */
#include "mail/windows.h"

#include "app/main.h"
#include "app/mainmenu.h"
#include "mail/maillist.h"

namespace kovantu::app {

void registerMailWindows()
{
    registerWindow(QStringLiteral("TMailList_f"), [](Tmain_f &m) {
        return new TMailList_f(m.dataModule(), m.programFolder(), m.nowdate.date());
    });
}

} // namespace kovantu::app
