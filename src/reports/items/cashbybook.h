#pragma once

// 항목 장부별 입출금 내역 and 담당사원 장부별 입출금 내역: the single cash movements of one
// income/expense title or of one employee's deals in a period, with the money book of each.

#include "reports/frame/reportframe.h"

#include <atomic>
#include <memory>
#include <unordered_map>

namespace kovantu::reports {

// Every cash row of :ac_no dated from :startdate to :enddate, with its book.
QString titleCashSql();
// The collections and payments (E, F) of :da_no's deals in the period, the rows alone: their
// customers and books are read once each and taken by key, never joined to every row.
QString employeeCashSql();
QString cashBooksSql();
struct EmployeeCashRead {
    db::RowSet rows, customers, books;
};
// The rows, every customer's extension columns and every book, in one state of the books.
EmployeeCashRead readEmployeeCash(db::Database &db, qint64 employee, const QString &startdate,
                                  const QString &enddate);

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

    // The customers and books of the last read, by key.
    struct Names {
        db::RowSet customers, books;
        std::unordered_map<qint64, int> customerRow, bookRow;
        std::vector<int> extension; // the customer extension's columns in `customers`, in their order
        int bookType = -1, bookCode = -1, bookName = -1;
    };
    // A read replaces them whole, so a cell shown meanwhile reads one table or the other.
    struct SharedNames {
        std::atomic<std::shared_ptr<const Names>> names;
    };

protected:
    RowRead readRows() override;

private:
    TReportEmployee6_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &nowdate, QWidget *parent,
                       std::shared_ptr<SharedNames> names);
    std::shared_ptr<SharedNames> names_;
};

} // namespace kovantu::reports
