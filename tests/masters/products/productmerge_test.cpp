/*
 * Drives the product merge window against a temporary database: products are chosen on both sides,
 * the merge action is triggered, its message boxes are answered, and the tables are compared
 * afterwards. The fixture seeds product 3 as the one to keep and product 7 with rows that refer to
 * it, then puts a fake picker into the application's finder hook. Choices reach the window through
 * that hook, which writes the keys and panel texts back by window name. The hook is global, so the
 * fixture clears it again.
 */
#include "masters/products/productdelete.h"
#include "masters/products/producthooks.h"
#include "masters/products/productmerge.h"
#include "masters/products/productreferences.h"
#include "app/dbmdl.h"
#include "app/libmain.h"
#include "app/picking.h"
#include "platform/apptitle.h"
#include "support/boxanswerer.h"
#include "support/screenshots.h"
#include "support/testdb.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace kovantu;
using kovantu::test::BoxAnswerer;

namespace {

// Stands in for TProductFind_f: records how it was opened and, given a product, writes it back
// by the caller tag the way the picker does, into the window registered as "TProductMerge_f".
struct FakePicker {
    struct Opening {
        QString caller, typed;
    };
    std::vector<Opening> openings;
    int answer = 0; // pr_no to choose; 0 closes without a choice

    // The lambda keeps a pointer to this object and a reference to the database, so both have to
    // outlive the hook.
    void install(db::Database &db)
    {
        app::productMergeFinder() = [this, &db](app::Tdbmdl_f &, QWidget *, const QString &typed) {
            openings.push_back({app::callerTags.ProductFindCaller, typed});
            // The opening is already recorded here, so a closed picker still counts as opened but
            // writes nothing.
            if (!answer)
                return;
            QSqlQuery q = db::exec(db, QStringLiteral("select pr_code, pr_pummyung, pr_gukuk, pr_danwi from product "
                                                      "where pr_no = :p"),
                                   {{"p", answer}});
            q.next();
            // The tag decides the side: ProductMergeD fills NoDelete and the boxes such as
            // edt_dcode, any other tag fills NoRemain and edt_rcode.
            const QString side = app::callerTags.ProductFindCaller == QLatin1String("ProductMergeD") ? "d" : "r";
            const app::PickWriter w(app::pickWindow(QStringLiteral("TProductMerge_f")));
            w.formValue(side == QLatin1String("d") ? QStringLiteral("NoDelete") : QStringLiteral("NoRemain"), answer);
            w.text(QStringLiteral("edt_%1code").arg(side), q.value(0).toString());
            w.text(QStringLiteral("edt_%1pummyung").arg(side), q.value(1).toString());
            w.text(QStringLiteral("edt_%1gukuk").arg(side), q.value(2).toString());
            w.text(QStringLiteral("edt_%1danwi").arg(side), q.value(3).toString());
        };
    }
};

class ProductMerge : public ::testing::Test {
protected:
    ProductMerge()
    {
        QApplication::setFont(QFont(QStringLiteral("NanumGothic"), 9));
        setApplicationTitle(QStringLiteral("Kovantu v1.0"));
        dm.FDConnection1.open(t.settings());
        cu = test::addCustomer(db(), QStringLiteral("C1"), 0);
        test::addProductNo(db(), 3, QStringLiteral("000003"), 10);
        test::addProductNo(db(), 7, QStringLiteral("000007"), 5);
        // The saved name differs from the product's own 제품 000007, so a test can tell a kept name
        // from a rewritten one.
        test::addReferences(db(), cu, 7, QStringLiteral("000007"), QStringLiteral("옛 제품 7"));
        picker.install(db());
    }
    ~ProductMerge() override
    {
        // Both hooks outlive the fixture, and the finder points into its picker; left in place, a
        // later call would reach a destroyed object.
        app::productMergeFinder() = nullptr;
        app::productWindowHooks() = {};
    }

    db::Database &db() { return dm.FDConnection1; }
    bool exists(int product)
    {
        return test::countOf(db(), QStringLiteral("select count(*) from product where pr_no = :p"), {{"p", product}})
               == 1;
    }
    // Chooses a product on one side through the 품명 box, as a user does: a part of the name and Enter.
    void choose(QLineEdit *nameBox, int product, const QString &typed = QStringLiteral("제품"))
    {
        // Set before the key press, because the finder reads the answer while Enter is being
        // handled.
        picker.answer = product;
        nameBox->setFocus();
        nameBox->setText(typed);
        QTest::keyClick(nameBox, Qt::Key_Return);
    }
    // The four boxes of the side to delete come first, then the four of the side to keep; the
    // expected lists rely on this order.
    QStringList panelTexts(app::TProductMerge_f &w)
    {
        QStringList out;
        for (QLineEdit *e : {w.edt_dcode, w.edt_dpummyung, w.edt_dgukuk, w.edt_ddanwi, w.edt_rcode, w.edt_rpummyung,
                             w.edt_rgukuk, w.edt_rdanwi})
            out << e->text();
        return out;
    }

    // Members are destroyed in reverse order, so the test database goes last, after the
    // FDConnection1 that was opened on it.
    test::TestDatabase t;
    app::Tdbmdl_f dm;
    FakePicker picker;
    int cu = 0;
};

TEST_F(ProductMerge, MergingSevenIntoThreeMovesKeysAndCodesAndKeepsTheSavedNames)
{
    // Opening 5, purchase 4, sale 1, a return stored as -2 that adds 2, and an adjustment of 3
    // give 13.
    ASSERT_EQ(test::productStock(db(), 7), 5 + 4 - 1 + 2 + 3);
    ASSERT_EQ(test::productStock(db(), 3), 10);
    app::TProductMerge_f w(dm);
    w.show();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Kovantu v1.0"));
    EXPECT_EQ(app::pickWindow(QStringLiteral("TProductMerge_f")), &w);

    choose(w.edt_dpummyung, 7, QStringLiteral("제품 0"));
    picker.answer = 3;
    QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("btn_rpummyung")), Qt::LeftButton);
    ASSERT_EQ(picker.openings.size(), 2u);
    EXPECT_EQ(picker.openings[0].caller, QStringLiteral("ProductMergeD"));
    EXPECT_EQ(picker.openings[0].typed, QStringLiteral("제품 0"));
    EXPECT_EQ(picker.openings[1].caller, QStringLiteral("ProductMergeR"));
    EXPECT_EQ(picker.openings[1].typed, QString()); // the button passes no text
    EXPECT_EQ(w.NoDelete, 7);
    EXPECT_EQ(w.NoRemain, 3);
    EXPECT_EQ(panelTexts(w), (QStringList{"000007", "제품 000007", "000007 규격", "EA", "000003", "제품 000003",
                                          "000003 규격", "EA"}));
    w.grab().save(test::screenshotPath("productmerge.png"));

    {
        // Has to exist before the trigger, because the question is modal and holds the call until
        // it is answered.
        BoxAnswerer yes(QMessageBox::Yes);
        w.ac_right->trigger();
        EXPECT_EQ(yes.texts(), QStringList{app::kProductMergeQuestion});
    }
    // 10 + 매입 4 - 매출 1 + 반입 2 + 조정 3; 7's own opening stock of 5 is not carried over.
    EXPECT_EQ(test::productStock(db(), 3), 18);
    EXPECT_FALSE(exists(7));
    for (const test::ProductReference &r : test::kProductReferences) {
        SCOPED_TRACE(r.table);
        // Trash lines are cut loose: they end with key 0, not with the remaining product's 3.
        const bool trash = QLatin1String(r.table) == QLatin1String("delmc");
        // The seeded deal lines are a purchase, a sale and a return; the other tables have one row
        // each.
        const int rows = QLatin1String(r.table) == QLatin1String("maechul") ? 3 : 1;
        EXPECT_EQ(test::referencesTo(db(), r, 7), 0);
        EXPECT_EQ(test::referencesTo(db(), r, trash ? 0 : 3), rows);
        // The code follows the key (the trash keeps its own); the saved name stays.
        EXPECT_EQ(test::countOf(db(), QStringLiteral("select count(*) from %1 where %2 = :code and %3 = '옛 제품 7'")
                                          .arg(QLatin1String(r.table), QLatin1String(r.codeColumn),
                                               QLatin1String(r.nameColumn)),
                                {{"code", trash ? QStringLiteral("000007") : QStringLiteral("000003")}}),
                  rows);
    }
    EXPECT_EQ(test::countOf(db(), QStringLiteral("select count(*) from maechul where ch_pr_gukuk = '옛 규격'")), 3);
    // The special price is not moved: it stays under 7 even though that product is gone.
    EXPECT_EQ(test::specialPricesOf(db(), 7), 1);
    EXPECT_EQ(test::specialPricesOf(db(), 3), 0);
    EXPECT_EQ(test::presentValueMismatches(db()), QString());
    // Emptied for the next merge, and still open.
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.NoDelete, 0);
    EXPECT_EQ(w.NoRemain, 0);
    EXPECT_EQ(panelTexts(w), QStringList(8, QString()));
}

TEST_F(ProductMerge, RefusalsWriteNothingAndKeepTheChoices)
{
    app::TProductMerge_f w(dm);
    w.show();
    const QString before = test::productSnapshot(db());
    const auto attempt = [&](QMessageBox::StandardButton answer) {
        BoxAnswerer boxes(answer);
        w.ac_right->trigger();
        return boxes.texts();
    };
    // The attempts walk through the checks in order: nothing chosen, one side only, the same
    // product twice, and a valid pair answered with No.
    EXPECT_EQ(attempt(QMessageBox::Yes), QStringList{app::kProductMergeNotChosen});
    choose(w.edt_dpummyung, 7);
    EXPECT_EQ(attempt(QMessageBox::Yes), QStringList{app::kProductMergeNotChosen});
    choose(w.edt_rpummyung, 7);
    EXPECT_EQ(attempt(QMessageBox::Yes), QStringList{app::kProductMergeSame});
    choose(w.edt_rpummyung, 3);
    EXPECT_EQ(attempt(QMessageBox::No), QStringList{app::kProductMergeQuestion});
    EXPECT_EQ(test::productSnapshot(db()), before);
    EXPECT_EQ(w.NoDelete, 7);
    EXPECT_EQ(w.NoRemain, 3);
    EXPECT_EQ(w.edt_rcode->text(), QStringLiteral("000003"));

    // Each showing starts empty.
    w.ac_ext->trigger();
    EXPECT_FALSE(w.isVisible());
    // The same window object is shown again, so the emptying has to come from the showing, not
    // from construction.
    w.show();
    EXPECT_EQ(w.NoDelete, 0);
    EXPECT_EQ(panelTexts(w), QStringList(8, QString()));
}

TEST_F(ProductMerge, AFailedMergeChangesNothingSaysSoAndKeepsTheChoices)
{
    app::TProductMerge_f w(dm);
    w.show();
    choose(w.edt_dpummyung, 7);
    choose(w.edt_rpummyung, 3);
    const QStringList chosen = panelTexts(w);

    // The delete of 7 fails after every reference has moved; then the remaining product is gone.
    test::failProductDeletes(db(), 7);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        if (round == 1) {
            // The trigger goes first, so that this round can fail only because product 3 is
            // missing.
            test::allowProductDeletes(db());
            auto other = t.openAnother(); // another computer deletes product 3 meanwhile
            db::execWrite(*other, QStringLiteral("delete from product where pr_no = 3"));
        }
        // Taken after the round's setup, since the delete of product 3 is itself a change the
        // comparison must not see.
        const QString before = test::productSnapshot(db());
        {
            BoxAnswerer yes(QMessageBox::Yes);
            w.ac_right->trigger();
            EXPECT_EQ(yes.texts(), (QStringList{app::kProductMergeQuestion, app::kProductMergeFailed}));
        }
        EXPECT_EQ(test::productSnapshot(db()), before);
        EXPECT_FALSE(db().inTransaction());
        EXPECT_EQ(w.NoDelete, 7);
        EXPECT_EQ(w.NoRemain, 3);
        EXPECT_EQ(panelTexts(w), chosen);
        // Entry 0 is maechul: its three lines are still on 7 after the rollback.
        EXPECT_EQ(test::referencesTo(db(), test::kProductReferences[0], 7), 3);
    }
}

TEST_F(ProductMerge, TheInstalledPickerWritesTheChosenProductIntoItsSide)
{
    app::installProductDeleteWindows(dm); // the real TProductFind_f in place of the fake
    app::TProductMerge_f w(dm);
    w.show();
    for (auto [box, product] : {std::pair{w.edt_dpummyung, 7}, std::pair{w.edt_rpummyung, 3}}) {
        QString searched;
        // Queued before Enter, because the picker runs its own modal loop inside the key click;
        // the timer fires in that loop, and the captured text is still alive there.
        QTimer::singleShot(0, [&searched] {
            auto *picker = qobject_cast<app::PickerDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(picker, nullptr);
            searched = picker->edt_find->text();
            picker->acChoiceExecute(); // the one listed product
        });
        box->setText(QStringLiteral("제품 00000%1").arg(product));
        QTest::keyClick(box, Qt::Key_Return);
        EXPECT_EQ(searched, QStringLiteral("제품 00000%1").arg(product));
    }
    EXPECT_EQ(w.NoDelete, 7);
    EXPECT_EQ(w.NoRemain, 3);
    EXPECT_EQ(w.edt_dcode->text(), QStringLiteral("000007"));
    EXPECT_EQ(w.edt_rdanwi->text(), QStringLiteral("EA"));
}

} // namespace
