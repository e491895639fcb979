/*
 * Writes a business name into the database, loads it with InfoSetting() and only then builds the
 * main window, since the title is expected to carry that name.
 */
#include "app/dbmdl.h"
#include "app/main.h"
#include "support/testdb.h"

#include <QDir>
#include <QMdiArea>
#include <QPixmap>

#include <gtest/gtest.h>

using namespace kovantu;

namespace {

TEST(MainWindow, OpensAsATabbedFrameNamedAfterTheBusiness)
{
    test::TestDatabase t;
    app::Tdbmdl_f dm;
    dm.FDConnection1.open(t.settings());
    db::exec(dm.FDConnection1, QStringLiteral("update myinfo set my_name = '코반투상사'"));
    dm.InfoSetting();
    app::Tmain_f form(dm);
    form.show();
    auto *mdi = form.findChild<QMdiArea *>(QStringLiteral("mdiArea"));
    ASSERT_NE(mdi, nullptr);
    EXPECT_EQ(mdi->viewMode(), QMdiArea::TabbedView);
    EXPECT_TRUE(form.windowTitle().contains(QStringLiteral("코반투상사")));
    const QString shots = QDir::current().absoluteFilePath(QStringLiteral("screenshots"));
    // QPixmap::save() creates no directories, so the folder has to exist first.
    QDir().mkpath(shots);
    EXPECT_TRUE(form.grab().save(shots + QStringLiteral("/main_empty.png")));
}

} // namespace
