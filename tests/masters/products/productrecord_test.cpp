// The product write rules the register and the imports share.
#include "masters/products/productrecord.h"
#include "platform/db/creator.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "schema.h"
#include "support/privateserver.h"
#include "support/scenario.h"
#include "support/testdb.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

#include <set>
#include <thread>

using namespace kovantu;

namespace {

// Each test gets its own database, and the read helpers fetch a single value straight from the
// tables, so results are checked against what was stored rather than what the rules report.
class ProductRules : public ::testing::Test {
protected:
    db::Database &db() { return t.db(); }
    QString text(const QString &sql, const db::Params &p = {}) { return db::scalarText(db(), sql, p); }
    double number(const QString &sql, const db::Params &p = {}) { return db::scalarDouble(db(), sql, p); }
    int count(const QString &sql, const db::Params &p = {}) { return db::scalarInt(db(), sql, p); }
    double stock(int pr)
    {
        return number(QStringLiteral("select pr_nowsu from product where pr_no = :n"), {{"n", pr}});
    }
    // The insert runs in its own transaction, and a database error passes through to the caller,
    // which the duplicate-code check below relies on.
    int insert(const db::Params &columns)
    {
        int key = 0;
        db::withTransaction(db(), [&] { key = app::insertProduct(db(), columns); });
        return key;
    }
    test::TestDatabase t;
};

// Distinct syllables with a known byte length: 10 make exactly 20 bytes and 11 make 22, which puts
// a text on either side of a column's limit.
QString syllables(int n)
{
    QString s;
    for (int i = 0; i < n; ++i)
        s += QChar(0xAC00 + i); // 가, 각, 갂, ...: two bytes each in CP949
    return s;
}

// Codes and barcodes are compared as they will be stored: cut to 20 bytes.
TEST_F(ProductRules, CodesAndBarcodesAreComparedCutToTheirWidth)
{
    const QString ten = syllables(10);
    // Code and barcode both fill their 20 bytes exactly, so nothing is cut when this row is
    // stored.
    const int pr = insert({{"pr_code", ten}, {"pr_pummyung", QStringLiteral("있는 품목")},
                           {"pr_barcode", QStringLiteral("88012345678901234567")}});
    EXPECT_EQ(text(QStringLiteral("select pr_code from product where pr_no = :n"), {{"n", pr}}), ten);
    EXPECT_TRUE(app::isProductCodeTaken(db(), ten));
    EXPECT_TRUE(app::isProductCodeTaken(db(), syllables(11))) << "11 syllables cut to the stored 10";
    // Nine syllables are only a prefix of the stored ten; the comparison is for equality after the
    // cut, not for a common beginning.
    EXPECT_FALSE(app::isProductCodeTaken(db(), syllables(9)));
    EXPECT_TRUE(app::isProductBarcodeTaken(db(), QStringLiteral("88012345678901234567XXXXX")));
    EXPECT_FALSE(app::isProductBarcodeTaken(db(), QStringLiteral("8801234567890123456")));

    test::addProduct(db(), QStringLiteral("NOBC"), 0); // a product without a barcode
    EXPECT_FALSE(app::isProductBarcodeTaken(db(), QString())) << "no barcode is never a duplicate";

    // What the unique index says when the code got there first is told apart from other failures.
    try {
        // Goes straight to the insert without asking whether the code is taken, as happens when
        // another writer gets in between the check and the insert.
        insert({{"pr_code", ten}, {"pr_pummyung", QStringLiteral("둘째")}});
        ADD_FAILURE() << "the unique index let a second code in";
    } catch (const db::DbError &e) {
        EXPECT_TRUE(app::isProductCodeRefusal(e)) << e.text().toStdString();
    }
    try {
        // The code is free but the key exists already, so it is the key that is refused; that must
        // not be reported as a duplicate code.
        db::execWrite(db(), QStringLiteral("insert into product (pr_no, pr_code) values (:n, 'other')"), {{"n", pr}});
        ADD_FAILURE() << "a second key";
    } catch (const db::DbError &e) {
        EXPECT_FALSE(app::isProductCodeRefusal(e)) << e.text().toStdString();
    }
}

// The present stock starts at the opening stock, follows the deal lines, and moves by the
// difference when the opening stock is edited; the register's update never writes it.
TEST_F(ProductRules, PresentStockStartsAtTheOpeningStockAndIsNeverWrittenByTheUpdate)
{
    // The insert has to override both the present stock of 999 and the state O given here: the
    // stock becomes the opening 12.5.
    const int pr = insert({{"pr_code", QStringLiteral("S1")}, {"pr_pummyung", QStringLiteral("재고품")},
                           {"pr_su", 12.5}, {"pr_nowsu", 999.0}, {"pr_inout", QStringLiteral("O")}});
    EXPECT_EQ(number(QStringLiteral("select pr_su from product where pr_no = :n"), {{"n", pr}}), 12.5);
    EXPECT_EQ(stock(pr), 12.5);
    EXPECT_EQ(text(QStringLiteral("select pr_inout from product where pr_no = :n"), {{"n", pr}}), app::kProductOnSale)
        << "a new product is on sale whatever the columns say";

    const int cu = test::addCustomer(db(), QStringLiteral("C1"), 0);
    const int header = test::addDealHeader(db(), QStringLiteral("A"), cu, 3000);
    test::addGoodsLine(db(), header, QStringLiteral("A"), cu, pr, 3, 3000);
    EXPECT_EQ(stock(pr), 9.5);

    db::withTransaction(db(), [&] {
        // Each change names a column with its old and new value. The opening stock rises by 15 -
        // 12.5 = 2.5, so the present stock goes from 9.5 to 12; the 100 and the O are passed over.
        EXPECT_TRUE(app::updateProduct(db(), pr,
                                       {{"pr_su", 12.5, 15.0},
                                        {"pr_nowsu", 9.5, 100.0},
                                        {"pr_inout", QStringLiteral("I"), QStringLiteral("O")},
                                        {"pr_memo", QVariant(), syllables(60)}}));
    });
    EXPECT_EQ(stock(pr), 12.0);
    EXPECT_EQ(text(QStringLiteral("select pr_inout from product where pr_no = :n"), {{"n", pr}}), app::kProductOnSale);
    // 60 syllables are 120 bytes; 50 of them fit.
    EXPECT_EQ(text(QStringLiteral("select pr_memo from product where pr_no = :n"), {{"n", pr}}), syllables(50))
        << "cut to 100 bytes";
}

// The rename rewrites the copies in deal lines and stock adjustments of this product only;
// estimates, orders and the trash keep what they recorded.
TEST_F(ProductRules, TheRenameRewritesDealLinesAndAdjustmentsOnly)
{
    const int pr = test::addProduct(db(), QStringLiteral("OLD"), 0);
    const int other = test::addProduct(db(), QStringLiteral("OTHER"), 0);
    const int cu = test::addCustomer(db(), QStringLiteral("C1"), 0);
    const int header = test::addDealHeader(db(), QStringLiteral("A"), cu, 0);
    // Two lines for the product to rename and one for another, which must stay as it is.
    for (int product : {pr, pr, other})
        test::addGoodsLine(db(), header, QStringLiteral("A"), cu, product, 1, 0);
    // Every line gets the same old code, the other product's too, so a rewrite that matched by
    // code instead of key would show up below.
    db::execWrite(db(), QStringLiteral("update maechul set ch_pr_code = 'OLD', ch_pr_pummyung = '옛이름'"));
    for (int product : {pr, other})
        db::execWrite(db(), QStringLiteral("insert into product_edit (pe_pr_no, pe_pr_code, pe_pr_pummyung, pe_su) "
                                           "values (:p, 'OLD', '옛이름', 0)"),
                      {{"p", product}});
    // The estimate and trash rows carry the renamed product's key, so they stay unchanged only if
    // the rewrite leaves their tables alone.
    db::execWrite(db(), QStringLiteral("insert into es_detail (ed_pr_no, ed_prcode, ed_pummyung) "
                                       "values (:p, 'OLD', '옛이름')"),
                  {{"p", pr}});
    db::execWrite(db(), QStringLiteral("insert into delmc (dh_no, dh_pr_no, dh_pr_code, dh_pr_pummyung) "
                                       "values (1, :p, 'OLD', '옛이름')"),
                  {{"p", pr}});

    int steps = 0;
    app::ProductCopyCounts counts;
    db::withTransaction(db(), [&] {
        counts = app::rewriteProductCopies(
            db(), pr, {QStringLiteral("NEW"), syllables(25), QStringLiteral("10kg"), QStringLiteral("박스")},
            [&] { ++steps; });
    });
    EXPECT_EQ(counts.maechul, 2);
    EXPECT_EQ(counts.productEdit, 1);
    // Three rows change but the callback runs twice, so steps do not count rows.
    EXPECT_EQ(steps, 2);
    // The name of 25 syllables is cut to 20, that is 40 bytes.
    EXPECT_EQ(count(QStringLiteral("select count(*) from maechul where ch_pr_no = :p and ch_pr_code = 'NEW' and "
                                   "ch_pr_pummyung = :n and ch_pr_gukuk = '10kg' and ch_pr_danwi = '박스'"),
                    {{"p", pr}, {"n", syllables(20)}}),
              2);
    EXPECT_EQ(count(QStringLiteral("select count(*) from product_edit where pe_pr_no = :p and pe_pr_code = 'NEW'"),
                    {{"p", pr}}),
              1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from maechul where ch_pr_code = 'OLD'")), 1) << "the other product";
    EXPECT_EQ(count(QStringLiteral("select count(*) from product_edit where pe_pr_code = 'OLD'")), 1);
    EXPECT_EQ(text(QStringLiteral("select ed_prcode from es_detail")), QStringLiteral("OLD"));
    EXPECT_EQ(text(QStringLiteral("select dh_pr_code from delmc")), QStringLiteral("OLD"));
}

// Only deal lines decide the delete; the plain delete leaves every other reference with the key.
TEST_F(ProductRules, OnlyDealLinesCountAndThePlainDeleteLeavesOtherReferences)
{
    const int pr = test::addProduct(db(), QStringLiteral("E1"), 0);
    db::execWrite(db(), QStringLiteral("insert into es_detail (ed_pr_no, ed_prcode) values (:p, 'E1')"), {{"p", pr}});
    db::execWrite(db(), QStringLiteral("insert into delmc (dh_no, dh_pr_no, dh_pr_code) values (1, :p, 'E1')"), {{"p", pr}});
    // An estimate line and a trash line name this product, yet neither counts as a deal line.
    EXPECT_FALSE(app::productHasDealLines(db(), pr));
    const int dealt = test::addProduct(db(), QStringLiteral("D1"), 0);
    const int cu = test::addCustomer(db(), QStringLiteral("C1"), 0);
    test::addGoodsLine(db(), test::addDealHeader(db(), QStringLiteral("A"), cu, 0), QStringLiteral("A"), cu, dealt, 1, 0);
    EXPECT_TRUE(app::productHasDealLines(db(), dealt));

    db::withTransaction(db(), [&] { app::deleteProductRow(db(), pr); });
    EXPECT_EQ(count(QStringLiteral("select count(*) from product where pr_no = :p"), {{"p", pr}}), 0);
    // The delete neither cascades nor is held back: these rows keep a key that no longer has a
    // product.
    EXPECT_EQ(count(QStringLiteral("select count(*) from es_detail where ed_pr_no = :p"), {{"p", pr}}), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from delmc where dh_pr_no = :p"), {{"p", pr}}), 1);
}

// The switch writes the state only while it still holds what the window read.
TEST_F(ProductRules, TheSaleSwitchActsOnlyOnTheStateItRead)
{
    const int pr = test::addProduct(db(), QStringLiteral("W1"), 0);
    db::withTransaction(db(), [&] { app::switchProductSale(db(), pr, app::kProductOnSale, app::kProductStopped); });
    EXPECT_EQ(text(QStringLiteral("select pr_inout from product where pr_no = :n"), {{"n", pr}}), app::kProductStopped);
    // The row is already stopped, so the same call now expects a state that is gone and throws,
    // even though the wanted state is in place.
    EXPECT_THROW(db::withTransaction(
                     db(), [&] { app::switchProductSale(db(), pr, app::kProductOnSale, app::kProductStopped); }),
                 db::StaleRecord);
}

// Two computers registering products at the same time through one server: each insert gets the
// key of its own row, never the other's.
TEST(ProductKeys, TwoWritersEachGetTheKeyOfTheirOwnInsert)
{
    test::PrivateServer server;
    const QString why = server.start();
    if (!why.isEmpty())
        GTEST_SKIP() << "no Firebird server for this test: " << why.toStdString();
    const db::ConnectionSettings settings = server.settings(QStringLiteral("products.fdb"));
    db::createDatabaseWithSchema(settings, schema::businessScripts());

    constexpr int kEach = 40;
    // Each thread writes only the element with its own index, and they are read after the joins,
    // so no lock is needed.
    std::vector<std::pair<int, QString>> inserted[2];
    std::string failures[2];
    auto computer = [&](int which) {
        try {
            db::Database db(QStringLiteral("computer-%1").arg(which));
            db.open(settings);
            for (int i = 0; i < kEach; ++i) {
                // The code names the writer and the round, for example K1-007, so it tells whose
                // row a key leads to.
                const QString code = QStringLiteral("K%1-%2").arg(which).arg(i, 3, 10, QLatin1Char('0'));
                int key = 0;
                // One short transaction per row lets the two writers' inserts interleave.
                db::withTransaction(db, [&] {
                    key = app::insertProduct(db, {{"pr_code", code}, {"pr_pummyung", code}, {"pr_su", double(i)}});
                });
                inserted[which].emplace_back(key, code);
            }
        } catch (const std::exception &e) {
            // An exception leaving a thread function would end the whole process, so the text is
            // kept and checked after the joins.
            failures[which] = e.what();
        }
    };
    std::thread a(computer, 0), b(computer, 1);
    // Both joins come before the asserts: a failed assert returns, and destroying a thread that is
    // still joinable ends the process.
    a.join();
    b.join();
    ASSERT_EQ(failures[0], std::string());
    ASSERT_EQ(failures[1], std::string());

    db::Database check(QStringLiteral("check"));
    check.open(settings);
    std::set<int> keys;
    for (const auto &side : inserted)
        for (const auto &[key, code] : side) {
            keys.insert(key);
            // Had an insert returned the other writer's key, the code found under it would differ.
            EXPECT_EQ(db::scalarText(check, QStringLiteral("select pr_code from product where pr_no = :n"), {{"n", key}}),
                      code)
                << "key " << key;
        }
    // A set drops duplicates, so 80 keys mean that none was handed out twice.
    EXPECT_EQ(int(keys.size()), 2 * kEach);
    EXPECT_EQ(db::scalarInt(check, QStringLiteral("select count(*) from product")), 2 * kEach);
}

} // namespace
