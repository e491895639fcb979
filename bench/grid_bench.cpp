// The grid on 100 000 records: filling with footer sums, sorting, filtering, grouping and the
// XLSX export of the shown rows. Run: kovantu_bench_grid (offscreen by default).

#include "platform/grid/grid.h"
#include "platform/grid/gridexport.h"

#include <QApplication>
#include <QScrollBar>
#include <QTreeView>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <random>

using namespace kovantu::grid;

namespace {

constexpr int kRows = 100000;

std::vector<GridColumn> columns()
{
    std::vector<GridColumn> c(10);
    const char *fields[] = {"ch_no", "ch_date", "ch_cucode", "ch_cunick", "ch_daname",
                            "ch_pr_code", "ch_pr_pummyung", "ch_salesu", "ch_saledan", "ch_salesum"};
    for (int i = 0; i < 10; ++i) {
        c[size_t(i)].field = fields[i];
        c[size_t(i)].caption = fields[i];
    }
    c[0].hiddenKey = true;
    c[0].kind = ColumnKind::Number;
    c[1].kind = ColumnKind::Date;
    c[3].footer = {SummaryKind::Count, "Count=#,##0"};
    for (int i = 7; i < 10; ++i) {
        c[size_t(i)].kind = ColumnKind::Number;
        c[size_t(i)].footer = {SummaryKind::Sum, "#,##0"};
        c[size_t(i)].group = {SummaryKind::Sum, "#,##0"};
    }
    return c;
}

std::vector<Record> rows()
{
    std::mt19937 rng(7);
    std::vector<Record> out;
    out.reserve(kRows);
    for (int i = 0; i < kRows; ++i) {
        const int cu = int(rng() % 2000);
        const int pr = int(rng() % 5000);
        const double su = double(rng() % 100 + 1);
        const double dan = double(rng() % 100000);
        out.push_back({i + 1, QString("2024-%1-%2").arg(int(rng() % 12) + 1, 2, 10, QChar('0')).arg(int(rng() % 28) + 1, 2, 10, QChar('0')),
                       QString("C%1").arg(cu, 5, 10, QChar('0')), QString("거래처 %1").arg(cu),
                       QString("사원%1").arg(int(rng() % 20)), QString("P%1").arg(pr, 6, 10, QChar('0')),
                       QString("품목 %1").arg(pr), su, dan, su * dan});
    }
    return out;
}

const std::vector<Record> &data()
{
    static const std::vector<Record> d = rows();
    return d;
}

void BM_FillWithFooterSums(benchmark::State &state)
{
    data(); // generated outside the timing
    Grid g(columns());
    g.setFooterVisible(true);
    for (auto _ : state) {
        g.setRows(data());
        benchmark::DoNotOptimize(g.footerText("ch_salesum"));
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_SortByText(benchmark::State &state)
{
    Grid g(columns());
    g.setRows(data());
    bool descending = false;
    for (auto _ : state) {
        g.setSort({{"ch_cunick", descending ? Qt::DescendingOrder : Qt::AscendingOrder}});
        descending = !descending;
    }
}

void BM_SortByNumberThenText(benchmark::State &state)
{
    Grid g(columns());
    g.setRows(data());
    bool descending = false;
    for (auto _ : state) {
        g.setSort({{"ch_salesu", descending ? Qt::DescendingOrder : Qt::AscendingOrder}, {"ch_cucode", Qt::AscendingOrder}});
        descending = !descending;
    }
}

void BM_FilterContains(benchmark::State &state)
{
    Grid g(columns());
    g.setFooterVisible(true);
    g.setRows(data());
    int i = 0;
    for (auto _ : state) {
        g.setFilterText("ch_cunick", QString("%%1").arg(i++ % 100)); // a different pattern each time
        benchmark::DoNotOptimize(g.footerText("ch_salesum"));
    }
}

void BM_GroupTwoLevelsAndCollapse(benchmark::State &state)
{
    Grid g(columns());
    g.setRows(data());
    g.resize(1000, 600);
    g.show();
    for (auto _ : state) {
        g.setGrouping({"ch_daname", "ch_cunick"});
        g.collapseToLevel(0);
        state.PauseTiming();
        g.clearGrouping();
        state.ResumeTiming();
    }
}

void BM_OpenAndScrollPages(benchmark::State &state)
{
    // Shown with its footer; each step scrolls to another place and paints the page there.
    Grid g(columns());
    g.setFooterVisible(true);
    g.setFilterRowVisible(true);
    g.setRows(data());
    g.resize(1200, 700);
    g.show();
    QScrollBar *bar = g.view()->verticalScrollBar();
    QApplication::processEvents();
    int step = 0;
    for (auto _ : state) {
        bar->setValue((step++ * 7919) % std::max(1, bar->maximum()));
        g.view()->viewport()->repaint();
    }
}

void BM_ExportXlsx(benchmark::State &state)
{
    Grid g(columns());
    g.setFooterVisible(true);
    g.setRows(data());
    QTemporaryDir dir;
    for (auto _ : state) {
        QString error;
        if (!exportXlsx(g, dir.filePath("bench.xlsx"), &error))
            state.SkipWithError(error.toUtf8().constData());
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

} // namespace

BENCHMARK(BM_FillWithFooterSums)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortByText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortByNumberThenText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterContains)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GroupTwoLevelsAndCollapse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenAndScrollPages)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportXlsx)->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
