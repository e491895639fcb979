// The product paths on a full business (the shared benchmark data): the register's list, the
// picker's search, the filter row on the 10 000-row list, and the deal-line check and rename
// sync of one product among 1 000 000 lines. Each runs beside the cheapest bare way to the same
// result, the program's statement through the engine's client, and one more bare way through
// Qt's driver; the three sides run in turn and are compared by their medians. The program side
// runs what the windows run and is checked against statements of its own; each bare side is
// checked against the program's result (every key in order, rows touched), so a failing side
// cannot pass as fast. Run: kovantu_bench_products (offscreen by default); the summary at the
// end prints the pairs.

#include "benchmain.h"
#include "datagen.h"
#include "rawclient.h"
#include "sidebyside.h"

#include "app/dbmdl.h"
#include "app/programfolder.h"
#include "app/settings.h"
#include "masters/products/product.h"
#include "masters/products/productfind.h"
#include "masters/products/productrecord.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/grid/grid.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace kovantu;
using kovantu::bench::fail;
using kovantu::bench::Side;

namespace {

// The register's statement of its default view (판매), as the window builds it before its order.
const QString kRegisterList = QStringLiteral(
    "select p.pr_no, p.pr_code, p.pr_pummyung, p.pr_gukuk, p.pr_danwi, p.pr_inprice, p.pr_outprice, "
    "p.pr_outprice_b, p.pr_outprice_c, p.pr_outprice_d, p.pr_outprice_e, p.pr_outprice_f, p.pr_su, "
    "p.pr_baseprice, p.pr_nowsu, p.pr_safesu, p.pr_tex, p.pr_inout, p.pr_barcode, p.pr_memo, b.pb_code, b.pb_name "
    "from product p left join pr_bunryu b on p.pr_pb_no = b.pb_no where 1 = 1 and p.pr_inout = 'I'");
// The client statement binds this parameter as "pr" and Qt's driver as ":pr". "first 1" caps the
// answer at one row, so the number of deal lines a product has does not add rows to fetch.
const QString kHasLines = QStringLiteral("select first 1 ch_no from maechul where ch_pr_no = :pr");
// Run together with kRenameAdjustments in one transaction by the bare and the Qt side. The deal
// lines carry their own copy of the product's code and names, which is why a rename has to touch
// them.
const QString kRenameLines = QStringLiteral(
    "update maechul set ch_pr_code = :code, ch_pr_pummyung = :pummyung, ch_pr_gukuk = :gukuk, "
    "ch_pr_danwi = :danwi where ch_pr_no = :pr");
const QString kRenameAdjustments = QStringLiteral(
    "update product_edit set pe_pr_code = :code, pe_pr_pummyung = :pummyung, pe_pr_gukuk = :gukuk, "
    "pe_pr_danwi = :danwi where pe_pr_no = :pr");

// Goes into the window's search field, the picker's statement and the plain check statement, so
// the three look for the same text.
const QString kSearchText = QStringLiteral("볼트");

// What the data holds, read once by plain statements of their own; the program side is checked
// against these.
struct Expected {
    QString registerSql;       // kRegisterList with the window's order
    app::ProductFindQuery search; // the picker's statement for the search text
    std::vector<int> onSale;   // keys of the products on sale, in the list order
    std::vector<int> found;    // of them those the search text finds
    int bestSeller = 0;        // the product with the most deal lines
    int adjustments = 0;       // stock adjustments of the hundred-line product
    app::ProductNames names;   // the hundred-line product as stored
};

// Members are destroyed in reverse order: folder was given the path of home, so home is declared
// before it and outlives it. The temporary directory is removed when home goes.
struct Env {
    db::ConnectionSettings settings;
    std::unique_ptr<app::Tdbmdl_f> dm;
    QTemporaryDir home;
    std::unique_ptr<app::ProgramFolder> folder;
    Expected want;
};
// Null until prepare() fills it and again after the cleanup. The helpers below dereference it
// unchecked, so they may run only between those two points.
std::unique_ptr<Env> env;

// The reference points into the data module held by env and dies with it; do not keep it past the
// cleanup.
db::Database &database()
{
    return env->dm->FDConnection1;
}

// The bare side borrows the handle of the program's own open connection, so the sides work on one
// attachment and no second login is involved.
isc_db_handle attachment()
{
    return bench::raw::attachmentOf(database());
}

QSqlQuery driverQuery(const QString &sql)
{
    QSqlQuery q(database().sql());
    // Forward-only has to be set before the query is prepared and run; it spares Qt from caching
    // rows that are read once and in order.
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw db::DbError(QStringLiteral("prepare"), q.lastError());
    return q;
}

// Qt wants the colon in a placeholder's name, so "t" is bound as ":t" and ":t" stays as it is. The
// overload below does the reverse for the client.
void bindAll(QSqlQuery &q, const db::Params &params)
{
    for (const auto &[name, value] : params)
        q.bindValue(name.startsWith(QLatin1Char(':')) ? name : QLatin1Char(':') + name, value);
}

void bindAll(bench::raw::Statement &s, const db::Params &params)
{
    for (const auto &[name, value] : params) {
        const std::string n = (name.startsWith(QLatin1Char(':')) ? name.mid(1) : name).toStdString();
        // Integers are bound as integers; a value of another type goes in as its text and is left
        // to the server to convert.
        if (value.typeId() == QMetaType::Int)
            s.bind(n, value.toInt());
        else
            s.bind(n, value.toString());
    }
}

// The keys of a list through the engine's client: every row fetched, the key read where it is.
std::vector<int> clientKeys(bench::raw::Statement &s, int keyColumn, std::size_t expected)
{
    std::vector<int> keys;
    // The expected size is known from prepare(), so the vector need not grow inside the timed run.
    // It is a hint: more or fewer rows are still collected and show up in the later comparison.
    keys.reserve(expected);
    // The statement is built once by the caller and executed again on each call, inside a
    // transaction of its own that is committed after the last row has been fetched.
    bench::raw::Transaction t(attachment());
    s.execute(t);
    while (s.next())
        keys.push_back(int(s.integer(keyColumn)));
    t.commit();
    return keys;
}

// The same through Qt's driver, every value of every row taken as the driver gives it.
std::vector<int> driverKeys(QSqlQuery &q, int keyColumn, std::size_t expected)
{
    std::vector<int> keys;
    keys.reserve(expected);
    if (!q.exec())
        throw db::DbError(QStringLiteral("execute"), q.lastError());
    // The column count is taken once, after exec, because asking for the record on each row would
    // add work that is not part of reading the values.
    const int columns = q.record().count();
    while (q.next()) {
        for (int i = 0; i < columns; ++i) {
            QVariant v = q.value(i);
            // The value is otherwise unused; this keeps the compiler from dropping the read, which
            // is the cost being measured.
            benchmark::DoNotOptimize(v);
        }
        keys.push_back(q.value(keyColumn).toInt());
    }
    // next() returns false both at the end of the rows and on a failed fetch. Without this test a
    // broken fetch would look like a short list.
    if (q.lastError().isValid())
        throw db::DbError(QStringLiteral("fetch"), q.lastError());
    return keys;
}

// Reads the keys from the grid, not from the query, so it proves what the window ended up showing.
// Records hidden by a filter are left out.
std::vector<int> gridKeys(const grid::Grid &g, const QString &keyField)
{
    std::vector<int> keys;
    for (int r : g.filteredRecords())
        keys.push_back(g.value(r, keyField).toInt());
    return keys;
}

// An empty string means the lists agree in length, keys and order. The place counts from 0: got 5,
// 7, 9 against want 5, 7, 8 gives place 2, and so does got 5, 7, because the shorter list ends
// there.
QString keysDiffer(const std::vector<int> &got, const std::vector<int> &want, const char *what)
{
    if (got == want)
        return {};
    std::size_t i = 0;
    while (i < got.size() && i < want.size() && got[i] == want[i])
        ++i;
    return QStringLiteral("%1 %2, want %3; the first difference at place %4").arg(got.size()).arg(QLatin1String(what))
        .arg(want.size()).arg(i);
}

// ---------------------------------------------------------------- (a) the register's list

void BM_RegisterList(benchmark::State &state)
{
    // The lambdas below capture the window, the statements and the result vectors by reference, so
    // these locals have to live until alternate() has returned.
    const Expected &w = env->want;
    app::TProduct_f window(*env->dm, *env->folder);
    window.show(); // the first show lists once, as opening the window does
    QApplication::processEvents();
    // The timed work is the query plus filling the grid, the same two calls a refresh needs;
    // building and showing the window stay outside the measurement.
    Side program{"register list window", [&] { window.FillProductGrid(window.ListProducts()); }, {}};

    bench::raw::Statement list(attachment(), w.registerSql);
    std::vector<int> client;
    // Column 0 is p.pr_no, the first column of kRegisterList. Moving that column in the statement
    // would mean changing the index here and in the Qt side.
    Side bare{"register list bare", [&] { client = clientKeys(list, 0, w.onSale.size()); }, {}};

    QSqlQuery q = driverQuery(w.registerSql);
    std::vector<int> driver;
    Side qt{"register list qt", [&] { driver = driverKeys(q, 0, w.onSale.size()); }, {}};

    bench::alternate(state, {&program, &bare, &qt});
    // The checks run after the timing and look at the result of the last run. The window is
    // compared with the plain statement's keys, then the two bare sides with the window, so a
    // wrong window can make their checks fail too.
    const std::vector<int> shown = gridKeys(*window.prGrid1, QStringLiteral("pr_no"));
    if (const QString d = keysDiffer(shown, w.onSale, "products listed"); !d.isEmpty())
        fail(state, "register list window", d);
    if (const QString d = keysDiffer(client, shown, "products read"); !d.isEmpty())
        fail(state, "register list bare", d);
    if (const QString d = keysDiffer(driver, shown, "products read"); !d.isEmpty())
        fail(state, "register list qt", d);
    state.counters["rows"] = double(shown.size());
}

// ---------------------------------------------------------------- (b) the picker's search

void BM_PickerSearch(benchmark::State &state)
{
    const Expected &w = env->want;
    app::TProductFind_f window(*env->dm, *env->folder);
    window.show();
    QApplication::processEvents();
    // The bare statement was built for the ByItem list with this text and an empty last argument.
    // The choice here and the text below must lead the window to the same list, or the key
    // comparison fails.
    window.cmb_find->setCurrentIndex(0);
    window.edt_find->setText(kSearchText);
    Side program{"picker search window", [&] { window.acFiindPartExecute(); }, {}};

    bench::raw::Statement search(attachment(), w.search.sql);
    // Bound once before the timing; the statement is then executed repeatedly with the same
    // values. The Qt side binds inside its timed run.
    bindAll(search, w.search.params);
    std::vector<int> client;
    Side bare{"picker search bare", [&] { client = clientKeys(search, 0, w.found.size()); }, {}};

    QSqlQuery q = driverQuery(w.search.sql);
    std::vector<int> driver;
    Side qt{"picker search qt", [&] {
                bindAll(q, w.search.params);
                driver = driverKeys(q, 0, w.found.size());
            }, {}};

    bench::alternate(state, {&program, &bare, &qt});
    const std::vector<int> shown = gridKeys(*window.pfGrid1, QStringLiteral("pfGrid1TV1NO"));
    // An empty result is a failure even when it matches: if the data held no such product, three
    // empty lists would agree and the search times would mean nothing.
    if (const QString d = keysDiffer(shown, w.found, "products found"); !d.isEmpty() || shown.empty())
        fail(state, "picker search window", d.isEmpty() ? QStringLiteral("nothing found") : d);
    if (const QString d = keysDiffer(client, shown, "products read"); !d.isEmpty())
        fail(state, "picker search bare", d);
    if (const QString d = keysDiffer(driver, shown, "products read"); !d.isEmpty())
        fail(state, "picker search qt", d);
    state.counters["rows"] = double(shown.size());
}

// ---------------------------------------------------------------- (c) the filter row

void BM_FilterRow_10000(benchmark::State &state)
{
    app::TProduct_f w(*env->dm, *env->folder);
    w.show();
    QApplication::processEvents();
    // The filter is measured on the complete product list, so the view is switched from the
    // default, which shows just the products on sale, and the grid is filled again before the
    // count is checked.
    w.rb_every->setChecked(true);
    w.FillProductGrid(w.ListProducts());
    grid::Grid &g = *w.prGrid1;
    if (g.recordCount() != kovantu::bench::kProducts) {
        fail(state, "filter row", QStringLiteral("the list holds %1 products").arg(g.recordCount()));
        return;
    }
    // The words the names start with; "%word" is the filter row's "contains".
    QStringList words;
    // Collects up to 40 different first words in list order; a name "볼트 M8" gives "볼트". Words
    // taken from the data make sure that a filter finds at least the row it came from.
    for (int r = 0; r < g.recordCount() && words.size() < 40; ++r) {
        const QString first = g.value(r, QStringLiteral("pr_pummyung")).toString().section(QLatin1Char(' '), 0, 0);
        if (!words.contains(first))
            words << first;
    }
    int i = 0;
    QString word;
    kovantu::bench::Clock clock(state);
    for (auto _ : state) {
        // The words are used in turn and start over after the last, so with more than one word the
        // filter text changes on each pass and a grid that ignored an unchanged filter would gain
        // nothing.
        word = words[i++ % words.size()];
        g.setFilterText(QStringLiteral("pr_pummyung"), QLatin1Char('%') + word);
        // Asking for the footer puts it inside the timed work: the measured step is the new filter
        // together with the footer text that belongs to it.
        benchmark::DoNotOptimize(g.footerText(QStringLiteral("pr_pummyung")));
    }
    // The time is stored under this name, and summary() looks it up by the same text.
    clock.stop("filter row");
    // After the loop, word still holds the last filter applied. The expected rows are worked out
    // from the stored values of the records, without using the grid's own filter.
    std::vector<int> want;
    for (int r = 0; r < g.recordCount(); ++r)
        if (g.value(r, QStringLiteral("pr_pummyung")).toString().contains(word, Qt::CaseInsensitive))
            want.push_back(r);
    std::vector<int> shown = g.filteredRecords();
    // filteredRecords() follows the display order while want is built by rising record number, so
    // both are brought into the same order before they are compared.
    std::sort(shown.begin(), shown.end());
    // A filter that hides nothing or everything fails as well, since such a result could also come
    // from a filter that does not work.
    if (shown != want || want.empty() || int(want.size()) == g.recordCount())
        fail(state, "filter row", QStringLiteral("'%1' shows %2 rows, %3 contain it").arg(word).arg(shown.size()).arg(want.size()));
    state.counters["rows"] = double(shown.size());
}

// ---------------------------------------------------------------- (d) deal lines of a product

// One product with lines (the best seller) and one without, per iteration.
void BM_HasDealLines(benchmark::State &state)
{
    const int with = env->want.bestSeller, without = kovantu::bench::kLinelessProduct;
    // Index 0 is the product with lines, index 1 the one without. They start as false, so a side
    // that did not run fails the check on index 0.
    std::array<bool, 2> program{}, client{}, driver{};
    Side window{"has deal lines window", [&] {
                    program = {app::productHasDealLines(database(), with), app::productHasDealLines(database(), without)};
                }, {}};

    bench::raw::Statement has(attachment(), kHasLines);
    Side bare{"has deal lines bare", [&] {
                  // Both questions share one transaction, so a run of this side holds one start,
                  // two executions and one commit.
                  bench::raw::Transaction t(attachment());
                  for (std::size_t i = 0; i < 2; ++i) {
                      has.bind("pr", i == 0 ? with : without);
                      has.execute(t);
                      client[i] = has.next();
                      // Reads on to the end of the result before the statement is executed again.
                      // When the first fetch found no row, the end has already been reached and
                      // the loop is skipped.
                      while (client[i] && has.next()) {
                      }
                  }
                  t.commit();
              }, {}};

    QSqlQuery q = driverQuery(kHasLines);
    Side qt{"has deal lines qt", [&] {
                for (std::size_t i = 0; i < 2; ++i) {
                    q.bindValue(QStringLiteral(":pr"), i == 0 ? with : without);
                    if (!q.exec())
                        throw db::DbError(QStringLiteral("has lines"), q.lastError());
                    driver[i] = q.next();
                }
            }, {}};

    bench::alternate(state, {&window, &bare, &qt});
    // The right answer is true for the best seller and false for the product without lines;
    // testing both catches a side that gives the same answer to everything.
    for (const auto &[key, got] : {std::pair{"has deal lines window", program}, std::pair{"has deal lines bare", client},
                                   std::pair{"has deal lines qt", driver}})
        if (!got[0] || got[1])
            fail(state, key, QStringLiteral("with lines: %1, without: %2").arg(int(got[0])).arg(int(got[1])));
}

// ---------------------------------------------------------------- (e) the rename sync

// The names alternate between a changed and the stored form, each committed; the stored form
// is written back at the end, so the cached data stays as generated.
app::ProductNames renamed(int iteration)
{
    // Works on a copy, so the stored names in env stay as they are for restoreNames(). Rounds 0,
    // 2, 4 give the changed name and rounds 1, 3, 5 the stored one, so successive rounds write
    // different values whenever the two differ.
    app::ProductNames n = env->want.names;
    // The cut to 30 characters plus the three added ones keeps the changed name at 33 characters
    // at most, however long the stored one is.
    if (iteration % 2 == 0)
        n.pummyung = n.pummyung.left(30) + QStringLiteral(" 신형");
    return n;
}

// Counts the deal lines of the hundred-line product that carry exactly this name, as a check on
// the stored data apart from the row counts the sides report.
int copiesNamed(const QString &name)
{
    return db::scalarInt(database(),
                         QStringLiteral("select count(*) from maechul where ch_pr_no = :pr and ch_pr_pummyung = :n"),
                         {{QStringLiteral("pr"), kovantu::bench::kHundredLineProduct}, {QStringLiteral("n"), name}});
}

// Writes the names read from the product itself back into its copies, through the program's own
// sync and in one transaction. Repeating it does no harm, so it is called at set-up, after the
// rename benchmark and at cleanup.
void restoreNames()
{
    db::withTransaction(database(), [] {
        app::rewriteProductCopies(database(), kovantu::bench::kHundredLineProduct, env->want.names);
    });
}

void BM_RenameSync(benchmark::State &state)
{
    const int pr = kovantu::bench::kHundredLineProduct;
    // Each side writes the same names in a round: all three leave the same copies behind.
    int round = 0;
    app::ProductCopyCounts program;
    Side window{"rename sync window", [&] {
                    const app::ProductNames n = renamed(round);
                    db::withTransaction(database(), [&] { program = app::rewriteProductCopies(database(), pr, n); });
                }, {}};

    bench::raw::Statement lines(attachment(), kRenameLines), adjustments(attachment(), kRenameAdjustments);
    app::ProductCopyCounts client;
    Side bare{"rename sync bare", [&] {
                  const app::ProductNames n = renamed(round);
                  // Updates need a read-write transaction, which is asked for here; the reading
                  // sides above take the default.
                  bench::raw::Transaction t(attachment(), bench::raw::Transaction::ReadWrite);
                  for (bench::raw::Statement *s : {&lines, &adjustments}) {
                      s->bind("code", n.code);
                      s->bind("pummyung", n.pummyung);
                      s->bind("gukuk", n.gukuk);
                      s->bind("danwi", n.danwi);
                      s->bind("pr", pr);
                      s->execute(t);
                  }
                  // The counts belong to the two statements and are taken after both have been
                  // executed, in the order maechul, product_edit that ProductCopyCounts expects.
                  client = {lines.rowsTouched(), adjustments.rowsTouched()};
                  t.commit();
              }, {}};

    // A QSqlDatabase copy refers to the same connection, so the transaction started on d covers
    // the queries created from it.
    QSqlDatabase d = database().sql();
    app::ProductCopyCounts driver;
    Side qt{"rename sync qt", [&] {
                // The counter moves on here and not in the other two sides, so this side has to
                // stay the last in the list given to alternate(). Otherwise the sides of one round
                // would write different names.
                const app::ProductNames n = renamed(round++);
                if (!d.transaction())
                    throw db::DbError(QStringLiteral("rename: start transaction"), d.lastError());
                auto run = [&](const QString &sql) {
                    QSqlQuery q(d);
                    q.prepare(sql);
                    q.bindValue(QStringLiteral(":code"), n.code);
                    q.bindValue(QStringLiteral(":pummyung"), n.pummyung);
                    q.bindValue(QStringLiteral(":gukuk"), n.gukuk);
                    q.bindValue(QStringLiteral(":danwi"), n.danwi);
                    q.bindValue(QStringLiteral(":pr"), pr);
                    if (!q.exec()) {
                        // The error is captured before the rollback, so the exception reports the
                        // update that failed. The rollback ends the transaction, which would
                        // otherwise stay open on the shared connection.
                        const db::DbError error(QStringLiteral("rename"), q.lastError());
                        d.rollback();
                        throw error;
                    }
                    return q.numRowsAffected();
                };
                // The values in a braced list are evaluated from left to right, so the deal lines
                // are rewritten before the adjustments, as in the bare side.
                driver = {run(kRenameLines), run(kRenameAdjustments)};
                if (!d.commit())
                    throw db::DbError(QStringLiteral("rename: commit"), d.lastError());
            }, {}};

    bench::alternate(state, {&window, &bare, &qt});
    // round already points at the next round, so the last names written are those of round - 1: if
    // it ends at 31, round 30 is even and the changed name is counted. The count must come before
    // restoreNames(), which overwrites that name.
    const int named = copiesNamed(renamed(round - 1).pummyung);
    restoreNames();
    // The row counts are checked for each side, but the count of stored names reflects the state
    // after the last round, which the sides share. If that one is wrong, the three are reported
    // together.
    for (const auto &[key, got] : {std::pair{"rename sync window", program}, std::pair{"rename sync bare", client},
                                   std::pair{"rename sync qt", driver}})
        if (got.maechul != 100 || got.productEdit != env->want.adjustments || named != 100)
            fail(state, key, QStringLiteral("rewrote %1 lines and %2 adjustments (want 100 and %3); %4 lines hold the new name")
                                 .arg(got.maechul).arg(got.productEdit).arg(env->want.adjustments).arg(named));
}

// ---------------------------------------------------------------- set-up and summary

std::vector<int> keysOf(const QString &sql, const db::Params &params = {})
{
    std::vector<int> keys;
    QSqlQuery q = db::exec(database(), sql, params);
    while (q.next())
        keys.push_back(q.value(0).toInt());
    return keys;
}

void prepare()
{
    // env is set before anything else because database() and the helpers built on it go through
    // it. The connection must be open before the first statement runs.
    env = std::make_unique<Env>();
    env->settings = kovantu::bench::benchDatabase();
    env->dm = std::make_unique<app::Tdbmdl_f>();
    env->dm->FDConnection1.open(env->settings);
    env->dm->InfoSetting();
    env->dm->EmployeeSetting(QStringLiteral("boss"));
    env->folder = std::make_unique<app::ProgramFolder>(env->home.path());
    db::Database &d = database();
    Expected &w = env->want;
    const app::Settings settings(env->dm->InfoData1);
    // One order text is appended to the register's statement and to both check statements, which
    // is what allows a comparison place by place. The check statements read product p alone, so
    // the order may name no column of the joined group table.
    const QString order = app::productListOrder(settings);
    w.registerSql = kRegisterList + order;
    w.search = app::productFindQuery(app::ProductFindList::ByItem, kSearchText, settings.listOrder(), QString());
    // The same rows by plain statements of their own, in the same order.
    w.onSale = keysOf(QStringLiteral("select p.pr_no from product p where p.pr_inout = 'I'") + order);
    w.found = keysOf(QStringLiteral("select p.pr_no from product p where p.pr_inout = 'I' and (p.pr_pummyung containing :t "
                                    "or p.pr_gukuk containing :t or p.pr_danwi containing :t)") + order,
                     {{QStringLiteral("t"), kSearchText}});
    // Deal lines with product number 0 are left out, so they cannot be taken for the best seller.
    // With equal counts the server picks one, which is enough for a product that merely has to
    // have lines.
    w.bestSeller = db::scalarInt(d, QStringLiteral("select first 1 ch_pr_no from maechul where ch_pr_no <> 0 "
                                                   "group by ch_pr_no order by count(*) desc"));
    w.adjustments = db::scalarInt(d, QStringLiteral("select count(*) from product_edit where pe_pr_no = :p"),
                                  {{QStringLiteral("p"), kovantu::bench::kHundredLineProduct}});
    // The names come from the product row, not from its copies in the deal lines. A changed name
    // left in the copies therefore cannot be taken for the stored one.
    QSqlQuery q = db::exec(d, QStringLiteral("select pr_code, pr_pummyung, pr_gukuk, pr_danwi from product where pr_no = :p"),
                           {{QStringLiteral("p"), kovantu::bench::kHundredLineProduct}});
    if (!q.next())
        throw std::runtime_error("the hundred-line product is missing");
    w.names = {db::asText(q.value(0)), db::asText(q.value(1)), db::asText(q.value(2)), db::asText(q.value(3))};
    // Replacing the query releases its result set before restoreNames() starts a write transaction
    // on the same connection.
    q = QSqlQuery();
    // A run stopped half-way may have left the changed name behind.
    restoreNames();
    std::printf("data: %s; %zu products on sale, %zu found by \"%s\", best seller %d\n",
                qPrintable(env->settings.location), w.onSale.size(), w.found.size(), qPrintable(kSearchText), w.bestSeller);
}

void summary()
{
    std::printf("\nproducts on %d customers, %d products, %d deal lines; bare = the engine's client:\n",
                kovantu::bench::kCustomers, kovantu::bench::kProducts, kovantu::bench::kDealLines);
    // The names in each row must match the keys the sides were created with in the benchmarks
    // above, letter for letter, or the pair cannot be found.
    kovantu::bench::printPairsWithDriver(
        {
            {"register list (판매, 코드순)", "register list window", "register list bare", "register list qt", 1.2},
            {"picker search \"볼트\"", "picker search window", "picker search bare", "picker search qt", 1.2},
            {"has deal lines (with and without)", "has deal lines window", "has deal lines bare", "has deal lines qt", 1.2},
            {"rename sync (100 lines + adjustments)", "rename sync window", "rename sync bare", "rename sync qt", 2.0},
        },
        "(medians)");
    // The benchmark may have been left out of this run; the stored time is read after this test,
    // so a missing one is reported as not measured and not as a time. Exactly 50 ms counts as
    // OVER.
    if (kovantu::bench::measured("filter row")) {
        const double f = kovantu::bench::perIteration["filter row"];
        std::printf("  grid   %8.3f ms  (target < 50 ms)                          %-4s  filter row on 10 000 rows\n", f,
                    f < 50 ? "ok" : "OVER");
    } else {
        std::printf("  not measured: filter row on 10 000 rows\n");
    }
}

} // namespace

int main(int argc, char **argv)
{
    bench::Program p;
    p.widgets = true;
    p.stopAfterFailure = true;
    p.prepare = prepare;
    p.registerAll = [] {
        // Builds the three side names from the common part: "register list" gives "register list
        // window", "register list bare" and "register list qt". They have to equal the names used
        // inside the benchmark functions.
        auto sides = [](const char *key) {
            const std::string k(key);
            return std::vector<std::string>{k + " window", k + " bare", k + " qt"};
        };
        // The benchmarks with three sides run a fixed number of iterations; the filter row below
        // leaves the number to the library.
        bench::side("BM_RegisterList", sides("register list"), BM_RegisterList)->Unit(benchmark::kMillisecond)->Iterations(15);
        bench::side("BM_PickerSearch", sides("picker search"), BM_PickerSearch)->Unit(benchmark::kMillisecond)->Iterations(15);
        bench::side("BM_FilterRow_10000", {"filter row"}, BM_FilterRow_10000)->Unit(benchmark::kMillisecond);
        bench::side("BM_HasDealLines", sides("has deal lines"), BM_HasDealLines)->Unit(benchmark::kMicrosecond)->Iterations(200);
        bench::side("BM_RenameSync", sides("rename sync"), BM_RenameSync)->Unit(benchmark::kMillisecond)->Iterations(30);
    };
    p.summary = summary;
    p.cleanup = [] {
        if (env && env->dm && env->dm->FDConnection1.isOpen())
            restoreNames();
        // Destroys the data module and the temporary directory here, during the program's own
        // cleanup, and not among the static objects after main has ended.
        env.reset();
    };
    return bench::runProgram(argc, argv, p);
}
