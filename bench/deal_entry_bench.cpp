// The deal entry's big reads on a full business (the shared benchmark data): the product
// chooser's 전체품목 with both flags and its 이전거래품목 for the customer with the most sales, and
// loading the goods lines of a stored deal of 100 lines. Each runs beside the cheapest bare way to
// the same result, the program's statement through the engine's client, and one more bare way
// through Qt's driver; the three sides run in turn and are compared by their medians. The program
// side runs the very function the window calls and is checked against statements of its own;
// each bare side is checked against the program's rows (keys in order, flags, amounts), so a
// failing side cannot pass as fast. Run: kovantu_bench_dealentry; the summary at the end prints
// the pairs.

#include "benchmain.h"
#include "datagen.h"
#include "rawclient.h"
#include "sidebyside.h"

#include "deals/entry/dealloaders.h"
#include "deals/entry/dealstate.h"
#include "deals/entry/productchoicelists.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

using namespace kovantu;
using kovantu::bench::fail;
using kovantu::bench::Side;

namespace {

// The statements of the chooser and the loader as the program runs them: 코드순, the sale side,
// level price A, no search text and no group.
const QString kAllProducts = QStringLiteral(
    "select p.pr_no, p.pr_code, p.pr_pummyung, p.pr_gukuk, p.pr_danwi, p.pr_inprice, p.pr_outprice, p.pr_tex, "
    "p.pr_nowsu, p.pr_safesu, "
    "(select count(*) from assignmentprice a where a.ap_prno = p.pr_no and a.ap_cuno = :cu "
    "and a.ap_typedeal = :side), "
    "case when exists (select 1 from maechul m where m.ch_pr_no = p.pr_no and m.ch_cu_no = :cu "
    "and m.ch_gbcode_first = :side) then 1 else 0 end "
    "from product p where p.pr_inout = :onsale order by p.pr_code");
// The inner select finds each product's last date on the asked side, and the join fetches that
// day's lines. Grouping by the plain columns folds equal lines into one: two lines of a product
// with the same day, kind, quantity, price and tax give one row. The join does not ask for the
// side again, so lines of another kind on that day come out as rows of their own; the count in
// prepare() follows the same rule. ch_pr_code is not a grouping column, hence the min() in the
// order.
const QString kPreviousProducts = QStringLiteral(
    "select m.ch_date, p.pr_no, p.pr_code, p.pr_pummyung, p.pr_gukuk, p.pr_danwi, m.ch_gbcode_first, "
    "m.ch_salesu, m.ch_saledan, m.ch_vat, p.pr_nowsu, p.pr_safesu "
    "from (select ch_pr_no as last_pr, max(ch_date) as last_date from maechul "
    "where ch_cu_no = :cu and ch_pr_no <> 0 and ch_gbcode_first = :side group by ch_pr_no) l "
    "join maechul m on m.ch_pr_no = l.last_pr and m.ch_date = l.last_date and m.ch_cu_no = :cu "
    "join product p on p.pr_no = m.ch_pr_no "
    "where p.pr_inout = :onsale group by m.ch_date, p.pr_no, p.pr_code, p.pr_pummyung, p.pr_gukuk, p.pr_danwi, "
    "m.ch_gbcode_first, m.ch_salesu, m.ch_saledan, m.ch_vat, p.pr_nowsu, p.pr_safesu order by min(m.ch_pr_code)");
// BM_StoredDeal reads columns 0 (ch_no) and 10 (ch_salesum) by position, so a column added before
// either of them shifts what it compares. The order by ch_no is the order lineKeys is read in.
const QString kGoodsLines = QStringLiteral(
    "select ch_no, ch_pr_no, ch_pr_code, ch_pr_pummyung, ch_pr_gukuk, ch_pr_danwi, ch_salesu, ch_saledan, "
    "ch_salegum, ch_salevat, ch_salesum, ch_gbcode_first, ch_vat, ch_dno, ch_maech from maechul "
    "where ch_dno = :dno order by ch_no");

// The stored deal the loader reads: written by the set-up, removed at the end.
const QString kBenchMemo = QStringLiteral("bench: deal of 100 lines");
// The product select in writeStoredDeal() has its own literal 100; change both together, or the
// count check there throws.
constexpr int kStoredLines = 100;

// What the benchmarks must find, filled once by prepare() and writeStoredDeal() and only read
// after that. The counts include the stored deal, so they hold only while that deal is in the
// database.
struct Expected {
    int customer = 0;              // the customer with the most sale lines
    std::vector<int> onSale;       // products listed in 전체품목, in code order
    int special = 0;               // of them with a special price of the customer on the sale side
    int traded = 0;                // of them with a sale line of the customer
    int previous = 0;              // rows of 이전거래품목, counted by a statement of their own
    // The key cs_no that the insert gave back; the lines point to it through ch_dno.
    int header = 0;                // the stored deal
    std::vector<int> lineKeys;     // its lines
    // Added up from quantity times price while the lines are built, not read back from the table,
    // so it checks what was stored as well as what is loaded.
    double linesTotal = 0;         // their ch_salesum
};

// Connection and expectations live and die together: prepare() makes them, the cleanup in main()
// drops them.
struct Env {
    db::Database database{QStringLiteral("deal_entry_bench")};
    Expected want;
};
// Null before prepare() and after the cleanup. The helpers below dereference it without a test, so
// they may run only in between.
std::unique_ptr<Env> env;

db::Database &database()
{
    return env->database;
}

// The raw client works on the handle taken from the program's own connection, so the bare sides
// open no second connection of their own.
isc_db_handle attachment()
{
    return bench::raw::attachmentOf(database());
}

// Must ask for the same thing as both bindChooser() overloads and the literals in prepare(): side
// A, this customer, order by code. Changing one of them alone makes the sides read different rows
// and the checks fail.
app::ChooserQuery chooserQuery()
{
    app::ChooserQuery q;
    q.side = QStringLiteral("A");
    q.cu_no = env->want.customer;
    q.clas = QStringLiteral("A");
    q.order = app::ListOrder::ByCode;
    return q;
}

// Prepares once, outside the timed part; the returned query is then executed again on every run.
// Forward-only is set before prepare so that the driver need not keep rows already passed for
// going back.
QSqlQuery driverQuery(const QString &sql)
{
    QSqlQuery q(database().sql());
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw db::DbError(QStringLiteral("prepare"), q.lastError());
    return q;
}

// Runs a prepared driver query, every value of every row taken as the driver gives it, `row`
// called on each.
template <class Row> void driverRows(QSqlQuery &q, Row row)
{
    // Executes with the values bound last, so callers bind before they call this.
    if (!q.exec())
        throw db::DbError(QStringLiteral("execute"), q.lastError());
    const int columns = q.record().count();
    while (q.next()) {
        for (int i = 0; i < columns; ++i) {
            // Each column is fetched, also those the caller does not compare, and DoNotOptimize
            // keeps the compiler from dropping the unused value. Without it this side could skip
            // work that belongs to reading a full row.
            QVariant v = q.value(i);
            benchmark::DoNotOptimize(v);
        }
        row(q);
    }
    // next() returns false at the end of the rows and on a failed fetch alike; only the error
    // tells them apart. Without this test a read that broke off would look like a short result.
    if (q.lastError().isValid())
        throw db::DbError(QStringLiteral("fetch"), q.lastError());
}

// A named placeholder is bound once however often it occurs: :cu and :side each stand twice in
// kAllProducts. The driver sides call this inside the timed function, so binding is part of their
// time.
void bindChooser(QSqlQuery &q)
{
    q.bindValue(QStringLiteral(":cu"), env->want.customer);
    q.bindValue(QStringLiteral(":side"), QStringLiteral("A"));
    q.bindValue(QStringLiteral(":onsale"), QStringLiteral("I"));
}

// The client's names go without the colon. Called once before the timing, unlike the driver's
// overload; the executions that follow reuse these values.
void bindChooser(bench::raw::Statement &s)
{
    s.bind("cu", env->want.customer);
    s.bind("side", QByteArray("A"));
    s.bind("onsale", QByteArray("I"));
}

// Returns an empty string when the rows are equal, which the callers take as a pass. The row
// number counts from 0: got {1, 2, 4} against want {1, 2, 3} reports row 2. When one list is only
// the beginning of the other, it is the length of the shorter one, so 2 rows against 3 also report
// row 2.
template <class T> QString rowsDiffer(const std::vector<T> &got, const std::vector<T> &want)
{
    if (got == want)
        return {};
    std::size_t i = 0;
    while (i < got.size() && i < want.size() && got[i] == want[i])
        ++i;
    return QStringLiteral("%1 rows, the program has %2; the first difference at row %3").arg(got.size()).arg(want.size()).arg(i);
}

// ---------------------------------------------------------------- (a) 전체품목 with both flags

// A row as both sides read it: the key and the two flags.
using ListRow = std::tuple<int, bool, bool>;

// The window's rows are checked first against the expectations of prepare(), then serve as the
// measure for the two other sides. Each side overwrites its own vector on every run, so what is
// compared is the result of its last run.
void BM_AllProducts(benchmark::State &state)
{
    const Expected &w = env->want;
    std::vector<app::ProductListRow> rows;
    Side window{"all products window", [&] { rows = app::loadAllProducts(database(), chooserQuery()); }, {}};

    // Built outside the timed function and executed anew on each run, so setting the statement up
    // is not in the bare side's time.
    bench::raw::Statement all(attachment(), kAllProducts);
    bindChooser(all);
    std::vector<ListRow> client;
    Side bare{"all products bare", [&] {
                  client.clear();
                  // The number of rows is known from prepare(), so growing the vector does not
                  // count as reading time. The driver side does the same.
                  client.reserve(w.onSale.size());
                  // A transaction of its own for each run, begun and committed inside the timed
                  // function, so its cost is part of the bare side.
                  bench::raw::Transaction t(attachment());
                  all.execute(t);
                  while (all.next())
                      client.emplace_back(int(all.integer(0)), all.integer(10) > 0, all.integer(11) > 0);
                  t.commit();
              }, {}};

    QSqlQuery q = driverQuery(kAllProducts);
    std::vector<ListRow> driver;
    Side qt{"all products qt", [&] {
                driver.clear();
                driver.reserve(w.onSale.size());
                bindChooser(q);
                // Column 10 is the count of special prices and column 11 the 0 or 1 of the exists
                // test; both become flags by "> 0", as on the bare side, so that the tuples can be
                // compared.
                driverRows(q, [&](QSqlQuery &r) {
                    driver.emplace_back(r.value(0).toInt(), r.value(10).toInt() > 0, r.value(11).toInt() > 0);
                });
            }, {}};

    bench::alternate(state, {&window, &bare, &qt});
    std::vector<ListRow> program;
    std::vector<int> keys;
    int special = 0, traded = 0;
    for (const app::ProductListRow &r : rows) {
        program.emplace_back(r.pr_no, r.hasSpecialPrice, r.tradedBefore);
        keys.push_back(r.pr_no);
        special += r.hasSpecialPrice;
        traded += r.tradedBefore;
    }
    // Comparing the whole key list catches missing, extra and reordered products. The flags are
    // compared here only as totals; which product carries them is settled by the row-by-row
    // comparison with the other sides below.
    if (keys != w.onSale || special != w.special || traded != w.traded)
        fail(state, "all products window",
             QStringLiteral("%1 rows, %2 with a special price, %3 traded; want %4, %5, %6 (or another order)")
                 .arg(rows.size()).arg(special).arg(traded).arg(w.onSale.size()).arg(w.special).arg(w.traded));
    if (const QString d = rowsDiffer(client, program); !d.isEmpty())
        fail(state, "all products bare", d);
    if (const QString d = rowsDiffer(driver, program); !d.isEmpty())
        fail(state, "all products qt", d);
    state.counters["rows"] = double(rows.size());
}

// ---------------------------------------------------------------- (b) 이전거래품목

// A row as both sides read it: date, product, kind, quantity, price.
using PreviousKey = std::tuple<std::string, int, std::string, double, double>;

// Unlike the product list, prepare() holds only a row count for this one. The contents are covered
// by comparing date, product, kind, quantity and price of every row across the three sides.
void BM_PreviousProducts(benchmark::State &state)
{
    const Expected &w = env->want;
    std::vector<app::PreviousRow> rows;
    Side window{"previous products window", [&] { rows = app::loadPreviousProducts(database(), chooserQuery()); }, {}};

    bench::raw::Statement previous(attachment(), kPreviousProducts);
    bindChooser(previous);
    std::vector<PreviousKey> client;
    Side bare{"previous products bare", [&] {
                  client.clear();
                  bench::raw::Transaction t(attachment());
                  previous.execute(t);
                  // Columns 0, 1, 6, 7 and 8 of kPreviousProducts, in the order of PreviousKey;
                  // the driver side picks the same ones.
                  while (previous.next())
                      client.emplace_back(std::string(previous.bytes(0)), int(previous.integer(1)),
                                          std::string(previous.bytes(6)), previous.real(7), previous.real(8));
                  t.commit();
              }, {}};

    QSqlQuery q = driverQuery(kPreviousProducts);
    std::vector<PreviousKey> driver;
    Side qt{"previous products qt", [&] {
                driver.clear();
                bindChooser(q);
                driverRows(q, [&](QSqlQuery &r) {
                    driver.emplace_back(r.value(0).toString().toStdString(), r.value(1).toInt(),
                                        r.value(6).toString().toStdString(), r.value(7).toDouble(), r.value(8).toDouble());
                });
            }, {}};

    bench::alternate(state, {&window, &bare, &qt});
    std::vector<PreviousKey> program;
    for (const app::PreviousRow &r : rows)
        program.emplace_back(r.date.toStdString(), r.pr_no, r.kind.toStdString(), r.su, r.dan);
    // An empty list fails even when 0 rows were expected, because three empty results would agree
    // with each other and measure nothing.
    if (int(rows.size()) != w.previous || rows.empty())
        fail(state, "previous products window", QStringLiteral("%1 rows, %2 expected").arg(rows.size()).arg(w.previous));
    if (const QString d = rowsDiffer(client, program); !d.isEmpty())
        fail(state, "previous products bare", d);
    if (const QString d = rowsDiffer(driver, program); !d.isEmpty())
        fail(state, "previous products qt", d);
    state.counters["rows"] = double(rows.size());
}

// ---------------------------------------------------------------- (c) a stored deal's lines

void BM_StoredDeal(benchmark::State &state)
{
    const Expected &w = env->want;
    // One state serves all runs of the window side. If a reload added to the lines instead of
    // replacing them, the keys would appear repeatedly and the check after the runs would fail.
    app::DealEntryState s;
    s.MaSelectNO = w.header;
    Side window{"stored deal window", [&] { app::LoadGoodsLines(database(), s); }, {}};

    bench::raw::Statement lines(attachment(), kGoodsLines);
    lines.bind("dno", w.header);
    std::vector<int> clientKeys;
    double clientTotal = 0;
    Side bare{"stored deal bare", [&] {
                  // Keys and total start afresh on each run; otherwise the second run would end
                  // with 200 keys and twice the total.
                  clientKeys.clear();
                  clientTotal = 0;
                  bench::raw::Transaction t(attachment());
                  lines.execute(t);
                  while (lines.next()) {
                      clientKeys.push_back(int(lines.integer(0)));
                      clientTotal += lines.real(10);
                  }
                  t.commit();
              }, {}};

    QSqlQuery q = driverQuery(kGoodsLines);
    std::vector<int> driverKeys;
    double driverTotal = 0;
    Side qt{"stored deal qt", [&] {
                driverKeys.clear();
                driverTotal = 0;
                q.bindValue(QStringLiteral(":dno"), w.header);
                driverRows(q, [&](QSqlQuery &r) {
                    driverKeys.push_back(r.value(0).toInt());
                    driverTotal += r.value(10).toDouble();
                });
            }, {}};

    bench::alternate(state, {&window, &bare, &qt});
    std::vector<int> keys;
    double total = 0;
    for (const app::GoodsLine &l : s.maGrid1TV1) {
        keys.push_back(l.id);
        total += l.sum;
    }
    // The totals are compared with no tolerance, so a sum that differs in its last bit fails. Both
    // the sum over the loaded lines and the deal total kept in the state must equal what
    // writeStoredDeal() added up.
    if (keys != w.lineKeys || total != w.linesTotal || s.ced_mae_sum != w.linesTotal)
        fail(state, "stored deal window",
             QStringLiteral("%1 lines of %2 (deal total %3), want %4 of %5")
                 .arg(keys.size()).arg(total).arg(s.ced_mae_sum).arg(w.lineKeys.size()).arg(w.linesTotal));
    if (clientKeys != keys || clientTotal != total)
        fail(state, "stored deal bare", QStringLiteral("%1 lines of %2, the program has %3 of %4")
                                            .arg(clientKeys.size()).arg(clientTotal).arg(keys.size()).arg(total));
    if (driverKeys != keys || driverTotal != total)
        fail(state, "stored deal qt", QStringLiteral("%1 lines of %2, the program has %3 of %4")
                                          .arg(driverKeys.size()).arg(driverTotal).arg(keys.size()).arg(total));
}

// ---------------------------------------------------------------- set-up and summary

std::vector<int> keysOf(const QString &sql, const db::Params &params = {})
{
    // Takes the first column only, in the order the statement gives; callers that compare the list
    // need an order by.
    std::vector<int> keys;
    QSqlQuery q = db::exec(database(), sql, params);
    while (q.next())
        keys.push_back(q.value(0).toInt());
    return keys;
}

// By the headers' keys: a line read by `ch_dno in (select …)` would walk every deal line.
void removeStoredDeal()
{
    // Searching by the memo instead of a remembered key also finds deals left by earlier runs,
    // however many there are. The keys are collected before the transaction starts, so no select
    // is still open while its rows are deleted. With no such deal the loop does nothing.
    const std::vector<int> headers =
        keysOf(QStringLiteral("select cs_no from maechul_sum where cs_memo = :m"), {{QStringLiteral("m"), kBenchMemo}});
    db::withTransaction(database(), [&] {
        for (int h : headers) {
            // The lines go before the header they point to.
            db::execWrite(database(), QStringLiteral("delete from maechul where ch_dno = :h"), {{QStringLiteral("h"), h}});
            db::execWrite(database(), QStringLiteral("delete from maechul_sum where cs_no = :h"), {{QStringLiteral("h"), h}});
        }
    });
}

// One sale of the customer with 100 lines of 100 products, through the triggers as a save writes.
void writeStoredDeal()
{
    Expected &w = env->want;
    db::withTransaction(database(), [&] {
        // Set to 0 inside the transaction's function, so that running that function again would
        // not add to an earlier sum.
        w.linesTotal = 0;
        // The header comes first because the lines need its key; its amount stays 0 until the
        // update at the end. With the date 2099-12-31 this deal is the last sale of its 100
        // products, so it decides which of their lines the previous-products list shows.
        w.header = db::insertReturningKey(
            database(),
            QStringLiteral("insert into maechul_sum (cs_date, cs_cu_no, cs_gbcode_first, cs_memo, cs_salesum) "
                           "values ('2099-12-31', :cu, 'A', :m, 0)"),
            QStringLiteral("cs_no"), {{QStringLiteral("cu"), w.customer}, {QStringLiteral("m"), kBenchMemo}});
        QSqlQuery products = db::exec(database(), QStringLiteral("select first 100 pr_no, pr_code, pr_pummyung, pr_gukuk, "
                                                                 "pr_danwi, pr_outprice from product order by pr_no"));
        std::vector<db::Params> lines;
        while (products.next()) {
            // The size is the number of lines built so far, so quantities run from 1 to 7 and
            // start over: the first line gets 1, the seventh 7, the eighth 1 again. At a price of
            // 500 the third line has quantity 3 and adds 1500 to the total.
            const double su = double(lines.size() % 7 + 1), dan = products.value(5).toDouble();
            w.linesTotal += su * dan;
            lines.push_back({{QStringLiteral("h"), w.header}, {QStringLiteral("cu"), w.customer},
                             {QStringLiteral("pr"), products.value(0)}, {QStringLiteral("code"), products.value(1)},
                             {QStringLiteral("n"), products.value(2)}, {QStringLiteral("g"), products.value(3)},
                             {QStringLiteral("u"), products.value(4)}, {QStringLiteral("su"), su},
                             {QStringLiteral("dan"), dan}, {QStringLiteral("sum"), su * dan}});
        }
        // Assigning an empty query releases the finished select before the inserts begin on the
        // same connection; its rows are already copied into lines.
        products = QSqlQuery();
        for (const db::Params &p : lines)
            db::execWrite(database(),
                          QStringLiteral("insert into maechul (ch_date, ch_dno, ch_gbcode_first, ch_cu_no, ch_pr_no, "
                                         "ch_pr_code, ch_pr_pummyung, ch_pr_gukuk, ch_pr_danwi, ch_salesu, ch_saledan, "
                                         "ch_salegum, ch_salesum, ch_vat) values ('2099-12-31', :h, 'A', :cu, :pr, "
                                         ":code, :n, :g, :u, :su, :dan, :sum, :sum, 'I')"),
                          p);
        // Replaces the 0 of the header's insert with the sum of the lines, the same value the
        // check in BM_StoredDeal expects.
        db::execWrite(database(), QStringLiteral("update maechul_sum set cs_salesum = :t where cs_no = :h"),
                      {{QStringLiteral("t"), w.linesTotal}, {QStringLiteral("h"), w.header}});
    });
    // Keys are given out by the database, so they are read back, in the order the loader is
    // expected to list them.
    w.lineKeys = keysOf(QStringLiteral("select ch_no from maechul where ch_dno = :h order by ch_no"),
                        {{QStringLiteral("h"), w.header}});
    // Happens, for example, when the product table has fewer than 100 rows. Throwing here stops
    // the set-up before a deal of the wrong size is timed.
    if (int(w.lineKeys.size()) != kStoredLines)
        throw std::runtime_error("deal entry: the stored deal has another number of lines than it was given");
}

// The order matters: a leftover deal must go before the customer is chosen, or its lines would
// count towards the choice; the customer must be known before the deal is written for him; and the
// deal must exist before anything is counted.
void prepare()
{
    env = std::make_unique<Env>();
    database().open(kovantu::bench::benchDatabase());
    db::Database &d = database();
    Expected &w = env->want;
    removeStoredDeal(); // a run stopped half-way may have left it
    // Most sales means the most sale lines, not the highest amount. Customer 0 is left out.
    w.customer = db::scalarInt(d, QStringLiteral("select first 1 ch_cu_no from maechul where ch_gbcode_first = 'A' "
                                                 "and ch_cu_no <> 0 group by ch_cu_no order by count(*) desc"));
    // The stored deal's lines are the customer's latest sales: counted with the rest.
    writeStoredDeal();
    w.onSale = keysOf(QStringLiteral("select pr_no from product where pr_inout = 'I' order by pr_code"));
    // Counts joined rows, while the benchmark counts products with a flag. The two agree because
    // the generated special prices are distinct by customer, product and side; two rows for one
    // product would count 2 here but set one flag.
    w.special = db::scalarInt(d, QStringLiteral("select count(*) from product p join assignmentprice a on a.ap_prno = p.pr_no "
                                                "where p.pr_inout = 'I' and a.ap_cuno = :cu and a.ap_typedeal = 'A'"),
                              {{QStringLiteral("cu"), w.customer}});
    // The in-test counts a product once however many sale lines the customer has of it, which
    // matches a flag per product.
    w.traded = db::scalarInt(d, QStringLiteral("select count(*) from product p where p.pr_inout = 'I' and p.pr_no in "
                                               "(select ch_pr_no from maechul where ch_cu_no = :cu and ch_gbcode_first = 'A')"),
                             {{QStringLiteral("cu"), w.customer}});
    // 이전거래품목 counted another way: per product the lines of its latest sale date, one row per
    // date, kind, quantity, price and tax.
    w.previous = db::scalarInt(
        d, QStringLiteral("select count(*) from (select distinct m.ch_date, m.ch_pr_no, m.ch_gbcode_first, m.ch_salesu, "
                          "m.ch_saledan, m.ch_vat from maechul m "
                          "join product p on p.pr_no = m.ch_pr_no and p.pr_inout = 'I' "
                          "where m.ch_cu_no = :cu and m.ch_pr_no <> 0 and m.ch_date = (select max(x.ch_date) from maechul x "
                          "where x.ch_cu_no = :cu and x.ch_pr_no = m.ch_pr_no and x.ch_gbcode_first = 'A'))"),
        {{QStringLiteral("cu"), w.customer}});
    std::printf("data: %s; customer %d: %d of %zu products with a special price, %d traded, %d previous rows; "
                "stored deal %d\n",
                qPrintable(d.settings().location), w.customer, w.special, w.onSale.size(), w.traded, w.previous, w.header);
}

void summary()
{
    // These sizes are the generator's constants, not counts from the opened database, and the 100
    // lines of the stored deal are not among them.
    std::printf("\ndeal entry on %d customers, %d products, %d deal lines, %d special prices; bare = the engine's client:\n",
                kovantu::bench::kCustomers, kovantu::bench::kProducts, kovantu::bench::kDealLines,
                kovantu::bench::kSpecialPrices);
    // The names must be spelled exactly as in the Side objects and in the registration in main(),
    // since the results are matched by these texts.
    kovantu::bench::printPairsWithDriver(
        {
            {"전체품목 with both flags", "all products window", "all products bare", "all products qt", 1.2},
            {"이전거래품목", "previous products window", "previous products bare", "previous products qt", 1.2},
            {"stored deal of 100 lines (LoadGoodsLines)", "stored deal window", "stored deal bare", "stored deal qt", 1.2},
        },
        "(medians)");
}

} // namespace

int main(int argc, char **argv)
{
    bench::Program p;
    p.stopAfterFailure = true;
    p.prepare = prepare;
    p.registerAll = [] {
        // Builds the three names from one key: "stored deal" gives "stored deal window", "stored
        // deal bare" and "stored deal qt". They must equal the names used in the benchmark
        // function.
        auto sides = [](const char *key) {
            const std::string k(key);
            return std::vector<std::string>{k + " window", k + " bare", k + " qt"};
        };
        // A fixed iteration count replaces the library's own choice by elapsed time, so each
        // program run takes the same number of samples.
        bench::side("BM_AllProducts", sides("all products"), BM_AllProducts)->Unit(benchmark::kMillisecond)->Iterations(9);
        bench::side("BM_PreviousProducts", sides("previous products"), BM_PreviousProducts)
            ->Unit(benchmark::kMillisecond)->Iterations(9);
        bench::side("BM_StoredDeal", sides("stored deal"), BM_StoredDeal)->Unit(benchmark::kMillisecond)->Iterations(60);
    };
    p.summary = summary;
    p.cleanup = [] {
        // env is still null when the set-up never began, and the database is closed when opening
        // it failed; in both cases there is nothing to delete.
        if (env && env->database.isOpen())
            removeStoredDeal();
        // Closes the connection while main() is still running, after the delete that needs it,
        // rather than leaving it to the destruction of globals at exit.
        env.reset();
    };
    return bench::runProgram(argc, argv, p);
}
