/*
 * Drives the employee rights window through its real widgets, by mouse clicks, typed keys and
 * actions, against a test database, and checks both what the window shows and what the damdang
 * rows hold. The fixture fills the tables first; a test may then change rows or settings, opens a
 * window, picks an employee in the list, edits the rights panel and saves. Changes to the data are
 * made before open(), so that the new window reads them. Saves are judged by reading the database
 * directly and by the message boxes caught on the way.
 */
#include "masters/employees/employeeauthorize.h"

#include "access/rights.h"
#include "access/rightspanel.h"
#include "app/dbmdl.h"
#include "app/formbinding.h"
#include "app/libmain.h"
#include "platform/apptitle.h"
#include "platform/db/query.h"
#include "platform/grid/grid.h"
#include "platform/grid/gridlayout.h"
#include "platform/ini/inifile.h"
#include "support/boxanswerer.h"
#include "support/screenshots.h"
#include "support/testdb.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <memory>

using namespace kovantu;
using app::TEmployeeAuthorize_f;
using kovantu::test::BoxAnswerer;

namespace {

// Google Test builds a new fixture for each test, so rows, layout files and the ini file of one
// test do not reach the next. Within one test they stay, and several tests rely on that by opening
// more than one window on the same data.
class EmployeeAuthorize : public ::testing::Test {
protected:
    EmployeeAuthorize()
    {
        QApplication::setFont(QFont(QStringLiteral("NanumGothic"), 9));
        setApplicationTitle(QStringLiteral("Kovantu v1.0"));
        // The connection has to be open before setOrder() and add(), which both write through it.
        // EmployeeSetting() comes last because the account it names must have been inserted by
        // then.
        dm.FDConnection1.open(t.settings());
        folder = std::make_unique<app::ProgramFolder>(home.path());
        setOrder(QStringLiteral("코드순"));
        admin = add(QStringLiteral("admin"), QStringLiteral("박관리"), QStringLiteral("A"));
        // Later tests count on these four rights: da_customer_i and da_rpttax_p start as Y and are
        // switched off, da_view starts as N and is switched on, and da_customer stays Y. Changing
        // them here changes what those tests prove.
        kim = add(QStringLiteral("kim"), QStringLiteral("김영업"), QStringLiteral("U"), QStringLiteral("H"),
                  QStringLiteral("Y"), QStringLiteral("I"),
                  {{"da_customer", QStringLiteral("Y")}, {"da_customer_i", QStringLiteral("Y")},
                   {"da_view", QStringLiteral("N")}, {"da_rpttax_p", QStringLiteral("Y")}});
        // Not one of these may be listed: waiting, retired, an employee record without a login.
        add(QStringLiteral("wait"), QStringLiteral("대기자"), QStringLiteral("A"), QStringLiteral("H"),
            QStringLiteral("N"));
        // The three unlisted rows each miss just one condition: "wait" has permission N, "gone"
        // has inout O, "clerk" has belong P. If the window dropped one of its conditions, exactly
        // one extra row would appear and name the culprit.
        add(QStringLiteral("gone"), QStringLiteral("퇴사자"), QStringLiteral("U"), QStringLiteral("H"),
            QStringLiteral("Y"), QStringLiteral("O"));
        add(QStringLiteral("clerk"), QStringLiteral("가사원"), QStringLiteral("A"), QStringLiteral("P"));
        dm.EmployeeSetting(QStringLiteral("admin"));
    }

    db::Database &db() { return dm.FDConnection1; }

    // The update has no where clause, so it sets every row of myinfo. InfoSetting() follows the
    // write so that windows opened afterwards use the new order.
    void setOrder(const QString &order)
    {
        db::execWrite(db(), QStringLiteral("update myinfo set ki_orderby = :o"), {{"o", order}});
        dm.InfoSetting();
    }
    int add(const QString &code, const QString &name, const QString &type, const QString &belong = QStringLiteral("H"),
            const QString &permission = QStringLiteral("Y"), const QString &inout = QStringLiteral("I"),
            const db::Params &rights = {})
    {
        QString cols = QStringLiteral("da_code, da_name, da_hand, da_inout, da_type, da_belong, da_permission");
        QString vals = QStringLiteral(":code, :name, :hand, :inout, :type, :belong, :permission");
        db::Params p{{"code", code},   {"name", name},     {"hand", QStringLiteral("010-1234-") + code},
                     {"inout", inout}, {"type", type},     {"belong", belong},
                     {"permission", permission}};
        // Each name in rights serves both as column and as placeholder: {"da_view", "N"} adds ",
        // da_view" to the columns and ", :da_view" to the values. The name goes into the SQL text
        // unbound, so it must be a real damdang column; only the value is bound.
        for (const auto &[column, value] : rights) {
            cols += QStringLiteral(", ") + column;
            vals += QStringLiteral(", :") + column;
            p.emplace_back(column, value);
        }
        return db::insertReturningKey(db(), QStringLiteral("insert into damdang (%1) values (%2)").arg(cols, vals),
                                      QStringLiteral("da_no"), p);
    }
    // Reads past the window, straight from the table, so a check does not depend on what the grid
    // or panel believes. The column name is placed into the statement as text, only the key is
    // bound.
    QString stored(int daNo, const QString &column)
    {
        return db::scalarText(db(), QStringLiteral("select %1 from damdang where da_no = :no").arg(column),
                              {{"no", daNo}});
    }
    // Every row of damdang as text, to prove what a save did not touch.
    QStringList snapshot()
    {
        QStringList rows;
        // The order by keeps the rows in the same sequence, so two snapshots can be compared as
        // lists.
        QSqlQuery q = db::exec(db(), QStringLiteral("select da_no from damdang order by da_no"));
        while (q.next()) {
            QStringList row;
            const QHash<QString, QString> all = app::readEmployeeRow(db(), q.value(0).toInt());
            for (const auto &[k, v] : all.asKeyValueRange())
                row << k + QLatin1Char('=') + v;
            // A QHash has no dependable order. Without the sort, two snapshots of an unchanged row
            // could differ as text.
            row.sort();
            rows << row.join(QLatin1Char('|'));
        }
        return rows;
    }

    // Each call builds a new window on the shared data module and program folder. The events are
    // processed so that showing and anything queued by it is done before the test looks at the
    // widgets.
    std::unique_ptr<TEmployeeAuthorize_f> open()
    {
        auto w = std::make_unique<TEmployeeAuthorize_f>(dm, *folder);
        w->show();
        QApplication::processEvents();
        return w;
    }
    static QStringList listed(const TEmployeeAuthorize_f &w, const QString &field = app::kRightsFieldCode)
    {
        QStringList out;
        // Walks the records that pass the filter in the order the list shows them, so callers can
        // check both the selection and the sorting.
        for (int r : w.daGrid1->filteredRecords())
            out << w.daGrid1->value(r, field).toString();
        return out;
    }
    static int recordOf(const TEmployeeAuthorize_f &w, const QString &code)
    {
        // This is the index in the data model, not the row on screen, so it still points to the
        // same employee after the list is sorted. A negative result means the code was not found.
        return w.daGrid1->model().findRecord(app::kRightsFieldCode, code);
    }
    // A mouse click on the row as it stands on screen now.
    static void click(TEmployeeAuthorize_f &w, const QString &code)
    {
        // The ASSERT macros need a function returning void, and on failure they leave only this
        // helper, not the test that called it.
        const int record = recordOf(w, code);
        ASSERT_GE(record, 0) << code.toStdString();
        // The record index is first mapped to where the record stands in the view now, then to a
        // rectangle inside the viewport. That makes the click right for a sorted list too, as long
        // as the row is not scrolled out of sight.
        const QModelIndex i = w.daGrid1->viewModel().indexOfRecord(record, grid::GridViewModel::viewColumn(1));
        ASSERT_TRUE(i.isValid());
        QTest::mouseClick(w.daGrid1->view()->viewport(), Qt::LeftButton, {}, w.daGrid1->view()->visualRect(i).center());
        QApplication::processEvents();
    }
    // F3 as the window's shortcut, which needs the window active again after a message box.
    static void pressSave(TEmployeeAuthorize_f &w)
    {
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        QTest::keyClick(&w, Qt::Key_F3);
    }

    // Members are destroyed in reverse order, so the order here matters: dm with its connection
    // goes before the test database, and folder goes before the temporary directory it points
    // into.
    test::TestDatabase t;
    app::Tdbmdl_f dm;
    QTemporaryDir home;
    std::unique_ptr<app::ProgramFolder> folder;
    int admin = 0, kim = 0;
};

// The first half proves that nothing is chosen on opening: no is 0, the role is empty and no box
// or button on any page of the panel is set. The click on kim then has to fill all of it from the
// stored row.
TEST_F(EmployeeAuthorize, OpensWithTheApprovedInServiceLoginAccountsAndNobodyChosen)
{
    auto w = open();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("사원관리"));
    EXPECT_EQ(w->lab_title->text(), QStringLiteral("사원 권한 관리"));
    EXPECT_EQ(listed(*w), (QStringList{QStringLiteral("admin"), QStringLiteral("kim")}));
    EXPECT_EQ(listed(*w, app::kRightsFieldInout), (QStringList{QStringLiteral("재직자"), QStringLiteral("재직자")}));
    EXPECT_EQ(listed(*w, app::kRightsFieldType),
              (QStringList{QStringLiteral("최고 관리자"), QStringLiteral("권한 사용자")}));
    EXPECT_EQ(w->daGrid1->footerText(app::kRightsFieldName), QStringLiteral("Count = 2"));
    EXPECT_FALSE(w->daGrid1->isColumnShown(app::kRightsFieldNo));
    EXPECT_EQ(w->cmb_find->currentText(), QStringLiteral("사원명으로"));
    EXPECT_EQ(w->pnl_rights->pgc_rights->currentIndex(), 0);
    EXPECT_EQ(w->no, 0);
    EXPECT_EQ(w->pnl_rights->role(), QString());
    for (QCheckBox *b : w->pnl_rights->findChildren<QCheckBox *>())
        EXPECT_FALSE(b->isChecked()) << b->objectName().toStdString();
    for (QRadioButton *b : w->pnl_rights->findChildren<QRadioButton *>())
        EXPECT_FALSE(b->isChecked()) << b->objectName().toStdString();

    click(*w, QStringLiteral("kim"));
    EXPECT_EQ(w->no, kim);
    EXPECT_EQ(w->da_SelLine, recordOf(*w, QStringLiteral("kim")));
    EXPECT_EQ(w->pnl_rights->role(), QStringLiteral("U"));
    EXPECT_TRUE(w->pnl_rights->box(QStringLiteral("da_customer_i"))->isChecked());
    EXPECT_FALSE(w->pnl_rights->box(QStringLiteral("da_customer_e"))->isChecked());
    // A right shown as a pair of radio buttons has one button for each answer. The stored N of
    // da_view must set the button for false, not merely leave the one for true empty.
    EXPECT_TRUE(w->pnl_rights->choice(QStringLiteral("da_view"), false)->isChecked());
}

TEST_F(EmployeeAuthorize, ListOrderFollowsTheSetting)
{
    // Codes and names sort differently.
    add(QStringLiteral("b01"), QStringLiteral("가나다"), QStringLiteral("U"));
    struct Case {
        const char *order;
        QStringList codes;
    };
    // By code the list runs admin, b01, kim. The setting 제품순 sorts by name instead: 가나다 (b01), 김영업
    // (kim), 박관리 (admin). The added row makes the two results differ in more than direction.
    const Case cases[] = {
        {"코드순", {QStringLiteral("admin"), QStringLiteral("b01"), QStringLiteral("kim")}},
        {"제품순", {QStringLiteral("b01"), QStringLiteral("kim"), QStringLiteral("admin")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.order);
        setOrder(QString::fromUtf8(c.order));
        auto w = open();
        EXPECT_EQ(listed(*w), c.codes);
    }
}

TEST_F(EmployeeAuthorize, SearchMatchesTheTypedTextLiterallyAndAllKeepsIt)
{
    // The two rows are near twins, to expose characters that SQL treats specially. Taken as LIKE
    // wildcards, "0%" would also find "O Neil 1000" and "_" would find every code; an unescaped
    // apostrophe would end the string literal.
    add(QStringLiteral("x_1"), QStringLiteral("O'Neil 100%"), QStringLiteral("U"));
    add(QStringLiteral("x21"), QStringLiteral("O Neil 1000"), QStringLiteral("U"));
    struct Case {
        int mode; // 0 name, 1 code
        const char *text;
        QStringList codes;
    };
    const Case cases[] = {
        {1, "IM", {QStringLiteral("kim")}},        // the middle of a code, any letter case
        {0, "영업", {QStringLiteral("kim")}},
        {0, "'", {QStringLiteral("x_1")}},
        {0, "0%", {QStringLiteral("x_1")}},
        {1, "_", {QStringLiteral("x_1")}},
        {0, "neil", {QStringLiteral("x21"), QStringLiteral("x_1")}},
        {0, "", {QStringLiteral("admin"), QStringLiteral("kim"), QStringLiteral("x21"), QStringLiteral("x_1")}},
        {1, "wait", {}},                           // still only the approved accounts
    };
    auto w = open();
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.text) + (c.mode ? " by code" : " by name"));
        w->cmb_find->setCurrentIndex(c.mode);
        w->edt_find->setText(QString::fromUtf8(c.text));
        QTest::keyClick(w->edt_find, Qt::Key_Return);
        QStringList got = listed(*w);
        // This test is about which rows are found, not their order. The expected lists are in code
        // point order, where "x21" comes before "x_1" because the digit 2 precedes the underscore.
        got.sort();
        EXPECT_EQ(got, c.codes);
    }
    // The search box still stands on code from the last case. That matters, since no listed name
    // contains "kim".
    w->edt_find->setText(QStringLiteral("kim"));
    QTest::mouseClick(w->btn_find, Qt::LeftButton);
    EXPECT_EQ(listed(*w), QStringList{QStringLiteral("kim")});
    QTest::mouseClick(w->btn_all, Qt::LeftButton);
    // Four are the approved accounts: admin, kim and the two rows added above.
    EXPECT_EQ(listed(*w).size(), 4);
    EXPECT_EQ(w->edt_find->text(), QStringLiteral("kim"));
}

TEST_F(EmployeeAuthorize, SaveWritesTheRoleAndTheTickedRightsOfTheClickedRecordAfterSorting)
{
    auto w = open();
    click(*w, QStringLiteral("kim"));
    // The list is sorted the other way after the click: kim's record now stands on top.
    w->daGrid1->toggleSort(app::kRightsFieldCode);
    w->daGrid1->toggleSort(app::kRightsFieldCode);
    QApplication::processEvents();
    // With kim on top, the row on screen no longer matches the place where it was clicked. A save
    // that went by screen position would now write to admin's record.
    ASSERT_EQ(listed(*w).first(), QStringLiteral("kim"));

    app::RightsPanel &p = *w->pnl_rights;
    p.rdo_admin->click();
    p.box(QStringLiteral("da_customer_i"))->click();  // Y -> N
    p.box(QStringLiteral("da_product_e"))->click();   // N -> Y
    p.pgc_rights->setCurrentIndex(2);
    p.box(QStringLiteral("da_rpttax_p"))->click();    // Y -> N
    p.box(QStringLiteral("da_rptmonth"))->click();    // N -> Y
    p.pgc_rights->setCurrentIndex(1);
    p.choice(QStringLiteral("da_view"), true)->click();
    p.choice(QStringLiteral("da_specification"), false)->click();
    p.pgc_rights->setCurrentIndex(3);
    p.box(QStringLiteral("da_mobile"))->click();
    // The trailing bar ends the field in the joined snapshot text, so only the code "admin" itself
    // matches and not a longer code that begins with it.
    const QStringList adminBefore = snapshot().filter(QStringLiteral("da_code=admin|"));

    // The answerer must exist before the save, because a modal message box would otherwise wait
    // for a user. It also records each box for the checks below.
    BoxAnswerer boxes;
    pressSave(*w);
    EXPECT_EQ(boxes.texts(), QStringList{app::kRightsSaved});
    ASSERT_FALSE(boxes.shown.empty());
    EXPECT_EQ(boxes.shown[0].title, applicationTitle());

    EXPECT_EQ(stored(kim, QStringLiteral("da_type")), QStringLiteral("A"));
    // Five of these follow from the fixture and the clicks: da_customer was Y and left alone, the
    // other four were switched on. da_total and da_purchaseprice were neither inserted nor clicked
    // and must come out as Y. Everything else must be N, including da_customer_i, da_rpttax_p and
    // da_specification, which were switched off.
    const QStringList granted = {QStringLiteral("da_customer"), QStringLiteral("da_product_e"),
                                 QStringLiteral("da_rptmonth"), QStringLiteral("da_mobile"), QStringLiteral("da_view"),
                                 QStringLiteral("da_total"), QStringLiteral("da_purchaseprice")};
    for (const QString &c : app::rightColumns())
        EXPECT_EQ(stored(kim, c), granted.contains(c) ? QStringLiteral("Y") : QStringLiteral("N")) << c.toStdString();
    // The loop above checks only the columns it is given, so a shortened list would pass
    // unnoticed. The fixed count catches that and has to be changed together with the columns.
    EXPECT_EQ(app::rightColumns().size(), 74);
    EXPECT_EQ(snapshot().filter(QStringLiteral("da_code=admin|")), adminBefore);

    // The clicked record shows its new role, the other row keeps its own; nothing reloaded.
    EXPECT_EQ(w->daGrid1->value(recordOf(*w, QStringLiteral("kim")), app::kRightsFieldType).toString(),
              QStringLiteral("최고 관리자"));
    EXPECT_EQ(w->daGrid1->value(recordOf(*w, QStringLiteral("admin")), app::kRightsFieldType).toString(),
              QStringLiteral("최고 관리자"));
    EXPECT_EQ(listed(*w).first(), QStringLiteral("kim"));
}

TEST_F(EmployeeAuthorize, SaveBeforeAnyClickWritesNothing)
{
    auto w = open();
    // setChecked() changes the button without emitting clicked, so the panel holds input while no
    // employee has been chosen. Both ways to save, F3 and the button, must then stay silent and
    // write nothing.
    w->pnl_rights->rdo_user->setChecked(true);
    w->pnl_rights->box(QStringLiteral("da_deal"))->setChecked(true);
    const QStringList before = snapshot();
    BoxAnswerer boxes;
    pressSave(*w);
    QTest::mouseClick(w->btn_sav, Qt::LeftButton);
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(EmployeeAuthorize, TheOnlyApprovedAdministratorCannotBecomeAUser)
{
    // "wait" is an in-service administrator too, but waiting: it does not count.
    struct Case {
        const char *what;
        bool secondAdministrator;
    };
    // The order of the cases matters, as both run on the same database. The refused save leaves
    // the rows as they were; the second case promotes kim and really demotes admin.
    const Case cases[] = {{"alone", false}, {"with a second approved administrator", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.secondAdministrator)
            db::execWrite(db(), QStringLiteral("update damdang set da_type = 'A' where da_no = :no"), {{"no", kim}});
        // The window is opened inside the loop so that it reads kim's new role in the second case.
        auto w = open();
        click(*w, QStringLiteral("admin"));
        w->pnl_rights->rdo_user->setChecked(true);
        w->pnl_rights->box(QStringLiteral("da_books"))->setChecked(true);
        const QStringList before = snapshot();
        BoxAnswerer boxes;
        pressSave(*w);
        const QString shownRole =
            w->daGrid1->value(recordOf(*w, QStringLiteral("admin")), app::kRightsFieldType).toString();
        if (c.secondAdministrator) {
            EXPECT_EQ(boxes.texts(), QStringList{app::kRightsSaved});
            EXPECT_EQ(stored(admin, QStringLiteral("da_type")), QStringLiteral("U"));
            EXPECT_EQ(stored(admin, QStringLiteral("da_books")), QStringLiteral("Y"));
            EXPECT_EQ(shownRole, QStringLiteral("권한 사용자"));
        } else {
            EXPECT_EQ(boxes.texts(), QStringList{app::kLastAdminNoDemote});
            EXPECT_EQ(snapshot(), before);
            // Only the role goes back after the refusal. The tick at da_books stays in the panel,
            // although it was not written either.
            EXPECT_TRUE(w->pnl_rights->rdo_admin->isChecked()) << "the administrator role is chosen again";
            EXPECT_TRUE(w->pnl_rights->box(QStringLiteral("da_books"))->isChecked());
            EXPECT_EQ(shownRole, QStringLiteral("최고 관리자"));
        }
    }
}

TEST_F(EmployeeAuthorize, AFailedSaveSaysNothingChangedAndKeepsTheInput)
{
    // The exception must exist before the trigger that names it. The trigger raises it for any
    // update of kim's row, so the save fails inside the database while reading still works.
    db::execDirect(db(), QStringLiteral("CREATE EXCEPTION E_RIGHTS_TEST 'blocked by the test'"));
    db::execDirect(db(), QStringLiteral("CREATE TRIGGER T_RIGHTS_TEST FOR damdang ACTIVE BEFORE UPDATE POSITION 0 "
                                        "AS BEGIN IF (OLD.da_code = 'kim') THEN EXCEPTION E_RIGHTS_TEST; END"));
    auto w = open();
    click(*w, QStringLiteral("kim"));
    w->pnl_rights->rdo_admin->setChecked(true);
    w->pnl_rights->box(QStringLiteral("da_estimate"))->setChecked(true);
    const QStringList before = snapshot();
    {
        // The block ends this answerer before the second one below is made, so each records only
        // the boxes of its own save.
        BoxAnswerer boxes;
        pressSave(*w);
        EXPECT_EQ(boxes.texts(), QStringList{app::kRightsSaveFailed});
    }
    EXPECT_FALSE(db().inTransaction()) << "rolled back";
    EXPECT_EQ(snapshot(), before);
    // The window still holds kim and the changed input, so the user can save again without
    // retyping. The list keeps the old role, as it may show only what was stored.
    EXPECT_EQ(w->no, kim);
    EXPECT_TRUE(w->pnl_rights->rdo_admin->isChecked());
    EXPECT_TRUE(w->pnl_rights->box(QStringLiteral("da_estimate"))->isChecked());
    EXPECT_EQ(w->daGrid1->value(recordOf(*w, QStringLiteral("kim")), app::kRightsFieldType).toString(),
              QStringLiteral("권한 사용자"));

    // Gone meanwhile: nothing to write, and no completion either.
    db::execDirect(db(), QStringLiteral("DROP TRIGGER T_RIGHTS_TEST"));
    // The window still holds the key of the row deleted here. To SQL an update that matches no row
    // is a success, so the window has to notice this case itself and report it with its own
    // message.
    db::execWrite(db(), QStringLiteral("delete from damdang where da_no = :no"), {{"no", kim}});
    BoxAnswerer boxes;
    pressSave(*w);
    EXPECT_EQ(boxes.texts(), QStringList{app::kRecordDeletedElsewhere});
    EXPECT_EQ(w->daGrid1->value(recordOf(*w, QStringLiteral("kim")), app::kRightsFieldType).toString(),
              QStringLiteral("권한 사용자"));
}

TEST_F(EmployeeAuthorize, HintsOfTheRoleAndThePurchasePriceComeAsInformation)
{
    auto w = open();
    click(*w, QStringLiteral("kim"));
    BoxAnswerer boxes;
    // kim already has the role U, so this click changes nothing. The hint must come from the click
    // itself.
    QTest::mouseClick(w->pnl_rights->rdo_user, Qt::LeftButton);
    QApplication::processEvents();
    // A simulated mouse click needs the button visible at its place, so its page has to be in
    // front first.
    w->pnl_rights->pgc_rights->setCurrentIndex(1);
    QApplication::processEvents();
    QTest::mouseClick(w->pnl_rights->choice(QStringLiteral("da_purchaseprice"), false), Qt::LeftButton);
    QApplication::processEvents();
    // The wait leaves time for a late or repeated box. The check then demands exactly two, in the
    // order of the clicks.
    QTest::qWait(100);
    EXPECT_EQ(boxes.texts(), (QStringList{app::kHintUserRole, app::kHintHidePurchasePrice}));
    for (const test::ShownBox &b : boxes.shown)
        EXPECT_EQ(b.icon, QMessageBox::Information);
    EXPECT_TRUE(w->pnl_rights->rdo_user->isChecked());
}

// Three windows in turn show the life of the layout file: the first hides a column and saves, the
// second opens with it hidden and removes the file, the third shows the column again.
TEST_F(EmployeeAuthorize, TheListLayoutIsKeptInItsOwnFile)
{
    const QString file = folder->filePath(QStringLiteral("TableConf/EmployeeAuthorize1.ini"));
    {
        auto w = open();
        w->daGrid1->setColumnVisible(app::kRightsFieldHand, false);
        BoxAnswerer boxes;
        w->ac_SettingSave->trigger();
        EXPECT_TRUE(boxes.shown.empty());
    }
    ASSERT_TRUE(QFile::exists(file));
    {
        auto w = open();
        EXPECT_FALSE(w->daGrid1->isColumnShown(app::kRightsFieldHand));
        EXPECT_EQ(w->daGrid1->indicatorStyle().background, QColor(Qt::white));
        BoxAnswerer boxes;
        w->ac_SettingOriginal->trigger();
        EXPECT_EQ(boxes.texts(), QStringList{grid::kLayoutRemovedNotice});
        EXPECT_FALSE(QFile::exists(file));
        // With the file already gone, a second removal must not show the notice again, so the
        // count stays at one.
        w->ac_SettingOriginal->trigger();
        EXPECT_EQ(boxes.shown.size(), 1u) << "without a saved layout nothing is said";
    }
    auto w = open();
    EXPECT_TRUE(w->daGrid1->isColumnShown(app::kRightsFieldHand));
}

TEST_F(EmployeeAuthorize, HelpOpensItsPageAndEscapeCloses)
{
    // The help address is written to the user's ini file before the window opens. The expected
    // result is that base with the page name Use3_1_7 appended.
    ini::IniFile ini(folder->userIniPath());
    ini.setValue(QStringLiteral("Installation"), QStringLiteral("HelpUrl"), QStringLiteral("https://help.example/kv/"));
    ASSERT_TRUE(ini.save());
    QList<QUrl> opened;
    // desktopOpener() hands out a replaceable function, so the test records the address instead of
    // starting a browser.
    app::desktopOpener() = [&opened](const QUrl &url) {
        opened << url;
        return true;
    };
    auto w = open();
    QTest::keyClick(w.get(), Qt::Key_F1);
    EXPECT_EQ(opened, QList<QUrl>{QUrl(QStringLiteral("https://help.example/kv/Use3_1_7"))});
    // The first replacement refers to the local list opened and must not outlive this test. This
    // one captures nothing and opens nothing.
    app::desktopOpener() = [](const QUrl &) { return false; };
    QTest::keyClick(w.get(), Qt::Key_Escape);
    // The unique_ptr still owns the window after Escape, so it is closed but not destroyed and can
    // be asked whether it is visible.
    EXPECT_FALSE(w->isVisible());
}

// Checks only that the picture could be written; its content is not compared with anything.
TEST_F(EmployeeAuthorize, Screenshot)
{
    auto w = open();
    click(*w, QStringLiteral("kim"));
    w->pnl_rights->pgc_rights->setCurrentIndex(1);
    QApplication::processEvents();
    EXPECT_TRUE(w->grab().save(test::screenshotPath("employee_authorize.png")));
}

} // namespace
