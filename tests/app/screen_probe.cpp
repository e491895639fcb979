// Opens the main window on the display it is given, with the program folder of KOVANTU_HOME,
// and prints where its frame ended up and the screen's work area once the window manager has
// placed it: "frame x y w h area x y w h state".
#include "app/dbmdl.h"
#include "app/main.h"
#include "app/programfolder.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScreen>
#include <QTextStream>

using namespace kovantu;

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const app::ProgramFolder folder;
    if (!folder.ensure())
        return 2;
    app::Tdbmdl_f dm;
    app::Tmain_f form(dm, folder);
    form.show();
    // The window manager frames and places the window a little after it is shown.
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 2500)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    const QRect f = form.frameGeometry();
    const QRect a = form.screen()->availableGeometry();
    QTextStream(stdout) << "frame " << f.x() << ' ' << f.y() << ' ' << f.width() << ' ' << f.height() << " area "
                        << a.x() << ' ' << a.y() << ' ' << a.width() << ' ' << a.height() << ' '
                        << (form.isMaximized() ? "maximized" : "normal") << Qt::endl;
    return 0;
}
