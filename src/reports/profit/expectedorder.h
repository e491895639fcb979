#pragma once

// 품목별 예상 발주량: every product on sale with its stock at the period end, valued at the
// registered purchase price or the moving-average cost, its shortage against the safety stock,
// the period's sales and the quantity to order: the shortage plus those sales.

#include "reports/frame/reportframe.h"
#include "reports/summaries/movingaverage.h"

#include <memory>

namespace kovantu::reports {

// A product's order figures from its stock S, safety stock F, period sales M and unit cost C.
struct OrderFigures {
    double stock = 0, cost = 0, value = 0;
    double shortage = 0, shortageValue = 0;
    double order = 0, orderValue = 0;
};
// Below the safety stock the shortage is F − S and the order the shortage plus M; otherwise
// both are 0. Amounts are quantity × C, 0 when C is 0.
OrderFigures orderFigures(double stock, double safety, double sales, double cost);

// The statement of a run: the products on sale with their period sums and, under the registered
// price, their stock at :linedate / :editdate; the moving average reads its walk on its own
// (CostWalks).
QString expectedOrderSql(bool movingAverage);

class TReportProduct8_f : public TReportFrame_f {
    Q_OBJECT
public:
    TReportProduct8_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &nowdate,
                      QWidget *parent = nullptr);
    QComboBox *cmb_cost, *cmb_tax;

    // The walk's options: the VAT choice, a year walked before the start, the zero test rounded
    // to the quantity decimals.
    CostOptions costOptions() const;
    // The rows' numbers (OrderFigures' seven, in order) by the criteria the last 조회 took; off
    // the screen thread on the read's connection. Throws db::DbError.
    void workOut(db::Database &db, const db::RowSet &rows, std::vector<double> &out) const;
    ~TReportProduct8_f() override;

protected:
    RowRead readRows() override;

private:
    TReportProduct8_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &nowdate, QWidget *parent,
                      std::shared_ptr<TReportFrame_f *> self);
    bool movingAverage() const;

    // What the running 조회 took of the criteria, for its walk.
    struct Run {
        CostOptions options;
        bool moving = false;
        QDate start, end;
    } run_;
    CostWalks walks_; // what the last read read for the walk, on the read's thread
};

} // namespace kovantu::reports
