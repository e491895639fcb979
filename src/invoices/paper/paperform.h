#pragma once

// The paper tax invoice window TTax_f "세금계산서발급" and its twin, the paper bill window
// TTaxE_f "계산서발급": one form, laid out like the printed Korean form, whose differences are
// the parameters of PaperFormKind. It fills itself from its opener (the deal entry, a deal
// ledger, its register) at the first show, computes its amounts, saves through writeInvoice in
// one transaction and prints the page of its kind.

#include "app/picking.h"
#include "app/programfolder.h"
#include "deals/entry/dealstate.h"
#include "invoices/paper/invoicerecords.h"
#include "invoices/paper/printdata.h"

#include <QDate>
#include <QDialog>
#include <QStringList>

#include <array>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace kovantu::app {
class Tdbmdl_f;
class Settings;
} // namespace kovantu::app

namespace kovantu::invoices {

// What sets the two windows apart.
struct PaperFormKind {
    bool bill = false;
    QString className;     // "TTax_f" / "TTaxE_f"
    QString title;         // "세금계산서발급" / "계산서발급"
    QString caption;       // "세금계산서발행" / "계산서발행"
    QString tag;           // caller tag stem: "Tax" / "TaxE"
    QString registerClass; // "TTaxManagement_f" / "TTaxEManagement_f"
    QString registerCaller;
    QString topNote;
    QString closeNotice, continueNotice; // the purchase-side notices
    QString memoCheck;     // "인쇄" / "비고에 인쇄"
    int inLeft = 27, outLeft = 316;
    static PaperFormKind taxInvoice();
    static PaperFormKind paperBill();
};

extern const QString kDigitsOnly;
extern const QString kNoSupplyOrVat;
extern const QString kNoSupply;
extern const QString kNothingToIssue;
extern const QString kTotalTooLong;
extern const QString kSettingNotSaved;
QString saveFailedText(bool bill);

class PaperInvoiceForm : public QDialog, public app::PickTarget {
    Q_OBJECT
public:
    // deal: the deal entry's deal when it opens the window (EdocCaller "Deal"), else null.
    PaperInvoiceForm(const PaperFormKind &kind, app::Tdbmdl_f &dm, const app::ProgramFolder &folder,
                     const QDate &nowdate, QWidget *parent = nullptr, const app::DealEntryState *deal = nullptr);
    ~PaperInvoiceForm() override;

    const PaperFormKind &kind() const { return kind_; }

    // Title strip and top strip
    QLabel *Label5;
    QToolButton *btn_ext;
    QPushButton *btn_help, *btn_close;
    QAction *ac_ext, *ac_continue, *ac_close, *ac_help;
    QDateEdit *dte_date;
    QPushButton *btn_all;
    QCheckBox *cbx_date, *cbx_bun, *cbx_memo;
    QLineEdit *edt_bun1, *edt_bun2;
    QRadioButton *rdo_kind_a = nullptr, *rdo_kind_b = nullptr;
    QPushButton *btn_kind_choice = nullptr;
    QComboBox *cmb_gubun;
    // Supplier and receiver
    QWidget *pnl_in, *pnl_out;
    std::array<QLabel *, 7> lab; // lab_1 … lab_7
    std::array<QLineEdit *, 10> edt_saup;
    QLineEdit *edt_name, *edt_captain, *edt_add1, *edt_add2, *edt_uptae, *edt_jongmok;
    QLineEdit *ced_cu;
    QPushButton *btn_mcfind;
    // Amount header
    QLineEdit *edt_year, *edt_month, *edt_day, *Edt_empty;
    std::array<QLineEdit *, 10> Edt_gong; // Edt_gong1 … Edt_gong10
    std::array<QLineEdit *, 9> Edt_tax{}; // Edt_tax1 … Edt_tax9 (tax invoice only)
    // Item lines 1 to 4
    struct Line {
        QLineEdit *month, *day, *jaepum, *gukuk, *su, *dan, *won, *tax = nullptr, *bigo;
    };
    std::array<Line, 4> lines;
    // Totals, payment, bulk item, memo
    QLineEdit *ced_handsum, *ced_money, *ced_moneycheck, *ced_bill, *ced_uncollect;
    double ced_handgum = 0, ced_handvat = 0;
    QComboBox *cmb_yc;
    QLineEdit *edt_jaepum, *ced_hap;
    QComboBox *cmb_tax_inout = nullptr;
    QPushButton *btn_ok;
    QPlainTextEdit *memo_bigo;

    int cu_no = 0;
    QStringList taxList;

    // The opening (first show): common part, then by EdocCaller.
    void FormShow();
    // Public recalculation (the pickers and the deal-line loader call them).
    void CalcForTax(int line); // 1 … 4; the bill's line rule for the bill
    void ApplyAmount();
    void WriteLabel();
    // The finishing actions.
    void ac_extExecute();
    void ac_continueExecute();
    void btn_okClick();   // 품목 일괄 처리 "확인"
    void btn_allClick();  // "통합"
    void btn_kind_choiceClick();
    void ProposeSerial();
    void ClearLines();

    // The boxes as the printed page reads them.
    EntryFields entryFields() const;
    // The document the save writes.
    InvoiceDocument document() const;
    // The side layout by cmb_gubun (매출: supplier left).
    void applySideLayout();

    void setFormValue(const QString &name, const QVariant &value) override;
    void callMethod(const QString &name) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void build();
    void buildLines(QWidget *body, int top);
    app::Settings settings() const;
    QString setting(const char *column) const;
    void inform(const QString &text);
    void storeSetting(const QString &column, const QString &value);
    void setLineAmounts(int line, double won, std::optional<double> vat);
    void setDate(const QDate &date);
    void clearReceiver();
    void clearMemo();
    void setReceiver(const QString &saup, const QString &name, const QString &captain, const QString &add1,
                     const QString &add2, const QString &uptae, const QString &jongmok);
    void setSide(const QString &kind, bool fixed);
    void openFromDeal();
    void openFromLedger(bool byCustomer);
    void openFromRegister();
    void takeDealLines(const std::vector<app::GoodsLine> &goods, bool fromDeal, int header);
    void setKind(bool zeroRated);
    void kindClicked();
    bool vatEnabled(int line) const;
    bool save(bool closing);
    void printDocument();
    void pickProduct(int line);
    void pickCustomer(const QString &text);
    bool handleKey(QLineEdit *box, QKeyEvent *key);
    void leftBox(QLineEdit *box);

    PaperFormKind kind_;
    app::Tdbmdl_f &dm_;
    app::ProgramFolder folder_;
    QDate nowdate_;
    const app::DealEntryState *deal_;
    bool shown_ = false;
    bool filling_ = false; // the opening sets the date and proposes the serial itself
    int updateKey_ = 0;
    QString proposedBun1_, proposedBun2_;
    QString enteredText_; // the focused box's text when it took the focus
    bool totalFits_ = true, vatFits_ = true;
};

class TTax_f : public PaperInvoiceForm {
    Q_OBJECT
public:
    TTax_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &nowdate, QWidget *parent = nullptr,
           const app::DealEntryState *deal = nullptr)
        : PaperInvoiceForm(PaperFormKind::taxInvoice(), dm, folder, nowdate, parent, deal)
    {
    }
};

class TTaxE_f : public PaperInvoiceForm {
    Q_OBJECT
public:
    TTaxE_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &nowdate, QWidget *parent = nullptr,
            const app::DealEntryState *deal = nullptr)
        : PaperInvoiceForm(PaperFormKind::paperBill(), dm, folder, nowdate, parent, deal)
    {
    }
};

// Registers both windows with the menu's window registry and the deal entry's hooks.
void registerPaperInvoiceWindows();

} // namespace kovantu::invoices
