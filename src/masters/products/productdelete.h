#pragma once

#include "platform/db/database.h"

#include <QAction>
#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;

namespace kovantu::app {

class Tdbmdl_f;

// The one sentence a failed delete of the dialog shows; nothing of it was kept.
inline const QString kProductDeleteKeepLinesFailed =
    QStringLiteral("품목을 삭제하지 못하여 모든 변경 내용을 취소하였습니다.");

// Sets the product key of deal lines, trash lines, estimate and order lines and stock
// adjustments to 0 (their copied codes and names stay), then deletes the product. Special prices
// keep the key. Joins the caller's transaction (or runs as its own) and throws DbError after
// rolling back on any failure.
void DeleteProductKeepLines(db::Database &db, int product);

// "품목 삭제": the register's product `no` has deal lines; merge it into another product, delete
// it while its lines stay without a product link, or cancel. After a committed delete (or a merge
// that took the product away) it emits productDeleted; a failed delete is rolled back, says so
// and leaves the dialog open for another choice.
class TProductDeleteMSG_f : public QDialog {
    Q_OBJECT
public:
    TProductDeleteMSG_f(Tdbmdl_f &dm, int no, QWidget *parent = nullptr);

    int no; // pr_no of the product acted on

    QAction *ac_merge;
    QAction *ac_product;
    QAction *ac_cnc;
    QPushButton *btn_merge;
    QPushButton *btn_product;
    QPushButton *btn_cnc;

    // Whether the product is gone since the dialog opened.
    bool productDeletedHere() const { return deleted_; }

signals:
    // The register removes its row pr_SelLine, locks and clears its panel and focuses 등록.
    void productDeleted(int no);

public slots:
    void ac_mergeExecute();
    void ac_productExecute();
    void ac_cncExecute();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
    Tdbmdl_f &dm_;
    bool deleted_ = false;
};

// Sets the register's hooks to this file's windows on `dm`, each modal: deleteWithDeals
// (TProductDeleteMSG_f, answering whether the product was deleted), merge (TProductMerge_f) and
// bulkDelete (TProductBlockDelete_f, pressing the register's reload after each committed run),
// and the merge window's product picker TProductFind_f.
void installProductDeleteWindows(Tdbmdl_f &dm);

} // namespace kovantu::app
