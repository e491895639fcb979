#include "masters/products/windows.h"

#include "app/main.h"
#include "app/mainmenu.h"
#include "masters/products/producthooks.h"

namespace kovantu::app {

ProductWindowHooks &productWindowHooks()
{
    static ProductWindowHooks hooks;
    return hooks;
}

void registerProductWindows()
{
}

} // namespace kovantu::app
