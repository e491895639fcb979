#pragma once

#include "app/settings.h"
#include "deals/entry/dealdocuments.h"
#include "deals/entry/dealsave.h"
#include "deals/entry/dealstate.h"
#include "platform/db/database.h"

#include <QString>

#include <functional>

class QWidget;

namespace kovantu::app {

class DealOpener;
class QuoteOpener;

// The texts of the completing actions.
extern const QString kDealDateMissing;        // "날짜를 입력하지 않았습니다. 날짜를 입력하세요."
extern const QString kDealCustomerMissing;    // "거래처가 선택되지 않았습니다.\n\n상단 …"
extern const QString kStoredDealEmptied;      // "요청한 작업을 완료할 수 없습니다. …" (완료닫기)
extern const QString kNothingToSave;          // "저장할 거래내용이 없습니다. …" (완료연속)
extern const QString kDiscardUnsavedQuestion; // 취소닫기 over rows not saved yet
extern const QString kDealSaveFailed;         // one sentence for a failed save
extern const QString kStatementFailed;        // "데이터 저장이나 거래명세서 출력을 완료하지 못했습니다."
extern const QString kTaxInvoiceFailed;       // "데이터 저장이나 세금계산서 출력을 완료하지 못했습니다."
extern const QString kBillFailed;             // "데이터 저장이나 계산서 출력을 완료하지 못했습니다."
extern const QString kStatementLayoutUnknown; // ga_newpaper outside "0"-"7"

// What the window does after a completing action. The rules never show a box: the window shows
// `message` (when not empty) in a box of the kind given, then focuses `focus` (an object name),
// then closes when `close`. After every action the window shows the state again, since the
// rules change it (issued boxes, keys, resets).
struct CompletionOutcome {
    enum class Box { None, Information, Error };
    Box box = Box::None;
    QString message;
    QString details;  // the database's text under an error box, for its details
    QString focus;    // "dte_date", "edt_customer" or empty
    bool close = false;
    bool saved = false;   // SaveDeal committed
    bool newDeal = false; // 완료연속 started the next deal: the three tabs are enabled again
};

// The ledger by customer's present-balance cell. A ledger that opens the deal entry may
// implement it beside DealOpener; after its WriteContentsToGrid the deal entry calls it so that
// the cell cuGrid1TV1nowwon of the row cu_SelLine shows the recomputed LastJan.
class CustomerLedgerBalance {
public:
    virtual ~CustomerLedgerBalance() = default;
    virtual void ShowSelectedCustomerBalance() = 0;
};

// The lists 완료닫기 refreshes, found by class name when it runs. The default finds the open
// windows registered with setPickWindow (dealOpener, quoteOpener); tests give fakes.
class OpenerLists {
public:
    virtual ~OpenerLists() = default;
    virtual DealOpener *ledger(const QString &className) const;
    virtual QuoteOpener *quoteList(const QString &className) const;
};

// Refreshes the list that opened the deal entry, by DealOpenMode:
//   DealManagement, DealSale, DealBuy            TDealManagement_f.WriteContentsToGrid (+ balance cell)
//   PeriodManagement, PeriodSale, PeriodBuy      TPeriodManagement_f.WriteContentsToGrid
//   PassEstimateSale                             TEstimateManagement_f.db_refresh, then the period ledger
//   CopyEstimateBuy, CopyOrderSale               the period ledger
//   PassOrderBuy                                 TOrderManagement_f.db_refresh, then the period ledger
// A list that is not open is passed over; any other mode refreshes nothing.
void refreshOpener(const QString &dealOpenMode, const OpenerLists &lists = OpenerLists());

// Everything a completing action needs beside the entry state.
struct DealCompletionContext {
    db::Database &db;
    const Settings &settings;
    DealStamp stamp;
    QString dealOpenMode;                                 // callerTags.DealOpenMode at opening
    std::function<QString(const QString &column)> right; // the signed-in employee's right flag
    std::function<QString()> elecTaxState;                // GetElecTaxState (may show its dialogs)
    const OpenerLists *lists = nullptr;                   // null: OpenerLists()
    const DealDocumentHooks *documents = nullptr;         // null: dealDocumentHooks()
    QWidget *window = nullptr;                            // handed to the document hooks only
};

// True when the goods, money and discount grids are all empty.
bool allGridsEmpty(const DealEntryState &s);
// The date check, then the customer check: an outcome with the information box and the focus,
// or an empty one (box None) when both pass.
CompletionOutcome checkDateAndCustomer(const DealEntryState &s);

// 완료닫기 (Ctrl+S, Esc): empty grids close without saving (a stored deal with the message); the
// checks; SaveDeal; refreshOpener; close. A failed save shows kDealSaveFailed with the
// database's text and leaves the state, the window and the lists as they were; a save refused
// (UserError) or cut off with its connection (DealSaveCutOff) shows its own sentence instead.
// A save whose commit answer was lost but whose deal a new connection found stored goes on as
// saved, with kDealStoredDespiteLostConnection in an information box; so do all the actions.
CompletionOutcome completeAndClose(DealEntryState &s, const DealCompletionContext &c);

// 완료연속 (Ctrl+N): empty grids refuse (new deal: kNothingToSave, the window stays; stored: the
// message of 완료닫기 and the window closes); the checks; SaveDeal without refresh; then the next
// deal in the same window: from the ledger by period the customer and the employee are cleared
// as well, in every mode the entry state, the three parts and the three editors are reset,
// WorkKind "ins"; the date stays. Focus to edt_customer when the customer was cleared, else to
// the date. A failed save: as in completeAndClose, nothing is reset.
CompletionOutcome completeAndContinue(DealEntryState &s, const DealCompletionContext &c);

// 취소닫기 (Ctrl+Z): closes, nothing saved, nothing refreshed.
CompletionOutcome cancelAndClose();
// Whether 취소닫기 would drop rows: a new deal with a goods line, money or discount row, or a
// stored deal whose lines or rows were changed since it was read or saved. The window then asks
// kDiscardUnsavedQuestion first.
bool holdsUnsavedRows(const DealEntryState &s);

// After the statement or an invoice action saved the deal: SelectNO := the first non-zero of
// MaSelectNO, SuSelectNO, HaSelectNO (else unchanged), InputState "edt", the edit flags "no",
// the Old… values from the boxes, and the goods lines' ID from the stored lines (in grid order)
// so that later warnings know each line's stored quantity.
void rememberSavedDeal(db::Database &db, DealEntryState &s);

// 거래명세서: right da_specification; empty grids refused as by 완료닫기 (stored deal) or 완료연속
// (new) without saving; the checks; a layout outside "0"-"7" refused before anything is ticked
// or saved; chb_myung ticked, SaveDeal, rememberSavedDeal; PrintCallerMode "Deal_Print" or
// "Deal_Preview" for the band layouts; the statement hook. The window stays. A failed save or
// print shows kStatementFailed (a failed save unticks chb_myung again; what was committed
// stays committed).
CompletionOutcome issueStatement(DealEntryState &s, const DealCompletionContext &c);

// 종이세금계산서, 종이계산서, 전자세금계산서, 전자계산서: rights da_tax then da_tax_i; empty grids
// refused as for the statement; the checks; for the electronic ones GetElecTaxState, which ends
// the action without saving unless it answers "SmileEDI", "Hiworks" or "Setting"; SaveDeal and
// rememberSavedDeal; EdocCaller "Deal" with InvoiceEntryMode "button" (paper) or EdocFormMode
// "ins" (electronic); the form hook; cs_tax of MaSelectNO read back into chb_tax (unticked
// without a goods header) and OldTax. A failed save or form shows kTaxInvoiceFailed or
// kBillFailed. The window stays.
CompletionOutcome issueInvoice(DealEntryState &s, const DealCompletionContext &c, InvoiceDocument document);

// Whether the action can run at all: its hook is set. The window disables the others.
bool statementAvailable(const DealDocumentHooks &hooks);
bool invoiceAvailable(const DealDocumentHooks &hooks, InvoiceDocument document);

} // namespace kovantu::app
