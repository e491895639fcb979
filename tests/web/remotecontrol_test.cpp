// The remote-support window hands the installation's page to the default browser, on showing
// and on "인터넷 페이지로 연결"; the menu reaches it once it is registered.
#include "web/remotecontrol.h"

#include "app/libmain.h"
#include "app/mainmenu.h"
#include "platform/apptitle.h"
#include "platform/ini/inifile.h"
#include "support/boxanswerer.h"
#include "support/screenshots.h"
#include "web/windows.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

using namespace kovantu;
using web::TRemortControl_f;

namespace {

// Swaps the process-wide function that opens addresses for one that records them, so no browser
// starts and a test can compare what would have been opened.
class RemoteSupport : public ::testing::Test {
protected:
    void SetUp() override
    {
        setApplicationTitle(QStringLiteral("Kovantu v1.0"));
        qunsetenv("KOVANTU_REMOTE_SUPPORT_URL");
        saved = app::desktopOpener();
        // Returning true tells the window that the address was opened. The function captures this
        // fixture, so TearDown has to put the saved one back before the fixture goes away.
        app::desktopOpener() = [this](const QUrl &url) {
            opened << url.toString();
            return true;
        };
    }
    void TearDown() override { app::desktopOpener() = saved; }

    // Has to run before the window is shown, since showing it already opens the page.
    void setPage(const QString &address)
    {
        ini::IniFile ini(folder.userIniPath());
        ini.setValue(QStringLiteral("Installation"), QStringLiteral("RemoteSupportUrl"), address);
        ASSERT_TRUE(ini.save());
    }

    QTemporaryDir home;
    app::ProgramFolder folder{home.path()};
    std::function<bool(const QUrl &)> saved;
    QStringList opened;
};

TEST_F(RemoteSupport, ThePageOpensInTheBrowserOnShowAndOnTheButton)
{
    setPage(QStringLiteral("https://support.example.test/remote"));
    TRemortControl_f form(folder);
    EXPECT_EQ(form.windowTitle(), QString::fromUtf8("원격지원 연결"));
    EXPECT_EQ(form.btn_url->text(), QString::fromUtf8("인터넷 페이지로 연결"));
    EXPECT_EQ(form.ac_url->text(), QString::fromUtf8("직접연결"));
    form.show();
    // Showing the window opens the page exactly once, before the button is touched.
    EXPECT_EQ(opened, QStringList{QStringLiteral("https://support.example.test/remote")});
    form.btn_url->click();
    EXPECT_EQ(opened.size(), 2);
    // value(1) gives an empty string when there is no second entry, where an index would be out of
    // range.
    EXPECT_EQ(opened.value(1), QStringLiteral("https://support.example.test/remote"));
    EXPECT_TRUE(form.grab().save(kovantu::test::screenshotPath("remote_support.png")));
    form.btn_ext->click();
    EXPECT_FALSE(form.isVisible());
}

TEST_F(RemoteSupport, WithoutAPageItSaysSoAndOpensNothing)
{
    TRemortControl_f form(folder);
    // Has to exist before show(), because the message comes up during the showing.
    kovantu::test::BoxAnswerer boxes;
    form.show();
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(boxes.texts(), QStringList{QString::fromUtf8("열 주소가 설정되어 있지 않습니다.")});
}

TEST_F(RemoteSupport, RegisteredForTheMenu)
{
    // Removes what an earlier test may have registered, so that the check proves this call.
    // registerWebWindows also adds Tpost_f, hence the two removals at the end.
    app::unregisterWindow(QStringLiteral("TRemortControl_f"));
    web::registerWebWindows(folder);
    EXPECT_TRUE(app::isWindowRegistered(QStringLiteral("TRemortControl_f")));
    app::unregisterWindow(QStringLiteral("TRemortControl_f"));
    app::unregisterWindow(QStringLiteral("Tpost_f"));
}

} // namespace
