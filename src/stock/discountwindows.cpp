/*
 * Registers a factory for each of the two discount windows under its class name, so that a caller
 * holding just the name can have one created.
 */
#include "stock/discountwindows.h"

#include "app/main.h"
#include "app/mainmenu.h"
#include "stock/discountimport.h"
#include "stock/discountwindow.h"

namespace kovantu::app {

void registerDiscountWindows()
{
    registerWindow(QStringLiteral("TDiscount_f"),
                   [](Tmain_f &m) { return new TDiscount_f(m.dataModule(), m.programFolder()); });
    registerWindow(QStringLiteral("TDiscountImport_f"),
                   [](Tmain_f &m) { return new TDiscountImport_f(m.dataModule(), m.programFolder()); });
}

} // namespace kovantu::app
