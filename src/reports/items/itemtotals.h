#pragma once

// The totals of one picked item over a period in the four goods-kind bands 매입, 매출, 반품입고
// and 반품출고: a product per customer, per dealing employee or per day, a customer's or an
// employee's lines per product. Each window is one description run by the report frame.

#include "reports/frame/itemlist.h"
#include "reports/frame/reportframe.h"

namespace kovantu::reports {

// `orderby` is the setting ki_orderby ("코드순", "제품순", anything else: the database's order).
ReportDescription productCustomerTotalsDescription(const QString &orderby); // 품목 거래처별 거래 집계
ReportDescription customerProductTotalsDescription(const QString &orderby); // 거래처 품목별 거래 집계
ReportDescription employeeProductTotalsDescription(const QString &orderby); // 담당사원 품목별 거래 집계
ReportDescription productEmployeeTotalsDescription(const QString &orderby); // 품목 거래사원별 거래 집계
ReportDescription productDayTotalsDescription();                            // 품목 일자별 거래 집계

// The rows "조회" reads for one item and period, without a window: the description's statement
// with its item parameter bound to `key`. Throws db::DbError.
db::RowSet readItemReport(db::Database &db, const ReportDescription &d, qint64 key, const QString &startdate,
                          const QString &enddate, const db::Params &more = {});
// 거래처 품목별 거래 집계 of one customer, as its window reads it.
db::RowSet readCustomerProductTotals(db::Database &db, const QString &orderby, qint64 customer,
                                     const QString &startdate, const QString &enddate);
// The "모두" list of 품목 거래사원별 거래 집계: every product, on sale or not.
std::vector<ItemCard> readEveryProductCards(db::Database &db, app::ListOrder order);

// The frame of these windows: a window without grouping shows no "그룹" box and no group
// commands in its pop-up menu; a kind box stands first in the criteria bar.
class TItemTotals_f : public TReportFrame_f {
    Q_OBJECT
public:
    TItemTotals_f(ReportDescription description, app::Tdbmdl_f &dm, const app::ProgramFolder &folder,
                  const QDate &nowdate, QWidget *parent);

protected:
    // With a kind box: "구분 : " and its kind, the item line, then the period.
    QString printTitle() const override;
};

class TReportProduct1_f : public TItemTotals_f {
    Q_OBJECT
public:
    TReportProduct1_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &nowdate, QWidget *parent = nullptr);
};

class TReportCustomer1_f : public TItemTotals_f {
    Q_OBJECT
public:
    TReportCustomer1_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &nowdate, QWidget *parent = nullptr);
};

class TReportEmployee2_f : public TItemTotals_f {
    Q_OBJECT
public:
    TReportEmployee2_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &nowdate, QWidget *parent = nullptr);
};

class TReportEmployee4_f : public TItemTotals_f {
    Q_OBJECT
public:
    TReportEmployee4_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &nowdate, QWidget *parent = nullptr);
};

class TReportProduct20_f : public TItemTotals_f {
    Q_OBJECT
public:
    TReportProduct20_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &nowdate, QWidget *parent = nullptr);
};

// The ten windows of the menu: the totals and the kind totals of one item (kindtotals.h).
void registerItemTotalWindows();

} // namespace kovantu::reports
