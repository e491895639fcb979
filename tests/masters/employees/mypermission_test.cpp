/*
 * Tests the window in which a signed-in employee sees their own program rights. Each case starts
 * from a fresh database holding an admin and the employee kim, with kim signed in. The window
 * shows what kim's damdang row holds when it opens, whereas permission checks use the copy that
 * the sign-in left in dm, so the two can differ once an editor has saved. The other cases cover
 * closing, a failed read, menu registration and a screenshot.
 */
#include "masters/employees/mypermission.h"

#include "access/rightspanel.h"
#include "app/dbmdl.h"
#include "app/libmain.h"
#include "app/mainmenu.h"
#include "masters/employees/employeeauthorize.h"
#include "masters/employees/windows.h"
#include "platform/apptitle.h"
#include "platform/db/query.h"
#include "platform/errors.h"
#include "platform/grid/grid.h"
#include "support/boxanswerer.h"
#include "support/screenshots.h"
#include "support/testdb.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <memory>

using namespace kovantu;
using app::TEmployeeMyPermission_f;
using kovantu::test::BoxAnswerer;

namespace {

class MyPermission : public ::testing::Test {
protected:
    MyPermission()
    {
        QApplication::setFont(QFont(QStringLiteral("NanumGothic"), 9));
        setApplicationTitle(QStringLiteral("Kovantu v1.0"));
        dm.FDConnection1.open(t.settings());
        add(QStringLiteral("admin"), QStringLiteral("A"), {});
        // da_deal left empty: allowed, but shown unticked.
        kim = add(QStringLiteral("kim"), QStringLiteral("U"),
                  {{"da_customer", QStringLiteral("Y")}, {"da_product", QStringLiteral("N")},
                   {"da_rptdaily_p", QStringLiteral("Y")}, {"da_view", QStringLiteral("N")},
                   {"da_mobile", QStringLiteral("Y")}});
        // Reads the rights into dm, so kim's row has to exist first. A later change to the row
        // does not reach this copy.
        dm.EmployeeSetting(QStringLiteral("kim"));
    }

    // Returns the new da_no. The code doubles as the name, and each extra right adds one column
    // and one placeholder of the same name: da_view appends ", da_view" and ", :da_view". Column
    // names go into the SQL as text and must be real ones, while values are bound.
    int add(const QString &code, const QString &type, const db::Params &rights)
    {
        QString cols = QStringLiteral("da_code, da_name, da_inout, da_type, da_belong, da_permission");
        QString vals = QStringLiteral(":code, :code, 'I', :type, 'H', 'Y'");
        db::Params p{{"code", code}, {"type", type}};
        for (const auto &[column, value] : rights) {
            cols += QStringLiteral(", ") + column;
            vals += QStringLiteral(", :") + column;
            p.emplace_back(column, value);
        }
        return db::insertReturningKey(dm.FDConnection1,
                                      QStringLiteral("insert into damdang (%1) values (%2)").arg(cols, vals),
                                      QStringLiteral("da_no"), p);
    }
    // Null when the factory gives no window, so callers assert the result before using it. Events
    // are processed so that the window is laid out before a click.
    std::unique_ptr<TEmployeeMyPermission_f> open()
    {
        std::unique_ptr<TEmployeeMyPermission_f> w(TEmployeeMyPermission_f::open(dm));
        if (w) {
            w->show();
            QApplication::processEvents();
        }
        return w;
    }

    // Declared before dm so that dm, with its open connection, is destroyed before the database it
    // uses.
    test::TestDatabase t;
    app::Tdbmdl_f dm;
    int kim = 0;
};

TEST_F(MyPermission, ShowsTheOwnRowReadOnlyInTheApprovalOrder)
{
    auto w = open();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("나의 프로그램 권한"));
    EXPECT_EQ(w->lab_title->text(), QStringLiteral("나의 프로그램 권한"));
    app::RightsPanel &p = *w->pnl_rights;
    EXPECT_EQ(p.variant(), app::RightsPanel::Variant::Approval);
    EXPECT_EQ(p.pgc_rights->currentIndex(), 0);
    EXPECT_TRUE(p.rdo_user->isChecked());
    EXPECT_TRUE(p.box(QStringLiteral("da_customer"))->isChecked());
    EXPECT_FALSE(p.box(QStringLiteral("da_product"))->isChecked());
    EXPECT_FALSE(p.box(QStringLiteral("da_deal"))->isChecked()) << "an empty column shows unticked";
    EXPECT_TRUE(p.box(QStringLiteral("da_rptdaily_p"))->isChecked());
    EXPECT_TRUE(p.box(QStringLiteral("da_mobile"))->isChecked());
    EXPECT_TRUE(p.choice(QStringLiteral("da_view"), false)->isChecked());
    EXPECT_TRUE(p.choice(QStringLiteral("da_total"), true)->isChecked());

    // Nothing can be changed, by mouse or by key.
    const QHash<QString, QString> before = p.values();
    p.pgc_rights->setCurrentIndex(1);
    QApplication::processEvents();
    // A role button, an unticked box and the unselected choice of a pair: each would change
    // values() or role() if a click or the space bar got through.
    for (QAbstractButton *b : {static_cast<QAbstractButton *>(p.rdo_admin),
                               static_cast<QAbstractButton *>(p.box(QStringLiteral("da_deal"))),
                               static_cast<QAbstractButton *>(p.choice(QStringLiteral("da_view"), true))}) {
        SCOPED_TRACE(b->objectName().toStdString());
        EXPECT_FALSE(b->isEnabled());
        QTest::mouseClick(b, Qt::LeftButton);
        QTest::keyClick(b, Qt::Key_Space);
    }
    EXPECT_EQ(p.values(), before);
    EXPECT_EQ(p.role(), QStringLiteral("U"));
}

TEST_F(MyPermission, ShowsRightsJustChangedByTheEditorWhileTheSignInCopyStays)
{
    QTemporaryDir home;
    {
        // The editor lives in its own block, so it is gone before the read-only window opens and
        // reads the row.
        app::TEmployeeAuthorize_f editor(dm, app::ProgramFolder(home.path()));
        editor.show();
        QApplication::processEvents();
        const int record = editor.daGrid1->model().findRecord(app::kRightsFieldCode, QStringLiteral("kim"));
        ASSERT_GE(record, 0);
        // The record number counts in the model, while the click needs a place in the view, so it
        // is mapped to a view index and then to the centre of its rectangle.
        const QModelIndex i = editor.daGrid1->viewModel().indexOfRecord(record, grid::GridViewModel::viewColumn(0));
        QTest::mouseClick(editor.daGrid1->view()->viewport(), Qt::LeftButton, {},
                          editor.daGrid1->view()->visualRect(i).center());
        // Stops here if the click chose another row. The two clicks below turn da_customer from Y
        // to N and da_product from N to Y.
        ASSERT_EQ(editor.no, kim);
        editor.pnl_rights->box(QStringLiteral("da_customer"))->click();
        editor.pnl_rights->box(QStringLiteral("da_product"))->click();
        BoxAnswerer boxes;
        QTest::keyClick(&editor, Qt::Key_F3);
        ASSERT_EQ(boxes.texts(), QStringList{app::kRightsSaved});
    }
    auto w = open();
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->pnl_rights->box(QStringLiteral("da_customer"))->isChecked());
    EXPECT_TRUE(w->pnl_rights->box(QStringLiteral("da_product"))->isChecked());
    // The running program still works with what the sign-in read.
    EXPECT_EQ(dm.employee(QStringLiteral("da_customer")), QStringLiteral("Y"));
    EXPECT_NO_THROW(app::CheckPermission(dm, QStringLiteral("da_customer")));
    EXPECT_THROW(app::CheckPermission(dm, QStringLiteral("da_product")), UserError);
}

TEST_F(MyPermission, TheButtonAndEscapeClose)
{
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Esc" : "확인/닫기");
        auto w = open();
        ASSERT_TRUE(w);
        EXPECT_EQ(w->btn_ext->text(), QStringLiteral("확인/닫기"));
        if (escape)
            QTest::keyClick(w.get(), Qt::Key_Escape);
        else
            QTest::mouseClick(w->btn_ext, Qt::LeftButton);
        // w still owns the window object after the close, so its visibility can be read.
        EXPECT_FALSE(w->isVisible());
    }
}

TEST_F(MyPermission, AFailedReadIsShownAndNoWindowOpens)
{
    // With the connection closed the read fails, and the factory answers with one critical box and
    // a null pointer instead of a window.
    dm.FDConnection1.close();
    BoxAnswerer boxes;
    std::unique_ptr<TEmployeeMyPermission_f> w(TEmployeeMyPermission_f::open(dm));
    EXPECT_FALSE(w);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_TRUE(boxes.shown[0].text.startsWith(app::kMyRightsReadFailed));
    EXPECT_EQ(boxes.shown[0].icon, QMessageBox::Critical);
}

TEST_F(MyPermission, BothWindowsAreRegisteredForTheMenu)
{
    // The names may already be registered in this process. Without removing them first, the checks
    // could pass even if registerEmployeeWindows did nothing.
    app::unregisterWindow(QStringLiteral("TEmployeeAuthorize_f"));
    app::unregisterWindow(QStringLiteral("TEmployeeMyPermission_f"));
    app::registerEmployeeWindows();
    EXPECT_TRUE(app::isWindowRegistered(QStringLiteral("TEmployeeAuthorize_f")));
    EXPECT_TRUE(app::isWindowRegistered(QStringLiteral("TEmployeeMyPermission_f")));
}

TEST_F(MyPermission, Screenshot)
{
    auto w = open();
    ASSERT_TRUE(w);
    w->pnl_rights->pgc_rights->setCurrentIndex(1);
    QApplication::processEvents();
    EXPECT_TRUE(w->grab().save(test::screenshotPath("employee_mypermission.png")));
}

} // namespace
