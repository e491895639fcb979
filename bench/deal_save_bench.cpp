// Saving goods deals through SaveDeal against the same rows written the cheapest bare way, the
// engine's client (statements prepared once, one committed transaction per deal, the header's
// key from its insert), and one more bare way through Qt's driver. Each side writes into a
// database of its own, made alike with every trigger of the schema (keys, present balances,
// stock), so the ratio shows our code alone. The sides alternate within one run, a batch of
// deals each in turn, so the databases grow alike and a burst of load falls on all of them.
// After the run every side's database is checked: row counts, each line under a header of its
// customer, the sums, every customer's balance and every product's stock against its rows, and
// every row and present value the same as the program's database holds.
// Run: kovantu_bench ($KOVANTU_BENCH_DEALS deals, 10 000 by default, in batches of
// $KOVANTU_BENCH_BATCH, 100 by default); the summary at the end prints the pair.

#include "benchmain.h"
#include "rawclient.h"
#include "sidebyside.h"

#include "deals/entry/dealloaders.h"
#include "deals/entry/dealsave.h"
#include "platform/db/creator.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "schema.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <numeric>
#include <stdexcept>
#include <vector>

using namespace kovantu;
using kovantu::bench::fail;
using kovantu::bench::Side;

namespace {

// The sizes fit together: 200 customers times 10 lines make the 2000 products, so the deals repeat
// their customer and products after 200. Customer 1 buys products 1 to 10 in deal 0 and again in
// deal 200. A change to one size alone breaks this cycle, though the checks still hold, as they
// work from the rows themselves.
constexpr int kLinesPerDeal = 10;
constexpr int kCustomers = 200;
constexpr int kProducts = 2000;
// Enough that the stock stays above zero at the default size: each product is sold in 50 of the 10
// 000 deals, at most 3 at a time, so 150 at most.
constexpr double kOpeningStock = 100000;
// Defaults, which prepare() may replace from the environment. The expected sums, the prepared
// states and the iteration count are all worked out from these two, so they must have their final
// values first.
int deals = 10000;
int batch = 100;
// Fixed rather than read from the clock, so that each side writes the same dates and the row by
// row comparison can hold even when a run passes midnight.
const QString kDate = QStringLiteral("2026-12-16");
const app::DealStamp kStamp = app::DealStamp::of(QDate(2026, 12, 16), QStringLiteral("bench"));

// The rows of deal `i`, the same on every side: customer and product keys from 1.
int customerOf(int deal) { return deal % kCustomers + 1; }
int productOf(int deal, int line) { return (deal * kLinesPerDeal + line) % kProducts + 1; }
// Gives 1, 2, 3, 1 and so on; the ten lines of a deal add up to 19.
double quantityOf(int line) { return 1 + line % 3; }
// Prices go from 1000 to 1090 in whole tens, so a tenth of any line amount is a whole number too.
// That keeps the sums exact in a double, and the checks can compare them with ==.
double priceOf(int line) { return 1000 + 10 * line; }

// The sums the checks want, worked out from the row functions and not from any database, so that
// an error shared by all three sides still shows.
struct Expected {
    double total = 0;    // sum of the header totals: the customers' balances
    double quantity = 0; // sum of the line quantities: the stock sold
};

// Adds up the deals line by line. One deal comes to 19 870 of amounts and 1 987 of tax, 21 857 in
// all, with a quantity of 19; 10 000 deals give 218 570 000 and 190 000.
Expected expected()
{
    Expected e;
    for (int deal = 0; deal < deals; ++deal)
        for (int l = 0; l < kLinesPerDeal; ++l) {
            // The tax is rounded on each line, as in dealState() and both bare sides. The
            // multiplication by 0.1 can leave a tiny binary remainder, which the rounding takes
            // away.
            const double gum = quantityOf(l) * priceOf(l);
            e.total += gum + std::round(gum * 0.1);
            e.quantity += quantityOf(l);
        }
    return e;
}

// Makes one side's database: the schema first, then the customers and products the deals refer to.
// Called once for each side with the same rows, so that the three start alike; the returned
// settings are what the run and the checks open later.
db::ConnectionSettings makeDatabase(const QTemporaryDir &dir, const char *name)
{
    db::ConnectionSettings s;
    s.location = dir.filePath(QString::fromLatin1(name));
    db::createDatabaseWithSchema(s, schema::businessScripts());
    db::Database d(QStringLiteral("setup"));
    d.open(s);
    // One transaction for all the master rows, so the set-up pays for one commit instead of 2200.
    db::withTransaction(d, [&] {
        // The keys are given outright and run from 1, as customerOf() expects. The opening balance
        // is 0, so in the end the balances must add up to the deal totals alone.
        for (int c = 1; c <= kCustomers; ++c)
            db::execWrite(d, QStringLiteral("insert into customer (cu_no, cu_code, cu_nick, cu_won) values (:n, :code, :nick, 0)"),
                          {{"n", c}, {"code", QStringLiteral("C%1").arg(c)}, {"nick", QStringLiteral("거래처%1").arg(c)}});
        for (int p = 1; p <= kProducts; ++p)
            db::execWrite(d, QStringLiteral("insert into product (pr_no, pr_code, pr_pummyung, pr_su) values (:n, :code, :name, :su)"),
                          {{"n", p}, {"code", QStringLiteral("P%1").arg(p)}, {"name", QStringLiteral("제품%1").arg(p)},
                           {"su", kOpeningStock}});
    });
    return s;
}

// Turns a failed condition into an exception. In checkDatabase() it is caught and becomes the
// reason for that side; in the timed batches nothing here catches it, so it leaves the benchmark.
void check(bool ok, const QString &what)
{
    if (!ok)
        throw std::runtime_error(what.toStdString());
}

// Builds the state of a new sale in memory. The values must be those the bare inserts bind for the
// same deal, since checkDatabase() compares the stored rows column by column and one differing
// text is enough to fail a side.
app::DealEntryState dealState(int deal)
{
    app::DealEntryState s;
    s.WorkKind = QStringLiteral("DealSale");
    s.dte_date = kDate;
    const int c = customerOf(deal);
    s.cu_no = c;
    s.edt_cucode = QStringLiteral("C%1").arg(c);
    s.edt_customer = QStringLiteral("거래처%1").arg(c);
    s.mae_gerae = QStringLiteral("A");
    s.maGrid1TV1.reserve(kLinesPerDeal);
    for (int l = 0; l < kLinesPerDeal; ++l) {
        app::GoodsLine line;
        const int p = productOf(deal, l);
        line.prno = p;
        line.code = QStringLiteral("P%1").arg(p);
        line.pummyung = QStringLiteral("제품%1").arg(p);
        line.su = quantityOf(l);
        line.dan = priceOf(l);
        line.gum = line.su * line.dan;
        line.vat = std::round(line.gum * 0.1);
        line.sum = line.gum + line.vat;
        // kLineInsert has the literal 'O' for ch_vat; the two must stay the same.
        line.prvat = QStringLiteral("O");
        s.maGrid1TV1.push_back(line);
    }
    // Comes after the loop, since the totals can be made only when all the lines are in.
    app::SumGoodsLines(s);
    return s;
}

// ---------------------------------------------------------------- the statements of the bare sides

// The columns SaveDeal writes for a new goods deal of one part.
const QString kHeaderInsert = QStringLiteral(
    "insert into maechul_sum (cs_date, cs_cu_no, cs_da_no, cs_detail, cs_salesum, cs_gbcode_first, cs_memo, "
    "cs_maech, cs_cucode, cs_cunick, cs_dacode, cs_daname, cs_insdate, cs_insid, cs_edtdate, cs_edtid, "
    "cs_save_token, cs_supplyamt, cs_vatamt, cs_myung, cs_tax) values (:date, :cu, 0, :detail, :sum, 'A', '', "
    "'', :cucode, :cunick, '', '', :insdate, :insid, '', '', :token, :supply, :vat, 'N', 'N') returning cs_no");
// The key ch_no is not among the columns: it is left to the schema's trigger. Both bare sides use
// this text, so they differ in the way to the engine and not in the statement. If SaveDeal comes
// to write another column, it has to be added here or in kHeaderInsert, or the row comparison may
// fail.
const QString kLineInsert = QStringLiteral(
    "insert into maechul (ch_date, ch_cu_no, ch_pr_no, ch_pr_code, ch_pr_pummyung, ch_pr_gukuk, ch_pr_danwi, "
    "ch_da_no, ch_salesu, ch_saledan, ch_salegum, ch_salevat, ch_salesum, ch_vat, ch_gbcode_first, ch_dno, "
    "ch_maech, ch_cucode, ch_cunick, ch_dacode, ch_daname) values (:date, :cu, :pr, :code, :name, '', '', 0, "
    ":su, :dan, :gum, :vat, :sum, 'O', 'A', :dno, '', :cucode, :cunick, '', '')");

// What the bare sides bind, made before the run as a program would hold it.
struct Masters {
    // Indexed by the key itself, so slot 0 stays empty and customer 7 is at [7]; detail is indexed
    // by the deal number, from 0. The texts are held as UTF-8 so that the bare client has no
    // conversion to do while the clock runs.
    std::vector<QByteArray> cucode, cunick, prcode, prname;
    std::vector<QByteArray> detail; // per deal: the first product's name and the count of the others
    // The same as Qt's driver takes them.
    std::vector<QString> cucodeText, cunickText, prcodeText, prnameText, detailText;
};

// Pads the deal number to 32 characters, so deal 42 gives thirty zeros and then 42. Each deal has
// a token of its own, as the number is different.
QByteArray token(int deal)
{
    return QByteArray::number(deal).rightJustified(32, '0');
}

// ---------------------------------------------------------------- the run

// The databases lie in memory where the machine has a memory folder: the disk's flush at every
// commit then costs nothing, and what is left is the program and the engine. On a disk a busy
// machine's flushes make every side wait alike and hide the difference.
QString databaseFolder()
{
    // A missing or read-only /dev/shm is no error: the system's temporary folder takes its place,
    // and the summary prints the folder used.
    const QFileInfo shm(QStringLiteral("/dev/shm"));
    const QString base = shm.isDir() && shm.isWritable() ? shm.filePath() : QDir::tempPath();
    // QTemporaryDir replaces the six X with characters that make the name unique, so two runs at
    // once don't share a folder.
    return QDir(base).filePath(QStringLiteral("kovantu-bench-save-XXXXXX"));
}

// Everything that lives from prepare() to the cleanup. The states are not constant: SaveDeal puts
// the new key into the one it is given, so each is meant to be saved once.
struct Env {
    QTemporaryDir dir{databaseFolder()};
    db::ConnectionSettings program, client, driver;
    Expected want;
    std::vector<app::DealEntryState> states; // the program side's deals, as the window holds them
    Masters masters;
};
// A pointer, because constructing Env already creates the folder: prepare() decides when that
// happens, and the cleanup can delete the folder before the program ends.
std::unique_ptr<Env> env;

// Sets up three closures, each saving the next batch on its own connection, and lets
// bench::alternate run them in turn. The counters start at 0 on every call and the databases are
// not emptied, so the function must run once per set-up; a second run would write the deals again
// and the row counts would fail.
void BM_SaveDeals(benchmark::State &state)
{
    db::Database programDb(QStringLiteral("program")), clientDb(QStringLiteral("client")), driverDb(QStringLiteral("driver"));
    programDb.open(env->program);
    clientDb.open(env->client);
    driverDb.open(env->driver);
    const Masters &m = env->masters;

    int programNext = 0;
    // The key "save window" ties this side to the registration in main(), the reasons in
    // bench::failures and the summary; the three keys must be spelt alike in all these places.
    Side program{"save window", [&] {
                     // The last batch may be short: with 10 050 deals and batches of 100, the
                     // 101st saves 50. Once all are saved, end equals the counter and the loop
                     // does nothing.
                     const int end = std::min(deals, programNext + batch);
                     for (; programNext < end; ++programNext) {
                         app::DealEntryState &st = env->states[std::size_t(programNext)];
                         app::SaveDeal(programDb, st, kStamp);
                         check(st.MaSelectNO > 0, QStringLiteral("SaveDeal gave no key"));
                     }
                 }, {}};

    // The bare side works on the connection that the program's own Database opened, so both have
    // the same connection settings and differ just in what is done over it.
    const isc_db_handle attachment = bench::raw::attachmentOf(clientDb);
    // Prepared once for the whole run, before the timing, and executed in a new transaction for
    // each deal.
    bench::raw::Statement header(attachment, kHeaderInsert), line(attachment, kLineInsert);
    for (bench::raw::Statement *s : {&header, &line})
        s->bind("date", kDate);
    // The date and the stamp are the same for all deals, so they are bound once here. This relies
    // on a statement keeping its bound values from one execution to the next.
    header.bind("insdate", kStamp.date);
    header.bind("insid", kStamp.id);
    int clientNext = 0;
    Side client{"save bare", [&] {
                    const int end = std::min(deals, clientNext + batch);
                    for (; clientNext < end; ++clientNext) {
                        const int deal = clientNext, c = customerOf(deal);
                        double supply = 0, vat = 0;
                        // The totals come first because the header is inserted before its lines,
                        // and the header has to go first because the lines need its key.
                        for (int l = 0; l < kLinesPerDeal; ++l) {
                            const double gum = quantityOf(l) * priceOf(l);
                            supply += gum;
                            vat += std::round(gum * 0.1);
                        }
                        bench::raw::Transaction t(attachment, bench::raw::Transaction::ReadWrite);
                        header.bind("cu", c);
                        header.bind("detail", m.detail[std::size_t(deal)]);
                        header.bind("sum", supply + vat);
                        header.bind("cucode", m.cucode[std::size_t(c)]);
                        header.bind("cunick", m.cunick[std::size_t(c)]);
                        header.bind("token", token(deal));
                        header.bind("supply", supply);
                        header.bind("vat", vat);
                        const int key = int(header.executeReturning(t));
                        check(key > 0, QStringLiteral("the header insert gave no key"));
                        // These four are the same on all lines of the deal, so they are bound once
                        // per deal, outside the line loop.
                        line.bind("cu", c);
                        line.bind("dno", key);
                        line.bind("cucode", m.cucode[std::size_t(c)]);
                        line.bind("cunick", m.cunick[std::size_t(c)]);
                        for (int l = 0; l < kLinesPerDeal; ++l) {
                            const int p = productOf(deal, l);
                            const double gum = quantityOf(l) * priceOf(l), lineVat = std::round(gum * 0.1);
                            line.bind("pr", p);
                            line.bind("code", m.prcode[std::size_t(p)]);
                            line.bind("name", m.prname[std::size_t(p)]);
                            line.bind("su", quantityOf(l));
                            line.bind("dan", priceOf(l));
                            line.bind("gum", gum);
                            line.bind("vat", lineVat);
                            line.bind("sum", gum + lineVat);
                            line.execute(t);
                        }
                        // Header, lines and whatever the triggers changed become permanent
                        // together, one commit for each deal as on the other sides.
                        t.commit();
                    }
                }, {}};

    // A QSqlDatabase is a handle to a shared connection, so this is the one driverDb has opened
    // and not a second one.
    QSqlDatabase qt = driverDb.sql();
    int driverNext = 0;
    Side driver{"save qt", [&] {
                    const int end = std::min(deals, driverNext + batch);
                    for (; driverNext < end; ++driverNext) {
                        const int deal = driverNext, c = customerOf(deal);
                        double supply = 0, vat = 0;
                        for (int l = 0; l < kLinesPerDeal; ++l) {
                            const double gum = quantityOf(l) * priceOf(l);
                            supply += gum;
                            vat += std::round(gum * 0.1);
                        }
                        if (!qt.transaction())
                            throw db::DbError(QStringLiteral("start transaction"), qt.lastError());
                        // Qt's driver ties a prepared statement to the transaction it ran in.
                        QSqlQuery h(qt), l(qt);
                        if (!h.prepare(kHeaderInsert) || !l.prepare(kLineInsert))
                            throw db::DbError(QStringLiteral("prepare"), h.lastError());
                        // The queries are new for each deal, so even the fixed date and stamp have
                        // to be bound again, unlike on the client side.
                        h.bindValue(QStringLiteral(":date"), kDate);
                        h.bindValue(QStringLiteral(":cu"), c);
                        h.bindValue(QStringLiteral(":detail"), m.detailText[std::size_t(deal)]);
                        h.bindValue(QStringLiteral(":sum"), supply + vat);
                        h.bindValue(QStringLiteral(":cucode"), m.cucodeText[std::size_t(c)]);
                        h.bindValue(QStringLiteral(":cunick"), m.cunickText[std::size_t(c)]);
                        h.bindValue(QStringLiteral(":insdate"), kStamp.date);
                        h.bindValue(QStringLiteral(":insid"), kStamp.id);
                        h.bindValue(QStringLiteral(":token"), QString::fromLatin1(token(deal)));
                        h.bindValue(QStringLiteral(":supply"), supply);
                        h.bindValue(QStringLiteral(":vat"), vat);
                        // The returning clause gives one row; next() has to step onto it before
                        // value(0) can be read.
                        if (!h.exec() || !h.next())
                            throw db::DbError(QStringLiteral("header insert"), h.lastError());
                        const int key = h.value(0).toInt();
                        check(key > 0, QStringLiteral("the header insert gave no key"));
                        for (int n = 0; n < kLinesPerDeal; ++n) {
                            const int p = productOf(deal, n);
                            const double gum = quantityOf(n) * priceOf(n), lineVat = std::round(gum * 0.1);
                            l.bindValue(QStringLiteral(":date"), kDate);
                            l.bindValue(QStringLiteral(":cu"), c);
                            l.bindValue(QStringLiteral(":pr"), p);
                            l.bindValue(QStringLiteral(":code"), m.prcodeText[std::size_t(p)]);
                            l.bindValue(QStringLiteral(":name"), m.prnameText[std::size_t(p)]);
                            l.bindValue(QStringLiteral(":su"), quantityOf(n));
                            l.bindValue(QStringLiteral(":dan"), priceOf(n));
                            l.bindValue(QStringLiteral(":gum"), gum);
                            l.bindValue(QStringLiteral(":vat"), lineVat);
                            l.bindValue(QStringLiteral(":sum"), gum + lineVat);
                            l.bindValue(QStringLiteral(":dno"), key);
                            l.bindValue(QStringLiteral(":cucode"), m.cucodeText[std::size_t(c)]);
                            l.bindValue(QStringLiteral(":cunick"), m.cunickText[std::size_t(c)]);
                            if (!l.exec())
                                throw db::DbError(QStringLiteral("line insert"), l.lastError());
                        }
                        // Assigning empty queries lets go of both statements, and of the header's
                        // result that is still open, before the transaction they belong to is
                        // committed.
                        h = QSqlQuery();
                        l = QSqlQuery();
                        if (!qt.commit())
                            throw db::DbError(QStringLiteral("commit"), qt.lastError());
                    }
                }, {}};

    // Calls the three sides by turns and leaves each one's times in its ms list, which the
    // counters below add up and turn from milliseconds into seconds.
    bench::alternate(state, {&program, &client, &driver});
    for (Side *s : {&program, &client, &driver})
        state.counters[s->key + " s"] = std::accumulate(s->ms.begin(), s->ms.end(), 0.0) / 1000;
    state.counters["deals"] = deals;
    state.counters["lines"] = deals * kLinesPerDeal;
}

// ---------------------------------------------------------------- the checks

// The rows of a table in key order as text, every column but those named.
QStringList rowsOf(db::Database &d, const QString &table, const QString &key, const QStringList &skip = {})
{
    // Table and column names can't be bound as parameters, so they are put into the text; the
    // callers here pass literals. The ordering by key lets two databases be compared place by
    // place.
    QSqlQuery q = db::exec(d, QStringLiteral("select * from %1 order by %2").arg(table, key));
    const QSqlRecord r = q.record();
    // The columns to keep are picked once by name, without regard to case, so the skip list is not
    // searched again for each row.
    std::vector<int> columns;
    for (int i = 0; i < r.count(); ++i)
        if (!skip.contains(r.fieldName(i), Qt::CaseInsensitive))
            columns.push_back(i);
    QStringList out;
    while (q.next()) {
        QStringList values;
        // A null and an empty text would both come out as an empty string, and a side that wrote
        // one for the other would pass unnoticed.
        for (int i : columns)
            values << (q.isNull(i) ? QStringLiteral("<null>") : q.value(i).toString());
        out << values.join(QLatin1Char('|'));
    }
    return out;
}

// Empty when the side's database holds what it should, else the first thing wrong.
QString checkDatabase(const db::ConnectionSettings &s, const char *name, db::Database *program)
{
    // A failed check, a failed open and an error in a query all end up as the returned text. The
    // first one stops this side, and checkAll() can still go on to the next.
    try {
        db::Database d(QString::fromLatin1(name) + QStringLiteral("-check"));
        d.open(s);
        const Expected &e = env->want;
        auto count = [&](const QString &sql) { return db::scalarInt(d, sql); };
        check(count(QStringLiteral("select count(*) from maechul_sum")) == deals, QStringLiteral("header count"));
        check(count(QStringLiteral("select count(*) from maechul")) == deals * kLinesPerDeal, QStringLiteral("line count"));
        // The right number of lines doesn't prove that they belong to the right deals. This counts
        // the lines whose ch_dno leads to no header, or to one of another customer.
        check(count(QStringLiteral("select count(*) from maechul m where not exists (select 1 from maechul_sum h "
                                   "where h.cs_no = m.ch_dno and h.cs_cu_no = m.ch_cu_no)")) == 0,
              QStringLiteral("lines under headers of their customer"));
        check(count(QStringLiteral("select count(*) from maechul_sum where coalesce(cs_save_token, '') = ''")) == 0,
              QStringLiteral("a header without its save token"));
        // Compared exactly, without a tolerance, which works because all amounts are whole numbers
        // far below the limit of a double.
        check(db::scalarDouble(d, QStringLiteral("select sum(cs_salesum) from maechul_sum")) == e.total,
              QStringLiteral("header totals"));
        check(db::scalarDouble(d, QStringLiteral("select sum(ch_salesu) from maechul")) == e.quantity,
              QStringLiteral("line quantities"));
        // The triggers kept the present values: balances are the deals, stock the opening less the sales.
        check(db::scalarDouble(d, QStringLiteral("select sum(cu_nowwon) from customer")) == e.total, QStringLiteral("balances"));
        // The sum above would also be right if two customers had each other's amounts, so each is
        // checked by itself. The coalesce covers customers without deals: with 50 deals, customers
        // 51 to 200 have none and must stay at their opening balance.
        check(count(QStringLiteral("select count(*) from customer c where c.cu_nowwon <> c.cu_won + (select "
                                   "coalesce(sum(cs_salesum), 0) from maechul_sum where cs_cu_no = c.cu_no)")) == 0,
              QStringLiteral("balance of each customer"));
        check(db::scalarDouble(d, QStringLiteral("select sum(pr_su - pr_nowsu) from product")) == e.quantity,
              QStringLiteral("stock"));
        // As with the balances, each product by itself; with fewer than 200 deals some products
        // are never sold and must still have their opening stock.
        check(count(QStringLiteral("select count(*) from product p where p.pr_nowsu <> p.pr_su - (select "
                                   "coalesce(sum(ch_salesu), 0) from maechul where ch_pr_no = p.pr_no)")) == 0,
              QStringLiteral("stock of each product"));
        // Null for the program's own database, which would otherwise be compared with itself.
        if (program) {
            // The save token is left out of the comparison, but the keys are not: cs_no and ch_no
            // must agree as well. They can, since each side starts from an empty database and
            // writes the deals in the same order.
            const QStringList token{QStringLiteral("cs_save_token")};
            for (const auto &[table, key, skip] :
                 {std::tuple{QStringLiteral("maechul_sum"), QStringLiteral("cs_no"), token},
                  std::tuple{QStringLiteral("maechul"), QStringLiteral("ch_no"), QStringList()},
                  std::tuple{QStringLiteral("customer"), QStringLiteral("cu_no"), QStringList()},
                  std::tuple{QStringLiteral("product"), QStringLiteral("pr_no"), QStringList()}}) {
                // The loop goes on to the longer of the two lists, so a missing or extra row is
                // reported too. In the message value(i) is used because it gives an empty text
                // past the end, where [i] would not be allowed.
                const QStringList got = rowsOf(d, table, key, skip), want = rowsOf(*program, table, key, skip);
                for (qsizetype i = 0; i < std::max(got.size(), want.size()); ++i)
                    check(i < got.size() && i < want.size() && got[i] == want[i],
                          QStringLiteral("%1 row %2: \"%3\", the program wrote \"%4\"")
                              .arg(table).arg(i).arg(got.value(i), want.value(i)));
            }
        }
    } catch (const std::exception &ex) {
        return QString::fromUtf8(ex.what());
    }
    return {};
}

// Runs after the timing. The program's side has just the sums and counts to meet; the bare sides
// are then held against its rows as well.
void checkAll()
{
    db::Database program(QStringLiteral("program-reference"));
    program.open(env->program);
    // The cast gives all three tuples the same type; a plain nullptr would make the first a
    // different one, and the list would not compile. A side that already has a failure is passed
    // over, so its first reason is kept.
    for (const auto &[key, settings, reference] :
         {std::tuple{"save window", env->program, static_cast<db::Database *>(nullptr)},
          std::tuple{"save bare", env->client, &program}, std::tuple{"save qt", env->driver, &program}})
        if (!bench::failures.count(key))
            if (const QString why = checkDatabase(settings, key, reference); !why.isEmpty()) {
                bench::failures[key] = why.toStdString();
                std::fprintf(stderr, "CHECK FAILED: %s: %s\n", key, qPrintable(why));
            }
}

// ---------------------------------------------------------------- set-up and summary

int whole(const char *variable, int fallback)
{
    // Unset and empty both mean the default.
    const QByteArray n = qgetenv(variable);
    if (n.isEmpty())
        return fallback;
    bool ok = false;
    const int v = n.toInt(&ok);
    // Refuses text such as "12x", numbers too large for an int, and 0 or less. A batch of 0 would
    // divide by zero in the iteration count in main().
    if (!ok || v < 1)
        throw std::runtime_error(std::string(variable) + " must be a whole number of at least 1, not \"" + n.toStdString() + "\"");
    return v;
}

// Does all that must not be timed: the databases, the states and the texts. The two settings are
// read first, because everything after them is sized by the number of deals.
void prepare()
{
    deals = whole("KOVANTU_BENCH_DEALS", deals);
    batch = whole("KOVANTU_BENCH_BATCH", batch);
    env = std::make_unique<Env>();
    if (!env->dir.isValid())
        throw std::runtime_error("no temporary folder");
    env->program = makeDatabase(env->dir, "program.fdb");
    env->client = makeDatabase(env->dir, "client.fdb");
    env->driver = makeDatabase(env->dir, "driver.fdb");
    env->want = expected();
    env->states.reserve(std::size_t(deals));
    Masters &m = env->masters;
    for (int deal = 0; deal < deals; ++deal) {
        env->states.push_back(dealState(deal));
        // Made by the program's own function, so that the bare sides store the same cs_detail as
        // SaveDeal without working it out during the run.
        m.detailText.push_back(app::goodsSummary(env->states.back().maGrid1TV1));
    }
    // One more than the count, so that a key from 1 can be used as the index directly.
    m.cucodeText.resize(kCustomers + 1);
    m.cunickText.resize(kCustomers + 1);
    for (int c = 1; c <= kCustomers; ++c) {
        m.cucodeText[std::size_t(c)] = QStringLiteral("C%1").arg(c);
        m.cunickText[std::size_t(c)] = QStringLiteral("거래처%1").arg(c);
    }
    m.prcodeText.resize(kProducts + 1);
    m.prnameText.resize(kProducts + 1);
    for (int p = 1; p <= kProducts; ++p) {
        m.prcodeText[std::size_t(p)] = QStringLiteral("P%1").arg(p);
        m.prnameText[std::size_t(p)] = QStringLiteral("제품%1").arg(p);
    }
    // Appends the UTF-8 form of each list in the same order. The empty slot 0 is converted along
    // with the rest, which keeps the keys at the same index in both forms.
    for (const auto &[texts, bytes] : {std::pair{&m.detailText, &m.detail}, std::pair{&m.cucodeText, &m.cucode},
                                       std::pair{&m.cunickText, &m.cunick}, std::pair{&m.prcodeText, &m.prcode},
                                       std::pair{&m.prnameText, &m.prname}})
        for (const QString &t : *texts)
            bytes->push_back(t.toUtf8());
}

// The checks come first, so that a side that stored wrong rows is known as failed before the
// figures are printed. They open the databases again, so env must still be there.
void summary()
{
    checkAll();
    std::printf("\n%d goods deals of %d lines (%d customers, %d products), one transaction each, every trigger "
                "on every side, in batches of %d taking turns, databases in %s; bare = the engine's client:\n",
                deals, kLinesPerDeal, kCustomers, kProducts, batch, qPrintable(env->dir.path()));
    bench::printPairsWithDriver({{"deal save, one batch (SaveDeal)", "save window", "save bare", "save qt", 0}},
                                "(medians)");
}

} // namespace

int main(int argc, char **argv)
{
    kovantu::bench::Program p;
    p.prepare = prepare;
    p.registerAll = [] {
        // The count is rounded up so that a short last batch is run too: 10 000 deals in batches
        // of 100 give 10 099 / 100 = 100, and 10 050 give 101. It is fixed because the library
        // would otherwise choose its own count, and the row checks need all deals saved exactly
        // once.
        bench::side("BM_SaveDeals", {"save window", "save bare", "save qt"}, BM_SaveDeals)
            ->Unit(benchmark::kMillisecond)->Iterations((deals + batch - 1) / batch);
    };
    p.summary = summary;
    // Dropping env deletes the temporary folder with the three databases.
    p.cleanup = [] { env.reset(); };
    return kovantu::bench::runProgram(argc, argv, p);
}
