// Every menu item that opens a window names a class the program registers, so no item of the
// finished menu stays disabled for want of its window.
#include "allwindows.h"
#include "app/mainmenu.h"
#include "app/programfolder.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kovantu;

TEST(MenuReach, EveryWindowItemOpensARegisteredClass)
{
    QTemporaryDir home;
    const app::ProgramFolder folder{home.path()};
    app::registerAllWindows(folder);
    app::registerProgramWindows();
    QStringList missing;
    int windows = 0;
    for (const app::MenuTop &top : app::menuTable())
        for (const app::MenuItem &item : top.items) {
            if (item.window.isEmpty())
                continue;
            ++windows;
            if (!app::isWindowRegistered(item.window))
                missing << item.path.join(QLatin1Char('/')) + QStringLiteral(" (") + item.window + QLatin1Char(')');
        }
    EXPECT_GT(windows, 0);
    EXPECT_TRUE(missing.isEmpty()) << missing.join(QLatin1Char('\n')).toStdString();
}
