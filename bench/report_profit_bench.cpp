// The profit reports over the shared benchmark data: 매출 이익 from "조회" to its filled grid
// beside the bare statements of the same rows through the engine's client, worked out in a plain
// loop (under 이동평균 the movements walked line by line, each product's walk carried from its
// previous line). Under 등록단가 for 31 days; under 이동평균 for 1, 7 and 31 days, with its time per
// row at 31 days against that at 1. Sides take turns; medians. Run: kovantu_bench_report_profit.

#include "benchmain.h"
#include "datagen.h"
#include "rawclient.h"
#include "sidebyside.h"

#include "app/dbmdl.h"
#include "app/programfolder.h"
#include "reports/profit/salesprofitwindows.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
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
};
std::unique_ptr<Env> env;

bool near(double a, double b)
{
    return std::abs(a - b) <= 0.5 + std::abs(b) * 1e-9;
}

double columnSum(const reports::TReportFrame_f &w, const char *field)
{
    double sum = 0;
    const QString f = QString::fromLatin1(field);
    for (int r = 0; r < w.cxGrid1TV1->recordCount(); ++r)
        sum += w.cxGrid1TV1->value(r, f).toDouble();
    return sum;
}

// ---- 매출 이익 ----

std::string keyOf(const char *side, bool moving, int days)
{
    return std::string(side) + (moving ? " moving " : " registered ") + std::to_string(days);
}

void salesProfit(benchmark::State &state, bool moving, int days)
{
    const QDate start = env->end.addDays(-(days - 1)); // `days` calendar days, both ends counted
    const std::string window = keyOf("profit window", moving, days), bareKey = keyOf("profit bare", moving, days);
    auto w = std::make_unique<reports::TSalesProfit_f>(reports::ProfitView::Lines, env->dm, *env->folder, env->end);
    w->resize(1200, 700);
    w->show();
    QApplication::processEvents();
    w->cmb_cost->setCurrentIndex(moving ? 1 : 0);
    w->startdate->setDate(start);
    w->enddate->setDate(env->end);
    Side program{window, [&] { w->ac_view->trigger(); }, {}};

    const reports::ProfitOptions options{moving ? reports::CostBasis::MovingAverage : reports::CostBasis::Registered,
                                         reports::TaxChoice::None, 0};
    const reports::CostOptions walkOptions = reports::profitCostOptions(options);
    const QString limit = text(reports::limitDate(start, env->end, walkOptions.limitSpan));
    const isc_db_handle attachment = bench::raw::attachmentOf(env->dm.FDConnection1);
    bench::raw::Statement lines(attachment, reports::salesProfitLinesSql());
    lines.bind("startdate", text(start));
    lines.bind("enddate", text(env->end));
    lines.bind("gbcodefirstA", QStringLiteral("A"));
    lines.bind("gbcodefirstD", QStringLiteral("D"));
    bench::raw::Statement opening(attachment, reports::profitOpeningSql());
    opening.bind("limitdate", limit);
    bench::raw::Statement movements(attachment, reports::profitMovementsSql());
    movements.bind("limitdate", limit);
    movements.bind("cutoff", text(env->end));

    struct Line {
        std::string date, cucode, cunick, prcode, name;
        qint64 product;
        double su, dan, gum, sum, inprice;
        std::string tex;
        double cost = 0, profit = 0;
    };
    std::vector<Line> rows;
    double bareProfit = 0;
    Side bare{bareKey, [&] {
                  rows.clear();
                  bareProfit = 0;
                  bench::raw::Transaction t(attachment);
                  lines.execute(t);
                  const int date = lines.column("ch_date"), cucode = lines.column("ch_cucode"),
                            cunick = lines.column("ch_cunick"), prcode = lines.column("ch_pr_code"),
                            name = lines.column("ch_pr_pummyung"), prno = lines.column("pr_no"),
                            su = lines.column("ch_salesu"), dan = lines.column("ch_saledan"),
                            gum = lines.column("ch_salegum"), sum = lines.column("ch_salesum"),
                            inprice = lines.column("pr_inprice"), tex = lines.column("pr_tex");
                  while (lines.next())
                      rows.push_back({std::string(lines.bytes(date)), std::string(lines.bytes(cucode)),
                                      std::string(lines.bytes(cunick)), std::string(lines.bytes(prcode)),
                                      std::string(lines.bytes(name)), lines.integer(prno), lines.real(su),
                                      lines.real(dan), lines.real(gum), lines.real(sum), lines.real(inprice),
                                      std::string(lines.bytes(tex))});
                  if (moving) {
                      // Each product's walk, carried on from one of its lines to the next.
                      struct Walk {
                          std::vector<std::pair<std::string, reports::Movement>> moves;
                          size_t next = 0;
                          std::unique_ptr<reports::MovingAverageCost> cost;
                      };
                      std::unordered_map<qint64, Walk> walks;
                      movements.execute(t);
                      while (movements.next()) {
                          const std::string_view k = movements.bytes(2);
                          walks[movements.integer(0)].moves.push_back(
                              {std::string(movements.bytes(1)),
                               {QString(), k.empty() ? QChar() : QChar(k[0]), movements.real(4), movements.real(5),
                                movements.real(6), movements.real(7)}});
                      }
                      opening.execute(t);
                      const int k = opening.column("k"), su0 = opening.column("pr_su"),
                                base = opening.column("pr_baseprice"), tex0 = opening.column("pr_tex");
                      int c[7];
                      const char *const names[7] = {"before_misu", "before_migum", "before_misum", "before_mcsu",
                                                    "before_bcsu", "before_bisu", "before_jjsu"};
                      for (int i = 0; i < 7; ++i)
                          c[i] = opening.column(names[i]);
                      while (opening.next()) {
                          reports::OpeningSums o;
                          o.su = opening.real(su0);
                          o.baseprice = opening.real(base);
                          o.tex = QString::fromUtf8(opening.bytes(tex0).data(), qsizetype(opening.bytes(tex0).size()));
                          o.misu = opening.real(c[0]);
                          o.migum = opening.real(c[1]);
                          o.misum = opening.real(c[2]);
                          o.mcsu = opening.real(c[3]);
                          o.bcsu = opening.real(c[4]);
                          o.bisu = opening.real(c[5]);
                          o.jjsu = opening.real(c[6]);
                          walks[opening.integer(k)].cost = std::make_unique<reports::MovingAverageCost>(walkOptions, o);
                      }
                      for (Line &l : rows) {
                          if (l.product == 0)
                              continue;
                          Walk &wk = walks[l.product];
                          while (wk.next < wk.moves.size() && wk.moves[wk.next].first <= l.date)
                              wk.cost->apply(wk.moves[wk.next++].second);
                          l.cost = wk.cost->state().cost;
                      }
                  } else {
                      for (Line &l : rows)
                          if (l.product != 0)
                              l.cost = reports::ConvertPriceByTaxType(l.inprice, QString::fromStdString(l.tex),
                                                                      options.tax);
                  }
                  for (Line &l : rows) {
                      l.profit = l.sum - std::trunc(l.cost + 0.5) * l.su;
                      bareProfit += l.profit;
                  }
                  t.commit();
              }, {}};
    bench::alternate(state, {&program, &bare});
    const int count = w->cxGrid1TV1->recordCount();
    const double shown = columnSum(*w, "cxGrid1TV1profit");
    if (count != int(rows.size()) || count < 100 * days || !near(shown, bareProfit))
        fail(state, window.c_str(), QStringLiteral("%1 lines, profit %2; bare %3 lines, %4")
                                        .arg(count).arg(shown, 0, 'f', 2).arg(rows.size()).arg(bareProfit, 0, 'f', 2));
    state.counters["rows"] = count;
    if (bench::measured(window.c_str()) && count > 0)
        bench::perIteration[keyOf("profit per row", moving, days)] = bench::perIteration[window] / count;
}

// ---- stock report sides: 품목 재고 변동 내역 and 품목별 예상 발주량 are joined here ----
// ---- end of stock report sides ----

void prepare()
{
    env = std::make_unique<Env>();
    env->dm.FDConnection1.open(kovantu::bench::benchDatabase());
    env->dm.InfoSetting();
    env->folder = std::make_unique<app::ProgramFolder>(env->home.path());
    env->end = kovantu::bench::lastDataDay();
    std::printf("data: up to %s\n", qPrintable(text(env->end)));
}

void summary()
{
    std::printf("\nProfit reports on %d customers, %d products, %d deal lines; bare = the engine's client, worked out "
                "in a plain loop:\n",
                kovantu::bench::kCustomers, kovantu::bench::kProducts, kovantu::bench::kDealLines);
    kovantu::bench::printPairs(
        {{"매출 이익 등록단가, 31 days", "profit window registered 31", "profit bare registered 31", 1.5},
         {"매출 이익 이동평균, 1 day", "profit window moving 1", "profit bare moving 1", 1.5},
         {"매출 이익 이동평균, 7 days", "profit window moving 7", "profit bare moving 7", 1.5},
         {"매출 이익 이동평균, 31 days", "profit window moving 31", "profit bare moving 31", 1.5},
         {"매출 이익 이동평균, window time per row at 31 days against 1", "profit per row moving 31",
          "profit per row moving 1", 1.5},
         // ---- stock report pairs are joined here ----
         // ---- end of stock report pairs ----
        },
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
        bench::side("BM_SalesProfit/registered/31", {"profit window registered 31", "profit bare registered 31"},
                    [](benchmark::State &s) { salesProfit(s, false, 31); })
            ->Unit(benchmark::kMillisecond)->Iterations(5);
        for (int days : {1, 7, 31}) {
            const std::string n = std::to_string(days);
            bench::side("BM_SalesProfit/moving/" + n, {"profit window moving " + n, "profit bare moving " + n},
                        [days](benchmark::State &s) { salesProfit(s, true, days); })
                ->Unit(benchmark::kMillisecond)->Iterations(days >= 31 ? 3 : 5);
        }
        // ---- stock report benchmarks are registered here ----
        // ---- end of stock report benchmarks ----
    };
    p.summary = summary;
    p.cleanup = [] { env.reset(); };
    return kovantu::bench::runProgram(argc, argv, p);
}
