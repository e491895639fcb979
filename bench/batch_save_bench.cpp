// "저장" of the electronic tax invoice batch over the last month of the shared benchmark data:
// the save-only run (every customer's document under the month's locked counter, the pair
// checked free, one item row, the contacts, the deals the inquiry summed marked invoiced, one
// transaction) beside the bare statements writing the same documents, serials and marks
// through the engine's client, each prepared once. Each side starts its transaction with the
// month's deals unmarked, is checked (documents, items, totals, counter, marks) and rolled back,
// so the shared data stay as they were; only the work between is timed, and the sides take
// turns. Run: kovantu_bench_batch_save.

#include "benchmain.h"
#include "datagen.h"
#include "rawclient.h"
#include "sidebyside.h"

#include "app/dbmdl.h"
#include "app/libmain.h"
#include "invoices/batch/batchrun.h"
#include "platform/db/query.h"
#include "platform/db/rowreader.h"
#include "platform/db/transaction.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>

using namespace kovantu;
using kovantu::bench::fail;
using namespace kovantu::invoices::batch;

namespace {

// Answers the run's callbacks without a window: confirm and userInfoCheck say yes, so no question
// holds the run up, and message and error texts are gathered for the check after the rollback.
class QuietHost : public BatchRunHost {
public:
    QStringList errors;
    void inform(const QString &) override {}
    void message(const QString &t) override { errors << t; }
    void error(const QString &t) override { errors << t; }
    bool confirm(const QString &) override { return true; }
    QString elecTaxState() override { return QStringLiteral("Setting"); }
    void processEvents() override {}
    void rowChanged(int) override {}
    void refreshOpener() override {}
    void serviceNotice(const QString &) override {}
    void printDocument(const invoices::BatchPrintRow &, bool) override {}
    bool userInfoCheck() override { return true; }
    void pause(int) override {}
    void running(bool) override {}
};

// Filled once by prepare and then read by both sides. The before values stay right from one
// iteration to the next because both sides roll their writes back.
struct Env {
    app::Tdbmdl_f dm;
    BatchCriteria criteria;
    std::vector<BatchRow> rows;
    QString month;
    int counterBefore = 0; // the month's counter when the run starts
    int keyBefore = 0;     // the largest te_no before
    int marks = 0;         // the month's deals a run marks
    double total = 0;
};
std::unique_ptr<Env> env;

const BatchWindowKind &window()
{
    return batchWindowKind(invoices::DocumentKind::TaxInvoice, BatchMedium::Electronic);
}

// Shared by the bare side's deals statement and the count behind env->marks, so the marks set and
// the marks expected come from the same lines. The or groups keep their own brackets because more
// conditions are joined on with and.
const QString kLineSet = QStringLiteral("(ch_date between :startdate and :enddate) and (ch_vat = 'I' or ch_vat = 'O')"
                                        " and (ch_gbcode_first = 'A' or ch_gbcode_first = 'D')");
// Takes the whole period's A and D deals back to 'N', whatever the ch_vat of their lines, so a 'Y'
// found later in the same transaction was set by the side being measured.
const QString kUnmark = QStringLiteral("update maechul_sum set cs_tax = 'N' where cs_date between :startdate and :enddate"
                                       " and (cs_gbcode_first = 'A' or cs_gbcode_first = 'D')");
const QString kMarked = QStringLiteral("select count(*) from maechul_sum where cs_date between :startdate and :enddate"
                                       " and (cs_gbcode_first = 'A' or cs_gbcode_first = 'D') and cs_tax = 'Y'");
// Documents are told apart by key: with key at the largest te_no from before, te_no > key picks
// what this transaction added, and de_dno > key its items. As a plain aggregate it gives one row
// even when nothing was written.
const QString kWritten = QStringLiteral("select count(*), sum(te_salesum), (select count(*) from texdetail where"
                                        " de_dno > :key) from tex where te_no > :key");
const QString kCounter = QStringLiteral("select sc_bun2 from serial_count where sc_bun1 = :b1");

// What a side left, read inside its transaction.
struct Written {
    int documents = 0, items = 0, marked = 0, counter = 0;
    double total = 0;
};

// Gives an empty text when the side left what was expected, else both sets of figures. With 120
// rows and a counter at 30 it wants 120 documents, 120 items and a counter of 150. Totals may
// differ by up to 0.5, room for rounding in the doubles.
QString wrong(const Written &w)
{
    const int n = int(env->rows.size());
    if (w.documents != n || w.items != n || std::abs(w.total - env->total) > 0.5 || w.marked != env->marks
        || w.counter != env->counterBefore + n)
        return QStringLiteral("%1 documents, %2 items, total %3, %4 marked, counter %5; want %6, %6, %7, %8, %9")
            .arg(w.documents).arg(w.items).arg(w.total, 0, 'f', 0).arg(w.marked).arg(w.counter).arg(n)
            .arg(env->total, 0, 'f', 0).arg(env->marks).arg(env->counterBefore + n);
    return {};
}

double since(std::chrono::steady_clock::time_point t)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

// Times both sides by hand, since the loop's own time would take in the unmarking, the checks and
// the rollbacks too. An iteration runs the program first and the bare statements second, each in
// its own transaction, and the medians go to perIteration for the summary.
void BM_BatchSave(benchmark::State &state)
{
    db::Database &d = env->dm.FDConnection1;
    const db::Params period{{QStringLiteral("startdate"), env->criteria.start},
                            {QStringLiteral("enddate"), env->criteria.end}};
    const isc_db_handle attachment = bench::raw::attachmentOf(d);
    bench::raw::Statement lock(attachment, QStringLiteral("select sc_bun2 from serial_count where sc_bun1 = :b1 with lock"));
    bench::raw::Statement header(
        attachment,
        QStringLiteral("insert into tex (te_date, te_yc, te_saup, te_name, te_captain, te_add1, te_add2, te_uptae,"
                       " te_jongmok, te_money, te_moneycheck, te_bill, te_uncollect, te_salesum, te_salegum, te_salevat,"
                       " te_bun1, te_bun2, te_gubun, te_bigo, te_method, te_doctype, te_return, te_subcode, te_damdang,"
                       " te_tel, te_email, te_damdang2, te_tel2, te_email2) values (:date, 'y', :saup, :name, :boss,"
                       " :add1, :add2, :uptae, :jong, 0, 0, 0, 0, :sum, :gum, :vat, :b1, :b2, :side, '', 'N', '01',"
                       " 'OK', :sub, :d1, :t1, :e1, :d2, :t2, :e2) returning te_no"));
    bench::raw::Statement counterInsert(attachment,
                                        QStringLiteral("insert into serial_count (sc_bun1, sc_bun2) values (:b1, :b2)"));
    bench::raw::Statement counterUpdate(attachment,
                                        QStringLiteral("update serial_count set sc_bun2 = :b2 where sc_bun1 = :b1"));
    bench::raw::Statement item(
        attachment, QStringLiteral("insert into texdetail (de_date, de_product, de_gukuk, de_su, de_dan, de_salegum,"
                                   " de_salevat, de_salesum, de_wol, de_il, de_bigo, de_dno) values (:date, :product, '',"
                                   " 0, 0, :gum, :vat, :sum, :wol, :il, '', :dno)"));
    // distinct, because a deal with three lines in the period would otherwise come up three times
    // and be marked three times.
    bench::raw::Statement deals(attachment,
                                QStringLiteral("select distinct ch_dno from maechul where ") + kLineSet
                                    + QStringLiteral(" and (ch_cu_no = :cu_no)"));
    bench::raw::Statement mark(attachment, QStringLiteral("update maechul_sum set cs_tax = 'Y' where cs_no = :k"));
    bench::raw::Statement unmark(attachment, kUnmark), marked(attachment, kMarked), written(attachment, kWritten),
        counter(attachment, kCounter);
    // Bound once: the period is the same for all iterations, and only cu_no changes between
    // executions of deals.
    for (bench::raw::Statement *s : {&deals, &unmark, &marked}) {
        s->bind("startdate", env->criteria.start);
        s->bind("enddate", env->criteria.end);
    }
    written.bind("key", env->keyBefore);
    counter.bind("b1", env->month);
    lock.bind("b1", env->month);
    counterInsert.bind("b1", env->month);
    counterUpdate.bind("b1", env->month);

    std::vector<double> programMs, bareMs;
    for (auto _ : state) {
        // The program's run.
        {
            // The run joins this transaction, of the kind it would start itself.
            d.begin(db::TransactionKind::Prepared);
            // Outside the timed part, as is the same step on the bare side. Without it, deals
            // already at 'Y' would be counted as the run's marks.
            db::execWrite(d, kUnmark, period);
            // A copy made before the clock starts: the run gets rows of its own, and env->rows
            // stays as loaded for the bare side and for wrong().
            std::vector<BatchRow> rows = env->rows;
            QuietHost host;
            const auto start = std::chrono::steady_clock::now();
            BatchRun(d, window(), rows, env->criteria, host).saveOnly();
            programMs.push_back(since(start));
            Written w;
            // Read before the rollback and on the same connection, since the uncommitted documents
            // can be seen only inside this transaction.
            const db::RowSet q = db::readRows(d, kWritten, {{QStringLiteral("key"), env->keyBefore}});
            w.documents = int(q.integer(0, 0));
            w.total = q.real(0, 1);
            w.items = int(q.integer(0, 2));
            w.marked = db::scalarInt(d, kMarked, period);
            w.counter = db::scalarText(d, kCounter, {{QStringLiteral("b1"), env->month}}).toInt();
            d.rollback();
            // The run's own messages come first: they say more than the wrong counts they would
            // lead to.
            if (!host.errors.isEmpty())
                fail(state, "window", host.errors.join(QStringLiteral("; ")));
            else if (const QString why = wrong(w); !why.isEmpty())
                fail(state, "window", why);
        }
        // The bare statements.
        {
            bench::raw::Transaction t(attachment, bench::raw::Transaction::ReadWrite);
            unmark.execute(t);
            const auto start = std::chrono::steady_clock::now();
            // Serials are counted here in memory; the value the lock statement reads is not used,
            // just whether a row exists.
            int next = env->counterBefore;
            for (const BatchRow &r : env->rows) {
                lock.execute(t);
                const bool exists = lock.next();
                if (exists)
                    while (lock.next()) {
                    }
                // With the counter at 41 the next serial is 42, written as "0042".
                const QString b2 = app::ZeroPadLeft(QString::number(++next), 4);
                const QString date = r.date.toString(QStringLiteral("yyyy-MM-dd"));
                header.bind("date", date);
                header.bind("saup", r.saup);
                header.bind("name", r.name.left(20));
                header.bind("boss", r.daepyo);
                header.bind("add1", r.add1);
                header.bind("add2", r.add2);
                header.bind("uptae", r.uptae);
                header.bind("jong", r.jongmok);
                header.bind("sum", *r.sum);
                header.bind("gum", *r.gum);
                header.bind("vat", *r.vat);
                header.bind("b1", env->month);
                header.bind("b2", b2);
                header.bind("side", QStringLiteral("매출"));
                header.bind("sub", r.subcode);
                header.bind("d1", r.damdang1);
                header.bind("t1", r.tel1);
                header.bind("e1", r.email1);
                header.bind("d2", r.damdang2);
                header.bind("t2", r.tel2);
                header.bind("e2", r.email2);
                // Must come before the item row, which points to the document through this key.
                const int key = int(header.executeReturning(t));
                // The month's first serial inserts the counter row if there was none; otherwise
                // the row is updated. With no row and a count of 0, the first document has next at
                // 1, and 1 > 1 is false, so it inserts; the second has 2 > 1 and updates.
                bench::raw::Statement &c = exists || next > env->counterBefore + 1 ? counterUpdate : counterInsert;
                c.bind("b2", b2);
                c.execute(t);
                item.bind("date", date);
                item.bind("product", r.pummyung);
                item.bind("gum", *r.gum);
                item.bind("vat", *r.vat);
                item.bind("sum", *r.sum);
                // Month and day are cut from the text: "2024-03-31" gives "03" and "31".
                item.bind("wol", date.mid(5, 2));
                item.bind("il", date.mid(8, 2));
                item.bind("dno", key);
                item.execute(t);
                deals.bind("cu_no", r.cu_no);
                deals.execute(t);
                // The keys are all fetched before any mark is written, so the cursor on maechul is
                // done by the time the updates start, and these then go in ascending key order.
                std::vector<int> keys;
                while (deals.next())
                    keys.push_back(int(deals.integer(0)));
                std::sort(keys.begin(), keys.end());
                for (int k : keys) {
                    mark.bind("k", k);
                    mark.execute(t);
                }
            }
            bareMs.push_back(since(start));
            Written w;
            written.execute(t);
            written.next();
            w.documents = int(written.integer(0));
            w.total = written.real(1);
            w.items = int(written.integer(2));
            while (written.next()) {
            }
            marked.execute(t);
            marked.next();
            w.marked = int(marked.integer(0));
            while (marked.next()) {
            }
            counter.execute(t);
            // With no counter row the figure stays 0, which wrong() reports, as it expects
            // counterBefore plus at least one.
            if (counter.next())
                w.counter = QString::fromUtf8(counter.bytes(0).data(), qsizetype(counter.bytes(0).size())).toInt();
            while (counter.next()) {
            }
            if (const QString why = wrong(w); !why.isEmpty())
                fail(state, "bare", why);
        } // rolled back
    }
    // Takes its own copy to sort. Five timings give index 2, the third smallest; an even number
    // gives the upper of the middle two, and none gives 0.
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    bench::perIteration["window"] = median(programMs);
    bench::perIteration["bare"] = median(bareMs);
    state.counters["documents"] = double(env->rows.size());
}

// Opens the database first, then reads the figures the checks compare against, all before a side
// has written anything. The rows come before their total, and the month before its counter.
void prepare()
{
    env = std::make_unique<Env>();
    db::Database &d = env->dm.FDConnection1;
    d.open(bench::benchDatabase());
    env->dm.InfoSetting();
    const QDate last = bench::lastDataDay();
    env->criteria.start = QDate(last.year(), last.month(), 1).toString(QStringLiteral("yyyy-MM-dd"));
    env->criteria.end = last.toString(QStringLiteral("yyyy-MM-dd"));
    env->rows = LoadBatchRows(d, window(), env->criteria, {last, QStringLiteral("영수"), {}});
    // Saved under the month of the period's last day, whatever the counter of other months holds.
    env->month = invoices::serialMonth(env->criteria.end);
    env->counterBefore = db::scalarText(d, kCounter, {{QStringLiteral("b1"), env->month}}).toInt();
    // max over an empty table is null; coalesce makes it 0, so that the new keys still compare as
    // greater.
    env->keyBefore = db::scalarInt(d, QStringLiteral("select coalesce(max(te_no), 0) from tex"));
    for (const BatchRow &r : env->rows)
        env->total += *r.sum;
    // Counts deals and not lines, matching the one update per deal: a deal with three lines adds
    // 1.
    env->marks = db::scalarInt(d, QStringLiteral("select count(distinct ch_dno) from maechul where ") + kLineSet,
                               {{QStringLiteral("startdate"), env->criteria.start},
                                {QStringLiteral("enddate"), env->criteria.end}});
    // Serials have four digits, so the last one must not pass 9999: 9900 used and 100 rows would
    // reach 10000 and stop here, while 99 rows would fit. Without rows there is nothing to time.
    // The throw ends the program before the benchmarks.
    if (env->rows.empty() || env->counterBefore + int(env->rows.size()) > 9999)
        throw std::runtime_error("batch save: no room in the month for the documents of the data");
    std::printf("data: %zu documents of the month %s to %s, %d deals to mark\n", env->rows.size(),
                env->criteria.start.toUtf8().constData(), env->criteria.end.toUtf8().constData(), env->marks);
}

void summary()
{
    std::printf("\n일괄 발급 저장 on %d customers, %d deal lines; bare = the engine's client, statements prepared once:\n",
                bench::kCustomers, bench::kDealLines);
    bench::printPairs({{"save-only run of a month (documents, serials, marks, one transaction)", "window", "bare", 2.0}},
                      "(medians)");
}

} // namespace

// Both keys are named at registration, so a throw in the shared loop fails both sides.
int main(int argc, char **argv)
{
    bench::Program p;
    p.prepare = prepare;
    p.registerAll = [] {
        bench::side("BM_BatchSave", {"window", "bare"}, BM_BatchSave)->Unit(benchmark::kMillisecond)->Iterations(5);
    };
    p.summary = summary;
    p.cleanup = [] { env.reset(); };
    return bench::runProgram(argc, argv, p);
}
