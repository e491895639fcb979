#pragma once

#include "app/dealtrashcopy.h"
#include "platform/db/database.h"

#include <QAction>
#include <QDate>
#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;

namespace kovantu::app {

// The one sentence every failed customer delete shows; nothing of the run was kept.
inline const QString kCustomerDeleteFailed =
    QStringLiteral("거래처를 삭제하지 못하여 모든 변경 내용을 취소하였습니다.");

// The two per-customer steps. Each joins the caller's transaction (or runs as its own when none
// is active) and throws DbError after rolling back on any failure. Every value is bound.
//
// Moves the customer's deal headers with their lines and cash rows into the trash as exact
// copies (customer key 0, the stamp on the header copy), deletes the deals (the database moves
// stock and book balances back), the customer's estimates and purchase orders with their lines,
// and the customer.
void DeleteCustomerAndDeals(db::Database &db, int customer, const TrashStamp &stamp = TrashStamp::now());
// Sets the customer key to 0 in deals, cash rows, trash rows, estimates and orders (the name
// copies stay), then deletes the customer.
void DeleteCustomerKeepDeals(db::Database &db, int customer);
// Whether the customer has deal headers, which decides between the dialog above and a plain delete.
bool customerHasDeals(db::Database &db, int customer);
// The plain delete of a customer without deals, inside the caller's transaction.
void deleteCustomerRow(db::Database &db, int customer);

// "거래처 삭제": asks what happens to the deals of the register's chosen customer `no`.
// Enter right after opening cancels. After a committed delete it emits customerDeleted and
// closes; after a failed one everything is rolled back, the failure is shown and the dialog
// stays open for another choice or "취소".
class TCustomerDeleteMSG_f : public QDialog {
    Q_OBJECT
public:
    explicit TCustomerDeleteMSG_f(db::Database &db, int no, QWidget *parent = nullptr);

    int no; // cu_no of the customer acted on

    QAction *ac_all;
    QAction *ac_customer;
    QAction *ac_cnc;
    QPushButton *btn_all;
    QPushButton *btn_customer;
    QPushButton *btn_cnc;
    QLabel *lab_title;
    QLabel *lab_question;

signals:
    // The register removes its row cu_SelLine, locks and clears its panel, resets its buttons
    // and focuses btn_new.
    void customerDeleted(int no);

public slots:
    void ac_allExecute();
    void ac_customerExecute();
    void ac_cncExecute();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void run(bool withDeals);
    db::Database &db_;
};

} // namespace kovantu::app
