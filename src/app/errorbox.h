#pragma once

#include <QApplication>
#include <QString>

#include <exception>
#include <functional>

namespace kovantu::app {

// What the application's error box says for an error no window caught: a user error's own
// message, the busy message, a database error's text under one sentence, any other error's text.
QString errorBoxText(const std::exception &e);

// Runs one delivery of an event; an error leaving it is shown in the application's error box
// over the window in front, and the event counts as not handled. While that box is up, a further
// error is only logged, so a failing paint cannot stack boxes.
bool deliverShowingErrors(const std::function<bool()> &deliver);

// The program's application object: an error that leaves an event handler (a click, a key, a
// timer) ends the action, not the program. The action's own transaction has rolled back.
class Application : public QApplication {
public:
    Application(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

} // namespace kovantu::app
