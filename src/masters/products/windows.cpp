#include "masters/products/windows.h"

#include "app/main.h"
#include "app/mainmenu.h"

namespace kovantu::app {

void registerProductWindows()
{
}

} // namespace kovantu::app
