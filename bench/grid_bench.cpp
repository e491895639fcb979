// The grid on 100 000 records: filling with footer sums, sorting, filtering, grouping, scrolling
// and the XLSX export of the shown rows. Each benchmark checks what the grid made of the records
// (footer sums, the order of every shown record, the filtered records and their sum, the groups,
// the exported cells read back) against the data itself; a side whose check fails is reported
// and the program ends with 1. Run: kovantu_bench_grid (offscreen by default).

#include "benchmain.h"
#include "sidebyside.h"

#include "platform/grid/grid.h"
#include "platform/grid/gridexport.h"
#include "platform/xlsx/workbook.h"

#include <QApplication>
#include <QLocale>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTreeView>

#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <random>

using namespace kovantu;
using namespace kovantu::grid;
using kovantu::bench::fail;

namespace {

// Large enough to show the cost, small enough for exact sums: an amount is at most 100 times 99
// 999, so the total stays below 10^12, where a double still holds every whole number.
constexpr int kRows = 100000;
// The order is shared by kFields, the values in rows() and the grid's column numbers. Su, Dan and
// Sum must stay together at the end: columns() loops from Su to Sum, and the export check takes
// any field from Su on as a number.
enum Field { No, Date, CuCode, CuNick, DaName, PrCode, PrName, Su, Dan, Sum, FieldCount };
const char *const kFields[] = {"ch_no",      "ch_date",        "ch_cucode", "ch_cunick",  "ch_daname",
                               "ch_pr_code", "ch_pr_pummyung", "ch_salesu", "ch_saledan", "ch_salesum"};

std::vector<GridColumn> columns()
{
    std::vector<GridColumn> c(FieldCount);
    for (int i = 0; i < FieldCount; ++i) {
        c[size_t(i)].field = kFields[i];
        c[size_t(i)].caption = kFields[i];
    }
    // The record number is a hidden column, so the workbook has nine columns instead of ten, and a
    // field's place in it is its number less one.
    c[No].hiddenKey = true;
    c[No].kind = ColumnKind::Number;
    c[Date].kind = ColumnKind::Date;
    c[CuNick].footer = {SummaryKind::Count, "Count=#,##0"};
    for (int i = Su; i <= Sum; ++i) {
        // Number kind matters for the sort as well as the look: as text, 10 would come before 9.
        c[size_t(i)].kind = ColumnKind::Number;
        c[size_t(i)].footer = {SummaryKind::Sum, "#,##0"};
        c[size_t(i)].group = {SummaryKind::Sum, "#,##0"};
    }
    return c;
}

// Makes the same records on each run, as the seed is fixed and the generator's sequence is set by
// the C++ standard. The values in the braces are evaluated from left to right, so the draws for
// date and employee keep their order too.
std::vector<Record> rows()
{
    std::mt19937 rng(7);
    std::vector<Record> out;
    out.reserve(kRows);
    for (int i = 0; i < kRows; ++i) {
        // 100 000 records over 2000 customers give about 50 to a name, so the sorts have many ties
        // and the record order among equals is really tested.
        const int cu = int(rng() % 2000);
        const int pr = int(rng() % 5000);
        const double su = double(rng() % 100 + 1);
        const double dan = double(rng() % 100000);
        // Days stop at 28, so the date exists in any month. Codes are padded with zeros and names
        // are not: customer 42 has the code C00042 and the name ending in a plain 42.
        out.push_back({i + 1, QString("2024-%1-%2").arg(int(rng() % 12) + 1, 2, 10, QChar('0')).arg(int(rng() % 28) + 1, 2, 10, QChar('0')),
                       QString("C%1").arg(cu, 5, 10, QChar('0')), QString("거래처 %1").arg(cu),
                       QString("사원%1").arg(int(rng() % 20)), QString("P%1").arg(pr, 6, 10, QChar('0')),
                       QString("품목 %1").arg(pr), su, dan, su * dan});
    }
    return out;
}

// Built on the first call and kept for the whole program, so the benchmarks share one set. The
// first call has to be outside a timed loop, or the making of the records is measured with it.
const std::vector<Record> &data()
{
    static const std::vector<Record> d = rows();
    return d;
}

// Reads the record as generated and not through the grid, so the checks have a source of their
// own.
QString text(int record, Field f)
{
    return data()[size_t(record)][size_t(f)].toString();
}

double number(int record, Field f)
{
    return data()[size_t(record)][size_t(f)].toDouble();
}

// "#,##0" of a whole sum.
QString grouped(double v)
{
    // The English locale is named so that the separators don't follow the machine's settings:
    // 1234567 gives 1,234,567 everywhere.
    return QLocale(QLocale::English).toString(qint64(std::llround(v)));
}

double sumOf(const std::vector<int> &records, Field f)
{
    double s = 0;
    for (int r : records)
        s += number(r, f);
    return s;
}

// Empty when `shown` holds every record once; else what is wrong.
QString allOnce(const std::vector<int> &shown)
{
    if (int(shown.size()) != kRows)
        return QStringLiteral("%1 records shown, %2 given").arg(shown.size()).arg(kRows);
    // With the right count, no number out of range and none seen twice, no record can be missing,
    // so there is no need to search for gaps.
    std::vector<char> seen(kRows, 0);
    for (int r : shown) {
        if (r < 0 || r >= kRows || seen[size_t(r)])
            return QStringLiteral("record %1 shown twice or out of range").arg(r);
        seen[size_t(r)] = 1;
    }
    return {};
}

// The order the checks expect of the grid: both texts case-folded, then compared by character
// code, without any rules of a language.
int compareText(const QString &a, const QString &b)
{
    return QString::compare(a.toCaseFolded(), b.toCaseFolded(), Qt::CaseSensitive);
}

// ---------------------------------------------------------------- the benchmarks

void BM_FillWithFooterSums(benchmark::State &state)
{
    data(); // generated outside the timing
    Grid g(columns());
    g.setFooterVisible(true);
    QString footer;
    for (auto _ : state) {
        // The footer is read inside the timing, so its sums are counted whether the grid makes
        // them while filling or when asked.
        g.setRows(data());
        footer = g.footerText("ch_salesum");
    }
    std::vector<int> all(kRows);
    for (int i = 0; i < kRows; ++i)
        all[size_t(i)] = i;
    const QString want = grouped(sumOf(all, Sum));
    if (g.recordCount() != kRows || footer != want)
        fail(state, "fill", QStringLiteral("%1 records, footer \"%2\", want %3 and \"%4\"").arg(g.recordCount()).arg(footer, QString::number(kRows), want));
    state.SetItemsProcessed(state.iterations() * kRows);
}

// Sorted by the name ascending or descending, ties in record order (the sort is stable).
void BM_SortByText(benchmark::State &state)
{
    Grid g(columns());
    g.setRows(data());
    bool descending = false;
    for (auto _ : state) {
        // The direction changes on each pass, so the grid always has to produce an order other
        // than the one it already has.
        g.setSort({{"ch_cunick", descending ? Qt::DescendingOrder : Qt::AscendingOrder}});
        descending = !descending;
    }
    descending = !descending; // the order the last iteration set
    const std::vector<int> shown = g.filteredRecords();
    QString wrong = allOnce(shown);
    for (size_t i = 1; i < shown.size() && wrong.isEmpty(); ++i) {
        const int a = shown[i - 1], b = shown[i];
        // Comparing neighbours is enough to prove the whole order. For a descending sort the sign
        // is turned, but ties are not: records 5 and 9 with the same name must show 5 first in
        // both directions.
        const int c = compareText(text(a, CuNick), text(b, CuNick)) * (descending ? -1 : 1);
        if (c > 0 || (c == 0 && a > b))
            wrong = QStringLiteral("place %1: \"%2\" (record %3) before \"%4\" (record %5)")
                        .arg(i).arg(text(a, CuNick)).arg(a).arg(text(b, CuNick)).arg(b);
    }
    if (!wrong.isEmpty())
        fail(state, "sort by text", wrong);
}

// Sorted by quantity ascending or descending, then by code ascending, then in record order.
void BM_SortByNumberThenText(benchmark::State &state)
{
    Grid g(columns());
    g.setRows(data());
    bool descending = false;
    for (auto _ : state) {
        g.setSort({{"ch_salesu", descending ? Qt::DescendingOrder : Qt::AscendingOrder}, {"ch_cucode", Qt::AscendingOrder}});
        descending = !descending;
    }
    descending = !descending;
    const std::vector<int> shown = g.filteredRecords();
    QString wrong = allOnce(shown);
    for (size_t i = 1; i < shown.size() && wrong.isEmpty(); ++i) {
        const int a = shown[i - 1], b = shown[i];
        const double x = number(a, Su), y = number(b, Su);
        // Only the quantity follows the direction. On equal quantities the code decides, ascending
        // both ways, so at quantity 7 the code C00001 comes before C00002 even in a descending
        // sort.
        int c = (x < y ? -1 : x > y ? 1 : 0) * (descending ? -1 : 1);
        if (c == 0)
            c = compareText(text(a, CuCode), text(b, CuCode));
        if (c > 0 || (c == 0 && a > b))
            wrong = QStringLiteral("place %1: %2 %3 (record %4) before %5 %6 (record %7)")
                        .arg(i).arg(x).arg(text(a, CuCode)).arg(a).arg(y).arg(text(b, CuCode)).arg(b);
    }
    if (!wrong.isEmpty())
        fail(state, "sort by number then text", wrong);
}

void BM_FilterContains(benchmark::State &state)
{
    Grid g(columns());
    g.setFooterVisible(true);
    g.setRows(data());
    int i = 0;
    QString part, footer;
    for (auto _ : state) {
        part = QString::number(i++ % 100); // a different pattern each time
        // With the leading percent sign the pattern is to match anywhere in the name: %7 must show
        // the customers 7, 17 and 1700. The check below builds the same set with a plain
        // contains().
        g.setFilterText("ch_cunick", QLatin1Char('%') + part);
        footer = g.footerText("ch_salesum");
    }
    std::vector<int> want;
    for (int r = 0; r < kRows; ++r)
        if (text(r, CuNick).contains(part, Qt::CaseInsensitive))
            want.push_back(r);
    std::vector<int> shown = g.filteredRecords();
    // The check is about which records are shown and not their order, so both lists are brought
    // into record order.
    std::sort(shown.begin(), shown.end());
    // The test for an empty list keeps a filter that matches nothing from passing as correct.
    if (shown != want || want.empty() || footer != grouped(sumOf(want, Sum)))
        fail(state, "filter",
             QStringLiteral("\"%1\" shows %2 records summing \"%3\"; %4 contain it, summing %5")
                 .arg(QLatin1Char('%') + part, QString::number(shown.size()), footer, QString::number(want.size()),
                      grouped(sumOf(want, Sum))));
}

// Two levels, open down to the first: an open group row per employee, and under it a closed one
// per customer of his, each with its record count.
void BM_GroupTwoLevelsAndCollapse(benchmark::State &state)
{
    // The groups and record counts to expect, taken from the data before the timing starts.
    std::map<QString, int> employees;
    std::map<std::pair<QString, QString>, int> customers;
    for (int r = 0; r < kRows; ++r) {
        ++employees[text(r, DaName)];
        ++customers[{text(r, DaName), text(r, CuNick)}];
    }
    Grid g(columns());
    g.setRows(data());
    g.resize(1000, 600);
    g.show();
    QString wrong;
    for (auto _ : state) {
        g.setGrouping({"ch_daname", "ch_cunick"});
        g.collapseToLevel(0);
        // Reading the rows back and comparing them is checking and not grouping, so the clock
        // stands still. Once something is wrong, later passes skip the check and the first message
        // is kept.
        state.PauseTiming();
        if (wrong.isEmpty()) {
            std::map<QString, int> gotEmployees;
            std::map<std::pair<QString, QString>, int> gotCustomers;
            QString employee;
            for (const DisplayedRow &r : g.displayedRows()) {
                // Level 0 must be open, level 1 closed, and no single record may be visible.
                if (r.kind != RowKind::Group || r.level > 1 || r.expanded != (r.level == 0)) {
                    wrong = QStringLiteral("a shown row that is neither an open employee nor a closed customer group");
                    break;
                }
                if (r.level == 0) {
                    // The customer rows follow their employee's row, so the last employee seen is
                    // the one they belong to.
                    employee = r.groupValue.toString();
                    gotEmployees[employee] += r.count;
                } else {
                    gotCustomers[{employee, r.groupValue.toString()}] += r.count;
                }
            }
            if (wrong.isEmpty() && (gotEmployees != employees || gotCustomers != customers))
                wrong = QStringLiteral("%1 employee and %2 customer groups shown, the data has %3 and %4 (or other counts)")
                            .arg(gotEmployees.size()).arg(gotCustomers.size()).arg(employees.size()).arg(customers.size());
        }
        // Back to no grouping while the clock is stopped, so that each pass starts from the plain
        // list.
        g.clearGrouping();
        state.ResumeTiming();
    }
    if (!wrong.isEmpty())
        fail(state, "group", wrong);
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
    // Lets the pending layout and first paint happen now; otherwise the first pass would be
    // charged for them.
    QApplication::processEvents();
    int step = 0, target = 0;
    for (auto _ : state) {
        // Jumps far from the last place, so a page can't be mostly reused from the one before. The
        // max() avoids a remainder by zero when there is nothing to scroll; the check after the
        // loop then reports it.
        target = (step++ * 7919) % std::max(1, bar->maximum());
        bar->setValue(target);
        // repaint() paints before it returns, whereas update() would just queue the work and leave
        // it outside the timing.
        g.view()->viewport()->repaint();
    }
    const QModelIndex top = g.view()->indexAt(QPoint(2, 2));
    if (bar->maximum() <= 0 || bar->value() != target || !top.isValid())
        fail(state, "scroll", QStringLiteral("scrolled to %1 of %2 (wanted %3); a row at the top: %4")
                                  .arg(bar->value()).arg(bar->maximum()).arg(target).arg(top.isValid()));
}

// The workbook read back: the captions, every record's cells as the grid shows them, the footer.
QString exportedDifferences(const Grid &g, const QString &path)
{
    xlsx::WorkbookReader reader;
    QString error;
    if (!reader.open(path, &error))
        return QStringLiteral("cannot read the export back: ") + error;
    // The shown columns in workbook order; No is left out because it is hidden.
    const std::vector<Field> shown{Date, CuCode, CuNick, DaName, PrCode, PrName, Su, Dan, Sum};
    // Row 0 has the captions, rows 1 to kRows the records, and row kRows + 1 the footer.
    if (reader.rowCount() != kRows + 2)
        return QStringLiteral("%1 rows, want the caption row, %2 records and the footer").arg(reader.rowCount()).arg(kRows);
    for (size_t c = 0; c < shown.size(); ++c)
        if (reader.cell(0, int(c)).text != QLatin1String(kFields[shown[c]]))
            return QStringLiteral("caption %1: \"%2\"").arg(c).arg(reader.cell(0, int(c)).text);
    // The rows are expected in the grid's present order, so sheet row i + 1 belongs to record
    // order[i] and not to record i.
    const std::vector<int> order = g.filteredRecords();
    for (int i = 0; i < kRows; ++i) {
        const int r = order[size_t(i)];
        for (size_t c = 0; c < shown.size(); ++c) {
            const xlsx::Cell cell = reader.cell(i + 1, int(c));
            const Field f = shown[c];
            // Numbers must be stored as numbers and be exactly equal, not as formatted text. The
            // other cells are compared with the text the grid displays, which may differ from the
            // raw value, as for a date.
            const bool ok = f >= Su ? cell.kind == xlsx::Cell::Number && cell.number == number(r, f)
                                    : cell.kind == xlsx::Cell::Text
                                          && cell.text == g.model().displayValue(int(f), data()[size_t(r)][size_t(f)]);
            if (!ok)
                return QStringLiteral("record %1 column %2: \"%3\" (%4), the grid has \"%5\"")
                    .arg(r).arg(kFields[f]).arg(cell.text).arg(cell.number).arg(text(r, f));
        }
    }
    std::vector<int> all(kRows);
    for (int i = 0; i < kRows; ++i)
        all[size_t(i)] = i;
    for (Field f : {Su, Dan, Sum}) {
        // Less one for the hidden key: Su is field 7 and stands in sheet column 6.
        const xlsx::Cell cell = reader.cell(kRows + 1, int(f) - 1);
        // The footer shows whole numbers, so half a unit of difference is accepted.
        if (cell.kind != xlsx::Cell::Number || std::abs(cell.number - std::round(sumOf(all, f))) > 0.5)
            return QStringLiteral("footer of %1: %2").arg(kFields[f]).arg(cell.text);
    }
    const xlsx::Cell count = reader.cell(kRows + 1, int(CuNick) - 1);
    // The count may be stored as a number or as its caption text; as text it must contain 100,000.
    if (!(count.kind == xlsx::Cell::Number ? count.number == kRows : count.text.contains(grouped(kRows))))
        return QStringLiteral("footer count: \"%1\"").arg(count.text);
    return {};
}

void BM_ExportXlsx(benchmark::State &state)
{
    Grid g(columns());
    g.setFooterVisible(true);
    g.setRows(data());
    QTemporaryDir dir;
    const QString path = dir.filePath("bench.xlsx");
    // Each pass writes to the same path, so the file read back below is that of the last one. A
    // failed export ends the benchmark at once, as there would be nothing to read.
    for (auto _ : state) {
        QString error;
        if (!exportXlsx(g, path, &error)) {
            fail(state, "export", error);
            return;
        }
    }
    if (const QString d = exportedDifferences(g, path); !d.isEmpty())
        fail(state, "export", d);
    state.SetItemsProcessed(state.iterations() * kRows);
}

} // namespace

int main(int argc, char **argv)
{
    bench::Program p;
    p.widgets = true;
    p.registerAll = [] {
        // The key of an entry must be the one its function passes to fail(), or a failure would be
        // recorded under a name that no registered side has.
        const struct {
            const char *name, *key;
            void (*run)(benchmark::State &);
        } entries[] = {
            {"BM_FillWithFooterSums", "fill", BM_FillWithFooterSums},
            {"BM_SortByText", "sort by text", BM_SortByText},
            {"BM_SortByNumberThenText", "sort by number then text", BM_SortByNumberThenText},
            {"BM_FilterContains", "filter", BM_FilterContains},
            {"BM_GroupTwoLevelsAndCollapse", "group", BM_GroupTwoLevelsAndCollapse},
            {"BM_OpenAndScrollPages", "scroll", BM_OpenAndScrollPages},
            {"BM_ExportXlsx", "export", BM_ExportXlsx},
        };
        for (const auto &e : entries) {
            auto *b = bench::side(e.name, {e.key}, e.run)->Unit(benchmark::kMillisecond);
            // Two passes are fixed for the export, the others leave the number to the library.
            if (e.run == BM_ExportXlsx)
                b->Iterations(2);
        }
    };
    return bench::runProgram(argc, argv, p);
}
