// "거래 불러오기" for the customer with the most taxable sale lines of the shared benchmark data,
// over every year: the real loader from "조회" to the filled grid with its totals and count,
// beside the bare statement of the same rows through the engine's client, fetched whole into
// plain rows and summed in a plain loop. Both sides run in turn and are compared by their
// medians; the window's rows are checked against a count and sums of their own, the bare rows
// against the grid's keys in order. Run: kovantu_bench_deal_line_loader.

#include "benchmain.h"
#include "datagen.h"
#include "rawclient.h"
#include "sidebyside.h"

#include "app/amountbox.h"
#include "app/dbmdl.h"
#include "app/libmain.h"
#include "app/picking.h"
#include "invoices/dealload/dealloaderwindow.h"
#include "platform/db/query.h"
#include "platform/grid/grid.h"
#include "platform/text/numberformat.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace kovantu;
using kovantu::bench::fail;
using kovantu::bench::Side;

namespace {

// The first day of both sides' date range. The expected counts in prepare() carry no date
// condition, so they match only while every counted line falls between this day and lastDataDay().
const QDate kFirst(2000, 1, 1);

// The electronic invoice window as the loader reads it: the customer and the 매출 side.
class Caller : public QWidget, public app::PickTarget {
public:
    // Adding items to an empty combo box makes the first one current, so the side reads 매출 without
    // a setCurrentIndex().
    explicit Caller(int customer)
    {
        setProperty("cu_no", customer);
        auto *side = new QComboBox(this);
        side->setObjectName(QStringLiteral("cmb_gubun"));
        side->addItems({QStringLiteral("매출"), QStringLiteral("매입")});
        app::setPickWindow(QStringLiteral("THiworks_f"), this);
    }
    // Takes the registration back, so the name does not keep pointing at a destroyed widget.
    ~Caller() override { app::setPickWindow(QStringLiteral("THiworks_f"), nullptr); }
    void setFormValue(const QString &, const QVariant &) override {}
    void callMethod(const QString &) override {}
};

// One fetched line that owns its text, since the rows are still read after the fetch has ended.
// The numbers stand in the order of the column list in the benchmark: index 2 is ch_salegum, 3
// ch_salevat, 4 ch_salesum.
struct PlainRow {
    std::array<std::string, 6> texts; // date, code, name, spec, tax letter; one spare
    std::array<double, 5> numbers{};
    qint64 dno = 0;
};

struct Env {
    app::Tdbmdl_f dm;
    int customer = 0;
    int lines = 0;
    int ticked = 0;     // lines of deals not yet invoiced, which the window ticks
    double tickedSum = 0;
};
std::unique_ptr<Env> env;

// Everything that is needed once (the window, the prepared statement, its parameters and column
// positions) is set up before the two sides, so their lambdas hold only the repeated work. The
// checks after alternate() see what the last run of each side left behind.
void BM_DealLineLoader(benchmark::State &state)
{
    // Declared before the loader window, so it is destroyed after it and stays registered for the
    // window's whole life.
    Caller caller(env->customer);
    app::callerTags.DealLoadCaller = QStringLiteral("Hiworks");
    invoices::Tmcfind_f window(env->dm, bench::lastDataDay());
    window.show();
    // Handles the events that show() left pending, so that the first click does not carry them.
    QApplication::processEvents();
    window.startdate->setDate(kFirst);
    window.enddate->setDate(bench::lastDataDay());
    double shownSum = 0;
    Side program{"window", [&] {
                     window.btn_view->click();
                     shownSum = window.ced_sum->value();
                 }, {}};

    const isc_db_handle attachment = bench::raw::attachmentOf(env->dm.FDConnection1);
    // The statement text comes from the loader's own module and not from a copy here, so a change
    // to it reaches the bare side as well.
    invoices::DealLineQuery q;
    q.dataKind = QStringLiteral("IO");
    q.side = 0;
    bench::raw::Statement select(attachment, invoices::dealLinesStatement(q));
    select.bind("cu_no", env->customer);
    select.bind("startdate", kFirst.toString(QStringLiteral("yyyy-MM-dd")));
    select.bind("enddate", bench::lastDataDay().toString(QStringLiteral("yyyy-MM-dd")));
    std::vector<int> texts, numbers;
    for (const char *c : {"ch_date", "ch_pr_code", "ch_pr_pummyung", "ch_pr_gukuk", "ch_vat"})
        texts.push_back(select.column(c));
    for (const char *c : {"ch_salesu", "ch_saledan", "ch_salegum", "ch_salevat", "ch_salesum"})
        numbers.push_back(select.column(c));
    const int dno = select.column("ch_dno");
    const int issued = select.column("cs_tax");
    std::vector<PlainRow> rows;
    std::array<double, 3> bareSums{};
    Side bare{"bare", [&] {
                  // clear() keeps the vector's capacity, so later runs do not grow it again; the
                  // sums start from zero because the lambda runs many times.
                  rows.clear();
                  rows.reserve(std::size_t(env->lines));
                  bareSums = {};
                  bench::raw::Transaction t(attachment);
                  select.execute(t);
                  while (select.next()) {
                      PlainRow &r = rows.emplace_back();
                      // The bound is the column list (5), not r.texts (6): the spare text has no
                      // column to read.
                      for (std::size_t i = 0; i < texts.size(); ++i)
                          r.texts[i] = select.bytes(texts[i]);
                      for (std::size_t i = 0; i < r.numbers.size(); ++i)
                          r.numbers[i] = select.real(numbers[i]);
                      r.dno = select.integer(dno);
                      // The same rule as "is distinct from 'Y'" in prepare(), which gives the sum
                      // this one is compared with.
                      if (select.bytes(issued) != "Y") {
                          bareSums[0] += r.numbers[2];
                          bareSums[1] += r.numbers[3];
                          bareSums[2] += r.numbers[4];
                      }
                  }
                  t.commit();
              }, {}};

    bench::alternate(state, {&program, &bare});

    const int count = window.cxGrid1TV1->recordCount();
    const QString wantCount =
        QStringLiteral("%1/%2").arg(text::formatNumber(env->ticked, 0), text::formatNumber(env->lines, 0));
    // Half a unit of tolerance absorbs rounding in sums of doubles: 1000.4 passes for 1000, 1001
    // does not. The label must read ticked/all, such as "12/34".
    if (count != env->lines || std::abs(shownSum - env->tickedSum) > 0.5 || window.lab_count->text() != wantCount)
        fail(state, "window", QStringLiteral("%1 rows, 합계 %2, \"%3\"; want %4 rows, %5, \"%6\"")
                                  .arg(count).arg(shownSum, 0, 'f', 1).arg(window.lab_count->text())
                                  .arg(env->lines).arg(env->tickedSum, 0, 'f', 1).arg(wantCount));
    // A differing row count ends the comparison before the loop, so the grid is never asked for a
    // row it lacks. The key is the deal's number, so lines of one deal compare equal.
    bool same = int(rows.size()) == count;
    for (std::size_t i = 0; same && i < rows.size(); ++i)
        same = window.cxGrid1TV1->value(int(i), QStringLiteral("cxGrid1TV1DNO")).toLongLong() == rows[i].dno;
    same = same && std::abs(bareSums[2] - env->tickedSum) <= 0.5;
    if (!same)
        fail(state, "bare", QStringLiteral("%1 rows or another order or other sums than the window's").arg(rows.size()));
    state.counters["rows"] = count;
}

void prepare()
{
    env = std::make_unique<Env>();
    env->dm.FDConnection1.open(kovantu::bench::benchDatabase());
    env->dm.InfoSetting();
    // "order by 2" sorts by the count, so the single row kept holds both the customer and his
    // number of lines. The condition on ch_cu_no drops null as well as zero.
    QSqlQuery busiest = db::exec(env->dm.FDConnection1,
                                 QStringLiteral("select first 1 ch_cu_no, count(*) from maechul"
                                                " where ch_vat in ('I', 'O') and ch_gbcode_first in ('A', 'D')"
                                                " and ch_cu_no > 0 group by ch_cu_no order by 2 desc"));
    // With "group by", no matching line means no row at all, not a row with a zero count.
    if (!busiest.next())
        throw std::runtime_error("deal line loader: no taxable sale lines in the data");
    env->customer = busiest.value(0).toInt();
    env->lines = busiest.value(1).toInt();
    // The window ticks only the lines of deals not marked invoiced.
    QSqlQuery open = db::exec(env->dm.FDConnection1,
                              QStringLiteral("select count(*), sum(ch_salesum) from maechul join maechul_sum on cs_no = ch_dno"
                                             " where ch_cu_no = :cu and ch_vat in ('I', 'O') and ch_gbcode_first in ('A', 'D')"
                                             " and cs_tax is distinct from 'Y'"),
                              {{QStringLiteral("cu"), env->customer}});
    // An aggregate without "group by" gives one row even when nothing matches: the count is then 0
    // and the null sum reads as 0. A null cs_tax counts as not invoiced, which a plain <> 'Y'
    // would leave out.
    if (open.next()) {
        env->ticked = open.value(0).toInt();
        env->tickedSum = open.value(1).toDouble();
    }
    std::printf("data: customer %d has %d taxable sale lines of %d deal lines\n", env->customer, env->lines,
                kovantu::bench::kDealLines);
}

void summary()
{
    std::printf("\n거래 불러오기 on %d customers, %d products, %d deal lines; bare = the engine's client into plain rows:\n",
                kovantu::bench::kCustomers, kovantu::bench::kProducts, kovantu::bench::kDealLines);
    // "window" and "bare" are the names given to the two sides and repeated in registerAll; change
    // them together.
    kovantu::bench::printPairs(
        {{"거래 불러오기, the busiest customer over all years (조회 to the filled grid, totals and count)", "window", "bare",
          1.5}},
        "(medians)");
}

} // namespace

// The benchmark builds real widgets, hence the widgets flag. The fixed 15 iterations replace the
// library's own choice of a count. cleanup releases the connection before main returns instead of
// leaving it to static destruction.
int main(int argc, char **argv)
{
    kovantu::bench::Program p;
    p.widgets = true;
    p.prepare = prepare;
    p.registerAll = [] {
        bench::side("BM_DealLineLoader", {"window", "bare"}, BM_DealLineLoader)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(15);
    };
    p.summary = summary;
    p.cleanup = [] { env.reset(); };
    return kovantu::bench::runProgram(argc, argv, p);
}
