/*
 * Asks at exit whether to go back, quit, or back up and then quit. The constructor compares the
 * sign-in's host with this computer's name once; the stored result picks the panel, the buttons
 * and their margin, and decides whether a backup may run. LoginItem.hostname must therefore be set
 * before construction. Both ways out end in quitProgram, which closes the dialog and then calls
 * the quit callback its owner supplies.
 */
#include "maintenance/closewindow.h"

#include "app/dbmdl.h"
#include "app/libmain.h"
#include "maintenance/backupwindow.h"
#include "maintenance/maintenanceui.h"

#include <QLabel>

#include <QHBoxLayout>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kovantu::app {

// The constructor joins these with line breaks, and empty entries become blank lines. Some lines
// break in mid-word, so changed wording needs its breaks set again.
const QStringList kClientExplanation{
    QStringLiteral("프로그램을 종료합니다."),
    QString(),
    QStringLiteral("데이터 백업에 관하여..."),
    QStringLiteral("현재 로그인한 고객님의 아이디를 확인한 결과 고객님이 작업한 "),
    QStringLiteral("데이터는 이 컴퓨터가 아닌 서버로 설정한 다른 컴퓨터에 있는것"),
    QStringLiteral("으로 확인됩니다."),
    QStringLiteral("따라서 이 컴퓨터에서는 데이터 백업을 사용할 수 없습니다."),
    QStringLiteral("데이터 백업을 사용하려면 서버로 설정한 컴퓨터에서 로그인 한 "),
    QStringLiteral("뒤 사용하십시오."),
    QString(),
    QStringLiteral("현재 로그인한 고객님의 아이디는... "),
    QStringLiteral("서버컴퓨터와 네트웍이 연결된 어떤 컴퓨터에서든 프로그램에 로"),
    QStringLiteral("그인 하면 고객님 데이터를 사용할 수 있는 아이디이므로 비밀번"),
    QStringLiteral("호 유출에 각별히 주의하실것을 당부드립니다. "),
    QString(),
    QStringLiteral("감사합니다."),
};

Tclose_f::Tclose_f(Tdbmdl_f &dm, const ProgramFolder &folder, QWidget *parent, const QString &computerName)
    : QDialog(parent), dm_(dm), folder_(folder)
{
    setWindowTitle(applicationTitle());
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // An empty host counts as local. Otherwise two backslashes and the name must match exactly:
    // \\OFFICE fits the computer name OFFICE, \\office does not.
    holdsData_ = holdsDatabase(LoginItem.hostname, computerName);

    pnl_backup = new QWidget(this);
    pnl_backup->setObjectName(QStringLiteral("pnl_backup"));
    gb_folder = new BackupFolderBox(pnl_backup);
    auto *backupLayout = new QVBoxLayout(pnl_backup);
    backupLayout->setContentsMargins(12, 12, 12, 0);
    backupLayout->addWidget(gb_folder);

    pnl_client = new QPlainTextEdit(this);
    pnl_client->setObjectName(QStringLiteral("pnl_client"));
    pnl_client->setReadOnly(true);
    pnl_client->setFrameShape(QFrame::NoFrame);
    pnl_client->setPlainText(kClientExplanation.join(QLatin1Char('\n')));
    pnl_client->setFixedHeight(200);

    btnCancel = new QPushButton(QStringLiteral("취소"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnClose = new QPushButton(QStringLiteral("종료"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnBackUp = new QPushButton(QStringLiteral("백업종료"), this);
    btnBackUp->setObjectName(QStringLiteral("btnBackUp"));
    for (QPushButton *b : {btnCancel, btnClose, btnBackUp}) {
        b->setFixedSize(100, 25);
        // Buttons in a dialog are auto-default otherwise, and Enter could then press one that ends
        // the program.
        b->setAutoDefault(false);
    }
    connect(btnCancel, &QPushButton::clicked, this, &Tclose_f::btnCancelClick);
    connect(btnClose, &QPushButton::clicked, this, &Tclose_f::btnCloseClick);
    connect(btnBackUp, &QPushButton::clicked, this, &Tclose_f::btnBackUpClick);

    // Three buttons side by side; without "백업종료" the other two stand 101 pixels further right.
    auto *buttonPanel = new QWidget(this);
    buttonPanel->setObjectName(QStringLiteral("pnl_buttons"));
    auto *row = new QHBoxLayout(buttonPanel);
    // A hidden third button frees its 100 pixels and 1 of spacing, so 35 becomes 136 and the row
    // still ends at pixel 337.
    row->setContentsMargins(holdsData_ ? 35 : 136, 0, 0, 0);
    row->setSpacing(1);
    row->addWidget(btnCancel);
    row->addWidget(btnClose);
    row->addWidget(btnBackUp);
    row->addStretch(1);

    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addWidget(headerBand(this, QStringLiteral("프로그램 종료")));
    v->addWidget(pnl_backup);
    v->addWidget(pnl_client);
    v->addWidget(buttonPanel, 1);
    setFixedSize(373, 293);

    // Both panels are built in either case and exactly one is shown.
    pnl_backup->setVisible(holdsData_);
    pnl_client->setVisible(!holdsData_);
    btnBackUp->setVisible(holdsData_);
    if (holdsData_) {
        bool missing = false;
        const QString start = initialBackupFolder(dm_, folder_, &missing);
        // Unlike in Tback_f, an empty setting brings the message too, since missing is true for it
        // as well.
        if (missing)
            QMessageBox::information(parent, applicationTitle(), kBackupFolderMissing);
        gb_folder->setFolder(start);
    }
}

void Tclose_f::btnCancelClick()
{
    reject();
}

void Tclose_f::btnCloseClick()
{
    quitProgram();
}

void Tclose_f::btnBackUpClick()
{
    // The button is hidden in this case, but the slot is public and can be called directly.
    if (!holdsData_)
        return;
    const BackupOutcome outcome = backUpBusinessData(dm_, folder_, gb_folder->folder());
    // Only an explicit Yes quits after a failed backup; any other answer returns to the open
    // dialog.
    if (!outcome.ok) {
        if (QMessageBox::question(this, applicationTitle(),
                                  backupMessage(outcome) + QStringLiteral("\n\n") + kQuitAfterFailedBackup,
                                  QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
            != QMessageBox::Yes)
            return;
    } else if (!outcome.pageErrors.isEmpty()) {
        // The data are saved, but the database needs looking after: said before the program ends.
        QMessageBox::information(this, applicationTitle(), backupMessage(outcome));
    }
    quitProgram();
}

void Tclose_f::quitProgram()
{
    // accept() hides the dialog before the callback runs. The callback is tested first because
    // calling an empty std::function throws.
    accept();
    if (quit)
        quit();
}

} // namespace kovantu::app
