/*
 * Connects the product windows with the rest of the program: it fills the hooks through which the
 * registers open further windows, and registers window factories under the names by which they are
 * asked for. The factories of the two registers install the hooks before they build their window.
 */
#include "masters/products/windows.h"

#include "app/main.h"
#include "app/mainmenu.h"
#include "masters/products/product.h"
#include "masters/products/productbulkedit.h"
#include "masters/products/productdelete.h"
#include "masters/products/productgroup.h"
#include "masters/products/productgroupfind.h"
#include "masters/products/producthooks.h"
#include "masters/products/productimport.h"

namespace kovantu::app {

// Created at the first call and shared by the whole program from then on.
ProductWindowHooks &productWindowHooks()
{
    static ProductWindowHooks hooks;
    return hooks;
}

// May run again each time a register is opened; the import hooks are then simply replaced. They
// keep a reference to `dm`, which must outlive them, but their own copy of `folder`.
void installProductHooks(Tdbmdl_f &dm, const ProgramFolder &folder)
{
    installProductDeleteWindows(dm);
    installProductGroupHooks(dm, folder);
    installProductBulkEditHook(dm, folder);
    // The registers' 가져오기, after their own rights checks.
    productWindowHooks().productImport = [&dm, folder](QWidget *parent) {
        // Lives on the stack: exec() returns when the dialog closes, and the window goes with it.
        Tproduct_import_f window(dm, folder, parent);
        window.exec();
    };
    productWindowHooks().groupImport = [&dm, folder](QWidget *parent) {
        TProductGroupImport_f window(dm, folder, parent);
        window.exec();
    };
}

void registerProductWindows()
{
    // The menu item MProduct; the pickers reach the open register as "TProduct_f". The windows
    // it opens are installed first: its buttons follow the hooks.
    registerWindow(QStringLiteral("TProduct_f"), [](Tmain_f &m) {
        installProductHooks(m.dataModule(), m.programFolder());
        return new TProduct_f(m.dataModule(), m.programFolder());
    });
    registerWindow(QStringLiteral("Tproduct_import_f"),
                   [](Tmain_f &m) { return new Tproduct_import_f(m.dataModule(), m.programFolder()); });
    registerWindow(QStringLiteral("TProductGroupImport_f"),
                   [](Tmain_f &m) { return new TProductGroupImport_f(m.dataModule(), m.programFolder()); });
    // The group register can be opened without the product register, so it installs the hooks
    // itself.
    registerWindow(QStringLiteral("TProductGroup_f"), [](Tmain_f &m) {
        installProductHooks(m.dataModule(), m.programFolder());
        return new TProductGroup_f(m.dataModule(), m.programFolder());
    });
}

} // namespace kovantu::app
