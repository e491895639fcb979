#pragma once

namespace kovantu::app {
class ProgramFolder;

// Registers every window the menu opens, library by library; the program calls it once before
// its main window is made.
void registerAllWindows(const ProgramFolder &folder);

} // namespace kovantu::app
