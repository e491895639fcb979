#pragma once

#include "app/registerwindow.h"
#include "platform/db/database.h"
#include "platform/db/query.h"

#include <QDialog>
#include <QPointer>
#include <QString>

#include <functional>
#include <unordered_map>
#include <vector>

class QAbstractButton;
class QAction;
class QCheckBox;
class QGroupBox;

namespace kovantu::grid {
class Grid;
class RegisterLayout;
} // namespace kovantu::grid

namespace kovantu::app {

class Tdbmdl_f;

inline const QString kBulkEditNoNick =
    QStringLiteral("거래처명을 입력하지 않은 데이터가 있습니다. 거래처명을 입력하세요.");
inline const QString kBulkEditNoKind =
    QStringLiteral("거래구분을 선택하지 않은 데이터가 있습니다. 거래구분을 선택하세요.");
inline const QString kBulkEditNoLevel =
    QStringLiteral("출고등급을 선택하지 않은 데이터가 있습니다. 출고등급을 선택하세요.");
inline const QString kBulkEditNoTax =
    QStringLiteral("과세구분을 선택하지 않은 데이터가 있습니다. 과세구분을 선택하세요.");
inline const QString kBulkEditChangedElsewhere = QStringLiteral(
    "다른 컴퓨터에서 그사이 거래처 \"%1\"의 자료를 변경하였으므로 아무것도 저장하지 않고 그 거래처의 저장된 "
    "내용을 다시 불러왔습니다.");
inline const QString kBulkEditDeletedElsewhere = QStringLiteral(
    "다른 컴퓨터에서 그사이 거래처 \"%1\"을(를) 삭제하였으므로 아무것도 저장하지 않았습니다.");
inline const QString kBulkEditFailed =
    QStringLiteral("거래처 일괄 수정을 저장하지 못하여 모든 변경을 취소했습니다.");

// One ticked row of the bulk edit as it is written back: texts as typed, the three codes as
// their stored letters, the keys chosen in the lookups, and the nick and employee as loaded.
struct CustomerEditRow {
    int cu_no = 0;
    QString cu_name, cu_nick;
    int cu_da_no = 0, cu_bo_no = 0;
    QString cu_daepyo, cu_saupcode, cu_subcode, cu_uptae, cu_jongmok, cu_cpost, cu_cadd1, cu_cadd2;
    QString cu_tel1, cu_tel2, cu_fax, cu_cudamdang, cu_handphon, cu_email, cu_cudamdang2, cu_handphon2,
        cu_email2;
    QString cu_gubun, cu_class, cu_tax; // letters
    double cu_safewon = 0;
    QString cu_memo;
    QString oldNick;
    int oldDaNo = 0;
    // The columns as the window read them (customerEditColumnNames); a save writes only those
    // that differ, and only while the database still holds these values.
    db::Params loaded;
};

// The customer columns the bulk edit writes, in table order.
const QStringList &customerEditColumnNames();
// A row's value of each of those columns as it would be stored: texts cut, letters defaulted.
db::Params customerEditColumns(const CustomerEditRow &row);

// Writes the rows in one transaction: the columns of each customer row that differ from what
// was loaded (texts cut to their CP949 widths; db::StaleRecord when another computer changed
// one of them meanwhile),
// then its nick copies when syncNick and the cut nick differs from the cut loaded one, then
// its employee copies when syncEmployee and the employee changed. `step` runs after each row.
// Any error rolls everything back and throws.
void writeCustomerEdits(db::Database &db, const std::vector<CustomerEditRow> &rows, bool syncNick,
                        bool syncEmployee, const std::function<void()> &step = {});

// "일괄 거래처 수정": every customer in trade in one editable grid; "적용" writes the ticked rows.
class TCustomerNameEdit_f : public FirstShowDialog {
    Q_OBJECT
public:
    // registerBtnAll: the register's button that reloads its list, clicked after a save.
    explicit TCustomerNameEdit_f(Tdbmdl_f &dm, QAbstractButton *registerBtnAll = nullptr,
                                 QWidget *parent = nullptr);
    ~TCustomerNameEdit_f() override;

    grid::Grid *cuGrid1TV1;
    QGroupBox *grp_sync;
    QCheckBox *cb_customer;
    QCheckBox *cb_employee;
    QAction *ac_sav;
    QAction *ac_ext;
    QAction *ac_layoutSave;
    QAction *ac_layoutRemove;

    // The grid row of a ticked record as it would be written.
    CustomerEditRow editRow(int record) const;

public slots:
    void ac_savExecute();
    void ac_extExecute();

private:
    void FormCreate();
    void FormShow() override;
    void loadRows();
    // The customers in trade that pass the condition (" and …"), as grid rows; remembers what
    // each row read.
    std::vector<std::vector<QVariant>> readRows(const QString &condition, const db::Params &params);
    // One customer's row as stored again, after another computer changed it; gone when it is.
    void reloadCustomer(int no);
    void cellEdited(int record, const QString &field);

    Tdbmdl_f &dm_;
    QPointer<QAbstractButton> btnAll_;
    grid::RegisterLayout *layout_ = nullptr;
    QStringList levelNames_; // ki_price_a .. ki_price_f
    std::unordered_map<int, db::Params> loaded_; // by cu_no
};

} // namespace kovantu::app
