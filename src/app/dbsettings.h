#pragma once

#include "app/programfolder.h"
#include "platform/db/database.h"
#include "platform/ini/inifile.h"

namespace kovantu::app {

// The database location of User.ini [User]: Protocol "1" with no Hostname is this computer's
// file, "1" with a host or "2" with a \\NAME host a Firebird server on that computer. An empty
// Datalocation is the default file in the program folder's data/.
QString businessLocation(const ini::IniFile &userIni, const ProgramFolder &folder);

// Installation settings, never compiled in as the only option: the environment
// (KOVANTU_DB_USER, KOVANTU_DB_PASSWORD) wins over User.ini [Database] User/Password, which
// win over the defaults "sysdba"/"masterkey".
db::ConnectionSettings businessConnection(const ini::IniFile &userIni, const ProgramFolder &folder);

// The update database has a pair of its own (KOVANTU_UPDATE_DB_USER/_PASSWORD,
// User.ini [UpdateDatabase] User/Password), so the business password never leaves the site.
db::ConnectionSettings updateCredentials(const ini::IniFile &userIni);

} // namespace kovantu::app
