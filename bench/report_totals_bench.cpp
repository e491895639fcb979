// The period totals over the shared benchmark data: each window from "조회" to the filled grid
// with its footer sums, beside the bare statements of the same rows through the engine's client,
// fetched into plain rows and summed in a plain loop. The sides run in turn and are compared by
// their medians; each checks its row count and one total against the other. The slowest window
// is also run over 1, 3, 12 and 36 months, with its time per source line at 36 months against
// that at one. Run: kovantu_bench_report_totals; the summary at the end prints every pair.

#include "benchmain.h"
#include "datagen.h"
#include "rawclient.h"
#include "sidebyside.h"

#include "app/dbmdl.h"
#include "app/programfolder.h"
#include "platform/db/query.h"
#include "reports/summaries/monthparam.h"
#include "reports/summaries/monthtotals.h"
#include "reports/summaries/totals.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QSpinBox>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <stdexcept>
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

struct Env {
    app::Tdbmdl_f dm;
    QTemporaryDir home;
    std::unique_ptr<app::ProgramFolder> folder;
    QDate end;
};
std::unique_ptr<Env> env;

// One window and the statements it runs, with the total both sides must agree on.
struct Case {
    std::string window, bare; // the summary's keys
    std::function<std::unique_ptr<reports::TReportFrame_f>()> open;
    std::function<void(reports::TReportFrame_f &)> criteria;
    reports::ReportDescription description;
    db::Params params;
    std::vector<const char *> summed;    // footer fields the window adds up
    std::vector<const char *> bareSums;  // result columns the bare side adds up
};

// The statements of a description with its first criteria fragments in place.
QStringList statements(const reports::ReportDescription &d)
{
    QStringList out{d.query};
    for (QString &sql : out)
        for (const reports::Criterion &c : d.criteria)
            if (!c.fragments.isEmpty())
                sql.replace(QLatin1Char('{') + c.name + QLatin1Char('}'), c.fragments.front());
    return out;
}

double footerNumber(const reports::TReportFrame_f &w, const char *field)
{
    return w.cxGrid1TV1->footerText(QString::fromLatin1(field)).remove(QLatin1Char(',')).toDouble();
}

// Rows and the total, read as the program would have to read them at the least.
struct BareRead {
    std::vector<std::unique_ptr<bench::raw::Statement>> selects;
    std::unique_ptr<bench::raw::Statement> whole;
    std::vector<std::vector<std::string>> texts;
    std::vector<std::vector<double>> numbers;
    int rows = 0;
    double total = 0, share = 0;
};

void bindAll(bench::raw::Statement &s, const QString &sql, const db::Params &params)
{
    for (const auto &[name, value] : params) {
        const QString tag = QLatin1Char(':') + name;
        qsizetype at = sql.indexOf(tag);
        bool used = false;
        while (at >= 0 && !used) {
            const qsizetype after = at + tag.size();
            used = after >= sql.size() || !(sql[after].isLetterOrNumber() || sql[after] == QLatin1Char('_'));
            at = sql.indexOf(tag, after);
        }
        if (used)
            s.bind(name.toStdString(), value.toString());
    }
}

void readBare(BareRead &b, isc_db_handle attachment, const std::vector<const char *> &sums)
{
    b.rows = 0;
    b.total = 0;
    b.texts.clear();
    b.numbers.clear();
    bench::raw::Transaction t(attachment);
    if (b.whole) {
        b.whole->execute(t);
        b.share = b.whole->next() ? b.whole->real(0) : 0;
        while (b.whole->next()) {
        }
    }
    for (auto &s : b.selects) {
        std::vector<int> summed;
        for (const char *alias : sums)
            if (const int c = s->column(alias); c >= 0)
                summed.push_back(c);
        // Each column's kind, learnt from its first value that is not NULL.
        std::vector<int> kind(size_t(s->columnCount()), -1); // 1 text, 0 number
        s->execute(t);
        while (s->next()) {
            std::vector<std::string> &row = b.texts.emplace_back();
            std::vector<double> &numbers = b.numbers.emplace_back();
            for (int c = 0; c < s->columnCount(); ++c) {
                if (s->isNull(c))
                    continue;
                if (kind[size_t(c)] < 0) {
                    try {
                        (void)s->bytes(c);
                        kind[size_t(c)] = 1;
                    } catch (const std::logic_error &) {
                        kind[size_t(c)] = 0;
                    }
                }
                if (kind[size_t(c)] == 1)
                    row.emplace_back(s->bytes(c));
                else
                    numbers.push_back(s->real(c));
            }
            for (int c : summed)
                b.total += s->real(c);
            ++b.rows;
        }
    }
    t.commit();
}

void runCase(benchmark::State &state, const Case &c)
{
    std::unique_ptr<reports::TReportFrame_f> window = c.open();
    window->resize(1200, 700);
    window->show();
    QApplication::processEvents();
    c.criteria(*window);
    double shown = 0;
    int shownRows = 0;
    Side program{c.window, [&] {
                     window->ac_view->trigger();
                     shownRows = window->cxGrid1TV1->recordCount();
                     shown = 0;
                     for (const char *f : c.summed)
                         shown += footerNumber(*window, f);
                 }, {}};
    const isc_db_handle attachment = bench::raw::attachmentOf(env->dm.FDConnection1);
    BareRead b;
    for (const QString &sql : statements(c.description)) {
        b.selects.push_back(std::make_unique<bench::raw::Statement>(attachment, sql));
        bindAll(*b.selects.back(), sql, c.params);
    }
    if (c.description.share) {
        b.whole = std::make_unique<bench::raw::Statement>(attachment, c.description.share->query);
        bindAll(*b.whole, c.description.share->query, c.params);
    }
    Side bare{c.bare, [&] { readBare(b, attachment, c.bareSums); }, {}};

    bench::alternate(state, {&program, &bare});

    if (shownRows != b.rows || std::abs(shown - std::round(b.total)) > 1)
        fail(state, c.window.c_str(),
             QStringLiteral("%1 rows, total %2; the bare read %3 rows, %4")
                 .arg(shownRows).arg(shown, 0, 'f', 0).arg(b.rows).arg(b.total, 0, 'f', 0));
    if (b.rows == 0)
        fail(state, c.bare.c_str(), QStringLiteral("no rows: the period holds no data"));
    state.counters["rows"] = shownRows;
}

// The period edits, from `months` back to the last data day.
std::function<void(reports::TReportFrame_f &)> period(int months)
{
    return [months](reports::TReportFrame_f &w) {
        w.enddate->setDate(env->end);
        w.startdate->setDate(env->end.addMonths(-months).addDays(1));
    };
}

db::Params periodParams(int months)
{
    return {{QStringLiteral("startdate"), text(env->end.addMonths(-months).addDays(1))},
            {QStringLiteral("enddate"), text(env->end)}};
}

template <typename W> std::function<std::unique_ptr<reports::TReportFrame_f>()> opener()
{
    return [] { return std::make_unique<W>(env->dm, *env->folder, env->end); };
}

Case allCash()
{
    return {"전체 입출금 window", "전체 입출금 bare", opener<reports::TReportCommon20_f>(), period(1),
            reports::allCashLinesDescription(), periodParams(1),
            {"cxGrid1TV1deposit", "cxGrid1TV1withdraw", "cxGrid1TV1sh", "cxGrid1TV1jh"}, {"su_won"}};
}

Case productTotals(int months, const std::string &suffix = {})
{
    return {"품목별 window" + suffix, "품목별 bare" + suffix, opener<reports::TReportProduct23_f>(), period(months),
            reports::productTotalsDescription(true, env->dm.setting(QStringLiteral("ki_orderby"))), periodParams(months),
            {"cxGrid1TV1migum", "cxGrid1TV1mcgum", "cxGrid1TV1bigum", "cxGrid1TV1bcgum"},
            {"mi_sum", "mc_sum", "bi_sum", "bc_sum"}};
}

Case taxTypes(int months, const std::string &suffix = {})
{
    return {"과세구분 window" + suffix, "과세구분 bare" + suffix, opener<reports::TReportCustomer6_f>(), period(months),
            reports::taxTypeTotalsDescription(false), periodParams(months), {"cxGrid1TV1front", "cxGrid1TV1back"},
            {"front", "back"}};
}

Case monthProducts()
{
    const QDate first = env->end.addMonths(-11);
    const reports::MonthParam months = reports::monthParam(first.year(), first.month());
    db::Params params = reports::monthParams(months);
    const QDate after = QDate(months.endYear, months.endMonth, 1).addMonths(1);
    params.emplace_back(QStringLiteral("mnext"), after.toString(QStringLiteral("yyyy-MM")));
    params.emplace_back(QStringLiteral("cmb_jong"), QStringLiteral("A"));
    return {"월별 품목 window", "월별 품목 bare", opener<reports::TReportProduct13_f>(),
            [first](reports::TReportFrame_f &w) {
                auto &m = static_cast<reports::TMonthTotals_f &>(w);
                m.start_year->setValue(first.year());
                m.start_month->setCurrentIndex(first.month() - 1);
            },
            reports::monthTotalsDescription(true, env->dm.setting(QStringLiteral("ki_orderby"))), params,
            {"cxGrid1TV1sum"},
            {"cnt01", "cnt02", "cnt03", "cnt04", "cnt05", "cnt06", "cnt07", "cnt08", "cnt09", "cnt10", "cnt11", "cnt12"}};
}

// 업무집계 has no footer: its total is every amount cell added up.
Case businessSummary()
{
    Case c{"업무집계 window", "업무집계 bare", opener<reports::TReportCommon14_f>(), period(1),
           reports::businessSummaryDescription(), periodParams(1), {}, {"amt"}};
    return c;
}

void BM_BusinessSummary(benchmark::State &state)
{
    // As runCase, but the window's total is read from its cells, having no footer.
    const Case c = businessSummary();
    const QStringList reads = reports::businessSummaryStatements();
    std::unique_ptr<reports::TReportFrame_f> window = c.open();
    window->resize(1200, 700);
    window->show();
    QApplication::processEvents();
    c.criteria(*window);
    double shown = 0;
    int shownRows = 0;
    Side program{c.window, [&] {
                     window->ac_view->trigger();
                     shownRows = window->cxGrid1TV1->recordCount();
                 }, {}};
    const isc_db_handle attachment = bench::raw::attachmentOf(env->dm.FDConnection1);
    BareRead b;
    for (const QString &sql : reads) {
        b.selects.push_back(std::make_unique<bench::raw::Statement>(attachment, sql));
        bindAll(*b.selects.back(), sql, c.params);
    }
    Side bare{c.bare, [&] { readBare(b, attachment, c.bareSums); }, {}};
    bench::alternate(state, {&program, &bare});
    const grid::GridModel &m = window->cxGrid1TV1->model();
    std::vector<int> amounts;
    for (const char *f : {"cxGrid1TV1mi", "cxGrid1TV1mc", "cxGrid1TV1ig", "cxGrid1TV1cg", "cxGrid1TV1sh", "cxGrid1TV1jh"})
        amounts.push_back(m.columnIndex(QString::fromLatin1(f)));
    for (int r = 0; r < m.recordCount(); ++r)
        for (int col : amounts)
            shown += m.value(r, col).toDouble();
    if (shownRows != b.rows || std::abs(shown - b.total) > 1)
        fail(state, c.window.c_str(),
             QStringLiteral("%1 rows, total %2; the bare read %3 rows, %4")
                 .arg(shownRows).arg(shown, 0, 'f', 0).arg(b.rows).arg(b.total, 0, 'f', 0));
    if (b.rows == 0)
        fail(state, c.bare.c_str(), QStringLiteral("no rows in the month"));
    state.counters["rows"] = shownRows;
}

// The spans of the slowest window, and its source lines per span.
const int kSpans[] = {1, 3, 12, 36};
std::map<int, int> spanLines;
Case slowest(int months)
{
    return productTotals(months, " " + std::to_string(months));
}

void prepare()
{
    env = std::make_unique<Env>();
    env->dm.FDConnection1.open(kovantu::bench::benchDatabase());
    kovantu::bench::raw::measureOnePass(env->dm.FDConnection1);
    env->dm.InfoSetting();
    env->folder = std::make_unique<app::ProgramFolder>(env->home.path());
    env->end = kovantu::bench::lastDataDay();
    for (int months : kSpans)
        spanLines[months] = db::scalarInt(
            env->dm.FDConnection1,
            QStringLiteral("select count(*) from maechul where ch_date between :s and :e"),
            {{QStringLiteral("s"), text(env->end.addMonths(-months).addDays(1))}, {QStringLiteral("e"), text(env->end)}});
    std::printf("data: up to %s; goods lines over 1/3/12/36 months: %d / %d / %d / %d\n", qPrintable(text(env->end)),
                spanLines[1], spanLines[3], spanLines[12], spanLines[36]);
}

void summary()
{
    std::printf("\nPeriod totals on %d customers, %d products, %d deal lines; bare = the engine's client into plain rows:\n",
                kovantu::bench::kCustomers, kovantu::bench::kProducts, kovantu::bench::kDealLines);
    kovantu::bench::printPairs(
        {{"전체 입출금 내역, a month", "전체 입출금 window", "전체 입출금 bare", 1.2, 1},
         {"품목별 거래 집계, a year", "품목별 window", "품목별 bare", 1.2, 1},
         {"거래처별 과세구분 거래액 집계, a year", "과세구분 window", "과세구분 bare", 1.2, 1},
         {"월별 품목 거래 집계, twelve months", "월별 품목 window", "월별 품목 bare", 1.2, 1},
         {"업무집계, a month (its six statements)", "업무집계 window", "업무집계 bare", 1.2, 1}},
        "(medians)");
    std::printf("\nThe slowest, 품목별 거래 집계, over its spans:\n");
    using kovantu::bench::perIteration;
    for (int months : kSpans) {
        const std::string w = "품목별 window " + std::to_string(months), b = "품목별 bare " + std::to_string(months);
        const std::string title = std::to_string(months) + " month(s), " + std::to_string(spanLines[months]) + " lines";
        kovantu::bench::printPairs({{title.c_str(), w.c_str(), b.c_str(), 1.5}}, "(medians)");
    }
    const std::string w1 = "품목별 window 1", w36 = "품목별 window 36";
    if (kovantu::bench::measured(w1.c_str()) && kovantu::bench::measured(w36.c_str()) && spanLines[1] > 0 &&
        spanLines[36] > 0) {
        perIteration["per line 36"] = perIteration[w36] / spanLines[36];
        perIteration["per line 1"] = perIteration[w1] / spanLines[1];
    }
    kovantu::bench::printPairs({{"time per line, 36 months against 1 (window)", "per line 36", "per line 1", 1.5}},
                               "(medians)");
}

} // namespace

int main(int argc, char **argv)
{
    kovantu::bench::Program p;
    p.widgets = true;
    p.prepare = prepare;
    p.registerAll = [] {
        const auto add = [](const char *name, std::function<Case()> make) {
            const Case probe = make();
            bench::side(name, {probe.window, probe.bare}, [make](benchmark::State &state) { runCase(state, make()); })
                ->Unit(benchmark::kMillisecond)
                ->Iterations(5);
        };
        add("BM_AllCashMonth", allCash);
        add("BM_ProductTotalsYear", [] { return productTotals(12); });
        add("BM_TaxTypeTotalsYear", [] { return taxTypes(12); });
        add("BM_MonthProducts", monthProducts);
        bench::side("BM_BusinessSummaryMonth", {"업무집계 window", "업무집계 bare"}, BM_BusinessSummary)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(5);
        for (int months : kSpans)
            add(("BM_ProductTotals_" + std::to_string(months)).c_str(), [months] { return slowest(months); });
    };
    p.summary = summary;
    p.cleanup = [] { env.reset(); };
    return kovantu::bench::runProgram(argc, argv, p);
}
