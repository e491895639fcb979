#pragma once

#include "access/signin.h"

#include <QDateTime>
#include <QDialog>
#include <QStringList>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressDialog;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QTimer;
class QUrl;
class QWidget;

namespace kovantu::app {

class Tdbmdl_f;
class Tmain_f;
class ProgramFolder;

// The server computers of the network: of the candidate hosts, those whose Firebird port
// answers, as "\\NAME". A named list, never a scan of the network.
QStringList EnumNetworkComputers(const QStringList &candidates, int port = 3050, int timeoutMs = 700);

// The troubleshooting window shown when the business database does not open.
class Tremote_f : public QDialog {
    Q_OBJECT
public:
    // reason: what the database said, shown below the checklist; none hides that box.
    explicit Tremote_f(std::function<void()> support, const QString &reason = {}, QWidget *parent = nullptr);
    QLabel *lab_header;
    QPlainTextEdit *memo;
    QPlainTextEdit *memo_reason;
    QPushButton *btn_close, *btn_remote;
};

// Whoever signs in with the installation's initial password chooses an own one here.
class TChangePassword_f : public QDialog {
    Q_OBJECT
public:
    TChangePassword_f(QString initialPassword, QWidget *parent = nullptr);
    QLineEdit *edt_new, *edt_repeat;
    QPushButton *btn_save, *btn_cancel;
    QString password() const;

private:
    void save();
    QString initial_;
};

// The sign-in window: ID and password, the data location, the confirmation.
class TLogin_f : public QDialog, private SignInUi {
    Q_OBJECT
public:
    TLogin_f(Tdbmdl_f &dm, const ProgramFolder &folder, Tmain_f *mainForm = nullptr, QWidget *parent = nullptr);
    ~TLogin_f() override;

    QLabel *img_banner;
    QTableWidget *cxGrid1; // columns: title, url (hidden), kind (hidden)
    QWidget *pnl_login, *pnl_database, *pnl_enter;
    QLabel *lab_hello; // the greeting, shown once someone has signed in
    QPlainTextEdit *notice;
    QLineEdit *edt_user, *edt_key;
    QPushButton *btn_ok, *btn_remote, *btn_ext, *btn_datasav, *btn_remote2, *btn_enter;
    QCheckBox *cb_user;
    QRadioButton *rdo_server, *rdo_client;
    QComboBox *cmb_comname;
    QTimer *ComFind_Timer;
    QDateTime StartTime;

    SignIn &signIn() { return signIn_; }
    // True once the user signed in and confirmed; false when the program is to end.
    bool signedIn() const { return confirmed_; }

    // The windows the sign-in can lead to; tests put stand-ins in their place.
    std::function<void()> openSettings;      // TSetting_f, on the tab SettingTabSelector names
    std::function<void()> showUpdateWizard;  // reads UD_Query1; none until the wizard exists
    std::function<void(const QUrl &)> openUrl;
    std::function<QStringList()> findServers;

    void PromptBusinessInfo();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void FormShow();
    void btn_okClick();
    void btn_enterClick();
    void btn_datasavClick();
    void rdo_clientMouseUp();
    void ComFind_TimerTimer();
    void showSignInView();
    void showSignedInView();
    void openSupport();
    void finish(bool confirmed);

    // SignInUi
    void information(const QString &text) override;
    void refused(const QString &text) override;
    void error(const QString &text) override;
    bool question(const QString &text) override;
    void troubleshooting(const QString &reason) override;
    void explain(const QString &text, const QString &detail) override;
    void approvalNotice() override;
    void approvalList() override;
    std::optional<QString> newPassword(const QString &initialPassword) override;
    void startProgram(const QString &path) override;
    void quit() override;
    void progress(const QString &text, int done, int total) override;

    Tdbmdl_f &dm_;
    const ProgramFolder &folder_;
    SignIn signIn_;
    bool ending_ = false;
    bool signedInNow_ = false;
    bool confirmed_ = false;
    bool closing_ = false;
    bool firstShow_ = true;
    QProgressDialog *gauge_ = nullptr;
};

} // namespace kovantu::app
