// Saving goods deals through SaveDeal (keys from the inserts, stock and balance triggers, one
// transaction per deal) against the same rows written by the bare Firebird client: statements
// prepared once, keys given, triggers off, one committed transaction per deal. Each side checks
// every statement and, after the run, what it wrote; a side whose check fails stops the run.
#include "deals/entry/dealloaders.h"
#include "deals/entry/dealsave.h"
#include "platform/db/creator.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "schema.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <ibase.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <vector>

using namespace kovantu;

namespace {

constexpr int kLinesPerDeal = 10;
constexpr int kCustomers = 200;
constexpr int kProducts = 2000;
constexpr double kOpeningStock = 100000;
int deals = 10000;
double layerSeconds = 0;
double bareSeconds = 0;
const QString kDate = QStringLiteral("2026-12-16");
const app::DealStamp kStamp = app::DealStamp::of(QDate(2026, 12, 16), QStringLiteral("bench"));

// The rows of deal `i`, the same on both sides: customer and product numbers from 1.
int customerOf(int deal) { return deal % kCustomers + 1; }
int productOf(int deal, int line) { return (deal * kLinesPerDeal + line) % kProducts + 1; }
double quantityOf(int line) { return 1 + line % 3; }
double priceOf(int line) { return 1000 + 10 * line; }

struct Expected {
    double total = 0;    // sum of the header totals: the customers' balances
    double quantity = 0; // sum of the line quantities: the stock sold
};

Expected expected()
{
    Expected e;
    for (int deal = 0; deal < deals; ++deal)
        for (int l = 0; l < kLinesPerDeal; ++l) {
            const double gum = quantityOf(l) * priceOf(l);
            e.total += gum + std::round(gum * 0.1);
            e.quantity += quantityOf(l);
        }
    return e;
}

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
    db::Database d(QStringLiteral("setup"));
    d.open(s);
    if (!withTriggers) {
        QSqlQuery q = db::exec(d, QStringLiteral("select rdb$trigger_name from rdb$triggers "
                                                 "where coalesce(rdb$system_flag, 0) = 0"));
        QStringList triggers;
        while (q.next())
            triggers << q.value(0).toString().trimmed();
        for (const QString &t : triggers)
            db::execDirect(d, QStringLiteral("ALTER TRIGGER %1 INACTIVE").arg(t));
    }
    // Masters with keys 1.. on both sides.
    db::withTransaction(d, [&] {
        for (int c = 1; c <= kCustomers; ++c)
            db::execWrite(d, QStringLiteral("insert into customer (cu_no, cu_code, cu_nick, cu_won, cu_nowwon) "
                                            "values (:n, :code, :nick, 0, 0)"),
                          {{"n", c}, {"code", QStringLiteral("C%1").arg(c)}, {"nick", QStringLiteral("거래처%1").arg(c)}});
        for (int p = 1; p <= kProducts; ++p)
            db::execWrite(d, QStringLiteral("insert into product (pr_no, pr_code, pr_pummyung, pr_su, pr_nowsu) "
                                            "values (:n, :code, :name, :su, :su)"),
                          {{"n", p}, {"code", QStringLiteral("P%1").arg(p)}, {"name", QStringLiteral("제품%1").arg(p)},
                           {"su", kOpeningStock}});
    });
    return s;
}

void check(bool ok, const QString &what)
{
    if (!ok)
        throw std::runtime_error(what.toStdString());
}

// What both sides must have written: every row, each line under a header of its customer, and
// the sums of amounts and quantities.
void checkRows(db::Database &d, const Expected &e)
{
    check(db::scalarInt(d, QStringLiteral("select count(*) from maechul_sum")) == deals, QStringLiteral("headers"));
    check(db::scalarInt(d, QStringLiteral("select count(*) from maechul")) == deals * kLinesPerDeal,
          QStringLiteral("lines"));
    check(db::scalarInt(d, QStringLiteral("select count(*) from maechul m where not exists (select 1 from "
                                          "maechul_sum h where h.cs_no = m.ch_dno and h.cs_cu_no = m.ch_cu_no)")) == 0,
          QStringLiteral("lines under their headers"));
    check(db::scalarDouble(d, QStringLiteral("select sum(cs_salesum) from maechul_sum")) == e.total,
          QStringLiteral("header totals"));
    check(db::scalarDouble(d, QStringLiteral("select sum(ch_salesu) from maechul")) == e.quantity,
          QStringLiteral("line quantities"));
}

app::DealEntryState dealState(int deal, const std::vector<int> &customers, const std::vector<int> &products)
{
    app::DealEntryState s;
    s.WorkKind = QStringLiteral("DealSale");
    s.dte_date = kDate;
    const int c = customerOf(deal);
    s.cu_no = customers[c];
    s.edt_cucode = QStringLiteral("C%1").arg(c);
    s.edt_customer = QStringLiteral("거래처%1").arg(c);
    s.mae_gerae = QStringLiteral("A");
    s.maGrid1TV1.reserve(kLinesPerDeal);
    for (int l = 0; l < kLinesPerDeal; ++l) {
        app::GoodsLine line;
        const int p = productOf(deal, l);
        line.prno = products[p];
        line.code = QStringLiteral("P%1").arg(p);
        line.pummyung = QStringLiteral("제품%1").arg(p);
        line.su = quantityOf(l);
        line.dan = priceOf(l);
        line.gum = line.su * line.dan;
        line.vat = std::round(line.gum * 0.1);
        line.sum = line.gum + line.vat;
        line.prvat = QStringLiteral("O");
        s.maGrid1TV1.push_back(line);
    }
    app::SumGoodsLines(s);
    return s;
}

void BM_SaveDeal(benchmark::State &state)
{
    QTemporaryDir dir;
    const db::ConnectionSettings s = makeDatabase(dir, "layer.fdb", true);
    db::Database d(QStringLiteral("layer"));
    d.open(s);
    // The layer finds its masters by key like the window does; here they are 1.. as well.
    std::vector<int> customers(kCustomers + 1), products(kProducts + 1);
    for (int i = 0; i < int(customers.size()); ++i)
        customers[i] = i;
    for (int i = 0; i < int(products.size()); ++i)
        products[i] = i;
    const Expected e = expected();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int deal = 0; deal < deals; ++deal) {
            app::DealEntryState st = dealState(deal, customers, products);
            app::SaveDeal(d, st, kStamp);
            check(st.MaSelectNO > 0, QStringLiteral("no key"));
        }
        layerSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    checkRows(d, e);
    // The triggers kept the present values: balances are the deals, stock the opening less the sales.
    check(db::scalarDouble(d, QStringLiteral("select sum(cu_nowwon) from customer")) == e.total,
          QStringLiteral("balances"));
    check(db::scalarInt(d, QStringLiteral("select count(*) from customer c where c.cu_nowwon <> (select "
                                          "coalesce(sum(cs_salesum), 0) from maechul_sum where cs_cu_no = c.cu_no)"))
              == 0,
          QStringLiteral("balance of each customer"));
    check(db::scalarDouble(d, QStringLiteral("select sum(pr_su - pr_nowsu) from product")) == e.quantity,
          QStringLiteral("stock"));
    check(db::scalarInt(d, QStringLiteral("select count(*) from product p where p.pr_nowsu <> p.pr_su - (select "
                                          "coalesce(sum(ch_salesu), 0) from maechul where ch_pr_no = p.pr_no)"))
              == 0,
          QStringLiteral("stock of each product"));
    state.counters["deals"] = deals;
    state.counters["lines"] = deals * kLinesPerDeal;
}

// The bare Firebird client: one attachment, statements prepared once, every call checked.
class Bare {
public:
    explicit Bare(const QString &path)
    {
        const QByteArray file = path.toUtf8();
        std::vector<char> dpb{isc_dpb_version1};
        auto item = [&](char tag, const char *value) {
            dpb.push_back(tag);
            dpb.push_back(char(std::strlen(value)));
            dpb.insert(dpb.end(), value, value + std::strlen(value));
        };
        item(isc_dpb_user_name, "sysdba");
        item(isc_dpb_password, "masterkey");
        item(isc_dpb_lc_ctype, "UTF8");
        ok(isc_attach_database(status_, 0, file.constData(), &db_, short(dpb.size()), dpb.data()), "attach");
    }
    ~Bare()
    {
        for (Statement &s : statements_) {
            isc_dsql_free_statement(status_, &s.handle, DSQL_drop);
            std::free(s.in);
        }
        if (db_)
            isc_detach_database(status_, &db_);
    }

    // A parameter of a prepared insert: an integer, a double or a text.
    struct Value {
        enum { Int, Double, Text } kind;
        int i = 0;
        double d = 0;
        QByteArray t;
    };

    int prepare(const char *sql)
    {
        begin();
        Statement s;
        ok(isc_dsql_allocate_statement(status_, &db_, &s.handle), "allocate");
        ok(isc_dsql_prepare(status_, &tr_, &s.handle, 0, sql, SQL_DIALECT_V6, nullptr), sql);
        s.in = static_cast<XSQLDA *>(std::calloc(1, XSQLDA_LENGTH(40)));
        s.in->version = SQLDA_VERSION1;
        s.in->sqln = 40;
        ok(isc_dsql_describe_bind(status_, &s.handle, SQL_DIALECT_V6, s.in), "describe");
        check(s.in->sqld <= 40, QStringLiteral("too many parameters"));
        s.buffers.resize(s.in->sqld);
        for (int i = 0; i < s.in->sqld; ++i) {
            XSQLVAR &v = s.in->sqlvar[i];
            v.sqltype = short(v.sqltype & ~1); // never NULL
            s.buffers[i].resize(std::size_t(v.sqllen) + 2 + 8);
            v.sqldata = s.buffers[i].data();
            v.sqlind = nullptr;
        }
        commit();
        statements_.push_back(std::move(s));
        return int(statements_.size()) - 1;
    }

    void begin() { ok(isc_start_transaction(status_, &tr_, 1, &db_, 0, nullptr), "start transaction"); }
    void commit() { ok(isc_commit_transaction(status_, &tr_), "commit"); }

    // Binds the values in their order (as the statement's column types) and runs it.
    void exec(int statement, const std::vector<Value> &values)
    {
        Statement &s = statements_[std::size_t(statement)];
        check(int(values.size()) == s.in->sqld, QStringLiteral("parameter count"));
        for (std::size_t i = 0; i < values.size(); ++i) {
            XSQLVAR &v = s.in->sqlvar[i];
            const Value &x = values[i];
            const short type = short(v.sqltype & ~1);
            if (type == SQL_LONG && x.kind == Value::Int) {
                const ISC_LONG n = x.i;
                std::memcpy(v.sqldata, &n, sizeof n);
            } else if (type == SQL_DOUBLE && x.kind == Value::Double) {
                std::memcpy(v.sqldata, &x.d, sizeof x.d);
            } else if (type == SQL_VARYING && x.kind == Value::Text) {
                check(x.t.size() <= v.sqllen, QStringLiteral("text too long"));
                const short n = short(x.t.size());
                std::memcpy(v.sqldata, &n, sizeof n);
                std::memcpy(v.sqldata + 2, x.t.constData(), std::size_t(n));
            } else {
                throw std::runtime_error("parameter type");
            }
        }
        ok(isc_dsql_execute(status_, &tr_, &s.handle, SQL_DIALECT_V6, s.in), "execute");
    }

private:
    struct Statement {
        isc_stmt_handle handle = 0;
        XSQLDA *in = nullptr;
        std::vector<std::vector<char>> buffers;
    };

    void ok(ISC_STATUS result, const char *what)
    {
        if (!result)
            return;
        QString text;
        char buf[512];
        const ISC_STATUS *p = status_;
        while (fb_interpret(buf, sizeof buf, &p) > 0)
            text += QString::fromUtf8(buf) + QLatin1Char(' ');
        throw std::runtime_error((QString::fromLatin1(what) + QStringLiteral(": ") + text).toStdString());
    }

    ISC_STATUS_ARRAY status_{};
    isc_db_handle db_ = 0;
    isc_tr_handle tr_ = 0;
    std::vector<Statement> statements_;
};

Bare::Value num(int i) { return {Bare::Value::Int, i, 0, {}}; }
Bare::Value num(double d) { return {Bare::Value::Double, 0, d, {}}; }
Bare::Value txt(const QString &t) { return {Bare::Value::Text, 0, 0, t.toUtf8()}; }

void BM_BareClient(benchmark::State &state)
{
    QTemporaryDir dir;
    const db::ConnectionSettings s = makeDatabase(dir, "bare.fdb", false);
    const Expected e = expected();
    {
        Bare bare(s.location);
        // The same columns SaveDeal writes.
        const int header = bare.prepare(
            "insert into maechul_sum (cs_no, cs_date, cs_cu_no, cs_da_no, cs_detail, cs_salesum, cs_gbcode_first, "
            "cs_memo, cs_maech, cs_cucode, cs_cunick, cs_dacode, cs_daname, cs_insdate, cs_insid, cs_edtdate, "
            "cs_edtid, cs_supplyamt, cs_vatamt, cs_myung, cs_tax) values "
            "(?, ?, ?, ?, ?, ?, 'A', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'N', 'N')");
        const int line = bare.prepare(
            "insert into maechul (ch_no, ch_date, ch_cu_no, ch_pr_no, ch_pr_code, ch_pr_pummyung, ch_pr_gukuk, "
            "ch_pr_danwi, ch_da_no, ch_salesu, ch_saledan, ch_salegum, ch_salevat, ch_salesum, ch_vat, "
            "ch_gbcode_first, ch_dno, ch_maech, ch_cucode, ch_cunick, ch_dacode, ch_daname) values "
            "(?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?, ?, ?, 'O', 'A', ?, '', ?, ?, '', '')");
        const QString empty;
        for (auto _ : state) {
            const auto start = std::chrono::steady_clock::now();
            int lineKey = 0;
            for (int deal = 0; deal < deals; ++deal) {
                const int c = customerOf(deal);
                const QString cucode = QStringLiteral("C%1").arg(c), cunick = QStringLiteral("거래처%1").arg(c);
                double gumSum = 0, vatSum = 0;
                for (int l = 0; l < kLinesPerDeal; ++l) {
                    const double gum = quantityOf(l) * priceOf(l);
                    gumSum += gum;
                    vatSum += std::round(gum * 0.1);
                }
                const int dealKey = deal + 1;
                bare.begin();
                bare.exec(header, {num(dealKey), txt(kDate), num(c), num(0),
                                   txt(QStringLiteral("제품%1 외 9").arg(productOf(deal, 0))), num(gumSum + vatSum),
                                   txt(empty), txt(empty), txt(cucode), txt(cunick), txt(empty), txt(empty),
                                   txt(kStamp.date), txt(kStamp.id), txt(empty), txt(empty), num(gumSum), num(vatSum)});
                for (int l = 0; l < kLinesPerDeal; ++l) {
                    const int p = productOf(deal, l);
                    const double gum = quantityOf(l) * priceOf(l), vat = std::round(gum * 0.1);
                    bare.exec(line, {num(++lineKey), txt(kDate), num(c), num(p), txt(QStringLiteral("P%1").arg(p)),
                                     txt(QStringLiteral("제품%1").arg(p)), txt(empty), txt(empty), num(quantityOf(l)),
                                     num(priceOf(l)), num(gum), num(vat), num(gum + vat), num(dealKey), txt(cucode),
                                     txt(cunick)});
                }
                bare.commit();
            }
            bareSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
    }
    db::Database d(QStringLiteral("bare-check"));
    d.open(s);
    checkRows(d, e);
    // Triggers off: the present values stayed at the opening values.
    check(db::scalarDouble(d, QStringLiteral("select sum(cu_nowwon) from customer")) == 0, QStringLiteral("balances"));
    check(db::scalarDouble(d, QStringLiteral("select sum(pr_su - pr_nowsu) from product")) == 0, QStringLiteral("stock"));
    state.counters["deals"] = deals;
    state.counters["lines"] = deals * kLinesPerDeal;
}

} // namespace

BENCHMARK(BM_SaveDeal)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareClient)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (const QByteArray n = qgetenv("KOVANTU_BENCH_DEALS"); !n.isEmpty()) {
        bool ok = false;
        deals = n.toInt(&ok);
        if (!ok || deals < 1) {
            std::fprintf(stderr, "KOVANTU_BENCH_DEALS must be a whole number of at least 1, not \"%s\"\n",
                         n.constData());
            return 2;
        }
    }
    benchmark::Initialize(&argc, argv);
    try {
        benchmark::RunSpecifiedBenchmarks();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "deal save benchmark failed its check: %s\n", e.what());
        return 1;
    }
    benchmark::Shutdown();
    if (bareSeconds > 0 && layerSeconds > 0)
        std::printf("%d goods deals of %d lines (%d customers, %d products), one transaction each: "
                    "SaveDeal %.2f s, bare client %.2f s, ratio %.2f\n",
                    deals, kLinesPerDeal, kCustomers, kProducts, layerSeconds, bareSeconds,
                    layerSeconds / bareSeconds);
    return 0;
}
