// The two deal ledgers' refresh on a full business (the shared benchmark data), each beside the
// cheapest bare way to the same result and one more bare way through Qt's driver:
// - the ledger by customer for the busy customer's last year: the program reads his headers,
//   walks the balances, fills a grid model and gives the 24 sums; the bare sides fetch the same
//   statement's rows and walk them in a plain loop (the balance after every header from the
//   present one backwards, the 24 sums on the way);
// - the ledger by period for one month: the program fills a grid model and sums per kind; the
//   bare sides fetch the same rows and count and sum per kind in a plain loop.
// The program side calls the very functions the windows call, into a grid model with no view
// painting, and is checked against statements of its own (row count, opening balance, present
// balance, the 24 sums, the totals per kind); each bare side is checked against the program's
// result (every key in order, every balance, every sum). The three sides run in turn and are
// compared by their medians. The bare sides read the same columns along the index by customer
// and date (by date) in the engine's own order, walking an index in its order costing more than
// the rows, and put them in date and key order by one sort here. Run: kovantu_bench_ledger; the summary at the
// end prints the pairs.

#include "benchmain.h"
#include "datagen.h"
#include "rawclient.h"
#include "sidebyside.h"

#include "deals/ledgers/ledgerqueries.h"
#include "platform/db/query.h"
#include "platform/grid/gridviewmodel.h"

#include <QSqlError>
#include <QSqlQuery>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <tuple>
#include <vector>

using namespace kovantu;
using namespace kovantu::ledgers;
using kovantu::bench::fail;
using kovantu::bench::Side;

namespace {

QString text(const QDate &d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

int kindOf(std::string_view kind)
{
    return kind.size() == 1 && kind[0] >= 'A' && kind[0] <= 'H' ? kind[0] - 'A' : -1;
}

// A, D, F, H raise the balance; B, C, E, G lower it.
constexpr int kSign[8] = {1, -1, -1, 1, -1, 1, -1, 1};

const QString kEffect = QStringLiteral(
    "case when cs_gbcode_first in ('A','D','F','H') then cs_salesum "
    "when cs_gbcode_first in ('B','C','E','G') then -cs_salesum else 0 end");
const QString kPresent = QStringLiteral("select cu_nowwon from customer where cu_no = :cu");
// The ledger by period's statement as the window runs it (no employee filter).
const QString kPeriodRows = QStringLiteral(
    "select cs_myung, cs_tax, cs_date, cs_gbcode_first, cs_cucode, cs_cunick, cs_dacode, cs_daname, cs_detail, "
    "cs_supplyamt, cs_vatamt, cs_salesum, cs_memo, cs_insdate, cs_insid, cs_edtdate, cs_edtid, cs_businessnumber, "
    "cs_no, cs_maech, cs_cu_no, cs_da_no from maechul_sum where (cs_date between :startdate and :enddate) "
    "order by cs_date, cs_no");
enum { PeriodDate = 2, PeriodKind = 3, PeriodSalesum = 11, PeriodNo = 18 };
// The same rows in the engine's order, for the bare sides' own sort.
const QString kPeriodRowsUnordered = QString(kPeriodRows).replace(QStringLiteral(" order by cs_date, cs_no"), QString());
const QString kCustomerRowsUnordered = QString(kCustomerLedgerSql)
                                           .replace(QStringLiteral(" plan (maechul_sum order ix_maechul_sum_cu_date_no)"), QString())
                                           .replace(QStringLiteral(" order by cs_date, cs_no"), QString());

// ---------------------------------------------------------------- what a ledger comes to

// The ledger by customer: the balance after every header, newest first, and the 24 sums (today,
// this month, this year; each by kind A to H).
struct CustomerResult {
    std::vector<std::pair<int, double>> balances;
    std::array<double, 24> sums{};
};

// The ledger by period: every key in order, and the count and sum of each kind.
struct PeriodResult {
    std::vector<int> keys;
    std::array<int, 8> counts{};
    std::array<double, 8> sums{};
};

bool near(double a, double b)
{
    return std::abs(a - b) <= 0.005;
}

// Empty when `got` is `want`, else what differs first.
QString differences(const CustomerResult &want, const CustomerResult &got)
{
    if (got.balances.size() != want.balances.size())
        return QStringLiteral("%1 rows, the program has %2").arg(got.balances.size()).arg(want.balances.size());
    for (std::size_t i = 0; i < want.balances.size(); ++i)
        if (got.balances[i].first != want.balances[i].first || !near(got.balances[i].second, want.balances[i].second))
            return QStringLiteral("row %1: header %2 balance %3, the program has header %4 balance %5")
                .arg(i).arg(got.balances[i].first).arg(got.balances[i].second, 0, 'f', 2)
                .arg(want.balances[i].first).arg(want.balances[i].second, 0, 'f', 2);
    for (std::size_t i = 0; i < want.sums.size(); ++i)
        if (!near(got.sums[i], want.sums[i]))
            return QStringLiteral("sum %1: %2, the program has %3").arg(i).arg(got.sums[i], 0, 'f', 2).arg(want.sums[i], 0, 'f', 2);
    return {};
}

QString differences(const PeriodResult &want, const PeriodResult &got)
{
    if (got.keys != want.keys)
        return QStringLiteral("%1 headers, the program has %2 (or another order)").arg(got.keys.size()).arg(want.keys.size());
    for (int k = 0; k < 8; ++k)
        if (got.counts[std::size_t(k)] != want.counts[std::size_t(k)] || !near(got.sums[std::size_t(k)], want.sums[std::size_t(k)]))
            return QStringLiteral("kind %1: %2 headers of %3, the program has %4 of %5")
                .arg(QChar(u'A' + k)).arg(got.counts[std::size_t(k)]).arg(got.sums[std::size_t(k)], 0, 'f', 2)
                .arg(want.counts[std::size_t(k)]).arg(want.sums[std::size_t(k)], 0, 'f', 2);
    return {};
}

// The plain loop of the bare ledger by customer: the rows oldest first, the 24 sums on the way,
// then the balance after each header from the present one backwards.
class Walk {
public:
    Walk(const QDate &today, std::size_t rows)
    {
        const QDate month(today.year(), today.month(), 1);
        const QDate bounds[6] = {today, today, month, month.addMonths(1).addDays(-1), QDate(today.year(), 1, 1),
                                 QDate(today.year(), 12, 31)};
        for (int i = 0; i < 6; ++i)
            ranges_[std::size_t(i)] = text(bounds[i]).toStdString();
        keys_.reserve(rows);
        effects_.reserve(rows);
    }
    void row(int no, std::string_view date, std::string_view kind, double salesum)
    {
        const int k = kindOf(kind);
        keys_.push_back(no);
        effects_.push_back(k < 0 ? 0 : kSign[k] * salesum);
        if (k < 0)
            return;
        for (std::size_t r = 0; r < 3; ++r)
            if (date >= ranges_[2 * r] && date <= ranges_[2 * r + 1])
                sums_[8 * r + std::size_t(k)] += salesum;
    }
    CustomerResult finish(double present)
    {
        CustomerResult out;
        out.sums = sums_;
        out.balances.resize(keys_.size());
        double balance = present;
        for (std::size_t i = keys_.size(), at = 0; i-- > 0; ++at) {
            out.balances[at] = {keys_[i], balance};
            balance -= effects_[i];
        }
        return out;
    }

private:
    std::array<std::string, 6> ranges_;
    std::vector<int> keys_;
    std::vector<double> effects_;
    std::array<double, 24> sums_{};
};

void countKind(PeriodResult &r, std::string_view kind, double salesum)
{
    if (const int k = kindOf(kind); k >= 0) {
        ++r.counts[std::size_t(k)];
        r.sums[std::size_t(k)] += salesum;
    }
}

// ---------------------------------------------------------------- the data's own answers

struct Expected {
    QDate today, yearStart, monthStart, monthEnd;
    int customerHeaders = 0;
    double presentBalance = 0;
    double openingBalance = 0;     // before yearStart, summed forwards from the opening value
    std::array<double, 24> sums{}; // the 24-sum statement
    PeriodResult month;            // counted and summed per kind by a statement of its own
};

struct Env {
    db::Database database{QStringLiteral("deal_ledger_bench")};
    Expected want;
};
std::unique_ptr<Env> env;

db::Database &database()
{
    return env->database;
}

std::vector<grid::GridColumn> columnsOf(const QStringList &fields)
{
    std::vector<grid::GridColumn> columns;
    for (const QString &f : fields) {
        grid::GridColumn c;
        c.field = f;
        c.caption = f;
        columns.push_back(c);
    }
    return columns;
}

QSqlQuery driverQuery(const QString &sql)
{
    QSqlQuery q(database().sql());
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw db::DbError(QStringLiteral("prepare"), q.lastError());
    return q;
}

void run(QSqlQuery &q)
{
    if (!q.exec())
        throw db::DbError(QStringLiteral("execute"), q.lastError());
}

void endOf(QSqlQuery &q)
{
    if (q.lastError().isValid())
        throw db::DbError(QStringLiteral("fetch"), q.lastError());
}

// ---------------------------------------------------------------- the ledger by customer

void BM_CustomerLedger(benchmark::State &state)
{
    const Expected &w = env->want;
    const int cu = kovantu::bench::kBusyCustomer;

    grid::GridModel model(columnsOf(kCustomerDealFields));
    grid::GridViewModel view(&model);
    CustomerLedgerRefresh program;
    Side window{"customer window", [&] {
                    program = refreshCustomerLedger(database(), view, cu, w.yearStart, w.today, w.today, true);
                }, {}};

    const isc_db_handle attachment = bench::raw::attachmentOf(database());
    bench::raw::Statement present(attachment, kPresent), rows(attachment, kCustomerRowsUnordered);
    present.bind("cu", cu);
    rows.bind("cu", cu);
    rows.bind("start", text(w.yearStart));
    CustomerResult client;
    struct Header {
        std::string date, kind;
        int no;
        double salesum;
    };
    std::vector<Header> read;
    Side bare{"customer bare", [&] {
                  read.clear();
                  read.reserve(std::size_t(w.customerHeaders));
                  bench::raw::Transaction t(attachment);
                  present.execute(t);
                  double balance = 0;
                  while (present.next())
                      balance = present.real(0);
                  rows.execute(t);
                  while (rows.next())
                      read.push_back({std::string(rows.bytes(kLedgerDate)), std::string(rows.bytes(kLedgerKind)),
                                      int(rows.integer(kLedgerNo)), rows.real(kLedgerSalesum)});
                  t.commit();
                  std::sort(read.begin(), read.end(),
                            [](const Header &a, const Header &b) { return std::tie(a.date, a.no) < std::tie(b.date, b.no); });
                  Walk walk(w.today, read.size());
                  for (const Header &h : read)
                      walk.row(h.no, h.date, h.kind, h.salesum);
                  client = walk.finish(balance);
              }, {}};

    QSqlQuery qtPresent = driverQuery(kPresent), qtRows = driverQuery(kCustomerLedgerSql);
    CustomerResult driver;
    Side qt{"customer qt", [&] {
                qtPresent.bindValue(QStringLiteral(":cu"), cu);
                run(qtPresent);
                double balance = 0;
                while (qtPresent.next())
                    balance = qtPresent.value(0).toDouble();
                endOf(qtPresent);
                qtRows.bindValue(QStringLiteral(":cu"), cu);
                qtRows.bindValue(QStringLiteral(":start"), text(w.yearStart));
                run(qtRows);
                Walk walk(w.today, std::size_t(w.customerHeaders));
                while (qtRows.next()) {
                    const QByteArray date = qtRows.value(kLedgerDate).toString().toLatin1();
                    const QByteArray kind = qtRows.value(kLedgerKind).toString().toLatin1();
                    walk.row(qtRows.value(kLedgerNo).toInt(), std::string_view(date.constData(), std::size_t(date.size())),
                             std::string_view(kind.constData(), std::size_t(kind.size())),
                             qtRows.value(kLedgerSalesum).toDouble());
                }
                endOf(qtRows);
                driver = walk.finish(balance);
            }, {}};

    bench::alternate(state, {&window, &bare, &qt});

    CustomerResult got;
    for (int i = program.ledger.size(); i-- > 0;)
        got.balances.emplace_back(int(program.ledger.headers->integer(i, kLedgerNo)), (*program.ledger.balances)[std::size_t(i)]);
    const KindAmounts *parts[3] = {&program.totals.today, &program.totals.month, &program.totals.year};
    for (std::size_t r = 0; r < 3; ++r)
        for (std::size_t k = 0; k < 8; ++k)
            got.sums[8 * r + k] = parts[r]->byKind[k];
    const LedgerBalanceRow oldest = program.ledger.size() ? program.ledger.row(program.ledger.size() - 1) : LedgerBalanceRow();
    const double opening = program.ledger.size() ? oldest.hapmoney - balanceEffect(oldest.kind, oldest.salesum) : 0;
    int sumsOff = -1;
    for (std::size_t i = 0; i < got.sums.size() && sumsOff < 0; ++i)
        if (!near(got.sums[i], w.sums[i]))
            sumsOff = int(i);
    if (program.ledger.size() != w.customerHeaders || model.recordCount() != w.customerHeaders
        || !near(opening, w.openingBalance) || !near(program.ledger.lastJan, w.presentBalance) || sumsOff >= 0)
        fail(state, "customer window",
             QStringLiteral("%1 rows (%2 in the grid), opening %3, present %4, first sum off %5; want %6 rows, "
                            "opening %7, present %8")
                 .arg(program.ledger.size()).arg(model.recordCount()).arg(opening, 0, 'f', 2)
                 .arg(program.ledger.lastJan, 0, 'f', 2).arg(sumsOff).arg(w.customerHeaders)
                 .arg(w.openingBalance, 0, 'f', 2).arg(w.presentBalance, 0, 'f', 2));
    if (const QString d = differences(got, client); !d.isEmpty())
        fail(state, "customer bare", d);
    if (const QString d = differences(got, driver); !d.isEmpty())
        fail(state, "customer qt", d);
    state.counters["rows"] = program.ledger.size();
}

// ---------------------------------------------------------------- the ledger by period

void BM_PeriodLedger(benchmark::State &state)
{
    const Expected &w = env->want;
    grid::GridModel model(columnsOf(kPeriodDealFields));
    grid::GridViewModel view(&model);
    int rows = 0;
    ScreenTotals totals;
    Side window{"period window", [&] {
                    rows = refreshPeriodLedger(database(), view, w.monthStart, w.monthEnd);
                    totals = shownKindTotals(view, true);
                }, {}};

    const isc_db_handle attachment = bench::raw::attachmentOf(database());
    bench::raw::Statement period(attachment, kPeriodRowsUnordered);
    period.bind("startdate", text(w.monthStart));
    period.bind("enddate", text(w.monthEnd));
    PeriodResult client;
    struct Header {
        std::string date;
        int no;
    };
    std::vector<Header> order;
    Side bare{"period bare", [&] {
                  client = {};
                  order.clear();
                  order.reserve(w.month.keys.size());
                  bench::raw::Transaction t(attachment);
                  period.execute(t);
                  while (period.next()) {
                      order.push_back({std::string(period.bytes(PeriodDate)), int(period.integer(PeriodNo))});
                      countKind(client, period.bytes(PeriodKind), period.real(PeriodSalesum));
                  }
                  t.commit();
                  std::sort(order.begin(), order.end(),
                            [](const Header &a, const Header &b) { return std::tie(a.date, a.no) < std::tie(b.date, b.no); });
                  client.keys.reserve(order.size());
                  for (const Header &h : order)
                      client.keys.push_back(h.no);
              }, {}};

    QSqlQuery qtPeriod = driverQuery(kPeriodRows);
    PeriodResult driver;
    Side qt{"period qt", [&] {
                driver = {};
                driver.keys.reserve(w.month.keys.size());
                qtPeriod.bindValue(QStringLiteral(":startdate"), text(w.monthStart));
                qtPeriod.bindValue(QStringLiteral(":enddate"), text(w.monthEnd));
                run(qtPeriod);
                while (qtPeriod.next()) {
                    driver.keys.push_back(qtPeriod.value(PeriodNo).toInt());
                    const QByteArray kind = qtPeriod.value(PeriodKind).toString().toLatin1();
                    countKind(driver, std::string_view(kind.constData(), std::size_t(kind.size())),
                              qtPeriod.value(PeriodSalesum).toDouble());
                }
                endOf(qtPeriod);
            }, {}};

    bench::alternate(state, {&window, &bare, &qt});

    PeriodResult got;
    const int no = model.columnIndex(QStringLiteral("no"));
    for (int r : view.orderedRecords())
        got.keys.push_back(model.value(r, no).toInt());
    got.counts = totals.counts;
    got.sums = totals.sums.byKind;
    if (rows != int(w.month.keys.size()))
        fail(state, "period window", QStringLiteral("%1 rows, want %2").arg(rows).arg(w.month.keys.size()));
    else if (const QString d = differences(w.month, got); !d.isEmpty())
        fail(state, "period window", d);
    if (const QString d = differences(got, client); !d.isEmpty())
        fail(state, "period bare", d);
    if (const QString d = differences(got, driver); !d.isEmpty())
        fail(state, "period qt", d);
    state.counters["rows"] = rows;
}

// ---------------------------------------------------------------- set-up and summary

QString totalsSql()
{
    QStringList sums;
    for (const char *range : {"d", "m", "y"})
        for (int k = 0; k < 8; ++k)
            sums << QStringLiteral("sum(case when (cs_date between :start%1 and :end%1) and cs_gbcode_first = '%2' "
                                   "then cs_salesum else 0 end)")
                        .arg(QLatin1String(range), QChar(u'A' + k));
    return QStringLiteral("select ") + sums.join(QStringLiteral(", ")) + QStringLiteral(" from maechul_sum where cs_cu_no = :cu");
}

void prepare()
{
    env = std::make_unique<Env>();
    database().open(kovantu::bench::benchDatabase());
    kovantu::bench::raw::measureOnePass(database());
    db::Database &d = database();
    Expected &w = env->want;
    w.today = kovantu::bench::lastDataDay();
    w.yearStart = w.today.addDays(-364);
    // The bare walk sums the year from the rows it reads, as the program does when they cover it.
    if (w.yearStart > QDate(w.today.year(), 1, 1))
        throw std::logic_error("ledger: the ledger read must start by the first of today's year");
    w.monthEnd = QDate(w.today.year(), w.today.month(), 1).addDays(-1); // the last whole month
    w.monthStart = QDate(w.monthEnd.year(), w.monthEnd.month(), 1);
    const int cu = kovantu::bench::kBusyCustomer;
    const db::Params span{{QStringLiteral("cu"), cu}, {QStringLiteral("s"), text(w.yearStart)}};
    w.customerHeaders = db::scalarInt(d, QStringLiteral("select count(*) from maechul_sum where cs_cu_no = :cu and cs_date >= :s"), span);
    w.presentBalance = db::scalarDouble(d, kPresent, {{QStringLiteral("cu"), cu}});
    // Forwards from the opening value, not backwards: the other way round from the walk.
    w.openingBalance = db::scalarDouble(
        d, QStringLiteral("select c.cu_won + coalesce((select sum(%1) from maechul_sum where cs_cu_no = :cu and cs_date < :s), 0) "
                          "from customer c where c.cu_no = :cu").arg(kEffect), span);
    const QDate month(w.today.year(), w.today.month(), 1);
    QSqlQuery sums = db::exec(d, totalsSql(),
                              {{QStringLiteral("cu"), cu},
                               {QStringLiteral("startd"), text(w.today)}, {QStringLiteral("endd"), text(w.today)},
                               {QStringLiteral("startm"), text(month)}, {QStringLiteral("endm"), text(month.addMonths(1).addDays(-1))},
                               {QStringLiteral("starty"), text(QDate(w.today.year(), 1, 1))},
                               {QStringLiteral("endy"), text(QDate(w.today.year(), 12, 31))}});
    if (!sums.next())
        throw std::runtime_error("ledger: the 24-sum statement gave no row");
    for (int i = 0; i < 24; ++i)
        w.sums[std::size_t(i)] = sums.value(i).toDouble();
    const db::Params monthSpan{{QStringLiteral("a"), text(w.monthStart)}, {QStringLiteral("b"), text(w.monthEnd)}};
    QSqlQuery keys = db::exec(d, QStringLiteral("select cs_no from maechul_sum where cs_date between :a and :b order by cs_date, cs_no"),
                              monthSpan);
    while (keys.next())
        w.month.keys.push_back(keys.value(0).toInt());
    QSqlQuery kinds = db::exec(d, QStringLiteral("select cs_gbcode_first, count(*), sum(cs_salesum) from maechul_sum "
                                                 "where cs_date between :a and :b group by cs_gbcode_first"),
                               monthSpan);
    while (kinds.next())
        if (const int k = kindOf(kinds.value(0).toString().toStdString()); k >= 0) {
            w.month.counts[std::size_t(k)] = kinds.value(1).toInt();
            w.month.sums[std::size_t(k)] = kinds.value(2).toDouble();
        }
    std::printf("data: %s; customer %d: %d headers since %s, balance %.0f (opening %.0f); %s..%s: %zu headers\n",
                qPrintable(d.settings().location), cu, w.customerHeaders, qPrintable(text(w.yearStart)), w.presentBalance,
                w.openingBalance, qPrintable(text(w.monthStart)), qPrintable(text(w.monthEnd)), w.month.keys.size());
    if (w.customerHeaders < kovantu::bench::kBusyYearHeaders)
        throw std::runtime_error("bench data: the busy customer has too few headers in the last year");
}

void summary()
{
    std::printf("\ndeal ledgers on %d customers, %d products, %d deal lines; bare = the engine's client:\n",
                kovantu::bench::kCustomers, kovantu::bench::kProducts, kovantu::bench::kDealLines);
    kovantu::bench::printPairsWithDriver(
        {
            {"ledger by customer, last year (walk, grid model, 24 sums)", "customer window", "customer bare", "customer qt", 1.2, 2},
            {"ledger by period, one month (grid model, kind totals)", "period window", "period bare", "period qt", 1.2, 1},
        },
        "(medians)");
    if (kovantu::bench::measured("customer window")) {
        const double t = kovantu::bench::perIteration["customer window"];
        std::printf("  window %9.3f ms (target < 75 ms) %s  ledger by customer, last year\n", t, t < 75 ? "ok" : "OVER");
    }
}

} // namespace

int main(int argc, char **argv)
{
    kovantu::bench::Program p;
    p.prepare = prepare;
    p.registerAll = [] {
        bench::side("BM_CustomerLedger", {"customer window", "customer bare", "customer qt"}, BM_CustomerLedger)
            ->Unit(benchmark::kMillisecond)->Iterations(15);
        bench::side("BM_PeriodLedger", {"period window", "period bare", "period qt"}, BM_PeriodLedger)
            ->Unit(benchmark::kMillisecond)->Iterations(15);
    };
    p.summary = summary;
    p.cleanup = [] { env.reset(); };
    return kovantu::bench::runProgram(argc, argv, p);
}
