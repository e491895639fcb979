#pragma once

#include "app/programfolder.h"
#include "stock/discount.h"

#include <QDialog>
#include <QString>

class QAction;
class QLabel;

namespace kovantu::grid {
class Grid;
} // namespace kovantu::grid

namespace kovantu::app {

class Tdbmdl_f;

// "일괄 할인": every customer in trade; each ticked row is written as one discount deal of the
// kind the opening ledger hands over ("G" 수금할인, "H" 지불할인).
class TDiscount_f : public QDialog {
    Q_OBJECT
public:
    TDiscount_f(Tdbmdl_f &dm, const ProgramFolder &folder, QWidget *parent = nullptr);
    ~TDiscount_f() override;

    QLabel *lab_title;
    QAction *ac_saveclose;
    QAction *ac_help;
    QAction *ac_close;
    grid::Grid *diGrid1TV1;

    // Taken from the opening ledger when the window is first shown.
    QString hal_gerae;
    // The key of the header written last.
    int SelectNO = 0;

    // The record's row as it would be written.
    DiscountEntryRow discountRow(int record) const;

public slots:
    void ac_savecloseExecute();
    void ac_closeExecute();
    void ac_helpExecute();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
    void FillCustomerGrid();
    void FillEmployeeList();
    void cellEdited(int record, const QString &field);
    void refreshLedger();

    Tdbmdl_f &dm_;
    ProgramFolder folder_;
    bool shown_ = false;
};

} // namespace kovantu::app
