#pragma once

namespace kovantu::app {

// SIGTERM ends the program as "종료" does without its backup. The signal handler only writes a
// byte into a socket pair; the screen thread then runs endProgram. Once, before the first window.
void installTerminationHandler();

// Closes every open dialog unanswered, the front one first, closes the main window (which keeps
// its position) and ends the event loops; a dialog opened after this returns at once.
void endProgram();

} // namespace kovantu::app
