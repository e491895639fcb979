// "조회" of the electronic tax invoice batch over the last month of the shared benchmark data:
// LoadBatchRows (one statement: the month's taxable sale lines and collection discounts summed
// per customer, joined to the customers, then the rows built with their texts and amounts)
// beside the bare GROUP BY of the same sums through the engine's client into plain rows. The
// sides run in turn and are compared by their medians; the window's rows are checked against
// the bare sums customer by customer. Run: kovantu_bench_batch_inquiry.

#include "benchmain.h"
#include "datagen.h"
#include "rawclient.h"
#include "sidebyside.h"

#include "app/dbmdl.h"
#include "invoices/batch/batchrows.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>

using namespace kovantu;
using kovantu::bench::fail;
using kovantu::bench::Side;
using namespace kovantu::invoices::batch;

namespace {

struct Env {
    app::Tdbmdl_f dm;
    BatchCriteria criteria;
};
std::unique_ptr<Env> env;

const BatchWindowKind &window()
{
    return batchWindowKind(invoices::DocumentKind::TaxInvoice, BatchMedium::Electronic);
}

const QString kBare = QStringLiteral(
    "select u.cu, sum(u.mc), count(case when u.name <> '' then 1 end), sum(u.hi) from (select ch_cu_no cu, ch_pr_pummyung name, ch_salesum mc,"
    " cast(null as double precision) hi from maechul where (ch_date between :startdate and :enddate) and"
    " (ch_gbcode_first = 'A' or ch_gbcode_first = 'D') and (ch_vat = 'I' or ch_vat = 'O')"
    " union all select cs_cu_no, null, null, cs_salesum from maechul_sum where (cs_date between :startdate and"
    " :enddate) and cs_gbcode_first = 'G') u group by u.cu");

struct Sums {
    double mc = 0, hi = 0;
    qint64 named = 0;
};

void BM_BatchInquiry(benchmark::State &state)
{
    std::vector<BatchRow> rows;
    Side program{"window", [&] {
                     rows = LoadBatchRows(env->dm.FDConnection1, window(), env->criteria,
                                          {bench::lastDataDay(), QStringLiteral("영수"), QStringLiteral("코드순")});
                 }, {}};
    const isc_db_handle attachment = bench::raw::attachmentOf(env->dm.FDConnection1);
    bench::raw::Statement select(attachment, kBare);
    select.bind("startdate", env->criteria.start);
    select.bind("enddate", env->criteria.end);
    std::map<qint64, Sums> bareSums;
    Side bare{"bare", [&] {
                  bareSums.clear();
                  bench::raw::Transaction t(attachment);
                  select.execute(t);
                  while (select.next())
                      bareSums[select.integer(0)] = {select.real(1), select.real(3), select.integer(2)};
                  t.commit();
              }, {}};

    bench::alternate(state, {&program, &bare});

    // Every customer with lines summing to something has its row, with the amounts of its sums.
    std::size_t want = 0;
    for (const auto &[cu, s] : bareSums)
        want += s.mc != 0 ? 1 : 0;
    if (rows.size() != want || want == 0)
        fail(state, "window", QStringLiteral("%1 rows; the bare sums give %2").arg(rows.size()).arg(want));
    for (const BatchRow &r : rows) {
        const auto it = bareSums.find(r.cu_no);
        if (it == bareSums.end()) {
            fail(state, "window", QStringLiteral("a row for customer %1 the bare read has no sums for").arg(r.cu_no));
            break;
        }
        const BatchAmounts a = batchAmounts(it->second.mc, it->second.hi, false, false);
        if (*r.sum != a.total || *r.gum != a.supply || *r.vat != a.vat) {
            fail(state, "window", QStringLiteral("customer %1: %2 / %3 / %4; want %5 / %6 / %7")
                                      .arg(r.cu_no).arg(*r.sum).arg(*r.gum).arg(*r.vat).arg(a.total).arg(a.supply).arg(a.vat));
            break;
        }
        // The item text counts the other named lines.
        const qint64 named = it->second.named;
        const QString others = QStringLiteral(" 외 ") + QString::number(named - 1);
        if ((named >= 2) != r.pummyung.endsWith(others) || (named >= 1) == r.pummyung.trimmed().isEmpty()) {
            fail(state, "window", QStringLiteral("customer %1: item text \"%2\" for %3 named lines")
                                      .arg(r.cu_no).arg(r.pummyung).arg(named));
            break;
        }
    }
    state.counters["rows"] = double(rows.size());
}

void prepare()
{
    env = std::make_unique<Env>();
    env->dm.FDConnection1.open(bench::benchDatabase());
    env->dm.InfoSetting();
    const QDate last = bench::lastDataDay();
    env->criteria.start = QDate(last.year(), last.month(), 1).toString(QStringLiteral("yyyy-MM-dd"));
    env->criteria.end = last.toString(QStringLiteral("yyyy-MM-dd"));
    std::printf("data: the month %s to %s\n", env->criteria.start.toUtf8().constData(),
                env->criteria.end.toUtf8().constData());
}

void summary()
{
    std::printf("\n일괄 발급 조회 on %d customers, %d deal lines; bare = the engine's client into plain rows:\n",
                bench::kCustomers, bench::kDealLines);
    bench::printPairs({{"LoadBatchRows of a month (taxable sales, every customer)", "window", "bare", 1.5}},
                      "(medians)");
}

} // namespace

int main(int argc, char **argv)
{
    bench::Program p;
    p.prepare = prepare;
    p.registerAll = [] {
        bench::side("BM_BatchInquiry", {"window", "bare"}, BM_BatchInquiry)->Unit(benchmark::kMillisecond)->Iterations(15);
    };
    p.summary = summary;
    p.cleanup = [] { env.reset(); };
    return bench::runProgram(argc, argv, p);
}
