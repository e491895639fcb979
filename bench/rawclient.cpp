/*
 * Prepares SQL with named parameters once and runs it repeatedly through the engine's C client.
 * The constructor turns the names into question marks, sizes the result area and gives each result
 * column a buffer of its own. bind() then fills the input area, execute() opens the cursor, and
 * next() writes each row over the last one in those buffers, where integer(), real() and bytes()
 * read it. A Transaction must be open around execute() and the fetches. measureOnePass() drives
 * this whole path to time one aggregate.
 */
#include "rawclient.h"
#include "passunit.h"

#include <QSqlDriver>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace kovantu::bench::raw {

namespace {

// sqln is the room allocated, sqld the number the engine reports, and the constructor of Statement
// compares the two. The memory comes from calloc(), so it has to be released with free().
XSQLDA *area(short n)
{
    auto *a = static_cast<XSQLDA *>(std::calloc(1, XSQLDA_LENGTH(n)));
    if (!a)
        throw std::bad_alloc();
    a->version = SQLDA_VERSION1;
    a->sqln = n;
    return a;
}

bool wordChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$';
}

char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// ":name" to "?", outside quotes and comments; the names in their order of appearance.
std::string positional(const std::string &sql, std::vector<std::string> &names)
{
    std::string out;
    out.reserve(sql.size());
    for (std::size_t i = 0; i < sql.size();) {
        const char c = sql[i];
        // Quoted text is copied whole, so a colon within it is no parameter. A doubled quote, as
        // in 'it''s', is taken as two quoted pieces side by side, with the same result.
        if (c == '\'' || c == '"') {
            const std::size_t end = sql.find(c, i + 1);
            const std::size_t stop = end == std::string::npos ? sql.size() : end + 1;
            out.append(sql, i, stop - i);
            i = stop;
        } else if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
            const std::size_t end = sql.find('\n', i);
            const std::size_t stop = end == std::string::npos ? sql.size() : end;
            out.append(sql, i, stop - i);
            i = stop;
        } else if (c == '/' && i + 1 < sql.size() && sql[i + 1] == '*') {
            const std::size_t end = sql.find("*/", i + 2);
            const std::size_t stop = end == std::string::npos ? sql.size() : end + 2;
            out.append(sql, i, stop - i);
            i = stop;
        } else if (c == ':' && i + 1 < sql.size() && wordChar(sql[i + 1])) {
            std::size_t j = i + 1;
            std::string name;
            while (j < sql.size() && wordChar(sql[j]))
                name += lower(sql[j++]);
            names.push_back(std::move(name));
            out += '?';
            i = j;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

} // namespace

void failed(const ISC_STATUS *status, const std::string &what)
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
    // The handle still belongs to Qt's connection: it is not detached here and works only while
    // that connection is open.
    return d.sql().driver()->handle().value<isc_db_handle>();
}

// ---------------------------------------------------------------- Transaction

Transaction::Transaction(isc_db_handle attachment, Kind kind)
{
    static const char readOnly[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_concurrency};
    ISC_STATUS_ARRAY status{};
    const bool ro = kind == ReadOnly;
    // A read-only start passes the three-byte parameter block; otherwise length 0 and a null
    // pointer leave the engine's defaults.
    if (isc_start_transaction(status, &handle_, 1, &attachment, ro ? short(sizeof readOnly) : short(0),
                              ro ? readOnly : nullptr))
        failed(status, "start transaction");
}

Transaction::~Transaction()
{
    ISC_STATUS_ARRAY status{};
    // commit() leaves handle_ at 0, so this acts only on a transaction not committed, as when an
    // exception unwinds past it.
    if (handle_)
        isc_rollback_transaction(status, &handle_);
}

void Transaction::commit()
{
    ISC_STATUS_ARRAY status{};
    if (isc_commit_transaction(status, &handle_))
        failed(status, "commit");
    handle_ = 0;
}

// ---------------------------------------------------------------- Statement

Statement::Statement(isc_db_handle attachment, const QString &sql)
{
    std::vector<std::string> names;
    sql_ = positional(sql.toStdString(), names);
    ISC_STATUS_ARRAY status{};
    if (isc_dsql_allocate_statement(status, &attachment, &handle_))
        failed(status, "allocate");
    // A first guess of 40 columns. A select of 52 comes back with sqld 52 against sqln 40; the
    // area is then replaced by one of 52 and described again.
    out_ = area(40);
    {
        // Preparing needs a transaction. This one ends at once, since the prepared statement
        // outlives it and later runs under the transaction given to execute().
        Transaction t(attachment);
        if (isc_dsql_prepare(status, t.handle(), &handle_, 0, sql_.c_str(), SQL_DIALECT_V6, out_))
            failed(status, "prepare: " + sql_);
        t.commit();
    }
    if (out_->sqld > out_->sqln) {
        const short n = out_->sqld;
        std::free(out_);
        out_ = area(n);
        if (isc_dsql_describe(status, &handle_, SQL_DIALECT_V6, out_))
            failed(status, "describe");
    }
    outData_.resize(std::size_t(out_->sqld));
    outNulls_.resize(std::size_t(out_->sqld));
    for (int i = 0; i < out_->sqld; ++i) {
        XSQLVAR &v = out_->sqlvar[i];
        // The two extra bytes hold the length that precedes a VARCHAR's text, which sqllen leaves
        // out: a sqllen of 20 needs 22 bytes.
        outData_[std::size_t(i)].resize(std::size_t(v.sqllen) + 2);
        v.sqldata = outData_[std::size_t(i)].data();
        // These pointers stay good because outData_ and outNulls_ were sized before the loop and
        // are not resized afterwards.
        v.sqlind = &outNulls_[std::size_t(i)];
        // The low bit of sqltype marks a column as nullable; it is set so that the engine reports
        // NULL through sqlind, which isNull() reads.
        v.sqltype = short(v.sqltype | 1);
    }
    in_ = area(short(std::max<std::size_t>(1, names.size())));
    if (isc_dsql_describe_bind(status, &handle_, SQL_DIALECT_V6, in_))
        failed(status, "describe bind");
    // Stops when the engine sees another number of parameters than positional() found, as with a
    // question mark already in the text.
    if (std::size_t(in_->sqld) != names.size())
        throw std::logic_error("bare statement: " + std::to_string(in_->sqld) + " parameters, " +
                               std::to_string(names.size()) + " names: " + sql_);
    inNulls_.assign(names.size(), 0);
    // A name used at places 0 and 3 becomes one Parameter with both positions, so one bind()
    // serves them together.
    for (std::size_t i = 0; i < names.size(); ++i)
        parameter(names[i]).positions.push_back(int(i));
}

Statement::~Statement()
{
    ISC_STATUS_ARRAY status{};
    if (handle_)
        isc_dsql_free_statement(status, &handle_, DSQL_drop);
    std::free(out_);
    std::free(in_);
}

// Stored keys are lower case, so only the name asked for is folded. A name not found gets a new
// entry without positions. The reference lasts until the next new entry, which may move the
// elements.
Statement::Parameter &Statement::parameter(std::string_view name)
{
    for (auto &[n, p] : parameters_)
        if (n.size() == name.size() && std::equal(n.begin(), n.end(), name.begin(), [](char a, char b) { return a == lower(b); }))
            return p;
    std::string key(name);
    for (char &c : key)
        c = lower(c);
    return parameters_.emplace_back(key, Parameter{}).second;
}

// Replaces the described type by that of the value sent and leaves the conversion to the engine.
// All positions share p.data, so it must be filled before this call. The indicators stay 0, so a
// bound value is never NULL.
void Statement::point(Parameter &p, short type, short length)
{
    for (int i : p.positions) {
        XSQLVAR &v = in_->sqlvar[i];
        v.sqltype = short(type | 1);
        v.sqllen = length;
        v.sqlscale = 0;
        v.sqlsubtype = 0;
        v.sqldata = p.data.data();
        v.sqlind = &inNulls_[std::size_t(i)];
    }
    p.bound = true;
}

void Statement::bind(std::string_view name, int value)
{
    Parameter &p = parameter(name);
    const ISC_LONG n = value;
    p.data.resize(sizeof n);
    std::memcpy(p.data.data(), &n, sizeof n);
    point(p, SQL_LONG, short(sizeof n));
}

void Statement::bind(std::string_view name, double value)
{
    Parameter &p = parameter(name);
    p.data.resize(sizeof value);
    std::memcpy(p.data.data(), &value, sizeof value);
    point(p, SQL_DOUBLE, short(sizeof value));
}

void Statement::bind(std::string_view name, const QByteArray &utf8)
{
    Parameter &p = parameter(name);
    // Never empty storage: the engine reads sqldata even for a text of no bytes.
    p.data.assign(utf8.begin(), utf8.end());
    p.data.push_back('\0');
    point(p, SQL_TEXT, short(utf8.size()));
}

void Statement::execute(Transaction &t)
{
    for (const auto &[name, p] : parameters_)
        if (!p.bound)
            throw std::logic_error("bare statement: :" + name + " not bound: " + sql_);
    ISC_STATUS_ARRAY status{};
    // A cursor left open by an earlier run that was not read to its end is closed before the
    // statement runs again.
    if (cursor_) {
        isc_dsql_free_statement(status, &handle_, DSQL_close);
        cursor_ = false;
    }
    if (isc_dsql_execute(status, t.handle(), &handle_, SQL_DIALECT_V6, in_))
        failed(status, "execute: " + sql_);
    cursor_ = out_->sqld > 0;
}

qint64 Statement::executeReturning(Transaction &t)
{
    for (const auto &[name, p] : parameters_)
        if (!p.bound)
            throw std::logic_error("bare statement: :" + name + " not bound: " + sql_);
    ISC_STATUS_ARRAY status{};
    // The returned row goes straight into out_, so no cursor is opened and no next() is needed.
    if (isc_dsql_execute2(status, t.handle(), &handle_, SQL_DIALECT_V6, in_, out_))
        failed(status, "execute: " + sql_);
    return integer(0);
}

bool Statement::next()
{
    ISC_STATUS_ARRAY status{};
    const ISC_STATUS r = isc_dsql_fetch(status, &handle_, SQL_DIALECT_V6, out_);
    if (r == 100) {
        isc_dsql_free_statement(status, &handle_, DSQL_close);
        cursor_ = false;
        return false;
    }
    if (r)
        failed(status, "fetch: " + sql_);
    return true;
}

int Statement::rowsTouched()
{
    static const char items[] = {isc_info_sql_records};
    char buffer[64];
    ISC_STATUS_ARRAY status{};
    if (isc_dsql_sql_info(status, &handle_, sizeof items, items, sizeof buffer, buffer))
        failed(status, "statement information");
    if (buffer[0] != isc_info_sql_records)
        return -1;
    int touched = 0;
    // The first three bytes are the item code and the block's two-byte length. After them each
    // count is an item byte, a two-byte length and the value, until isc_info_end. The select count
    // is passed over: only inserts, updates and deletes are summed.
    for (const char *p = buffer + 3; p < buffer + sizeof buffer && *p != isc_info_end;) {
        const char item = *p++;
        const short length = short(isc_vax_integer(p, 2));
        p += 2;
        const int count = int(isc_vax_integer(p, length));
        p += length;
        if (item == isc_info_req_insert_count || item == isc_info_req_update_count || item == isc_info_req_delete_count)
            touched += count;
    }
    return touched;
}

int Statement::column(std::string_view alias) const
{
    for (int i = 0; i < out_->sqld; ++i) {
        const XSQLVAR &v = out_->sqlvar[i];
        if (std::size_t(v.aliasname_length) != alias.size())
            continue;
        bool same = true;
        for (std::size_t k = 0; k < alias.size() && same; ++k)
            same = lower(v.aliasname[k]) == lower(alias[k]);
        if (same)
            return i;
    }
    return -1;
}

qint64 Statement::integer(int i) const
{
    const XSQLVAR &v = out_->sqlvar[i];
    if (isNull(i))
        return 0;
    switch (v.sqltype & ~1) {
    case SQL_SHORT: {
        short n;
        std::memcpy(&n, v.sqldata, sizeof n);
        return n;
    }
    case SQL_LONG: {
        ISC_LONG n;
        std::memcpy(&n, v.sqldata, sizeof n);
        return n;
    }
    case SQL_INT64: {
        ISC_INT64 n;
        std::memcpy(&n, v.sqldata, sizeof n);
        return n;
    }
    case SQL_DOUBLE:
        return qint64(real(i));
    default:
        throw std::logic_error("bare statement: column " + std::to_string(i) + " is no integer");
    }
}

double Statement::real(int i) const
{
    const XSQLVAR &v = out_->sqlvar[i];
    if (isNull(i))
        return 0;
    switch (v.sqltype & ~1) {
    case SQL_DOUBLE: {
        double d;
        std::memcpy(&d, v.sqldata, sizeof d);
        return d;
    }
    case SQL_FLOAT: {
        float f;
        std::memcpy(&f, v.sqldata, sizeof f);
        return f;
    }
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64: {
        // integer() gives the stored number without its scale: 12345 with sqlscale -2 is divided
        // by ten twice and gives 123.45.
        double d = double(integer(i));
        for (short s = v.sqlscale; s < 0; ++s)
            d /= 10;
        return d;
    }
    default:
        throw std::logic_error("bare statement: column " + std::to_string(i) + " is no number");
    }
}

std::string_view Statement::bytes(int i) const
{
    const XSQLVAR &v = out_->sqlvar[i];
    if (isNull(i))
        return {};
    switch (v.sqltype & ~1) {
    case SQL_VARYING: {
        // A VARCHAR starts with its two-byte length, and the text follows. The view points into
        // the result area and holds only until the next fetch or run.
        short n;
        std::memcpy(&n, v.sqldata, sizeof n);
        return {v.sqldata + 2, std::size_t(n)};
    }
    case SQL_TEXT:
        return {v.sqldata, std::size_t(v.sqllen)};
    default:
        throw std::logic_error("bare statement: column " + std::to_string(i) + " is no text");
    }
}

double measureOnePass(db::Database &d, int runs)
{
    const isc_db_handle attachment = attachmentOf(d);
    Statement pass(attachment, QStringLiteral("select count(*), sum(ch_salesum) from maechul"));
    std::vector<double> ms;
    // The clock covers the transaction, the run, the fetches and the commit, but not the prepare.
    // At least one pass is made, so ms is not empty when the median is taken.
    for (int i = 0; i < std::max(runs, 1); ++i) {
        const auto start = std::chrono::steady_clock::now();
        Transaction t(attachment);
        pass.execute(t);
        if (!pass.next() || pass.integer(0) <= 0)
            throw std::runtime_error("one pass over the lines: no lines");
        // Fetches on to the end, so next() closes the cursor before the commit.
        while (pass.next()) {
        }
        t.commit();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(ms.begin(), ms.end());
    passUnitMs = ms[ms.size() / 2];
    std::printf("S (one pass over the lines: select count(*), sum(ch_salesum) from maechul): %.1f ms\n", passUnitMs);
    return passUnitMs;
}

} // namespace kovantu::bench::raw
