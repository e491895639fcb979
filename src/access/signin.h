#pragma once

#include "app/dbsettings.h"
#include "schema.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

namespace kovantu::app {

class Tdbmdl_f;
class Tmain_f;
class ProgramFolder;

// What the start of work needs of the windows around it: message boxes, the troubleshooting
// and approval windows, the new-password dialog, the upgrade launcher and the program's end.
class SignInUi {
public:
    virtual ~SignInUi() = default;
    virtual void information(const QString &text) = 0;
    // A refusal that sends the user back to type the password again: the sign-in panel is
    // already behind the box.
    virtual void refused(const QString &text) { information(text); }
    virtual void error(const QString &text) = 0;
    virtual bool question(const QString &text) = 0; // Yes/No; true on Yes
    // Tremote_f, with what the database said (empty when it said nothing) below its checklist.
    virtual void troubleshooting(const QString &reason) = 0;
    // A Korean explanation alone, with what the database said (in its own language) under
    // "자세히".
    virtual void explain(const QString &text, const QString &detail) = 0;
    virtual void approvalNotice() = 0;              // TAskApproval_f
    virtual void approvalList() = 0;                // TUserConfirm_f
    // The new password typed twice and accepted by newPasswordProblem, or none when the user
    // gave up.
    virtual std::optional<QString> newPassword(const QString &initialPassword) = 0;
    virtual void startProgram(const QString &path) = 0;
    virtual void quit() = 0;
    // The gauge of a long piece of work: `done` of `total` parts, with what is going on; it closes
    // when done reaches total.
    virtual void progress(const QString & /*text*/, int /*done*/, int /*total*/) {}
};

// The verified backup the sign-in takes before it upgrades the schema.
struct UpgradeBackup {
    bool ok = false;
    QString file; // where the backup set went
    QString why;  // why it failed
};

// What the sign-in needs of later subsystems; the executable sets it.
struct SignInHooks {
    std::function<UpgradeBackup(Tdbmdl_f &dm, const ProgramFolder &folder)> backupBeforeUpgrade;
};
SignInHooks &signInHooks();

enum class SignInOutcome {
    SignedIn,
    PasswordRefused, // the sign-in panel returns for another try
    Stopped,         // a window said why; the location can be changed
    Ended,           // the program is ending
};

inline const QString kPasswordRefused = QStringLiteral("아이디 또는 비밀번호가 맞지 않습니다. 다시 입력하세요.");
inline const QString kRetiredRefused =
    QStringLiteral("퇴사 처리된 사원의 아이디입니다. 이 아이디로는 로그인할 수 없습니다.");
inline const QString kEmptyLoginId = QStringLiteral("아이디를 입력하세요.");
inline const QString kLongLoginId = QStringLiteral("아이디는 영문 20자(한글 10자) 이내로 입력하세요.");
inline const QString kEmptyPassword = QStringLiteral("비밀번호를 입력하세요.");
inline const QString kLoadFailed = QStringLiteral("사원 불러오기에 실패하였습니다.\n프로그램 종료후 다시 실행하세요.");
inline const QString kDuplicateId =
    QStringLiteral("같은 아이디의 담당자가 2명 이상 등록되어 있습니다. \n프로그램 종료후 다시 실행하세요.");
inline const QString kSettingsFailed =
    QStringLiteral("프로그램 사용환경 불러오기중 오류가 발생했습니다.\n프로그램 종료 후 다시 로그인 하세요.");
inline const QString kPasswordNotSaved =
    QStringLiteral("새 비밀번호를 저장하지 못했습니다. 다시 로그인하세요.");

inline const QString kDatabaseInUse = QStringLiteral(
    "이 컴퓨터의 다른 프로그램이 데이터 파일을 이미 사용하고 있습니다.\n그 프로그램을 종료한 뒤 다시 로그인하세요.");

inline const QString kUpgradeBackingUp =
    QStringLiteral("데이터 구조를 업그레이드하기 전에 데이터를 백업하고 있습니다. 잠시만 기다리세요.");
inline const QString kUpgrading =
    QStringLiteral("데이터 구조를 이 프로그램에 맞게 업그레이드하고 있습니다. 잠시만 기다리세요.");

// The upgrade steps of our own: a database above the program's step, a backup that failed (the
// database is unchanged), a step that failed (the database stays at the last step done), done.
QString newerDatabaseMessage(int databaseStep, int programStep);
// The stop for a database that records a step but lacks an object of it or of the base files.
QString missingObjectMessage(int databaseStep, const schema::SchemaObject &missing);
QString upgradeBackupFailedMessage(const QString &why);
QString upgradeFailedMessage(int failedStep, int reached, const QString &backup, const QString &why);
QString upgradeDoneMessage(int from, int reached, const QString &backup);

// The upgrade message of a schema generation ("v7.2", "v7.3", "v7.4").
QString upgradeMessage(const QString &version);

// The stop for a business database that is damaged or cannot be read: the file, then why.
QString damagedDatabaseMessage(const QString &file, const QString &reason);

// The sign-in's checks on what was typed, before anything is opened or written: an empty
// login ID or password, or an ID wider than damdang.da_code (20 CP949 bytes). Empty when fine.
QString loginInputProblem(const QString &loginId, const QString &password);

// The cut-off of the log purge: rows dated before it (as text) go.
QString logPurgeCutoff(const QDate &today);

// The start of work behind the sign-in button, free of any window so it can run under test.
class SignIn {
public:
    SignIn(Tdbmdl_f &dm, const ProgramFolder &folder, SignInUi &ui, Tmain_f *mainForm = nullptr);

    // The local clock; tests put the sign-in on a chosen day.
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };
    // The SmileEDI module update and its last message.
    std::function<bool(const QByteArray &, const QByteArray &)> smileEdiUpdate;
    std::function<QByteArray()> smileEdiMessage;
    // The upgrade steps the database is brought up to after the generation gate.
    std::vector<schema::UpgradeStep> upgradeSteps = schema::upgradeSteps();

    // Reads the location into LoginItem and runs ConnectAndSignIn for the typed ID.
    SignInOutcome ConnectAndSignIn(const QString &loginId, const QString &password);

    // The update database: counts this sign-in, looks for an installer of the running version.
    // Both stay silent about every failure, an unreachable server included.
    void RecordLoginCount(const QString &loginId);
    // True when gsupdate holds exactly one row for the running version; that row is then open
    // in UD_Query1 for the update wizard.
    bool CheckForUpdate();

private:
    SignInOutcome run(const QString &loginId, const QString &password);
    bool upgradeSchema(int from);
    bool openUpdateDatabase();
    void insertAccount(const QString &loginId, bool approved);
    void setStatusPanel(int panel, const QString &text);

    Tdbmdl_f &dm_;
    const ProgramFolder &folder_;
    SignInUi &ui_;
    Tmain_f *main_;
    InstallationSettings install_;
};

} // namespace kovantu::app
