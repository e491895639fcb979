/*
 * Runs SQL with ":name" parameters through the Firebird client API and moves values between
 * QVariant and the engine's raw buffers. prepare() rewrites names to "?", has the engine describe
 * both sides and keeps the described types in slots. bind() fills the input slots, execute() runs
 * the statement with them, and value() reads the result slots. The engine's descriptor areas point
 * into these slots, so a slot's buffer may not move without its pointer being set again.
 * describe() builds just the result side for a handle that someone else owns.
 */
#include "platform/db/clientstatement.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <cmath>
#include <cstring>

namespace kovantu::db::client {

void fail(const ISC_STATUS *status, const QString &driverText, const QString &context)
{
    // The SQL code becomes the native error code as decimal text, which is where DbError looks for
    // "-913" to recognise a conflict.
    const QSqlError error(driverText, engineStatusText(status, QStringLiteral(" - ")), QSqlError::StatementError,
                          QString::number(isc_sqlcode(status)));
    throw DbError(context, error);
}

QString about(const char *what, const QString &sql)
{
    return QLatin1String(what) + sql.simplified().left(200);
}

namespace {

// Holds for the characters after the first; positional() wants a letter or underscore to start a
// name, so ":a$1" is one name while ":1" stays as it is.
bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

// ":name" to "?", with the name of each position; quotes and comments are left alone.
QByteArray positional(const QString &sql, std::vector<QString> &names)
{
    // "a = :x and b = ':y' or c = :x" becomes "a = ? and b = ':y' or c = ?" with names {x, x}. A
    // repeated name is listed again, so an index in names equals the position of its "?".
    QString out;
    out.reserve(sql.size());
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // A doubled quote needs no case of its own: it ends one literal and the next pass
            // opens another at once, so 'it''s :x' is still copied whole. An unclosed literal runs
            // to the end of the text.
            const qsizetype end = sql.indexOf(c, i + 1);
            const qsizetype stop = end < 0 ? n : end + 1;
            out += QStringView(sql).mid(i, stop - i);
            // Left on the last copied character, because the loop's own step moves past it.
            i = stop - 1;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            const qsizetype end = sql.indexOf(QLatin1Char('\n'), i);
            const qsizetype stop = end < 0 ? n : end;
            out += QStringView(sql).mid(i, stop - i);
            i = stop - 1;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            const qsizetype stop = end < 0 ? n : end + 2;
            out += QStringView(sql).mid(i, stop - i);
            i = stop - 1;
        } else if (c == QLatin1Char(':') && i + 1 < n && (sql[i + 1].isLetter() || sql[i + 1] == QLatin1Char('_'))) {
            // j stops on the first character outside the name: ":id)" yields "id", and the bracket
            // is copied by the next pass.
            qsizetype j = i + 1;
            while (j < n && isNameChar(sql[j]))
                ++j;
            names.push_back(sql.mid(i + 1, j - i - 1));
            out += QLatin1Char('?');
            i = j - 1;
        } else {
            out += c;
        }
    }
    return out.toUtf8();
}

// A zeroed area with room for at least one entry, even for a count of 0; sqln tells the engine how
// many entries fit. It comes from calloc, so it must go back through std::free, as the destructor
// does.
XSQLDA *newArea(short count)
{
    auto *area = static_cast<XSQLDA *>(std::calloc(1, XSQLDA_LENGTH(std::max<short>(count, 1))));
    area->version = SQLDA_VERSION1;
    area->sqln = std::max<short>(count, 1);
    return area;
}

QDate dayOf(ISC_DATE n)
{
    return QDate::fromJulianDay(kEpochJulianDay + qint64(n));
}

// The inverse of dayOf(): 1970-01-01 is Julian day 2440588 and gives 40587; days before the epoch
// are negative.
ISC_DATE engineDay(const QDate &d)
{
    return ISC_DATE(d.toJulianDay() - kEpochJulianDay);
}

// The described result columns, each with a buffer of its own.
void setUpResults(Statement &s, const QString &sql)
{
    ISC_STATUS_ARRAY status{};
    // sqld is the number of columns the statement has, sqln the number that fit. Callers describe
    // into an area of one entry, so a select of three columns arrives with sqld 3 and sqln 1 and
    // is described again into an area of three.
    if (s.out->sqld > s.out->sqln) {
        const short count = s.out->sqld;
        std::free(s.out);
        s.out = newArea(count);
        if (isc_dsql_describe(status, &s.handle, SQL_DIALECT_V6, s.out))
            fail(status, QStringLiteral("Could not describe statement"), about("prepare: ", sql));
    }
    // Sized before any address is taken, since a later resize would move the slots and leave
    // sqldata and sqlind dangling.
    s.outSlots.resize(std::size_t(s.out->sqld));
    for (int i = 0; i < s.out->sqld; ++i) {
        XSQLVAR &v = s.out->sqlvar[i];
        Statement::Slot &slot = s.outSlots[std::size_t(i)];
        // The lowest bit of sqltype is the NULL flag, so 449 is stored as 448, the plain type that
        // the switches compare with.
        slot.type = short(v.sqltype & ~1);
        slot.length = v.sqllen;
        slot.scale = v.sqlscale;
        // Two bytes more than the described length, for the length prefix a varying text carries
        // in front.
        slot.data.resize(std::size_t(v.sqllen) + 2);
        v.sqldata = slot.data.data();
        v.sqlind = &slot.null;
        v.sqltype = short(slot.type | 1);
    }
}

// Resizing may move the buffer, so sqldata has to be set after this call.
template <typename T>
void put(std::vector<char> &data, const T &value)
{
    data.resize(sizeof value);
    std::memcpy(data.data(), &value, sizeof value);
}

// The value in the described parameter's slot, converted on this side as Qt's driver does:
// numbers to the column's scale, texts as UTF-8 of their full length (the engine refuses a
// text too long for its column).
void bindOne(XSQLVAR &v, Values::const_reference param, Statement::Slot &slot)
{
    const short type = slot.type, length = slot.length, scale = slot.scale;
    std::vector<char> &data = slot.data;
    short &null = slot.null;
    const QVariant &value = param.second;
    v.sqlind = &null;
    v.sqlscale = scale;
    // A NULL keeps the described type and only its indicator counts. A parameter of type SQL_NULL
    // carries no data either, so its indicator alone says whether a value was given.
    if (value.isNull() || (type == SQL_NULL)) {
        null = value.isNull() ? -1 : 0;
        v.sqltype = short(type | 1);
        v.sqllen = length;
        data.resize(std::size_t(length) + 2);
        v.sqldata = data.data();
        return;
    }
    null = 0;
    switch (type) {
    case SQL_TEXT:
    case SQL_VARYING: {
        // Byte arrays go in unchanged, other values through their text. Fixed and varying columns
        // are both sent as varying: "ab" is the length 2 in the first two bytes, then the two
        // letters.
        const QByteArray bytes = value.typeId() == QMetaType::QByteArray ? value.toByteArray() : value.toString().toUtf8();
        // At most the column's bytes: the engine then names a text too long by its characters.
        const short n = short(std::min<qsizetype>(bytes.size(), length));
        data.resize(std::size_t(length) + 2);
        std::memcpy(data.data(), &n, sizeof n);
        std::memcpy(data.data() + 2, bytes.constData(), std::size_t(n));
        v.sqltype = SQL_VARYING | 1;
        v.sqllen = length;
        break;
    }
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64: {
        // For scale -2 the value 12.34 is sent as 1234, and the scale set above tells the engine
        // where the point belongs. Without a scale, doubles and texts are rounded, so "2.6" gives
        // 3, while integers skip the detour through double, which would lose digits of large ones.
        // The engine converts the 64-bit number to the column's own width.
        const bool fractional = value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float
                             || value.typeId() == QMetaType::QString;
        const ISC_INT64 n = scale < 0 ? ISC_INT64(std::llround(value.toDouble() * std::pow(10.0, -scale)))
                          : fractional ? ISC_INT64(std::llround(value.toDouble()))
                                       : ISC_INT64(value.toLongLong());
        put(data, n);
        v.sqltype = SQL_INT64 | 1;
        v.sqllen = sizeof n;
        break;
    }
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        put(data, value.toDouble());
        v.sqltype = SQL_DOUBLE | 1;
        v.sqllen = sizeof(double);
        v.sqlscale = 0;
        break;
    case SQL_TYPE_DATE:
        put(data, engineDay(value.toDate()));
        v.sqltype = SQL_TYPE_DATE | 1;
        v.sqllen = sizeof(ISC_DATE);
        break;
    case SQL_TYPE_TIME:
        // The engine counts time in tenths of a millisecond since midnight: 00:00:01 is 1000 ms
        // and becomes 10000.
        put(data, ISC_TIME(QTime(0, 0).msecsTo(value.toTime()) * 10));
        v.sqltype = SQL_TYPE_TIME | 1;
        v.sqllen = sizeof(ISC_TIME);
        break;
    case SQL_TIMESTAMP: {
        // Date and time of day are taken as the value shows them; its time zone is not stored.
        const QDateTime t = value.toDateTime();
        const ISC_TIMESTAMP stamp{engineDay(t.date()), ISC_TIME(QTime(0, 0).msecsTo(t.time()) * 10)};
        put(data, stamp);
        v.sqltype = SQL_TIMESTAMP | 1;
        v.sqllen = sizeof stamp;
        break;
    }
    case SQL_BOOLEAN:
        put(data, FB_BOOLEAN(value.toBool() ? FB_TRUE : FB_FALSE));
        v.sqltype = SQL_BOOLEAN | 1;
        v.sqllen = sizeof(FB_BOOLEAN);
        break;
    default:
        // Blobs, among others, end here.
        throw DbError(QStringLiteral("parameter %1 is of a kind prepared statements do not bind").arg(param.first));
    }
    // Set last, because the resizing above may have moved the buffer.
    v.sqldata = data.data();
}

} // namespace

Statement::~Statement()
{
    // Dropping needs the attachment, so a statement must be destroyed before its connection is
    // detached. The status is ignored, as a destructor has no way to report it.
    if (handle && ownsHandle) {
        ISC_STATUS_ARRAY status{};
        isc_dsql_free_statement(status, &handle, DSQL_drop);
    }
    std::free(in);
    std::free(out);
}

std::unique_ptr<Statement> Statement::prepare(isc_db_handle attachment, isc_tr_handle *transaction, const QString &sql)
{
    // Held by a unique_ptr from the start, so an error in a later step still drops the handle and
    // frees both areas.
    auto s = std::make_unique<Statement>();
    s->sql = sql;
    std::vector<QString> names;
    const QByteArray text = positional(sql, names);
    ISC_STATUS_ARRAY status{};
    if (isc_dsql_allocate_statement(status, &attachment, &s->handle))
        fail(status, QStringLiteral("Could not allocate statement"), about("prepare: ", sql));
    s->out = newArea(1);
    if (isc_dsql_prepare(status, transaction, &s->handle, 0, text.constData(), SQL_DIALECT_V6, s->out))
        fail(status, QStringLiteral("Could not prepare statement"), about("prepare: ", sql));
    setUpResults(*s, sql);
    s->in = newArea(short(names.size()));
    if (isc_dsql_describe_bind(status, &s->handle, SQL_DIALECT_V6, s->in))
        fail(status, QStringLiteral("Could not describe input statement"), about("prepare: ", sql));
    // A bare "?" in the SQL is a parameter to the engine but has no name here, so the counts
    // differ and the statement is refused.
    if (s->in->sqld != short(names.size()))
        throw DbError(QStringLiteral("the statement has %1 parameters, not the %2 named in it: %3")
                          .arg(s->in->sqld)
                          .arg(names.size())
                          .arg(sql.simplified().left(200)));

    const char item = isc_info_sql_stmt_type;
    char info[16]{};
    if (isc_dsql_sql_info(status, &s->handle, 1, &item, sizeof info, info))
        fail(status, QStringLiteral("Could not get statement info"), about("prepare: ", sql));
    // The reply is the item's byte, a two-byte length and then the value, hence the offsets 1 and
    // 3.
    if (info[0] == isc_info_sql_stmt_type)
        s->kind = isc_vax_integer(info + 3, short(isc_vax_integer(info + 1, 2)));

    // With names {x, y, x} this gives x the positions 0 and 2, and y the position 1.
    for (std::size_t i = 0; i < names.size(); ++i)
        s->positions[names[i]].push_back(int(i));
    s->inSlots.resize(names.size());
    for (int i = 0; i < s->in->sqld; ++i) {
        const XSQLVAR &v = s->in->sqlvar[i];
        s->inSlots[std::size_t(i)] = {short(v.sqltype & ~1), v.sqllen, v.sqlscale, {}, 0};
    }
    return s;
}

std::unique_ptr<Statement> Statement::describe(isc_stmt_handle handle, const QString &sql)
{
    auto s = std::make_unique<Statement>();
    s->sql = sql;
    s->handle = handle;
    // Keeps the destructor from dropping a handle that belongs to its other owner. The input area
    // stays null, so bind() must not be called on such a statement.
    s->ownsHandle = false;
    s->kind = isc_info_sql_stmt_select;
    s->out = newArea(1);
    ISC_STATUS_ARRAY status{};
    if (isc_dsql_describe(status, &s->handle, SQL_DIALECT_V6, s->out))
        fail(status, QStringLiteral("Could not describe statement"), about("prepare: ", sql));
    setUpResults(*s, sql);
    return s;
}

void Statement::bind(const Values &params)
{
    // Every parameter first goes back to its described type and to NULL, because bindOne()
    // rewrites types and lengths and a value of the previous run would otherwise be sent again.
    for (int i = 0; i < in->sqld; ++i) {
        XSQLVAR &v = in->sqlvar[i];
        Slot &slot = inSlots[std::size_t(i)];
        slot.null = -1; // a parameter given no value is NULL
        v.sqltype = short(slot.type | 1);
        v.sqllen = slot.length;
        v.sqlscale = slot.scale;
        v.sqlind = &slot.null;
        slot.data.resize(std::size_t(slot.length) + 2);
        v.sqldata = slot.data.data();
    }
    for (const auto &param : params) {
        // ":id" and "id" name the same parameter. Names the statement does not have are skipped
        // without an error, and of two values for one name the later wins.
        const QString name = param.first.startsWith(QLatin1Char(':')) ? param.first.mid(1) : param.first;
        const auto it = positions.constFind(name);
        if (it == positions.cend())
            continue;
        for (int i : *it)
            bindOne(in->sqlvar[i], param, inSlots[std::size_t(i)]);
    }
}

void Statement::execute(isc_tr_handle *transaction)
{
    ISC_STATUS_ARRAY status{};
    // A procedure with results delivers its single row straight into the result area, so value()
    // can be read at once and no cursor is left open.
    if (kind == isc_info_sql_stmt_exec_procedure && out->sqld > 0) {
        if (isc_dsql_execute2(status, transaction, &handle, SQL_DIALECT_V6, in, out))
            fail(status, QStringLiteral("Unable to execute query"), about("execute: ", sql));
        return;
    }
    if (isc_dsql_execute(status, transaction, &handle, SQL_DIALECT_V6, in))
        fail(status, QStringLiteral("Unable to execute query"), about("execute: ", sql));
    // An open cursor has to be closed before the statement is executed again.
    cursorOpen = kind == isc_info_sql_stmt_select || kind == isc_info_sql_stmt_select_for_upd;
}

bool Statement::closeCursor(ISC_STATUS *status)
{
    if (!cursorOpen)
        return true;
    // Cleared before the call, so a refused close is not tried a second time. DSQL_close ends just
    // the cursor; the statement stays prepared.
    cursorOpen = false;
    return isc_dsql_free_statement(status, &handle, DSQL_close) == 0;
}

// Columns count from 0 and must be below the number described. The result area has to hold a row,
// and the value is a copy that outlives the next one.
QVariant Statement::value(int column) const
{
    const XSQLVAR &v = out->sqlvar[column];
    const Slot &slot = outSlots[std::size_t(column)];
    // A negative indicator means NULL and gives an invalid QVariant; the buffer is not looked at.
    if (*v.sqlind < 0)
        return {};
    const char *p = v.sqldata;
    // Negative for columns with decimals: a stored 1234 at scale -2 is read as the double 12.34.
    // At scale 0 the number stays an integer.
    const short scale = slot.scale;
    // Scaled as Qt's driver scales, to the last bit.
    auto scaled = [scale](double n) { return n * std::pow(10.0, scale); };
    switch (slot.type) {
    case SQL_VARYING: {
        // The length sits in the first two bytes and the text follows. Numbers are copied out with
        // memcpy, since a char buffer may not be read through a pointer to a wider type.
        short n = 0;
        std::memcpy(&n, p, sizeof n);
        return QString::fromUtf8(p + 2, n);
    }
    case SQL_TEXT:
        // Fixed texts have no length prefix, so the full width is read, padding blanks included.
        return QString::fromUtf8(p, v.sqllen);
    case SQL_SHORT: {
        short n = 0;
        std::memcpy(&n, p, sizeof n);
        return scale < 0 ? QVariant(scaled(n)) : QVariant(int(n));
    }
    case SQL_LONG: {
        ISC_LONG n = 0;
        std::memcpy(&n, p, sizeof n);
        return scale < 0 ? QVariant(scaled(n)) : QVariant(int(n));
    }
    case SQL_INT64: {
        ISC_INT64 n = 0;
        std::memcpy(&n, p, sizeof n);
        return scale < 0 ? QVariant(scaled(double(n))) : QVariant(qlonglong(n));
    }
    case SQL_FLOAT: {
        float n = 0;
        std::memcpy(&n, p, sizeof n);
        return double(n);
    }
    case SQL_DOUBLE:
    case SQL_D_FLOAT: {
        double n = 0;
        std::memcpy(&n, p, sizeof n);
        return n;
    }
    case SQL_TYPE_DATE: {
        ISC_DATE n = 0;
        std::memcpy(&n, p, sizeof n);
        return dayOf(n);
    }
    case SQL_TYPE_TIME: {
        ISC_TIME n = 0;
        std::memcpy(&n, p, sizeof n);
        // Tenths of a millisecond back to milliseconds; the last digit is dropped, so 10005 gives
        // 00:00:01.000.
        return QTime(0, 0).addMSecs(int(n / 10));
    }
    case SQL_TIMESTAMP: {
        ISC_TIMESTAMP n{};
        std::memcpy(&n, p, sizeof n);
        return QDateTime(dayOf(n.timestamp_date), QTime(0, 0).addMSecs(int(n.timestamp_time / 10)));
    }
    case SQL_BOOLEAN:
        return *reinterpret_cast<const FB_BOOLEAN *>(p) != FB_FALSE;
    default:
        // Such a column does not stop prepare() or execute(); the error comes when a value that is
        // not NULL is read.
        throw DbError(QStringLiteral("a result column of a kind prepared statements do not read"));
    }
}

int Statement::rowsTouched()
{
    const char wanted = kind == isc_info_sql_stmt_insert   ? isc_info_req_insert_count
                      : kind == isc_info_sql_stmt_update   ? isc_info_req_update_count
                      : kind == isc_info_sql_stmt_delete   ? isc_info_req_delete_count
                                                           : 0;
    // Statements other than these three are not counted, and the engine is not asked.
    if (!wanted)
        return -1;
    const char item = isc_info_sql_records;
    char info[64]{};
    ISC_STATUS_ARRAY status{};
    if (isc_dsql_sql_info(status, &handle, 1, &item, sizeof info, info))
        fail(status, QStringLiteral("Could not get statement info"), about("execute: ", sql));
    if (info[0] != isc_info_sql_records)
        return -1;
    // After the three-byte header come entries of a tag, a two-byte length and a count. For an
    // update of 3 rows the walk skips entries with other tags and returns 3 at the update tag;
    // without a matching entry the result is 0.
    for (const char *p = info + 3; p < info + sizeof info && *p != isc_info_end;) {
        const char tag = *p++;
        const short len = short(isc_vax_integer(p, 2));
        p += 2;
        if (tag == wanted)
            return int(isc_vax_integer(p, len));
        p += len;
    }
    return 0;
}

} // namespace kovantu::db::client
