#pragma once

// 항목 장부별 입출금 내역 and 담당사원 장부별 입출금 내역: the single cash movements of one
// income/expense title or of one employee's deals in a period, with the money book of each.

#include "reports/frame/reportframe.h"

namespace kovantu::reports {

// Every cash row of :ac_no dated from :startdate to :enddate, with its book.
QString titleCashSql();
// The collections and payments (E, F) of :da_no's deals in the period, with book and customer.
QString employeeCashSql();

// Where a cash row's amount stands by its CashKind.
enum class CashColumn { In, Out, CollectDiscount, PayDiscount, None };
CashColumn cashColumnOf(QStringView kind);

class TReportCommon15_f : public TReportFrame_f {
    Q_OBJECT
public:
    TReportCommon15_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &nowdate,
                      QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool shown_ = false;
};

class TReportEmployee6_f : public TReportFrame_f {
    Q_OBJECT
public:
    TReportEmployee6_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &nowdate,
                       QWidget *parent = nullptr);
};

} // namespace kovantu::reports
