// The tax reports over the shared benchmark data: 세금계산서 발급 현황 of the last year, grouped by
// month as it opens (조회 to the filled, grouped and collapsed grid), and 세금계산서 합계표 of the
// same year (its one grouped statement to the filled grid), each beside the bare statement of the
// same rows through the engine's client, fetched into plain rows (the status rows also summed per
// month). Sides run in turn and are compared by their medians; each is checked against a count and
// a sum of its own. Run: kovantu_bench_tax_reports.

#include "benchmain.h"
#include "datagen.h"
#include "rawclient.h"
#include "sidebyside.h"

#include "app/dbmdl.h"
#include "app/programfolder.h"
#include "invoices/registers/taxreports.h"
#include "platform/db/query.h"
#include "platform/grid/grid.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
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

// Expected figures for both reports, filled by prepare: documents and total cover the sales
// invoices of the period, partners the distinct groups of te_saup, te_name and te_captain.
struct Env {
    app::Tdbmdl_f dm;
    QTemporaryDir home;
    std::unique_ptr<app::ProgramFolder> folder;
    QDate start, end;
    int documents = 0, partners = 0;
    double total = 0;
};
std::unique_ptr<Env> env;

// Turns a footer's display text back into a number: "Count=1,234" loses the comma and the prefix
// and gives 1234. Text that still is no number gives 0, which the callers' checks then reject
// against the expected figure.
double footerNumber(const reports::TReportFrame_f &w, const QString &field)
{
    return w.cxGrid1TV1->footerText(field).remove(QLatin1Char(',')).remove(QStringLiteral("Count=")).toDouble();
}

void BM_IssueStatus(benchmark::State &state)
{
    invoices::TReportTax1_f window(env->dm, *env->folder, env->end);
    window.resize(1200, 700);
    window.show();
    QApplication::processEvents();
    window.startdate->setDate(env->start);
    window.enddate->setDate(env->end);
    // The lambda refers to window, so the window must outlive the alternate call below. Triggering
    // the action takes the same path as a user's 조회.
    Side program{"status window", [&] { window.ac_view->trigger(); }, {}};

    const isc_db_handle attachment = bench::raw::attachmentOf(env->dm.FDConnection1);
    // The SQL text comes from the report's own description, so a change to the report's query
    // reaches the bare side as well.
    bench::raw::Statement select(attachment, invoices::issueStatusDescription(invoices::taxInvoiceKind()).query);
    select.bind("startdate", text(env->start));
    select.bind("enddate", text(env->end));
    // Matches the te_gubun condition in prepare's statements. The window's own choice is not set
    // here, so the check below passes only if the report opens with a choice that gives the same
    // documents.
    select.bind("cmb_gubun", QStringLiteral("매출"));
    std::vector<int> textColumns;
    for (const char *c : {"te_date", "te_method", "te_saup", "te_subcode", "te_name", "te_captain", "te_yc", "te_bigo",
                          "te_damdang", "te_tel", "te_email", "te_damdang2", "te_tel2", "te_email2", "te_add1",
                          "te_add2", "te_uptae", "te_jongmok", "te_bun1", "te_bun2"})
        textColumns.push_back(select.column(c));
    // te_date is also one of the text columns; its position is kept apart because the month is cut
    // from it.
    const int date = select.column("te_date"), sum = select.column("te_salesum"), gum = select.column("te_salegum"),
              vat = select.column("te_salevat");
    // Both containers are declared outside the lambda and emptied at the start of each run, so
    // after alternate they hold one run's result.
    std::vector<std::vector<std::string>> rows;
    std::map<std::string, double> months;
    Side bare{"status bare", [&] {
                  rows.clear();
                  months.clear();
                  bench::raw::Transaction t(attachment);
                  select.execute(t);
                  while (select.next()) {
                      std::vector<std::string> &r = rows.emplace_back();
                      // Room for the 20 texts and the three amounts, 23 strings in all, so the
                      // row's vector grows once.
                      r.reserve(textColumns.size() + 3);
                      for (int c : textColumns)
                          r.emplace_back(select.bytes(c));
                      for (int c : {gum, vat, sum})
                          r.emplace_back(std::to_string(select.real(c)));
                      // The first seven characters of a yyyy-MM-dd date are its month:
                      // "2024-03-15" adds to "2024-03". A month seen for the first time starts at
                      // 0.
                      months[std::string(select.bytes(date).substr(0, 7))] += select.real(sum);
                  }
                  t.commit();
              }, {}};

    bench::alternate(state, {&program, &bare});

    const int count = window.cxGrid1TV1->recordCount();
    const double shown = footerNumber(window, QStringLiteral("cxGrid1TV1합계액"));
    // The grouping is checked along with the figures, because a grid that lost its one group
    // column would show the same rows and sum for less work.
    if (count != env->documents || std::abs(shown - env->total) > 1 || window.cxGrid1TV1->grouping().size() != 1)
        fail(state, "status window", QStringLiteral("%1 rows summing to %2; want %3 rows, %4")
                                         .arg(count).arg(shown, 0, 'f', 0).arg(env->documents).arg(env->total, 0, 'f', 0));
    // Each row went into exactly one month, so the months together must give the whole total
    // again.
    double bareTotal = 0;
    for (const auto &[m, v] : months)
        bareTotal += v;
    if (int(rows.size()) != count || std::abs(bareTotal - env->total) > 1)
        fail(state, "status bare", QStringLiteral("%1 rows summing to %2").arg(rows.size()).arg(bareTotal, 0, 'f', 0));
    state.counters["rows"] = count;
    // The period is 365 days and may touch 13 calendar months: 2024-06-16 to 2025-06-15 has June
    // in both years, while 2025-01-01 to 2025-12-31 gives 12.
    state.counters["months"] = double(months.size());
}

void BM_Totals(benchmark::State &state)
{
    invoices::TReportTax2_f window(env->dm, *env->folder, env->end);
    window.resize(1000, 700);
    window.show();
    QApplication::processEvents();
    window.startdate->setDate(env->start);
    window.enddate->setDate(env->end);
    Side program{"totals window", [&] { window.ac_view->trigger(); }, {}};

    const isc_db_handle attachment = bench::raw::attachmentOf(env->dm.FDConnection1);
    // Here the engine does the grouping, so the bare side receives finished totals and adds
    // nothing up while fetching.
    bench::raw::Statement select(attachment, invoices::totalsDescription(invoices::taxInvoiceKind()).query);
    select.bind("startdate", text(env->start));
    select.bind("enddate", text(env->end));
    select.bind("cmb_gubun", QStringLiteral("매출"));
    const int saup = select.column("te_saup"), name = select.column("te_name"), ceo = select.column("te_captain");
    const int counta = select.column("counta"), totalsum = select.column("totalsum");
    // A group's text columns and its two aggregates. The count is a double because it is read with
    // real, like the sum.
    struct Row {
        std::string saup, name, ceo;
        double count, sum;
    };
    std::vector<Row> rows;
    Side bare{"totals bare", [&] {
                  rows.clear();
                  bench::raw::Transaction t(attachment);
                  select.execute(t);
                  while (select.next())
                      rows.push_back({std::string(select.bytes(saup)), std::string(select.bytes(name)),
                                      std::string(select.bytes(ceo)), select.real(counta), select.real(totalsum)});
                  t.commit();
              }, {}};

    bench::alternate(state, {&program, &bare});

    const int count = window.cxGrid1TV1->recordCount();
    const double documents = footerNumber(window, QStringLiteral("cxGrid1TV1count"));
    const double shown = footerNumber(window, QStringLiteral("cxGrid1TV1sum"));
    // Three separate facts are tested: one grid row per partner group, counts that add up to all
    // documents, and the amount within 1. The document counts are whole numbers, which a double
    // holds exactly, so they are compared without a tolerance.
    if (count != env->partners || documents != env->documents || std::abs(shown - env->total) > 1)
        fail(state, "totals window", QStringLiteral("%1 rows, %2 documents summing to %3; want %4, %5, %6")
                                         .arg(count).arg(documents).arg(shown, 0, 'f', 0).arg(env->partners)
                                         .arg(env->documents).arg(env->total, 0, 'f', 0));
    // Every document falls into one group, so the group counts must add up to the documents
    // counted by prepare. A lost or doubled group shows here even if the row number happens to
    // fit.
    double bareDocuments = 0;
    for (const Row &r : rows)
        bareDocuments += r.count;
    if (int(rows.size()) != count || bareDocuments != env->documents)
        fail(state, "totals bare", QStringLiteral("%1 rows of %2 documents").arg(rows.size()).arg(bareDocuments));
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
    // between includes both ends, so going back 364 days gives a period of 365 days.
    env->start = env->end.addDays(-364);
    // Shared by both statements below, so documents and partners are counted over the same days.
    const db::Params period{{QStringLiteral("s"), text(env->start)}, {QStringLiteral("e"), text(env->end)}};
    QSqlQuery q = db::exec(env->dm.FDConnection1,
                           QStringLiteral("select count(*), sum(te_salesum) from tex where te_date between :s and :e "
                                          "and te_gubun = '매출'"),
                           period);
    if (!q.next())
        throw std::runtime_error("tax reports: the count statement gave no row");
    env->documents = q.value(0).toInt();
    env->total = q.value(1).toDouble();
    // Grouping in an inner select and counting its rows gives the number of distinct combinations.
    // NULLs fall together into one group, as they do in a grouped report.
    env->partners = db::scalarInt(env->dm.FDConnection1,
                                  QStringLiteral("select count(*) from (select te_saup, te_name, te_captain from tex "
                                                 "where te_date between :s and :e and te_gubun = '매출' "
                                                 "group by te_saup, te_name, te_captain)"),
                                  period);
    std::printf("data: %s..%s: %d sales tax invoices of %d partners\n", qPrintable(text(env->start)),
                qPrintable(text(env->end)), env->documents, env->partners);
    // Checked after the figures are printed, so a run that stops here has already shown how many
    // invoices it found.
    if (env->documents < 1000)
        throw std::runtime_error("bench data: too few tax invoices in the last year");
}

void summary()
{
    std::printf("\nTax reports on %d customers and %d deal lines; bare = the engine's client into plain rows:\n",
                kovantu::bench::kCustomers, kovantu::bench::kDealLines);
    // Each line pairs two sides by name; the names must agree with those given to the Side objects
    // and to bench::side.
    kovantu::bench::printPairs(
        {{"세금계산서 발급 현황, last year, grouped by month (조회 to the collapsed grid)", "status window", "status bare", 1.2, 2},
         {"세금계산서 합계표, last year (조회 to the filled grid)", "totals window", "totals bare", 1.2, 2}},
        "(medians)");
}

} // namespace

int main(int argc, char **argv)
{
    kovantu::bench::Program p;
    p.widgets = true;
    p.prepare = prepare;
    p.registerAll = [] {
        bench::side("BM_IssueStatus", {"status window", "status bare"}, BM_IssueStatus)
            ->Unit(benchmark::kMillisecond)->Iterations(7);
        bench::side("BM_Totals", {"totals window", "totals bare"}, BM_Totals)->Unit(benchmark::kMillisecond)->Iterations(9);
    };
    p.summary = summary;
    // Drops the connection and the temporary folder before main returns.
    p.cleanup = [] { env.reset(); };
    return kovantu::bench::runProgram(argc, argv, p);
}
