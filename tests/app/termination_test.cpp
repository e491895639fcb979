// SIGTERM ends the program as "종료" does without the backup: from behind a dialog and a question,
// the main window closes (keeping its position) and the program returns normally.
#include "platform/ini/inifile.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

namespace {

TEST(Termination, SigtermEndsTheProgramFromAnyDialogLikeTheExitWithoutBackup)
{
    QTemporaryDir home;
    QProcess probe;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KOVANTU_HOME"), home.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    probe.setProcessEnvironment(env);
    probe.start(QStringLiteral(KOVANTU_TERMINATION_PROBE), {});
    ASSERT_TRUE(probe.waitForStarted(10000));
    QByteArray said;
    for (QDeadlineTimer deadline(30000); !said.contains("ready\n") && !deadline.hasExpired();)
        if (probe.waitForReadyRead(200))
            said += probe.readAllStandardOutput();
    ASSERT_TRUE(said.contains("ready\n")) << said.toStdString();

    ASSERT_EQ(::kill(pid_t(probe.processId()), SIGTERM), 0);
    const bool finished = probe.waitForFinished(10000);
    if (!finished)
        probe.kill();
    said += probe.readAllStandardOutput();
    ASSERT_TRUE(finished) << "still running after SIGTERM: " << said.toStdString();
    EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit) << "killed by the signal instead of ending";
    EXPECT_EQ(probe.exitCode(), 0);
    EXPECT_TRUE(said.contains("question not yes\n")) << "a question is never answered Yes: " << said.toStdString();
    EXPECT_TRUE(said.contains("dialog rejected\n")) << said.toStdString();
    EXPECT_TRUE(said.contains("ended 0\n")) << said.toStdString();

    // The main window kept its position as it closed, as after "종료".
    kovantu::ini::IniFile ini(home.filePath(QStringLiteral("User.ini")));
    ASSERT_TRUE(ini.load());
    EXPECT_EQ(ini.value(QStringLiteral("MainScreen"), QStringLiteral("Left")), QStringLiteral("123"));
    EXPECT_EQ(ini.value(QStringLiteral("MainScreen"), QStringLiteral("Top")), QStringLiteral("77"));
    EXPECT_EQ(ini.value(QStringLiteral("MainScreen"), QStringLiteral("Width")), QStringLiteral("640"));
}

} // namespace
