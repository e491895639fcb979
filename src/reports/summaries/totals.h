#pragma once

// The period totals: by product group and product, by date, by customer, by dealing employee,
// cash by income/expense title, and the whole-business summary 업무집계. Each window is one
// description run by the report frame.

#include "reports/frame/reportframe.h"

#include <memory>
#include <unordered_map>

namespace kovantu::reports {

// `orderby` is the setting ki_orderby ("코드순", "제품순", anything else: the database's order).
ReportDescription productTotalsDescription(bool perProduct, const QString &orderby); // 16 / 23
ReportDescription dailyDealTotalsDescription();  // 일자별 거래액 집계
ReportDescription dailyCashTotalsDescription();  // 일자별 입출금 집계
ReportDescription customerDealTotalsDescription(); // 거래처별 거래액 집계
// Per customer (line copies) or per dealing employee: by TaxType of one side, or by BookType.
ReportDescription taxTypeTotalsDescription(bool perEmployee);
ReportDescription bookTypeTotalsDescription(bool perEmployee);
ReportDescription employeeDealTotalsDescription(); // 거래사원별 거래액 집계
// The income/expense titles and the books the cash reads name, each read whole (a handful of
// rows): titles ac_no, ac_code, ac_gwamok; books bo_no, bo_type, bo_code, bo_name; the rows by key.
struct CashMasters {
    db::RowSet titles, books;
    std::unordered_map<qint64, int> titleRow, bookRow;
    // Each throws db::DbError.
    void readTitles(db::Database &db);
    void readBooks(db::Database &db);
};
// 항목별 입출금 내역 (lines), 항목별 입출금 집계, 전체 입출금 내역. The lines' cells look their
// titles and books up in `masters`, which the window fills beside each read.
ReportDescription accountLinesDescription(const std::shared_ptr<const CashMasters> &masters);
ReportDescription accountTotalsDescription();
ReportDescription allCashLinesDescription(const std::shared_ptr<const CashMasters> &masters);
ReportDescription businessSummaryDescription(const std::shared_ptr<const CashMasters> &masters); // 업무집계
// Its six reads (deal headers, cash rows, tax invoices, bills, estimates, purchase orders), each
// naming the same columns of the same types.
QStringList businessSummaryStatements();
// The rows of the six reads over the period, one after the other in one set, read in one
// snapshot. Throws db::DbError.
db::RowSet readBusinessSummary(db::Database &db, const QString &startdate, const QString &enddate);

// The kind text of a 업무집계 row: its statement (1 deal headers, 2 cash rows, 3 tax invoices,
// 4 bills, 5 estimates, 6 purchase orders) and its kind letter, side or estimate kind.
QString businessKindText(int statement, const QString &kind);

class TReportProduct16_f : public TReportFrame_f {
    Q_OBJECT
public:
    TReportProduct16_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &nowdate, QWidget *parent = nullptr);
};

class TReportProduct23_f : public TReportFrame_f {
    Q_OBJECT
public:
    TReportProduct23_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &nowdate, QWidget *parent = nullptr);
};

class TReportCommon7_f : public TReportFrame_f {
    Q_OBJECT
public:
    TReportCommon7_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &nowdate, QWidget *parent = nullptr);
};

class TReportCommon9_f : public TReportFrame_f {
    Q_OBJECT
public:
    TReportCommon9_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &nowdate, QWidget *parent = nullptr);
};

class TReportCommon8_f : public TReportFrame_f {
    Q_OBJECT
public:
    TReportCommon8_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &nowdate, QWidget *parent = nullptr);
};

class TReportCustomer6_f : public TReportFrame_f {
    Q_OBJECT
public:
    TReportCustomer6_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &nowdate, QWidget *parent = nullptr);
};

class TReportCustomer7_f : public TReportFrame_f {
    Q_OBJECT
public:
    TReportCustomer7_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &nowdate, QWidget *parent = nullptr);
};

class TReportEmployee7_f : public TReportFrame_f {
    Q_OBJECT
public:
    TReportEmployee7_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &nowdate, QWidget *parent = nullptr);
};

class TReportEmployee9_f : public TReportFrame_f {
    Q_OBJECT
public:
    TReportEmployee9_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &nowdate, QWidget *parent = nullptr);
};

class TReportEmployee10_f : public TReportFrame_f {
    Q_OBJECT
public:
    TReportEmployee10_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &nowdate, QWidget *parent = nullptr);
};

// The cash lines: the entries read in one snapshot with the titles and books beside them.
class TCashLines_f : public TReportFrame_f {
    Q_OBJECT
protected:
    TCashLines_f(ReportDescription (*describe)(const std::shared_ptr<const CashMasters> &), app::Tdbmdl_f &dm,
                 const app::ProgramFolder &folder, const QDate &nowdate, QWidget *parent,
                 std::shared_ptr<CashMasters> masters = std::make_shared<CashMasters>());
    RowRead readRows() override;
    void readShown() override;

private:
    std::shared_ptr<CashMasters> masters_; // what the cells shown read
    std::shared_ptr<CashMasters> pending_; // filled by the read under way
};

class TReportCommon5_f : public TCashLines_f {
    Q_OBJECT
public:
    TReportCommon5_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &nowdate, QWidget *parent = nullptr);
};

class TReportCommon16_f : public TReportFrame_f {
    Q_OBJECT
public:
    TReportCommon16_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &nowdate, QWidget *parent = nullptr);
};

class TReportCommon20_f : public TCashLines_f {
    Q_OBJECT
public:
    TReportCommon20_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &nowdate, QWidget *parent = nullptr);
};

class TReportCommon14_f : public TReportFrame_f {
    Q_OBJECT
public:
    TReportCommon14_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &nowdate, QWidget *parent = nullptr,
                      std::shared_ptr<CashMasters> masters = std::make_shared<CashMasters>());

protected:
    RowRead readRows() override;
    void readShown() override;

private:
    std::shared_ptr<CashMasters> masters_; // the titles the cells shown read
    std::shared_ptr<CashMasters> pending_; // read beside the rows under way
};

} // namespace kovantu::reports
