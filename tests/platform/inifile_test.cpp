/*
 * Round trips of IniFile through a real file in a temporary directory. Each of the first two tests
 * writes raw bytes, loads them, changes values, saves, and then loads the result with a second
 * IniFile, so what is compared comes from disk and not from the first object's memory. The last
 * one starts from a path with no file and then works on text alone through fromText and toText.
 * Between them they fix that names match in either case, that comments and order survive, and that
 * saving yields UTF-8 whatever came in.
 */
#include "platform/ini/inifile.h"
#include "platform/text/cp949.h"

#include <QFile>
#include <QStringDecoder>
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
        // The fixture mixes "Top=10" with "Left = 20", so blanks around the equals sign must be
        // dropped for value() to give "20". The comment stands before the first section, where it
        // belongs to none.
        f.write("; kept comment\n[MainScreen]\nTop=10\nLeft = 20\n\n[User]\nDatalocation=c:\\Kovantu\\data\\kovantu_data.idb\n");
    }
    IniFile ini(path);
    ASSERT_TRUE(ini.load());
    EXPECT_EQ(ini.intValue(QStringLiteral("mainscreen"), QStringLiteral("TOP")), 10);
    EXPECT_EQ(ini.value(QStringLiteral("MAINSCREEN"), QStringLiteral("left")), QStringLiteral("20"));
    EXPECT_EQ(ini.value(QStringLiteral("user"), QStringLiteral("datalocation")),
              QStringLiteral("c:\\Kovantu\\data\\kovantu_data.idb"));

    // If this made a second key instead of finding "Top", the key list read back below would be
    // longer than Top, Left.
    ini.setValue(QStringLiteral("MAINSCREEN"), QStringLiteral("top"), 30); // existing key, other case
    ini.setValue(QStringLiteral("Splitter"), QStringLiteral("TCustomer_f"), QStringLiteral("250"));
    ini.setValue(QStringLiteral("Setting"), QStringLiteral("Name"), QStringLiteral("홍길동"));
    ASSERT_TRUE(ini.save());

    IniFile again(path);
    ASSERT_TRUE(again.load());
    EXPECT_EQ(again.intValue(QStringLiteral("MainScreen"), QStringLiteral("Top")), 30);
    EXPECT_EQ(again.keys(QStringLiteral("mainscreen")), QStringList({"Top", "Left"}));
    EXPECT_EQ(again.value(QStringLiteral("setting"), QStringLiteral("name")), QStringLiteral("홍길동"));
    // Old sections keep their place and spelling, and new ones are appended in the order they were
    // set.
    EXPECT_EQ(again.sections(), QStringList({"MainScreen", "User", "Splitter", "Setting"}));
    EXPECT_TRUE(again.toText().startsWith(QStringLiteral("; kept comment\n")));
}

TEST(IniFile, AFileInTheKoreanAnsiCodePageIsReadAsSuchAndSavedAsUtf8)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("User.ini"));
    const QString location = QStringLiteral("D:\\코반투\\자료\\거래처 장부.idb");
    const QString body = QStringLiteral("; 설정 파일\r\n[User]\r\nDatalocation=%1\r\n[Setting]\r\nName=홍길동\r\n").arg(location);
    const QByteArray cp949 = kovantu::text::toCp949(body);
    // Equal bytes would mean the text was pure ASCII, and then reading it would prove nothing
    // about which encoding was chosen.
    ASSERT_NE(cp949, body.toUtf8()) << "the fixture must not be UTF-8 as well";
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(cp949);
    }
    IniFile ini(path);
    ASSERT_TRUE(ini.load());
    EXPECT_EQ(ini.value(QStringLiteral("User"), QStringLiteral("Datalocation")), location);
    EXPECT_EQ(ini.value(QStringLiteral("Setting"), QStringLiteral("Name")), QStringLiteral("홍길동"));

    ini.setValue(QStringLiteral("Setting"), QStringLiteral("NameCheck"), QStringLiteral("Y"));
    ASSERT_TRUE(ini.save());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QStringDecoder utf8(QStringConverter::Utf8);
    // Assigning to QString runs the decoding, so hasError() has a meaning only after this line.
    const QString saved = utf8(f.readAll());
    EXPECT_FALSE(utf8.hasError()) << "saved as UTF-8";
    EXPECT_TRUE(saved.contains(QStringLiteral("Datalocation=") + location)) << saved.toStdString();
    // The file was written with CR LF, and the saved text has a bare LF after its first line.
    EXPECT_TRUE(saved.startsWith(QStringLiteral("; 설정 파일\n")));

    IniFile again(path);
    ASSERT_TRUE(again.load());
    EXPECT_EQ(again.value(QStringLiteral("User"), QStringLiteral("Datalocation")), location);
}

TEST(IniFile, MissingFileIsEmptyAndRemovalWorks)
{
    QTemporaryDir dir;
    IniFile ini(dir.filePath(QStringLiteral("none.ini")));
    // A file that does not exist is no failure: load() returns true and leaves nothing behind, so
    // reads fall back to the default the caller passes.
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
    // Removing k leaves j under [A], and removing section b takes its k with it, header included.
    EXPECT_EQ(ini.toText(), QStringLiteral("[A]\nj=2\n"));
}

} // namespace
