/*
 * Reads selects through the engine's client straight into typed column arrays, and sorts or copies
 * such sets in memory. A reader picks its transaction when it opens, decides once per column how a
 * cell is decoded, then appends row after row until the engine reports the end. Reaching the end
 * commits a transaction the reader started itself, while a failure or an early stop rolls it back.
 * Snapshots form a chain per thread, which a reader consults before starting a transaction of its
 * own, so several reads can share one state of the database.
 */
#include "platform/db/rowreader.h"

#include "platform/db/clientstatement.h"
#include "platform/db/preparedsession.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlResult>
#include <QStringDecoder>
#include <QTime>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>
#include <optional>
#include <tuple>

namespace kovantu::db {

using client::about;
using client::fail;

// When a select gives two columns the same name, the first one wins.
int RowSet::columnIndex(QAnyStringView name) const
{
    for (std::size_t i = 0; i < columns_.size(); ++i)
        if (QAnyStringView::compare(name, columns_[i].name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

QVariant RowSet::value(int row, int column) const
{
    if (isNull(row, column))
        return {};
    const Column &c = columns_[std::size_t(column)];
    switch (c.type) {
    case ValueType::Integer: {
        // Integers are stored in 64 bits whatever the column; the cut to int loses nothing, since
        // BIGINT columns are marked wide and leave by the branch before it.
        const qint64 n = c.chunks[chunkIndex(row)].integers[inChunk(row)];
        return c.boolean ? QVariant(n != 0) : c.wide ? QVariant(qlonglong(n)) : QVariant(int(n));
    }
    case ValueType::Double:
        return c.chunks[chunkIndex(row)].reals[inChunk(row)];
    case ValueType::Text:
    case ValueType::DateText:
        return string(row, column);
    }
    return {};
}

// Clearing a vector keeps its capacity, and the chunks themselves stay in place, so the next batch
// fills the same memory. Code that looks at the chunks must therefore go by rows_, not by how many
// chunks there are.
void RowSet::clearRows()
{
    for (Column &c : columns_)
        for (Chunk &k : c.chunks) {
            k.nulls.clear();
            k.integers.clear();
            k.reals.clear();
            k.chars.clear();
            k.ends.clear();
        }
    rows_ = 0;
}

// Copies column by column, so each output array is filled from front to back. Row indexes are used
// unchecked and must lie within this set; an index named twice gives the row twice, and one left
// out drops it.
RowSet RowSet::reordered(const std::vector<int> &order) const
{
    RowSet out;
    out.columns_.resize(columns_.size());
    out.rows_ = int(order.size());
    // Rounded up to whole chunks: 5000 rows give (5000 + 4095) / 4096 = 2 chunks, and an empty
    // order gives none.
    const std::size_t chunks = (order.size() + std::size_t(kChunkRows) - 1) / std::size_t(kChunkRows);
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        const Column &from = columns_[i];
        Column &to = out.columns_[i];
        to.name = from.name;
        to.type = from.type;
        to.wide = from.wide;
        to.boolean = from.boolean;
        // RowReader::fetch skips setUpColumns for a set that already holds rows and relies on the
        // decode code and factor found in it, so they travel with the copy.
        to.decode = from.decode;
        to.factor = from.factor;
        to.chunks.resize(chunks);
        for (std::size_t k = 0; k < chunks; ++k) {
            Chunk &chunk = to.chunks[k];
            const std::size_t begin = k * std::size_t(kChunkRows);
            const std::size_t end = std::min(order.size(), begin + std::size_t(kChunkRows));
            switch (from.type) {
            case ValueType::Integer:
                chunk.integers.reserve(end - begin);
                break;
            case ValueType::Double:
                chunk.reals.reserve(end - begin);
                break;
            case ValueType::Text:
            case ValueType::DateText: {
                // The texts are measured first, so that the characters of a chunk are allocated
                // once rather than regrown while copying.
                std::size_t length = 0;
                for (std::size_t n = begin; n < end; ++n)
                    length += text(order[n], int(i)).size();
                chunk.chars.reserve(length);
                chunk.ends.reserve(end - begin);
                break;
            }
            }
            for (std::size_t n = begin; n < end; ++n) {
                const int row = order[n];
                const Chunk &source = chunkOf(row, int(i));
                const std::size_t at = inChunk(row);
                if (!source.nulls.empty() && source.nulls[at]) {
                    // The null marks start at the chunk's first NULL, with zeros for the rows
                    // before it: a first NULL at position 7 makes seven zeros and then a 1. From
                    // there on each row must add a mark, or the marks would slip against the
                    // values.
                    if (chunk.nulls.empty())
                        chunk.nulls.resize(n - begin);
                    chunk.nulls.push_back(1);
                } else if (!chunk.nulls.empty()) {
                    chunk.nulls.push_back(0);
                }
                switch (from.type) {
                case ValueType::Integer:
                    chunk.integers.push_back(source.integers[at]);
                    break;
                case ValueType::Double:
                    chunk.reals.push_back(source.reals[at]);
                    break;
                case ValueType::Text:
                case ValueType::DateText: {
                    // A text begins where the one before it ends: with ends 3, 3, 8 the third row
                    // is characters 3 to 8 and the second is empty. The ends are counted anew for
                    // the target chunk, as its texts lie at other offsets.
                    const quint32 first = at ? source.ends[at - 1] : 0;
                    chunk.chars.insert(chunk.chars.end(), source.chars.begin() + first,
                                       source.chars.begin() + source.ends[at]);
                    chunk.ends.push_back(quint32(chunk.chars.size()));
                    break;
                }
                }
            }
        }
    }
    return out;
}

RowSet RowSet::fromRecord(const QSqlRecord &record)
{
    RowSet set;
    set.columns_.resize(std::size_t(record.count()));
    for (int i = 0; i < record.count(); ++i) {
        Column &c = set.columns_[std::size_t(i)];
        Chunk &k = c.chunks.emplace_back();
        const QVariant v = record.value(i);
        c.name = record.fieldName(i);
        // A NULL still gets a placeholder in the value arrays below, since the cell readers index
        // them without asking for NULL first.
        if (v.isNull())
            k.nulls.push_back(1);
        // The field's declared type decides, not the value's, so a NULL cell still gives its
        // column the right type.
        switch (record.field(i).metaType().id()) {
        case QMetaType::Int:
        case QMetaType::Short:
        case QMetaType::LongLong:
        case QMetaType::Bool:
            c.type = ValueType::Integer;
            c.wide = record.field(i).metaType().id() == QMetaType::LongLong;
            c.boolean = record.field(i).metaType().id() == QMetaType::Bool;
            k.integers.push_back(v.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            c.type = ValueType::Double;
            k.reals.push_back(v.toDouble());
            break;
        case QMetaType::QDate: {
            c.type = ValueType::DateText;
            const QString t = v.isNull() ? QString() : v.toDate().toString(Qt::ISODate);
            k.chars.assign(t.utf16(), t.utf16() + t.size());
            k.ends.push_back(quint32(k.chars.size()));
            break;
        }
        default: {
            c.type = ValueType::Text;
            const QString t = v.isNull() ? QString() : v.toString();
            k.chars.assign(t.utf16(), t.utf16() + t.size());
            k.ends.push_back(quint32(k.chars.size()));
            break;
        }
        }
    }
    set.rows_ = 1;
    return set;
}

namespace {

// A read-only snapshot, as Qt's own transaction for a lone select is a snapshot.
const char kReadOnly[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_concurrency};

} // namespace

// The state of one read. The pointer s borrows the statement that rows come from, owned by either
// kept or described, and is null until open has got that far. Once done is set, fetch gives no
// more rows and the destructor has nothing left to end.
struct RowReader::Impl {
    Database &db;
    QString sql;
    // Stays 0 unless open started a transaction for this reader alone. Only that one is ended
    // here; a transaction lent by a session or a snapshot is left running.
    isc_tr_handle own = 0;
    std::shared_ptr<client::Statement> kept; // prepared on the engine's client
    std::unique_ptr<client::Statement> described; // the result area on Qt's statement
    std::optional<QSqlQuery> qt;
    client::Statement *s = nullptr;
    bool done = false;
    // Stateless, so that a broken sequence at the end of one cell is not carried into the text of
    // the next.
    QStringDecoder utf8{QStringDecoder::Utf8, QStringDecoder::Flag::Stateless};

    Impl(Database &d, const QString &text) : db(d), sql(text) {}

    // The cursor closed and the own transaction ended; quietly, as after a failure.
    void abandon()
    {
        done = true;
        // The cursor is closed before qt is reset, because on that route the statement belongs to
        // Qt's query and goes with it. The transaction comes last, after the cursor that ran in
        // it.
        if (s) {
            ISC_STATUS_ARRAY status{};
            s->closeCursor(status);
        }
        qt.reset();
        if (own) {
            ISC_STATUS_ARRAY status{};
            // A successful roll-back zeroes the handle itself; after a failed one it is dropped
            // here, so that it is not tried again.
            if (isc_rollback_transaction(status, &own))
                own = 0;
        }
    }

    // After the last row: the cursor closed, the own transaction committed.
    void finish()
    {
        done = true;
        ISC_STATUS_ARRAY status{};
        // abandon works with a status array of its own, so the error reported afterwards is still
        // the one from this call.
        if (s && !s->closeCursor(status)) {
            abandon();
            fail(status, QStringLiteral("Unable to close statement"), about("fetch: ", sql));
        }
        qt.reset();
        // A failed commit leaves the transaction open, so abandon rolls it back before the error
        // is thrown.
        if (own && isc_commit_transaction(status, &own)) {
            abandon();
            fail(status, QStringLiteral("Unable to commit transaction"), QStringLiteral("commit"));
        }
    }

    void open(const Params &params)
    {
        // The order of the three routes matters: an active transaction of either kind must win, so
        // that the read sees what was written in it. Only when there is none may a shared snapshot
        // or a transaction of the reader's own be used.
        if (PreparedSession *p = db.preparedTransaction()) {
            kept = p->cursorStatement(sql, p->transaction());
            kept->bind(params);
            kept->execute(p->transaction());
            s = kept.get();
        } else if (db.inTransaction()) {
            // Qt's transaction has no handle of its own to give, so Qt opens the cursor in it
            // and the rows come through the engine's client on Qt's statement.
            qt.emplace(db.sql());
            qt->setForwardOnly(true);
            if (!qt->prepare(sql))
                throw DbError(about("prepare: ", sql), qt->lastError());
            bindAll(*qt, params);
            if (!qt->exec())
                throw DbError(about("execute: ", sql), qt->lastError());
            const QVariant handle = qt->result()->handle();
            if (!handle.canConvert<isc_stmt_handle>())
                throw DbError(QStringLiteral("the database driver gives no statement handle"));
            described = client::Statement::describe(handle.value<isc_stmt_handle>(), sql);
            // Qt's exec opened this cursor, not the statement object, so the flag is set by hand;
            // without it the check at the end of open would refuse the select.
            described->cursorOpen = true;
            s = described.get();
        } else {
            PreparedSession &session = db.clientSession();
            // A snapshot open on this thread for the same database lends its transaction. own then
            // stays 0, which keeps finish from committing the snapshot while its other readers
            // still need it.
            auto *snapshot = static_cast<isc_tr_handle *>(ReadSnapshot::handleFor(db));
            if (!snapshot) {
                isc_db_handle attachment = session.attachment();
                ISC_STATUS_ARRAY status{};
                if (isc_start_transaction(status, &own, 1, &attachment, short(sizeof kReadOnly), kReadOnly))
                    fail(status, QStringLiteral("Could not start transaction"), QStringLiteral("start transaction"));
            }
            isc_tr_handle *transaction = snapshot ? snapshot : &own;
            kept = session.cursorStatement(sql, transaction);
            kept->bind(params);
            kept->execute(transaction);
            s = kept.get();
        }
        // Whether there is a cursor is known only after execution, so a statement without one is
        // refused after it has run. The constructor then abandons the reader.
        if (!s->cursorOpen)
            throw DbError(QStringLiteral("the row reader reads selects only: ") + sql.simplified().left(200));
    }

    void setUpColumns(RowSet &into) const;
    // The chunk of every column the next row goes to, begun with room for `rows` more.
    static void beginChunk(RowSet &into, int rows);
    void appendText(std::vector<char16_t> &chars, std::vector<quint32> &ends, const char *p, int n);
    void appendRow(RowSet &into, std::size_t chunk, std::size_t row);
};

namespace {

// How a cell is taken from the result area, decided once per column.
enum Decode : quint8 {
    // setUpColumns chooses the code and appendRow acts on it, so a new one needs a case in both.
    // The array appendRow pushes to must be the one that belongs to the ValueType chosen with the
    // code.
    kVarying, kFixed, kShort, kLong, kInt64, kScaledShort, kScaledLong, kScaledInt64, kBoolean, kFloat, kDouble,
    kDate, kClock
};

// Copies the bytes out instead of casting the pointer, so the cell needs no particular alignment
// in the result area.
template <typename T> T load(const char *p)
{
    T x;
    std::memcpy(&x, p, sizeof x);
    return x;
}

} // namespace

void RowReader::Impl::setUpColumns(RowSet &into) const
{
    // A set of these columns keeps its arrays' room from batch to batch.
    if (into.columns_.size() != std::size_t(s->out->sqld)) {
        into.columns_.clear();
        into.columns_.resize(std::size_t(s->out->sqld));
    }
    into.clearRows();
    // Everything about a column except its chunks is set again here, so a set left over from
    // another select with the same number of columns can be filled too.
    for (int i = 0; i < s->out->sqld; ++i) {
        const XSQLVAR &v = s->out->sqlvar[i];
        const client::Statement::Slot &slot = s->outSlots[std::size_t(i)];
        RowSet::Column &c = into.columns_[std::size_t(i)];
        c.name = QString::fromUtf8(v.aliasname, v.aliasname_length).simplified();
        c.wide = c.boolean = false;
        c.factor = 1;
        const bool scaled = v.sqlscale < 0;
        switch (slot.type) {
        case SQL_VARYING:
            c.type = ValueType::Text;
            c.decode = kVarying;
            break;
        case SQL_TEXT:
            c.type = ValueType::Text;
            c.decode = kFixed;
            break;
        case SQL_TYPE_TIME:
        case SQL_TIMESTAMP:
            c.type = ValueType::Text;
            c.decode = kClock;
            break;
        case SQL_SHORT:
        case SQL_LONG:
        case SQL_INT64:
            // A NUMERIC with two decimals arrives as a whole number with scale -2: 12345 is
            // multiplied by 0.01 and kept as a double, about 123.45.
            c.type = scaled ? ValueType::Double : ValueType::Integer;
            c.wide = slot.type == SQL_INT64;
            c.decode = slot.type == SQL_SHORT ? (scaled ? kScaledShort : kShort)
                     : slot.type == SQL_LONG  ? (scaled ? kScaledLong : kLong)
                                              : (scaled ? kScaledInt64 : kInt64);
            // Scaled as Qt's driver scales, to the last bit: n × 10^scale.
            c.factor = scaled ? std::pow(10.0, slot.scale) : 1;
            break;
        case SQL_BOOLEAN:
            c.type = ValueType::Integer;
            c.boolean = true;
            c.decode = kBoolean;
            break;
        case SQL_FLOAT:
            c.type = ValueType::Double;
            c.decode = kFloat;
            break;
        case SQL_DOUBLE:
        case SQL_D_FLOAT:
            c.type = ValueType::Double;
            c.decode = kDouble;
            break;
        case SQL_TYPE_DATE:
            c.type = ValueType::DateText;
            c.decode = kDate;
            break;
        default:
            // A type without a decode code stops the read before the first row is fetched; fetch
            // abandons the reader when this is thrown.
            throw DbError(QStringLiteral("result column %1 is of a kind the row reader does not read: %2")
                              .arg(c.name, sql.simplified().left(200)));
        }
    }
}

void RowReader::Impl::beginChunk(RowSet &into, int rows)
{
    const std::size_t k = RowSet::chunkIndex(into.rows_);
    // The rows still wanted, held between 1 and a full chunk. This is only a reservation: a later
    // fetch that goes on filling the same chunk may grow the arrays past it.
    const std::size_t n = std::size_t(std::clamp(rows, 1, RowSet::kChunkRows));
    for (RowSet::Column &c : into.columns_) {
        // After clearRows the chunk is usually there already, with its memory, and is used again.
        if (c.chunks.size() <= k)
            c.chunks.resize(k + 1);
        RowSet::Chunk &chunk = c.chunks[k];
        switch (c.type) {
        case ValueType::Integer:
            chunk.integers.reserve(n);
            break;
        case ValueType::Double:
            chunk.reals.reserve(n);
            break;
        case ValueType::Text:
        case ValueType::DateText:
            chunk.ends.reserve(n);
            // The texts as long as the last chunk's, a little more, so that a chunk rarely grows.
            if (k > 0) {
                const std::size_t last = c.chunks[k - 1].chars.size();
                // For example, 8000 characters in the last chunk and 1024 rows to come reserve
                // (8000 + 1000) * 1024 / 4096 + 16 = 2266.
                chunk.chars.reserve((last + last / 8) * n / std::size_t(RowSet::kChunkRows) + 16);
            }
            break;
        }
    }
}

// Appends one cell's UTF-8 bytes as UTF-16 and records where the text ends. A length of 0, used
// for NULL, adds no characters but still adds an end, which keeps the ends in step with the rows.
void RowReader::Impl::appendText(std::vector<char16_t> &chars, std::vector<quint32> &ends, const char *p, int n)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(p);
    // All bytes are combined with OR, so one test afterwards tells whether any of them was outside
    // ASCII.
    unsigned char high = 0;
    for (int i = 0; i < n; ++i)
        high |= bytes[i];
    if (high < 0x80) {
        // ASCII, the most of a list's texts: widened as they are, no decoder.
        chars.insert(chars.end(), bytes, bytes + n);
    } else {
        // UTF-8 never makes more UTF-16 units than it has bytes.
        const std::size_t at = chars.size();
        // Room is made for the upper bound, then cut back to what the decoder wrote: a two-byte
        // letter becomes one unit and a four-byte character two.
        chars.resize(at + std::size_t(n));
        const QChar *end = utf8.appendToBuffer(reinterpret_cast<QChar *>(chars.data() + at), QByteArrayView(p, n));
        chars.resize(std::size_t(reinterpret_cast<const char16_t *>(end) - chars.data()));
    }
    ends.push_back(quint32(chars.size()));
}

// Takes the row now in the result area. Each column adds exactly one entry to its arrays, NULL or
// not, because cells are found by position alone. The chunk and row given must be the place of
// into.rows_, which moves on only after all columns are done.
void RowReader::Impl::appendRow(RowSet &into, std::size_t chunk, std::size_t row)
{
    const XSQLDA *out = s->out;
    RowSet::Column *columns = into.columns_.data();
    for (int i = 0; i < out->sqld; ++i) {
        const XSQLVAR &v = out->sqlvar[i];
        const RowSet::Column &c = columns[i];
        RowSet::Chunk &k = columns[i].chunks[chunk];
        // The engine marks NULL by a negative indicator; the data beside it is then not read, and
        // 0 or empty text is stored instead.
        const bool null = *v.sqlind < 0;
        if (null) {
            if (k.nulls.empty())
                k.nulls.resize(row); // the rows before it, none null
            k.nulls.push_back(1);
        } else if (!k.nulls.empty()) {
            k.nulls.push_back(0);
        }
        const char *p = v.sqldata;
        switch (c.decode) {
        case kVarying:
            // A varying text starts with its length in two bytes, and the characters follow.
            appendText(k.chars, k.ends, p + 2, null ? 0 : load<short>(p));
            break;
        case kFixed:
            appendText(k.chars, k.ends, p, null ? 0 : v.sqllen);
            break;
        case kShort:
            k.integers.push_back(null ? 0 : load<short>(p));
            break;
        case kLong:
            k.integers.push_back(null ? 0 : load<ISC_LONG>(p));
            break;
        case kInt64:
            k.integers.push_back(null ? 0 : load<ISC_INT64>(p));
            break;
        case kScaledShort:
            k.reals.push_back(double(null ? 0 : load<short>(p)) * c.factor);
            break;
        case kScaledLong:
            k.reals.push_back(double(null ? 0 : load<ISC_LONG>(p)) * c.factor);
            break;
        case kScaledInt64:
            k.reals.push_back(double(null ? 0 : load<ISC_INT64>(p)) * c.factor);
            break;
        case kBoolean:
            k.integers.push_back(!null && load<FB_BOOLEAN>(p) != FB_FALSE ? 1 : 0);
            break;
        case kFloat:
            k.reals.push_back(null ? 0.0 : double(load<float>(p)));
            break;
        case kDouble:
            k.reals.push_back(null ? 0.0 : load<double>(p));
            break;
        case kDate: {
            if (null) {
                k.ends.push_back(quint32(k.chars.size()));
                break;
            }
            int y = 0, m = 0, d = 0;
            // The engine counts days from its own epoch; adding that epoch's Julian day gives a
            // date Qt can split. The digits are then written one by one, with no string made per
            // cell: month 3 becomes '0' and '3'.
            QDate::fromJulianDay(client::kEpochJulianDay + qint64(load<ISC_DATE>(p))).getDate(&y, &m, &d);
            const char16_t text[10] = {char16_t(u'0' + y / 1000 % 10), char16_t(u'0' + y / 100 % 10),
                                       char16_t(u'0' + y / 10 % 10),   char16_t(u'0' + y % 10),
                                       u'-',
                                       char16_t(u'0' + m / 10),        char16_t(u'0' + m % 10),
                                       u'-',
                                       char16_t(u'0' + d / 10),        char16_t(u'0' + d % 10)};
            k.chars.insert(k.chars.end(), std::begin(text), std::end(text));
            k.ends.push_back(quint32(k.chars.size()));
            break;
        }
        case kClock: {
            // Rare in a list; written as Qt's driver value reads as text.
            const QString t = null ? QString() : s->value(i).toString();
            k.chars.insert(k.chars.end(), t.utf16(), t.utf16() + t.size());
            k.ends.push_back(quint32(k.chars.size()));
            break;
        }
        }
    }
    ++into.rows_;
}

RowReader::RowReader(Database &db, const QString &sql, const Params &params) : d_(std::make_unique<Impl>(db, sql))
{
    // A destructor does not run for an object whose constructor threw, so the cursor and a
    // transaction already started must be given up here.
    try {
        d_->open(params);
    } catch (...) {
        d_->abandon();
        throw;
    }
}

RowReader::~RowReader()
{
    // A reader dropped before its last row still has its cursor, and perhaps a transaction, open.
    if (!d_->done)
        d_->abandon();
}

int RowReader::fetch(RowSet &into, int rows)
{
    // True after the last row and also after a failure, so a call that follows an exception gives
    // 0 rather than touching the closed cursor.
    if (d_->done)
        return 0;
    client::Statement &s = *d_->s;
    // Columns are set up only for a set without rows; one that already holds rows must come from
    // the same select, as its decode codes are used as they stand. This comes before the first
    // fetch, so an empty result still has its column names.
    if (into.rowCount() == 0) {
        try {
            d_->setUpColumns(into);
        } catch (...) {
            d_->abandon();
            throw;
        }
    }
    int n = 0;
    ISC_STATUS_ARRAY status{};
    while (n < rows) {
        const ISC_STATUS fetched = isc_dsql_fetch(status, &s.handle, SQL_DIALECT_V6, s.out);
        // The client returns 100 when the cursor has no more rows. With 5000 rows and batches of
        // 4096 the calls give 4096, 904 and 0: the second meets the end and finishes, and the
        // third returns at once.
        if (fetched == 100) {
            d_->finish();
            break;
        }
        if (fetched != 0) {
            d_->abandon();
            fail(status, QStringLiteral("Could not fetch next item"), about("fetch: ", d_->sql));
        }
        const std::size_t row = RowSet::inChunk(into.rows_);
        // Position 0 means the set has just filled a chunk or is empty, so the next chunk must be
        // made ready before a row is appended.
        if (row == 0)
            d_->beginChunk(into, rows - n);
        d_->appendRow(into, RowSet::chunkIndex(into.rows_), row);
        ++n;
    }
    return n;
}

bool RowReader::nextBatch(RowSet &batch, int rows)
{
    // Without rows the batch has its columns set up again by fetch, while the memory of its chunks
    // is kept.
    batch.clearRows();
    return fetch(batch, rows) > 0;
}

namespace {

// The snapshots open on this thread, innermost first.
thread_local ReadSnapshot *innermost = nullptr;

} // namespace

ReadSnapshot::ReadSnapshot(Database &db) : db_(db), outer_(innermost)
{
    // The header declares the handle as a plain unsigned int, and handleFor passes its address on
    // as an isc_tr_handle; the build stops if the two types ever differ.
    static_assert(std::is_same_v<decltype(handle_), isc_tr_handle>);
    // With a transaction or an outer snapshot to join, handle_ stays 0 and this scope ends nothing
    // when it closes.
    if (!db.inTransaction() && !db.preparedTransaction() && !handleFor(db)) {
        isc_db_handle attachment = db.clientSession().attachment();
        isc_tr_handle handle = 0;
        ISC_STATUS_ARRAY status{};
        if (isc_start_transaction(status, &handle, 1, &attachment, short(sizeof kReadOnly), kReadOnly))
            fail(status, QStringLiteral("Could not start transaction"), QStringLiteral("start transaction"));
        handle_ = handle;
    }
    // Linked in last: if starting the transaction throws, the destructor does not run, and the
    // chain must not point at this object.
    innermost = this;
}

ReadSnapshot::~ReadSnapshot()
{
    // Puts back the snapshot that was innermost before, so scopes must end in the reverse of the
    // order they began, on the same thread.
    innermost = outer_;
    if (handle_) {
        // Nothing was written in it: a failed commit is given up as a roll-back.
        isc_tr_handle handle = handle_;
        ISC_STATUS_ARRAY status{};
        if (isc_commit_transaction(status, &handle))
            isc_rollback_transaction(status, &handle);
    }
}

void *ReadSnapshot::handleFor(const Database &db)
{
    // Walks outwards past snapshots of other databases and past those that only joined. The
    // address returned lies inside the snapshot object and is good only while that scope lasts.
    for (ReadSnapshot *s = innermost; s; s = s->outer_)
        if (&s->db_ == &db && s->handle_)
            return &s->handle_;
    return nullptr;
}

RowSet readRows(Database &db, const QString &sql, const Params &params)
{
    RowSet rows;
    RowReader reader(db, sql, params);
    // fetch appends, so the loop needs no body; it runs until 0, by which time the cursor is
    // closed and a transaction of the reader's own is committed.
    while (reader.fetch(rows) > 0) {
    }
    return rows;
}

// Sorts small records of lead, date, key and row number, then copies the rows once in the order
// found. The date and key columns must be in the select, as their indexes are used unchecked; a
// lead name that is not found counts as no lead column.
RowSet inDateAndKeyOrder(RowSet rows, QAnyStringView dateColumn, QAnyStringView keyColumn, QAnyStringView leadColumn)
{
    const int date = rows.columnIndex(dateColumn), key = rows.columnIndex(keyColumn);
    const int lead = leadColumn.isEmpty() ? -1 : rows.columnIndex(leadColumn);
    const int n = rows.rowCount();
    // A period has few dates, and the engine gives most of a day's rows one after another.
    QHash<QStringView, int> idOf;
    std::vector<QStringView> dates;
    std::vector<int> dateId(static_cast<size_t>(n));
    QStringView last;
    int lastId = -1;
    for (int r = 0; r < n; ++r) {
        const QStringView d = rows.text(r, date);
        // The hash is asked only when the date changes from one row to the next. A NULL date in
        // the first row reads as empty text, equal to the initial value of last, so lastId is
        // tested as well.
        if (lastId < 0 || d != last) {
            auto it = idOf.constFind(d);
            if (it == idOf.constEnd()) {
                it = idOf.insert(d, int(dates.size()));
                dates.push_back(d);
            }
            last = d;
            lastId = it.value();
        }
        dateId[size_t(r)] = lastId;
    }
    std::vector<int> byText(dates.size());
    std::iota(byText.begin(), byText.end(), 0);
    // Year, month and day in that order make text order the order of time, with a NULL date, as
    // empty text, first. If 2024-03-02 was met before 2024-03-01, byText is 1, 0, and the ranks
    // become 1 and 0, each moved to the upper 32 bits.
    std::sort(byText.begin(), byText.end(), [&](int a, int b) { return dates[size_t(a)] < dates[size_t(b)]; });
    std::vector<quint64> rank(dates.size());
    for (size_t i = 0; i < byText.size(); ++i)
        rank[size_t(byText[i])] = quint64(i) << 32;
    // The date's rank and the key in one number; a lead column's NULL before every value.
    struct Place {
        qint64 lead;
        quint64 dateAndKey;
        int row;
        bool operator<(const Place &o) const { return std::tie(lead, dateAndKey) < std::tie(o.lead, o.dateAndKey); }
    };
    std::vector<Place> order(static_cast<size_t>(n));
    // Flipping the top bit makes signed keys compare rightly as unsigned: -1 becomes 0x7FFFFFFF, 0
    // becomes 0x80000000 and 1 becomes 0x80000001. The key is cut to 32 bits to fit under the
    // date's rank, so it must be within the range of an int.
    for (int r = 0; r < n; ++r)
        order[size_t(r)] = {lead < 0 || rows.isNull(r, lead) ? std::numeric_limits<qint64>::min() : rows.integer(r, lead),
                            rank[size_t(dateId[size_t(r)])] | (quint32(qint32(rows.integer(r, key))) ^ 0x80000000u), r};
    // Rows that already stand in order are handed back without a copy.
    if (std::is_sorted(order.begin(), order.end()))
        return rows;
    // The sort is not stable, so rows equal in lead, date and key come in no set order.
    std::sort(order.begin(), order.end());
    std::vector<int> rowsInOrder(static_cast<size_t>(n));
    for (int r = 0; r < n; ++r)
        rowsInOrder[size_t(r)] = order[size_t(r)].row;
    return rows.reordered(rowsInOrder);
}

} // namespace kovantu::db
