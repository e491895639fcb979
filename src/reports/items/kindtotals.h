#pragma once

// The totals of one goods kind, chosen in "구분", for one picked item over a period: quantity,
// supply value, VAT and total per product (of a customer or an employee), per customer, per
// dealing employee or per date of a product.

#include "reports/items/itemtotals.h"

namespace kovantu::reports {

ReportDescription customerKindTotalsDescription();        // 거래처 품목별 거래 구분 집계
ReportDescription employeeKindTotalsDescription();        // 담당사원 품목별 거래 구분 집계
ReportDescription productCustomerKindTotalsDescription(); // 품목 거래처별 거래 구분 집계
ReportDescription productEmployeeKindTotalsDescription(); // 품목 거래사원별 거래 구분 집계
ReportDescription productDayKindTotalsDescription();      // 품목 일자별 거래 구분 집계

// The kinds of "구분" in order and the DealKind letter each stands for.
inline const QStringList &kindBoxItems()
{
    static const QStringList items{QStringLiteral("매출"), QStringLiteral("매입"), QStringLiteral("반품입고"),
                                   QStringLiteral("반품출고")};
    return items;
}

class TReportCustomer3_f : public TItemTotals_f {
    Q_OBJECT
public:
    TReportCustomer3_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &nowdate, QWidget *parent = nullptr);
};

class TReportEmployee1_f : public TItemTotals_f {
    Q_OBJECT
public:
    TReportEmployee1_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &nowdate, QWidget *parent = nullptr);
};

class TReportProduct14_f : public TItemTotals_f {
    Q_OBJECT
public:
    TReportProduct14_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &nowdate, QWidget *parent = nullptr);
};

class TReportProduct15_f : public TItemTotals_f {
    Q_OBJECT
public:
    TReportProduct15_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &nowdate, QWidget *parent = nullptr);
};

class TReportProduct19_f : public TItemTotals_f {
    Q_OBJECT
public:
    TReportProduct19_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &nowdate, QWidget *parent = nullptr);
};

} // namespace kovantu::reports
