#pragma once

// 품목 재고 변동 내역: one product's goods lines and adjustments of a period, each in its band
// (입고, 출고, 조정) with the running stock after it, valued at the registered purchase price or
// at the moving-average cost walked movement by movement.

#include "reports/frame/reportframe.h"
#include "reports/summaries/movingaverage.h"

#include <memory>

namespace kovantu::reports {

// The kind word of the column "구분": 매입, 반출, 매출, 반입, 조정.
QString movementKindWord(QChar kind);
// A line's unit price and amount under the VAT choice; the price is empty for a quantity of 0
// where it is worked out of the amount.
QVariant movementPrice(TaxChoice tax, double su, double dan, double gum, double sum);
double movementAmount(TaxChoice tax, double gum, double sum);

// The statements of a run, all bound to :prno: the product's stock at the end of :linedate /
// :editdate with its registered price; its sums before :limitdate for the moving average; its
// movements from :fromdate to :enddate with their partner copies (an adjustment's "-"), in the
// engine's own order: movementsInWalkOrder puts them in walk order.
QString registeredOpeningSql();
QString movingOpeningSql();
QString productMovementsSql();
// A productMovementsSql read in walk order: date, then B D A C Z, then the row key.
db::RowSet movementsInWalkOrder(db::RowSet rows);

class TReportProduct7_f : public TReportFrame_f {
    Q_OBJECT
public:
    TReportProduct7_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &nowdate,
                      QWidget *parent = nullptr);
    QComboBox *cmb_cost, *cmb_tax;

    // The walk's options: the VAT choice, ten years walked before the start, the zero test
    // rounded to the quantity decimals.
    CostOptions costOptions() const;
    // The running stock, cost and value after every movement, and whether it is shown (dated in
    // the period), by what the last 조회 took and read of the opening.
    void workOut(const db::RowSet &rows, std::vector<double> &out) const;
    TaxChoice runTax() const { return runTax_; }
    // "매출 원가 : " and the cost, the product line, the period; the VAT choice is not printed.
    QString printTitle() const override;
    ~TReportProduct7_f() override;

protected:
    RowRead readRows() override;
    void readShown() override;

private:
    TReportProduct7_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &nowdate, QWidget *parent,
                      std::shared_ptr<TReportFrame_f *> self);

    // What a 조회 took of the criteria and read for the walk of its movements.
    struct Run {
        CostOptions options;
        bool moving = false;
        QString from;
        OpeningSums opening;
        double fixedCost = 0;
    };
    std::shared_ptr<Run> pending_ = std::make_shared<Run>();
    // The VAT choice of the rows shown, which their cells read.
    TaxChoice runTax_ = TaxChoice::None;
};

} // namespace kovantu::reports
