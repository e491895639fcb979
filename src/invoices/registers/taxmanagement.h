#pragma once

// The tax invoice register "세금계산서관리" and the bill register "계산서관리": one window
// class over the pair descriptor, with the texts, files and names of each register in its
// RegisterWindowKind. The register lists the documents of a period with the clicked one's item
// rows and a summary panel, and opens the document, batch and export windows by class name.

#include "invoices/paper/invoicekind.h"
#include "invoices/paper/invoiceviews.h"
#include "invoices/registers/registerrules.h"
#include "platform/ini/inifile.h"

#include <QDate>
#include <QString>
#include <QWidget>

#include <optional>
#include <utility>
#include <vector>

class QAction;
class QDateEdit;
class QLabel;
class QMenu;
class QPushButton;
class QSplitter;
class QToolButton;

namespace kovantu::app {
class AmountBox;
class ProgramFolder;
class Tdbmdl_f;
class TpublicDate2_f;
} // namespace kovantu::app

namespace kovantu::grid {
class Grid;
class RegisterLayout;
class SplitterKeeper;
} // namespace kovantu::grid

namespace kovantu::invoices {

// What tells the two registers apart beyond the document pair itself.
struct RegisterWindowKind {
    const InvoiceKind &kind;
    QString className;      // "TTaxManagement_f"
    QString unit;           // "TaxManagement": EdocCaller, the splitter key, the layout files
    QString title;          // "세금계산서관리": caption, title, proposed Excel file name
    QString printHeader;    // "세금계산서"
    QString urlCaption;     // "전자세금계산서 관리"
    QString editWarning;
    QString deleteWarning;
    QString batchWindow;    // "TBatchTax_f"
    QString homeTaxWindow;  // "THomeTaxExportTax_f"
    QString copyElecAction; // "ac_renewElec" / "ac_renewEDI"
    std::vector<std::pair<QString, QString>> helpPages; // page id, caption
};
const RegisterWindowKind &taxRegisterKind();
const RegisterWindowKind &billRegisterKind();

// The question of a paper copy of a document with 5 item rows or more.
extern const QString kPaperCopyQuestion;

class TaxRegisterWindow : public QWidget, public InvoiceRegisterView {
    Q_OBJECT
public:
    TaxRegisterWindow(const RegisterWindowKind &kind, app::Tdbmdl_f &dm, const app::ProgramFolder &folder,
                      const QDate &nowdate, QWidget *parent = nullptr);
    ~TaxRegisterWindow() override;

    const RegisterWindowKind &registerKind() const { return k_; }

    // InvoiceRegisterView: the clicked document as the list holds it now (found by its key,
    // whatever reloads moved it; nullopt when it is no longer listed or none was clicked), its
    // item rows, the reload and the summary.
    std::optional<RegisterDocRow> selectedDocument() const override;
    std::vector<RegisterItemRow> items() const override;
    void dbRefresh() override;
    void FilterValueToEdit() override;

    // Selection fields: the key of the document last clicked, and its record when clicked.
    int SelectNO = 0;
    int Tax_SelLine = 0;
    int &TaxE_SelLine = Tax_SelLine; // the bill register's name of it

    QLabel *lab_title;
    QDateEdit *startdate, *enddate;
    QPushButton *btn_date, *btn_view;
    QToolButton *btn_elec, *btn_copy, *btn_help;
    grid::Grid *taGrid1TV1, *taGrid2TV1;
    QSplitter *SplitterTaxManagement;
    QWidget *pnl_list;
    app::TpublicDate2_f *publicDate2_f1;
    app::AmountBox *edt_ESaleCount, *edt_ESaleSupply, *edt_ESaleTax = nullptr, *edt_ESaleAmt = nullptr;
    app::AmountBox *edt_PSaleCount, *edt_PSaleSupply, *edt_PSaleTax = nullptr, *edt_PSaleAmt = nullptr;
    app::AmountBox *edt_SaleCount, *edt_SaleSupply, *edt_SaleTax = nullptr, *edt_SaleAmt = nullptr;
    app::AmountBox *edt_BuyCount, *edt_BuySupply, *edt_BuyTax = nullptr, *edt_BuyAmt = nullptr;

    QAction *ac_NewPaper, *ac_NewElec, *ac_NewElecBatch, *ac_edt, *ac_del, *ac_renewElec, *ac_renewPaper;
    QAction *ac_HomeTax, *ac_urlOpen, *ac_excel, *ac_print, *ac_findpanel, *ac_ext;
    QAction *ac_SettingSave1, *ac_SettingOriginal1, *ac_SettingSave2, *ac_SettingOriginal2;
    QMenu *pm_elec, *pm_copy, *pm_help;

public slots:
    void ac_NewPaperExecute();
    void ac_NewElecExecute();
    void ac_NewElecBatchExecute();
    void ac_edtExecute();
    void ac_delExecute();
    void ac_renewElecExecute();
    void ac_renewPaperExecute();
    void ac_HomeTaxExecute();
    void ac_urlOpenExecute();
    void ac_excelExecute();
    void ac_printExecute();
    void ac_findpanelExecute();
    void btn_viewClick();
    // A mouse click on a list cell: selects the document and loads its item rows.
    void listCellClick(int record);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormCreate(const QDate &nowdate);
    void FormShow();
    bool allowed(const QString &right);
    // False when the link state says the chosen service is not set up.
    bool eTaxGate();
    // The clicked document's record now, or -1 after telling why there is none.
    int selectedRecordOrTell();
    // Opens a registered window of that class modally; false when none is registered.
    bool openModal(const QString &className, bool mainGeometry = false);
    void tell(const QString &text);
    bool ask(const QString &text);
    void closeWindow();

    const RegisterWindowKind &k_;
    app::Tdbmdl_f &dm_;
    const app::ProgramFolder &folder_;
    ini::IniFile userIni_;
    grid::RegisterLayout *listLayout_ = nullptr;
    grid::RegisterLayout *itemLayout_ = nullptr;
    grid::SplitterKeeper *splitter_ = nullptr;
    bool shown_ = false;
};

class TTaxManagement_f : public TaxRegisterWindow {
    Q_OBJECT
public:
    TTaxManagement_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &nowdate,
                     QWidget *parent = nullptr)
        : TaxRegisterWindow(taxRegisterKind(), dm, folder, nowdate, parent)
    {
    }
};

class TTaxEManagement_f : public TaxRegisterWindow {
    Q_OBJECT
public:
    TTaxEManagement_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &nowdate,
                      QWidget *parent = nullptr)
        : TaxRegisterWindow(billRegisterKind(), dm, folder, nowdate, parent)
    {
    }
};

} // namespace kovantu::invoices
