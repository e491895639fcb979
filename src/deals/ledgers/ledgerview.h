#pragma once

// What the deal actions and the windows a ledger opens read of a deal ledger, and what they ask
// it to do. Both ledgers (TDealManagement_f, TPeriodManagement_f) inherit it beside their widget
// class and register their open instance with app::setPickWindow under their class name; an
// opened window finds it with ledgerView(className). Tests use a fake.

#include "app/picking.h"
#include "deals/entry/dealloaders.h"
#include "deals/entry/dealopener.h"
#include "deals/entry/dealstate.h"
#include "platform/db/database.h"

#include <QString>

#include <optional>
#include <vector>

class QWidget;

namespace kovantu::ledgers {

enum class LedgerKind {
    Customer, // TDealManagement_f, caller tags "DealManagement" / "Deal…"
    Period,   // TPeriodManagement_f, caller tags "PeriodManagement" / "Period…"
};

// "DealManagement" or "PeriodManagement": the DealOpenMode and EdocCaller value of the ledger.
inline QString ledgerName(LedgerKind kind)
{
    return kind == LedgerKind::Customer ? QStringLiteral("DealManagement") : QStringLiteral("PeriodManagement");
}
// "TDealManagement_f" or "TPeriodManagement_f".
inline QString ledgerClassName(LedgerKind kind)
{
    return QLatin1Char('T') + ledgerName(kind) + QStringLiteral("_f");
}

// The clicked deal as the list holds it NOW, found by SelectNO (never by a remembered row
// position, which another window's refresh or a sort can shift onto another deal).
struct ClickedDeal {
    int header = 0;   // SelectNO (cs_no)
    int customer = 0; // cs_cu_no of the row (by customer: the selected customer)
    QString kind;     // cs_gbcode_first
    QString nick;     // cs_cunick as listed (by customer: the customer panel's name)
    QString date;     // cs_date
    int record = -1;  // the row's record index in the list's model now
};

// The customer panel of the ledger by customer, as its boxes show it.
struct LedgerCustomer {
    int cu_no = 0;
    QString nick, saupcode, subcode, name, daepyo, cadd1, cadd2, uptae, jongmok;
    QString email, cudamdang, handphon, email2, cudamdang2, handphon2;
};

// The inherited DealOpener fields are the context the actions hand over (WorkKind, gkind,
// mae_gerae, su_gerae, hal_gerae, cu_no, SelectNO); the actions set only those of their table.
//
// WriteContentsToGrid (from DealOpener) rebuilds the list and its totals and then looks the
// clicked deal up again by SelectNO: when it is still listed the remembered row follows it
// (vi_SelLine / mae_SelLine become its new record index); when it is gone the clicked-deal state
// is cleared (SelectNO 0, row -1, detail grids emptied). It never moves the clicked deal onto
// another header.
class LedgerView : public app::DealOpener {
public:
    virtual LedgerKind ledgerKind() const = 0;

    // The clicked deal if one is clicked and still listed; nullopt otherwise.
    virtual std::optional<ClickedDeal> clickedDeal() const = 0;
    // The edit test: a detail grid of the clicked deal (goods lines, money or discount rows)
    // holds a row. The ledger by customer answers false too after it forgot the click
    // (gr_cl "no").
    virtual bool clickedDealHasDetails() const = 0;

    // Ledger by customer: the selected customer's cu_gubun ("O", "I", "M", …), nullopt when no
    // customer is selected (cu_cl "no"). Ledger by period: always nullopt (it has no customer).
    virtual std::optional<QString> selectedCustomerKind() const { return std::nullopt; }
    // Ledger by customer: the selected customer's panel; nullopt when none is selected. The
    // ledger by period has no panel (the invoice forms read the customer row by cu_no).
    virtual std::optional<LedgerCustomer> customerBlock() const { return std::nullopt; }
    // The clicked deal's goods lines as stored, in line order, read by its key; none when no
    // deal is clicked. Throws db::DbError.
    std::vector<app::GoodsLine> clickedDealLines(db::Database &db) const
    {
        const std::optional<ClickedDeal> clicked = clickedDeal();
        if (!clicked)
            return {};
        app::DealEntryState s;
        s.MaSelectNO = clicked->header;
        app::LoadGoodsLines(db, s);
        return s.maGrid1TV1;
    }

    // Ledger by customer: gr_cl := "no" (the edit refuses until a row is clicked again).
    virtual void forgetClickForEdit() {}
    // Ledger by customer: clears the search box edt_find and gives it the focus.
    virtual void clearSearch() {}

    // Ledger by customer: the balances it shows read again from the database after a write that
    // may have moved them (the customer list's 잔액 in one statement, LastJan and the deal grid).
    // The ledger by period shows no balance.
    virtual void refreshBalances() {}

    // Focus on the clicked deal's row (found by SelectNO), or on the last row when none is
    // clicked or it is gone; that row becomes the clicked deal, its details read afresh, so the
    // highlighted row and the panes agree (an empty list forgets the click). Run after every
    // window an action opened.
    virtual void refocus() = 0;
    // "조회": forgets the clicked deal (ResetDealSelection) and rebuilds the list.
    virtual void resetAndRefill() = 0;

    // Message boxes belong to it; the estimate and order lists it creates are owned by it.
    virtual QWidget *ledgerWidget() = 0;

    // WriteContentsToGrid, then refocus.
    void refreshAndRefocus()
    {
        WriteContentsToGrid();
        refocus();
    }
    QString name() const { return ledgerName(ledgerKind()); }
};

// The open ledger of that class; null when none is open.
inline LedgerView *ledgerView(const QString &className)
{
    return dynamic_cast<LedgerView *>(app::pickWindow(className));
}

} // namespace kovantu::ledgers
