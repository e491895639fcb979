// The tax-type change run over the shared benchmark data: the 200 busiest products not yet 포함,
// over the latest period that holds some 100 000 of their lines, made 포함. The program side is
// runRecalc (products, every line read and recomputed, every touched header summed again from
// its lines); the bare side runs the same writes with the values computed beforehand, each
// statement prepared once, through the engine's client. Both run inside a transaction that is
// rolled back after their check, so the shared data stay as they were and neither side pays a
// commit; each starts on a fresh attachment, so neither writes back the pages the other's
// roll-back left. Each side checks the lines of the period, the headers' totals and the
// customers' balances against what the rule computed beforehand.
// Run: kovantu_bench_recalc; the summary at the end prints the pair.

#include "benchmain.h"
#include "datagen.h"
#include "rawclient.h"
#include "sidebyside.h"

#include "app/dbmdl.h"
#include "app/settings.h"
#include "deals/taxchange/recalctax.h"
#include "platform/db/query.h"
#include "platform/db/rowreader.h"
#include "platform/db/transaction.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

using namespace kovantu;
using kovantu::bench::fail;

namespace {

// Exactly this many products are taken: prepare throws when fewer qualify, so each run changes the
// same number of product rows.
constexpr int kChosenProducts = 200;
// A floor, not an exact size: prepare adds whole days until it is reached, so the period usually
// holds somewhat more, or less if the data run out first.
constexpr int kPeriodLines = 100000;
// The same letter stands as a literal in kStateSql and in prepare's product query, so a change
// here has to be made in those two places as well.
const QString kNewTax = QStringLiteral("I");

// The finished amounts of one line, keyed by ch_no. The bare side binds them as they stand and
// computes nothing while its clock runs.
struct LineWrite {
    int line;
    double gum, vat, sum;
};
// The full new totals of one header, keyed by cs_no, not the differences from the old ones: the
// update overwrites the stored sums.
struct HeaderWrite {
    int header;
    double gum, vat, sum;
};
// What a side must leave: the period's lines and every header's totals summed, the customers'
// balances summed.
struct State {
    // The line figures cover the chosen products within the period only; the header and balance
    // figures cover their whole tables, so a stray write to a header outside the period shows too.
    int lines = 0, included = 0;
    double lineGum = 0, lineVat = 0, lineSum = 0;
    double headerGum = 0, headerVat = 0, headerSum = 0;
    double balances = 0;
};

// Built once by prepare and then only read by both sides. The order of filling matters: products,
// start and end have to be set before periodLinesFilter is called, since it takes them from here.
struct Env {
    app::Tdbmdl_f dm;
    std::vector<int> products;
    QString start, end;
    std::vector<LineWrite> lines;
    std::vector<HeaderWrite> headers;
    State want;
};
std::unique_ptr<Env> env;
// The processor time of each side (the engine runs in this process): forced writes make the
// wall time follow the disk, which other programs share.
std::pair<double, double> cpuMedians;

// Refers into env, so it may be called only after prepare has created env and not after the
// clean-up has reset it.
db::Database &database() { return env->dm.FDConnection1; }

// Returns the text ":p0, :p1, ..." and appends the matching values to params, so text and params
// must go to the same statement. Calling it twice on one params would add every name a second
// time.
QString productMarks(db::Params &params)
{
    QStringList marks;
    for (std::size_t i = 0; i < env->products.size(); ++i) {
        marks << QStringLiteral(":p%1").arg(i);
        params.emplace_back(QStringLiteral("p%1").arg(i), env->products[i]);
    }
    return marks.join(QStringLiteral(", "));
}

// Starts at " from", so the caller puts its select list in front. Both days belong to the period,
// as between includes its ends. The names s and e don't clash with the p0, p1, ... of the
// products.
QString periodLinesFilter(db::Params &params)
{
    params.emplace_back(QStringLiteral("s"), env->start);
    params.emplace_back(QStringLiteral("e"), env->end);
    return QStringLiteral(" from maechul where ch_pr_no in (") + productMarks(params)
           + QStringLiteral(") and ch_date between :s and :e");
}

// The first entry has no from clause and is complete only with periodLinesFilter behind it; the
// other two run as they are. Both sides take their figures from these texts, so the column order
// here is what readState and the bare side's reads rely on.
const QString kStateSql[] = {
    QStringLiteral("select count(*), sum(case when ch_vat = 'I' then 1 else 0 end), sum(ch_salegum), "
                   "sum(ch_salevat), sum(ch_salesum)"),
    QStringLiteral("select sum(cs_supplyamt), sum(cs_vatamt), sum(cs_salesum) from maechul_sum"),
    QStringLiteral("select sum(cu_nowwon) from customer"),
};

// Reads through the program's own connection. During the run side it has to be called before the
// roll-back, while the changed rows can still be seen; prepare calls it before anything is changed
// to get the starting totals.
State readState()
{
    State s;
    db::Params p;
    const QString filter = periodLinesFilter(p);
    const db::RowSet l = db::readRows(database(), kStateSql[0] + filter, p);
    s.lines = int(l.integer(0, 0));
    s.included = int(l.integer(0, 1));
    s.lineGum = l.real(0, 2);
    s.lineVat = l.real(0, 3);
    s.lineSum = l.real(0, 4);
    const db::RowSet h = db::readRows(database(), kStateSql[1]);
    s.headerGum = h.real(0, 0);
    s.headerVat = h.real(0, 1);
    s.headerSum = h.real(0, 2);
    s.balances = db::readRows(database(), kStateSql[2]).real(0, 0);
    return s;
}

// Sums of many doubles depend on the order of adding, so they are not compared for equality. A NaN
// on either side makes the comparison false and so counts as a difference.
bool near(double a, double b)
{
    return std::abs(a - b) <= 0.5;
}

// An empty result means the state matches. The counts come first, and only the first mismatch is
// reported. The 포함 count is held against the number of all lines: after the change no line of the
// period may have another tax type.
QString differences(const State &got)
{
    const State &w = env->want;
    if (got.lines != w.lines || got.included != w.lines)
        return QStringLiteral("%1 lines in the period, %2 of them 포함; want %3").arg(got.lines).arg(got.included).arg(w.lines);
    if (!near(got.lineGum, w.lineGum) || !near(got.lineVat, w.lineVat) || !near(got.lineSum, w.lineSum))
        return QStringLiteral("the period's lines sum to %1 / %2 / %3; want %4 / %5 / %6")
            .arg(got.lineGum, 0, 'f', 0).arg(got.lineVat, 0, 'f', 0).arg(got.lineSum, 0, 'f', 0)
            .arg(w.lineGum, 0, 'f', 0).arg(w.lineVat, 0, 'f', 0).arg(w.lineSum, 0, 'f', 0);
    if (!near(got.headerGum, w.headerGum) || !near(got.headerVat, w.headerVat) || !near(got.headerSum, w.headerSum))
        return QStringLiteral("the headers sum to %1 / %2 / %3; want %4 / %5 / %6")
            .arg(got.headerGum, 0, 'f', 0).arg(got.headerVat, 0, 'f', 0).arg(got.headerSum, 0, 'f', 0)
            .arg(w.headerGum, 0, 'f', 0).arg(w.headerVat, 0, 'f', 0).arg(w.headerSum, 0, 'f', 0);
    if (!near(got.balances, w.balances))
        return QStringLiteral("the balances sum to %1; want %2").arg(got.balances, 0, 'f', 0).arg(w.balances, 0, 'f', 0);
    return {};
}

// Counts the time of all threads of the process, in milliseconds: 2 s and 500 000 000 ns give
// 2500. Only the difference of two calls is of use.
double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double elapsedMs(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

// Takes a copy, since it sorts. With five values it returns the third smallest; with an even count
// the upper of the middle two, so four values give index 2. No values give 0.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The bare side's statements, prepared once on an attachment.
struct BareStatements {
    // Needs env filled, as the period's filter is built from it. The statements belong to the
    // given attachment, so the object must be gone before the next reconnect closes that
    // attachment.
    explicit BareStatements(isc_db_handle attachment)
        : product(attachment, QStringLiteral("update product set pr_tex = :tax where pr_no = :no")),
          line(attachment, QStringLiteral("update maechul set ch_salegum = :gum, ch_salevat = :vat, "
                                          "ch_salesum = :sum, ch_vat = :tax where ch_no = :no")),
          header(attachment, QStringLiteral("update maechul_sum set cs_supplyamt = :gum, cs_vatamt = :vat, "
                                            "cs_salesum = :sum where cs_no = :no")),
          lineState(attachment, [] {
              // Only the text is wanted here; the values are dropped and made again in the body,
              // where the statement exists to be bound.
              db::Params p;
              return kStateSql[0] + periodLinesFilter(p);
          }()),
          headerState(attachment, kStateSql[1]),
          balanceState(attachment, kStateSql[2])
    {
        // A second call gives the same names and values as the one that built the text, because
        // env doesn't change in between.
        db::Params p;
        periodLinesFilter(p);
        for (const auto &[name, value] : p) {
            // Product numbers are ints and the two period days are strings, so these two branches
            // cover everything periodLinesFilter puts in.
            if (value.typeId() == QMetaType::Int)
                lineState.bind(name.toStdString(), value.toInt());
            else
                lineState.bind(name.toStdString(), value.toString());
        }
        // The tax type is the same for every row, so it is bound once here; the timed loops set
        // only the values that differ from row to row.
        product.bind("tax", kNewTax);
        line.bind("tax", kNewTax);
    }
    // Members are initialised in this order, whatever the order of the constructor's list; keep
    // the two alike.
    bench::raw::Statement product, line, header, lineState, headerState, balanceState;
};

// A side starts on an attachment of its own, after the rows the other side's roll-back left
// old versions of were read once: that clean-up and the pages it leaves dirty are paid here,
// not during the next side's work.
void reconnect()
{
    // The sums make the engine visit the rows rather than just the connection: the period's lines,
    // then the whole of the three smaller tables the change can touch.
    db::Params p;
    const QString filter = periodLinesFilter(p);
    for (const QString &sql : {QStringLiteral("select count(*), sum(ch_salesum)") + filter,
                               QStringLiteral("select count(*), sum(cs_salesum) from maechul_sum"),
                               QStringLiteral("select count(*), sum(cu_nowwon) from customer"),
                               QStringLiteral("select count(*), sum(pr_nowsu) from product")})
        db::readRows(database(), sql, p);
    db::Database &db = database();
    // A copy taken before the close, so the same database can be opened again. Handles got from
    // the old attachment are of no use afterwards, which is why the bare side asks for its handle
    // only after this call.
    const db::ConnectionSettings settings = db.settings();
    db.close();
    db.open(settings);
}

// Each iteration runs the program side, then the bare side, both from the same unchanged data. The
// loop's own time would include reconnecting, preparing and checking, so each side is timed by
// hand around its writes and the medians are reported instead.
void BM_RecalcTax(benchmark::State &state)
{
    db::Database &db = database();
    const app::Settings settings(env->dm.InfoData1);
    const taxchange::RecalcRequest request{env->products, env->start, env->end, kNewTax};
    std::vector<double> runMs, bareMs, runCpu, bareCpu;
    int listed = 0;
    for (auto _ : state) {
        reconnect();
        db.begin(db::TransactionKind::Prepared);
        try {
            const auto t0 = std::chrono::steady_clock::now();
            const double c0 = cpuMs();
            const auto outcome = taxchange::runRecalc(db, settings, request);
            // Both clocks are read before the check, so the reads of readState don't count as work
            // of the program.
            runMs.push_back(elapsedMs(t0));
            runCpu.push_back(cpuMs() - c0);
            listed = int(outcome.headers.size());
            // Has to come before the roll-back, which takes away the very rows being checked.
            QString why = differences(readState());
            // Matching totals alone don't show how much was written. The expected line count is
            // that of the changed lines, which can be smaller than the number of lines in the
            // period.
            if (why.isEmpty() && (outcome.lines != int(env->lines.size()) || listed != int(env->headers.size())))
                why = QStringLiteral("%1 lines and %2 headers written; want %3 and %4")
                          .arg(outcome.lines).arg(listed).arg(env->lines.size()).arg(env->headers.size());
            if (!why.isEmpty())
                fail(state, "run", why);
        } catch (...) {
            // Ends the transaction before the exception leaves, so that a failed run doesn't leave
            // the change pending on the shared data.
            db.rollback();
            throw;
        }
        db.rollback();

        reconnect();
        const isc_db_handle attachment = bench::raw::attachmentOf(db);
        // Prepared before the clock starts. It is declared ahead of t because locals are destroyed
        // in reverse order, so the transaction ends while the statements still exist.
        BareStatements b(attachment);
        bench::raw::Transaction t(attachment, bench::raw::Transaction::ReadWrite);
        const auto t0 = std::chrono::steady_clock::now();
        const double c1 = cpuMs();
        int touched = 0;
        // No statement of this side writes customer. The balances checked below can move only
        // through what the database itself does in answer to these updates.
        for (int p : env->products) {
            b.product.bind("no", p);
            b.product.execute(t);
            touched += b.product.rowsTouched();
        }
        for (const LineWrite &w : env->lines) {
            b.line.bind("gum", w.gum);
            b.line.bind("vat", w.vat);
            b.line.bind("sum", w.sum);
            b.line.bind("no", w.line);
            b.line.execute(t);
            touched += b.line.rowsTouched();
        }
        for (const HeaderWrite &w : env->headers) {
            b.header.bind("gum", w.gum);
            b.header.bind("vat", w.vat);
            b.header.bind("sum", w.sum);
            b.header.bind("no", w.header);
            b.header.execute(t);
            touched += b.header.rowsTouched();
        }
        bareMs.push_back(elapsedMs(t0));
        bareCpu.push_back(cpuMs() - c1);
        State got;
        b.lineState.execute(t);
        b.lineState.next();
        got.lines = int(b.lineState.integer(0));
        got.included = int(b.lineState.integer(1));
        got.lineGum = b.lineState.real(2);
        got.lineVat = b.lineState.real(3);
        got.lineSum = b.lineState.real(4);
        // The aggregate gives a single row; reading on until next returns false brings the cursor
        // to its end.
        while (b.lineState.next()) {
        }
        b.headerState.execute(t);
        b.headerState.next();
        got.headerGum = b.headerState.real(0);
        got.headerVat = b.headerState.real(1);
        got.headerSum = b.headerState.real(2);
        while (b.headerState.next()) {
        }
        b.balanceState.execute(t);
        b.balanceState.next();
        got.balances = b.balanceState.real(0);
        while (b.balanceState.next()) {
        }
        QString why = differences(got);
        // Each update addresses one row by its number, so 200 products, 100 000 lines and 30 000
        // headers would have to touch 130 200 rows. A key that matches nothing leaves the count
        // short.
        const int wantTouched = int(env->products.size() + env->lines.size() + env->headers.size());
        if (why.isEmpty() && touched != wantTouched)
            why = QStringLiteral("%1 rows written; want %2").arg(touched).arg(wantTouched);
        if (!why.isEmpty())
            fail(state, "bare", why);
        // The transaction rolls back here, before its statements go.
    }
    // Pays for cleaning up after the last bare roll-back too, and leaves the connection fresh.
    reconnect();
    // The keys must be the same names that main registers and summary prints.
    bench::perIteration["run"] = median(runMs);
    bench::perIteration["bare"] = median(bareMs);
    cpuMedians = {median(runCpu), median(bareCpu)};
    state.counters["run ms"] = bench::perIteration["run"];
    state.counters["bare ms"] = bench::perIteration["bare"];
    state.counters["lines"] = double(env->lines.size());
    state.counters["headers"] = listed;
}

// The lines of the period, what the rule makes of them, and every listed header's totals
// summed again from its lines as they will be.
void prepare()
{
    // Comes first because database() and the filter helpers all go through env.
    env = std::make_unique<Env>();
    db::Database &db = database();
    db.open(kovantu::bench::benchDatabase());
    env->dm.InfoSetting();

    // Ties in the line count are broken by product number, so the same data give the same products
    // on every run.
    const db::RowSet top = db::readRows(
        db, QStringLiteral("select first %1 p.pr_no from product p join (select ch_pr_no k, count(*) n from maechul "
                           "where ch_pr_no > 0 group by ch_pr_no) m on m.k = p.pr_no where p.pr_tex <> 'I' "
                           "order by m.n desc, p.pr_no")
                .arg(kChosenProducts));
    for (int i = 0; i < top.rowCount(); ++i)
        env->products.push_back(int(top.integer(i, 0)));
    if (int(env->products.size()) < kChosenProducts)
        throw std::runtime_error("bench data: too few products with lines");

    env->end = kovantu::bench::lastDataDay().toString(Qt::ISODate);
    db::Params p;
    const QString marks = productMarks(p);
    const db::RowSet days = db::readRows(
        db, QStringLiteral("select ch_date, count(*) from maechul where ch_pr_no in (%1) group by ch_date "
                           "order by ch_date desc").arg(marks), p);
    // Walks from the newest day back, so the query's descending order is essential. With days of
    // 60 000, 30 000 and 25 000 lines, held goes to 60 000, 90 000 and 115 000, the loop stops,
    // and start is the third day.
    int held = 0;
    for (int i = 0; i < days.rowCount() && held < kPeriodLines; ++i) {
        held += int(days.integer(i, 1));
        env->start = days.string(i, 0);
    }

    db::Params lp;
    const QString filter = periodLinesFilter(lp);
    const db::RowSet lines = db::readRows(
        db, QStringLiteral("select ch_no, ch_dno, ch_salesu, ch_saledan, ch_salegum, ch_salevat, ch_salesum, ch_vat")
                + filter, lp);
    const app::Settings settings(env->dm.InfoData1);
    std::map<int, LineWrite> changed;
    std::vector<int> headers;
    for (int i = 0; i < lines.rowCount(); ++i) {
        const taxchange::StoredLine l{int(lines.integer(i, 0)), int(lines.integer(i, 1)), lines.real(i, 2),
                                      lines.real(i, 3),         lines.real(i, 4),         lines.real(i, 5),
                                      lines.real(i, 6),         lines.string(i, 7)};
        // A line for which the rule gives nothing is not written by the bare side and keeps its
        // stored amounts in the wanted sums below.
        if (const auto r = taxchange::retypedLine(l, kNewTax, settings)) {
            const LineWrite w{l.ch_no, r->ch_salegum, r->ch_salevat, r->ch_salesum};
            env->lines.push_back(w);
            changed[l.ch_no] = w;
            headers.push_back(l.ch_dno);
        }
    }
    // The bare side writes its lines in the order of their numbers.
    std::sort(env->lines.begin(), env->lines.end(), [](const LineWrite &a, const LineWrite &b) { return a.line < b.line; });
    // unique drops only neighbours that are equal, hence the sort: 7, 3, 7 becomes 3, 7, 7 and
    // then 3, 7. Without it a header could be updated twice.
    std::sort(headers.begin(), headers.end());
    headers.erase(std::unique(headers.begin(), headers.end()), headers.end());

    // The header and balance totals start from what is stored now and are moved by differences
    // further down; the line sums are set to zero and added up afresh.
    const State before = readState();
    env->want = before;
    env->want.lineGum = env->want.lineVat = env->want.lineSum = 0;
    env->want.lines = env->want.included = lines.rowCount();
    for (int i = 0; i < lines.rowCount(); ++i) {
        const auto c = changed.find(int(lines.integer(i, 0)));
        env->want.lineGum += c != changed.end() ? c->second.gum : lines.real(i, 4);
        env->want.lineVat += c != changed.end() ? c->second.vat : lines.real(i, 5);
        env->want.lineSum += c != changed.end() ? c->second.sum : lines.real(i, 6);
    }
    // The header numbers are unique, so each falls into one batch, and all its lines are read with
    // it; no sum has to be carried from batch to batch.
    for (std::size_t from = 0; from < headers.size(); from += db::kKeysPerStatement) {
        db::Params hp;
        const QString keys = db::keyMarks(headers, from, QStringLiteral("h"), hp);
        // Takes all lines of these headers, also those of other products or days. A header with a
        // changed line of 110 and an untouched one of 50 must come to 160.
        const db::RowSet sums = db::readRows(
            db, QStringLiteral("select ch_dno, ch_no, ch_salegum, ch_salevat, ch_salesum from maechul "
                               "where ch_dno in (%1)").arg(keys), hp);
        std::map<int, HeaderWrite> by;
        for (int i = 0; i < sums.rowCount(); ++i) {
            const int h = int(sums.integer(i, 0));
            HeaderWrite &w = by.try_emplace(h, HeaderWrite{h, 0, 0, 0}).first->second;
            const auto c = changed.find(int(sums.integer(i, 1)));
            w.gum += c != changed.end() ? c->second.gum : sums.real(i, 2);
            w.vat += c != changed.end() ? c->second.vat : sums.real(i, 3);
            w.sum += c != changed.end() ? c->second.sum : sums.real(i, 4);
        }
        const db::RowSet old = db::readRows(
            db, QStringLiteral("select cs_no, cs_gbcode_first, cs_supplyamt, cs_vatamt, cs_salesum from maechul_sum "
                               "where cs_no in (%1)").arg(keys), hp);
        for (int i = 0; i < old.rowCount(); ++i) {
            // at can't miss here: the header numbers were taken from lines, so each of them has at
            // least one line in the sums.
            const HeaderWrite &w = by.at(int(old.integer(i, 0)));
            const QString kind = old.string(i, 1);
            // Kinds A and D raise the customer's balance with the header's sum, all others lower
            // it. A sum going from 1000 to 1100 moves the balances by +100 for A and by -100 for
            // another kind.
            const double sign = kind == QLatin1String("A") || kind == QLatin1String("D") ? 1 : -1;
            // Only the difference is added, so headers not listed stay in the total as they were:
            // 5 000 000 with one header going from 1000 to 1100 becomes 5 000 100.
            env->want.headerGum += w.gum - old.real(i, 2);
            env->want.headerVat += w.vat - old.real(i, 3);
            env->want.headerSum += w.sum - old.real(i, 4);
            env->want.balances += sign * (w.sum - old.real(i, 4));
        }
        for (const auto &[h, w] : by)
            env->headers.push_back(w);
    }
    std::printf("data: %d products made 포함 over %s to %s: %d lines, %zu of them changed, under %zu headers\n",
                int(env->products.size()), qPrintable(env->start), qPrintable(env->end), lines.rowCount(),
                env->lines.size(), env->headers.size());
}

void summary()
{
    std::printf("\ntax-type change on %d customers, %d products, %d deal lines; bare = the engine's client:\n",
                kovantu::bench::kCustomers, kovantu::bench::kProducts, kovantu::bench::kDealLines);
    kovantu::bench::printPairs({{"과세 구분 변경, 200 products to 포함 (products, lines, headers; no commit)", "run",
                                 "bare", 1.5}},
                               "(medians)");
    // The medians stay zero when the benchmark was not run, so this also keeps the ratio from
    // dividing by zero.
    if (bench::measured("run") && bench::measured("bare") && cpuMedians.second > 0)
        std::printf("  processor time: run %.0f ms, bare %.0f ms, ratio %.2f (medians)\n", cpuMedians.first,
                    cpuMedians.second, cpuMedians.first / cpuMedians.second);
}

} // namespace

int main(int argc, char **argv)
{
    kovantu::bench::Program p;
    p.prepare = prepare;
    p.registerAll = [] {
        // The fixed count keeps the library from choosing its own number of iterations, each of
        // which runs both sides in full; the medians are taken over these five.
        bench::side("BM_RecalcTax", {"run", "bare"}, BM_RecalcTax)->Unit(benchmark::kMillisecond)->Iterations(5);
    };
    p.summary = summary;
    // Destroys the data module along with its connection here, rather than leaving that to the
    // destruction of statics after main.
    p.cleanup = [] { env.reset(); };
    return kovantu::bench::runProgram(argc, argv, p);
}
