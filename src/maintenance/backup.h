#pragma once

#include "platform/db/database.h"

#include <QDate>
#include <QString>

namespace kovantu::app {

inline const QString kBackupDone = QStringLiteral("백업완료... 정상적으로 백업 되었습니다.");
inline const QString kBackupFailed = QStringLiteral("백업실패...");
inline const QString kBackupFolderMissing = QStringLiteral(
    "지정하신 데이터 백업 위치를 찾지 못했습니다.\n[P/G관리]-[환경설정]창으로 이동하여 [종합1]탭의 "
    "[8. 백업위치]항목을 올바른 위치로 변경하세요.");

// "yy-mm-dd.bak": one backup per day and folder.
QString backupFileName(const QDate &day);

// The data live on this computer: no host, or "\\" followed by this computer's name (trailing
// blanks dropped, letter case exact).
bool holdsDatabase(const QString &hostname, const QString &computerName);

// A Firebird tool (nbackup, gfix, gbak) by name: on the search path, else in the folders Debian
// and the Firebird installers use; empty when there is none.
QString firebirdTool(const QString &name);

// The programs a backup runs; an empty one is missing.
struct BackupTools {
    QString nbackup, gfix, gbak;
    static BackupTools found();
};

struct BackupOutcome {
    bool ok = false;
    QString detail;     // why it failed, in Korean, naming the tool, file or folder
    QString pageErrors; // a backup that succeeded although the database has page errors: which
};

// What the backup window says of an outcome.
QString backupMessage(const BackupOutcome &outcome);

// The backup set in `folder`: a copy of the open database taken while the engine keeps the
// file still (ALTER DATABASE BEGIN/END BACKUP, so other writers carry on into the delta file),
// made a normal database again by nbackup -F and validated by gfix -v -full. Warnings (pages a
// killed transaction left allocated) pass. Page errors in the copy are the live file's: then
// the engine's logical backup of the live database is restored into a new file instead, which
// counts only once its row counts and present balances are read back whole. The good copy
// replaces the day's earlier backup; then User.ini is copied. The database must be a file on
// this computer: the connection's own file, or the file a server on this computer serves.
// Never throws; a failure leaves an earlier backup of the day in place.
BackupOutcome makeBackupSet(db::Database &db, const QString &databaseFile, const QString &userIni,
                            const QString &folder, const QDate &today,
                            const BackupTools &tools = BackupTools::found());

} // namespace kovantu::app
