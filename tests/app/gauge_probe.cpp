// Shows a button, then runs a three-second loop under the gauge, as a save or an import does,
// and prints how many clicks on the button came during the loop and how many after it:
// "ready x y" (a point of the button outside the gauge, on the screen) once the loop starts,
// then "during N after M".
#include "app/smallwindows.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTextStream>
#include <QThread>

using namespace kovantu;

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setGeometry(200, 200, 400, 300);
    auto *button = new QPushButton(QStringLiteral("저장"), &window);
    button->setGeometry(0, 0, 400, 300);
    // Everything that comes for a while, as the event loop would take it.
    const auto settle = [] {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 1500)
            QApplication::processEvents(QEventLoop::AllEvents, 50);
    };
    window.show();
    settle();

    bool running = false;
    int during = 0, after = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++(running ? during : after); });
    {
        app::GaugeScope gauge(300, &window);
        running = true;
        // The gauge stands over the window's middle; the point lies in a corner of the button.
        const QPoint at = button->mapToGlobal(QPoint(30, 30));
        QTextStream(stdout) << "ready " << at.x() << ' ' << at.y() << Qt::endl;
        for (int i = 0; i < 300; ++i) {
            QThread::msleep(10);
            gauge.step();
        }
        running = false;
    }
    settle();
    QTextStream(stdout) << "during " << during << " after " << after << Qt::endl;
    return 0;
}
