#pragma once

#include "app/programfolder.h"
#include "platform/db/database.h"
#include "platform/ini/inifile.h"

namespace kovantu::app {

// The database location of User.ini [User]: no Hostname is this computer's file, a Hostname
// (a \\NAME of the network list too) a Firebird server on that computer. An empty Datalocation
// is the default file in the program folder's data/. Protocol "2" without a Hostname gives an
// empty location: there is no server to reach.
QString businessLocation(const ini::IniFile &userIni, const ProgramFolder &folder);

// Installation settings, never compiled in as the only option: the environment
// (KOVANTU_DB_USER, KOVANTU_DB_PASSWORD) wins over User.ini [Database] User/Password, which
// win over the defaults "sysdba"/"masterkey".
db::ConnectionSettings businessConnection(const ini::IniFile &userIni, const ProgramFolder &folder);

// Set when the program is installed, never typed by users: the environment wins over User.ini
// [Installation]. The initial password every new account receives defaults to "0000"; whoever
// signs in with it must choose an own password first.
struct InstallationSettings {
    QString initialPassword;
    QByteArray smileEdiChannel;   // three digits
    QByteArray hiworksPartnerNo;  // one capital letter and four digits
    QString smileEdiAddress;      // https base address of the SmileEDI service; empty: none
    QString hiworksAddress;       // https base address of the Hiworks bill service; empty: none
    QString smileEdiSampleAccount; // the SmileEDI console's sample account, "demo001" unless set
    QString supportUrl;           // "지원요청"; empty: the buttons open nothing
    QString noticeUrl;            // base address of the sign-in window's notice pages
    QString addressApiHost;       // the road-name address search: its https host
    QString addressApiKey;        // and the approval key issued to this installation
    QString remoteSupportUrl;     // the page "원격 지원 연결" opens
    // The update database's file on its server, [Ftp_Server] Path; a server that is not a
    // Windows computer keeps it elsewhere than the usual c:\KovantuUpdate\SmartUpdateUrl.gdb.
    QString updateDatabasePath;
};
InstallationSettings installationSettings(const ini::IniFile &userIni);

// The update database has a pair of its own (KOVANTU_UPDATE_DB_USER/_PASSWORD,
// User.ini [UpdateDatabase] User/Password), so the business password never leaves the site.
db::ConnectionSettings updateCredentials(const ini::IniFile &userIni);

} // namespace kovantu::app
