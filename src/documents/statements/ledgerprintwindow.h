#pragma once

// The nine print windows of the two deal ledgers: the ledger's print rows and header record laid
// out through the kind's template, with the ki_ settings panel (printer, print items by
// customer, margins).

#include "deals/ledgers/ledgerprint.h"
#include "documents/statements/printframe.h"

class QCheckBox;
class QComboBox;
class QSpinBox;

namespace kovantu::statements {

// The window of a print kind; its class name is the kind's window ("TDealManagementPRT1_frm" …).
class TLedgerPrint_frm : public TemplatePrintWindow, public ledgers::LedgerPrintWindow {
    Q_OBJECT
public:
    // `mainWindow`: whose place the window takes when it shows; null leaves it where it is.
    TLedgerPrint_frm(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, ledgers::LedgerPrintKind kind,
                     QWidget *mainWindow = nullptr, QWidget *parent = nullptr);

    void setLedgerPrint(ledgers::LedgerPrint print) override;
    const ledgers::LedgerPrint &ledgerPrint() const { return print_; }
    ledgers::LedgerPrintKind kind() const { return kind_; }
    bool byCustomer() const;

    QComboBox *cmb_printer;
    QCheckBox *cb_custview = nullptr, *cb_monthtotal = nullptr, *cb_alltotal = nullptr; // by customer
    QSpinBox *spedt_top, *spedt_left;

protected:
    std::unique_ptr<report::PageSource> buildPages() override;
    app::SettingValues settingValues() const override;
    app::MailDocument mailTarget() const override;
    void showEvent(QShowEvent *event) override;

private:
    void FormCreate();

    ledgers::LedgerPrintKind kind_;
    QWidget *mainWindow_;
    ledgers::LedgerPrint print_;
};

// Registers the nine windows under their class names.
void registerLedgerPrintWindows();

} // namespace kovantu::statements
