#include "books/windows.h"

#include "app/main.h"
#include "app/mainmenu.h"

namespace kovantu::app {

void registerBookWindows()
{
}

} // namespace kovantu::app
