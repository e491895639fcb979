#pragma once

// Tmcfind_f "거래 불러오기": the invoice's customer's deal lines of a period, ticked by the
// user and taken into the invoice window that opened it (DealLoadCaller). The caller is found
// by its class name (app::pickWindow) and read by its widgets' object names: cmb_gubun,
// dte_date, rdo_kind_b, the receiver box (edt_name / ced_Rconame) and its "cu_no" (the paper
// windows' member, an electronic window's property).

#include "invoices/dealload/dealloader.h"

#include <QDate>
#include <QDialog>
#include <QPointer>

class QAction;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kovantu::app {
class AmountBox;
class TPublicDate1_f;
class Tdbmdl_f;
} // namespace kovantu::app
namespace kovantu::grid {
class Grid;
}

namespace kovantu::invoices {

class Tmcfind_f : public QDialog {
    Q_OBJECT
public:
    // nowdate: the main window's date.
    Tmcfind_f(app::Tdbmdl_f &dm, const QDate &nowdate, QWidget *parent = nullptr);
    ~Tmcfind_f() override;

    QLabel *lab_title;
    QPushButton *btn_ext, *btn_view, *btn_date, *btn_texhand;
    QAction *ac_ext, *ac_view, *ac_taxhand;
    QLineEdit *edt_customer, *edt_taxtype;
    QDateEdit *startdate, *enddate;
    app::TPublicDate1_f *PublicDate1_f1;
    grid::Grid *cxGrid1TV1;
    QLabel *lab_count;
    app::AmountBox *ced_sumgum, *ced_sumvat, *ced_sum;
    QComboBox *cmb_etc;

    QString data_kind;
    int CountSelect = 0;
    int Oldetc = 0;

    void ac_viewExecute();
    void ac_taxhandExecute();
    // The drop-down of cmb_etc closed on `index`.
    void cmb_etcCloseUp(int index);
    ListingMode listingMode() const;
    // The grid's rows with their ticks as they stand.
    std::vector<DealLine> lines() const;

public slots:
    void SumTickedLines();
    // The tick column's header glyph: the first click unticks every row, the next ticks them.
    void SetAllTicks();

private:
    void build();
    QWidget *caller() const;
    int callerCustomer() const;
    int callerSide() const;
    QDate callerWritingDate() const;
    void transferToPaper();
    void transferToElectronic();

    app::Tdbmdl_f &dm_;
    LoadCaller callerKind_;
    QPointer<QWidget> caller_;
    int tickTag_ = 0;
};

// Registers Tmcfind_f with the window registry, which enables the invoice windows' button.
void registerDealLoaderWindow();

} // namespace kovantu::invoices
