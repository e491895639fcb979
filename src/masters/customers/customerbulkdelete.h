#pragma once

#include "masters/customers/customerdelete.h"
#include "app/registerwindow.h"
#include "platform/db/database.h"

#include <QAction>
#include <QDialog>
#include <QString>

#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;

namespace kovantu::grid {
class Grid;
class RegisterLayout;
} // namespace kovantu::grid

namespace kovantu::app {

class Tdbmdl_f;

// The entries of the range box, in this order.
inline const QString kRangeCustomerOnly =
    QStringLiteral("거래처 List만 (거래내용, 발주서, 견적서는 코드 없는 데이터로 남김.)");
inline const QString kRangeAll = QStringLiteral("모두 (거래처 List, 거래내용, 발주서, 견적서 포함 모두 삭제.)");

enum class BulkDeleteRange { KeepDeals = 0, WithDeals = 1 };

// Deletes the customers in one transaction, each by its step of the single delete, in the given
// order. With onlyEmployee (da_view "N": the employee's key, whatever it is) every customer whose
// employee in charge is another one is skipped. Throws DbError after rolling back: then no
// customer of the run is touched.
void deleteCustomers(db::Database &db, const std::vector<int> &customers, BulkDeleteRange range,
                     const TrashStamp &stamp = TrashStamp::now(), std::optional<int> onlyEmployee = {});

// "일괄 거래처 삭제": the customers in trade, ticked and deleted together. Only the ticked rows the
// list shows (the filter row hides the others) are deleted, and an employee with da_view "N"
// sees and deletes only his own customers. The question names how many will go.
class TCustomerBlockDelete_f : public FirstShowDialog {
    Q_OBJECT
public:
    // layoutPath: the saved list layout; empty for TableConf/CustomerBlockDelete1.ini in the
    // program folder.
    explicit TCustomerBlockDelete_f(Tdbmdl_f &dm, QWidget *parent = nullptr, QString layoutPath = {});

    grid::Grid *cudGrid1TV1;
    QComboBox *cbx_DelRange;
    QLabel *lab_title;
    QAction *ac_sav;
    QAction *ac_ext;
    QAction *ac_SettingSave;
    QAction *ac_SettingOriginal;
    QPushButton *btn_sav;
    QPushButton *btn_ext;

    // The customers "적용" would delete now: ticked and shown, in the order they were listed.
    std::vector<int> chosenCustomers() const;
    // The confirmation question for the present choice.
    QString question() const;

signals:
    // After a committed run: the register reloads its whole list.
    void customersDeleted();

public slots:
    void ac_savExecute();
    void ac_extExecute();
    void loadList();

private:
    void FormShow() override;
    std::optional<int> restrictedEmployee() const; // da_no when da_view is "N", else none

    Tdbmdl_f &dm_;
    grid::RegisterLayout *layout_;
};

} // namespace kovantu::app
