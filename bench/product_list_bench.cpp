// The product paths on a full business (the shared benchmark data): the register's list, the
// picker's search, the filter row on the 10 000-row list, and the deal-line check and rename
// sync of one product among 1 000 000 lines, each beside the bare statement of the same result.
// Every side checks what it produced, so a failing side cannot pass as fast. Run:
// kovantu_bench_products (offscreen by default); the summary at the end prints the ratios.

#include "datagen.h"
#include "sidebyside.h"

#include "app/dbmdl.h"
#include "app/programfolder.h"
#include "masters/products/product.h"
#include "masters/products/productfind.h"
#include "masters/products/productrecord.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/grid/grid.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

using namespace kovantu;

namespace {

// The statements of the windows, written out for the bare side. The register's default view
// (판매) in its default order (코드순); the picker's 찾기 in the mode 품목.
const QString kRegisterList = QStringLiteral(
    "select p.pr_no, p.pr_code, p.pr_pummyung, p.pr_gukuk, p.pr_danwi, p.pr_inprice, p.pr_outprice, "
    "p.pr_outprice_b, p.pr_outprice_c, p.pr_outprice_d, p.pr_outprice_e, p.pr_outprice_f, p.pr_su, "
    "p.pr_baseprice, p.pr_nowsu, p.pr_safesu, p.pr_tex, p.pr_inout, p.pr_barcode, p.pr_memo, b.pb_code, b.pb_name "
    "from product p left join pr_bunryu b on p.pr_pb_no = b.pb_no where p.pr_inout = 'I' order by p.pr_code");
const QString kPickerSearch = QStringLiteral(
    "select p.pr_no, p.pr_code, p.pr_pummyung, p.pr_gukuk, p.pr_danwi, p.pr_nowsu, p.pr_safesu, b.pb_name, "
    "p.pr_outprice, p.pr_outprice_b, p.pr_outprice_c, p.pr_outprice_d, p.pr_outprice_e, p.pr_outprice_f, "
    "p.pr_inprice, p.pr_tex from product p left join pr_bunryu b on p.pr_pb_no = b.pb_no "
    "where p.pr_inout = :onsale and (p.pr_pummyung containing :text or p.pr_gukuk containing :text "
    "or p.pr_danwi containing :text) order by p.pr_code");
const QString kHasLines = QStringLiteral("select first 1 ch_no from maechul where ch_pr_no = :pr");
const QString kRenameLines = QStringLiteral(
    "update maechul set ch_pr_code = :code, ch_pr_pummyung = :pummyung, ch_pr_gukuk = :gukuk, "
    "ch_pr_danwi = :danwi where ch_pr_no = :pr");
const QString kRenameAdjustments = QStringLiteral(
    "update product_edit set pe_pr_code = :code, pe_pr_pummyung = :pummyung, pe_pr_gukuk = :gukuk, "
    "pe_pr_danwi = :danwi where pe_pr_no = :pr");

const QString kSearchText = QStringLiteral("볼트");

// What the data holds, counted once by plain statements; each side compares with these.
struct Expected {
    int onSale = 0;
    int found = 0;            // products on sale that the search text finds
    int bestSeller = 0;       // the product with the most deal lines
    int adjustments = 0;      // stock adjustments of the hundred-line product
    app::ProductNames names;  // the hundred-line product as stored
};

struct Env {
    db::ConnectionSettings settings;
    std::unique_ptr<app::Tdbmdl_f> dm;
    QTemporaryDir home;
    std::unique_ptr<app::ProgramFolder> folder;
    Expected want;
    QStringList boxes; // texts of message boxes that came up and were closed
};
Env *env = nullptr;

db::Database &database()
{
    return env->dm->FDConnection1;
}

// A failed check ends the run: the sides after it are not run.
using kovantu::bench::Clock;
using kovantu::bench::fail;
using kovantu::bench::failures;
using kovantu::bench::perIteration;

// A bare result read to the end, every value touched; the number of rows.
int drain(QSqlQuery &q)
{
    int rows = 0;
    const int columns = q.record().count();
    while (q.next()) {
        for (int i = 0; i < columns; ++i) {
            QVariant v = q.value(i);
            benchmark::DoNotOptimize(v);
        }
        ++rows;
    }
    return rows;
}

QSqlQuery bareQuery()
{
    QSqlQuery q(database().sql());
    q.setForwardOnly(true);
    return q;
}

// ---------------------------------------------------------------- (a) the register's list

void BM_RegisterList_Window(benchmark::State &state)
{
    app::TProduct_f w(*env->dm, *env->folder);
    w.show(); // the first show lists once, as opening the window does
    QApplication::processEvents();
    Clock clock(state);
    for (auto _ : state)
        w.FillProductGrid(w.ListProducts());
    clock.stop("register list window");
    const int shown = int(w.prGrid1->filteredRecords().size());
    if (shown != env->want.onSale)
        fail(state, "register list window", QStringLiteral("listed %1 products, %2 on sale").arg(shown).arg(env->want.onSale));
    state.counters["rows"] = shown;
}

void BM_RegisterList_Bare(benchmark::State &state)
{
    int rows = 0;
    Clock clock(state);
    for (auto _ : state) {
        QSqlQuery q = bareQuery();
        if (!q.exec(kRegisterList)) {
            fail(state, "register list bare", q.lastError().text());
            return;
        }
        rows = drain(q);
    }
    clock.stop("register list bare");
    if (rows != env->want.onSale)
        fail(state, "register list bare", QStringLiteral("read %1 products, %2 on sale").arg(rows).arg(env->want.onSale));
    state.counters["rows"] = rows;
}

// ---------------------------------------------------------------- (b) the picker's search

void BM_PickerSearch_Window(benchmark::State &state)
{
    app::TProductFind_f w(*env->dm, *env->folder);
    w.show();
    QApplication::processEvents();
    w.cmb_find->setCurrentIndex(0);
    w.edt_find->setText(kSearchText);
    Clock clock(state);
    for (auto _ : state)
        w.acFiindPartExecute();
    clock.stop("picker search window");
    const int shown = w.pfGrid1->recordCount();
    if (shown != env->want.found)
        fail(state, "picker search window", QStringLiteral("found %1 products, %2 expected").arg(shown).arg(env->want.found));
    state.counters["rows"] = shown;
}

void BM_PickerSearch_Bare(benchmark::State &state)
{
    int rows = 0;
    Clock clock(state);
    for (auto _ : state) {
        QSqlQuery q = bareQuery();
        q.prepare(kPickerSearch);
        q.bindValue(QStringLiteral(":onsale"), QStringLiteral("I"));
        q.bindValue(QStringLiteral(":text"), kSearchText);
        if (!q.exec()) {
            fail(state, "picker search bare", q.lastError().text());
            return;
        }
        rows = drain(q);
    }
    clock.stop("picker search bare");
    if (rows != env->want.found)
        fail(state, "picker search bare", QStringLiteral("found %1 products, %2 expected").arg(rows).arg(env->want.found));
    state.counters["rows"] = rows;
}

// ---------------------------------------------------------------- (c) the filter row

void BM_FilterRow_10000(benchmark::State &state)
{
    app::TProduct_f w(*env->dm, *env->folder);
    w.show();
    QApplication::processEvents();
    w.rb_every->setChecked(true);
    w.FillProductGrid(w.ListProducts());
    grid::Grid &g = *w.prGrid1;
    if (g.recordCount() != kovantu::bench::kProducts) {
        fail(state, "filter row", QStringLiteral("the list holds %1 products").arg(g.recordCount()));
        return;
    }
    // The words the names start with; "%word" is the filter row's "contains".
    QStringList words;
    for (int r = 0; r < g.recordCount() && words.size() < 40; ++r) {
        const QString first = g.value(r, QStringLiteral("pr_pummyung")).toString().section(QLatin1Char(' '), 0, 0);
        if (!words.contains(first))
            words << first;
    }
    int i = 0;
    QString word;
    Clock clock(state);
    for (auto _ : state) {
        word = words[i++ % words.size()];
        g.setFilterText(QStringLiteral("pr_pummyung"), QLatin1Char('%') + word);
        benchmark::DoNotOptimize(g.footerText(QStringLiteral("pr_pummyung")));
    }
    clock.stop("filter row");
    int want = 0;
    for (int r = 0; r < g.recordCount(); ++r)
        want += g.value(r, QStringLiteral("pr_pummyung")).toString().contains(word, Qt::CaseInsensitive);
    const int shown = int(g.filteredRecords().size());
    if (shown != want || want == 0 || want == g.recordCount())
        fail(state, "filter row", QStringLiteral("'%1' shows %2 rows, %3 contain it").arg(word).arg(shown).arg(want));
    state.counters["rows"] = shown;
}

// ---------------------------------------------------------------- (d) deal lines of a product

// One product with lines (the best seller) and one without, per iteration.
void BM_HasDealLines_Window(benchmark::State &state)
{
    bool with = false, without = true;
    Clock clock(state);
    for (auto _ : state) {
        with = app::productHasDealLines(database(), env->want.bestSeller);
        without = app::productHasDealLines(database(), kovantu::bench::kLinelessProduct);
    }
    clock.stop("has deal lines window");
    if (!with || without)
        fail(state, "has deal lines window", QStringLiteral("with lines: %1, without: %2").arg(int(with)).arg(int(without)));
}

void BM_HasDealLines_Bare(benchmark::State &state)
{
    auto has = [&](int product) {
        QSqlQuery q = bareQuery();
        q.prepare(kHasLines);
        q.bindValue(QStringLiteral(":pr"), product);
        if (!q.exec())
            throw db::DbError(QStringLiteral("has lines"), q.lastError());
        return q.next();
    };
    bool with = false, without = true;
    Clock clock(state);
    for (auto _ : state) {
        with = has(env->want.bestSeller);
        without = has(kovantu::bench::kLinelessProduct);
    }
    clock.stop("has deal lines bare");
    if (!with || without)
        fail(state, "has deal lines bare", QStringLiteral("with lines: %1, without: %2").arg(int(with)).arg(int(without)));
}

// The names alternate between a changed and the stored form, each committed; the stored form
// is written back at the end, so the cached data stays as generated.
app::ProductNames renamed(int iteration)
{
    app::ProductNames n = env->want.names;
    if (iteration % 2 == 0)
        n.pummyung = n.pummyung.left(30) + QStringLiteral(" 신형");
    return n;
}

int copiesNamed(const QString &name)
{
    return db::scalarInt(database(),
                         QStringLiteral("select count(*) from maechul where ch_pr_no = :pr and ch_pr_pummyung = :n"),
                         {{QStringLiteral("pr"), kovantu::bench::kHundredLineProduct}, {QStringLiteral("n"), name}});
}

void restoreNames()
{
    db::withTransaction(database(), [] {
        app::rewriteProductCopies(database(), kovantu::bench::kHundredLineProduct, env->want.names);
    });
}

void BM_RenameSync_Window(benchmark::State &state)
{
    app::ProductCopyCounts counts;
    int i = 0;
    Clock clock(state);
    for (auto _ : state) {
        const app::ProductNames n = renamed(i++);
        db::withTransaction(database(), [&] {
            counts = app::rewriteProductCopies(database(), kovantu::bench::kHundredLineProduct, n);
        });
    }
    clock.stop("rename sync window");
    const QString last = renamed(i - 1).pummyung;
    const int named = copiesNamed(last);
    restoreNames();
    if (counts.maechul != 100 || counts.productEdit != env->want.adjustments || named != 100)
        fail(state, "rename sync window",
             QStringLiteral("rewrote %1 lines and %2 adjustments; %3 lines hold the new name")
                 .arg(counts.maechul).arg(counts.productEdit).arg(named));
}

void BM_RenameSync_Bare(benchmark::State &state)
{
    QSqlDatabase d = database().sql();
    int lines = 0, adjustments = 0, i = 0;
    Clock clock(state);
    for (auto _ : state) {
        const app::ProductNames n = renamed(i++);
        if (!d.transaction())
            throw db::DbError(QStringLiteral("rename: start transaction"), d.lastError());
        auto run = [&](const QString &sql) {
            QSqlQuery q(d);
            q.prepare(sql);
            q.bindValue(QStringLiteral(":code"), n.code);
            q.bindValue(QStringLiteral(":pummyung"), n.pummyung);
            q.bindValue(QStringLiteral(":gukuk"), n.gukuk);
            q.bindValue(QStringLiteral(":danwi"), n.danwi);
            q.bindValue(QStringLiteral(":pr"), kovantu::bench::kHundredLineProduct);
            if (!q.exec()) {
                const db::DbError error(QStringLiteral("rename"), q.lastError());
                d.rollback();
                throw error;
            }
            return q.numRowsAffected();
        };
        lines = run(kRenameLines);
        adjustments = run(kRenameAdjustments);
        if (!d.commit())
            throw db::DbError(QStringLiteral("rename: commit"), d.lastError());
    }
    clock.stop("rename sync bare");
    const int named = copiesNamed(renamed(i - 1).pummyung);
    restoreNames();
    if (lines != 100 || adjustments != env->want.adjustments || named != 100)
        fail(state, "rename sync bare",
             QStringLiteral("rewrote %1 lines and %2 adjustments; %3 lines hold the new name")
                 .arg(lines).arg(adjustments).arg(named));
}

// ---------------------------------------------------------------- set-up and summary

void prepare()
{
    env->settings = kovantu::bench::benchDatabase();
    env->dm = std::make_unique<app::Tdbmdl_f>();
    env->dm->FDConnection1.open(env->settings);
    env->dm->InfoSetting();
    env->dm->EmployeeSetting(QStringLiteral("boss"));
    env->folder = std::make_unique<app::ProgramFolder>(env->home.path());
    db::Database &d = database();
    Expected &w = env->want;
    w.onSale = db::scalarInt(d, QStringLiteral("select count(*) from product where pr_inout = 'I'"));
    w.found = db::scalarInt(d, QStringLiteral("select count(*) from product where pr_inout = 'I' and "
                                              "(pr_pummyung containing :t or pr_gukuk containing :t or pr_danwi containing :t)"),
                            {{QStringLiteral("t"), kSearchText}});
    w.bestSeller = db::scalarInt(d, QStringLiteral("select first 1 ch_pr_no from maechul where ch_pr_no <> 0 "
                                                   "group by ch_pr_no order by count(*) desc"));
    w.adjustments = db::scalarInt(d, QStringLiteral("select count(*) from product_edit where pe_pr_no = :p"),
                                  {{QStringLiteral("p"), kovantu::bench::kHundredLineProduct}});
    QSqlQuery q = db::exec(d, QStringLiteral("select pr_code, pr_pummyung, pr_gukuk, pr_danwi from product where pr_no = :p"),
                           {{QStringLiteral("p"), kovantu::bench::kHundredLineProduct}});
    if (!q.next())
        throw std::runtime_error("the hundred-line product is missing");
    w.names = {db::asText(q.value(0)), db::asText(q.value(1)), db::asText(q.value(2)), db::asText(q.value(3))};
    // A run stopped half-way may have left the changed name behind.
    restoreNames();
    std::printf("data: %s; %d products on sale, %d found by \"%s\", best seller %d\n",
                qPrintable(env->settings.location), w.onSale, w.found, qPrintable(kSearchText), w.bestSeller);
}

void summary()
{
    std::printf("\nproducts on %d customers, %d products, %d deal lines:\n", kovantu::bench::kCustomers,
                kovantu::bench::kProducts, kovantu::bench::kDealLines);
    kovantu::bench::printPairs({
        {"register list (판매, 코드순)", "register list window", "register list bare", 1.5},
        {"picker search \"볼트\"", "picker search window", "picker search bare", 1.5},
        {"has deal lines (with and without)", "has deal lines window", "has deal lines bare", 2.0},
        {"rename sync (100 lines + adjustments)", "rename sync window", "rename sync bare", 2.0},
    });
    if (kovantu::bench::measured("filter row")) {
        const double f = perIteration["filter row"];
        std::printf("  grid   %8.3f ms  (target < 50 ms)                          %-4s  filter row on 10 000 rows\n", f,
                    f < 50 ? "ok" : "OVER");
    } else {
        std::printf("  not measured: filter row on 10 000 rows\n");
    }
    kovantu::bench::printFailures();
    for (const QString &box : env->boxes)
        std::printf("  a message box came up: %s\n", qPrintable(box));
}

// A side that throws (a database error) is reported as failed, never as fast; once a side has
// failed, the rest of the run is skipped and the program ends with 1.
struct Entry {
    const char *name, *key;
    void (*run)(benchmark::State &);
    benchmark::TimeUnit unit;
};
const Entry kEntries[] = {
    {"BM_RegisterList_Window", "register list window", BM_RegisterList_Window, benchmark::kMillisecond},
    {"BM_RegisterList_Bare", "register list bare", BM_RegisterList_Bare, benchmark::kMillisecond},
    {"BM_PickerSearch_Window", "picker search window", BM_PickerSearch_Window, benchmark::kMillisecond},
    {"BM_PickerSearch_Bare", "picker search bare", BM_PickerSearch_Bare, benchmark::kMillisecond},
    {"BM_FilterRow_10000", "filter row", BM_FilterRow_10000, benchmark::kMillisecond},
    {"BM_HasDealLines_Window", "has deal lines window", BM_HasDealLines_Window, benchmark::kMicrosecond},
    {"BM_HasDealLines_Bare", "has deal lines bare", BM_HasDealLines_Bare, benchmark::kMicrosecond},
    {"BM_RenameSync_Window", "rename sync window", BM_RenameSync_Window, benchmark::kMillisecond},
    {"BM_RenameSync_Bare", "rename sync bare", BM_RenameSync_Bare, benchmark::kMillisecond},
};

void registerAll()
{
    for (const Entry &e : kEntries)
        benchmark::RegisterBenchmark(e.name, [&e](benchmark::State &state) {
            if (!failures.empty()) {
                state.SkipWithError("not run: an earlier side failed its check");
                return;
            }
            try {
                e.run(state);
            } catch (const std::exception &ex) {
                perIteration.erase(e.key);
                fail(state, e.key, QString::fromUtf8(ex.what()));
            }
        })->Unit(e.unit);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The offscreen platform says this for every window shown; it says nothing about the run.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &text) {
        if (!text.contains(QLatin1String("propagateSizeHints")))
            std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
    });
    QApplication app(argc, argv);
    Env e;
    env = &e;
    // A failure box of a window would wait for a click forever: close it, keep its text, and
    // let the side's own check report the failure.
    QTimer boxes;
    QObject::connect(&boxes, &QTimer::timeout, [&e] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            e.boxes << box->text();
            box->reject();
        }
    });
    boxes.start(200);
    try {
        prepare();
    } catch (const std::exception &ex) {
        std::fprintf(stderr, "%s\n", ex.what());
        return 1;
    }
    registerAll();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    summary();
    e.dm.reset();
    env = nullptr;
    return failures.empty() ? 0 : 1;
}
