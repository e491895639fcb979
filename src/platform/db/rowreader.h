#pragma once

#include "platform/db/database.h"
#include "platform/db/query.h"

#include <QAnyStringView>
#include <QSqlRecord>
#include <QString>
#include <QStringView>
#include <QVariant>

#include <memory>
#include <vector>

namespace kovantu::db {

// What a result column holds, read by the engine's client: VARCHAR and CHAR (CHAR with its
// padding, as Qt's driver gives it), TIME and TIMESTAMP as Qt writes them, are Text; SMALLINT,
// INTEGER, BIGINT and BOOLEAN are Integer; DOUBLE PRECISION, FLOAT and scaled NUMERIC are Double;
// DATE is DateText, "yyyy-MM-dd".
enum class ValueType { Text, Integer, Double, DateText };

// Rows of a select, column by column: each column one array of its type, so a rule or a grid
// model reads a cell by its row and column index with no QVariant and no name look-up.
// Names are looked up once per read (columnIndex), then every cell by index.
// The arrays are kept in chunks of kChunkRows rows: a long read grows by new chunks, never by
// copying what it holds into fresh memory, and each chunk is small enough to be taken again
// from memory the process already holds when an earlier read is let go.
class RowSet {
public:
    static constexpr int kChunkShift = 12;
    static constexpr int kChunkRows = 1 << kChunkShift;

    int rowCount() const { return rows_; }
    int columnCount() const { return int(columns_.size()); }
    // The column's name as the select gives it (its alias; the engine's upper case unless quoted).
    const QString &columnName(int column) const { return columns_[std::size_t(column)].name; }
    ValueType type(int column) const { return columns_[std::size_t(column)].type; }
    // The column of that name (case-insensitive), or -1.
    int columnIndex(QAnyStringView name) const;

    bool isNull(int row, int column) const
    {
        const Chunk &k = chunkOf(row, column);
        return !k.nulls.empty() && k.nulls[inChunk(row)] != 0;
    }
    // Text and DateText cells; an empty view for NULL and for the other types.
    QStringView text(int row, int column) const
    {
        const Column &c = columns_[std::size_t(column)];
        if (c.type != ValueType::Text && c.type != ValueType::DateText)
            return {};
        const Chunk &k = c.chunks[chunkIndex(row)];
        const std::size_t i = inChunk(row);
        const quint32 from = i ? k.ends[i - 1] : 0;
        return QStringView(k.chars.data() + from, qsizetype(k.ends[i] - from));
    }
    QString string(int row, int column) const { return text(row, column).toString(); }
    // Integer cells, Double cells rounded; 0 for NULL and text.
    qint64 integer(int row, int column) const
    {
        const Column &c = columns_[std::size_t(column)];
        return c.type == ValueType::Integer ? c.chunks[chunkIndex(row)].integers[inChunk(row)]
             : c.type == ValueType::Double  ? qRound64(c.chunks[chunkIndex(row)].reals[inChunk(row)])
                                            : 0;
    }
    // Double and Integer cells; 0 for NULL and text.
    double real(int row, int column) const
    {
        const Column &c = columns_[std::size_t(column)];
        return c.type == ValueType::Double  ? c.chunks[chunkIndex(row)].reals[inChunk(row)]
             : c.type == ValueType::Integer ? double(c.chunks[chunkIndex(row)].integers[inChunk(row)])
                                            : 0.0;
    }
    // The cell as Qt's driver gives it (int or qlonglong by the column's width, double, text;
    // a DATE as its text); a null QVariant for NULL. For the rare reader that needs one.
    QVariant value(int row, int column) const;

    // Drops the rows and keeps the columns and their room, as between batches.
    void clearRows();

    // The rows `order` names (row indexes of this set), in that order: a read taken in the
    // order the engine finds its rows and sorted here costs the engine no sort of whole rows.
    RowSet reordered(const std::vector<int> &order) const;

    // One record Qt's driver read, as a set of one row: so one row maker serves a list read by
    // the row reader and the single record a window reads again after a save.
    static RowSet fromRecord(const QSqlRecord &record);

private:
    friend class RowReader;
    // kChunkRows rows of a column (fewer in the last chunk). `nulls` stays empty until a NULL
    // comes, most columns having none.
    struct Chunk {
        std::vector<quint8> nulls;
        std::vector<qint64> integers;
        std::vector<double> reals;
        std::vector<char16_t> chars; // every text of the chunk back to back
        std::vector<quint32> ends;   // where each row's text ends in chars
    };
    struct Column {
        QString name;
        ValueType type = ValueType::Text;
        bool wide = false; // BIGINT: qlonglong in a QVariant, as Qt gives it
        bool boolean = false;
        // How the reader takes the engine's cell (its own codes), chosen once per read.
        quint8 decode = 0;
        double factor = 1; // a scaled NUMERIC's 10^scale
        std::vector<Chunk> chunks;
    };
    static std::size_t chunkIndex(int row) { return std::size_t(row) >> kChunkShift; }
    static std::size_t inChunk(int row) { return std::size_t(row) & std::size_t(kChunkRows - 1); }
    const Chunk &chunkOf(int row, int column) const
    {
        return columns_[std::size_t(column)].chunks[chunkIndex(row)];
    }
    std::vector<Column> columns_;
    int rows_ = 0;
};

// A select read through the engine's client on the connection's attachment, in large batches.
// It runs in the active transaction of either kind, or else in a read-only one of its own that
// ends with the reader. Errors read as Qt's driver words them; a fetch the engine breaks off
// throws DbError, never ends the rows early. Selects outside Qt's transactions stay prepared
// from one read to the next.
class RowReader {
public:
    static constexpr int kBatchRows = 4096;

    // Prepares, binds ":name" parameters and opens the cursor. Throws DbError.
    RowReader(Database &db, const QString &sql, const Params &params = {});
    ~RowReader();
    RowReader(const RowReader &) = delete;
    RowReader &operator=(const RowReader &) = delete;

    // Appends up to `rows` more rows to `into` (given its columns on first use); how many it
    // appended, 0 when none are left. Throws DbError.
    int fetch(RowSet &into, int rows = kBatchRows);
    // The next batch in place of what `batch` held: memory bounded by the batch, whatever
    // the number of rows. False when none are left.
    bool nextBatch(RowSet &batch, int rows = kBatchRows);

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

// Every row of a select (see RowReader).
RowSet readRows(Database &db, const QString &sql, const Params &params = {});

// The rows in the order of a date column and then an integer key, dates compared as texts as the
// engine orders them: a read taken in the engine's own order (no ORDER BY, where walking an index
// in its order fetches a page once per row and a sort by the engine sorts whole rows) put in
// that order here. With a lead column, the rows come by its integer first, NULL before any value.
RowSet inDateAndKeyOrder(RowSet rows, QAnyStringView dateColumn, QAnyStringView keyColumn,
                         QAnyStringView leadColumn = {});

// Reads that must see one state of the database, such as a present balance and the rows walked
// back from it: with no transaction active, every row reader of the database inside the scope
// reads in one read-only snapshot, which ends with the scope. Inside an active transaction, or
// an outer snapshot of the same database, the readers read in that as always.
class ReadSnapshot {
public:
    explicit ReadSnapshot(Database &db); // throws DbError
    ~ReadSnapshot();
    ReadSnapshot(const ReadSnapshot &) = delete;
    ReadSnapshot &operator=(const ReadSnapshot &) = delete;

    // The snapshot's transaction handle (isc_tr_handle) for the database's readers; null when none.
    static void *handleFor(const Database &db);

private:
    Database &db_;
    unsigned int handle_ = 0; // isc_tr_handle; 0 when the scope joined what was there
    ReadSnapshot *outer_ = nullptr;
};

} // namespace kovantu::db
