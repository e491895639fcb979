/*
 * Turns User.ini and the environment into database locations, credentials and installation
 * settings. Most values pass through one helper that tries the environment, then the ini file,
 * then a default. The business location is built from the ini file alone, as either a local file
 * path or a "host:path" text for a server. Nothing here connects or stores anything; callers
 * receive plain values.
 */
#include "app/dbsettings.h"

namespace kovantu::app {
namespace {

const QString kDefaultLocation = QStringLiteral("c:\\Kovantu\\data\\kovantu_data.idb");

QString setting(const char *env, const ini::IniFile &ini, const QString &section,
                const QString &key, const QString &fallback)
{
    // An unset variable and one set to nothing both read as empty, so an empty variable cannot
    // blank out an ini value; the ini file is asked next.
    const QString fromEnv = qEnvironmentVariable(env);
    if (!fromEnv.isEmpty())
        return fromEnv;
    const QString fromIni = ini.value(section, key);
    return fromIni.isEmpty() ? fallback : fromIni;
}

} // namespace

QString businessLocation(const ini::IniFile &userIni, const ProgramFolder &folder)
{
    // The three values are trimmed so that stray spaces don't count as a host or a path; a
    // Hostname of only spaces means this computer.
    const QString protocol = userIni.value(QStringLiteral("User"), QStringLiteral("Protocol")).trimmed();
    QString host = userIni.value(QStringLiteral("User"), QStringLiteral("Hostname")).trimmed();
    QString path = userIni.value(QStringLiteral("User"), QStringLiteral("Datalocation")).trimmed();
    if (path.isEmpty())
        path = kDefaultLocation;
    // A Windows share name ("\\OFFICE1") names the server computer; Firebird reaches it by TCP.
    while (host.startsWith(QLatin1Char('\\')) || host.startsWith(QLatin1Char('/')))
        host.remove(0, 1);
    // Tested after the slashes are gone, so a Hostname of just "\\" counts as missing too. With
    // any other protocol, an empty host means the local file.
    if (protocol == QLatin1String("2") && host.isEmpty())
        return {}; // a network choice without a server computer leads nowhere
    // Only a local path is mapped to the program folder.
    if (host.isEmpty())
        return folder.mapWindowsPath(path);
    // The path stays as written because it is resolved on the server: "\\OFFICE1" with
    // "d:\data\a.idb" gives "OFFICE1:d:\data\a.idb". A host leads here whatever the protocol says.
    return host + QLatin1Char(':') + path;
}

db::ConnectionSettings businessConnection(const ini::IniFile &userIni, const ProgramFolder &folder)
{
    db::ConnectionSettings s;
    // May be empty when a network choice has no host; the user and password are filled in all the
    // same, so the location is what tells a caller there is nothing to connect to.
    s.location = businessLocation(userIni, folder);
    s.user = setting("KOVANTU_DB_USER", userIni, QStringLiteral("Database"), QStringLiteral("User"),
                     QStringLiteral("sysdba"));
    s.password = setting("KOVANTU_DB_PASSWORD", userIni, QStringLiteral("Database"),
                         QStringLiteral("Password"), QStringLiteral("masterkey"));
    return s;
}

InstallationSettings installationSettings(const ini::IniFile &userIni)
{
    const QString section = QStringLiteral("Installation");
    InstallationSettings s;
    s.initialPassword = setting("KOVANTU_INITIAL_PASSWORD", userIni, section, QStringLiteral("InitialPassword"),
                                QStringLiteral("0000"));
    s.smileEdiChannel = setting("KOVANTU_SMILEEDI_CHANNEL", userIni, section, QStringLiteral("SmileEdiChannel"),
                                QString()).toLatin1();
    s.hiworksPartnerNo = setting("KOVANTU_HIWORKS_PARTNER", userIni, section, QStringLiteral("HiworksPartnerNo"),
                                 QString()).toLatin1();
    // Both service addresses are trimmed after the lookup, so a value of only spaces ends up empty
    // and means no service.
    s.smileEdiAddress = setting("KOVANTU_SMILEEDI_ADDRESS", userIni, section, QStringLiteral("SmileEdiAddress"),
                                QString()).trimmed();
    s.hiworksAddress = setting("KOVANTU_HIWORKS_ADDRESS", userIni, section, QStringLiteral("HiworksAddress"),
                               QString()).trimmed();
    s.smileEdiSampleAccount = setting("KOVANTU_SMILEEDI_SAMPLE_ACCOUNT", userIni, section,
                                      QStringLiteral("SmileEdiSampleAccount"), QStringLiteral("demo001"));
    s.supportUrl = setting("KOVANTU_SUPPORT_URL", userIni, section, QStringLiteral("SupportUrl"), QString());
    s.noticeUrl = setting("KOVANTU_NOTICE_URL", userIni, section, QStringLiteral("NoticeUrl"), QString());
    s.addressApiHost = setting("KOVANTU_ADDRESS_API_HOST", userIni, section, QStringLiteral("AddressApiHost"), QString());
    s.addressApiKey = setting("KOVANTU_ADDRESS_API_KEY", userIni, section, QStringLiteral("AddressApiKey"), QString());
    s.remoteSupportUrl = setting("KOVANTU_REMOTE_SUPPORT_URL", userIni, section, QStringLiteral("RemoteSupportUrl"),
                                 QString());
    // Read from the ini file only, with no environment variable. It names a file on the update
    // server, so it is not mapped to this computer's program folder.
    s.updateDatabasePath = userIni.value(QStringLiteral("Ftp_Server"), QStringLiteral("Path"));
    if (s.updateDatabasePath.isEmpty())
        s.updateDatabasePath = QStringLiteral("c:\\KovantuUpdate\\SmartUpdateUrl.gdb");
    return s;
}

db::ConnectionSettings updateCredentials(const ini::IniFile &userIni)
{
    // Only the user and password are set here; the caller has to supply the location, whose file
    // part installationSettings() returns as updateDatabasePath.
    db::ConnectionSettings s;
    s.user = setting("KOVANTU_UPDATE_DB_USER", userIni, QStringLiteral("UpdateDatabase"),
                     QStringLiteral("User"), QStringLiteral("SYSDBA"));
    s.password = setting("KOVANTU_UPDATE_DB_PASSWORD", userIni, QStringLiteral("UpdateDatabase"),
                         QStringLiteral("Password"), QStringLiteral("masterkey"));
    return s;
}

} // namespace kovantu::app
