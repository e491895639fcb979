/*
 * Drives the Firebird services API to back up a local database file. It attaches to the service
 * manager with one parameter block, starts the backup with a second, then polls the service for
 * report lines until none is left. A guard object owns the handle, so an error thrown at any step
 * still detaches it.
 */
#include "platform/db/service.h"

#include "platform/db/enginestatus.h"

#include <QFile>

namespace kovantu::db {
namespace {

// Writes tag, length and bytes, the length in two bytes with the low one first: a 300-byte path
// gets 0x2C 0x01.
void addText(QByteArray &block, char tag, const QByteArray &value)
{
    block += tag;
    const auto n = quint16(value.size());
    block += char(n & 0xff);
    block += char(n >> 8);
    block += value;
}

// The service handle, detached however the run ends.
class Service {
public:
    ~Service()
    {
        if (handle) {
            // The detach result lands in a throwaway array, since a destructor has no caller to
            // report to.
            ISC_STATUS_ARRAY status{};
            isc_service_detach(status, &handle);
        }
    }
    isc_svc_handle handle = 0;
};

DbError failure(const QString &what, const ISC_STATUS *status)
{
    return DbError(what + QStringLiteral(": ") + engineStatusText(status, QStringLiteral("; ")));
}

} // namespace

QStringList backupThroughService(const ConnectionSettings &settings, const QString &backupFile)
{
    const Location loc = Location::parse(settings.location);
    if (loc.isRemote())
        throw DbError(QStringLiteral("the service backup takes a file of this computer: ") + settings.location);
    prepareEmbeddedEngine();

    QByteArray spb;
    spb += char(isc_spb_version);
    spb += char(isc_spb_current_version);
    // Items of the attach block carry a one-byte length, unlike the two-byte lengths addText
    // writes for the service request.
    const auto addShort = [&spb](char tag, const QByteArray &value) {
        spb += tag;
        spb += char(value.size());
        spb += value;
    };
    addShort(char(isc_spb_user_name), settings.user.toUtf8());
    addShort(char(isc_spb_password), settings.password.toUtf8());

    ISC_STATUS_ARRAY status{};
    Service service;
    char manager[] = "service_mgr";
    if (isc_service_attach(status, 0, manager, &service.handle, quint16(spb.size()), spb.constData()))
        throw failure(QStringLiteral("service manager"), status);

    QByteArray request;
    request += char(isc_action_svc_backup);
    addText(request, char(isc_spb_dbname), QFile::encodeName(loc.path));
    addText(request, char(isc_spb_bkp_file), QFile::encodeName(backupFile));
    request += char(isc_spb_verbose);
    request += char(isc_spb_options);
    const quint32 options = isc_spb_bkp_no_garbage_collect;
    // The option mask goes out as four raw bytes, low byte first, with no length before it.
    for (int i = 0; i < 4; ++i)
        request += char((options >> (8 * i)) & 0xff);
    if (isc_service_start(status, &service.handle, nullptr, quint16(request.size()), request.constData()))
        throw failure(QStringLiteral("backup"), status);

    // One report line per answer until an empty one; the service's failure comes as the
    // status of the query that would have read on.
    QStringList lines;
    char item[] = {char(isc_info_svc_line)};
    QByteArray answer(16 * 1024, '\0');
    for (;;) {
        if (isc_service_query(status, &service.handle, nullptr, 0, nullptr, sizeof item, item,
                              quint16(answer.size()), answer.data()))
            throw failure(QStringLiteral("backup"), status);
        if (answer.at(0) != char(isc_info_svc_line))
            break;
        // The answer holds the item byte, two length bytes and the text from offset 3. The quint8
        // casts keep bytes above 127 from turning negative before they are joined.
        const int n = quint8(answer.at(1)) | (quint8(answer.at(2)) << 8);
        if (n == 0)
            break;
        lines << QString::fromUtf8(answer.constData() + 3, std::min(n, int(answer.size()) - 3)).trimmed();
    }
    return lines;
}

} // namespace kovantu::db
