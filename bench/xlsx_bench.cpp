// Writing a workbook of 100 000 rows x 10 columns (half text, half numbers with formats) as the
// grid's export does, and reading it back as an import would. The written workbook is read back
// and every cell compared with what was written; the reading side compares every cell it read.
// Run: kovantu_bench_xlsx ($KOVANTU_BENCH_ROWS rows, 100 000 by default).

#include "benchmain.h"
#include "sidebyside.h"

#include "platform/xlsx/workbook.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

using namespace kovantu;
using kovantu::bench::fail;

namespace {

constexpr int kColumns = 10;
constexpr int kTextColumns = 5;
int totalRows = 100000;
std::unique_ptr<QTemporaryDir> dir;
QString benchFile;

const QString kNames[] = {QStringLiteral("(주)코반투 상사"), QStringLiteral("한빛문구"), QStringLiteral("동해수산"),
                          QStringLiteral("Seoul Trading")};

QString caption(int c)
{
    return QStringLiteral("열 %1").arg(c + 1);
}

// The cells of data row r (from 1): columns 0 to 4 texts, 5 to 9 numbers.
QString textCell(int r, int c)
{
    switch (c) {
    case 0: return QStringLiteral("%1").arg(r, 6, 10, QLatin1Char('0'));
    case 1: return kNames[r % 4];
    case 2: return QStringLiteral("123-45-%1").arg(r % 100000, 5, 10, QLatin1Char('0'));
    case 3: return QStringLiteral("2026-12-%1").arg(r % 28 + 1, 2, 10, QLatin1Char('0'));
    default: return QStringLiteral("비고 %1").arg(r % 1000);
    }
}

double numberCell(int r, int c)
{
    switch (c) {
    case 5: return r % 500;
    case 6: return 1100.0 * (r % 97);
    case 7: return 110.0 * (r % 97);
    case 8: return (r % 1000) / 7.0;
    default: return r * 3.25;
    }
}

// The writer keeps 16 significant digits, as spreadsheet programs read no more.
bool same(double read, double written)
{
    return std::abs(read - written) <= 1e-14 * std::max(1.0, std::abs(written));
}

// Empty when the workbook holds every cell written, else the first that differs.
QString differences(const xlsx::WorkbookReader &reader)
{
    if (reader.rowCount() != totalRows + 1)
        return QStringLiteral("%1 rows, want %2").arg(reader.rowCount()).arg(totalRows + 1);
    for (int c = 0; c < kColumns; ++c)
        if (reader.cell(0, c).text != caption(c))
            return QStringLiteral("caption %1: \"%2\"").arg(c).arg(reader.cell(0, c).text);
    for (int r = 1; r <= totalRows; ++r)
        for (int c = 0; c < kColumns; ++c) {
            const xlsx::Cell cell = reader.cell(r, c);
            const bool ok = c < kTextColumns ? cell.kind == xlsx::Cell::Text && cell.text == textCell(r, c)
                                             : cell.kind == xlsx::Cell::Number && same(cell.number, numberCell(r, c));
            if (!ok)
                return QStringLiteral("%1: \"%2\" (%3)").arg(xlsx::cellName(r, c), cell.text).arg(cell.number, 0, 'g', 17);
        }
    return {};
}

void BM_WriteWorkbook(benchmark::State &state)
{
    xlsx::CellFormat money;
    money.decimals = 0;
    xlsx::CellFormat rate;
    rate.decimals = 2;
    xlsx::CellFormat header;
    header.bold = true;
    header.border = true;
    for (auto _ : state) {
        xlsx::WorkbookWriter w(benchFile);
        for (int c = 0; c < kColumns; ++c) {
            w.setColumnWidth(c, 14);
            w.writeText(0, c, caption(c), header);
        }
        for (int r = 1; r <= totalRows; ++r) {
            for (int c = 0; c < kTextColumns; ++c)
                w.writeText(r, c, textCell(r, c));
            for (int c = kTextColumns; c < kColumns; ++c)
                w.writeNumber(r, c, numberCell(r, c), c == 8 ? rate : c == 9 ? xlsx::CellFormat() : money);
        }
        QString error;
        if (!w.close(&error)) {
            fail(state, "write", error);
            return;
        }
    }
    xlsx::WorkbookReader back;
    QString error;
    if (!back.open(benchFile, &error))
        fail(state, "write", QStringLiteral("cannot read it back: ") + error);
    else if (const QString d = differences(back); !d.isEmpty())
        fail(state, "write", d);
    state.counters["rows"] = totalRows;
    state.counters["MB"] = double(QFileInfo(benchFile).size()) / (1024.0 * 1024.0);
}

void BM_ReadWorkbook(benchmark::State &state)
{
    if (!QFileInfo::exists(benchFile)) {
        fail(state, "read", QStringLiteral("no workbook: the write did not run"));
        return;
    }
    std::unique_ptr<xlsx::WorkbookReader> reader;
    for (auto _ : state) {
        reader = std::make_unique<xlsx::WorkbookReader>();
        QString error;
        if (!reader->open(benchFile, &error)) {
            fail(state, "read", error);
            return;
        }
    }
    if (const QString d = differences(*reader); !d.isEmpty())
        fail(state, "read", d);
    state.counters["rows"] = totalRows;
}

} // namespace

int main(int argc, char **argv)
{
    bench::Program p;
    p.prepare = [] {
        if (const QByteArray n = qgetenv("KOVANTU_BENCH_ROWS"); !n.isEmpty())
            totalRows = std::max(1, n.toInt());
        dir = std::make_unique<QTemporaryDir>();
        benchFile = dir->filePath(QStringLiteral("bench.xlsx"));
    };
    p.registerAll = [] {
        bench::side("BM_WriteWorkbook", {"write"}, BM_WriteWorkbook)->Iterations(1)->Unit(benchmark::kMillisecond);
        bench::side("BM_ReadWorkbook", {"read"}, BM_ReadWorkbook)->Iterations(1)->Unit(benchmark::kMillisecond);
    };
    p.cleanup = [] { dir.reset(); };
    return bench::runProgram(argc, argv, p);
}
