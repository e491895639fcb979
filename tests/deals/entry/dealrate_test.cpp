/*
 * Exercises lowering the prices of a deal's goods lines by a percentage rate, and proposing the
 * amount still open on a deal. The rate tests run against a real test database, because applying a
 * rate changes the deal state in memory and also stores the rate in the myinfo table. The settings
 * used in the calculation are a copy loaded by InfoSetting, so a test that changes the table has
 * to load it again before the change counts. The price, rate text and remaining amount tests need
 * no database.
 */
#include "app/dbmdl.h"
#include "deals/entry/dealloaders.h"
#include "deals/entry/dealrate.h"
#include "deals/entry/lineamount.h"
#include "platform/db/query.h"
#include "support/testdb.h"

#include <gtest/gtest.h>

using namespace kovantu;
using namespace kovantu::app;
using namespace kovantu::test;

namespace {

// A price becomes price × (1 − rate/100), then has 0.5 added at the last kept decimal and is
// truncated. For 1250 at 3 % that is 1212.5, giving 1213 with 0 decimals; without a decimals
// setting 1212.5 stays as it is.
TEST(LoweredPrice, TruncatesHalfUpToThePriceDecimalsExactly)
{
    const struct {
        double price, rate;
        std::optional<int> decimals;
        double expected;
    } cases[] = {
        {1250, 3, 0, 1213},     {1250, 3, 1, 1212.5},  {1250, 3, 2, 1212.5}, {1250, 3, 3, 1212.5},
        {1250, 3, std::nullopt, 1212.5},
        {1000, 10, 0, 900},     {900, 10, 0, 810},     // the rate acts on the current price
        {1212.5, 0, 0, 1213},   {1.15, 0, 1, 1.2},     // binary 1.15 × 10 + 0.5 would truncate to 11
        {0.3, 0, 1, 0.3},       {1001, 33.3, 2, 667.67}, {999, 12.5, 0, 874}, // 874.125
        {100, 100, 0, 0},       {100, 150, 0, -49}, // Trunc(-49.5) goes toward zero    {0, 50, 0, 0},
        {12345.678, 7.5, 3, 11419.752}, // 11419.75215
    };
    // The -1 appears only in a failure message and marks a case without a decimals setting.
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(loweredPrice(c.price, c.rate, c.decimals), c.expected)
            << c.price << " " << c.rate << " " << c.decimals.value_or(-1);
}

TEST(DiscountRate, ReadsTheRateBox)
{
    // An empty box counts as rate 0, which differs from the nullopt given for text that is not
    // wholly a number.
    EXPECT_EQ(discountRate(QString()), 0.0);
    EXPECT_EQ(discountRate(QStringLiteral(" 3 ")), 3.0);
    EXPECT_EQ(discountRate(QStringLiteral("2.5")), 2.5);
    EXPECT_EQ(discountRate(QStringLiteral("삼")), std::nullopt);
    EXPECT_EQ(discountRate(QStringLiteral("3%")), std::nullopt);
}

class Rate : public ::testing::Test {
protected:
    // Declaration order matters: db and settings are bound to members of dm, so dm must be
    // constructed before them.
    TestDatabase t;
    Tdbmdl_f dm;
    db::Database &db = dm.FDConnection1;
    Settings settings{dm.InfoData1};

    void SetUp() override
    {
        dm.FDConnection1.open(t.settings());
        // The stored rate starts at 5, which no test applies, so a changed or untouched rate shows
        // up clearly. The table must be written before InfoSetting loads it.
        updateSettings(db, {{"ki_discount", "5"}, {"ki_sosu_dan", "0"}, {"ki_total_handle", "반올림"},
                            {"ki_vat_handle", "반올림"}});
        dm.InfoSetting();
    }
    // Reads the table itself, not the loaded settings, so it shows what was really stored.
    QString storedRate() { return db::scalarText(db, QStringLiteral("select ki_discount from myinfo")); }
    // Both amounts start as plain quantity × price with no tax worked out, so a correct tax split
    // later can only come from the recalculation.
    static GoodsLine line(double su, double dan, const char *tax)
    {
        GoodsLine l;
        l.su = su;
        l.dan = dan;
        l.prvat = QString::fromLatin1(tax);
        l.gum = l.sum = su * dan;
        return l;
    }
    // Builds one line for each tax case: "O", "I" and the unknown letter "X". The line editor
    // fields and the tax box get values that differ from their expected end state, so that
    // clearing them is visible.
    DealEntryState deal()
    {
        DealEntryState s;
        s.maGrid1TV1 = {line(2, 1250, "O"), line(1, 1000, "I"), line(3, 500, "X")};
        SumGoodsLines(s);
        s.edt_discount = QStringLiteral("3");
        s.cmb_tax = 2;
        s.edt_code = QStringLiteral("P1");
        s.ced_salesu = 9;
        return s;
    }
    // Dereferences the result unchecked, so pass only values for which calcLineAmounts gives
    // amounts.
    LineAmounts amounts(double su, double dan, TaxType tax)
    {
        return *calcLineAmounts(su, dan, tax, settings);
    }
};

TEST_F(Rate, AllLinesLowersEveryPriceRecomputesAndStoresTheRate)
{
    DealEntryState s = deal();
    // This state is what makes the edit flag "yes" below; the new deal in the next test keeps
    // "no".
    s.InputState = QStringLiteral("edt");
    const RateOutcome o = applyDiscountRate(db, s, settings, std::nullopt);
    EXPECT_TRUE(o.applied);
    EXPECT_TRUE(o.message.isEmpty()) << o.message.toStdString();

    // Prices at 3 % and 0 decimals: 1250 gives 1213, 1000 gives 970, 500 gives 485. The third line
    // is taxed as Included because the "I" line before it set the box.
    const struct {
        double su, dan;
        TaxType tax;
    } expected[] = {
        {2, 1213, TaxType::Excluded},
        {1, 970, TaxType::Included},
        {3, 485, TaxType::Included}, // an unknown letter keeps the box as the row before left it
    };
    double total = 0;
    for (size_t i = 0; i < 3; ++i) {
        const GoodsLine &l = s.maGrid1TV1[i];
        const LineAmounts a = amounts(expected[i].su, expected[i].dan, expected[i].tax);
        EXPECT_EQ(l.su, expected[i].su) << i;
        EXPECT_EQ(l.dan, expected[i].dan) << i;
        EXPECT_EQ((LineAmounts{l.gum, l.vat, l.sum}), a) << i;
        total += a.total;
    }
    EXPECT_EQ(s.ced_mae_sum, total);
    EXPECT_EQ(s.cmb_tax, 0) << "the tax box as the last known letter set it";
    EXPECT_TRUE(s.edt_code.isEmpty()) << "the line editor is cleared";
    EXPECT_EQ(s.ced_salesu, 0);
    EXPECT_EQ(s.MaEditCheck, QStringLiteral("yes"));
    EXPECT_EQ(storedRate(), QStringLiteral("3"));
    EXPECT_EQ(settings.text(QStringLiteral("ki_discount")), QStringLiteral("5")) << "the copy is not reloaded";
}

TEST_F(Rate, TheFocusedLineAloneAndTheDecimalsOfThePriceSetting)
{
    // One decimal keeps 1212.5, where the fixture's 0 decimals would give 1213.
    updateSettings(db, {{"ki_sosu_dan", "1"}});
    dm.InfoSetting();
    DealEntryState s = deal();
    const RateOutcome o = applyDiscountRate(db, s, settings, 0);
    EXPECT_TRUE(o.applied);
    EXPECT_EQ(s.maGrid1TV1[0].dan, 1212.5);
    EXPECT_EQ(s.maGrid1TV1[0].gum, amounts(2, 1212.5, TaxType::Excluded).supply);
    EXPECT_EQ(s.maGrid1TV1[1].dan, 1000);
    EXPECT_EQ(s.maGrid1TV1[2].dan, 500);
    EXPECT_EQ(s.MaDelLine, 0);
    EXPECT_EQ(s.MaEditCheck, QStringLiteral("no")) << "a new deal has no stored part to flag";

    // The second call works on the same state with a new rate and another line: 500 less 10 % is
    // 450.
    s.edt_discount = QStringLiteral("10");
    applyDiscountRate(db, s, settings, 2);
    EXPECT_EQ(s.maGrid1TV1[2].dan, 450);
    EXPECT_EQ(s.MaDelLine, 2);
    EXPECT_EQ(storedRate(), QStringLiteral("10"));
}

TEST_F(Rate, EmptyGridOrRefusedRate)
{
    DealEntryState empty;
    empty.edt_discount = QStringLiteral("8");
    EXPECT_FALSE(applyDiscountRate(db, empty, settings, 0).applied);
    EXPECT_EQ(storedRate(), QStringLiteral("5")) << "the selected line of an empty grid stores nothing";
    EXPECT_TRUE(applyDiscountRate(db, empty, settings, std::nullopt).applied);
    EXPECT_EQ(storedRate(), QStringLiteral("8")) << "every line of an empty grid still stores the rate";

    // The refused text must leave the 8 stored just above, as well as the prices and the line
    // editor.
    DealEntryState s = deal();
    s.edt_discount = QStringLiteral("세일");
    const RateOutcome o = applyDiscountRate(db, s, settings, std::nullopt);
    EXPECT_FALSE(o.applied);
    EXPECT_EQ(o.message, kDiscountRateInvalid);
    EXPECT_EQ(s.maGrid1TV1[0].dan, 1250);
    EXPECT_EQ(s.edt_code, QStringLiteral("P1"));
    EXPECT_EQ(storedRate(), QStringLiteral("8"));
}

// A negative rate raises prices; one whose line amounts no box can hold changes no line.
TEST_F(Rate, ARateGivingAmountsTooLargeChangesNothing)
{
    DealEntryState s = deal();
    // At this rate the price factor is 1 + 1,000,000 = 1,000,001, so this line alone would reach
    // about 10^16. It comes last, so the check has to cover all lines before the first one is
    // changed.
    s.maGrid1TV1.push_back(line(100, 99999999, "N"));
    SumGoodsLines(s);
    const DealEntryState before = s;
    s.edt_discount = QStringLiteral("-100000000");
    const RateOutcome o = applyDiscountRate(db, s, settings, std::nullopt);
    EXPECT_FALSE(o.applied);
    EXPECT_EQ(o.message, kDiscountRateTooLarge);
    for (size_t i = 0; i < s.maGrid1TV1.size(); ++i) {
        EXPECT_EQ(s.maGrid1TV1[i].dan, before.maGrid1TV1[i].dan) << i;
        EXPECT_EQ(s.maGrid1TV1[i].sum, before.maGrid1TV1[i].sum) << i;
    }
    EXPECT_EQ(s.ced_mae_sum, before.ced_mae_sum);
    EXPECT_EQ(s.edt_code, QStringLiteral("P1"));
    EXPECT_EQ(storedRate(), QStringLiteral("5"));

    // The focused line alone is judged alone.
    EXPECT_TRUE(applyDiscountRate(db, s, settings, 0).applied);
    EXPECT_EQ(s.maGrid1TV1[0].dan, 1250 * 1000001);
}

TEST_F(Rate, AFailedStoreIsReportedAndThePricesAreLoweredAllTheSame)
{
    // The exception must exist before the trigger that names it. Both are created after SetUp has
    // written its settings, since the trigger refuses every later update of myinfo.
    db::execDirect(db, "CREATE EXCEPTION TEST_SETTING_REFUSED 'the test refuses this setting'");
    db::execDirect(db, "CREATE TRIGGER TEST_REFUSE_SETTING FOR myinfo ACTIVE BEFORE UPDATE POSITION 5 AS "
                       "BEGIN EXCEPTION TEST_SETTING_REFUSED; END");
    DealEntryState s = deal();
    const RateOutcome o = applyDiscountRate(db, s, settings, std::nullopt);
    EXPECT_TRUE(o.applied);
    EXPECT_TRUE(o.message.startsWith(kDiscountRateNotSaved)) << o.message.toStdString();
    EXPECT_TRUE(o.details.contains(QStringLiteral("the test refuses this setting"))) << o.details.toStdString();
    EXPECT_EQ(s.maGrid1TV1[0].dan, 1213);
    EXPECT_EQ(s.edt_discount, QStringLiteral("3")) << "the user's entry stays";
    // The failed store must not leave a transaction open on the shared connection.
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(storedRate(), QStringLiteral("5"));
}

TEST(RemainingAmount, ProposedOnTheMoneyAndDiscountPagesWhileTheirGridIsEmpty)
{
    DealEntryState s;
    s.maGrid1TV1.push_back({});
    // The goods total is set by hand, so the amount left is 110000 − 10000 discount = 100000.
    s.ced_mae_sum = 110000;
    s.haGrid1TV1.push_back({QStringLiteral("에누리"), 10000, 0, QStringLiteral("1")});
    SumDiscountRows(s);
    EXPECT_TRUE(proposeRemainingAmount(s, DealPage::Money));
    EXPECT_EQ(s.ced_won, 100000);
    EXPECT_FALSE(proposeRemainingAmount(s, DealPage::Discount)) << "a discount row exists";
    EXPECT_FALSE(proposeRemainingAmount(s, DealPage::Goods));

    s.suGrid1TV1.push_back({QStringLiteral("01"), QStringLiteral("현금"), 30000, 1});
    SumMoneyRows(s);
    // The 5 is a marker that would be overwritten if an amount were proposed.
    s.ced_won = 5;
    EXPECT_FALSE(proposeRemainingAmount(s, DealPage::Money));
    EXPECT_EQ(s.ced_won, 5) << "once a money row exists nothing is proposed";

    // With the discount row gone and its sum refreshed, 110000 − 30000 money leaves 80000.
    s.haGrid1TV1.clear();
    SumDiscountRows(s);
    EXPECT_TRUE(proposeRemainingAmount(s, DealPage::Discount));
    EXPECT_EQ(s.ced_hal_won, 80000);

    // In plain doubles 0.3 − 0.1 − 0.2 gives about −2.8e-17, so the result has to be rounded to
    // compare equal to 0.
    s.ced_mae_sum = 0.3;
    s.ced_su_sum = 0.1;
    s.ced_hal_sum = 0.2;
    EXPECT_EQ(remainingAmount(s), 0) << "no binary residue";
}

} // namespace
