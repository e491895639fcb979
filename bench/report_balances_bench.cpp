// The balance, stock and per-product reports over the shared benchmark data: each window from
// "조회" to its filled grid beside the bare statements of the same result through the engine's
// client, worked out in a plain loop. 거래처별 잔액 and 장부별 잔액 for a month (every customer's
// 현잔액 checked against the walk's balances at the end of the day), 품목별 재고 by moving
// average over every product, 품목별 거래 상세 for a month; the slowest also over 1, 3, 12 and 36
// months, with its time per row at 36 months against that at 1. Sides take turns; medians.
// Run: kovantu_bench_report_balances.

#include "benchmain.h"
#include "datagen.h"
#include "rawclient.h"
#include "rawwalk.h"
#include "sidebyside.h"

#include "app/dbmdl.h"
#include "app/programfolder.h"
#include "deals/ledgers/balancewalk.h"
#include "platform/db/query.h"
#include "reports/summaries/balances.h"
#include "reports/summaries/inventory.h"
#include "reports/summaries/movingaverage.h"
#include "reports/summaries/productdetail.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

using namespace kovantu;
using kovantu::bench::fail;
using kovantu::bench::Side;

namespace {

QString text(const QDate &d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

struct Env {
    app::Tdbmdl_f dm;
    QTemporaryDir home;
    std::unique_ptr<app::ProgramFolder> folder;
    QDate end;
    std::map<int, double> atEnd; // every customer's balance at the end of `end`
};
std::unique_ptr<Env> env;

QDate startOf(int months)
{
    return env->end.addMonths(-months).addDays(1);
}

template <typename W>
std::unique_ptr<W> openWindow(const QDate &start)
{
    auto w = std::make_unique<W>(env->dm, *env->folder, env->end);
    w->resize(1200, 700);
    w->show();
    QApplication::processEvents();
    w->startdate->setDate(start);
    w->enddate->setDate(env->end);
    return w;
}

double columnSum(const reports::TReportFrame_f &w, const char *field)
{
    double sum = 0;
    const QString f = QString::fromLatin1(field);
    for (int r = 0; r < w.cxGrid1TV1->recordCount(); ++r)
        sum += w.cxGrid1TV1->value(r, f).toDouble();
    return sum;
}

bool near(double a, double b)
{
    return std::abs(a - b) <= 0.01 + std::abs(b) * 1e-9;
}

// ---- 거래처별 잔액 ----

void BM_PresentBalance(benchmark::State &state)
{
    const QDate start = startOf(1);
    auto w = openWindow<reports::TPresentBalance_f>(start);
    Side program{"balance window", [&] { w->ac_view->trigger(); }, {}};

    const isc_db_handle attachment = bench::raw::attachmentOf(env->dm.FDConnection1);
    bench::raw::Statement select(attachment, reports::customerBalanceSql(false, false));
    select.bind("rangestart", text(start));
    select.bind("rangeend", text(env->end));
    select.bind("startcode", w->StartCode);
    select.bind("endcode", w->EndCode);
    struct Row {
        qint64 no;
        std::string code, nick;
        double present, last, less;
    };
    std::vector<Row> rows;
    Side bare{"balance bare", [&] {
                  rows.clear();
                  bench::raw::Transaction t(attachment);
                  select.execute(t);
                  const int no = select.column("cu_no"), code = select.column("cu_code"), nick = select.column("cu_nick"),
                            now = select.column("cu_nowwon"), safe = select.column("cu_safewon"),
                            later = select.column("later");
                  int sums[8];
                  for (int k = 0; k < 8; ++k)
                      sums[k] = select.column(ledgers::periodSumColumn(QChar(u'A' + k)).toStdString());
                  while (select.next()) {
                      ledgers::CustomerRange r;
                      for (int k = 0; k < 8; ++k)
                          r.period.byKind[size_t(k)] = select.real(sums[k]);
                      ledgers::completeRange(r, select.real(now), select.real(later));
                      rows.push_back({select.integer(no), std::string(select.bytes(code)), std::string(select.bytes(nick)),
                                      r.atEnd, r.beforeStart, r.atEnd - select.real(safe)});
                  }
                  t.commit();
              }, {}};
    bench::alternate(state, {&program, &bare});

    const int count = w->cxGrid1TV1->recordCount();
    int wrong = 0;
    for (int r = 0; r < count; ++r) {
        const int cu = w->cxGrid1TV1->value(r, QStringLiteral("cxGrid1TV1no")).toInt();
        if (!near(w->cxGrid1TV1->value(r, QStringLiteral("cxGrid1TV1presentbalance")).toDouble(), env->atEnd[cu]))
            ++wrong;
    }
    if (count < 900 || wrong)
        fail(state, "balance window", QStringLiteral("%1 customers, %2 balances unlike the walk's").arg(count).arg(wrong));
    int bareWrong = int(rows.size()) == count ? 0 : 1;
    for (const Row &r : rows)
        bareWrong += near(r.present, env->atEnd[int(r.no)]) ? 0 : 1;
    if (bareWrong)
        fail(state, "balance bare", QStringLiteral("%1 rows, %2 wrong").arg(rows.size()).arg(bareWrong));
    state.counters["rows"] = count;
}

// ---- 장부별 잔액 ----

void BM_BooksBalance(benchmark::State &state)
{
    const QDate start = startOf(1);
    auto w = openWindow<reports::TBooksBalance_f>(start);
    Side program{"books window", [&] { w->ac_view->trigger(); }, {}};
    const QString order = env->dm.setting(QStringLiteral("ki_orderby"));
    const QString by = order == QStringLiteral("코드순") ? QStringLiteral(" order by b.bo_code")
                     : order == QStringLiteral("제품순") ? QStringLiteral(" order by b.bo_name")
                                                         : QString();
    const isc_db_handle attachment = bench::raw::attachmentOf(env->dm.FDConnection1);
    bench::raw::Statement select(attachment, reports::bookBalanceSql(by));
    select.bind("rangestart", text(start));
    select.bind("rangeend", text(env->end));
    std::vector<ledgers::BookRange> rows;
    Side bare{"books bare", [&] {
                  rows.clear();
                  bench::raw::Transaction t(attachment);
                  select.execute(t);
                  const int no = select.column("bo_no"), pr = select.column("bo_prbalance"), li = select.column("later_in"),
                            lo = select.column("later_out"), ni = select.column("now_in"), nu = select.column("now_out");
                  while (select.next()) {
                      ledgers::BookRange b;
                      b.no = int(select.integer(no));
                      b.moneyIn = select.real(ni);
                      b.moneyOut = select.real(nu);
                      ledgers::completeBookRange(b, select.real(pr), select.real(li), select.real(lo));
                      rows.push_back(b);
                  }
                  t.commit();
              }, {}};
    bench::alternate(state, {&program, &bare});
    std::map<int, double> walked;
    for (const ledgers::BookBalance &b : ledgers::bookBalancesAtEndOfDay(env->dm.FDConnection1, env->end))
        walked[b.no] = b.balance;
    int wrong = 0;
    for (int r = 0; r < w->cxGrid1TV1->recordCount(); ++r)
        wrong += near(w->cxGrid1TV1->value(r, QStringLiteral("cxGrid1TV1presentbalance")).toDouble(),
                      walked[w->cxGrid1TV1->value(r, QStringLiteral("cxGrid1TV1no")).toInt()])
                     ? 0
                     : 1;
    if (w->cxGrid1TV1->recordCount() != int(walked.size()) || wrong)
        fail(state, "books window", QStringLiteral("%1 books, %2 wrong").arg(w->cxGrid1TV1->recordCount()).arg(wrong));
    if (rows.size() != walked.size())
        fail(state, "books bare", QStringLiteral("%1 books").arg(rows.size()));
    state.counters["rows"] = double(rows.size());
}

// ---- 품목별 재고, 이동평균 ----

void BM_InventoryMovingAverage(benchmark::State &state)
{
    const QDate start = startOf(1);
    auto w = openWindow<reports::TPresentInventory_f>(start);
    w->cmb_cost->setCurrentIndex(1);
    Side program{"inventory window", [&] { w->ac_view->trigger(); }, {}};
    const isc_db_handle attachment = bench::raw::attachmentOf(env->dm.FDConnection1);
    const QDate limit = reports::limitDate(start, env->end, 3650);
    // The products with their period sums, and every line up to the end walked in one pass.
    bench::raw::Statement products(attachment, reports::inventorySql(true));
    products.bind("startcode", w->StartCode);
    products.bind("endcode", w->EndCode);
    products.bind("startdate", text(start));
    products.bind("enddate", text(env->end));
    bench::raw::Walks walks(attachment);
    reports::CostOptions options;
    const QString decimals = env->dm.setting(QStringLiteral("ki_sosu_su"));
    options.quantityDecimals = decimals.size() == 1 && decimals.at(0).isDigit() ? decimals.toInt() : 0;
    double bareValue = 0;
    int bareRows = 0;
    Side bare{"inventory bare", [&] {
                  bareValue = 0;
                  bareRows = 0;
                  bench::raw::Transaction t(attachment);
                  walks.read(t, limit, env->end);
                  products.execute(t);
                  const int no = products.column("pr_no"), su = products.column("pr_su"),
                            base = products.column("pr_baseprice"), tex = products.column("pr_tex");
                  const int endDay = bench::raw::Walks::day(text(env->end).toStdString());
                  while (products.next()) {
                      const qint64 product = products.integer(no);
                      const std::string_view t = products.bytes(tex);
                      reports::MovingAverageCost walk(
                          options, walks.opening(product, products.real(su), products.real(base),
                                                 QString::fromUtf8(t.data(), qsizetype(t.size()))));
                      std::size_t next = 0;
                      walks.walkTo(product, endDay, next, walk);
                      bareValue += walk.state().value();
                      ++bareRows;
                  }
                  t.commit();
              }, {}};
    // The kept month-end states of the month before the end's, carried on over the days after.
    const QDate monthStart(env->end.year(), env->end.month(), 1);
    bench::raw::Statement kept(
        attachment, QStringLiteral("select k.pcm_pr_no, k.pcm_qty, k.pcm_cost0 from product p join product_cost_month k"
                                   " on k.pcm_pr_no = p.pr_no and k.pcm_month = (select max(l.pcm_month)"
                                   " from product_cost_month l where l.pcm_pr_no = p.pr_no and l.pcm_month <= :month)"));
    kept.bind("month", monthStart.addMonths(-1).toString(QStringLiteral("yyyy-MM")));
    bench::raw::Walks tail(attachment, bench::raw::Walks::FromLimit{});
    double keptValue = 0;
    int keptRows = 0;
    Side keptSide{"inventory bare kept", [&] {
                      keptValue = 0;
                      keptRows = 0;
                      bench::raw::Transaction t(attachment);
                      std::unordered_map<qint64, reports::StockCost> states;
                      kept.execute(t);
                      while (kept.next())
                          states[kept.integer(0)] = {kept.real(1), kept.real(2)};
                      tail.read(t, monthStart, env->end);
                      products.execute(t);
                      const int no = products.column("pr_no"), su = products.column("pr_su"),
                                base = products.column("pr_baseprice"), tex = products.column("pr_tex");
                      const int endDay = bench::raw::Walks::day(text(env->end).toStdString());
                      while (products.next()) {
                          const qint64 product = products.integer(no);
                          const auto it = states.find(product);
                          const std::string_view tx = products.bytes(tex);
                          reports::MovingAverageCost walk =
                              it != states.end()
                                  ? reports::MovingAverageCost(options, it->second)
                                  : reports::MovingAverageCost(
                                        options, tail.opening(product, products.real(su), products.real(base),
                                                              QString::fromUtf8(tx.data(), qsizetype(tx.size()))));
                          std::size_t next = 0;
                          tail.walkTo(product, endDay, next, walk);
                          keptValue += walk.state().value();
                          ++keptRows;
                      }
                      t.commit();
                  }, {}};
    bench::alternate(state, {&program, &keptSide, &bare});
    const double shown = columnSum(*w, "cxGrid1TV1presentmoney");
    if (keptRows != bareRows || !near(keptValue, bareValue))
        fail(state, "inventory bare kept", QStringLiteral("%1 products, value %2 against %3")
                                               .arg(keptRows).arg(keptValue, 0, 'f', 2).arg(bareValue, 0, 'f', 2));
    if (w->cxGrid1TV1->recordCount() < 9000 || !near(shown, bareValue))
        fail(state, "inventory window", QStringLiteral("%1 products, value %2 against %3")
                                            .arg(w->cxGrid1TV1->recordCount()).arg(shown, 0, 'f', 2).arg(bareValue, 0, 'f', 2));
    if (bareRows != w->cxGrid1TV1->recordCount())
        fail(state, "inventory bare", QStringLiteral("%1 products").arg(bareRows));
    state.counters["rows"] = bareRows;
}

// ---- 품목별 거래 상세 ----

std::map<int, double> detailRowMs; // months → window ms per row

void productDetail(benchmark::State &state, int months)
{
    const QDate start = startOf(months);
    auto w = openWindow<reports::TReportProduct6_f>(start);
    const std::string window = "detail window " + std::to_string(months), bareKey = "detail bare " + std::to_string(months);
    Side program{window, [&] { w->ac_view->trigger(); }, {}};
    const isc_db_handle attachment = bench::raw::attachmentOf(env->dm.FDConnection1);
    bench::raw::Statement products(attachment, reports::productDetailSql(true));
    bench::raw::Statement lines(attachment, reports::productLinesSql());
    for (bench::raw::Statement *s : {&products, &lines}) {
        s->bind("startcode", w->StartCode);
        s->bind("endcode", w->EndCode);
        s->bind("startdate", text(start));
        s->bind("enddate", text(env->end));
    }
    struct Line {
        qint64 no, product;
        std::string date, cucode, cunick, kind;
        double su, dan, gum, vat, sum;
    };
    std::vector<Line> rows;
    double stock = 0;
    int productRows = 0;
    Side bare{bareKey, [&] {
                  rows.clear();
                  stock = 0;
                  productRows = 0;
                  bench::raw::Transaction t(attachment);
                  products.execute(t);
                  const int now = products.column("pr_nowsu"), mi = products.column("after_misu"),
                            bc = products.column("after_bcsu"), mc = products.column("after_mcsu"),
                            bi = products.column("after_bisu"), jj = products.column("after_jjsu");
                  while (products.next()) {
                      stock += products.real(now) - products.real(mi) - products.real(bc) + products.real(mc) +
                               products.real(bi) - products.real(jj);
                      ++productRows;
                  }
                  lines.execute(t);
                  while (lines.next())
                      rows.push_back({lines.integer(0), lines.integer(2), std::string(lines.bytes(3)),
                                      std::string(lines.bytes(4)), std::string(lines.bytes(5)),
                                      reports::goodsKindWord(QString::fromUtf8(lines.bytes(6).data(), 1)).toStdString(),
                                      lines.real(7), lines.real(8), lines.real(9), lines.real(10), lines.real(11)});
                  t.commit();
              }, {}};
    bench::alternate(state, {&program, &bare});
    const double shown = columnSum(*w, "cxGrid1TV1BEFORE_SU");
    if (w->cxGrid1TV1->recordCount() != productRows || w->cxGrid1TV2->recordCount() != int(rows.size()) ||
        !near(shown, stock) || productRows < 100)
        fail(state, window.c_str(), QStringLiteral("%1 products, %2 lines, stock %3; bare %4, %5, %6")
                                        .arg(w->cxGrid1TV1->recordCount()).arg(w->cxGrid1TV2->recordCount()).arg(shown)
                                        .arg(productRows).arg(rows.size()).arg(stock));
    const double allRows = double(productRows) + double(rows.size());
    state.counters["rows"] = allRows;
    if (bench::measured(window.c_str()))
        bench::perIteration["detail per row " + std::to_string(months)] = bench::perIteration[window] / allRows;
}

void prepare()
{
    env = std::make_unique<Env>();
    env->dm.FDConnection1.open(kovantu::bench::benchDatabase());
    kovantu::bench::raw::measureOnePass(env->dm.FDConnection1);
    env->dm.InfoSetting();
    env->folder = std::make_unique<app::ProgramFolder>(env->home.path());
    env->end = kovantu::bench::lastDataDay();
    env->atEnd = ledgers::balancesAtEndOfDay(env->dm.FDConnection1, env->end);
    std::printf("data: up to %s, %zu customers\n", qPrintable(text(env->end)), env->atEnd.size());
}

void summary()
{
    std::printf("\nBalance and stock reports on %d customers, %d products, %d deal lines; bare = the engine's client, "
                "worked out in a plain loop:\n",
                kovantu::bench::kCustomers, kovantu::bench::kProducts, kovantu::bench::kDealLines);
    kovantu::bench::printPairs(
        {{"거래처별 잔액, a month", "balance window", "balance bare", 1.5},
         {"장부별 잔액, a month", "books window", "books bare", 1.5},
         {"품목별 재고 이동평균, every product", "inventory window", "inventory bare kept", 1.2, 4},
         {"품목별 재고 이동평균, every product, from the lines alone", "inventory window", "inventory bare", 0},
         {"품목별 거래 상세, 1 month", "detail window 1", "detail bare 1", 1.5},
         {"품목별 거래 상세, 3 months", "detail window 3", "detail bare 3", 1.5},
         {"품목별 거래 상세, 12 months", "detail window 12", "detail bare 12", 1.5},
         {"품목별 거래 상세, 36 months", "detail window 36", "detail bare 36", 1.5},
         {"품목별 거래 상세, window time per row at 36 months against 1", "detail per row 36", "detail per row 1", 1.5}},
        "(medians)");
    kovantu::bench::printFailures();
}

} // namespace

int main(int argc, char **argv)
{
    kovantu::bench::Program p;
    p.widgets = true;
    p.prepare = prepare;
    p.registerAll = [] {
        bench::side("BM_PresentBalance", {"balance window", "balance bare"}, BM_PresentBalance)
            ->Unit(benchmark::kMillisecond)->Iterations(5);
        bench::side("BM_BooksBalance", {"books window", "books bare"}, BM_BooksBalance)
            ->Unit(benchmark::kMillisecond)->Iterations(5);
        bench::side("BM_InventoryMovingAverage", {"inventory window", "inventory bare kept", "inventory bare"},
                    BM_InventoryMovingAverage)
            ->Unit(benchmark::kMillisecond)->Iterations(3);
        for (int months : {1, 3, 12, 36}) {
            const std::string n = std::to_string(months);
            bench::side("BM_ProductDetail/" + n, {"detail window " + n, "detail bare " + n},
                        [months](benchmark::State &s) { productDetail(s, months); })
                ->Unit(benchmark::kMillisecond)->Iterations(months >= 12 ? 3 : 5);
        }
    };
    p.summary = summary;
    p.cleanup = [] { env.reset(); };
    return kovantu::bench::runProgram(argc, argv, p);
}
