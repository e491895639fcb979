// The ledger by period's "상세" export of one month on a full business (the shared benchmark
// data): the list as the window holds it, its deals' goods lines and money and discount rows,
// and every cell of the sheet written through the workbook writer and saved. Beside it the bare
// side: the same headers and detail rows by plain statements and the same cells through the same
// writer. Both sides read their file back and check the rows and the sum of the 합계 column.
// Run: kovantu_bench_statement_exports; the summary at the end prints the ratio.

#include "datagen.h"
#include "benchmain.h"
#include "sidebyside.h"

#include "deals/ledgers/ledgerexport.h"
#include "deals/ledgers/ledgerqueries.h"
#include "platform/db/query.h"
#include "platform/db/rowreader.h"
#include "platform/grid/gridviewmodel.h"
#include "platform/xlsx/workbook.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <unordered_map>
#include <vector>

using namespace kovantu;
using namespace kovantu::ledgers;

namespace {

using kovantu::bench::Clock;
using kovantu::bench::fail;
using kovantu::bench::failures;
using kovantu::bench::perIteration;

// Gives dates as yyyy-MM-dd, the one form used for the statements' parameters, the export's source
// and the sheet's period line.
QString text(const QDate &d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

// Filled once by prepare() with count and sum statements of their own, so neither timed side is
// measured against its own result.
struct Expected {
    QDate monthStart, monthEnd;
    int headers = 0;
    int sheetRows = 0;   // a row per detail row, one for a header without any
    double totals = 0;   // Σ of the detail rows' 합계
};

// The view is built on a raw pointer to the model, so it is declared after it and destroyed before
// it. The temporary folder holds both sides' workbooks and goes away with this object.
struct Env {
    db::Database database{QStringLiteral("statement_exports_bench")};
    Expected want;
    QTemporaryDir files;
    // The list of the month as the ledger by period holds it.
    std::unique_ptr<grid::GridModel> model;
    std::unique_ptr<grid::GridViewModel> view;
};
// Not an owner: main() holds the object. It must be set before prepare() or database() is called,
// since both dereference it unchecked.
Env *env = nullptr;

db::Database &database()
{
    return env->database;
}

// The file's rows below the header row and the sum of its 합계 column (Q), read back.
bool check(benchmark::State &state, const char *side, const QString &path)
{
    // Opens the finished file anew, so what is compared is what reached the disk and not what the
    // writer was told.
    xlsx::WorkbookReader reader;
    QString error;
    if (!reader.open(path, &error))
        return fail(state, side, QStringLiteral("cannot read %1: %2").arg(path, error));
    // Data starts at index 4, below the title (1), the period (2) and the captions (3). Three
    // detail rows fill 4 to 6, so a row count of 7 gives 3.
    const int rows = reader.rowCount() - 4;
    double totals = 0;
    for (int r = 4; r < reader.rowCount(); ++r)
        totals += reader.cell(r, 16).number;
    const Expected &w = env->want;
    // The row count must match exactly. The sums may differ by half a unit, because doubles added
    // in another order need not give the same last digits.
    if (rows != w.sheetRows || std::abs(totals - w.totals) > 0.5)
        return fail(state, side, QStringLiteral("%1 rows summing %2, want %3 summing %4")
                                     .arg(rows).arg(totals, 0, 'f', 2).arg(w.sheetRows).arg(w.totals, 0, 'f', 2));
    return true;
}

// ---------------------------------------------------------------- the export

void BM_PeriodDetail_Window(benchmark::State &state)
{
    // Times the program's own export. The month's list is already in the model from prepare(), so
    // its query is not part of the time, while the detail reads, the cell writing and the saving
    // are.
    const Expected &w = env->want;
    const QString path = env->files.filePath(QStringLiteral("window.xlsx"));
    int rows = 0;
    Clock clock(state);
    for (auto _ : state) {
        // The records are taken from the model again in each iteration, so turning the list into
        // an export source counts as part of the work.
        PeriodExportSource source{text(w.monthStart), text(w.monthEnd), periodDealRecords(*env->model)};
        // Every iteration writes to the same path, so the file checked afterwards is the one from
        // the last iteration.
        xlsx::WorkbookWriter book(path);
        rows = writeLedgerExport(database(), book, LedgerExportKind::Detail, source);
        QString error;
        if (!book.close(&error)) {
            fail(state, "window", error);
            return;
        }
    }
    clock.stop("window");
    // Two separate checks: first the count the export returned, then the rows and sum in the file
    // itself. The file is read after the clock has stopped.
    if (rows != w.sheetRows)
        fail(state, "window", QStringLiteral("%1 rows written, want %2").arg(rows).arg(w.sheetRows));
    else
        check(state, "window", path);
}

// ---------------------------------------------------------------- the bare side

const QString kHeaders = QStringLiteral(
    "select cs_no, cs_date, cs_gbcode_first, cs_cucode, cs_cunick, cs_dacode, cs_daname, cs_salesum, cs_memo"
    " from maechul_sum where cs_date between :a and :b order by cs_date, cs_no");
// The left joins keep a goods line whose product or product group does not exist; its group cells
// then stay empty. An inner join would drop the line and break the row count. There is no order
// by, as the lines are sorted in memory.
const QString kLines = QStringLiteral(
    "select m.ch_dno, m.ch_no, pb.pb_code, pb.pb_name, m.ch_pr_code, m.ch_pr_pummyung, m.ch_pr_gukuk, m.ch_pr_danwi,"
    " m.ch_salesu, m.ch_saledan, m.ch_salegum, m.ch_salevat, m.ch_salesum"
    " from maechul_sum s join maechul m on (m.ch_dno = s.cs_no) left join product p on (m.ch_pr_no = p.pr_no)"
    " left join pr_bunryu pb on (p.pr_pb_no = pb.pb_no) where s.cs_date between :a and :b");
// Reads the rows of every header in the period, whatever its kind. Which of them reach the sheet
// is decided later by the header's kind letter.
const QString kCash = QStringLiteral(
    "select u.su_dno, u.su_no, u.su_bocode, u.su_boname, u.su_won, u.su_gbcode_last"
    " from maechul_sum s join sugum u on (u.su_dno = s.cs_no) where s.cs_date between :a and :b");

// Reads headers, goods lines and cash rows with one statement each, then joins them in memory by
// deal number, so the number of statements does not grow with the number of headers.
void BM_PeriodDetail_Bare(benchmark::State &state)
{
    const Expected &w = env->want;
    const QString path = env->files.filePath(QStringLiteral("bare.xlsx"));
    const db::Params period{{QStringLiteral("a"), text(w.monthStart)}, {QStringLiteral("b"), text(w.monthEnd)}};
    xlsx::CellFormat emptyText;
    emptyText.text = true;
    static const char *const kCaptions[] = {"거래일자", "구분", "코드", "거래처명", "코드", "사원명", "코드", "분류명",
                                            "코드", "품명", "규격", "단위", "수량", "단가", "금액", "세액", "합계",
                                            "거래액", "결제액", "메모"};
    // Indexed by the header's kind letter less 'A': 'A' gives 0 (매출), 'E' gives 4 (수금) and 'H'
    // gives 7 (지할). The order must follow the letters.
    static const QString kLabels[8] = {QStringLiteral("매출"), QStringLiteral("매입"), QStringLiteral("반출"),
                                       QStringLiteral("반입"), QStringLiteral("수금"), QStringLiteral("지불"),
                                       QStringLiteral("수할"), QStringLiteral("지할")};
    // Indexed by the discount row's code less '1', so '1' is 에누리 and '3' is 지원금.
    static const QString kDiscounts[3] = {QStringLiteral("에누리"), QStringLiteral("장려금"), QStringLiteral("지원금")};
    int rows = 0;
    Clock clock(state);
    for (auto _ : state) {
        const db::RowSet h = db::readRows(database(), kHeaders, period);
        const db::RowSet l = db::readRows(database(), kLines, period);
        const db::RowSet c = db::readRows(database(), kCash, period);
        // Maps a deal number to row indexes in l or c, not to copies of the rows. The indexes hold
        // only as long as those row sets, which live for the same iteration.
        std::unordered_map<int, std::vector<int>> lines, cash;
        for (int i = 0; i < l.rowCount(); ++i)
            lines[int(l.integer(i, 0))].push_back(i);
        for (int i = 0; i < c.rowCount(); ++i)
            cash[int(c.integer(i, 0))].push_back(i);
        // Puts each deal's rows in the order of their own number (column 1 in both sets), since
        // the statements promise none. The address of the map tells which row set its indexes
        // belong to.
        for (auto *byHeader : {&lines, &cash})
            for (auto &[header, at] : *byHeader) {
                const db::RowSet &set = byHeader == &lines ? l : c;
                std::sort(at.begin(), at.end(), [&set](int a, int b) { return set.integer(a, 1) < set.integer(b, 1); });
            }

        xlsx::WorkbookWriter book(path);
        // An empty value still gets a cell, a blank one in text format, so the cell is written and
        // not skipped.
        const auto put = [&](int row, int column, const QString &value) {
            if (value.isEmpty())
                book.writeBlank(row, column, emptyText);
            else
                book.writeText(row, column, value);
        };
        put(1, 0, QStringLiteral("기간별 거래장"));
        put(2, 0, QStringLiteral("조회일 : ") + text(w.monthStart) + QStringLiteral(" 부터 ") + text(w.monthEnd));
        for (int i = 0; i < 20; ++i)
            put(3, i, QString::fromUtf8(kCaptions[i]));
        // Stands in for headers without details, so that the pointer below is never null. Being
        // static, it outlives every use.
        static const std::vector<int> none;
        int row = 4;
        for (int i = 0; i < h.rowCount(); ++i) {
            const QStringView kind = h.text(i, 2);
            // Kind 'C' gives 2. A kind that is not exactly one character gives -1, and any value
            // outside 0 to 7 leaves the label blank and matches none of the three groups below.
            const int k = kind.size() == 1 ? kind.at(0).unicode() - u'A' : -1;
            put(row, 0, h.string(i, 1));
            put(row, 1, k >= 0 && k < 8 ? kLabels[k] : QString());
            // Sheet columns 2 to 5 take header columns 3 to 6: the customer's code and short name,
            // then the employee's code and name.
            for (int col = 2; col < 6; ++col)
                put(row, col, h.string(i, col + 1));
            const int no = int(h.integer(i, 0));
            const bool goods = k >= 0 && k < 4, money = k == 4 || k == 5, discount = k == 6 || k == 7;
            const std::vector<int> *found = &none;
            // Goods kinds look only among the goods lines, money and discount kinds only among the
            // cash rows. A row of the other sort under the same deal number is left out, just as
            // the expected counts leave it out.
            if (auto *byHeader = goods ? &lines : (money || discount) ? &cash : nullptr)
                if (const auto it = byHeader->find(no); it != byHeader->end())
                    found = &it->second;
            const std::vector<int> &at = *found;
            for (size_t j = 0; j < at.size(); ++j) {
                const int r = at[j];
                if (goods) {
                    // Six texts from line columns 2 to 7 go to sheet columns 6 to 11; the five
                    // numbers from 8 to 12 then go to 12 to 16, ending with the line's total.
                    for (int col = 0; col < 6; ++col)
                        put(row, 6 + col, l.string(r, 2 + col));
                    for (int col = 0; col < 5; ++col)
                        book.writeNumber(row, 12 + col, l.real(r, 8 + col));
                } else {
                    if (money) {
                        put(row, 8, c.string(r, 2));
                        put(row, 9, c.string(r, 3));
                    } else if (const QStringView code = c.text(r, 5); code.size() == 1 && code.at(0) >= u'1' && code.at(0) <= u'3') {
                        put(row, 9, kDiscounts[code.at(0).unicode() - u'1']);
                    }
                    // The amount goes into the same column as a goods line's total, so that
                    // check() can add up one column for all kinds.
                    book.writeNumber(row, 16, c.real(r, 4));
                }
                // The header's amount and memo go on its first detail row only; repeated on each
                // row, a deal of three lines would show its amount three times.
                if (j == 0) {
                    book.writeNumber(row, 17, goods ? h.real(i, 7) : 0);
                    book.writeNumber(row, 18, goods ? 0 : h.real(i, 7));
                    put(row, 19, h.string(i, 8));
                }
                // Moves down between details only, and the step after the loop leaves the last
                // one. Three details from row 4 use 4, 5 and 6 and the next header starts at 7; a
                // header without details uses one row.
                if (j + 1 < at.size())
                    ++row;
            }
            ++row;
        }
        rows = row - 4;
        QString error;
        if (!book.close(&error)) {
            fail(state, "bare", error);
            return;
        }
    }
    clock.stop("bare");
    if (rows != w.sheetRows)
        fail(state, "bare", QStringLiteral("%1 rows written, want %2").arg(rows).arg(w.sheetRows));
    else
        check(state, "bare", path);
}

// ---------------------------------------------------------------- set-up and summary

void prepare()
{
    database().open(kovantu::bench::benchDatabase());
    db::Database &d = database();
    Expected &w = env->want;
    const QDate last = kovantu::bench::lastDataDay();
    // The day before the first of the last data day's month. With data up to 2024-03-15 this gives
    // 2024-02-29, and the start becomes 2024-02-01.
    w.monthEnd = QDate(last.year(), last.month(), 1).addDays(-1); // the last whole month
    w.monthStart = QDate(w.monthEnd.year(), w.monthEnd.month(), 1);
    const db::Params period{{QStringLiteral("a"), text(w.monthStart)}, {QStringLiteral("b"), text(w.monthEnd)}};
    w.headers = db::scalarInt(d, QStringLiteral("select count(*) from maechul_sum where cs_date between :a and :b"), period);
    // Detail rows of the header's own class, and the headers that have none.
    const QString goods = QStringLiteral("s.cs_gbcode_first in ('A','B','C','D')");
    const QString cash = QStringLiteral("s.cs_gbcode_first in ('E','F','G','H')");
    const int lines = db::scalarInt(d, QStringLiteral("select count(*) from maechul_sum s join maechul m on m.ch_dno = s.cs_no "
                                                      "where s.cs_date between :a and :b and ") + goods, period);
    const int rows = db::scalarInt(d, QStringLiteral("select count(*) from maechul_sum s join sugum u on u.su_dno = s.cs_no "
                                                     "where s.cs_date between :a and :b and ") + cash, period);
    // Counts headers with no detail row of their own class, each of which still takes one sheet
    // row. A goods header that has only cash rows counts here, and so does a kind letter outside A
    // to H.
    const int bare = db::scalarInt(
        d, QStringLiteral("select count(*) from maechul_sum s where s.cs_date between :a and :b and not ((%1 and exists "
                          "(select 1 from maechul m where m.ch_dno = s.cs_no)) or (%2 and exists (select 1 from sugum u "
                          "where u.su_dno = s.cs_no)))").arg(goods, cash), period);
    // With 5 goods lines, 2 cash rows and 1 header without details, the sheet must have 8 rows.
    w.sheetRows = lines + rows + bare;
    w.totals = db::scalarDouble(d, QStringLiteral("select sum(m.ch_salesum) from maechul_sum s join maechul m on m.ch_dno = s.cs_no "
                                                  "where s.cs_date between :a and :b and ") + goods, period)
               + db::scalarDouble(d, QStringLiteral("select sum(u.su_won) from maechul_sum s join sugum u on u.su_dno = s.cs_no "
                                                    "where s.cs_date between :a and :b and ") + cash, period);

    std::vector<grid::GridColumn> columns;
    for (const QString &f : kPeriodDealFields) {
        grid::GridColumn c;
        c.field = f;
        columns.push_back(c);
    }
    env->model = std::make_unique<grid::GridModel>(columns);
    env->view = std::make_unique<grid::GridViewModel>(env->model.get());
    // Fills the model through the view, once and before any timing. The window side later takes
    // its records from this model.
    const int listed = refreshPeriodLedger(d, *env->view, w.monthStart, w.monthEnd);
    std::printf("data: %s; %s..%s: %d headers (%d listed), %d goods lines, %d money and discount rows, %d sheet rows\n",
                qPrintable(d.settings().location), qPrintable(text(w.monthStart)), qPrintable(text(w.monthEnd)),
                w.headers, listed, lines, rows, w.sheetRows);
    // An incomplete list would make the sides export different months, and an empty month would
    // let both pass without doing any work.
    if (listed != w.headers || w.headers == 0)
        throw std::runtime_error("bench data: the month's list does not hold the month's headers");
}

void summary()
{
    std::printf("\nledger exports on %d customers, %d products, %d deal lines:\n", kovantu::bench::kCustomers,
                kovantu::bench::kProducts, kovantu::bench::kDealLines);
    // The two keys must be the names given to the clocks' stop calls, or the pair has no times to
    // compare.
    kovantu::bench::printPairs({
        {"ledger by period \"상세\", one month (details, every cell, saved)", "window", "bare", 1.5},
    });
    kovantu::bench::printFailures();
}

struct Entry {
    const char *name, *key;
    void (*run)(benchmark::State &);
};
const Entry kEntries[] = {
    {"BM_PeriodDetail_Window", "window", BM_PeriodDetail_Window},
    {"BM_PeriodDetail_Bare", "bare", BM_PeriodDetail_Bare},
};

} // namespace

int main(int argc, char **argv)
{
    // Declared before the program so the callbacks can capture it by reference; runProgram() calls
    // them before main() returns.
    std::unique_ptr<Env> e;
    bench::Program p;
    p.prepare = [&] {
        e = std::make_unique<Env>();
        env = e.get();
        prepare();
    };
    p.registerAll = [] {
        for (const Entry &entry : kEntries)
            bench::side(entry.name, {entry.key}, entry.run)->Unit(benchmark::kMillisecond);
    };
    p.summary = summary;
    p.cleanup = [&] {
        // The global pointer is cleared before the object goes, so it never points at a destroyed
        // one.
        env = nullptr;
        e.reset();
    };
    return bench::runProgram(argc, argv, p);
}
