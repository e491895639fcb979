// The cash book's rebuild on a full business (the shared benchmark data), beside the cheapest
// bare way to the same result: the busiest money book from three years before the last day.
// The program side does what WriteContentsToGrid does without a view: the present balance, the
// rows with the walk, the grid records into a grid model and the day/month/year totals (one
// statement of its own). The bare side fetches the present balance and the same rows through
// the engine's own client and walks them in a plain loop, summing the totals on the way. Each
// side is checked against the other (every key in order, every balance, the six totals).
// Run: kovantu_bench_cashbook; the summary at the end prints the pair.

#include "benchmain.h"
#include "datagen.h"
#include "rawclient.h"
#include "sidebyside.h"

#include "cashbook/cashrules.h"
#include "platform/db/query.h"
#include "platform/grid/gridmodel.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <unordered_map>
#include <vector>

using namespace kovantu;
using kovantu::bench::fail;
using kovantu::bench::Side;

namespace {

QString text(const QDate &d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

const QStringList kFields{"no", "date", "acount", "memo", "link", "income", "expense", "balance",
                          "gbcodefirst", "writeno", "skey", "enable"};

struct Result {
    std::vector<std::pair<int, double>> balances; // shown rows, oldest first
    std::array<double, 6> totals{};               // day in/out, month in/out, year in/out
};

bool near(double a, double b)
{
    return std::abs(a - b) <= 0.005;
}

QString differences(const Result &want, const Result &got)
{
    if (got.balances.size() != want.balances.size())
        return QStringLiteral("%1 rows, the program has %2").arg(got.balances.size()).arg(want.balances.size());
    for (std::size_t i = 0; i < want.balances.size(); ++i)
        if (got.balances[i].first != want.balances[i].first || !near(got.balances[i].second, want.balances[i].second))
            return QStringLiteral("row %1: %2 balance %3, the program has %4 balance %5")
                .arg(i).arg(got.balances[i].first).arg(got.balances[i].second, 0, 'f', 2)
                .arg(want.balances[i].first).arg(want.balances[i].second, 0, 'f', 2);
    for (std::size_t i = 0; i < 6; ++i)
        if (!near(got.totals[i], want.totals[i]))
            return QStringLiteral("total %1: %2, the program has %3").arg(i).arg(got.totals[i], 0, 'f', 2)
                .arg(want.totals[i], 0, 'f', 2);
    return {};
}

struct Env {
    db::Database database{QStringLiteral("cashbook_bench")};
    QDate today, start;
    int book = 0;
};
std::unique_ptr<Env> env;

std::vector<grid::GridColumn> columns()
{
    std::vector<grid::GridColumn> out;
    for (const QString &f : kFields) {
        grid::GridColumn c;
        c.field = f;
        c.caption = f;
        out.push_back(c);
    }
    return out;
}

int signOf(std::string_view kind)
{
    if (kind.size() != 1)
        return 0;
    switch (kind[0]) {
    case 'E': case 'I': case 'K': return 1;
    case 'F': case 'J': case 'L': return -1;
    default: return 0;
    }
}

void BM_CashBook(benchmark::State &state)
{
    db::Database &d = env->database;
    const QDate today = env->today, start = env->start;
    const int bo = env->book;
    grid::GridModel model(columns());
    cashbook::CashBook program;
    cashbook::CashTotals totals;
    Side window{"cashbook window", [&] {
                    program = cashbook::readCashBook(d, bo, start);
                    cashbook::fillCashRecords(model, program, start, today);
                    totals = cashbook::cashTotals(d, bo, program, start, today);
                }, {}};

    const isc_db_handle attachment = bench::raw::attachmentOf(d);
    // Bare: the present balance, the titles once, and the book's rows through a bitmap of the
    // index by book and date in the order of their pages, with only the columns the grid shows,
    // put in date and key order here (checked first: mostly they are written in that order);
    // the totals summed on the way.
    bench::raw::Statement present(attachment, QStringLiteral("select bo_prbalance from books where bo_no = :bo")),
        titles(attachment, QStringLiteral("select ac_no, ac_gwamok from acount")),
        rows(attachment, QStringLiteral("select su_no, su_date, su_gbcode_first, su_jukyo, su_cunick, su_bo_no,"
                                        " su_lboname, su_lbotype, su_write_no, su_skey, su_won, su_gmcode from sugum"
                                        " where su_bo_no = :bo and su_date >= :start"));
    present.bind("bo", bo);
    rows.bind("bo", bo);
    rows.bind("start", text(start));
    const QDate month(today.year(), today.month(), 1);
    const std::string bounds[6] = {text(today).toStdString(), text(today).toStdString(),
                                   text(month).toStdString(), text(month.addMonths(1).addDays(-1)).toStdString(),
                                   text(QDate(today.year(), 1, 1)).toStdString(),
                                   text(QDate(today.year(), 12, 31)).toStdString()};
    const std::string end = text(today).toStdString();
    Result bare;
    struct Row {
        std::string date;
        int key;
        double effect;
        bool operator<(const Row &o) const { return date != o.date ? date < o.date : key < o.key; }
    };
    std::vector<Row> read;
    std::unordered_map<int, std::string> titleOf;
    Side client{"cashbook bare", [&] {
                    bench::raw::Transaction t(attachment);
                    present.execute(t);
                    double balance = 0;
                    while (present.next())
                        balance = present.real(0);
                    titleOf.clear();
                    titles.execute(t);
                    while (titles.next())
                        titleOf.emplace(int(titles.integer(0)), std::string(titles.bytes(1)));
                    rows.execute(t);
                    read.clear();
                    bare = {};
                    while (rows.next()) {
                        const std::string_view kind = rows.bytes(cashbook::kCashKind);
                        const std::string_view date = rows.bytes(cashbook::kCashDate);
                        const double won = rows.real(cashbook::kCashWon);
                        const int sign = signOf(kind);
                        const auto title = titleOf.find(int(rows.integer(cashbook::kCashTitle)));
                        benchmark::DoNotOptimize(title);
                        read.push_back({std::string(date), int(rows.integer(cashbook::kCashNo)), sign * won});
                        const bool counted = kind == "E" || kind == "I" || kind == "F" || kind == "J";
                        if (counted)
                            for (std::size_t r = 0; r < 3; ++r)
                                if (date >= bounds[2 * r] && date <= bounds[2 * r + 1])
                                    bare.totals[2 * r + (sign > 0 ? 0 : 1)] += won;
                    }
                    t.commit();
                    if (!std::is_sorted(read.begin(), read.end()))
                        std::sort(read.begin(), read.end());
                    std::vector<std::pair<int, double>> after(read.size());
                    for (std::size_t i = read.size(); i-- > 0;) {
                        after[i] = {read[i].key, balance};
                        balance -= read[i].effect;
                    }
                    for (std::size_t i = 0; i < read.size(); ++i)
                        if (read[i].date <= end)
                            bare.balances.push_back(after[i]);
                }, {}};
    bench::alternate(state, {&window, &client});

    Result got;
    const int no = model.columnIndex(QStringLiteral("no")), bal = model.columnIndex(QStringLiteral("balance"));
    for (int r = 0; r < model.recordCount(); ++r)
        got.balances.emplace_back(model.value(r, no).toInt(), model.value(r, bal).toDouble());
    got.totals = {totals.dayIn, totals.dayOut, totals.monthIn, totals.monthOut, totals.yearIn, totals.yearOut};
    if (got.balances.empty())
        fail(state, "cashbook window", QStringLiteral("no rows shown"));
    else if (!near(got.balances.back().second, program.lastBalance - [&] {
                 // Rows after the last shown day are undone from the present balance.
                 double later = 0;
                 for (int i = 0; i < program.size(); ++i)
                     if (program.rows->text(i, cashbook::kCashDate) > text(today))
                         later += cashbook::cashKindSign(program.rows->text(i, cashbook::kCashKind))
                                  * program.rows->real(i, cashbook::kCashWon);
                 return later;
             }()))
        fail(state, "cashbook window", QStringLiteral("the last shown balance is not the present one undone"));
    if (const QString diff = differences(got, bare); !diff.isEmpty())
        fail(state, "cashbook bare", diff);
    state.counters["rows"] = double(got.balances.size());
}

void prepare()
{
    env = std::make_unique<Env>();
    env->database.open(kovantu::bench::benchDatabase());
    kovantu::bench::raw::measureOnePass(env->database);
    env->today = kovantu::bench::lastDataDay();
    env->start = env->today.addYears(-3);
    env->book = db::scalarInt(env->database, QStringLiteral("select first 1 su_bo_no from sugum group by su_bo_no"
                                                            " order by count(*) desc"));
    const int rows = db::scalarInt(env->database,
                                   QStringLiteral("select count(*) from sugum where su_bo_no = :bo and su_date >= :s"),
                                   {{"bo", env->book}, {"s", text(env->start)}});
    std::printf("cash book: book %d, %d rows from %s\n", env->book, rows, qPrintable(text(env->start)));
    if (rows == 0)
        throw std::runtime_error("bench data: the busiest book has no rows in the last three years");
}

void summary()
{
    std::printf("\ncash book on %d customers, %d products, %d deal lines; bare = the engine's client:\n",
                kovantu::bench::kCustomers, kovantu::bench::kProducts, kovantu::bench::kDealLines);
    kovantu::bench::printPairs(
        {{"cash book, busiest book, three years (walk, grid model, totals)", "cashbook window", "cashbook bare", 1.2, 0.5}},
        "(medians)");
}

} // namespace

int main(int argc, char **argv)
{
    kovantu::bench::Program p;
    p.prepare = prepare;
    p.registerAll = [] {
        bench::side("BM_CashBook", {"cashbook window", "cashbook bare"}, BM_CashBook)
            ->Unit(benchmark::kMillisecond)->Iterations(15);
    };
    p.summary = summary;
    p.cleanup = [] { env.reset(); };
    return kovantu::bench::runProgram(argc, argv, p);
}
