#include "maintenance/windows.h"

#include "access/signin.h"
#include "app/dbmdl.h"
#include "app/main.h"
#include "app/mainmenu.h"
#include "maintenance/backupwindow.h"
#include "maintenance/closewindow.h"
#include "maintenance/datadeletewindow.h"
#include "maintenance/datainitializewindow.h"
#include "maintenance/loglist.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QTimer>

namespace kovantu::app {

void registerMaintenanceWindows()
{
    // MBackup: the menu lets it open only on the computer that holds the data.
    registerWindow(QStringLiteral("Tback_f"),
                   [](Tmain_f &m) { return new Tback_f(m.dataModule(), m.programFolder()); });
    // MExit and the toolbar's btnExit.
    registerWindow(QStringLiteral("Tclose_f"), [](Tmain_f &m) {
        auto *w = new Tclose_f(m.dataModule(), m.programFolder());
        QPointer<Tmain_f> main(&m);
        // Once the dialog is gone: the main window stores its position as it closes.
        w->quit = [main] {
            QTimer::singleShot(0, [main] {
                if (main)
                    main->close();
                QCoreApplication::quit();
            });
        };
        return w;
    });
    // MDataDelete, MDataInitialize, Mlog: top administrators only (checked by the menu).
    registerWindow(QStringLiteral("TDataDelete_f"),
                   [](Tmain_f &m) { return new TDataDelete_f(m.dataModule(), m.nowdate.date()); });
    registerWindow(QStringLiteral("TDataInitialize_f"),
                   [](Tmain_f &m) { return new TDataInitialize_f(m.dataModule()); });
    registerWindow(QStringLiteral("Tlog_list_f"),
                   [](Tmain_f &m) { return new Tlog_list_f(m.dataModule().FDConnection1, m.nowdate.date()); });

    // Before the sign-in upgrades the schema: the verified backup set into the settings' backup
    // folder (the default one while it is not there), as the backup window makes it.
    signInHooks().backupBeforeUpgrade = [](Tdbmdl_f &dm, const ProgramFolder &folder) {
        UpgradeBackup out;
        try {
            dm.InfoSetting();
        } catch (const db::DbError &e) {
            out.why = e.text();
            return out;
        }
        const QString into = initialBackupFolder(dm, folder, nullptr);
        const BackupOutcome made = backUpBusinessData(dm, folder, into);
        out.ok = made.ok;
        out.why = made.detail;
        out.file = QDir(into).filePath(backupFileName(QDate::currentDate()));
        return out;
    };
}

} // namespace kovantu::app
