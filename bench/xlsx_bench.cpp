// Writing a workbook of 100 000 rows x 10 columns (half text, half numbers with formats) as the
// grid's export does, and reading it back as an import would.
#include "platform/xlsx/workbook.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>

using namespace kovantu;

namespace {

constexpr int kColumns = 10;
int totalRows = 100000;
QString benchFile;

void BM_WriteWorkbook(benchmark::State &state)
{
    xlsx::CellFormat money;
    money.decimals = 0;
    xlsx::CellFormat rate;
    rate.decimals = 2;
    xlsx::CellFormat header;
    header.bold = true;
    header.border = true;
    const QString names[] = {QStringLiteral("(주)코반투 상사"), QStringLiteral("한빛문구"),
                             QStringLiteral("동해수산"), QStringLiteral("Seoul Trading")};
    for (auto _ : state) {
        xlsx::WorkbookWriter w(benchFile);
        for (int c = 0; c < kColumns; ++c) {
            w.setColumnWidth(c, 14);
            w.writeText(0, c, QStringLiteral("열 %1").arg(c + 1), header);
        }
        for (int r = 1; r <= totalRows; ++r) {
            w.writeText(r, 0, QStringLiteral("%1").arg(r, 6, 10, QLatin1Char('0')));
            w.writeText(r, 1, names[r % 4]);
            w.writeText(r, 2, QStringLiteral("123-45-%1").arg(r % 100000, 5, 10, QLatin1Char('0')));
            w.writeText(r, 3, QStringLiteral("2026-12-%1").arg(r % 28 + 1, 2, 10, QLatin1Char('0')));
            w.writeText(r, 4, QStringLiteral("비고 %1").arg(r % 1000));
            w.writeNumber(r, 5, r % 500, money);
            w.writeNumber(r, 6, 1100.0 * (r % 97), money);
            w.writeNumber(r, 7, 110.0 * (r % 97), money);
            w.writeNumber(r, 8, (r % 1000) / 7.0, rate);
            w.writeNumber(r, 9, r * 3.25);
        }
        QString error;
        if (!w.close(&error))
            state.SkipWithError(error.toUtf8().constData());
    }
    state.counters["rows"] = totalRows;
    state.counters["MB"] = double(QFileInfo(benchFile).size()) / (1024.0 * 1024.0);
}

void BM_ReadWorkbook(benchmark::State &state)
{
    for (auto _ : state) {
        xlsx::WorkbookReader reader;
        QString error;
        if (!reader.open(benchFile, &error) || reader.rowCount() != totalRows + 1)
            state.SkipWithError(error.isEmpty() ? "row count" : error.toUtf8().constData());
    }
    state.counters["rows"] = totalRows;
}

} // namespace

BENCHMARK(BM_WriteWorkbook)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadWorkbook)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (const QByteArray n = qgetenv("KOVANTU_BENCH_ROWS"); !n.isEmpty())
        totalRows = std::max(1, n.toInt());
    QTemporaryDir dir;
    benchFile = dir.filePath(QStringLiteral("bench.xlsx"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
