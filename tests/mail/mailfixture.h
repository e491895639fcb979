/*
 * SetUp redirects the environment before asking for the documents folder, then replaces the
 * opener, opens the database and calls InfoSetting on the open connection. TearDown restores the
 * opener and the environment, since both outlive a single test in the process. A derived fixture
 * must run this SetUp before it uses documents() or db().
 */
#pragma once

// What the mail window tests share: a database, a program folder, a documents folder of the
// test's own (HOME and XDG_CONFIG_HOME point into a private folder) and the desktop opener
// recorded instead of run.
#include "app/dbmdl.h"
#include "app/libmain.h"
#include "app/programfolder.h"
#include "platform/apptitle.h"
#include "platform/db/query.h"
#include "support/testdb.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

// Found by GoogleTest through argument-dependent lookup, so it must stay in the global namespace,
// where QString lives.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList &texts, std::ostream *os)
{
    *os << '[' << texts.join(QStringLiteral("], [")).toStdString() << ']';
}

namespace kovantu::test {

inline QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

class MailFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        QApplication::setFont(QFont(QStringLiteral("NanumGothic"), 9));
        setApplicationTitle(QStringLiteral("Kovantu v1.0"));
        savedHome_ = qgetenv("HOME");
        savedXdg_ = qgetenv("XDG_CONFIG_HOME");
        qputenv("HOME", QFile::encodeName(user.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(user.filePath(QStringLiteral(".config"))));
        QDir().mkpath(user.filePath(QStringLiteral(".config")));
        QDir().mkpath(documents());
        QFile dirs(user.filePath(QStringLiteral(".config/user-dirs.dirs")));
        ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
        dirs.write("XDG_DOCUMENTS_DIR=\"" + QFile::encodeName(documents()) + "\"\n");
        dirs.close();
        // Stops the test if the lookup still leads outside the private folder.
        ASSERT_EQ(app::DocumentsFolder(), documents());

        savedOpener_ = app::desktopOpener();
        // The lambda captures this, so it must be removed before the fixture is destroyed.
        // Returning true reports the file as opened.
        app::desktopOpener() = [this](const QUrl &url) {
            opened << url;
            return true;
        };
        ASSERT_TRUE(folder.ensure());
        dm.FDConnection1.open(t.settings());
        dm.InfoSetting();
    }
    void TearDown() override
    {
        app::desktopOpener() = savedOpener_;
        qputenv("HOME", savedHome_);
        // qgetenv returns an empty value for an unset variable, so empty is restored as unset.
        if (savedXdg_.isEmpty())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", savedXdg_);
    }

    QString documents() const { return user.filePath(QStringLiteral("Documents")); }
    db::Database &db() { return dm.FDConnection1; }
    int mailRows() { return db::scalarInt(db(), QStringLiteral("select count(*) from sendmail")); }

    test::TestDatabase t;
    // Declared after t, so it is destroyed before the test database.
    app::Tdbmdl_f dm;
    QTemporaryDir home;
    QTemporaryDir user;
    // Initialised from home, which must therefore be declared above it.
    app::ProgramFolder folder{home.path()};
    QList<QUrl> opened;

private:
    QByteArray savedHome_, savedXdg_;
    std::function<bool(const QUrl &)> savedOpener_;
};

} // namespace kovantu::test
