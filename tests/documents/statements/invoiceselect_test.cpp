// The selective issue without its window: the line and balance queries, the estimate of the
// balances, the marking, and Tmyungse5_2_f.

#include "selectfixture.h"

#include "app/main.h"
#include "deals/entry/dealcompletion.h"
#include "documents/statements/invoiceselect.h"
#include "documents/statements/myungse5_2.h"
#include "platform/errors.h"
#include "platform/report/pages.h"
#include "support/screenshots.h"

using namespace kovantu;
using namespace kovantu::statements;

namespace {

// Both ends belong to the period. The deal of 2 November lies just behind it and tests that the
// balance is taken back to the end date.
const QDate kStart(2024, 10, 1), kEnd(2024, 10, 31);

// Works on the functions behind the selective issue: lines are read, ticks changed, totals
// recalculated, and the resulting selection is issued as a single statement.
class SelectiveIssue : public test::SelectFixture {
protected:
    // A lines 30 000 and 20 000, E 10 000, G 1 000 in October; a later sale of 5 000 in November.
    void october()
    {
        cu = customer(QStringLiteral("가나상사"), 100000);
        sale = goodsDeal(cu, QStringLiteral("A"), {30000, 20000}, QStringLiteral("2024-10-07"));
        money = cashDeal(cu, QStringLiteral("E"), 10000, QStringLiteral("2024-10-08"));
        discount = cashDeal(cu, QStringLiteral("G"), 1000, QStringLiteral("2024-10-09"));
        // Lies after the period, so it is in the customer's current balance but must be in neither
        // the lines nor the balance at the end date.
        goodsDeal(cu, QStringLiteral("A"), {5000}, QStringLiteral("2024-11-02"));
        // The other side and another customer stay out.
        goodsDeal(cu, QStringLiteral("B"), {7000}, QStringLiteral("2024-10-10"));
        goodsDeal(customer(QStringLiteral("다른상사"), 0), QStringLiteral("A"), {9000}, QStringLiteral("2024-10-10"));
    }
    // Assembles the selection that a window would hand over, with totals calculated from the same
    // ticked lines. It reads the balance of the member cu, so a test must set that customer first.
    InvoiceSelection selectionOf(const std::vector<InvoiceLine> &lines, InvoiceSide side = InvoiceSide::Sale)
    {
        const InvoiceTotals t = recalculate(lines, readPresentBalance(db(), cu, kEnd), side);
        InvoiceSelection s;
        s.dxMemData1 = invoiceMemRows(lines);
        s.edt_name = QStringLiteral("가나 상사");
        s.edt_tel1 = QStringLiteral("02-123-4567");
        s.dte_date = QStringLiteral("2024-10-31");
        s.ced_sum = t.sum;
        s.ced_susum = t.susum;
        s.edt_balance = t.balance;
        s.edt_lbalance = t.lbalance;
        s.side = side;
        return s;
    }
    int cu = 0, sale = 0, money = 0, discount = 0;
};

// Follows one set of lines through three states: all ticked, one unticked, none ticked. Sales
// raise the balance, while payments and discounts lower it.
TEST_F(SelectiveIssue, TheLinesOfThePeriodAndSideAllTickedGiveTheTotalsAndBothBalances)
{
    october();
    const std::vector<InvoiceLine> lines = readInvoiceLines(db(), cu, kStart, kEnd, InvoiceSide::Sale);
    ASSERT_EQ(lines.size(), 4u);
    // Joining the kinds checks the order and the filter at once: two lines of the sale, then the
    // money received, then the discount, by date.
    EXPECT_EQ(lines[0].kind + lines[1].kind + lines[2].kind + lines[3].kind, QStringLiteral("AAEG"));
    EXPECT_EQ(lines[0].dno, sale);
    // Lines of a goods deal carry its number. The money line carries 0, so it can never lead to a
    // deal being marked.
    EXPECT_EQ(lines[2].dno, 0);
    EXPECT_EQ(lines[3].product, QStringLiteral("[할인]"));
    // The discount was entered as 1 000 and comes back negative, so it can simply be added to the
    // sum.
    EXPECT_DOUBLE_EQ(lines[3].sum, -1000);
    EXPECT_DOUBLE_EQ(lines[3].gum, -1000);

    // The present balance at the end date: the November sale undone.
    const double present = readPresentBalance(db(), cu, kEnd);
    // The current balance includes the later sale of 5 000, so that amount is taken off to get the
    // balance at the end date.
    EXPECT_DOUBLE_EQ(present, nowwon(cu) - 5000);

    InvoiceTotals t = recalculate(lines, present, InvoiceSide::Sale);
    EXPECT_EQ(t.ticked, 4);
    // 30 000 + 20 000 - 1 000 = 49 000. The money received is kept apart in susum and does not
    // reduce this sum.
    EXPECT_DOUBLE_EQ(t.sum, 49000);
    EXPECT_DOUBLE_EQ(t.susum, 10000);
    // The goods amounts include 10% tax, so they are divided by 1.1; the discount carries no tax
    // and is taken off whole.
    EXPECT_DOUBLE_EQ(t.sumgum, 50000 / 1.1 - 1000);
    EXPECT_DOUBLE_EQ(t.balance, present);
    // The previous balance is worked out backwards: the present one is rounded, the ticked sales
    // are taken off and the ticked receipts added back.
    EXPECT_DOUBLE_EQ(t.lbalance, double(app::roundHalfEven(t.balance)) - 49000 + 10000);

    // Unticking the 20 000 line takes it out of the present balance too.
    std::vector<InvoiceLine> less = lines;
    // Index 1 is the line of 20 000, the second one of the sale.
    less[1].ticked = false;
    const InvoiceTotals u = recalculate(less, present, InvoiceSide::Sale);
    EXPECT_DOUBLE_EQ(u.balance, t.balance - 20000);
    EXPECT_DOUBLE_EQ(u.sum, 29000);
    EXPECT_EQ(u.ticked, 3);
    EXPECT_DOUBLE_EQ(u.lbalance, t.lbalance); // out of both balances: the previous one stands
    // Nothing ticked: the previous balance is the present one less every listed row, whole.
    for (InvoiceLine &l : less)
        l.ticked = false;
    const InvoiceTotals none = recalculate(less, present, InvoiceSide::Sale);
    // Each unticked row is undone in the balance: the sale lines are subtracted, while the receipt
    // and the discount, which had lowered it, are added back. Together that is 39 000 less.
    EXPECT_DOUBLE_EQ(none.balance, present - 50000 + 10000 + 1000);
    EXPECT_DOUBLE_EQ(none.lbalance, none.balance);
    EXPECT_DOUBLE_EQ(none.sum + none.susum, 0);
}

// On this side purchases lower the balance and payments raise it, so the corrections run the other
// way from the sales side.
TEST_F(SelectiveIssue, ThePurchaseSideTurnsTheSigns)
{
    cu = customer(QStringLiteral("나라공업"), -50000);
    goodsDeal(cu, QStringLiteral("B"), {40000}, QStringLiteral("2024-10-03"));
    goodsDeal(cu, QStringLiteral("C"), {-4000}, QStringLiteral("2024-10-04"));
    cashDeal(cu, QStringLiteral("F"), 6000, QStringLiteral("2024-10-05"));
    const std::vector<InvoiceLine> lines = readInvoiceLines(db(), cu, kStart, kEnd, InvoiceSide::Purchase);
    ASSERT_EQ(lines.size(), 3u);
    std::vector<InvoiceLine> part = lines;
    part[2].ticked = false; // the payment
    // The present balance is passed in by hand as -100, to keep the expected figures independent
    // of the stored customer.
    const InvoiceTotals t = recalculate(part, -100, InvoiceSide::Purchase);
    // The return counts as negative: 40 000 - 4 000 = 36 000.
    EXPECT_DOUBLE_EQ(t.sum, 36000);
    // The unticked payment had raised the balance by 6 000, so leaving it out gives -100 - 6 000 =
    // -6 100.
    EXPECT_DOUBLE_EQ(t.balance, -100 - 6000);
    // Undoing the purchases adds them back: -6 100 + 36 000 = 29 900.
    EXPECT_DOUBLE_EQ(t.lbalance, -6100 + 36000);
}

// Exact halves go to the even neighbour, and each amount is rounded by itself before the
// subtraction rather than the result once at the end.
TEST_F(SelectiveIssue, HalvesRoundToTheEvenNeighbourBeforeThePreviousBalance)
{
    EXPECT_DOUBLE_EQ(recalculate({}, 2.5, InvoiceSide::Sale).lbalance, 2);
    EXPECT_DOUBLE_EQ(recalculate({}, 3.5, InvoiceSide::Sale).lbalance, 4);
    // 100.5 becomes 100, 10.5 becomes 10 and 0.5 becomes 0, which gives 90. Rounding halves
    // upwards would give 101 - 11 + 1 = 91.
    EXPECT_DOUBLE_EQ(previousBalance(100.5, 10.5, 0.5, InvoiceSide::Sale), 100 - 10 + 0);
    // Balances beyond 2 147 483 647 won keep every won.
    EXPECT_DOUBLE_EQ(previousBalance(3000000000.5, 2500000001.5, 0, InvoiceSide::Sale), 3000000000.0 - 2500000002.0);
    // On the purchase side the payment is subtracted: -4 000 000 000 - 1 500 000 000 = -5 500 000
    // 000, beyond the range of a 32-bit integer.
    EXPECT_DOUBLE_EQ(previousBalance(-4000000000.5, 0, 1500000000.5, InvoiceSide::Purchase),
                     -4000000000.0 - 1500000000.0);
}

// Marks belong to deals while ticks belong to lines, so the ticked lines must first be reduced to
// distinct deal numbers.
TEST_F(SelectiveIssue, ThreeTickedLinesOfOneDealMarkItOnceAndOnlyGoodsHeaders)
{
    cu = customer(QStringLiteral("가나상사"), 0);
    const int three = goodsDeal(cu, QStringLiteral("A"), {1000, 2000, 3000}, QStringLiteral("2024-10-02"));
    const int other = goodsDeal(cu, QStringLiteral("D"), {-500}, QStringLiteral("2024-10-03"));
    const int untouched = goodsDeal(cu, QStringLiteral("A"), {700}, QStringLiteral("2024-10-04"));
    money = cashDeal(cu, QStringLiteral("E"), 100, QStringLiteral("2024-10-05"));
    std::vector<InvoiceLine> lines = readInvoiceLines(db(), cu, kStart, kEnd, InvoiceSide::Sale);
    // Three lines of the first deal and one from each of the other three make six; index 4 is
    // therefore the deal of 700.
    ASSERT_EQ(lines.size(), 6u);
    lines[4].ticked = false; // the 700 line
    // The money line is still ticked but adds no number, and the three lines of the first deal add
    // theirs once.
    EXPECT_EQ(invoiceHeaders(lines), (std::vector<int>{three, other}));

    test::RecordingOutput output;
    // The selection and the list of deals are both derived from the same lines, so what is printed
    // and what is marked agree. The call returns the deals it marked.
    const std::vector<int> marked =
        issueInvoiceSelection(db(), settings(), selectionOf(lines), invoiceHeaders(lines), nullptr);
    EXPECT_EQ(marked, (std::vector<int>{three, other}));
    EXPECT_EQ(myung(three), QStringLiteral("Y"));
    EXPECT_EQ(myung(other), QStringLiteral("Y"));
    EXPECT_EQ(myung(untouched), QStringLiteral("N"));
    EXPECT_EQ(myung(money), QStringLiteral("N"));
    // Two deals are marked but only one statement comes out: the selection is printed as a whole,
    // not deal by deal.
    ASSERT_EQ(output.shown.size(), 1u);
    EXPECT_EQ(output.shown[0].window, QStringLiteral("Tmyungse5_2_f"));
    EXPECT_FALSE(output.shown[0].printed);
    EXPECT_EQ(output.shown[0].callerMode, QStringLiteral("InvoiceSelect_Preview"));
}

// Covers two kinds of failure: refusals before anything is output, and a printer error after the
// marks were set.
TEST_F(SelectiveIssue, RefusalsAndFailuresLeaveNothingMarked)
{
    october();
    std::vector<InvoiceLine> lines = readInvoiceLines(db(), cu, kStart, kEnd, InvoiceSide::Sale);
    std::vector<InvoiceLine> onlyCash = lines;
    // Leaves only the receipt and the discount ticked. Neither belongs to a goods deal, so the
    // list of deals is empty and the issue is refused.
    onlyCash[0].ticked = onlyCash[1].ticked = false;
    const struct {
        const char *paper;
        const std::vector<InvoiceLine> *lines;
        QString message;
    } cases[] = {
        {"0", &onlyCash, kNothingTicked},
        {"3", &lines, kSelectiveLayoutRefused},
        {"6", &lines, app::kStatementLayoutUnknown},
        {"9", &lines, app::kStatementLayoutUnknown},
    };
    for (const auto &c : cases) {
        setSettings({{"ga_newpaper", QString::fromLatin1(c.paper)}});
        // A new recorder for each case, so the check for an empty output cannot be affected by the
        // case before.
        test::RecordingOutput output;
        try {
            issueInvoiceSelection(db(), settings(), selectionOf(*c.lines), invoiceHeaders(*c.lines), nullptr);
            // Reached only if no exception came, which would mean that the refusal did not happen.
            ADD_FAILURE() << c.paper << " issued";
        } catch (const UserError &e) {
            EXPECT_EQ(e.message(), c.message) << c.paper;
        }
        EXPECT_TRUE(output.shown.empty()) << c.paper;
        EXPECT_EQ(myung(sale), QStringLiteral("N")) << c.paper;
    }
    // The refusal text must name a layout that the user can choose instead.
    EXPECT_TRUE(kSelectiveLayoutRefused.contains(QStringLiteral("[7) 신형 40줄 순백지(A4).]")));

    // A printer failure rolls the marks back.
    setSettings({{"ga_newpaper", "1"}, {"ga_preview", "바로인쇄"}});
    test::RecordingOutput output;
    output.failPrint = true;
    QString during;
    // Reads the mark in the middle of the output, the only moment when it can be seen set, since
    // the rollback removes it before the call ends.
    output.whileShown = [&] { during = myung(sale); };
    try {
        issueInvoiceSelection(db(), settings(), selectionOf(lines), invoiceHeaders(lines), nullptr);
        ADD_FAILURE() << "a failed print issued";
    } catch (const UserError &e) {
        EXPECT_EQ(e.message(), kStatementIssueFailed);
    }
    // The statement did reach the output, so the failure comes from the printer and not from an
    // earlier refusal.
    ASSERT_EQ(output.shown.size(), 1u);
    EXPECT_TRUE(output.shown[0].printed);
    EXPECT_EQ(output.shown[0].callerMode, QStringLiteral("InvoiceSelect_Print"));
    EXPECT_EQ(during, QStringLiteral("Y")); // marked in the transaction while it printed
    EXPECT_EQ(myung(sale), QStringLiteral("N"));
}

// ---------------------------------------------------------------- Tmyungse5_2_f

class SelectiveLayout : public SelectiveIssue {
protected:
    // Builds a selection by hand without any deal in the database. Line i has a quantity of 2 at
    // 500 * i, so its amount is 1 000 * i, its tax 100 * i and its total 1 100 * i; expected page
    // totals can be worked out from the line numbers.
    InvoiceSelection lines(int n, bool withDiscount)
    {
        InvoiceSelection s;
        for (int i = 1; i <= n; ++i) {
            InvoiceMemRow m;
            m.m_code = QStringLiteral("P%1").arg(i);
            m.m_product = QStringLiteral("품목%1").arg(i);
            // Only odd lines have a size, so both forms of the joined product text occur.
            m.m_gukuk = i % 2 ? QStringLiteral("10mm") : QString();
            m.m_danwi = QStringLiteral("EA");
            m.m_su = 2;
            m.m_dan = 500 * i;
            m.m_wol = QStringLiteral("03");
            m.m_il = QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
            m.m_salegum = 1000 * i;
            m.m_salevat = 100 * i;
            m.m_salesum = 1100 * i;
            s.dxMemData1.push_back(m);
        }
        // The discount row has neither a code nor tax, and its negative amount is the same with
        // and without tax.
        if (withDiscount) {
            InvoiceMemRow d;
            d.m_product = QStringLiteral("[할인]");
            d.m_wol = QStringLiteral("03");
            d.m_il = QStringLiteral("31");
            d.m_salegum = d.m_salesum = -1000;
            d.discount = true;
            s.dxMemData1.push_back(d);
        }
        s.edt_name = QStringLiteral("가나 상사");
        s.med_saupcode = QStringLiteral("220-81-62517");
        s.edt_daepyo = QStringLiteral("박상무");
        s.edt_add1 = QStringLiteral("부산광역시 해운대구 센텀로 1");
        s.edt_uptae = QStringLiteral("제조");
        s.edt_jongmok = QStringLiteral("기계");
        s.edt_tel1 = QStringLiteral("051-000-1111");
        s.edt_memo = QStringLiteral("3월분 선택 발급");
        s.dte_date = QStringLiteral("2024-03-31");
        // These totals are not the sums of the rows above. They agree with each other, 120 000 +
        // 52 000 - 50 000 = 122 000, and show that the layout prints the figures it is given.
        s.ced_sum = 52000;
        s.ced_susum = 50000;
        s.edt_lbalance = 120000;
        s.edt_balance = 122000;
        return s;
    }
};

TEST_F(SelectiveLayout, RowsPagesMonthDayAndStarredValues)
{
    setSettings({{"ga_pr_date", app::printWord(true)}});
    const BandStatement st =
        readSelectiveStatement(settings(), lines(19, true), QStringLiteral("InvoiceSelect_Preview"));
    // 19 lines and the discount make 20 rows at 15 to a page, so the second page holds five and is
    // filled up with empty rows to 15.
    ASSERT_EQ(st.pages.size(), 2u);
    EXPECT_EQ(st.pageCount, 2);
    ASSERT_EQ(st.pages[1].rows.size(), 15u);
    EXPECT_EQ(test::rowCell(st.pages[0], 0, 0), QStringLiteral("1"));
    EXPECT_EQ(test::rowCell(st.pages[0], 0, 1), QStringLiteral("품목1 - 10mm - EA"));
    // A missing size is left out together with its separator, so no double dash appears.
    EXPECT_EQ(test::rowCell(st.pages[0], 1, 1), QStringLiteral("품목2 - EA"));
    EXPECT_EQ(st.pages[0].rows[6].monthDay, QStringLiteral("03/07"));
    // Page 2: lines 16–19, the discount row, ten empty rows; its totals include the discount.
    EXPECT_EQ(test::rowCell(st.pages[1], 3, 0), QStringLiteral("19"));
    // The discount row takes no line number, though it does take a row on the page.
    EXPECT_EQ(test::rowCell(st.pages[1], 4, 0), QString());
    EXPECT_EQ(test::rowCell(st.pages[1], 4, 1), QStringLiteral("[할인]"));
    EXPECT_EQ(test::rowCell(st.pages[1], 4, 4), QStringLiteral("-1,000"));
    EXPECT_EQ(test::rowCell(st.pages[1], 5, 1), QString());
    EXPECT_EQ(st.pages[1].amountTotal, QStringLiteral("69,000")); // 16+17+18+19 thousand − 1 000
    // 1 600 + 1 700 + 1 800 + 1 900 = 7 000; the discount adds no tax.
    EXPECT_EQ(st.pages[1].vatTotal, QStringLiteral("7,000"));
    // Deposit and present balance end in a star, while total and receivable do not.
    EXPECT_EQ(st.deposit, QStringLiteral("50,000*"));
    EXPECT_EQ(st.present, QStringLiteral("122,000*"));
    EXPECT_EQ(st.total, QStringLiteral("52,000"));
    EXPECT_EQ(st.receivable, QStringLiteral("120,000"));
    // No employee was given, so only the star remains; with a name the star follows it.
    EXPECT_EQ(st.employee, QStringLiteral("*"));
    // The blank inside the name is removed here but kept in the telephone line below.
    EXPECT_EQ(st.receiver.name, QStringLiteral("가나상사"));
    EXPECT_EQ(st.receiverTel, QStringLiteral("가나 상사 Tel : 051-000-1111"));
    EXPECT_EQ(st.message1, QStringLiteral("항상 감사합니다."));

    const Tmyungse5_2_f doc(st);
    const std::vector<DrawItem> items = doc.pageItems(0);
    const DrawItem wolil = test::itemNamed(items, QStringLiteral("qrl_wolil"));
    EXPECT_EQ(wolil.text, QStringLiteral("03/01"));
    EXPECT_DOUBLE_EQ(wolil.rect.left(), 7.67);
    EXPECT_EQ(test::itemNamed(items, QStringLiteral("w1"), 1).text, QStringLiteral("03/01"));
    // With the date column printed, the product column starts further right and is narrower than
    // without it.
    EXPECT_DOUBLE_EQ(test::itemNamed(items, QStringLiteral("QRL_pummyung")).rect.left(), 17.46);
    EXPECT_DOUBLE_EQ(test::itemNamed(items, QStringLiteral("QRL_pummyung")).rect.width(), 69.59);
    EXPECT_EQ(test::itemNamed(doc.pageItems(1), QStringLiteral("page")).text, QStringLiteral("2 / 2"));
    const QImage page = report::renderPage(doc, 0, 110);
    EXPECT_TRUE(page.save(test::screenshotPath("myungse5_2_page1.png")));
    EXPECT_TRUE(report::renderPage(doc, 1, 110).save(test::screenshotPath("myungse5_2_page2.png")));
}

TEST_F(SelectiveLayout, WithoutTheDateColumnThePurchaseSideAndFifteenLines)
{
    // Turns the date column off and makes the amount column show totals including tax.
    setSettings({{"ga_pr_date", app::printWord(false)}, {"ga_sum", "합계액"}});
    InvoiceSelection s = lines(15, false);
    s.side = InvoiceSide::Purchase;
    s.edt_employee = QStringLiteral("이사원");
    const BandStatement st = readSelectiveStatement(settings(), s, QStringLiteral("InvoiceSelect_Print"));
    EXPECT_TRUE(st.mode.print);
    // Exactly 15 rows fill one page, and no empty second page may follow.
    EXPECT_EQ(st.pages.size(), 1u);
    EXPECT_EQ(st.pageCount, 1);
    EXPECT_TRUE(st.purchase);
    EXPECT_EQ(st.message1, QString());
    EXPECT_EQ(st.employee, QStringLiteral("이사원*"));
    EXPECT_EQ(test::rowCell(st.pages[0], 0, 4), QStringLiteral("1,100"));
    EXPECT_EQ(st.pages[0].vatTotal, QString());
    const std::vector<DrawItem> items = Tmyungse5_2_f(st).pageItems(0);
    EXPECT_EQ(test::itemNamed(items, QStringLiteral("qrl_wolil")).name, QString()); // not printed
    // The product column moves left into the room of the missing date column and becomes wider.
    EXPECT_DOUBLE_EQ(test::itemNamed(items, QStringLiteral("QRL_pummyung")).rect.left(), 7.14);
    EXPECT_DOUBLE_EQ(test::itemNamed(items, QStringLiteral("QRL_pummyung")).rect.width(), 78.32);
    // The customer in the supplier's box, the business in the receiver's.
    EXPECT_LT(test::itemNamed(items, QStringLiteral("cu_name")).rect.left(),
              test::itemNamed(items, QStringLiteral("my_name")).rect.left());
}

} // namespace
