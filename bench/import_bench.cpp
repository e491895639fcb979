// The Excel imports' writes beside bare prepared inserts of the same rows: 10 000 product rows
// through the product import's rule, and 10 000 deal lines in 1 000 deals through the deal
// import, each side one transaction into a database of its own made with the whole schema
// (keys, present values by trigger), the sides taking turns, every iteration new codes. After
// the run every side's database is checked: counts, sums, each line under its header, the
// present values. The read of the 10 000-row deal workbook into preview rows is reported on its
// own.
// Run: kovantu_bench_import ($KOVANTU_BENCH_IMPORT_ROWS rows, 10 000 by default).

#include "benchmain.h"
#include "rawclient.h"
#include "sidebyside.h"

#include "deals/entry/saleimport.h"
#include "masters/products/productimport.h"
#include "platform/db/creator.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/xlsx/workbook.h"
#include "schema.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

using namespace kovantu;
using kovantu::bench::fail;
using kovantu::bench::Side;

namespace {

// Products per round and also deal lines per round. prepare() accepts only multiples of
// kLinesPerDeal, and the block loops of the bare deal side and the header count rely on that.
int rows = 10000;
// The text " 외 9" in the bare deal side stands for the other lines of a deal, which is this number
// less one, so the two have to change together.
constexpr int kLinesPerDeal = 10;
constexpr int kCustomers = 100;
// Products and customers are stored under the codes D1 to D1000 and C1 to C100. dealRow() wraps
// its numbers at these limits, so every line names a stored product and customer.
constexpr int kProducts = 1000;
// A fixed stamp, passed to the import and bound by the bare side, so both write the same insert
// date and user in each run.
const app::DealStamp kStamp = app::DealStamp::of(QDate(2026, 12, 17), QStringLiteral("bench"));

// Turns a failed condition into an exception. In the timed sides and in makeDatabase() it travels
// on to the caller; checkProducts() and checkDeals() catch it and return its text.
void check(bool ok, const QString &what)
{
    if (!ok)
        throw std::runtime_error(what.toStdString());
}

// Prefers /dev/shm, which lives in memory, so that the comparison is less about the disk, and
// falls back on the temporary folder. QTemporaryDir makes the XXXXXX unique.
QString databaseFolder()
{
    const QFileInfo shm(QStringLiteral("/dev/shm"));
    const QString base = shm.isDir() && shm.isWritable() ? shm.filePath() : QDir::tempPath();
    return QDir(base).filePath(QStringLiteral("kovantu-bench-import-XXXXXX"));
}

// Gives every side the same starting state: schema, customers, products and one group. Only the
// settings are returned; the benchmarks and the checks each open a connection of their own from
// them.
db::ConnectionSettings makeDatabase(const QTemporaryDir &dir, const char *name)
{
    db::ConnectionSettings s;
    s.location = dir.filePath(QString::fromLatin1(name));
    db::createDatabaseWithSchema(s, schema::businessScripts());
    db::Database d(QStringLiteral("setup"));
    d.open(s);
    // Stock and balance columns start at 0 here, so the sums that the checks read later come from
    // the measured rounds alone. The rows go in ascending order because their generated keys have
    // to equal the numbers in their codes, such as C7 with key 7.
    db::withTransaction(d, [&] {
        for (int c = 1; c <= kCustomers; ++c)
            db::execWrite(d, QStringLiteral("insert into customer (cu_code, cu_nick, cu_won) values (:code, :nick, 0)"),
                          {{"code", QStringLiteral("C%1").arg(c)}, {"nick", QStringLiteral("거래처%1").arg(c)}});
        for (int p = 1; p <= kProducts; ++p)
            db::execWrite(d, QStringLiteral("insert into product (pr_code, pr_pummyung, pr_su) values (:code, :name, 0)"),
                          {{"code", QStringLiteral("D%1").arg(p)}, {"name", QStringLiteral("제품%1").arg(p)}});
        db::execWrite(d, QStringLiteral("insert into pr_bunryu (pb_code, pb_name) values ('G1', '철물')"));
    });
    // The bare sides name customers, products and the group by these keys.
    check(db::scalarInt(d, QStringLiteral("select max(cu_no) from customer")) == kCustomers &&
              db::scalarInt(d, QStringLiteral("select max(pr_no) from product")) == kProducts &&
              db::scalarInt(d, QStringLiteral("select pb_no from pr_bunryu")) == 1,
          QStringLiteral("the keys of a new database count from 1"));
    return s;
}

// Product row n of iteration `round`, as the preview holds it.
app::ImportRow productRow(int round, int n)
{
    // Nineteen cells, addressed by position by the bare side too. The last one, index 18, is never
    // set and stays a null QVariant.
    app::ImportRow r(19);
    // The round in the code keeps products of different rounds apart: row 5 of round 2 is R2-5.
    // The leading R also sets them off from the stored D products, which is how checkProducts()
    // selects them.
    r[0] = QStringLiteral("R%1-%2").arg(round).arg(n);
    r[1] = QStringLiteral("제품 %1").arg(n);
    r[2] = QStringLiteral("규격 %1").arg(n % 50);
    r[3] = QStringLiteral("EA");
    // Seven prices, each a little different. For n = 8 the remainder is 1, so cell 4 holds 1041
    // and cell 10 holds 1101.
    for (int c = 4; c <= 10; ++c)
        r[size_t(c)] = 1000.0 + c * 10 + n % 7;
    // Whole numbers from 0 to 19. Their sum is exact in a double, so the check on the opening
    // stock can compare with ==.
    r[11] = double(n % 20);
    r[12] = 900.0;
    r[13] = 5.0;
    r[14] = QStringLiteral("O");
    r[15] = QString();
    r[16] = QString();
    // The preview row names the group by its code. The bare side skips the look-up and writes key
    // 1, which makeDatabase() has verified for this group.
    r[17] = QStringLiteral("G1");
    return r;
}

// Deal line n (of deal n / 10), as the preview holds it.
app::ImportRow dealRow(int n)
{
    const int deal = n / kLinesPerDeal, product = n % kProducts + 1;
    const double su = 1 + n % 3, dan = 1000 + 10 * (n % 10), gum = su * dan, vat = std::round(gum * 0.1);
    return {QString::number(deal), QStringLiteral("2026-12-17"), QStringLiteral("매출"),
            QStringLiteral("C%1").arg(deal % kCustomers + 1), QStringLiteral("거래처%1").arg(deal % kCustomers + 1),
            QString(), QString(), QStringLiteral("D%1").arg(product), QStringLiteral("제품%1").arg(product),
            QStringLiteral("M8"), QStringLiteral("EA"), su, dan, gum, vat, gum + vat, QStringLiteral("별도"), QString(),
            QVariant()};
}

// :su appears twice, as opening stock and as present stock, and one bind serves both. The fixed
// group key 1 and the state 'I' are the values that checkProducts() expects on each imported
// product.
const QString kProductInsert = QStringLiteral(
    "insert into product (pr_code, pr_pummyung, pr_gukuk, pr_danwi, pr_inprice, pr_outprice, pr_outprice_b, "
    "pr_outprice_c, pr_outprice_d, pr_outprice_e, pr_outprice_f, pr_su, pr_baseprice, pr_safesu, pr_tex, pr_memo, "
    "pr_barcode, pr_pb_no, pr_nowsu, pr_inout) values (:code, :name, :gukuk, :unit, :p0, :p1, :p2, :p3, :p4, :p5, "
    ":p6, :su, :base, :safe, :tex, '', '', 1, :su, 'I')");
// The generated cs_no comes back from the insert itself, which spares a second query per deal; the
// lines store it as ch_dno.
const QString kHeaderInsert = QStringLiteral(
    "insert into maechul_sum (cs_date, cs_cu_no, cs_da_no, cs_detail, cs_salesum, cs_gbcode_first, cs_memo, "
    "cs_cucode, cs_cunick, cs_dacode, cs_daname, cs_insdate, cs_insid, cs_supplyamt, cs_vatamt, cs_myung, cs_tax) "
    "values (:date, :cu, 0, :detail, :sum, 'A', '', :cucode, :cunick, '', '', :insdate, :insid, :supply, :vat, "
    "'N', 'N') returning cs_no");
// The literals 'M8' and 'EA' repeat cells 9 and 10 of dealRow(). If that function changes them,
// this text has to follow, or the two sides no longer write the same rows.
const QString kLineInsert = QStringLiteral(
    "insert into maechul (ch_date, ch_cu_no, ch_pr_no, ch_pr_code, ch_pr_pummyung, ch_pr_gukuk, ch_pr_danwi, "
    "ch_da_no, ch_salesu, ch_saledan, ch_salegum, ch_salevat, ch_salesum, ch_vat, ch_gbcode_first, ch_dno, "
    "ch_cucode, ch_cunick, ch_dacode, ch_daname) values (:date, :cu, :pr, :code, :name, 'M8', 'EA', 0, :su, :dan, "
    ":gum, :vat, :sum, 'O', 'A', :dno, :cucode, :cunick, '', '')");

// Each side writes to a database of its own, so no side meets the rows, keys or grown indexes of
// another. The folder is declared first and therefore destroyed last.
struct Env {
    QTemporaryDir dir{databaseFolder()};
    db::ConnectionSettings productImport, productBare, dealImport, dealBare;
    // The input of both deal sides and the source of the workbook. checkDeals() also derives its
    // expected totals from these rows.
    std::vector<app::ImportRow> deals;
    QString workbook;
    // How many rounds the import sides have completed, which scales the figures expected by the
    // checks. Zero means the benchmark did not run, and then the product check expects only the
    // stored products. The bare sides have no count of their own because both sides take equal
    // turns.
    int productRounds = 0, dealRounds = 0;
};
std::unique_ptr<Env> env;

void BM_ProductImport(benchmark::State &state)
{
    db::Database importDb(QStringLiteral("product-import")), bareDb(QStringLiteral("product-bare"));
    importDb.open(env->productImport);
    bareDb.open(env->productBare);
    // Each side has its own counter, as the two take turns: both go through the same prepared
    // rounds, each at its own pace.
    int importRound = 0, bareRound = 0;
    std::vector<std::vector<app::ImportRow>> prepared;
    // All rows are built before the timing starts, one set per iteration, because a code may be
    // written once per database. A side can therefore be called at most max_iterations times.
    for (int round = 0; round < int(state.max_iterations); ++round) {
        prepared.emplace_back();
        for (int n = 0; n < rows; ++n)
            prepared.back().push_back(productRow(round, n));
    }
    Side program{"product import", [&] {
                     // The counter moves on before the result is checked, so this round's codes
                     // are used up even if the import reports a failure.
                     const app::ImportWriteResult r = app::importProducts(importDb, prepared[size_t(importRound++)]);
                     check(r.written, r.failure);
                 }, {}};
    const isc_db_handle attachment = bench::raw::attachmentOf(bareDb);
    // Prepared once and executed per row with new values. Preparing it inside the loop would add
    // the cost of parsing to the lower bound that this side stands for.
    bench::raw::Statement insert(attachment, kProductInsert);
    Side bare{"product bare", [&] {
                  bench::raw::Transaction t(attachment, bench::raw::Transaction::ReadWrite);
                  for (const app::ImportRow &r : prepared[size_t(bareRound)]) {
                      insert.bind("code", r[0].toString());
                      insert.bind("name", r[1].toString());
                      insert.bind("gukuk", r[2].toString());
                      insert.bind("unit", r[3].toString());
                      // Cells 4 to 10 go to the parameters p0 to p6 in order, so cell 6 is bound
                      // to p2.
                      for (int c = 0; c < 7; ++c)
                          insert.bind("p" + std::to_string(c), r[size_t(4 + c)].toDouble());
                      insert.bind("su", r[11].toDouble());
                      insert.bind("base", r[12].toDouble());
                      insert.bind("safe", r[13].toDouble());
                      insert.bind("tex", r[14].toString());
                      insert.execute(t);
                  }
                  // The commit lies inside the measured work, since the import's transaction ends
                  // within its own call too.
                  t.commit();
                  ++bareRound;
              }, {}};
    bench::alternate(state, {&program, &bare});
    // Kept for summary(), which checks both product databases against this one number.
    env->productRounds = importRound;
    state.counters["rows"] = rows;
}

// Unlike the products, the same deals are written again in every round: a deal gets a new
// generated key each time, so nothing collides, and all totals grow by the same amount per round.
void BM_DealImport(benchmark::State &state)
{
    db::Database importDb(QStringLiteral("deal-import")), bareDb(QStringLiteral("deal-bare"));
    importDb.open(env->dealImport);
    bareDb.open(env->dealBare);
    Side program{"deal import", [&] {
                     const app::ImportWriteResult r = app::importSales(importDb, env->deals, {}, kStamp);
                     check(r.written, r.failure);
                     // Reached only after a successful import, so a failed round is not counted.
                     ++env->dealRounds;
                 }, {}};
    const isc_db_handle attachment = bench::raw::attachmentOf(bareDb);
    bench::raw::Statement header(attachment, kHeaderInsert), line(attachment, kLineInsert);
    // The stamp is the same for every deal, so it is bound once and stays in place while the loop
    // binds the other parameters anew.
    header.bind("insdate", kStamp.date);
    header.bind("insid", kStamp.id);
    Side bare{"deal bare", [&] {
                  bench::raw::Transaction t(attachment, bench::raw::Transaction::ReadWrite);
                  const std::vector<app::ImportRow> &d = env->deals;
                  // Takes the lines in blocks of ten, one block per deal. The inner loops do not
                  // test for the end of the vector; the multiple of ten enforced in prepare() is
                  // what keeps them inside it.
                  for (size_t first = 0; first < d.size(); first += kLinesPerDeal) {
                      const app::ImportRow &g = d[first];
                      // Cuts the letter off the code: C3 gives 3, which is the customer's key
                      // because makeDatabase() has checked that keys and codes agree. The product
                      // key below is found the same way.
                      const int cu = g[3].toString().mid(1).toInt();
                      // The header stores the totals of its lines, so they are added up before it
                      // is written. For deal 0 that gives a supply amount of 19870, tax 1987 and a
                      // sum of 21857.
                      double supply = 0, vat = 0, sum = 0;
                      for (size_t i = first; i < first + kLinesPerDeal; ++i) {
                          supply += d[i][13].toDouble();
                          vat += d[i][14].toDouble();
                          sum += d[i][15].toDouble();
                      }
                      header.bind("date", g[1].toString());
                      header.bind("cu", cu);
                      // The first product's name followed by the number of further lines, nine in
                      // a deal of ten.
                      header.bind("detail", g[8].toString() + QStringLiteral(" 외 9"));
                      header.bind("sum", sum);
                      header.bind("cucode", g[3].toString());
                      header.bind("cunick", g[4].toString());
                      header.bind("supply", supply);
                      header.bind("vat", vat);
                      // The header has to be inserted before its lines, because they carry its
                      // key. Both are in the same transaction, so a failure leaves neither a
                      // header without lines nor lines without a header.
                      const int key = int(header.executeReturning(t));
                      for (size_t i = first; i < first + kLinesPerDeal; ++i) {
                          const app::ImportRow &r = d[i];
                          // Date and customer come from the deal's first row, the rest from the
                          // line's own row. dealRow() gives all ten lines of a deal the same date
                          // and customer, so nothing is lost by this.
                          line.bind("date", g[1].toString());
                          line.bind("cu", cu);
                          line.bind("pr", r[7].toString().mid(1).toInt());
                          line.bind("code", r[7].toString());
                          line.bind("name", r[8].toString());
                          line.bind("su", r[11].toDouble());
                          line.bind("dan", r[12].toDouble());
                          line.bind("gum", r[13].toDouble());
                          line.bind("vat", r[14].toDouble());
                          line.bind("sum", r[15].toDouble());
                          line.bind("dno", key);
                          line.bind("cucode", g[3].toString());
                          line.bind("cunick", g[4].toString());
                          line.execute(t);
                      }
                  }
                  t.commit();
              }, {}};
    bench::alternate(state, {&program, &bare});
    state.counters["lines"] = rows;
}

// Has no bare counterpart, so it times itself with a Clock instead of going through alternate().
// It needs the workbook that prepare() has written.
void BM_ReadDealWorkbook(benchmark::State &state)
{
    const app::ImportDescription d = app::saleImportDescription(app::ProgramFolder(env->dir.path()));
    bench::Clock clock(state);
    size_t read = 0;
    for (auto _ : state) {
        // A new reader in every iteration, so opening and parsing the file are measured each time.
        xlsx::WorkbookReader reader;
        QString error;
        if (!reader.open(env->workbook, &error)) {
            fail(state, "read workbook", error);
            return;
        }
        // Starting again from zero leaves the count of a single pass for the check after the loop.
        read = 0;
        // Row 0 holds the headers. Only readings with the outcome Row are counted, so a line that
        // the layout rejects or skips shows up as a shortfall below.
        for (int r = 1; r < reader.rowCount(); ++r)
            if (d.readRow(reader, r).outcome == app::ImportRowReading::Row)
                ++read;
    }
    clock.stop("read workbook");
    if (read != size_t(rows))
        fail(state, "read workbook", QStringLiteral("%1 rows read of %2").arg(read).arg(rows));
}

// Empty when the side's database holds what it should.
QString checkProducts(const db::ConnectionSettings &s, int rounds)
{
    // An SQL error and a failed check end the same way, as a text for summary(), so one bad
    // database does not stop the checks of the others.
    try {
        db::Database d(QStringLiteral("product-check"));
        d.open(s);
        // The 1000 stored products remain in the count: three rounds of 10 000 rows make 31 000.
        check(db::scalarInt(d, QStringLiteral("select count(*) from product")) == kProducts + rounds * rows,
              QStringLiteral("product count"));
        // Limited to codes beginning with R, because the stored D products were inserted without a
        // group or a state.
        check(db::scalarInt(d, QStringLiteral("select count(*) from product where pr_code starting with 'R' and "
                                              "(pr_nowsu <> pr_su or pr_inout <> 'I' or pr_pb_no <> 1)")) == 0,
              QStringLiteral("present stock, sale state and group of the imported products"));
        // With 10 000 rows one round adds 500 times the sum of 0 to 19, which is 95 000. The
        // stored products have an opening stock of 0 and add nothing.
        double want = 0;
        for (int n = 0; n < rows; ++n)
            want += n % 20;
        check(db::scalarDouble(d, QStringLiteral("select sum(pr_su) from product")) == want * rounds,
              QStringLiteral("opening stock"));
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

// Proves that both deal sides did the same work, including the columns that no statement here
// writes: cu_nowwon and pr_nowsu change through the schema's triggers.
QString checkDeals(const db::ConnectionSettings &s, int rounds)
{
    try {
        db::Database d(QStringLiteral("deal-check"));
        d.open(s);
        // Evaluated from left to right, and exact because rows is a multiple of ten: 3 * 10 000 /
        // 10 gives 3000 headers.
        check(db::scalarInt(d, QStringLiteral("select count(*) from maechul_sum")) == rounds * rows / kLinesPerDeal,
              QStringLiteral("header count"));
        check(db::scalarInt(d, QStringLiteral("select count(*) from maechul")) == rounds * rows, QStringLiteral("line count"));
        // Looks for the header by key and customer together, so a line attached to another
        // customer's deal counts as a mistake even though its header exists.
        check(db::scalarInt(d, QStringLiteral("select count(*) from maechul m where not exists (select 1 from maechul_sum h "
                                              "where h.cs_no = m.ch_dno and h.cs_cu_no = m.ch_cu_no)")) == 0,
              QStringLiteral("lines under headers of their customer"));
        // Expected figures of a single round, multiplied by the rounds below. They are whole
        // numbers, so the comparisons can be exact. 10 000 lines have a quantity of 19 999.
        double total = 0, quantity = 0;
        for (const app::ImportRow &r : env->deals) {
            total += r[15].toDouble();
            quantity += r[11].toDouble();
        }
        check(db::scalarDouble(d, QStringLiteral("select sum(cs_salesum) from maechul_sum")) == total * rounds,
              QStringLiteral("header totals"));
        // Balances start at 0 and each sale raises its customer's balance, so together they equal
        // the header totals.
        check(db::scalarDouble(d, QStringLiteral("select sum(cu_nowwon) from customer")) == total * rounds,
              QStringLiteral("balances"));
        // Sales take stock down from 0, so the present stock is negative and the sign is turned in
        // the query.
        check(db::scalarDouble(d, QStringLiteral("select -sum(pr_nowsu) from product")) == quantity * rounds,
              QStringLiteral("stock"));
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

void prepare()
{
    // Unset or empty keeps the default. Anything else has to be a whole number of at least 10 and
    // divisible by 10: 25 would leave a deal of five lines, which the block loops cannot handle.
    if (const QByteArray n = qgetenv("KOVANTU_BENCH_IMPORT_ROWS"); !n.isEmpty()) {
        bool ok = false;
        rows = n.toInt(&ok);
        if (!ok || rows < kLinesPerDeal || rows % kLinesPerDeal != 0)
            throw std::runtime_error("KOVANTU_BENCH_IMPORT_ROWS must be a multiple of 10");
    }
    env = std::make_unique<Env>();
    // Checked before anything is created, since the databases and the workbook all go into this
    // folder.
    if (!env->dir.isValid())
        throw std::runtime_error("no temporary folder");
    env->productImport = makeDatabase(env->dir, "product-import.fdb");
    env->productBare = makeDatabase(env->dir, "product-bare.fdb");
    env->dealImport = makeDatabase(env->dir, "deal-import.fdb");
    env->dealBare = makeDatabase(env->dir, "deal-bare.fdb");
    // Has to come before the workbook, which is written from these rows.
    for (int n = 0; n < rows; ++n)
        env->deals.push_back(dealRow(n));
    // The deals as a workbook of the layout, for the read.
    env->workbook = env->dir.filePath(QStringLiteral("deals.xlsx"));
    xlsx::WorkbookWriter w(env->workbook);
    // The import's own headers fix the number and order of the columns, so dealRow() has to supply
    // at least that many cells in the same order.
    const QStringList headers = app::saleImportHeaders();
    for (int c = 0; c < headers.size(); ++c)
        w.writeText(0, c, headers[c]);
    // Deal line r goes to sheet row r + 1, below the headers. Null cells and empty texts are not
    // written, so they are missing from the sheet as in a workbook where nobody filled them in.
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < headers.size(); ++c)
            if (const QVariant &v = env->deals[size_t(r)][size_t(c)]; !v.isNull() && v.toString() != QString())
                w.write(r + 1, c, v);
    QString error;
    // The writer has to be closed before the file can be read; an error at this point ends the
    // preparation instead of turning up later as a failed read.
    if (!w.close(&error))
        throw std::runtime_error(error.toStdString());
}

void summary()
{
    // All four checks run while this list is built, before the first pass of the loop. A failure
    // already recorded for a side keeps its message, as it is closer to the cause than a wrong
    // count that follows from it.
    for (const auto &[key, why] : {std::pair{"product import", checkProducts(env->productImport, env->productRounds)},
                                   std::pair{"product bare", checkProducts(env->productBare, env->productRounds)},
                                   std::pair{"deal import", checkDeals(env->dealImport, env->dealRounds)},
                                   std::pair{"deal bare", checkDeals(env->dealBare, env->dealRounds)}})
        if (!why.isEmpty() && !bench::failures.count(key)) {
            bench::failures[key] = why.toStdString();
            std::fprintf(stderr, "CHECK FAILED: %s: %s\n", key, qPrintable(why));
        }
    std::printf("\n%d rows per run, one transaction per side, every trigger on every side, sides taking turns, "
                "databases in %s; bare = prepared inserts through the engine's client:\n",
                rows, qPrintable(env->dir.path()));
    // The second and third texts of each pair are the names given to the Side objects, by which
    // the measured times are found.
    bench::printPairs({{"product import (insert by code, group look-up)", "product import", "product bare", 2.0},
                       {"deal import (1 deal per 10 lines)", "deal import", "deal bare", 2.0}},
                      "(medians)");
    // Left out when the read was not measured, for instance because a filter excluded it.
    if (bench::measured("read workbook"))
        std::printf("  read of the %d-row deal workbook into preview rows: %.1f ms\n", rows,
                    bench::perIteration["read workbook"]);
}

} // namespace

int main(int argc, char **argv)
{
    kovantu::bench::Program p;
    p.prepare = prepare;
    p.registerAll = [] {
        // Three iterations, fixed. BM_ProductImport reads this number from the state and prepares
        // that many sets of rows, so a higher count also needs more memory.
        bench::side("BM_ProductImport", {"product import", "product bare"}, BM_ProductImport)
            ->Unit(benchmark::kMillisecond)->Iterations(3);
        bench::side("BM_DealImport", {"deal import", "deal bare"}, BM_DealImport)
            ->Unit(benchmark::kMillisecond)->Iterations(3);
        bench::side("BM_ReadDealWorkbook", {"read workbook"}, BM_ReadDealWorkbook)
            ->Unit(benchmark::kMillisecond)->Iterations(3);
    };
    p.summary = summary;
    // summary() still opens the four databases and prints the folder, so env may be released only
    // after it. Resetting it deletes the folder with the databases and the workbook.
    p.cleanup = [] { env.reset(); };
    return kovantu::bench::runProgram(argc, argv, p);
}
