#include "web/windows.h"

#include "app/dbmdl.h"
#include "app/libmain.h"
#include "app/main.h"
#include "app/mainmenu.h"
#include "app/picking.h"
#include "app/settingswindow.h"
#include "masters/customers/customer.h"
#include "web/postsearch.h"
#include "web/remotecontrol.h"
#include "web/updatewizard.h"

#include <QCoreApplication>
#include <QTimer>

namespace kovantu::web {

void registerWebWindows(const app::ProgramFolder &folder)
{
    app::registerWindow(QStringLiteral("Tpost_f"),
                        [](app::Tmain_f &main) { return new Tpost_f(main.programFolder()); });
    app::registerWindow(QStringLiteral("TRemortControl_f"),
                        [](app::Tmain_f &main) { return new TRemortControl_f(main.programFolder()); });

    app::customerWindowHooks().addressSearch = [folder](QWidget *parent) {
        Tpost_f search(folder, app::dialogOwner(parent));
        search.exec();
    };
    app::TSetting_f::openAddressSearch = [folder](QWidget *settingsWindow) {
        // The settings window is modal and registers nowhere else; it is the write-back's
        // target for as long as the search is open.
        app::setPickWindow(QStringLiteral("TSetting_f"), settingsWindow);
        Tpost_f search(folder, app::dialogOwner(settingsWindow));
        search.exec();
        if (app::pickWindow(QStringLiteral("TSetting_f")) == settingsWindow)
            app::setPickWindow(QStringLiteral("TSetting_f"), nullptr);
    };
}

void runUpdateWizard(app::Tdbmdl_f &dm, QDialog &signIn)
{
    Tupdate_f wizard(updateOfferOf(dm.UD_Query1), &signIn);
    wizard.quitProgram = [&signIn] {
        // The sign-in may not have entered its own loop yet, so it is ended from inside it.
        QTimer::singleShot(0, &signIn, &QDialog::reject);
        QCoreApplication::quit();
    };
    wizard.exec();
}

} // namespace kovantu::web
