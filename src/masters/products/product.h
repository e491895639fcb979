#pragma once

#include "app/formbinding.h"
#include "app/picking.h"
#include "app/programfolder.h"
#include "app/registerwindow.h"
#include "platform/db/query.h"
#include "platform/db/rowreader.h"
#include "platform/grid/gridmodel.h"

#include <QDialog>
#include <QSqlRecord>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QWidget;

namespace kovantu::grid {
class Grid;
class RegisterLayout;
}

namespace kovantu::app {

class Tdbmdl_f;

// The sentences shown when a write of the register failed and was rolled back.
inline const QString kProductNoneChosen =
    QStringLiteral("판매/중단으로 분류할 품목을 목록에서 먼저 선택하세요.");
inline const QString kProductSaveFailed = QStringLiteral("품목을 저장하지 못하여 모든 변경 내용을 취소하였습니다.");
inline const QString kProductDeleteFailed = QStringLiteral("품목을 삭제하지 못하여 모든 변경 내용을 취소하였습니다.");
inline const QString kProductSwitchFailed =
    QStringLiteral("품목의 판매/중단 분류를 바꾸지 못하여 모든 변경 내용을 취소하였습니다.");

// What a failed read could not get; the database's own text follows on a new line.
inline const QString kProductListReadFailed = QStringLiteral("품목 목록을 읽지 못하였습니다.");
inline const QString kProductReadFailed = QStringLiteral("선택한 품목을 읽지 못하였습니다.");
inline const QString kProductCodesReadFailed =
    QStringLiteral("새 품목 코드를 제안하는 데 필요한 품목 코드를 읽지 못하였습니다.");
inline const QString kProductRereadFailed =
    QStringLiteral("품목은 저장하였으나 저장한 내용을 다시 읽지 못하였습니다.");
inline const QString kProductDealsReadFailed = QStringLiteral("이 품목에 거래 내역이 있는지 읽지 못하였습니다.");

// "품목 관리": the product register. Registers itself for the pickers as "TProduct_f".
class TProduct_f : public RegisterWindow, public PickTarget {
    Q_OBJECT
public:
    explicit TProduct_f(Tdbmdl_f &dm, const ProgramFolder &folder = ProgramFolder(), QWidget *parent = nullptr);

    // ---- form fields
    int no = 0;
    QString code;
    int PbNo = 0;
    QString OldCode, OldPummyung, OldGukuk, OldDanwi;
    QString InsEdtCheck = QStringLiteral("i");
    int pr_SelLine = -1;

    // ---- actions
    QAction *ac_dannew, *ac_help1, *ac_help2, *ac_blocname,
        *ac_BlockDelete, *ac_ProductMerge, *ac_excelimport, *ac_excelexport, *ac_excelscreen, *ac_print,
        *ac_SettingSave, *ac_SettingOriginal, *ac_GridExpand, *ac_GridCollapse, *ac_BunryuNew, *ac_BunryuClear;

    // ---- controls (the work buttons and actions, the panel and the search box: RegisterWindow)
    QPushButton *btn_manage, *btn_print, *btn_excel, *btn_ext;
    QPushButton *btn_help, *btn_inout;
    QRadioButton *rb_in, *rb_out, *rb_every;
    grid::Grid *prGrid1;
    QMenu *pm_grid;
    QLineEdit *edt_code;
    QCheckBox *chb_fill;
    QLineEdit *edt_pummyung, *edt_gukuk, *edt_danwi, *edt_bunryu, *edt_barcode, *edt_memo;
    QPushButton *btn_bunryuFind, *btn_bunryuClear, *btn_bunryu;
    QDoubleSpinBox *ced_inprice, *ced_outprice, *ced_outprice_b, *ced_outprice_c, *ced_outprice_d,
        *ced_outprice_e, *ced_outprice_f;
    QLabel *lab_price_A, *lab_price_B, *lab_price_C, *lab_price_D, *lab_price_E, *lab_price_F;
    QComboBox *cmb_tax;
    QDoubleSpinBox *edt_su, *edt_baseprice, *edt_safesu;
    QLabel *lab_note;

    // ---- what other windows call
    void Comp_Clear() override;
    // The list query of the view buttons and "모두": the shown view, no search text, in the list
    // order setting; one row per product, read by the row reader. Throws db::DbError.
    std::shared_ptr<const db::RowSet> ListProducts();
    // The same with the search mode and text of the search bar. Throws db::DbError.
    std::shared_ptr<const db::RowSet> SearchProducts();
    // Fills the list in one go from the read, which it keeps; focuses the last row and shows the
    // last product's tax type in the panel; the panel is not reloaded.
    void FillProductGrid(std::shared_ptr<const db::RowSet> rows);
    void LoadProduct();
    QString layoutPath() const;
    grid::RegisterLayout &listLayout();

    void setFormValue(const QString &name, const QVariant &value) override;
    void callMethod(const QString &name) override;

    // The search modes in list order.
    static QStringList searchModes();

public slots:
    void ac_newExecute() override;
    void ac_dannewExecute();
    void ac_edtExecute() override;
    void ac_delExecute() override;
    void ac_savExecute() override;
    void btn_inoutClick();
    // 모두 and the view buttons; 찾기 and Enter in the search box.
    void showAll();
    void showFound();
    void rowChosen(int record) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    grid::Grid &registerList() override;
    int &selectedLine() override;
    void refreshShownRow(bool appended) override;

private:
    void FormShow() override;
    void startNew(bool clear);
    QString listSql() const;
    std::shared_ptr<const db::RowSet> readList(const QString &sql, const db::Params &params);
    void showList(const std::function<std::shared_ptr<const db::RowSet>()> &read);
    FormBinding productBinding();
    // The product `no` as stored, with its group; none when it is gone.
    std::optional<QSqlRecord> readStored() override;
    void showStored(const QSqlRecord &rec);
    void openGroupFind(const QString &typed);
    void applyNumberFormats();
    void runPrint();
    void runScreenExport();
    void runImportExport();
    void openHelp(const QString &page);

    FormBinding binding_;
    // The product last read by a row click or a save, for the sale/stop switch.
    int loadedNo_ = 0;
    QString loadedInout_;
};

} // namespace kovantu::app
