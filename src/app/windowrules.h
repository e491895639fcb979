#pragma once

#include <QFont>
#include <QString>

class QWidget;

namespace kovantu::app {

// What every window of the program shares, installed once on the application before the first
// window:
// - Enter on a focused push or tool button presses it as Space does; where no button has the
//   focus a dialog's default button keeps Enter.
// - A message box is as wide as its caption needs in a title bar with every button a window
//   manager may put beside it, so the program's title is never cut.
void installWindowRules();

// The font window managers draw captions in, as the caption rule measures them.
QFont titleBarFont();
// The width a window needs for its whole caption in a title bar beside the icon and the buttons.
int captionWidth(const QString &caption, const QWidget *window);

} // namespace kovantu::app
