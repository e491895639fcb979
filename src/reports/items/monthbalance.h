#pragma once

// 거래처 월별 잔액 변동 내역: one customer's twelve months of a year, each with its deal totals
// by kind and the balance at the month's end, walked back from the present balance.

#include "deals/ledgers/balancewalk.h"
#include "reports/frame/reportframe.h"

#include <memory>

class QSpinBox;

namespace kovantu::reports {

// The twelve months, January first, in one statement, and after them a row "13" of the later
// years where the customer has headers then (isMonthRow false): mm ("01" …), ym ("2024년 03월"),
// the present balance cu_nowwon (0 for a customer gone), and sixteen sums of cs_salesum:
// now_<kind> of the month and next_<kind> after its end ("yyyy-mm-32"). Binds :cu_no, :year,
// :yearstart and :yearend (monthBalanceParams).
QString monthBalanceSql();
db::Params monthBalanceParams(int customer, int year);
// The column suffix of a kind: mc A, bi D, mi B, bc C, sg E, sh G, jb F, jh H.
QString monthKindSuffix(QChar kind);

bool isMonthRow(const db::RowSet &rows, int row);
// Each row's month-end balance: the present balance with the later headers undone.
std::vector<double> monthEndBalances(const db::RowSet &rows);

struct MonthBalance {
    QString yearMonth;           // "2024년 03월"
    ledgers::KindAmounts totals; // the month's, by kind
    double balance = 0;          // at the end of the month
};
// The twelve months of the customer's year. Throws db::DbError.
std::vector<MonthBalance> readMonthBalances(db::Database &db, int customer, int year);

class TReportCustomer4_f : public TReportFrame_f {
    Q_OBJECT
public:
    TReportCustomer4_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &nowdate,
                       QWidget *parent = nullptr);

    QSpinBox *spe_year;

protected:
    void addParams(db::Params &params) const override;
    QString printTitle() const override;
};

} // namespace kovantu::reports
