/*
 * Carries out the ledgers' commands: new deals, edits, copies, invoices, imports and the trash.
 * run() finds the action in a fixed table, checks that its windows are registered, and passes it
 * to a handler, which checks the right and the selection. The handler then writes what the window
 * will need into shared state, the ledger's public fields and callerTags, before it opens the
 * window. Modal windows run inside open(), so the code after it sees the finished work and
 * refreshes balances and focus. Messages and windows go through ActionHost, whose implementation
 * for the real main window is here too.
 */
#include "deals/ledgers/dealactions.h"

#include "app/dbmdl.h"
#include "app/libmain.h"
#include "app/main.h"
#include "app/mainmenu.h"
#include "deals/ledgers/dealtrash.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/errors.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QSqlQuery>
#include <QToolButton>

#include <algorithm>
#include <memory>

namespace kovantu::ledgers {

namespace {

using app::callerTags;

const QString kYes = QStringLiteral("Y");

// clang-format off
const std::vector<DealActionInfo> &table()
{
    // The rows must stand in the order of the DealAction enumerators, because dealActionInfo()
    // uses the enum value as the index. A new action needs its row at the same position, or each
    // later action gets its neighbour's name, shortcut and windows. The last column lists the
    // windows that must be registered; Delete needs none.
    static const std::vector<DealActionInfo> t{
        {DealAction::Maechul, "ac_maechul", "매출 F2", "매출", QKeySequence(Qt::Key_F2), {"TDeal_f"}},
        {DealAction::Banip, "ac_banip", "반입", "반입", QKeySequence(Qt::CTRL | Qt::Key_F2), {"TDeal_f"}},
        {DealAction::Maeip, "ac_maeip", "매입", "매입", QKeySequence(Qt::Key_F3), {"TDeal_f"}},
        {DealAction::Banchul, "ac_banchul", "반출", "반출", QKeySequence(Qt::CTRL | Qt::Key_F3), {"TDeal_f"}},
        {DealAction::Sugum, "ac_sugum", "수금[F4]", "수금", QKeySequence(Qt::Key_F4), {"TDeal_f"}},
        {DealAction::Suhal, "ac_suhal", "수할", "수할", QKeySequence(Qt::Key_F5), {"TDeal_f"}},
        {DealAction::Jigup, "ac_jigup", "지불", "지불", QKeySequence(Qt::Key_F6), {"TDeal_f"}},
        {DealAction::Jihal, "ac_jihal", "지할", "지할", QKeySequence(Qt::Key_F7), {"TDeal_f"}},
        {DealAction::SugumBloc, "ac_sugumbloc", "일괄수금", "일괄수금", QKeySequence(Qt::CTRL | Qt::Key_F4), {"TPayment_f"}},
        {DealAction::JigupBloc, "ac_jigupbloc", "일괄지불", "일괄지불", QKeySequence(Qt::CTRL | Qt::Key_F6), {"TPayment_f"}},
        {DealAction::SuhalBloc, "ac_suhalbloc", "일괄 수금할인", "일괄 수금할인", QKeySequence(Qt::CTRL | Qt::Key_F5), {"TDiscount_f"}},
        {DealAction::JihalBloc, "ac_jihalbloc", "일괄 지불 할인", "일괄 지불할인", QKeySequence(Qt::CTRL | Qt::Key_F7), {"TDiscount_f"}},
        {DealAction::Edit, "ac_edt", "수정", "수정", QKeySequence(Qt::Key_F8), {"TDeal_f"}},
        {DealAction::CopySale, "ac_sale", "매출로 복사", "매출로 복사", {}, {"TDeal_f"}},
        {DealAction::CopyBuy, "ac_buy", "매입으로 복사", "매입으로 복사", {}, {"TDeal_f"}},
        {DealAction::CopyEstimate, "ac_estimate", "견적서로 복사", "견적서로 복사", {}, {"TEstimateManagement_f", "TEstimate_f"}},
        {DealAction::CopyOrder, "ac_order", "발주서로 복사", "발주서로 복사", {}, {"TOrderManagement_f", "TOrder_f"}},
        {DealAction::TaxEdi, "ac_tax_edi", "전자세금계산서", "전자세금계산서", {}, {"THiworks_f"}},
        {DealAction::BilEdi, "ac_bil_edi", "전자계산서", "전자계산서", {}, {"THiworksE_f"}},
        {DealAction::Tax, "ac_tax", "종이세금계산서", "종이세금계산서", {}, {"TTax_f"}},
        {DealAction::Bil, "ac_bil", "종이계산서", "종이계산서", {}, {"TTaxE_f"}},
        {DealAction::BatchTax, "ac_batchtax", "전자세금계산서", "전자세금계산서", {}, {"TBatchTax_f"}},
        {DealAction::BatchEtax, "ac_batchEtax", "전자계산서", "전자계산서", {}, {"TBatchTaxE_f"}},
        {DealAction::BatchTaxPaper, "ac_batchtaxpaper", "종이세금계산서", "종이세금계산서", {}, {"TBatchTaxPaper_f"}},
        {DealAction::BatchEtaxPaper, "ac_batchEtaxpaper", "종이계산서", "종이계산서", {}, {"TBatchTaxEPaper_f"}},
        {DealAction::TaxSetting, "ac_taxsetting", "[세금]계산서 설정", "[세금]계산서 설정", {}, {"TSetting_f"}},
        {DealAction::MyungSetting, "ac_myungsetting", "거래명세서 설정", "거래명세서 설정", {}, {"TSetting_f"}},
        {DealAction::ExcelSaleImport, "ac_ExcelSaleImport", "거래", "거래", {}, {"Tsale_import_f"}},
        {DealAction::ExcelCollectionImport, "ac_ExcelCollectionImport", "결제", "결제", {}, {"Tcollection_import_f"}},
        {DealAction::ExcelDiscountImport, "ac_ExcelDiscountImport", "할인", "할인", {}, {"TDiscountImport_f"}},
        {DealAction::Delete, "ac_del", "삭제", "삭제", QKeySequence(Qt::Key_F9), {}},
        {DealAction::DeletedDealList, "ac_deletedeallist", "휴지통", "휴지통", {}, {"TDeletedDealList_f"}},
    };
    return t;
}

// What a new deal hands over; gkind empty for the returns, which leave it as it was.
struct NewDealKinds {
    // Kind letters written to the ledger's gkind, mae_gerae, su_gerae and hal_gerae. Unlike gkind,
    // an empty su or hal is still written, so a return clears those two.
    QString gkind, mae, su, hal;
    QString warnedKind; // the customer kind the ledger by customer warns about
};
// The eight actions fall into two sides: A, D, E, G with warned kind "I", and B, C, F, H with "O".
// For example Sugum gives gkind E with the set A, E, G, while Jigup gives F with B, F, H. Other
// actions get all fields empty.
NewDealKinds newDealKinds(DealAction a)
{
    switch (a) {
    case DealAction::Maechul: return {"A", "A", "E", "G", "I"};
    case DealAction::Banip: return {"", "D", "", "", "I"};
    case DealAction::Maeip: return {"B", "B", "F", "H", "O"};
    case DealAction::Banchul: return {"", "C", "", "", "O"};
    case DealAction::Sugum: return {"E", "A", "E", "G", "I"};
    case DealAction::Suhal: return {"G", "A", "E", "G", "I"};
    case DealAction::Jigup: return {"F", "B", "F", "H", "O"};
    case DealAction::Jihal: return {"H", "B", "F", "H", "O"};
    default: return {};
    }
}
// clang-format on

const QString kMixedNote =
    QStringLiteral("\n\n참고) 혼합거래가 이뤄지는 거래처는 거래처등록에서 혼합처로 수정하세요.");

// Builds the question asked when a customer is registered for the opposite side. The deal word is
// inserted twice into one shared text. The note about mixed customers follows each warning except
// those of Sugum and Suhal.
QString warningText(DealAction a)
{
    const auto body = [](const QString &registered, const QString &deal) {
        return registered + QStringLiteral("\n특수한 경우(예 : 거래정리, 잔고맞춤...)가 아니고는 ") + deal
               + QStringLiteral("거래를 하지 않는것\n이 좋습니다. 그래도 ") + deal
               + QStringLiteral("거래를 하려면 [예]를 클릭하세요.");
    };
    const QString supplier = QStringLiteral("매입처로 등록된거래처 입니다.");
    const QString buyer = QStringLiteral("매출처로 등록된거래처 입니다.");
    switch (a) {
    case DealAction::Maechul: return body(supplier, QStringLiteral("매출")) + kMixedNote;
    case DealAction::Maeip:
    case DealAction::Jigup: return body(buyer, QStringLiteral("매입")) + kMixedNote;
    case DealAction::Jihal: return body(QStringLiteral("매출처로 등록된 거래처입니다."), QStringLiteral("매입")) + kMixedNote;
    case DealAction::Sugum:
    case DealAction::Suhal: return body(supplier, QStringLiteral("수금"));
    case DealAction::Banip: return body(supplier, QStringLiteral("반입")) + kMixedNote;
    case DealAction::Banchul: return body(buyer, QStringLiteral("반출")) + kMixedNote;
    default: return {};
    }
}

// Compares enum values, so the eight new-deal actions must stay together, with Maechul first and
// Jihal last. An action inserted between them would count as a new deal.
bool isNewDeal(DealAction a)
{
    return a >= DealAction::Maechul && a <= DealAction::Jihal;
}

const QString kChooseCustomer = QStringLiteral("거래처를 선택한 후 작업을 진행하세요.");

} // namespace

const std::vector<DealActionInfo> &dealActionTable()
{
    return table();
}

// at() throws std::out_of_range for a value beyond the table instead of reading past its end.
const DealActionInfo &dealActionInfo(DealAction action)
{
    return table().at(size_t(action));
}

// The table holds one name per action; the discount import is the one action whose name differs by
// ledger, so the period ledger's name is substituted here.
QString dealActionName(DealAction action, LedgerKind ledger)
{
    if (action == DealAction::ExcelDiscountImport && ledger == LedgerKind::Period)
        return QStringLiteral("ac_ExcelDiscount");
    return dealActionInfo(action).name;
}

// ---------------------------------------------------------------- the window's host

WindowActionHost::WindowActionHost(app::Tmain_f *main, QWidget *parent) : main_(main), parent_(parent) {}

void WindowActionHost::inform(const QString &text)
{
    QMessageBox::information(parent_, app::applicationTitle(), text);
}

void WindowActionHost::error(const QString &text)
{
    QMessageBox::critical(parent_, app::applicationTitle(), text);
}

bool WindowActionHost::confirm(const QString &text)
{
    // Anything but Yes counts as a refusal, including closing the box with Escape.
    return QMessageBox::question(parent_, app::applicationTitle(), text, QMessageBox::Yes | QMessageBox::No)
           == QMessageBox::Yes;
}

bool WindowActionHost::isRegistered(const QString &className) const
{
    return app::isWindowRegistered(className);
}

// True means that the dialog ran, not that the user accepted it: the result of exec() is dropped,
// so callers refresh after a cancel too. False covers no main window, no form created, a form that
// is no QDialog, and a std::exception leaving the dialog.
bool WindowActionHost::openModal(const QString &className)
{
    if (!main_)
        return false;
    // The unique_ptr deletes the form on each way out. A parent set below does not lead to a
    // second delete, since a deleted QObject takes itself off its parent's child list.
    std::unique_ptr<QWidget> form(app::createRegisteredWindow(className, *main_));
    if (!form)
        return false;
    // setParent() with flags replaces the window flags, so the old ones are passed along.
    // Qt::Dialog keeps the form a window of its own; without it the form would be embedded in its
    // new parent.
    if (!form->parentWidget())
        form->setParent(app::dialogOwner(parent_, main_), form->windowFlags() | Qt::Dialog);
    try {
        if (auto *dialog = qobject_cast<QDialog *>(form.get()))
            dialog->exec();
        else
            return false;
    } catch (const std::exception &) {
        return false;
    }
    return true;
}

// Shows a list window in the MDI area, at most one per class name as far as this method opens
// them. It returns at once, unlike openModal(), so a modal form can be opened on top of it.
void WindowActionHost::showList(const QString &className, QWidget *owner)
{
    if (!main_)
        return;
    QMdiArea *area = main_->mdiArea();
    // An open window is recognised by the object name of its inner widget, so a registered form
    // must carry its class name as objectName to be found again. A window found here keeps the
    // owner it was opened with.
    for (QMdiSubWindow *sub : area->subWindowList())
        if (sub->widget() && sub->widget()->objectName() == className) {
            area->setActiveSubWindow(sub);
            return;
        }
    QWidget *form = app::createRegisteredWindow(className, *main_);
    if (!form)
        return;
    // Closing the sub-window deletes it, so the next call finds none and creates a fresh form. The
    // sub-window is also the receiver of the owner's destroyed signal below, so that connection
    // ends by itself if the list is closed first.
    form->setAttribute(Qt::WA_DeleteOnClose);
    QMdiSubWindow *sub = area->addSubWindow(form);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    // Owned by the ledger: it goes when the ledger goes.
    if (owner)
        QObject::connect(owner, &QObject::destroyed, sub, &QMdiSubWindow::close);
    sub->show();
    area->setActiveSubWindow(sub);
}

QString WindowActionHost::elecTaxState()
{
    // Without a main window the answer is "Setting", one of the three states invoice() accepts, so
    // the action is not stopped at that point.
    return main_ ? app::GetElecTaxState(main_->dataModule(), parent_) : QStringLiteral("Setting");
}

void WindowActionHost::runMenuItem(const QString &name)
{
    if (main_ && main_->menu)
        main_->menu->run(name);
}

namespace {

// The items a menu offers, its submenus' included; separators and submenu entries are none.
void collectItems(const QMenu *menu, QList<QAction *> &items)
{
    // Goes down into submenus at any depth, so that just the entries a user can trigger are
    // collected.
    for (QAction *a : menu->actions()) {
        if (a->isSeparator())
            continue;
        if (a->menu())
            collectItems(a->menu(), items);
        else
            items << a;
    }
}

} // namespace

// Keeps a tool button enabled as long as at least one item of its menu is. The items are collected
// once, here, so actions added to the menu later are not followed; call this after the menu is
// filled.
void followMenuItems(QToolButton *button)
{
    const QMenu *menu = button->menu();
    if (!menu)
        return;
    QList<QAction *> items;
    collectItems(menu, items);
    const QString hint = button->toolTip();
    // The lambda holds plain action pointers and reads all of them on each change, so the
    // collected actions must live as long as the button follows them. The tooltip is saved
    // beforehand because a disabled button shows none and must get it back.
    const auto follow = [button, items, hint] {
        // any_of is false for an empty list, so a menu without items leaves its button disabled.
        const bool on = std::any_of(items.begin(), items.end(), [](const QAction *a) { return a->isEnabled(); });
        button->setEnabled(on);
        button->setToolTip(on ? hint : QString());
    };
    for (QAction *a : items)
        QObject::connect(a, &QAction::changed, button, follow);
    // Sets the starting state, since changed is emitted only on later changes.
    follow();
}

// ---------------------------------------------------------------- the actions

DealActions::DealActions(app::Tdbmdl_f &dm, LedgerView &ledger, ActionHost &host)
    : dm_(dm), ledger_(ledger), host_(host)
{
}

// Every window in the action's row must be registered: CopyEstimate needs both its list and its
// entry form. An action with no windows, such as Delete, passes.
bool DealActions::isAvailable(DealAction action) const
{
    for (const QString &w : dealActionInfo(action).windows)
        if (!host_.isRegistered(w))
            return false;
    return true;
}

// Empty means that there is nothing to ask. Maechul for a customer of kind "I" returns the
// supplier warning; for kind "O" it returns an empty text, while Banchul does the reverse.
QString DealActions::warningFor(DealAction action, const QString &customerKind)
{
    if (!isNewDeal(action) || customerKind != newDealKinds(action).warnedKind)
        return {};
    return warningText(action);
}

bool DealActions::open(const QString &className)
{
    return host_.openModal(className);
}

void DealActions::run(DealAction action)
{
    // An action whose windows are not registered does nothing and shows no message.
    if (!isAvailable(action))
        return;
    // A UserError or DbError from a handler ends the action and becomes a message here. Fields and
    // tags written before the throw keep their new values; nothing is rolled back.
    try {
        switch (action) {
        case DealAction::SugumBloc:
        case DealAction::JigupBloc:
        case DealAction::SuhalBloc:
        case DealAction::JihalBloc: batch(action); break;
        case DealAction::Edit: edit(); break;
        case DealAction::CopySale:
        case DealAction::CopyBuy:
        case DealAction::CopyEstimate:
        case DealAction::CopyOrder: copy(action); break;
        case DealAction::TaxEdi:
        case DealAction::BilEdi:
        case DealAction::Tax:
        case DealAction::Bil:
        case DealAction::BatchTax:
        case DealAction::BatchEtax:
        case DealAction::BatchTaxPaper:
        case DealAction::BatchEtaxPaper: invoice(action); break;
        case DealAction::TaxSetting:
        case DealAction::MyungSetting: setting(action); break;
        case DealAction::ExcelSaleImport:
        case DealAction::ExcelCollectionImport:
        case DealAction::ExcelDiscountImport: import(action); break;
        case DealAction::Delete: moveToTrash(); break;
        case DealAction::DeletedDealList: host_.runMenuItem(QStringLiteral("MDeletedDealList")); break;
        // Takes the eight new deals. An action added to the enum without a case of its own would
        // land here too and open the deal form with empty kinds.
        default: newDeal(action); break;
        }
    } catch (const UserError &e) {
        host_.error(e.message());
    } catch (const db::DbError &e) {
        host_.error(QStringLiteral("거래 내용을 읽지 못했습니다: ") + e.text());
    }
}

// In the ledger by customer a customer must be selected, and a mismatch with its registered kind
// must be confirmed. The period ledger has neither step and hands over no customer.
void DealActions::newDeal(DealAction action)
{
    app::CheckPermission(dm_, QStringLiteral("da_deal_i"));
    const NewDealKinds k = newDealKinds(action);
    const bool byCustomer = ledger_.ledgerKind() == LedgerKind::Customer;
    if (byCustomer) {
        const std::optional<QString> customerKind = ledger_.selectedCustomerKind();
        if (!customerKind) {
            host_.inform(action == DealAction::Suhal ? QStringLiteral("거래처를 선택한 다음 작업을 진행하세요.")
                                                     : kChooseCustomer);
            return;
        }
        // Comes before the question, so the clicked deal is forgotten even when the user answers
        // No.
        ledger_.forgetClickForEdit();
        if (const QString warning = warningFor(action, *customerKind); !warning.isEmpty() && !host_.confirm(warning))
            return;
    }
    callerTags.DealOpenMode = ledger_.name();
    ledger_.WorkKind = QStringLiteral("ins");
    // The returns D and C keep the previous gkind; the three fields after it are overwritten in
    // each case.
    if (!k.gkind.isEmpty())
        ledger_.gkind = k.gkind;
    ledger_.mae_gerae = k.mae;
    ledger_.su_gerae = k.su;
    ledger_.hal_gerae = k.hal;
    // Clears a customer left by an earlier edit or copy, so that the deal form does not start with
    // it.
    if (!byCustomer)
        ledger_.cu_no = 0;
    if (!open(QStringLiteral("TDeal_f")))
        return;
    balancesChanged();
    ledger_.refocus();
    if (byCustomer)
        ledger_.clearSearch();
}

void DealActions::batch(DealAction action)
{
    app::CheckPermission(dm_, QStringLiteral("da_deal_i"));
    ledger_.forgetClickForEdit();
    callerTags.DealOpenMode = ledger_.name();
    QString window;
    // Two windows serve four actions, and the letter tells them apart: JigupBloc puts F in
    // su_gerae and opens TPayment_f, JihalBloc puts H in hal_gerae and opens TDiscount_f. The
    // field not used keeps its earlier value.
    switch (action) {
    case DealAction::SugumBloc: ledger_.su_gerae = QStringLiteral("E"); window = QStringLiteral("TPayment_f"); break;
    case DealAction::JigupBloc: ledger_.su_gerae = QStringLiteral("F"); window = QStringLiteral("TPayment_f"); break;
    case DealAction::SuhalBloc: ledger_.hal_gerae = QStringLiteral("G"); window = QStringLiteral("TDiscount_f"); break;
    default: ledger_.hal_gerae = QStringLiteral("H"); window = QStringLiteral("TDiscount_f"); break;
    }
    if (!open(window))
        return;
    balancesChanged();
    ledger_.refocus();
    ledger_.clearSearch();
}

void DealActions::edit()
{
    app::CheckPermission(dm_, QStringLiteral("da_deal_e"));
    const std::optional<ClickedDeal> clicked = ledger_.clickedDeal();
    // A click alone is not enough: the details of the clicked deal must be there as well.
    if (!clicked || !ledger_.clickedDealHasDetails()) {
        host_.inform(ledger_.ledgerKind() == LedgerKind::Customer
                         ? QStringLiteral("거래 LIST에서 수정할 거래를 먼저 선택(클릭)하고 수정 작업을 진행하세요.")
                         : QStringLiteral("거래 LIST에서 수정할 거래를 먼저 선택(클릭)하시고 수정 작업을 진행하세요."));
        return;
    }
    // Looked up before WorkKind and SelectNO are set, so a deal that has since disappeared leaves
    // both as they were.
    if (!handOverStoredCustomer(clicked->header, kDealGoneForEdit))
        return;
    callerTags.DealOpenMode = ledger_.name();
    ledger_.WorkKind = QStringLiteral("edt");
    ledger_.SelectNO = clicked->header;
    if (!open(QStringLiteral("TDeal_f")))
        return;
    balancesChanged();
    ledger_.refocus();
    ledger_.clearSearch();
}

void DealActions::copy(DealAction action)
{
    // One row of differences between the four copies; the steps after the switch are common to
    // them. With document true the tag goes to DocOpenMode and a list is shown first; otherwise it
    // goes to DealOpenMode.
    struct Copy {
        QStringList rights;
        QString refusal;
        QString mode; // the ledger's name replaces "Deal" by "Period"
        bool document;
        QString list, entry;
    };
    Copy c;
    switch (action) {
    case DealAction::CopySale:
        c = {{"da_deal_i"}, "매출로 복사할 매출 또는 매입 거래를 선택하세요.", "Sale", false, {}, "TDeal_f"};
        break;
    case DealAction::CopyBuy:
        c = {{"da_deal_i"}, "매입으로 복사할 매입 또는 매출 거래를 선택하세요.", "Buy", false, {}, "TDeal_f"};
        break;
    case DealAction::CopyEstimate:
        c = {{"da_estimate", "da_estimate_i"}, "견적서로 복사할 매출 또는 매입 거래를 선택하세요.", "Estimate", true,
             "TEstimateManagement_f", "TEstimate_f"};
        break;
    default:
        c = {{"da_management", "da_management_i"}, "발주서로 복사할 매입 또는 매출 거래를 선택하세요.", "Order", true,
             "TOrderManagement_f", "TOrder_f"};
        break;
    }
    // Each right in the list is checked, so the document copies need the general right and the
    // insert right.
    for (const QString &right : c.rights)
        app::CheckPermission(dm_, right);
    if (ledger_.ledgerKind() == LedgerKind::Customer && !ledger_.selectedCustomerKind()) {
        host_.inform(QStringLiteral("거래처를 선택하세요."));
        return;
    }
    // The kind of the deal SelectNO names, not of whatever row now stands where it was clicked.
    const std::optional<ClickedDeal> clicked = ledger_.clickedDeal();
    // Copies start from a sale (A) or a purchase (B); payments, discounts and returns are refused
    // with the text of the chosen target.
    if (!clicked || (clicked->kind != QLatin1String("A") && clicked->kind != QLatin1String("B"))) {
        host_.inform(c.refusal);
        return;
    }
    if (!handOverStoredCustomer(clicked->header, kDealGoneForCopy))
        return;
    ledger_.SelectNO = clicked->header;
    // The tag joins the ledger and the target: CopySale gives "DealSale" from the ledger by
    // customer and "PeriodSale" from the period ledger.
    const QString mode =
        (ledger_.ledgerKind() == LedgerKind::Customer ? QStringLiteral("Deal") : QStringLiteral("Period")) + c.mode;
    if (c.document) {
        host_.showList(c.list, ledger_.ledgerWidget());
        callerTags.DocOpenMode = mode;
    } else {
        callerTags.DealOpenMode = mode;
    }
    if (!open(c.entry))
        return;
    // Copies to an estimate or an order skip the balance refresh; copies to a sale or a purchase
    // need it.
    if (!c.document)
        balancesChanged();
    ledger_.refocus();
}

void DealActions::invoice(DealAction action)
{
    app::CheckPermission(dm_, QStringLiteral("da_tax"));
    app::CheckPermission(dm_, QStringLiteral("da_tax_i"));
    const bool byCustomer = ledger_.ledgerKind() == LedgerKind::Customer;
    // Single forms invoice one deal or customer and need a selection; the batch forms open without
    // one.
    const bool single = action == DealAction::TaxEdi || action == DealAction::BilEdi || action == DealAction::Tax
                        || action == DealAction::Bil;
    const bool electronic = action == DealAction::TaxEdi || action == DealAction::BilEdi
                            || action == DealAction::BatchTax || action == DealAction::BatchEtax;
    if (single && byCustomer && !ledger_.selectedCustomerKind()) {
        host_.inform(kChooseCustomer);
        return;
    }
    // An electronic form takes its receiver from the clicked deal; without one it has none.
    if (!byCustomer && (action == DealAction::TaxEdi || action == DealAction::BilEdi) && !ledger_.clickedDeal()) {
        host_.inform(QStringLiteral("거래 LIST에서 계산서를 발급할 거래를 먼저 선택(클릭)하고 발급 작업을 진행하세요."));
        return;
    }
    // The forms read cu_no too: the clicked deal's customer, not what a new deal left there.
    if (const std::optional<ClickedDeal> clicked = ledger_.clickedDeal(); single && !byCustomer && clicked)
        ledger_.cu_no = clicked->customer;
    // Asked for electronic forms alone, after the selection checks. A state other than these three
    // ends the action without a message.
    if (electronic) {
        const QString state = host_.elecTaxState();
        if (state != QLatin1String("SmileEDI") && state != QLatin1String("Hiworks") && state != QLatin1String("Setting"))
            return;
    }
    QString window = dealActionInfo(action).windows.value(0);
    // Tells the form who opened it. The two paper batch forms get no tag, and InvoiceEntryMode is
    // set just for the paper forms opened from the ledger by customer.
    switch (action) {
    case DealAction::Tax:
    case DealAction::Bil:
        callerTags.EdocCaller = ledger_.name();
        if (byCustomer)
            callerTags.InvoiceEntryMode = QStringLiteral("button");
        break;
    case DealAction::TaxEdi:
    case DealAction::BilEdi:
        callerTags.EdocFormMode = QStringLiteral("ins");
        callerTags.EdocCaller = ledger_.name();
        break;
    case DealAction::BatchTax:
    case DealAction::BatchEtax: callerTags.EdocCaller = ledger_.name(); break;
    default: break;
    }
    if (!open(window))
        return;
    // The electronic forms refresh the ledger themselves after issuing.
    if (action == DealAction::TaxEdi || action == DealAction::BilEdi)
        ledger_.refocus();
    else
        ledger_.refreshAndRefocus();
}

void DealActions::setting(DealAction action)
{
    app::CheckPermission(dm_, QStringLiteral("da_setting"));
    // Must be set before the window opens, as it names the page wanted. Nothing in the ledger is
    // refreshed afterwards.
    callerTags.SettingTabSelector =
        action == DealAction::TaxSetting ? QStringLiteral("taxsetting") : QStringLiteral("myungsetting");
    open(QStringLiteral("TSetting_f"));
}

void DealActions::import(DealAction action)
{
    app::CheckPermission(dm_, QStringLiteral("da_deal_i"));
    if (!open(dealActionInfo(action).windows.value(0)))
        return;
    // The period ledger reloads its own rows here, because balancesChanged() reaches only the
    // ledger by customer.
    if (ledger_.ledgerKind() == LedgerKind::Period && action != DealAction::ExcelDiscountImport)
        ledger_.resetAndRefill();
    balancesChanged();
    ledger_.refocus();
}

void DealActions::moveToTrash()
{
    app::CheckPermission(dm_, QStringLiteral("da_deal_e"));
    const std::optional<ClickedDeal> clicked = ledger_.clickedDeal();
    if (!clicked) {
        host_.inform(kNoDealToTrash);
        return;
    }
    if (!host_.confirm(kMoveToTrashQuestion))
        return;
    TrashMove moved;
    // Caught here rather than in run(), whose text speaks of a failed read. After a failure the
    // ledger is left as it is, without a refresh.
    try {
        moved = moveDealToTrash(dm_.FDConnection1, clicked->header);
    } catch (const db::DbError &e) {
        host_.error(db::failureMessage(e, kMoveToTrashFailed));
        return;
    }
    // The deal was no longer there to move. The code goes on, so that the reload below brings the
    // list up to date.
    if (moved != TrashMove::Moved)
        host_.inform(kDealGoneFromTrash);
    if (ledger_.ledgerKind() == LedgerKind::Period) {
        ledger_.resetAndRefill();
        if (moved == TrashMove::Moved)
            balancesChanged();
        ledger_.refocus();
    } else {
        // The list, the customer's 잔액 cell and LastJan as the database holds them now.
        ledger_.refreshBalances();
        ledger_.refocus();
        ledger_.clearSearch();
    }
}

// Sets cu_no from the stored header instead of the row on screen, which may be out of date. If the
// header is gone it shows the given text, reloads the ledger and returns false, and the caller
// must stop. A DbError passes through to run().
bool DealActions::handOverStoredCustomer(int header, const QString &gone)
{
    QSqlQuery q = db::exec(dm_.FDConnection1, QStringLiteral("select cs_cu_no from maechul_sum where cs_no = :no"),
                           {{QStringLiteral(":no"), header}});
    if (!q.next()) {
        host_.inform(gone);
        ledger_.resetAndRefill();
        return false;
    }
    ledger_.cu_no = db::asInt(q.value(0));
    return true;
}

// Refreshes the ledger by customer whichever ledger ran the action: itself, or the one
// ledgerView() finds from the period ledger. A null result means there is nothing to refresh.
void DealActions::balancesChanged()
{
    LedgerView *byCustomer = ledger_.ledgerKind() == LedgerKind::Customer
                                 ? &ledger_
                                 : ledgerView(ledgerClassName(LedgerKind::Customer));
    if (byCustomer)
        byCustomer->refreshBalances();
}

} // namespace kovantu::ledgers
