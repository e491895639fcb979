#pragma once

// The prints of both deal ledgers: "화면" prints the deal grid as it shows; every other kind
// fills the print table (LedgerPrintRow rows) and the header record of one of the nine ledger
// print windows, which present them. The rows are built here without widgets; the windows come
// through the window registry and take the rows through LedgerPrintWindow.

#include "deals/ledgers/balancewalk.h"
#include "deals/ledgers/ledgerview.h"
#include "platform/db/database.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QWidget;

namespace kovantu::app {
class Settings;
class Tdbmdl_f;
class Tmain_f;
class TPeriodManagement_f;
} // namespace kovantu::app

namespace kovantu::grid {
class Grid;
class GridModel;
} // namespace kovantu::grid

namespace kovantu::ledgers {

class TDealManagement_f;

// An amount cell without meaning on its row: the templates paint it in its background colour,
// so it shows empty while a real 0 still prints.
inline constexpr double kPrintBlank = 0.00001;

// One printed row: a goods line, a cash or discount row, or (적요) a whole deal part.
struct LedgerPrintRow {
    int pm_no = 0; // cs_no; the templates group on it
    QString pm_gbcode_first;
    QString pm_typedeal;
    QString pm_date;
    QString pm_date2; // the date on every row of a deal
    QString pm_cu_nick;
    QString pm_pe_name;
    QString pm_note;
    QString pm_memo;
    double pm_supplyamt = 0;
    double pm_taxamt = 0;
    double pm_totalamt = 0;
    double pm_dealamt = 0;
    double pm_payamt = 0;
    double pm_balance = 0;
    QString pm_pr_code;
    QString pm_pr_itemname;
    QString pm_pr_itemtype;
    QString pm_pr_itemunit;
    double pm_ch_qty = 0;
    double pm_ch_price = 0;
    double pm_ch_supplyamt = 0;
    double pm_ch_taxamt = 0;
    double pm_ch_totalamt = 0;

    // A field by its name ("pm_date"), as a template reads it; invalid for another name.
    QVariant value(QStringView field) const;
};
// Every field name, in the order of the fullest print table.
const QStringList &ledgerPrintFields();

enum class LedgerPrintKind {
    // by customer
    General,      // 일반 상세
    Sumup,        // 적요
    Product,      // 거래 상세
    AllDeal,      // 거래액 상세
    AllMemo,      // 메모 상세
    ProductShort, // 거래 간단
    // by period
    PeriodAllDeal, // 거래액 상세
    PeriodSumup,   // 적요
    PeriodAllMemo, // 메모 상세
};

// One print kind: its action, caption, window and the table the window fills with its fields.
struct LedgerPrintKindInfo {
    LedgerPrintKind kind;
    LedgerKind ledger;
    QString action;  // "ac_prt_all", …, "ac_print_sumup"
    QString caption; // "거래처별 거래장 일반 상세", …
    QString window;  // "TDealManagementPRT1_frm", …
    QString table;   // "PrintMT1", "PrintMT2", "PrintMT6"
    QStringList fields; // with the pm_ prefix, in the table's order
};
const std::vector<LedgerPrintKindInfo> &ledgerPrintKinds();
const LedgerPrintKindInfo &ledgerPrintKind(LedgerPrintKind kind);

// The header record of the six windows of the ledger by customer.
struct TReportInfo4 {
    QString CustomerName;
    int cu_no = 0;
    QString cu_code, cu_nick, MyName, InquiryDate, CusName, CusTel, CusFax, MailAdd, MailAdd2, CusAdd, CusMemo;
};
// … and of the three of the ledger by period.
struct TReportInfo {
    QString MyName, InquiryDate;
};

// The customer panel as the ledger by customer shows it.
struct CustomerPanelTexts {
    int cu_no = 0;
    QString code, nick, name, tel1, fax, email, email2, cadd1, cadd2;
};
// "조회일자 : start ~ end"
QString inquiryDateText(const QString &start, const QString &end);
TReportInfo4 customerReportInfo(const CustomerPanelTexts &panel, const app::Settings &settings,
                                const QString &start, const QString &end);
TReportInfo periodReportInfo(const app::Settings &settings, const QString &start, const QString &end);

// What a print window receives before it is shown.
struct LedgerPrint {
    LedgerPrintKind kind = LedgerPrintKind::General;
    TReportInfo4 customerInfo; // the windows of the ledger by customer
    TReportInfo periodInfo;    // … by period
    std::vector<LedgerPrintRow> rows;
};

// Implemented by the nine print windows; the ledger finds it on the window the registry made.
class LedgerPrintWindow {
public:
    virtual ~LedgerPrintWindow() = default;
    virtual void setLedgerPrint(LedgerPrint print) = 0;
};

// ---- the rows ----

// Called once per source row (the gauge's step).
using PrintProgress = std::function<void()>;

// The progress gauge of one fill; it goes away with the object.
class PrintGauge {
public:
    virtual ~PrintGauge() = default;
    virtual void step() = 0;
};

// By customer: the ledger's headers dated in [start, end] (texts "yyyy-mm-dd") and of kinds A–H,
// oldest first, with their lines read in at most two statements (goods lines, cash and discount
// rows). Throws db::DbError.
std::vector<LedgerPrintRow> customerPrintRows(db::Database &db, LedgerPrintKind kind, const CustomerLedger &ledger,
                                              int customer, const QString &start, const QString &end,
                                              const PrintProgress &step = {});

// By period: the given records of the deal list (kPeriodDealFields), in the given order (the
// rows the filter lets through, as shown), of kinds A–H; lines in at most two statements.
std::vector<LedgerPrintRow> periodPrintRows(db::Database &db, LedgerPrintKind kind, const grid::GridModel &list,
                                            const std::vector<int> &records, const PrintProgress &step = {});

// ---- the actions ----

// The boxes, the gauge and the windows of the print actions.
class LedgerPrintHost {
public:
    virtual ~LedgerPrintHost() = default;
    virtual void inform(const QString &text) = 0; // information box
    virtual void error(const QString &text) = 0;  // the gate's refusal, a failed read
    virtual bool isRegistered(const QString &className) const = 0;
    // "화면": the grid's print preview with the page title, the report title under it, the
    // business name in the footer, on the printer ki_printer chooses.
    virtual void previewGrid(const grid::Grid &grid, const QString &title, const QString &reportTitle) = 0;
    // The progress gauge for `maximum` source rows.
    virtual std::unique_ptr<PrintGauge> gauge(int maximum) = 0;
    // Creates the window, hands it the print, shows it modally and destroys it.
    virtual void openPrintWindow(const QString &className, LedgerPrint print) = 0;
};

// The program's: message boxes over `parent`, the gauge, the main window's grid preview and
// the windows of the registry.
class WindowLedgerPrintHost : public LedgerPrintHost {
public:
    WindowLedgerPrintHost(app::Tdbmdl_f &dm, app::Tmain_f *main, QWidget *parent);
    void inform(const QString &text) override;
    void error(const QString &text) override;
    bool isRegistered(const QString &className) const override;
    void previewGrid(const grid::Grid &grid, const QString &title, const QString &reportTitle) override;
    std::unique_ptr<PrintGauge> gauge(int maximum) override;
    void openPrintWindow(const QString &className, LedgerPrint print) override;

private:
    app::Tdbmdl_f &dm_;
    app::Tmain_f *main_;
    QWidget *parent_;
};

// The print actions of a ledger window (ac_prt_… by customer, ac_print_… by period): connected
// to the window's actions of those names, "화면" on, each template kind on while its window is
// registered. A child of the window.
class LedgerPrintActions : public QObject {
    Q_OBJECT
public:
    LedgerPrintActions(TDealManagement_f &ledger, app::Tdbmdl_f &dm);
    LedgerPrintActions(app::TPeriodManagement_f &ledger, app::Tdbmdl_f &dm);
    ~LedgerPrintActions() override;

    // Tests put a recording host in; null: the window's own.
    void setHost(LedgerPrintHost *host);
    // "화면" of the ledger.
    void printScreen();
    // A template kind of the ledger.
    void print(LedgerPrintKind kind);

private:
    void connectActions();
    void enableActions();
    QAction *actionNamed(const QString &name) const;
    bool mayPrint(bool product);

    QWidget *window_;
    TDealManagement_f *byCustomer_ = nullptr;
    app::TPeriodManagement_f *byPeriod_ = nullptr;
    app::Tdbmdl_f &dm_;
    std::unique_ptr<LedgerPrintHost> ownHost_;
    LedgerPrintHost *host_ = nullptr;
};

// The messages of the actions.
inline const QString kPrintChooseCustomer = QStringLiteral("거래처를 선택한 다음 작업을 진행하세요.");
inline const QString kPrintChooseCustomerAfter = QStringLiteral("거래처를 선택한 후 작업을 진행하세요.");
inline const QString kPrintNoRowsCustomer =
    QStringLiteral("출력 가능한 데이터가 없습니다.\r거래처나 거래기간을 새로 설정하여 조회한 다음 출력하세요.");
inline const QString kPrintNoRowsProduct =
    QStringLiteral("출력 가능한 데이터가 없습니다.\r거래처나 거래기간을 새로 설정하여 조회함 다음 출력하세요.");
inline const QString kPrintNoRowsPeriod =
    QStringLiteral("출력 가능한 데이터가 없습니다.\r거래기간을 새로 설정하여 조회한 다음 출력하세요.");

} // namespace kovantu::ledgers
