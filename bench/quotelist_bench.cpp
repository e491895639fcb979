// The estimate list's "조회" over the shared benchmark data: a year of the 50 000 estimates from
// the read to the filled grid, beside the bare statement of the same rows through the engine's
// client into plain rows. Both sides run in turn and are compared by their medians; the rows of
// both are checked against a count of their own.
// Run: kovantu_bench_quotelist; the summary at the end prints the pair.

#include "benchmain.h"
#include "datagen.h"
#include "rawclient.h"
#include "sidebyside.h"

#include "app/dbmdl.h"
#include "app/programfolder.h"
#include "platform/db/query.h"
#include "platform/grid/grid.h"
#include "quotes/quotelist.h"
#include "quotes/quotelistrules.h"

#include <QApplication>
#include <QDateEdit>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace kovantu;
using kovantu::bench::fail;
using kovantu::bench::Side;

namespace {

// One row of the bare side. texts leaves out column 9, which goes to gum, so the columns after it
// sit one place earlier: column 10 is texts[9]. The last three columns are kept as integers.
struct PlainRow {
    std::vector<std::string> texts;
    double gum = 0;
    qint64 no = 0, cuno = 0, dano = 0;
};

struct Env {
    app::Tdbmdl_f dm;
    QTemporaryDir home;
    std::unique_ptr<app::ProgramFolder> folder;
    QDate from, to;
    int rows = 0;
};
std::unique_ptr<Env> env;

// Only db_refresh() is in the window's turn; opening the window and setting the dates come before.
// The bare statement is prepared and bound once, so its turn is a transaction, one execute and the
// copying of the rows.
void BM_QuoteList(benchmark::State &state)
{
    quotes::TEstimateManagement_f window(env->dm, *env->folder, env->to);
    window.show();
    QApplication::processEvents();
    window.startdate->setDate(env->from);
    window.enddate->setDate(env->to);
    grid::Grid &g = *window.esGrid1TV1;
    Side program{"window", [&] { window.db_refresh(); }, {}};

    const isc_db_handle attachment = bench::raw::attachmentOf(env->dm.FDConnection1);
    bench::raw::Statement select(attachment, quotes::quoteHeadersSql(quotes::QuoteList::Estimate));
    select.bind("startdate", env->from.toString(Qt::ISODate));
    select.bind("enddate", env->to.toString(Qt::ISODate));
    // Declared outside the lambda so that the last turn's rows are still there for the comparison
    // with the grid.
    std::vector<PlainRow> rows;
    Side bare{"bare", [&] {
                  // clear() keeps the capacity, so reserve() has to allocate in the first turn
                  // only; freeing the previous turn's texts falls within the turn.
                  rows.clear();
                  rows.reserve(std::size_t(env->rows));
                  bench::raw::Transaction t(attachment);
                  select.execute(t);
                  const int columns = select.columnCount();
                  while (select.next()) {
                      PlainRow &r = rows.emplace_back();
                      r.texts.reserve(std::size_t(columns));
                      for (int c = 0; c < columns - 3; ++c) {
                          // The one column read as a double. The else branch copies the bytes into
                          // a string, as the view lasts only until the next fetch.
                          if (c == 9)
                              r.gum = select.real(c);
                          else
                              r.texts.emplace_back(select.bytes(c));
                      }
                      r.no = select.integer(columns - 3);
                      r.cuno = select.integer(columns - 2);
                      r.dano = select.integer(columns - 1);
                  }
                  t.commit();
              }, {}};

    bench::alternate(state, {&program, &bare});

    if (g.recordCount() != env->rows)
        fail(state, "window", QStringLiteral("%1 rows; want %2").arg(g.recordCount()).arg(env->rows));
    // Equal counts are required first, which keeps rows[r] in range. Then every 97th row is
    // compared by its key, 0, 97, 194 and so on, which makes 104 rows out of 10000. This samples
    // the order without reading the whole grid.
    bool same = int(rows.size()) == g.recordCount();
    for (int r = 0; same && r < g.recordCount(); r += 97)
        same = g.value(r, QStringLiteral("no")).toLongLong() == rows[std::size_t(r)].no;
    if (!same)
        fail(state, "bare", QStringLiteral("%1 rows or another order than the window's").arg(rows.size()));
    state.counters["rows"] = g.recordCount();
}

void prepare()
{
    env = std::make_unique<Env>();
    env->dm.FDConnection1.open(kovantu::bench::benchDatabase());
    kovantu::bench::raw::measureOnePass(env->dm.FDConnection1);
    env->dm.InfoSetting();
    env->folder = std::make_unique<app::ProgramFolder>(env->home.path());
    env->to = kovantu::bench::lastDataDay();
    // A full year with both ends included: for a last day of 2024-12-31 it starts on 2024-01-01.
    env->from = env->to.addYears(-1).addDays(1);
    // Counted by a statement of its own, so both sides have to meet a row count that neither of
    // them produced.
    env->rows = db::scalarInt(env->dm.FDConnection1,
                              QStringLiteral("select count(*) from estimate where es_date between :a and :b"),
                              {{QStringLiteral("a"), env->from.toString(Qt::ISODate)},
                               {QStringLiteral("b"), env->to.toString(Qt::ISODate)}});
    std::printf("data: %d estimates, %d of them from %s to %s\n", kovantu::bench::kQuoteDocuments, env->rows,
                qPrintable(env->from.toString(Qt::ISODate)), qPrintable(env->to.toString(Qt::ISODate)));
    if (env->rows < 10000)
        throw std::runtime_error("bench data: too few estimates in the year");
}

void summary()
{
    // The test lets the summary print 0 rows when env is not set.
    std::printf("\n견적/수주서관리 of a year (%d rows); bare = the engine's client into plain rows:\n", env ? env->rows : 0);
    kovantu::bench::printPairs({{"견적/수주서관리 조회, a year of estimates (read to the filled grid)", "window", "bare", 1.2, 0.3}},
                               "(medians)");
}

} // namespace

int main(int argc, char **argv)
{
    kovantu::bench::Program p;
    p.widgets = true;
    p.prepare = prepare;
    p.registerAll = [] {
        // Seven iterations are fixed here, whatever time they take.
        bench::side("BM_QuoteList", {"window", "bare"}, BM_QuoteList)->Unit(benchmark::kMillisecond)->Iterations(7);
    };
    p.summary = summary;
    p.cleanup = [] { env.reset(); };
    return kovantu::bench::runProgram(argc, argv, p);
}
