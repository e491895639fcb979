/*
 * Runs lineSaveWarnings against a real test database to pin down when saving a sale line warns
 * about low stock or a balance over the limit. Each test stores products and customers with chosen
 * figures, builds a deal state around one line and compares the returned list, in which the stock
 * warning comes before the balance warning. The alarm words in the settings row switch each
 * warning on or off. The last test saves a deal first, because a stored sale has already moved the
 * stock and balance that the check reads.
 */
#include "app/dbmdl.h"
#include "deals/entry/dealcompletion.h"
#include "deals/entry/dealloaders.h"
#include "deals/entry/dealwarnings.h"
#include "platform/db/query.h"
#include "support/scenario.h"
#include "support/testdb.h"

#include <gtest/gtest.h>

using namespace kovantu;
using namespace kovantu::app;
using namespace kovantu::test;

namespace {

class Warnings : public ::testing::Test {
protected:
    // Declaration order matters here: db and settings are both built from dm, so dm has to stand
    // before them.
    TestDatabase t;
    Tdbmdl_f dm;
    db::Database &db = dm.FDConnection1;
    Settings settings{dm.InfoData1};

    void SetUp() override
    {
        dm.FDConnection1.open(t.settings());
        alarms(true, true);
    }
    void alarms(bool stock, bool balance)
    {
        updateSettings(db, {{"ki_product_alarm", stock ? "적정재고 초과시" : "알리지 않음"},
                            {"ki_customer_alarm", balance ? "적정잔액 초과시" : "알리지 않음"}});
        // The row is read again after the update. The tests keep using the one settings object, so
        // a changed alarm word reaches it only through this reload.
        dm.InfoSetting();
    }
    int product(double stock, double safety)
    {
        const int p = addProduct(db, QStringLiteral("P%1").arg(++products_), stock);
        db::execWrite(db, "update product set pr_safesu = :s where pr_no = :p", {{"s", safety}, {"p", p}});
        return p;
    }
    // A deal of the kind whose only line is `line`, for a customer with that balance and limit.
    DealEntryState deal(const QString &kind, int customer, double limit, const GoodsLine &line)
    {
        DealEntryState s;
        s.dte_date = QStringLiteral("2024-10-30");
        s.mae_gerae = kind;
        s.su_gerae = QStringLiteral("E");
        s.hal_gerae = QStringLiteral("G");
        s.cu_no = customer;
        LoadCustomer(db, s, TaxTypeSource::Product);
        // The limit is set after LoadCustomer so that the value the test passed is the one that
        // stands, and the sum is taken only once the line is in the grid.
        s.safewon = limit;
        s.maGrid1TV1.push_back(line);
        SumGoodsLines(s);
        return s;
    }
    static GoodsLine line(int product, double su, double total)
    {
        GoodsLine l;
        l.prno = product;
        l.code = QStringLiteral("P");
        l.pummyung = QStringLiteral("품목");
        l.su = su;
        // A quantity of 0 gets price 0 instead of a division by zero; the stock table has such a
        // row.
        l.dan = su == 0 ? 0 : total / su;
        l.gum = l.sum = total;
        l.prvat = QStringLiteral("N");
        return l;
    }
    // The line under check is the last of the grid, so a test that appends a line moves the check
    // to it.
    QStringList warnings(const DealEntryState &s) { return lineSaveWarnings(db, s, settings, s.maGrid1TV1.back()); }
    int customer(double balance) { return addCustomer(db, QStringLiteral("C%1").arg(++customers_), balance); }

private:
    int products_ = 0, customers_ = 0;
};

TEST_F(Warnings, StockWarnsWhenPresentLessSaleIsBelowSafety)
{
    const int cu = customer(0);
    const struct {
        double stock, safety, sale;
        bool warns;
    } cases[] = {
        {15, 6, 10, true},   // 5 < 6
        {15, 5, 10, false},  // 5 is not below 5
        {15, 5, 10.5, true},
        {0, 0, 0, false},
        {3, 0, 5, true},     // a sale beyond the stock
        {-2, -5, 2, false},
    };
    // The limit of 1e12 and a total of 1 keep the balance alarm quiet, leaving stock alone to
    // decide. With 3 in stock a sale of 5 leaves -2, below 0; with -2 a sale of 2 leaves -4, which
    // is not below -5.
    for (const auto &c : cases) {
        const DealEntryState s = deal("A", cu, 1e12, line(product(c.stock, c.safety), c.sale, 1));
        EXPECT_EQ(warnings(s), c.warns ? QStringList{kStockWarning} : QStringList{})
            << c.stock << " " << c.safety << " " << c.sale;
    }
}

TEST_F(Warnings, BalanceWarnsAboveTheLimitOnly)
{
    const struct {
        double balance, limit, total;
        bool warns;
    } cases[] = {
        {800000, 1000000, 200001, true},
        {800000, 1000000, 200000, false},
        {800000, 1000000, 150000, false},
        {0, 0, 1, true}, // a limit of 0 warns at the first sale
        {0, 0, 0, false},
        {-50000, 0, 40000, false},
    };
    // Product 0 keeps the stock alarm out. A balance of 800000 plus 200001 is 1000001, one over
    // the limit, while 200000 lands exactly on it and passes.
    for (const auto &c : cases) {
        const DealEntryState s = deal("A", customer(c.balance), c.limit, line(0, 1, c.total));
        EXPECT_EQ(warnings(s), c.warns ? QStringList{kBalanceWarning} : QStringList{})
            << c.balance << " " << c.limit << " " << c.total;
    }
}

TEST_F(Warnings, OnlySalesWarnAndOnlyWithTheirAlarm)
{
    const int p = product(15, 6);
    const int cu = customer(800000);
    // This line would trip both alarms as a sale: 15 - 10 = 5 is below 6, and 800000 + 300000 is
    // above 1000000. Only the kind keeps the list empty.
    for (const char *kind : {"B", "C", "D", ""})
        EXPECT_TRUE(warnings(deal(kind, cu, 1000000, line(p, 10, 300000))).isEmpty()) << kind;

    const DealEntryState sale = deal("A", cu, 1000000, line(p, 10, 300000));
    EXPECT_EQ(warnings(sale), (QStringList{kStockWarning, kBalanceWarning}));
    alarms(false, true);
    EXPECT_EQ(warnings(sale), QStringList{kBalanceWarning});
    alarms(true, false);
    EXPECT_EQ(warnings(sale), QStringList{kStockWarning});
    alarms(false, false);
    EXPECT_TRUE(warnings(sale).isEmpty());

    alarms(true, true);
    const DealEntryState typed = deal("A", cu, 1e12, line(0, 10, 1)); // typed by hand: no product
    EXPECT_TRUE(warnings(typed).isEmpty());
}

TEST_F(Warnings, NoCustomerCountsTheBoxBalance)
{
    DealEntryState s = deal("A", 0, 0, line(0, 1, 100));
    EXPECT_EQ(warnings(s), QStringList{kBalanceWarning});
    s.safewon = 100;
    EXPECT_TRUE(warnings(s).isEmpty());
}

// A stored sale is in the present stock and balance already: its stored line and total are
// taken out before this line and the grid's total are counted.
TEST_F(Warnings, AStoredSaleSavedUnchangedWarnsNothing)
{
    const int p = product(15, 5);
    const int other = product(100, 0);
    const int cu = customer(800000);
    DealEntryState s = deal("A", cu, 1000000, line(p, 10, 200000));
    SaveDeal(db, s, DealStamp::of(QDate(2026, 12, 1), QStringLiteral("clerk")));
    rememberSavedDeal(db, s);
    LoadCustomer(db, s, TaxTypeSource::Product); // reopened: the present balance includes the sale
    s.safewon = 1000000;
    ASSERT_EQ(productStock(db, p), 5);
    ASSERT_EQ(customerBalance(db, cu), 1000000);
    ASSERT_NE(s.maGrid1TV1[0].id, 0);

    // Present stock is 5 and the stored line gives back 10, so 5 + 10 - 10 = 5 is not below 5. The
    // balance goes 1000000 - 200000 + 200000 and stays on the limit.
    EXPECT_TRUE(warnings(s).isEmpty());

    GoodsLine &edited = s.maGrid1TV1[0];
    edited.su = 11; // 15 - 11 = 4 < 5
    edited.sum = 200001;
    SumGoodsLines(s);
    EXPECT_EQ(warnings(s), (QStringList{kStockWarning, kBalanceWarning}));

    // The row now holds another product: the stored quantity was not taken from it.
    edited.prno = other;
    // Of the other product 100 are in stock with a safety of 0, so selling 100 leaves 0 and
    // passes, while 101 leaves -1. Adding back the stored 10 would hide that second warning.
    edited.su = 100;
    edited.sum = 200000;
    SumGoodsLines(s);
    EXPECT_TRUE(warnings(s).isEmpty());
    edited.su = 101;
    EXPECT_EQ(warnings(s), QStringList{kStockWarning});

    // A new line of the stored deal has no stored quantity.
    s.maGrid1TV1.push_back(line(p, 1, 0));
    // The new line's total of 0 leaves the grid sum at 200000, so the balance stays silent. The
    // push may move the vector's rows, so the reference `edited` must not be used from here on.
    SumGoodsLines(s);
    EXPECT_EQ(warnings(s), QStringList{kStockWarning}); // 5 - 1 = 4 < 5
}

} // namespace
