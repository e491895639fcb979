#pragma once

#include "invoices/etax/etaxdocuments.h"

#include <QDialog>

#include <functional>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;

namespace kovantu::etax {
class SmileEdiClient;
}

namespace kovantu::app {
class Tdbmdl_f;
class ProgramFolder;
} // namespace kovantu::app

namespace kovantu::invoices::etax {

inline const QString kLinkSaveFailed = QStringLiteral(
    "예기치 않은 오류!!\r변경 내용을 저장하지 못했습니다.\r입력한 정보를 다시 한번 확인 후 저장하세요.");
inline const QString kLinkSavedQuit = QStringLiteral(
    "저장 완료 하였습니다.\r변경된 내용을 적용하시려면 프로그램을 종료후 다시 시작하여야 합니다.\r\r"
    "지금 프로그램을 종료 하시겠습니까?");

// What the two link dialogs share: the save of the use flag and three link values in one
// update, the credential protected first, and the question that may end the program.
class LinkSettingsDialog : public QDialog {
    Q_OBJECT
public:
    LinkSettingsDialog(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, QWidget *parent);
    // Ends the program after a Yes to the question; QCoreApplication::quit unless replaced.
    std::function<void()> quitProgram;

protected:
    // service: "SmileEDI" or "Hiworks"; ticked: the use box. Unticked, the choice becomes
    // "Setting" only when this service was the one chosen; another service's choice stays.
    // values: the plain columns; secretColumn/secret: the credential still in plain form.
    bool saveLink(const QString &service, bool ticked, const std::map<QString, QString> &values, int credential,
                  const QString &secret);
    QString storedSecret(int credential);
    app::Tdbmdl_f &dm_;
    const app::ProgramFolder &folder_;
};

// The SmileEDI link settings. The checks run through the client on the signed-in business
// (account: e_channel, e_compnum, e_userid, e_passwd), the ID check on what is typed.
class Tsmileedi_setting_f : public LinkSettingsDialog {
    Q_OBJECT
public:
    Tsmileedi_setting_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, SmileEdiAccount account,
                        kovantu::etax::SmileEdiClient &client, QWidget *parent = nullptr);

    QCheckBox *cbx_smileedi;
    QLineEdit *smile_id, *smile_pw;
    QPushButton *btn_ViewCert, *btn_TAX_CONF, *btn_smileedi_how, *btn_smileedi_join;
    QLabel *lab_memb_chk, *lab_id_chk, *lab_EndCert;
    QAction *ac_close, *ac_ext;

    void memberCheck();  // "가입 확인"
    void idCheck();      // "아이디 확인"
    void certExpiry();   // "인증서 만료일"
    void viewCert();     // "인증서 관리"
    void ntsSettings();  // "국세청 전송 설정"
    void ac_extExecute();

private:
    SmileEdiAccount account_;
    kovantu::etax::SmileEdiClient &client_;
};

// The Hiworks link settings, with the picture guide below.
class Thiworks_setting_f : public LinkSettingsDialog {
    Q_OBJECT
public:
    Thiworks_setting_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, QWidget *parent = nullptr);

    QCheckBox *cbx_hiworks;
    QLineEdit *hiworks_domain, *hiworks_id, *hiworks_no;
    QAction *ac_save, *ac_openurl, *ac_ext;
    QScrollArea *ScrollBox1;

    void ac_saveExecute();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace kovantu::invoices::etax
