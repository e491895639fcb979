#pragma once

#include <QDialog>
#include <QSysInfo>

#include <functional>

class QPlainTextEdit;
class QPushButton;

namespace kovantu::app {

class BackupFolderBox;
class ProgramFolder;
class Tdbmdl_f;

// The end of the question after a failed backup, which first says why it failed.
inline const QString kQuitAfterFailedBackup =
    QStringLiteral("데이터를 백업하지 못했습니다. 그래도 프로그램을 종료하시겠습니까?");

// The explanation shown instead of the folder choice where the data live on another computer.
extern const QStringList kClientExplanation;

// The exit dialog: "종료" quits, "백업종료" backs up first, "취소" goes back to work. Where the
// data live on another computer it explains why there is no backup here instead.
class Tclose_f : public QDialog {
    Q_OBJECT
public:
    Tclose_f(Tdbmdl_f &dm, const ProgramFolder &folder, QWidget *parent = nullptr,
             const QString &computerName = QSysInfo::machineHostName());

    QWidget *pnl_backup;
    BackupFolderBox *gb_folder;
    QPlainTextEdit *pnl_client;
    QPushButton *btnCancel;
    QPushButton *btnClose;
    QPushButton *btnBackUp;

    // Ends the program; the menu's factory closes the main window (which keeps its position).
    std::function<void()> quit;

    bool holdsData() const { return holdsData_; }

public slots:
    void btnCancelClick();
    void btnCloseClick();
    void btnBackUpClick();

private:
    void quitProgram();

    Tdbmdl_f &dm_;
    const ProgramFolder &folder_;
    bool holdsData_ = true;
};

} // namespace kovantu::app
