// The count entry's load over the shared benchmark data: every one of its products with the
// stock at the last data day (the million deal lines and the adjustments summed), from the
// read to the filled grid, beside bare reads of the same stock through the engine's client
// into plain rows (the present stock less the moves after the day, summed in the loop). Both
// sides run in turn and are compared by their medians; the window's rows and the sum of their
// stock are checked against statements of their own.
// Run: kovantu_bench_stockcount; the summary at the end prints the pair.

#include "benchmain.h"
#include "datagen.h"
#include "rawclient.h"
#include "sidebyside.h"

#include "app/dbmdl.h"
#include "app/programfolder.h"
#include "app/settings.h"
#include "masters/products/productrecord.h"
#include "platform/db/query.h"
#include "platform/grid/grid.h"
#include "stock/inventoryadjustment.h"
#include "stock/stockcount.h"

#include <QApplication>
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

// The texts are copied into strings of their own, because the rows are kept after the statement
// has moved on and are compared with the grid once the runs are over.
struct PlainRow {
    qint64 key = 0;
    std::string group, code, name, spec, unit;
    double stock = 0;
};

// The home folder is declared before the program folder that is built on its path, so it is
// removed only after that object is gone. The day, product count and stock are what both sides
// must arrive at.
struct Env {
    app::Tdbmdl_f dm;
    QTemporaryDir home;
    std::unique_ptr<app::ProgramFolder> folder;
    QDate day;
    int products = 0;
    // The sum over every product, from three statements of their own (lines of products typed
    // by hand or since deleted belong to none).
    double stock = 0;
};
std::unique_ptr<Env> env;

// The tolerance is a millionth of the expected value b, but at least 1e-6. For b = 2,000,000 a
// difference of 2 passes; for b = 0 only 0.000001 does.
bool near(double a, double b)
{
    return std::abs(a - b) <= 1e-6 * std::max(1.0, std::abs(b));
}

// The window is created, shown and set to the day once, before any timing, so its side measures
// loadRows() alone. The bare side uses the same connection.
void BM_StockCount(benchmark::State &state)
{
    stock::TInventoryAdjustment_f window(env->dm, *env->folder);
    window.show();
    QApplication::processEvents();
    window.dte_date->setDate(env->day);
    grid::Grid &g = *window.prGrid1TV1;
    Side program{"window", [&] { window.loadRows(); }, {}};

    // The bare side appends the program's own product order to its statement. The check at the end
    // compares the two lists key by key, so another order would fail even with the right stock.
    const isc_db_handle attachment = bench::raw::attachmentOf(env->dm.FDConnection1);
    // The present stock the triggers keep, less the moves dated after the day, summed here.
    bench::raw::Statement products(
        attachment, QStringLiteral("select p.pr_no, b.pb_name, p.pr_code, p.pr_pummyung, p.pr_gukuk, p.pr_danwi,"
                                   " p.pr_nowsu from product p left join pr_bunryu b on b.pb_no = p.pr_pb_no") +
                        app::productListOrder(app::Settings(env->dm.InfoData1)));
    // A line without a date counts as later than the day and is taken off. The expected stock
    // agrees, because its date <= :d leaves such lines out as well.
    bench::raw::Statement later(attachment, QStringLiteral("select ch_pr_no, ch_gbcode_first, ch_salesu from maechul"
                                                           " where ch_date > :d or ch_date is null"));
    bench::raw::Statement laterEdits(attachment, QStringLiteral("select pe_pr_no, pe_su from product_edit"
                                                                " where pe_date > :d or pe_date is null"));
    const QString day = env->day.toString(Qt::ISODate);
    later.bind("d", day);
    laterEdits.bind("d", day);
    std::vector<PlainRow> rows;
    double bareStock = 0;
    Side bare{"bare", [&] {
                  // Everything the check reads is reset here, since the side runs many times and
                  // must leave the result of one run, not a running sum.
                  rows.clear();
                  rows.reserve(std::size_t(env->products));
                  bareStock = 0;
                  bench::raw::Transaction t(attachment);
                  // The net change of each product's stock after the day. It must be complete
                  // before the products are read, as each row's stock is worked out when it is
                  // fetched.
                  std::unordered_map<qint64, double> moved;
                  later.execute(t);
                  while (later.next()) {
                      const std::string_view k = later.bytes(1);
                      const char kind = k.empty() ? '\0' : k[0];
                      // Kinds B and C raise the stock, A and D lower it, others do nothing. With
                      // 10 now and later lines of B 8 and A 5, the net change is 3 and the stock
                      // at the day 7.
                      if (kind == 'B' || kind == 'C')
                          moved[later.integer(0)] += later.real(2);
                      else if (kind == 'A' || kind == 'D')
                          moved[later.integer(0)] -= later.real(2);
                  }
                  laterEdits.execute(t);
                  // Adjustments carry their own sign, so they are added as they stand.
                  while (laterEdits.next())
                      moved[laterEdits.integer(0)] += laterEdits.real(1);
                  products.execute(t);
                  while (products.next()) {
                      PlainRow &r = rows.emplace_back();
                      r.key = products.integer(0);
                      r.group = products.bytes(1);
                      r.code = products.bytes(2);
                      r.name = products.bytes(3);
                      r.spec = products.bytes(4);
                      r.unit = products.bytes(5);
                      // Looked up with find, so a product without later moves takes 0 and no entry
                      // is added to the map. Moves whose product is not in the list are never
                      // looked up and so drop out.
                      const auto m = moved.find(r.key);
                      r.stock = products.real(6) - (m == moved.end() ? 0.0 : m->second);
                      bareStock += r.stock;
                  }
                  t.commit();
              }, {}};

    bench::alternate(state, {&program, &bare});

    // Reads the grid as the last load left it. The row count and the stock sum are compared with
    // prepare()'s own statements.
    const int count = g.recordCount();
    double shown = 0;
    for (int r = 0; r < count; ++r)
        shown += g.value(r, QStringLiteral("prGrid1TV1NOWSU")).toDouble();
    if (count != env->products || !near(shown, env->stock))
        fail(state, "window", QStringLiteral("%1 rows, stock %2; want %3 rows, %4")
                                  .arg(count).arg(shown, 0, 'f', 3).arg(env->products).arg(env->stock, 0, 'f', 3));
    // The sizes are compared first, which keeps the index below within the plain rows. The loop
    // ends at the first key that differs.
    bool same = int(rows.size()) == count && near(bareStock, env->stock);
    for (int r = 0; same && r < count; ++r)
        same = g.value(r, QStringLiteral("prGrid1TV1NO")).toLongLong() == rows[std::size_t(r)].key;
    if (!same)
        fail(state, "bare", QStringLiteral("%1 rows or another order or another stock than the window's").arg(rows.size()));
    state.counters["rows"] = count;
}

void prepare()
{
    env = std::make_unique<Env>();
    env->dm.FDConnection1.open(kovantu::bench::benchDatabase());
    kovantu::bench::raw::measureOnePass(env->dm.FDConnection1);
    env->dm.InfoSetting();
    env->folder = std::make_unique<app::ProgramFolder>(env->home.path());
    env->day = kovantu::bench::lastDataDay();
    db::Database &db = env->dm.FDConnection1;
    const db::Params day{{QStringLiteral("d"), env->day.toString(Qt::ISODate)}};
    env->products = db::scalarInt(db, QStringLiteral("select count(*) from product"));
    // Works forward, from pr_su plus the signed deal lines and adjustments up to the day, while
    // the bare side works back from the present stock. Agreement therefore checks two different
    // ways to the same figure.
    env->stock = db::scalarDouble(db, QStringLiteral("select sum(coalesce(pr_su, 0)) from product")) +
                 db::scalarDouble(db, QStringLiteral("select sum(deal_stock_sign(ch_gbcode_first) * coalesce(ch_salesu, 0)) "
                                                     "from maechul where ch_date <= :d and ch_pr_no in (select pr_no from product)"),
                                  day) +
                 db::scalarDouble(db, QStringLiteral("select sum(coalesce(pe_su, 0)) from product_edit where pe_date <= :d "
                                                     "and pe_pr_no in (select pr_no from product)"),
                                  day);
    const int edits = db::scalarInt(db, QStringLiteral("select count(*) from product_edit"));
    std::printf("data: %d products, %d deal lines, %d adjustments; stock at %s\n", env->products,
                kovantu::bench::kDealLines, edits, qPrintable(env->day.toString(Qt::ISODate)));
    // With fewer products than the shared data should hold, the times would describe a smaller
    // load than the summary claims.
    if (env->products < kovantu::bench::kProducts)
        throw std::runtime_error("bench data: too few products");
}

void summary()
{
    std::printf("\n재고조정 count entry on %d products, %d deal lines; bare = the engine's client into plain rows:\n",
                kovantu::bench::kProducts, kovantu::bench::kDealLines);
    kovantu::bench::printPairs({{"재고조정, every product's stock at the last data day (read to the filled grid)",
                                 "window", "bare", 1.2, 1}},
                               "(medians)");
}

} // namespace

// Widgets are switched on because the measured side is a real window with a grid. Each side's name
// here must match the name in its Side object and in the summary's pair.
int main(int argc, char **argv)
{
    kovantu::bench::Program p;
    p.widgets = true;
    p.prepare = prepare;
    p.registerAll = [] {
        bench::side("BM_StockCount", {"window", "bare"}, BM_StockCount)->Unit(benchmark::kMillisecond)->Iterations(7);
    };
    p.summary = summary;
    p.cleanup = [] { env.reset(); };
    return kovantu::bench::runProgram(argc, argv, p);
}
