#pragma once

#include "app/formbinding.h"
#include "app/picking.h"
#include "app/programfolder.h"
#include "deals/entry/lineentry.h"
#include "quotes/quoteload.h"
#include "quotes/quotesave.h"
#include "quotes/quoteside.h"

#include <QComboBox>
#include <QDialog>
#include <QHash>
#include <QString>

#include <functional>
#include <vector>

class QAction;
class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace kovantu::grid {
class Grid;
class RegisterLayout;
} // namespace kovantu::grid

namespace kovantu::app {
class Tdbmdl_f;
}

namespace kovantu::quotes {

// The tax choice; tells when its drop-down list has closed (the order recomputes then).
class TaxChoiceBox : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    void hidePopup() override;
signals:
    void popupClosed();
};

// How "발급" reaches the print window of a document: by class name through the window registry,
// shown modally over the entry form. Installed with the entry windows; tests put their own in.
struct QuotePrintHooks {
    std::function<bool(const QString &className)> available;
    // Opens the print window modally and returns when it has closed; throws on a failure.
    std::function<void(QWidget *entry, const QString &className)> open;
};
QuotePrintHooks &quotePrintHooks();

// The entry form of one estimate or purchase order: header, line entry, the line grid with its
// total, and the three closing actions that store it through SaveDocument. TEstimate_f and
// TOrder_f are this form for their side.
class TQuoteEntry : public QDialog, public app::PickTarget, public app::LineEntryTarget {
    Q_OBJECT
public:
    ~TQuoteEntry() override;

    const QuoteSide &side() const { return side_; }

    // Window fields
    QString InputState = QStringLiteral("ins");
    QString ContentInputState = QStringLiteral("ins");
    QString ContentEditCheck = QStringLiteral("no");
    int DelLine = 0;
    int SelectNO = 0;
    int cu_no = 0;
    QString cucode;
    QString clas;
    QString cutax = QStringLiteral("I");
    int da_no = 0;
    QString dacode;
    int pr_no = 0;
    QString TextAmt;
    // The grid's lines, first to last.
    std::vector<QuoteLineRow> lines;

    // Header
    QLabel *lab_title;
    QComboBox *cmb_kbgubun = nullptr; // estimates only
    QLineEdit *dte_date, *dte_delivery;
    QLineEdit *edt_susin, *edt_reference, *edt_tel1, *edt_fax;
    QCheckBox *cb_susin;
    QLineEdit *edt_msg1, *edt_msg2, *edt_msg3, *edt_msg4;
    QLineEdit *edt_damdang, *edt_handphon, *edt_mail;
    QCheckBox *cb_damdang;
    // Line entry
    QTabWidget *cxPageControl1;
    QWidget *cxTabSheet1;
    QLineEdit *edt_prbarcode, *edt_code, *edt_pummyung, *edt_gukuk, *edt_danwi, *edt_bigo;
    QCheckBox *cb_pummyung, *cb_bigo;
    QDoubleSpinBox *ced_salesu, *ced_saledan, *ced_salegum, *ced_salevat, *ced_salesum, *ced_allgum;
    TaxChoiceBox *cmb_tax;
    grid::Grid *cxGrid1TV1;
    // Buttons
    QToolButton *btn_ext;
    QPushButton *btn_close, *btn_prt, *btn_add, *btn_edt, *btn_del, *btn_sav, *btn_cnc;
    // Actions
    QAction *ac_close, *ac_continue, *ac_ext, *ac_prt, *ac_add, *ac_edt, *ac_del, *ac_sav, *ac_cnc;
    QAction *ac_SettingSave, *ac_SettingOriginal;

    // PickTarget
    void setFormValue(const QString &name, const QVariant &value) override;
    void callMethod(const QString &name) override;
    // LineEntryTarget
    void writeChosenLine(const app::ChosenLine &line) override;
    void focusQuantity() override;
    void saveLineEntry() override;

    // The tax choice from the customer's TaxType letter cutax.
    void ApplyTaxType();
    // An empty form for a new document.
    void ResetForNew();
    // Supply value, VAT and total of the line entry from quantity, price and tax choice.
    void CalcLineAmounts();
    // ced_allgum, TextAmt and the page caption from the grid's lines.
    void SumLineTotals();
    // The header columns and their values as the save writes them.
    const app::FormBinding &headerBinding() const { return header_; }

public slots:
    void ac_closeExecute();
    void ac_continueExecute();
    void ac_extExecute();
    void ac_prtExecute();
    void ac_addExecute();
    void ac_edtExecute();
    void ac_delExecute();
    void ac_savExecute();
    void ac_cncExecute();

protected:
    TQuoteEntry(const QuoteSide &side, app::Tdbmdl_f &dm, const app::ProgramFolder &folder, QWidget *parent);
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Closing { Close, Continue, Print };

    void FormCreate();
    void FormShow();
    QWidget *buildHeader();
    QWidget *buildLineEntry();
    void buildActions();
    void buildBinding();
    void applyFormats();
    void chainEnter();

    void load(const QuoteLoad &l);
    void showLines();
    void ClearLineEntry();
    void clearNoteUnlessKept();
    void focusFirstProductField();
    void cxGrid1TV1CellClick(int record);
    void loadLine(int record);
    void markEdited();

    void openCustomerFind(const QString &text);
    void openEmployeeFind(const QString &text);
    void openChooser(int findColumn, const QString &text);
    void edt_prbarcodeKeyPress();
    void onQuantityChanged();
    void onTotalPartLeft();
    void dateChanged();

    bool closingChecks(Closing action);
    QuoteSaveInput saveInput() const;
    // SaveDocument with the window's state; false (told to the user) when nothing could be stored.
    bool save(Closing action);

    bool askYes(const QString &question);
    void inform(const QString &message);
    void fail(const QString &message, const QString &details = {});

    const QuoteSide &side_;
    app::Tdbmdl_f &dm_;
    app::ProgramFolder folder_;
    app::FormBinding header_;
    grid::RegisterLayout *layout_ = nullptr;
    QHash<QObject *, std::function<void()>> enter_;
    bool shown_ = false;
    bool showing_ = false; // the form writes its boxes: no handlers
    // The quantity or price box whose value gave amounts no box holds; the line is not saved
    // until it is mended. None while the amounts shown are the line's.
    QDoubleSpinBox *refusedInput_ = nullptr;
    QString lastDates_;
};

// "견적서 작성": an estimate (estimate, es_detail), sale side.
class TEstimate_f : public TQuoteEntry {
    Q_OBJECT
public:
    TEstimate_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, QWidget *parent = nullptr);
};

// "발주서 작성": a purchase order (balju, ba_detail), purchase side.
class TOrder_f : public TQuoteEntry {
    Q_OBJECT
public:
    TOrder_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, QWidget *parent = nullptr);
};

} // namespace kovantu::quotes
