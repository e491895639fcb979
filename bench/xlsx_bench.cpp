// Writing a workbook of 100 000 rows x 10 columns (half text, half numbers with formats) as the
// grid's export does, and reading it back as an import would. The written workbook is read back
// and every cell compared with what was written; the reading side compares every cell it read.
// Two more sides read sheets written by hand, each in a child process whose memory growth is the
// figure: 400 rows with one cell in column XFD (under 100 MB), and 1 048 576 rows of five number
// columns (under 1 GB).
// Run: kovantu_bench_xlsx ($KOVANTU_BENCH_ROWS rows, 100 000 by default).

#include "benchmain.h"
#include "sidebyside.h"

#include "platform/xlsx/workbook.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>

using namespace kovantu;
using kovantu::bench::fail;

namespace {

// The split between texts and numbers is also built into the switches of textCell and numberCell,
// and into the formats chosen when writing; change them together.
constexpr int kColumns = 10;
constexpr int kTextColumns = 5;
// Data rows without the caption row, so the sheet has one row more. prepare may replace the value
// from the environment.
int totalRows = 100000;
// Owns the folder of all workbooks written here; benchFile and the hand-made sheets lie in it and
// go with it.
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
    // Cells depend on row and column alone, so the checks can compute them again instead of
    // storing them. Row 12345 gives "012345", kNames[1], "123-45-12345", "2026-12-26" (12345 % 28
    // is 25, plus 1) and "비고 345". The day stays within 1 to 28.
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
    // Row 100 gives 100, 3300, 330, about 14.2857 and 325, since 100 % 97 is 3. Dividing by 7
    // mostly yields numbers without a short decimal form, which puts the written digits to the
    // test.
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
    // The tolerance is relative above 1 and absolute below it: for 325000 it is 3.25e-9, and for 0
    // it is 1e-14, where a purely relative one would demand equality.
    return std::abs(read - written) <= 1e-14 * std::max(1.0, std::abs(written));
}

// Empty when the workbook holds every cell written, else the first that differs.
QString differences(const xlsx::WorkbookReader &reader)
{
    // Compared first, so the loops below ask only for rows that the sheet has.
    if (reader.rowCount() != totalRows + 1)
        return QStringLiteral("%1 rows, want %2").arg(reader.rowCount()).arg(totalRows + 1);
    for (int c = 0; c < kColumns; ++c)
        if (reader.cell(0, c).text != caption(c))
            return QStringLiteral("caption %1: \"%2\"").arg(c).arg(reader.cell(0, c).text);
    for (int r = 1; r <= totalRows; ++r)
        for (int c = 0; c < kColumns; ++c) {
            const xlsx::Cell cell = reader.cell(r, c);
            // The kind must fit as well: a number that came back as text fails even if it looks
            // the same.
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
    // The writer is made anew in each iteration and writes over the same path. Producing the cell
    // values happens inside the loop too, so it is part of the measured time.
    for (auto _ : state) {
        xlsx::WorkbookWriter w(benchFile);
        for (int c = 0; c < kColumns; ++c) {
            w.setColumnWidth(c, 14);
            w.writeText(0, c, caption(c), header);
        }
        for (int r = 1; r <= totalRows; ++r) {
            for (int c = 0; c < kTextColumns; ++c)
                w.writeText(r, c, textCell(r, c));
            // Columns 5 to 7 use the format without decimals, column 8 the one with two, and
            // column 9 a default format.
            for (int c = kTextColumns; c < kColumns; ++c)
                w.writeNumber(r, c, numberCell(r, c), c == 8 ? rate : c == 9 ? xlsx::CellFormat() : money);
        }
        QString error;
        if (!w.close(&error)) {
            fail(state, "write", error);
            return;
        }
    }
    // Reading back and comparing come after the loop, so they add nothing to the write time.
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
    // Reads what BM_WriteWorkbook left behind, so it needs that benchmark to have run first; a
    // filter that selects this one alone ends here.
    if (!QFileInfo::exists(benchFile)) {
        fail(state, "read", QStringLiteral("no workbook: the write did not run"));
        return;
    }
    // Kept outside the loop so that the last workbook read is still there to compare once timing
    // has ended.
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

// A workbook of one sheet whose XML `row(r, out)` writes row by row, through a file so that not
// even the writing holds the sheet whole.
QString handWorkbook(const char *name, int rows, const std::function<void(int, QByteArray &)> &row)
{
    const QString xmlPath = dir->filePath(QLatin1String(name) + QStringLiteral(".xml"));
    {
        // The enclosing block ends f's life, which flushes and closes the XML before libzip reads
        // it.
        QFile f(xmlPath);
        if (!f.open(QIODevice::WriteOnly))
            return {};
        f.write("<worksheet><sheetData>");
        QByteArray chunk;
        for (int r = 1; r <= rows; ++r) {
            row(r, chunk);
            // Written out whenever more than 1 MiB has gathered, so memory stays small however
            // many rows there are.
            if (chunk.size() > (1 << 20)) {
                f.write(chunk);
                chunk.clear();
            }
        }
        chunk += "</sheetData></worksheet>";
        f.write(chunk);
    }
    const QString path = dir->filePath(QLatin1String(name) + QStringLiteral(".xlsx"));
    int code = 0;
    // ZIP_TRUNCATE makes libzip ignore the contents of an archive that already has this name.
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!z)
        return {};
    // libzip does not copy a buffer source; it reads it in zip_close, so the text must live until
    // then. The size leaves out the terminating zero.
    static const char book[] = R"(<workbook><sheets><sheet name="S" sheetId="1"/></sheets></workbook>)";
    zip_file_add(z, "xl/workbook.xml", zip_source_buffer(z, book, sizeof book - 1, 0), 0);
    zip_file_add(z, "xl/worksheets/sheet1.xml", zip_source_file(z, QFile::encodeName(xmlPath).constData(), 0, -1), 0);
    // The files are read and compressed here, which is why the XML may be removed only afterwards.
    if (zip_close(z) != 0)
        return {};
    QFile::remove(xmlPath);
    return path;
}

// Reads `path` in a child process: the growth of its peak memory in MB, or the reason it failed.
// `check` looks the read sheet over in the child; empty when it holds what was written.
struct ChildRead {
    double megabytes = 0;
    QString failure;
};
// A process's peak memory never falls, so in the parent an earlier benchmark's peak could hide
// this one. The child sends a single text through the pipe: the growth as a number, or "fail " and
// the reason.
ChildRead readInChild(const QString &path, const std::function<QString(const xlsx::WorkbookReader &)> &check)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return {0, QStringLiteral("no pipe")};
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        rusage before{};
        getrusage(RUSAGE_SELF, &before);
        xlsx::WorkbookReader reader;
        QString error;
        QString said;
        if (!reader.open(path, &error))
            said = QStringLiteral("fail ") + error;
        // Taken before check runs, so what the comparison allocates does not count.
        rusage after{};
        getrusage(RUSAGE_SELF, &after);
        if (said.isEmpty())
            if (const QString d = check(reader); !d.isEmpty())
                said = QStringLiteral("fail ") + d;
        // Linux reports ru_maxrss in kilobytes, so dividing by 1024 gives MB.
        if (said.isEmpty())
            said = QString::number(double(after.ru_maxrss - before.ru_maxrss) / 1024.0, 'f', 1);
        const QByteArray bytes = said.toUtf8();
        [[maybe_unused]] const ssize_t n = write(pipeEnds[1], bytes.constData(), size_t(bytes.size()));
        // _exit skips the static destructors; a normal exit would destroy the child's copy of dir
        // and delete the folder the parent still uses.
        _exit(0);
    }
    // As long as the parent holds its own write end open, the read loop would never see the end of
    // the pipe.
    close(pipeEnds[1]);
    QByteArray said;
    char buf[4096];
    ssize_t got = 0;
    while ((got = read(pipeEnds[0], buf, sizeof buf)) > 0)
        said.append(buf, qsizetype(got));
    close(pipeEnds[0]);
    int status = 0;
    // Collects the ended child, so that no zombie process is left behind.
    waitpid(child, &status, 0);
    // Nothing at all arrives when the child died before it could write, for instance killed for
    // lack of memory. mid(5) cuts off "fail ".
    if (said.startsWith("fail ") || said.isEmpty())
        return {0, said.isEmpty() ? QStringLiteral("the child said nothing") : QString::fromUtf8(said.mid(5))};
    return {said.toDouble(), {}};
}

void measuredRead(benchmark::State &state, const QString &path, double limitMegabytes,
                  const std::function<QString(const xlsx::WorkbookReader &)> &check)
{
    if (path.isEmpty()) {
        fail(state, "read", QStringLiteral("the workbook could not be written"));
        return;
    }
    ChildRead r;
    for (auto _ : state)
        r = readInChild(path, check);
    // Growth equal to the limit already fails.
    if (!r.failure.isEmpty())
        fail(state, "read", r.failure);
    else if (r.megabytes >= limitMegabytes)
        fail(state, "read", QStringLiteral("peak grew by %1 MB, over %2 MB").arg(r.megabytes).arg(limitMegabytes));
    state.counters["peakMB"] = r.megabytes;
    state.counters["fileKB"] = double(QFileInfo(path).size()) / 1024.0;
}

void BM_ReadFarColumn(benchmark::State &state)
{
    constexpr int rows = 400;
    // XFD is column 24*676 + 6*26 + 4 = 16384, index 16383 when counted from 0. Row r holds the
    // number r, so the zero-based check expects r + 1.
    const QString path = handWorkbook("far", rows, [](int r, QByteArray &out) {
        out += "<row r=\"" + QByteArray::number(r) + "\"><c r=\"XFD" + QByteArray::number(r) + "\"><v>" +
               QByteArray::number(r) + "</v></c></row>";
    });
    // A reader that kept a cell for every column up to XFD would hold 400 * 16384 = 6,553,600
    // cells and reach 100 MB at 16 bytes each.
    measuredRead(state, path, 100, [](const xlsx::WorkbookReader &reader) {
        if (reader.rowCount() != rows || reader.columnCount() != 16384)
            return QStringLiteral("%1 rows, %2 columns").arg(reader.rowCount()).arg(reader.columnCount());
        for (int r = 0; r < rows; ++r)
            if (reader.cell(r, 16383).number != r + 1)
                return QStringLiteral("XFD%1: %2").arg(r + 1).arg(reader.cell(r, 16383).text);
        return QString();
    });
}

void BM_ReadMillionRows(benchmark::State &state)
{
    // 2^20 rows, the most an xlsx sheet can have. With five columns that makes 5,242,880 cells, so
    // the limit of 1024 MB leaves about 205 bytes for each.
    constexpr int rows = 1048576;
    constexpr int columns = 5;
    const char *letters[columns] = {"A", "B", "C", "D", "E"};
    const QString path = handWorkbook("million", rows, [&](int r, QByteArray &out) {
        const QByteArray n = QByteArray::number(r);
        out += "<row r=\"" + n + "\">";
        // Cell values are r * 10 + c: A1 holds 10 and E1 holds 14. The digit at the end names the
        // column, so swapped columns are noticed.
        for (int c = 0; c < columns; ++c)
            out += QByteArray("<c r=\"") + letters[c] + n + "\"><v>" + QByteArray::number(r * 10 + c) + "</v></c>";
        out += "</row>";
    });
    measuredRead(state, path, 1024, [](const xlsx::WorkbookReader &reader) {
        if (reader.rowCount() != rows || reader.columnCount() != columns)
            return QStringLiteral("%1 rows, %2 columns").arg(reader.rowCount()).arg(reader.columnCount());
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c)
                if (reader.cell(r, c).number != double(r + 1) * 10 + c)
                    return QStringLiteral("%1: %2").arg(xlsx::cellName(r, c), reader.cell(r, c).text);
        return QString();
    });
}

} // namespace

int main(int argc, char **argv)
{
    bench::Program p;
    p.prepare = [] {
        // Text that is no number reads as 0 and becomes 1, so there is at least one data row.
        if (const QByteArray n = qgetenv("KOVANTU_BENCH_ROWS"); !n.isEmpty())
            totalRows = std::max(1, n.toInt());
        dir = std::make_unique<QTemporaryDir>();
        benchFile = dir->filePath(QStringLiteral("bench.xlsx"));
    };
    p.registerAll = [] {
        // Registered before the reading benchmark, which needs the file written here.
        bench::side("BM_WriteWorkbook", {"write"}, BM_WriteWorkbook)->Iterations(1)->Unit(benchmark::kMillisecond);
        bench::side("BM_ReadWorkbook", {"read"}, BM_ReadWorkbook)->Iterations(1)->Unit(benchmark::kMillisecond);
        bench::side("BM_ReadFarColumn", {"read"}, BM_ReadFarColumn)->Iterations(1)->Unit(benchmark::kMillisecond);
        bench::side("BM_ReadMillionRows", {"read"}, BM_ReadMillionRows)->Iterations(1)->Unit(benchmark::kMillisecond);
    };
    p.cleanup = [] { dir.reset(); };
    return bench::runProgram(argc, argv, p);
}
