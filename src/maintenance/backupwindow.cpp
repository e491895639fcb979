/*
 * Lets the user pick a folder, writes the backup set there and shows the outcome in a message. One
 * free function chooses the starting folder from the settings; the other finds the open database's
 * file, runs makeBackupSet and logs trouble. The dialog joins the two and keeps only references to
 * the data module and program folder, so both must outlive it.
 */
#include "maintenance/backupwindow.h"

#include "app/dbmdl.h"
#include "app/libmain.h"
#include "app/programfolder.h"
#include "app/settings.h"
#include "maintenance/maintenanceui.h"

#include <QLabel>
#include "platform/db/location.h"

#include <QAction>
#include <QDebug>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace kovantu::app {

BackupOutcome backUpBusinessData(Tdbmdl_f &dm, const ProgramFolder &programFolder, const QString &folder)
{
    // The file the connection really has open; a server's is the same path on this computer.
    const QString file = db::Location::parse(dm.FDConnection1.settings().location).path;
    // The date names the copy, so 5 March 2024 gives 24-03-05.bak and a second good run that day
    // replaces the first.
    BackupOutcome outcome =
        makeBackupSet(dm.FDConnection1, file, programFolder.userIniPath(), folder, QDate::currentDate());
    // Page errors leave ok true, so a caller has to look at both fields to tell a clean run from a
    // warning.
    if (!outcome.ok)
        qWarning().noquote() << "backup into" << folder << "failed:" << outcome.detail;
    else if (!outcome.pageErrors.isEmpty())
        qWarning().noquote() << "backup into" << folder << "read the rows out; the database has" << outcome.pageErrors;
    return outcome;
}

QString initialBackupFolder(const Tdbmdl_f &dm, const ProgramFolder &programFolder, bool *missing)
{
    const QString stored = dm.setting(QStringLiteral("ki_backup"));
    const QString chosen = programFolder.mapWindowsPath(Settings(dm.InfoData1).backupFolder());
    // An empty ki_backup also counts as missing, whatever folder the mapped path leads to; a
    // caller that must tell the two cases apart reads the setting itself.
    const bool found = !stored.isEmpty() && QFileInfo(chosen).isDir();
    if (missing)
        *missing = !found;
    // The default is returned without a look at the disk; makeBackupSet refuses it later if it is
    // no folder.
    return found ? chosen : programFolder.mapWindowsPath(settingwords::DefaultBackupFolder);
}

Tback_f::Tback_f(Tdbmdl_f &dm, const ProgramFolder &folder, QWidget *parent)
    : QDialog(parent), dm_(dm), folder_(folder)
{
    setWindowTitle(QStringLiteral("데이터백업"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    gb_folder = new BackupFolderBox(this);
    ac_back = workAction(this, QStringLiteral("back"), QStringLiteral("백업"));
    ac_ext = workAction(this, QStringLiteral("ext"), QStringLiteral("닫기"));
    connect(ac_back, &QAction::triggered, this, &Tback_f::ac_backExecute);
    connect(ac_ext, &QAction::triggered, this, &Tback_f::ac_extExecute);
    btn_back = workButton(this, QStringLiteral("back"), ac_back);
    btn_ext = workButton(this, QStringLiteral("ext"), ac_ext);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btn_back);
    buttons->addWidget(btn_ext);
    auto *body = new QVBoxLayout;
    body->addWidget(gb_folder);
    body->addStretch(1);
    body->addLayout(buttons);
    layOutUnderHeader(this, QStringLiteral("데이터 백업"), body);
    setFixedSize(406, 293);

    // An empty setting opens on the default folder quietly; a named folder that is gone is said.
    bool missing = false;
    const QString start = initialBackupFolder(dm_, folder_, &missing);
    if (missing && !dm_.setting(QStringLiteral("ki_backup")).isEmpty())
        QMessageBox::information(parent, applicationTitle(), kBackupFolderMissing);
    gb_folder->setFolder(start);
}

void Tback_f::ac_backExecute()
{
    // Blocks until the set is written or has failed, because makeBackupSet waits for each tool to
    // end.
    const BackupOutcome outcome = backUpBusinessData(dm_, folder_, gb_folder->folder());
    QMessageBox::information(this, applicationTitle(), backupMessage(outcome));
}

void Tback_f::ac_extExecute()
{
    close();
}

} // namespace kovantu::app
