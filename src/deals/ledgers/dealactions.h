#pragma once

// Every deal action of both deal ledgers: new deals of each kind, the batch collection, payment
// and discount windows, the edit, the four copies, the tax documents one by one and in batches,
// the two settings tabs, the three Excel imports, the delete to the trash and the trash window.
// No widgets: the ledger is a LedgerView, the boxes and the windows come through an ActionHost
// (the window's one uses message boxes and the window registry; tests record). Apart from the
// delete (the trash rule) no action writes to the database.

#include "deals/ledgers/ledgerview.h"

#include <QKeySequence>
#include <QString>
#include <QStringList>

#include <vector>

class QToolButton;
class QWidget;

namespace kovantu::app {
class Tdbmdl_f;
class Tmain_f;
} // namespace kovantu::app

namespace kovantu::ledgers {

// The edit and the copies of a deal deleted since the list was read (another computer, another
// window): nothing is opened and the list is read again.
inline const QString kDealGoneForEdit =
    QStringLiteral("선택한 거래는 이미 삭제되어 수정할 수 없습니다. 거래 LIST를 다시 불러옵니다.");
inline const QString kDealGoneForCopy =
    QStringLiteral("선택한 거래는 이미 삭제되어 복사할 수 없습니다. 거래 LIST를 다시 불러옵니다.");

enum class DealAction {
    // new deals
    Maechul, Banip, Maeip, Banchul, Sugum, Suhal, Jigup, Jihal,
    // batch windows
    SugumBloc, JigupBloc, SuhalBloc, JihalBloc,
    Edit,
    // copies of the clicked deal
    CopySale, CopyBuy, CopyEstimate, CopyOrder,
    // tax documents
    TaxEdi, BilEdi, Tax, Bil, BatchTax, BatchEtax, BatchTaxPaper, BatchEtaxPaper,
    // settings tabs
    TaxSetting, MyungSetting,
    // Excel imports
    ExcelSaleImport, ExcelCollectionImport, ExcelDiscountImport,
    Delete,
    DeletedDealList,
};

// One row of the action table both ledgers build their QActions from.
struct DealActionInfo {
    DealAction action;
    QString name;            // the QAction's object name: "ac_maechul", …; by period the discount
                             // import is "ac_ExcelDiscount", by customer "ac_ExcelDiscountImport"
    QString captionCustomer; // its caption in the ledger by customer
    QString captionPeriod;   // … in the ledger by period
    QKeySequence key;        // empty: none
    QStringList windows;     // classes it opens, in order (list, then entry); all must be registered
};
// Every action in DealAction order.
const std::vector<DealActionInfo> &dealActionTable();
const DealActionInfo &dealActionInfo(DealAction action);
// The action's object name in that ledger.
QString dealActionName(DealAction action, LedgerKind ledger);

// What the actions show and open.
class ActionHost {
public:
    virtual ~ActionHost() = default;
    virtual void inform(const QString &text) = 0;  // information box
    virtual void error(const QString &text) = 0;   // error box (the rights gate's refusal, failures)
    virtual bool confirm(const QString &text) = 0; // Yes/No question; true for Yes
    // A window class that can be opened (registered with the menu's window registry).
    virtual bool isRegistered(const QString &className) const = 0;
    // Creates the window, shows it modally and destroys it. False when no window was made or it
    // ended by an exception (the action then skips its after-close step).
    virtual bool openModal(const QString &className) = 0;
    // The open MDI child of that class brought to the front, else a new one owned by `owner`
    // (it closes with it) and shown.
    virtual void showList(const QString &className, QWidget *owner) = 0;
    // GetElecTaxState (it may offer the link settings dialog itself).
    virtual QString elecTaxState() = 0;
    // Runs a main-menu item as if clicked ("MDeletedDealList").
    virtual void runMenuItem(const QString &name) = 0;
};

// The window's host: QMessageBox boxes over `parent`, the windows of the registry created for
// the main window, GetElecTaxState on the data module and the main menu's items.
class WindowActionHost : public ActionHost {
public:
    WindowActionHost(app::Tmain_f *main, QWidget *parent);
    void inform(const QString &text) override;
    void error(const QString &text) override;
    bool confirm(const QString &text) override;
    bool isRegistered(const QString &className) const override;
    bool openModal(const QString &className) override;
    void showList(const QString &className, QWidget *owner) override;
    QString elecTaxState() override;
    void runMenuItem(const QString &name) override;

private:
    app::Tmain_f *main_;
    QWidget *parent_;
};

// A title-bar drop-down button of a ledger is on only while an item of its menu (or of a
// submenu) is on, and follows its items from then on; while off it offers no hint either.
void followMenuItems(QToolButton *button);

class DealActions {
public:
    // Rights are read from dm's signed-in employee row; the delete writes on dm.FDConnection1.
    DealActions(app::Tdbmdl_f &dm, LedgerView &ledger, ActionHost &host);

    // Runs the action as its button, menu item or key does: the rights gate (each flag in the
    // table's order; a refusal shows the gate's message through host.error and ends it), the
    // checks of what the opened window needs, the hand-over (ledger fields and caller tags),
    // the window, then the after-close step (refresh and refocus, refocus, …). A database
    // error of the delete is shown in one sentence. Nothing happens when isAvailable is false.
    void run(DealAction action);

    // Whether every window the action opens is registered; the ledger disables it otherwise.
    bool isAvailable(DealAction action) const;

    // The warning a new-deal action of the ledger by customer shows for a customer kind
    // (cu_gubun); empty when that kind is not warned (a mixed partner "M" never is).
    static QString warningFor(DealAction action, const QString &customerKind);

private:
    void newDeal(DealAction action);
    void batch(DealAction action);
    void edit();
    void copy(DealAction action);
    void invoice(DealAction action);
    void setting(DealAction action);
    void import(DealAction action);
    void moveToTrash();
    bool open(const QString &className);
    // The clicked header as stored now: hands its customer over (cu_no) and true; false when
    // it is gone, after saying `gone` and reading the list again.
    bool handOverStoredCustomer(int header, const QString &gone);
    // After a window or a delete that may have written deals: the open ledger by customer shows
    // the stored balances again.
    void balancesChanged();

    app::Tdbmdl_f &dm_;
    LedgerView &ledger_;
    ActionHost &host_;
};

} // namespace kovantu::ledgers
