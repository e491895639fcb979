#pragma once

// 월별 거래처 거래 집계 and 월별 품목 거래 집계: one kind's amounts over twelve months from a
// start year and month, one column per month, with each row's share of the kind's whole.

#include "reports/frame/reportframe.h"
#include "reports/summaries/monthparam.h"

class QSpinBox;

namespace kovantu::reports {

// The customer window (deal headers) or the product window (goods lines); `orderby` is the
// setting ki_orderby.
ReportDescription monthTotalsDescription(bool perProduct, const QString &orderby);
// The DealKind letters of the 구분 items: "A", "D", "B", "C", "E", "G", "F", "H".
QStringList monthKindLetters();

class TMonthTotals_f : public TReportFrame_f {
    Q_OBJECT
public:
    TMonthTotals_f(bool perProduct, app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &nowdate,
                   QWidget *parent);

    QSpinBox *start_year;
    QComboBox *start_month;
    QSpinBox *end_year;
    QComboBox *end_month;
    const MonthParam &months() const { return months_; }

protected:
    void addParams(db::Params &params) const override;
    QString printTitle() const override;

private:
    void setUpMonths();
    MonthParam months_;
};

class TReportCustomer2_f : public TMonthTotals_f {
    Q_OBJECT
public:
    TReportCustomer2_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &nowdate, QWidget *parent = nullptr);
};

class TReportProduct13_f : public TMonthTotals_f {
    Q_OBJECT
public:
    TReportProduct13_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &nowdate, QWidget *parent = nullptr);
};

} // namespace kovantu::reports
