#pragma once

// 거래처별 잔액, 담당사원별 잔액 and 장부별 잔액: each customer's or money book's balance before
// a period and at its end with the period's movements, rebuilt backwards from the present
// balance by the balance walk.

#include "reports/frame/reportframe.h"

#include <memory>

namespace kovantu::reports {

// The seven items of a balance filter ("모두", then "0 인 …", "+ 인 …", "- 인 …", "0 이 아닌(+ 또는
// - 인) …", "0 또는 + 인 …", "0 또는 - 인 …") around the word ("거래처만", "장부만") and its prefix.
QStringList balanceFilterItems(const QString &prefix, const QString &word);
// Whether a balance passes item `item`; exact comparisons with 0, no row for any other item.
bool balanceKept(int item, double balance);

// The statements the windows run: the customers of a code range (of customers, or of their
// employees in charge) with their latest dates, only the signed-in employee's own customers with
// ownOnly, their range sums read apart in one pass (ledgers::customerRangeSql) and taken by key;
// every book with its range columns, in `orderBy` (" order by …" or empty).
QString customerBalanceSql(bool byEmployee, bool ownOnly);
QString bookBalanceSql(const QString &orderBy);
struct CustomerBalanceRead {
    db::RowSet customers, ranges;
};
// `params`: the range's (ledgers::rangeParams), :startcode, :endcode and, with ownOnly, :own.
CustomerBalanceRead readCustomerBalances(db::Database &db, bool byEmployee, bool ownOnly, const db::Params &params);

// The balance windows on the frame. They read through the balance walk's range statement.
class TPresentBalance_f : public TReportFrame_f {
    Q_OBJECT
public:
    // byEmployee: 담당사원별 잔액 (TReportEmployee8_f), the customers of a range of employees in
    // charge, always grouped by that employee.
    TPresentBalance_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &nowdate,
                      QWidget *parent = nullptr, bool byEmployee = false);
    QComboBox *cmb_jango;
    QLabel *lab_notice1;

protected:
    RowRead readRows() override;

public:
    // The range sums of the last read, by customer.
    struct Ranges;

private:
    TPresentBalance_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &nowdate, QWidget *parent,
                      bool byEmployee, std::shared_ptr<TReportFrame_f *> self, std::shared_ptr<Ranges> ranges);
    bool byEmployee_;
    std::shared_ptr<Ranges> ranges_;
};

class TReportEmployee8_f : public TPresentBalance_f {
    Q_OBJECT
public:
    TReportEmployee8_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &nowdate,
                       QWidget *parent = nullptr);
};

class TBooksBalance_f : public TReportFrame_f {
    Q_OBJECT
public:
    TBooksBalance_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &nowdate,
                    QWidget *parent = nullptr);
    QComboBox *cmb_jango;

protected:
    RowRead readRows() override;

private:
    TBooksBalance_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &nowdate, QWidget *parent,
                    std::shared_ptr<TReportFrame_f *> self);
};

} // namespace kovantu::reports
