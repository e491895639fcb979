// Many computers saving at once. N processes (this program run again as workers), each a
// computer of the business: it saves new deals through SaveDeal, edits deals it stored and
// moves some to the trash, 0-200 ms apart, on one Firebird server this program starts on
// 127.0.0.1 over a copy of the shared generated data. Each run is bounded in time and prints
// its throughput and p50/p95/p99; then every present value is checked against its rows, every
// write a worker was told done is looked up, and no header is there that nobody was told of.
// Before the runs, one computer alone times a new deal's save against a move to the trash.
//
// Flags (before Google Benchmark's own): --seconds=N per run (120), --processes=5,20,50,
// --customers=N and --products=N (the pools the deals draw from: 100 and 300, so the
// computers meet on the same rows), --single=N deals of the save and trash timing (60).
#include "datagen.h"
#include "deals/entry/dealcompletion.h"
#include "deals/entry/dealloaders.h"
#include "deals/entry/dealsave.h"
#include "deals/ledgers/dealtrash.h"
#include "platform/db/query.h"
#include "platform/db/rowreader.h"
#include "support/privateserver.h"
#include "support/scenario.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTextStream>
#include <QThread>

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <vector>

using namespace kovantu;

namespace {

// Filled by parseOptions() in the coordinator. A worker is a process of its own and does not parse
// these flags; it gets its values as positional arguments from runComputers().
struct Options {
    int seconds = 120;
    std::vector<int> processes{5, 20, 50};
    int customers = 100;
    int products = 300;
    int single = 60;
};
Options options;

// Fixed stamps, so the saved rows do not depend on the day the benchmark runs.
const app::DealStamp kStamp = app::DealStamp::of(QDate(2026, 12, 20), QStringLiteral("load"));
const app::TrashStamp kTrashStamp = app::TrashStamp::of(QDate(2026, 12, 20), QStringLiteral("load"));
constexpr int kBooks = 3; // the cash and the two bank books take every money row

// ---------------------------------------------------------------- one computer's deals

// A deal a computer stored: the state its window holds after the save, as it edits it next.
struct Stored {
    app::DealEntryState state;
};

// Quantity 1 to 5, price 1000 to 50000 in thousands, tax one tenth of the supply. With quantity 3
// and price 7000 the supply is 21000, the tax 2100 and the sum 23100.
app::GoodsLine line(int product, QRandomGenerator &rng)
{
    app::GoodsLine l;
    l.prno = product;
    // Pads the number to six digits: product 42 becomes "000042".
    l.code = QStringLiteral("%1").arg(product, 6, 10, QLatin1Char('0'));
    l.pummyung = QStringLiteral("상품 %1").arg(product);
    l.su = 1 + rng.bounded(5);
    l.dan = 1000 * (1 + rng.bounded(50));
    l.gum = l.su * l.dan;
    l.vat = l.gum / 10;
    l.sum = l.gum + l.vat;
    l.prvat = QStringLiteral("O");
    return l;
}

// Draws until the set holds count different numbers from 1 to pool. The pool must be at least
// count, or the loop would never end; deals have up to 10 lines, which is why --products is not
// let below 10.
std::vector<int> distinctProducts(QRandomGenerator &rng, int count, int pool)
{
    std::set<int> chosen;
    while (int(chosen.size()) < count)
        chosen.insert(1 + rng.bounded(pool));
    // The set hands its numbers out in ascending order. Without the shuffle below, all computers
    // would name shared products in the same order, and saves meeting on them in opposite orders
    // would not be tried.
    std::vector<int> out(chosen.begin(), chosen.end());
    // The lines in no particular order: computers name the same products in any order.
    std::shuffle(out.begin(), out.end(), std::mt19937(rng.generate()));
    return out;
}

// Builds the deal in memory only; nothing is stored until SaveDeal() gets it. Equal generator
// states give equal deals.
app::DealEntryState newDeal(QRandomGenerator &rng, int customerPool, int productPool, int lines, bool money)
{
    app::DealEntryState s;
    s.WorkKind = QStringLiteral("DealSale");
    s.dte_date = QStringLiteral("2026-12-20");
    s.cu_no = 1 + rng.bounded(customerPool);
    s.edt_cucode = QStringLiteral("%1").arg(s.cu_no, 6, 10, QLatin1Char('0'));
    s.edt_customer = QStringLiteral("거래처 %1").arg(s.cu_no);
    // One deal in four on average is kind B, the others A. The kind of the money part follows it:
    // A goes with E, B with F.
    s.mae_gerae = rng.bounded(4) == 0 ? QStringLiteral("B") : QStringLiteral("A");
    s.su_gerae = s.mae_gerae == QLatin1String("A") ? QStringLiteral("E") : QStringLiteral("F");
    s.hal_gerae = QStringLiteral("G");
    for (int p : distinctProducts(rng, lines, productPool))
        s.maGrid1TV1.push_back(line(p, rng));
    // Has to come after the last line is added, since it sums the lines the state holds at that
    // moment.
    app::SumGoodsLines(s);
    if (money) {
        // One money row on one of the three books, from 1000 to 100000 in thousands. With so few
        // books, computers often meet on the same one.
        const int book = 1 + rng.bounded(kBooks);
        s.suGrid1TV1.push_back({QStringLiteral("%1").arg(book, 2, 10, QLatin1Char('0')), QStringLiteral("장부"),
                                double(1000 * (1 + rng.bounded(100))), book});
        app::SumMoneyRows(s);
    }
    return s;
}

// An edit of the goods: one quantity changed, and a line added or taken away now and then.
void editGoods(app::DealEntryState &s, QRandomGenerator &rng, int productPool)
{
    // The deal must have at least one line. newDeal() gives one or more and the removal below
    // needs more than one, so the rule holds through repeated edits.
    std::vector<app::GoodsLine> &lines = s.maGrid1TV1;
    const int change = rng.bounded(int(lines.size()));
    lines[size_t(change)].su += 1;
    // This reference is used up before the insert or erase below, either of which may invalidate
    // it.
    app::GoodsLine &l = lines[size_t(change)];
    l.gum = l.su * l.dan;
    l.vat = l.gum / 10;
    l.sum = l.gum + l.vat;
    // 0 adds a line while there are fewer than ten, 1 removes one while more than one is left, and
    // 2 leaves the lines as they are.
    const int what = rng.bounded(3);
    if (what == 0 && lines.size() < 10) {
        std::set<int> named;
        for (const app::GoodsLine &g : lines)
            named.insert(g.prno);
        // Draws until it finds a product the deal does not name yet. At most nine are named here
        // and the pool has ten or more, so one is always free.
        int p = 0;
        do
            p = 1 + rng.bounded(productPool);
        while (named.count(p));
        // The + 1 lets the new line land behind the last one as well as before any other.
        lines.insert(lines.begin() + rng.bounded(int(lines.size()) + 1), line(p, rng));
    } else if (what == 1 && lines.size() > 1) {
        lines.erase(lines.begin() + rng.bounded(int(lines.size())));
    }
    app::SumGoodsLines(s);
    s.MaEditCheck = QStringLiteral("yes");
}

// ---------------------------------------------------------------- the worker process

// Lines of the worker's report: "op <what> <ms>", "error <what> <ms> <text>", "live <cs_no>
// <kind> <total> <rows>", "trashed <cs_no>", "done".
int worker(const QStringList &args)
{
    // --worker location user password seconds seed file customers products
    db::ConnectionSettings settings{args.value(2), args.value(3), args.value(4)};
    // Item 0 is the program and item 1 is "--worker", so the values start at 2. Their order must
    // match the list runComputers() passes.
    const int seconds = args.value(5).toInt();
    QRandomGenerator rng(args.value(6).toUInt());
    QFile file(args.value(7));
    const int customerPool = args.value(8).toInt(), productPool = args.value(9).toInt();
    // Without a report file there is nowhere to write an error, so the exit code alone tells the
    // coordinator, which counts the worker as lost.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 2;
    QTextStream out(&file);
    db::Database db(QStringLiteral("worker"));
    try {
        db.open(settings);
    } catch (const std::exception &e) {
        // simplified() folds line breaks into spaces, as the coordinator reads the report line by
        // line.
        out << "error open 0 " << QString::fromUtf8(e.what()).simplified() << '\n';
        return 1;
    }

    std::vector<Stored> stored;       // deals this computer may still edit or trash
    std::map<int, QString> finalLive; // headers no longer edited: key to "<kind> <total> <rows>"
    std::vector<int> trashed;
    QElapsedTimer run;
    run.start();
    // The time is checked between operations, so one begun just before the end still finishes. The
    // coordinator therefore waits longer than the run itself.
    while (run.elapsed() < qint64(seconds) * 1000) {
        // 0 to 200 ms. The pause comes before the timer starts and is not part of a latency.
        QThread::msleep(unsigned(rng.bounded(201)));
        const int roll = rng.bounded(100);
        // Rolls 0-59 save, 60-84 edit and 85-99 trash. With nothing stored yet the only choice is
        // a save, because the other two need a deal to pick.
        const char *what = stored.empty() || roll < 60 ? "save" : roll < 85 ? "edit" : "trash";
        QElapsedTimer t;
        t.start();
        // A failed operation is written down and the loop goes on. The lists change only after the
        // calls they record have returned, so the final report tells of completed work.
        try {
            if (qstrcmp(what, "save") == 0) {
                // One to ten lines, and a money part in three deals of ten on average.
                Stored d{newDeal(rng, customerPool, productPool, 1 + rng.bounded(10), rng.bounded(10) < 3)};
                app::SaveDeal(db, d.state, kStamp);
                // Brings the state up to what a window holds after a save, so that a later edit
                // can start from it. It is inside the timed part, as it is for an edit.
                app::rememberSavedDeal(db, d.state);
                stored.push_back(std::move(d));
            } else if (qstrcmp(what, "edit") == 0) {
                Stored &d = stored[size_t(rng.bounded(int(stored.size())))];
                // The edit works on a copy. If the save throws, d.state is still the last version
                // known to be stored, and that is what gets reported at the end.
                app::DealEntryState next = d.state;
                editGoods(next, rng, productPool);
                app::SaveDeal(db, next, kStamp);
                app::rememberSavedDeal(db, next);
                d.state = std::move(next);
            } else {
                const size_t i = size_t(rng.bounded(int(stored.size())));
                // A reference into the vector: the key and the money part have to be read before
                // the erase at the end of this branch.
                const app::DealEntryState &s = stored[i].state;
                if (ledgers::moveDealToTrash(db, s.MaSelectNO, kTrashStamp) != ledgers::TrashMove::Moved)
                    throw std::runtime_error("the deal to move was not found");
                trashed.push_back(s.MaSelectNO);
                // Its money part stays, no longer edited.
                if (s.SuSelectNO)
                    finalLive[s.SuSelectNO] =
                        QStringLiteral("%1 %2 1").arg(s.su_gerae).arg(s.ced_su_sum, 0, 'f', 2);
                stored.erase(stored.begin() + qsizetype(i));
            }
            out << "op " << what << ' ' << t.nsecsElapsed() / 1.0e6 << '\n';
        } catch (const std::exception &e) {
            out << "error " << what << ' ' << t.nsecsElapsed() / 1.0e6 << ' '
                << (dynamic_cast<const db::BusyError *>(&e) ? "busy: " : "")
                << QString::fromUtf8(e.what()).simplified().left(300) << '\n';
        }
    }
    // Written after the loop because later edits change a deal's total and row count. The text
    // after the key, such as "A 23100.00 1", must have the same form as the one checkToldDone()
    // builds from the database.
    for (const Stored &d : stored) {
        const app::DealEntryState &s = d.state;
        out << "live " << s.MaSelectNO << ' ' << s.mae_gerae << ' ' << QString::number(s.ced_mae_sum, 'f', 2) << ' '
            << s.maGrid1TV1.size() << '\n';
        // A deal saved without money has no second header. One with money has exactly one money
        // row, hence the fixed 1.
        if (s.SuSelectNO)
            out << "live " << s.SuSelectNO << ' ' << s.su_gerae << ' ' << QString::number(s.ced_su_sum, 'f', 2)
                << " 1\n";
    }
    for (const auto &[key, text] : finalLive)
        out << "live " << key << ' ' << text << '\n';
    for (int key : trashed)
        out << "trashed " << key << '\n';
    // Comes last, so a report without it is known to have been cut short.
    out << "done\n";
    return 0;
}

// ---------------------------------------------------------------- the coordinator

struct Env {
    test::PrivateServer server;
    db::ConnectionSettings settings;
    QString program;
    QString folder;
};
// Points to the Env in main(), which also keeps the server object alive while the benchmarks run.
Env *env = nullptr;

// Lost workers are counted apart from the texts in wrong, but either of them makes the program
// exit with 1.
struct RunResult {
    int processes = 0;
    double seconds = 0;
    std::map<std::string, std::vector<double>> latencies; // per kind, ms
    std::vector<double> all;
    int errors = 0;
    QStringList errorTexts;
    QStringList wrong; // what the checks found
    int lostWorkers = 0;
};
std::vector<RunResult> results;

// Nearest rank on a sorted copy; the vector is taken by value so the caller's order stays. For 10
// values p = 0.95 gives rank ceil(9.5) = 10, index 9; for 4 values p = 0.5 gives rank 2, the lower
// of the middle two. An empty vector gives 0.
double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t rank = size_t(std::ceil(p * double(v.size())));
    return v[std::min(v.size() - 1, rank ? rank - 1 : 0)];
}

// A step of 0 reads the generator without advancing it. Headers created later get higher keys, so
// this value separates them from the existing ones.
int lastHeaderKey(db::Database &db)
{
    return db::scalarInt(db, QStringLiteral("select gen_id(GE_MAECHUL_SUM, 0) from rdb$database"));
}

// What the workers were told done against what the database holds of the headers made since
// `before`: each told live header there with its kind, total and row count; each told trashed
// in the trash and gone from the deals; nothing else there.
QStringList checkToldDone(db::Database &db, int before, const std::map<int, QString> &live, const std::set<int> &trashed)
{
    // The two subqueries are added so that one query serves both kinds of header, whether its rows
    // are in maechul or in sugum.
    QStringList out;
    const db::RowSet rows = db::readRows(
        db,
        QStringLiteral("select s.cs_no, s.cs_gbcode_first, s.cs_salesum, "
                       "(select count(*) from maechul m where m.ch_dno = s.cs_no) "
                       "+ (select count(*) from sugum u where u.su_dno = s.cs_no) "
                       "from maechul_sum s where s.cs_no > :before"),
        {{"before", before}});
    // The same "<kind> <total> <rows>" text the workers write, with two decimals, so a plain text
    // comparison covers all three values.
    std::map<int, QString> there;
    for (int r = 0; r < rows.rowCount(); ++r)
        there[int(rows.integer(r, 0))] = QStringLiteral("%1 %2 %3")
                                             .arg(rows.string(r, 1))
                                             .arg(rows.real(r, 2), 0, 'f', 2)
                                             .arg(rows.integer(r, 3));
    for (const auto &[key, want] : live) {
        const auto it = there.find(key);
        if (it == there.end())
            out << QStringLiteral("header %1 told saved is missing").arg(key);
        else if (it->second != want)
            out << QStringLiteral("header %1 holds %2, told %3").arg(key).arg(it->second, want);
    }
    // Also catches a deal told trashed whose header is still among the deals, because the worker
    // did not list it as live.
    for (const auto &[key, holds] : there)
        if (!live.count(key))
            out << QStringLiteral("header %1 (%2) is there but nobody was told it is").arg(key).arg(holds);
    const db::RowSet bin =
        db::readRows(db, QStringLiteral("select ds_no from delmcsum where ds_no > :before"), {{"before", before}});
    std::set<int> inBin;
    for (int r = 0; r < bin.rowCount(); ++r)
        inBin.insert(int(bin.integer(r, 0)));
    // Compares the keys themselves, so both a deal missing from the trash and one there that no
    // worker reported are found.
    if (inBin != trashed)
        out << QStringLiteral("the trash holds %1 headers of this run, told %2").arg(inBin.size()).arg(trashed.size());
    return out;
}

RunResult runComputers(int n)
{
    RunResult result;
    result.processes = n;
    result.seconds = options.seconds;
    db::Database check(QStringLiteral("check"));
    check.open(env->settings);
    // Read before the first worker starts, which keeps the deals of earlier runs on the same
    // database out of this run's check.
    const int before = lastHeaderKey(check);

    std::vector<std::unique_ptr<QProcess>> workers;
    QStringList files;
    // The seed 1000 * n + i + 1 differs between the workers of a run and between runs: worker 0 of
    // 20 gets 20001, worker 1 gets 20002. The file name carries both numbers for the same reason.
    for (int i = 0; i < n; ++i) {
        const QString file = QStringLiteral("%1/worker-%2-%3.txt").arg(env->folder).arg(n).arg(i);
        files << file;
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(env->program, {QStringLiteral("--worker"), env->settings.location, env->settings.user,
                                env->settings.password, QString::number(options.seconds),
                                QString::number(1000 * n + i + 1), file, QString::number(options.customers),
                                QString::number(options.products)});
        workers.push_back(std::move(p));
    }
    // The workers run side by side, so waiting for them in turn adds little. The extra 300 seconds
    // leave time for connecting, for a last slow operation and for the report.
    for (auto &p : workers)
        if (!p->waitForFinished((options.seconds + 300) * 1000) || p->exitCode() != 0) {
            ++result.lostWorkers;
            p->kill();
            p->waitForFinished(5000);
        }

    // Merged over all workers: header keys are unique in the database, so entries of different
    // workers do not collide.
    std::map<int, QString> live;
    std::set<int> trashed;
    for (const QString &name : files) {
        QFile f(name);
        if (!f.open(QIODevice::ReadOnly)) {
            result.wrong << QStringLiteral("no report %1").arg(name);
            continue;
        }
        bool done = false;
        QTextStream in(&f);
        while (!in.atEnd()) {
            const QString l = in.readLine();
            const QStringList w = l.split(QLatin1Char(' '));
            if (w[0] == QLatin1String("op")) {
                const double ms = w.value(2).toDouble();
                result.latencies[w.value(1).toStdString()].push_back(ms);
                result.all.push_back(ms);
            } else if (w[0] == QLatin1String("error")) {
                ++result.errors;
                // Just the first five texts are kept for printing, while the count covers all
                // errors.
                if (result.errorTexts.size() < 5)
                    result.errorTexts << l;
            } else if (w[0] == QLatin1String("live")) {
                // Drops the word and the key and joins the rest, which restores the text the
                // worker composed.
                live[w.value(1).toInt()] = w.mid(2).join(QLatin1Char(' '));
            } else if (w[0] == QLatin1String("trashed")) {
                trashed.insert(w.value(1).toInt());
            } else if (w[0] == QLatin1String("done")) {
                done = true;
            }
        }
        if (!done)
            result.wrong << QStringLiteral("report %1 ends early").arg(name);
    }
    // An empty answer adds nothing thanks to SkipEmptyParts. Both checks are cut to ten messages,
    // so the number of wrong entries shows that something failed, not how much.
    result.wrong << test::presentValueMismatches(check).split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(0, 10);
    result.wrong << checkToldDone(check, before, live, trashed).mid(0, 10);
    return result;
}

void BM_Computers(benchmark::State &state)
{
    const int n = int(state.range(0));
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        RunResult r = runComputers(n);
        // The iteration time includes starting the workers and the checks afterwards. The
        // throughput below is instead divided by the set length of the run.
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        state.counters["ops_per_s"] = double(r.all.size()) / r.seconds;
        state.counters["p50_ms"] = percentile(r.all, 0.50);
        state.counters["p95_ms"] = percentile(r.all, 0.95);
        state.counters["p99_ms"] = percentile(r.all, 0.99);
        state.counters["errors"] = r.errors;
        state.counters["wrong"] = double(r.wrong.size() + r.lostWorkers);
        // Moved away last, because the counters above still read r.
        results.push_back(std::move(r));
    }
}

// One computer alone on the 1M-line data: a new deal of five lines saved, then moved to the trash.
struct Single {
    std::vector<double> save, trash;
    QString failure;
} single;

// Needs no worker processes: it calls the same save and trash functions directly, with no pause
// and nobody else writing.
void BM_SaveThenTrash(benchmark::State &state)
{
    for (auto _ : state) {
        db::Database db(QStringLiteral("single"));
        db.open(env->settings);
        // A fixed seed, so each execution times the same sequence of deals.
        QRandomGenerator rng(7);
        QElapsedTimer whole;
        whole.start();
        try {
            // Five more than asked for: with --single=60 it makes 65 deals and keeps the times of
            // the last 60.
            for (int i = 0; i < options.single + 5; ++i) {
                // Draws from its own pools of 1000 customers and 10000 products, whatever
                // --customers and --products say.
                app::DealEntryState s = newDeal(rng, 1000, 10000, 5, false);
                QElapsedTimer t;
                t.start();
                app::SaveDeal(db, s, kStamp);
                const double saved = t.nsecsElapsed() / 1e6;
                t.restart();
                // newDeal() leaves the key unset, so this relies on SaveDeal() having put the new
                // one into s.
                if (ledgers::moveDealToTrash(db, s.MaSelectNO, kTrashStamp) != ledgers::TrashMove::Moved)
                    throw std::runtime_error("a saved deal was not found to move");
                const double moved = t.nsecsElapsed() / 1e6;
                if (i >= 5) { // the first few warm the caches
                    single.save.push_back(saved);
                    single.trash.push_back(moved);
                }
            }
        } catch (const std::exception &e) {
            // Kept for summary() and for the exit code in main(); SkipWithError() alone would just
            // mark the benchmark.
            single.failure = QString::fromUtf8(e.what());
            state.SkipWithError(e.what());
        }
        state.SetIterationTime(double(whole.nsecsElapsed()) / 1e9);
        state.counters["save_ms"] = percentile(single.save, 0.5);
        state.counters["trash_ms"] = percentile(single.trash, 0.5);
    }
}

void summary()
{
    std::printf("\nkovantu_bench_load: %d s per run, deals from %d customers and %d products, 0-200 ms apart\n",
                options.seconds, options.customers, options.products);
    if (!single.failure.isEmpty()) {
        std::printf("  save and trash alone: FAILED: %s\n", qPrintable(single.failure));
    } else if (!single.save.empty()) {
        // The ratio is trash over save: medians of 10 ms for the save and 14 ms for the move give
        // 1.40, within the target.
        const double s = percentile(single.save, 0.5), t = percentile(single.trash, 0.5);
        std::printf("  one computer, 1M-line data, %zu deals of 5 lines (medians): save %.2f ms, move to the trash "
                    "%.2f ms, ratio %.2f (target <= 1.5) %s\n",
                    single.save.size(), s, t, t / s, t / s <= 1.5 ? "ok" : "OVER");
    }
    // Found in a pass of its own, so the run of 50 can be compared with it whatever order
    // --processes gave. It stays 0 without a run of 20, and the comparison is then left out.
    double twenty = 0;
    for (const RunResult &r : results)
        if (r.processes == 20)
            twenty = double(r.all.size()) / r.seconds;
    for (const RunResult &r : results) {
        const double rate = double(r.all.size()) / r.seconds;
        std::printf("  %2d computers: %6zu writes, %7.1f/s  p50 %7.1f ms  p95 %7.1f ms  p99 %7.1f ms  max %7.1f ms  "
                    "errors %d  wrong %lld\n",
                    r.processes, r.all.size(), rate, percentile(r.all, 0.5), percentile(r.all, 0.95),
                    percentile(r.all, 0.99), r.all.empty() ? 0.0 : *std::max_element(r.all.begin(), r.all.end()),
                    r.errors, qlonglong(r.wrong.size() + r.lostWorkers));
        for (const auto &[what, v] : r.latencies)
            std::printf("       %-5s %6zu  p50 %7.1f ms  p95 %7.1f ms  p99 %7.1f ms\n", what.c_str(), v.size(),
                        percentile(v, 0.5), percentile(v, 0.95), percentile(v, 0.99));
        for (const QString &e : r.errorTexts)
            std::printf("       %s\n", qPrintable(e));
        for (const QString &w : r.wrong)
            std::printf("       WRONG: %s\n", qPrintable(w));
        if (r.lostWorkers)
            std::printf("       WRONG: %d workers did not end well\n", r.lostWorkers);
        // The targets for errors, latency and throughput are only printed. The exit code depends
        // on wrong data, lost workers and a failed single run.
        if (r.processes == 20)
            std::printf("       targets: nothing wrong %s, no errors %s, p99 < 500 ms %s\n",
                        r.wrong.isEmpty() && !r.lostWorkers ? "ok" : "FAILED", r.errors == 0 ? "ok" : "FAILED",
                        percentile(r.all, 0.99) < 500 ? "ok" : "OVER");
        if (r.processes == 50 && twenty > 0)
            std::printf("       target: at least the throughput of 20 (%.1f/s) %s\n", twenty,
                        rate >= twenty ? "ok" : "UNDER");
    }
}

// Finds the first "--name=value", puts the text after '=' into value and closes the gap in argv,
// so Google Benchmark never sees the flag. Without a match argc, argv and value stay as they were.
bool takeFlag(int &argc, char **argv, const char *name, QString &value)
{
    const QByteArray prefix = QByteArray("--") + name + '=';
    for (int i = 1; i < argc; ++i)
        if (QByteArray(argv[i]).startsWith(prefix)) {
            value = QString::fromLocal8Bit(argv[i] + prefix.size());
            std::copy(argv + i + 1, argv + argc, argv + i);
            --argc;
            return true;
        }
    return false;
}

void parseOptions(int &argc, char **argv)
{
    QString v;
    // toInt() gives 0 for text that is no number, which becomes 1 second here.
    if (takeFlag(argc, argv, "seconds", v))
        options.seconds = std::max(1, v.toInt());
    if (takeFlag(argc, argv, "processes", v)) {
        // The given list replaces the default one. Entries that are not positive numbers are
        // dropped: "5,x,20" gives runs of 5 and 20.
        options.processes.clear();
        for (const QString &n : v.split(QLatin1Char(',')))
            if (n.toInt() > 0)
                options.processes.push_back(n.toInt());
    }
    // Held to the number of customers in the generated data, so that no deal names one that does
    // not exist.
    if (takeFlag(argc, argv, "customers", v))
        options.customers = std::clamp(v.toInt(), 1, bench::kCustomers);
    // The lower bound of 10 is what distinctProducts() and editGoods() need to find enough
    // different products.
    if (takeFlag(argc, argv, "products", v))
        options.products = std::clamp(v.toInt(), 10, bench::kProducts);
    if (takeFlag(argc, argv, "single", v))
        options.single = std::max(1, v.toInt());
}

} // namespace

int main(int argc, char **argv)
{
    // Worker mode is decided before the flags are parsed or Google Benchmark starts, and it
    // requires "--worker" to be the first argument.
    if (argc > 1 && qstrcmp(argv[1], "--worker") == 0) {
        QCoreApplication app(argc, argv);
        return worker(QCoreApplication::arguments());
    }
    parseOptions(argc, argv);
    QCoreApplication app(argc, argv);
    // Declared outside the try block, so the server object lives until main() returns, past the
    // benchmarks and the summary.
    Env e;
    env = &e;
    try {
        const db::ConnectionSettings shared = bench::benchDatabase();
        // start() reports a failure as text; an empty string means the server runs.
        const QString why = e.server.start();
        if (!why.isEmpty())
            throw std::runtime_error("no Firebird server: " + why.toStdString());
        e.folder = e.server.folder();
        // The server works on a copy: the runs add deals the other benchmarks do not expect.
        const QString copy = e.folder + QStringLiteral("/load.fdb");
        if (!QFile::copy(shared.location, copy))
            throw std::runtime_error("cannot copy the shared data to " + copy.toStdString());
        // The copy's pages on their way to the disk would otherwise be flushed by the first
        // commits the runs time; a business's database is never that fresh.
        if (QFile f(copy); !f.open(QIODevice::ReadWrite) || ::fsync(f.handle()) != 0)
            throw std::runtime_error("cannot write the copy to the disk: " + copy.toStdString());
        e.settings = e.server.settings(QStringLiteral("load.fdb"));
        // The workers are started from this same executable.
        e.program = QCoreApplication::applicationFilePath();
    } catch (const std::exception &ex) {
        std::fprintf(stderr, "%s\n", ex.what());
        return 1;
    }
    // Registered ahead of the runs with many computers, so its times are taken before they add
    // their deals to the database.
    benchmark::RegisterBenchmark("BM_SaveThenTrash_OneComputer", BM_SaveThenTrash)
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kSecond);
    // One iteration each, since the length of a run is set by --seconds and not by the library.
    for (int n : options.processes)
        benchmark::RegisterBenchmark("BM_Computers", BM_Computers)
            ->Arg(n)
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kSecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    summary();
    // Any data found wrong, lost worker or failed single timing gives exit code 1, so a script can
    // tell without reading the output.
    bool ok = single.failure.isEmpty();
    for (const RunResult &r : results)
        ok = ok && r.wrong.isEmpty() && r.lostWorkers == 0;
    env = nullptr;
    return ok ? 0 : 1;
}
