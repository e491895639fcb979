#pragma once

// 월별 거래처 거래 집계 and 월별 품목 거래 집계: one kind's amounts over twelve months from a
// start year and month, one column per month, with each row's share of the kind's whole.

#include "reports/frame/reportframe.h"
#include "reports/summaries/monthparam.h"

#include <QGroupBox>

class QSpinBox;

namespace kovantu::reports {

// The customer window (deal headers) or the product window (goods lines); `orderby` is the
// setting ki_orderby.
ReportDescription monthTotalsDescription(bool perProduct, const QString &orderby);
// The DealKind letters of the 구분 items: "A", "D", "B", "C", "E", "G", "F", "H".
QStringList monthKindLetters();

// The criterion "집계 년월": a start year and month and the twelfth month they lead to, shown
// disabled in black. Every change of the start sets the months up again and then says so.
class MonthRangeBox : public QGroupBox {
    Q_OBJECT
public:
    MonthRangeBox(const QDate &nowdate, QWidget *parent);

    QSpinBox *start_year;
    QComboBox *start_month;
    QSpinBox *end_year;
    QComboBox *end_month;
    const MonthParam &months() const { return months_; }
    // :m01 … :m12 and :mnext, the month after the twelfth (the dates of the months are those
    // from :m01 up to :mnext, which the date indexes serve).
    void addParams(db::Params &params) const;
    // "집계 년월 : 2024년 03월 부터 2025년 02월 까지".
    QString titleLine() const;

signals:
    void monthsChanged();

private:
    void setUpMonths();
    MonthParam months_;
};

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
    MonthRangeBox *range_;
    const MonthParam &months_;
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
