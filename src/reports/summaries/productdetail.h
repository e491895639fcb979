#pragma once

// 품목별 거래 상세: every product of a code range (active or not) with the period's purchases,
// sales and returns in quantity and amount and its stock at the period end counted back from the
// present stock; under each product row, its goods lines of the period, one group per kind word
// with its count and sums.

#include "reports/frame/reportframe.h"

#include <memory>
#include <vector>

namespace kovantu::reports {

// The kind word of a goods line: "매출" A, "매입" B, "반품입고" D, "반품출고" C; empty otherwise.
QString goodsKindWord(QStringView kind);

// The products of :startcode … :endcode with their group and present stock, in code order.
QString productDetailProductsSql();
// The goods lines of :startdate … :enddate in date order; of the range's products only when
// `wholeRange` is false, else of every product but 0 (lines typed by hand), tested so that the
// engine does not walk the product index for it.
QString productDetailLinesSql(bool wholeRange);
// Every goods line and stock adjustment after :enddate: product, kind ("Z" an adjustment) and
// quantity, the movements the end stock undoes.
QString productLaterMovesSql();

// The figures of a product row, in this order per row.
enum ProductDetailFigure {
    PeriodMiSu, PeriodMiSum, PeriodMcSu, PeriodMcSum, PeriodBiSu, PeriodBiSum, PeriodBcSu, PeriodBcSum,
    EndStock, PeriodLines, kProductDetailFigures
};
QStringList productDetailFigureNames();

// One run: the products, the period's lines (each read once, in date order) and each product's
// figures worked out from those lines and the later movements, in one snapshot.
struct ProductDetailRead {
    db::RowSet products;
    std::shared_ptr<db::RowSet> lines;
    std::vector<double> figures; // products.rowCount() × kProductDetailFigures
};
ProductDetailRead readProductDetail(db::Database &db, const QString &startdate, const QString &enddate,
                                    const QString &startcode, const QString &endcode);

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
    struct Figures {
        std::vector<double> values; // of the last read's products
        bool traded = true;
    };
    TReportProduct6_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &nowdate, QWidget *parent,
                      std::shared_ptr<Figures> figures);
    std::shared_ptr<Figures> figures_;
    // The lines the running read gives, for the detail level once it is shown.
    std::shared_ptr<std::shared_ptr<db::RowSet>> lines_;
};

} // namespace kovantu::reports
