// The deal entry's big reads on a full business (the shared benchmark data): the product
// chooser's 전체품목 with both flags and its 이전거래품목 for the customer with the most sales, and
// loading the goods lines of a stored deal of 100 lines, each beside its bare statement (the same
// rows, fetched whole). The measured side runs the very function the window calls. Every side
// checks what it produced, so a failing side cannot pass as fast. The two sides of a pair run in
// turn and are compared by their medians. Run: kovantu_bench_dealentry; the summary at the end
// prints the ratios.

#include "datagen.h"
#include "sidebyside.h"

#include "deals/entry/dealloaders.h"
#include "deals/entry/dealstate.h"
#include "deals/entry/productchoicelists.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace kovantu;

namespace {

// The statements of the chooser and the loader, written out for the bare side: 코드순, the
// sale side, level price A, no search text and no group.
const QString kAllProducts = QStringLiteral(
    "select p.pr_no, p.pr_code, p.pr_pummyung, p.pr_gukuk, p.pr_danwi, p.pr_inprice, p.pr_outprice, p.pr_tex, "
    "p.pr_nowsu, p.pr_safesu, "
    "(select count(*) from assignmentprice a where a.ap_prno = p.pr_no and a.ap_cuno = :cu "
    "and a.ap_typedeal = :side), "
    "case when exists (select 1 from maechul m where m.ch_pr_no = p.pr_no and m.ch_cu_no = :cu "
    "and m.ch_gbcode_first = :side) then 1 else 0 end "
    "from product p where p.pr_inout = :onsale order by p.pr_code");
const QString kPreviousProducts = QStringLiteral(
    "select distinct m.ch_date, p.pr_no, p.pr_code, p.pr_pummyung, p.pr_gukuk, p.pr_danwi, m.ch_gbcode_first, "
    "m.ch_salesu, m.ch_saledan, m.ch_vat, p.pr_nowsu, p.pr_safesu, m.ch_pr_code, m.ch_pr_pummyung, m.ch_pr_gukuk "
    "from (select ch_pr_no as last_pr, max(ch_date) as last_date from maechul "
    "where ch_cu_no = :cu and ch_pr_no <> 0 and ch_gbcode_first = :side group by ch_pr_no) l "
    "join maechul m on m.ch_pr_no = l.last_pr and m.ch_date = l.last_date and m.ch_cu_no = :cu "
    "join product p on p.pr_no = m.ch_pr_no "
    "where p.pr_inout = :onsale order by m.ch_pr_code");
const QString kGoodsLines = QStringLiteral(
    "select ch_no, ch_pr_no, ch_pr_code, ch_pr_pummyung, ch_pr_gukuk, ch_pr_danwi, ch_salesu, ch_saledan, "
    "ch_salegum, ch_salevat, ch_salesum, ch_gbcode_first, ch_vat, ch_dno, ch_maech from maechul "
    "where ch_dno = :dno order by ch_no");

// The stored deal the loader reads: written by the set-up, removed at the end.
const QString kBenchMemo = QStringLiteral("bench: deal of 100 lines");
constexpr int kStoredLines = 100;

struct Expected {
    int customer = 0;      // the customer with the most sale lines
    int onSale = 0;        // products listed in 전체품목
    int special = 0;       // of them with a special price of the customer on the sale side
    int traded = 0;        // of them with a sale line of the customer
    int previous = 0;      // rows of 이전거래품목, counted by a statement of their own
    int header = 0;        // the stored deal
    double linesTotal = 0; // its lines' ch_salesum
};

struct Env {
    db::Database database{QStringLiteral("deal_entry_bench")};
    Expected want;
};
Env *env = nullptr;

db::Database &database()
{
    return env->database;
}

using kovantu::bench::fail;
using kovantu::bench::failures;
using kovantu::bench::perIteration;

// A bare result read to the end, every value touched; the rows and the sum of one column.
int drain(QSqlQuery &q, int sumColumn = -1, double *sum = nullptr)
{
    int rows = 0;
    const int columns = q.record().count();
    while (q.next()) {
        for (int i = 0; i < columns; ++i) {
            QVariant v = q.value(i);
            benchmark::DoNotOptimize(v);
        }
        if (sum && sumColumn >= 0)
            *sum += q.value(sumColumn).toDouble();
        ++rows;
    }
    return rows;
}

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

app::ChooserQuery chooserQuery()
{
    app::ChooserQuery q;
    q.side = QStringLiteral("A");
    q.cu_no = env->want.customer;
    q.clas = QStringLiteral("A");
    q.order = app::ListOrder::ByCode;
    return q;
}

db::Params chooserParams()
{
    return {{QStringLiteral("cu"), env->want.customer}, {QStringLiteral("side"), QStringLiteral("A")},
            {QStringLiteral("onsale"), QStringLiteral("I")}};
}

// Both sides of a pair run in turn within each iteration, each timed on its own, so a burst of
// load on the machine falls on both alike; the summary compares the medians.
struct Side {
    const char *key;
    std::function<void()> run;
    std::vector<double> ms;
};

void paired(benchmark::State &state, Side &window, Side &bare)
{
    for (auto _ : state)
        for (Side *side : {&window, &bare}) {
            const auto start = std::chrono::steady_clock::now();
            side->run();
            side->ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
    for (Side *side : {&window, &bare}) {
        std::sort(side->ms.begin(), side->ms.end());
        perIteration[side->key] = side->ms.empty() ? 0 : side->ms[side->ms.size() / 2];
        state.counters[std::string(side == &window ? "window_ms" : "bare_ms")] = perIteration[side->key];
    }
}

// ---------------------------------------------------------------- (a) 전체품목 with both flags

void BM_AllProducts(benchmark::State &state)
{
    std::vector<app::ProductListRow> rows;
    int bareRows = 0;
    double bareTraded = 0;
    Side window{"all products window", [&] {
                    rows = app::loadAllProducts(database(), chooserQuery());
                    benchmark::DoNotOptimize(rows.data());
                }, {}};
    Side bareSide{"all products bare", [&] {
                      bareTraded = 0;
                      QSqlQuery q = bare(kAllProducts, chooserParams());
                      bareRows = drain(q, 11, &bareTraded);
                  }, {}};
    paired(state, window, bareSide);
    int special = 0, traded = 0;
    for (const app::ProductListRow &r : rows) {
        special += r.hasSpecialPrice;
        traded += r.tradedBefore;
    }
    const Expected &w = env->want;
    if (int(rows.size()) != w.onSale || special != w.special || traded != w.traded)
        fail(state, window.key,
             QStringLiteral("%1 rows, %2 with a special price, %3 traded; want %4, %5, %6")
                 .arg(rows.size()).arg(special).arg(traded).arg(w.onSale).arg(w.special).arg(w.traded));
    if (bareRows != w.onSale || int(bareTraded) != w.traded)
        fail(state, bareSide.key,
             QStringLiteral("%1 rows, %2 traded; want %3, %4").arg(bareRows).arg(bareTraded).arg(w.onSale).arg(w.traded));
    state.counters["rows"] = double(rows.size());
}

// ---------------------------------------------------------------- (b) 이전거래품목

void BM_PreviousProducts(benchmark::State &state)
{
    std::vector<app::PreviousRow> rows;
    int bareRows = 0;
    Side window{"previous products window", [&] {
                    rows = app::loadPreviousProducts(database(), chooserQuery());
                    benchmark::DoNotOptimize(rows.data());
                }, {}};
    Side bareSide{"previous products bare", [&] {
                      QSqlQuery q = bare(kPreviousProducts, chooserParams());
                      bareRows = drain(q);
                  }, {}};
    paired(state, window, bareSide);
    if (int(rows.size()) != env->want.previous || rows.empty())
        fail(state, window.key, QStringLiteral("%1 rows, %2 expected").arg(rows.size()).arg(env->want.previous));
    if (bareRows != env->want.previous)
        fail(state, bareSide.key, QStringLiteral("%1 rows, %2 expected").arg(bareRows).arg(env->want.previous));
    state.counters["rows"] = double(rows.size());
}

// ---------------------------------------------------------------- (c) a stored deal's lines

void BM_StoredDeal(benchmark::State &state)
{
    app::DealEntryState s;
    s.MaSelectNO = env->want.header;
    int bareRows = 0;
    double bareTotal = 0;
    Side window{"stored deal window", [&] {
                    app::LoadGoodsLines(database(), s);
                    benchmark::DoNotOptimize(s.maGrid1TV1.data());
                }, {}};
    Side bareSide{"stored deal bare", [&] {
                      bareTotal = 0;
                      QSqlQuery q = bare(kGoodsLines, {{QStringLiteral("dno"), env->want.header}});
                      bareRows = drain(q, 10, &bareTotal);
                  }, {}};
    paired(state, window, bareSide);
    double total = 0;
    for (const app::GoodsLine &l : s.maGrid1TV1)
        total += l.sum;
    if (int(s.maGrid1TV1.size()) != kStoredLines || total != env->want.linesTotal)
        fail(state, window.key,
             QStringLiteral("%1 lines of %2, want %3 of %4").arg(s.maGrid1TV1.size()).arg(total).arg(kStoredLines)
                 .arg(env->want.linesTotal));
    if (bareRows != kStoredLines || bareTotal != env->want.linesTotal)
        fail(state, bareSide.key, QStringLiteral("%1 lines of %2").arg(bareRows).arg(bareTotal));
}

// ---------------------------------------------------------------- set-up and summary

void removeStoredDeal()
{
    db::withTransaction(database(), [] {
        db::execWrite(database(),
                      QStringLiteral("delete from maechul where ch_dno in (select cs_no from maechul_sum where cs_memo = :m)"),
                      {{QStringLiteral("m"), kBenchMemo}});
        db::execWrite(database(), QStringLiteral("delete from maechul_sum where cs_memo = :m"),
                      {{QStringLiteral("m"), kBenchMemo}});
    });
}

// One sale of the customer with 100 lines of 100 products, through the triggers as a save writes.
void writeStoredDeal()
{
    Expected &w = env->want;
    db::withTransaction(database(), [&] {
        w.linesTotal = 0;
        w.header = db::insertReturningKey(
            database(),
            QStringLiteral("insert into maechul_sum (cs_date, cs_cu_no, cs_gbcode_first, cs_memo, cs_salesum) "
                           "values ('2099-12-31', :cu, 'A', :m, 0)"),
            QStringLiteral("cs_no"), {{QStringLiteral("cu"), w.customer}, {QStringLiteral("m"), kBenchMemo}});
        QSqlQuery products = db::exec(database(), QStringLiteral("select first 100 pr_no, pr_code, pr_pummyung, pr_gukuk, "
                                                                 "pr_danwi, pr_outprice from product order by pr_no"));
        std::vector<db::Params> lines;
        while (products.next()) {
            const double su = double(lines.size() % 7 + 1), dan = products.value(5).toDouble();
            w.linesTotal += su * dan;
            lines.push_back({{QStringLiteral("h"), w.header}, {QStringLiteral("cu"), w.customer},
                             {QStringLiteral("pr"), products.value(0)}, {QStringLiteral("code"), products.value(1)},
                             {QStringLiteral("n"), products.value(2)}, {QStringLiteral("g"), products.value(3)},
                             {QStringLiteral("u"), products.value(4)}, {QStringLiteral("su"), su},
                             {QStringLiteral("dan"), dan}, {QStringLiteral("sum"), su * dan}});
        }
        products = QSqlQuery();
        for (const db::Params &p : lines)
            db::execWrite(database(),
                          QStringLiteral("insert into maechul (ch_date, ch_dno, ch_gbcode_first, ch_cu_no, ch_pr_no, "
                                         "ch_pr_code, ch_pr_pummyung, ch_pr_gukuk, ch_pr_danwi, ch_salesu, ch_saledan, "
                                         "ch_salegum, ch_salesum, ch_vat) values ('2099-12-31', :h, 'A', :cu, :pr, "
                                         ":code, :n, :g, :u, :su, :dan, :sum, :sum, 'I')"),
                          p);
        db::execWrite(database(), QStringLiteral("update maechul_sum set cs_salesum = :t where cs_no = :h"),
                      {{QStringLiteral("t"), w.linesTotal}, {QStringLiteral("h"), w.header}});
    });
}

void prepare()
{
    database().open(kovantu::bench::benchDatabase());
    db::Database &d = database();
    Expected &w = env->want;
    removeStoredDeal(); // a run stopped half-way may have left it
    w.customer = db::scalarInt(d, QStringLiteral("select first 1 ch_cu_no from maechul where ch_gbcode_first = 'A' "
                                                 "and ch_cu_no <> 0 group by ch_cu_no order by count(*) desc"));
    // The stored deal's lines are the customer's latest sales: counted with the rest.
    writeStoredDeal();
    w.onSale = db::scalarInt(d, QStringLiteral("select count(*) from product where pr_inout = 'I'"));
    w.special = db::scalarInt(d, QStringLiteral("select count(*) from product p join assignmentprice a on a.ap_prno = p.pr_no "
                                                "where p.pr_inout = 'I' and a.ap_cuno = :cu and a.ap_typedeal = 'A'"),
                              {{QStringLiteral("cu"), w.customer}});
    w.traded = db::scalarInt(d, QStringLiteral("select count(*) from product p where p.pr_inout = 'I' and p.pr_no in "
                                               "(select ch_pr_no from maechul where ch_cu_no = :cu and ch_gbcode_first = 'A')"),
                             {{QStringLiteral("cu"), w.customer}});
    // 이전거래품목 counted another way: per product the lines of its latest sale date, distinct.
    w.previous = db::scalarInt(
        d, QStringLiteral("select count(*) from (select distinct m.ch_date, m.ch_pr_no, m.ch_gbcode_first, m.ch_salesu, "
                          "m.ch_saledan, m.ch_vat, m.ch_pr_code, m.ch_pr_pummyung, m.ch_pr_gukuk from maechul m "
                          "join product p on p.pr_no = m.ch_pr_no and p.pr_inout = 'I' "
                          "where m.ch_cu_no = :cu and m.ch_pr_no <> 0 and m.ch_date = (select max(x.ch_date) from maechul x "
                          "where x.ch_cu_no = :cu and x.ch_pr_no = m.ch_pr_no and x.ch_gbcode_first = 'A'))"),
        {{QStringLiteral("cu"), w.customer}});
    std::printf("data: %s; customer %d: %d of %d products with a special price, %d traded, %d previous rows; "
                "stored deal %d\n",
                qPrintable(d.settings().location), w.customer, w.special, w.onSale, w.traded, w.previous, w.header);
}

void summary()
{
    std::printf("\ndeal entry on %d customers, %d products, %d deal lines, %d special prices:\n",
                kovantu::bench::kCustomers, kovantu::bench::kProducts, kovantu::bench::kDealLines,
                kovantu::bench::kSpecialPrices);
    kovantu::bench::printPairs(
        {
            {"전체품목 with both flags", "all products window", "all products bare", 1.5},
            {"이전거래품목", "previous products window", "previous products bare", 1.5},
            {"stored deal of 100 lines (LoadGoodsLines)", "stored deal window", "stored deal bare", 1.5},
        },
        "(medians)");
    kovantu::bench::printFailures();
}

struct Entry {
    const char *name;
    std::vector<const char *> keys;
    void (*run)(benchmark::State &);
    int rounds; // fixed, so that every median has enough samples
};
const Entry kEntries[] = {
    {"BM_AllProducts", {"all products window", "all products bare"}, BM_AllProducts, 9},
    {"BM_PreviousProducts", {"previous products window", "previous products bare"}, BM_PreviousProducts, 9},
    {"BM_StoredDeal", {"stored deal window", "stored deal bare"}, BM_StoredDeal, 60},
};

void registerAll()
{
    for (const Entry &e : kEntries)
        benchmark::RegisterBenchmark(e.name, [&e](benchmark::State &state) {
            if (!failures.empty()) {
                state.SkipWithError("not run: an earlier side failed its check");
                return;
            }
            try {
                e.run(state);
            } catch (const std::exception &ex) {
                for (const char *key : e.keys) {
                    perIteration.erase(key);
                    failures[key] = ex.what();
                }
                fail(state, e.keys.front(), QString::fromUtf8(ex.what()));
            }
        })->Unit(benchmark::kMillisecond)->Iterations(e.rounds);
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
    int code = failures.empty() ? 0 : 1;
    try {
        removeStoredDeal();
    } catch (const std::exception &ex) {
        std::fprintf(stderr, "removing the stored deal: %s\n", ex.what());
        code = 1;
    }
    env = nullptr;
    return code;
}
