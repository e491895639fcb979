#include "deals/ledgers/balancewalk.h"

#include "platform/db/query.h"
#include "platform/text/datetext.h"
#include "platform/grid/gridmodel.h"

#include <QSqlQuery>
#include <QStringList>

#include <algorithm>

namespace kovantu::ledgers {

using text::dateText;

namespace {

int kindIndex(QChar kind)
{
    const char16_t k = kind.unicode();
    return k >= u'A' && k <= u'H' ? int(k - u'A') : -1;
}

// The effect of one header in SQL, the same signs as balanceEffect.
QString effectSql(const QString &alias)
{
    return QStringLiteral("case when %1.cs_gbcode_first in ('A','D','F','H') then %1.cs_salesum "
                          "when %1.cs_gbcode_first in ('B','C','E','G') then -%1.cs_salesum else 0 end")
        .arg(alias);
}

// The present balance less the summed effect of the headers the condition picks.
double presentLess(db::Database &db, const QString &condition, const db::Params &params)
{
    return db::scalarDouble(db,
                            QStringLiteral("select coalesce((select c.cu_nowwon from customer c where c.cu_no = :cu), 0)"
                                           " - coalesce((select sum(%1) from maechul_sum g where g.cs_cu_no = :cu and %2), 0)"
                                           " from rdb$database")
                                .arg(effectSql(QStringLiteral("g")), condition),
                            params);
}

} // namespace

int kindSign(const QString &kind)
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

QString kindLabel(const QString &kind)
{
    static const QString labels[8] = {
        QStringLiteral("매출"), QStringLiteral("매입"), QStringLiteral("반출"), QStringLiteral("반입"),
        QStringLiteral("수금"), QStringLiteral("지불"), QStringLiteral("수할"), QStringLiteral("지할")};
    const int i = kind.size() == 1 ? kindIndex(kind.at(0)) : -1;
    return i >= 0 ? labels[i] : QString();
}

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

double presentBalance(db::Database &db, int customer)
{
    return db::scalarDouble(db, QStringLiteral("select cu_nowwon from customer where cu_no = :cu"), {{QStringLiteral(":cu"), customer}});
}

double balanceAfterHeader(db::Database &db, int customer, int header)
{
    return presentLess(db,
                       QStringLiteral("exists (select 1 from maechul_sum h where h.cs_no = :h and"
                                      " (g.cs_date > h.cs_date or (g.cs_date = h.cs_date and g.cs_no > h.cs_no)))"),
                       {{QStringLiteral(":cu"), customer}, {QStringLiteral(":h"), header}});
}

double balanceAtEndOfDay(db::Database &db, int customer, const QDate &day)
{
    return presentLess(db, QStringLiteral("g.cs_date > :d"), {{QStringLiteral(":cu"), customer}, {QStringLiteral(":d"), dateText(day)}});
}

double balanceBeforePeriod(db::Database &db, int customer, const QDate &start)
{
    return presentLess(db, QStringLiteral("g.cs_date >= :d"), {{QStringLiteral(":cu"), customer}, {QStringLiteral(":d"), dateText(start)}});
}

std::map<int, double> balancesAtEndOfDay(db::Database &db, const QDate &day)
{
    QSqlQuery q = db::exec(db,
                           QStringLiteral("select c.cu_no, c.cu_nowwon - coalesce(s.later, 0) from customer c left join"
                                          " (select g.cs_cu_no, sum(%1) later from maechul_sum g where g.cs_date > :d"
                                          " group by g.cs_cu_no) s on s.cs_cu_no = c.cu_no")
                               .arg(effectSql(QStringLiteral("g"))),
                           {{QStringLiteral(":d"), dateText(day)}});
    std::map<int, double> out;
    while (q.next())
        out[q.value(0).toInt()] = q.value(1).toDouble();
    return out;
}

CustomerLedger readCustomerLedger(db::Database &db, int customer, const QDate &start)
{
    CustomerLedger ledger;
    ledger.lastJan = presentBalance(db, customer);
    QSqlQuery q = db::exec(db,
                           QStringLiteral("select cs_no, cs_date, cs_gbcode_first, cs_salesum, cs_myung, cs_tax, cs_detail,"
                                          " cs_supplyamt, cs_vatamt, cs_memo, cs_insdate, cs_insid, cs_edtdate, cs_edtid,"
                                          " cs_businessnumber, cs_maech from maechul_sum"
                                          " where cs_cu_no = :cu and cs_date >= :start order by cs_date, cs_no"),
                           {{QStringLiteral(":cu"), customer}, {QStringLiteral(":start"), dateText(start)}});
    std::vector<LedgerBalanceRow> ascending;
    while (q.next()) {
        LedgerBalanceRow r;
        r.no = q.value(0).toInt();
        r.date = q.value(1).toString();
        r.kind = q.value(2).toString();
        r.salesum = q.value(3).toDouble();
        r.myung = q.value(4).toString() == QLatin1String("Y");
        r.tax = q.value(5).toString() == QLatin1String("Y");
        r.detail = q.value(6).toString();
        r.supplyamt = q.value(7).toDouble();
        r.vatamt = q.value(8).toDouble();
        r.memo = q.value(9).toString();
        r.insdate = q.value(10).toString();
        r.insid = q.value(11).toString();
        r.edtdate = q.value(12).toString();
        r.edtid = q.value(13).toString();
        r.businessnumber = q.value(14).toString();
        r.maech = q.value(15).toString();
        r.gubun = kindLabel(r.kind);
        ascending.push_back(std::move(r));
    }
    // Newest first, each balance the one after its header: undo the later header's effect
    // before moving to the earlier one.
    ledger.rows.reserve(ascending.size());
    double balance = ledger.lastJan;
    for (size_t i = ascending.size(); i-- > 0;) {
        ascending[i].hapmoney = balance;
        balance -= balanceEffect(ascending[i].kind, ascending[i].salesum);
        ledger.rows.push_back(std::move(ascending[i]));
    }
    return ledger;
}

std::vector<const LedgerBalanceRow *> rowsInPeriod(const CustomerLedger &ledger, const QDate &start, const QDate &end)
{
    std::vector<const LedgerBalanceRow *> out;
    const QString from = dateText(start);
    const QString to = dateText(end);
    for (auto it = ledger.rows.rbegin(); it != ledger.rows.rend(); ++it) {
        if (it->date > to)
            break; // everything after it is later
        if (it->date >= from)
            out.push_back(&*it);
    }
    return out;
}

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
    return std::all_of(byKind.begin(), byKind.end(), [](double v) { return v == 0; });
}

LedgerTotals readCustomerTotals(db::Database &db, int customer, const QDate &today, bool showTotals)
{
    LedgerTotals totals;
    if (!showTotals)
        return totals;
    static const char *const suffix[8] = {"mc", "mi", "bc", "bi", "sg", "jb", "sh", "jh"};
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
    const QDate monthStart(today.year(), today.month(), 1);
    QSqlQuery q = db::exec(db, sql,
                           {{QStringLiteral(":cu"), customer},
                            {QStringLiteral(":startdated"), dateText(today)},
                            {QStringLiteral(":enddated"), dateText(today)},
                            {QStringLiteral(":startdatem"), dateText(monthStart)},
                            {QStringLiteral(":enddatem"), dateText(monthStart.addMonths(1).addDays(-1))},
                            {QStringLiteral(":startdatey"), dateText(QDate(today.year(), 1, 1))},
                            {QStringLiteral(":enddatey"), dateText(QDate(today.year(), 12, 31))}});
    if (q.next())
        for (int k = 0; k < 8; ++k) {
            totals.today.byKind[size_t(k)] = q.value(k).toDouble();
            totals.month.byKind[size_t(k)] = q.value(8 + k).toDouble();
            totals.year.byKind[size_t(k)] = q.value(16 + k).toDouble();
        }
    return totals;
}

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
        const int from = i < 4 ? deal : (i < 6 ? payment : discount);
        if (from >= 0)
            t.sums.byKind[size_t(i)] += model.value(r, from).toDouble();
        ++t.counts[size_t(i)];
    }
    return t;
}

} // namespace kovantu::ledgers
