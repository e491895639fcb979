#include "platform/ini/inifile.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using kovantu::ini::IniFile;

namespace {

TEST(IniFile, NamesCompareWithoutCaseAndSpellingSurvivesSave)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("User.ini"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("; kept comment\n[MainScreen]\nTop=10\nLeft = 20\n\n[User]\nDatalocation=c:\\Kovantu\\data\\kovantu_data.idb\n");
    }
    IniFile ini(path);
    ASSERT_TRUE(ini.load());
    EXPECT_EQ(ini.intValue(QStringLiteral("mainscreen"), QStringLiteral("TOP")), 10);
    EXPECT_EQ(ini.value(QStringLiteral("MAINSCREEN"), QStringLiteral("left")), QStringLiteral("20"));
    EXPECT_EQ(ini.value(QStringLiteral("user"), QStringLiteral("datalocation")),
              QStringLiteral("c:\\Kovantu\\data\\kovantu_data.idb"));

    ini.setValue(QStringLiteral("MAINSCREEN"), QStringLiteral("top"), 30); // existing key, other case
    ini.setValue(QStringLiteral("Splitter"), QStringLiteral("TCustomer_f"), QStringLiteral("250"));
    ini.setValue(QStringLiteral("Setting"), QStringLiteral("Name"), QStringLiteral("홍길동"));
    ASSERT_TRUE(ini.save());

    IniFile again(path);
    ASSERT_TRUE(again.load());
    EXPECT_EQ(again.intValue(QStringLiteral("MainScreen"), QStringLiteral("Top")), 30);
    EXPECT_EQ(again.keys(QStringLiteral("mainscreen")), QStringList({"Top", "Left"}));
    EXPECT_EQ(again.value(QStringLiteral("setting"), QStringLiteral("name")), QStringLiteral("홍길동"));
    EXPECT_EQ(again.sections(), QStringList({"MainScreen", "User", "Splitter", "Setting"}));
    EXPECT_TRUE(again.toText().startsWith(QStringLiteral("; kept comment\n")));
}

TEST(IniFile, MissingFileIsEmptyAndRemovalWorks)
{
    QTemporaryDir dir;
    IniFile ini(dir.filePath(QStringLiteral("none.ini")));
    EXPECT_TRUE(ini.load());
    EXPECT_TRUE(ini.sections().isEmpty());
    EXPECT_EQ(ini.value(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("x")), QStringLiteral("x"));
    EXPECT_EQ(ini.intValue(QStringLiteral("a"), QStringLiteral("b"), 7), 7);

    ini.fromText(QStringLiteral("[A]\nk=1\nj=2\n[b]\nk=3\n"));
    ini.remove(QStringLiteral("a"), QStringLiteral("K"));
    ini.removeSection(QStringLiteral("B"));
    EXPECT_FALSE(ini.contains(QStringLiteral("A"), QStringLiteral("k")));
    EXPECT_TRUE(ini.contains(QStringLiteral("A"), QStringLiteral("j")));
    EXPECT_FALSE(ini.hasSection(QStringLiteral("b")));
    EXPECT_EQ(ini.toText(), QStringLiteral("[A]\nj=2\n"));
}

} // namespace
