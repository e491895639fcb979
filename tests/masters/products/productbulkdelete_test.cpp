/*
 * Drives the bulk delete window for products against a test database and checks what a confirmed,
 * refused or failed delete leaves behind, and that the grid layout survives a reopening. The
 * fixture writes the shop settings and loads them before a test builds the window, since captions,
 * number format and row order are expected to follow them. Tests add products, open the window,
 * trigger its own actions and let a BoxAnswerer reply to the message boxes. Results are read from
 * both the database and the grid, so a list that disagrees with the stored rows is noticed.
 */
#include "masters/products/productbulkdelete.h"
#include "masters/products/productreferences.h"
#include "app/dbmdl.h"
#include "platform/apptitle.h"
#include "platform/grid/grid.h"
#include "platform/grid/gridlayout.h"
#include "support/boxanswerer.h"
#include "support/screenshots.h"
#include "support/testdb.h"

#include <QApplication>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace kovantu;
using kovantu::test::BoxAnswerer;

namespace {

class ProductBulkDelete : public ::testing::Test {
protected:
    ProductBulkDelete()
    {
        QApplication::setFont(QFont(QStringLiteral("NanumGothic"), 9));
        setApplicationTitle(QStringLiteral("Kovantu v1.0"));
        // The connection has to be open before the settings row can be written, and the row has to
        // be written before InfoSetting() loads it.
        dm.FDConnection1.open(t.settings());
        db::execWrite(db(), QStringLiteral("update myinfo set ki_orderby = '코드순', ki_price_a = '도매가', "
                                           "ki_sosu_dan = '2'"));
        dm.InfoSetting();
        cu = test::addCustomer(db(), QStringLiteral("C1"), 0);
        // The fixture only composes the path; no file exists there until a window saves its
        // layout.
        layoutPath = layoutDir.filePath(QStringLiteral("ProductBlockDelete1.ini"));
    }

    db::Database &db() { return dm.FDConnection1; }
    // Creates the product with its code alone, then fills in the columns the grid shows. The tax
    // letter N is what later appears as 면세, and inout "O" marks a stopped product, which this
    // window lists as well.
    int addListed(const QString &code, const QString &name, const QString &inout = QStringLiteral("I"))
    {
        const int pr = test::addProductNo(db(), 0, code, 0);
        db::execWrite(db(), QStringLiteral("update product set pr_pummyung = :n, pr_inout = :io, pr_tex = 'N', "
                                           "pr_outprice = 1234.5 where pr_no = :p"),
                      {{"n", name}, {"io", inout}, {"p", pr}});
        return pr;
    }
    bool exists(int product)
    {
        return test::countOf(db(), QStringLiteral("select count(*) from product where pr_no = :p"), {{"p", product}})
               == 1;
    }
    QStringList listedCodes(app::TProductBlockDelete_f &w)
    {
        QStringList codes;
        for (int r = 0; r < w.prdGrid1TV1->recordCount(); ++r)
            codes << w.prdGrid1TV1->value(r, QStringLiteral("CODE")).toString();
        return codes;
    }
    // Sets the ticks in the model by product code, without clicks. A code that matches no row is
    // passed over silently, so a typing error here shows up only in a later tick count.
    void tick(app::TProductBlockDelete_f &w, const QStringList &codes)
    {
        for (int r = 0; r < w.prdGrid1TV1->recordCount(); ++r)
            if (codes.contains(w.prdGrid1TV1->value(r, QStringLiteral("CODE")).toString()))
                w.prdGrid1TV1->model().setTicked(r, QStringLiteral("CHOICE"), true);
    }
    // Counts ticked rows even when the filter hides them: the first test still gets 3 while K2 is
    // filtered out.
    size_t ticks(app::TProductBlockDelete_f &w) { return w.prdGrid1TV1->tickedRecords(QStringLiteral("CHOICE")).size(); }

    // Members are destroyed in reverse order, so dm and its connection go before the test database
    // they were opened on.
    test::TestDatabase t;
    app::Tdbmdl_f dm;
    int cu = 0;
    QTemporaryDir layoutDir;
    QString layoutPath;
};

// The delete takes the rows that are both ticked and shown. Ticks are on K1, K2 and K3, the filter
// 가 shows K1, K3 and K4, so K1 and K3 go and the question names 2 products.
TEST_F(ProductBulkDelete, DeletesOnlyTheTickedRowsTheFilterShowsAndNamesTheirCount)
{
    const int k1 = addListed(QStringLiteral("K1"), QStringLiteral("가나"));
    const int k2 = addListed(QStringLiteral("K2"), QStringLiteral("다라"));
    const int k3 = addListed(QStringLiteral("K3"), QStringLiteral("가마"), QStringLiteral("O")); // stopped
    const int k4 = addListed(QStringLiteral("K4"), QStringLiteral("가사"));
    // K4 gets no references, so the counts below come from K1, K2 and K3 alone.
    for (int pr : {k1, k2, k3})
        test::addReferences(db(), cu, pr, QStringLiteral("옛코드"), QStringLiteral("옛 이름"));
    const int group = db::insertReturningKey(
        db(), QStringLiteral("insert into pr_bunryu (pb_code, pb_name) values ('G1', '음료')"), QStringLiteral("pb_no"));
    db::execWrite(db(), QStringLiteral("update product set pr_pb_no = :g where pr_no = :p"), {{"g", group}, {"p", k1}});

    app::TProductBlockDelete_f w(dm, nullptr, layoutPath);
    QSignalSpy reloaded(&w, &app::TProductBlockDelete_f::productsDeleted);
    w.show();
    grid::Grid *g = w.prdGrid1TV1;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Kovantu v1.0"));
    EXPECT_EQ(listedCodes(w), (QStringList{"K1", "K2", "K3", "K4"})); // the stopped one too
    EXPECT_FALSE(g->isColumnShown(QStringLiteral("NO")));
    EXPECT_EQ(g->value(0, QStringLiteral("PBNAME")).toString(), QStringLiteral("음료"));
    EXPECT_EQ(g->model().column(g->columnIndex(QStringLiteral("OUTPRICEA"))).caption, QStringLiteral("도매가"));
    EXPECT_EQ(g->model().column(g->columnIndex(QStringLiteral("OUTPRICEA"))).numberFormat,
              text::NumberFormat::format_2);
    EXPECT_EQ(g->model().column(g->columnIndex(QStringLiteral("TAX"))).displayText(QStringLiteral("N")),
              QStringLiteral("면세"));

    // The ticks are set before the filter, which leaves K2 ticked but out of sight.
    tick(w, {"K1", "K2", "K3"});
    g->setFilterText(QStringLiteral("PUMMYUNG"), QStringLiteral("가"));
    ASSERT_EQ(g->filteredRecords().size(), 3u); // K1, K3 and the unticked K4
    w.grab().save(test::screenshotPath("productbulkdelete.png"));

    const QString before = test::productSnapshot(db());
    {
        // Each answerer lives in its own block, so it sees only the boxes of the one trigger
        // beside it.
        BoxAnswerer no(QMessageBox::No);
        w.ac_sav->trigger();
        EXPECT_EQ(no.texts(), QStringList{QStringLiteral("정말로 삭제 하시겠습니까?\n"
                                                         "1) 표에서 선택한 품목들은 품목List에서 완전히 삭제되며,\n"
                                                         "2) 선택한 품목들의 기존 거래 내역은 코드 없는 거래로 남습니다.\n"
                                                         "삭제할 품목 : 2개")});
    }
    EXPECT_EQ(test::productSnapshot(db()), before);
    EXPECT_EQ(ticks(w), 3u);
    EXPECT_EQ(reloaded.count(), 0);

    {
        BoxAnswerer yes(QMessageBox::Yes);
        w.ac_sav->trigger();
        // One box means that the question was asked and a successful delete adds no further
        // message.
        EXPECT_EQ(yes.shown.size(), 1u);
    }
    EXPECT_FALSE(exists(k1));
    EXPECT_TRUE(exists(k2)); // ticked, but hidden by the filter
    EXPECT_FALSE(exists(k3));
    EXPECT_TRUE(exists(k4));
    for (const test::ProductReference &r : test::kProductReferences) {
        SCOPED_TRACE(r.table);
        // Each referenced product has three rows in maechul and one in each other table. With K1
        // and K3 deleted, product 0 therefore holds 2 * 3 = 6 maechul rows and 2 elsewhere, while
        // K2 keeps its own 3 or 1.
        const int rows = QLatin1String(r.table) == QLatin1String("maechul") ? 3 : 1;
        EXPECT_EQ(test::referencesTo(db(), r, k1), 0);
        EXPECT_EQ(test::referencesTo(db(), r, k3), 0);
        EXPECT_EQ(test::referencesTo(db(), r, 0), 2 * rows);
        EXPECT_EQ(test::referencesTo(db(), r, k2), rows);
    }
    // The link is cleared but the recorded name stays, for the deleted products as well as for K2.
    EXPECT_EQ(test::countOf(db(), QStringLiteral("select count(*) from es_detail where ed_pummyung = '옛 이름'")), 3);
    // Special prices are not relinked or removed; they remain under the number of the deleted
    // product.
    EXPECT_EQ(test::specialPricesOf(db(), k1), 1);
    EXPECT_EQ(test::specialPricesOf(db(), k3), 1);
    EXPECT_EQ(test::presentValueMismatches(db()), QString());
    // Two products were deleted, yet the signal comes once for the whole run.
    EXPECT_EQ(reloaded.count(), 1);
    EXPECT_EQ(listedCodes(w), (QStringList{"K2", "K4"}));
    // K2 survives and is listed again, but without its earlier tick.
    EXPECT_EQ(ticks(w), 0u);
}

TEST_F(ProductBulkDelete, AFailureOnTheSecondProductKeepsEverythingAndTheTicks)
{
    addListed(QStringLiteral("K1"), QStringLiteral("가"));
    const int k2 = addListed(QStringLiteral("K2"), QStringLiteral("나"));
    addListed(QStringLiteral("K3"), QStringLiteral("다"));
    test::addReferences(db(), cu, k2, QStringLiteral("K2"), QStringLiteral("나"));
    // Makes the database refuse the delete of K2, the middle one of three ticked products, so work
    // already done for another product has to be undone.
    test::failProductDeletes(db(), k2);
    app::TProductBlockDelete_f w(dm, nullptr, layoutPath);
    QSignalSpy reloaded(&w, &app::TProductBlockDelete_f::productsDeleted);
    w.show();
    tick(w, {"K1", "K2", "K3"});
    const QString before = test::productSnapshot(db());
    {
        BoxAnswerer yes(QMessageBox::Yes);
        w.ac_sav->trigger();
        // Stops here on a wrong count, because the next lines index both texts: first the
        // question, then the failure notice.
        ASSERT_EQ(yes.texts().size(), 2);
        EXPECT_TRUE(yes.texts().at(0).endsWith(QStringLiteral("삭제할 품목 : 3개")));
        EXPECT_EQ(yes.texts().at(1), app::kProductBulkDeleteFailed);
    }
    EXPECT_EQ(test::productSnapshot(db()), before);
    // A transaction left open would carry the failed work into whatever the shared connection does
    // next.
    EXPECT_FALSE(db().inTransaction());
    EXPECT_EQ(listedCodes(w), (QStringList{"K1", "K2", "K3"}));
    EXPECT_EQ(ticks(w), 3u);
    EXPECT_EQ(reloaded.count(), 0);
}

TEST_F(ProductBulkDelete, TheSavedLayoutComesBackAtTheNextOpening)
{
    // The block destroys the first window before the second is built, so the hidden column can
    // only come back through the saved file.
    addListed(QStringLiteral("K1"), QStringLiteral("가"));
    {
        app::TProductBlockDelete_f w(dm, nullptr, layoutPath);
        w.show();
        w.prdGrid1TV1->setColumnVisible(QStringLiteral("MEMO"), false);
        w.ac_SettingSave->trigger();
    }
    ASSERT_TRUE(QFile::exists(layoutPath));
    app::TProductBlockDelete_f again(dm, nullptr, layoutPath);
    again.show();
    EXPECT_FALSE(again.prdGrid1TV1->isColumnVisible(QStringLiteral("MEMO")));
    // Guards against a restore that hides more than the one column that was switched off.
    EXPECT_TRUE(again.prdGrid1TV1->isColumnVisible(QStringLiteral("PUMMYUNG")));
    {
        BoxAnswerer ok;
        // Going back to the original layout deletes the file and says so in a box.
        again.ac_SettingOriginal->trigger();
        EXPECT_EQ(ok.texts(), QStringList{grid::kLayoutRemovedNotice});
    }
    EXPECT_FALSE(QFile::exists(layoutPath));
}

} // namespace
