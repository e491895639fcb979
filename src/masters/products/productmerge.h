#pragma once

#include "app/picking.h"
#include "platform/db/database.h"

#include <QAction>
#include <QDialog>
#include <QString>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kovantu::app {

class Tdbmdl_f;

// The one sentence a failed merge shows; nothing of it was kept.
inline const QString kProductMergeFailed =
    QStringLiteral("품목을 병합하지 못하여 모든 변경 내용을 취소하였습니다.");
inline const QString kProductMergeNotChosen = QStringLiteral("병합될 품목들을 선택한뒤 작업을 진행하세요.");
inline const QString kProductMergeSame =
    QStringLiteral("병합되어 삭제될 품목과 남겨질 품목이 같습니다. 서로 다른 품목을 선택하세요.");
inline const QString kProductMergeQuestion = QStringLiteral("선택한 품목으로 병합을 진행 하시겠습니까?");

// Moves every deal line, estimate line, order line and stock adjustment of `from` to `into`
// with `intoCode` (cut to the code width), sets the key of its trash lines to 0 and deletes
// `from`. Names, specifications and units copied into those rows stay; special prices stay with
// `from`'s key; `from`'s opening stock is not carried over, `into`'s present stock moves with
// the lines by the database's triggers. A remaining product that is gone (deleted elsewhere)
// refuses the merge. Joins the caller's transaction (or runs as its own) and throws DbError
// after rolling back.
void MergeProduct(db::Database &db, int from, int into, const QString &intoCode);

// Opens the product picker TProductFind_f modally, its search box holding `typed`;
// ProductFindCaller is already set. While unset the 품명 boxes open nothing.
using ProductFindOpener = std::function<void(Tdbmdl_f &dm, QWidget *parent, const QString &typed)>;
ProductFindOpener &productMergeFinder();

// "품목 병합": the product on the left is merged into the one on the right and deleted. Both
// are chosen through the product picker, which writes back by the callers "ProductMergeD" and
// "ProductMergeR" into this window, registered as "TProductMerge_f".
class TProductMerge_f : public QDialog, public PickTarget {
    Q_OBJECT
public:
    explicit TProductMerge_f(Tdbmdl_f &dm, QWidget *parent = nullptr);
    ~TProductMerge_f() override;

    int NoDelete = 0; // pr_no of the product merged away, 0 none chosen
    int NoRemain = 0; // pr_no of the product that remains, 0 none chosen

    QLineEdit *edt_dcode, *edt_dpummyung, *edt_dgukuk, *edt_ddanwi;
    QLineEdit *edt_rcode, *edt_rpummyung, *edt_rgukuk, *edt_rdanwi;
    QAction *ac_right;
    QAction *ac_ext;
    QAction *ac_dfind; // the button of edt_dpummyung
    QAction *ac_rfind; // the button of edt_rpummyung
    QPushButton *btn_right;
    QPushButton *btn_ext;

    // PickTarget: "NoDelete" and "NoRemain".
    void setFormValue(const QString &name, const QVariant &value) override;
    void callMethod(const QString &name) override;

public slots:
    void ac_rightExecute();
    void ac_extExecute();
    void edt_dpummyungPropertiesButtonClick();
    void edt_rpummyungPropertiesButtonClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
    void clearPanels();
    void openFinder(const QString &caller, const QString &typed);

    Tdbmdl_f &dm_;
};

} // namespace kovantu::app
