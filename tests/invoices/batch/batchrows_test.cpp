// The batch inquiry: the amounts and texts of a row, which lines make a customer's document,
// and the lines behind a row.

#include "batchfixture.h"

namespace kovantu::test {
namespace {

// Two input sums and two flags, followed by the three amounts expected from them. The second sum
// counts only when withDiscount is set: 47300 and 2300 give 45000 with it and 47300 without.
struct AmountCase {
    double mc, hi;
    bool withDiscount, zeroRated;
    double total, supply, vat;
};

class BatchAmountCases : public ::testing::TestWithParam<AmountCase> {};

// The total is rounded first and the supply is taken from the rounded total, with the tax as the
// remainder, so the two parts add up to the total again. A total of 15 gives 15 / 1.1 = 13.64, so
// 14 and 1. The amounts are whole numbers, which is why exact comparison of doubles works here.
TEST_P(BatchAmountCases, TotalRoundsHalfToEvenAndSplitsIntoSupplyAndVat)
{
    const AmountCase c = GetParam();
    const BatchAmounts a = batchAmounts(c.mc, c.hi, c.withDiscount, c.zeroRated);
    EXPECT_EQ(a.total, c.total);
    EXPECT_EQ(a.supply, c.supply);
    EXPECT_EQ(a.vat, c.vat);
}

INSTANTIATE_TEST_SUITE_P(
    Batch, BatchAmountCases,
    ::testing::Values(AmountCase{10000, 0, false, false, 10000, 9091, 909}, AmountCase{15, 0, false, false, 15, 14, 1},
                      AmountCase{-16, 0, false, false, -16, -15, -1}, AmountCase{11, 0, false, false, 11, 10, 1},
                      AmountCase{47300, 2300, true, false, 45000, 40909, 4091},
                      AmountCase{47300, 2300, false, false, 47300, 43000, 4300},
                      AmountCase{12345.5, 0, false, false, 12346, 11224, 1122},
                      AmountCase{10000.5, 0, false, false, 10000, 9091, 909},
                      AmountCase{10000, 0, false, true, 10000, 10000, 0}, AmountCase{0.4, 0, false, false, 0, 0, 0}));

TEST(BatchTexts, RegistrationRegroupsTenDigitsAndKeepsOtherCounts)
{
    // Hyphens in the input do not matter, as only the digits are regrouped. An empty number still
    // gives the two hyphens between its three empty groups.
    EXPECT_EQ(app::registrationNumberText("1234567890"), "123-45-67890");
    EXPECT_EQ(app::registrationNumberText("123-45-67890"), "123-45-67890");
    EXPECT_EQ(app::registrationNumberText(""), "--");
    // A resident number is not cut to ten digits.
    EXPECT_EQ(app::registrationNumberText("800101-1234567"), "8001011234567");
    // The count includes the item that is named, so 3 reads as one name and 2 others, and 1 adds
    // nothing to the name.
    EXPECT_EQ(batchItemText(u("사과"), 3), u("사과 외 2"));
    EXPECT_EQ(batchItemText(u("사과"), 1), u("사과"));
    EXPECT_EQ(batchItemText(QString(), 0), QString());
}

class BatchInquiry : public BatchFixture {
protected:
    // For customer a in July the taxed lines are 100, 200, 300 and the return of -50, which make
    // 550. The lines of tax type N and Z, the August deal and the deal of kind B are there to be
    // left out of that sum, and each of them has its own name so that a wrong pick shows up in the
    // item text.
    void SetUp() override
    {
        a = customer("C01", u("가나상사"), "1234567890");
        other = customer("C02", u("가가상사"), ""); // first by name, second by code
        const int h = deal(a, "A", "2024-07-10", "I", u("사과"), 100);
        line(h, a, "A", "2024-07-11", "O", u("사과"), 200);
        line(h, a, "A", "2024-07-12", "I", QString(), 300);
        deal(a, "D", "2024-07-13", "I", QString(), -50);
        discount(a, "G", "2024-07-14", 70);
        deal(a, "A", "2024-07-15", "N", u("감"), 400);
        deal(a, "A", "2024-07-16", "Z", u("배"), 500);
        deal(a, "A", "2024-08-01", "I", u("밖"), 999);
        deal(a, "B", "2024-07-10", "I", u("매입품"), 800);
        deal(other, "A", "2024-07-20", "I", u("귤"), 1000);
        // Sums to nothing, and discounts alone: no row.
        const int zero = customer("C03", u("영상사"));
        deal(zero, "A", "2024-07-10", "I", u("상쇄"), 100);
        deal(zero, "D", "2024-07-11", "I", u("상쇄"), -100);
        const int onlyDiscount = customer("C04", u("할인만"));
        discount(onlyDiscount, "G", "2024-07-10", 30);
    }
    int a = 0, other = 0;
};

TEST_F(BatchInquiry, OneRowPerCustomerFromItsLineSet)
{
    std::vector<BatchRow> rows = inquire(window(false), period("2024-07-01", "2024-07-31"));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].cu_no, a);
    EXPECT_EQ(rows[0].order, 1);
    // Two of the four taxed lines have a name. Lines are counted, not different names, so the same
    // name twice still gives one other.
    EXPECT_EQ(rows[0].pummyung, u("사과 외 1"));
    // 550 / 1.1 = 500, which leaves 50 as tax.
    EXPECT_EQ(*rows[0].sum, 550);
    EXPECT_EQ(*rows[0].gum, 500);
    EXPECT_EQ(*rows[0].vat, 50);
    EXPECT_EQ(rows[0].saup, "123-45-67890");
    EXPECT_EQ(rows[0].yc, u("영수"));
    EXPECT_EQ(rows[0].date, QDate(2024, 7, 31));
    // A value of 0 here, in contrast to the paper window at the end of this test, where the
    // optional has no value at all.
    EXPECT_EQ(rows[0].money, 0.0);
    EXPECT_TRUE(rows[0].pending());
    EXPECT_EQ(rows[1].cu_no, other);
    EXPECT_EQ(rows[1].order, 2);
    EXPECT_EQ(rows[1].saup, "--");
    EXPECT_EQ(rows[1].pummyung, u("귤"));

    BatchCriteria c = period("2024-07-01", "2024-07-31");
    c.withDiscount = true;
    rows = inquire(window(false), c);
    ASSERT_EQ(rows.size(), 2u);
    // The discount of 70 is taken off: 550 - 70 = 480.
    EXPECT_EQ(*rows[0].sum, 480);

    // Zero-rated does not widen the set but replaces it: only the line of type Z remains, and the
    // second customer, who has none, drops out.
    c.zeroRated = true;
    c.withDiscount = false;
    rows = inquire(window(false), c);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].pummyung, u("배"));
    EXPECT_EQ(*rows[0].gum, 500);
    EXPECT_EQ(*rows[0].vat, 0);

    rows = inquire(window(true), period("2024-07-01", "2024-07-31"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].pummyung, u("감"));
    EXPECT_EQ(*rows[0].gum, 400);
    // A bill has no tax amount at all, which is different from the tax of 0 on the zero-rated row
    // above.
    EXPECT_FALSE(rows[0].vat.has_value());

    rows = inquire(window(false, false), period("2024-07-01", "2024-07-31", BatchSide::Purchase));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].pummyung, u("매입품"));
    EXPECT_FALSE(rows[0].money.has_value()); // the paper windows leave the payments empty
}

TEST_F(BatchInquiry, TheItemTextNamesTheFirstNamedLineAndCountsTheOtherNamedOnes)
{
    // In key order: an empty name, 사과, blanks, 배, no name, 사과; the window's own customer
    // is left out of this period.
    const int c = customer("C05", u("다라상사"));
    const int h = deal(c, "A", "2024-09-01", "I", QStringLiteral(""), 100);
    for (const QString &name : {u("사과"), QStringLiteral("  "), u("배"), QString(), u("사과")})
        line(h, c, "A", "2024-09-02", "I", name, 100);
    const std::vector<BatchRow> rows = inquire(window(false), period("2024-09-01", "2024-09-30"));
    ASSERT_EQ(rows.size(), 1u);
    // The named lines are 사과, 배 and 사과 again, so three in all and two besides the first. Empty,
    // blank and missing names are skipped for the text.
    EXPECT_EQ(rows[0].pummyung, u("사과 외 2"));
    // All six lines of 100 count towards the sum, whether they have a name or not.
    EXPECT_EQ(*rows[0].sum, 600);

    // Only unnamed lines: an empty text; one named line: its name alone.
    const int d = customer("C06", u("마바상사"));
    deal(d, "A", "2024-09-03", "I", QStringLiteral(""), 100);
    const int e = customer("C07", u("사아상사"));
    deal(e, "A", "2024-09-04", "I", QStringLiteral(" "), 100);
    deal(e, "A", "2024-09-05", "I", u("감"), 100);
    // Starts on the 3rd, so that the first customer's lines of the 1st and 2nd stay out and only
    // the two new customers give rows.
    const std::vector<BatchRow> taxed = inquire(window(false, false), period("2024-09-03", "2024-09-30"));
    ASSERT_EQ(taxed.size(), 2u);
    EXPECT_EQ(taxed[0].pummyung, QString());
    EXPECT_EQ(taxed[1].pummyung, u("감"));
}

// Under this setting the rows run by customer name, 가가상사 before 가나상사, although the codes C02 and
// C01 would put them the other way round.
TEST_F(BatchInquiry, OrderFollowsTheSettingAndLinesShowTheSetWithDiscounts)
{
    const std::vector<BatchRow> byName =
        LoadBatchRows(db(), window(false), period("2024-07-01", "2024-07-31"), {QDate(2024, 7, 31), {}, u("제품순")});
    ASSERT_EQ(byName.size(), 2u);
    EXPECT_EQ(byName[0].cu_no, other);
    EXPECT_EQ(byName[1].cu_no, a);

    BatchCriteria c = period("2024-07-01", "2024-07-31");
    c.withDiscount = true;
    const std::vector<BatchLine> lines = LoadCustomerLines(db(), window(false), c, a);
    // Each line is folded into one string, so a single comparison checks order, label and amount
    // and a failure prints the whole list.
    QStringList seen;
    for (const BatchLine &l : lines)
        seen << l.date + " " + l.gubun + " " + QString::number(l.sum);
    // The discount, stored as 70, is listed as -70, so the lines add up to the row's 480. Without
    // discounts the other four remain and add up to 550.
    EXPECT_EQ(seen, QStringList({"2024-07-10 " + u("매출") + " 100", "2024-07-11 " + u("매출") + " 200",
                                 "2024-07-12 " + u("매출") + " 300", "2024-07-13 " + u("반입") + " -50",
                                 "2024-07-14 " + u("할인") + " -70"}));
    c.withDiscount = false;
    EXPECT_EQ(LoadCustomerLines(db(), window(false), c, a).size(), 4u);
}

} // namespace
} // namespace kovantu::test
