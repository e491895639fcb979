#pragma once

#include "app/programfolder.h"
#include "stock/specialprice.h"

#include <QDialog>
#include <QString>

class QAction;
class QMenu;

namespace kovantu::grid {
class Grid;
class RegisterLayout;
} // namespace kovantu::grid

namespace kovantu::app {
class Tdbmdl_f;
} // namespace kovantu::app

namespace kovantu::stock {

inline const QString kSpecialPriceDeleteQuestion = QStringLiteral("선택한 단가를 정말로 삭제 하시겠습니까?");

// "전용단가 관리": every customer on the left; a click lists that customer's special prices of
// both sides, purchase rows first. Edits tick their rows; "단가 저장" writes the ticked rows.
class TAssignmentPrice_f : public QDialog {
    Q_OBJECT
public:
    TAssignmentPrice_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, QWidget *parent = nullptr);
    ~TAssignmentPrice_f() override;

    grid::Grid *acuGrid1TV1;
    grid::Grid *aprGrid1TV1;
    QMenu *pm_grid;
    QAction *ac_BringPrice, *ac_SelectPrice, *ac_ApplyPrice, *ac_del, *ac_ext, *ac_help, *ac_SettingSave, *ac_SettingOriginal;

    // The customer whose list is shown (0 before the first click) and its PriceLevel.
    int cu_no = 0;
    QString clas;

    // The list row as it is written.
    SpecialPrice priceRow(int record) const;
    // Loads the customer of that customer-list row, dropping unsaved rows.
    void chooseCustomer(int record);
    // A filler's "추가": its ticked rows of one side merged into the list (see mergeFillerRows).
    void addFillerRows(const QString &side, const std::vector<FillerRow> &picked, bool replaceQuantity);

public slots:
    void ac_BringPriceExecute();
    void ac_SelectPriceExecute();
    void ac_ApplyPriceExecute();
    void ac_delExecute();
    void ac_helpExecute();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
    void loadPrices();
    void cellEdited(int record, const QString &field);
    bool permitted(const char *right);
    bool fillerMayOpen();

    app::Tdbmdl_f &dm_;
    app::ProgramFolder folder_;
    grid::RegisterLayout *layout_ = nullptr;
    bool shown_ = false;
};

} // namespace kovantu::stock
