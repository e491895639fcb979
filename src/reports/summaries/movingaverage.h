#pragma once

// The moving-average unit cost of a product: an opening basis of the stock and the purchases
// before a limit date, then every goods line and adjustment from it walked in date order, each
// purchase averaging its amount into the stock. Widget-free: the stock and profit reports give
// it their variant (limit span, cut-off dates, opening sign, zero test) as options.

#include "platform/db/database.h"
#include "platform/db/rowreader.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <unordered_map>
#include <vector>

namespace kovantu::reports {

// The items of cmb_tax, by index: "변환 없음", "세액 별도로 변환", "세액 포함으로 변환".
enum class TaxChoice { None = 0, Exclusive = 1, Inclusive = 2 };
QStringList taxChoiceItems();

// A registered price under the choice: an "I" (VAT included) product's price made VAT-exclusive,
// an "O" (VAT extra) product's made VAT-inclusive, rounded half up to a whole number; any other
// case unchanged.
double ConvertPriceByTaxType(double price, QStringView prTex, TaxChoice choice);

struct CostOptions {
    TaxChoice tax = TaxChoice::None;
    int limitSpan = 3650;      // days walked before the period start
    int quantityDecimals = 0;  // the zero test's rounding (ki_sosu_su); -1: unrounded
    bool signedOpening = false; // the opening cost with its sign instead of its absolute value
};

// The first day walked: start − span days, or start itself when the period is as long.
QDate limitDate(const QDate &start, const QDate &end, int span);

// A product's row and its sums dated before the limit date.
struct OpeningSums {
    double su = 0;        // pr_su
    double baseprice = 0; // pr_baseprice
    QString tex;          // pr_tex
    double misu = 0, migum = 0, misum = 0; // B lines: quantity, supply value, total
    double mcsu = 0, bcsu = 0, bisu = 0;   // A, C, D quantities
    double jjsu = 0;                        // adjustments
};

// One goods line ("A" to "D") or adjustment ("Z") from the limit date on.
struct Movement {
    QString date; // "yyyy-mm-dd"
    QChar kind;
    double su = 0, dan = 0, gum = 0, sum = 0;
};

struct StockCost {
    double quantity = 0;
    double cost = 0;
    double value() const { return quantity * cost; }
};

class MovingAverageCost {
public:
    MovingAverageCost(const CostOptions &options, const OpeningSums &opening);
    // Carried on from a state walked before.
    MovingAverageCost(const CostOptions &options, const StockCost &state);
    void apply(const Movement &m);
    StockCost state() const { return {qty_, cost_}; }

private:
    bool atOrBelowZero(double q) const;
    CostOptions o_;
    double qty_ = 0, cost_ = 0;
};

// The walk over movements in walk order, stopped at each cut-off date (ascending): the state
// after every movement dated on or before it.
std::vector<StockCost> costsAt(const CostOptions &options, const OpeningSums &opening,
                               const std::vector<Movement> &movements, const std::vector<QString> &cutoffs);
// The same over the rows [begin, end) of one product in a movementsSql read.
std::vector<StockCost> costsAt(const CostOptions &options, const OpeningSums &opening, const db::RowSet &movements,
                               int begin, int end, const std::vector<QString> &cutoffs);

// ---- in the database ----

// The movements of the products `productCondition` picks (a condition on product p), from
// :limitdate to :cutoff, in one statement: pr_no, date, kind, b_order, su, dan, gum, sum; ordered
// by `orderColumn` of p (the products' own order) and pr_no, then date, then B, D, A, C, Z, then
// the row key.
QString movementsSql(const QString &productCondition, const QString &orderColumn);
// One movement of such a read.
Movement movementOf(const db::RowSet &rows, int row);

// The goods lines ("A" to "D") and adjustments of many products dated up to a cut-off day, read
// at once in the engine's own order and put in walk order here: the engine sorting a million
// lines costs several times reading them. Rows dated before the limit count only in the opening
// sums. A run reads it once and walks each of its products from it.
class ProductMovements {
public:
    // `products` is a select of the product keys whose lines are read, each through the product
    // index (for a few products of many), with its own parameters; empty: every line is read in
    // one pass. Throws db::DbError.
    void read(db::Database &db, const QDate &limit, const QDate &cutoff, const QString &products = {},
              const db::Params &params = {});
    // Only the rows from `from` to `cutoff`, along the date index, none before (those before
    // `limit` in the opening sums): a walk carried on from a kept state or kept sums.
    void readFrom(db::Database &db, const QDate &from, const QDate &limit, const QDate &cutoff);
    // Adds the product's sums before the limit to `o` (misu … jjsu).
    void addOpening(qint64 product, OpeningSums &o) const;
    // The product's walk from the limit: the state after its last movement, or the state after
    // every movement dated on or before each cut-off ("yyyy-mm-dd", ascending).
    StockCost walk(const CostOptions &options, const OpeningSums &opening, qint64 product) const;
    std::vector<StockCost> costsAt(const CostOptions &options, const OpeningSums &opening, qint64 product,
                                   const std::vector<QString> &cutoffs) const;
    StockCost walk(MovingAverageCost &from, qint64 product) const;
    std::vector<StockCost> costsAt(MovingAverageCost &from, qint64 product, const std::vector<QString> &cutoffs) const;
    // The product's rows in walk order: f(day number, movement).
    template <typename F>
    void eachRow(qint64 product, F &&f) const
    {
        if (const auto it = ranges_.find(product); it != ranges_.end())
            for (std::size_t i = it->second.first; i < it->second.second; ++i)
                f(rows_[i].day, Movement{QString(), rows_[i].kind, rows_[i].su, rows_[i].dan, rows_[i].gum, rows_[i].sum});
    }
    // The rows walked, of every product.
    std::size_t size() const { return rows_.size(); }

    // A "yyyy-mm-dd" text as a number in the same order (yyyymmdd).
    static int dayNumber(QStringView date);

private:
    struct Row {
        qint64 product, key;
        int day;
        int order; // B, D, A, C, Z
        QChar kind;
        double su, dan, gum, sum;
    };
    struct Sums {
        double misu = 0, migum = 0, misum = 0, mcsu = 0, bcsu = 0, bisu = 0, jjsu = 0;
    };
    void take(const db::RowSet &batch, bool edits);
    void readSql(db::Database &db, const QString &lines, const db::Params &lineParams, const QString &edits,
                 const db::Params &editParams);
    void index();
    std::vector<Row> rows_;
    std::unordered_map<qint64, std::pair<std::size_t, std::size_t>> ranges_;
    std::unordered_map<qint64, Sums> opening_;
    int limitDay_ = 0;
};

// ---- the month-end states the database keeps ----

// Every product's walk from its first movement, kept at the end of each month it moved in, for
// each VAT choice and opening sign, under the quantity decimals it was walked with. Writes mark
// the products they change; a read first walks the marked products again.
class KeptCosts {
public:
    // Walks the marked products again (every product when the kept rows were walked under other
    // decimals) and takes their marks away, in one transaction. Throws db::DbError.
    static void refresh(db::Database &db, int decimals);

    // Reads every product's state at the end of `month` ("yyyy-mm"), after refresh(). False when
    // the kept walk cannot stand for one from `limit`: a movement is dated before the limit, so
    // the limit's opening sums differ from a walk from the first movement. Then it reads each
    // product's sums up to the end of the month before the limit's (addOpening), and the caller
    // walks from the limit.
    bool read(db::Database &db, const CostOptions &options, const QDate &limit, const QString &month);
    void addOpening(qint64 product, OpeningSums &o) const;
    // The from clause of those reads: each product p and its kept row k of its last month up
    // to :month.
    static QString keptMonthEndFrom();
    // The product's state at that month's end: the kept one, or its opening when it had not
    // moved by then.
    StockCost at(qint64 product, const OpeningSums &opening, const CostOptions &options) const;

private:
    std::unordered_map<qint64, StockCost> states_;
    std::unordered_map<qint64, OpeningSums> sums_;
};

// The walks of one run up to a cut-off: each product's kept state at the end of the month
// before `from`'s month carried on over the rows after it; where the kept states cannot stand
// for the walk from the limit, the kept sums before the limit's month and the rows from it; where
// they could not be brought up to date, every row. refresh() before the run's read snapshot, read() inside it.
class CostWalks {
public:
    void refresh(db::Database &db, const CostOptions &options);
    void read(db::Database &db, const CostOptions &options, const QDate &limit, const QDate &from, const QDate &cutoff);
    // A product's walk at the start of the rows read, from its row's opening values (su,
    // baseprice, tex); carry it on over movements().
    MovingAverageCost start(qint64 product, OpeningSums opening) const;
    const ProductMovements &movements() const { return movements_; }
    bool fromKept() const { return kept_; }

private:
    CostOptions options_;
    KeptCosts keptCosts_;
    ProductMovements movements_;
    bool refreshed_ = false, kept_ = false, sums_ = false;
};

// A report's rows by `sql` and, under the moving average, the walks from the kept months to
// `end` (cost span back from `start`), both read in one state of the database; `walks` is
// replaced whole.
db::RowSet readRowsWithWalks(db::Database &db, CostWalks &walks, const CostOptions &options, bool moving,
                             const QDate &start, const QDate &end, const QString &sql, const db::Params &params);


} // namespace kovantu::reports
