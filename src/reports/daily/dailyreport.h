#pragma once

// The figures of the daily business report for one period: receivables and payables at the end
// of the period by customer kind, every money book's balance then, the deals, cash-book rows,
// money in and out by book type, tax invoices, bills, estimates and purchase orders of the
// period. Widget-free: the report window shows them, tests call it with a database.

#include "deals/ledgers/balancewalk.h"
#include "platform/db/database.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <map>
#include <vector>

namespace kovantu::reports {

// Every value box of the report, by the box's name (edt_Ibond … ced_40), in screen order.
const QStringList &dailyBoxNames();

struct DailyFigures {
    std::map<QString, double> boxes; // every name of dailyBoxNames(), 0 until its step ran
    std::vector<ledgers::BookBalance> books; // every book, key order
    double bankSum = 0;                      // ced_banksum: all books summed

    DailyFigures();
    double operator[](const QString &box) const { return boxes.at(box); }
};

// "조회" in its nine steps, one read each (a few conditional sums in one pass); each step's
// figures, derived boxes included, are complete when it returns, so a failing step leaves the
// earlier ones as read.
class DailyReportReader {
public:
    static constexpr int kSteps = 9;

    DailyReportReader(db::Database &db, const QDate &start, const QDate &end);
    // Step 1 … 9; throws db::DbError.
    void run(int step);
    const DailyFigures &figures() const { return f_; }

private:
    void customers();
    void books();
    void deals();
    void cashBook();
    void byBookType();
    void taxInvoices();
    void bills();
    void estimates();
    void orders();
    // One row of conditional sums over the period, each rounded into its box.
    void readInto(const QString &sql, const QStringList &names);
    double &box(const char *name) { return f_.boxes.at(QString::fromLatin1(name)); }

    db::Database &db_;
    QDate start_, end_;
    DailyFigures f_;
};

// All nine steps.
DailyFigures readDailyReport(db::Database &db, const QDate &start, const QDate &end);

} // namespace kovantu::reports
