#pragma once

// The bare sides' way to the engine: its own client (isc_dsql_* with an XSQLDA) on the attachment
// a db::Database opened, every value read straight from the result area, texts left as the
// client's UTF-8 bytes. Nothing of the program's data layer runs here, so what a bare side costs
// is the engine and the client alone.

#include "platform/db/database.h"

#include <QByteArray>
#include <QString>

#include <ibase.h>

#include <string>
#include <string_view>
#include <vector>

namespace kovantu::bench::raw {

// Throws std::runtime_error with the engine's texts.
[[noreturn]] void failed(const ISC_STATUS *status, const std::string &what);

// The attachment Qt's driver opened for `d`.
isc_db_handle attachmentOf(db::Database &d);

class Transaction {
public:
    enum Kind { ReadOnly, ReadWrite };
    // ReadOnly: a snapshot, as the program's reads take one; ReadWrite: the engine's defaults,
    // as a save's transaction starts.
    explicit Transaction(isc_db_handle attachment, Kind kind = ReadOnly);
    ~Transaction(); // rolls back what was not committed
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    void commit();
    isc_tr_handle *handle() { return &handle_; }

private:
    isc_tr_handle handle_ = 0;
};

// One statement prepared once, with ":name" parameters as the program writes them.
class Statement {
public:
    Statement(isc_db_handle attachment, const QString &sql);
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    // Every position of the parameter; the value stays bound until bound again.
    void bind(std::string_view name, int value);
    void bind(std::string_view name, double value);
    void bind(std::string_view name, const QByteArray &utf8);
    void bind(std::string_view name, const QString &text) { bind(name, text.toUtf8()); }

    // Runs it; a select's cursor is then open. Throws when a parameter was never bound.
    void execute(Transaction &t);
    // Runs an insert … returning one column and gives that column as an integer.
    qint64 executeReturning(Transaction &t);
    // The next row into the result area; false after the last (the cursor is then closed).
    bool next();
    // What the last insert, update or delete touched.
    int rowsTouched();

    int columnCount() const { return out_->sqld; }
    // The result column of that alias (any case), or -1: once per read, never per row.
    int column(std::string_view alias) const;
    bool isNull(int i) const { return (out_->sqlvar[i].sqltype & 1) && *out_->sqlvar[i].sqlind < 0; }
    // Integer columns (SMALLINT, INTEGER, BIGINT unscaled); 0 for NULL.
    qint64 integer(int i) const;
    // DOUBLE PRECISION, FLOAT and scaled or plain integers; 0 for NULL.
    double real(int i) const;
    // A VARCHAR's or CHAR's bytes as the client gave them; empty for NULL.
    std::string_view bytes(int i) const;

private:
    struct Parameter {
        std::vector<int> positions;
        std::vector<char> data;
        bool bound = false;
    };
    Parameter &parameter(std::string_view name);
    void point(Parameter &p, short type, short length);

    isc_stmt_handle handle_ = 0;
    XSQLDA *in_ = nullptr, *out_ = nullptr;
    std::vector<std::vector<char>> outData_;
    std::vector<short> outNulls_, inNulls_;
    std::vector<std::pair<std::string, Parameter>> parameters_;
    std::string sql_;
    bool cursor_ = false;
};

// S, the unit of the report benchmarks: the median of `runs` passes of
// `select count(*), sum(ch_salesum) from maechul` through the engine's client on `d`'s data,
// in milliseconds. Also kept in bench::passUnitMs for the summaries.
double measureOnePass(db::Database &d, int runs = 5);

} // namespace kovantu::bench::raw
