// The reads every list and ledger rests on, each beside the cheapest bare way to the same result:
// the ledger by customer (the busy customer's year on the shared data, and 1 000, 10 000 and
// 100 000 headers of one customer on data of this benchmark's own, with the growth exponent k of
// time against headers), and the customer register's list. The program side calls what the
// windows call; the bare side fetches the same rows through the engine's client and walks them in
// a plain loop (balances and the 24 sums for a ledger), its texts left as the client gave them;
// one more bare side goes through Qt's driver. Each side checks its result against the program's
// (every balance, every sum, every key in order) before its time counts.
// Run: kovantu_bench_reads (offscreen by default); the summary at the end prints the pairs.

#include "datagen.h"
#include "sidebyside.h"

#include "app/dbmdl.h"
#include "app/programfolder.h"
#include "app/settings.h"
#include "deals/ledgers/ledgerqueries.h"
#include "masters/customers/customer.h"
#include "masters/customers/customerrecord.h"
#include "platform/db/creator.h"
#include "platform/db/query.h"
#include "platform/grid/grid.h"
#include "platform/grid/gridviewmodel.h"
#include "schema.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <ibase.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

using namespace kovantu;
using namespace kovantu::ledgers;
using kovantu::bench::Clock;
using kovantu::bench::fail;
using kovantu::bench::failures;
using kovantu::bench::perIteration;

namespace {

QString text(const QDate &d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

// ---------------------------------------------------------------- the engine's client, bare

[[noreturn]] void clientFailed(const ISC_STATUS *status, const char *what)
{
    std::string message = what;
    char buf[512];
    const ISC_STATUS *p = status;
    while (fb_interpret(buf, sizeof buf, &p) > 0)
        message += std::string(" - ") + buf;
    throw std::runtime_error(message);
}

isc_db_handle attachmentOf(db::Database &d)
{
    return d.sql().driver()->handle().value<isc_db_handle>();
}

// A read-only snapshot on the attachment, as the program's reads take one.
class RawTransaction {
public:
    explicit RawTransaction(isc_db_handle attachment)
    {
        static const char tpb[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_concurrency};
        ISC_STATUS_ARRAY status{};
        if (isc_start_transaction(status, &handle, 1, &attachment, short(sizeof tpb), tpb))
            clientFailed(status, "start transaction");
    }
    ~RawTransaction()
    {
        ISC_STATUS_ARRAY status{};
        if (handle)
            isc_commit_transaction(status, &handle);
    }
    isc_tr_handle handle = 0;
};

// One select prepared once, with "?" parameters bound as integers or texts and a result area
// of the described types.
class RawSelect {
public:
    RawSelect(isc_db_handle attachment, const char *sql) : attachment_(attachment)
    {
        ISC_STATUS_ARRAY status{};
        if (isc_dsql_allocate_statement(status, &attachment_, &handle_))
            clientFailed(status, "allocate");
        out_ = area(40);
        RawTransaction t(attachment_);
        if (isc_dsql_prepare(status, &t.handle, &handle_, 0, sql, SQL_DIALECT_V6, out_))
            clientFailed(status, "prepare");
        if (out_->sqld > out_->sqln) {
            const short count = out_->sqld;
            std::free(out_);
            out_ = area(count);
            if (isc_dsql_describe(status, &handle_, SQL_DIALECT_V6, out_))
                clientFailed(status, "describe");
        }
        data_.resize(std::size_t(out_->sqld));
        nulls_.resize(std::size_t(out_->sqld));
        for (int i = 0; i < out_->sqld; ++i) {
            XSQLVAR &v = out_->sqlvar[i];
            data_[std::size_t(i)].resize(std::size_t(v.sqllen) + 2);
            v.sqldata = data_[std::size_t(i)].data();
            v.sqlind = &nulls_[std::size_t(i)];
            v.sqltype = short(v.sqltype | 1);
        }
        in_ = area(8);
        if (isc_dsql_describe_bind(status, &handle_, SQL_DIALECT_V6, in_))
            clientFailed(status, "describe bind");
        if (in_->sqld > in_->sqln)
            throw std::logic_error("reads: more parameters than a bare select binds");
        params_.resize(std::size_t(in_->sqld));
        inNulls_.assign(std::size_t(in_->sqld), 0);
    }
    ~RawSelect()
    {
        ISC_STATUS_ARRAY status{};
        isc_dsql_free_statement(status, &handle_, DSQL_drop);
        std::free(out_);
        std::free(in_);
    }
    RawSelect(const RawSelect &) = delete;
    RawSelect &operator=(const RawSelect &) = delete;

    void bind(int i, int value)
    {
        std::vector<char> &p = params_[std::size_t(i)];
        p.resize(sizeof(ISC_LONG));
        const ISC_LONG n = value;
        std::memcpy(p.data(), &n, sizeof n);
        XSQLVAR &v = in_->sqlvar[i];
        v.sqltype = SQL_LONG | 1;
        v.sqllen = sizeof(ISC_LONG);
        v.sqlscale = 0;
        v.sqldata = p.data();
        v.sqlind = &inNulls_[std::size_t(i)];
    }
    void bind(int i, const QByteArray &value)
    {
        std::vector<char> &p = params_[std::size_t(i)];
        p.assign(value.begin(), value.end());
        XSQLVAR &v = in_->sqlvar[i];
        v.sqltype = SQL_TEXT | 1;
        v.sqllen = short(value.size());
        v.sqldata = p.data();
        v.sqlind = &inNulls_[std::size_t(i)];
    }

    void open(RawTransaction &t)
    {
        ISC_STATUS_ARRAY status{};
        if (isc_dsql_execute(status, &t.handle, &handle_, SQL_DIALECT_V6, in_))
            clientFailed(status, "execute");
    }
    bool next()
    {
        ISC_STATUS_ARRAY status{};
        const ISC_STATUS r = isc_dsql_fetch(status, &handle_, SQL_DIALECT_V6, out_);
        if (r == 100) {
            isc_dsql_free_statement(status, &handle_, DSQL_close);
            return false;
        }
        if (r)
            clientFailed(status, "fetch");
        return true;
    }

    double real(int i) const
    {
        double d = 0;
        std::memcpy(&d, out_->sqlvar[i].sqldata, sizeof d);
        return d;
    }
    int integer(int i) const
    {
        ISC_LONG n = 0;
        std::memcpy(&n, out_->sqlvar[i].sqldata, sizeof n);
        return n;
    }
    // A VARCHAR's bytes as the client gave them.
    std::string_view bytes(int i) const
    {
        const char *p = out_->sqlvar[i].sqldata;
        short n = 0;
        std::memcpy(&n, p, sizeof n);
        return {p + 2, std::size_t(n)};
    }

private:
    static XSQLDA *area(short n)
    {
        auto *a = static_cast<XSQLDA *>(std::calloc(1, XSQLDA_LENGTH(n)));
        a->version = SQLDA_VERSION1;
        a->sqln = n;
        return a;
    }

    isc_db_handle attachment_;
    isc_stmt_handle handle_ = 0;
    XSQLDA *out_ = nullptr, *in_ = nullptr;
    std::vector<std::vector<char>> data_, params_;
    std::vector<short> nulls_, inNulls_;
};

// ---------------------------------------------------------------- the ledger by customer

// The bare sides fetch the very rows the program reads, by its statement (the same columns,
// the same order along the same index).
QByteArray positionalLedgerSql()
{
    QString sql = kCustomerLedgerSql;
    return sql.replace(QLatin1String(":cu"), QLatin1String("?")).replace(QLatin1String(":start"), QLatin1String("?")).toUtf8();
}

// What a ledger comes to: the balance after every header, newest first, and the 24 sums
// (today, this month, this year; each by kind A to H).
struct LedgerResult {
    std::vector<std::pair<int, double>> balances;
    std::array<double, 24> sums{};
    double present = 0;
};

struct LedgerCase {
    std::string title;
    std::string window, client, qt; // the sides' names
    db::Database *database = nullptr;
    int customer = 0;
    QDate start, today;
    int headers = 0;          // counted by a plain statement
    double opening = 0;       // the balance before start, summed forwards from the opening value
    LedgerResult program;     // what the program side gives, read once before the runs
};

std::array<QByteArray, 6> rangesOf(const QDate &today)
{
    const QDate month(today.year(), today.month(), 1);
    return {text(today).toLatin1(),          text(today).toLatin1(),
            text(month).toLatin1(),          text(month.addMonths(1).addDays(-1)).toLatin1(),
            text(QDate(today.year(), 1, 1)).toLatin1(), text(QDate(today.year(), 12, 31)).toLatin1()};
}

int kindOf(std::string_view kind)
{
    return kind.size() == 1 && kind[0] >= 'A' && kind[0] <= 'H' ? kind[0] - 'A' : -1;
}

double effectOf(int kind, double salesum)
{
    // A, D, F, H raise the balance; B, C, E, G lower it.
    static const int sign[8] = {1, -1, -1, 1, -1, 1, -1, 1};
    return kind < 0 ? 0 : sign[kind] * salesum;
}

// The plain loop both bare sides share: the 24 sums on the way through the rows, oldest first,
// then the balance after each header from the present one backwards.
struct Walk {
    LedgerResult result;
    std::vector<double> effects;
    std::array<QByteArray, 6> ranges;

    Walk(double present, const QDate &today, std::size_t rows) : ranges(rangesOf(today))
    {
        result.present = present;
        result.balances.reserve(rows);
        effects.reserve(rows);
    }
    void row(int no, std::string_view date, std::string_view kind, double salesum)
    {
        const int k = kindOf(kind);
        result.balances.emplace_back(no, 0.0);
        effects.push_back(effectOf(k, salesum));
        if (k < 0)
            return;
        for (int r = 0; r < 3; ++r)
            if (date >= std::string_view(ranges[std::size_t(2 * r)].constData(), 10)
                && date <= std::string_view(ranges[std::size_t(2 * r + 1)].constData(), 10))
                result.sums[std::size_t(8 * r + k)] += salesum;
    }
    LedgerResult finish()
    {
        double balance = result.present;
        for (std::size_t i = effects.size(); i-- > 0;) {
            result.balances[i].second = balance;
            balance -= effects[i];
        }
        // Newest first, as the program keeps them.
        std::reverse(result.balances.begin(), result.balances.end());
        return std::move(result);
    }
};

LedgerResult programResult(const CustomerLedgerRefresh &r)
{
    LedgerResult out;
    out.present = r.ledger.lastJan;
    for (int i = 0; i < r.ledger.size(); ++i) {
        const int at = r.ledger.size() - 1 - i; // newest first
        out.balances.emplace_back(int(r.ledger.headers->integer(at, kLedgerNo)), (*r.ledger.balances)[size_t(at)]);
    }
    for (int k = 0; k < 8; ++k) {
        out.sums[std::size_t(k)] = r.totals.today.byKind[std::size_t(k)];
        out.sums[std::size_t(8 + k)] = r.totals.month.byKind[std::size_t(k)];
        out.sums[std::size_t(16 + k)] = r.totals.year.byKind[std::size_t(k)];
    }
    return out;
}

// Empty when `got` is the program's result, or what differs.
QString differences(const LedgerResult &want, const LedgerResult &got)
{
    if (got.balances.size() != want.balances.size())
        return QStringLiteral("%1 rows, the program has %2").arg(got.balances.size()).arg(want.balances.size());
    for (std::size_t i = 0; i < want.balances.size(); ++i)
        if (got.balances[i].first != want.balances[i].first
            || std::abs(got.balances[i].second - want.balances[i].second) > 0.005)
            return QStringLiteral("row %1: header %2 balance %3, the program has header %4 balance %5")
                .arg(i).arg(got.balances[i].first).arg(got.balances[i].second, 0, 'f', 2)
                .arg(want.balances[i].first).arg(want.balances[i].second, 0, 'f', 2);
    for (std::size_t i = 0; i < want.sums.size(); ++i)
        if (std::abs(got.sums[i] - want.sums[i]) > 0.005)
            return QStringLiteral("sum %1: %2, the program has %3").arg(i).arg(got.sums[i], 0, 'f', 2)
                .arg(want.sums[i], 0, 'f', 2);
    return {};
}

std::vector<grid::GridColumn> columnsOf(const QStringList &fields)
{
    std::vector<grid::GridColumn> columns;
    for (const QString &f : fields) {
        grid::GridColumn c;
        c.field = f;
        c.caption = f;
        columns.push_back(c);
    }
    return columns;
}

void ledgerWindow(benchmark::State &state, LedgerCase &c)
{
    grid::GridModel model(columnsOf(kCustomerDealFields));
    grid::GridViewModel view(&model);
    CustomerLedgerRefresh r;
    Clock clock(state);
    for (auto _ : state)
        r = refreshCustomerLedger(*c.database, view, c.customer, c.start, c.today, c.today, true);
    clock.stop(c.window.c_str());
    const LedgerBalanceRow oldest = r.ledger.size() > 0 ? r.ledger.row(r.ledger.size() - 1) : LedgerBalanceRow();
    const double opening = r.ledger.size() > 0 ? oldest.hapmoney - balanceEffect(oldest.kind, oldest.salesum)
                                               : r.ledger.lastJan;
    const QString differs = differences(c.program, programResult(r));
    if (r.ledger.size() != c.headers || model.recordCount() != c.headers || std::abs(opening - c.opening) > 0.01)
        fail(state, c.window.c_str(),
             QStringLiteral("%1 rows (%2 in the grid), opening %3; want %4 rows, opening %5")
                 .arg(r.ledger.size()).arg(model.recordCount()).arg(opening, 0, 'f', 2).arg(c.headers)
                 .arg(c.opening, 0, 'f', 2));
    else if (!differs.isEmpty())
        fail(state, c.window.c_str(), QStringLiteral("the runs differ: ") + differs);
    state.counters["rows"] = c.headers;
}

void ledgerClient(benchmark::State &state, LedgerCase &c)
{
    const isc_db_handle attachment = attachmentOf(*c.database);
    RawSelect present(attachment, "select cu_nowwon from customer where cu_no = ?");
    RawSelect rows(attachment, positionalLedgerSql().constData());
    const QByteArray start = text(c.start).toLatin1();
    LedgerResult got;
    Clock clock(state);
    for (auto _ : state) {
        RawTransaction t(attachment);
        present.bind(0, c.customer);
        present.open(t);
        double balance = 0;
        while (present.next())
            balance = present.real(0);
        rows.bind(0, c.customer);
        rows.bind(1, start);
        rows.open(t);
        Walk walk(balance, c.today, std::size_t(c.headers));
        while (rows.next())
            walk.row(rows.integer(0), rows.bytes(1), rows.bytes(2), rows.real(3));
        got = walk.finish();
    }
    clock.stop(c.client.c_str());
    if (const QString differs = differences(c.program, got); !differs.isEmpty())
        fail(state, c.client.c_str(), differs);
    state.counters["rows"] = double(got.balances.size());
}

void ledgerQt(benchmark::State &state, LedgerCase &c)
{
    QSqlQuery present(c.database->sql());
    QSqlQuery rows(c.database->sql());
    present.setForwardOnly(true);
    rows.setForwardOnly(true);
    if (!present.prepare(QStringLiteral("select cu_nowwon from customer where cu_no = :cu"))
        || !rows.prepare(kCustomerLedgerSql))
        throw db::DbError(QStringLiteral("prepare"), rows.lastError());
    LedgerResult got;
    Clock clock(state);
    for (auto _ : state) {
        present.bindValue(QStringLiteral(":cu"), c.customer);
        if (!present.exec())
            throw db::DbError(QStringLiteral("present"), present.lastError());
        double balance = 0;
        while (present.next())
            balance = present.value(0).toDouble();
        rows.bindValue(QStringLiteral(":cu"), c.customer);
        rows.bindValue(QStringLiteral(":start"), text(c.start));
        if (!rows.exec())
            throw db::DbError(QStringLiteral("rows"), rows.lastError());
        Walk walk(balance, c.today, std::size_t(c.headers));
        while (rows.next()) {
            const QByteArray date = rows.value(1).toString().toLatin1(), kind = rows.value(2).toString().toLatin1();
            walk.row(rows.value(0).toInt(), std::string_view(date.constData(), std::size_t(date.size())),
                     std::string_view(kind.constData(), std::size_t(kind.size())), rows.value(3).toDouble());
        }
        if (rows.lastError().isValid())
            throw db::DbError(QStringLiteral("rows"), rows.lastError());
        got = walk.finish();
    }
    clock.stop(c.qt.c_str());
    if (const QString differs = differences(c.program, got); !differs.isEmpty())
        fail(state, c.qt.c_str(), differs);
    state.counters["rows"] = double(got.balances.size());
}

// ---------------------------------------------------------------- data of this benchmark's own

// One customer for each size, every header of his on its own date order, kinds A to H mixed.
constexpr int kScaleSizes[] = {1000, 10000, 100000};
constexpr int kScaleVersion = 1;
const QDate kScaleFirstDay(2020, 1, 1);
constexpr int kScaleDays = 2000;

QString scaleStamp()
{
    QCryptographicHash h(QCryptographicHash::Sha1);
    h.addData(QByteArray::number(kScaleVersion));
    for (int n : kScaleSizes)
        h.addData(QByteArray::number(n) + ' ');
    for (const QString &s : schema::businessScripts())
        h.addData(s.toUtf8());
    return QString::fromLatin1(h.result().toHex());
}

// The headers go in by one block on the server side; the triggers keep the balances as a save does.
void writeScaleData(db::Database &d)
{
    for (std::size_t c = 0; c < std::size(kScaleSizes); ++c) {
        const int n = kScaleSizes[c];
        const int cu = db::insertReturningKey(
            d, QStringLiteral("insert into customer (cu_code, cu_nick, cu_name, cu_won, cu_inout, cu_gubun) "
                              "values (:code, :nick, :nick, 1000000, 'I', 'M')"),
            QStringLiteral("cu_no"),
            {{QStringLiteral("code"), QStringLiteral("S%1").arg(n)}, {QStringLiteral("nick"), QStringLiteral("규모 %1").arg(n)}});
        db::execDirect(
            d, QStringLiteral(
                   "execute block as declare i integer = 0; declare d varchar(10); declare k varchar(1); begin "
                   "while (i < %1) do begin "
                   "  d = cast(dateadd(day, i * %2 / %1, date '%3') as varchar(10)); "
                   "  k = substring('ABCDEFGH' from mod(i * 5, 8) + 1 for 1); "
                   "  insert into maechul_sum (cs_date, cs_cu_no, cs_da_no, cs_detail, cs_supplyamt, cs_vatamt, "
                   "    cs_salesum, cs_gbcode_first, cs_memo, cs_maech, cs_myung, cs_tax, cs_cucode, cs_cunick, "
                   "    cs_dacode, cs_daname, cs_insdate, cs_insid, cs_edtdate, cs_edtid, cs_businessnumber) "
                   "  values (:d, %4, 1, '볼트 M' || mod(:i, 40) || ' 외 ' || mod(:i, 5) || '건', "
                   "    mod(:i * 7919, 90000) + 1000, (mod(:i * 7919, 90000) + 1000) / 10, "
                   "    (mod(:i * 7919, 90000) + 1000) * 11 / 10, :k, "
                   "    case when mod(:i, 7) = 0 then '메모 ' || :i else '' end, '', "
                   "    case when mod(:i, 3) = 0 then 'Y' else 'N' end, case when mod(:i, 4) = 0 then 'Y' else 'N' end, "
                   "    'S%1', '규모 %1', 'boss', '관리자', :d, 'boss', "
                   "    case when mod(:i, 11) = 0 then :d else '' end, case when mod(:i, 11) = 0 then 'boss' else '' end, "
                   "    ''); "
                   "  i = i + 1; "
                   "end end")
                   .arg(n).arg(kScaleDays).arg(text(kScaleFirstDay)).arg(cu));
    }
}

db::ConnectionSettings scaleDatabase(const QString &folder)
{
    const QString path = QDir(folder).absoluteFilePath(QStringLiteral("reads_scale.fdb"));
    db::ConnectionSettings s;
    s.location = path;
    QFile stamp(path + QStringLiteral(".stamp"));
    if (QFileInfo::exists(path) && stamp.open(QIODevice::ReadOnly) && stamp.readAll() == scaleStamp().toLatin1())
        return s;
    stamp.close();
    std::fprintf(stderr, "reads: generating %s\n", qPrintable(path));
    QFile::remove(path);
    QFile::remove(stamp.fileName());
    db::createDatabaseWithSchema(s, schema::businessScripts());
    {
        db::Database d(QStringLiteral("reads-scale-generator"));
        d.open(s);
        d.begin();
        writeScaleData(d);
        d.commit();
    }
    if (!stamp.open(QIODevice::WriteOnly | QIODevice::Truncate) || stamp.write(scaleStamp().toLatin1()) < 0)
        throw std::runtime_error("reads: cannot write " + stamp.fileName().toStdString());
    return s;
}

// ---------------------------------------------------------------- the customer list

struct ListExpected {
    QString sql;            // the window's statement for its default view
    std::vector<int> keys;  // cu_no in the list's order
    double balances = 0;    // Σ cu_nowwon
};

struct Env {
    std::unique_ptr<app::Tdbmdl_f> dm;
    db::Database scale{QStringLiteral("reads-scale")};
    QTemporaryDir home;
    std::unique_ptr<app::ProgramFolder> folder;
    std::vector<LedgerCase> ledgers; // the year first, then the sizes
    ListExpected list;
    QStringList boxes;
};
Env *env = nullptr;

db::Database &shared()
{
    return env->dm->FDConnection1;
}

void customerListWindow(benchmark::State &state)
{
    app::Tcustomer_f w(*env->dm, *env->folder);
    w.show(); // the first show lists once, as opening the window does
    QApplication::processEvents();
    Clock clock(state);
    for (auto _ : state)
        w.ListCustomers();
    clock.stop("customer list window");
    const ListExpected &want = env->list;
    std::vector<int> keys;
    double balances = 0;
    for (int r = 0; r < w.cuGrid1->recordCount(); ++r) {
        keys.push_back(w.cuGrid1->value(r, QStringLiteral("cu_no")).toInt());
        balances += w.cuGrid1->value(r, QStringLiteral("cu_nowwon")).toDouble();
    }
    if (keys != want.keys || std::abs(balances - want.balances) > 0.01)
        fail(state, "customer list window",
             QStringLiteral("%1 customers summing %2, want %3 summing %4")
                 .arg(keys.size()).arg(balances, 0, 'f', 0).arg(want.keys.size()).arg(want.balances, 0, 'f', 0));
    state.counters["rows"] = double(keys.size());
}

void customerListClient(benchmark::State &state)
{
    const isc_db_handle attachment = attachmentOf(shared());
    RawSelect list(attachment, env->list.sql.toUtf8().constData());
    int keyAt = -1, balanceAt = -1;
    {
        // The two checked columns by name, once.
        QSqlQuery q(shared().sql());
        q.setForwardOnly(true);
        if (!q.exec(env->list.sql))
            throw db::DbError(QStringLiteral("list"), q.lastError());
        keyAt = q.record().indexOf(QStringLiteral("cu_no"));
        balanceAt = q.record().indexOf(QStringLiteral("cu_nowwon"));
    }
    std::vector<int> keys;
    double balances = 0;
    Clock clock(state);
    for (auto _ : state) {
        keys.clear();
        balances = 0;
        RawTransaction t(attachment);
        list.open(t);
        while (list.next()) {
            keys.push_back(list.integer(keyAt));
            balances += list.real(balanceAt);
        }
    }
    clock.stop("customer list client");
    if (keys != env->list.keys || std::abs(balances - env->list.balances) > 0.01)
        fail(state, "customer list client", QStringLiteral("%1 customers, want %2").arg(keys.size()).arg(env->list.keys.size()));
    state.counters["rows"] = double(keys.size());
}

void customerListQt(benchmark::State &state)
{
    QSqlQuery q(shared().sql());
    q.setForwardOnly(true);
    if (!q.prepare(env->list.sql))
        throw db::DbError(QStringLiteral("list"), q.lastError());
    std::vector<int> keys;
    double balances = 0;
    Clock clock(state);
    for (auto _ : state) {
        keys.clear();
        balances = 0;
        if (!q.exec())
            throw db::DbError(QStringLiteral("list"), q.lastError());
        const QSqlRecord columns = q.record();
        const int keyAt = columns.indexOf(QStringLiteral("cu_no")), balanceAt = columns.indexOf(QStringLiteral("cu_nowwon"));
        const int n = columns.count();
        while (q.next()) {
            for (int i = 0; i < n; ++i) {
                QVariant v = q.value(i);
                benchmark::DoNotOptimize(v);
            }
            keys.push_back(q.value(keyAt).toInt());
            balances += q.value(balanceAt).toDouble();
        }
    }
    clock.stop("customer list qt");
    if (keys != env->list.keys || std::abs(balances - env->list.balances) > 0.01)
        fail(state, "customer list qt", QStringLiteral("%1 customers, want %2").arg(keys.size()).arg(env->list.keys.size()));
    state.counters["rows"] = double(keys.size());
}

// ---------------------------------------------------------------- set-up and summary

const QString kEffect = QStringLiteral(
    "case when cs_gbcode_first in ('A','D','F','H') then cs_salesum "
    "when cs_gbcode_first in ('B','C','E','G') then -cs_salesum else 0 end");

LedgerCase ledgerCase(std::string title, std::string key, db::Database &d, int customer, const QDate &start,
                      const QDate &today)
{
    if (start > QDate(today.year(), 1, 1))
        throw std::logic_error("reads: a ledger case must start by the first of its year; the bare walk sums the year");
    LedgerCase c;
    c.title = std::move(title);
    c.window = key + " window";
    c.client = key + " client";
    c.qt = key + " qt";
    c.database = &d;
    c.customer = customer;
    c.start = start;
    c.today = today;
    const db::Params p{{QStringLiteral("cu"), customer}, {QStringLiteral("s"), text(start)}};
    c.headers = db::scalarInt(d, QStringLiteral("select count(*) from maechul_sum where cs_cu_no = :cu and cs_date >= :s"), p);
    // Forwards from the opening value, not backwards: the other way round from the walk.
    c.opening = db::scalarDouble(
        d, QStringLiteral("select c.cu_won + coalesce((select sum(%1) from maechul_sum where cs_cu_no = :cu "
                          "and cs_date < :s), 0) from customer c where c.cu_no = :cu").arg(kEffect), p);
    grid::GridModel model(columnsOf(kCustomerDealFields));
    grid::GridViewModel view(&model);
    c.program = programResult(refreshCustomerLedger(d, view, customer, start, today, today, true));
    return c;
}

void prepare()
{
    const db::ConnectionSettings data = kovantu::bench::benchDatabase();
    env->dm = std::make_unique<app::Tdbmdl_f>();
    env->dm->FDConnection1.open(data);
    env->dm->InfoSetting();
    env->dm->EmployeeSetting(QStringLiteral("boss"));
    env->folder = std::make_unique<app::ProgramFolder>(env->home.path());
    const QDate today = kovantu::bench::lastDataDay();
    env->ledgers.push_back(ledgerCase("ledger by customer, the busy customer's year", "year", shared(),
                                      kovantu::bench::kBusyCustomer, today.addDays(-364), today));
    if (env->ledgers.back().headers < kovantu::bench::kBusyYearHeaders)
        throw std::runtime_error("reads: the busy customer has too few headers in the last year");

    env->scale.open(scaleDatabase(QFileInfo(data.location).absolutePath()));
    const QDate last = kScaleFirstDay.addDays(kScaleDays - 1);
    for (int n : kScaleSizes) {
        const int cu = db::scalarInt(env->scale, QStringLiteral("select cu_no from customer where cu_code = :c"),
                                     {{QStringLiteral("c"), QStringLiteral("S%1").arg(n)}});
        env->ledgers.push_back(ledgerCase(QStringLiteral("ledger by customer, %L1 headers").arg(n).toStdString(),
                                          std::to_string(n), env->scale, cu, kScaleFirstDay, last));
        if (env->ledgers.back().headers != n)
            throw std::runtime_error("reads: the scale data holds other headers than it should");
    }

    ListExpected &l = env->list;
    l.sql = QStringLiteral("select c.*, d.da_no, d.da_code, d.da_name, d.da_hand, d.da_email, b.bo_no, b.bo_code, "
                           "b.bo_name from customer c left join damdang d on c.cu_da_no = d.da_no "
                           "left join books b on c.cu_bo_no = b.bo_no where 1 = 1 and c.cu_inout = 'I'")
          + app::customerListOrder(app::Settings(env->dm->InfoData1));
    QSqlQuery q = db::exec(shared(), l.sql);
    while (q.next()) {
        l.keys.push_back(q.value(QStringLiteral("cu_no")).toInt());
        l.balances += q.value(QStringLiteral("cu_nowwon")).toDouble();
    }
    std::printf("data: %s; busy customer %d: %d headers since %s; scale data %s; %zu customers listed\n",
                qPrintable(data.location), kovantu::bench::kBusyCustomer, env->ledgers.front().headers,
                qPrintable(text(env->ledgers.front().start)), qPrintable(env->scale.settings().location), l.keys.size());
}

void summary()
{
    std::printf("\nreads on %d customers, %d products, %d deal lines (and one customer each of 1 000, 10 000, "
                "100 000 headers):\n",
                kovantu::bench::kCustomers, kovantu::bench::kProducts, kovantu::bench::kDealLines);
    for (const LedgerCase &c : env->ledgers) {
        const std::string client = c.title + ": against the engine's client";
        const std::string qt = c.title + ": against Qt's driver";
        kovantu::bench::printPairs({{client.c_str(), c.window.c_str(), c.client.c_str(), 1.2},
                                    {qt.c_str(), c.window.c_str(), c.qt.c_str(), 1.2}});
    }
    const LedgerCase &year = env->ledgers.front();
    if (kovantu::bench::measured(year.window.c_str())) {
        const double t = perIteration[year.window];
        std::printf("  window %9.3f ms  (target < 75 ms)                               %-4s  %s\n", t,
                    t < 75 ? "ok" : "OVER", year.title.c_str());
    }
    // Time against headers, t ~ n^k, from the smallest to the largest size.
    const LedgerCase &small = env->ledgers[1], &large = env->ledgers.back();
    for (const auto &[side, a, b] : {std::tuple{"program", small.window, large.window},
                                     std::tuple{"engine's client", small.client, large.client},
                                     std::tuple{"Qt's driver", small.qt, large.qt}}) {
        if (!kovantu::bench::measured(a.c_str()) || !kovantu::bench::measured(b.c_str()))
            continue;
        const double k = std::log(perIteration[b] / perIteration[a]) / std::log(double(large.headers) / small.headers);
        std::printf("  k = %.2f  (%s, %d to %d headers: %.3f to %.3f ms)\n", k, side, small.headers, large.headers,
                    perIteration[a], perIteration[b]);
    }
    kovantu::bench::printPairs({{"customer register list: against the engine's client", "customer list window",
                                 "customer list client", 1.3},
                                {"customer register list: against Qt's driver", "customer list window",
                                 "customer list qt", 1.3}});
    kovantu::bench::printFailures();
    for (const QString &box : env->boxes)
        std::printf("  a message box came up: %s\n", qPrintable(box));
}

void run(benchmark::State &state, const std::string &key, const std::function<void(benchmark::State &)> &side)
{
    try {
        side(state);
    } catch (const std::exception &ex) {
        perIteration.erase(key);
        fail(state, key.c_str(), QString::fromUtf8(ex.what()));
    }
}

void registerAll()
{
    for (LedgerCase &c : env->ledgers) {
        LedgerCase *p = &c;
        const std::string name = "BM_Ledger_" + c.window.substr(0, c.window.find(' '));
        benchmark::RegisterBenchmark((name + "_Window").c_str(),
                                     [p](benchmark::State &s) { run(s, p->window, [p](benchmark::State &t) { ledgerWindow(t, *p); }); })
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((name + "_Client").c_str(),
                                     [p](benchmark::State &s) { run(s, p->client, [p](benchmark::State &t) { ledgerClient(t, *p); }); })
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((name + "_Qt").c_str(),
                                     [p](benchmark::State &s) { run(s, p->qt, [p](benchmark::State &t) { ledgerQt(t, *p); }); })
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("BM_CustomerList_Window",
                                 [](benchmark::State &s) { run(s, "customer list window", customerListWindow); })
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_CustomerList_Client",
                                 [](benchmark::State &s) { run(s, "customer list client", customerListClient); })
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_CustomerList_Qt",
                                 [](benchmark::State &s) { run(s, "customer list qt", customerListQt); })
        ->Unit(benchmark::kMillisecond);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &text) {
        if (!text.contains(QLatin1String("propagateSizeHints")))
            std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
    });
    QApplication app(argc, argv);
    Env e;
    env = &e;
    // A failure box of a window would wait for a click forever: close it and keep its text.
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
