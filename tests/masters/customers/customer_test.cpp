/*
 * Drives the customer register through its buttons and boxes and compares three things after each
 * step: the stored row, the row in the grid and the state of the edit panel. A test puts its rows
 * into the database, opens a window, which reads its list at that moment, chooses a row and starts
 * editing, then sets up a BoxAnswerer before the click that may ask something. Rows added later
 * are seen only after a reload. A second fixture opens another data module on the same database to
 * play two computers. The caller tags and window hooks are global, so whoever changes them puts
 * them back.
 */
#include "masters/customers/customer.h"
#include "masters/customers/customerbulkdelete.h"
#include "masters/customers/customerdelete.h"
#include "masters/customers/customerfind.h"
#include "app/dbmdl.h"
#include "access/employeefind.h"
#include "app/libmain.h"
#include "app/main.h"
#include "platform/apptitle.h"
#include "platform/db/query.h"
#include "platform/grid/grid.h"
#include "platform/ini/inifile.h"
#include "platform/xlsx/workbook.h"
#include "support/boxanswerer.h"
#include "support/scenario.h"
#include "support/screenshots.h"
#include "support/testdb.h"
#include "support/wheel.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace kovantu;
using app::Tcustomer_f;
using kovantu::test::BoxAnswerer;

namespace {

// Opens every test with an employee signed in who holds all the customer rights, and with no
// customers. `t` stands before `dm` and `home` before `folder`, so that in the reverse order of
// destruction the connection goes before its database.
class CustomerWindow : public ::testing::Test {
protected:
    CustomerWindow()
    {
        setApplicationTitle(QStringLiteral("Kovantu v1.0"));
        dm.FDConnection1.open(t.settings());
        folder = std::make_unique<app::ProgramFolder>(home.path());
        // These settings decide what the window shows: '거래처' makes the search start by customer
        // name, and the six price names label the levels, so that level A reads 도매가 and level B
        // 소매가. InfoSetting must follow, since windows use the copy held by `dm`.
        db::execWrite(db(),
                      QStringLiteral("update myinfo set ki_orderby = '코드순', ki_cu_where = '거래처', "
                                     "ki_price_a = '도매가', ki_price_b = '소매가', ki_price_c = 'C가', "
                                     "ki_price_d = 'D가', ki_price_e = 'E가', ki_price_f = 'F가'"));
        dm.InfoSetting();
        // The employee has to be stored before signIn(), which looks up the code "boss". The key
        // is kept for setRight() and for customers that belong to this employee.
        me = addEmployee(QStringLiteral("boss"), QStringLiteral("김사장"));
        signIn();
        // The tags are shared by the whole program. They are cleared here and again in the
        // destructor, so no test sees the caller left by another.
        app::callerTags = {};
    }
    ~CustomerWindow() override { app::callerTags = {}; }

    db::Database &db() { return dm.FDConnection1; }

    // Grants every customer right and the ordinary type U, so a test only has to take away what it
    // is about. `view` is the right to see the customers of other employees. Returns the new key.
    int addEmployee(const QString &code, const QString &name, const QString &view = QStringLiteral("Y"))
    {
        return db::insertReturningKey(
            db(),
            QStringLiteral("insert into damdang (da_code, da_name, da_inout, da_belong, da_type, da_permission, "
                           "da_customer, da_customer_i, da_customer_e, da_customer_p, da_view) "
                           "values (:c, :n, 'I', 'H', 'U', 'Y', 'Y', 'Y', 'Y', 'Y', :v)"),
            QStringLiteral("da_no"), {{"c", code}, {"n", name}, {"v", view}});
    }
    // Changes one column of the signed-in employee and signs in again, because the rights in force
    // are those held by `dm`. A column name can't be a bound parameter, so it is put into the
    // text; the callers pass fixed names.
    void setRight(const QString &column, const QString &value)
    {
        db::execWrite(db(), QStringLiteral("update damdang set %1 = :v where da_no = :no").arg(column),
                      {{"v", value}, {"no", me}});
        signIn();
    }
    void signIn() { dm.EmployeeSetting(QStringLiteral("boss")); }

    // Adds the nick and the employee that the shared helper doesn't take. The helper needs its
    // `test::` prefix because this method hides its name. `won` is the opening balance, and an
    // employee of 0 means none.
    int addCustomer(const QString &code, const QString &nick, double won = 0, int employee = 0)
    {
        const int no = test::addCustomer(db(), code, won);
        db::execWrite(db(), QStringLiteral("update customer set cu_nick = :n, cu_da_no = :d where cu_no = :no"),
                      {{"n", nick}, {"d", employee}, {"no", no}});
        return no;
    }

    // The window reads its list and takes its settings while opening, so rows, rights and settings
    // must be in place before the call. It is closed when the returned pointer goes out of scope.
    std::unique_ptr<Tcustomer_f> open()
    {
        auto w = std::make_unique<Tcustomer_f>(dm, *folder);
        w->show();
        QApplication::processEvents();
        return w;
    }

    // Searches all loaded records, not only the filtered ones, and returns -1 when the code isn't
    // loaded. The answer is a record index, valid until the list is loaded anew.
    static int recordOf(const Tcustomer_f &w, const QString &code)
    {
        for (int r = 0; r < w.cuGrid1->recordCount(); ++r)
            if (w.cuGrid1->value(r, QStringLiteral("cu_code")).toString() == code)
                return r;
        return -1;
    }
    // The codes that the view and the filter let through, in their order. Comparing the whole list
    // checks the content and the sorting at once.
    static QStringList listed(const Tcustomer_f &w)
    {
        QStringList codes;
        for (int r : w.cuGrid1->filteredRecords())
            codes << w.cuGrid1->value(r, QStringLiteral("cu_code")).toString();
        return codes;
    }
    // Emits the grid's click signal, which fills the panel just as a mouse click would. The
    // assertion leaves only this helper, not the calling test, which goes on with nothing chosen.
    static void choose(Tcustomer_f &w, const QString &code)
    {
        const int r = recordOf(w, code);
        ASSERT_GE(r, 0) << code.toStdString();
        emit w.cuGrid1->recordClicked(r);
    }

    QString text(const QString &sql, const db::Params &p = {}) { return db::scalarText(db(), sql, p); }
    double number(const QString &sql, const db::Params &p = {}) { return db::scalarDouble(db(), sql, p); }

    test::TestDatabase t;
    app::Tdbmdl_f dm;
    QTemporaryDir home;
    std::unique_ptr<app::ProgramFolder> folder;
    int me = 0;
};

TEST_F(CustomerWindow, RegistersANewCustomerThroughTheWidgets)
{
    // The only row, so it is the focused one when 신규 proposes a code: C0009 counts up to C0010 and
    // keeps its four digits.
    addCustomer(QStringLiteral("C0009"), QStringLiteral("기존"));
    auto w = open();
    EXPECT_FALSE(w->pnl_edit->isEnabled());
    // Follows from the '거래처' search setting stored by the fixture.
    EXPECT_EQ(w->cmb_find->currentText(), QStringLiteral("거래처명으로"));

    w->btn_new->click();
    EXPECT_TRUE(w->pnl_edit->isEnabled());
    EXPECT_EQ(w->edt_code->text(), QStringLiteral("C0010")); // proposed from the focused row
    EXPECT_FALSE(w->btn_new->isEnabled());
    EXPECT_TRUE(w->btn_sav->isEnabled());
    // A new customer starts at the first price level, shown under its name from the settings.
    EXPECT_EQ(w->cmb_clas->currentText(), QStringLiteral("도매가"));

    w->edt_nick->setText(QStringLiteral("새거래처"));
    // setText() doesn't emit this signal, only leaving the box or pressing Enter does, so the test
    // emits it by hand.
    emit w->edt_nick->editingFinished(); // leaving the nick box fills the empty name box
    EXPECT_EQ(w->edt_name->text(), QStringLiteral("새거래처"));
    w->med_saupcode->setText(QStringLiteral("123-45-67890-12345")); // longer than the column
    // The boxes show words while the table stores letters: 매입처 becomes I, 면세 becomes N, and the
    // second price level becomes B.
    w->cmb_gubun->setCurrentText(QStringLiteral("매입처"));
    w->cmb_tax->setCurrentText(QStringLiteral("면세"));
    w->cmb_clas->setCurrentIndex(1);
    w->ced_won->setValue(12345);
    // Has to be in place before the click, since a message box would otherwise wait for a user. It
    // records each box, and an empty record means that the save went through without a word.
    BoxAnswerer boxes;
    w->btn_sav->click();
    EXPECT_TRUE(boxes.shown.empty()) << boxes.texts().join('|').toStdString();

    QSqlQuery q = db::exec(db(),
                           QStringLiteral("select cu_no, cu_name, cu_saupcode, cu_gubun, cu_tax, cu_class, cu_won, "
                                          "cu_nowwon, cu_inout from customer where cu_code = 'C0010'"));
    ASSERT_TRUE(q.next());
    // The window takes over the key of the new row, so that a following edit or delete acts on it.
    EXPECT_EQ(w->no, q.value(0).toInt());
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("새거래처"));
    // The 18 typed characters are cut to the 15 that the column holds, instead of making the save
    // fail.
    EXPECT_EQ(q.value(2).toString(), QStringLiteral("123-45-67890-12"));
    EXPECT_EQ(q.value(3).toString(), QStringLiteral("I"));
    EXPECT_EQ(q.value(4).toString(), QStringLiteral("N"));
    EXPECT_EQ(q.value(5).toString(), QStringLiteral("B"));
    EXPECT_EQ(q.value(6).toDouble(), 12345);
    // Without deals the present balance equals the opening balance.
    EXPECT_EQ(q.value(7).toDouble(), 12345);
    EXPECT_EQ(q.value(8).toString(), QStringLiteral("I"));

    const int r = recordOf(*w, QStringLiteral("C0010"));
    ASSERT_GE(r, 0);
    // The new customer is added at the end of the table and focused, so the user sees what was
    // saved.
    EXPECT_EQ(r, w->cuGrid1->recordCount() - 1);
    EXPECT_EQ(w->cuGrid1->currentRecord(), r);
    EXPECT_EQ(w->cuGrid1->value(r, QStringLiteral("cu_nick")).toString(), QStringLiteral("새거래처"));
    EXPECT_EQ(w->cuGrid1->value(r, QStringLiteral("CustomerKind")).toString(), QStringLiteral("매입처"));
    EXPECT_EQ(w->cuGrid1->value(r, QStringLiteral("TaxType")).toString(), QStringLiteral("면세"));
    // The grid carries the level twice: PriceLevel holds the name to read and cu_class the stored
    // letter.
    EXPECT_EQ(w->cuGrid1->value(r, QStringLiteral("PriceLevel")).toString(), QStringLiteral("소매가"));
    EXPECT_EQ(w->cuGrid1->value(r, QStringLiteral("cu_class")).toString(), QStringLiteral("B"));
    EXPECT_FALSE(w->pnl_edit->isEnabled());
    EXPECT_TRUE(w->btn_new->isEnabled());
    EXPECT_FALSE(w->btn_sav->isEnabled());
}

// A wheel turned over the panel scrolls it, whatever date box or drop-down the pointer passes,
// both before 수정 and while editing.
TEST_F(CustomerWindow, TheWheelScrollsThePanelPastItsDateAndDropDownBoxes)
{
    addCustomer(QStringLiteral("W01"), QStringLiteral("휠상사"));
    auto w = open();
    // At a height of 380 the panel doesn't fit and gets something to scroll; with everything in
    // view, the wheel would have nothing to move.
    w->resize(1006, 380);
    QApplication::processEvents();
    auto *scroll = w->findChild<QScrollArea *>(QStringLiteral("scr_edit"));
    ASSERT_NE(scroll, nullptr);
    choose(*w, QStringLiteral("W01"));
    // The first pass has the customer merely chosen, the second has it open for editing in the
    // same window.
    for (bool editing : {false, true}) {
        SCOPED_TRACE(editing ? "editing" : "chosen");
        if (editing)
            w->btn_edt->click();
        if (!w->dte_date->isEnabled())
            continue; // a locked panel takes no wheel at all
        test::expectWheelScrollsPast(scroll, {w->dte_date, w->cmb_clas, w->cmb_gubun, w->cmb_tax},
                                     w->cuGrid1->view());
    }
}

TEST_F(CustomerWindow, EditingTheOpeningBalanceMovesThePresentBalanceByTheDifference)
{
    // Opening balance 100000 plus the deal of 30000 gives 130000. Lowering the opening balance to
    // 50000 is a difference of -50000, so the present balance has to end at 80000 with the deal
    // still counted.
    const int cu = addCustomer(QStringLiteral("B01"), QStringLiteral("잔액처"), 100000);
    test::addDealHeader(db(), QStringLiteral("A"), cu, 30000);
    auto w = open();
    // The index is used again after the save: the changed row is updated where it stands and the
    // list isn't reordered.
    const int r = recordOf(*w, QStringLiteral("B01"));
    ASSERT_GE(r, 0);
    EXPECT_EQ(w->cuGrid1->value(r, QStringLiteral("cu_nowwon")).toDouble(), 130000);

    choose(*w, QStringLiteral("B01"));
    EXPECT_EQ(w->ced_won->value(), 100000);
    EXPECT_TRUE(w->btn_edt->isEnabled());
    w->btn_edt->click();
    // The mode that tells the save what to do: "e" updates the chosen customer, "i" inserts a new
    // one. "i" is also the value while nothing is being edited.
    EXPECT_EQ(w->InsEdtCheck, QStringLiteral("e"));
    w->ced_won->setValue(50000);
    // A postcode is text, so its leading zero has to survive the way to the grid.
    w->edt_cpost->setText(QStringLiteral("04520"));
    BoxAnswerer boxes;
    w->btn_sav->click();
    EXPECT_TRUE(boxes.shown.empty()) << boxes.texts().join('|').toStdString(); // no rewrite question
    EXPECT_EQ(number(QStringLiteral("select cu_nowwon from customer where cu_no = :n"), {{"n", cu}}), 80000);
    EXPECT_EQ(w->cuGrid1->value(r, QStringLiteral("cu_nowwon")).toDouble(), 80000);
    EXPECT_EQ(w->cuGrid1->value(r, QStringLiteral("cu_won")).toDouble(), 50000);
    EXPECT_EQ(w->cuGrid1->value(r, QStringLiteral("cu_cpost")).toString(), QStringLiteral("04520"));
    EXPECT_EQ(w->ced_won->value(), 50000); // the panel keeps showing the saved customer
}

// Renaming asks whether the deal copies follow; only this customer's copies change, and only on Yes.
TEST_F(CustomerWindow, RenamingRewritesTheCopiesOfThisCustomerOnlyOnYes)
{
    for (const auto answer : {QMessageBox::Yes, QMessageBox::No}) {
        SCOPED_TRACE(answer == QMessageBox::Yes ? "Yes" : "No");
        // Both passes share one database. Clearing it lets the second start from the same two
        // customers and their deals.
        db::execWrite(db(), QStringLiteral("delete from maechul_sum"));
        db::execWrite(db(), QStringLiteral("delete from customer"));
        const int a = addCustomer(QStringLiteral("R01"), QStringLiteral("옛이름"));
        const int b = addCustomer(QStringLiteral("R02"), QStringLiteral("남의것"));
        const int da = test::addDealHeader(db(), QStringLiteral("A"), a, 1000);
        // The underscore keeps the fixture's db() reachable; a variable called `db` would hide it.
        const int db_ = test::addDealHeader(db(), QStringLiteral("A"), b, 1000);
        // The copies get a text that neither customer bears. A rewrite that looked for the old
        // name would find nothing, so only one that goes by the customer's key can pass on Yes.
        db::execWrite(db(), QStringLiteral("update maechul_sum set cs_cucode = 'OLD', cs_cunick = '옛것'"));

        auto w = open();
        choose(*w, QStringLiteral("R01"));
        w->btn_edt->click();
        w->edt_nick->setText(QStringLiteral("새이름"));
        BoxAnswerer boxes(answer);
        w->btn_sav->click();
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_TRUE(boxes.shown[0].text.startsWith(QStringLiteral("거래처코드 또는 거래처명을 변경하였습니다.")));

        // The answer concerns the deals alone: the customer itself is renamed in both passes.
        EXPECT_EQ(text(QStringLiteral("select cu_nick from customer where cu_no = :n"), {{"n", a}}),
                  QStringLiteral("새이름"));
        const QString copy = QStringLiteral("select cs_cunick from maechul_sum where cs_no = :d");
        // Yes brings the new name into the deal of R01, No leaves it as it was. The deal of R02
        // stays untouched either way.
        EXPECT_EQ(text(copy, {{"d", da}}), answer == QMessageBox::Yes ? QStringLiteral("새이름") : QStringLiteral("옛것"));
        EXPECT_EQ(text(copy, {{"d", db_}}), QStringLiteral("옛것"));
        EXPECT_EQ(w->cuGrid1->value(recordOf(*w, QStringLiteral("R01")), QStringLiteral("cu_nick")).toString(),
                  QStringLiteral("새이름"));
    }
}

TEST_F(CustomerWindow, TheEmployeePickerWritesIntoThePanelAndAChangedEmployeeIsOfferedToTheDeals)
{
    const int emp = addEmployee(QStringLiteral("e07"), QStringLiteral("최사원"));
    const int cu = addCustomer(QStringLiteral("E01"), QStringLiteral("사원처"));
    const int deal = test::addDealHeader(db(), QStringLiteral("A"), cu, 1000);
    auto w = open();
    choose(*w, QStringLiteral("E01"));
    w->btn_edt->click();
    // Filled by hand and delivered below under the tag "customer", which replaces opening the
    // picker and choosing a row.
    app::EmployeePick pick;
    pick.da_no = emp;
    pick.da_code = QStringLiteral("e07");
    pick.da_name = QStringLiteral("최사원");
    ASSERT_TRUE(app::writeEmployeePick(dm, QStringLiteral("customer"), pick));
    // The panel keeps the key for saving and shows only the name.
    EXPECT_EQ(w->DaNo, emp);
    EXPECT_EQ(w->edt_damdang->text(), QStringLiteral("최사원"));

    BoxAnswerer boxes(QMessageBox::Yes);
    w->btn_sav->click();
    // Exactly one question: code and nick are unchanged, so the one about renaming doesn't appear.
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_TRUE(boxes.shown[0].text.startsWith(QStringLiteral("담당사원을 변경하였습니다.")));
    // A deal holds both the key and a copy of the name of its employee, and both have to follow.
    EXPECT_EQ(db::scalarInt(db(), QStringLiteral("select cs_da_no from maechul_sum where cs_no = :d"), {{"d", deal}}), emp);
    EXPECT_EQ(text(QStringLiteral("select cs_daname from maechul_sum where cs_no = :d"), {{"d", deal}}),
              QStringLiteral("최사원"));
    const int r = recordOf(*w, QStringLiteral("E01"));
    EXPECT_EQ(w->cuGrid1->value(r, QStringLiteral("da_name")).toString(), QStringLiteral("최사원"));
}

TEST_F(CustomerWindow, SaveRefusesMissingFieldsAndDuplicateCodesKeepingThePanel)
{
    addCustomer(QStringLiteral("D01"), QStringLiteral("첫째"));
    addCustomer(QStringLiteral("D02"), QStringLiteral("둘째"));
    // `prepare` brings a fresh window to the point just before saving, and `message` is the one
    // box that the save must then show.
    struct Case {
        const char *name;
        std::function<void(Tcustomer_f &)> prepare;
        QString message;
    };
    const std::vector<Case> cases{
        {"new without nick",
         [](Tcustomer_f &w) {
             w.btn_new->click();
             w.edt_name->setText(QStringLiteral("상호만"));
         },
         app::kCustomerRequired},
        {"new with a taken code",
         [](Tcustomer_f &w) {
             w.btn_new->click();
             w.edt_code->setText(QStringLiteral("D01"));
             w.edt_nick->setText(QStringLiteral("중복"));
             w.edt_name->setText(QStringLiteral("중복"));
         },
         app::kCustomerDuplicateCode},
        {"edit to a taken code",
         [](Tcustomer_f &w) {
             choose(w, QStringLiteral("D02"));
             w.btn_edt->click();
             w.edt_code->setText(QStringLiteral("D01"));
             w.edt_nick->setText(QStringLiteral("중복"));
         },
         app::kCustomerDuplicateCode},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto w = open();
        c.prepare(*w);
        // Taken before the click, so that the checks below can tell whether the refused save
        // changed the mode or the typed text.
        const QString mode = w->InsEdtCheck;
        const QString nick = w->edt_nick->text();
        BoxAnswerer boxes;
        w->btn_sav->click();
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text, c.message);
        // No case writes anything, so the two customers remain the whole table through all three
        // passes.
        EXPECT_EQ(db::scalarInt(db(), QStringLiteral("select count(*) from customer")), 2);
        // The edit case typed another nick for D02. Finding the old one shows that the update was
        // refused as a whole, not just its code.
        EXPECT_EQ(text(QStringLiteral("select cu_nick from customer where cu_code = 'D02'")), QStringLiteral("둘째"));
        EXPECT_TRUE(w->pnl_edit->isEnabled());
        EXPECT_TRUE(w->btn_sav->isEnabled());
        EXPECT_EQ(w->InsEdtCheck, mode);
        EXPECT_EQ(w->edt_nick->text(), nick);
    }
}

// A database error inside the save rolls back everything, says so, and keeps the typed values.
TEST_F(CustomerWindow, AFailedSaveRollsBackSaysSoAndKeepsTheInput)
{
    const int cu = addCustomer(QStringLiteral("F01"), QStringLiteral("원래"));
    test::addDealHeader(db(), QStringLiteral("A"), cu, 1000);
    // Two ways to make a save fail from inside the database. The trigger refuses a deal copy that
    // gets the nick 폭발, which happens late in an update; the check refuses a customer with this
    // memo, which stops an insert at once.
    db::execDirect(db(), QStringLiteral("CREATE EXCEPTION E_TEST_BOOM 'boom'"));
    db::execDirect(db(), QStringLiteral("CREATE TRIGGER T_TEST_BOOM FOR maechul_sum BEFORE UPDATE AS BEGIN "
                                        "IF (NEW.cs_cunick = '폭발') THEN EXCEPTION E_TEST_BOOM; END"));
    // IS DISTINCT FROM treats null as a value like any other, so customers without a memo pass the
    // check.
    db::execDirect(db(), QStringLiteral("ALTER TABLE customer ADD CONSTRAINT CK_TEST_BOOM "
                                        "CHECK (cu_memo IS DISTINCT FROM '폭발')"));

    {
        SCOPED_TRACE("update whose copy rewrite fails");
        auto w = open();
        choose(*w, QStringLiteral("F01"));
        w->btn_edt->click();
        w->edt_nick->setText(QStringLiteral("폭발"));
        w->ced_won->setValue(777);
        // Needs a Yes: the copies are rewritten only then, and without a rewrite the trigger would
        // never fire.
        BoxAnswerer boxes(QMessageBox::Yes);
        w->btn_sav->click();
        ASSERT_FALSE(boxes.shown.empty());
        // The last box, as the question about the copies comes before it.
        EXPECT_EQ(boxes.shown.back().text, app::kCustomerSaveFailed);
        EXPECT_EQ(text(QStringLiteral("select cu_nick from customer where cu_no = :n"), {{"n", cu}}),
                  QStringLiteral("원래"));
        // The customer row had been written before the copies failed, in the same transaction. The
        // typed 777 must be gone from the table and the old 0 back.
        EXPECT_EQ(number(QStringLiteral("select cu_won from customer where cu_no = :n"), {{"n", cu}}), 0);
        EXPECT_EQ(w->edt_nick->text(), QStringLiteral("폭발"));
        // The box, unlike the table, keeps the 777, so the user can correct one thing and save
        // again.
        EXPECT_EQ(w->ced_won->value(), 777);
        EXPECT_TRUE(w->btn_sav->isEnabled());
        EXPECT_EQ(w->InsEdtCheck, QStringLiteral("e"));
        EXPECT_EQ(w->cuGrid1->value(recordOf(*w, QStringLiteral("F01")), QStringLiteral("cu_nick")).toString(),
                  QStringLiteral("원래"));
    }
    {
        SCOPED_TRACE("insert that fails");
        auto w = open();
        // Counted before the attempt, because a failed insert must not leave a row in the grid
        // that the table doesn't have.
        const int rows = w->cuGrid1->recordCount();
        w->btn_new->click();
        w->edt_nick->setText(QStringLiteral("새것"));
        w->edt_name->setText(QStringLiteral("새것"));
        w->edt_memo->setText(QStringLiteral("폭발"));
        BoxAnswerer boxes;
        w->btn_sav->click();
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text, app::kCustomerSaveFailed);
        EXPECT_EQ(db::scalarInt(db(), QStringLiteral("select count(*) from customer")), 1);
        EXPECT_EQ(w->cuGrid1->recordCount(), rows);
        EXPECT_EQ(w->edt_memo->text(), QStringLiteral("폭발"));
        EXPECT_TRUE(w->btn_sav->isEnabled());
        EXPECT_EQ(w->InsEdtCheck, QStringLiteral("i"));
    }
    {
        SCOPED_TRACE("in-trade toggle that fails");
        // Allows only customers in trade, so switching F01 to 'O' is refused by the database after
        // the user has agreed.
        db::execDirect(db(), QStringLiteral("ALTER TABLE customer ADD CONSTRAINT CK_TEST_OPEN CHECK (cu_inout = 'I')"));
        auto w = open();
        choose(*w, QStringLiteral("F01"));
        BoxAnswerer boxes(QMessageBox::Yes);
        w->btn_inout->click();
        // The question first, then the failure.
        ASSERT_EQ(boxes.shown.size(), 2u);
        EXPECT_EQ(boxes.shown[1].text, app::kCustomerToggleFailed);
        EXPECT_EQ(text(QStringLiteral("select cu_inout from customer where cu_no = :n"), {{"n", cu}}),
                  QStringLiteral("I"));
        // Still shown among the customers in trade, as the flag didn't change.
        EXPECT_EQ(listed(*w), QStringList{"F01"});
    }
}

TEST_F(CustomerWindow, ViewsSearchesAndDaViewDecideTheList)
{
    // Four customers cover the cases: one of the signed-in employee, one of another, one of
    // nobody, and a closed one of the signed-in employee.
    const int other = addEmployee(QStringLiteral("e02"), QStringLiteral("이사원"));
    addCustomer(QStringLiteral("V01"), QStringLiteral("본인%상사"), 0, me);
    addCustomer(QStringLiteral("V02"), QStringLiteral("남의상사"), 0, other);
    addCustomer(QStringLiteral("V03"), QStringLiteral("없음상사"), 0, 0);
    const int closed = addCustomer(QStringLiteral("V04"), QStringLiteral("정리상사"), 0, me);
    db::execWrite(db(), QStringLiteral("update customer set cu_inout = 'O' where cu_no = :n"), {{"n", closed}});

    auto w = open();
    // A window opens on the customers in trade, so the closed V04 is missing until another view is
    // chosen.
    EXPECT_EQ(listed(*w), (QStringList{"V01", "V02", "V03"}));
    w->rb_out->click();
    EXPECT_EQ(listed(*w), QStringList{"V04"});
    w->rb_every->click();
    EXPECT_EQ(listed(*w), (QStringList{"V01", "V02", "V03", "V04"}));
    w->edt_find->setText(QStringLiteral("%")); // matched literally, not as a wildcard
    w->btn_find->click();
    EXPECT_EQ(listed(*w), QStringList{"V01"});
    // This mode searches the name of the employee in charge: 이사 is found through 이사원, who looks
    // after V02.
    w->cmb_find->setCurrentText(QStringLiteral("이름으로"));
    w->edt_find->setText(QStringLiteral("이사"));
    w->btn_find->click();
    EXPECT_EQ(listed(*w), QStringList{"V02"});

    // Without this right an employee sees only their own customers. V03, which belongs to nobody,
    // is hidden as well.
    setRight(QStringLiteral("da_view"), QStringLiteral("N"));
    auto own = open();
    EXPECT_EQ(listed(*own), QStringList{"V01"});
    own->rb_every->click();
    EXPECT_EQ(listed(*own), (QStringList{"V01", "V04"}));
    // All four nicks contain 상사, yet only two rows come back: the restriction also holds for a
    // search, and can't be got round by looking for a word.
    own->edt_find->setText(QStringLiteral("상사"));
    own->btn_find->click();
    EXPECT_EQ(listed(*own), (QStringList{"V01", "V04"}));
}

TEST_F(CustomerWindow, InTradeToggleAndDeleteAskFirstAndActOnTheChosenCustomer)
{
    const int keep = addCustomer(QStringLiteral("T01"), QStringLiteral("남길것"));
    const int gone = addCustomer(QStringLiteral("T02"), QStringLiteral("지울것"));
    auto w = open();
    choose(*w, QStringLiteral("T01"));
    {
        BoxAnswerer boxes(QMessageBox::Yes);
        w->btn_inout->click();
        ASSERT_EQ(boxes.shown.size(), 1u);
        // The wording depends on the present state, here in trade, so the question says which way
        // the switch will go.
        EXPECT_EQ(boxes.shown[0].text, QStringLiteral("거래중 입니다.\n거래정리처로 분류 시키겠습니까?"));
    }
    EXPECT_EQ(text(QStringLiteral("select cu_inout from customer where cu_no = :n"), {{"n", keep}}),
              QStringLiteral("O"));
    // The switched customer leaves the list at once, because the view still shows only those in
    // trade.
    EXPECT_EQ(listed(*w), QStringList{"T02"});

    choose(*w, QStringLiteral("T02"));
    {
        // First No, then Yes, on the same chosen row: a refused question must keep both the row
        // and the choice.
        BoxAnswerer boxes(QMessageBox::No);
        w->btn_del->click();
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("정말로 삭제 하시겠습니까?")});
    }
    EXPECT_EQ(db::scalarInt(db(), QStringLiteral("select count(*) from customer where cu_no = :n"), {{"n", gone}}), 1);
    {
        BoxAnswerer boxes(QMessageBox::Yes);
        w->btn_del->click();
    }
    EXPECT_EQ(db::scalarInt(db(), QStringLiteral("select count(*) from customer where cu_no = :n"), {{"n", gone}}), 0);
    EXPECT_EQ(db::scalarInt(db(), QStringLiteral("select count(*) from customer where cu_no = :n"), {{"n", keep}}), 1);
    // T01 still exists but is closed, so the view of customers in trade is empty now.
    EXPECT_TRUE(listed(*w).isEmpty());
    EXPECT_TRUE(w->btn_new->isEnabled());
    EXPECT_FALSE(w->btn_del->isEnabled());

    // A customer with deals goes to the delete dialog instead of the question.
    const int dealer = addCustomer(QStringLiteral("T03"), QStringLiteral("거래있음"));
    test::addDealHeader(db(), QStringLiteral("A"), dealer, 1000);
    // T03 was added behind the open window's back; the list has to be read again before it can be
    // chosen.
    w->btn_all->click();
    choose(*w, QStringLiteral("T03"));
    bool dialogShown = false;
    // The delete click below doesn't return while the dialog is open. The timer keeps running in
    // the dialog's own event loop and presses its button from there.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<app::TCustomerDeleteMSG_f *>(top); d && d->isVisible()) {
                dialogShown = true;
                d->btn_customer->click(); // delete the customer, keep the deals
            }
    });
    poll.start(20);
    // Answers whatever boxes follow from the dialog, and records them for the check that the
    // simple question was not among them.
    BoxAnswerer boxes(QMessageBox::Yes);
    w->btn_del->click();
    poll.stop();
    EXPECT_TRUE(dialogShown);
    EXPECT_FALSE(boxes.texts().contains(QStringLiteral("정말로 삭제 하시겠습니까?")));
    EXPECT_EQ(db::scalarInt(db(), QStringLiteral("select count(*) from customer where cu_no = :n"), {{"n", dealer}}), 0);
    EXPECT_TRUE(listed(*w).isEmpty());
    EXPECT_FALSE(w->pnl_edit->isEnabled());
    // Nothing is chosen after a delete: the key is 0, the panel is locked and the focus waits on
    // the button for a new customer.
    EXPECT_EQ(w->no, 0);
    EXPECT_EQ(w->focusWidget(), w->btn_new);
}

// Each action checks its own right first; a refused action changes nothing.
TEST_F(CustomerWindow, EachActionIsRefusedWithoutItsRight)
{
    const int cu = addCustomer(QStringLiteral("P01"), QStringLiteral("권한처"));
    // `right` is the column to switch off, `what` names the case in a failure, and `act` sets off
    // the action by its button or menu entry.
    struct Case {
        const char *right;
        const char *what;
        std::function<void(Tcustomer_f &)> act;
    };
    const std::vector<Case> cases{
        {"da_customer_i", "등록", [](Tcustomer_f &w) { w.btn_new->click(); }},
        {"da_customer_i", "복사등록", [](Tcustomer_f &w) { w.ac_newcopy->trigger(); }},
        {"da_customer_i", "가져오기", [](Tcustomer_f &w) { w.ac_excelimport->trigger(); }},
        {"da_customer_e", "수정", [](Tcustomer_f &w) { w.btn_edt->click(); }},
        {"da_customer_e", "삭제", [](Tcustomer_f &w) { w.btn_del->click(); }},
        {"da_customer_e", "거래/정리", [](Tcustomer_f &w) { w.btn_inout->click(); }},
        {"da_customer_e", "일괄 수정", [](Tcustomer_f &w) { w.ac_blocname->trigger(); }},
        {"da_customer_e", "일괄 삭제", [](Tcustomer_f &w) { w.ac_BlockDelete->trigger(); }},
        {"da_customer_p", "출력", [](Tcustomer_f &w) { w.ac_print->trigger(); }},
        {"da_customer_p", "화면", [](Tcustomer_f &w) { w.ac_excelscreen->trigger(); }},
        {"da_customer_p", "가져오기용", [](Tcustomer_f &w) { w.ac_excelexport->trigger(); }},
    };
    // The hooks are global, so they are copied here and put back at the end.
    const app::CustomerWindowHooks before = app::customerWindowHooks();
    // The import entry is disabled while no window is installed behind it, and a disabled action
    // ignores trigger(). Installing one lets the click reach the check of the right; getting as
    // far as the hook is a failure.
    app::customerWindowHooks().customerImport = [](QWidget *) { ADD_FAILURE() << "import opened without the right"; };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Taken away for this pass and given back at its end, so each case lacks exactly one
        // right. It has to happen before the window opens.
        setRight(QLatin1String(c.right), QStringLiteral("N"));
        auto w = open();
        choose(*w, QStringLiteral("P01"));
        // Yes to everything: if an action asked its question before checking the right, it would
        // go ahead and show in the checks below.
        BoxAnswerer boxes(QMessageBox::Yes);
        c.act(*w);
        EXPECT_EQ(boxes.texts(), QStringList{app::kPermissionRefused});
        EXPECT_FALSE(w->pnl_edit->isEnabled());
        // The mode stays at its resting value, so a refused edit doesn't leave the window half
        // switched over.
        EXPECT_EQ(w->InsEdtCheck, QStringLiteral("i"));
        EXPECT_EQ(text(QStringLiteral("select cu_inout from customer where cu_no = :n"), {{"n", cu}}),
                  QStringLiteral("I"));
        EXPECT_EQ(db::scalarInt(db(), QStringLiteral("select count(*) from customer")), 1);
        setRight(QLatin1String(c.right), QStringLiteral("Y"));
    }

    // The save checks the right of its mode at the moment it runs.
    for (const char *right : {"da_customer_i", "da_customer_e"}) {
        SCOPED_TRACE(right);
        auto w = open();
        choose(*w, QStringLiteral("P01"));
        // Each right is tested in the mode it belongs to: a new customer for `da_customer_i`, a
        // change of P01 for `da_customer_e`.
        if (QLatin1String(right) == QLatin1String("da_customer_i")) {
            w->btn_new->click();
            w->edt_nick->setText(QStringLiteral("새것"));
            w->edt_name->setText(QStringLiteral("새것"));
        } else {
            w->btn_edt->click();
            w->edt_memo->setText(QStringLiteral("바꿈"));
        }
        // The right goes only after the panel was opened with it, as when an administrator changes
        // it meanwhile. The window is the same one, so the save must look at the present rights.
        setRight(QLatin1String(right), QStringLiteral("N"));
        BoxAnswerer boxes;
        w->btn_sav->click();
        EXPECT_EQ(boxes.texts(), QStringList{app::kPermissionRefused});
        EXPECT_EQ(db::scalarInt(db(), QStringLiteral("select count(*) from customer")), 1);
        EXPECT_TRUE(text(QStringLiteral("select cu_memo from customer where cu_no = :n"), {{"n", cu}}).isEmpty());
        // The panel stays open with its input, which can be saved once the right is back.
        EXPECT_TRUE(w->btn_sav->isEnabled());
        setRight(QLatin1String(right), QStringLiteral("Y"));
    }
    app::customerWindowHooks() = before;
}

TEST_F(CustomerWindow, CopyRegistrationKeepsTheLinksAndAmountsUnderANewCode)
{
    const int emp = addEmployee(QStringLiteral("e05"), QStringLiteral("박사원"));
    const int book = test::addBook(db(), QStringLiteral("B9"), 0);
    const int src = addCustomer(QStringLiteral("K001"), QStringLiteral("원본"), 5000, emp);
    // Values unlike those of a new customer, which starts with price level A. A field that the
    // copy dropped would show up in the stored row.
    db::execWrite(db(), QStringLiteral("update customer set cu_bo_no = :b, cu_class = 'C', cu_tax = 'Z', "
                                       "cu_gubun = 'M', cu_safewon = 900 where cu_no = :n"),
                  {{"b", book}, {"n", src}});
    auto w = open();
    choose(*w, QStringLiteral("K001"));
    // The stored letter Z reads 영세율 in the drop-down and 영세 in the grid: the two use their own
    // words for the same value.
    EXPECT_EQ(w->cmb_tax->currentText(), QStringLiteral("영세율"));
    EXPECT_EQ(w->cuGrid1->value(recordOf(*w, QStringLiteral("K001")), QStringLiteral("TaxType")).toString(),
              QStringLiteral("영세"));
    w->ac_newcopy->trigger();
    EXPECT_EQ(w->edt_code->text(), QStringLiteral("K002"));
    EXPECT_EQ(w->InsEdtCheck, QStringLiteral("i"));
    BoxAnswerer boxes;
    // Saved without touching a box, so whatever the new row holds was carried over by the copy.
    w->btn_sav->click();
    EXPECT_TRUE(boxes.shown.empty()) << boxes.texts().join('|').toStdString();
    QSqlQuery q = db::exec(db(), QStringLiteral("select cu_nick, cu_da_no, cu_bo_no, cu_class, cu_tax, cu_gubun, "
                                                "cu_won, cu_nowwon, cu_safewon from customer where cu_code = 'K002'"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("원본"));
    // Employee and account are stored as keys. The names shown in the panel wouldn't be enough to
    // save them.
    EXPECT_EQ(q.value(1).toInt(), emp);
    EXPECT_EQ(q.value(2).toInt(), book);
    EXPECT_EQ(q.value(3).toString(), QStringLiteral("C"));
    EXPECT_EQ(q.value(4).toString(), QStringLiteral("Z"));
    EXPECT_EQ(q.value(5).toString(), QStringLiteral("M"));
    EXPECT_EQ(q.value(6).toDouble(), 5000);
    // The copy has no deals of its own, so its present balance starts from the copied opening
    // balance of 5000.
    EXPECT_EQ(q.value(7).toDouble(), 5000);
    EXPECT_EQ(q.value(8).toDouble(), 900);
}

TEST_F(CustomerWindow, OpeningFollowsTheSearchSettingAndTheStoredLayout)
{
    // The first text is the stored setting, the second the entry that the search box must start
    // with.
    for (const auto &[where, mode] : std::vector<std::pair<QString, QString>>{
             {QStringLiteral("코드"), QStringLiteral("코드로")}, {QStringLiteral("거래처"), QStringLiteral("거래처명으로")}}) {
        db::execWrite(db(), QStringLiteral("update myinfo set ki_cu_where = :v"), {{"v", where}});
        dm.InfoSetting();
        EXPECT_EQ(open()->cmb_find->currentText(), mode) << where.toStdString();
    }

    QStringList designed;
    {
        // Remembered as designed, before anything is moved, for the comparison after the reset.
        auto w = open();
        designed = w->cuGrid1->columnOrder();
        w->cuGrid1->setColumnOrder({QStringLiteral("cu_nick"), QStringLiteral("cu_code")});
        w->cuGrid1->setColumnWidth(QStringLiteral("cu_tel1"), 222);
        // Writes the layout file for this window. It is looked for only after the block, when the
        // window is closed.
        w->ac_SettingSave->trigger();
    }
    ASSERT_TRUE(QFile::exists(home.filePath(QStringLiteral("TableConf/Customer1.ini"))));
    {
        auto w = open();
        EXPECT_NE(w->cuGrid1->columnOrder(), designed);
        EXPECT_EQ(w->cuGrid1->columnWidth(QStringLiteral("cu_tel1")), 222);
        EXPECT_EQ(w->cuGrid1->indicatorStyle().background, QColor(Qt::white));
        BoxAnswerer boxes;
        // Resetting removes the stored file and leaves the open window alone, as its message tells
        // the user.
        w->ac_SettingOriginal->trigger();
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral(
                                     "셋팅을 완료 하였습니다. 열려있는 창을 닫았다 다시 열면 원래 화면이 적용됩니다.")});
        EXPECT_EQ(w->cuGrid1->columnWidth(QStringLiteral("cu_tel1")), 222); // unchanged until reopened
    }
    // Checked after the window has closed, so it also shows that closing doesn't write the layout
    // back.
    EXPECT_FALSE(QFile::exists(home.filePath(QStringLiteral("TableConf/Customer1.ini"))));
    EXPECT_EQ(open()->cuGrid1->columnOrder(), designed);
}

TEST_F(CustomerWindow, TheImportLayoutExportGoesThroughTheSaveDialogAndOffersOnlyASavedFile)
{
    // The save dialog belongs to the main window, which therefore has to exist before the export
    // is started.
    app::Tmain_f form(dm, *folder);
    form.show();
    // A native dialog lies outside Qt's widgets and couldn't be answered from here.
    form.SaveDialog1->setOption(QFileDialog::DontUseNativeDialog);
    // The leading zeros are the point: the code must arrive in the sheet as text, not as the
    // number 123.
    addCustomer(QStringLiteral("000123"), QStringLiteral("가나상사"));
    auto w = open();
    const QString path = home.filePath(QStringLiteral("거래처 관리.xlsx"));
    QStringList asked;
    // Returns a running timer that answers the dialogs while the export blocks in them. An empty
    // `file` means cancel. The caller deletes the timer after each export, or it would answer the
    // next one with the old file.
    const auto answerNext = [&](const QString &file) {
        // The save dialog first, then any question, which is answered No.
        auto *timer = new QTimer(w.get());
        // `file` is captured by value because the timer fires after this function has returned.
        QObject::connect(timer, &QTimer::timeout, [&, timer, file] {
            if (form.SaveDialog1->isVisible()) {
                // The dialog must come up with this name already proposed.
                EXPECT_EQ(form.SaveDialog1->selectedFiles().value(0).section(QLatin1Char('/'), -1),
                          QStringLiteral("거래처 관리.xlsx"));
                if (file.isEmpty()) {
                    form.SaveDialog1->reject();
                } else {
                    form.SaveDialog1->selectFile(file);
                    // QFileDialog declares accept() protected, but it is public in QDialog, so the
                    // call goes through the base class and still runs the dialog's own version.
                    static_cast<QDialog *>(form.SaveDialog1)->accept();
                }
                return;
            }
            for (QWidget *top : QApplication::topLevelWidgets())
                if (auto *box = qobject_cast<QMessageBox *>(top); box && box->isVisible()) {
                    asked << box->text();
                    // A box without a No button, such as a plain message, is closed by its first
                    // button so that the export can't hang.
                    box->button(QMessageBox::No) ? box->button(QMessageBox::No)->click() : box->buttons().value(0)->click();
                }
        });
        timer->start(30);
        return timer;
    };
    QTimer *timer = answerNext(QString());
    w->ac_excelexport->trigger();
    delete timer;
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(asked.isEmpty()) << "nothing is offered after a cancelled save";

    timer = answerNext(path);
    w->ac_excelexport->trigger();
    delete timer;
    ASSERT_TRUE(QFile::exists(path));
    xlsx::WorkbookReader book;
    ASSERT_TRUE(book.open(path));
    // Rows and columns count from 0: row 0 holds the headings and row 1 the first customer.
    EXPECT_EQ(book.cell(0, 0).text, QStringLiteral("코드"));
    EXPECT_EQ(book.cell(1, 0).text, QStringLiteral("000123"));
    EXPECT_EQ(asked, QStringList{QStringLiteral("지금 저장한 엑셀파일을 열어보시겠습니까?")});
}

// Runs `opener`, which shows a window of type W modally; `act` works in that window, which is
// then closed. Returns how many times the window was met.
template <class W>
int whileModal(const std::function<void()> &opener, const std::function<void(W &)> &act)
{
    int seen = 0;
    // `act` may open boxes with event loops of their own, in which the timer fires again. The flag
    // stops it from entering the same window a second time.
    bool busy = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (busy)
            return;
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<W *>(top); d && d->isVisible()) {
                busy = true;
                ++seen;
                act(*d);
                // Closing the window ends its event loop and lets `opener` return. Leaving the
                // loop right after that limits each tick to one window.
                d->reject();
                busy = false;
                return;
            }
    });
    poll.start(20);
    opener();
    return seen;
}

TEST_F(CustomerWindow, FillIsTickedOnOpeningAndDecidesWhereTheProposalStarts)
{
    // C012 is the first gap after C010 and C011, and C050 is the highest code, so the two ways of
    // proposing give different answers.
    for (const char *c : {"C010", "C011", "C050"})
        addCustomer(QString::fromLatin1(c), QStringLiteral("처") + QString::fromLatin1(c));
    auto w = open();
    EXPECT_TRUE(w->chb_fill->isChecked());
    EXPECT_EQ(w->chb_fill->toolTip(),
              QStringLiteral("체크 : 왼쪽 표에서 선택한 거래처 코드의 연속된 코드들 중에 비어 있는 코드를 생성합니다."));
    // Cancelling comes first, since the button for a new customer is disabled while the panel is
    // open. The focused row is where the search for a code begins.
    const auto proposeFrom = [&](const char *focused) {
        w->ac_cnc->trigger();
        w->cuGrid1->focusRecord(recordOf(*w, QString::fromLatin1(focused)));
        w->btn_new->click();
        return w->edt_code->text();
    };
    EXPECT_EQ(proposeFrom("C010"), QStringLiteral("C012")); // the first free code from C010
    // Enter in the check box moves on like every control of the panel.
    w->chb_fill->setFocus();
    QTest::keyClick(w->chb_fill, Qt::Key_Return);
    // Enter moved the focus on to the nick and left the tick as it was.
    EXPECT_EQ(w->focusWidget(), w->edt_nick);
    EXPECT_TRUE(w->chb_fill->isChecked());

    w->chb_fill->setChecked(false);
    // The focus on C010 no longer matters: the proposal counts up from C050.
    EXPECT_EQ(proposeFrom("C010"), QStringLiteral("C051")); // one above the last

    // The filter row hides every row: no row is focused, so the last code of the table is the start.
    w->chb_fill->setChecked(true);
    w->ac_cnc->trigger();
    w->cuGrid1->setFilterText(QStringLiteral("cu_nick"), QStringLiteral("없는이름"));
    // Makes sure that the case is the intended one, with no focused row to start from. With C050
    // as the start, the next free code is C051.
    ASSERT_EQ(w->cuGrid1->currentRecord(), -1);
    w->btn_new->click();
    EXPECT_EQ(w->edt_code->text(), QStringLiteral("C051"));
}

// An amount box emptied by the user saves 0, also when the save runs (F4) while it is being typed in.
TEST_F(CustomerWindow, AnEmptiedAmountBoxHoldsZero)
{
    const int cu = addCustomer(QStringLiteral("Z01"), QStringLiteral("영점"), 5000);
    db::execWrite(db(), QStringLiteral("update customer set cu_safewon = 700 where cu_no = :n"), {{"n", cu}});
    auto w = open();
    choose(*w, QStringLiteral("Z01"));
    w->btn_edt->click();
    // Moving to the second box takes the focus from the first, which settles its value on leaving.
    // The second keeps the focus with its text deleted, so it is still being typed in when the
    // save runs.
    for (QDoubleSpinBox *box : {w->ced_won, w->ced_safewon}) {
        box->setFocus();
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
    }
    BoxAnswerer boxes;
    // The menu action, unlike a mouse click on a button, takes no focus away; the save itself has
    // to settle the open box.
    w->ac_sav->trigger();
    EXPECT_TRUE(boxes.shown.empty()) << boxes.texts().join('|').toStdString();
    // The old 5000 and 700 would come back here if an empty text counted as no entry.
    EXPECT_EQ(number(QStringLiteral("select cu_won from customer where cu_no = :n"), {{"n", cu}}), 0);
    EXPECT_EQ(number(QStringLiteral("select cu_safewon from customer where cu_no = :n"), {{"n", cu}}), 0);
    EXPECT_EQ(w->ced_won->value(), 0);
}

TEST_F(CustomerWindow, TheEmployeeRegisterOpensOnlyForTheTopAdministrator)
{
    const app::CustomerWindowHooks before = app::customerWindowHooks();
    int opened = 0;
    // Counts the openings in place of the real window. It must be installed, or the button would
    // stay disabled.
    app::customerWindowHooks().employeeRegister = [&opened](QWidget *) { ++opened; };
    // The employee holds every customer right in both passes; only the type differs, and only A
    // may open the register.
    for (const auto &[type, allowed] : std::vector<std::pair<QString, bool>>{{"U", false}, {"A", true}}) {
        SCOPED_TRACE(type.toStdString());
        setRight(QStringLiteral("da_type"), type);
        auto w = open();
        // The button lies on the edit panel and can't be clicked before the panel is open.
        w->btn_new->click();
        opened = 0;
        BoxAnswerer boxes;
        w->btn_damdangnew->click();
        EXPECT_EQ(opened, allowed ? 1 : 0);
        EXPECT_EQ(boxes.texts(), allowed ? QStringList() : QStringList{app::kPermissionRefused});
    }
    app::customerWindowHooks() = before;
}

// The address search, the employee and book registers, the book picker and the import are other
// windows; until they are installed their buttons stay disabled even while the panel is open.
TEST_F(CustomerWindow, ButtonsOfWindowsNotInstalledStayDisabled)
{
    const app::CustomerWindowHooks before = app::customerWindowHooks();
    // Opens a new window for each set of hooks and unlocks its panel first, so a disabled button
    // can only be due to its missing hook.
    const auto states = [this] {
        auto w = open();
        w->btn_new->click();
        return std::vector<bool>{w->ac_excelimport->isEnabled(), w->btn_addr->isEnabled(),
                                 w->btn_damdangnew->isEnabled(), w->btn_booksnew->isEnabled(),
                                 w->btn_books->isEnabled(), w->btn_damdang->isEnabled()};
    };
    app::customerWindowHooks() = {};
    EXPECT_EQ(states(), (std::vector<bool>{false, false, false, false, false, true})) << "the employee picker is built";
    auto &hooks = app::customerWindowHooks();
    // One empty function serves four hooks. The book picker also takes the typed text, so it needs
    // a function of its own.
    hooks.customerImport = hooks.addressSearch = hooks.employeeRegister = hooks.booksRegister = [](QWidget *) {};
    hooks.booksFind = [](QWidget *, const QString &) {};
    EXPECT_EQ(states(), (std::vector<bool>(6, true)));
    app::customerWindowHooks() = before;
}

TEST_F(CustomerWindow, HelpOpensTheInstallationsPageThroughTheMainWindow)
{
    // Removes the address from the environment, so that the one in the ini file is what counts.
    qunsetenv("KOVANTU_HELP_URL");
    ini::IniFile userIni(folder->userIniPath());
    userIni.setValue(QStringLiteral("Installation"), QStringLiteral("HelpUrl"), QStringLiteral("https://help.example/kv/"));
    // Written to disk before the main window is created, which can then find it there.
    ASSERT_TRUE(userIni.save());
    app::Tmain_f form(dm, *folder);
    QList<QUrl> opened;
    // Collects the addresses instead of starting a browser.
    form.openUrl = [&opened](const QUrl &url) { opened << url; };
    auto w = open();
    w->ac_help->trigger();
    // The page name of this window is added to the installation's base address.
    EXPECT_EQ(opened, QList<QUrl>{QUrl(QStringLiteral("https://help.example/kv/Use3_1_1"))});
}

// Enter in the employee and book boxes opens the picker with the box's text; their buttons open it empty.
TEST_F(CustomerWindow, EnterInAPickerBoxSearchesItsTextAndTheButtonStartsEmpty)
{
    const int book = test::addBook(db(), QStringLiteral("B1"), 0);
    const int cu = addCustomer(QStringLiteral("M01"), QStringLiteral("사원처"), 0, me);
    db::execWrite(db(), QStringLiteral("update customer set cu_bo_no = :b where cu_no = :n"), {{"b", book}, {"n", cu}});
    const app::CustomerWindowHooks before = app::customerWindowHooks();
    QStringList bookSearches;
    // Replaces the book picker and looks at the caller tag at the moment of opening, when a picker
    // needs it to know where its choice belongs. It returns at once, so no modal window has to be
    // handled.
    app::customerWindowHooks().booksFind = [&bookSearches](QWidget *, const QString &typed) {
        EXPECT_EQ(app::callerTags.BooksFindCaller, QStringLiteral("customer"));
        bookSearches << typed;
    };
    auto w = open();
    choose(*w, QStringLiteral("M01"));
    w->btn_edt->click();
    // Both boxes must hold a text, or opening with the text and opening empty would look the same.
    ASSERT_EQ(w->edt_damdang->text(), QStringLiteral("김사장"));
    ASSERT_EQ(w->edt_books->text(), QStringLiteral("통장 B1"));

    const auto employeeSearch = [&](const std::function<void()> &opener) {
        // The starting text sets a picker that never appeared apart from one that opened with an
        // empty search.
        QString search = QStringLiteral("(not opened)");
        whileModal<app::TEmployeeFind_f>(opener, [&search](app::TEmployeeFind_f &f) { search = f.edt_find->text(); });
        return search;
    };
    EXPECT_EQ(employeeSearch([&] { QTest::keyClick(w->edt_damdang, Qt::Key_Return); }), QStringLiteral("김사장"));
    EXPECT_EQ(app::callerTags.EmployeeFindCaller, QStringLiteral("customer"));
    EXPECT_EQ(employeeSearch([&] { w->btn_damdang->click(); }), QString());

    QTest::keyClick(w->edt_books, Qt::Key_Return);
    w->btn_books->click();
    // In the order of the two steps above: Enter hands over the text of the box, the button an
    // empty one.
    EXPECT_EQ(bookSearches, (QStringList{QStringLiteral("통장 B1"), QString()}));
    app::customerWindowHooks() = before;
}

// Both questions, in their order, once each, although a conflict makes the save run its
// transaction again.
TEST_F(CustomerWindow, TheRenameQuestionsAreAskedOnceAndInOrderWhenTheSaveRunsAgain)
{
    const int emp = addEmployee(QStringLiteral("e08"), QStringLiteral("정사원"));
    const int cu = addCustomer(QStringLiteral("Q01"), QStringLiteral("옛이름"));
    const int deal = test::addDealHeader(db(), QStringLiteral("A"), cu, 1000);
    // The first rewrite of a deal copy meets a conflict, as when another computer holds the row;
    // the sequence counts on across the rollback, so the second run goes through.
    db::execDirect(db(), QStringLiteral("CREATE SEQUENCE G_TEST_CONFLICT"));
    // The save runs again after this exception, whose text is 'deadlock'. The one called 'boom' in
    // the failed-save test ends in a message instead.
    db::execDirect(db(), QStringLiteral("CREATE EXCEPTION E_TEST_CONFLICT 'deadlock'"));
    // The counter gives 1 only at its first call. Sequences aren't part of a rollback, so the
    // second run gets 2 and passes.
    db::execDirect(db(), QStringLiteral("CREATE TRIGGER T_TEST_CONFLICT FOR maechul_sum BEFORE UPDATE AS BEGIN "
                                        "IF (GEN_ID(G_TEST_CONFLICT, 1) = 1) THEN EXCEPTION E_TEST_CONFLICT; END"));
    auto w = open();
    choose(*w, QStringLiteral("Q01"));
    w->btn_edt->click();
    // Nick and employee both change, so that one save has two questions to ask.
    w->edt_nick->setText(QStringLiteral("새이름"));
    app::EmployeePick pick;
    pick.da_no = emp;
    pick.da_code = QStringLiteral("e08");
    pick.da_name = QStringLiteral("정사원");
    ASSERT_TRUE(app::writeEmployeePick(dm, QStringLiteral("customer"), pick));

    BoxAnswerer boxes(QMessageBox::Yes);
    w->btn_sav->click();
    // Two boxes, not three or four: the answers of the first run are kept for the second.
    ASSERT_EQ(boxes.shown.size(), 2u) << boxes.texts().join('|').toStdString();
    EXPECT_TRUE(boxes.shown[0].text.startsWith(QStringLiteral("거래처코드 또는 거래처명을 변경하였습니다.")));
    EXPECT_TRUE(boxes.shown[1].text.startsWith(QStringLiteral("담당사원을 변경하였습니다.")));
    // The first run stops at 1; the second rewrites the deal once for the name and once for the
    // employee, which gives 2 and 3. A single run without conflict would stop at 2. Adding 0 reads
    // the counter without moving it.
    EXPECT_GE(db::scalarInt(db(), QStringLiteral("select gen_id(G_TEST_CONFLICT, 0) from rdb$database")), 3)
        << "the transaction did not run again";
    EXPECT_EQ(text(QStringLiteral("select cs_cunick from maechul_sum where cs_no = :d"), {{"d", deal}}),
              QStringLiteral("새이름"));
    EXPECT_EQ(db::scalarInt(db(), QStringLiteral("select cs_da_no from maechul_sum where cs_no = :d"), {{"d", deal}}),
              emp);
    EXPECT_FALSE(w->btn_sav->isEnabled());
}

TEST_F(CustomerWindow, ANickLongerThanItsColumnThatCutsToTheStoredOneIsNoChange)
{
    // Exactly fills the column, so anything typed behind it is lost on saving.
    const QString stored(20, QChar(u'가')); // 40 bytes in CP949
    const int cu = addCustomer(QStringLiteral("L01"), stored);
    test::addDealHeader(db(), QStringLiteral("A"), cu, 1000);
    auto w = open();
    choose(*w, QStringLiteral("L01"));
    w->btn_edt->click();
    w->edt_nick->setText(stored + QStringLiteral("나다"));
    // The answerer would agree to a rename, but the typed 22 syllables cut to 20 equal the stored
    // nick, so nothing may be asked.
    BoxAnswerer boxes(QMessageBox::Yes);
    w->btn_sav->click();
    EXPECT_TRUE(boxes.shown.empty()) << boxes.texts().join('|').toStdString();
    EXPECT_EQ(text(QStringLiteral("select cu_nick from customer where cu_no = :n"), {{"n", cu}}), stored);
    EXPECT_FALSE(w->btn_sav->isEnabled());
}

TEST_F(CustomerWindow, EachSearchModeLooksInItsColumnsAndTakesTheTextLiterally)
{
    // The first two nicks differ only in the middle character. Read as a wildcard, the underscore
    // in 가_나 would find both.
    const int a = addCustomer(QStringLiteral("S01"), QStringLiteral("가_나상사"));
    const int b = addCustomer(QStringLiteral("S02"), QStringLiteral("가x나상사"));
    const int c = addCustomer(QStringLiteral("S03"), QStringLiteral("다라"));
    const int d = addCustomer(QStringLiteral("S04"), QStringLiteral("마바"));
    // Puts the contact columns straight into the table, before the window opens and reads them.
    // Quotes inside a value are doubled, as SQL wants.
    const auto set = [&](int no, const QString &assignments) {
        db::execWrite(db(), QStringLiteral("update customer set %1 where cu_no = :n").arg(assignments), {{"n", no}});
    };
    set(a, QStringLiteral("cu_tel1 = '02-111-0001'"));
    set(b, QStringLiteral("cu_fax = '031-222-0002', cu_handphon2 = '010-999-0003'"));
    set(c, QStringLiteral("cu_cadd1 = '서울 ''본관'' 1층', cu_hadd2 = '부산 해운대'"));
    set(d, QStringLiteral("cu_hadd1 = '대구 수성'"));
    struct Case {
        const char *mode;
        const char *text;
        QStringList found;
    };
    // The values are spread over several columns on purpose: a telephone search has to look at
    // telephone, fax and mobile, an address search at both addresses and their second lines. "s0"
    // finds codes written with a capital S, and the quotes in '본관' must not break the statement.
    const std::vector<Case> cases{
        {"거래처명으로", "_", {"S01"}},
        {"거래처명으로", "가_나", {"S01"}},
        {"전화번호로", "111", {"S01"}},
        {"전화번호로", "222", {"S02"}},
        {"전화번호로", "999", {"S02"}},
        {"주소로", "'본관'", {"S03"}},
        {"주소로", "해운대", {"S03"}},
        {"주소로", "수성", {"S04"}},
        {"코드로", "s0", {"S01", "S02", "S03", "S04"}},
        {"코드로", "04", {"S04"}},
    };
    // One window for all cases, so each search has to replace the result of the one before.
    auto w = open();
    for (const Case &k : cases) {
        SCOPED_TRACE(std::string(k.mode) + " " + k.text);
        w->cmb_find->setCurrentText(QString::fromUtf8(k.mode));
        w->edt_find->setText(QString::fromUtf8(k.text));
        w->btn_find->click();
        EXPECT_EQ(listed(*w), k.found);
    }
}

TEST_F(CustomerWindow, TheBulkDeleteOpenedHereKeepsItsOwnLayoutFileAndReloadsTheList)
{
    const int gone = addCustomer(QStringLiteral("G01"), QStringLiteral("지울곳"));
    addCustomer(QStringLiteral("G02"), QStringLiteral("남을곳"));
    auto w = open();
    // Lives through the whole bulk delete and agrees to whatever it asks.
    BoxAnswerer boxes(QMessageBox::Yes);
    const int seen = whileModal<app::TCustomerBlockDelete_f>(
        [&] { w->ac_BlockDelete->trigger(); },
        [&](app::TCustomerBlockDelete_f &f) {
            // The bulk delete stores its layout under a name of its own, apart from the
            // Customer1.ini of the register.
            f.ac_SettingSave->trigger();
            grid::Grid *g = f.cudGrid1TV1;
            // Ticks the row by the customer's key, since its position in this other grid isn't
            // known here.
            for (int r = 0; r < g->recordCount(); ++r)
                if (g->value(r, QStringLiteral("CUNO")).toInt() == gone)
                    g->model().setTicked(r, QStringLiteral("CHOICE"), true);
            // Runs the deletion of the ticked rows while the window is still open.
            f.ac_sav->trigger();
        });
    EXPECT_EQ(seen, 1);
    EXPECT_TRUE(QFile::exists(home.filePath(QStringLiteral("TableConf/CustomerBlockDelete1.ini"))));
    EXPECT_EQ(db::scalarInt(db(), QStringLiteral("select count(*) from customer where cu_no = :n"), {{"n", gone}}), 0);
    // The register behind it has read its list again without being asked to.
    EXPECT_EQ(listed(*w), QStringList{"G02"});
}

TEST_F(CustomerWindow, AListThatCannotBeReadSaysWhatFollowedByTheDatabasesWords)
{
    addCustomer(QStringLiteral("X01"), QStringLiteral("읽기"));
    // The list query uses this column, so renaming it makes the reading fail. It happens before
    // the window opens, as does setting up the answerer, because the list is read during opening.
    db::execDirect(db(), QStringLiteral("ALTER TABLE books ALTER COLUMN bo_name TO bo_name_gone"));
    BoxAnswerer boxes;
    auto w = open();
    ASSERT_EQ(boxes.shown.size(), 1u);
    // The first line is the program's own sentence, the second what the database said, recognised
    // by the name of the column.
    const QStringList lines = boxes.shown[0].text.split(QLatin1Char('\n'));
    EXPECT_EQ(lines.value(0), app::kCustomerListReadFailed);
    EXPECT_TRUE(lines.value(1).contains(QLatin1String("BO_NAME"), Qt::CaseInsensitive)) << lines.join('|').toStdString();
    // The window still opens, only with an empty list.
    EXPECT_EQ(w->cuGrid1->recordCount(), 0);
}

TEST_F(CustomerWindow, RendersTheRegister)
{
    const int a = addCustomer(QStringLiteral("S001"), QStringLiteral("한국상사"), 150000);
    addCustomer(QStringLiteral("S002"), QStringLiteral("대한무역"), -20000);
    const int c = addCustomer(QStringLiteral("S003"), QStringLiteral("서울유통"), 0);
    db::execWrite(db(), QStringLiteral("update customer set cu_gubun = 'I', cu_tel1 = '02-123-4567' where cu_no = :n"),
                  {{"n", c}});
    auto w = open();
    choose(*w, QStringLiteral("S001"));
    EXPECT_EQ(w->no, a);
    // The footer adds up the column: 150000 - 20000 + 0 = 130000, written with a thousands
    // separator.
    EXPECT_EQ(w->cuGrid1->footerText(QStringLiteral("cu_nowwon")), QStringLiteral("130,000"));
    EXPECT_TRUE(w->grab().save(test::screenshotPath("customer_register.png")));
}

} // namespace

// ---------------------------------------------------------------- two computers, one customer

namespace {

// Adds a second data module with its own connection to the same database, as another computer
// would have. Being a member of the derived class, it is destroyed before the database in the base
// class.
class CustomerTwoComputers : public CustomerWindow {
protected:
    CustomerTwoComputers()
    {
        // The base constructor has run by now, so the database, the settings and the employee
        // "boss" are there to be read.
        other.FDConnection1.open(t.settings());
        other.InfoSetting();
        other.EmployeeSetting(QStringLiteral("boss"));
    }
    // Like open(), but on the second connection. The two windows share nothing except the database
    // and the program folder.
    std::unique_ptr<Tcustomer_f> openOther()
    {
        auto w = std::make_unique<Tcustomer_f>(other, *folder);
        w->show();
        QApplication::processEvents();
        return w;
    }
    // From here on the window holds the values it has read, and a later save compares them with
    // what is stored.
    static void startEditing(Tcustomer_f &w, const QString &code)
    {
        choose(w, code);
        w.btn_edt->click();
    }
    // Reads through the first connection, past both windows, so it shows what was really written.
    QString stored(const char *column, int cu)
    {
        return text(QStringLiteral("select %1 from customer where cu_no = :n").arg(QLatin1String(column)), {{"n", cu}});
    }
    app::Tdbmdl_f other{nullptr, QStringLiteral("-other")};
};

// Each computer writes only what it changed, and only where the stored value is still what it
// read: changes of different columns both survive, the second change of one column is refused
// and shown, and a deal saved meanwhile (which moves the present balance) is no conflict.
TEST_F(CustomerTwoComputers, ChangesOfDifferentColumnsSurviveAndTheSecondChangeOfOneIsRefused)
{
    const int cu = addCustomer(QStringLiteral("S01"), QStringLiteral("공유 거래처"), 1000);
    auto a = open();
    auto b = openOther();

    startEditing(*a, QStringLiteral("S01"));
    startEditing(*b, QStringLiteral("S01"));
    a->edt_tel1->setText(QStringLiteral("02-111-1111"));
    b->edt_memo->setText(QStringLiteral("B의 메모"));
    // Saved by the second computer while both windows are being edited. It moves the present
    // balance from 1000 to 6000, and the windows still show the older figure.
    test::addDealHeader(other.FDConnection1, QStringLiteral("A"), cu, 5000);
    {
        // Any question or refusal would be recorded, and neither save may cause one: the first
        // changed only the telephone, the second only the memo.
        BoxAnswerer boxes(QMessageBox::No);
        a->btn_sav->click();
        b->btn_sav->click();
        EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
    }
    EXPECT_EQ(stored("cu_tel1", cu), QStringLiteral("02-111-1111"));
    EXPECT_EQ(stored("cu_memo", cu), QStringLiteral("B의 메모"));
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select cu_nowwon from customer where cu_no = :n"), {{"n", cu}}), 6000)
        << "the balance the deal moved is not written back by either save";

    startEditing(*a, QStringLiteral("S01"));
    startEditing(*b, QStringLiteral("S01"));
    // Now both change the telephone, and the second also the fax, a column in which there is no
    // conflict.
    a->edt_tel1->setText(QStringLiteral("A 전화"));
    b->edt_tel1->setText(QStringLiteral("B 전화"));
    b->edt_fax->setText(QStringLiteral("B 팩스"));
    BoxAnswerer boxes(QMessageBox::No);
    a->btn_sav->click();
    ASSERT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
    // The second save finds a telephone that isn't the one it read, and gives up as a whole.
    b->btn_sav->click();
    EXPECT_EQ(boxes.texts(), QStringList{app::kRecordChangedElsewhere});
    EXPECT_EQ(stored("cu_tel1", cu), QStringLiteral("A 전화"));
    EXPECT_EQ(stored("cu_fax", cu), QString()) << "nothing of the refused save is written";
    EXPECT_EQ(b->edt_tel1->text(), QStringLiteral("A 전화")) << "the refused window shows what is stored";
    // The typed fax is gone too, so the panel shows the stored customer only.
    EXPECT_EQ(b->edt_fax->text(), QString());
    EXPECT_FALSE(b->btn_sav->isEnabled());
    // The grid row has to follow as well, or choosing it again would bring back the old telephone.
    const int row = recordOf(*b, QStringLiteral("S01"));
    ASSERT_GE(row, 0);
    EXPECT_EQ(b->cuGrid1->value(row, QStringLiteral("cu_tel1")).toString(), QStringLiteral("A 전화"));
}

// A customer deleted by the other computer is not written again by a save that still shows it.
TEST_F(CustomerTwoComputers, ASaveOfACustomerDeletedMeanwhileWritesNothingAndSaysSo)
{
    const int cu = addCustomer(QStringLiteral("S02"), QStringLiteral("지울 거래처"));
    auto b = openOther();
    startEditing(*b, QStringLiteral("S02"));
    b->edt_memo->setText(QStringLiteral("늦은 메모"));
    // Deleted through the first connection after the second window has begun editing.
    db::execWrite(db(), QStringLiteral("delete from customer where cu_no = :n"), {{"n", cu}});
    BoxAnswerer boxes(QMessageBox::No);
    b->btn_sav->click();
    EXPECT_EQ(boxes.texts(), QStringList{app::kRecordDeletedElsewhere});
    EXPECT_EQ(db::scalarInt(db(), QStringLiteral("select count(*) from customer where cu_no = :n"), {{"n", cu}}), 0);
    // The row also leaves the grid, so the customer can't be chosen again.
    EXPECT_LT(recordOf(*b, QStringLiteral("S02")), 0);
}

// The in-trade toggle of a window that shows an outdated flag does not turn another computer's
// toggle back.
TEST_F(CustomerTwoComputers, TheInTradeToggleActsOnlyOnTheFlagItShowed)
{
    const int cu = addCustomer(QStringLiteral("S03"), QStringLiteral("정리"));
    auto b = openOther();
    choose(*b, QStringLiteral("S03"));
    // The second window still shows the customer as in trade while the table already says closed.
    db::execWrite(db(), QStringLiteral("update customer set cu_inout = 'O' where cu_no = :n"), {{"n", cu}});
    BoxAnswerer boxes(QMessageBox::Yes);
    b->btn_inout->click();
    // The question comes first and the refusal second. value(1) gives an empty text when there is
    // no second box, so the comparison fails without reading past the end.
    EXPECT_EQ(boxes.texts().value(1), app::kRecordChangedElsewhere) << boxes.texts().join('|').toStdString();
    // Switching whatever is stored would have turned 'O' back to 'I'.
    EXPECT_EQ(stored("cu_inout", cu), QStringLiteral("O"));
}

// Types as an input method does: each character committed on its own (Hangul comes that way).
void typeIn(QLineEdit *box, const QString &text)
{
    box->setFocus();
    for (const QChar c : text) {
        // sendEvent() delivers at once, so the box applies its limit to each character before the
        // next one arrives.
        QInputMethodEvent commit;
        commit.setCommitString(QString(c));
        QApplication::sendEvent(box, &commit);
    }
}

// The boxes stop at their column's CP949 width while typing: Hangul takes two bytes.
TEST_F(CustomerWindow, TextBoxesStopAtTheirColumnsByteWidth)
{
    auto w = open();
    w->btn_new->click();
    // 25 different syllables make 50 bytes, more than the 40 of the nick column.
    QString syllables;
    for (int i = 0; i < 25; ++i)
        syllables += QChar(0xAC00 + i);
    w->edt_nick->clear();
    typeIn(w->edt_nick, syllables);
    // Typing stops after 20 syllables, which is 40 bytes. A limit counted in characters would have
    // let all 25 in.
    EXPECT_EQ(w->edt_nick->text(), syllables.left(20));

    w->edt_name->clear();
    w->edt_name->setFocus(); // typed on from "ab", not stepped into again
    QTest::keyClicks(w->edt_name, QStringLiteral("ab"));
    typeIn(w->edt_name, syllables.left(20));
    // Two letters take 2 bytes and 19 syllables 38, together 40. One more would need 42, and half
    // a syllable can't be stored.
    EXPECT_EQ(w->edt_name->text(), QStringLiteral("ab") + syllables.left(19));

    // A paste in the middle keeps what fits of the pasted text and the text around it.
    w->edt_subcode->setText(QStringLiteral("12")); // 4 bytes
    w->edt_subcode->setCursorPosition(1);
    // Two of the 4 bytes are taken, so only "ab" of the pasted "abc" fits. It goes in at the
    // cursor, and the "2" behind it stays.
    w->edt_subcode->insert(QStringLiteral("abc"));
    EXPECT_EQ(w->edt_subcode->text(), QStringLiteral("1ab2"));
}

// A long code is checked as it will be stored: cut to 20 bytes it is an existing code.
TEST_F(CustomerWindow, ALongCodeThatCutsToATakenCodeIsADuplicate)
{
    QString code;
    // 14 syllables are 28 bytes; the first 10 make up the 20 that are stored, and those are the
    // code of the customer added next.
    for (int i = 0; i < 14; ++i)
        code += QChar(0xAC00 + i);
    addCustomer(code.left(10), QStringLiteral("있는 거래처"));
    auto w = open();
    w->btn_new->click();
    w->edt_code->setText(code);
    w->edt_nick->setText(QStringLiteral("새 거래처"));
    w->edt_name->setText(QStringLiteral("새 상호"));
    BoxAnswerer boxes;
    w->btn_sav->click();
    // Comparing the code as typed would have found no match and left the refusal to the database.
    EXPECT_EQ(boxes.texts(), QStringList{app::kCustomerDuplicateCode});
    EXPECT_EQ(db::scalarInt(db(), QStringLiteral("select count(*) from customer")), 1);
    EXPECT_TRUE(w->btn_sav->isEnabled()) << "the panel stays for another code";
}

} // namespace
