// An error that no window caught ends the action with the application's error box, not the
// program: the texts by kind of error, one box at a time, and a real click in a program of its own.
#include "app/errorbox.h"
#include "platform/db/database.h"
#include "platform/errors.h"
#include "support/boxanswerer.h"

#include <QProcess>
#include <QTimer>

#include <gtest/gtest.h>

using namespace kovantu;

namespace {

TEST(ErrorBox, SaysEachKindOfErrorInItsOwnWords)
{
    EXPECT_EQ(app::errorBoxText(UserError(QStringLiteral("사용 권한이 제한 되어있습니다."))),
              QStringLiteral("사용 권한이 제한 되어있습니다."));
    EXPECT_EQ(app::errorBoxText(db::BusyError(db::DbError(QStringLiteral("lock conflict")))), kBusyElsewhere);
    EXPECT_EQ(app::errorBoxText(db::DbError(QStringLiteral("Table unknown"))),
              QStringLiteral("데이터베이스 오류로 작업을 마치지 못했습니다.\nTable unknown"));
    EXPECT_EQ(app::errorBoxText(std::runtime_error("bad")), QStringLiteral("오류로 작업을 마치지 못했습니다.\nbad"));
}

TEST(ErrorBox, ShowsOneBoxAndTheEventCountsAsNotHandled)
{
    test::BoxAnswerer boxes;
    bool nestedHandled = true;
    // An error raised again while the box is up (a paint behind it, say) opens no second box.
    QTimer::singleShot(0, [&] {
        nestedHandled = app::deliverShowingErrors([]() -> bool { throw db::DbError(QStringLiteral("again")); });
    });
    const bool handled = app::deliverShowingErrors([]() -> bool { throw db::DbError(QStringLiteral("first")); });
    EXPECT_FALSE(handled);
    EXPECT_FALSE(nestedHandled);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_TRUE(boxes.shown[0].text.endsWith(QStringLiteral("first")));
    EXPECT_EQ(boxes.shown[0].icon, QMessageBox::Critical);
    EXPECT_TRUE(app::deliverShowingErrors([] { return true; }));
}

TEST(ErrorBox, AFailingClickLeavesTheProgramRunning)
{
    QProcess probe;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    probe.setProcessEnvironment(env);
    probe.start(QStringLiteral(KOVANTU_ERRORBOX_PROBE), {});
    ASSERT_TRUE(probe.waitForStarted(10000));
    const bool finished = probe.waitForFinished(30000);
    if (!finished)
        probe.kill();
    const QString said = QString::fromUtf8(probe.readAllStandardOutput());
    ASSERT_TRUE(finished) << said.toStdString();
    EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit) << said.toStdString();
    EXPECT_EQ(probe.exitCode(), 0);
    EXPECT_EQ(said.count(QStringLiteral("box 데이터베이스 오류로 작업을 마치지 못했습니다. lost connection")), 2)
        << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("alive after 2 clicks"))) << said.toStdString();
}

} // namespace
