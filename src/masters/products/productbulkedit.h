#pragma once

#include "app/programfolder.h"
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

inline const QString kProductBulkNoName =
    QStringLiteral("품명을 입력하지 않은 데이터가 있습니다. 품명을 입력하세요.");
inline const QString kProductBulkNoTax =
    QStringLiteral("과세구분을 선택하지 않은 데이터가 있습니다. 과세구분을 선택하세요.");
inline const QString kProductBulkChangedElsewhere = QStringLiteral(
    "다른 컴퓨터에서 그사이 품목 \"%1\"의 자료를 변경하였으므로 아무것도 저장하지 않고 그 품목의 저장된 "
    "내용을 다시 불러왔습니다.");
inline const QString kProductBulkDeletedElsewhere =
    QStringLiteral("다른 컴퓨터에서 그사이 품목 \"%1\"을(를) 삭제하였으므로 아무것도 저장하지 않았습니다.");
inline const QString kProductBulkEditFailed =
    QStringLiteral("품목 일괄 수정을 저장하지 못하여 모든 변경 내용을 취소하였습니다.");

// One ticked row of the bulk edit as it is written back.
struct ProductEditRow {
    int pr_no = 0;
    QString pr_pummyung, pr_gukuk, pr_danwi;
    int pr_pb_no = 0;
    double pr_safesu = 0;
    QString pr_tex; // the letter
    double pr_inprice = 0;
    double pr_outprice[6] = {0, 0, 0, 0, 0, 0}; // pr_outprice, pr_outprice_b .. pr_outprice_f
    QString pr_memo, pr_barcode;
    // Name, specification and unit as loaded: the copies follow only a change of these.
    QString oldPummyung, oldGukuk, oldDanwi;
    // The written columns as the window read them; a save writes only those that differ, and
    // only while the database still holds these values.
    db::Params loaded;
};

// The product columns the bulk edit writes, in table order.
const QStringList &productEditColumnNames();
// A row's value of each of those columns as it would be stored (texts cut to their widths).
db::Params productEditColumns(const ProductEditRow &row);

// Writes the rows in one transaction: the changed columns of each product (db::StaleRecord when
// another computer changed one of them meanwhile), then, with syncNames, the name,
// specification and unit of its deal lines and stock adjustments when one of the three, cut,
// differs from its loaded value cut the same way. Codes in the copies are never touched.
// `step` runs after each row. Any error rolls everything back and throws.
void writeProductEdits(db::Database &db, const std::vector<ProductEditRow> &rows, bool syncNames,
                       const std::function<void()> &step = {});

// "일괄 품목 수정": every product on sale in one editable grid; "저장" writes the ticked rows.
class TProductNameEdit_f : public FirstShowDialog {
    Q_OBJECT
public:
    // registerBtnAll: the register's "모두", clicked after a save that committed.
    explicit TProductNameEdit_f(Tdbmdl_f &dm, QAbstractButton *registerBtnAll = nullptr,
                                QWidget *parent = nullptr, const ProgramFolder &folder = ProgramFolder());
    ~TProductNameEdit_f() override;

    grid::Grid *preGrid1TV1;
    QGroupBox *grp_sync;
    QCheckBox *cb_product;
    QAction *ac_sav, *ac_ext, *ac_SettingSave, *ac_SettingOriginal;

    // The grid row of a record as it would be written.
    ProductEditRow editRow(int record) const;

public slots:
    void ac_savExecute();
    void ac_extExecute();

private:
    void FormShow() override;
    void loadRows();
    std::vector<std::vector<QVariant>> readRows(const QString &condition, const db::Params &params);
    void reloadProduct(int no);
    void cellEdited(int record, const QString &field);

    Tdbmdl_f &dm_;
    QPointer<QAbstractButton> btnAll_;
    grid::RegisterLayout *layout_ = nullptr;
    std::unordered_map<int, db::Params> loaded_; // by pr_no
};

// Installs productWindowHooks().bulkEdit: the window over the data module and program folder
// given, modal, pressing the register's "모두" after a save that committed.
void installProductBulkEditHook(Tdbmdl_f &dm, const ProgramFolder &folder);

} // namespace kovantu::app
