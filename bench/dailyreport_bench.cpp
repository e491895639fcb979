// 업무일보 "조회" of the last month of the shared benchmark data: the real window from the button
// to the filled boxes, beside the nine bare statements of conditional sums and the two balance
// statements (customers, money books) through the engine's client, summed in plain loops. Both
// sides run in turn and are compared by their medians; the bare figures are checked against the
// window's boxes. The progress window's own cost is timed on its own and printed under the
// pair. Run: kovantu_bench_dailyreport; the summary at the end prints the pair.

#include "benchmain.h"
#include "datagen.h"
#include "rawclient.h"
#include "sidebyside.h"

#include "app/amountbox.h"
#include "app/dbmdl.h"
#include "app/smallwindows.h"
#include "app/programfolder.h"
#include "reports/daily/dailywindow.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QTemporaryDir>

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

// Every date bound to the bare statements goes through here as ISO text, so 1 December 2026 is
// bound as 2026-12-01.
QString text(const QDate &d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

// Members are destroyed in reverse order: the program folder goes before the temporary directory
// it was built on, and the data module goes last.
struct Env {
    app::Tdbmdl_f dm;
    QTemporaryDir home;
    std::unique_ptr<app::ProgramFolder> folder;
    QDate start, end;
};
// Held by pointer so that nothing is constructed before prepare() runs, and the cleanup hook can
// end it before static destruction.
std::unique_ptr<Env> env;

// Yields two columns per condition, the count first and the amount second; the check in
// BM_DailyReport relies on that pairing when it indexes the sums.
QString countAndSum(const QString &condition, const char *value)
{
    return QStringLiteral("sum(case when %1 then 1 else 0 end), sum(case when %1 then %2 else 0 end)")
        .arg(condition, QLatin1String(value));
}

// What the bare side computes: the receivable and payable totals, the books' sum and every
// count and amount of the nine statements, in statement order.
struct BareFigures {
    // debt adds up the negative balances and keeps their sign, so it is zero or below.
    double bond = 0, debt = 0, bankSum = 0;
    std::vector<double> sums;
};

void BM_DailyReport(benchmark::State &state)
{
    // The window is built, shown and given its first round of events before any timing, so the
    // set-up is not charged to the first run.
    reports::TDailyTrialBalance_f window(env->dm, *env->folder, env->end);
    window.resize(1280, 820);
    window.show();
    QApplication::processEvents();
    window.startdate->setDate(env->start);
    window.enddate->setDate(env->end);
    Side program{"window", [&] { window.ac_view->trigger(); }, {}};

    // The bare statements use the attachment of the data module the window works with, so both
    // sides read through one connection.
    const isc_db_handle attachment = bench::raw::attachmentOf(env->dm.FDConnection1);
    // Works back from the stored balance: whatever was booked after :d is taken off again. A
    // present 500000 with one later 'A' deal of 120000 gives 380000. The left join and coalesce
    // keep customers with no later deals.
    bench::raw::Statement customers(
        attachment,
        QStringLiteral("select c.cu_gubun, c.cu_nowwon - coalesce(s.later, 0) from customer c left join"
                       " (select cs_cu_no, sum(case when cs_gbcode_first in ('A','D','F','H') then cs_salesum"
                       " when cs_gbcode_first in ('B','C','E','G') then -cs_salesum else 0 end) later"
                       " from maechul_sum where cs_date > :d group by cs_cu_no) s on s.cs_cu_no = c.cu_no"));
    // Here the signs are the reverse of a book's movement, because the later rows are undone by
    // adding. A balance of 900000 with a later 'I' row of 100000 becomes 800000.
    bench::raw::Statement books(
        attachment,
        QStringLiteral("select coalesce(b.bo_prbalance, 0) + coalesce(s.later, 0) from books b left join"
                       " (select su_bo_no, sum(case when su_gbcode_first in ('J','L','F') then su_won"
                       " when su_gbcode_first in ('I','K','E') then -su_won else 0 end) later from sugum"
                       " where su_date > :d group by su_bo_no) s on s.su_bo_no = b.bo_no"));
    customers.bind("d", text(env->end));
    books.bind("d", text(env->end));

    QStringList deals, types;
    for (char k = 'A'; k <= 'H'; ++k)
        deals << countAndSum(QStringLiteral("cs_gbcode_first = '%1'").arg(QLatin1Char(k)), "cs_salesum");
    // Each cell is a row kind followed by a book type: "E1" counts and sums the 'E' rows of books
    // of type 1. Sixteen cells give 32 columns.
    for (const char *cell : {"E1", "E2", "E3", "E5", "F1", "F2", "F4", "F6", "I1", "I2", "I3", "I5", "J1", "J2", "J4", "J6"})
        types << countAndSum(QStringLiteral("s.su_gbcode_first = '%1' and b.bo_type = '%2'")
                                 .arg(QLatin1Char(cell[0]))
                                 .arg(QLatin1Char(cell[1])),
                             "s.su_won");
    // Filling %1 with sale or buy makes a named parameter, :sale or :buy, whose Korean value is
    // bound further down.
    const QString tex = QStringLiteral("te_gubun = :%1");
    std::vector<std::unique_ptr<bench::raw::Statement>> sums;
    // The order of these statements fixes the positions the check uses: 16 deal columns, then 4,
    // 32, 8, 4, 2 and 2, together 68.
    for (const QString &sql :
         {QStringLiteral("select ") + deals.join(QStringLiteral(", ")) + QStringLiteral(" from maechul_sum where cs_date between :s and :e"),
          QStringLiteral("select %1, %2 from sugum where su_date between :s and :e")
              .arg(countAndSum(QStringLiteral("su_gbcode_first = 'I'"), "su_won"), countAndSum(QStringLiteral("su_gbcode_first = 'J'"), "su_won")),
          QStringLiteral("select ") + types.join(QStringLiteral(", "))
              + QStringLiteral(" from sugum s left join books b on b.bo_no = s.su_bo_no where s.su_date between :s and :e"),
          QStringLiteral("select %1, sum(case when %2 then te_salevat else 0 end), sum(case when %2 then te_salesum else 0 end),"
                         " %3, sum(case when %4 then te_salevat else 0 end), sum(case when %4 then te_salesum else 0 end)"
                         " from tex where te_date between :s and :e")
              .arg(countAndSum(tex.arg(QStringLiteral("sale")), "te_salegum"), tex.arg(QStringLiteral("sale")),
                   countAndSum(tex.arg(QStringLiteral("buy")), "te_salegum"), tex.arg(QStringLiteral("buy"))),
          QStringLiteral("select %1, %2 from bil where bi_date between :s and :e")
              .arg(countAndSum(QStringLiteral("bi_gubun = :sale"), "bi_salesum"), countAndSum(QStringLiteral("bi_gubun = :buy"), "bi_salesum")),
          QStringLiteral("select count(*), sum(es_gum) from estimate where es_date between :s and :e"),
          QStringLiteral("select count(*), sum(ba_gum) from balju where ba_date between :s and :e")}) {
        // Preparing and binding happen once, outside the timed lambda, so the bare side is charged
        // for executing and fetching.
        auto st = std::make_unique<bench::raw::Statement>(attachment, sql);
        st->bind("s", text(env->start));
        st->bind("e", text(env->end));
        // Just the tex and bil statements carry these two parameters.
        if (sql.contains(QLatin1String(":sale"))) {
            st->bind("sale", QStringLiteral("매출"));
            st->bind("buy", QStringLiteral("매입"));
        }
        sums.push_back(std::move(st));
    }

    BareFigures bare;
    Side bareSide{"bare", [&] {
                      // Starts from zero in each run; otherwise the vector would grow by 68
                      // figures a run and fail the size check.
                      bare = {};
                      bench::raw::Transaction t(attachment);
                      customers.execute(t);
                      while (customers.next()) {
                          // The conditional picks the variable to add to: 30000 goes to bond,
                          // -5000 goes to debt.
                          const double balance = customers.real(1);
                          (balance > 0 ? bare.bond : bare.debt) += balance;
                      }
                      books.execute(t);
                      while (books.next())
                          bare.bankSum += books.real(0);
                      for (auto &st : sums) {
                          st->execute(t);
                          // Rounded to whole numbers because the check compares these figures with
                          // ==.
                          while (st->next())
                              for (int i = 0; i < st->columnCount(); ++i)
                                  bare.sums.push_back(std::nearbyint(st->real(i)));
                      }
                      t.commit();
                  }, {}};

    // The progress window alone, shown and stepped nine times as 조회 does: a fixed cost of the
    // window side that no statement has, printed under the pair.
    Side gauge{"gauge", [&] {
                   // Uses the reader's own step count for both the range and the loop, so the
                   // gauge follows the report when its steps change.
                   app::GaugeScope g(reports::DailyReportReader::kSteps, &window);
                   for (int i = 0; i < reports::DailyReportReader::kSteps; ++i)
                       g.step();
               }, {}};
    bench::alternate(state, {&program, &bareSide, &gauge});

    const auto shown = [&](const char *box) { return window.value(QString::fromLatin1(box)); };
    // The size test stands before the indexed ones, so a short vector ends the chain before
    // sums[21] or back() is read. Index 21 is the amount of cell E1, after 16 deal columns, 4
    // totals and E1's count.
    const bool same = std::abs(shown("edt_bond") - bare.bond) < 0.01 && std::abs(shown("edt_debt") - bare.debt) < 0.01
                      && std::abs(shown("ced_banksum") - bare.bankSum) < 0.01 && bare.sums.size() == 16 + 4 + 32 + 8 + 4 + 2 + 2
                      && shown("edt_c9") == bare.sums[0] && shown("ced_9") == bare.sums[1]
                      && shown("ced_19") == bare.sums[21] && shown("ced_40") == bare.sums.back()
                      // a month without sales would compare two empty sides
                      && shown("ced_9") > 0;
    // The message guards its own index, since too few sums may be the very reason for the failure.
    if (!same)
        fail(state, "window", QStringLiteral("boxes differ from the bare figures: 채권 %1 / %2, 장부 %3 / %4, 매출 %5 / %6")
                                  .arg(shown("edt_bond"), 0, 'f', 0).arg(bare.bond, 0, 'f', 0)
                                  .arg(shown("ced_banksum"), 0, 'f', 0).arg(bare.bankSum, 0, 'f', 0)
                                  .arg(shown("ced_9"), 0, 'f', 0).arg(bare.sums.size() > 1 ? bare.sums[1] : -1, 0, 'f', 0));
    state.counters["sales"] = shown("edt_c9");
}

void prepare()
{
    env = std::make_unique<Env>();
    env->dm.FDConnection1.open(kovantu::bench::benchDatabase());
    kovantu::bench::raw::measureOnePass(env->dm.FDConnection1);
    env->dm.InfoSetting();
    env->folder = std::make_unique<app::ProgramFolder>(env->home.path());
    // The data ends on 2026-12-15, so the window covers 2026-12-01 to 2026-12-15, a part of a
    // month.
    env->end = kovantu::bench::lastDataDay();
    env->start = QDate(env->end.year(), env->end.month(), 1);
    std::printf("data: %s..%s\n", qPrintable(text(env->start)), qPrintable(text(env->end)));
}

void summary()
{
    std::printf("\n업무일보 on %d customers, %d products, %d deal lines; bare = the engine's client, plain loops:\n",
                kovantu::bench::kCustomers, kovantu::bench::kProducts, kovantu::bench::kDealLines);
    kovantu::bench::printPairs({{"업무일보 조회, last month (button to the filled boxes)", "window", "bare", 1.2, 1}}, "(medians)");
    // A benchmark filter can leave the gauge out, so its line is printed just when it was
    // measured.
    if (kovantu::bench::measured("gauge"))
        std::printf("         of the window's time, the progress window alone %9.3f ms\n", kovantu::bench::perIteration["gauge"]);
}

} // namespace

int main(int argc, char **argv)
{
    kovantu::bench::Program p;
    p.widgets = true;
    p.prepare = prepare;
    p.registerAll = [] {
        // The names must match those of the Side objects. A fixed iteration count keeps the
        // library from choosing its own.
        bench::side("BM_DailyReport", {"window", "bare", "gauge"}, BM_DailyReport)->Unit(benchmark::kMillisecond)->Iterations(9);
    };
    p.summary = summary;
    p.cleanup = [] { env.reset(); };
    return kovantu::bench::runProgram(argc, argv, p);
}
