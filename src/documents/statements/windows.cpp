#include "documents/statements/windows.h"

namespace kovantu::app {

void registerStatementWindows()
{
}

} // namespace kovantu::app
