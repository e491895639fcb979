#pragma once

#include "maintenance/backup.h"

#include <QDialog>

class QAction;
class QPushButton;

namespace kovantu::app {

class BackupFolderBox;
class ProgramFolder;
class Tdbmdl_f;

// The business database and User.ini into `folder` (makeBackupSet on the open connection);
// why it failed, or the errors a good backup found, also go to the program's log.
BackupOutcome backUpBusinessData(Tdbmdl_f &dm, const ProgramFolder &programFolder, const QString &folder);

// The folder a backup window opens on: ki_backup, or the default backup folder while it is
// empty. `missing` tells whether the setting named a folder that is not there (the default is
// then given).
QString initialBackupFolder(const Tdbmdl_f &dm, const ProgramFolder &programFolder, bool *missing);

// "데이터백업": the backup set into the chosen folder; the window stays open.
class Tback_f : public QDialog {
    Q_OBJECT
public:
    Tback_f(Tdbmdl_f &dm, const ProgramFolder &folder, QWidget *parent = nullptr);

    BackupFolderBox *gb_folder;
    QAction *ac_back;
    QAction *ac_ext;
    QPushButton *btn_back;
    QPushButton *btn_ext;

public slots:
    void ac_backExecute();
    void ac_extExecute();

private:
    Tdbmdl_f &dm_;
    const ProgramFolder &folder_;
};

} // namespace kovantu::app
