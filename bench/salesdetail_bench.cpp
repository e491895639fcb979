// 매출 내역 over the last year of the shared benchmark data (its sale lines of the million deal
// lines): the real window from "조회" to the filled grid with its footer sums, beside the fastest
// read of the same rows through the engine's client: the lines through a bitmap over the kind and
// date index into plain rows, ordered and summed in plain loops, customers and product groups
// read once and taken by key. Both sides run in turn and are compared by their medians; each is
// checked against statements of its own (row count, the four sums) and the bare rows against the
// grid's line and group keys in order. Run: kovantu_bench_salesdetail; the summary at the end
// prints the pair.

#include "benchmain.h"
#include "datagen.h"
#include "rawclient.h"
#include "sidebyside.h"

#include "app/dbmdl.h"
#include "app/programfolder.h"
#include "platform/db/query.h"
#include "reports/details/goodsdetail.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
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

// A customer's extension texts and a product's group, read once per run.
using CustomerTexts = std::array<std::string, 17>;
struct Group {
    qint64 no = 0;
    std::string code, name;
};

// One line as plain values: its own texts as their bytes, every number as it is, its customer
// and its product's group by reference (null: none), as a join would have given them.
struct PlainRow {
    std::array<std::string, 10> texts;
    std::array<double, 5> numbers{};
    std::array<qint64, 4> keys{};
    const CustomerTexts *customer = nullptr;
    const Group *group = nullptr;
};

struct Env {
    app::Tdbmdl_f dm;
    QTemporaryDir home;
    std::unique_ptr<app::ProgramFolder> folder;
    QDate start, end;
    int lines = 0;
    std::array<double, 4> sums{}; // 수량, 공급가액, 세액, 합계
};
std::unique_ptr<Env> env;

bool near(double a, double b)
{
    return std::abs(a - b) <= 0.005 * std::max(1.0, std::abs(b) * 1e-9);
}

double footerNumber(const reports::TReportFrame_f &w, const char *field)
{
    return w.cxGrid1TV1->footerText(QString::fromLatin1(field)).remove(QLatin1Char(',')).toDouble();
}

void BM_SalesDetail(benchmark::State &state)
{
    reports::TReportCommon1_f window(env->dm, *env->folder, env->end);
    window.resize(1200, 700);
    window.show();
    QApplication::processEvents();
    window.startdate->setDate(env->start);
    window.enddate->setDate(env->end);
    std::array<double, 4> shown{};
    const char *const summed[] = {"cxGrid1TV1SU", "cxGrid1TV1GUM", "cxGrid1TV1VAT", "cxGrid1TV1SUM"};
    Side program{"window", [&] {
                     window.ac_view->trigger();
                     for (std::size_t i = 0; i < 4; ++i)
                         shown[i] = footerNumber(window, summed[i]);
                 }, {}};

    // Bare: the year's sale lines through a bitmap over the kind and date index, in the order
    // the engine finds them, put in (date, key) order here; the customers' columns and the
    // products' groups read once into maps and taken by key per line.
    const isc_db_handle attachment = bench::raw::attachmentOf(env->dm.FDConnection1);
    bench::raw::Statement select(attachment, QStringLiteral(
        "select m.ch_no, m.ch_date, m.ch_vat, m.ch_cu_no, m.ch_cucode, m.ch_cunick, m.ch_da_no, m.ch_dacode,"
        " m.ch_daname, m.ch_pr_no, m.ch_pr_code, m.ch_pr_pummyung, m.ch_pr_gukuk, m.ch_pr_danwi, m.ch_salesu,"
        " m.ch_saledan, m.ch_salegum, m.ch_salevat, m.ch_salesum from maechul m"
        " where m.ch_gbcode_first = 'A' and m.ch_date between :startdate and :enddate"));
    select.bind("startdate", text(env->start));
    select.bind("enddate", text(env->end));
    bench::raw::Statement customers(attachment, QStringLiteral(
        "select cu_no, cu_saupcode, cu_subcode, cu_name, cu_daepyo, cu_cadd1, cu_cadd2, cu_uptae, cu_jongmok, cu_tel1,"
        " cu_tel2, cu_fax, cu_cudamdang, cu_handphon, cu_email, cu_cudamdang2, cu_handphon2, cu_email2 from customer"));
    bench::raw::Statement groups(attachment, QStringLiteral(
        "select p.pr_no, pb.pb_no, pb.pb_code, pb.pb_name from product p join pr_bunryu pb on pb.pb_no = p.pr_pb_no"));
    std::vector<PlainRow> rows;
    std::unordered_map<qint64, CustomerTexts> byCustomer;
    std::unordered_map<qint64, Group> byProduct;
    std::array<double, 4> bareSums{};
    // The result's columns: the line's texts, then the five numbers, then the keys.
    std::vector<int> textColumns, numberColumns, keyColumns;
    for (const char *c : {"ch_date", "ch_vat", "ch_cucode", "ch_cunick", "ch_dacode", "ch_daname", "ch_pr_code",
                          "ch_pr_pummyung", "ch_pr_gukuk", "ch_pr_danwi"})
        textColumns.push_back(select.column(c));
    for (const char *c : {"ch_salesu", "ch_saledan", "ch_salegum", "ch_salevat", "ch_salesum"})
        numberColumns.push_back(select.column(c));
    for (const char *c : {"ch_no", "ch_cu_no", "ch_da_no", "ch_pr_no"})
        keyColumns.push_back(select.column(c));
    Side bare{"bare", [&] {
                  rows.clear();
                  rows.reserve(std::size_t(env->lines));
                  byCustomer.clear();
                  byProduct.clear();
                  bareSums = {};
                  bench::raw::Transaction t(attachment);
                  customers.execute(t);
                  while (customers.next()) {
                      CustomerTexts &c = byCustomer[customers.integer(0)];
                      for (std::size_t i = 0; i < c.size(); ++i)
                          c[i] = customers.bytes(int(i) + 1);
                  }
                  groups.execute(t);
                  while (groups.next())
                      byProduct[groups.integer(0)] = {groups.integer(1), std::string(groups.bytes(2)),
                                                      std::string(groups.bytes(3))};
                  select.execute(t);
                  while (select.next()) {
                      PlainRow &r = rows.emplace_back();
                      for (std::size_t i = 0; i < textColumns.size(); ++i)
                          r.texts[i] = select.bytes(textColumns[i]);
                      for (std::size_t k = 0; k < r.numbers.size(); ++k)
                          r.numbers[k] = select.real(numberColumns[k]);
                      for (std::size_t k = 0; k < r.keys.size(); ++k)
                          r.keys[k] = select.integer(keyColumns[k]);
                      if (const auto c = byCustomer.find(r.keys[1]); c != byCustomer.end())
                          r.customer = &c->second;
                      if (const auto g = byProduct.find(r.keys[3]); g != byProduct.end())
                          r.group = &g->second;
                      bareSums[0] += r.numbers[0];
                      bareSums[1] += r.numbers[2];
                      bareSums[2] += r.numbers[3];
                      bareSums[3] += r.numbers[4];
                  }
                  t.commit();
                  const auto before = [](const PlainRow &a, const PlainRow &b) {
                      return a.texts[0] != b.texts[0] ? a.texts[0] < b.texts[0] : a.keys[0] < b.keys[0];
                  };
                  if (!std::is_sorted(rows.begin(), rows.end(), before))
                      std::sort(rows.begin(), rows.end(), before);
              }, {}};

    bench::alternate(state, {&program, &bare});

    const int count = window.cxGrid1TV1->recordCount();
    bool sumsOk = true;
    for (std::size_t i = 0; i < 4; ++i)
        sumsOk = sumsOk && std::abs(shown[i] - std::round(env->sums[i])) <= 1;
    if (count != env->lines || !sumsOk)
        fail(state, "window", QStringLiteral("%1 rows, sums %2 / %3 / %4 / %5; want %6 rows, %7 / %8 / %9 / %10")
                                  .arg(count).arg(shown[0], 0, 'f', 0).arg(shown[1], 0, 'f', 0).arg(shown[2], 0, 'f', 0)
                                  .arg(shown[3], 0, 'f', 0).arg(env->lines).arg(env->sums[0], 0, 'f', 0)
                                  .arg(env->sums[1], 0, 'f', 0).arg(env->sums[2], 0, 'f', 0).arg(env->sums[3], 0, 'f', 0));
    bool same = int(rows.size()) == count;
    const std::vector<int> order = window.cxGrid1TV1->filteredRecords();
    for (std::size_t i = 0; same && i < rows.size(); ++i)
        same = window.cxGrid1TV1->value(order[i], QStringLiteral("cxGrid1TV1no")).toLongLong() == rows[i].keys[0]
            && window.cxGrid1TV1->value(order[i], QStringLiteral("cxGrid1TV1pbno")).toLongLong()
                   == (rows[i].group ? rows[i].group->no : 0);
    for (std::size_t i = 0; same && i < 4; ++i)
        same = near(bareSums[i], env->sums[i]);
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
    env->start = env->end.addDays(-364);
    QSqlQuery q = db::exec(env->dm.FDConnection1,
                           QStringLiteral("select count(*), sum(ch_salesu), sum(ch_salegum), sum(ch_salevat), "
                                          "sum(ch_salesum) from maechul where ch_date between :s and :e and "
                                          "ch_gbcode_first = 'A'"),
                           {{QStringLiteral("s"), text(env->start)}, {QStringLiteral("e"), text(env->end)}});
    if (!q.next())
        throw std::runtime_error("salesdetail: the count statement gave no row");
    env->lines = q.value(0).toInt();
    for (int i = 0; i < 4; ++i)
        env->sums[std::size_t(i)] = q.value(i + 1).toDouble();
    std::printf("data: %s..%s: %d sale lines of %d deal lines\n", qPrintable(text(env->start)), qPrintable(text(env->end)),
                env->lines, kovantu::bench::kDealLines);
    if (env->lines < 10000)
        throw std::runtime_error("bench data: too few sale lines in the last year");
}

void summary()
{
    std::printf("\n매출 내역 on %d customers, %d products, %d deal lines; bare = the engine's client into plain rows:\n",
                kovantu::bench::kCustomers, kovantu::bench::kProducts, kovantu::bench::kDealLines);
    kovantu::bench::printPairs({{"매출 내역, last year (조회 to the filled grid with footer sums)", "window", "bare", 1.2, 1.5}},
                               "(medians)");
}

} // namespace

int main(int argc, char **argv)
{
    kovantu::bench::Program p;
    p.widgets = true;
    p.prepare = prepare;
    p.registerAll = [] {
        bench::side("BM_SalesDetail", {"window", "bare"}, BM_SalesDetail)->Unit(benchmark::kMillisecond)->Iterations(7);
    };
    p.summary = summary;
    p.cleanup = [] { env.reset(); };
    return kovantu::bench::runProgram(argc, argv, p);
}
