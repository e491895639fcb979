#pragma once

namespace kovantu::app {

// How every box of every window takes the keyboard and the wheel, installed once on the
// application before the first window:
// - A line edit, spin box, date box or editable drop-down that the focus enters from the keyboard
//   (Tab, Shift+Tab, a shortcut, or a program step that follows Enter) has its text selected, so
//   what is typed next replaces it. A mouse click keeps Qt's caret where the click put it.
// - A spin box, date box or drop-down takes the wheel only while it has the focus, and the wheel
//   never gives it the focus: over any other the wheel goes on to the window beneath, so a form
//   scrolls without changing what the pointer passes over.
void installInputBehaviour();

} // namespace kovantu::app
