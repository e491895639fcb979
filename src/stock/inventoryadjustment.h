#pragma once

#include "app/programfolder.h"
#include "stock/stockcount.h"

#include <QDialog>
#include <QString>

class QAction;
class QDateEdit;
class QDoubleSpinBox;
class QLineEdit;
class QPushButton;

namespace kovantu::grid {
class Grid;
} // namespace kovantu::grid

namespace kovantu::app {
class Tdbmdl_f;
} // namespace kovantu::app

namespace kovantu::stock {

inline const QString kStockCountFailed =
    QStringLiteral("재고 조정을 저장하지 못하여 모든 변경 내용을 취소하였습니다.");
inline const QString kBulkStockQuestion = QStringLiteral(
    "아래 표에 검색된 품목의 조정후 재고 수량을 모두 변경하겠습니까? Yes를 누르면 적용이 완료됩니다.");
inline const QString kBulkMemoQuestion =
    QStringLiteral("조정수량이 있는 적요에 해당 내용을 추가하겠습니까? Yes를 누르면 적용이 완료됩니다.");
inline const QString kMemoClearQuestion =
    QStringLiteral("조정수량이 있는 적요의 모든 내용을 지우겠습니까? Yes를 누르면 적용이 완료됩니다.");

// "재고조정", the count entry: every product with its stock on the chosen day; typed counts or
// differences tick their rows, and "완료닫기" writes one adjustment per ticked row.
class TInventoryAdjustment_f : public QDialog {
    Q_OBJECT
public:
    TInventoryAdjustment_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, QWidget *parent = nullptr);
    ~TInventoryAdjustment_f() override;

    QDateEdit *dte_date;
    QDoubleSpinBox *ced_qty;
    QLineEdit *edt_memo;
    QPushButton *btn_zero, *btn_selectall, *btn_selectno;
    QAction *ac_ext, *ac_close, *ac_help;
    grid::Grid *prGrid1TV1;

    // The record's row as it would be written.
    StockAdjustment adjustmentRow(int record) const;

    // Reads every product's stock for the date shown; every edit and tick is dropped.
    void loadRows();

signals:
    // The adjustments were committed; the list shows them next.
    void written();

public slots:
    void btn_zeroClick();
    void btn_selectallClick();
    void btn_selectnoClick();
    void ac_extExecute();
    void ac_closeExecute();
    void ac_helpExecute();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
    void cellEdited(int record, const QString &field);

    app::Tdbmdl_f &dm_;
    app::ProgramFolder folder_;
    bool shown_ = false;
};

} // namespace kovantu::stock
