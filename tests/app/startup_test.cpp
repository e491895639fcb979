/*
 * Checks what happens between reading the user ini and having an open business database. The ini
 * and the program folder give a location and credentials, these form the connection settings, and
 * openBusinessDatabase creates or opens the file they name. The location, credential and path
 * tests compare plain values; the two tests that open databases work on real files in temporary
 * folders. InfoSetting has to run on an opened data module before setting() is asked for a value.
 */
#include "app/dbmdl.h"
#include "app/dbsettings.h"
#include "app/programfolder.h"
#include "app/startup.h"
#include "platform/db/query.h"
#include "platform/errors.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kovantu;

namespace {

struct LocationCase {
    const char *ini;
    const char *expected; // "~" stands for the program folder
};

// gtest finds this by the argument's type and names a failing case by its expected location
// instead of dumping the struct's bytes.
void PrintTo(const LocationCase &c, std::ostream *os) { *os << c.expected; }

class DatabaseLocations : public ::testing::TestWithParam<LocationCase> {};

TEST_P(DatabaseLocations, FollowTheUserIniRule)
{
    const app::ProgramFolder folder(QStringLiteral("/home/u/Kovantu"));
    ini::IniFile ini;
    ini.fromText(QString::fromUtf8(GetParam().ini));
    QString expected = QString::fromUtf8(GetParam().expected);
    // "~/data/other.idb" becomes "/home/u/Kovantu/data/other.idb" before the comparison.
    expected.replace(QLatin1Char('~'), folder.root());
    EXPECT_EQ(app::businessLocation(ini, folder), expected);
}

// Without a host, a missing or empty Datalocation gives the default file, and a path under
// C:\KOVANTU maps into the folder whatever its case. With a host the path belongs to the other
// machine, so it keeps its drive and backslashes. Protocol 2 drops the two backslashes before the
// host: \\OFFICE1 becomes "OFFICE1:".
INSTANTIATE_TEST_SUITE_P(Cases, DatabaseLocations, ::testing::Values(
    LocationCase{"", "~/data/kovantu_data.idb"},
    LocationCase{"[User]\nProtocol=1\nHostname=\nDatalocation=\n", "~/data/kovantu_data.idb"},
    LocationCase{"[user]\nprotocol=1\ndatalocation=C:\\KOVANTU\\data\\other.idb\n", "~/data/other.idb"},
    LocationCase{"[User]\nProtocol=1\nHostname=192.168.0.10\nDatalocation=c:\\Kovantu\\data\\kovantu_data.idb\n",
                 "192.168.0.10:c:\\Kovantu\\data\\kovantu_data.idb"},
    LocationCase{"[User]\nProtocol=2\nHostname=\\\\OFFICE1\nDatalocation=/srv/k.fdb\n", "OFFICE1:/srv/k.fdb"},
    LocationCase{"[User]\nProtocol=1\nDatalocation=/var/data/k.fdb\n", "/var/data/k.fdb"},
    // any protocol but "2" with a host is the TCP form; "2" without a host leads nowhere
    LocationCase{"[User]\nHostname=srv\nDatalocation=/srv/k.fdb\n", "srv:/srv/k.fdb"},
    LocationCase{"[User]\nProtocol=2\nHostname=\nDatalocation=/srv/k.fdb\n", ""}));

TEST(Credentials, EnvironmentThenUserIniThenTheDefaults)
{
    const app::ProgramFolder folder(QStringLiteral("/tmp/k"));
    ini::IniFile ini;
    EXPECT_EQ(app::businessConnection(ini, folder).user, QStringLiteral("sysdba"));
    EXPECT_EQ(app::businessConnection(ini, folder).password, QStringLiteral("masterkey"));
    // Each section holds its own password, so the checks below can tell which one a function read.
    ini.fromText(QStringLiteral("[Database]\nUser=KOVANTU\nPassword=fromini\n"
                                "[UpdateDatabase]\nPassword=updatepw\n"));
    EXPECT_EQ(app::businessConnection(ini, folder).user, QStringLiteral("KOVANTU"));
    EXPECT_EQ(app::businessConnection(ini, folder).password, QStringLiteral("fromini"));
    EXPECT_EQ(app::updateCredentials(ini).password, QStringLiteral("updatepw"));
    // The variable outranks the ini for the business connection only; the update credentials still
    // come from their own section.
    qputenv("KOVANTU_DB_PASSWORD", "fromenv");
    EXPECT_EQ(app::businessConnection(ini, folder).password, QStringLiteral("fromenv"));
    EXPECT_EQ(app::updateCredentials(ini).password, QStringLiteral("updatepw"))
        << "the update database never gets the business password";
    // The environment belongs to the whole process, so a value left behind would reach later
    // tests. The checks above are EXPECTs, which lets a failing one still arrive here.
    qunsetenv("KOVANTU_DB_PASSWORD");
}

TEST(ProgramFolder, FirstStartCreatesTheFolderTheDatabaseAndOpensIt)
{
    QTemporaryDir home;
    // The temporary folder exists but its Kovantu subfolder does not, so ensure() has to create
    // the root as well as the subfolders.
    const app::ProgramFolder folder(home.filePath(QStringLiteral("Kovantu")));
    ASSERT_TRUE(folder.ensure());
    for (const char *sub : {"data", "backup", "TableConf", "exceldata", "report", "image"})
        EXPECT_TRUE(QFileInfo(folder.filePath(QLatin1String(sub))).isDir()) << sub;

    ini::IniFile ini(folder.userIniPath());
    const db::ConnectionSettings settings = app::businessConnection(ini, folder);
    EXPECT_EQ(settings.location, folder.filePath(QStringLiteral("data/kovantu_data.idb")));
    {
        // The block ends the first data module before the second opens the same file, as between
        // two runs of the program.
        app::Tdbmdl_f dm;
        app::openBusinessDatabase(dm, settings);
        EXPECT_TRUE(dm.FDConnection1.isOpen());
        dm.InfoSetting();
        EXPECT_EQ(dm.setting(QStringLiteral("ki_total_handle")), QStringLiteral("반올림"));
        // A marker that a newly created database would not contain; reading it back after the
        // second start proves the file was reused.
        db::exec(dm.FDConnection1, QStringLiteral("update myinfo set my_name = '첫 실행'"));
    }
    // The second start opens the same database instead of creating another.
    app::Tdbmdl_f dm;
    app::openBusinessDatabase(dm, settings);
    dm.InfoSetting();
    EXPECT_EQ(dm.setting(QStringLiteral("my_name")), QStringLiteral("첫 실행"));
}

TEST(ProgramFolder, ADatabaseThatCannotBeCreatedOrOpenedGivesAKoreanMessageAndLeavesNothing)
{
    QTemporaryDir home;
    // One data module serves the three attempts, so a refused open must leave it fit for the next.
    app::Tdbmdl_f dm;
    db::ConnectionSettings nowhere;
    nowhere.location = home.filePath(QStringLiteral("no/such/folder/k.fdb"));
    try {
        app::openBusinessDatabase(dm, nowhere);
        // FAIL returns from the test rather than throwing, so the handler below does not swallow
        // it.
        FAIL() << "a database was created in a folder that does not exist";
    } catch (const UserError &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("데이터베이스를 만들 수 없습니다."))) << e.what();
    }
    EXPECT_FALSE(QFileInfo::exists(nowhere.location));

    db::ConnectionSettings garbage;
    garbage.location = home.filePath(QStringLiteral("garbage.fdb"));
    QFile f(garbage.location);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file exists, so this takes the opening path and expects the "cannot open" message, not
    // the "cannot create" one above.
    f.write(QByteArray(8192, 'x'));
    f.close();
    try {
        app::openBusinessDatabase(dm, garbage);
        FAIL() << "a file that is no database was opened";
    } catch (const UserError &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("데이터베이스를 열 수 없습니다."))) << e.what();
    }
    EXPECT_EQ(QFileInfo(garbage.location).size(), 8192) << "the file was left as it was";

    // A link whose data file is gone (a disk not mounted) gets no fresh, empty database.
    db::ConnectionSettings dangling;
    dangling.location = home.filePath(QStringLiteral("link.fdb"));
    const QString target = home.filePath(QStringLiteral("elsewhere.fdb"));
    // The link is made although its target does not exist. An existence check follows links and
    // reports such a file as missing, which would look like a first start.
    ASSERT_TRUE(QFile::link(target, dangling.location));
    EXPECT_THROW(app::openBusinessDatabase(dm, dangling), UserError);
    EXPECT_FALSE(QFileInfo::exists(target));
}

TEST(ProgramFolder, WindowsPathsOfTheProgramFolderMapIntoIt)
{
    const app::ProgramFolder folder(QStringLiteral("/home/u/Kovantu"));
    EXPECT_EQ(folder.mapWindowsPath(QStringLiteral("C:\\Kovantu\\backup")), QStringLiteral("/home/u/Kovantu/backup"));
    EXPECT_EQ(folder.mapWindowsPath(QStringLiteral("c:\\kovantu")), QStringLiteral("/home/u/Kovantu"));
    // A path outside the program folder keeps its drive and only has its separators turned.
    EXPECT_EQ(folder.mapWindowsPath(QStringLiteral("D:\\other\\x.idb")), QStringLiteral("D:/other/x.idb"));
    // The folder name must match as a whole: KovantuUpdate merely begins with Kovantu and stays
    // outside.
    EXPECT_EQ(folder.mapWindowsPath(QStringLiteral("c:\\KovantuUpdate\\a")), QStringLiteral("c:/KovantuUpdate/a"));
}

} // namespace
