#pragma once

#include "platform/db/database.h"

#include <QDialog>
#include <QPointer>
#include <QString>

#include <functional>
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
};

// Writes the rows in one transaction: each customer row (texts cut to their CP949 widths),
// then its nick copies when syncNick and the cut nick differs from the cut loaded one, then
// its employee copies when syncEmployee and the employee changed. `step` runs after each row.
// Any error rolls everything back and throws.
void writeCustomerEdits(db::Database &db, const std::vector<CustomerEditRow> &rows, bool syncNick,
                        bool syncEmployee, const std::function<void()> &step = {});

// "일괄 거래처 수정": every customer in trade in one editable grid; "적용" writes the ticked rows.
class TCustomerNameEdit_f : public QDialog {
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

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormCreate();
    void FormShow();
    void loadRows();
    void cellEdited(int record, const QString &field);

    Tdbmdl_f &dm_;
    QPointer<QAbstractButton> btnAll_;
    grid::RegisterLayout *layout_ = nullptr;
    bool shown_ = false;
    QStringList levelNames_; // ki_price_a .. ki_price_f
};

} // namespace kovantu::app
