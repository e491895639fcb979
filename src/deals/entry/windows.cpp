#include "deals/entry/windows.h"

#include "app/main.h"
#include "app/mainmenu.h"
#include "deals/entry/collectionimport.h"
#include "deals/entry/deal.h"
#include "deals/entry/paymentwindow.h"
#include "deals/entry/productchoice.h"
#include "deals/entry/saleimport.h"

namespace kovantu::app {

void registerDealEntryWindows()
{
    registerWindow(QStringLiteral("TDeal_f"),
                   [](Tmain_f &m) { return new TDeal_f(m.dataModule(), m.programFolder()); });
    registerWindow(QStringLiteral("TPayment_f"),
                   [](Tmain_f &m) { return new TPayment_f(m.dataModule(), m.programFolder()); });
    // The ledgers' "거래" and "결제".
    registerWindow(QStringLiteral("Tsale_import_f"),
                   [](Tmain_f &m) { return new Tsale_import_f(m.dataModule(), m.programFolder()); });
    registerWindow(QStringLiteral("Tcollection_import_f"),
                   [](Tmain_f &m) { return new Tcollection_import_f(m.dataModule(), m.programFolder()); });
    // The product chooser over the main window's data; the register behind "품목관리" is the
    // menu's own item, so its rights and window rule apply.
    productChooserOpener() = [](QWidget *parent, LineEntryTarget &target, const ProductChoiceRequest &request) {
        if (Tmain_f *m = programMainWindow())
            openProductChooser(m->dataModule(), m->programFolder(), parent, target, request);
    };
    productRegisterOpener() = [](QWidget *) {
        if (Tmain_f *m = programMainWindow(); m && isWindowRegistered(QStringLiteral("TProduct_f")))
            m->menu->run(QStringLiteral("MProduct"));
    };
}

} // namespace kovantu::app
