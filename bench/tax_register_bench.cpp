// 세금계산서관리 over the last quarter of the shared benchmark data: the real register's dbRefresh
// (the statement, the filled list, the summary panel) beside the bare statement of the same rows
// through the engine's client, fetched into plain rows and summed as the panel sums them. Both
// sides run in turn and are compared by their medians; each is checked against a count and sums
// of its own, and the bare keys against the list's in order. Run: kovantu_bench_tax_register.

#include "benchmain.h"
#include "datagen.h"
#include "rawclient.h"
#include "sidebyside.h"

#include "app/amountbox.h"
#include "app/datehelpers.h"
#include "app/dbmdl.h"
#include "app/programfolder.h"
#include "invoices/registers/registerrules.h"
#include "invoices/registers/taxmanagement.h"
#include "platform/db/query.h"
#include "platform/grid/grid.h"

#include <QApplication>
#include <QDateEdit>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace kovantu;
using kovantu::bench::fail;
using kovantu::bench::Side;

namespace {

QString text(const QDate &d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

// One fetched row as the bare side keeps it: the text columns in the order of textColumns, the
// three amounts, and te_no as the key that is later compared with the list's.
struct PlainRow {
    std::vector<std::string> texts;
    double gum = 0, vat = 0, sum = 0;
    qint64 key = 0;
};

// Members are destroyed in reverse order, so folder goes before home, the temporary directory it
// was made on, and dm goes last. documents and total hold the expected figures that prepare counts
// with a statement of its own; both sides are judged against them.
struct Env {
    app::Tdbmdl_f dm;
    QTemporaryDir home;
    std::unique_ptr<app::ProgramFolder> folder;
    QDate start, end;
    int documents = 0;
    double total = 0;
};
// Filled by prepare before the benchmark reads it. It is a pointer so that the data module is
// built inside main and not during static initialisation.
std::unique_ptr<Env> env;

void BM_TaxRegister(benchmark::State &state)
{
    invoices::TTaxManagement_f window(env->dm, *env->folder, env->end);
    window.resize(1200, 700);
    window.show();
    QApplication::processEvents();
    // The same two dates are bound to the bare statement and were used by prepare's count; if one
    // of the three differed, the checks at the end would fail.
    window.startdate->setDate(env->start);
    window.enddate->setDate(env->end);
    Side program{"window", [&] { window.dbRefresh(); }, {}};

    const isc_db_handle attachment = bench::raw::attachmentOf(env->dm.FDConnection1);
    // The statement is built and bound once, outside the bare side's lambda, so a run there
    // consists of executing, fetching and summing.
    bench::raw::Statement select(attachment, QStringLiteral("select * from tex where (te_date between :startdate "
                                                            "and :enddate) order by te_date, te_no"));
    select.bind("startdate", text(env->start));
    select.bind("enddate", text(env->end));
    // Column positions are looked up by name once here, so the fetch loop works with plain
    // indexes.
    std::vector<int> textColumns;
    for (const char *c : {"te_bun1", "te_bun2", "te_date", "te_gubun", "te_method", "te_doctype", "te_yc", "te_saup",
                          "te_subcode", "te_name", "te_captain", "te_add1", "te_add2", "te_uptae", "te_jongmok",
                          "te_damdang", "te_tel", "te_email", "te_damdang2", "te_tel2", "te_email2", "te_bigo"})
        textColumns.push_back(select.column(c));
    // te_gubun and te_method are also among the text columns; their positions are kept apart
    // because the summary needs the two values by themselves.
    const int gum = select.column("te_salegum"), vat = select.column("te_salevat"), sum = select.column("te_salesum");
    const int key = select.column("te_no"), gubun = select.column("te_gubun"), method = select.column("te_method");
    // rows and bareSummary live outside the lambda so that the result of the last run is still
    // there for the checks.
    std::vector<PlainRow> rows;
    invoices::RegisterSummary bareSummary;
    Side bare{"bare", [&] {
                  rows.clear();
                  // Without this reset the amounts of every run would pile up, and the sums would
                  // be too high from the second run on.
                  bareSummary = {};
                  bench::raw::Transaction t(attachment);
                  select.execute(t);
                  while (select.next()) {
                      // The reference stays good for the whole pass through the loop, since the
                      // next emplace_back, which may move the rows, comes only with the next
                      // fetch.
                      PlainRow &r = rows.emplace_back();
                      r.texts.reserve(textColumns.size());
                      for (int c : textColumns)
                          r.texts.emplace_back(select.bytes(c));
                      r.gum = select.real(gum);
                      r.vat = select.real(vat);
                      r.sum = select.real(sum);
                      r.key = select.integer(key);
                      // The same rule functions are called as for the panel, row by row. te_gubun
                      // is read as UTF-8 because it holds Korean words. Both strings are made from
                      // pointer and length, so the fetched bytes need no terminating zero.
                      invoices::addToSummary(
                          bareSummary, QString::fromUtf8(select.bytes(gubun).data(), qsizetype(select.bytes(gubun).size())),
                          invoices::sendWord(QString::fromLatin1(select.bytes(method).data(), qsizetype(select.bytes(method).size()))),
                          r.gum, r.vat, r.sum);
                  }
                  // The commit belongs to the side's run, so its cost is part of the bare figure.
                  t.commit();
              }, {}};

    bench::alternate(state, {&program, &bare});

    // The window still shows its last refresh. Sales and purchases are added because prepare's sum
    // does not filter by te_gubun.
    const int count = window.taGrid1TV1->recordCount();
    const double shown = window.edt_SaleAmt->value() + window.edt_BuyAmt->value();
    // The sums are doubles added up along different paths, so a difference of up to 1 is accepted;
    // the row count must match exactly.
    if (count != env->documents || std::abs(shown - env->total) > 1)
        fail(state, "window", QStringLiteral("%1 rows summing to %2; want %3 rows, %4")
                                  .arg(count).arg(shown, 0, 'f', 0).arg(env->documents).arg(env->total, 0, 'f', 0));
    // The size is compared first: the loop below runs only when it equals count, which keeps
    // rows[i] in range.
    bool same = int(rows.size()) == count &&
                std::abs(bareSummary.sales.total + bareSummary.purchases.total - env->total) <= 1;
    // Stops at the first key that differs. Position i must hold the same te_no on both sides, so
    // equal rows in another order fail too.
    for (int i = 0; same && i < count; ++i)
        same = window.taGrid1TV1->value(i, QStringLiteral("taGrid1TV1no")).toLongLong() == rows[size_t(i)].key;
    if (!same)
        fail(state, "bare", QStringLiteral("%1 rows or another order or other sums than the window's").arg(rows.size()));
    state.counters["rows"] = count;
}

void prepare()
{
    env = std::make_unique<Env>();
    env->dm.FDConnection1.open(kovantu::bench::benchDatabase());
    kovantu::bench::raw::measureOnePass(env->dm.FDConnection1);
    env->dm.InfoSetting();
    env->folder = std::make_unique<app::ProgramFolder>(env->home.path());
    env->end = kovantu::bench::lastDataDay();
    env->start = app::dateBeginOfQuarter(env->end);
    // Both ends of the period are included, as in the measured statement.
    QSqlQuery q = db::exec(env->dm.FDConnection1,
                           QStringLiteral("select count(*), sum(te_salesum) from tex where te_date between :s and :e"),
                           {{QStringLiteral("s"), text(env->start)}, {QStringLiteral("e"), text(env->end)}});
    if (!q.next())
        throw std::runtime_error("tax register: the count statement gave no row");
    // Over an empty period the sum is NULL and reads as 0, and the count is 0; the minimum below
    // then stops the run.
    env->documents = q.value(0).toInt();
    env->total = q.value(1).toDouble();
    std::printf("data: %s..%s: %d tax invoices\n", qPrintable(text(env->start)), qPrintable(text(env->end)),
                env->documents);
    if (env->documents < 1000)
        throw std::runtime_error("bench data: too few tax invoices in the last quarter");
}

void summary()
{
    std::printf("\n세금계산서관리 on %d customers and %d deal lines; bare = the engine's client into plain rows:\n",
                kovantu::bench::kCustomers, kovantu::bench::kDealLines);
    // The two names must be spelled as in the Side objects and in the registration in main.
    kovantu::bench::printPairs({{"세금계산서관리, last quarter (dbRefresh to the list and summary)", "window", "bare", 1.2, 2}},
                               "(medians)");
}

} // namespace

int main(int argc, char **argv)
{
    kovantu::bench::Program p;
    p.widgets = true;
    p.prepare = prepare;
    p.registerAll = [] {
        bench::side("BM_TaxRegister", {"window", "bare"}, BM_TaxRegister)->Unit(benchmark::kMillisecond)->Iterations(9);
    };
    p.summary = summary;
    // Releases the connection and the temporary folder while main is still running, not during
    // static destruction.
    p.cleanup = [] { env.reset(); };
    return kovantu::bench::runProgram(argc, argv, p);
}
