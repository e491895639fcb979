// Saving deal lines through the data layer, with the key, balance and stock triggers, against
// bare prepared inserts of the same rows into a database whose tables have no triggers.
#include "platform/db/creator.h"
#include "platform/db/query.h"
#include "platform/db/sqlscript.h"
#include "platform/db/transaction.h"
#include "schema.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

using namespace kovantu;

namespace {

constexpr int kLinesPerDeal = 10;
int totalLines = 100000;
double layerSeconds = 0;
double bareSeconds = 0;

db::ConnectionSettings makeDatabase(const QTemporaryDir &dir, const char *name, bool withTriggers)
{
    db::ConnectionSettings s;
    s.location = dir.filePath(QString::fromLatin1(name));
    const QStringList names = schema::businessScriptNames();
    QStringList scripts = schema::businessScripts();
    if (!withTriggers)
        for (qsizetype i = names.size(); i-- > 0;)
            if (names[i].contains(QLatin1String("/9")))
                scripts.removeAt(i);
    db::createDatabaseWithSchema(s, scripts);
    if (!withTriggers) {
        db::Database d(QStringLiteral("untrigger"));
        d.open(s);
        QSqlQuery q = db::exec(d, QStringLiteral("select rdb$trigger_name from rdb$triggers "
                                                 "where coalesce(rdb$system_flag, 0) = 0"));
        QStringList triggers;
        while (q.next())
            triggers << q.value(0).toString().trimmed();
        for (const QString &t : triggers)
            db::execDirect(d, QStringLiteral("ALTER TRIGGER %1 INACTIVE").arg(t));
    }
    return s;
}

void BM_SaveThroughDataLayer(benchmark::State &state)
{
    QTemporaryDir dir;
    const db::ConnectionSettings s = makeDatabase(dir, "layer.fdb", true);
    db::Database d(QStringLiteral("layer"));
    d.open(s);
    int customer = 0, product = 0;
    db::withTransaction(d, [&] {
        customer = db::insertReturningKey(d, QStringLiteral("insert into customer (cu_code, cu_won, cu_nowwon) values ('C', 0, 0)"), QStringLiteral("cu_no"));
        product = db::insertReturningKey(d, QStringLiteral("insert into product (pr_code, pr_su, pr_nowsu) values ('P', 0, 0)"), QStringLiteral("pr_no"));
    });
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int deal = 0; deal < totalLines / kLinesPerDeal; ++deal) {
            db::withTransaction(d, [&] {
                const int header = db::insertReturningKey(
                    d, QStringLiteral("insert into maechul_sum (cs_date, cs_cu_no, cs_gbcode_first, cs_salesum) "
                                      "values (:d, :c, 'A', :s)"), QStringLiteral("cs_no"),
                    {{"d", QStringLiteral("2026-12-16")}, {"c", customer}, {"s", 1100.0 * kLinesPerDeal}});
                for (int line = 0; line < kLinesPerDeal; ++line)
                    db::execWrite(d, QStringLiteral("insert into maechul (ch_date, ch_dno, ch_cu_no, ch_pr_no, "
                                               "ch_gbcode_first, ch_salesu, ch_saledan, ch_salesum) "
                                               "values (:d, :h, :c, :p, 'A', 1, 1100, 1100)"),
                             {{"d", QStringLiteral("2026-12-16")}, {"h", header}, {"c", customer}, {"p", product}});
            });
        }
        layerSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["lines"] = totalLines;
    state.counters["stock"] = db::scalarDouble(d, QStringLiteral("select pr_nowsu from product"));
}

void BM_BarePreparedInserts(benchmark::State &state)
{
    QTemporaryDir dir;
    const db::ConnectionSettings s = makeDatabase(dir, "bare.fdb", false);
    db::Database d(QStringLiteral("bare"));
    d.open(s);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        QSqlQuery header(d.sql());
        header.prepare(QStringLiteral("insert into maechul_sum (cs_no, cs_date, cs_cu_no, cs_gbcode_first, "
                                      "cs_salesum) values (?, ?, 1, 'A', ?)"));
        QSqlQuery line(d.sql());
        line.prepare(QStringLiteral("insert into maechul (ch_no, ch_date, ch_dno, ch_cu_no, ch_pr_no, "
                                    "ch_gbcode_first, ch_salesu, ch_saledan, ch_salesum) "
                                    "values (?, ?, ?, 1, 1, 'A', 1, 1100, 1100)"));
        int lineKey = 0;
        for (int deal = 1; deal <= totalLines / kLinesPerDeal; ++deal) {
            d.sql().transaction();
            header.addBindValue(deal);
            header.addBindValue(QStringLiteral("2026-12-16"));
            header.addBindValue(1100.0 * kLinesPerDeal);
            header.exec();
            for (int l = 0; l < kLinesPerDeal; ++l) {
                line.addBindValue(++lineKey);
                line.addBindValue(QStringLiteral("2026-12-16"));
                line.addBindValue(deal);
                line.exec();
            }
            d.sql().commit();
        }
        bareSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["lines"] = totalLines;
}

} // namespace

BENCHMARK(BM_SaveThroughDataLayer)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BarePreparedInserts)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (const QByteArray n = qgetenv("KOVANTU_BENCH_LINES"); !n.isEmpty())
        totalLines = std::max(kLinesPerDeal, n.toInt());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (bareSeconds > 0)
        std::printf("%d deal lines: data layer with triggers %.2f s, bare prepared inserts %.2f s, ratio %.2f\n",
                    totalLines, layerSeconds, bareSeconds, layerSeconds / bareSeconds);
    return 0;
}
