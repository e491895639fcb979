#pragma once

#include "app/programfolder.h"
#include "deals/entry/batchpayment.h"

#include <QDialog>
#include <QString>

#include <vector>

class QAction;
class QLabel;

namespace kovantu::grid {
class Grid;
} // namespace kovantu::grid

namespace kovantu::app {

class Tdbmdl_f;

class DealOpener;

// The ledger named by a DealOpenMode value ("DealManagement" the ledger by customer,
// "PeriodManagement" the ledger by period); null when that ledger is not open.
DealOpener *paymentOpener(const QString &dealOpenMode);

// "일괄 수금" / "일괄 지불": every customer in trade with the present balance; the ticked rows
// are written as one money header with one money row each.
class TPayment_f : public QDialog {
    Q_OBJECT
public:
    TPayment_f(Tdbmdl_f &dm, const ProgramFolder &folder, QWidget *parent = nullptr);
    ~TPayment_f() override;

    QLabel *lab_gerae;
    QAction *ac_saveclose;
    QAction *ac_help;
    QAction *ac_close;
    grid::Grid *moGrid1TV1;

    // Taken from the opening ledger when the window is first shown.
    QString su_gerae;
    // The latest save attempt's token, and whether its outcome is still unknown (see
    // writeBatchPayments): kept while the window lives, so a second 완료닫기 never doubles it.
    QString saveToken;
    bool saveUnconfirmed = false;

    // The record's row as it would be written.
    BatchPaymentRow paymentRow(int record) const;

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
    void FillBookList();
    void cellEdited(int record, const QString &field);

    Tdbmdl_f &dm_;
    ProgramFolder folder_;
    bool shown_ = false;
};

} // namespace kovantu::app
