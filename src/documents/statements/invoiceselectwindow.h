#pragma once

// "거래명세서 선택 발급" (TInvoiceSelect_f): one customer's lines of a period on one side, ticked
// by the user, issued as one statement. The ledgers' "선택 발급" opens it modally.

#include "app/amountbox.h"
#include "app/picking.h"
#include "documents/statements/invoiceselect.h"

#include <QDate>
#include <QDialog>

class QAction;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kovantu::app {
class ProgramFolder;
class TPublicDate1_f;
class Tdbmdl_f;
} // namespace kovantu::app
namespace kovantu::grid {
class Grid;
}
namespace kovantu::ledgers {
class LedgerView;
}

namespace kovantu::statements {

class TInvoiceSelect_f : public QDialog, public app::PickTarget {
    Q_OBJECT
public:
    // Reads InvoiceSelectCaller and the opener ledger it names; `today` is the main window's date.
    TInvoiceSelect_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &today,
                     QWidget *parent = nullptr);
    ~TInvoiceSelect_f() override;

    QPushButton *btn_prt, *btn_ext, *btn_date, *btn_view;
    QAction *ac_prt, *ac_ext, *ac_view;
    QDateEdit *startdate, *enddate, *dte_date;
    app::TPublicDate1_f *PublicDate1_f1;
    QComboBox *cmb_gubun;
    QLineEdit *edt_cu, *med_saupcode, *edt_name, *edt_daepyo, *edt_uptae, *edt_jongmok, *edt_add1, *edt_add2,
        *edt_tel1, *edt_fax, *edt_memo, *edt_employee, *edt_email, *edt_email2, *edt_code, *edt_cuno;
    grid::Grid *cxGrid1TV1;
    QGroupBox *gb_mae, *gb_su;
    app::AmountBox *ced_sumgum, *ced_sumvat, *ced_sum, *ced_susum, *edt_balance, *edt_lbalance;
    QLabel *lab_count;

    int cu_no = 0;
    double PresentBalance = 0;

    InvoiceSide side() const;
    // The grid's rows with their ticks as they stand.
    std::vector<InvoiceLine> lines() const;
    // What the statement prints, from the grid and the edits as they stand.
    InvoiceSelection selection() const;

    void ac_viewExecute();   // "조회"
    void ac_prtExecute();    // "발급"
    void Recalculate();
    // The tick column's header: its state toggles, every row follows it.
    void toggleAllTicks();
    bool allTicksState() const { return tickState_; }

    void setFormValue(const QString &name, const QVariant &value) override;
    void callMethod(const QString &) override {}

private slots:
    void tickHeaderClicked();

private:
    void buildWidgets();
    void readCustomer(int cuNo);
    void setSideCaptions();
    void presentBalanceEdited();
    bool recalculating_ = false; // the boxes are being set, not typed in
    void openCustomerFind(const QString &text);
    void refreshOpener();

    app::Tdbmdl_f &dm_;
    const app::ProgramFolder &folder_;
    QString caller_;
    bool tickState_ = false;
};

// "선택 발급" of a ledger: the right, the clicked deal of the ledger by period, then the window
// modally.
void openInvoiceSelect(ledgers::LedgerView &ledger, app::Tdbmdl_f &dm);

} // namespace kovantu::statements
