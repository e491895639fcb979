/*
 * Ties the four batch-issue windows to the program. Registration stores a factory under each class
 * name, and opening a window runs that factory, which gathers the services and sign-in values from
 * the main window before constructing it. The environment keeps references to the main window, so
 * that window must outlive the ones opened here.
 */
#include "invoices/batch/batchwindow.h"

#include "app/main.h"
#include "app/mainmenu.h"
#include "app/programfolder.h"
#include "invoices/etax/windows.h"
#include "platform/etax/hiworks.h"
#include "platform/etax/smileedi.h"

namespace kovantu::invoices::batch {

namespace {

// The services of the program: the main window's sign-in values and the two clients.
BatchWindowEnvironment programEnvironment(app::Tmain_f &m)
{
    // Static, because the environment hands out plain pointers to both agents and they must
    // outlast this call.
    static SmileEdiClientAgent smileEdi(kovantu::etax::smileEdi());
    static HiworksClientAgent hiworks(kovantu::etax::hiworks());
    BatchWindowEnvironment env;
    env.serviceNotice = [&m](const QString &state, QWidget *parent) {
        if (state == QLatin1String("SmileEDI"))
            etax::showSmileEdiNotice(m, parent);
        else
            etax::showHiworksNotice(m, parent);
    };
    env.userInfoCheck = [&m] { return m.UserInfo_Check(); };
    env.services.smileEdi = &smileEdi;
    env.services.hiworks = &hiworks;
    env.services.account = {m.e_channel, m.e_compnum, m.e_userid, m.e_passwd};
    // Reads the link at the time of the call, not when the window opens.
    env.services.hiworksLink = [&m] {
        return etax::readHiworksLink(m.dataModule(), m.programFolder(), m.Hiworks_Partner_no);
    };
    return env;
}

template <typename Window>
void add(const char *className)
{
    app::registerWindow(QLatin1String(className), [](app::Tmain_f &m) -> QWidget * {
        return new Window(m.dataModule(), m.nowdate.date(), programEnvironment(m), &m);
    });
}

} // namespace

void registerBatchTaxWindows()
{
    add<TBatchTax_f>("TBatchTax_f");
    add<TBatchTaxPaper_f>("TBatchTaxPaper_f");
    add<TBatchTaxE_f>("TBatchTaxE_f");
    add<TBatchTaxEPaper_f>("TBatchTaxEPaper_f");
}

} // namespace kovantu::invoices::batch
