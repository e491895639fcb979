// The product register through its widgets.
#include "masters/products/product.h"
#include "masters/products/producthooks.h"
#include "masters/products/productrecord.h"
#include "app/dbmdl.h"
#include "app/libmain.h"
#include "app/picking.h"
#include "platform/apptitle.h"
#include "platform/db/query.h"
#include "platform/grid/grid.h"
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
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace kovantu;
using app::TProduct_f;
using kovantu::test::BoxAnswerer;

namespace {

// Gives each test its own database, program folder and signed-in user "boss" with all four product
// rights. Settings and rights live twice, in the database and as a copy in dm, so the helpers that
// change them write the row and then reload the copy. Two things are shared by the whole process,
// app::callerTags and the window hooks, and the destructor puts them back. Tests work the real
// widgets and then read the table to see what was stored.
class ProductWindow : public ::testing::Test {
protected:
    ProductWindow()
    {
        setApplicationTitle(QStringLiteral("Kovantu v1.0"));
        dm.FDConnection1.open(t.settings());
        folder = std::make_unique<app::ProgramFolder>(home.path());
        // Fixes the settings that the expectations rest on: the list ordered by code, the search
        // starting on the product name, no decimals, and the price names shown as labels. It is an
        // update, so the database must already come with a myinfo row.
        db::execWrite(db(), QStringLiteral("update myinfo set ki_orderby = '코드순', ki_pr_where = '제품', "
                                           "ki_sosu_su = '0', ki_sosu_dan = '0', "
                                           "ki_price_a = '도매가', ki_price_b = '소매가', ki_price_c = 'C가', "
                                           "ki_price_d = 'D가', ki_price_e = 'E가', ki_price_f = 'F가'"));
        // Loads the settings just written into dm, so it has to follow the update and come before
        // a window is opened.
        dm.InfoSetting();
        // A user of type 'U' rather than 'A', allowed to do everything with products. The key is
        // kept in me so that setRight can later take single rights away.
        me = db::insertReturningKey(
            db(),
            QStringLiteral("insert into damdang (da_code, da_name, da_inout, da_belong, da_type, da_permission, "
                           "da_product, da_product_i, da_product_e, da_product_p) "
                           "values ('boss', '김사장', 'I', 'H', 'U', 'Y', 'Y', 'Y', 'Y', 'Y')"),
            QStringLiteral("da_no"));
        signIn();
        app::callerTags = {};
        // A copy of the hooks as they stood before the test. Tests may overwrite or empty them
        // freely, because the destructor assigns this copy back.
        hooksBefore = app::productWindowHooks();
    }
    ~ProductWindow() override
    {
        app::productWindowHooks() = hooksBefore;
        app::callerTags = {};
    }

    db::Database &db() { return dm.FDConnection1; }
    void signIn() { dm.EmployeeSetting(QStringLiteral("boss")); }
    // Changes one right of the signed-in user and signs in again, because the checks read dm and
    // not the table. It also works while a window is open: that window's next action meets the new
    // right. The column name becomes part of the SQL text; the value is bound.
    void setRight(const QString &column, const QString &value)
    {
        db::execWrite(db(), QStringLiteral("update damdang set %1 = :v where da_no = :no").arg(column),
                      {{"v", value}, {"no", me}});
        signIn();
    }
    // Changes one setting and reloads dm. Tests open a new window afterwards to see the effect on
    // order, search mode or decimals.
    void setting(const QString &column, const QString &value)
    {
        db::execWrite(db(), QStringLiteral("update myinfo set %1 = :v").arg(column), {{"v", value}});
        dm.InfoSetting();
    }

    // A product with its name, and any further columns.
    int addProduct(const QString &code, const QString &name, const db::Params &more = {})
    {
        // The base row comes from the shared helper, then the name and the tax type 'I' are set.
        // The further columns are written last, one update each, so a caller may override these
        // defaults, as the copy test does with pr_tex 'Z'.
        const int no = test::addProduct(db(), code, 0);
        db::execWrite(db(), QStringLiteral("update product set pr_pummyung = :n, pr_tex = 'I' where pr_no = :no"),
                      {{"n", name}, {"no", no}});
        for (const auto &[column, value] : more)
            db::execWrite(db(), QStringLiteral("update product set %1 = :v where pr_no = :no").arg(column),
                          {{"v", value}, {"no", no}});
        return no;
    }
    int addGroup(const QString &code, const QString &name)
    {
        return db::insertReturningKey(db(), QStringLiteral("insert into pr_bunryu (pb_code, pb_name) values (:c, :n)"),
                                      QStringLiteral("pb_no"), {{"c", code}, {"n", name}});
    }

    // Opens the register on the fixture's data module, or on another one to play a second
    // computer. The caller owns the window, and the data module must outlive it.
    std::unique_ptr<TProduct_f> open(app::Tdbmdl_f *on = nullptr)
    {
        auto w = std::make_unique<TProduct_f>(on ? *on : dm, *folder);
        w->show();
        QApplication::processEvents();
        return w;
    }

    // The record number of a code among the loaded rows, negative when it is not there. Look it up
    // again after the list has been reloaded, since numbers may shift.
    static int recordOf(const TProduct_f &w, const QString &code)
    {
        return w.prGrid1->model().findRecord(QStringLiteral("pr_code"), code);
    }
    // The codes in the order the grid holds them after filtering, so comparing with a list checks
    // both which products are in view and how they are sorted.
    static QStringList listed(const TProduct_f &w)
    {
        QStringList codes;
        for (int r : w.prGrid1->filteredRecords())
            codes << w.prGrid1->value(r, QStringLiteral("pr_code")).toString();
        return codes;
    }
    // Chooses a row by emitting the grid's signal instead of clicking at a position. A failed
    // assertion here leaves only this helper, not the calling test. It is static so that the case
    // tables' lambdas can call it without capturing the fixture.
    static void choose(TProduct_f &w, const QString &code)
    {
        const int r = recordOf(w, code);
        ASSERT_GE(r, 0) << code.toStdString();
        emit w.prGrid1->recordClicked(r);
    }

    QString text(const QString &sql, const db::Params &p = {}) { return db::scalarText(db(), sql, p); }
    double number(const QString &sql, const db::Params &p = {}) { return db::scalarDouble(db(), sql, p); }
    int count(const QString &sql, const db::Params &p = {}) { return db::scalarInt(db(), sql, p); }
    // Reads one column from the table itself, never from the window, so a test can tell what was
    // written from what is merely displayed. Numbers come back as text and callers convert them.
    QString stored(const char *column, int pr)
    {
        return text(QStringLiteral("select %1 from product where pr_no = :n").arg(QLatin1String(column)), {{"n", pr}});
    }

    // The order of these members matters because they are destroyed from the bottom up: dm goes
    // before the database it is connected to, and folder before the temporary directory whose path
    // it was given.
    test::TestDatabase t;
    app::Tdbmdl_f dm;
    QTemporaryDir home;
    std::unique_ptr<app::ProgramFolder> folder;
    app::ProductWindowHooks hooksBefore;
    int me = 0;
};

// A group picker of the test's own, writing back as the real one does: through the window
// registered as "TProduct_f".
void installFakeGroupPicker(int pbNo, const QString &name, QString *typedSeen)
{
    // Everything is captured by value, including the pointer typedSeen, so the string it points to
    // must live as long as the hook can be called. The hook sits in process-wide state until the
    // fixture's destructor restores the old one.
    app::productWindowHooks().groupFind = [=](QWidget *, const QString &typed) {
        *typedSeen = typed;
        // The register has to set this tag before it calls the picker. With another value nothing
        // is written back, and the test's checks of PbNo and the group name would fail.
        if (app::callerTags.ProductGroupFindCaller != QLatin1String("product"))
            return;
        // The target is found by its registered name and its fields by theirs, so renaming PbNo,
        // edt_bunryu or ced_inprice in the window breaks the picker's answer without a compile
        // error here.
        const app::PickWriter w(app::pickWindow(QStringLiteral("TProduct_f")));
        w.formValue(QStringLiteral("PbNo"), pbNo);
        w.text(QStringLiteral("edt_bunryu"), name);
        w.focus(QStringLiteral("ced_inprice"));
    };
}

// Walks one product through the whole panel as a user would: new, typing with Enter between the
// boxes, picking a group, saving, and starting the next one. After the save it compares the stored
// row, the grid row and the state of the panel. The group picker is installed before the window
// opens, because its button is enabled only when a hook for it exists.
TEST_F(ProductWindow, RegistersProductsThroughTheWidgetsWithProposedCodesAndAPickedGroup)
{
    const int group = addGroup(QStringLiteral("0001"), QStringLiteral("식품"));
    QString typedSeen;
    installFakeGroupPicker(group, QStringLiteral("식품"), &typedSeen);
    // The quantity 12.5 entered below needs one decimal, and the fixture starts with none.
    setting(QStringLiteral("ki_sosu_su"), QStringLiteral("1"));
    auto w = open();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get())) << "focus changes need an active window";
    // The panel stays locked until 등록 or 수정 is pressed, and a successful save locks it again.
    EXPECT_FALSE(w->pnl_edit->isEnabled());
    EXPECT_EQ(w->cmb_find->currentText(), QStringLiteral("품목으로"));
    EXPECT_EQ(w->lab_price_B->text(), QStringLiteral("소매가"));
    // isEnabled would be false for anything inside the locked panel. isEnabledTo leaves the panel
    // itself out and asks whether the button would be usable once the panel is unlocked.
    EXPECT_TRUE(w->btn_bunryuFind->isEnabledTo(w->pnl_edit));

    w->btn_new->click();
    EXPECT_EQ(w->edt_code->text(), QStringLiteral("000001")) << "an empty table";
    EXPECT_FALSE(w->btn_new->isEnabled());
    EXPECT_TRUE(w->btn_sav->isEnabled());
    EXPECT_EQ(w->focusWidget(), w->edt_pummyung);
    w->edt_code->setFocus();
    QTest::keyClick(w->edt_code, Qt::Key_Return); // Enter goes on to the next box
    EXPECT_EQ(w->focusWidget(), w->edt_pummyung);
    w->edt_pummyung->setText(QStringLiteral("고추장"));
    w->edt_gukuk->setText(QStringLiteral("1kg"));
    w->edt_bunryu->setFocus();
    w->edt_bunryu->setText(QStringLiteral("식"));
    // Enter in the group box hands the typed text to the picker. The fake one answers at once with
    // the key, the full name and the focus, which the next four checks look for.
    QTest::keyClick(w->edt_bunryu, Qt::Key_Return);
    EXPECT_EQ(typedSeen, QStringLiteral("식"));
    EXPECT_EQ(w->PbNo, group);
    EXPECT_EQ(w->edt_bunryu->text(), QStringLiteral("식품"));
    EXPECT_EQ(w->focusWidget(), w->ced_inprice);
    // The unit cost is still 0 here. It takes over the purchase price when the box is left, so
    // setting the value alone would not be enough and the Enter is needed.
    w->ced_inprice->setValue(4500);
    QTest::keyClick(w->ced_inprice, Qt::Key_Return); // leaving 입고가 fills the empty unit cost
    EXPECT_EQ(w->focusWidget(), w->ced_outprice);
    EXPECT_EQ(w->edt_baseprice->value(), 4500);
    w->edt_su->setValue(12.5);
    // The third entry is 면세. It is stored as 'N' and comes back in the grid's TaxType column as
    // 면세.
    w->cmb_tax->setCurrentIndex(2);
    w->edt_barcode->setFocus();
    // Typed key by key, because the limit applies to keyboard input. Of the 34 digits the first 20
    // stay, ending in ...4567.
    QTest::keyClicks(w->edt_barcode, QStringLiteral("8801234567890123456789012345678901")); // 34 typed
    EXPECT_EQ(w->edt_barcode->text(), QStringLiteral("88012345678901234567")) << "the column's 20 bytes taken";
    w->edt_memo->setFocus();
    QTest::keyClick(w->edt_memo, Qt::Key_Return);
    EXPECT_EQ(w->focusWidget(), w->btn_sav) << "Enter in the memo leads to 저장";
    BoxAnswerer boxes;
    w->btn_sav->click();
    EXPECT_TRUE(boxes.shown.empty()) << boxes.texts().join('|').toStdString();

    // Read back from the table by code. pr_su was entered as 12.5 and pr_nowsu was not entered at
    // all: for a new product the current stock starts at the opening quantity. pr_inout 'I' means
    // on sale.
    QSqlQuery q = db::exec(db(), QStringLiteral("select pr_no, pr_pummyung, pr_pb_no, pr_inprice, pr_baseprice, pr_su, "
                                                "pr_nowsu, pr_tex, pr_inout, pr_barcode from product where pr_code = '000001'"));
    ASSERT_TRUE(q.next());
    // The window takes over the key of the row it inserted, so that further actions refer to the
    // new product.
    EXPECT_EQ(w->no, q.value(0).toInt());
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("고추장"));
    EXPECT_EQ(q.value(2).toInt(), group);
    EXPECT_EQ(q.value(3).toDouble(), 4500);
    EXPECT_EQ(q.value(4).toDouble(), 4500);
    EXPECT_EQ(q.value(5).toDouble(), 12.5);
    EXPECT_EQ(q.value(6).toDouble(), 12.5);
    EXPECT_EQ(q.value(7).toString(), QStringLiteral("N"));
    EXPECT_EQ(q.value(8).toString(), QStringLiteral("I"));
    EXPECT_EQ(q.value(9).toString(), QStringLiteral("88012345678901234567")) << "stored cut to 20 bytes";

    // The new row is added to the grid and focused, which the next proposal relies on: it counts
    // on from the focused row's code.
    const int r = recordOf(*w, QStringLiteral("000001"));
    ASSERT_EQ(r, 0);
    EXPECT_EQ(w->prGrid1->currentRecord(), r);
    EXPECT_EQ(w->prGrid1->value(r, QStringLiteral("pb_name")).toString(), QStringLiteral("식품"));
    EXPECT_EQ(w->prGrid1->value(r, QStringLiteral("TaxType")).toString(), QStringLiteral("면세"));
    // The name as last stored. Later saves compare with it to decide whether a rename has to be
    // asked about.
    EXPECT_EQ(w->OldPummyung, QStringLiteral("고추장"));
    EXPECT_FALSE(w->pnl_edit->isEnabled());
    EXPECT_EQ(w->focusWidget(), w->btn_new);

    w->btn_new->click();
    EXPECT_EQ(w->edt_code->text(), QStringLiteral("000002")) << "from the new row, which is focused";
    // The group of the product just saved must not carry over to the next one, neither as key nor
    // as visible name.
    EXPECT_EQ(w->PbNo, 0);
    EXPECT_TRUE(w->edt_bunryu->text().isEmpty());
}

// The refused saves write nothing and leave the panel as it was.
// A wheel turned over the panel while editing scrolls it past the tax drop-down.
TEST_F(ProductWindow, TheWheelScrollsThePanelPastItsDropDown)
{
    addProduct(QStringLiteral("W01"), QStringLiteral("휠"));
    auto w = open();
    // Low enough that the edit panel no longer fits and has something to scroll. At full height
    // the wheel would have nothing to move.
    w->resize(1040, 380);
    QApplication::processEvents();
    choose(*w, QStringLiteral("W01"));
    // Editing unlocks the panel, so the drop-down is live when the wheel passes over it. It could
    // then change the tax type instead of letting the panel scroll.
    w->btn_edt->click();
    // Looked up by object name, so the scroll area has to keep the name scr_edit.
    auto *scroll = w->findChild<QScrollArea *>(QStringLiteral("scr_edit"));
    ASSERT_NE(scroll, nullptr);
    test::expectWheelScrollsPast(scroll, {w->cmb_tax}, w->prGrid1->view());
}

// Runs each refusal on a fresh window over the same two products. Because no case may write
// anything, the table still holds two rows for the next case. A refusal shows exactly one box,
// keeps the mode and the typed name, and leaves the save button usable for another try.
TEST_F(ProductWindow, SaveRefusesMissingFieldsAndDuplicatesComparedAsStored)
{
    addProduct(QStringLiteral("가나다라마바사아자차"), QStringLiteral("첫째"), {{"pr_barcode", QStringLiteral("880")}});
    addProduct(QStringLiteral("D02"), QStringLiteral("둘째"));
    struct Case {
        const char *name;
        std::function<void(TProduct_f &)> prepare;
        QString message;
    };
    // Each entry brings a window to the point just before the save and names the message expected.
    // The texts matter: in the third case eleven syllables are typed, and cutting them to the
    // column's length leaves the ten of the first product, so the comparison has to be made on the
    // cut text. In the fourth the code NEW1 is free, but the copy took over the barcode 880.
    const std::vector<Case> cases{
        {"new without a name",
         [](TProduct_f &w) {
             w.btn_new->click();
             w.edt_gukuk->setText(QStringLiteral("규격만"));
         },
         app::kProductRequired},
        {"new without a code (blanks are a name)",
         [](TProduct_f &w) {
             w.btn_new->click();
             w.edt_code->clear();
             w.edt_pummyung->setText(QStringLiteral("  "));
         },
         app::kProductRequired},
        {"new with a code that cuts to a taken one",
         [](TProduct_f &w) {
             w.btn_new->click();
             w.edt_code->setText(QStringLiteral("가나다라마바사아자차카"));
             w.edt_pummyung->setText(QStringLiteral("중복"));
         },
         app::kProductDuplicateCode},
        {"copy keeping the barcode",
         [](TProduct_f &w) {
             choose(w, QStringLiteral("가나다라마바사아자차"));
             w.ac_dannew->trigger();
             w.edt_code->setText(QStringLiteral("NEW1"));
         },
         app::kProductDuplicateBarcode},
        {"edit to a taken code",
         [](TProduct_f &w) {
             choose(w, QStringLiteral("D02"));
             w.btn_edt->click();
             w.edt_code->setText(QStringLiteral("가나다라마바사아자차"));
         },
         app::kProductDuplicateCode},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto w = open();
        c.prepare(*w);
        // Noted after the preparation and before the save, so the checks below show that the
        // refused save itself left both alone.
        const QString mode = w->InsEdtCheck;
        const QString name = w->edt_pummyung->text();
        BoxAnswerer boxes(QMessageBox::No);
        w->btn_sav->click();
        ASSERT_EQ(boxes.shown.size(), 1u) << boxes.texts().join('|').toStdString();
        EXPECT_EQ(boxes.shown[0].text, c.message);
        // A missing field sends the focus to the name box, even when it is the code that is
        // missing. Both kinds of duplicate send it to the code box, the barcode one included.
        EXPECT_EQ(w->focusWidget(),
                  c.message == app::kProductRequired ? static_cast<QWidget *>(w->edt_pummyung) : w->edt_code);
        EXPECT_EQ(count(QStringLiteral("select count(*) from product")), 2);
        // Guards the edit case: the second product must still have its own code, which the row
        // count alone would not show.
        EXPECT_EQ(text(QStringLiteral("select pr_code from product where pr_pummyung = '둘째'")), QStringLiteral("D02"));
        EXPECT_TRUE(w->btn_sav->isEnabled());
        EXPECT_EQ(w->InsEdtCheck, mode);
        EXPECT_EQ(w->edt_pummyung->text(), name);
    }
}

// Another computer stores the code between the look-up and the insert: the unique index refuses
// it, and the user hears it is a duplicate, with the panel kept.
TEST_F(ProductWindow, ACodeStoredMeanwhileIsRefusedAsADuplicate)
{
    // Stands in for the other computer. When the window inserts a row with the memo 'race', the
    // trigger first stores another row with the same code, after the window's own look-up has
    // found the code free. That inner row has no memo, so the trigger does not start itself again.
    // The outer insert then meets the unique index.
    db::execDirect(db(), QStringLiteral("CREATE TRIGGER T_TEST_RACE FOR product ACTIVE BEFORE INSERT POSITION 0 AS "
                                        "BEGIN IF (NEW.pr_memo = 'race') THEN INSERT INTO product (pr_code, pr_pummyung) "
                                        "VALUES (NEW.pr_code, 'other computer'); END"));
    auto w = open();
    w->btn_new->click();
    w->edt_pummyung->setText(QStringLiteral("늦은 품목"));
    w->edt_memo->setText(QStringLiteral("race"));
    BoxAnswerer boxes;
    w->btn_sav->click();
    // The message has to be the one for duplicates, not the general one for a failed save,
    // although the refusal comes from the database this time.
    EXPECT_EQ(boxes.texts(), QStringList{app::kProductDuplicateCode});
    // Zero rather than one, because the trigger's row belongs to the same transaction as the
    // refused insert and is rolled back with it.
    EXPECT_EQ(count(QStringLiteral("select count(*) from product")), 0);
    EXPECT_EQ(w->prGrid1->recordCount(), 0);
    EXPECT_TRUE(w->btn_sav->isEnabled());
    EXPECT_EQ(w->edt_pummyung->text(), QStringLiteral("늦은 품목"));
}

// A database error inside a write rolls back everything, says so in one sentence, and keeps
// what the window showed.
TEST_F(ProductWindow, FailedWritesRollBackSaySoAndKeepTheWindowAsItWas)
{
    // F01 gets a deal line, so renaming it also updates maechul, where the trigger below can
    // strike. F02 has none, so it can go through the plain delete.
    const int pr = addProduct(QStringLiteral("F01"), QStringLiteral("원래"));
    const int cu = test::addCustomer(db(), QStringLiteral("C1"), 0);
    test::addGoodsLine(db(), test::addDealHeader(db(), QStringLiteral("A"), cu, 0), QStringLiteral("A"), cu, pr, 1, 0);
    const int plain = addProduct(QStringLiteral("F02"), QStringLiteral("지울것"));
    db::execDirect(db(), QStringLiteral("CREATE EXCEPTION E_TEST_BOOM 'boom'"));
    // Lets the rename fail in the middle of a save: the product row itself accepts the name 폭발,
    // but copying it to the deal line raises the exception.
    db::execDirect(db(), QStringLiteral("CREATE TRIGGER T_TEST_BOOM FOR maechul BEFORE UPDATE AS BEGIN "
                                        "IF (NEW.ch_pr_pummyung = '폭발') THEN EXCEPTION E_TEST_BOOM; END"));
    // Lets an insert with this memo fail for a reason other than a duplicate. IS DISTINCT FROM
    // treats an empty column as different, so products without a memo pass.
    db::execDirect(db(), QStringLiteral("ALTER TABLE product ADD CONSTRAINT CK_TEST_BOOM "
                                        "CHECK (pr_memo IS DISTINCT FROM '폭발')"));
    {
        SCOPED_TRACE("update whose rename fails");
        auto w = open();
        choose(*w, QStringLiteral("F01"));
        w->btn_edt->click();
        w->edt_pummyung->setText(QStringLiteral("폭발"));
        w->ced_inprice->setValue(777);
        // Yes to the question about the recorded copies, since No would leave the deal lines alone
        // and the trigger would not fire. The failure is therefore the second box.
        BoxAnswerer boxes(QMessageBox::Yes);
        w->btn_sav->click();
        ASSERT_EQ(boxes.shown.size(), 2u) << boxes.texts().join('|').toStdString();
        EXPECT_EQ(boxes.shown[1].text, app::kProductSaveFailed);
        EXPECT_EQ(stored("pr_pummyung", pr), QStringLiteral("원래"));
        // The purchase price 777 was part of the same save and was valid by itself. That it is
        // still 0 shows that the product row and the deal lines are written in one transaction.
        EXPECT_EQ(stored("pr_inprice", pr).toDouble(), 0);
        EXPECT_EQ(w->edt_pummyung->text(), QStringLiteral("폭발"));
        EXPECT_EQ(w->ced_inprice->value(), 777);
        EXPECT_TRUE(w->btn_sav->isEnabled());
        // Still in edit mode, 'e' as against 'i' for a new product, so the user can correct the
        // text and save again.
        EXPECT_EQ(w->InsEdtCheck, QStringLiteral("e"));
    }
    {
        SCOPED_TRACE("insert that fails");
        auto w = open();
        w->btn_new->click();
        w->edt_pummyung->setText(QStringLiteral("새것"));
        w->edt_memo->setText(QStringLiteral("폭발"));
        BoxAnswerer boxes;
        w->btn_sav->click();
        // A broken check constraint must not be reported as a duplicate code, so the window has to
        // tell the two database errors apart.
        EXPECT_EQ(boxes.texts(), QStringList{app::kProductSaveFailed});
        EXPECT_EQ(count(QStringLiteral("select count(*) from product")), 2);
        EXPECT_EQ(w->prGrid1->recordCount(), 2);
        EXPECT_EQ(w->edt_memo->text(), QStringLiteral("폭발"));
        EXPECT_TRUE(w->btn_sav->isEnabled());
        EXPECT_EQ(w->InsEdtCheck, QStringLiteral("i"));
    }
    {
        SCOPED_TRACE("delete that fails");
        // Refuses the delete of any product from here on. It does not disturb the block after it,
        // which deletes nothing.
        db::execDirect(db(), QStringLiteral("CREATE TRIGGER T_TEST_NODEL FOR product BEFORE DELETE AS BEGIN "
                                            "EXCEPTION E_TEST_BOOM; END"));
        auto w = open();
        choose(*w, QStringLiteral("F02"));
        BoxAnswerer boxes(QMessageBox::Yes);
        w->btn_del->click();
        EXPECT_EQ(boxes.texts(), (QStringList{QStringLiteral("정말로 삭제 하시겠습니까?"), app::kProductDeleteFailed}));
        EXPECT_EQ(count(QStringLiteral("select count(*) from product where pr_no = :n"), {{"n", plain}}), 1);
        // The row may leave the grid only after the database has accepted the delete. It is still
        // listed, and the window still refers to it.
        EXPECT_GE(recordOf(*w, QStringLiteral("F02")), 0);
        EXPECT_EQ(w->no, plain);
        EXPECT_TRUE(w->btn_del->isEnabled());
    }
    {
        SCOPED_TRACE("sale switch that fails");
        // Both products are on sale, so the constraint can be added. It then refuses the change
        // from 'I' to 'O'.
        db::execDirect(db(), QStringLiteral("ALTER TABLE product ADD CONSTRAINT CK_TEST_SALE CHECK (pr_inout = 'I')"));
        auto w = open();
        choose(*w, QStringLiteral("F02"));
        BoxAnswerer boxes(QMessageBox::Yes);
        w->btn_inout->click();
        ASSERT_EQ(boxes.shown.size(), 2u);
        EXPECT_EQ(boxes.shown[1].text, app::kProductSwitchFailed);
        EXPECT_EQ(stored("pr_inout", plain), QStringLiteral("I"));
        // The list still shows both products in the view 판매, so the switch was not applied on the
        // screen either.
        EXPECT_EQ(listed(*w), (QStringList{"F01", "F02"}));
    }
}

// Renaming asks whether the recorded copies follow, before anything is written; Yes rewrites the
// deal lines and stock adjustments of this product, No none; a memo change asks nothing.
TEST_F(ProductWindow, RenamingAsksFirstAndRewritesDealLinesAndAdjustmentsOnYes)
{
    const int cu = test::addCustomer(db(), QStringLiteral("C1"), 0);
    for (const auto answer : {QMessageBox::Yes, QMessageBox::No}) {
        SCOPED_TRACE(answer == QMessageBox::Yes ? "Yes" : "No");
        // Clears the first round so that R01 can be used again and the queries without a where
        // clause see just this round's rows. The product goes last, after the tables that hold its
        // number.
        for (const char *table : {"maechul", "product_edit", "es_detail", "delmc", "product"})
            db::execWrite(db(), QStringLiteral("delete from %1").arg(QLatin1String(table)));
        const int pr = addProduct(QStringLiteral("R01"), QStringLiteral("옛이름"));
        const int header = test::addDealHeader(db(), QStringLiteral("A"), cu, 0);
        test::addGoodsLine(db(), header, QStringLiteral("A"), cu, pr, 1, 0);
        test::addGoodsLine(db(), header, QStringLiteral("A"), cu, pr, 2, 0);
        // Gives both deal lines the old code and name as their copies. The statement has no where
        // clause, because the table holds nothing but these two lines.
        db::execWrite(db(), QStringLiteral("update maechul set ch_pr_code = 'R01', ch_pr_pummyung = '옛이름'"));
        const db::Params p{{"p", pr}};
        db::execWrite(db(), QStringLiteral("insert into product_edit (pe_pr_no, pe_pr_code, pe_pr_pummyung) "
                                           "values (:p, 'R01', '옛이름')"), p);
        db::execWrite(db(), QStringLiteral("insert into es_detail (ed_pr_no, ed_prcode, ed_pummyung) "
                                           "values (:p, 'R01', '옛이름')"), p);
        db::execWrite(db(), QStringLiteral("insert into delmc (dh_no, dh_pr_no, dh_pr_code, dh_pr_pummyung) "
                                           "values (1, :p, 'R01', '옛이름')"), p);

        auto w = open();
        choose(*w, QStringLiteral("R01"));
        w->btn_edt->click();
        w->edt_memo->setText(QStringLiteral("메모만"));
        {
            BoxAnswerer boxes(answer);
            w->btn_sav->click();
            EXPECT_TRUE(boxes.shown.empty()) << "a memo change asks nothing";
        }
        EXPECT_EQ(stored("pr_memo", pr), QStringLiteral("메모만"));

        // The first save ended the editing, so the product is chosen and opened again for the
        // rename.
        choose(*w, QStringLiteral("R01"));
        w->btn_edt->click();
        w->edt_danwi->setText(QStringLiteral("박스")); // the unit alone asks too
        w->edt_pummyung->setText(QStringLiteral("새이름"));
        BoxAnswerer boxes(answer);
        w->btn_sav->click();
        ASSERT_EQ(boxes.shown.size(), 1u);
        // Just the beginning of the text is compared, up to the carriage return after the first
        // sentence.
        EXPECT_TRUE(boxes.shown[0].text.startsWith(QStringLiteral("품목명을 변경하였습니다.\r")));
        EXPECT_EQ(stored("pr_pummyung", pr), QStringLiteral("새이름"));
        // Works as a factor: on Yes two deal lines (2 * 1) and one adjustment carry the new name,
        // on No none do (2 * 0 and 0). The product itself is renamed in both cases.
        const int rewritten = answer == QMessageBox::Yes ? 1 : 0;
        EXPECT_EQ(count(QStringLiteral("select count(*) from maechul where ch_pr_pummyung = '새이름' "
                                       "and ch_pr_danwi = '박스' and ch_pr_code = 'R01'")),
                  2 * rewritten);
        EXPECT_EQ(count(QStringLiteral("select count(*) from product_edit where pe_pr_pummyung = '새이름'")), rewritten);
        EXPECT_EQ(text(QStringLiteral("select ed_pummyung from es_detail")), QStringLiteral("옛이름"));
        EXPECT_EQ(text(QStringLiteral("select dh_pr_pummyung from delmc")), QStringLiteral("옛이름"));
        EXPECT_EQ(w->prGrid1->value(recordOf(*w, QStringLiteral("R01")), QStringLiteral("pr_pummyung")).toString(),
                  QStringLiteral("새이름"));
        // The new name becomes the one to compare with, so saving again without a change of name
        // would not count as a rename.
        EXPECT_EQ(w->OldPummyung, QStringLiteral("새이름"));
    }
}

// Each product is built to catch a wrong search. 880 is the beginning of 8801, so a partial
// barcode match would find two. Only one name has a per cent sign and only one product an
// underscore, so treating either as a wildcard would find too many. D40 is stopped and has no
// barcode, so it would turn up if a search forgot the view.
TEST_F(ProductWindow, ViewsAndSearchesDecideTheListAndTakeTheTextLiterally)
{
    addProduct(QStringLiteral("XA10"), QStringLiteral("사과"), {{"pr_barcode", QStringLiteral("880")}});
    addProduct(QStringLiteral("B20"), QStringLiteral("배 100%"), {{"pr_barcode", QStringLiteral("8801")}});
    addProduct(QStringLiteral("C30"), QStringLiteral("감"), {{"pr_gukuk", QStringLiteral("a_1")}});
    addProduct(QStringLiteral("D40"), QStringLiteral("중단품"), {{"pr_inout", QStringLiteral("O")}});
    auto w = open();
    // A new window starts with the products on sale. D40 has pr_inout 'O' and appears under the
    // stopped ones and under all.
    EXPECT_EQ(listed(*w), (QStringList{"B20", "C30", "XA10"})) << "on sale, by code";
    w->rb_out->click();
    EXPECT_EQ(listed(*w), QStringList{"D40"});
    w->rb_every->click();
    EXPECT_EQ(listed(*w), (QStringList{"B20", "C30", "D40", "XA10"}));
    // Back to the products on sale, which the searches below are combined with.
    w->rb_in->click();

    struct Case {
        int mode;
        const char *typed;
        QStringList found;
    };
    // The mode is the position in the drop-down: 0 searches the name and 규격, 1 the code, 2 the
    // barcode. In the case "a1", XA10 matches without regard to case. An empty text means no
    // filter in mode 0, but in mode 2 it asks for the products that have no barcode.
    const std::vector<Case> cases{
        {2, "880", {"XA10"}},        // the barcode as a whole
        {2, "", {"C30"}},            // no text: the products without one (stopped ones not in view)
        {1, "a1", {"XA10"}},         // code containing, any case
        {0, "%", {"B20"}},           // a per cent sign is a character
        {0, "_", {"C30"}},           // so is an underscore, found in the 규격 column
        {0, "", {"B20", "C30", "XA10"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " " + c.typed);
        w->cmb_find->setCurrentIndex(c.mode);
        w->edt_find->setText(QString::fromUtf8(c.typed));
        QTest::keyClick(w->edt_find, Qt::Key_Return);
        EXPECT_EQ(listed(*w), c.found);
    }
    w->btn_all->click();
    EXPECT_EQ(listed(*w).size(), 3) << "모두 ignores the search text";

    // The two settings are independent: the first orders the list, the second picks the search
    // mode a window starts with. By name the order is 감, 배, 사과, hence C30, B20, XA10.
    setting(QStringLiteral("ki_orderby"), QStringLiteral("제품순"));
    setting(QStringLiteral("ki_pr_where"), QStringLiteral("코드"));
    auto byName = open();
    EXPECT_EQ(listed(*byName), (QStringList{"C30", "B20", "XA10"}));
    EXPECT_EQ(byName->cmb_find->currentText(), QStringLiteral("코드로"));
}

// Stopped rows are red, a negative stock is red in any row, and the footer sums the stock with
// the quantity decimals.
TEST_F(ProductWindow, ColoursAndTheStockFooterFollowTheRows)
{
    addProduct(QStringLiteral("P1"), QStringLiteral("정상"), {{"pr_nowsu", 12.5}});
    addProduct(QStringLiteral("P2"), QStringLiteral("부족"), {{"pr_nowsu", -3.0}});
    addProduct(QStringLiteral("P3"), QStringLiteral("중단"), {{"pr_inout", QStringLiteral("O")}, {"pr_nowsu", -20.0}});
    // Two decimals, set before the window opens.
    setting(QStringLiteral("ki_sosu_su"), QStringLiteral("2"));
    auto w = open();
    // A reference into the window's grid, so w has to stay open until the last use of m.
    const grid::GridModel &m = w->prGrid1->model();
    const int stock = w->prGrid1->columnIndex(QStringLiteral("pr_nowsu"));
    const int name = w->prGrid1->columnIndex(QStringLiteral("pr_pummyung"));
    EXPECT_EQ(m.displayText(recordOf(*w, QStringLiteral("P1")), stock), QStringLiteral("12.50"));
    // 12.5 - 3 = 9.5, shown with two decimals. P3 with its -20 is stopped and not in view, so
    // neither the sum nor the count of 2 includes it.
    EXPECT_EQ(w->prGrid1->footerText(QStringLiteral("pr_nowsu")), QStringLiteral("9.50"));
    EXPECT_EQ(w->prGrid1->footerText(QStringLiteral("pr_pummyung")), QStringLiteral("Count=2"));
    // Three states of a cell: red for a negative stock, an explicit black for a positive one, and
    // no colour of its own for the name, which an invalid colour stands for. The red of P2 thus
    // stays in its stock cell.
    EXPECT_EQ(m.styleOf(recordOf(*w, QStringLiteral("P2")), stock).foreground, QColor(Qt::red));
    EXPECT_EQ(m.styleOf(recordOf(*w, QStringLiteral("P1")), stock).foreground, QColor(Qt::black));
    EXPECT_FALSE(m.styleOf(recordOf(*w, QStringLiteral("P2")), name).foreground.isValid());

    w->rb_every->click();
    // P3 is stopped, so its name cell is red too.
    EXPECT_EQ(m.styleOf(recordOf(*w, QStringLiteral("P3")), name).foreground, QColor(Qt::red));
    // With all products in view P3 counts as well: 12.5 - 3 - 20 = -10.5.
    EXPECT_EQ(w->prGrid1->footerText(QStringLiteral("pr_nowsu")), QStringLiteral("-10.50"));

    // The design format has no decimals, so 12.5 appears as 13.
    setting(QStringLiteral("ki_sosu_su"), QStringLiteral("7"));
    auto design = open();
    EXPECT_EQ(design->prGrid1->model().displayText(recordOf(*design, QStringLiteral("P1")), stock),
              QStringLiteral("13"))
        << "an unknown setting keeps the design format";
}

// 복사등록 keeps every value of the product shown and takes a new code.
TEST_F(ProductWindow, CopyRegistrationKeepsEveryValueButTheCode)
{
    const int group = addGroup(QStringLiteral("0007"), QStringLiteral("음료"));
    // The values differ from one another and from the defaults, so a column that is left out or
    // mixed up in the copy shows. There is no barcode, because a copied one would be refused as a
    // duplicate.
    addProduct(QStringLiteral("K001"), QStringLiteral("원본"),
               {{"pr_gukuk", QStringLiteral("500ml")}, {"pr_danwi", QStringLiteral("병")}, {"pr_pb_no", group},
                {"pr_inprice", 700.0}, {"pr_outprice_c", 1200.0}, {"pr_su", 5.0}, {"pr_baseprice", 650.0},
                {"pr_safesu", 2.0}, {"pr_tex", QStringLiteral("Z")}, {"pr_memo", QStringLiteral("메모")}});
    auto w = open();
    choose(*w, QStringLiteral("K001"));
    EXPECT_EQ(w->cmb_tax->currentText(), QStringLiteral("영세"));
    EXPECT_EQ(w->edt_bunryu->text(), QStringLiteral("음료"));
    w->ac_dannew->trigger();
    // The proposal counts on from the code shown and keeps its prefix and width: K001 becomes
    // K002.
    EXPECT_EQ(w->edt_code->text(), QStringLiteral("K002"));
    // The name is already filled in by the copy, so the focus goes to the box after it. An empty
    // new product starts in the name box instead.
    EXPECT_EQ(w->focusWidget(), w->edt_gukuk);
    BoxAnswerer boxes;
    w->btn_sav->click();
    EXPECT_TRUE(boxes.shown.empty()) << boxes.texts().join('|').toStdString();
    QSqlQuery q = db::exec(db(), QStringLiteral("select pr_pummyung, pr_gukuk, pr_danwi, pr_pb_no, pr_inprice, "
                                                "pr_outprice_c, pr_su, pr_nowsu, pr_baseprice, pr_safesu, pr_tex, "
                                                "pr_memo from product where pr_code = 'K002'"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("원본"));
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("500ml"));
    EXPECT_EQ(q.value(2).toString(), QStringLiteral("병"));
    EXPECT_EQ(q.value(3).toInt(), group);
    EXPECT_EQ(q.value(4).toDouble(), 700);
    EXPECT_EQ(q.value(5).toDouble(), 1200);
    EXPECT_EQ(q.value(6).toDouble(), 5);
    // The original was given an opening quantity of 5 and no current stock of its own here. The
    // copy starts with 5 in both, like any newly registered product.
    EXPECT_EQ(q.value(7).toDouble(), 5);
    EXPECT_EQ(q.value(8).toDouble(), 650);
    EXPECT_EQ(q.value(9).toDouble(), 2);
    EXPECT_EQ(q.value(10).toString(), QStringLiteral("Z"));
    EXPECT_EQ(q.value(11).toString(), QStringLiteral("메모"));
}

// The plain delete asks first and is offered only without deal lines; a product with deal lines
// goes to the delete dialog; the sale/stop switch asks and the view follows.
TEST_F(ProductWindow, DeleteAndSaleSwitchAskFirstAndActOnTheChosenProduct)
{
    // T01 appears in an estimate line but in no deal line. Estimate lines do not count as deals,
    // so it can be deleted the plain way, and its line stays behind.
    const int quoted = addProduct(QStringLiteral("T01"), QStringLiteral("견적만"));
    db::execWrite(db(), QStringLiteral("insert into es_detail (ed_pr_no, ed_prcode) values (:p, 'T01')"), {{"p", quoted}});
    const int dealt = addProduct(QStringLiteral("T02"), QStringLiteral("거래있음"));
    const int cu = test::addCustomer(db(), QStringLiteral("C1"), 0);
    test::addGoodsLine(db(), test::addDealHeader(db(), QStringLiteral("A"), cu, 0), QStringLiteral("A"), cu, dealt, 1, 0);
    const int switched = addProduct(QStringLiteral("T03"), QStringLiteral("중단될것"));
    auto w = open();

    choose(*w, QStringLiteral("T01"));
    {
        BoxAnswerer boxes(QMessageBox::No);
        w->btn_del->click();
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("정말로 삭제 하시겠습니까?")});
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from product where pr_no = :n"), {{"n", quoted}}), 1);
    {
        BoxAnswerer boxes(QMessageBox::Yes);
        w->btn_del->click();
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from product where pr_no = :n"), {{"n", quoted}}), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from es_detail where ed_pr_no = :n"), {{"n", quoted}}), 1);
    EXPECT_EQ(listed(*w), (QStringList{"T02", "T03"}));
    // After the delete no product is chosen, so there is nothing for the button to act on, and the
    // focus moves to 등록.
    EXPECT_FALSE(w->btn_del->isEnabled());
    EXPECT_EQ(w->focusWidget(), w->btn_new);

    // With deal lines: the dialog, not the question; its answer decides whether the row goes.
    int asked = 0;
    // The order matters: after false the row is still there to be chosen a second time, whereas
    // true removes it from the list.
    for (const bool deleted : {false, true}) {
        // Captures by reference, including the loop variable, so it is valid just within its own
        // round. Each round installs a new one. It deletes nothing in the database and merely
        // answers, which shows that the row leaves the grid on the strength of the return value.
        app::productWindowHooks().deleteWithDeals = [&](QWidget *, int productNo) {
            ++asked;
            EXPECT_EQ(productNo, dealt);
            return deleted;
        };
        choose(*w, QStringLiteral("T02"));
        BoxAnswerer boxes(QMessageBox::Yes);
        w->btn_del->click();
        // The window must not put its own question as well, since the dialog takes its place.
        EXPECT_TRUE(boxes.shown.empty());
        EXPECT_EQ(recordOf(*w, QStringLiteral("T02")) >= 0, !deleted);
    }
    // Once for each press. Without this count, a hook that is never called would let the checks
    // inside it go unnoticed.
    EXPECT_EQ(asked, 2);

    choose(*w, QStringLiteral("T03"));
    w->ac_cnc->trigger(); // the switch acts on the product last read, the panel emptied or not
    {
        BoxAnswerer boxes(QMessageBox::Yes);
        w->btn_inout->click();
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("판매 픔목 입니다.\n판매 중단 품목으로 분류 시키겠습니까?")});
    }
    EXPECT_EQ(stored("pr_inout", switched), QStringLiteral("O"));
    EXPECT_FALSE(listed(*w).contains(QStringLiteral("T03"))) << "gone from the view 판매";
    {
        BoxAnswerer boxes(QMessageBox::Yes);
        // The product has left the view, yet the window still refers to it and knows its new
        // state, so the second press offers the way back.
        w->btn_inout->click();
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("판매 중단 품목 입니다.\n판매 품목으로 복귀 시키겠습니까?")});
    }
    EXPECT_EQ(stored("pr_inout", switched), QStringLiteral("I"));
}

// Each action checks its own right first; a refused action changes nothing.
TEST_F(ProductWindow, EachActionIsRefusedWithoutItsRight)
{
    const int pr = addProduct(QStringLiteral("P01"), QStringLiteral("권한품"));
    auto &hooks = app::productWindowHooks();
    // These hooks do two jobs. They make the test fail if a window is opened in spite of the
    // missing right, and their presence keeps the actions enabled: triggering a disabled action
    // does nothing, and no refusal would appear.
    hooks.productImport = [](QWidget *) { ADD_FAILURE() << "import opened without the right"; };
    hooks.bulkEdit = [](QWidget *, QAbstractButton *) { ADD_FAILURE() << "bulk edit opened without the right"; };
    hooks.bulkDelete = [](QWidget *, QAbstractButton *) { ADD_FAILURE() << "bulk delete opened without the right"; };
    hooks.merge = [](QWidget *) { ADD_FAILURE() << "merge opened without the right"; };
    struct Case {
        const char *right;
        const char *what;
        std::function<void(TProduct_f &)> act;
    };
    const std::vector<Case> cases{
        {"da_product_i", "등록", [](TProduct_f &w) { w.btn_new->click(); }},
        {"da_product_i", "복사등록", [](TProduct_f &w) { w.ac_dannew->trigger(); }},
        {"da_product_i", "가져오기", [](TProduct_f &w) { w.ac_excelimport->trigger(); }},
        {"da_product_e", "수정", [](TProduct_f &w) { w.btn_edt->click(); }},
        {"da_product_e", "삭제", [](TProduct_f &w) { w.btn_del->click(); }},
        {"da_product_e", "판매/중단", [](TProduct_f &w) { w.btn_inout->click(); }},
        {"da_product_e", "일괄 수정", [](TProduct_f &w) { w.ac_blocname->trigger(); }},
        {"da_product_e", "일괄 삭제", [](TProduct_f &w) { w.ac_BlockDelete->trigger(); }},
        {"da_product_e", "병합", [](TProduct_f &w) { w.ac_ProductMerge->trigger(); }},
        {"da_product_p", "출력", [](TProduct_f &w) { w.ac_print->trigger(); }},
        {"da_product_p", "화면", [](TProduct_f &w) { w.ac_excelscreen->trigger(); }},
        {"da_product_p", "가져오기용", [](TProduct_f &w) { w.ac_excelexport->trigger(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Set before the window opens and given back at the end of the round, so that exactly one
        // right is missing in each case.
        setRight(QLatin1String(c.right), QStringLiteral("N"));
        auto w = open();
        choose(*w, QStringLiteral("P01"));
        // Answers Yes on purpose: if the question came before the check of the right, the delete
        // or the switch would go through and the checks below would see it.
        BoxAnswerer boxes(QMessageBox::Yes);
        c.act(*w);
        EXPECT_EQ(boxes.texts(), QStringList{app::kPermissionRefused});
        EXPECT_FALSE(w->pnl_edit->isEnabled());
        EXPECT_EQ(stored("pr_inout", pr), QStringLiteral("I"));
        EXPECT_EQ(count(QStringLiteral("select count(*) from product")), 1);
        setRight(QLatin1String(c.right), QStringLiteral("Y"));
    }
    // The save checks the right of its mode when it runs.
    for (const char *right : {"da_product_i", "da_product_e"}) {
        SCOPED_TRACE(right);
        auto w = open();
        choose(*w, QStringLiteral("P01"));
        if (QLatin1String(right) == QLatin1String("da_product_i")) {
            w->btn_new->click();
            w->edt_pummyung->setText(QStringLiteral("새것"));
        } else {
            w->btn_edt->click();
            w->edt_memo->setText(QStringLiteral("바꿈"));
        }
        // The editing began with the right in place. It is lost just before the save, as when it
        // is withdrawn while the window is open.
        setRight(QLatin1String(right), QStringLiteral("N"));
        BoxAnswerer boxes;
        w->btn_sav->click();
        EXPECT_EQ(boxes.texts(), QStringList{app::kPermissionRefused});
        EXPECT_EQ(count(QStringLiteral("select count(*) from product")), 1);
        EXPECT_TRUE(stored("pr_memo", pr).isEmpty());
        // The panel stays open with what was typed, so the save can be repeated once the right is
        // back.
        EXPECT_TRUE(w->btn_sav->isEnabled());
        setRight(QLatin1String(right), QStringLiteral("Y"));
    }
}

TEST_F(ProductWindow, ButtonsOfWindowsNotInstalledStayDisabledAndTheLayoutFileIsProduct1)
{
    // Emptied before the window opens, as in a program where these other windows are not
    // installed.
    app::productWindowHooks() = {};
    addProduct(QStringLiteral("L01"), QStringLiteral("형식"));
    auto w = open();
    for (QAction *a : {w->ac_excelimport, w->ac_blocname, w->ac_BlockDelete, w->ac_ProductMerge, w->ac_BunryuNew})
        EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
    // The panel is locked at this moment anyway, so the button's own state is asked for, as with
    // the installed picker in the first test.
    EXPECT_FALSE(w->btn_bunryuFind->isEnabledTo(w->pnl_edit));
    // Copy registration uses the register's own panel and needs no other window, so it stays
    // available.
    EXPECT_TRUE(w->ac_dannew->isEnabled());

    w->prGrid1->setColumnWidth(QStringLiteral("pr_gukuk"), 222);
    w->ac_SettingSave->trigger();
    // The layout is written below the program folder, which for this fixture is the temporary
    // directory.
    ASSERT_TRUE(QFile::exists(home.filePath(QStringLiteral("TableConf/Product1.ini"))));
    // A second window has to read the saved width back from the file. The temporary window lives
    // until the end of this statement.
    EXPECT_EQ(open()->prGrid1->columnWidth(QStringLiteral("pr_gukuk")), 222);
}

// Two windows on one product: each writes only what it changed and only where the stored value
// is still what it read.
TEST_F(ProductWindow, TwoComputersChangingDifferentColumnsBothSurviveAndTheSecondChangeOfOneIsRefused)
{
    // A second data module on the same database, with its own connection and its own copies of the
    // settings and rights. The name suffix keeps the two connections apart. It is declared before
    // the window that uses it, so it is destroyed after that window.
    app::Tdbmdl_f other{nullptr, QStringLiteral("-other")};
    other.FDConnection1.open(t.settings());
    other.InfoSetting();
    other.EmployeeSetting(QStringLiteral("boss"));
    const int pr = addProduct(QStringLiteral("S01"), QStringLiteral("공유 품목"), {{"pr_su", 10.0}, {"pr_nowsu", 10.0}});
    auto a = open();
    auto b = open(&other);
    const auto startEditing = [](TProduct_f &w) {
        choose(w, QStringLiteral("S01"));
        w.btn_edt->click();
    };
    // Both windows read the product before either of them saves, so each holds the same values as
    // its starting point.
    startEditing(*a);
    startEditing(*b);
    a->ced_inprice->setValue(1000);
    b->edt_memo->setText(QStringLiteral("B의 메모"));
    const int cu = test::addCustomer(other.FDConnection1, QStringLiteral("C1"), 0);
    // A sale of 4 takes the stock from 10 to 6 while both windows still remember 10. A save that
    // wrote all columns back would set it to 10 again.
    test::addGoodsLine(other.FDConnection1, test::addDealHeader(other.FDConnection1, QStringLiteral("A"), cu, 0),
                       QStringLiteral("A"), cu, pr, 4, 0);
    {
        BoxAnswerer boxes(QMessageBox::No);
        // Both saves go through without a box, since the price and the memo are different columns
        // and each still has the value its window read.
        a->btn_sav->click();
        b->btn_sav->click();
        EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
    }
    EXPECT_EQ(stored("pr_inprice", pr).toDouble(), 1000);
    EXPECT_EQ(stored("pr_memo", pr), QStringLiteral("B의 메모"));
    EXPECT_EQ(stored("pr_nowsu", pr).toDouble(), 6) << "the stock the sale moved is written back by neither save";

    // Choosing the product again makes both windows read the row as it is now, with the first
    // round's changes.
    startEditing(*a);
    startEditing(*b);
    // Now both change the same column. The first save stores 1500, so the second finds something
    // other than the price it read and is refused as a whole, together with its memo change.
    a->ced_outprice->setValue(1500);
    b->ced_outprice->setValue(1700);
    b->edt_memo->setText(QStringLiteral("B의 둘째 메모"));
    BoxAnswerer boxes(QMessageBox::No);
    a->btn_sav->click();
    ASSERT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
    b->btn_sav->click();
    EXPECT_EQ(boxes.texts(), QStringList{app::kRecordChangedElsewhere});
    EXPECT_EQ(stored("pr_outprice", pr).toDouble(), 1500);
    EXPECT_EQ(stored("pr_memo", pr), QStringLiteral("B의 메모")) << "nothing of the refused save is written";
    // The refused window drops its entries, reads the row again and leaves edit mode, so the user
    // goes on from the stored values. The grid row is refreshed as well.
    EXPECT_EQ(b->ced_outprice->value(), 1500) << "the refused window shows what is stored";
    EXPECT_EQ(b->edt_memo->text(), QStringLiteral("B의 메모"));
    EXPECT_FALSE(b->btn_sav->isEnabled());
    EXPECT_EQ(b->prGrid1->value(recordOf(*b, QStringLiteral("S01")), QStringLiteral("pr_outprice")).toDouble(), 1500);
}

// A switch by another computer meanwhile is not turned back; the next press asks about the
// state now stored.
TEST_F(ProductWindow, TheSaleSwitchOfAnOutdatedWindowIsRefused)
{
    const int pr = addProduct(QStringLiteral("W01"), QStringLiteral("전환"));
    auto w = open();
    choose(*w, QStringLiteral("W01"));
    // A separate connection plays the other computer, while the open window still believes the
    // product is on sale.
    const auto elsewhere = t.openAnother();
    db::execWrite(*elsewhere, QStringLiteral("update product set pr_inout = 'O' where pr_no = :n"), {{"n", pr}});
    {
        BoxAnswerer boxes(QMessageBox::Yes);
        w->btn_inout->click();
        // The question about stopping the sale comes first and is answered Yes, then the refusal
        // follows as the second box. value(1) gives an empty text instead of failing if there is
        // no second box.
        EXPECT_EQ(boxes.texts().value(1), app::kRecordChangedElsewhere) << boxes.texts().join('|').toStdString();
    }
    EXPECT_EQ(stored("pr_inout", pr), QStringLiteral("O"));
    // The refusal has made the window read the state again, so this press asks about returning to
    // sale. No leaves the product as it is.
    BoxAnswerer boxes(QMessageBox::No);
    w->btn_inout->click();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("판매 중단 품목 입니다.\n판매 품목으로 복귀 시키겠습니까?")});
}

// Draws the register with groups, a stopped product and a negative stock for the screenshot, and
// checks the grouping on the way.
TEST_F(ProductWindow, RendersTheRegisterGroupedByGroupName)
{
    const int food = addGroup(QStringLiteral("0001"), QStringLiteral("식품"));
    const int drink = addGroup(QStringLiteral("0002"), QStringLiteral("음료"));
    addProduct(QStringLiteral("000001"), QStringLiteral("고추장"),
               {{"pr_pb_no", food}, {"pr_gukuk", QStringLiteral("1kg")}, {"pr_danwi", QStringLiteral("통")},
                {"pr_nowsu", 25.0}, {"pr_outprice", 5500.0}, {"pr_barcode", QStringLiteral("8801000000011")}});
    addProduct(QStringLiteral("000002"), QStringLiteral("된장"), {{"pr_pb_no", food}, {"pr_nowsu", -3.0}});
    addProduct(QStringLiteral("000003"), QStringLiteral("단종 간장"),
               {{"pr_pb_no", food}, {"pr_inout", QStringLiteral("O")}, {"pr_nowsu", 4.0}});
    addProduct(QStringLiteral("000004"), QStringLiteral("사이다"), {{"pr_pb_no", drink}, {"pr_nowsu", 120.0}});
    auto w = open();
    // All products, so that the stopped 000003 is in the picture and in the sum.
    w->rb_every->click();
    w->prGrid1->setGrouping({QStringLiteral("pb_name")});
    w->prGrid1->expandAll();
    choose(*w, QStringLiteral("000001"));
    QApplication::processEvents();
    const std::vector<grid::DisplayedRow> rows = w->prGrid1->displayedRows();
    ASSERT_FALSE(rows.empty());
    // Once grouped by pb_name, the first row displayed is a group heading and not a product.
    EXPECT_EQ(rows.front().kind, grid::RowKind::Group);
    // 25 - 3 + 4 + 120 = 146. Group headings add nothing to the footer, and no decimals are shown.
    EXPECT_EQ(w->prGrid1->footerText(QStringLiteral("pr_nowsu")), QStringLiteral("146"));
    EXPECT_TRUE(w->grab().save(test::screenshotPath("product_register.png")));
}

} // namespace
