/*
 * Tests the removal of a product that already has dealings, through the plain function, the delete
 * dialog and the hooks the product register calls. Each test starts from one customer and two
 * products, p and q, that both have reference rows, so q shows what a delete of p must leave
 * alone. Modal windows hold up the test while they are open, so the actions inside them are queued
 * with a zero timer before the call that opens them. The hooks and the merge finder are
 * process-wide state, which the fixture clears after each test.
 */
#include "masters/products/productbulkdelete.h"
#include "masters/products/productdelete.h"
#include "masters/products/producthooks.h"
#include "masters/products/productmerge.h"
#include "masters/products/productreferences.h"
#include "app/dbmdl.h"
#include "app/picking.h"
#include "platform/grid/grid.h"
#include "platform/apptitle.h"
#include "support/boxanswerer.h"
#include "support/screenshots.h"
#include "support/testdb.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace kovantu;
using kovantu::test::BoxAnswerer;

namespace {

// Both products get rows in the reference tables, but only p's carry a code and name that differ
// from its product record. That difference lets a test tell kept texts from texts rewritten out of
// the product table.
class ProductDelete : public ::testing::Test {
protected:
    ProductDelete()
    {
        QApplication::setFont(QFont(QStringLiteral("NanumGothic"), 9));
        setApplicationTitle(QStringLiteral("Kovantu v1.0"));
        // The connection has to be open before the lines below can add rows through db().
        dm.FDConnection1.open(t.settings());
        cu = test::addCustomer(db(), QStringLiteral("C1"), 0);
        p = test::addProductNo(db(), 0, QStringLiteral("000001"), 10);
        q = test::addProductNo(db(), 0, QStringLiteral("000002"), 20);
        // p's rows were saved under an older code and name: the delete must not touch them.
        test::addReferences(db(), cu, p, QStringLiteral("OLD01"), QStringLiteral("옛 이름"));
        test::addReferences(db(), cu, q, QStringLiteral("000002"), QStringLiteral("제품 000002"));
    }
    // installProductDeleteWindows is handed this fixture's dm, so hooks left in place would
    // outlive it. The dialog test also asserts that no delete hook is set when it starts, which
    // would then depend on the order of the tests.
    ~ProductDelete() override
    {
        app::productWindowHooks() = {};
        app::productMergeFinder() = nullptr;
    }

    db::Database &db() { return dm.FDConnection1; }
    bool exists(int product)
    {
        return test::countOf(db(), QStringLiteral("select count(*) from product where pr_no = :p"), {{"p", product}})
               == 1;
    }

    // Members are destroyed in reverse order, so dm and its connection go before the test database
    // they are connected to.
    test::TestDatabase t;
    app::Tdbmdl_f dm;
    int cu = 0, p = 0, q = 0;
};

TEST_F(ProductDelete, KeepingTheLinesClearsEveryReferenceAndLeavesSpecialPricesAndCopies)
{
    // The opening stock of 20 and q's own dealings make 28. The same sum is checked again after
    // the delete, to show that removing p does not move q's stock.
    ASSERT_EQ(test::productStock(db(), q), 20 + 4 - 1 + 2 + 3);
    app::DeleteProductKeepLines(db(), p);

    EXPECT_FALSE(exists(p));
    for (const test::ProductReference &r : test::kProductReferences) {
        SCOPED_TRACE(r.table);
        // Each product has three rows in maechul and one in each of the other reference tables.
        // After the delete p's rows must be found under key 0 in the same number, which proves
        // they were detached and not removed.
        const int rows = QLatin1String(r.table) == QLatin1String("maechul") ? 3 : 1;
        EXPECT_EQ(test::referencesTo(db(), r, p), 0);
        EXPECT_EQ(test::referencesTo(db(), r, 0), rows);
        EXPECT_EQ(test::referencesTo(db(), r, q), rows); // the other product's rows keep their key
        // The rows that lost the key keep the code and name they were saved with.
        EXPECT_EQ(test::countOf(db(),
                                QStringLiteral("select count(*) from %1 where %2 = 0 and %3 = 'OLD01' and %4 = '옛 이름'")
                                    .arg(QLatin1String(r.table), QLatin1String(r.keyColumn),
                                         QLatin1String(r.codeColumn), QLatin1String(r.nameColumn))),
                  rows);
    }
    // Special prices are the exception: the row still holds the key of the product that is gone.
    EXPECT_EQ(test::specialPricesOf(db(), p), 1);
    EXPECT_EQ(test::productStock(db(), q), 20 + 4 - 1 + 2 + 3);
    EXPECT_EQ(test::presentValueMismatches(db()), QString());
}

TEST_F(ProductDelete, TheDialogExplainsTheWaysAndItsButtonsDoWhatTheySay)
{
    {
        app::TProductDeleteMSG_f dialog(dm, p);
        QSignalSpy deleted(&dialog, &app::TProductDeleteMSG_f::productDeleted);
        dialog.show();
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("품목 삭제"));
        // The focus starts on the cancel button, and the Enter key pressed further down relies on
        // that.
        EXPECT_EQ(dialog.focusWidget(), dialog.btn_cnc);
        QStringList texts;
        // The comparison below is with whole label texts, not parts of them, so each listed phrase
        // has to be a label of its own.
        for (const QLabel *l : dialog.findChildren<QLabel *>())
            texts << l->text();
        for (const char *line : {"품목을 삭제해도 해당 품목의 거래 내역(매입, 매출...)은 삭제되지 않습니다.",
                                 "선택한 품목의 거래 내역이 있습니다.",
                                 "중복된 품목 등록으로 인해 품목 삭제를 원하다면 병합을 권장합니다.", "병합된 품목의",
                                 "근거없는", "삭제(병합)", "재고조정 내역", "조정으로 남음"})
            EXPECT_TRUE(texts.contains(QString::fromUtf8(line))) << line;
        EXPECT_EQ(dialog.btn_merge->text(), QStringLiteral("병합"));
        EXPECT_EQ(dialog.btn_product->text(), QStringLiteral("삭제"));
        dialog.grab().save(test::screenshotPath("productdelete_dialog.png"));

        const QString before = test::productSnapshot(db());
        QTest::keyClick(dialog.focusWidget(), Qt::Key_Return); // Enter at once cancels
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(deleted.count(), 0);
        EXPECT_EQ(test::productSnapshot(db()), before);
    }

    // The register opens it through its hook and learns whether to drop its row.
    ASSERT_FALSE(app::productWindowHooks().deleteWithDeals);
    app::installProductDeleteWindows(dm);
    ASSERT_TRUE(app::productWindowHooks().deleteWithDeals);
    // The click must be queued before the hook is called, because the hook returns only once the
    // dialog has closed. The timer then fires inside the dialog's own event loop, where the dialog
    // is the active modal widget.
    const auto clickInDialog = [](const char *button) {
        QTimer::singleShot(0, [button] {
            auto *d = qobject_cast<app::TProductDeleteMSG_f *>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            QTest::mouseClick(d->findChild<QPushButton *>(QLatin1String(button)), Qt::LeftButton);
        });
    };
    clickInDialog("btn_cnc");
    EXPECT_FALSE(app::productWindowHooks().deleteWithDeals(nullptr, p));
    EXPECT_TRUE(exists(p));
    clickInDialog("btn_product");
    EXPECT_TRUE(app::productWindowHooks().deleteWithDeals(nullptr, p));
    EXPECT_FALSE(exists(p));
    // The first reference table is the one with three rows per product, and all three of p's now
    // hold key 0.
    EXPECT_EQ(test::referencesTo(db(), test::kProductReferences[0], 0), 3);
}

TEST_F(ProductDelete, AFailedDeleteChangesNothingSaysSoAndLeavesTheChoiceOpen)
{
    test::failProductDeletes(db()); // the five key updates run, then the product delete fails
    // The snapshot taken here is compared after the failed attempt, so a key update that survived
    // the rollback would show.
    const QString before = test::productSnapshot(db());

    app::TProductDeleteMSG_f dialog(dm, p);
    QSignalSpy deleted(&dialog, &app::TProductDeleteMSG_f::productDeleted);
    dialog.show();
    {
        // Comparing the whole list of box texts also proves that exactly one message appeared.
        BoxAnswerer boxes;
        QTest::mouseClick(dialog.btn_product, Qt::LeftButton);
        EXPECT_EQ(boxes.texts(), QStringList{app::kProductDeleteKeepLinesFailed});
    }
    EXPECT_EQ(test::productSnapshot(db()), before);
    EXPECT_FALSE(db().inTransaction());
    EXPECT_EQ(deleted.count(), 0);
    EXPECT_FALSE(dialog.productDeletedHere());
    EXPECT_TRUE(dialog.isVisible()); // not closed as after a success

    // The retry uses the same dialog, so the first failure must have left its button and the
    // connection usable.
    test::allowProductDeletes(db());
    QTest::mouseClick(dialog.btn_product, Qt::LeftButton);
    ASSERT_EQ(deleted.count(), 1);
    EXPECT_EQ(deleted.at(0).at(0).toInt(), p);
    EXPECT_FALSE(exists(p));
}

TEST_F(ProductDelete, MergeOpensAnEmptyMergeWindowAndTellsWhetherTheProductWent)
{
    // The pass without a merge has to come first, since the merging pass removes p for good.
    for (bool merged : {false, true}) {
        SCOPED_TRACE(merged);
        app::TProductDeleteMSG_f dialog(dm, p);
        QSignalSpy deleted(&dialog, &app::TProductDeleteMSG_f::productDeleted);
        dialog.show();
        bool sawEmpty = false;
        QTimer::singleShot(0, [&] {
            auto *w = qobject_cast<app::TProductMerge_f *>(app::pickWindow(QStringLiteral("TProductMerge_f")));
            ASSERT_NE(w, nullptr);
            ASSERT_TRUE(w->isVisible());
            // Key 0 on both sides and an empty code box mean that the window was not filled in
            // with p beforehand.
            sawEmpty = w->NoDelete == 0 && w->NoRemain == 0 && w->edt_dcode->text().isEmpty();
            if (merged) {
                // What the picker writes for its two merge callers.
                const app::PickWriter writer(w);
                writer.formValue(QStringLiteral("NoDelete"), p);
                writer.text(QStringLiteral("edt_dcode"), QStringLiteral("000001"));
                writer.formValue(QStringLiteral("NoRemain"), q);
                writer.text(QStringLiteral("edt_rcode"), QStringLiteral("000002"));
                BoxAnswerer yes(QMessageBox::Yes);
                w->ac_right->trigger();
            }
            // Closing the merge window lets the click on btn_merge return, in both passes.
            w->ac_ext->trigger();
        });
        QTest::mouseClick(dialog.btn_merge, Qt::LeftButton);
        EXPECT_TRUE(sawEmpty);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(deleted.count(), merged ? 1 : 0);
        EXPECT_EQ(dialog.productDeletedHere(), merged);
        EXPECT_EQ(exists(p), !merged);
    }
    // q had three rows of its own and took over three from p.
    EXPECT_EQ(test::referencesTo(db(), test::kProductReferences[0], q), 6);
}

TEST_F(ProductDelete, TheRegistersOtherHooksOpenTheMergeAndTheBulkDelete)
{
    app::installProductDeleteWindows(dm);
    const app::ProductWindowHooks &hooks = app::productWindowHooks();
    ASSERT_TRUE(hooks.merge);
    ASSERT_TRUE(hooks.bulkDelete);
    EXPECT_TRUE(app::productMergeFinder());

    QString opened;
    QTimer::singleShot(0, [&] {
        QWidget *w = QApplication::activeModalWidget();
        opened = w ? w->objectName() : QString();
        // Without this check a window that failed to open would crash the test; with it, opened
        // stays empty and the comparison fails instead.
        if (w)
            w->close();
    });
    hooks.merge(nullptr);
    EXPECT_EQ(opened, QStringLiteral("ProductMerge_f"));

    // The register's "모두" is pressed after a committed run, not after a refused one.
    QPushButton reload;
    // The reload is observed as a real click on the button passed to the hook, so a stand-alone
    // button is enough here.
    QSignalSpy reloaded(&reload, &QPushButton::clicked);
    QTimer::singleShot(0, [&] {
        auto *w = qobject_cast<app::TProductBlockDelete_f *>(QApplication::activeModalWidget());
        ASSERT_NE(w, nullptr);
        {
            // The block ends this answerer before the one that says Yes is made. No row is ticked
            // yet either, so this attempt must not reach the reload button.
            BoxAnswerer no(QMessageBox::No);
            w->ac_sav->trigger();
        }
        EXPECT_EQ(reloaded.count(), 0);
        // The row is looked up by product key, so the test does not depend on the order in which
        // the window lists the products.
        for (int r = 0; r < w->prdGrid1TV1->recordCount(); ++r)
            if (w->prdGrid1TV1->value(r, QStringLiteral("NO")).toInt() == p)
                w->prdGrid1TV1->model().setTicked(r, QStringLiteral("CHOICE"), true);
        {
            BoxAnswerer yes(QMessageBox::Yes);
            w->ac_sav->trigger();
        }
        w->ac_ext->trigger();
    });
    hooks.bulkDelete(nullptr, &reload);
    EXPECT_EQ(reloaded.count(), 1);
    EXPECT_FALSE(exists(p));
    EXPECT_TRUE(exists(q));
}

} // namespace
