#pragma once

#include "app/picking.h"
#include "app/programfolder.h"
#include "deals/entry/dealstate.h"
#include "deals/entry/lineentry.h"

#include <QDialog>
#include <QString>

#include <exception>

class QAction;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace kovantu::grid {
class Grid;
} // namespace kovantu::grid

namespace kovantu::app {

class Tdbmdl_f;
struct CompletionOutcome;
struct DealCaptions;
enum class InvoiceDocument;

// "거래 입력": one deal of one customer (goods lines, money rows, discount rows), entered or
// edited in memory and written by SaveDeal when it is completed. The window holds the entry
// state; its boxes and grids show it. The pickers write into it by class name (TDeal_f), the
// product chooser through LineEntryTarget.
class TDeal_f : public QDialog, public PickTarget, public LineEntryTarget {
    Q_OBJECT
public:
    TDeal_f(Tdbmdl_f &dm, const ProgramFolder &folder, QWidget *parent = nullptr);
    ~TDeal_f() override;

    // The entry state. Grids mirror the three row lists; boxes are read into it before a rule
    // runs (readBoxes) and shown from it after one (showState).
    DealEntryState st;

    // Header
    QLabel *lab_gerae;
    QToolButton *btn_ext;
    QPushButton *btn_close, *btn_myungse;
    QToolButton *btn_tax;
    QLineEdit *dte_date, *edt_week;
    // Customer block
    QGroupBox *gb_customer;
    QLineEdit *edt_customer, *edt_cucode, *edt_cudamdang, *edt_tel1;
    QDoubleSpinBox *edt_lastjan, *edt_safewon;
    QPushButton *btn_customer;
    QLineEdit *med_saupcode, *edt_subcode, *edt_name, *edt_daepyo, *edt_add1, *edt_add2, *edt_uptae,
        *edt_jongmok;
    QLineEdit *edt_tel2, *edt_handphon, *edt_fax; // not shown; the statement reads them
    // Employee
    QLineEdit *edt_damdang, *edt_dacode, *edt_da_hand;
    QPushButton *btn_DamdangClear;
    // Pages
    QTabWidget *pcl_list;
    QWidget *Tab_Mae, *Tab_Su, *Tab_Hal;
    // Bottom row
    QGroupBox *gb_mae, *gb_su, *gb_hal;
    QDoubleSpinBox *ced_sumgum, *ced_sumvat, *ced_mae_sum, *ced_su_sum, *ced_hal_sum;
    QCheckBox *chb_myung, *chb_tax;

    // Goods tab
    grid::Grid *maGrid1TV1;
    QPushButton *btn_moveup, *btn_movedown;
    QLineEdit *edt_prbarcode, *edt_code, *edt_pummyung, *edt_gukuk, *edt_danwi, *edt_maememo;
    QCheckBox *cb_pummyung;
    QToolButton *btn_item;
    QDoubleSpinBox *ced_salesu, *ced_saledan, *ced_salegum, *ced_salevat, *ced_salesum;
    QComboBox *cmb_tax;
    QLabel *lab_discount;
    QFrame *pnl_discount;
    QLineEdit *edt_discount;
    QPushButton *btn_dis_choice, *btn_dis_all;
    QPushButton *btn_add_mae, *btn_edt_mae, *btn_del_mae, *btn_sav_mae, *btn_cns_mae;

    // Money tab
    grid::Grid *suGrid1TV1;
    QLineEdit *edt_books, *edt_bookscode, *edt_sumemo;
    QDoubleSpinBox *ced_won;
    QPushButton *btn_add_su, *btn_edt_su, *btn_del_su, *btn_sav_su, *btn_cns_su;

    // Discount tab
    grid::Grid *haGrid1TV1;
    QComboBox *cmb_hal_jong; // the three kinds only
    QDoubleSpinBox *ced_hal_won;
    QLineEdit *edt_halmemo;
    QPushButton *btn_add_hal, *btn_edt_hal, *btn_del_hal, *btn_sav_hal, *btn_cnc_hal;

    // Actions
    QAction *ac_add_mae, *ac_edt_mae, *ac_del_mae, *ac_sav_mae, *ac_cns_mae;
    QAction *ac_add_su, *ac_edt_su, *ac_del_su, *ac_sav_su, *ac_cns_su;
    QAction *ac_add_hal, *ac_edt_hal, *ac_del_hal, *ac_sav_hal, *ac_cns_hal;
    QAction *ac_Previous, *ac_Assignment, *ac_MoveUp, *ac_MoveDown, *ac_CuExpend, *ac_DamdangClear;
    QAction *ac_myungse, *ac_tax, *ac_bil, *ac_tax_edi, *ac_bil_edi;
    QAction *ac_close, *ac_continue, *ac_ext;

    // PickTarget: the form variables the pickers set and ApplyTaxType.
    void setFormValue(const QString &name, const QVariant &value) override;
    void callMethod(const QString &name) override;
    // LineEntryTarget
    void writeChosenLine(const ChosenLine &line) override;
    void focusQuantity() override;
    void saveLineEntry() override;

    // The tax box from the customer's tax letter cutax.
    void ApplyTaxType();

    // Boxes -> entry state (header, customer block, memos, issued boxes, editors).
    void readBoxes();
    // Entry state -> boxes and grids.
    void showState();

public slots:
    void ac_add_maeExecute();
    void ac_edt_maeExecute();
    void ac_del_maeExecute();
    void ac_sav_maeExecute();
    void ac_cns_maeExecute();
    void ac_add_suExecute();
    void ac_edt_suExecute();
    void ac_del_suExecute();
    void ac_sav_suExecute();
    void ac_cns_suExecute();
    void ac_add_halExecute();
    void ac_edt_halExecute();
    void ac_del_halExecute();
    void ac_sav_halExecute();
    void ac_cns_halExecute();
    void ac_Previous2Execute();
    void ac_AssignmentExecute();
    void ac_MoveUpExecute();
    void ac_MoveDownExecute();
    void ac_CuExpendExecute();
    void ac_DamdangClearExecute();
    void ac_myungseExecute();
    void ac_taxExecute();
    void ac_bilExecute();
    void ac_tax_ediExecute();
    void ac_bil_ediExecute();
    void ac_closeExecute();
    void ac_continueExecute();
    void ac_extExecute();
    void btn_dis_choiceClick();
    void btn_dis_allClick();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormCreate();
    void FormShow();
    void buildHeader(QWidget *parent);
    QWidget *buildGoodsTab();
    QWidget *buildMoneyTab();
    QWidget *buildDiscountTab();
    void buildActions();
    void watchKeys();
    bool handleKey(QWidget *box, int key, const QString &text);

    // Goods lines
    void maGrid1TV1CellClick(int record);
    void edt_codeKeyPress();
    void edt_pummyungKeyPress();
    void edt_gukukKeyPress();
    void edt_prbarcodeKeyPress();
    void openChooser(const QString &dealMode, int findColumn, const QString &text);
    void ced_salesuPropertiesChange();
    void recalcLine();
    void holdLineInputs();
    void ced_salegumExit();
    void entryFocus();
    void focusActivePage();
    void showGoodsLines();
    void showLineEditor();
    void readLineEditor();
    void markGoodsEdited();
    void moveLine(int step);
    int focusedRow(const grid::Grid *g) const;
    // Money and discount rows
    void suGrid1TV1CellClick(int record);
    void haGrid1TV1CellClick(int record);
    void showMoneyRows();
    void showDiscountRows();
    void PCL_ListChange(int index);
    void openBooksFind(const QString &text);
    void applyRate(bool allLines);
    // Header
    void openCustomerFind(const QString &text);
    void openEmployeeFind(const QString &text);
    void dte_dateChanged();
    void showWeekday();
    void showBalanceColour();
    void applyFormats();
    void applyCaptions(const DealCaptions &captions);
    void updateDocumentActions();

    // Completing
    template <typename Rule>
    void complete(Rule rule);
    void issue(InvoiceDocument document);
    void finish(const CompletionOutcome &outcome);

    // Boxes
    bool askYes(const QString &question);
    void inform(const QString &message);
    void showDbError(const std::exception &e);
    void showGoodsTotals();
    void clearLineEditor();
    void showMoneyEditor();
    void showDiscountEditor();
    void moneyRowsChanged();
    void discountRowsChanged();

    Tdbmdl_f &dm_;
    ProgramFolder folder_;
    bool shown_ = false;
    bool showing_ = false;     // showState is writing the boxes: no handlers
    QString lastDateText_;
    QWidget *customerSlot_ = nullptr; // where the customer block lies in the layout
    int suDelLine_ = 0; // the money row the editor was loaded from
    int haDelLine_ = 0; // the discount row the editor was loaded from
    // Quantity, price and tax box of the line editor whose amounts were computed last: a tax
    // choice whose amounts no box can hold goes back to them.
    struct LineInputs {
        double su = 0, dan = 0;
        int tax = 0;
    } heldLine_;
    // The quantity or price box holding a number typed whose amounts no box can hold, or null:
    // the line is not saved until it is changed.
    QDoubleSpinBox *refusedInput_ = nullptr;
};

} // namespace kovantu::app
