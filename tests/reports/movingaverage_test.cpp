// The moving-average cost walk and the VAT conversion of a registered price, in memory.
#include "reports/summaries/movingaverage.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kovantu::reports;

namespace {

// Price and amounts default to 0 because movements other than purchases are given by quantity
// alone in these tests. The last two values are the supply amount and the total with VAT.
Movement mv(const char *date, char kind, double su, double dan = 0, double gum = 0, double sum = 0)
{
    return {QString::fromLatin1(date), QLatin1Char(kind), su, dan, gum, sum};
}

// Applies the movements strictly in the order given, without sorting, so the caller decides what
// comes first within a day.
StockCost walk(const CostOptions &o, const OpeningSums &open, const std::vector<Movement> &ms)
{
    MovingAverageCost w(o, open);
    for (const Movement &m : ms)
        w.apply(m);
    return w.state();
}

} // namespace

TEST(ConvertPriceByTaxType, EveryWholePriceMatchesTheIntegerRounding)
{
    // Checks the conversion against whole-number arithmetic that rounds halves up, so binary
    // fractions of 1.1 cannot slip in. An inclusive 1,100 gives 22,011 / 22 = 1,000, and an
    // exclusive 5 gives 60 / 10 = 6 for 5.5. The assertion stops at the first wrong price instead
    // of reporting thousands.
    for (long long p = 0; p <= 200000; ++p) {
        const double price = double(p);
        ASSERT_EQ(ConvertPriceByTaxType(price, u"I", TaxChoice::Exclusive), double((20 * p + 11) / 22)) << p;
        ASSERT_EQ(ConvertPriceByTaxType(price, u"O", TaxChoice::Inclusive), double((11 * p + 5) / 10)) << p;
    }
}

TEST(ConvertPriceByTaxType, OnlyTheMatchingTaxTypeIsConverted)
{
    // A price is converted only if its type is the opposite of the basis asked for: "I" to
    // exclusive or "O" to inclusive. Other types, and prices already on the basis, come back
    // unchanged.
    for (const char16_t *tex : {u"N", u"Z", u"E", u""}) {
        for (TaxChoice c : {TaxChoice::None, TaxChoice::Exclusive, TaxChoice::Inclusive})
            EXPECT_EQ(ConvertPriceByTaxType(1100, tex, c), 1100);
    }
    EXPECT_EQ(ConvertPriceByTaxType(11000, u"O", TaxChoice::Exclusive), 11000);
    EXPECT_EQ(ConvertPriceByTaxType(10000, u"I", TaxChoice::Inclusive), 10000);
    EXPECT_EQ(ConvertPriceByTaxType(11000, u"I", TaxChoice::None), 11000);
    EXPECT_EQ(ConvertPriceByTaxType(11000, u"I", TaxChoice::Exclusive), 10000);
}

TEST(MovingAverageCost, TheWorkedExampleUnderBothAmountBases)
{
    // Opening 10 at 1,100 ("I"), 20 bought for 18,000 supply / 19,800 total, 15 sold; then on one
    // day a sale of 12 and a purchase of 10 (12,000 / 13,200), a −2 return out, −1 in, +3 counted.
    OpeningSums open;
    open.su = 10;
    open.baseprice = 1100;
    open.tex = QStringLiteral("I");
    open.misu = 20;
    open.migum = 18000;
    open.misum = 19800;
    open.mcsu = 15;
    // The purchase stands before the sale of the same day, and that matters. It averages 15 left
    // at 933.33 with 12,000 into 26,000 / 25 = 1,040. The sale first would leave 3 and give 14,800
    // / 13. The later movements change only the quantity: 25 − 12 − 2 + 1 + 3 = 15.
    const std::vector<Movement> day = {mv("2024-05-02", 'B', 10, 1200, 12000, 13200), mv("2024-05-02", 'A', 12),
                                       mv("2024-05-03", 'C', -2), mv("2024-05-04", 'D', -1), mv("2024-05-05", 'Z', 3)};
    CostOptions ex;
    ex.tax = TaxChoice::Exclusive;
    EXPECT_NEAR(MovingAverageCost(ex, open).state().cost, 28000.0 / 30, 1e-9);
    const StockCost r = walk(ex, open, day);
    EXPECT_DOUBLE_EQ(r.quantity, 15);
    EXPECT_NEAR(r.cost, 1040, 1e-9);
    EXPECT_NEAR(r.value(), 15600, 1e-6);

    CostOptions none;
    // Without conversion the totals count: (11,000 + 19,800) / 30, and after the purchase (15,400
    // + 13,200) / 25 = 1,144.
    EXPECT_NEAR(MovingAverageCost(none, open).state().cost, 30800.0 / 30, 1e-9);
    EXPECT_NEAR(walk(none, open, {day[0]}).cost, 1144, 1e-9);
}

TEST(MovingAverageCost, PurchasesAroundAndBelowZeroStock)
{
    struct Case {
        const char *name;
        double qty, cost; // the state before the purchase (as opening stock at that cost)
        Movement purchase;
        TaxChoice tax;
        int decimals;
        double wantQty, wantCost;
    };
    // Averaging needs stock above zero after the purchase, judged at the given decimals. From −5
    // at no cost, 1,000 over 5 left gives 200; at −2 left, the line's unit price is taken. With
    // 0.4 left, no decimals means none and the price 70 applies, while one decimal averages to 260
    // / 0.4 = 650.
    const Case cases[] = {
        {"negative stock averages from nothing", -5, 0, mv("d", 'B', 10, 0, 1000, 1100), TaxChoice::Exclusive, 0, 5, 200},
        {"stock still below zero takes the line's own price", -12, 900, mv("d", 'B', 10, 950, 9500, 10450),
         TaxChoice::Exclusive, 0, -2, 950},
        {"below zero under no conversion takes the unit price", -12, 900, mv("d", 'B', 10, 940, 9500, 10450),
         TaxChoice::None, 0, -2, 940},
        {"no quantity spreads its amount over the stock", 10, 100, mv("d", 'B', 0, 0, 500, 500), TaxChoice::None, 0, 10, 150},
        {"no quantity at negative stock keeps the cost", -3, 500, mv("d", 'B', 0, 0, 636, 700), TaxChoice::Inclusive, 0, -3, 500},
        {"0.4 counts as none with no decimals", -9.6, 100, mv("d", 'B', 10, 70, 700, 770), TaxChoice::Exclusive, 0, 0.4, 70},
        {"0.4 counts as stock with one decimal", -9.6, 100, mv("d", 'B', 10, 70, 700, 770), TaxChoice::Exclusive, 1, 0.4,
         std::fabs((-960 + 700) / 0.4)},
    };
    for (const Case &c : cases) {
        // An opening stock of c.qty at c.cost: pr_su c.qty valued at c.cost, nothing else.
        OpeningSums open;
        open.su = c.qty;
        open.baseprice = c.cost;
        CostOptions o;
        o.tax = c.tax;
        o.quantityDecimals = c.decimals;
        o.signedOpening = true;
        const StockCost r = walk(o, open, {c.purchase});
        EXPECT_NEAR(r.quantity, c.wantQty, 1e-9) << c.name;
        // Checked on its own so that a division by zero stock is named as such.
        EXPECT_TRUE(std::isfinite(r.cost)) << c.name;
        EXPECT_NEAR(r.cost, c.wantCost, 1e-9) << c.name;
    }
}

TEST(MovingAverageCost, OpeningCostIsAbsoluteUnlessAskedSigned)
{
    OpeningSums open;
    open.su = -4;
    open.baseprice = 250;
    // −4 at 250 is worth −1,000, and dividing by −4 gives back 250, so negative stock alone does
    // not make the cost negative.
    EXPECT_DOUBLE_EQ(MovingAverageCost({}, open).state().cost, 250);
    CostOptions s;
    s.signedOpening = true;
    open.misu = 2;
    open.misum = 1000; // (1000 − 1000) / −2
    EXPECT_DOUBLE_EQ(MovingAverageCost(s, open).state().cost, 0);
    open.misum = 3000; // (3000 − 1000) / −2
    EXPECT_DOUBLE_EQ(MovingAverageCost(s, open).state().cost, -1000);
    EXPECT_DOUBLE_EQ(MovingAverageCost({}, open).state().cost, 1000);
}

TEST(MovingAverageCost, OneWalkGivesTheCostAtEachCutOff)
{
    OpeningSums open;
    const std::vector<Movement> ms = {mv("2024-01-05", 'B', 10, 100, 1000, 1000), mv("2024-01-05", 'A', 5),
                                      mv("2024-02-01", 'B', 10, 200, 2000, 2000)};
    // A cut-off includes its own day: 01-04 sees no movement, while 01-05 sees both the purchase
    // and the sale and leaves 5 at 100. By 03-01 the cost is 2,500 / 15.
    const std::vector<StockCost> at =
        costsAt({}, open, ms, {QStringLiteral("2024-01-04"), QStringLiteral("2024-01-05"), QStringLiteral("2024-03-01")});
    ASSERT_EQ(at.size(), 3u);
    EXPECT_EQ(at[0].quantity, 0);
    EXPECT_EQ(at[1].quantity, 5);
    EXPECT_DOUBLE_EQ(at[1].cost, 100);
    EXPECT_DOUBLE_EQ(at[2].quantity, 15);
    EXPECT_DOUBLE_EQ(at[2].cost, (500.0 + 2000) / 15);
}

TEST(LimitDate, TenYearSpanOrThePeriodStart)
{
    // The limit lies the given number of days before the start of the period, not before its end.
    // Once the period itself spans that many days, the start is used: 3,650 days apart gives the
    // start, 3,649 still goes back.
    EXPECT_EQ(limitDate(QDate(2024, 1, 1), QDate(2024, 1, 31), 3650), QDate(2014, 1, 3));
    EXPECT_EQ(limitDate(QDate(2024, 1, 1), QDate(2024, 1, 31), 365), QDate(2023, 1, 1));
    EXPECT_EQ(limitDate(QDate(2010, 1, 1), QDate(2010, 1, 1).addDays(3650), 3650), QDate(2010, 1, 1));
    EXPECT_EQ(limitDate(QDate(2010, 1, 1), QDate(2010, 1, 1).addDays(3649), 3650), QDate(2010, 1, 1).addDays(-3650));
}
