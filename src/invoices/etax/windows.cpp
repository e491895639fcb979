/*
 * Connects the electronic invoicing dialogs and the two service clients to the main program.
 * Registration hands the installation's addresses to the shared clients and leaves factories and
 * hooks behind, which run later, when a window is asked for. Those callbacks take account, data
 * module and folder from the main window at that moment. The notice functions work directly and
 * block until their dialog closes.
 */
#include "invoices/etax/windows.h"

#include "app/dbmdl.h"
#include "app/dbsettings.h"
#include "app/libmain.h"
#include "app/main.h"
#include "app/mainmenu.h"
#include "app/programfolder.h"
#include "invoices/etax/etaxconsole.h"
#include "invoices/etax/etaxnotices.h"
#include "invoices/etax/etaxsettings.h"
#include "invoices/etax/hiworksform.h"
#include "platform/etax/hiworks.h"
#include "platform/etax/smileedi.h"
#include "platform/ini/inifile.h"

#include <QUrl>

namespace kovantu::invoices::etax {

namespace {

app::InstallationSettings installation(const app::ProgramFolder &folder)
{
    ini::IniFile userIni(folder.userIniPath());
    userIni.load();
    return app::installationSettings(userIni);
}

// Filled by position, so the order must match the members of SmileEdiAccount. Called when a dialog
// is made, so it reads the account the main window holds then.
SmileEdiAccount accountOf(const app::Tmain_f &main)
{
    return {main.e_channel, main.e_compnum, main.e_userid, main.e_passwd};
}

} // namespace

void registerElecTaxWindows(const app::ProgramFolder &folder)
{
    // Read once here; an address edited in the file later does not reach the clients until this
    // function runs again.
    const app::InstallationSettings settings = installation(folder);
    kovantu::etax::smileEdi().setServiceAddress(settings.smileEdiAddress);
    // desktopOpener() is called inside the lambda, so each page uses the opener in force when it
    // is opened.
    kovantu::etax::smileEdi().openUrl = [](const QUrl &url) { return app::desktopOpener()(url); };
    kovantu::etax::hiworks().setServiceAddress(settings.hiworksAddress);

    // The factories ask m for the program folder and do not capture folder, whose reference may
    // have ended by the time a window is created.
    app::registerWindow(QStringLiteral("Tsmileedi_setting_f"), [](app::Tmain_f &m) {
        return new Tsmileedi_setting_f(m.dataModule(), m.programFolder(), accountOf(m), kovantu::etax::smileEdi());
    });
    app::registerWindow(QStringLiteral("Thiworks_setting_f"),
                        [](app::Tmain_f &m) { return new Thiworks_setting_f(m.dataModule(), m.programFolder()); });
    // Copied out and captured by value, because settings ends with this function while the factory
    // lives on.
    const QString sampleAccount = settings.smileEdiSampleAccount;
    app::registerWindow(QStringLiteral("TDllTest_f"), [sampleAccount](app::Tmain_f &m) {
        ConsoleSample sample;
        sample.channel = m.e_channel;
        sample.account = sampleAccount;
        return new TDllTest_f(kovantu::etax::smileEdi(), sample);
    });

    registerElectronicInvoiceWindows();

    // Without a main window there is neither data module nor account, so the hook returns without
    // showing anything. The dialog lives on the stack and is gone once exec() returns.
    app::elecTaxSettingsDialogs().smileEdi = [](QWidget *parent) {
        app::Tmain_f *main = app::programMainWindow();
        if (!main)
            return;
        Tsmileedi_setting_f dialog(main->dataModule(), main->programFolder(), accountOf(*main),
                                   kovantu::etax::smileEdi(), app::dialogOwner(parent, main));
        dialog.exec();
    };
    app::elecTaxSettingsDialogs().hiworks = [](QWidget *parent) {
        app::Tmain_f *main = app::programMainWindow();
        if (!main)
            return;
        Thiworks_setting_f dialog(main->dataModule(), main->programFolder(), app::dialogOwner(parent, main));
        dialog.exec();
    };
}

void showHiworksNotice(app::Tmain_f &main, QWidget *parent)
{
    // The lambdas hold main by reference, which is sound because the notice is modal and destroyed
    // before this function returns.
    Thiwork_ok_f notice(
        main.dataModule(), [&main] { return main.UserInfo_Check(); },
        [&main] { main.menu->run(QStringLiteral("MHiworks2")); }, app::dialogOwner(parent, &main));
    notice.exec();
}

void showSmileEdiNotice(app::Tmain_f &main, QWidget *parent)
{
    TSmileediOk_f notice([&main] { main.menu->run(QStringLiteral("memu_S_SEARCH")); },
                         app::dialogOwner(parent, &main));
    notice.exec();
}

} // namespace kovantu::invoices::etax
