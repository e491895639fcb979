#pragma once

// The electronic tax invoice window THiworks_f "전자세금계산서발급" and its twin, the electronic
// bill window THiworksE_f "전자계산서발급": one form whose differences are the parameters of
// ElecFormKind. It fills itself from its opener (the deal entry, a deal ledger, its register,
// the menu) at the first show, keeps up to 16 item rows, saves through the shared invoice writer
// in one transaction and issues through the SmileEDI or Hiworks service before it saves.

#include "app/picking.h"
#include "app/programfolder.h"
#include "deals/entry/dealstate.h"
#include "invoices/etax/electronicinvoice.h"
#include "invoices/etax/etaxissue.h"
#include "invoices/etax/hiworksrules.h"

#include <QDate>
#include <QDialog>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace kovantu::app {
class Tdbmdl_f;
class Tmain_f;
} // namespace kovantu::app
namespace kovantu::grid {
class Grid;
}

namespace kovantu::invoices::etax {

// What sets the two windows apart.
struct ElecFormKind {
    bool bill = false;
    QString className;      // "THiworks_f" / "THiworksE_f"
    QString caption;        // "전자세금계산서발급" / "전자계산서발급"
    QString title;          // "세금계산서발급" / "계산서발급"
    QString documentWord;   // "전자세금계산서" / "전자계산서"
    QString footNote;
    QString urlCaption;     // "전자세금계산서 관리" / "전자계산서 관리"
    QString customerTag, productTag, loaderTag;
    QString registerClass;  // "TTaxManagement_f" / "TTaxEManagement_f"
    QString registerCaller; // "TaxManagement" / "TaxEManagement"
    static ElecFormKind taxInvoice();
    static ElecFormKind electronicBill();
};

// What the window reaches outside itself; the program fills it from the main window, tests
// with their own server and recorders.
struct ElecTaxServices {
    std::function<QString(QWidget *parent)> elecTaxState;                 // GetElecTaxState
    std::function<SmileEdiOutcome(const ElectronicInvoice &)> sendSmileEdi; // SendSmileEDI
    std::function<HiworksOutcome(const ElectronicInvoice &)> sendHiworks;   // SendHiworks
    std::function<void(QWidget *parent)> hiworksNotice;                   // Thiwork_ok_f
    std::function<void(const QString &command)> menuCommand;             // memu_S_SEARCH, MHiworks2
    std::function<void(QWidget *parent)> openHomeTax;                     // the HomeTax portal
    std::function<void(QWidget *parent)> openHelp;                        // help page "Use9_1_2"
    // Opens a window of the registry modally (the deal-line loader "Tmcfind_f"); empty: none.
    std::function<void(const QString &className, QWidget *parent)> openWindow;
    std::function<bool(const QString &className)> windowAvailable;
    // The services of the running program's main window.
    static ElecTaxServices of(app::Tmain_f &main);
};

class HiworksForm : public QDialog, public app::PickTarget {
    Q_OBJECT
public:
    // deal: the deal entry's deal when it opens the window (EdocCaller "Deal"), else null.
    HiworksForm(const ElecFormKind &kind, app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &nowdate,
                ElecTaxServices services, QWidget *parent = nullptr, const app::DealEntryState *deal = nullptr);
    ~HiworksForm() override;

    const ElecFormKind &kind() const { return kind_; }

    // Title bar
    QLabel *lab_title;
    QPushButton *btn_help, *btn_urlOpen, *btn_sav, *btn_send, *btn_ext, *btn_send2;
    QAction *ac_help, *ac_urlOpen, *ac_sav, *ac_send, *ac_ext, *ac_add, *ac_del, *ac_call, *ac_EqualizeMonth,
        *ac_EqualizeAll;
    // Header line
    QComboBox *cmb_gubun;
    QRadioButton *rdo_kind_a = nullptr, *rdo_kind_b = nullptr;
    QRadioButton *rdo_company, *rdo_person, *rdo_foreigner;
    QLineEdit *edt_bun1, *edt_bun2;
    QPushButton *btn_bun2_plus, *btn_bun2_minus;
    // Supplier and receiver panels
    QFrame *pnl_S, *pnl_R;
    QLineEdit *edt_Sconumber, *edt_Ssconumber, *edt_Sconame, *edt_Sceo, *edt_Saddress, *edt_Scondition, *edt_Sitem,
        *edt_Semail, *edt_Spename, *edt_Stel;
    QLineEdit *edt_Rconumber, *edt_Rsconumber, *ced_Rconame, *edt_Rceo, *edt_Raddress, *edt_Rcondition, *edt_Ritem;
    QToolButton *btn_Rconame;
    QCheckBox *cb_RTperson1, *cb_RTperson2;
    QLineEdit *edt_Rpename1, *edt_Rtel1, *edt_Remail1, *edt_Rpename2, *edt_Rtel2, *edt_Remail2;
    QLabel *lab_Rnumber, *lab_Rname, *lab_Raddress;
    // Body
    QDateEdit *dte_date;
    QToolButton *btn_equalize;
    QPlainTextEdit *memo_bigo;
    QLineEdit *ced_handsum = nullptr, *ced_handgum, *ced_handvat = nullptr;
    QLineEdit *edt_Money, *edt_Moneycheck, *edt_Bill, *edt_Uncollect;
    QRadioButton *rdo_y, *rdo_c;
    QPushButton *btn_add, *btn_del, *btn_mcfind;
    grid::Grid *hwGrid1 = nullptr;
    QToolButton *btn_product; // the 품목 cell's ellipsis on the focused row

    int cu_no = 0;
    QStringList taxList;
    QString ElecTaxState;

    // The opening (first show): common part, then by EdocFormMode / EdocCaller.
    void FormShow();
    // Public recalculation (the product picker and the deal-line loader call them).
    void CalcInGrid();
    void CalcTaxAll();
    void ProposeSerial();
    void ClearReceiver();
    void ClearItems();
    // Appends a row with the defaults; false (told) when 16 rows are present.
    bool appendRow();
    void ac_savExecute();
    void ac_sendExecute();
    void ac_delExecute();
    void ac_urlOpenExecute();
    void ac_callExecute();
    void EqualizeMonth();
    void EqualizeAll();
    void bun2Step(int step);

    // The rows, the totals and the document as they stand.
    std::vector<GridRow> rows() const;
    Totals totals() const { return totals_; }
    ElectronicInvoice electronicInvoice() const;
    ReceiverKind receiverKind() const;
    bool zeroRated() const;
    // An issued document whose save failed waits for "저장" (it is never sent again).
    bool issuedUnsaved() const { return pending_.has_value(); }

    void setFormValue(const QString &name, const QVariant &value) override;
    void callMethod(const QString &name) override;
    // "닫기", Esc and the close box: an issued document still unsaved is offered its save first.
    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    struct Pending {
        InvoiceDocument doc;
        QStringList taxList;
        QString method;
    };
    void build();
    void buildPanels(QWidget *parent);
    void buildGrid(QWidget *parent);
    void inform(const QString &text);
    QString setting(const char *column) const;
    void setWritingDate(const QDate &date);
    void dateRule();
    void sideRule();
    void kindClicked(bool zeroRated);
    void receiverKindClicked(ReceiverKind kind);
    void applyColumnRules();
    void placeProductButton();
    void pickProduct();
    void pickCustomer();
    void rowEdited(int record, const QString &field);
    GridRow rowAt(int record) const;
    void setRowAt(int record, const GridRow &row);
    void setRows(const std::vector<GridRow> &rows);
    void showTotals();
    void setPartner(const PartnerParty &p);
    void setSide(const QString &dealKind, bool fixed);
    void openFromDeal();
    void openFromLedger(bool byCustomer);
    void openFromRegister(bool edit);
    void takeDealLines(const std::vector<app::GoodsLine> &lines, DealSource source, int header);
    // The document as the save writes it; method "S", "H" or "N".
    InvoiceDocument document(const QString &method) const;
    // The refusals before anything is sent or stored; empty when none.
    QString refusal() const;
    // One transaction; on success the opener is refreshed. False: the error was told.
    bool store(const InvoiceDocument &doc, const QStringList &deals, QString *error);
    void refreshOpener();
    // After a stored document: the reset, or in edit mode the close.
    void afterSave();
    void issueThrough(const QString &state);
    bool savePending();

    ElecFormKind kind_;
    app::Tdbmdl_f &dm_;
    app::ProgramFolder folder_;
    QDate nowdate_;
    ElecTaxServices services_;
    const app::DealEntryState *deal_;
    bool shown_ = false;
    bool edit_ = false;
    int editKey_ = 0;
    QString caller_;
    QString proposedBun1_, proposedBun2_;
    Totals totals_;
    std::optional<Pending> pending_;
    bool calculating_ = false;
};

class THiworks_f : public HiworksForm {
    Q_OBJECT
public:
    THiworks_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &nowdate, ElecTaxServices services,
               QWidget *parent = nullptr, const app::DealEntryState *deal = nullptr)
        : HiworksForm(ElecFormKind::taxInvoice(), dm, folder, nowdate, std::move(services), parent, deal)
    {
    }
};

class THiworksE_f : public HiworksForm {
    Q_OBJECT
public:
    THiworksE_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &nowdate, ElecTaxServices services,
                QWidget *parent = nullptr, const app::DealEntryState *deal = nullptr)
        : HiworksForm(ElecFormKind::electronicBill(), dm, folder, nowdate, std::move(services), parent, deal)
    {
    }
};

// Registers both windows with the window registry (menu, deal ledgers) and the deal entry's hooks.
void registerElectronicInvoiceWindows();

} // namespace kovantu::invoices::etax
