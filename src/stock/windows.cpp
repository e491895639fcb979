/*
 * Hands the window registry two factories by window name: the first passes its window the whole
 * main form, the second only the data module and program folder.
 */
#include "stock/windows.h"

#include "app/main.h"
#include "app/mainmenu.h"
#include "stock/assignmentprice.h"
#include "stock/inventorymanagement.h"

namespace kovantu::stock {

void registerStockWindows()
{
    app::registerWindow(QStringLiteral("TInventoryManagement_f"),
                        [](app::Tmain_f &m) { return new TInventoryManagement_f(m); });
    app::registerWindow(QStringLiteral("TAssignmentPrice_f"), [](app::Tmain_f &m) {
        return new TAssignmentPrice_f(m.dataModule(), m.programFolder());
    });
}

} // namespace kovantu::stock
