#pragma once

#include "platform/db/database.h"

#include <QDialog>
#include <QHash>
#include <QString>

#include <vector>

class QLabel;
class QPushButton;

namespace kovantu::grid {
class Grid;
}

namespace kovantu::app {

class RightsPanel;
class Tdbmdl_f;

inline const QString kApproveNoChoice = QStringLiteral("왼쪽 표에서 승인할 사용자를 선택하세요.");
inline const QString kRefuseNoChoice = QStringLiteral("왼쪽 표에서 거부할 사용자를 선택하세요.");
inline const QString kApproveDone = QStringLiteral("선택한 사용자에 대한 사용 승인을 완료 하였습니다.");
inline const QString kRefuseQuestion = QStringLiteral("정말로 해당 사용자의 사용 요청을 거부 하시겠습니까?");
inline const QString kApproveFailed = QStringLiteral("사용 승인을 저장하지 못했습니다. 다시 시도하세요.");
inline const QString kRefuseFailed = QStringLiteral("사용 거부를 저장하지 못했습니다. 다시 시도하세요.");
inline const QString kNoDataText = QStringLiteral("<화면에 표시할 데이터가 없습니다.>");

struct WaitingAccount {
    int da_no = 0;
    QString da_code;
    QString da_name;
};

struct AdministratorContact {
    QString da_code;
    QString da_name;
    QString da_tel;
    QString da_hand;
};

// In-service login accounts waiting for approval, in code order.
std::vector<WaitingAccount> loadWaitingAccounts(db::Database &db);

// Approves the account in one statement and one transaction: da_permission "Y", the role and
// the 74 right columns (rights: column -> value, as RightsPanel::values gives them). Throws
// DbError after rolling back.
void approveAccount(db::Database &db, int daNo, const QString &role, const QHash<QString, QString> &rights);

// Refuses the account in one transaction: an account that deal headers refer to stays as an
// employee record without a login (da_belong "P", da_permission "Y"); any other is deleted.
// Throws DbError after rolling back.
void refuseAccount(db::Database &db, int daNo);

// The approved, in-service top administrators who can sign in, in code order.
std::vector<AdministratorContact> loadAdministrators(db::Database &db);

// "사용 승인": a top administrator approves or refuses the accounts that wait.
class TUserConfirm_f : public QDialog {
    Q_OBJECT
public:
    explicit TUserConfirm_f(Tdbmdl_f &dm, QWidget *parent = nullptr);

    int no = 0;          // da_no of the chosen waiting account, 0 when none
    int da_SelLine = -1; // the clicked list record

    QLabel *lab_title;
    QLabel *lab_guide;
    grid::Grid *daGrid1;
    RightsPanel *pnl_rights;
    QPushButton *btn_approve;
    QPushButton *btn_refuse;
    QPushButton *btn_ext;

public slots:
    void daGrid1Click(int record);
    void btn_approveClick();
    void btn_refuseClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
    // Reloads the waiting list; closes the window when nobody waits. queued: the close waits for
    // the dialog's own event loop (the list is first loaded while the window is being shown).
    void loadList(bool queued = false);

    Tdbmdl_f &dm_;
    bool shown_ = false;
};

// The notice a waiting account gets: whom to ask. Its only way out is "확인", after which the
// caller ends the program.
class TAskApproval_f : public QDialog {
    Q_OBJECT
public:
    explicit TAskApproval_f(Tdbmdl_f &dm, QWidget *parent = nullptr);

    grid::Grid *daGrid1;
    QPushButton *btn_ok;

public slots:
    void btn_okClick();
    // Esc and every other way of rejecting are swallowed.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormShow();

    Tdbmdl_f &dm_;
    bool shown_ = false;
    bool leaving_ = false;
};

} // namespace kovantu::app
