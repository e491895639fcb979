#pragma once

#include "platform/db/database.h"

#include <QDialog>

class QAction;
class QLabel;
class QPushButton;

namespace kovantu::app {

inline const QString kBooksDeleteTitle = QStringLiteral("선택한 장부의 거래 내역이 있습니다.");
inline const QString kBooksDeleteExplanation =
    QStringLiteral("장부를 삭제하여도 해당 장부의 거래 내역(수금, 지불, 수입, 지출...)은 삭제되지  \n"
                   "않습니다. 장부 삭제를 진행 하려면 삭제 버튼을 클릭하시오.");

// "장부 삭제": shown before deleting a book that money rows name. "삭제" deletes the book in one
// transaction (deleteBook) and emits bookDeleted; a failure is rolled back and said, and the
// dialog closes with the book unchanged. Enter right after opening cancels.
class TBooksDeleteMSG_f : public QDialog {
    Q_OBJECT
public:
    explicit TBooksDeleteMSG_f(db::Database &db, int no, QWidget *parent = nullptr);

    int no; // bo_no of the book acted on

    QAction *ac_customer; // "삭제"
    QAction *ac_cnc;
    QPushButton *btn_customer;
    QPushButton *btn_cnc;
    QLabel *lab_title;
    QLabel *lab_explanation;

signals:
    void bookDeleted(int no);

public slots:
    void ac_customerExecute();
    void ac_cncExecute();

protected:
    void showEvent(QShowEvent *event) override;

private:
    db::Database &db_;
};

} // namespace kovantu::app
