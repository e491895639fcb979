// Saving paper tax invoices through the one writer (writeInvoice in the window's prepared transaction: the
// counter row locked, the header's key from its insert, four item rows, the counter, the deal's
// invoiced flag) against the same rows written the cheapest bare way, the engine's client with
// every statement prepared once and one committed transaction per document. Each side writes into
// a database of its own, made alike from the schema with the same deals, and the sides take turns
// a batch of documents each. After the run both databases are checked: the document, item and
// counter rows, the serials 0001 upward, the totals, every deal flagged, and every stored row the
// same on both sides.
// Run: kovantu_bench_invoice_save ($KOVANTU_BENCH_INVOICES documents, 1 000 by default, in
// batches of $KOVANTU_BENCH_BATCH, 100 by default); the summary prints the pair.

#include "benchmain.h"
#include "rawclient.h"
#include "sidebyside.h"

#include "app/libmain.h"
#include "invoices/paper/invoicerecords.h"
#include "platform/db/creator.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "schema.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <vector>

using namespace kovantu;
using kovantu::bench::Side;

namespace {

// checkDatabase() expects documents * kLines item rows, so both writers must store exactly this
// many per document.
constexpr int kLines = 4;
// Defaults that prepare() replaces from the environment before it builds the databases and the
// documents.
int documents = 1000;
int batch = 100;
const QString kDate = QStringLiteral("2026-12-16");
// The first part of the serial and the key of the counter row. As all documents share it, a run
// works on a single serial_count row per database.
const QString kMonth = QStringLiteral("2612");

double quantityOf(int line) { return 1 + line; }
double priceOf(int doc, int line) { return 1000 + doc % 97 + 10 * line; }
double supplyOf(int doc, int line) { return quantityOf(line) * priceOf(doc, line); }
double vatOf(int doc, int line) { return invoices::roundWon(supplyOf(doc, line) * 0.1); }

// Throws rather than returns, so a failed check inside a batch leaves that batch at once. In
// checkDatabase() the exception is caught and its text becomes the result.
void check(bool ok, const QString &what)
{
    if (!ok)
        throw std::runtime_error(what.toStdString());
}

// Turns the zero-based document index into its serial: 0 gives "0001", 41 gives "0042". Four
// digits reach 9999, which is also the largest count whole() accepts.
QString serialOf(int doc) { return app::ZeroPadLeft(QString::number(doc + 1), 4); }

// Deal headers 1 … documents of one customer, none invoiced yet.
db::ConnectionSettings makeDatabase(const QTemporaryDir &dir, const char *name)
{
    // The deal keys are set explicitly from 1 to documents, so document index doc belongs to deal
    // doc + 1 on both sides without a lookup.
    db::ConnectionSettings s;
    s.location = dir.filePath(QString::fromLatin1(name));
    db::createDatabaseWithSchema(s, schema::businessScripts());
    db::Database d(QStringLiteral("setup"));
    d.open(s);
    db::withTransaction(d, [&] {
        db::execWrite(d, QStringLiteral("insert into customer (cu_no, cu_code, cu_nick, cu_won) values (1, 'C1', '거래처', 0)"));
        for (int i = 1; i <= documents; ++i)
            db::execWrite(d, QStringLiteral("insert into maechul_sum (cs_no, cs_date, cs_cu_no, cs_salesum, cs_gbcode_first,"
                                            " cs_tax) values (:n, :date, 1, 0, 'A', 'N')"),
                          {{"n", i}, {"date", kDate}});
    });
    return s;
}

// Builds the document in memory with its totals already added up. The constants here have to agree
// with the literals in kHeader and kLine, or the row comparison in checkDatabase() fails.
invoices::InvoiceDocument documentOf(int doc)
{
    invoices::InvoiceDocument d;
    d.date = kDate;
    d.bun1 = kMonth;
    d.bun2 = serialOf(doc);
    d.yc = QStringLiteral("c");
    d.gubun = QStringLiteral("매출");
    d.saup = QStringLiteral("220-81-62517");
    // Fifty names repeat over the run: documents 3 and 53 both get the name ending in 3.
    d.name = QStringLiteral("받는상사%1").arg(doc % 50);
    d.captain = QStringLiteral("박상무");
    d.add1 = QStringLiteral("부산광역시 해운대구 센텀로 1");
    d.uptae = QStringLiteral("제조");
    d.jongmok = QStringLiteral("기계");
    d.doctype = QStringLiteral("01");
    for (int l = 0; l < kLines; ++l) {
        d.lines.push_back({QStringLiteral("12"), QStringLiteral("16"), QStringLiteral("품목%1").arg(l),
                           QStringLiteral("규격"), QString(), quantityOf(l), priceOf(doc, l), supplyOf(doc, l),
                           vatOf(doc, l)});
        // The header totals grow from the same amounts the lines carry, and salesum is taken after
        // the loop, once both parts are complete.
        d.salegum += supplyOf(doc, l);
        d.salevat += vatOf(doc, l);
    }
    d.salesum = d.salegum + d.salevat;
    return d;
}

// Prefers the memory file system at /dev/shm, which keeps disk speed out of the comparison, and
// falls back to the temporary directory where that is absent or not writable. QTemporaryDir
// replaces the six X characters with a unique ending.
QString databaseFolder()
{
    const QFileInfo shm(QStringLiteral("/dev/shm"));
    const QString base = shm.isDir() && shm.isWritable() ? shm.filePath() : QDir::tempPath();
    return QDir(base).filePath(QStringLiteral("kovantu-bench-invoice-XXXXXX"));
}

// Owns the folder with both database files. QTemporaryDir deletes the folder when it is destroyed,
// so the databases last as long as this object.
struct Env {
    QTemporaryDir dir{databaseFolder()};
    db::ConnectionSettings program, client;
    std::vector<invoices::InvoiceDocument> docs;
    // The customer names already encoded as UTF-8, at the same index as docs, so the bare side
    // does not convert them while it is timed.
    std::vector<QByteArray> names;
};
// Null until prepare() fills it and again after cleanup, so the code that reads it must run
// between the two.
std::unique_ptr<Env> env;

// In Firebird "with lock" holds the selected row until the transaction ends. When the month has no
// row yet the select returns nothing, and the bare side takes that as its sign to insert one.
const QString kLock = QStringLiteral("select sc_bun2 from serial_count where sc_bun1 = :b1 with lock");
// The fixed columns are literals and just five values change between documents; "returning te_no"
// hands back the key the item rows need.
const QString kHeader = QStringLiteral(
    "insert into tex (te_date, te_yc, te_saup, te_name, te_captain, te_add1, te_add2, te_uptae, te_jongmok, te_money,"
    " te_moneycheck, te_bill, te_uncollect, te_salesum, te_salegum, te_salevat, te_bun1, te_bun2, te_gubun, te_bigo,"
    " te_method, te_doctype, te_return) values (:date, 'c', '220-81-62517', :name, '박상무', '부산광역시 해운대구 센텀로 1',"
    " '', '제조', '기계', 0, 0, 0, 0, :sum, :gum, :vat, :b1, :b2, '매출', '', 'P', '01', 'OK') returning te_no");
const QString kCounterInsert = QStringLiteral("insert into serial_count (sc_bun1, sc_bun2) values (:b1, :b2)");
const QString kCounterUpdate = QStringLiteral("update serial_count set sc_bun2 = :b2 where sc_bun1 = :b1");
const QString kLine = QStringLiteral(
    "insert into texdetail (de_date, de_product, de_gukuk, de_su, de_dan, de_salegum, de_salevat, de_salesum, de_wol,"
    " de_il, de_bigo, de_dno) values (:date, :product, '규격', :su, :dan, :gum, :vat, :sum, '12', '16', '', :dno)");
const QString kFlag = QStringLiteral("update maechul_sum set cs_tax = 'Y' where cs_no = :k");

// Opens both connections and prepares the bare statements before alternate() starts, so neither
// cost falls inside a batch.
void BM_SaveInvoices(benchmark::State &state)
{
    db::Database programDb(QStringLiteral("program")), clientDb(QStringLiteral("client"));
    programDb.open(env->program);
    clientDb.open(env->client);

    // Lives outside the lambda, so each call goes on where the last batch stopped.
    int programNext = 0;
    Side program{"invoice window", [&] {
                     // The last batch may be short: with 250 documents in batches of 100 the calls
                     // cover 0-99, 100-199 and 200-249.
                     const int end = std::min(documents, programNext + batch);
                     for (; programNext < end; ++programNext) {
                         // The writer gets the keys of the deals to flag as text, here the single
                         // deal doc + 1.
                         const QStringList taxList{QString::number(programNext + 1)};
                         invoices::SaveResult r;
                         db::withPreparedTransaction(programDb, [&] {
                             r = invoices::writeInvoice(programDb, env->docs[std::size_t(programNext)], taxList);
                         });
                         // A moved serial counts as a failure, since the bare side stores
                         // serialOf(doc) for the same document and the rows would differ.
                         check(r.key > 0 && r.notice.isEmpty(), QStringLiteral("the writer gave no key or moved the serial"));
                     }
                 }, {}};

    // The handle belongs to the connection clientDb holds. The statements are declared after
    // clientDb and so are destroyed before it.
    const isc_db_handle attachment = bench::raw::attachmentOf(clientDb);
    bench::raw::Statement lock(attachment, kLock), header(attachment, kHeader), counterInsert(attachment, kCounterInsert),
        counterUpdate(attachment, kCounterUpdate), line(attachment, kLine), flag(attachment, kFlag);
    // Values that stay the same for the whole run are bound once here and by the two date lines
    // below; the loop then relies on them still being bound at each execution.
    for (bench::raw::Statement *s : {&lock, &header, &counterInsert, &counterUpdate})
        s->bind("b1", kMonth);
    header.bind("date", kDate);
    line.bind("date", kDate);
    int clientNext = 0;
    Side client{"invoice bare", [&] {
                    const int end = std::min(documents, clientNext + batch);
                    for (; clientNext < end; ++clientNext) {
                        const int doc = clientNext;
                        const invoices::InvoiceDocument &d = env->docs[std::size_t(doc)];
                        bench::raw::Transaction t(attachment, bench::raw::Transaction::ReadWrite);
                        lock.execute(t);
                        // Decides further down whether the counter row is updated or inserted.
                        const bool exists = lock.next();
                        // Reads the cursor to its end, so the prepared select is finished before
                        // the next document executes it again.
                        while (exists && lock.next()) {
                        }
                        const QByteArray bun2 = serialOf(doc).toLatin1();
                        header.bind("name", env->names[std::size_t(doc)]);
                        header.bind("sum", d.salesum);
                        header.bind("gum", d.salegum);
                        header.bind("vat", d.salevat);
                        header.bind("b2", bun2);
                        const int key = int(header.executeReturning(t));
                        check(key > 0, QStringLiteral("the header insert gave no key"));
                        // The first document finds no row for the month and inserts it; once that
                        // is committed, the later ones find it and update it.
                        bench::raw::Statement &counter = exists ? counterUpdate : counterInsert;
                        counter.bind("b2", bun2);
                        counter.execute(t);
                        // Bound once per document: all of its item rows point to the header key
                        // just returned.
                        line.bind("dno", key);
                        for (int l = 0; l < kLines; ++l) {
                            line.bind("product", QStringLiteral("품목%1").arg(l));
                            line.bind("su", quantityOf(l));
                            line.bind("dan", priceOf(doc, l));
                            line.bind("gum", supplyOf(doc, l));
                            line.bind("vat", vatOf(doc, l));
                            line.bind("sum", supplyOf(doc, l) + vatOf(doc, l));
                            line.execute(t);
                        }
                        flag.bind("k", doc + 1);
                        flag.execute(t);
                        // One commit per document matches the one prepared transaction per
                        // document on the other side.
                        t.commit();
                    }
                }, {}};

    bench::alternate(state, {&program, &client});
    state.counters["documents"] = documents;
}

// Turns each row into one text with its columns joined by '|'. Sorting by the key puts matching
// rows at the same index, and "<null>" keeps a null apart from an empty string.
QStringList rowsOf(db::Database &d, const QString &table, const QString &key)
{
    QSqlQuery q = db::exec(d, QStringLiteral("select * from %1 order by %2").arg(table, key));
    const QSqlRecord r = q.record();
    QStringList out;
    while (q.next()) {
        QStringList values;
        for (int i = 0; i < r.count(); ++i)
            values << (q.isNull(i) ? QStringLiteral("<null>") : q.value(i).toString());
        out << values.join(QLatin1Char('|'));
    }
    return out;
}

// Returns an empty string when everything holds, otherwise the text of the first check that
// failed. With program null the row comparison is skipped, as for the writer's own database, which
// is the reference.
QString checkDatabase(const db::ConnectionSettings &s, const char *name, db::Database *program)
{
    try {
        db::Database d(QString::fromLatin1(name) + QStringLiteral("-check"));
        d.open(s);
        const auto count = [&](const QString &sql) { return db::scalarInt(d, sql); };
        check(count(QStringLiteral("select count(*) from tex")) == documents, QStringLiteral("document count"));
        check(count(QStringLiteral("select count(*) from texdetail")) == documents * kLines, QStringLiteral("item rows"));
        check(count(QStringLiteral("select count(*) from texdetail x where not exists (select 1 from tex where te_no = x.de_dno)"))
                  == 0,
              QStringLiteral("item rows under their documents"));
        check(count(QStringLiteral("select count(distinct te_bun2) from tex")) == documents, QStringLiteral("serials unique"));
        // The counter must hold the serial of the last document, index documents - 1: "1000" after
        // 1000 documents.
        check(db::scalarText(d, QStringLiteral("select sc_bun2 from serial_count where sc_bun1 = :m"), {{"m", kMonth}})
                  == serialOf(documents - 1),
              QStringLiteral("the counter"));
        check(count(QStringLiteral("select count(*) from maechul_sum where cs_tax = 'Y'")) == documents,
              QStringLiteral("every deal flagged"));
        double want = 0;
        for (const invoices::InvoiceDocument &doc : env->docs)
            want += doc.salesum;
        // Compared without a tolerance against the totals of the documents in memory.
        check(db::scalarDouble(d, QStringLiteral("select sum(te_salesum) from tex")) == want, QStringLiteral("totals"));
        if (program)
            for (const auto &[table, key] : {std::pair{QStringLiteral("tex"), QStringLiteral("te_no")},
                                             std::pair{QStringLiteral("texdetail"), QStringLiteral("de_no")},
                                             std::pair{QStringLiteral("serial_count"), QStringLiteral("sc_bun1")}}) {
                // The rows include the generated keys, so both databases must have handed out the
                // same keys in the same order.
                const QStringList got = rowsOf(d, table, key), wanted = rowsOf(*program, table, key);
                // Runs to the longer of the two lists, so a missing or surplus row is reported
                // too; value(i) gives an empty text past the end.
                for (qsizetype i = 0; i < std::max(got.size(), wanted.size()); ++i)
                    check(i < got.size() && i < wanted.size() && got[i] == wanted[i],
                          QStringLiteral("%1 row %2: \"%3\", the writer stored \"%4\"")
                              .arg(table).arg(i).arg(got.value(i), wanted.value(i)));
            }
    } catch (const std::exception &ex) {
        return QString::fromUtf8(ex.what());
    }
    return {};
}

// An unset or empty variable gives the fallback. Text that is no number, or a number outside 1 to
// 9999, throws instead of being replaced silently.
int whole(const char *variable, int fallback)
{
    const QByteArray n = qgetenv(variable);
    if (n.isEmpty())
        return fallback;
    bool ok = false;
    const int v = n.toInt(&ok);
    if (!ok || v < 1 || v > 9999)
        throw std::runtime_error(std::string(variable) + " must be a whole number from 1 to 9999");
    return v;
}

// The counts are read first because makeDatabase() inserts one deal per document and the loop
// builds as many documents.
void prepare()
{
    documents = whole("KOVANTU_BENCH_INVOICES", documents);
    batch = whole("KOVANTU_BENCH_BATCH", batch);
    env = std::make_unique<Env>();
    if (!env->dir.isValid())
        throw std::runtime_error("no temporary folder");
    env->program = makeDatabase(env->dir, "program.fdb");
    env->client = makeDatabase(env->dir, "client.fdb");
    for (int doc = 0; doc < documents; ++doc) {
        env->docs.push_back(documentOf(doc));
        env->names.push_back(env->docs.back().name.toUtf8());
    }
}

void summary()
{
    db::Database program(QStringLiteral("program-reference"));
    program.open(env->program);
    // The writer's database is checked without a reference, then the bare one against it. A side
    // that already has a failure recorded is skipped, so its first message stays.
    for (const auto &[key, settings, reference] :
         {std::tuple{"invoice window", env->program, static_cast<db::Database *>(nullptr)},
          std::tuple{"invoice bare", env->client, &program}})
        if (!bench::failures.count(key))
            if (const QString why = checkDatabase(settings, key, reference); !why.isEmpty()) {
                // Recorded before printPairs() runs, under the same name the side was registered
                // with.
                bench::failures[key] = why.toStdString();
                std::fprintf(stderr, "CHECK FAILED: %s: %s\n", key, qPrintable(why));
            }
    std::printf("\n%d paper tax invoices of %d lines, each flagging a deal, one transaction each, in batches of %d "
                "taking turns, databases in %s; bare = the engine's client:\n",
                documents, kLines, batch, qPrintable(env->dir.path()));
    bench::printPairs({{"invoice save, one batch (writeInvoice)", "invoice window", "invoice bare", 1.5}}, "(medians)");
}

} // namespace

int main(int argc, char **argv)
{
    kovantu::bench::Program p;
    p.prepare = prepare;
    p.registerAll = [] {
        // Rounds up so that a short last batch still gets its turn: 250 documents in batches of
        // 100 give (250 + 99) / 100 = 3 iterations.
        bench::side("BM_SaveInvoices", {"invoice window", "invoice bare"}, BM_SaveInvoices)
            ->Unit(benchmark::kMillisecond)->Iterations((documents + batch - 1) / batch);
    };
    p.summary = summary;
    // Destroys the folder with both databases. summary() still opens them, so it has to come
    // first.
    p.cleanup = [] { env.reset(); };
    return kovantu::bench::runProgram(argc, argv, p);
}
