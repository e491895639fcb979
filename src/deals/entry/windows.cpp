#include "deals/entry/windows.h"

#include "app/main.h"
#include "app/mainmenu.h"

namespace kovantu::app {

void registerDealEntryWindows()
{
}

} // namespace kovantu::app
