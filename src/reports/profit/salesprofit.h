#pragma once

// The sales profit of every sale and sale-return line of a period: its cost under the registered
// purchase price or the moving-average cost at the line's date, its sales under the chosen VAT
// form, the profit and the profit ratio. Widget-free: the four profit windows and the benchmark
// call it.

#include "platform/db/database.h"
#include "platform/db/rowreader.h"
#include "reports/summaries/movingaverage.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

namespace kovantu::reports {

// The items of cmb_cost, by index: "등록단가", "이동평균".
enum class CostBasis { Registered = 0, MovingAverage = 1 };
QStringList costBasisItems();

// The moving average walks every product from ten years back to each line, so its period is
// held to 31 days (end − start); the registered price has no limit.
bool profitPeriodAllowed(CostBasis basis, const QDate &start, const QDate &end);
QString profitPeriodMessage();

// One line's stored figures.
struct SaleFigures {
    double su = 0, dan = 0, gum = 0, sum = 0;
};

// One line as its row shows it.
struct ProfitFigures {
    double quantity = 0;
    std::optional<double> unitPrice; // empty: a quantity of 0 has no price under a conversion
    double sales = 0;
    double unitCost = 0;   // unrounded
    double costAmount = 0; // the cost rounded half up to a whole number, times the quantity
    double profit = 0;
    double ratio = 0;      // percent
};

// A profit ratio in percent from a profit and the sales it divides by: 0 for no profit, −100 for
// a profit over no sales, else profit ÷ sales × 100. Lines, groups and the footer take it alike.
double profitRatio(double profit, double sales);

ProfitFigures profitFigures(TaxChoice tax, const SaleFigures &line, double unitCost);

struct ProfitOptions {
    CostBasis basis = CostBasis::Registered;
    TaxChoice tax = TaxChoice::None;
    int quantityDecimals = 0; // ki_sosu_su, the moving average's zero test
};

// The walk's options of these reports: ten years back, the opening cost with its sign.
CostOptions profitCostOptions(const ProfitOptions &options);

// The sale lines (A and D) of :startdate … :enddate with their product (its opening stock and
// price too) and group, ordered by date and deal. Their customers' columns are read apart.
QString salesProfitLinesSql();
// The customers' columns `columns` by key, read once for all the lines that name them.
struct ProfitCustomers {
    db::RowSet rows; // cu_no, then `columns`
    std::unordered_map<qint64, int> rowOf;
};
// Every customer. Throws db::DbError.
ProfitCustomers readProfitCustomers(db::Database &db, const QStringList &columns);
// The lines of a period. Throws db::DbError.
db::RowSet readSalesProfitLines(db::Database &db, const QDate &start, const QDate &end);

// The figures of every line, in the lines' order, appended to `out`; `step` after each line.
// Under the moving average each product with lines is walked once over its movements (one read
// for all of them), its cost taken at each of its line dates; a line without a registered
// product costs 0 under both bases. Throws db::DbError; `out` then holds the lines done.
void workOutProfit(db::Database &db, const ProfitOptions &options, const db::RowSet &lines, const QDate &start,
                   const QDate &end, std::vector<ProfitFigures> &out, const std::function<void()> &step = {});

} // namespace kovantu::reports
