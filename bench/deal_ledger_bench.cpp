// The two deal ledgers' refresh on a full business (the shared benchmark data): the ledger by
// customer for the busy customer's last year (its headers from the start on, the backward walk,
// the grid model and the 24 sums), and the ledger by period for one month (the rows into the grid
// model and the totals per kind). Each beside its bare statements: the same rows with their
// balances by a window sum, and the same 24-sum statement, fetched whole. The measured side calls
// the very functions the windows call, into a grid model with no view painting. Every side checks
// what it produced. Run: kovantu_bench_ledger; the summary at the end prints the ratios.

#include "datagen.h"
#include "sidebyside.h"

#include "deals/ledgers/ledgerqueries.h"
#include "platform/db/query.h"
#include "platform/grid/gridviewmodel.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>

using namespace kovantu;
using namespace kovantu::ledgers;

namespace {

const QString kEffect = QStringLiteral(
    "case when cs_gbcode_first in ('A','D','F','H') then cs_salesum "
    "when cs_gbcode_first in ('B','C','E','G') then -cs_salesum else 0 end");

// The ledger by customer in bare SQL: every header from the start on, newest first, with the
// balance after it (the present balance less the later headers' effects).
const QString kCustomerRows = QStringLiteral(
    "select cs_no, cs_date, cs_gbcode_first, cs_salesum, cs_myung, cs_tax, cs_detail, cs_supplyamt, cs_vatamt, "
    "cs_memo, cs_insdate, cs_insid, cs_edtdate, cs_edtid, cs_businessnumber, cs_maech, "
    "(select cu_nowwon from customer where cu_no = :cu) - (sum(%1) over (order by cs_date desc, cs_no desc) - %1) "
    "from maechul_sum where cs_cu_no = :cu and cs_date >= :start order by cs_date desc, cs_no desc").arg(kEffect);

const QString kPeriodRows = QStringLiteral(
    "select cs_myung, cs_tax, cs_date, cs_gbcode_first, cs_cucode, cs_cunick, cs_dacode, cs_daname, cs_detail, "
    "cs_supplyamt, cs_vatamt, cs_salesum, cs_memo, cs_insdate, cs_insid, cs_edtdate, cs_edtid, cs_businessnumber, "
    "cs_no, cs_maech, cs_cu_no, cs_da_no from maechul_sum where (cs_date between :startdate and :enddate) "
    "order by cs_date, cs_no");

QString totalsSql()
{
    static const char *const suffix[8] = {"mc", "mi", "bc", "bi", "sg", "jb", "sh", "jh"};
    QStringList sums;
    for (const auto &[range, name] : {std::pair{"d", "now"}, std::pair{"m", "month"}, std::pair{"y", "year"}})
        for (int k = 0; k < 8; ++k)
            sums << QStringLiteral("sum(case when (cs_date between :startdate%1 and :enddate%1) and "
                                   "(cs_gbcode_first = '%2') then cs_salesum else 0 end) s_%3_%4")
                        .arg(QLatin1String(range), QChar(u'A' + k), QLatin1String(name), QLatin1String(suffix[k]));
    return QStringLiteral("select ") + sums.join(QStringLiteral(", ")) + QStringLiteral(" from maechul_sum where cs_cu_no = :cu");
}

struct Expected {
    QDate today, yearStart, monthStart, monthEnd;
    int customerHeaders = 0; // the busy customer's headers from yearStart on
    int monthHeaders = 0;    // every header of the month
    double presentBalance = 0;
    double openingBalance = 0; // before yearStart
    double monthTotal = 0;     // Σ cs_salesum of the month, kinds A–H
};

struct Env {
    db::Database database{QStringLiteral("deal_ledger_bench")};
    Expected want;
};
Env *env = nullptr;

db::Database &database()
{
    return env->database;
}

using kovantu::bench::Clock;
using kovantu::bench::fail;
using kovantu::bench::failures;
using kovantu::bench::perIteration;

QSqlQuery bare(const QString &sql, const db::Params &params)
{
    QSqlQuery q(database().sql());
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw db::DbError(QStringLiteral("bare prepare"), q.lastError());
    for (const auto &[name, value] : params)
        q.bindValue(QLatin1Char(':') + name, value);
    if (!q.exec())
        throw db::DbError(QStringLiteral("bare exec"), q.lastError());
    return q;
}

// Every value of a result touched; the rows.
int drain(QSqlQuery &q)
{
    int rows = 0;
    const int columns = q.record().count();
    while (q.next()) {
        for (int i = 0; i < columns; ++i) {
            QVariant v = q.value(i);
            benchmark::DoNotOptimize(v);
        }
        ++rows;
    }
    return rows;
}

QString text(const QDate &d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

db::Params totalsParams(const QDate &today)
{
    const QDate m(today.year(), today.month(), 1);
    return {{QStringLiteral("cu"), kovantu::bench::kBusyCustomer},
            {QStringLiteral("startdated"), text(today)},
            {QStringLiteral("enddated"), text(today)},
            {QStringLiteral("startdatem"), text(m)},
            {QStringLiteral("enddatem"), text(m.addMonths(1).addDays(-1))},
            {QStringLiteral("startdatey"), text(QDate(today.year(), 1, 1))},
            {QStringLiteral("enddatey"), text(QDate(today.year(), 12, 31))}};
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

// ---------------------------------------------------------------- the ledger by customer

void BM_CustomerLedger_Window(benchmark::State &state)
{
    const Expected &w = env->want;
    grid::GridModel model(columnsOf(kCustomerDealFields));
    grid::GridViewModel view(&model);
    CustomerLedgerRefresh r;
    Clock clock(state);
    for (auto _ : state)
        r = refreshCustomerLedger(database(), view, kovantu::bench::kBusyCustomer, w.yearStart, w.today, w.today, true);
    clock.stop("customer window");
    const LedgerBalanceRow oldest = r.ledger.size() > 0 ? r.ledger.row(r.ledger.size() - 1) : LedgerBalanceRow();
    const double opening = r.ledger.size() == 0 ? 0 : oldest.hapmoney - balanceEffect(oldest.kind, oldest.salesum);
    if (r.ledger.size() != w.customerHeaders || model.recordCount() != w.customerHeaders
        || std::abs(opening - w.openingBalance) > 0.01 || r.ledger.lastJan != w.presentBalance)
        fail(state, "customer window",
             QStringLiteral("%1 rows (%2 in the grid), opening %3, want %4 rows, opening %5")
                 .arg(r.ledger.size()).arg(model.recordCount()).arg(opening, 0, 'f', 2).arg(w.customerHeaders)
                 .arg(w.openingBalance, 0, 'f', 2));
}

void BM_CustomerLedger_Bare(benchmark::State &state)
{
    const Expected &w = env->want;
    int rows = 0;
    Clock clock(state);
    for (auto _ : state) {
        QSqlQuery q = bare(kCustomerRows, {{QStringLiteral("cu"), kovantu::bench::kBusyCustomer},
                                           {QStringLiteral("start"), text(w.yearStart)}});
        rows = drain(q);
        q = QSqlQuery();
        QSqlQuery t = bare(totalsSql(), totalsParams(w.today));
        drain(t);
    }
    clock.stop("customer bare");
    if (rows != w.customerHeaders)
        fail(state, "customer bare", QStringLiteral("%1 rows, want %2").arg(rows).arg(w.customerHeaders));
}

// ---------------------------------------------------------------- the ledger by period

void BM_PeriodLedger_Window(benchmark::State &state)
{
    const Expected &w = env->want;
    grid::GridModel model(columnsOf(kPeriodDealFields));
    grid::GridViewModel view(&model);
    int rows = 0;
    ScreenTotals totals;
    Clock clock(state);
    for (auto _ : state) {
        rows = refreshPeriodLedger(database(), view, w.monthStart, w.monthEnd);
        totals = shownKindTotals(view, true);
    }
    clock.stop("period window");
    double sum = 0;
    for (double v : totals.sums.byKind)
        sum += v;
    if (rows != w.monthHeaders || std::abs(sum - w.monthTotal) > 0.01)
        fail(state, "period window",
             QStringLiteral("%1 rows summing %2, want %3 summing %4").arg(rows).arg(sum, 0, 'f', 2).arg(w.monthHeaders)
                 .arg(w.monthTotal, 0, 'f', 2));
}

void BM_PeriodLedger_Bare(benchmark::State &state)
{
    const Expected &w = env->want;
    int rows = 0;
    Clock clock(state);
    for (auto _ : state) {
        QSqlQuery q = bare(kPeriodRows, {{QStringLiteral("startdate"), text(w.monthStart)},
                                         {QStringLiteral("enddate"), text(w.monthEnd)}});
        rows = drain(q);
    }
    clock.stop("period bare");
    if (rows != w.monthHeaders)
        fail(state, "period bare", QStringLiteral("%1 rows, want %2").arg(rows).arg(w.monthHeaders));
}

// ---------------------------------------------------------------- set-up and summary

void prepare()
{
    database().open(kovantu::bench::benchDatabase());
    db::Database &d = database();
    Expected &w = env->want;
    w.today = kovantu::bench::lastDataDay();
    w.yearStart = w.today.addDays(-364);
    w.monthEnd = QDate(w.today.year(), w.today.month(), 1).addDays(-1); // the last whole month
    w.monthStart = QDate(w.monthEnd.year(), w.monthEnd.month(), 1);
    const int cu = kovantu::bench::kBusyCustomer;
    w.customerHeaders = db::scalarInt(d, QStringLiteral("select count(*) from maechul_sum where cs_cu_no = :cu and cs_date >= :s"),
                                      {{QStringLiteral("cu"), cu}, {QStringLiteral("s"), text(w.yearStart)}});
    w.presentBalance = db::scalarDouble(d, QStringLiteral("select cu_nowwon from customer where cu_no = :cu"), {{QStringLiteral("cu"), cu}});
    // Forwards from the opening value, not backwards: the other way round from the walk.
    w.openingBalance = db::scalarDouble(
        d, QStringLiteral("select c.cu_won + coalesce((select sum(%1) from maechul_sum where cs_cu_no = :cu and cs_date < :s), 0) "
                          "from customer c where c.cu_no = :cu").arg(kEffect),
        {{QStringLiteral("cu"), cu}, {QStringLiteral("s"), text(w.yearStart)}});
    w.monthHeaders = db::scalarInt(d, QStringLiteral("select count(*) from maechul_sum where cs_date between :a and :b"),
                                   {{QStringLiteral("a"), text(w.monthStart)}, {QStringLiteral("b"), text(w.monthEnd)}});
    w.monthTotal = db::scalarDouble(d, QStringLiteral("select sum(cs_salesum) from maechul_sum where cs_date between :a and :b "
                                                      "and cs_gbcode_first between 'A' and 'H'"),
                                    {{QStringLiteral("a"), text(w.monthStart)}, {QStringLiteral("b"), text(w.monthEnd)}});
    std::printf("data: %s; customer %d: %d headers since %s, balance %.0f (opening %.0f); %s..%s: %d headers\n",
                qPrintable(d.settings().location), cu, w.customerHeaders, qPrintable(text(w.yearStart)), w.presentBalance,
                w.openingBalance, qPrintable(text(w.monthStart)), qPrintable(text(w.monthEnd)), w.monthHeaders);
    if (w.customerHeaders < kovantu::bench::kBusyYearHeaders)
        throw std::runtime_error("bench data: the busy customer has too few headers in the last year");
}

void summary()
{
    std::printf("\ndeal ledgers on %d customers, %d products, %d deal lines:\n", kovantu::bench::kCustomers,
                kovantu::bench::kProducts, kovantu::bench::kDealLines);
    kovantu::bench::printPairs({
        {"ledger by customer, last year (walk, grid model, 24 sums)", "customer window", "customer bare", 1.5},
        {"ledger by period, one month (grid model, kind totals)", "period window", "period bare", 1.5},
    });
    kovantu::bench::printFailures();
}

struct Entry {
    const char *name, *key;
    void (*run)(benchmark::State &);
};
const Entry kEntries[] = {
    {"BM_CustomerLedger_Window", "customer window", BM_CustomerLedger_Window},
    {"BM_CustomerLedger_Bare", "customer bare", BM_CustomerLedger_Bare},
    {"BM_PeriodLedger_Window", "period window", BM_PeriodLedger_Window},
    {"BM_PeriodLedger_Bare", "period bare", BM_PeriodLedger_Bare},
};

void registerAll()
{
    for (const Entry &e : kEntries)
        benchmark::RegisterBenchmark(e.name, [&e](benchmark::State &state) {
            try {
                e.run(state);
            } catch (const std::exception &ex) {
                perIteration.erase(e.key);
                fail(state, e.key, QString::fromUtf8(ex.what()));
            }
        })->Unit(benchmark::kMillisecond);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Env e;
    env = &e;
    try {
        prepare();
    } catch (const std::exception &ex) {
        std::fprintf(stderr, "%s\n", ex.what());
        return 1;
    }
    registerAll();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    summary();
    env = nullptr;
    return failures.empty() ? 0 : 1;
}
