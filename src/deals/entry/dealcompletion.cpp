/*
 * Carries out the ways a deal entry ends: save and close, save and start another, cancel, or save
 * and issue a statement or invoice. Results go back as a CompletionOutcome; no box is shown here.
 * The saving paths check for empty grids, then for date and customer, before SaveDeal runs, and
 * its exceptions become error outcomes. Closing then refreshes the opener's lists, while
 * continuing empties the shared DealEntryState. Issuing instead calls rememberSavedDeal, because
 * the entry goes on holding the stored deal, and only then runs the document hook.
 */
#include "deals/entry/dealcompletion.h"

#include "app/libmain.h"
#include "deals/entry/dealloaders.h"
#include "deals/entry/dealopener.h"
#include "deals/entry/quoteopener.h"
#include "platform/db/query.h"
#include "platform/db/recordupdate.h"
#include "platform/errors.h"

#include <QSqlQuery>

#include <vector>

namespace kovantu::app {

const QString kDealDateMissing = QStringLiteral("날짜를 입력하지 않았습니다. 날짜를 입력하세요.");
const QString kDealCustomerMissing = QStringLiteral(
    "거래처가 선택되지 않았습니다.\n\n상단 거래처 입력란의 버튼을 클릭하여 거래처를 선택하세요.");
const QString kStoredDealEmptied = QStringLiteral(
    "요청한 작업을 완료할 수 없습니다. 해당 거래의 전체 삭제는 [거래처별거래장] 또는 [기간별거래장]에서 [삭제] 기능을 "
    "이용하세요.");
const QString kNothingToSave = QStringLiteral(
    "저장할 거래내용이 없습니다. 아래 표에 거래내용을 입력하고 다음 작업을 진행하세요.");
const QString kDiscardUnsavedQuestion =
    QStringLiteral("저장하지 않은 내용이 있습니다. 저장하지 않고 닫으시겠습니까?");
const QString kDealSaveFailed = QStringLiteral("거래를 저장하지 못했습니다.");
const QString kStatementFailed = QStringLiteral("데이터 저장이나 거래명세서 출력을 완료하지 못했습니다.");
const QString kTaxInvoiceFailed = QStringLiteral("데이터 저장이나 세금계산서 출력을 완료하지 못했습니다.");
const QString kBillFailed = QStringLiteral("데이터 저장이나 계산서 출력을 완료하지 못했습니다.");
const QString kStatementLayoutUnknown = QStringLiteral(
    "거래명세서 양식이 올바르게 설정되어 있지 않아 발급할 수 없습니다. [환경설정]-[거래명세서]에서 양식을 선택하세요.");

namespace {

const QString kLedgerByCustomer = QStringLiteral("TDealManagement_f");
const QString kLedgerByPeriod = QStringLiteral("TPeriodManagement_f");
const QString kEstimateList = QStringLiteral("TEstimateManagement_f");
const QString kOrderList = QStringLiteral("TOrderManagement_f");

bool isPeriodMode(const QString &mode)
{
    // This list serves two purposes: refreshOpener uses it to pick the period ledger, and
    // completeAndContinue uses it to decide whether the customer is cleared. A mode added here
    // changes both.
    return mode == QLatin1String("PeriodManagement") || mode == QLatin1String("PeriodSale") ||
           mode == QLatin1String("PeriodBuy");
}

CompletionOutcome information(const QString &message, const QString &focus = {})
{
    CompletionOutcome o;
    o.box = CompletionOutcome::Box::Information;
    o.message = message;
    o.focus = focus;
    return o;
}

CompletionOutcome error(const QString &message, const QString &details = {})
{
    CompletionOutcome o;
    o.box = CompletionOutcome::Box::Error;
    o.message = message;
    o.details = details;
    return o;
}

// The database's own words where there are some, for the details of a failure box.
QString failureDetails(const std::exception &e)
{
    // The first matching type decides the text; an exception of no known type falls through to
    // what(), read as UTF-8.
    if (const auto *d = dynamic_cast<const db::DbError *>(&e))
        return d->text();
    if (const auto *u = dynamic_cast<const UserError *>(&e))
        return u->message();
    if (dynamic_cast<const db::StaleRecord *>(&e))
        return QStringLiteral("다른 컴퓨터에서 이 거래를 수정하거나 삭제했습니다. 거래장을 다시 조회한 뒤 작업하세요.");
    return QString::fromUtf8(e.what());
}

// A save that did not go through: a refusal or a lost connection in its own words, any other
// failure as `failed` with the database's words under it.
CompletionOutcome saveFailure(const std::exception &e, const QString &failed)
{
    // Tested first so that a cut-off save keeps its details, since the UserError branch passes on
    // a message alone.
    if (const auto *cut = dynamic_cast<const DealSaveCutOff *>(&e))
        return error(cut->message(), cut->details());
    if (const auto *u = dynamic_cast<const UserError *>(&e))
        return error(u->message());
    return error(db::failureMessage(e, failed), failureDetails(e));
}

// A save that went through; one whose commit answer was lost says that a new connection found
// the deal stored.
CompletionOutcome savedOutcome(DealSaveResult result)
{
    // A saved outcome can still carry an information box, so success has to be read from the saved
    // flag and not from the absence of a box.
    CompletionOutcome o = result == DealSaveResult::StoredDespiteLostConnection
                              ? information(kDealStoredDespiteLostConnection)
                              : CompletionOutcome{};
    o.saved = true;
    return o;
}

// The rights gate of an action; an empty outcome when every right passes.
CompletionOutcome checkRights(const DealCompletionContext &c, std::initializer_list<const char *> columns)
{
    try {
        // CheckPermission signals a refusal by throwing UserError, so the first refused column
        // ends the loop and its message becomes the outcome.
        for (const char *column : columns)
            CheckPermission(c.right ? c.right(QString::fromLatin1(column)) : QString());
    } catch (const UserError &e) {
        return error(e.message());
    }
    return {};
}

// Empty grids pass no saving action: the rewrite of a stored deal would delete it outright,
// and a new one has nothing to issue.
CompletionOutcome refuseEmptyGrids(const DealEntryState &s)
{
    if (!allGridsEmpty(s))
        return {};
    return information(s.InputState == QLatin1String("edt") ? kStoredDealEmptied : kNothingToSave);
}

const DealDocumentHooks &hooksOf(const DealCompletionContext &c)
{
    // Hooks supplied with the context take precedence over the program-wide ones.
    return c.documents ? *c.documents : dealDocumentHooks();
}

bool isBill(InvoiceDocument d)
{
    return d == InvoiceDocument::PaperBill || d == InvoiceDocument::ElectronicBill;
}

bool isElectronic(InvoiceDocument d)
{
    return d == InvoiceDocument::ElectronicTaxInvoice || d == InvoiceDocument::ElectronicBill;
}

} // namespace

DealOpener *OpenerLists::ledger(const QString &className) const
{
    return dealOpener(className);
}

QuoteOpener *OpenerLists::quoteList(const QString &className) const
{
    return quoteOpener(className);
}

void refreshOpener(const QString &mode, const OpenerLists &lists)
{
    // Both helpers treat a null opener as nothing to refresh. A mode that matches no branch below
    // refreshes nothing at all.
    const auto periodLedger = [&] {
        if (DealOpener *ledger = lists.ledger(kLedgerByPeriod))
            ledger->WriteContentsToGrid();
    };
    const auto quoteList = [&](const QString &className) {
        if (QuoteOpener *list = lists.quoteList(className))
            list->db_refresh();
    };
    if (mode == QLatin1String("DealManagement") || mode == QLatin1String("DealSale") ||
        mode == QLatin1String("DealBuy")) {
        if (DealOpener *ledger = lists.ledger(kLedgerByCustomer)) {
            ledger->WriteContentsToGrid();
            // The balance is refreshed only for a ledger that also implements
            // CustomerLedgerBalance, and after its rows have been rewritten.
            if (auto *balance = dynamic_cast<CustomerLedgerBalance *>(ledger))
                balance->ShowSelectedCustomerBalance();
        }
    } else if (isPeriodMode(mode) || mode == QLatin1String("CopyEstimateBuy") ||
               mode == QLatin1String("CopyOrderSale")) {
        periodLedger();
    } else if (mode == QLatin1String("PassEstimateSale")) {
        // Modes that pass a quote or an order on into a deal refresh two places: the list it came
        // from and the period ledger.
        quoteList(kEstimateList);
        periodLedger();
    } else if (mode == QLatin1String("PassOrderBuy")) {
        quoteList(kOrderList);
        periodLedger();
    }
}

bool allGridsEmpty(const DealEntryState &s)
{
    // One row in any grid is enough to make a deal, so a payment or a discount without goods can
    // be saved.
    return s.maGrid1TV1.empty() && s.suGrid1TV1.empty() && s.haGrid1TV1.empty();
}

CompletionOutcome checkDateAndCustomer(const DealEntryState &s)
{
    // The empty mask "    -  -  " holds only blanks and separators.
    QString digits = s.dte_date;
    // Only blankness is tested here. The empty mask leaves eight blanks, which trim to nothing,
    // while "2024-05-01" leaves "20240501" and passes.
    digits.remove(QLatin1Char('-'));
    if (digits.trimmed().isEmpty())
        return information(kDealDateMissing, QStringLiteral("dte_date"));
    // The customer's number decides, not the text in the customer field: a typed name with cu_no
    // still 0 is refused.
    if (s.cu_no == 0)
        return information(kDealCustomerMissing, QStringLiteral("edt_customer"));
    return {};
}

CompletionOutcome completeAndClose(DealEntryState &s, const DealCompletionContext &c)
{
    // With no rows the entry closes without saving: silently for a new deal, with a notice for a
    // stored one, whose contents in the database stay untouched.
    if (allGridsEmpty(s)) {
        CompletionOutcome o = s.InputState == QLatin1String("edt") ? information(kStoredDealEmptied) : CompletionOutcome{};
        o.close = true;
        return o;
    }
    // A refusal returns before close is set, unlike the empty-grid exit above, and names the field
    // to focus.
    if (CompletionOutcome o = checkDateAndCustomer(s); o.box != CompletionOutcome::Box::None)
        return o;
    DealSaveResult saved;
    try {
        saved = SaveDeal(c.db, s, c.stamp);
    } catch (const std::exception &e) {
        return saveFailure(e, kDealSaveFailed);
    }
    // Runs only after a successful save, so that the lists read the deal as stored.
    if (c.lists)
        refreshOpener(c.dealOpenMode, *c.lists);
    else
        refreshOpener(c.dealOpenMode);
    CompletionOutcome o = savedOutcome(saved);
    o.close = true;
    return o;
}

CompletionOutcome completeAndContinue(DealEntryState &s, const DealCompletionContext &c)
{
    if (allGridsEmpty(s)) {
        // An emptied stored deal closes the entry here too, but an empty new deal only gets the
        // notice and close is not set.
        if (s.InputState == QLatin1String("edt")) {
            CompletionOutcome o = information(kStoredDealEmptied);
            o.close = true;
            return o;
        }
        return information(kNothingToSave);
    }
    if (CompletionOutcome o = checkDateAndCustomer(s); o.box != CompletionOutcome::Box::None)
        return o;
    DealSaveResult saved;
    try {
        saved = SaveDeal(c.db, s, c.stamp);
    } catch (const std::exception &e) {
        return saveFailure(e, kDealSaveFailed);
    }

    // Entries opened from the period ledger ask for a customer each time, so customer and employee
    // are cleared and the focus goes to the customer field. In other modes the customer is kept
    // and the focus goes to the date.
    const bool clearCustomer = isPeriodMode(c.dealOpenMode);
    if (clearCustomer) {
        ClearCustomer(s);
        ClearEmployee(s);
    }
    ResetEntryState(s, c.settings.text(QStringLiteral("ki_discount")));
    ClearGoodsPart(s);
    ClearMoneyPart(s);
    ClearDiscountPart(s);
    ClearLineEditor(s);
    ClearMoneyEditor(s);
    ClearDiscountEditor(s);
    s.WorkKind = QStringLiteral("ins");

    CompletionOutcome o = savedOutcome(saved);
    o.newDeal = true;
    o.focus = clearCustomer ? QStringLiteral("edt_customer") : QStringLiteral("dte_date");
    return o;
}

bool holdsUnsavedRows(const DealEntryState &s)
{
    // A stored deal has rows from the start, so only the edit flags tell a change: three untouched
    // lines give false. For a new deal a single row already counts as unsaved.
    if (s.InputState == QLatin1String("edt"))
        return s.MaEditCheck == QLatin1String("yes") || s.SuEditCheck == QLatin1String("yes") ||
               s.HaEditCheck == QLatin1String("yes");
    return !allGridsEmpty(s);
}

CompletionOutcome cancelAndClose()
{
    CompletionOutcome o;
    o.close = true;
    return o;
}

void rememberSavedDeal(db::Database &db, DealEntryState &s)
{
    // The first key that is not 0 wins, in the order goods, money, discount. Keys 0, 52 and 53
    // give SelectNO 52; if all are 0, SelectNO keeps its value.
    for (int key : {s.MaSelectNO, s.SuSelectNO, s.HaSelectNO}) {
        if (key != 0) {
            s.SelectNO = key;
            break;
        }
    }
    // From here on the entry counts as a stored deal, so a later save is a rewrite. With the flags
    // back at "no", holdsUnsavedRows returns false until a row changes.
    s.InputState = QStringLiteral("edt");
    s.MaEditCheck = s.SuEditCheck = s.HaEditCheck = QStringLiteral("no");
    // The Old copies are brought level with the values just saved; one left out would still hold
    // its value from before this save.
    s.OldDate = s.dte_date;
    s.OldCucode = s.edt_cucode;
    s.OldCunick = s.edt_customer;
    s.OldDacode = s.edt_dacode;
    s.OldDaname = s.edt_damdang;
    s.OldMyung = s.chb_myung;
    s.OldTax = s.chb_tax;
    s.OldMaMemo = s.edt_maememo;
    s.OldSuMemo = s.edt_sumemo;
    s.OldHaMemo = s.edt_halmemo;

    // A rewrite stored the lines again in grid order under new keys.
    if (s.MaSelectNO == 0)
        return;
    // The order matters because keys are matched to lines by position alone: keys 81 and 82 go to
    // the first and second grid line.
    QSqlQuery q = db::exec(db, QStringLiteral("select ch_no from maechul where ch_dno = :dno order by ch_no"),
                           {{"dno", s.MaSelectNO}});
    std::vector<int> keys;
    while (q.next())
        keys.push_back(db::asInt(q.value(0)));
    // If the counts differ, a match by position could give a line another line's key, so the ids
    // are left as they are.
    if (keys.size() != s.maGrid1TV1.size())
        return;
    for (size_t i = 0; i < keys.size(); ++i)
        s.maGrid1TV1[i].id = keys[i];
}

bool statementAvailable(const DealDocumentHooks &hooks)
{
    return bool(hooks.statement);
}

bool invoiceAvailable(const DealDocumentHooks &hooks, InvoiceDocument document)
{
    return bool(invoiceHook(hooks, document));
}

CompletionOutcome issueStatement(DealEntryState &s, const DealCompletionContext &c)
{
    if (CompletionOutcome o = checkRights(c, {"da_specification"}); o.box != CompletionOutcome::Box::None)
        return o;
    const DealDocumentHooks &hooks = hooksOf(c);
    // Without a statement hook the result is an empty outcome: nothing is saved and no message is
    // given.
    if (!hooks.statement)
        return {};
    if (CompletionOutcome o = refuseEmptyGrids(s); o.box != CompletionOutcome::Box::None)
        return o;
    if (CompletionOutcome o = checkDateAndCustomer(s); o.box != CompletionOutcome::Box::None)
        return o;
    // A layout the dispatch cannot print must not leave the deal marked as issued.
    const StatementLayout layout = c.settings.statementLayout();
    // statementPrints is optional; when it is not set, only the layout Other is refused here.
    if (layout == StatementLayout::Other || (hooks.statementPrints && !hooks.statementPrints(layout)))
        return information(kStatementLayoutUnknown);

    // The mark is set before SaveDeal so that it is stored with the deal. If the save fails, the
    // earlier value is put back, so the entry does not claim a statement that was never issued.
    const bool myungBefore = s.chb_myung;
    s.chb_myung = true;
    DealSaveResult saved;
    try {
        saved = SaveDeal(c.db, s, c.stamp);
    } catch (const std::exception &e) {
        s.chb_myung = myungBefore;
        return saveFailure(e, kStatementFailed);
    }
    CompletionOutcome o = savedOutcome(saved);
    try {
        // Must come before the request is filled, because it settles the SelectNO that is copied
        // into it below.
        rememberSavedDeal(c.db, s);
        const bool newLayout = isNewLayout(layout);
        StatementRequest request;
        request.layout = layout;
        request.method = c.settings.statementPrintMethod(newLayout);
        request.printer = c.settings.text(QStringLiteral("ga_newprinter"));
        request.SelectNO = s.SelectNO;
        request.deal = c.window;
        // The request points at the caller's state and database instead of copying them, so a hook
        // must not use these pointers after the caller's objects are gone.
        request.state = &s;
        request.db = &c.db;
        request.settings = &c.settings;
        // A money or discount part alone has no goods header for the save to mark: the header
        // printed is marked, as the ledgers mark it.
        if (s.MaSelectNO == 0 && s.SelectNO != 0)
            request.marks = {s.SelectNO};
        if (!newLayout)
            callerTags.PrintCallerMode = request.method == PrintMethod::PrintAtOnce ? QStringLiteral("Deal_Print")
                                                                                   : QStringLiteral("Deal_Preview");
        hooks.statement(request);
    } catch (const std::exception &e) {
        // The deal is already stored at this point, so the outcome reports the failure with saved
        // set, and chb_myung is not put back.
        CompletionOutcome failed = error(kStatementFailed, failureDetails(e));
        failed.saved = true;
        return failed;
    }
    return o;
}

CompletionOutcome issueInvoice(DealEntryState &s, const DealCompletionContext &c, InvoiceDocument document)
{
    // Both rights are required for each kind of invoice, on paper or electronic.
    if (CompletionOutcome o = checkRights(c, {"da_tax", "da_tax_i"}); o.box != CompletionOutcome::Box::None)
        return o;
    const auto &hook = invoiceHook(hooksOf(c), document);
    if (!hook)
        return {};
    if (CompletionOutcome o = refuseEmptyGrids(s); o.box != CompletionOutcome::Box::None)
        return o;
    if (CompletionOutcome o = checkDateAndCustomer(s); o.box != CompletionOutcome::Box::None)
        return o;
    if (isElectronic(document)) {
        const QString state = c.elecTaxState ? c.elecTaxState() : QString();
        // An electronic document goes on only in one of these three service states; otherwise the
        // result is an empty outcome, before anything is saved.
        if (state != settingwords::SmileEDI && state != settingwords::Hiworks &&
            state != settingwords::NoETaxService)
            return {};
    }

    const QString failedText = isBill(document) ? kBillFailed : kTaxInvoiceFailed;
    DealSaveResult saved;
    try {
        saved = SaveDeal(c.db, s, c.stamp);
    } catch (const std::exception &e) {
        return saveFailure(e, failedText);
    }
    CompletionOutcome o = savedOutcome(saved);
    try {
        // Held before the form opens, so that a failing form leaves a stored deal, not a new one.
        rememberSavedDeal(c.db, s);
        // The tags are shared global state and have to be set before the hook runs. EdocCaller is
        // set for each document, the other tag depends on whether it is electronic.
        callerTags.EdocCaller = QStringLiteral("Deal");
        if (isElectronic(document))
            callerTags.EdocFormMode = QStringLiteral("ins");
        else
            callerTags.InvoiceEntryMode = QStringLiteral("button");
        InvoiceRequest request;
        request.deal = c.window;
        request.state = &s;
        hook(request);
        // The mark is read back from the goods header once the hook returns, as the form may have
        // changed it. Without a goods header the first test is false, so no query runs and the
        // mark is cleared.
        s.chb_tax = s.MaSelectNO != 0 &&
                    db::scalarText(c.db, QStringLiteral("select cs_tax from maechul_sum where cs_no = :no"),
                                   {{"no", s.MaSelectNO}}) == QLatin1String("Y");
        s.OldTax = s.chb_tax;
    } catch (const std::exception &e) {
        // Covers a failing hook as well as a failing read of the tax mark: the deal is stored in
        // both cases, so saved stays set.
        CompletionOutcome failed = error(failedText, failureDetails(e));
        failed.saved = true;
        return failed;
    }
    return o;
}

} // namespace kovantu::app
