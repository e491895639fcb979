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
// Each product's goods lines of :startdate … :enddate summed by kind: product, kind, count,
// quantity, total. Of the range's products only when `wholeRange` is false, else of every
// product but 0 (lines typed by hand), tested so that the engine does not walk the product index.
QString productDetailTotalsSql(bool wholeRange);
// The goods lines of :startdate … :enddate: of the range's products (`wholeRange` as above) from
// the last date down, within a date from the highest number; or `oneProduct`, those of :product
// by date and number.
QString productDetailLinesSql(bool wholeRange, bool oneProduct = false);
// The goods lines and stock adjustments after :enddate summed by product and kind ("Z" an
// adjustment): the movements the end stock undoes.
QString productLaterMovesSql();

// The figures of a product row, in this order per row.
enum ProductDetailFigure {
    PeriodMiSu, PeriodMiSum, PeriodMcSu, PeriodMcSum, PeriodBiSu, PeriodBiSum, PeriodBcSu, PeriodBcSum,
    EndStock, PeriodLines, kProductDetailFigures
};
QStringList productDetailFigureNames();

// What one run reads over: its dates and product codes.
struct ProductDetailPeriod {
    QString startdate, enddate, startcode, endcode;
    bool wholeRange = false; // the code range holds every product
};

// One run: the products and each product's figures worked out from the period's lines summed by
// the engine and the later movements, in one snapshot. The lines themselves are read apart
// (readProductDetailLines), when a product is opened.
struct ProductDetailRead {
    db::RowSet products;
    std::vector<double> figures; // products.rowCount() × kProductDetailFigures
    ProductDetailPeriod period;
};
ProductDetailRead readProductDetail(db::Database &db, const QString &startdate, const QString &enddate,
                                    const QString &startcode, const QString &endcode);
// The period's goods lines of these products, or with none of every product of the range,
// appended to `into` (its columns those of productDetailLinesSql). True when they came last first:
// the lines of the range, which many products read at once.
bool readProductDetailLines(db::Database &db, const ProductDetailPeriod &period, const std::vector<qint64> &products,
                            db::RowSet &into);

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
        ProductDetailPeriod period;
        std::vector<QVariant> held; // the products with lines in the period
    };
    TReportProduct6_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &nowdate, QWidget *parent,
                      std::shared_ptr<Figures> figures);
    std::shared_ptr<Figures> figures_;
};

} // namespace kovantu::reports
