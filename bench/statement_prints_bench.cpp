// The ledger by customer's "일반 상세" print on a full business (the shared benchmark data): the
// busy customer's last year, his deals' goods lines and money and discount rows read into the
// print rows and laid out on the shipped template into pages (not painted). Beside it the bare
// side: the same lines by the print's own two statements through the engine's client, counted and
// summed. The sides take turns in one run and are compared by their medians; each is checked
// (row count and the sum of the line totals against statements of the benchmark's own, and the
// print's pages and grand total), so an empty side fails.
// Run: kovantu_bench_statement_prints; the summary at the end prints the ratio.

#include "benchmain.h"
#include "datagen.h"
#include "rawclient.h"
#include "sidebyside.h"

#include "deals/ledgers/balancewalk.h"
#include "deals/ledgers/ledgerprint.h"
#include "documents/statements/ledgertemplates.h"
#include "platform/db/query.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string_view>

using namespace kovantu;
using kovantu::bench::fail;
using kovantu::bench::Side;

namespace {

QString text(const QDate &d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

struct Expected {
    QDate start, end;
    int headers = 0;
    int lines = 0;     // goods lines of A–D deals and money or discount rows of E–H deals
    double total = 0;  // Σ of their totals
    double sales = 0;  // Σ of the A lines: the print's 누계 매출
};

struct Env {
    db::Database database{QStringLiteral("statement_prints_bench")};
    Expected want;
    ledgers::CustomerLedger ledger;
};
std::unique_ptr<Env> env;

db::Database &database()
{
    return env->database;
}

const QString kGoodsKinds = QStringLiteral("s.cs_gbcode_first in ('A','B','C','D')");
const QString kCashKinds = QStringLiteral("s.cs_gbcode_first in ('E','F','G','H')");
const QString kSpan = QStringLiteral(" where s.cs_cu_no = :cu and s.cs_date between :first and :last and ");
// The print's own two statements (with the product group of every line), and the header's kind.
const QString kBareSpan = QStringLiteral(" where s.cs_date between :first and :last and s.cs_cu_no = :cu");
const QString kGoodsLines = QStringLiteral(
    "select m.ch_dno, m.ch_no, m.ch_pr_code, m.ch_pr_pummyung, m.ch_pr_gukuk, m.ch_pr_danwi, m.ch_salesu, m.ch_saledan,"
    " m.ch_salegum, m.ch_salevat, m.ch_salesum, pb.pb_code, pb.pb_name, s.cs_gbcode_first"
    " from maechul_sum s join maechul m on (m.ch_dno = s.cs_no) left join product p on (m.ch_pr_no = p.pr_no)"
    " left join pr_bunryu pb on (p.pr_pb_no = pb.pb_no)") + kBareSpan;
const QString kCashRows = QStringLiteral(
    "select u.su_dno, u.su_no, u.su_bocode, u.su_boname, u.su_won, u.su_gbcode_last, s.cs_gbcode_first"
    " from maechul_sum s join sugum u on (u.su_dno = s.cs_no)") + kBareSpan;

bool kindIn(std::string_view kind, char first, char last)
{
    return kind.size() == 1 && kind[0] >= first && kind[0] <= last;
}

bool near(double a, double b)
{
    return std::abs(a - b) <= 0.5;
}

QString amount(double v)
{
    return report::formatDisplay(v, QStringLiteral("#,##0"));
}

void BM_GeneralDetail(benchmark::State &state)
{
    const Expected &w = env->want;
    const int cu = kovantu::bench::kBusyCustomer;
    const QString folder = QStringLiteral(KOVANTU_RESOURCES_DIR);

    ledgers::LedgerPrint print;
    print.kind = ledgers::LedgerPrintKind::General;
    print.customerInfo.CustomerName = QStringLiteral("거래처 %1 거래장").arg(cu);
    print.customerInfo.InquiryDate = ledgers::inquiryDateText(text(w.start), text(w.end));
    print.customerInfo.MyName = QStringLiteral("코반투상회");
    std::unique_ptr<report::PreparedReport> pages;
    Side window{"window", [&] {
                    print.rows = ledgers::customerPrintRows(database(), print.kind, env->ledger, cu, text(w.start),
                                                            text(w.end));
                    pages = statements::buildLedgerReport(folder, print, {});
                }, {}};

    const isc_db_handle attachment = bench::raw::attachmentOf(database());
    bench::raw::Statement goods(attachment, kGoodsLines), cash(attachment, kCashRows);
    for (bench::raw::Statement *s : {&goods, &cash}) {
        s->bind("cu", cu);
        s->bind("first", text(w.start));
        s->bind("last", text(w.end));
    }
    int bareRows = 0;
    double bareTotal = 0;
    size_t bareBytes = 0;
    Side bare{"bare", [&] {
                  bench::raw::Transaction t(attachment);
                  bareRows = 0;
                  bareTotal = 0;
                  bareBytes = 0;
                  goods.execute(t);
                  while (goods.next()) {
                      if (!kindIn(goods.bytes(13), 'A', 'D'))
                          continue;
                      ++bareRows;
                      for (int c : {2, 3, 4, 5, 11, 12})
                          bareBytes += goods.bytes(c).size();
                      bareTotal += goods.real(10);
                  }
                  cash.execute(t);
                  while (cash.next()) {
                      if (!kindIn(cash.bytes(6), 'E', 'H'))
                          continue;
                      ++bareRows;
                      bareBytes += cash.bytes(2).size() + cash.bytes(3).size() + cash.bytes(5).size();
                      bareTotal += cash.real(4);
                  }
                  t.commit();
              }, {}};

    bench::alternate(state, {&window, &bare});

    if (bareRows != w.lines || !near(bareTotal, w.total))
        fail(state, "bare", QStringLiteral("%1 rows of %2, want %3 of %4")
                                .arg(bareRows).arg(bareTotal, 0, 'f', 2).arg(w.lines).arg(w.total, 0, 'f', 2));
    double printed = 0;
    for (const ledgers::LedgerPrintRow &r : print.rows)
        printed += r.pm_ch_totalamt;
    const int last = pages ? pages->pageCount() - 1 : -1;
    const QStringList sales = last >= 0 ? pages->texts(last, QStringLiteral("DealA")) : QStringList();
    if (int(print.rows.size()) != w.lines || !near(printed, w.total))
        fail(state, "window", QStringLiteral("%1 print rows of %2, want %3 of %4")
                                  .arg(print.rows.size()).arg(printed, 0, 'f', 2).arg(w.lines).arg(w.total, 0, 'f', 2));
    else if (last < 1 || sales != QStringList{amount(w.sales)})
        fail(state, "window", QStringLiteral("%1 pages, 누계 매출 %2, want %3")
                                  .arg(last + 1).arg(sales.join(QLatin1Char(','))).arg(amount(w.sales)));
    else
        state.counters["pages"] = double(last + 1);
}

void prepare()
{
    env = std::make_unique<Env>();
    database().open(kovantu::bench::benchDatabase());
    db::Database &d = database();
    Expected &w = env->want;
    w.end = kovantu::bench::lastDataDay();
    w.start = w.end.addDays(-364);
    const int cu = kovantu::bench::kBusyCustomer;
    const db::Params span{{QStringLiteral("cu"), cu}, {QStringLiteral("first"), text(w.start)},
                          {QStringLiteral("last"), text(w.end)}};
    w.headers = db::scalarInt(d, QStringLiteral("select count(*) from maechul_sum s") + kSpan + QStringLiteral("1 = 1"), span);
    const QString goods = QStringLiteral(" from maechul_sum s join maechul m on m.ch_dno = s.cs_no") + kSpan + kGoodsKinds;
    const QString cash = QStringLiteral(" from maechul_sum s join sugum u on u.su_dno = s.cs_no") + kSpan + kCashKinds;
    w.lines = db::scalarInt(d, QStringLiteral("select count(*)") + goods, span)
              + db::scalarInt(d, QStringLiteral("select count(*)") + cash, span);
    w.total = db::scalarDouble(d, QStringLiteral("select coalesce(sum(m.ch_salesum), 0)") + goods, span)
              + db::scalarDouble(d, QStringLiteral("select coalesce(sum(u.su_won), 0)") + cash, span);
    w.sales = db::scalarDouble(d, QStringLiteral("select coalesce(sum(m.ch_salesum), 0)") + goods
                                      + QStringLiteral(" and s.cs_gbcode_first = 'A'"), span);
    env->ledger = ledgers::readCustomerLedger(d, cu, w.start);
    std::printf("data: %s; customer %d, %s..%s: %d headers, %d lines and money rows summing %.0f\n",
                qPrintable(d.settings().location), cu, qPrintable(text(w.start)), qPrintable(text(w.end)), w.headers,
                w.lines, w.total);
    if (w.headers < kovantu::bench::kBusyYearHeaders || w.lines == 0)
        throw std::runtime_error("bench data: the busy customer has too few headers in the last year");
}

void summary()
{
    std::printf("\nledger prints on %d customers, %d products, %d deal lines; bare = the engine's client:\n",
                kovantu::bench::kCustomers, kovantu::bench::kProducts, kovantu::bench::kDealLines);
    kovantu::bench::printPairs(
        {{"ledger by customer \"일반 상세\", last year (print rows, pages laid out)", "window", "bare", 2.0}},
        "(medians)");
    kovantu::bench::printFailures();
}

} // namespace

int main(int argc, char **argv)
{
    bench::Program p;
    p.widgets = true; // the pages measure their texts in the application's fonts
    p.prepare = prepare;
    p.registerAll = [] {
        bench::side("BM_GeneralDetail", {"window", "bare"}, BM_GeneralDetail)->Unit(benchmark::kMillisecond)->Iterations(7);
    };
    p.summary = summary;
    p.cleanup = [] { env.reset(); };
    return bench::runProgram(argc, argv, p);
}
