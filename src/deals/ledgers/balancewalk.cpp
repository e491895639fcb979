/*
 * Works out past balances of customers and cash books by starting from the present balance on
 * record and undoing what was dated later. The signs of the header kinds exist twice, in kindSign
 * for memory and in the SQL of effectSql and customerRangeSql, and must stay the same in both.
 * Single balances and day lists let the database sum the later records; the range functions also
 * fetch the sums of the period and derive the balances at its two ends from them. The customer
 * ledger reads its headers once and walks back through them. Dates are compared as text, so
 * dateText must sort in date order.
 */
#include "deals/ledgers/balancewalk.h"

#include "platform/db/query.h"
#include "platform/db/rowreader.h"
#include "platform/text/datetext.h"
#include "platform/grid/gridmodel.h"

#include <QStringList>

#include <algorithm>

namespace kovantu::ledgers {

using text::dateText;

namespace {

// Gives 0 to 7 for A to H, the index into the labels, the sums by kind and the counts. Anything
// else, lower case included, gives -1, which callers must test before indexing.
int kindIndex(QChar kind)
{
    const char16_t k = kind.unicode();
    return k >= u'A' && k <= u'H' ? int(k - u'A') : -1;
}

// The effect of one header in SQL, the same signs as balanceEffect.
QString effectSql(const QString &alias)
{
    // One arg fills each of the alias markers. A kind outside A to H counts 0, as in kindSign.
    return QStringLiteral("case when %1.cs_gbcode_first in ('A','D','F','H') then %1.cs_salesum "
                          "when %1.cs_gbcode_first in ('B','C','E','G') then -%1.cs_salesum else 0 end")
        .arg(alias);
}

// The present balance less the summed effect of the headers the condition picks.
double presentLess(db::Database &db, const QString &condition, const db::Params &params)
{
    // Both parts are coalesced, so a customer who is not there or has no matching header counts 0
    // instead of turning the result null; rdb$database supplies the single row to select from. The
    // condition must name the headers as g. With 1,000 now, and a sale of 300 and a collection of
    // 100 picked, the result is 1,000 - 200 = 800.
    return db::scalarDouble(db,
                            QStringLiteral("select coalesce((select c.cu_nowwon from customer c where c.cu_no = :cu), 0)"
                                           " - coalesce((select sum(%1) from maechul_sum g where g.cs_cu_no = :cu and %2), 0)"
                                           " from rdb$database")
                                .arg(effectSql(QStringLiteral("g")), condition),
                            params);
}

} // namespace

// The sign with which a header's sum moves the customer's balance: a sale raises it, a collection
// lowers it. Returns have the sign of their own side, D like A and C like B, because the sum
// itself is negative, as the workbook import writes it: a D header of -300 lowers the balance by
// 300. A text that is not one letter from A to H gives 0.
int kindSign(QStringView kind)
{
    if (kind.size() != 1)
        return 0;
    switch (kind.at(0).unicode()) {
    case u'A':
    case u'D':
    case u'F':
    case u'H':
        return 1;
    case u'B':
    case u'C':
    case u'E':
    case u'G':
        return -1;
    default:
        return 0;
    }
}

double balanceEffect(const QString &kind, double salesum)
{
    return kindSign(kind) * salesum;
}

QString kindLabel(QStringView kind)
{
    // In the order of kindIndex, A first; an unknown kind gets an empty label.
    static const QString labels[8] = {
        QStringLiteral("매출"), QStringLiteral("매입"), QStringLiteral("반출"), QStringLiteral("반입"),
        QStringLiteral("수금"), QStringLiteral("지불"), QStringLiteral("수할"), QStringLiteral("지할")};
    const int i = kind.size() == 1 ? kindIndex(kind.at(0)) : -1;
    return i >= 0 ? labels[i] : QString();
}

// Takes the effects oldest first and walks from the newest back. With 100 now and effects 50, -20
// and 30 the result is 90, 70, 100: the last header ends at the present balance, and each step
// undoes the header just passed. The loop condition lets the unsigned index stop at 0, and no
// effects give an empty result.
std::vector<double> balancesAfterEach(double present, const std::vector<double> &effects)
{
    std::vector<double> out(effects.size());
    double balance = present;
    for (size_t i = effects.size(); i-- > 0;) {
        out[i] = balance;
        balance -= effects[i];
    }
    return out;
}

// A customer who is not there has a balance of 0.
double presentBalance(db::Database &db, int customer)
{
    const db::RowSet present = db::readRows(db, QStringLiteral("select cu_nowwon from customer where cu_no = :cu"),
                                            {{QStringLiteral(":cu"), customer}});
    return present.rowCount() > 0 ? present.real(0, 0) : 0.0;
}

// Later means a later date, or the same date with a higher number: of headers 7 and 9 on one day,
// the balance after 7 leaves 9 out. If the header does not exist, the condition picks nothing and
// the present balance comes back.
double balanceAfterHeader(db::Database &db, int customer, int header)
{
    return presentLess(db,
                       QStringLiteral("exists (select 1 from maechul_sum h where h.cs_no = :h and"
                                      " (g.cs_date > h.cs_date or (g.cs_date = h.cs_date and g.cs_no > h.cs_no)))"),
                       {{QStringLiteral(":cu"), customer}, {QStringLiteral(":h"), header}});
}

// The day's own headers stay in the balance, since only later dates are undone.
double balanceAtEndOfDay(db::Database &db, int customer, const QDate &day)
{
    return presentLess(db, QStringLiteral("g.cs_date > :d"), {{QStringLiteral(":cu"), customer}, {QStringLiteral(":d"), dateText(day)}});
}

// The headers of the start day are undone too, so this is the balance at the end of the day
// before.
double balanceBeforePeriod(db::Database &db, int customer, const QDate &start)
{
    return presentLess(db, QStringLiteral("g.cs_date >= :d"), {{QStringLiteral(":cu"), customer}, {QStringLiteral(":d"), dateText(start)}});
}

namespace {

// Sums the later headers per customer before the join, so each customer yields one row; the left
// join keeps those with nothing later. Both callers read the columns by position: number, balance,
// cu_gubun.
db::RowSet readEndOfDayBalances(db::Database &db, const QDate &day)
{
    return db::readRows(
        db,
        QStringLiteral("select c.cu_no, c.cu_nowwon - coalesce(s.later, 0), c.cu_gubun from customer c left join"
                       " (select g.cs_cu_no, sum(%1) later from maechul_sum g where g.cs_date > :d"
                       " group by g.cs_cu_no) s on s.cs_cu_no = c.cu_no order by c.cu_no")
            .arg(effectSql(QStringLiteral("g"))),
        {{QStringLiteral(":d"), dateText(day)}});
}

} // namespace

std::map<int, double> balancesAtEndOfDay(db::Database &db, const QDate &day)
{
    const db::RowSet rows = readEndOfDayBalances(db, day);
    std::map<int, double> out;
    for (int r = 0; r < rows.rowCount(); ++r)
        out[int(rows.integer(r, 0))] = rows.real(r, 1);
    return out;
}

// Keeps the query's order by customer number; the balance is column 1 and cu_gubun column 2, the
// reverse of their order in the struct.
std::vector<CustomerBalance> customerBalancesAtEndOfDay(db::Database &db, const QDate &day)
{
    const db::RowSet rows = readEndOfDayBalances(db, day);
    std::vector<CustomerBalance> out;
    out.reserve(size_t(rows.rowCount()));
    for (int r = 0; r < rows.rowCount(); ++r)
        out.push_back({int(rows.integer(r, 0)), rows.string(r, 2), rows.real(r, 1)});
    return out;
}

// Kind A gives "now_a". customerRangeSql names its sums this way and customerRanges selects them
// by the same names, so both must build them here.
QString periodSumColumn(QChar kind)
{
    return QStringLiteral("now_") + kind.toLower();
}

QString customerRangeSql()
{
    // Only the headers dated from the start on, or after the end where the start lies after it,
    // along the date index: the latest dates are no part of it (latestDatesSql). They are summed
    // by kind and side of the end first, with no expression per header; the few sums are then
    // told apart by kind.
    QString sums;
    for (char k = 'A'; k <= 'H'; ++k)
        sums += QStringLiteral(", sum(case when t.later = 0 and t.kind = '%1' then t.salesum else 0 end) %2")
                    .arg(QString(QLatin1Char(k)), periodSumColumn(QLatin1Char(k)));
    // The inner select groups by customer, kind and side of the end, so the eight kinds leave at
    // most 16 sums per customer for the outer case expressions to sort into columns.
    return QStringLiteral("select t.cs_cu_no, sum(case when t.later = 1 then %1 else 0 end) later%2"
                          " from (select g.cs_cu_no, g.cs_gbcode_first kind, iif(g.cs_date > :rangeend, 1, 0) later,"
                          " sum(g.cs_salesum) salesum from maechul_sum g where g.cs_date >= :rangestart"
                          " or g.cs_date > :rangeend group by 1, 2, 3) t group by t.cs_cu_no")
        .arg(QStringLiteral("case when t.kind in ('A','D','F','H') then t.salesum "
                            "when t.kind in ('B','C','E','G') then -t.salesum else 0 end"),
             sums);
}

namespace {

// The customer's newest header date of one kind, along the descending index by customer, kind
// and date: one step into the index, whatever the number of its headers.
QString latestOfKind(const QString &customer, char kind)
{
    // The condition already fixes the customer and the kind; they are repeated in the order so
    // that it matches the index column for column.
    return QStringLiteral("(select first 1 l.cs_date from maechul_sum l where l.cs_cu_no = %1 and l.cs_gbcode_first = '%2'"
                          " order by l.cs_cu_no desc, l.cs_gbcode_first desc, l.cs_date desc)")
        .arg(customer, QString(QLatin1Char(kind)));
}

} // namespace

QString latestDatesSql(const QString &customer)
{
    // One column a kind: the later of two is taken in memory, where the engine would run both
    // subqueries twice to keep a null from winning.
    QStringList columns;
    // Yields last_a, last_b, last_e and last_f in this order, which customerRanges reads by
    // position as two pairs: deals, then payments.
    for (char k : {'A', 'B', 'E', 'F'})
        columns << latestOfKind(customer, k) + QStringLiteral(" last_") + QLatin1Char(char(k - 'A' + 'a'));
    return columns.join(QStringLiteral(", "));
}

// Compares the texts. An empty one sorts before any date and so loses to it; two empty ones give
// an empty result.
QString laterDate(QStringView a, QStringView b)
{
    return (a < b ? b : a).toString();
}

db::Params rangeParams(const QDate &start, const QDate &end)
{
    return {{QStringLiteral("rangestart"), dateText(start)}, {QStringLiteral("rangeend"), dateText(end)}};
}

// Needs range.period filled beforehand. With 1,000 now and a later effect of 200 the end stands at
// 800; sales of 500 and collections of 300 within the period then give 800 - 500 + 300 = 600
// before the start.
void completeRange(CustomerRange &range, double present, double laterEffect)
{
    range.atEnd = present - laterEffect;
    double before = range.atEnd;
    for (int i = 0; i < 8; ++i)
        before -= kindSign(QString(QChar(u'A' + i))) * range.period.byKind[size_t(i)];
    range.beforeStart = before;
}

std::vector<CustomerRange> customerRanges(db::Database &db, const QDate &start, const QDate &end)
{
    QString columns;
    for (char k = 'A'; k <= 'H'; ++k)
        columns += QStringLiteral(", coalesce(r.%1, 0)").arg(periodSumColumn(QLatin1Char(k)));
    // Column positions used below: 0 the number, 1 the present balance, 2 the later effect, 3 to 6
    // the latest dates, 7 to 14 the sums of A to H. The markers are numbered by argument, so %3
    // stands before %1 in the text. Customers without headers stay in through the left join, with
    // their sums at 0.
    const db::RowSet rows = db::readRows(
        db,
        QStringLiteral("select c.cu_no, coalesce(c.cu_nowwon, 0), coalesce(r.later, 0), %3%1"
                       " from customer c left join (%2) r on r.cs_cu_no = c.cu_no order by c.cu_no")
            .arg(columns, customerRangeSql(), latestDatesSql(QStringLiteral("c.cu_no"))),
        rangeParams(start, end));
    std::vector<CustomerRange> out(size_t(rows.rowCount()));
    for (int r = 0; r < rows.rowCount(); ++r) {
        CustomerRange &c = out[size_t(r)];
        c.no = int(rows.integer(r, 0));
        c.lastDeal = laterDate(rows.text(r, 3), rows.text(r, 4));
        c.lastPayment = laterDate(rows.text(r, 5), rows.text(r, 6));
        for (int k = 0; k < 8; ++k)
            c.period.byKind[size_t(k)] = rows.real(r, 7 + k);
        // Last, because it works on the sums by kind set just above.
        completeRange(c, rows.real(r, 1), rows.real(r, 2));
    }
    return out;
}

QString bookRangeSql()
{
    // As the customers' range: summed by kind and side of the end first, then told apart.
    const auto sum = [](const char *later, const char *kinds, const char *name) {
        // Builds one output column: later "1" takes rows after the end, "0" those within the
        // period. I, K and E are money in, J, L and F money out.
        return QStringLiteral(", sum(case when t.later = %1 and t.kind in %2 then t.won else 0 end) %3")
            .arg(QLatin1String(later), QLatin1String(kinds), QLatin1String(name));
    };
    // Rows without a book number above 0 are left out, as they belong to no balance here.
    return QStringLiteral("select t.su_bo_no%1%2%3%4 from (select su_bo_no, su_gbcode_first kind,"
                          " iif(su_date > :rangeend, 1, 0) later, sum(su_won) won from sugum where su_bo_no > 0"
                          " and (su_date > :rangeend or su_date >= :rangestart) group by 1, 2, 3) t group by t.su_bo_no")
        .arg(sum("1", "('I','K','E')", "later_in"), sum("1", "('J','L','F')", "later_out"),
             sum("0", "('I','K','E')", "now_in"), sum("0", "('J','L','F')", "now_out"));
}

// The same walk back for a book, with money in and out held apart. With 1,000 now and 300 in and
// 100 out later, the end is 100 + 1,000 - 300 = 800; 500 in and 200 out during the period give 200
// + 800 - 500 = 500 before it. moneyIn and moneyOut must be set first.
void completeBookRange(BookRange &range, double present, double laterIn, double laterOut)
{
    range.atEnd = (laterOut + present) - laterIn;
    range.beforeStart = (range.moneyOut + range.atEnd) - range.moneyIn;
}

std::vector<BookRange> bookRanges(db::Database &db, const QDate &start, const QDate &end)
{
    // Books without any rows in sugum stay in the result, with sums of 0 and both balances equal
    // to the present one.
    const db::RowSet rows = db::readRows(
        db,
        QStringLiteral("select b.bo_no, coalesce(b.bo_prbalance, 0), coalesce(r.later_in, 0), coalesce(r.later_out, 0),"
                       " coalesce(r.now_in, 0), coalesce(r.now_out, 0) from books b left join (%1) r"
                       " on r.su_bo_no = b.bo_no order by b.bo_no")
            .arg(bookRangeSql()),
        rangeParams(start, end));
    std::vector<BookRange> out(size_t(rows.rowCount()));
    for (int r = 0; r < rows.rowCount(); ++r) {
        BookRange &b = out[size_t(r)];
        b.no = int(rows.integer(r, 0));
        b.moneyIn = rows.real(r, 4);
        b.moneyOut = rows.real(r, 5);
        completeBookRange(b, rows.real(r, 1), rows.real(r, 2), rows.real(r, 3));
    }
    return out;
}

// The signs in the SQL are those of undoing: later money out is added back and later money in
// taken off. 300 in and 100 out after the day sum to -200, so 1,000 now gives 800, as
// completeBookRange would.
std::vector<BookBalance> bookBalancesAtEndOfDay(db::Database &db, const QDate &day)
{
    // The later rows summed per book first, so the join does not multiply the books.
    const db::RowSet rows = db::readRows(
        db,
        QStringLiteral("select b.bo_no, b.bo_name, b.bo_type, coalesce(b.bo_prbalance, 0) + coalesce(s.later, 0) from books b"
                       " left join (select su_bo_no, sum(case when su_gbcode_first in ('J','L','F') then su_won"
                       " when su_gbcode_first in ('I','K','E') then -su_won else 0 end) later from sugum"
                       " where su_date > :d group by su_bo_no) s on s.su_bo_no = b.bo_no order by b.bo_no"),
        {{QStringLiteral(":d"), dateText(day)}});
    std::vector<BookBalance> out;
    out.reserve(size_t(rows.rowCount()));
    for (int r = 0; r < rows.rowCount(); ++r)
        out.push_back({int(rows.integer(r, 0)), rows.string(r, 1), rows.string(r, 2), rows.real(r, 3)});
    return out;
}

QString kindText(QStringView kind)
{
    // Known kinds return a copy of a shared string, which costs no allocation per row; another
    // text is passed through as it is.
    static const QString letters[8] = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                                       QStringLiteral("D"), QStringLiteral("E"), QStringLiteral("F"),
                                       QStringLiteral("G"), QStringLiteral("H")};
    const int i = kind.size() == 1 ? kindIndex(kind.at(0)) : -1;
    return i >= 0 ? letters[i] : kind.toString();
}

// Reads a customer's headers from start on and pairs each with the balance after it.
CustomerLedger readCustomerLedger(db::Database &db, int customer, const QDate &start)
{
    CustomerLedger ledger;
    // The present balance and the headers walked back from it read in one state of the books.
    const db::ReadSnapshot snapshot(db);
    ledger.lastJan = presentBalance(db, customer);
    // Held by shared pointers, so copies of the ledger share one set of rows and balances.
    auto headers = std::make_shared<const db::RowSet>(db::readRows(
        db, kCustomerLedgerSql, {{QStringLiteral(":cu"), customer}, {QStringLiteral(":start"), dateText(start)}}));
    // Each balance the one after its header: from the present balance, undo the later header's
    // effect before moving to the earlier one.
    const int n = headers->rowCount();
    auto balances = std::make_shared<std::vector<double>>(size_t(n));
    // The same walk as balancesAfterEach, taken straight from the rows. It relies on
    // kCustomerLedgerSql giving the headers oldest first and up to the newest, since the present
    // balance is assigned to the last one.
    double balance = ledger.lastJan;
    for (int i = n; i-- > 0;) {
        (*balances)[size_t(i)] = balance;
        balance -= kindSign(headers->text(i, kLedgerKind)) * headers->real(i, kLedgerSalesum);
    }
    ledger.headers = std::move(headers);
    ledger.balances = std::move(balances);
    return ledger;
}

LedgerBalanceRow CustomerLedger::row(int i) const
{
    const db::RowSet &h = *headers;
    // Row 0 is the newest header while the rows are stored oldest first: with 5 headers, i = 0
    // reads 4 and i = 4 reads 0. i must lie within the size, and the ledger must have been read.
    const int at = size() - 1 - i;
    LedgerBalanceRow r;
    r.no = int(h.integer(at, kLedgerNo));
    r.date = h.string(at, kLedgerDate);
    r.kind = kindText(h.text(at, kLedgerKind));
    r.gubun = kindLabel(r.kind);
    r.salesum = h.real(at, kLedgerSalesum);
    r.myung = h.text(at, kLedgerMyung) == u"Y";
    r.tax = h.text(at, kLedgerTax) == u"Y";
    r.detail = h.string(at, kLedgerDetail);
    r.supplyamt = h.real(at, kLedgerSupply);
    r.vatamt = h.real(at, kLedgerVat);
    r.memo = h.string(at, kLedgerMemo);
    r.insdate = h.string(at, kLedgerInsDate);
    r.insid = h.string(at, kLedgerInsId);
    r.edtdate = h.string(at, kLedgerEdtDate);
    r.edtid = h.string(at, kLedgerEdtId);
    r.businessnumber = h.string(at, kLedgerBusiness);
    r.maech = h.string(at, kLedgerMaech);
    r.hapmoney = (*balances)[size_t(at)];
    return r;
}

// Finds the headers dated from start to end, both days included. The span counts in the stored
// order, oldest first, not in the order of row(). It relies on ascending dates: for the 1st, 3rd,
// 3rd and 5th, a period from the 2nd to the 3rd gives first 1 and count 2. A start after the end,
// or a ledger not yet read, gives the default span.
LedgerSpan rowsInPeriod(const CustomerLedger &ledger, const QDate &start, const QDate &end)
{
    LedgerSpan span;
    if (start > end || !ledger.headers)
        return span;
    const db::RowSet &h = *ledger.headers;
    const QString from = dateText(start);
    const QString to = dateText(end);
    const int n = ledger.size();
    int first = 0;
    while (first < n && h.text(first, kLedgerDate) < QStringView(from))
        ++first;
    int last = first;
    while (last < n && h.text(last, kLedgerDate) <= QStringView(to))
        ++last;
    span.first = first;
    span.count = last - first;
    return span;
}

// An unknown kind reads as 0, and add() below drops its amount, so neither touches the array out
// of range.
double KindAmounts::operator[](QChar kind) const
{
    const int i = kindIndex(kind);
    return i < 0 ? 0 : byKind[size_t(i)];
}

void KindAmounts::add(const QString &kind, double amount)
{
    const int i = kind.size() == 1 ? kindIndex(kind.at(0)) : -1;
    if (i >= 0)
        byKind[size_t(i)] += amount;
}

bool KindAmounts::isZero() const
{
    // An exact test: sums that cancel within a kind count as zero, a remainder left by rounding
    // does not.
    return std::all_of(byKind.begin(), byKind.end(), [](double v) { return v == 0; });
}

LedgerTotals readCustomerTotals(db::Database &db, int customer, const QDate &today, bool showTotals)
{
    LedgerTotals totals;
    // Without totals to show, the query is not run and the sums keep their initial values.
    if (!showTotals)
        return totals;
    static const char *const suffix[8] = {"mc", "mi", "bc", "bi", "sg", "jb", "sh", "jh"};
    // Built once and reused. The range is the outer loop and the kind the inner one, which fixes
    // the positions read below: 0 to 7 today, 8 to 15 the month, 16 to 23 the year, so the month's
    // E is column 12.
    static const QString sql = [] {
        QStringList sums;
        for (const auto &[range, name] : {std::pair{"d", "now"}, std::pair{"m", "month"}, std::pair{"y", "year"}})
            for (int k = 0; k < 8; ++k)
                sums << QStringLiteral("sum(case when (cs_date between :startdate%1 and :enddate%1) and "
                                       "(cs_gbcode_first = '%2') then cs_salesum else 0 end) s_%3_%4")
                            .arg(QLatin1String(range), QChar(u'A' + k), QLatin1String(name), QLatin1String(suffix[k]));
        return QStringLiteral("select ") + sums.join(QStringLiteral(", "))
               + QStringLiteral(" from maechul_sum where cs_cu_no = :cu");
    }();
    // The month's last day is found as the day before the first of the next month, which holds for
    // any month length.
    const QDate monthStart(today.year(), today.month(), 1);
    const db::RowSet sums = db::readRows(db, sql,
                           {{QStringLiteral(":cu"), customer},
                            {QStringLiteral(":startdated"), dateText(today)},
                            {QStringLiteral(":enddated"), dateText(today)},
                            {QStringLiteral(":startdatem"), dateText(monthStart)},
                            {QStringLiteral(":enddatem"), dateText(monthStart.addMonths(1).addDays(-1))},
                            {QStringLiteral(":startdatey"), dateText(QDate(today.year(), 1, 1))},
                            {QStringLiteral(":enddatey"), dateText(QDate(today.year(), 12, 31))}});
    if (sums.rowCount() > 0)
        for (int k = 0; k < 8; ++k) {
            totals.today.byKind[size_t(k)] = sums.real(0, k);
            totals.month.byKind[size_t(k)] = sums.real(0, 8 + k);
            totals.year.byKind[size_t(k)] = sums.real(0, 16 + k);
        }
    return totals;
}

// Gives the same three sets of sums from a ledger already in memory, without a query. Only headers
// the ledger holds can count, so for a full year it must start no later than 1 January.
LedgerTotals totalsOfLedger(const CustomerLedger &ledger, const QDate &today)
{
    LedgerTotals totals;
    if (!ledger.headers)
        return totals;
    const db::RowSet &h = *ledger.headers;
    const QDate monthStart(today.year(), today.month(), 1);
    const QString day = dateText(today);
    const QString monthFrom = dateText(monthStart), monthTo = dateText(monthStart.addMonths(1).addDays(-1));
    const QString yearFrom = dateText(QDate(today.year(), 1, 1)), yearTo = dateText(QDate(today.year(), 12, 31));
    for (int i = 0; i < ledger.size(); ++i) {
        const QStringView kind = h.text(i, kLedgerKind), date = h.text(i, kLedgerDate);
        const int k = kind.size() == 1 ? kindIndex(kind.at(0)) : -1;
        // Skips unknown kinds and other years first. The month and the day lie within the year, so
        // a header of today is added to all three sums.
        if (k < 0 || date < QStringView(yearFrom) || date > QStringView(yearTo))
            continue;
        const double sum = h.real(i, kLedgerSalesum);
        totals.year.byKind[size_t(k)] += sum;
        if (date >= QStringView(monthFrom) && date <= QStringView(monthTo))
            totals.month.byKind[size_t(k)] += sum;
        if (date == QStringView(day))
            totals.today.byKind[size_t(k)] += sum;
    }
    return totals;
}

// Sums and counts the given grid records by kind. Without a kind column nothing can be assigned
// and the totals stay as they start.
ScreenTotals screenTotals(const grid::GridModel &model, const std::vector<int> &records, const AmountFields &fields)
{
    ScreenTotals t;
    const int kind = model.columnIndex(fields.kind);
    const int deal = model.columnIndex(fields.deal);
    const int payment = model.columnIndex(fields.payment);
    const int discount = model.columnIndex(fields.discount);
    if (kind < 0)
        return t;
    for (int r : records) {
        const QString k = model.value(r, kind).toString();
        const int i = k.size() == 1 ? kindIndex(k.at(0)) : -1;
        if (i < 0)
            continue;
        // A to D take their amount from the deal column, E and F from the payment column, G and H
        // from the discount column. If the grid lacks that column the record is still counted,
        // with no amount added.
        const int from = i < 4 ? deal : (i < 6 ? payment : discount);
        if (from >= 0)
            t.sums.byKind[size_t(i)] += model.value(r, from).toDouble();
        ++t.counts[size_t(i)];
    }
    return t;
}

} // namespace kovantu::ledgers
