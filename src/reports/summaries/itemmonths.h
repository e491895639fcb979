#pragma once

// 거래처 월별 품목 거래 집계 and 품목 월별 거래처 거래 집계: for one customer (its products) or one
// product (its customers and dealing employees), one kind's quantities and amounts over twelve
// months from a start year and month, each record on two lines (quantity above amount), with the
// twelve-month totals and each row's share of the item's whole.

#include "reports/frame/reportframe.h"
#include "reports/summaries/monthtotals.h"

namespace kovantu::reports {

// The window of one customer (its products) or of one product (oneProduct: its customers and
// dealing employees); `orderby` is the setting ki_orderby.
ReportDescription itemMonthsDescription(bool oneProduct, const QString &orderby);

// What 보기 shows: both value lines, or the quantities or the amounts alone on one line.
enum class MonthView { All, Quantity, Amount };

class TItemMonths_f : public TReportFrame_f {
    Q_OBJECT
public:
    TItemMonths_f(bool oneProduct, app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &nowdate,
                  QWidget *parent);

    QComboBox *cmb_view;
    QSpinBox *start_year;
    QComboBox *start_month;
    QSpinBox *end_year;
    QComboBox *end_month;
    const MonthParam &months() const { return range_->months(); }

public slots:
    // 보기, applied when its list closes: the value columns of the other line hidden, and the
    // key columns on one line or across both.
    void cmb_viewPropertiesCloseUp();

protected:
    void addParams(db::Params &params) const override;
    QString printTitle() const override;

private:
    void setUpMonths();
    bool oneProduct_;
    MonthRangeBox *range_;
};

class TReportCustomer5_f : public TItemMonths_f {
    Q_OBJECT
public:
    TReportCustomer5_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &nowdate,
                       QWidget *parent = nullptr);
};

class TReportProduct21_f : public TItemMonths_f {
    Q_OBJECT
public:
    TReportProduct21_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &nowdate,
                       QWidget *parent = nullptr);
};

// Adds both windows to the window registry.
void registerItemMonthWindows();

} // namespace kovantu::reports
