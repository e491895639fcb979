// The profit and stock reports over the shared benchmark data: each window from "조회" to its
// filled grid beside the bare statements of the same rows through the engine's client, worked out
// in a plain loop (under 이동평균 the movements walked line by line, each product's walk carried
// from its previous line). 매출 이익 under 등록단가 for 31 days and under 이동평균 for 1, 7 and 31
// days, with its time per row at 31 days against that at 1; 품목별 예상 발주량 under 이동평균 over
// every product for the last month; 품목 재고 변동 내역 under 이동평균 of the product with most
// lines over the data's last three years. Sides take turns; medians. Run: kovantu_bench_report_profit.

#include "benchmain.h"
#include "datagen.h"
#include "rawclient.h"
#include "rawwalk.h"
#include "sidebyside.h"

#include "app/dbmdl.h"
#include "app/programfolder.h"
#include "platform/db/query.h"
#include "reports/frame/itemlist.h"
#include "reports/profit/expectedorder.h"
#include "reports/profit/salesprofitwindows.h"
#include "reports/profit/stockmovement.h"
#include "reports/summaries/movingaverage.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

using namespace kovantu;
using kovantu::bench::fail;
using kovantu::bench::Side;

namespace {

// Gives ISO dates, bound as statement parameters. In this form text order is date order, which
// BM_StockMovement relies on when it compares a movement's date with the start as plain strings.
QString text(const QDate &d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

// What the benchmarks share: prepare() fills it once and the cleanup in main drops it. Members go
// in reverse order of declaration, so the folder, which is built on home's path, is gone before
// the temporary directory is removed.
struct Env {
    app::Tdbmdl_f dm;
    QTemporaryDir home;
    std::unique_ptr<app::ProgramFolder> folder;
    QDate end;
    qint64 busiest = 0; // the product with most lines
};
// Null until prepare() has run, so nothing that reads it may run at registration time; the
// benchmark bodies do so only once they are called.
std::unique_ptr<Env> env;

// Half a unit of slack plus a billionth of b for the rounding gathered over a long sum: against
// 1,000,000,000 the two may differ by 1.5. The slack grows with b alone, so the reference value
// goes second.
bool near(double a, double b)
{
    return std::abs(a - b) <= 0.5 + std::abs(b) * 1e-9;
}

// Adds up what the grid holds after the window's last run, so the check covers the filled rows and
// not some total the window worked out for itself.
double columnSum(const reports::TReportFrame_f &w, const char *field)
{
    double sum = 0;
    const QString f = QString::fromLatin1(field);
    for (int r = 0; r < w.cxGrid1TV1->recordCount(); ++r)
        sum += w.cxGrid1TV1->value(r, f).toDouble();
    return sum;
}

// ---- 매출 이익 ----

// The registered products of a period's sale lines: up to 2000 of them take their lines by the
// product index, more one pass over every line.
// Under 등록단가 the bare reads the period's sale lines with their product and its group in
// order and the customers' columns apart, once per customer, joined in the loop.
const QString kRegisteredLines = QStringLiteral(
    "select m.ch_no, m.ch_dno, m.ch_date, m.ch_gbcode_first, m.ch_salesu, m.ch_saledan, m.ch_salegum, m.ch_salesum,"
    " m.ch_cu_no, m.ch_cucode, m.ch_cunick, m.ch_da_no, m.ch_dacode, m.ch_daname, m.ch_pr_no, m.ch_pr_code,"
    " m.ch_pr_pummyung, m.ch_pr_gukuk, m.ch_pr_danwi, p.pr_no, p.pr_inprice, p.pr_tex, p.pr_su, p.pr_baseprice,"
    " b.pb_no, b.pb_code, b.pb_name from maechul m left join product p on p.pr_no = m.ch_pr_no"
    " left join pr_bunryu b on b.pb_no = p.pr_pb_no"
    " where m.ch_date between :startdate and :enddate and m.ch_gbcode_first in (:gbcodefirstA, :gbcodefirstD)"
    " order by m.ch_date, m.ch_dno, m.ch_no");
// Selected behind cu_no, so column 0 of the customers statement is the key and these texts begin
// at column 1, where the copying loop starts.
const char *const kCustomerColumns[] = {"cu_saupcode", "cu_subcode",    "cu_name",      "cu_daepyo",    "cu_cadd1",
                                        "cu_cadd2",    "cu_uptae",      "cu_jongmok",   "cu_tel1",      "cu_tel2",
                                        "cu_fax",      "cu_cudamdang",  "cu_handphon",  "cu_email",     "cu_cudamdang2",
                                        "cu_handphon2", "cu_email2"};

// The inner join leaves out lines whose product is not registered; they need no walk. The period's
// bounds are bound through Walks::lines(), while the two kinds are written out here and must stay
// the same as the A and D bound to the line statements.
const QString kProfitProducts =
    QStringLiteral("select distinct m.ch_pr_no from maechul m join product p on p.pr_no = m.ch_pr_no"
                   " where m.ch_date between :startdate and :enddate and m.ch_gbcode_first in ('A', 'D')");

// Builds the name a time is kept under: ("profit bare", true, 7) gives "profit bare moving 7". The
// lists in main and summary() spell these names out by hand, so a change here must be made there
// too.
std::string keyOf(const char *side, bool moving, int days)
{
    return std::string(side) + (moving ? " moving " : " registered ") + std::to_string(days);
}

// Sets up one window and its bare counterparts for the same days, lets bench::alternate run them,
// then compares the profit totals and line counts their last runs left behind. The sides hold
// references to the locals here, which outlive them because alternate is called within this
// function.
void salesProfit(benchmark::State &state, bool moving, int days)
{
    const QDate start = env->end.addDays(-(days - 1)); // `days` calendar days, both ends counted
    const std::string window = keyOf("profit window", moving, days), bareKey = keyOf("profit bare", moving, days);
    auto w = std::make_unique<reports::TSalesProfit_f>(reports::ProfitView::Lines, env->dm, *env->folder, env->end);
    w->resize(1200, 700);
    // Shown and its events handled before any timing, so the work of first opening the window is
    // not counted in a round.
    w->show();
    QApplication::processEvents();
    // Must pick the same cost basis as the options below, or the window and the bare loop would
    // value the same lines differently.
    w->cmb_cost->setCurrentIndex(moving ? 1 : 0);
    w->startdate->setDate(start);
    w->enddate->setDate(env->end);
    Side program{window, [&] { w->ac_view->trigger(); }, {}};

    const reports::ProfitOptions options{moving ? reports::CostBasis::MovingAverage : reports::CostBasis::Registered,
                                         reports::TaxChoice::None, 0};
    // The walk's options come from the same profit options through the reports' own function, so
    // its limit span, which decides how far back the walk begins, is not repeated here as a
    // number.
    const reports::CostOptions walkOptions = reports::profitCostOptions(options);
    const QString limit = text(reports::limitDate(start, env->end, walkOptions.limitSpan));
    // The bare statements run on the attachment of the very connection the window uses, so both
    // sides work against one open database.
    const isc_db_handle attachment = bench::raw::attachmentOf(env->dm.FDConnection1);
    // Built and bound once, outside the timed part; each round only executes it again. The moving
    // average takes the reports' own statement, the registered price the one written above.
    bench::raw::Statement lines(attachment, moving ? reports::salesProfitLinesSql() : kRegisteredLines);
    QString customerSql = QStringLiteral("select cu_no");
    for (const char *c : kCustomerColumns)
        customerSql += QStringLiteral(", ") + QLatin1String(c);
    bench::raw::Statement customers(attachment, customerSql + QStringLiteral(" from customer"));
    lines.bind("startdate", text(start));
    lines.bind("enddate", text(env->end));
    lines.bind("gbcodefirstA", QStringLiteral("A"));
    lines.bind("gbcodefirstD", QStringLiteral("D"));
    // Every line up to the end in one pass, or for a few products their lines by the product index.
    bench::raw::Walks allLines(attachment), fewProducts(attachment, kProfitProducts);
    // Only this reader has a choice of products that depends on the period; allLines was built
    // without one and has nothing to bind here.
    fewProducts.lines().bind("startdate", text(start));
    fewProducts.lines().bind("enddate", text(env->end));
    const QDate limitDay = reports::limitDate(start, env->end, walkOptions.limitSpan);
    // product comes from the left-joined product table. Both cost branches pass over a line whose
    // product is 0, so its cost stays 0 and its whole sum counts as profit. The last three members
    // are not given when a row is added and keep their defaults.
    struct Line {
        std::string date, cucode, cunick, prcode, name;
        qint64 product;
        double su, dan, gum, sum, inprice;
        std::string tex;
        double prsu, baseprice;
        double cost = 0, profit = 0;
        const std::vector<std::string> *customer = nullptr;
    };
    std::vector<Line> rows;
    // Each row points at its customer's entry here. An unordered_map keeps its elements in place
    // as it grows, so the pointers hold until the map is cleared at the start of the next round.
    std::unordered_map<qint64, std::vector<std::string>> customerTexts;
    double bareProfit = 0;
    Side bare{bareKey, [&] {
                  // The same lambda runs once per round, so everything it gathers is emptied
                  // first; otherwise the count and total checked at the end would add up all
                  // rounds.
                  rows.clear();
                  customerTexts.clear();
                  bareProfit = 0;
                  bench::raw::Transaction t(attachment);
                  // Under the moving average the customers are not read, the map stays empty and
                  // every row's customer stays null.
                  if (!moving) {
                      customers.execute(t);
                      while (customers.next()) {
                          std::vector<std::string> &texts = customerTexts[customers.integer(0)];
                          for (int c = 1; c < customers.columnCount(); ++c)
                              texts.emplace_back(customers.bytes(c));
                      }
                  }
                  lines.execute(t);
                  // Columns are looked up by name once per execution, not once per line, so the
                  // search is kept out of the fetching loop.
                  const int date = lines.column("ch_date"), cucode = lines.column("ch_cucode"),
                            cunick = lines.column("ch_cunick"), prcode = lines.column("ch_pr_code"),
                            name = lines.column("ch_pr_pummyung"), prno = lines.column("pr_no"),
                            su = lines.column("ch_salesu"), dan = lines.column("ch_saledan"),
                            gum = lines.column("ch_salegum"), sum = lines.column("ch_salesum"),
                            inprice = lines.column("pr_inprice"), tex = lines.column("pr_tex"),
                            prsu = lines.column("pr_su"), baseprice = lines.column("pr_baseprice"),
                            cuno = lines.column("ch_cu_no");
                  // bytes() gives a view, so the texts are copied into strings: the costs are
                  // worked out only after the last line has been fetched. The values must follow
                  // the order of Line's members.
                  while (lines.next()) {
                      rows.push_back({std::string(lines.bytes(date)), std::string(lines.bytes(cucode)),
                                      std::string(lines.bytes(cunick)), std::string(lines.bytes(prcode)),
                                      std::string(lines.bytes(name)), lines.integer(prno), lines.real(su),
                                      lines.real(dan), lines.real(gum), lines.real(sum), lines.real(inprice),
                                      std::string(lines.bytes(tex)), lines.real(prsu), lines.real(baseprice)});
                      if (const auto c = customerTexts.find(lines.integer(cuno)); c != customerTexts.end())
                          rows.back().customer = &c->second;
                  }
                  if (moving) {
                      // Each product's walk, carried on from one of its lines to the next.
                      struct Walk {
                          std::size_t next = 0;
                          std::unique_ptr<reports::MovingAverageCost> cost;
                      };
                      // Made only now that rows is complete: firstLine points into that vector,
                      // and a later push_back could move its elements and leave the pointers
                      // dangling.
                      std::unordered_map<qint64, Walk> walks;
                      std::unordered_map<qint64, const Line *> firstLine;
                      // emplace leaves an existing entry alone, so each product keeps its first
                      // line. That is enough for the opening, since pr_su, pr_baseprice and pr_tex
                      // belong to the product and are the same on all its lines.
                      for (const Line &l : rows)
                          if (l.product != 0)
                              firstLine.emplace(l.product, &l);
                      // The choice goes by distinct products, not by lines: 5000 lines over 1800
                      // products still take the index, while 2001 products take the full pass.
                      bench::raw::Walks &read = firstLine.size() <= 2000 ? fewProducts : allLines;
                      // Has to come before opening() and walkTo(), which are given no transaction
                      // and work from what was read here.
                      read.read(t, limitDay, env->end);
                      for (const auto &[product, l] : firstLine)
                          walks[product].cost = std::make_unique<reports::MovingAverageCost>(
                              walkOptions, read.opening(product, l->prsu, l->baseprice, QString::fromStdString(l->tex)));
                      // wk.next remembers how far the product's movements have been applied. With
                      // lines on days 3 and 10, the second goes on from where the first stopped,
                      // so no movement counts twice. This needs the lines in date order, as the
                      // walk cannot go back.
                      for (Line &l : rows) {
                          if (l.product == 0)
                              continue;
                          Walk &wk = walks[l.product];
                          read.walkTo(l.product, bench::raw::Walks::day(l.date), wk.next, *wk.cost);
                          l.cost = wk.cost->state().cost;
                      }
                  } else {
                      // No walk here: the cost is the product's registered purchase price,
                      // converted by its tax type for the tax choice in options.
                      for (Line &l : rows)
                          if (l.product != 0)
                              l.cost = reports::ConvertPriceByTaxType(l.inprice, QString::fromStdString(l.tex),
                                                                      options.tax);
                  }
                  for (Line &l : rows) {
                      // The cost is rounded to a whole unit before it is multiplied: a sum of
                      // 15000 for 10 pieces at 1234.5 gives 15000 - 1235 * 10 = 2650. Because of
                      // trunc, a negative cost leans towards zero: -2.7 becomes -2, not -3.
                      l.profit = l.sum - std::trunc(l.cost + 0.5) * l.su;
                      bareProfit += l.profit;
                  }
                  t.commit();
              }, {}};
    // Under 이동평균: the kept month-end states of the month before the start's, carried on over
    // the days after, line by line.
    const QDate monthStart(start.year(), start.month(), 1);
    // Its own statement with the same text and parameters as the bare side's, so each side keeps
    // its own cursor and bindings while they take turns.
    bench::raw::Statement keptLines(attachment, reports::salesProfitLinesSql());
    keptLines.bind("startdate", text(start));
    keptLines.bind("enddate", text(env->end));
    keptLines.bind("gbcodefirstA", QStringLiteral("A"));
    keptLines.bind("gbcodefirstD", QStringLiteral("D"));
    bench::raw::Statement kept(attachment, bench::raw::keptMonthEndSql("pcm_scost0"));
    // The month before the one that holds the start. A start in mid-March takes February's closing
    // states, and the tail below is then read from 1 March, so the days between the month's first
    // and the start are walked as well.
    kept.bind("month", monthStart.addMonths(-1).toString(QStringLiteral("yyyy-MM")));
    bench::raw::Walks tail(attachment, bench::raw::Walks::FromLimit{});
    double keptProfit = 0;
    const std::string keptKey = keyOf("profit bare kept", moving, days);
    // Works out each line's profit as it is fetched and keeps only the total, where the bare side
    // first stores all lines. So the states and the movements must both be read before the line
    // statement is executed.
    Side keptSide{keptKey, [&] {
                      keptProfit = 0;
                      bench::raw::Transaction t(attachment);
                      std::unordered_map<qint64, reports::StockCost> states;
                      kept.execute(t);
                      // Read by position: the statement must give the product first and then the
                      // two values StockCost is built from, in its order.
                      while (kept.next())
                          states[kept.integer(0)] = {kept.real(1), kept.real(2)};
                      tail.read(t, monthStart, env->end);
                      struct Walk {
                          std::size_t next = 0;
                          std::unique_ptr<reports::MovingAverageCost> cost;
                      };
                      std::unordered_map<qint64, Walk> walks;
                      keptLines.execute(t);
                      const int date = keptLines.column("ch_date"), prno = keptLines.column("pr_no"),
                                su = keptLines.column("ch_salesu"), sum = keptLines.column("ch_salesum"),
                                prsu = keptLines.column("pr_su"), baseprice = keptLines.column("pr_baseprice"),
                                tex = keptLines.column("pr_tex");
                      while (keptLines.next()) {
                          const qint64 product = keptLines.integer(prno);
                          double cost = 0;
                          // A line without a registered product has no walk; it goes on with cost
                          // 0, as on the bare side, and its sum counts in full.
                          if (product != 0) {
                              Walk &wk = walks[product];
                              // A product's walk begins at its first line in the period: from its
                              // kept month-end state if there is one, else from the opening the
                              // tail works out from the product's own stock, base price and tax
                              // type.
                              if (!wk.cost) {
                                  const auto it = states.find(product);
                                  const std::string_view tx = keptLines.bytes(tex);
                                  wk.cost = it != states.end()
                                      ? std::make_unique<reports::MovingAverageCost>(walkOptions, it->second)
                                      : std::make_unique<reports::MovingAverageCost>(
                                            walkOptions, tail.opening(product, keptLines.real(prsu), keptLines.real(baseprice),
                                                                      QString::fromUtf8(tx.data(), qsizetype(tx.size()))));
                              }
                              // As on the bare side, wk.next carries the place reached from one
                              // line of the product to its next.
                              tail.walkTo(product, bench::raw::Walks::day(keptLines.bytes(date)), wk.next, *wk.cost);
                              cost = wk.cost->state().cost;
                          }
                          // Rounds the cost just as the bare side does; any other rounding would
                          // add up over the lines and fail the comparison of the two totals.
                          keptProfit += keptLines.real(sum) - std::trunc(cost + 0.5) * keptLines.real(su);
                      }
                      t.commit();
                  }, {}};
    // The kept side is set up in either case but takes a turn only under the moving average, the
    // one basis for which month-end states matter.
    if (moving)
        bench::alternate(state, {&program, &keptSide, &bare});
    else
        bench::alternate(state, {&program, &bare});
    // The two bare ways reach the same costs from different starting points, a month-end state or
    // the walk's limit day, so agreement here also checks the kept states against the lines.
    if (moving && !near(keptProfit, bareProfit))
        fail(state, keptKey.c_str(), QStringLiteral("profit %1 against %2").arg(keptProfit, 0, 'f', 2).arg(bareProfit, 0, 'f', 2));
    const int count = w->cxGrid1TV1->recordCount();
    const double shown = columnSum(*w, "cxGrid1TV1profit");
    // Besides agreeing with the bare side, the grid must hold at least 100 lines a day, 3100 for
    // 31 days, so that an empty or nearly empty window cannot pass as a quick one.
    if (count != int(rows.size()) || count < 100 * days || !near(shown, bareProfit))
        fail(state, window.c_str(), QStringLiteral("%1 lines, profit %2; bare %3 lines, %4")
                                        .arg(count).arg(shown, 0, 'f', 2).arg(rows.size()).arg(bareProfit, 0, 'f', 2));
    state.counters["rows"] = count;
    // Time per round divided by lines shown: 62 over 3100 lines gives 0.02. summary() sets the
    // figure for 31 days against that for 1 day; the test on count keeps the division from a zero.
    if (bench::measured(window.c_str()) && count > 0)
        bench::perIteration[keyOf("profit per row", moving, days)] = bench::perIteration[window] / count;
}

// ---- the stock reports: 품목별 예상 발주량 and 품목 재고 변동 내역 under the moving average ----

template <typename W>
std::unique_ptr<W> openWindow(const QDate &start)
{
    // Fits any window built from the data module, folder and end date that has startdate and
    // enddate. It is returned shown and with its dates set but not yet run: the caller still picks
    // the cost basis and, where needed, the product.
    auto w = std::make_unique<W>(env->dm, *env->folder, env->end);
    w->resize(1200, 700);
    w->show();
    QApplication::processEvents();
    w->startdate->setDate(start);
    w->enddate->setDate(env->end);
    return w;
}

// The stock figures are compared to the cent, closer than the profit's rounded costs.
bool nearCent(double a, double b)
{
    // Same form as near() with a smaller fixed part: against 10,000,000 the slack is 0.01 + 0.01 =
    // 0.02.
    return std::abs(a - b) <= 0.01 + std::abs(b) * 1e-9;
}

// Takes the setting only if it is a single digit from 0 to 3: "2" gives 2, while an empty text,
// "5" or "12" give 0. The bare walks then keep quantities to the decimals set in the data.
int quantityDecimals()
{
    const QString decimals = env->dm.setting(QStringLiteral("ki_sosu_su"));
    return decimals.size() == 1 && decimals.at(0) >= u'0' && decimals.at(0) <= u'3' ? decimals.toInt() : 0;
}

// Reads by position: 1 is the date, 2 the kind, 4 to 7 the figures, so the statement's column
// order must not change. The date is left empty unless asked for; the caller below keeps it as
// bytes itself and is spared the conversion. An empty kind gives a null QChar.
reports::Movement movementOf(const bench::raw::Statement &s, bool withDate)
{
    const std::string_view k = s.bytes(2);
    reports::Movement m;
    if (withDate)
        m.date = QString::fromUtf8(s.bytes(1).data(), qsizetype(s.bytes(1).size()));
    m.kind = k.empty() ? QChar() : QChar(k[0]);
    m.su = s.real(4);
    m.dan = s.real(5);
    m.gum = s.real(6);
    m.sum = s.real(7);
    return m;
}

// c holds the positions found by openingColumns(), in that function's order. The statement must
// stand on a fetched row.
reports::OpeningSums openingOf(const bench::raw::Statement &s, const int c[7])
{
    reports::OpeningSums o;
    o.su = s.real(s.column("pr_su"));
    o.baseprice = s.real(s.column("pr_baseprice"));
    const std::string_view tex = s.bytes(s.column("pr_tex"));
    o.tex = QString::fromUtf8(tex.data(), qsizetype(tex.size()));
    o.misu = s.real(c[0]);
    o.migum = s.real(c[1]);
    o.misum = s.real(c[2]);
    o.mcsu = s.real(c[3]);
    o.bcsu = s.real(c[4]);
    o.bisu = s.real(c[5]);
    o.jjsu = s.real(c[6]);
    return o;
}

// The order of the names is a contract with openingOf(), which reads c[0] as before_misu and so on
// to c[6] as before_jjsu; swapping two would mix up the sums without any error.
void openingColumns(const bench::raw::Statement &s, int c[7])
{
    const char *const names[7] = {"before_misu", "before_migum", "before_misum", "before_mcsu",
                                  "before_bcsu", "before_bisu",  "before_jjsu"};
    for (int i = 0; i < 7; ++i)
        c[i] = s.column(names[i]);
}

// ---- 품목별 예상 발주량, 이동평균 ----

void BM_ExpectedOrderMovingAverage(benchmark::State &state)
{
    // One month with both ends counted: an end on 15 June gives 16 May. addMonths stops at a short
    // month's last day, so an end on 31 March gives 1 March.
    const QDate start = env->end.addMonths(-1).addDays(1);
    auto w = openWindow<reports::TReportProduct8_f>(start);
    w->cmb_cost->setCurrentIndex(1);
    Side program{"order window", [&] { w->ac_view->trigger(); }, {}};
    const isc_db_handle attachment = bench::raw::attachmentOf(env->dm.FDConnection1);
    // The span of 365 given here is the one set in options.limitSpan below; the two must stay
    // equal, or the movements read would not begin where the walk expects them to.
    const QDate limit = reports::limitDate(start, env->end, 365);
    bench::raw::Statement products(attachment, reports::expectedOrderSql(true));
    products.bind("startdate", text(start));
    products.bind("enddate", text(env->end));
    bench::raw::Walks walks(attachment);
    reports::CostOptions options;
    options.limitSpan = 365;
    options.quantityDecimals = quantityDecimals();
    double bareOrder = 0;
    int bareRows = 0;
    Side bare{"order bare", [&] {
                  bareOrder = 0;
                  bareRows = 0;
                  bench::raw::Transaction t(attachment);
                  // Read before the products are fetched, as the loop asks for each product's
                  // opening and movements while its row is current.
                  walks.read(t, limit, env->end);
                  products.execute(t);
                  const int no = products.column("pr_no"), safe = products.column("pr_safesu"),
                            mc = products.column("period_mcsu"), su = products.column("pr_su"),
                            base = products.column("pr_baseprice"), tex = products.column("pr_tex");
                  // Walks counts days as integers, so the end date goes through the same
                  // conversion as the movements' dates.
                  const int endDay = bench::raw::Walks::day(text(env->end).toStdString());
                  while (products.next()) {
                      const qint64 product = products.integer(no);
                      const std::string_view tx = products.bytes(tex);
                      reports::MovingAverageCost walk(
                          options, walks.opening(product, products.real(su), products.real(base),
                                                 QString::fromUtf8(tx.data(), qsizetype(tx.size()))));
                      // Starts from 0 for each product: only the state at the end date is wanted,
                      // so a single call walks all its movements and no place has to be kept.
                      std::size_t next = 0;
                      walks.walkTo(product, endDay, next, walk);
                      const reports::StockCost now = walk.state();
                      // The order value comes from the reports' own function, so what the bare
                      // side works out for itself is the stock and cost that go into it.
                      bareOrder += reports::orderFigures(now.quantity, products.real(safe), products.real(mc), now.cost)
                                       .orderValue;
                      ++bareRows;
                  }
                  t.commit();
              }, {}};
    bench::alternate(state, {&program, &bare});
    const double shown = columnSum(*w, "cxGrid1TV1expectationmoney");
    // The data must fill at least 9000 products, which shows that the window covered the whole
    // list and not a part of it. The bare side's row count is checked on its own below.
    if (w->cxGrid1TV1->recordCount() < 9000 || !nearCent(shown, bareOrder))
        fail(state, "order window", QStringLiteral("%1 products, order value %2 against %3")
                                        .arg(w->cxGrid1TV1->recordCount()).arg(shown, 0, 'f', 2).arg(bareOrder, 0, 'f', 2));
    if (bareRows != w->cxGrid1TV1->recordCount())
        fail(state, "order bare", QStringLiteral("%1 products").arg(bareRows));
    state.counters["rows"] = bareRows;
}

// ---- 품목 재고 변동 내역, 이동평균, the busiest product over three years ----

void BM_StockMovement(benchmark::State &state)
{
    // 36 months back and one day on, so that the three years include both the first and the last
    // day.
    const QDate start = env->end.addMonths(-36).addDays(1);
    auto w = openWindow<reports::TReportProduct7_f>(start);
    const auto &cards = w->itemPane->cxGrid2TV1->cards();
    // The window reports on the card in focus, so the busiest product is looked up by key and its
    // card focused by its place in the list.
    for (size_t i = 0; i < cards.size(); ++i)
        if (cards[i].key == env->busiest)
            w->itemPane->cxGrid2TV1->focusCard(int(i));
    // Makes sure the focus really landed on that product; otherwise the window would be timed on
    // another one than the bare side, so the benchmark ends here.
    if (!w->itemPane->focusedCard() || w->itemPane->focusedCard()->key != env->busiest) {
        fail(state, "movement window", QStringLiteral("the busiest product has no card"));
        return;
    }
    w->cmb_cost->setCurrentIndex(1);
    Side program{"movement window", [&] { w->ac_view->trigger(); }, {}};
    const isc_db_handle attachment = bench::raw::attachmentOf(env->dm.FDConnection1);
    // The movements are read from the limit day, well before the window's start, because the cost
    // at the start depends on what came before it.
    const QString limit = text(reports::limitDate(start, env->end, 3650)), from = text(start);
    bench::raw::Statement opening(attachment, reports::movingOpeningSql());
    bench::raw::Statement movements(attachment, reports::productMovementsSql());
    opening.bind("prno", int(env->busiest));
    opening.bind("limitdate", limit);
    movements.bind("prno", int(env->busiest));
    movements.bind("fromdate", limit);
    movements.bind("enddate", text(env->end));
    reports::CostOptions options;
    options.quantityDecimals = quantityDecimals();
    // One grid row as the bare side builds it: a movement with the stock, cost and value that hold
    // after it. The sum of value is later set against the window's nowsum column.
    struct Row {
        std::string date, kind, cucode, cunick, dacode, daname;
        double su, price, amount, quantity, cost, value;
    };
    std::vector<Row> rows;
    // The movements in the engine's order, put in walk order (date, B D A C Z, row key) here by
    // their keys alone.
    struct Read {
        reports::Movement m;
        std::string date, cucode, cunick, dacode, daname;
    };
    std::vector<Read> read;
    // Day, rank of the kind, row key and place in read. Tuples compare from the left, so (10, 1,
    // 55, 3) comes before (10, 2, 7, 1): the rank decides before the key. Sorting these leaves the
    // wider Read entries where they are.
    std::vector<std::tuple<int, qint64, qint64, std::size_t>> order;
    const std::string fromText = from.toStdString();
    Side bare{"movement bare", [&] {
                  rows.clear();
                  bench::raw::Transaction t(attachment);
                  opening.execute(t);
                  int c[7];
                  openingColumns(opening, c);
                  reports::OpeningSums o;
                  // If no row comes back, o keeps its default sums and the walk begins from those.
                  // The empty loop after it fetches on to the cursor's end.
                  if (opening.next())
                      o = openingOf(opening, c);
                  while (opening.next()) {
                  }
                  movements.execute(t);
                  read.clear();
                  order.clear();
                  while (movements.next()) {
                      // read.size() is taken before the push_back below, so it is the index the
                      // new entry will get. The two calls must stay in this order.
                      order.emplace_back(bench::raw::Walks::day(movements.bytes(1)), movements.integer(3),
                                         movements.integer(0), read.size());
                      read.push_back({movementOf(movements, false), std::string(movements.bytes(1)),
                                      std::string(movements.bytes(9)), std::string(movements.bytes(10)),
                                      std::string(movements.bytes(12)), std::string(movements.bytes(13))});
                  }
                  // Everything needed has been copied out by now, so sorting and walking go on
                  // without the transaction.
                  t.commit();
                  std::sort(order.begin(), order.end());
                  reports::MovingAverageCost walk(options, o);
                  for (const auto &key : order) {
                      const Read &r = read[std::get<3>(key)];
                      // Applied before the date is looked at: movements between the limit day and
                      // the start give no row but still change the stock and cost that the first
                      // shown row begins from.
                      walk.apply(r.m);
                      if (r.date < fromText)
                          continue;
                      const reports::StockCost now = walk.state();
                      rows.push_back({r.date, reports::movementKindWord(r.m.kind).toStdString(), r.cucode, r.cunick,
                                      r.dacode, r.daname, r.m.su, r.m.dan, r.m.sum, now.quantity, now.cost, now.value()});
                  }
              }, {}};
    bench::alternate(state, {&program, &bare});
    // rows still holds the last round's result, as each round clears it only when it begins.
    double bareValue = 0;
    for (const Row &r : rows)
        bareValue += r.value;
    const double shown = columnSum(*w, "cxGrid1TV1nowsum");
    // Both sides must show the same number of rows, at least 50 of them, and the same total value
    // to the cent.
    if (w->cxGrid1TV1->recordCount() != int(rows.size()) || rows.size() < 50 || !nearCent(shown, bareValue))
        fail(state, "movement window", QStringLiteral("%1 rows, value %2; bare %3, %4")
                                           .arg(w->cxGrid1TV1->recordCount()).arg(shown, 0, 'f', 2)
                                           .arg(rows.size()).arg(bareValue, 0, 'f', 2));
    state.counters["rows"] = double(rows.size());
}


// The connection is opened first, as the steps after it read from that database; the folder needs
// home, which exists as soon as Env does.
void prepare()
{
    env = std::make_unique<Env>();
    env->dm.FDConnection1.open(kovantu::bench::benchDatabase());
    kovantu::bench::raw::measureOnePass(env->dm.FDConnection1);
    env->dm.InfoSetting();
    env->folder = std::make_unique<app::ProgramFolder>(env->home.path());
    env->end = kovantu::bench::lastDataDay();
    // Counts the maechul lines of each registered product marked 'I' and takes the one with most.
    // Between products with equal counts the query leaves the choice open.
    env->busiest = db::scalarInt(env->dm.FDConnection1,
                                 QStringLiteral("select first 1 m.ch_pr_no from maechul m join product p on p.pr_no = m.ch_pr_no"
                                                " where p.pr_inout = 'I' group by m.ch_pr_no order by count(*) desc"));
    std::printf("data: up to %s, busiest product %lld\n", qPrintable(text(env->end)), env->busiest);
}

// Each entry names two times by the keys the sides were registered under. The moving windows stand
// there twice, against the bare from kept states and against the bare from the lines alone; the
// per-row entry sets the window against itself.
void summary()
{
    std::printf("\nProfit and stock reports on %d customers, %d products, %d deal lines; bare = the engine's client, worked out "
                "in a plain loop:\n",
                kovantu::bench::kCustomers, kovantu::bench::kProducts, kovantu::bench::kDealLines);
    kovantu::bench::printPairs(
        {{"매출 이익 등록단가, 31 days", "profit window registered 31", "profit bare registered 31", 1.2, 1},
         {"매출 이익 이동평균, 1 day", "profit window moving 1", "profit bare kept moving 1", 1.2, 4},
         {"매출 이익 이동평균, 1 day, from the lines alone", "profit window moving 1", "profit bare moving 1", 0},
         {"매출 이익 이동평균, 7 days", "profit window moving 7", "profit bare kept moving 7", 1.2, 4},
         {"매출 이익 이동평균, 7 days, from the lines alone", "profit window moving 7", "profit bare moving 7", 0},
         {"매출 이익 이동평균, 31 days", "profit window moving 31", "profit bare kept moving 31", 1.2, 4},
         {"매출 이익 이동평균, 31 days, from the lines alone", "profit window moving 31", "profit bare moving 31", 0},
         {"매출 이익 이동평균, window time per row at 31 days against 1", "profit per row moving 31",
          "profit per row moving 1", 1.5},
         {"품목별 예상 발주량 이동평균, every product, a month", "order window", "order bare", 1.2, 4},
         {"품목 재고 변동 내역 이동평균, the busiest product, three years", "movement window", "movement bare", 1.2, 2},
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
    // The names listed with each benchmark must be the very ones its Side objects carry, here
    // written out where salesProfit() builds them with keyOf().
    p.registerAll = [] {
        bench::side("BM_SalesProfit/registered/31", {"profit window registered 31", "profit bare registered 31"},
                    [](benchmark::State &s) { salesProfit(s, false, 31); })
            ->Unit(benchmark::kMillisecond)->Iterations(5);
        // days is captured by value, since the benchmark bodies run after this loop is over. The
        // 31 days get 3 iterations instead of 5, as each of their rounds handles far more lines.
        for (int days : {1, 7, 31}) {
            const std::string n = std::to_string(days);
            bench::side("BM_SalesProfit/moving/" + n,
                        {"profit window moving " + n, "profit bare kept moving " + n, "profit bare moving " + n},
                        [days](benchmark::State &s) { salesProfit(s, true, days); })
                ->Unit(benchmark::kMillisecond)->Iterations(days >= 31 ? 3 : 5);
        }
        bench::side("BM_ExpectedOrderMovingAverage", {"order window", "order bare"}, BM_ExpectedOrderMovingAverage)
            ->Unit(benchmark::kMillisecond)->Iterations(3);
        bench::side("BM_StockMovement", {"movement window", "movement bare"}, BM_StockMovement)
            ->Unit(benchmark::kMillisecond)->Iterations(5);
    };
    p.summary = summary;
    // Closes the data module and removes the temporary directory here; left to the global pointer,
    // that would happen only after main has returned.
    p.cleanup = [] { env.reset(); };
    return kovantu::bench::runProgram(argc, argv, p);
}
