// The sales profit reports over P10's April to June: the line figures under both costs and every
// VAT choice, the ratio of sums, the moving average taken at each sale date, the 31-day rule,
// the 25 subtotal choices, the three fixed groupings, a failing run and the print.
#include "reports/reportfixture.h"

#include "deals/entry/dealloaders.h"
#include "deals/entry/dealsave.h"
#include "deals/entry/dealstate.h"
#include "reports/profit/salesprofitwindows.h"
#include "app/smallwindows.h"
#include "platform/db/backgroundread.h"
#include "platform/text/datetext.h"
#include "support/scenario.h"
#include "support/amountcolumns.h"
#include "support/screenshots.h"

#include <QComboBox>
#include <QDateEdit>
#include <QImage>
#include <QMenu>
#include <QThread>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

#include <atomic>
#include <cmath>

using namespace kovantu;
using namespace kovantu::test;
using reports::CostBasis;
using reports::ProfitView;
using reports::TaxChoice;
using reports::TSalesProfit_f;

namespace {

// Sets up a stock history small enough to work out by hand. P10 opens with 10 pieces at 1,000, and
// its movements run from April to June, so that the May reports need an opening average from
// before their period. The helpers write deals, run the calculation without a window, open the
// windows for May and read cells, footer and group rows as text.
class ProfitFixture : public ReportFixture {
protected:
    void SetUp() override
    {
        ReportFixture::SetUp();
        setRight("da_rptprofit", "Y");
        setRight("da_rptprofit_p", "Y");
        e01 = db::insertReturningKey(db(), QStringLiteral("insert into damdang (da_code, da_name, da_inout) values ('01', :n, 'I')"),
                                     QStringLiteral("da_no"), {{QStringLiteral("n"), u("김일")}});
        c1 = customer("C1", "가나상사");
        c2 = customer("C2", "다라상사");
        c3 = customer("C3", "매입처");
        p10 = addProduct(db(), QStringLiteral("P10"), 10);
        // Two costs that must not be confused: 1,000 values the opening stock for the moving
        // average, and 1,200 is the registered cost used by 등록단가.
        db::execWrite(db(), QStringLiteral("update product set pr_pummyung = :n, pr_baseprice = 1000, pr_tex = 'O', "
                                           "pr_inprice = 1200, pr_safesu = 20 where pr_no = :p"),
                      {{QStringLiteral("n"), u("볼펜")}, {QStringLiteral("p"), p10}});
        // The last three numbers are unit price, supply value and total with tax. In kind, A is a
        // sale and D its return, B a purchase and C its return; returns have negative quantities.
        // May holds one A and one D line, so its reports have two lines.
        goods("2024-04-10", c3, "B", p10, 10, 1100, 11000, 12100);
        goods("2024-04-15", c1, "A", p10, 12, 1500, 18000, 19800);
        goods("2024-05-02", c3, "B", p10, 5, 1200, 6000, 6600);
        goods("2024-05-02", c1, "A", p10, 3, 1500, 4500, 4950);
        goods("2024-05-10", c2, "D", p10, -1, 1300, -1300, -1430);
        goods("2024-05-12", c3, "C", p10, -2, 1200, -2400, -2640);
        // A stock correction of 4 pieces, which is a movement without a deal.
        db::execWrite(db(), QStringLiteral("insert into product_edit (pe_date, pe_pr_no, pe_su) values ('2024-05-20', :p, 4)"),
                      {{QStringLiteral("p"), p10}});
        // Lies just outside May. It becomes the third line once a test moves the end of the period
        // to 2024-06-01.
        goods("2024-06-01", c1, "A", p10, 5, 1500, 7500, 8250);
        // Checks the stored stock against the movements before a test starts, so a wrong set-up
        // shows here and not as a puzzling cost later.
        ASSERT_EQ(presentValueMismatches(db()), QString());
    }

    // Adds the customer, then fills in the short name and marks it as in use. Returns the key that
    // goods() expects.
    int customer(const char *code, const char *nick)
    {
        const int no = addCustomer(db(), QString::fromLatin1(code), 0);
        db::execWrite(db(), QStringLiteral("update customer set cu_nick = :n, cu_inout = 'I' where cu_no = :c"),
                      {{QStringLiteral("n"), u(nick)}, {QStringLiteral("c"), no}});
        return no;
    }
    // A deal of one goods line, saved as the deal entry saves it; prno 0 types the product by hand.
    void goods(const char *date, int cu, const char *kind, int prno, double su, double dan, double gum, double sum,
               const char *name = "볼펜")
    {
        app::DealEntryState s;
        s.WorkKind = QStringLiteral("ins");
        s.dte_date = QString::fromLatin1(date);
        s.cu_no = cu;
        // Code and short name are read back from the customer by its key, so the deal cannot
        // disagree with the card it points to.
        s.edt_cucode = db::scalarText(db(), QStringLiteral("select cu_code from customer where cu_no = :c"), {{QStringLiteral("c"), cu}});
        s.edt_customer = db::scalarText(db(), QStringLiteral("select cu_nick from customer where cu_no = :c"), {{QStringLiteral("c"), cu}});
        s.da_no = e01;
        s.edt_dacode = QStringLiteral("01");
        s.edt_damdang = u("김일");
        s.mae_gerae = QString::fromLatin1(kind);
        app::GoodsLine l;
        l.prno = prno;
        l.code = prno ? db::scalarText(db(), QStringLiteral("select pr_code from product where pr_no = :p"), {{QStringLiteral("p"), prno}})
                      : QString();
        l.pummyung = u(name);
        l.su = su;
        l.dan = dan;
        l.gum = gum;
        // The tax is derived, not passed: 19,800 - 18,000 = 1,800 for the sale of April.
        l.vat = sum - gum;
        l.sum = sum;
        l.prvat = QStringLiteral("O");
        s.maGrid1TV1.push_back(l);
        // The totals are worked out from the rows already in the state, so the line has to be
        // added first, and the deal is saved only after all three sums.
        app::SumGoodsLines(s);
        app::SumMoneyRows(s);
        app::SumDiscountRows(s);
        app::SaveDeal(db(), s, app::DealStamp::of(QDate(2024, 5, 1), QStringLiteral("boss")));
    }

    // Does the calculation without a window: it reads the sale lines of the period, then works out
    // one figure set per line in the same order. Index 0 is the sale of 05-02 and index 1 the
    // return of 05-10 unless a test adds lines between them.
    std::vector<reports::ProfitFigures> work(CostBasis basis, TaxChoice tax, QDate start = QDate(2024, 5, 1),
                                             QDate end = QDate(2024, 5, 31))
    {
        const db::RowSet lines = reports::readSalesProfitLines(db(), start, end);
        std::vector<reports::ProfitFigures> out;
        reports::workOutProfit(db(), {basis, tax, 0}, lines, start, end, out);
        return out;
    }

    // The period is set after the window is shown, because this report starts with the current day
    // in both fields whatever day it is given. The grid is still empty on return; the caller picks
    // the options and then runs the view.
    std::unique_ptr<TSalesProfit_f> open(ProfitView view)
    {
        auto w = std::make_unique<TSalesProfit_f>(view, dm, *folder, QDate(2024, 5, 31));
        w->resize(1900, 520);
        w->show();
        QApplication::processEvents();
        w->startdate->setDate(QDate(2024, 5, 1));
        w->enddate->setDate(QDate(2024, 5, 31));
        return w;
    }
    static QStringList cells(const TSalesProfit_f &w, int record, std::initializer_list<const char *> fields)
    {
        QStringList out;
        const grid::GridModel &m = w.cxGrid1TV1->model();
        for (const char *f : fields)
            out << m.displayText(record, m.columnIndex(QString::fromLatin1(f)));
        return out;
    }
    // Always in the order quantity, sales, cost, profit, ratio. Tests take the ratio with last(),
    // so it has to stay at the end.
    static QStringList footer(const TSalesProfit_f &w)
    {
        QStringList out;
        for (const char *f : {"cxGrid1TV1qty", "cxGrid1TV1salesamount", "cxGrid1TV1costamount", "cxGrid1TV1profit",
                              "cxGrid1TV1ratio"})
            out << w.cxGrid1TV1->footerText(QString::fromLatin1(f));
        return out;
    }
    // The group rows: group text, then the five summaries.
    static std::vector<QStringList> groups(const TSalesProfit_f &w)
    {
        std::vector<QStringList> out;
        const grid::GridModel &m = w.cxGrid1TV1->model();
        for (const grid::DisplayedRow &r : w.cxGrid1TV1->displayedRows()) {
            if (r.kind != grid::RowKind::Group)
                continue;
            QStringList row{r.groupValue.toString()};
            // A group row's summaries are looked up by the index of the column they belong to, not
            // by their position among the summaries.
            for (const char *f : {"cxGrid1TV1qty", "cxGrid1TV1salesamount", "cxGrid1TV1costamount", "cxGrid1TV1profit",
                                  "cxGrid1TV1ratio"})
                row << r.summaries.value(m.columnIndex(QString::fromLatin1(f)));
            out.push_back(row);
        }
        return out;
    }

    int e01 = 0, c1 = 0, c2 = 0, c3 = 0, p10 = 0;
};

// The order of the expected cells in each test that uses this list: quantity, unit price, sales,
// unit cost, cost, profit, ratio.
const std::initializer_list<const char *> kFigures = {"cxGrid1TV1qty",        "cxGrid1TV1unitprice", "cxGrid1TV1salesamount",
                                                      "cxGrid1TV1unitcost",   "cxGrid1TV1costamount", "cxGrid1TV1profit",
                                                      "cxGrid1TV1ratio"};

} // namespace

// ---- the rules ----

TEST(ProfitRules, LineFiguresUnderEachVatChoice)
{
    // The line is given as quantity, unit price, supply value and total. The optional unit price
    // separates "no price" from a price of 0: a quantity of 0 has none under 별도 and 포함, where the
    // price comes from a division by the quantity.
    struct Case {
        const char *what;
        TaxChoice tax;
        reports::SaleFigures line;
        double cost;
        std::optional<double> unitPrice;
        double sales, costAmount, profit, ratio;
    };
    // First row: 1,234.5 is rounded to 1,235, times 3 is 3,705, which leaves 2,295 of 6,000, or
    // 38.25 %. Under 포함 the price is 4,950 ÷ 3 = 1,650. A return has both profit and sales below
    // 0, so its ratio is positive: -6,000 ÷ -20,000 = 30 %.
    const Case cases[] = {
        {"the cost is rounded before the quantity", TaxChoice::None, {3, 2000, 5455, 6000}, 1234.5, 2000, 6000, 3705, 2295, 38.25},
        {"a return line", TaxChoice::None, {-2, 10000, -18182, -20000}, 7000, 10000, -20000, -14000, -6000, 30},
        {"supply values under 별도", TaxChoice::Exclusive, {3, 1500, 4500, 4950}, 1200, 1500, 4500, 3600, 900, 20},
        {"totals under 포함", TaxChoice::Inclusive, {3, 1500, 4500, 4950}, 1200, 1650, 4950, 3600, 1350, 27.272727},
        {"no sales, a cost", TaxChoice::None, {2, 0, 0, 0}, 250, 0, 0, 500, -500, -100},
        {"no sales, no cost", TaxChoice::None, {2, 0, 0, 0}, 0, 0, 0, 0, 0, 0},
        {"no profit", TaxChoice::None, {1, 500, 455, 500}, 500, 500, 500, 500, 0, 0},
        {"a quantity of 0 has no price under 별도", TaxChoice::Exclusive, {0, 0, 1000, 1100}, 800, std::nullopt, 1000, 0, 1000, 100},
        {"a quantity of 0 has no price under 포함", TaxChoice::Inclusive, {0, 0, 1000, 1100}, 800, std::nullopt, 1100, 0, 1100, 100},
        // Under 별도 the ratio divides by the supply value, which may be 0 beside a total.
        {"no supply value under 별도", TaxChoice::Exclusive, {1, 100, 0, 100}, 50, 0, 0, 50, -50, -100},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const reports::ProfitFigures f = reports::profitFigures(c.tax, c.line, c.cost);
        EXPECT_EQ(f.quantity, c.line.su);
        EXPECT_EQ(f.unitPrice.has_value(), c.unitPrice.has_value());
        // Both are tested so that an empty optional is not read; a mismatch has already been
        // reported by the check above.
        if (f.unitPrice && c.unitPrice) {
            EXPECT_DOUBLE_EQ(*f.unitPrice, *c.unitPrice);
        }
        EXPECT_DOUBLE_EQ(f.unitCost, c.cost) << "the cost column stays unrounded";
        EXPECT_DOUBLE_EQ(f.sales, c.sales);
        EXPECT_DOUBLE_EQ(f.costAmount, c.costAmount);
        EXPECT_DOUBLE_EQ(f.profit, c.profit);
        EXPECT_NEAR(f.ratio, c.ratio, 1e-4);
        // With no sales the ratio would divide by 0. The rule gives -100 when there is a cost and
        // 0 when there is none, so no infinity or NaN may reach the grid.
        EXPECT_TRUE(std::isfinite(f.ratio));
    }
}

TEST(ProfitRules, RatioOfSumsAndThePeriodLimit)
{
    // Lines (100, 10) and (300, 90): the sums' ratio, not the sum or mean of 10 % and 30 %.
    EXPECT_DOUBLE_EQ(reports::profitRatio(10 + 90, 100 + 300), 25);
    EXPECT_DOUBLE_EQ(reports::profitRatio(-500, 0), -100);
    EXPECT_DOUBLE_EQ(reports::profitRatio(0, 0), 0);
    EXPECT_DOUBLE_EQ(reports::profitRatio(0, 700), 0);

    // The span is the difference between the dates, not the number of days touched: 05-01 to 06-01
    // is 31 and still runs, 06-02 is 32 and is refused. The limit holds for the moving average
    // alone, and a start after the end is no breach of it.
    const QDate may1(2024, 5, 1);
    EXPECT_TRUE(reports::profitPeriodAllowed(CostBasis::MovingAverage, may1, QDate(2024, 6, 1))) << "31 days";
    EXPECT_FALSE(reports::profitPeriodAllowed(CostBasis::MovingAverage, may1, QDate(2024, 6, 2))) << "32 days";
    EXPECT_TRUE(reports::profitPeriodAllowed(CostBasis::Registered, may1, QDate(2026, 6, 2)));
    EXPECT_TRUE(reports::profitPeriodAllowed(CostBasis::MovingAverage, may1, QDate(2024, 4, 1))) << "start after end";
}

// ---- the figures of the fixture ----

TEST_F(ProfitFixture, TheLinesOfMayUnderBothCosts)
{
    // In each case, a is the sale of 05-02 and d the return of 05-10, matching the order in which
    // the lines are read.
    struct Expect {
        double cost, costAmount, profit, ratio;
    };
    struct Case {
        const char *what;
        CostBasis basis;
        TaxChoice tax;
        Expect a, d;
    };
    // April's purchase gives (10 × 1,000 + 12,100) ÷ 20 = 1,105. The sale of 12 leaves 8 pieces at
    // that cost, and the purchase of 05-02 adds 5 for 6,600. The sale and the return both take
    // this average, since no other purchase lies between them.
    const double avg = (8 * 1105.0 + 6600) / 13; // 1,187.69…
    const Case cases[] = {
        {"등록단가, 변환 없음", CostBasis::Registered, TaxChoice::None, {1200, 3600, 1350, 27.2727}, {1200, -1200, -230, 16.0839}},
        {"등록단가, 별도", CostBasis::Registered, TaxChoice::Exclusive, {1200, 3600, 900, 20}, {1200, -1200, -100, 7.6923}},
        {"이동평균, 변환 없음", CostBasis::MovingAverage, TaxChoice::None, {avg, 3564, 1386, 28}, {avg, -1188, -242, 16.9231}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<reports::ProfitFigures> f = work(c.basis, c.tax);
        ASSERT_EQ(f.size(), 2u);
        // Lets the loop compare both lines by index. The cost amount uses the rounded cost: 1,188
        // × 3 = 3,564, so the profit is 4,950 - 3,564 = 1,386 and the ratio 28 %.
        const Expect *e[] = {&c.a, &c.d};
        for (size_t i = 0; i < 2; ++i) {
            EXPECT_NEAR(f[i].unitCost, e[i]->cost, 1e-9);
            EXPECT_DOUBLE_EQ(f[i].costAmount, e[i]->costAmount);
            EXPECT_DOUBLE_EQ(f[i].profit, e[i]->profit);
            EXPECT_NEAR(f[i].ratio, e[i]->ratio, 1e-4);
        }
    }
}

TEST_F(ProfitFixture, TheMovingAverageIsTakenOnceAtEachSaleDateAsAWalkPerLineWouldTakeIt)
{
    // P20: 10 in stock at 1,000; on 05-03 a sale entered before a purchase of 10 for 12,000, and
    // one after it; on 05-06 another purchase and a sale. A hand-typed purchase at a high price
    // must not reach the hand-typed sale.
    const int p20 = addProduct(db(), QStringLiteral("P20"), 10);
    db::execWrite(db(), QStringLiteral("update product set pr_baseprice = 1000, pr_tex = 'I', pr_inprice = 900 where pr_no = :p"),
                  {{QStringLiteral("p"), p20}});
    // This sale is entered before the purchase of the same day. The cost is that of the whole
    // date, so the order of entry within a day must make no difference.
    goods("2024-05-03", c1, "A", p20, 2, 2000, 4000, 4400, "연필");
    goods("2024-05-03", c3, "B", p20, 10, 1200, 12000, 12000, "연필");
    goods("2024-05-03", c2, "A", p20, 1, 2000, 2000, 2200, "연필");
    goods("2024-05-06", c3, "B", p20, 3, 3000, 9000, 9900, "연필");
    goods("2024-05-06", c2, "A", p20, 1, 2000, 2000, 2200, "연필");
    goods("2024-05-04", c3, "B", 0, 1, 90000, 90000, 99000, "잡품");
    goods("2024-05-05", c1, "A", 0, 1, 5000, 5000, 5500, "잡품");

    const QDate start(2024, 5, 1), end(2024, 5, 31);
    const db::RowSet lines = reports::readSalesProfitLines(db(), start, end);
    std::vector<reports::ProfitFigures> once;
    reports::workOutProfit(db(), {CostBasis::MovingAverage, TaxChoice::None, 0}, lines, start, end, once);
    // One figure set per line, in line order; the loop below pairs them by index and depends on
    // this.
    ASSERT_EQ(once.size(), size_t(lines.rowCount()));

    // The reference: one walk per line over its own product's movements up to its date.
    const reports::CostOptions options = reports::profitCostOptions({CostBasis::MovingAverage, TaxChoice::None, 0});
    // The reference has to start from the same limit date as the calculation under test, or the
    // two would walk over different movements.
    const QString limit = text::dateText(reports::limitDate(start, end, options.limitSpan));
    const int prno = lines.columnIndex(QLatin1String("pr_no")), date = lines.columnIndex(QLatin1String("ch_date"));
    int typed = 0;
    for (int r = 0; r < lines.rowCount(); ++r) {
        // A hand-typed line has product key 0. It has no stock to walk over, so its cost is 0; the
        // hand-typed purchase at 90,000 would show up here if such lines were treated as one
        // product.
        const qint64 product = lines.integer(r, prno);
        if (product == 0) {
            ++typed;
            EXPECT_EQ(once[size_t(r)].unitCost, 0) << "a line without a product walks nothing";
            continue;
        }
        // Reads the movements of one product with the sale's own date as the cutoff, so each line
        // gets a walk of its own. This is the slow way that the single pass has to match.
        const db::RowSet m = db::readRows(db(), reports::movementsSql(QStringLiteral("p.pr_no = :p"), QStringLiteral("p.pr_no")),
                                          {{QStringLiteral("p"), product}, {QStringLiteral("limitdate"), limit},
                                           {QStringLiteral("cutoff"), lines.string(r, date)}});
        std::vector<reports::Movement> moves;
        for (int i = 0; i < m.rowCount(); ++i)
            moves.push_back(reports::movementOf(m, i));
        reports::OpeningSums o;
        // The walk starts from the stock figure stored with the product. Base price and tax mark
        // are written out by hand: both products have 1,000, and only P20 has the mark I.
        o.su = db::scalarText(db(), QStringLiteral("select pr_su from product where pr_no = :p"), {{QStringLiteral("p"), product}}).toDouble();
        o.baseprice = 1000;
        o.tex = product == p20 ? QStringLiteral("I") : QStringLiteral("O");
        const double expected = reports::costsAt(options, o, moves, {lines.string(r, date)}).front().cost;
        EXPECT_NEAR(once[size_t(r)].unitCost, expected, 1e-9) << lines.string(r, date).toStdString();
    }
    EXPECT_EQ(typed, 1);
    // Both sales of 05-03 take the cost after that day's purchase: (10 × 1,000 + 12,000) ÷ 20.
    int sales0503 = 0;
    for (int r = 0; r < lines.rowCount(); ++r)
        if (lines.integer(r, prno) == p20 && lines.string(r, date) == QLatin1String("2024-05-03")) {
            ++sales0503;
            EXPECT_DOUBLE_EQ(once[size_t(r)].unitCost, 1100);
        }
    EXPECT_EQ(sales0503, 2);
}

TEST_F(ProfitFixture, TheRegisteredCostOfATypedLineIsZero)
{
    goods("2024-05-05", c1, "A", 0, 1, 5000, 5000, 5500, "잡품");
    const std::vector<reports::ProfitFigures> f = work(CostBasis::Registered, TaxChoice::None);
    // The typed line falls between the sale of 05-02 and the return of 05-10, hence index 1. With
    // no cost its whole total of 5,500 is profit.
    ASSERT_EQ(f.size(), 3u);
    EXPECT_EQ(f[1].unitCost, 0);
    EXPECT_EQ(f[1].profit, 5500);
}

// ---- the windows ----

TEST_F(ProfitFixture, SalesProfitWindowShowsTheLinesTheFooterAndTheRatioOfSums)
{
    // Built without open(), which would set the dates and hide the ones the window starts with.
    // The day passed in is in 2024, yet both fields show the current day.
    auto fresh = std::make_unique<TSalesProfit_f>(ProfitView::Lines, dm, *folder, QDate(2024, 5, 31));
    fresh->show();
    QApplication::processEvents();
    EXPECT_EQ(fresh->windowTitle(), u("매출 이익"));
    EXPECT_EQ(fresh->startdate->date(), QDate::currentDate());
    EXPECT_EQ(fresh->enddate->date(), QDate::currentDate());
    EXPECT_EQ(fresh->cmb_cost->currentText(), u("등록단가"));
    EXPECT_EQ(fresh->cmb_tax->currentText(), u("변환 없음"));
    EXPECT_EQ(QApplication::focusWidget(), fresh->cmb_cost);
    EXPECT_FALSE(fresh->cmb_cost->isEditable());
    // Return moves the focus on from cost to tax to start date, so the options can be set from the
    // keyboard before a run.
    QTest::keyClick(fresh->cmb_cost, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), fresh->cmb_tax);
    QTest::keyClick(fresh->cmb_tax, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), fresh->startdate);
    EXPECT_EQ(fresh->cxGrid1TV1->recordCount(), 0);
    fresh.reset();

    auto w = open(ProfitView::Lines);
    w->btn_view->click();
    ASSERT_EQ(w->cxGrid1TV1->recordCount(), 2);
    EXPECT_EQ(cells(*w, 0, {"cxGrid1TV1date", "cxGrid1TV1cunick", "cxGrid1TV1code", "cxGrid1TV1customer", "cxGrid1TV1product"}),
              (QStringList{QStringLiteral("2024-05-02"), u("가나상사"), QStringLiteral("P10"), u("C1 가나상사"), u("P10 볼펜  ")}));
    EXPECT_EQ(cells(*w, 0, kFigures),
              (QStringList{"3", "1,500", "4,950", "1,200", "3,600", "1,350", "27.27%"}));
    EXPECT_EQ(cells(*w, 1, kFigures),
              (QStringList{"-1", "1,300", "-1,430", "1,200", "-1,200", "-230", "16.08%"}));
    // 4,950 - 1,430 = 3,520 sales and 3,600 - 1,200 = 2,400 cost leave 1,120. The ratio is 1,120 ÷
    // 3,520 = 31.82 %, not the sum or the mean of the two lines' ratios.
    EXPECT_EQ(footer(*w), (QStringList{"2", "3,520", "2,400", "1,120", "31.82%"}));
    EXPECT_EQ(w->cxGrid1TV1->footerText(QStringLiteral("cxGrid1TV1pummyung")), QStringLiteral("Count=2"));

    w->cmb_tax->setCurrentIndex(1);
    EXPECT_EQ(w->cxGrid1TV1->recordCount(), 0) << "an option change empties the grid";
    w->btn_view->click();
    EXPECT_EQ(cells(*w, 0, {"cxGrid1TV1salesamount", "cxGrid1TV1profit", "cxGrid1TV1ratio"}),
              (QStringList{"4,500", "900", "20.00%"}));
    EXPECT_EQ(cells(*w, 1, {"cxGrid1TV1salesamount", "cxGrid1TV1profit", "cxGrid1TV1ratio"}),
              (QStringList{"-1,300", "-100", "7.69%"}));
    // Under 별도 the supply values count: 4,500 - 1,300 = 3,200 sales and 900 - 100 = 800 profit, so
    // 25 %.
    EXPECT_EQ(footer(*w).last(), QStringLiteral("25.00%"));

    // Stored before the next window is opened. Two decimals make the average visible as 1,187.69,
    // although the cost amount still comes from the rounded 1,188.
    setSetting("ki_sosu_dan", QStringLiteral("2"));
    auto moving = open(ProfitView::Lines);
    moving->cmb_cost->setCurrentIndex(1);
    moving->btn_view->click();
    ASSERT_EQ(moving->cxGrid1TV1->recordCount(), 2);
    EXPECT_EQ(cells(*moving, 0, kFigures), (QStringList{"3", "1,500.00", "4,950", "1,187.69", "3,564", "1,386", "28.00%"}))
        << "변환 없음 shows the stored unit price";
    EXPECT_EQ(cells(*moving, 1, {"cxGrid1TV1unitcost", "cxGrid1TV1costamount", "cxGrid1TV1profit", "cxGrid1TV1ratio"}),
              (QStringList{"1,187.69", "-1,188", "-242", "16.92%"}));
    // 3,564 - 1,188 = 2,376 cost leaves 1,144 of 3,520, which is 32.50 %.
    EXPECT_EQ(footer(*moving), (QStringList{"2", "3,520", "2,376", "1,144", "32.50%"}));

    // Red below 0 in the cells and the footer.
    const grid::GridModel &m = moving->cxGrid1TV1->model();
    const auto foreground = [&](int record, const char *field) {
        return m.styleOf(record, m.columnIndex(QString::fromLatin1(field))).foreground;
    };
    EXPECT_EQ(foreground(1, "cxGrid1TV1salesamount"), QColor(Qt::red));
    EXPECT_NE(foreground(0, "cxGrid1TV1salesamount"), QColor(Qt::red));
    EXPECT_TRUE(m.column(m.columnIndex(QStringLiteral("cxGrid1TV1profit"))).negativeSummaryRed);
}

// The customer columns show each line's customer as it is at the 조회, each column its own.
TEST_F(ProfitFixture, TheCustomerColumnsShowEachLinesCustomerAsItIsAtTheRun)
{
    // A null telephone is bound as an empty variant and stored as NULL, so the second customer
    // tests that a missing value shows as an empty cell and does not take over the first
    // customer's number.
    const auto set = [&](int cu, const char *name, const char *tel, const char *email) {
        db::execWrite(db(), QStringLiteral("update customer set cu_name = :n, cu_tel1 = :t, cu_email2 = :e where cu_no = :c"),
                      {{QStringLiteral("n"), u(name)}, {QStringLiteral("t"), tel ? QVariant(QString::fromLatin1(tel)) : QVariant()},
                       {QStringLiteral("e"), QString::fromLatin1(email)}, {QStringLiteral("c"), cu}});
    };
    set(c1, "가나 주식회사", "02-111", "a@x.kr");
    set(c2, "다라 상회", nullptr, "b@x.kr");
    auto w = open(ProfitView::Lines);
    w->btn_view->click();
    ASSERT_EQ(w->cxGrid1TV1->recordCount(), 2);
    const std::initializer_list<const char *> fields = {"cxGrid1TV1cunick", "cxGrid1TV1cuname", "cxGrid1TV1tel1",
                                                        "cxGrid1TV1email2"};
    EXPECT_EQ(cells(*w, 0, fields), (QStringList{u("가나상사"), u("가나 주식회사"), "02-111", "a@x.kr"}));
    EXPECT_EQ(cells(*w, 1, fields), (QStringList{u("다라상사"), u("다라 상회"), "", "b@x.kr"}));
    set(c1, "가나 주식회사", "02-222", "a@x.kr");
    // The telephone number was changed after the first run. The second run has to read the
    // customer again, not reuse what it learned before.
    w->btn_view->click();
    EXPECT_EQ(cells(*w, 0, {"cxGrid1TV1tel1"}), QStringList{"02-222"});
}

// On a 1600 x 900 screen every figure column, 이익액 and 이익률 included, is in view and wide
// enough for its widest figure, a sale of 13 digits too.
TEST_F(ProfitFixture, EveryFigureColumnIsInViewAt1600By900)
{
    // 1,000 pieces at 9,999,999,999 make 9,999,999,999,000, the 13 digits the columns must have
    // room for.
    goods("2024-05-20", c1, "A", p10, 1000, 9999999999, 9999999999000, 9999999999000);
    auto w = open(ProfitView::Lines);
    w->resize(1600, 900);
    w->btn_view->click();
    // Lets the resize and the new rows take effect in the layout before the column positions are
    // measured.
    QApplication::processEvents();
    ASSERT_EQ(w->cxGrid1TV1->recordCount(), 3);
    QStringList fields;
    for (const char *f : kFigures)
        fields << QString::fromLatin1(f);
    test::expectAmountColumnsInView(*w->cxGrid1TV1, fields);
    EXPECT_TRUE(w->grab().save(screenshotPath("report_salesprofit_1600x900.png")));
}

TEST_F(ProfitFixture, TheMovingAverageRefusesMoreThan31DaysAndQueriesNothing)
{
    auto w = open(ProfitView::Lines);
    w->cmb_cost->setCurrentIndex(1);
    // The grid holds three lines because the June sale of 06-01 comes in, which also shows that
    // the last day of the period is included.
    w->enddate->setDate(QDate(2024, 6, 1));
    {
        ReportAnswerer answers(*main->SaveDialog1);
        w->btn_view->click();
        EXPECT_TRUE(answers.boxes.isEmpty());
        EXPECT_EQ(w->cxGrid1TV1->recordCount(), 3) << "31 days run, 06-01 included";
    }
    w->enddate->setDate(QDate(2024, 6, 2));
    // Lives to the end of the test. The box count staying at 1 proves that neither the run with
    // the registered cost nor the one with reversed dates adds a message.
    ReportAnswerer answers(*main->SaveDialog1);
    w->btn_view->click();
    ASSERT_EQ(answers.boxes.size(), 1);
    EXPECT_EQ(answers.boxes.front(), reports::profitPeriodMessage());
    EXPECT_TRUE(answers.boxes.front().startsWith(u("조회 할 매출 원가를 [이동평균법]으로")));
    EXPECT_EQ(w->cxGrid1TV1->recordCount(), 0);
    w->cmb_cost->setCurrentIndex(0);
    w->btn_view->click();
    EXPECT_EQ(w->cxGrid1TV1->recordCount(), 3);
    EXPECT_EQ(answers.boxes.size(), 1);

    // Start after end: an empty grid and no message.
    w->startdate->setDate(QDate(2024, 6, 5));
    w->btn_view->click();
    EXPECT_EQ(w->cxGrid1TV1->recordCount(), 0);
    EXPECT_EQ(answers.boxes.size(), 1);
}

TEST_F(ProfitFixture, TheTwentyFiveSubtotalsGroupAndCollapse)
{
    goods("2024-05-03", c2, "A", p10, 1, 1500, 1500, 1650);
    auto w = open(ProfitView::Lines);
    w->btn_view->click();
    ASSERT_EQ(w->cxGrid1TV1->recordCount(), 3);
    const auto &keys = reports::profitGroupKeys();
    ASSERT_EQ(keys.size(), 5u);
    int actions = 0;
    for (const reports::ProfitGroupKey &first : keys) {
        // Builds the second levels for one first key: null for grouping by that key alone, then
        // the four other keys. Five keys with five choices each give the 25 actions.
        for (const reports::ProfitGroupKey *second : [&] {
                 std::vector<const reports::ProfitGroupKey *> v{nullptr};
                 for (const auto &k : keys)
                     if (&k != &first)
                         v.push_back(&k);
                 return v;
             }()) {
            QString name = QStringLiteral("ac_Group") + first.word + (second ? second->word : QString());
            // This one action name has a small d, unlike the names put together from the words, so
            // it is set apart.
            if (name == QLatin1String("ac_GroupCustomerDate"))
                name = QStringLiteral("ac_GroupCustomerdate");
            SCOPED_TRACE(name.toStdString());
            QAction *a = w->subtotalAction(name);
            ASSERT_NE(a, nullptr);
            ++actions;
            EXPECT_EQ(a->text(), second ? first.caption + QStringLiteral(" - ") + second->caption : first.caption);
            a->trigger();
            const QStringList expected = second ? QStringList{first.field, second->field} : QStringList{first.field};
            EXPECT_EQ(w->cxGrid1TV1->grouping(), expected);
            // One level: every group collapsed; two: the outer open, the inner collapsed.
            for (const grid::DisplayedRow &r : w->cxGrid1TV1->displayedRows()) {
                // With one level no group is open. With two, level 0 is open and level 1 closed,
                // so no line may be visible either way.
                if (r.kind == grid::RowKind::Group)
                    EXPECT_EQ(r.expanded, second && r.level == 0) << r.level;
                else
                    ADD_FAILURE() << "a line shows under a collapsed group";
            }
        }
    }
    EXPECT_EQ(actions, 25);
    w->ac_Groupempty->trigger();
    EXPECT_TRUE(w->cxGrid1TV1->grouping().isEmpty());

    // The pop-up submenus, the employee one under its own name.
    QStringList menus;
    for (QAction *a : w->Popup_grid1->actions())
        if (a->menu())
            menus << a->text();
    EXPECT_EQ(menus, (QStringList{u("소계 거래일자"), u("소계 거래처"), u("소계 담당사원"), u("소계 품목분류"), u("소계 품목")}));

    // 거래처 - 품목: customers open with their sums and ratio, products collapsed.
    w->subtotalAction(QStringLiteral("ac_GroupCustomerProduct"))->trigger();
    const std::vector<QStringList> g = groups(*w);
    // Two customers, each followed by its one product: indexes 0 and 2 are the customers, 1 and 3
    // their products.
    ASSERT_EQ(g.size(), 4u);
    EXPECT_EQ(g[0], (QStringList{u("C1 가나상사"), "3", "4,950", "3,600", "1,350", "27.27%"}));
    // C2 bought one piece for 1,650 and returned one for 1,430. Quantity and cost cancel out, 220
    // of sales remain as profit, and 220 ÷ 220 is 100 %.
    EXPECT_EQ(g[2], (QStringList{u("C2 다라상사"), "0", "220", "0", "220", "100.00%"}))
        << "a sale and a return of one product in one group: the ratio of the group's sums";
    QApplication::processEvents();
    EXPECT_TRUE(w->grab().save(screenshotPath("report_salesprofit_customer_product.png")));
}

TEST_F(ProfitFixture, TheFixedGroupingsShowTheSameFooter)
{
    goods("2024-05-03", c1, "A", p10, 1, 1500, 1500, 1650);
    struct Case {
        ProfitView view;
        const char *groupField, *countField;
        std::vector<QString> groups;
    };
    const Case cases[] = {
        {ProfitView::Customer, "cxGrid1TV1customer", "cxGrid1TV1pummyung", {u("C1 가나상사"), u("C2 다라상사")}},
        {ProfitView::Product, "cxGrid1TV1product", "cxGrid1TV1cunick", {u("P10 볼펜  ")}},
        {ProfitView::Employee, "cxGrid1TV1person", "cxGrid1TV1pummyung", {u("01 김일")}},
    };
    // The plain list under the moving average supplies the expected footer. Grouping changes only
    // how the lines are arranged, so each fixed view must reach the same sums.
    auto model = open(ProfitView::Lines);
    model->cmb_cost->setCurrentIndex(1);
    model->btn_view->click();
    const QStringList modelFooter = footer(*model);
    for (const Case &c : cases) {
        SCOPED_TRACE(reports::profitWindowClass(c.view).toStdString());
        auto w = open(c.view);
        EXPECT_EQ(w->objectName(), reports::profitWindowClass(c.view));
        EXPECT_EQ(w->cxGrid1TV1->grouping(), QStringList{QString::fromLatin1(c.groupField)});
        EXPECT_FALSE(w->cxGrid1TV1->isGroupByBoxVisible());
        // The fixed views have no subtotal choices, so this pointer stays null in them and must be
        // tested before it is used.
        EXPECT_EQ(w->ac_Groupempty, nullptr) << "no subtotal choices";
        w->cmb_cost->setCurrentIndex(1);
        w->btn_view->click();
        EXPECT_EQ(footer(*w), modelFooter);
        EXPECT_EQ(w->cxGrid1TV1->footerText(QString::fromLatin1(c.countField)), QStringLiteral("Count=3"));
        const std::vector<QStringList> g = groups(*w);
        ASSERT_EQ(g.size(), c.groups.size());
        for (size_t i = 0; i < g.size(); ++i)
            EXPECT_EQ(g[i].front(), c.groups[i]);
        for (const grid::DisplayedRow &r : w->cxGrid1TV1->displayedRows())
            EXPECT_EQ(r.kind, grid::RowKind::Group) << "the groups come up collapsed";
        if (c.view == ProfitView::Customer) {
            // 4 pieces at the rounded cost of 1,188 are 4,752; 6,600 - 4,752 = 1,848, or 28 %.
            EXPECT_EQ(g[0], (QStringList{u("C1 가나상사"), "4", "6,600", "4,752", "1,848", "28.00%"}));
            EXPECT_EQ(g[1], (QStringList{u("C2 다라상사"), "-1", "-1,430", "-1,188", "-242", "16.92%"}));
        }
        w->btn_expend->click();
        // After opening, the rows are the groups plus the three lines: 2 + 3 for customers, 1 + 3
        // for the product and the employee view.
        EXPECT_EQ(int(w->cxGrid1TV1->displayedRows().size()), int(c.groups.size()) + 3);
    }
}

TEST_F(ProfitFixture, ACustomerOfReturnsAloneIsRedInTheFooterButNotInItsGroupRow)
{
    auto w = open(ProfitView::Customer);
    w->startdate->setDate(QDate(2024, 5, 10)); // C2's return alone
    w->enddate->setDate(QDate(2024, 5, 10));
    w->btn_view->click();
    const std::vector<QStringList> g = groups(*w);
    ASSERT_EQ(g.size(), 1u);
    EXPECT_EQ(g[0].value(2), QStringLiteral("-1,430"));
    EXPECT_EQ(w->cxGrid1TV1->footerText(QStringLiteral("cxGrid1TV1salesamount")), QStringLiteral("-1,430"));
    QApplication::processEvents();

    // Red ink in the footer, none in the group row's sums.
    const auto reds = [](const QImage &image, const QRect &area) {
        int n = 0;
        for (int y = std::max(0, area.top()); y <= std::min(image.height() - 1, area.bottom()); ++y)
            for (int x = std::max(0, area.left()); x <= std::min(image.width() - 1, area.right()); ++x) {
                const QColor p = image.pixelColor(x, y);
                n += p.red() > 180 && p.green() < 90 && p.blue() < 90;
            }
        return n;
    };
    QTreeView *view = w->cxGrid1TV1->view();
    const QImage shot = w->cxGrid1TV1->grab().toImage();
    const QPoint origin = view->viewport()->mapTo(w->cxGrid1TV1, QPoint(0, 0));
    // The rectangle is relative to the tree's viewport, while the picture shows the whole grid, so
    // it is moved by the viewport's origin and widened to the full row.
    QRect groupRow = view->visualRect(view->model()->index(0, 0));
    groupRow = QRect(origin.x(), origin.y() + groupRow.top(), view->viewport()->width(), groupRow.height());
    // Everything below the viewport, which is where the footer is drawn.
    const QRect footerArea(0, origin.y() + view->viewport()->height(), shot.width(),
                           shot.height() - origin.y() - view->viewport()->height());
    EXPECT_TRUE(shot.save(screenshotPath("report_profit_customer_returns.png")));
    EXPECT_EQ(reds(shot, groupRow), 0) << "the group row keeps its usual colour";
    EXPECT_GT(reds(shot, footerArea), 10) << "the footer's negative sums are red";
}

namespace {

// A run whose database fails after its first line.
class FailingProfit : public TSalesProfit_f {
public:
    using TSalesProfit_f::TSalesProfit_f;
    // Starts out failing, so the first run breaks; the test clears it to show that the same window
    // can run again.
    bool fail = true;
    // Mutable because computeFigures is const, and atomic because it is called away from the
    // screen's thread while the test reads the flags there.
    mutable std::atomic<bool> gaugeGiven{false};
    mutable std::atomic<bool> onScreenThread{true};

protected:
    void computeFigures(db::Database &db, const reports::ProfitOptions &options, const db::RowSet &lines,
                        const QDate &start, const QDate &end, std::vector<reports::ProfitFigures> &out,
                        const std::function<void()> &step) const override
    {
        const db::ReadProgress *progress = db::ReadProgress::current();
        // The progress in force must count one step per sale line; without it the gauge would have
        // no total to move against.
        gaugeGiven = progress && progress->total() == lines.rowCount();
        onScreenThread = QThread::currentThread() == qApp->thread();
        if (!fail)
            return TSalesProfit_f::computeFigures(db, options, lines, start, end, out, step);
        // One finished figure set is handed over before the error. The window has to drop such a
        // partial result and not show it beside rows it does not belong to.
        out.push_back(reports::profitFigures(options.tax, {3, 1500, 4500, 4950}, 1200));
        step();
        throw db::DbError(QStringLiteral("connection lost"));
    }
};

} // namespace

TEST_F(ProfitFixture, AFailingRunOffTheScreenThreadSaysWhyAndKeepsTheRowsShown)
{
    FailingProfit w(ProfitView::Lines, dm, *folder, QDate(2024, 5, 31));
    w.show();
    QApplication::processEvents();
    w.startdate->setDate(QDate(2024, 5, 1));
    w.enddate->setDate(QDate(2024, 5, 31));
    {
        ReportAnswerer answers(*main->SaveDialog1);
        // Nothing was shown before this run, so keeping the earlier rows means an empty grid. The
        // box must carry the text of the database error.
        w.btn_view->click();
        ASSERT_EQ(answers.boxes.size(), 1);
        EXPECT_TRUE(answers.boxes.front().contains(QStringLiteral("connection lost"))) << answers.boxes.front().toStdString();
    }
    EXPECT_TRUE(w.gaugeGiven) << "the walk gives the window's gauge its lines";
    EXPECT_FALSE(w.onScreenThread);
    for (QWidget *top : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<app::Tgauge_f *>(top) && top->isVisible());
    EXPECT_EQ(w.cxGrid1TV1->recordCount(), 0) << "the rows shown before the run stay";
    w.fail = false;
    w.btn_view->click();
    // The run that follows is complete: both lines and the usual 31.82 %, with nothing left over
    // from the figure set handed out before the failure.
    EXPECT_EQ(w.cxGrid1TV1->recordCount(), 2);
    EXPECT_EQ(footer(w).last(), QStringLiteral("31.82%"));
}

TEST_F(ProfitFixture, AReadThatFailsKeepsTheFiguresOfTheRowsShown)
{
    const ProfitView views[] = {ProfitView::Lines, ProfitView::Customer, ProfitView::Product, ProfitView::Employee};
    std::vector<std::unique_ptr<TSalesProfit_f>> windows;
    std::vector<QStringList> shown;
    // A flat list: the five footer texts, then seven cells for each record. In the plain view,
    // mid(0, 5) is therefore the footer and mid(5, 7) the first line.
    const auto figuresOf = [](const TSalesProfit_f &w) {
        QStringList out = footer(w);
        for (int r = 0; r < w.cxGrid1TV1->recordCount(); ++r)
            out += cells(w, r, kFigures);
        return out;
    };
    // All four windows are filled before the table is changed, as no view can read its lines
    // afterwards.
    for (ProfitView v : views) {
        windows.push_back(open(v));
        windows.back()->btn_view->click();
        ASSERT_EQ(windows.back()->cxGrid1TV1->recordCount(), 2);
        shown.push_back(figuresOf(*windows.back()));
    }
    EXPECT_EQ(shown[0].mid(0, 5), (QStringList{"2", "3,520", "2,400", "1,120", "31.82%"}));
    EXPECT_EQ(shown[0].mid(5, 7), (QStringList{"3", "1,500", "4,950", "1,200", "3,600", "1,350", "27.27%"}));

    // The sale lines cannot be read any more: the column of the group name is gone.
    db::execWrite(db(), QStringLiteral("drop index IX_PR_BUNRYU_PB_NAME"));
    // The index on the column is dropped first, because Firebird refuses to drop a column that an
    // index still uses.
    db::execWrite(db(), QStringLiteral("alter table pr_bunryu drop pb_name"));
    // Statements prepared before the change still describe the old table, so they are dropped and
    // the next read is prepared against the new one.
    db().forgetPreparedStatements();
    for (size_t i = 0; i < windows.size(); ++i) {
        TSalesProfit_f &w = *windows[i];
        SCOPED_TRACE(w.objectName().toStdString());
        {
            ReportAnswerer answers(*main->SaveDialog1);
            w.btn_view->click();
            ASSERT_EQ(answers.boxes.size(), 1);
            EXPECT_TRUE(answers.boxes.front().startsWith(u("조회하지 못했습니다."))) << answers.boxes.front().toStdString();
        }
        // The rows and the figures worked out for them have to survive together. If the failing
        // run cleared only the figures, the lines would stand without them beside a footer that
        // still shows their sums.
        ASSERT_EQ(w.cxGrid1TV1->recordCount(), 2);
        EXPECT_EQ(figuresOf(w), shown[i]) << "the rows keep their figures beside the footer of their sums";
    }

    // What the screen export writes of the rows kept.
    const QString path = desktopFile(QStringLiteral("profit.xlsx"));
    {
        ReportAnswerer answers(*main->SaveDialog1, path);
        windows[0]->ac_excelscreen->trigger();
    }
    // The sheet holds plain numbers, so the figures are looked for without thousands separators:
    // 4950 where the grid shows 4,950.
    QStringList written;
    for (const auto &[ref, cell] : readSheet(path))
        written << cell.value;
    for (const char *figure : {"4950", "3600", "1350", "-1430"})
        EXPECT_TRUE(written.contains(QLatin1String(figure))) << figure;
}

TEST_F(ProfitFixture, ThePrintNamesBothOptionsAndThePeriod)
{
    auto w = open(ProfitView::Lines);
    w->cmb_cost->setCurrentIndex(1);
    w->cmb_tax->setCurrentIndex(1);
    w->btn_view->click();
    // The title has two parts divided by a carriage return: the options first, then the period.
    // The tax part names the choice at index 1, 별도.
    EXPECT_EQ(w->description().reportTitle(QStringLiteral("2024-05-01"), QStringLiteral("2024-05-31")).split(QLatin1Char('\r')),
              (QStringList{u("원가 : 이동평균, 세액 : 세액 별도로 변환"), u("기간 : 2024-05-01 ~ 2024-05-31")}));
    {
        ReportAnswerer answers(*main->SaveDialog1);
        // Called while the preview is open, which is the only time its document can be drawn.
        answers.onPreview = [&](report::PreviewWindow &preview) {
            EXPECT_TRUE(report::renderPage(preview.document(), 0, 110).save(screenshotPath("report_salesprofit_print.png")));
        };
        w->btn_prt->click();
        EXPECT_EQ(answers.previews, 1);
    }
    // Taken away while the window is open and filled. The next print must be refused with the
    // message and without a preview.
    setRight("da_rptprofit_p", "N");
    ReportAnswerer answers(*main->SaveDialog1);
    w->btn_prt->click();
    EXPECT_EQ(answers.previews, 0);
    ASSERT_EQ(answers.boxes.size(), 1);
    EXPECT_EQ(answers.boxes.front(), u("사용 권한이 제한 되어있습니다. 선택한 기능을 사용할 수 없습니다."));
}
