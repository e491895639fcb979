#pragma once

// 품목별 거래 상세: every product of a code range (active or not) with the period's purchases,
// sales and returns in quantity and amount and its stock at the period end counted back from the
// present stock; under each product row, its goods lines of the period, one group per kind word
// with its count and sums.

#include "reports/frame/reportframe.h"

namespace kovantu::reports {

// The kind word of a goods line: "매출" A, "매입" B, "반품입고" D, "반품출고" C; empty otherwise.
QString goodsKindWord(QStringView kind);

// The statements of a run: the products of :startcode … :endcode (only those with lines in
// :startdate … :enddate when `traded`) with their period sums and later movements; the lines of the
// period of those products, by product, kind descending and date.
QString productDetailSql(bool traded);
QString productLinesSql();

class TReportProduct6_f : public TReportFrame_f {
    Q_OBJECT
public:
    TReportProduct6_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &nowdate,
                      QWidget *parent = nullptr);
    QComboBox *cmb_list;
    grid::GridDetail *cxGrid1TV2; // the products' lines, the detail level of cxGrid1TV1

protected:
    RowRead readRows() override;
    void readShown() override;

private:
    // The lines the running read gives, for the detail level once it is shown.
    std::shared_ptr<std::shared_ptr<db::RowSet>> lines_;
};

} // namespace kovantu::reports
