// The reads every list, ledger and chooser rests on, each beside the cheapest bare ways to the
// same result: the ledger by customer (the busy customer's year on the shared data, and 1 000,
// 10 000 and 100 000 headers of one customer on data of this benchmark's own, with the growth
// exponent k of time against headers), the ledger by period (a month, with its totals per kind),
// the customer register's list and the product chooser's 전체품목, 이전거래품목 and history search.
// The program side calls what the windows call; one bare side fetches the same rows through the
// engine's client and walks them in a plain loop (balances and sums as the program makes them),
// another goes through Qt's driver, forward-only, taking every value. The sides of a case run in
// turn within each iteration and are compared by their medians. Each side's result is checked
// against what statements of their own give (every key in order, every balance, every sum)
// before its time counts.
// Run: kovantu_bench_reads (offscreen by default); the summary at the end prints the pairs.

#include "datagen.h"
#include "rawclient.h"
#include "sidebyside.h"

#include "app/dbmdl.h"
#include "app/libmain.h"
#include "app/programfolder.h"
#include "app/settings.h"
#include "deals/entry/productchoice.h"
#include "deals/ledgers/ledgerqueries.h"
#include "masters/customers/customer.h"
#include "masters/customers/customerrecord.h"
#include "platform/db/creator.h"
#include "platform/db/query.h"
#include "platform/grid/grid.h"
#include "platform/grid/gridviewmodel.h"
#include "schema.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>


#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

using namespace kovantu;
using namespace kovantu::ledgers;
using kovantu::bench::fail;
using kovantu::bench::failures;
using kovantu::bench::perIteration;
namespace raw = kovantu::bench::raw;

namespace {

// Gives ten characters such as 2024-02-05. Year, month and day stand in that order with leading
// zeros, so comparing two such texts byte by byte orders them as dates; Walk::row relies on this.
QString text(const QDate &d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

// ---------------------------------------------------------------- the ledger by customer

// What a ledger comes to: the balance after every header, newest first, and the 24 sums
// (today, this month, this year; each by kind A to H).
struct LedgerResult {
    // Pairs of header key and balance. Walk fills them oldest first and turns them round in
    // finish; differences compares them position by position, so both sides must end in the same
    // order.
    std::vector<std::pair<int, double>> balances;
    // Laid out as 8 * r + k, with r 0 for today, 1 for the month, 2 for the year, and k 0 to 7 for
    // kinds A to H: the month's sum of kind C is sums[10].
    std::array<double, 24> sums{};
    // The customer's balance after the newest header, from which finish works backwards.
    double present = 0;
};

// One customer's ledger to measure, built by ledgerCase during set-up. ledgerCustomer reads it
// through a pointer that registerAll keeps, so the object must stay in place until the benchmarks
// have run.
struct LedgerCase {
    std::string title;
    std::string window, client, qt; // the sides' names
    db::Database *database = nullptr;
    int customer = 0;
    QDate start, today;
    // The window side is held to this count; the walks of the bare sides use it to reserve their
    // vectors.
    int headers = 0;          // counted by a plain statement
    // Held against the opening the window side implies, which is worked out in the other
    // direction, backwards from the present balance.
    double opening = 0;       // the balance before start, summed forwards from the opening value
    LedgerResult program;     // what the program side gives, read once before the runs
};

// Three pairs of first and last day, both inclusive, for today, the month and the year. For
// 2024-02-15 they are 02-15 to 02-15, 02-01 to 02-29 and 01-01 to 12-31.
std::array<QByteArray, 6> rangesOf(const QDate &today)
{
    const QDate month(today.year(), today.month(), 1);
    // The month's end is the first of the next month less one day, which gives the right length
    // for every month, leap years included: 2024-03-01 less a day is 2024-02-29.
    return {text(today).toLatin1(),          text(today).toLatin1(),
            text(month).toLatin1(),          text(month.addMonths(1).addDays(-1)).toLatin1(),
            text(QDate(today.year(), 1, 1)).toLatin1(), text(QDate(today.year(), 12, 31)).toLatin1()};
}

// Maps A to 0 and H to 7. An empty kind, a longer one or another letter gives -1, which callers
// must test before using it as an index.
int kindOf(std::string_view kind)
{
    return kind.size() == 1 && kind[0] >= 'A' && kind[0] <= 'H' ? kind[0] - 'A' : -1;
}

// The signed change a header makes to the balance: kind D with 500 gives +500, kind B with 500
// gives -500. A kind of -1 gives 0, so such a header keeps its row but leaves the balance as it
// was.
double effectOf(int kind, double salesum)
{
    // A, D, F, H raise the balance; B, C, E, G lower it.
    static const int sign[8] = {1, -1, -1, 1, -1, 1, -1, 1};
    return kind < 0 ? 0 : sign[kind] * salesum;
}

// The plain loop both bare sides share: the 24 sums on the way through the rows, oldest first,
// then the balance after each header from the present one backwards.
struct Walk {
    LedgerResult result;
    // Parallel to result.balances: effects[i] belongs to the header at balances[i], which is why
    // row appends to both before it looks at the kind.
    std::vector<double> effects;
    std::array<QByteArray, 6> ranges;

    // The number of rows only reserves memory. A walk that meets more or fewer rows still gives
    // the right result, and the difference in length shows up in the check.
    Walk(double present, const QDate &today, std::size_t rows) : ranges(rangesOf(today))
    {
        result.present = present;
        result.balances.reserve(rows);
        effects.reserve(rows);
    }
    // Expects the headers oldest first, since finish treats the last row as the newest. It keeps
    // neither the date nor the kind text, so the buffers behind the two views need last only for
    // the call.
    void row(int no, std::string_view date, std::string_view kind, double salesum)
    {
        const int k = kindOf(kind);
        // The zero holds the place until finish, because a balance can be told only once every
        // later header is known.
        result.balances.emplace_back(no, 0.0);
        effects.push_back(effectOf(k, salesum));
        if (k < 0)
            return;
        // The three ranges overlap, so a header dated today is added to the sums of today, the
        // month and the year. The date comes as text and is compared as text, without being
        // parsed.
        for (int r = 0; r < 3; ++r)
            if (date >= std::string_view(ranges[std::size_t(2 * r)].constData(), 10)
                && date <= std::string_view(ranges[std::size_t(2 * r + 1)].constData(), 10))
                result.sums[std::size_t(8 * r + k)] += salesum;
    }
    // Starts at the present balance and takes off each header's effect going back. With a present
    // balance of 1000 and effects +300, -100, +200 from oldest to newest, the balances from newest
    // to oldest are 1000, 800, 900, and 600 remains as the opening.
    LedgerResult finish()
    {
        double balance = result.present;
        // Tests before it decrements, so the unsigned index runs from the last row down to 0 and
        // the loop is skipped when there are no rows.
        for (std::size_t i = effects.size(); i-- > 0;) {
            // The balance is stored before the effect is removed: it is the one after this header,
            // not before it.
            result.balances[i].second = balance;
            balance -= effects[i];
        }
        // Newest first, as the program keeps them.
        std::reverse(result.balances.begin(), result.balances.end());
        // Moves the result out, so a Walk serves one pass. Each side builds a new one in every
        // round.
        return std::move(result);
    }
};

// Brings the program's refresh into the shape the walks produce, so that one comparison serves all
// three sides.
LedgerResult programResult(const CustomerLedgerRefresh &r)
{
    LedgerResult out;
    out.present = r.ledger.lastJan;
    for (int i = 0; i < r.ledger.size(); ++i) {
        // The stored headers and balances are read from their last index to the first; with three
        // rows at goes 2, 1, 0.
        const int at = r.ledger.size() - 1 - i; // newest first
        out.balances.emplace_back(int(r.ledger.headers->integer(at, kLedgerNo)), (*r.ledger.balances)[size_t(at)]);
    }
    // The program keeps three separate totals; they go into the three blocks of eight in the order
    // Walk uses.
    for (int k = 0; k < 8; ++k) {
        out.sums[std::size_t(k)] = r.totals.today.byKind[std::size_t(k)];
        out.sums[std::size_t(8 + k)] = r.totals.month.byKind[std::size_t(k)];
        out.sums[std::size_t(16 + k)] = r.totals.year.byKind[std::size_t(k)];
    }
    return out;
}

// Empty when `got` is the program's result, or what differs.
QString differences(const LedgerResult &want, const LedgerResult &got)
{
    // Tested first because the loop below uses one index for both lists.
    if (got.balances.size() != want.balances.size())
        return QStringLiteral("%1 rows, the program has %2").arg(got.balances.size()).arg(want.balances.size());
    // Keys must match exactly and in order. Balances may differ by up to 0.005, as sums of doubles
    // added in different orders need not agree to the last bit.
    for (std::size_t i = 0; i < want.balances.size(); ++i)
        if (got.balances[i].first != want.balances[i].first
            || std::abs(got.balances[i].second - want.balances[i].second) > 0.005)
            return QStringLiteral("row %1: header %2 balance %3, the program has header %4 balance %5")
                .arg(i).arg(got.balances[i].first).arg(got.balances[i].second, 0, 'f', 2)
                .arg(want.balances[i].first).arg(want.balances[i].second, 0, 'f', 2);
    // Reports the position in the flat array: sum 10 is the month's total of kind C.
    for (std::size_t i = 0; i < want.sums.size(); ++i)
        if (std::abs(got.sums[i] - want.sums[i]) > 0.005)
            return QStringLiteral("sum %1: %2, the program has %3").arg(i).arg(got.sums[i], 0, 'f', 2)
                .arg(want.sums[i], 0, 'f', 2);
    return {};
}

// One column per field in the given order. The field name doubles as the caption, and the fields
// are what later look-ups by name go by.
std::vector<grid::GridColumn> columnsOf(const QStringList &fields)
{
    std::vector<grid::GridColumn> columns;
    for (const QString &f : fields) {
        grid::GridColumn c;
        c.field = f;
        c.caption = f;
        columns.push_back(c);
    }
    return columns;
}

// ---------------------------------------------------------------- sides in turn

// The sides of a case run in turn within every iteration, each timed on its own, so a burst of
// load on the machine falls on all of them alike; the summary compares their medians. A side
// keeps what it produced; it is checked after the runs, before its time counts.
struct Side {
    // The name under which inTurn stores the median in perIteration. The summary rebuilds the same
    // text from the case's key, so both must follow the same pattern.
    std::string key;
    // Leaves its result in variables it captures by reference and must overwrite or clear them on
    // every call, since it runs many times and just the last result is checked.
    std::function<void()> run;
    // One entry per timed round, in milliseconds, in the order of the rounds until inTurn sorts
    // them.
    std::vector<double> ms;
};

// The sides run in turn, each round begun by the next side so that none is always first; a first
// round untimed (statements prepared, pages cached) and at least kLeastRounds timed, so that a slow
// case's median is one of several.
constexpr std::size_t kLeastRounds = 5;

void inTurn(benchmark::State &state, std::initializer_list<Side *> sides)
{
    const std::vector<Side *> all(sides);
    // Counts the untimed round too: it stands at 1 when the first timed round begins.
    std::size_t round = 0;
    const auto runRound = [&](bool timed) {
        for (std::size_t i = 0; i < all.size(); ++i) {
            // Rotates the order. With three sides, round 0 runs them as 0 1 2, round 1 as 1 2 0
            // and round 2 as 2 0 1.
            Side *side = all[(round + i) % all.size()];
            const auto start = std::chrono::steady_clock::now();
            // Each side has its own clock reading around just its call; storing the time happens
            // after the clock was read.
            side->run();
            if (timed)
                side->ms.push_back(
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
        ++round;
    };
    runRound(false);
    // One iteration of the library is one round of all sides, so the time it prints itself covers
    // them together. The times per side come from ms.
    for (auto _ : state)
        runRound(true);
    // Tops up the timed rounds when the library asked for few. After the untimed round and two
    // iterations round is 3, so three more rounds follow and five are timed. These lie outside the
    // library's own timing but count in the medians.
    while (round <= kLeastRounds)
        runRound(true);
    for (Side *side : all) {
        std::sort(side->ms.begin(), side->ms.end());
        // Takes the middle entry, or the upper of the two middle ones: index 2 of five, index 3 of
        // six. The library may call a benchmark several times while it settles the number of
        // iterations; each call writes over the figure of the one before.
        perIteration[side->key] = side->ms.empty() ? 0 : side->ms[side->ms.size() / 2];
    }
}

// Checks a side's result; a difference keeps the side out of the summary.
void check(benchmark::State &state, const Side &side, const QString &differs)
{
    // An empty text means the results agree, as the comparing functions return it.
    if (!differs.isEmpty())
        fail(state, side.key.c_str(), differs);
}

// A Qt driver's select prepared once, forward-only, run with its values bound by name.
QSqlQuery qtSelect(db::Database &d, const QString &sql)
{
    QSqlQuery q(d.sql());
    // Set before prepare, as Qt requires the mode to be chosen before the query is prepared or
    // run.
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw db::DbError(QStringLiteral("prepare"), q.lastError());
    // The caller keeps the query over all rounds, so the cost of preparing is not part of any
    // timed run.
    return q;
}

// Runs a query that qtSelect prepared. The names in params carry no colon; it is added here. An
// empty list suits a statement without parameters.
void qtRun(QSqlQuery &q, const db::Params &params)
{
    for (const auto &[name, value] : params)
        q.bindValue(QLatin1Char(':') + name, value);
    if (!q.exec())
        throw db::DbError(QStringLiteral("execute"), q.lastError());
}

// Every value of the row taken from the driver, as a reader of the row would.
void touchRow(QSqlQuery &q, int columns)
{
    for (int i = 0; i < columns; ++i) {
        QVariant v = q.value(i);
        // Keeps the compiler from dropping the reads whose values nobody uses.
        benchmark::DoNotOptimize(v);
    }
}

// Builds the three sides around one customer, lets inTurn time them, then checks the window side
// against the plain count and the forward opening, and all three against the result read at
// set-up.
void ledgerCustomer(benchmark::State &state, LedgerCase &c)
{
    db::Database &d = *c.database;
    // The grid, the view and the prepared statements live outside the sides, so that the rounds
    // time reading and not setting up.
    grid::GridModel model(columnsOf(kCustomerDealFields));
    grid::GridViewModel view(&model);
    // Holds the refresh of the last round; the check after the runs reads it.
    CustomerLedgerRefresh r;
    Side window{c.window, [&] { r = refreshCustomerLedger(d, view, c.customer, c.start, c.today, c.today, true); }, {}};

    // The client side works on the attachment of the program's own connection rather than opening
    // another.
    const isc_db_handle attachment = raw::attachmentOf(d);
    // The bare side fetches the very rows the program reads, by its statement (the same columns,
    // the same order along the same index).
    raw::Statement present(attachment, QStringLiteral("select cu_nowwon from customer where cu_no = :cu"));
    // Columns 0 to 3 are the header's key, its date, its kind and its total. Both bare sides take
    // them by these positions, so a change to the order of the select list must be followed here.
    raw::Statement rows(attachment, kCustomerLedgerSql);
    // Turned to bytes once, outside the timed run.
    const QByteArray start = text(c.start).toLatin1();
    LedgerResult byClient;
    Side client{c.client, [&] {
                    // One transaction spans both statements, the present balance and the rows that
                    // are walked back from it.
                    raw::Transaction t(attachment);
                    present.bind("cu", c.customer);
                    present.execute(t);
                    // Stays 0 if no customer row is found.
                    double balance = 0;
                    while (present.next())
                        balance = present.real(0);
                    rows.bind("cu", c.customer);
                    rows.bind("start", start);
                    rows.execute(t);
                    Walk walk(balance, c.today, std::size_t(c.headers));
                    while (rows.next())
                        walk.row(int(rows.integer(0)), rows.bytes(1), rows.bytes(2), rows.real(3));
                    byClient = walk.finish();
                    t.commit();
                }, {}};

    QSqlQuery qtPresent = qtSelect(d, QStringLiteral("select cu_nowwon from customer where cu_no = :cu"));
    // The same statement text as the client side, so the two bare sides differ in the route the
    // rows take and not in the query.
    QSqlQuery qtRows = qtSelect(d, kCustomerLedgerSql);
    LedgerResult byQt;
    Side qt{c.qt, [&] {
                qtRun(qtPresent, {{QStringLiteral("cu"), c.customer}});
                double balance = 0;
                while (qtPresent.next())
                    balance = qtPresent.value(0).toDouble();
                qtRun(qtRows, {{QStringLiteral("cu"), c.customer}, {QStringLiteral("start"), text(c.start)}});
                Walk walk(balance, c.today, std::size_t(c.headers));
                while (qtRows.next()) {
                    // These two arrays own the characters the views in the next call point to, so
                    // they must stay named variables that live through it.
                    const QByteArray date = qtRows.value(1).toString().toLatin1(),
                                     kind = qtRows.value(2).toString().toLatin1();
                    walk.row(qtRows.value(0).toInt(), std::string_view(date.constData(), std::size_t(date.size())),
                             std::string_view(kind.constData(), std::size_t(kind.size())), qtRows.value(3).toDouble());
                }
                // next() returns false both at the end of the rows and on an error; without this
                // test a broken read would pass for a shorter ledger.
                if (qtRows.lastError().isValid())
                    throw db::DbError(QStringLiteral("rows"), qtRows.lastError());
                byQt = walk.finish();
            }, {}};

    inTurn(state, {&window, &client, &qt});

    // The ledger's row() counts from the newest, so the last row is the oldest header. Its balance
    // less its own effect is the opening: 900 after a header that raised it by 300 gives 600. With
    // no headers the present balance is the opening.
    const LedgerBalanceRow oldest = r.ledger.size() > 0 ? r.ledger.row(r.ledger.size() - 1) : LedgerBalanceRow();
    const double opening = r.ledger.size() > 0 ? oldest.hapmoney - balanceEffect(oldest.kind, oldest.salesum)
                                               : r.ledger.lastJan;
    // Needs the same number of rows in the ledger and in the grid, and the right opening. A wrong
    // effect or a missing header anywhere shifts the opening, since it is reached through all of
    // them.
    if (r.ledger.size() != c.headers || model.recordCount() != c.headers || std::abs(opening - c.opening) > 0.01)
        fail(state, window.key.c_str(),
             QStringLiteral("%1 rows (%2 in the grid), opening %3; want %4 rows, opening %5")
                 .arg(r.ledger.size()).arg(model.recordCount()).arg(opening, 0, 'f', 2).arg(c.headers)
                 .arg(c.opening, 0, 'f', 2));
    else
        check(state, window, differences(c.program, programResult(r)));
    // The bare sides are held to the program's result from set-up, not to the window side's last
    // round, so a failure there does not spread to them.
    check(state, client, differences(c.program, byClient));
    check(state, qt, differences(c.program, byQt));
    state.counters["rows"] = c.headers;
}

// ---------------------------------------------------------------- the ledger by period

// The program's statement for a period without the employee filter, for the bare sides.
const char kPeriodSql[] =
    "select cs_myung, cs_tax, cs_date, cs_gbcode_first, cs_cucode, cs_cunick, cs_dacode,"
    " cs_daname, cs_detail, cs_supplyamt, cs_vatamt, cs_salesum, cs_memo, cs_insdate,"
    " cs_insid, cs_edtdate, cs_edtid, cs_businessnumber, cs_no, cs_maech, cs_cu_no, cs_da_no"
    " from maechul_sum where (cs_date between :s and :e) order by cs_date, cs_no";
// Zero-based positions in the select list of kPeriodSql, with the number of its columns last; they
// must move together with the statement.
enum { kPeriodKind = 3, kPeriodSalesum = 11, kPeriodNo = 18, kPeriodColumns = 22 };

// What the ledger by period comes to: its headers in order and the totals per kind.
struct PeriodResult {
    std::vector<int> keys;
    std::array<double, 8> sums{};
    std::array<int, 8> counts{};

    // Called once per header in the order of the rows. Both bare sides use it, so they differ only
    // in how the values reach them.
    void row(int no, std::string_view kind, double salesum)
    {
        // Kept for a kind outside A to H as well: such a header belongs to the list but to no
        // total.
        keys.push_back(no);
        if (const int k = kindOf(kind); k >= 0) {
            sums[std::size_t(k)] += salesum;
            ++counts[std::size_t(k)];
        }
    }
};

// The period with both days included, and the result that all three sides are held to.
struct PeriodCase {
    QDate start, end;
    PeriodResult want; // keys counted and kinds summed by statements of their own
};

QString differences(const PeriodResult &want, const PeriodResult &got)
{
    // Compares the order along with the keys, so the same headers in another order fail. The
    // message then shows two equal counts, hence its hint.
    if (got.keys != want.keys)
        return QStringLiteral("%1 headers, want %2 (or another order)").arg(got.keys.size()).arg(want.keys.size());
    // Counts must match exactly, sums within 0.005. The letter in the message is made from the
    // index: 0 gives A.
    for (std::size_t k = 0; k < 8; ++k)
        if (got.counts[k] != want.counts[k] || std::abs(got.sums[k] - want.sums[k]) > 0.005)
            return QStringLiteral("kind %1: %2 headers summing %3, want %4 summing %5")
                .arg(QChar(u'A' + int(k))).arg(got.counts[k]).arg(got.sums[k], 0, 'f', 2).arg(want.counts[k])
                .arg(want.sums[k], 0, 'f', 2);
    return {};
}

// Gets the expected result in two statements: the keys in order, and counts and sums grouped by
// the engine instead of added up in a loop.
PeriodCase periodCase(db::Database &d, const QDate &start, const QDate &end)
{
    PeriodCase c{start, end, {}};
    const db::Params p{{QStringLiteral("s"), text(start)}, {QStringLiteral("e"), text(end)}};
    // Joining an empty text to the date and adding 0 to the key turn both into expressions that an
    // index on the columns cannot put in order, so the engine sorts the rows. The order checked
    // against thus does not depend on the index a side walks along.
    QSqlQuery keys = db::exec(d, QStringLiteral("select cs_no from maechul_sum where cs_date between :s and :e "
                                                "order by cs_date || '', cs_no + 0"), p);
    while (keys.next())
        c.want.keys.push_back(keys.value(0).toInt());
    QSqlQuery kinds = db::exec(d, QStringLiteral("select cs_gbcode_first, count(*), sum(cs_salesum) from maechul_sum "
                                                 "where cs_date between :s and :e group by 1"), p);
    // A kind without headers in the period yields no row and keeps its zeros from the
    // initialisation.
    while (kinds.next())
        if (const int k = kindOf(kinds.value(0).toString().toStdString()); k >= 0) {
            c.want.counts[std::size_t(k)] = kinds.value(1).toInt();
            c.want.sums[std::size_t(k)] = kinds.value(2).toDouble();
        }
    return c;
}

// Times one period on the three sides. The window side leaves its rows in the model and its totals
// in a variable; both are gathered into a PeriodResult after the runs.
void ledgerPeriod(benchmark::State &state, db::Database &d, const PeriodCase &c)
{
    grid::GridModel model(columnsOf(kPeriodDealFields));
    grid::GridViewModel view(&model);
    ScreenTotals totals;
    // The totals per kind are part of the timed run, matching the bare sides, which add theirs up
    // on the way through the rows.
    Side window{"period window", [&] {
                    refreshPeriodLedger(d, view, c.start, c.end);
                    totals = shownKindTotals(view, true);
                }, {}};

    raw::Statement rows(raw::attachmentOf(d), QString::fromLatin1(kPeriodSql));
    const QByteArray from = text(c.start).toLatin1(), to = text(c.end).toLatin1();
    PeriodResult byClient;
    Side client{"period client", [&] {
                    // Each round must start empty, since row appends and adds. The reservation is
                    // made again because the assignment replaces the vector.
                    byClient = {};
                    byClient.keys.reserve(c.want.keys.size());
                    raw::Transaction t(raw::attachmentOf(d));
                    rows.bind("s", from);
                    rows.bind("e", to);
                    rows.execute(t);
                    while (rows.next())
                        byClient.row(int(rows.integer(kPeriodNo)), rows.bytes(kPeriodKind), rows.real(kPeriodSalesum));
                    t.commit();
                }, {}};

    QSqlQuery q = qtSelect(d, QString::fromLatin1(kPeriodSql));
    PeriodResult byQt;
    Side qt{"period qt", [&] {
                byQt = {};
                byQt.keys.reserve(c.want.keys.size());
                qtRun(q, {{QStringLiteral("s"), text(c.start)}, {QStringLiteral("e"), text(c.end)}});
                while (q.next()) {
                    // Takes all 22 values although the check needs three; those three are then
                    // read again by position.
                    touchRow(q, kPeriodColumns);
                    const QByteArray kind = q.value(kPeriodKind).toString().toLatin1();
                    byQt.row(q.value(kPeriodNo).toInt(), std::string_view(kind.constData(), std::size_t(kind.size())),
                             q.value(kPeriodSalesum).toDouble());
                }
            }, {}};

    inTurn(state, {&window, &client, &qt});

    PeriodResult byWindow;
    // The column is looked up by field name once, after the timing.
    const int no = model.columnIndex(QStringLiteral("no"));
    for (int r = 0; r < model.recordCount(); ++r)
        byWindow.keys.push_back(model.value(r, no).toInt());
    byWindow.sums = totals.sums.byKind;
    byWindow.counts = totals.counts;
    check(state, window, differences(c.want, byWindow));
    check(state, client, differences(c.want, byClient));
    check(state, qt, differences(c.want, byQt));
    state.counters["rows"] = double(c.want.keys.size());
}

// ---------------------------------------------------------------- data of this benchmark's own

// One customer for each size, every header of his on its own date order, kinds A to H mixed.
constexpr int kScaleSizes[] = {1000, 10000, 100000};
// Raise this when writeScaleData comes to write other rows. The stamp covers this number, the
// sizes and the schema, not the text of the generating block.
constexpr int kScaleVersion = 1;
const QDate kScaleFirstDay(2020, 1, 1);
// Together with the first day this sets the span: the 2000th day is 2025-06-22. Each customer's
// headers are spread over the same span, so more headers mean more per day: 5 a day for 10 000, 50
// a day for 100 000.
constexpr int kScaleDays = 2000;

// A fingerprint of what the scale data depends on. scaleDatabase compares it with the one stored
// beside the file and generates again when they differ.
QString scaleStamp()
{
    QCryptographicHash h(QCryptographicHash::Sha1);
    h.addData(QByteArray::number(kScaleVersion));
    // The space keeps the numbers apart: without it the sizes 1, 23 and 12, 3 would give the same
    // hash.
    for (int n : kScaleSizes)
        h.addData(QByteArray::number(n) + ' ');
    for (const QString &s : schema::businessScripts())
        h.addData(s.toUtf8());
    return QString::fromLatin1(h.result().toHex());
}

// The headers go in by one block on the server side; the triggers keep the balances as a save does.
void writeScaleData(db::Database &d)
{
    // Runs within the transaction the caller has begun and commits nothing itself.
    for (std::size_t c = 0; c < std::size(kScaleSizes); ++c) {
        const int n = kScaleSizes[c];
        // The code, S1000 for the smallest, is how prepare finds the customer again in a file that
        // is reused. The opening value is 1 000 000.
        const int cu = db::insertReturningKey(
            d, QStringLiteral("insert into customer (cu_code, cu_nick, cu_name, cu_won, cu_inout, cu_gubun) "
                              "values (:code, :nick, :nick, 1000000, 'I', 'M')"),
            QStringLiteral("cu_no"),
            {{QStringLiteral("code"), QStringLiteral("S%1").arg(n)}, {QStringLiteral("nick"), QStringLiteral("규모 %1").arg(n)}});
        // Day i * 2000 / n rises with i, so the keys follow the dates; with 1000 headers they lie
        // two days apart. The kind steps by 5 modulo 8, which has no factor in common with 8, so
        // every eight headers hold each kind once, in the order A F C H E B G D.
        db::execDirect(
            d, QStringLiteral(
                   "execute block as declare i integer = 0; declare d varchar(10); declare k varchar(1); begin "
                   "while (i < %1) do begin "
                   "  d = cast(dateadd(day, i * %2 / %1, date '%3') as varchar(10)); "
                   "  k = substring('ABCDEFGH' from mod(i * 5, 8) + 1 for 1); "
                   "  insert into maechul_sum (cs_date, cs_cu_no, cs_da_no, cs_detail, cs_supplyamt, cs_vatamt, "
                   "    cs_salesum, cs_gbcode_first, cs_memo, cs_maech, cs_myung, cs_tax, cs_cucode, cs_cunick, "
                   "    cs_dacode, cs_daname, cs_insdate, cs_insid, cs_edtdate, cs_edtid, cs_businessnumber) "
                   "  values (:d, %4, 1, '볼트 M' || mod(:i, 40) || ' 외 ' || mod(:i, 5) || '건', "
                   "    mod(:i * 7919, 90000) + 1000, (mod(:i * 7919, 90000) + 1000) / 10, "
                   "    (mod(:i * 7919, 90000) + 1000) * 11 / 10, :k, "
                   "    case when mod(:i, 7) = 0 then '메모 ' || :i else '' end, '', "
                   "    case when mod(:i, 3) = 0 then 'Y' else 'N' end, case when mod(:i, 4) = 0 then 'Y' else 'N' end, "
                   "    'S%1', '규모 %1', 'boss', '관리자', :d, 'boss', "
                   "    case when mod(:i, 11) = 0 then :d else '' end, case when mod(:i, 11) = 0 then 'boss' else '' end, "
                   "    ''); "
                   "  i = i + 1; "
                   "end end")
                   .arg(n).arg(kScaleDays).arg(text(kScaleFirstDay)).arg(cu));
    }
}

// Returns the settings of a database ready to open: the one on disk if its stamp still fits,
// otherwise a new one.
db::ConnectionSettings scaleDatabase(const QString &folder)
{
    const QString path = QDir(folder).absoluteFilePath(QStringLiteral("reads_scale.fdb"));
    db::ConnectionSettings s;
    s.location = path;
    QFile stamp(path + QStringLiteral(".stamp"));
    // Both conditions count: a database without a stamp is one whose generation did not finish,
    // and a stamp that differs belongs to other sizes or another schema.
    if (QFileInfo::exists(path) && stamp.open(QIODevice::ReadOnly) && stamp.readAll() == scaleStamp().toLatin1())
        return s;
    // The stamp may still be open for reading from the test above; it is removed and opened for
    // writing further down.
    stamp.close();
    std::fprintf(stderr, "reads: generating %s\n", qPrintable(path));
    QFile::remove(path);
    // The old stamp goes before anything is generated and the new one is written after the commit.
    // An interrupted run therefore leaves no stamp, and the next one starts over.
    QFile::remove(stamp.fileName());
    db::createDatabaseWithSchema(s, schema::businessScripts());
    {
        // Lives in a block of its own, so the generating connection is gone before the stamp is
        // written and the caller opens the file.
        db::Database d(QStringLiteral("reads-scale-generator"));
        d.open(s);
        d.begin();
        writeScaleData(d);
        d.commit();
    }
    if (!stamp.open(QIODevice::WriteOnly | QIODevice::Truncate) || stamp.write(scaleStamp().toLatin1()) < 0)
        throw std::runtime_error("reads: cannot write " + stamp.fileName().toStdString());
    return s;
}

// ---------------------------------------------------------------- the product chooser

// The chooser's statements for the sale side, level price A and no search text or group, in the
// list order of the settings, for the bare sides.
QString chooserOrder(app::ListOrder order, const char *byCode, const char *byName)
{
    // Other gives an empty text, so the statement is left without an order by clause.
    switch (order) {
    case app::ListOrder::ByCode:
        return QStringLiteral(" order by ") + QLatin1String(byCode);
    case app::ListOrder::ByName:
        return QStringLiteral(" order by ") + QLatin1String(byName);
    case app::ListOrder::Other:
        break;
    }
    return {};
}

// The five placeholders are, in order, customer, side, customer, side and the sale flag; named
// labels them in that order. Column 10 counts the special prices and column 11 is 1 or 0 for
// products traded before.
QString allProductsSql(app::ListOrder order)
{
    return QStringLiteral(
               "select p.pr_no, p.pr_code, p.pr_pummyung, p.pr_gukuk, p.pr_danwi, p.pr_inprice, p.pr_outprice, p.pr_tex, "
               "p.pr_nowsu, p.pr_safesu, "
               "(select count(*) from assignmentprice a where a.ap_prno = p.pr_no and a.ap_cuno = ? "
               "and a.ap_typedeal = ?), "
               "case when exists (select 1 from maechul m where m.ch_pr_no = p.pr_no and m.ch_cu_no = ? "
               "and m.ch_gbcode_first = ?) then 1 else 0 end "
               "from product p where p.pr_inout = ?")
           + chooserOrder(order, "p.pr_code", "p.pr_pummyung, p.pr_gukuk");
}

// The inner select finds the last day each product was traded with the customer on the given side;
// the join back fetches the lines of that day, and the group by folds equal ones into one. It
// sorts by min() because the code and names stored on the line are not grouped. The check reads
// column 1, the product's key, and column 7, the quantity.
QString previousProductsSql(app::ListOrder order)
{
    return QStringLiteral(
               "select m.ch_date, p.pr_no, p.pr_code, p.pr_pummyung, p.pr_gukuk, p.pr_danwi, m.ch_gbcode_first, "
               "m.ch_salesu, m.ch_saledan, m.ch_vat, p.pr_nowsu, p.pr_safesu "
               "from (select ch_pr_no as last_pr, max(ch_date) as last_date from maechul "
               "where ch_cu_no = ? and ch_pr_no <> 0 and ch_gbcode_first = ? group by ch_pr_no) l "
               "join maechul m on m.ch_pr_no = l.last_pr and m.ch_date = l.last_date and m.ch_cu_no = ? "
               "join product p on p.pr_no = m.ch_pr_no "
               "where p.pr_inout = ? "
               "group by m.ch_date, p.pr_no, p.pr_code, p.pr_pummyung, p.pr_gukuk, p.pr_danwi, "
               "m.ch_gbcode_first, m.ch_salesu, m.ch_saledan, m.ch_vat, p.pr_nowsu, p.pr_safesu")
           + chooserOrder(order, "min(m.ch_pr_code)", "min(m.ch_pr_pummyung), min(m.ch_pr_gukuk)");
}

// The text parameter appears twice under one name and is bound once. The line's key comes last, at
// position 15 of 16 columns, where both bare sides read it.
const char kHistorySql[] =
    "select first 50 ch_cu_no, ch_pr_no, ch_date, ch_cucode, ch_cunick, ch_pr_code, ch_pr_pummyung, ch_pr_gukuk, "
    "ch_pr_danwi, ch_salesu, ch_saledan, ch_vat, ch_salegum, ch_salevat, ch_salesum, ch_no from maechul "
    "where ch_gbcode_first = :side and (ch_pr_pummyung containing :t or ch_pr_gukuk containing :t) "
    "order by ch_date desc, ch_no desc";

// A list of the chooser: how many rows, and two sums over them that the check compares.
struct ChooserList {
    int rows = 0;
    // What the sums stand for depends on the list; ChooserExpected tells it for each of the two.
    double first = 0, second = 0;
};

// Compares sums rather than rows, so it tells a missing, doubled or changed row but not another
// order.
QString differences(const ChooserList &want, const ChooserList &got)
{
    if (got.rows != want.rows || std::abs(got.first - want.first) > 0.005 || std::abs(got.second - want.second) > 0.005)
        return QStringLiteral("%1 rows (%2, %3), want %4 (%5, %6)")
            .arg(got.rows).arg(got.first, 0, 'f', 2).arg(got.second, 0, 'f', 2).arg(want.rows)
            .arg(want.first, 0, 'f', 2).arg(want.second, 0, 'f', 2);
    return {};
}

// A line of the history as the grid names it: customer, product, date and total.
struct HistoryLine {
    int cu = 0, pr = 0;
    QString date;
    double sum = 0;
    // Sums count as equal within 0.005, the other three fields exactly. Comparing two vectors of
    // lines goes through this operator.
    bool operator==(const HistoryLine &o) const
    {
        return cu == o.cu && pr == o.pr && date == o.date && std::abs(sum - o.sum) < 0.005;
    }
};

struct HistoryCase {
    // The key is the first part of the three sides' names, as in "common history window".
    std::string title, key;
    QString text;
    // The lines, newest first, by a statement that sorts every line the text finds.
    std::vector<int> want;
    // The same lines as want, in the same order, filled from the same rows; the window side is
    // compared with these.
    std::vector<HistoryLine> wantLines;
};

// Filled by prepareChooser before anything is registered, and read without change by the chooser
// benchmarks.
struct ChooserExpected {
    int customer = 0;
    app::ListOrder order = app::ListOrder::ByCode;
    ChooserList all;      // products on sale; Σ with a special price; Σ traded before
    ChooserList previous; // rows; Σ pr_no; Σ quantity
    std::vector<HistoryCase> histories;
};

QString differences(const std::vector<int> &want, const std::vector<int> &got)
{
    return got == want ? QString() : QStringLiteral("%1 lines, want %2 (or others)").arg(got.size()).arg(want.size());
}

// ---------------------------------------------------------------- the customer list

struct ListExpected {
    QString sql;            // the window's statement for its default view
    // Compared in order, unlike the chooser's lists, so a wrong sort of the customers is noticed.
    std::vector<int> keys;  // cu_no in the list's order
    double balances = 0;    // Σ cu_nowwon
};

// What the benchmarks share. The folder object is declared after the temporary directory whose
// path it was given, so it is destroyed before that directory is removed.
struct Env {
    std::unique_ptr<app::Tdbmdl_f> dm;
    db::Database scale{QStringLiteral("reads-scale")};
    QTemporaryDir home;
    std::unique_ptr<app::ProgramFolder> folder;
    // registerAll hands out pointers to these elements, so nothing may be added or removed once it
    // has run.
    std::vector<LedgerCase> ledgers; // the year first, then the sizes
    PeriodCase period;
    ListExpected list;
    ChooserExpected chooser;
    // Texts of message boxes that the timer in main closed; the summary prints them.
    QStringList boxes;
};
// Points to an object on main's stack: set before prepare, cleared after the summary. Everything
// that goes through it must run between the two.
Env *env = nullptr;

// The connection of the program's data module, used by the windows and both bare sides alike.
// Valid once prepare has created the module.
db::Database &shared()
{
    return env->dm->FDConnection1;
}

// The balances are summed as doubles, so a difference of up to 0.01 is let through; the keys must
// match one for one.
QString listDifferences(const ListExpected &want, const std::vector<int> &keys, double balances)
{
    if (keys != want.keys || std::abs(balances - want.balances) > 0.01)
        return QStringLiteral("%1 customers summing %2, want %3 summing %4")
            .arg(keys.size()).arg(balances, 0, 'f', 0).arg(want.keys.size()).arg(want.balances, 0, 'f', 0);
    return {};
}

// Opens the real window, times its listing against the two bare sides, and reads the window's grid
// after the runs.
void customerList(benchmark::State &state)
{
    app::Tcustomer_f w(*env->dm, *env->folder);
    w.show(); // the first show lists once, as opening the window does
    // Handles the events the show has queued, so that they do not fall into the first round.
    QApplication::processEvents();
    Side window{"customer list window", [&] { w.ListCustomers(); }, {}};

    const isc_db_handle attachment = raw::attachmentOf(shared());
    raw::Statement list(attachment, env->list.sql);
    QSqlQuery q = qtSelect(shared(), env->list.sql);
    qtRun(q, {}); // the columns are known once it ran
    // The two checked columns by name, once.
    const QSqlRecord shape = q.record();
    // Ends this trial run while the statement stays prepared, so the Qt side can run the same
    // query in each round.
    q.finish();
    // Looked up by name because the statement starts with c.*, which makes the positions depend on
    // the table. The client side uses the same positions, as it runs the same statement.
    const int keyAt = shape.indexOf(QStringLiteral("cu_no")), balanceAt = shape.indexOf(QStringLiteral("cu_nowwon"));
    const int columns = shape.count();
    // The exception ends this case in run, which records it as failed; the other cases still go
    // on.
    if (keyAt < 0 || balanceAt < 0)
        throw std::logic_error("reads: the customer list names no cu_no or cu_nowwon");
    std::vector<int> clientKeys, qtKeys;
    double clientBalances = 0, qtBalances = 0;
    Side client{"customer list client", [&] {
                    clientKeys.clear();
                    clientBalances = 0;
                    raw::Transaction t(attachment);
                    list.execute(t);
                    while (list.next()) {
                        clientKeys.push_back(int(list.integer(keyAt)));
                        clientBalances += list.real(balanceAt);
                    }
                    t.commit();
                }, {}};
    Side qt{"customer list qt", [&] {
                qtKeys.clear();
                qtBalances = 0;
                qtRun(q, {});
                while (q.next()) {
                    touchRow(q, columns);
                    qtKeys.push_back(q.value(keyAt).toInt());
                    qtBalances += q.value(balanceAt).toDouble();
                }
            }, {}};

    inTurn(state, {&window, &client, &qt});

    std::vector<int> keys;
    double balances = 0;
    for (int r = 0; r < w.cuGrid1->recordCount(); ++r) {
        keys.push_back(w.cuGrid1->value(r, QStringLiteral("cu_no")).toInt());
        balances += w.cuGrid1->value(r, QStringLiteral("cu_nowwon")).toDouble();
    }
    check(state, window, listDifferences(env->list, keys, balances));
    check(state, client, listDifferences(env->list, clientKeys, clientBalances));
    check(state, qt, listDifferences(env->list, qtKeys, qtBalances));
    state.counters["rows"] = double(keys.size());
}

// The chooser writes into nothing here.
class NoLineEntry : public app::LineEntryTarget {
public:
    // All three calls do nothing, so the chooser can be opened without an entry form behind it.
    // The window gets the target by reference; the benchmarks declare it before the window so that
    // it is destroyed after it.
    void writeChosenLine(const app::ChosenLine &) override {}
    void focusQuantity() override {}
    void saveLineEntry() override {}
};

std::unique_ptr<app::TProductChoice_f> openChooser(NoLineEntry &target, const QString &mode)
{
    // The mode is passed twice, in the shared tags and in the request, and the tags are set before
    // the window is built.
    app::callerTags.ProductPickMode = mode;
    auto w = std::make_unique<app::TProductChoice_f>(
        *env->dm, *env->folder, target,
        app::ProductChoiceRequest{mode, env->chooser.customer, QStringLiteral("A"), 1, QString()});
    w->show(); // lists the tab of the mode once, as opening the chooser does
    QApplication::processEvents();
    return w;
}

// The chooser's statements number their parameters; both bare sides bind them by these names.
QString named(QString sql, std::initializer_list<const char *> names)
{
    // Replaces the first remaining question mark in each pass: "a = ? and b = ?" with cu1 and
    // side1 becomes "a = :cu1 and b = :side1". There must be one name for each question mark, in
    // the order of the statement, and none elsewhere in its text.
    for (const char *name : names)
        sql.replace(sql.indexOf(QLatin1Char('?')), 1, QLatin1Char(':') + QLatin1String(name));
    return sql;
}

// A bare side of a chooser list through the engine's client: the statement run with the
// customer and the side, its rows walked.
template <class Row> void chooserClient(raw::Statement &s, Row &&row)
{
    // The caller binds the values beforehand; this opens the transaction, runs the statement and
    // hands over each row. The commit is reached once all rows have been read.
    raw::Transaction t(raw::attachmentOf(shared()));
    s.execute(t);
    while (s.next())
        row(s);
    t.commit();
}

void chooserAllProducts(benchmark::State &state)
{
    // Declared before the window, which refers to it.
    NoLineEntry target;
    auto w = openChooser(target, QStringLiteral("DealSale"));
    Side window{"all products window", [&] { w->LoadAllProducts(); }, {}};

    const ChooserExpected &e = env->chooser;
    // The customer and the side occur twice in the statement, so each occurrence gets a name of
    // its own and is bound separately.
    const QString sql = named(allProductsSql(e.order), {"cu1", "side1", "cu2", "side2", "onsale"});
    raw::Statement bare(raw::attachmentOf(shared()), sql);
    ChooserList byClient;
    Side client{"all products client", [&] {
                    // Starts each round at zero, since the rows add to it.
                    byClient = {};
                    bare.bind("cu1", e.customer);
                    bare.bind("cu2", e.customer);
                    bare.bind("side1", QByteArrayLiteral("A"));
                    bare.bind("side2", QByteArrayLiteral("A"));
                    bare.bind("onsale", QByteArrayLiteral("I"));
                    chooserClient(bare, [&](raw::Statement &s) {
                        ++byClient.rows;
                        // Adds 1 for a product with any special price, however many it has. The
                        // expected figure counts products in the same way, through exists.
                        byClient.first += s.integer(10) > 0;
                        byClient.second += s.integer(11) > 0;
                    });
                }, {}};

    QSqlQuery q = qtSelect(shared(), sql);
    ChooserList byQt;
    Side qt{"all products qt", [&] {
                byQt = {};
                qtRun(q, {{QStringLiteral("cu1"), e.customer}, {QStringLiteral("side1"), QStringLiteral("A")},
                          {QStringLiteral("cu2"), e.customer}, {QStringLiteral("side2"), QStringLiteral("A")},
                          {QStringLiteral("onsale"), QStringLiteral("I")}});
                while (q.next()) {
                    // Twelve is the number of columns in allProductsSql.
                    touchRow(q, 12);
                    ++byQt.rows;
                    byQt.first += q.value(10).toInt() > 0;
                    byQt.second += q.value(11).toInt() > 0;
                }
            }, {}};

    inTurn(state, {&window, &client, &qt});

    const grid::GridModel &m = w->pcGrid1TV1->model();
    // The grid's field names are built from the view's name and a short column name, so they are
    // asked for rather than written out.
    const int special = m.columnIndex(app::TProductChoice_f::field(QStringLiteral("pcGrid1TV1"), "ASSIGN"));
    const int traded = m.columnIndex(app::TProductChoice_f::field(QStringLiteral("pcGrid1TV1"), "PREV"));
    ChooserList byWindow{m.recordCount(), 0, 0};
    for (int r = 0; r < m.recordCount(); ++r) {
        // The two columns are flags in the window's grid; a true value adds 1, which makes the sum
        // a count of products.
        byWindow.first += m.value(r, special).toBool();
        byWindow.second += m.value(r, traded).toBool();
    }
    check(state, window, differences(e.all, byWindow));
    check(state, client, differences(e.all, byClient));
    check(state, qt, differences(e.all, byQt));
    state.counters["rows"] = e.all.rows;
}

void chooserPreviousProducts(benchmark::State &state)
{
    NoLineEntry target;
    // Another mode than for the full list: it decides which tab the chooser opens and lists first.
    auto w = openChooser(target, QStringLiteral("DealSalePre"));
    Side window{"previous products window", [&] { w->LoadPreviousProducts(); }, {}};

    const ChooserExpected &e = env->chooser;
    // Four placeholders here: the customer in the inner select, the side, the customer again in
    // the join, and the sale flag.
    const QString sql = named(previousProductsSql(e.order), {"cu1", "side", "cu2", "onsale"});
    raw::Statement bare(raw::attachmentOf(shared()), sql);
    ChooserList byClient;
    Side client{"previous products client", [&] {
                    byClient = {};
                    bare.bind("cu1", e.customer);
                    bare.bind("cu2", e.customer);
                    bare.bind("side", QByteArrayLiteral("A"));
                    bare.bind("onsale", QByteArrayLiteral("I"));
                    chooserClient(bare, [&](raw::Statement &s) {
                        ++byClient.rows;
                        // Summing the product keys shows a wrong choice of products even when the
                        // number of rows happens to agree.
                        byClient.first += double(s.integer(1));
                        byClient.second += s.real(7);
                    });
                }, {}};

    QSqlQuery q = qtSelect(shared(), sql);
    ChooserList byQt;
    Side qt{"previous products qt", [&] {
                byQt = {};
                qtRun(q, {{QStringLiteral("cu1"), e.customer}, {QStringLiteral("side"), QStringLiteral("A")},
                          {QStringLiteral("cu2"), e.customer}, {QStringLiteral("onsale"), QStringLiteral("I")}});
                while (q.next()) {
                    touchRow(q, 12);
                    ++byQt.rows;
                    byQt.first += q.value(1).toInt();
                    byQt.second += q.value(7).toDouble();
                }
            }, {}};

    inTurn(state, {&window, &client, &qt});

    const grid::GridModel &m = w->pcGrid13TV1->model();
    // The window's columns for the same two values that the bare sides take from positions 1 and
    // 7.
    const int no = m.columnIndex(app::TProductChoice_f::field(QStringLiteral("pcGrid13TV1"), "NO"));
    const int su = m.columnIndex(app::TProductChoice_f::field(QStringLiteral("pcGrid13TV1"), "QTY"));
    ChooserList byWindow{m.recordCount(), 0, 0};
    for (int r = 0; r < m.recordCount(); ++r) {
        byWindow.first += m.value(r, no).toInt();
        byWindow.second += m.value(r, su).toDouble();
    }
    check(state, window, differences(e.previous, byWindow));
    check(state, client, differences(e.previous, byClient));
    check(state, qt, differences(e.previous, byQt));
    state.counters["rows"] = e.previous.rows;
}

// Times one search text on the three sides. The bare sides are checked by line key, the window
// side by the fields its grid shows.
void chooserHistory(benchmark::State &state, const HistoryCase &h)
{
    NoLineEntry target;
    auto w = openChooser(target, QStringLiteral("DealSale"));
    // Layout, customer choice and search text are set once before the runs, so a round times the
    // search alone.
    w->setHistoryLayout();
    w->cmbCustomer->setCurrentIndex(1); // 전체 거래처
    w->edtFindHistory->setText(h.text);
    Side window{h.key + " window", [&] { w->SearchTradeHistory(); }, {}};

    raw::Statement bare(raw::attachmentOf(shared()), QString::fromLatin1(kHistorySql));
    // The client side takes the search text as UTF-8 bytes, the Qt side as a QString.
    const QByteArray text = h.text.toUtf8();
    std::vector<int> byClient;
    Side client{h.key + " client", [&] {
                    byClient.clear();
                    raw::Transaction t(raw::attachmentOf(shared()));
                    bare.bind("side", QByteArrayLiteral("A"));
                    bare.bind("t", text);
                    bare.execute(t);
                    while (bare.next())
                        byClient.push_back(int(bare.integer(15)));
                    t.commit();
                }, {}};

    QSqlQuery q = qtSelect(shared(), QString::fromLatin1(kHistorySql));
    std::vector<int> byQt;
    Side qt{h.key + " qt", [&] {
                byQt.clear();
                qtRun(q, {{QStringLiteral("side"), QStringLiteral("A")}, {QStringLiteral("t"), h.text}});
                while (q.next()) {
                    touchRow(q, 16);
                    byQt.push_back(q.value(15).toInt());
                }
            }, {}};

    inTurn(state, {&window, &client, &qt});

    // The grid holds no line keys: its lines by customer, product, date and total.
    const grid::GridModel &m = w->pcGrid2TV1->model();
    // Finds the position of a column in the history grid from its short name.
    auto at = [&m](const char *column) {
        return m.columnIndex(app::TProductChoice_f::field(QStringLiteral("pcGrid2TV1"), column));
    };
    const int cu = at("CUNO"), pr = at("PRNO"), date = at("DATE"), sum = at("SUM");
    std::vector<HistoryLine> byWindow;
    for (int r = 0; r < m.recordCount(); ++r)
        byWindow.push_back({m.value(r, cu).toInt(), m.value(r, pr).toInt(), m.value(r, date).toString(),
                            m.value(r, sum).toDouble()});
    // Equal means the same number of lines in the same order, each matched by HistoryLine's own
    // comparison.
    check(state, window, byWindow == h.wantLines ? QString()
                                                 : QStringLiteral("%1 lines, want %2 (or others)")
                                                       .arg(byWindow.size()).arg(h.wantLines.size()));
    check(state, client, differences(h.want, byClient));
    check(state, qt, differences(h.want, byQt));
    state.counters["rows"] = double(h.want.size());
}

// ---------------------------------------------------------------- set-up and summary

const QString kEffect = QStringLiteral(
    "case when cs_gbcode_first in ('A','D','F','H') then cs_salesum "
    "when cs_gbcode_first in ('B','C','E','G') then -cs_salesum else 0 end");

LedgerCase ledgerCase(std::string title, std::string key, db::Database &d, int customer, const QDate &start,
                      const QDate &today)
{
    // The walk sees no header dated before the start, so a later start would leave the first days
    // of the year out of its yearly sums, and the bare sides would differ from the program for no
    // fault of theirs.
    if (start > QDate(today.year(), 1, 1))
        throw std::logic_error("reads: a ledger case must start by the first of its year; the bare walk sums the year");
    LedgerCase c;
    c.title = std::move(title);
    c.window = key + " window";
    c.client = key + " client";
    c.qt = key + " qt";
    c.database = &d;
    c.customer = customer;
    c.start = start;
    c.today = today;
    // Both statements below share these values: the first counts the headers from the start on,
    // the second sums the effects before it.
    const db::Params p{{QStringLiteral("cu"), customer}, {QStringLiteral("s"), text(start)}};
    c.headers = db::scalarInt(d, QStringLiteral("select count(*) from maechul_sum where cs_cu_no = :cu and cs_date >= :s"), p);
    // Forwards from the opening value, not backwards: the other way round from the walk.
    c.opening = db::scalarDouble(
        d, QStringLiteral("select c.cu_won + coalesce((select sum(%1) from maechul_sum where cs_cu_no = :cu "
                          "and cs_date < :s), 0) from customer c where c.cu_no = :cu").arg(kEffect), p);
    grid::GridModel model(columnsOf(kCustomerDealFields));
    grid::GridViewModel view(&model);
    // Read once through a grid of its own. ledgerCustomer later tests the window's refresh against
    // the count and the opening as well, so this result is not the sole measure.
    c.program = programResult(refreshCustomerLedger(d, view, customer, start, today, today, true));
    return c;
}

// Finds the lines a search must show. The expressions in the order by keep an index from supplying
// the order, as in periodCase.
HistoryCase historyCase(std::string title, std::string key, const QString &text)
{
    HistoryCase h{std::move(title), std::move(key), text, {}, {}};
    // Every line the text finds sorted, not the walk along the date index the chooser takes.
    QSqlQuery q = db::exec(shared(),
                           QStringLiteral("select first 50 ch_no, ch_cu_no, ch_pr_no, ch_date, ch_salesum from maechul "
                                          "where ch_gbcode_first = 'A' and (ch_pr_pummyung containing :t "
                                          "or ch_pr_gukuk containing :t) order by ch_date || '' desc, ch_no + 0 desc"),
                           {{QStringLiteral("t"), text}});
    while (q.next()) {
        // Both lists grow from the same row, so entry i of each describes the same line.
        h.want.push_back(q.value(0).toInt());
        h.wantLines.push_back({q.value(1).toInt(), q.value(2).toInt(), q.value(3).toString(), q.value(4).toDouble()});
    }
    // The statement stops at 50, so fewer means that the text finds less than a full list and the
    // cut at 50 would not be put to the test.
    if (h.want.size() != 50)
        throw std::runtime_error("reads: the history search finds fewer than 50 lines: " + text.toStdString());
    return h;
}

void prepareChooser()
{
    ChooserExpected &e = env->chooser;
    e.customer = kovantu::bench::kBusyCustomer;
    // Read from the program's settings, so the bare statements sort as the window is set to.
    e.order = app::Settings(env->dm->InfoData1).listOrder();
    const db::Params cu{{QStringLiteral("cu"), e.customer}};
    e.all.rows = db::scalarInt(shared(), QStringLiteral("select count(*) from product where pr_inout = 'I'"));
    // Counts products and not price rows: a product with three special prices for the customer
    // counts once.
    e.all.first = db::scalarInt(shared(),
                                QStringLiteral("select count(*) from product p where p.pr_inout = 'I' and exists "
                                               "(select 1 from assignmentprice a where a.ap_prno = p.pr_no "
                                               "and a.ap_cuno = :cu and a.ap_typedeal = 'A')"),
                                cu);
    e.all.second = db::scalarInt(shared(),
                                 QStringLiteral("select count(*) from product p where p.pr_inout = 'I' and exists "
                                                "(select 1 from maechul m where m.ch_pr_no = p.pr_no "
                                                "and m.ch_cu_no = :cu and m.ch_gbcode_first = 'A')"),
                                 cu);
    // Each product's lines of its last sale day to the customer, one per kind, quantity, price and tax.
    QSqlQuery q = db::exec(shared(),
                           QStringLiteral("select count(*), sum(pr), sum(su) from (select distinct m.ch_date, "
                                          "m.ch_pr_no pr, m.ch_gbcode_first, m.ch_salesu su, m.ch_saledan, m.ch_vat "
                                          "from maechul m join product p on p.pr_no = m.ch_pr_no "
                                          "where m.ch_cu_no = :cu and p.pr_inout = 'I' and m.ch_date = "
                                          "(select max(x.ch_date) from maechul x where x.ch_cu_no = :cu "
                                          "and x.ch_pr_no = m.ch_pr_no and x.ch_gbcode_first = 'A'))"),
                           cu);
    // In the order of ChooserList: the rows, then the sum of product keys, then the sum of
    // quantities.
    if (q.next())
        e.previous = {q.value(0).toInt(), q.value(1).toDouble(), q.value(2).toDouble()};
    // Stops at set-up, because empty lists would agree with each other and be timed as if they had
    // work to do.
    if (e.all.rows == 0 || e.all.second == 0 || e.previous.rows == 0)
        throw std::runtime_error("reads: the busy customer has no sales to list in the chooser");
    // A word many products' names share, and the model code of one product's name.
    const QStringList name = db::scalarText(shared(), QStringLiteral("select pr_pummyung from product where pr_no = :p"),
                                            {{QStringLiteral("p"), kovantu::bench::kHundredLineProduct}})
                                 .split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // The first word serves as the common text and the last as the rare one, so a name of one word
    // would give the same search twice.
    if (name.size() < 2)
        throw std::runtime_error("reads: the product of a hundred lines has no name of words");
    e.histories.push_back(historyCase("chooser history search, every customer, a common word", "common history",
                                      name.first()));
    e.histories.push_back(historyCase("chooser history search, every customer, one product's code", "rare history",
                                      name.last()));
}

// Everything the benchmarks need, in the order of dependence: the data module and its connection
// first, then settings and employee, then the expected results. An exception anywhere in it ends
// the program before anything is timed.
void prepare()
{
    const db::ConnectionSettings data = kovantu::bench::benchDatabase();
    env->dm = std::make_unique<app::Tdbmdl_f>();
    env->dm->FDConnection1.open(data);
    env->dm->InfoSetting();
    env->dm->EmployeeSetting(QStringLiteral("boss"));
    env->folder = std::make_unique<app::ProgramFolder>(env->home.path());
    const QDate today = kovantu::bench::lastDataDay();
    // Going back 364 days gives 365 days with both ends included. This case must stay first in the
    // list, as summary takes the front for the year.
    env->ledgers.push_back(ledgerCase("ledger by customer, the busy customer's year", "year", shared(),
                                      kovantu::bench::kBusyCustomer, today.addDays(-364), today));
    if (env->ledgers.back().headers < kovantu::bench::kBusyYearHeaders)
        throw std::runtime_error("reads: the busy customer has too few headers in the last year");

    // The scale database is kept in the same directory as the benchmark's main data.
    env->scale.open(scaleDatabase(QFileInfo(data.location).absolutePath()));
    // The last day of the span, 2025-06-22, stands in for today, so no header is later than it.
    const QDate last = kScaleFirstDay.addDays(kScaleDays - 1);
    for (int n : kScaleSizes) {
        const int cu = db::scalarInt(env->scale, QStringLiteral("select cu_no from customer where cu_code = :c"),
                                     {{QStringLiteral("c"), QStringLiteral("S%1").arg(n)}});
        env->ledgers.push_back(ledgerCase(QStringLiteral("ledger by customer, %L1 headers").arg(n).toStdString(),
                                          std::to_string(n), env->scale, cu, kScaleFirstDay, last));
        // The case starts on the very first day, so its count must be the full size; a smaller one
        // would put the growth exponent on a wrong footing.
        if (env->ledgers.back().headers != n)
            throw std::runtime_error("reads: the scale data holds other headers than it should");
    }

    // The last whole month of the data.
    const QDate month = QDate(today.year(), today.month(), 1).addMonths(-1);
    // For a last data day of 2024-03-15 the month is 2024-02-01 to 2024-02-29. The current month
    // is passed over because it may be covered in part.
    env->period = periodCase(shared(), month, month.addMonths(1).addDays(-1));
    if (env->period.want.keys.empty())
        throw std::runtime_error("reads: the last whole month has no deals");

    ListExpected &l = env->list;
    // The order clause comes from the program itself, so the bare sides sort as the window does
    // under the same settings.
    l.sql = QStringLiteral("select c.*, d.da_no, d.da_code, d.da_name, d.da_hand, d.da_email, b.bo_no, b.bo_code, "
                           "b.bo_name from customer c left join damdang d on c.cu_da_no = d.da_no "
                           "left join books b on c.cu_bo_no = b.bo_no where 1 = 1 and c.cu_inout = 'I'")
          + app::customerListOrder(app::Settings(env->dm->InfoData1));
    QSqlQuery q = db::exec(shared(), l.sql);
    // The keys and the sum that all three sides are compared with come from this one run.
    while (q.next()) {
        l.keys.push_back(q.value(QStringLiteral("cu_no")).toInt());
        l.balances += q.value(QStringLiteral("cu_nowwon")).toDouble();
    }
    prepareChooser();
    // Reads both history texts by index, so it must come after prepareChooser has filled them.
    std::printf("data: %s; busy customer %d: %d headers since %s; scale data %s; %zu customers listed; "
                "%zu headers from %s to %s; %d products, %d in 이전거래품목; history texts \"%s\", \"%s\"\n",
                qPrintable(data.location), kovantu::bench::kBusyCustomer, env->ledgers.front().headers,
                qPrintable(text(env->ledgers.front().start)), qPrintable(env->scale.settings().location), l.keys.size(),
                env->period.want.keys.size(), qPrintable(text(env->period.start)), qPrintable(text(env->period.end)),
                env->chooser.all.rows, env->chooser.previous.rows, qPrintable(env->chooser.histories[0].text),
                qPrintable(env->chooser.histories[1].text));
}

// Both bare sides of a case against the window, with the case's target.
void printTrio(const std::string &title, const std::string &key, double target)
{
    // Named strings, because the pairs hold pointers to their characters, which must stay valid
    // until printPairs returns.
    const std::string client = title + ": against the engine's client", qt = title + ": against Qt's driver";
    const std::string window = key + " window", bareClient = key + " client", bareQt = key + " qt";
    kovantu::bench::printPairs({{client.c_str(), window.c_str(), bareClient.c_str(), target},
                                {qt.c_str(), window.c_str(), bareQt.c_str(), target}},
                               "(medians)");
}

void printUnder(const std::string &title, const std::string &key, double ms)
{
    // A side that failed or was filtered out has no time; without this test the lookup below would
    // show it as zero and within the target.
    if (!kovantu::bench::measured(key.c_str()))
        return;
    const double t = perIteration[key];
    // An exceeded target is only printed. It adds nothing to the failures and so leaves the exit
    // code alone.
    std::printf("  window %9.3f ms  (target < %.0f ms)                                        %-4s  %s\n", t, ms,
                t < ms ? "ok" : "OVER", title.c_str());
}

void summary()
{
    std::printf("\nreads on %d customers, %d products, %d deal lines (and one customer each of 1 000, 10 000, "
                "100 000 headers); the sides of a case run in turn, their medians compared:\n",
                kovantu::bench::kCustomers, kovantu::bench::kProducts, kovantu::bench::kDealLines);
    for (const LedgerCase &c : env->ledgers)
        printTrio(c.title, c.window.substr(0, c.window.find(' ')), 1.2);
    const LedgerCase &year = env->ledgers.front();
    printUnder(year.title, year.window, 75);
    // Time against headers, t ~ n^k, from the smallest to the largest size.
    const LedgerCase &small = env->ledgers[1], &large = env->ledgers.back();
    for (const auto &[side, a, b] : {std::tuple{"program", small.window, large.window},
                                     std::tuple{"engine's client", small.client, large.client},
                                     std::tuple{"Qt's driver", small.qt, large.qt}}) {
        // Both ends are needed for an exponent, so a side with one of them missing is left out.
        if (!kovantu::bench::measured(a.c_str()) || !kovantu::bench::measured(b.c_str()))
            continue;
        // The slope between two points on logarithmic scales. From 1 000 to 100 000 headers the
        // count grows a hundredfold: time growing from 1 to 100 ms gives k = 1, from 1 to 10 ms
        // gives 0.5.
        const double k = std::log(perIteration[b] / perIteration[a]) / std::log(double(large.headers) / small.headers);
        std::printf("  k = %.2f  (%s, %d to %d headers: %.3f to %.3f ms)\n", k, side, small.headers, large.headers,
                    perIteration[a], perIteration[b]);
    }
    printTrio("ledger by period, the last whole month", "period", 1.2);
    printTrio("customer register list", "customer list", 1.3);
    printTrio("chooser 전체품목", "all products", 1.2);
    printTrio("chooser 이전거래품목", "previous products", 1.2);
    for (const HistoryCase &h : env->chooser.histories) {
        printTrio(h.title, h.key, 1.2);
        printUnder(h.title, h.key + " window", 20);
    }
    kovantu::bench::printFailures();
    for (const QString &box : env->boxes)
        std::printf("  a message box came up: %s\n", qPrintable(box));
}

// A case's failure (an exception on any side) keeps all its sides out of the summary.
void run(benchmark::State &state, const std::string &key, const std::function<void(benchmark::State &)> &sides)
{
    try {
        sides(state);
    } catch (const std::exception &ex) {
        // The exception may come after inTurn has stored its medians, or after an earlier call of
        // the same case had, so the three entries are taken out.
        for (const char *side : {" window", " client", " qt"})
            perIteration.erase(key + side);
        fail(state, (key + " window").c_str(), QString::fromUtf8(ex.what()));
    }
}

void add(const std::string &name, const std::string &key, std::function<void(benchmark::State &)> sides)
{
    // The lambda copies the key and the function, because the library calls it long after add has
    // returned.
    benchmark::RegisterBenchmark(name.c_str(), [key, sides](benchmark::State &s) { run(s, key, sides); })
        ->Unit(benchmark::kMillisecond);
}

void registerAll()
{
    for (LedgerCase &c : env->ledgers) {
        // Points into env->ledgers rather than copying the case, whose program result may hold 100
        // 000 balances.
        LedgerCase *p = &c;
        const std::string key = c.window.substr(0, c.window.find(' '));
        add("BM_Ledger_" + key, key, [p](benchmark::State &s) { ledgerCustomer(s, *p); });
    }
    // The period, like the ledgers, is read from env when the benchmark runs, not when it is
    // registered.
    add("BM_PeriodLedger", "period", [](benchmark::State &s) { ledgerPeriod(s, shared(), env->period); });
    add("BM_CustomerList", "customer list", customerList);
    add("BM_ChooserAllProducts", "all products", chooserAllProducts);
    add("BM_ChooserPreviousProducts", "previous products", chooserPreviousProducts);
    for (const HistoryCase &h : env->chooser.histories) {
        const HistoryCase *p = &h;
        // The benchmark's name takes the first word of the key: "common history" gives
        // BM_ChooserHistory_common. The full key still names the sides.
        add("BM_ChooserHistory_" + h.key.substr(0, h.key.find(' ')), h.key,
            [p](benchmark::State &s) { chooserHistory(s, *p); });
    }
}

} // namespace

int main(int argc, char **argv)
{
    // A platform chosen by the caller is left as it is. This has to come before QApplication,
    // which picks its platform plugin when it is constructed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Drops the messages that mention propagateSizeHints and writes the others to stderr, which
    // keeps them apart from the results on stdout.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &text) {
        if (!text.contains(QLatin1String("propagateSizeHints")))
            std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
    });
    QApplication app(argc, argv);
    // Declared after the application object and so destroyed before it, as its windows' helpers
    // and connections may need Qt running.
    Env e;
    env = &e;
    // A failure box of a window would wait for a click forever: close it and keep its text.
    QTimer boxes;
    QObject::connect(&boxes, &QTimer::timeout, [&e] {
        // A modal box runs an event loop of its own, so the timer fires while the call that opened
        // it is still waiting. Rejecting the box lets that call return.
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            e.boxes << box->text();
            box->reject();
        }
    });
    // Started before prepare, so a box that comes up during set-up is closed as well. One that
    // opens in a timed run can add up to about 200 ms to that round.
    boxes.start(200);
    try {
        prepare();
    } catch (const std::exception &ex) {
        std::fprintf(stderr, "%s\n", ex.what());
        // Nothing was registered or timed yet, so there is no summary to print.
        return 1;
    }
    // Must follow prepare, whose cases it registers, and come before the run, which takes what is
    // registered by then.
    registerAll();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Reads the cases through env, so it has to come before env is cleared.
    summary();
    // Releases the data module and its connection while the application object still exists.
    e.dm.reset();
    env = nullptr;
    // A wrong result or an exception in any case makes the program return 1; slow times do not.
    return failures.empty() ? 0 : 1;
}
