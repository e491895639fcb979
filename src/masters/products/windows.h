#pragma once

namespace kovantu::app {

class Tdbmdl_f;
class ProgramFolder;

// Sets the hooks through which the product register opens the delete dialog, the merge, the
// bulk windows and the group windows.
void installProductHooks(Tdbmdl_f &dm, const ProgramFolder &folder);

// Registers the product windows with the menu's window registry.
void registerProductWindows();

} // namespace kovantu::app
