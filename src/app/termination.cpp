#include "app/termination.h"

#include "app/main.h"

#include <QApplication>
#include <QDialog>
#include <QSocketNotifier>
#include <QtDebug>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace kovantu::app {
namespace {

#ifdef Q_OS_UNIX
int signalPipe[2] = {-1, -1};

void onTerminate(int)
{
    const char byte = 1;
    // Only what a signal handler may do; a full pipe already holds a request.
    if (::write(signalPipe[0], &byte, 1) < 0) {
    }
}
#endif

} // namespace

void endProgram()
{
    // Each as if closed without an answer. A dialog that refuses to be rejected is hidden, which
    // ends its event loop all the same.
    for (int left = 100; left > 0; --left) {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            break;
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
        else
            modal->close();
        if (modal->isVisible())
            modal->hide();
    }
    if (Tmain_f *main = programMainWindow())
        main->close();
    QCoreApplication::quit();
}

void installTerminationHandler()
{
#ifdef Q_OS_UNIX
    if (signalPipe[0] >= 0 || !qApp)
        return;
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0) {
        qWarning("no socket pair for SIGTERM: the program ends on it without closing its windows");
        return;
    }
    auto *notifier = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        char byte = 0;
        if (::read(signalPipe[1], &byte, 1) == 1)
            endProgram();
    });
    struct sigaction action = {};
    action.sa_handler = onTerminate;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
#endif
}

} // namespace kovantu::app
