#pragma once

// 품목별 재고: every active product of a code range with its stock before a period, the period's
// movements by kind, the stock at its end valued at the registered purchase price or at the
// moving-average cost, and the shortage against the safety stock.

#include "reports/frame/reportframe.h"
#include "reports/summaries/movingaverage.h"

#include <memory>

namespace kovantu::reports {

// The seven items of the stock filter ("모두", "재고가 0 인 품목만", …).
QStringList stockFilterItems();

// One sum per product: over the goods lines of `kinds` ("A" … "D", or "Z" for adjustments)
// whose date d meets `when`, of `value` (q the quantity, gum the supply value, sm the total, or 1
// to count).
struct ProductSum {
    QString name, kinds, when, value = QStringLiteral("q");
};
// A table of every product (column k) with the sums, made in one pass over the lines and the
// adjustments the two conditions pick and a row of each product, so that it drives the read
// and each product is then taken by its key.
QString productSumsSql(const std::vector<ProductSum> &sums, const QString &lines, const QString &edits);

// The statement of a run: the active products of :startcode … :endcode with their period sums
// (:startdate … :enddate) and, under the registered price, their stock at :linedate / :editdate
// (the stock count's rule). Another condition on product p may stand for the code range.
QString inventorySql(bool movingAverage, const QString &productCondition = QString());

// A product's figures of one run, as the row shows them.
struct InventoryFigures {
    double quantity = 0, cost = 0, last = 0;
    double value() const { return quantity * cost; }
};
// The shortage value: the difference from the safety stock at the cost, 0 when the stock or the
// cost is 0.
double shortageValue(double quantity, double safety, double cost);

// The product code range of a report and its product picker, opened under the tags; every product
// counts for the first and last code, or those on sale only.
CodeRange productCodeRange(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QString &startTag,
                           const QString &endTag, const QString &pickClass, bool onSaleOnly);

class TPresentInventory_f : public TReportFrame_f {
    Q_OBJECT
public:
    TPresentInventory_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &nowdate,
                        QWidget *parent = nullptr);
    QComboBox *cmb_cost, *cmb_tax, *cmb_jango;
    QLabel *lab_notice;

    // The rows' numbers: quantity, cost, value, last stock, shortage and its value, by the
    // criteria the last 조회 took; off the screen thread on the read's connection. Throws db::DbError.
    void workOut(db::Database &db, const db::RowSet &rows, std::vector<double> &out) const;
    ~TPresentInventory_f() override;

protected:
    RowRead readRows() override;

private:
    TPresentInventory_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &nowdate, QWidget *parent,
                        std::shared_ptr<TReportFrame_f *> self);
    bool movingAverage() const;
    CostOptions costOptions() const;

    // What the running 조회 took of the criteria, for its walk.
    struct Run {
        CostOptions options;
        bool moving = false;
        QDate start, end;
        QString startCode, endCode;
    } run_;
    CostWalks walks_; // what the last read read for the walk, on the read's thread
};

} // namespace kovantu::reports
