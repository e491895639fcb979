// A program of its own application object with one button whose click fails with a database
// error, clicked for real through the event loop: it says what the error box showed and whether
// it is still running afterwards.
#include "app/errorbox.h"
#include "platform/db/database.h"
#include "support/boxanswerer.h"

#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cstdio>

using namespace kovantu;

int main(int argc, char **argv)
{
    app::Application application(argc, argv);
    QPushButton button(QStringLiteral("저장"));
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, [&] {
        ++clicks;
        throw db::DbError(QStringLiteral("lost connection"));
    });
    button.show();
    test::BoxAnswerer boxes;
    QTimer::singleShot(100, [&] { QTest::mouseClick(&button, Qt::LeftButton); });
    QTimer::singleShot(600, [&] { QTest::mouseClick(&button, Qt::LeftButton); });
    QTimer::singleShot(1200, [&] {
        for (const test::ShownBox &box : boxes.shown)
            std::printf("box %s\n", box.text.toUtf8().replace('\n', ' ').constData());
        std::printf("alive after %d clicks\n", clicks);
        std::fflush(stdout);
        QApplication::quit();
    });
    return QApplication::exec();
}
