#pragma once

#include "app/registerwindow.h"
#include "platform/db/database.h"

#include <QAction>
#include <QDialog>
#include <QString>

#include <vector>

class QLabel;
class QPushButton;

namespace kovantu::grid {
class Grid;
class RegisterLayout;
} // namespace kovantu::grid

namespace kovantu::app {

class Tdbmdl_f;

// The one sentence a failed run shows; no product of it was deleted.
inline const QString kProductBulkDeleteFailed =
    QStringLiteral("선택한 품목들을 삭제하지 못하여 모든 변경 내용을 취소하였습니다.");

// Deletes the products in one transaction, each as the delete dialog does (its references lose
// the key, special prices keep it), in the given order. Throws DbError after rolling back: then
// no product of the run is touched.
void deleteProducts(db::Database &db, const std::vector<int> &products);

// "일괄 품목 삭제": every product, active or not, ticked and deleted together. Only the ticked
// rows the list shows (the filter row hides the others) are deleted, and the question names how
// many.
class TProductBlockDelete_f : public FirstShowDialog {
    Q_OBJECT
public:
    // layoutPath: the saved list layout; empty for TableConf/ProductBlockDelete1.ini in the
    // program folder.
    explicit TProductBlockDelete_f(Tdbmdl_f &dm, QWidget *parent = nullptr, QString layoutPath = {});

    grid::Grid *prdGrid1TV1;
    QLabel *lab_title;
    QLabel *lab_note1;
    QLabel *lab_note2;
    QAction *ac_sav;
    QAction *ac_ext;
    QAction *ac_SettingSave;
    QAction *ac_SettingOriginal;
    QPushButton *btn_sav;
    QPushButton *btn_ext;

    // The products "적용" would delete now: ticked and shown, in the order they were listed.
    std::vector<int> chosenProducts() const;
    // The confirmation question for the present choice.
    QString question() const;

signals:
    // After a committed run: the register reloads its list as by "모두".
    void productsDeleted();

public slots:
    void ac_savExecute();
    void ac_extExecute();
    void loadList();

private:
    void FormShow() override;

    Tdbmdl_f &dm_;
    grid::RegisterLayout *layout_;
};

} // namespace kovantu::app
