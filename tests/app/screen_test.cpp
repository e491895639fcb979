// The main window under a real window system: Xvfb with a window manager, so the frame and title
// bar the manager adds are counted.
#include "platform/ini/inifile.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QRect>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Starts an X server and then a window manager on it for each test. The windows under test run in
// separate probe processes that get this display through their environment, so the test process
// itself never has to connect to it.
class RealScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        const QString wm = QStandardPaths::findExecutable(QStringLiteral("openbox"));
        if (xvfb.isEmpty() || wm.isEmpty())
            GTEST_SKIP() << "Xvfb or openbox is not installed (scripts/install-deps.sh installs both)";
        // Xvfb chooses a free display itself and writes its number once it accepts clients.
        server = std::make_unique<QProcess>();
        server->start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                             QStringLiteral("0"), QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"),
                             QStringLiteral("tcp")});
        QByteArray number;
        // The number may arrive in pieces, so reading goes on until the newline. The 10 seconds
        // apply to each wait; a timeout or a server that exits ends the loop.
        while (!number.contains('\n') && server->waitForReadyRead(10000))
            number += server->readAllStandardOutput();
        if (!number.trimmed().isEmpty()) {
            // Output of "7\n" becomes the display name ":7".
            display = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
        } else {
            // Read before stopServer(), which destroys the process object and its output.
            server_error = QString::fromLocal8Bit(server->readAllStandardError());
            stopServer();
        }
        if (display.isEmpty())
            GTEST_SKIP() << "Xvfb did not start: " << server_error.toStdString();
        manager = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display);
        manager->setProcessEnvironment(env);
        manager->start(wm, {});
        ASSERT_TRUE(manager->waitForStarted());
        QThread::msleep(700); // the manager takes the screen before the window comes
    }
    // Runs after a skipped SetUp() as well, when manager or server may be null. The manager is
    // stopped before the server it is connected to.
    void TearDown() override
    {
        if (manager) {
            manager->terminate();
            manager->waitForFinished(3000);
        }
        stopServer();
    }
    // Called from a failed start and again from TearDown(); the reset makes the second call do
    // nothing.
    void stopServer()
    {
        if (!server)
            return;
        server->terminate();
        server->waitForFinished(3000);
        server.reset();
    }

    struct Placed {
        QRect frame, area;
        bool maximized = false;
    };
    QProcessEnvironment onScreen() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display);
        // Overrides whatever platform the test run itself uses, such as offscreen, because only
        // xcb windows are framed by the window manager.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        return env;
    }

    Placed openMainWindow(const QString &home)
    {
        QProcess probe;
        QProcessEnvironment env = onScreen();
        env.insert(QStringLiteral("KOVANTU_HOME"), home);
        probe.setProcessEnvironment(env);
        probe.start(QStringLiteral(KOVANTU_SCREEN_PROBE), {});
        // Leaves ample room for the 2.5 seconds the probe itself waits for its window to be
        // placed.
        EXPECT_TRUE(probe.waitForFinished(30000));
        const QStringList words = QString::fromUtf8(probe.readAllStandardOutput()).split(u' ', Qt::SkipEmptyParts);
        // The probe's line has 11 words: "frame" at 0, its numbers at 1 to 4, "area" at 5, its
        // numbers at 6 to 9 and the state at 10. The state still carries the newline, hence the
        // trimming below. With fewer words the returned area is invalid, which stops the caller at
        // its isValid() check.
        if (words.size() < 11) {
            ADD_FAILURE() << "the probe printed nothing: " << probe.readAllStandardError().toStdString();
            return {};
        }
        const auto rect = [&](int at) {
            return QRect(words[at].toInt(), words[at + 1].toInt(), words[at + 2].toInt(), words[at + 3].toInt());
        };
        return {rect(1), rect(6), words[10].trimmed() == QLatin1String("maximized")};
    }

    QString display, server_error;
    std::unique_ptr<QProcess> server, manager;
};

TEST_F(RealScreen, TheMainWindowWithItsTitleBarLiesInsideTheScreen)
{
    struct Case {
        const char *what;
        const char *top, *left, *height, *width; // nullptr: a fresh program folder
    };
    // Measured against the 1280x800 screen: 5000 exceeds both sides, a left of 6000 lies wholly
    // outside, and a left of 1000 with a width of 700 ends at 1700, past the right edge.
    const Case cases[] = {
        {"first start", nullptr, nullptr, nullptr, nullptr},
        {"stored larger than the screen", "0", "0", "5000", "5000"},
        {"stored off every screen", "4000", "6000", "500", "700"},
        {"stored partly past the right edge", "100", "1000", "500", "700"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir home;
        // top speaks for all four values: when it is null, no User.ini is written and the program
        // starts with an empty folder.
        if (c.top) {
            kovantu::ini::IniFile ini(QDir(home.path()).filePath(QStringLiteral("User.ini")));
            const QString s = QStringLiteral("MainScreen");
            ini.setValue(s, QStringLiteral("Top"), QString::fromLatin1(c.top));
            ini.setValue(s, QStringLiteral("Left"), QString::fromLatin1(c.left));
            ini.setValue(s, QStringLiteral("Height"), QString::fromLatin1(c.height));
            ini.setValue(s, QStringLiteral("Width"), QString::fromLatin1(c.width));
            ASSERT_TRUE(ini.save());
        }
        const Placed p = openMainWindow(home.path());
        ASSERT_TRUE(p.area.isValid());
        EXPECT_TRUE(p.area.contains(p.frame)) << "frame " << p.frame.x() << "," << p.frame.y() << " "
                                              << p.frame.width() << "x" << p.frame.height();
        // Keeps a frame squeezed to almost nothing from passing merely because it fits.
        EXPECT_GT(p.frame.height(), 200);
        if (!c.top) {
            EXPECT_TRUE(p.maximized) << "a first start takes the whole work area";
        }
    }
}

// A click while a long save or import runs under the gauge could close its window or start the
// same work again inside it; it is taken once the work is over, and not lost.
TEST_F(RealScreen, AClickDuringTheGaugesWorkWaitsUntilTheWorkIsOver)
{
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    if (xdotool.isEmpty())
        GTEST_SKIP() << "xdotool is not installed (scripts/install-deps.sh installs it)";
    QProcess probe;
    probe.setProcessEnvironment(onScreen());
    probe.start(QStringLiteral(KOVANTU_GAUGE_PROBE), {});
    ASSERT_TRUE(probe.waitForStarted());
    QByteArray out;
    // The click must not be sent before the probe reports "ready x y", since those two numbers are
    // the place to click.
    while (!out.contains('\n') && probe.waitForReadyRead(10000))
        out += probe.readAllStandardOutput();
    const QStringList ready = QString::fromUtf8(out).trimmed().split(u' ');
    ASSERT_EQ(ready.size(), 3) << out.toStdString() << probe.readAllStandardError().toStdString();
    ASSERT_EQ(ready[0], QStringLiteral("ready"));
    QProcess click;
    click.setProcessEnvironment(onScreen());
    click.start(xdotool, {QStringLiteral("mousemove"), ready[1], ready[2], QStringLiteral("click"), QStringLiteral("1")});
    ASSERT_TRUE(click.waitForFinished(5000));
    ASSERT_EQ(click.exitCode(), 0) << click.readAllStandardError().toStdString();
    // The probe ends by itself; its remaining output, with the click counts, is complete only
    // then.
    ASSERT_TRUE(probe.waitForFinished(20000));
    out += probe.readAllStandardOutput();
    // No click was counted while the work ran and exactly one afterwards, so it was neither taken
    // early nor dropped.
    EXPECT_TRUE(out.contains("during 0 after 1")) << out.toStdString();
}

} // namespace
