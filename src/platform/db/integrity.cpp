/*
 * Sets a database file's size against the engine's own page count and sorts out why a database
 * does not open, talking to the engine's client directly because Qt passes on too little.
 * checkPages works on a connection that is already open and borrows its handle. diagnoseOpen makes
 * a short attach of its own and turns the codes gathered by codesOf into an OpenFailure.
 * isUnreadable only looks at the code a thrown DbError already carries.
 */
#include "platform/db/integrity.h"

#include "platform/db/enginestatus.h"

#include <QFileInfo>
#include <QSqlDriver>

#include <algorithm>

namespace kovantu::db {
namespace {

QString statusText(const ISC_STATUS *status)
{
    return engineStatusText(status, QStringLiteral("\n"));
}

// The engine's codes in a status vector, with the operation an I/O error names.
struct StatusCodes {
    QList<ISC_STATUS> codes;
    QByteArray ioOperation;
};

// Reads the vector as pairs of a tag and its value. The first string after an I/O error is taken
// as the operation's name: isc_arg_gds, isc_io_error, isc_arg_string, "read" gives that one code
// and ioOperation "read". Strings after other codes are skipped.
StatusCodes codesOf(const ISC_STATUS *status)
{
    StatusCodes out;
    bool afterIoError = false;
    // Stopping one short of the vector's length keeps status[i + 1] inside it.
    for (int i = 0; i < ISC_STATUS_LENGTH - 1 && status[i] != isc_arg_end; i += 2) {
        if (status[i] == isc_arg_gds) {
            out.codes << status[i + 1];
            afterIoError = status[i + 1] == isc_io_error;
        } else if (status[i] == isc_arg_string && afterIoError) {
            out.ioOperation = reinterpret_cast<const char *>(status[i + 1]);
            afterIoError = false;
        } else if (status[i] == isc_arg_cstring) {
            i += 1; // length, then text: one slot more
        }
    }
    return out;
}

// An item is a tag byte, a length byte and the value: "sysdba" is written as the tag, 6 and six
// letters. One byte cannot count past 255, so a longer value is cut there.
void appendItem(QByteArray &dpb, char item, const QByteArray &value)
{
    dpb.append(item);
    dpb.append(char(std::min<qsizetype>(value.size(), 255)));
    dpb.append(value.left(255));
}

} // namespace

std::optional<PageCheck> checkPages(Database &db)
{
    const Location where = Location::parse(db.settings().location);
    if (where.isRemote())
        return std::nullopt;
    // db.sql() throws inside a Prepared transaction, so the pages cannot be checked during one.
    const QVariant native = db.sql().driver()->handle();
    if (!native.canConvert<isc_db_handle>())
        throw DbError(QStringLiteral("the database driver gives no engine handle"));
    // The attachment stays the driver's, so it is not detached here.
    isc_db_handle handle = native.value<isc_db_handle>();
    const char items[] = {isc_info_page_size, char(fb_info_pages_used), isc_info_end};
    char answer[64];
    ISC_STATUS_ARRAY status{};
    if (isc_database_info(status, &handle, sizeof items, items, sizeof answer, answer))
        throw DbError(QStringLiteral("database info: ") + statusText(status));

    PageCheck check;
    check.fileBytes = QFileInfo(where.path).size();
    // Each entry is an item byte, a two-byte length with the low byte first, then the value. A
    // page size of 8192 sent in four bytes reads as the item, 4 0, 0 32 0 0.
    for (const char *p = answer; p < answer + sizeof answer && *p != isc_info_end;) {
        const char item = *p++;
        if (item == isc_info_truncated || item == isc_info_error)
            throw DbError(QStringLiteral("the engine did not say how many pages the database uses"));
        const short length = short(isc_vax_integer(p, 2));
        p += 2;
        const qint64 value = isc_portable_integer(reinterpret_cast<const ISC_UCHAR *>(p), length);
        p += length;
        if (item == isc_info_page_size)
            check.pageSize = value;
        else if (item == char(fb_info_pages_used))
            check.pagesInUse = value;
    }
    if (check.pageSize <= 0)
        throw DbError(QStringLiteral("the engine did not say its page size"));
    // With 8192-byte pages and 1000 in use, a file of 8192000 bytes is sound; one of 8000000 holds
    // 976 whole pages and part of another, so it is not.
    return check;
}

OpenDiagnosis diagnoseOpen(const ConnectionSettings &settings)
{
    const Location where = Location::parse(settings.location);
    if (!where.isRemote())
        prepareEmbeddedEngine();
    QByteArray dpb(1, char(isc_dpb_version1));
    appendItem(dpb, isc_dpb_user_name, settings.user.toUtf8());
    appendItem(dpb, isc_dpb_password, settings.password.toUtf8());
    appendItem(dpb, isc_dpb_lc_ctype, QByteArrayLiteral("UTF8"));
    const QByteArray name = where.connectString().toUtf8();
    ISC_STATUS_ARRAY status{};
    isc_db_handle handle = 0;
    if (!isc_attach_database(status, short(name.size()), name.constData(), &handle, short(dpb.size()),
                             dpb.constData())) {
        // Nobody else knows of this attachment, so it is ended at once.
        isc_detach_database(status, &handle);
        return {};
    }
    OpenDiagnosis out;
    out.text = statusText(status);
    const StatusCodes found = codesOf(status);
    const auto has = [&](ISC_STATUS code) { return found.codes.contains(code); };
    // A vector can hold several codes and the first match here wins. An I/O error counts as damage
    // only when the operation was "read"; one from another operation, with none of the other
    // codes, stays Other.
    if (has(isc_bad_db_format))
        out.kind = OpenFailure::NotADatabase;
    else if (has(isc_already_opened))
        out.kind = OpenFailure::InUse;
    else if (has(isc_db_corrupt) || has(isc_bug_check) || has(isc_badpagtyp) || has(isc_bad_checksum)
             || (has(isc_io_error) && found.ioOperation == "read"))
        out.kind = OpenFailure::Damaged;
    return out;
}

bool isUnreadable(const DbError &error)
{
    // SQLCODE -902 is the engine's class for an unavailable database: I/O errors, corrupt
    // pages, a lost connection.
    return error.nativeCode() == QLatin1String("-902");
}

} // namespace kovantu::db
