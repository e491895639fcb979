/*
 * Turns the sale lines of a period into cost, sales, profit and ratio figures. The lines are read
 * in date order with their product's columns, and workOutProfit then goes through them once,
 * taking each unit cost from the registered price or from a table worked out beforehand for the
 * moving average, and hands it to profitFigures. That table is filled product by product, which is
 * why the date order of the statement must be kept. Customers are read apart and found through an
 * index by key.
 */
#include "reports/profit/salesprofit.h"

#include "platform/text/datetext.h"
#include "reports/summaries/inventory.h"

#include <cmath>
#include <unordered_map>

namespace kovantu::reports {

QStringList costBasisItems()
{
    return {QStringLiteral("등록단가"), QStringLiteral("이동평균")};
}

bool profitPeriodAllowed(CostBasis basis, const QDate &start, const QDate &end)
{
    // The limit counts days between the two dates, so 1 March to 1 April gives 31 and passes,
    // while 1 March to 2 April gives 32 and is refused.
    return basis != CostBasis::MovingAverage || start.daysTo(end) <= 31;
}

QString profitPeriodMessage()
{
    return QStringLiteral("조회 할 매출 원가를 [이동평균법]으로 설정했을 경우 최대 조회 가능한 기간은 1개월 이내입니다.\n"
                          "조회 할 매출 원가를 변경하거나 조회 기간을 1개월 이내로 설정하세요.");
}

double profitRatio(double profit, double sales)
{
    // Zero profit is tested before zero sales, so a line with neither gives 0 and not −100. A
    // profit of 30 on sales of 120 gives 25.
    if (profit == 0)
        return 0;
    if (sales == 0)
        return -100;
    return profit / sales * 100;
}

ProfitFigures profitFigures(TaxChoice tax, const SaleFigures &line, double unitCost)
{
    ProfitFigures f;
    f.quantity = line.su;
    f.unitCost = unitCost;
    // The rounding comes before the multiplication: a unit cost of 1234.5 and a quantity of 3 give
    // 1235 × 3 = 3705, not 3703.5. The shown unit cost stays unrounded, so multiplying it by hand
    // may differ from this amount.
    f.costAmount = std::trunc(unitCost + 0.5) * line.su;
    switch (tax) {
    case TaxChoice::None:
        f.unitPrice = line.dan;
        f.sales = line.sum;
        break;
    case TaxChoice::Exclusive:
        f.sales = line.gum;
        break;
    case TaxChoice::Inclusive:
        f.sales = line.sum;
        break;
    }
    // Under a conversion the stored price no longer fits the chosen sales amount, so it is derived
    // again: 10000 over 4 gives 2500. A quantity of 0 leaves it empty instead of dividing by zero.
    if (tax != TaxChoice::None && line.su != 0)
        f.unitPrice = f.sales / line.su;
    f.profit = f.sales - f.costAmount;
    // The divisor itself is tested: under 별도 a line may carry a total but no supply value.
    f.ratio = profitRatio(f.profit, f.sales);
    return f;
}

CostOptions profitCostOptions(const ProfitOptions &options)
{
    CostOptions o;
    o.tax = options.tax;
    o.limitSpan = 3650;
    o.quantityDecimals = options.quantityDecimals;
    o.signedOpening = true;
    return o;
}

// The left joins keep lines whose product or group is not registered; their pr_no or pb_no comes
// back as 0, which the cost code tests. The leading sort by ch_date is relied on by
// movingAverageCosts.
QString salesProfitLinesSql()
{
    // Without the customers' columns: sorted with them the engine sorts every line at their full
    // width, and takes a customer again for each of its lines.
    return QStringLiteral(
        "select m.ch_no, m.ch_dno, m.ch_date, m.ch_gbcode_first, coalesce(m.ch_salesu, 0) ch_salesu,"
        " coalesce(m.ch_saledan, 0) ch_saledan, coalesce(m.ch_salegum, 0) ch_salegum, coalesce(m.ch_salesum, 0) ch_salesum,"
        " coalesce(m.ch_cu_no, 0) ch_cu_no, m.ch_cucode, m.ch_cunick, coalesce(m.ch_da_no, 0) ch_da_no, m.ch_dacode,"
        " m.ch_daname, coalesce(m.ch_pr_no, 0) ch_pr_no, m.ch_pr_code, m.ch_pr_pummyung, m.ch_pr_gukuk, m.ch_pr_danwi,"
        " coalesce(p.pr_no, 0) pr_no, coalesce(p.pr_inprice, 0) pr_inprice, p.pr_tex,"
        " coalesce(p.pr_su, 0) pr_su, coalesce(p.pr_baseprice, 0) pr_baseprice,"
        " coalesce(b.pb_no, 0) pb_no, b.pb_code, b.pb_name"
        " from maechul m left join product p on p.pr_no = m.ch_pr_no"
        " left join pr_bunryu b on b.pb_no = p.pr_pb_no"
        " where m.ch_date between :startdate and :enddate and m.ch_gbcode_first in (:gbcodefirstA, :gbcodefirstD)"
        " order by m.ch_date, m.ch_dno, m.ch_no");
}

ProfitCustomers readProfitCustomers(db::Database &db, const QStringList &columns)
{
    // The column names go into the statement as plain text, so pass column names only. Column 0 is
    // cu_no and the requested ones start at 1.
    ProfitCustomers out;
    out.rows = db::readRows(db, QStringLiteral("select cu_no, %1 from customer").arg(columns.join(QStringLiteral(", "))));
    out.rowOf.reserve(size_t(out.rows.rowCount()));
    for (int r = 0; r < out.rows.rowCount(); ++r)
        out.rowOf.emplace(out.rows.integer(r, 0), r);
    return out;
}

db::RowSet readSalesProfitLines(db::Database &db, const QDate &start, const QDate &end)
{
    return db::readRows(db, salesProfitLinesSql(),
                        {{QStringLiteral("startdate"), text::dateText(start)},
                         {QStringLiteral("enddate"), text::dateText(end)},
                         {QStringLiteral("gbcodefirstA"), QStringLiteral("A")},
                         {QStringLiteral("gbcodefirstD"), QStringLiteral("D")}});
}

namespace {

// The column positions are looked up once here so that the loops over lines read by index. su is
// the quantity sold on the line, su0 the product's opening stock.
struct Columns {
    int su, dan, gum, sum, date, prno, inprice, tex, su0, base;
    explicit Columns(const db::RowSet &r)
        : su(r.columnIndex(QLatin1String("ch_salesu"))), dan(r.columnIndex(QLatin1String("ch_saledan"))),
          gum(r.columnIndex(QLatin1String("ch_salegum"))), sum(r.columnIndex(QLatin1String("ch_salesum"))),
          date(r.columnIndex(QLatin1String("ch_date"))), prno(r.columnIndex(QLatin1String("pr_no"))),
          inprice(r.columnIndex(QLatin1String("pr_inprice"))), tex(r.columnIndex(QLatin1String("pr_tex"))),
          su0(r.columnIndex(QLatin1String("pr_su"))), base(r.columnIndex(QLatin1String("pr_baseprice")))
    {
    }
};

// The moving-average cost of every line: per product its distinct line dates in order, one walk
// over its movements stopping at each.
std::vector<double> movingAverageCosts(db::Database &db, const ProfitOptions &options, const db::RowSet &lines,
                                       const Columns &c, const QDate &start, const QDate &end)
{
    std::vector<double> costs(size_t(lines.rowCount()), 0.0);
    std::unordered_map<qint64, std::vector<int>> byProduct; // lines of a product, in date order
    // Lines without a registered product are left out and keep the 0 their cost was filled with.
    for (int r = 0; r < lines.rowCount(); ++r)
        if (const qint64 p = lines.integer(r, c.prno); p != 0)
            byProduct[p].push_back(r);
    if (byProduct.empty())
        return costs;

    const CostOptions walk = profitCostOptions(options);
    CostWalks walks;
    walks.refresh(db, walk);
    db::ReadSnapshot snapshot(db);
    walks.read(db, walk, limitDate(start, end, walk.limitSpan), start, end);
    for (const auto &[product, rows] : byProduct) {
        OpeningSums o;
        // The opening stock, price and tax type are product columns, the same on each of its
        // lines, so the first line serves for all.
        const int first = rows.front();
        o.su = lines.real(first, c.su0);
        o.baseprice = lines.real(first, c.base);
        o.tex = lines.string(first, c.tex);
        MovingAverageCost from = walks.start(product, o);
        std::vector<QString> cutoffs;
        // Because the rows are in date order, comparing with the last cutoff is enough to drop
        // repeated dates.
        for (int r : rows) {
            const QStringView d = lines.text(r, c.date);
            if (cutoffs.empty() || cutoffs.back() != d)
                cutoffs.push_back(d.toString());
        }
        const std::vector<StockCost> at = walks.movements().costsAt(from, product, cutoffs);
        size_t cut = 0;
        // Rows and cutoffs advance together: line dates 05, 05, 07 give cutoffs 05, 07, and the
        // rows take costs 0, 0 and 1. The inner loop ends because each row's date is among the
        // cutoffs, in the same order.
        for (int r : rows) {
            while (cutoffs[cut] != lines.text(r, c.date))
                ++cut;
            costs[size_t(r)] = at[cut].cost;
        }
    }
    return costs;
}

} // namespace

void workOutProfit(db::Database &db, const ProfitOptions &options, const db::RowSet &lines, const QDate &start,
                   const QDate &end, std::vector<ProfitFigures> &out, const std::function<void()> &step)
{
    const Columns c(lines);
    std::vector<double> costs;
    // All moving-average costs are ready before the first figure is appended, so a failed read
    // here leaves out as it was.
    if (options.basis == CostBasis::MovingAverage)
        costs = movingAverageCosts(db, options, lines, c, start, end);
    out.reserve(out.size() + size_t(lines.rowCount()));
    for (int r = 0; r < lines.rowCount(); ++r) {
        double cost = 0;
        if (options.basis == CostBasis::MovingAverage)
            cost = costs[size_t(r)];
        else if (lines.integer(r, c.prno) != 0)
            cost = ConvertPriceByTaxType(lines.real(r, c.inprice), lines.text(r, c.tex), options.tax);
        const SaleFigures line{lines.real(r, c.su), lines.real(r, c.dan), lines.real(r, c.gum), lines.real(r, c.sum)};
        out.push_back(profitFigures(options.tax, line, cost));
        if (step)
            step();
    }
}

} // namespace kovantu::reports
