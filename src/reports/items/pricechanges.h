#pragma once

// How the unit price of one picked item's goods lines moved from line to line on one side of the
// trade: each line against the previous line of the same customer (a product's lines), of the
// same product (a customer's lines) or simply the line before (every line of a product).

#include "app/settings.h"
#include "reports/frame/reportframe.h"
#include "reports/items/inoutlines.h"

#include <cmath>

namespace kovantu::reports {

enum class PriceReport {
    ProductByCustomer, // TReportProduct4_f 품목 거래처별 단가 변동 내역
    Product,           // TReportProduct17_f 품목 단가 변동 내역
    CustomerByProduct, // TReportProduct5_f 거래처 품목별 단가 변동 내역
};

// The change in percent from the previous price to the present one, by their whole parts: 0 when
// both are 0, 100 from a previous 0, −100 down to 0, otherwise present ÷ previous × 100 − 100.
double priceChangeRate(double previous, double present);

// One line's change: the difference and the rate; a first line of its key has neither.
struct PriceStep {
    double change = 0;
    double rate = 0;
    bool first = true;
};

// The steps of the read lines, in read order. A line is compared with the previous line of its
// key: the customer or the product key, or, for lines typed by hand (key 0), the code and name
// copies they carry, as the grid groups them; the product window compares every line with the
// one before it.
std::vector<PriceStep> priceSteps(const db::RowSet &rows, PriceReport report);

// The statement: the item as :pr_no or :cu_no, the period, the side.
QString priceChangeSql(PriceReport report, InOutSide side);
db::RowSet readPriceChanges(db::Database &db, PriceReport report, qint64 key, const QString &start,
                            const QString &end, InOutSide side);

// The text of a 변동률 cell: a rate as "10.00%", a first line's empty rate (NaN) as "0.00".
QString priceRateText(const QVariant &value);

ReportDescription priceChangeDescription(PriceReport report);

class TPriceChanges_f : public TReportFrame_f {
    Q_OBJECT
public:
    TPriceChanges_f(PriceReport report, app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &nowdate,
                    QWidget *parent = nullptr);
    PriceReport report() const { return report_; }
    QComboBox *cmb_gubun = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    RowRead readRows() override;
    QString printTitle() const override;

private:
    PriceReport report_;
};

class TReportProduct4_f : public TPriceChanges_f {
    Q_OBJECT
public:
    TReportProduct4_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &nowdate, QWidget *parent = nullptr)
        : TPriceChanges_f(PriceReport::ProductByCustomer, dm, folder, nowdate, parent)
    {
    }
};

class TReportProduct17_f : public TPriceChanges_f {
    Q_OBJECT
public:
    TReportProduct17_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &nowdate, QWidget *parent = nullptr)
        : TPriceChanges_f(PriceReport::Product, dm, folder, nowdate, parent)
    {
    }
};

class TReportProduct5_f : public TPriceChanges_f {
    Q_OBJECT
public:
    TReportProduct5_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &nowdate, QWidget *parent = nullptr)
        : TPriceChanges_f(PriceReport::CustomerByProduct, dm, folder, nowdate, parent)
    {
    }
};

} // namespace kovantu::reports
