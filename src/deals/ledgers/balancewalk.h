#pragma once

// The customer-balance walk and the ledger totals. The database keeps only a customer's present
// balance (cu_nowwon); every past balance is the present one with the later deals undone.
// Widget-free: the ledgers, the cash book and the balance reports call these with a database.

#include "platform/db/database.h"
#include "platform/db/rowreader.h"

#include <QDate>
#include <QString>

#include <array>
#include <map>
#include <memory>
#include <vector>

namespace kovantu::grid {
class GridModel;
}

namespace kovantu::ledgers {

// ---- kinds ----

// +1 for A, D, F, H; -1 for B, C, E, G; 0 for anything else (it takes no part in a balance).
int kindSign(QStringView kind);
// What a header does to its customer's balance: sign × cs_salesum (returns carry negative sums).
double balanceEffect(const QString &kind, double salesum);
// "매출", "매입", "반출", "반입", "수금", "지불", "수할", "지할"; empty for other kinds.
QString kindLabel(QStringView kind);
// The kind's letter, one text shared by every row of that kind; other kinds as given.
QString kindText(QStringView kind);

// ---- the walk, in memory ----

// The balance after each of a customer's headers given in (cs_date, cs_no) order, from the
// present balance backwards: balances[i] = present − Σ effects[j] for j > i.
std::vector<double> balancesAfterEach(double present, const std::vector<double> &effects);

// ---- the walk, in the database (one statement each) ----

// The present balance; 0 for a customer that no longer exists.
double presentBalance(db::Database &db, int customer);
// After the header `header` (its customer's headers later in (cs_date, cs_no) order undone).
double balanceAfterHeader(db::Database &db, int customer, int header);
// At the end of the day: headers dated after it undone.
double balanceAtEndOfDay(db::Database &db, int customer, const QDate &day);
// Before a period starting on `start` (the opening balance): headers dated on or after it undone.
double balanceBeforePeriod(db::Database &db, int customer, const QDate &start);
// Every customer's balance at the end of the day, in one statement: for lists of many
// customers (balance reports), never one statement per customer.
std::map<int, double> balancesAtEndOfDay(db::Database &db, const QDate &day);
// The same statement with each customer's kind (cu_gubun), in customer key order.
struct CustomerBalance {
    int no = 0;
    QString kind;
    double balance = 0;
};
std::vector<CustomerBalance> customerBalancesAtEndOfDay(db::Database &db, const QDate &day);

// ---- money books ----

// A money book's balance at the end of a day: its present balance (bo_prbalance) with the later
// cash rows undone; money in (I, K, E) raised it, money out (J, L, F) lowered it.
struct BookBalance {
    int no = 0;
    QString name;
    QString type; // bo_type
    double balance = 0;
};
// Every book, in key order, in one statement.
std::vector<BookBalance> bookBalancesAtEndOfDay(db::Database &db, const QDate &day);

// ---- the ledger by customer ----

// One header of the customer with the balance after it (LedgerBalanceRow).
struct LedgerBalanceRow {
    bool myung = false; // cs_myung "Y"
    bool tax = false;   // cs_tax "Y"
    QString date;
    QString gubun; // kindLabel of the kind
    QString detail;
    double supplyamt = 0;
    double vatamt = 0;
    double salesum = 0;
    double hapmoney = 0; // balance after this header
    QString memo;
    QString insdate, insid, edtdate, edtid;
    QString businessnumber;
    int no = 0;
    QString maech;
    QString kind; // cs_gbcode_first
};

// The customer's headers from :start on, in (cs_date, cs_no) order. Along the index by customer,
// date and key, named in the statement: the engine then needs no sort, and it would choose
// another index where the index statistics are old (a database never recomputes them itself).
inline const QString kCustomerLedgerSql = QStringLiteral(
    "select cs_no, cs_date, cs_gbcode_first, cs_salesum, cs_myung, cs_tax, cs_detail, cs_supplyamt, cs_vatamt,"
    " cs_memo, cs_insdate, cs_insid, cs_edtdate, cs_edtid, cs_businessnumber, cs_maech from maechul_sum"
    " where cs_cu_no = :cu and cs_date >= :start plan (maechul_sum order ix_maechul_sum_cu_date_no)"
    " order by cs_date, cs_no");
// Its columns, by index.
enum LedgerColumn {
    kLedgerNo, kLedgerDate, kLedgerKind, kLedgerSalesum, kLedgerMyung, kLedgerTax, kLedgerDetail, kLedgerSupply,
    kLedgerVat, kLedgerMemo, kLedgerInsDate, kLedgerInsId, kLedgerEdtDate, kLedgerEdtId, kLedgerBusiness, kLedgerMaech
};

struct CustomerLedger {
    double lastJan = 0; // the present balance (LastJan)
    // Every header of the customer dated on or after the start date, the ones after the end
    // date too, as read: oldest first, in kCustomerLedgerSql's columns; with the balance after
    // each. Kept as read, so a grid shows them without a copy of its own.
    std::shared_ptr<const db::RowSet> headers;
    std::shared_ptr<const std::vector<double>> balances;

    int size() const { return balances ? int(balances->size()) : 0; }
    // The i-th header NEWEST FIRST (dxMemData1): prints and exports walk it from the back.
    LedgerBalanceRow row(int i) const;
};

// The present balance and the walk, in two statements (the headers fetched at once). A start
// date after the end date still reads and walks; the shown rows are then none.
CustomerLedger readCustomerLedger(db::Database &db, int customer, const QDate &start);

// The rows the deal grid shows, those of [start, end]: `count` headers from `first` on in the
// ledger's oldest-first order. None when start > end.
struct LedgerSpan {
    int first = 0, count = 0;
};
LedgerSpan rowsInPeriod(const CustomerLedger &ledger, const QDate &start, const QDate &end);

// ---- totals per kind ----

// Amounts by DealKind, index 0..7 = A..H.
struct KindAmounts {
    std::array<double, 8> byKind{};
    double operator[](QChar kind) const;
    // Adds to its kind; other kinds are ignored.
    void add(const QString &kind, double amount);
    bool isZero() const;
};

// The summary grid's eight amount columns, in its order: 매출 A, 반품입고 D, 수금 E, 수금할인 G,
// 매입 B, 반품출고 C, 지불 F, 지불할인 H.
inline constexpr std::array<char, 8> kSummaryKindOrder{'A', 'D', 'E', 'G', 'B', 'C', 'F', 'H'};

// The four rows of the ledger by customer's summary grid.
struct LedgerTotals {
    KindAmounts today; // "오늘 계"
    KindAmounts month; // "이달 계"
    KindAmounts year;  // "올해 계"
    KindAmounts screen; // "화면 계"
};

// The customer's totals of today, today's month and today's year: ONE statement of 24
// conditional sums (s_now_mc … s_year_jh). With showTotals false (da_total "N") nothing is read
// and all is zero. `screen` stays zero: fill it with screenTotals.
LedgerTotals readCustomerTotals(db::Database &db, int customer, const QDate &today, bool showTotals);

// The same three rows summed over a ledger read from the first of today's year or earlier, which
// then holds every header they count: no second read of the headers.
LedgerTotals totalsOfLedger(const CustomerLedger &ledger, const QDate &today);

// The columns of a deal grid the screen totals read. Fields as named in a GridModel.
struct AmountFields {
    QString kind = QStringLiteral("gbcodefirst");
    QString deal = QStringLiteral("ipchul");   // 거래액, counted for A–D
    QString payment = QStringLiteral("suji");  // 결제액, counted for E, F
    QString discount = QStringLiteral("halin"); // 할인액, counted for G, H
};

// "화면 계" / WriteKindTotals: the sums (and counts) over the given records, which are the rows the
// grid's filter lets through (Grid::filteredRecords()). Rows of other kinds count nowhere.
struct ScreenTotals {
    KindAmounts sums;
    std::array<int, 8> counts{}; // A..H
};
ScreenTotals screenTotals(const grid::GridModel &model, const std::vector<int> &records,
                          const AmountFields &fields = {});

// ---- balances over a period (the balance reports) ----

// A customer over the period [start, end]: the balance at the end of `end`, the one before
// `start` and the period's sums by kind; the latest dates of its A/B and E/F headers at any date.
// Start after end: no period sums, both balances that at the end of `end`.
struct CustomerRange {
    int no = 0;
    double atEnd = 0;       // balanceAtEndOfDay(end)
    double beforeStart = 0; // balanceBeforePeriod(start), start <= end
    KindAmounts period;
    QString lastDeal, lastPayment; // "yyyy-mm-dd"; empty when none
};

// A derived table of one row per customer with headers from :rangestart on (or after
// :rangeend): cs_cu_no, later (the summed effect of the headers after :rangeend), now_a … now_h
// (period sums by kind). Binds :rangestart and :rangeend (rangeParams). Join it to customer on
// cs_cu_no = cu_no; a customer without such headers has neither later nor period sums.
QString customerRangeSql();
// The select columns last_a, last_b, last_e and last_f of the customer whose key is the column
// `customer` (e.g. "c.cu_no"): the newest date of its headers of that kind at any date, null
// when none. Its latest deal is the later of A and B, its latest payment that of E and F.
QString latestDatesSql(const QString &customer);
// The later of two "yyyy-mm-dd" dates; empty when both are.
QString laterDate(QStringView a, QStringView b);
db::Params rangeParams(const QDate &start, const QDate &end);
// The column names of the derived table's eight period sums, A..H.
QString periodSumColumn(QChar kind);
// The balances of one customer from its present balance, the later effect and the period sums,
// undone on the walk's signs.
void completeRange(CustomerRange &range, double present, double laterEffect);
// Every customer, in key order, in one statement.
std::vector<CustomerRange> customerRanges(db::Database &db, const QDate &start, const QDate &end);

// A money book over the period: in (E, I, K) and out (F, J, L) of the period, the balance at the
// end of `end` and the one before `start`.
struct BookRange {
    int no = 0;
    double moneyIn = 0, moneyOut = 0;
    double atEnd = 0, beforeStart = 0;
};
// A derived table of one row per book with rows: su_bo_no, later_in, later_out, now_in, now_out;
// binds :rangestart and :rangeend. Join it to books on su_bo_no = bo_no.
QString bookRangeSql();
void completeBookRange(BookRange &range, double present, double laterIn, double laterOut);
// Every book, in key order, in one statement.
std::vector<BookRange> bookRanges(db::Database &db, const QDate &start, const QDate &end);

} // namespace kovantu::ledgers
