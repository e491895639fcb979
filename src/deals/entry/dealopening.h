#pragma once

#include "app/settings.h"
#include "deals/entry/dealstate.h"
#include "platform/db/database.h"

#include <QDate>
#include <QString>

namespace kovantu::app {

class DealOpener;
class QuoteOpener;

// The pages of `pcl_list`.
enum class DealPage { Goods, Money, Discount }; // Tab_Mae, Tab_Su, Tab_Hal

// Object names of the boxes an opening puts the focus in.
namespace dealfocus {
inline const QString Barcode = QStringLiteral("edt_prbarcode");
inline const QString Code = QStringLiteral("edt_code");
inline const QString Name = QStringLiteral("edt_pummyung");
inline const QString Books = QStringLiteral("edt_books");
inline const QString DiscountAmount = QStringLiteral("ced_hal_won");
inline const QString DiscountKind = QStringLiteral("cmb_hal_jong");
inline const QString Customer = QStringLiteral("edt_customer");
} // namespace dealfocus

// The product entry box: the code box when ki_pr_where is "코드", else the name box.
QString productEntryBox(const Settings &settings);

// The mobile phone (`da_hand`) of employee da_no for the hidden phone box; empty when there is
// no such employee.
QString employeePhone(db::Database &db, int da_no);

// The words of one side. A return has its goods part only: the money and discount tabs, their
// boxes and their total boxes are hidden.
struct DealCaptions {
    QString goods;    // Tab_Mae and gb_mae
    QString money;    // Tab_Su and gb_su
    QString discount; // Tab_Hal and gb_hal
    QString banner;   // lab_gerae (its coloured bar follows the label's width)
    bool moneyShown = true;
    bool discountShown = true;
    bool operator==(const DealCaptions &) const = default;
};
// As designed: 매출, 수금, 할인, banner 매출, every tab shown.
DealCaptions designedCaptions();
// By the goods kind: A sale, B purchase, C 반품출고, D 반품입고; any other letter as designed.
DealCaptions captionsOfSide(const QString &mae_gerae);

// What the window applies after an opening, on top of the entry state it shows.
struct DealOpeningView {
    DealCaptions captions = designedCaptions();
    DealPage page = DealPage::Goods; // the active page
    QString focus;                   // object name of the box to focus (dealfocus); empty: none
    bool barcodeEnabled = true;      // false when ki_prbarcode is "사용안함"
};

// The class of the window a DealOpenMode value names: "TDealManagement_f" (DealManagement,
// DealSale, DealBuy), "TPeriodManagement_f" (PeriodManagement, PeriodSale, PeriodBuy),
// "TEstimateManagement_f" (PassEstimateSale, CopyEstimateBuy), "TOrderManagement_f"
// (PassOrderBuy, CopyOrderSale); empty for any other value.
QString dealOpenerClass(const QString &dealOpenMode);

// The open opener of a mode, found by class name (dealOpener / quoteOpener); both null when
// that window is not open or the mode is none of the ten.
struct DealOpenSource {
    DealOpener *ledger = nullptr; // the two ledgers' modes
    QuoteOpener *quote = nullptr; // the estimate and order lists' modes
};
DealOpenSource findDealOpenSource(const QString &dealOpenMode);

// The show handler's rules: resets the entry state and opens the deal in the mode
// `dealOpenMode` names, reading the opener in `source` (the one findDealOpenSource gives):
//   - the opening steps 3 (barcode box enabled), 4 (rate panel hidden, edt_discount =
//     ki_discount, tax box 포함), 5 (all resets), 7 (the opener's fields) and 10 (the mode);
//   - a new deal ("DealManagement"/"PeriodManagement" with the ledger's WorkKind "ins"): date
//     today, customer, employee and book from the ledger by customer (none from the ledger by
//     period, whose focus goes to the customer box); the first page by DealKind; returns open
//     on the goods page alone, focus on the product entry box (ledger by customer) or the
//     customer box (ledger by period);
//   - the ledger's WorkKind "edt": LoadStoredDeal (storeddeal.h) with the ledger's SelectNO
//     and cu_no;
//   - a copy ("DealSale", "DealBuy", "PeriodSale", "PeriodBuy"): a new sale or purchase dated
//     today with the copied header's customer copies, employee, memo and goods lines (only
//     those: no money or discount rows; issued boxes clear). MaSelectNO is the header only
//     while its lines load and is 0 afterwards; the copied lines carry no stored line key
//     (GoodsLine::id 0), so nothing treats them as lines of a stored deal;
//   - an estimate or order ("PassEstimateSale", "CopyEstimateBuy", "PassOrderBuy",
//     "CopyOrderSale"): WorkKind "EstimateSale", "EstimateBuy", "OrderBuy", "OrderSale"; the
//     document row's customer copies and employee; its ticked lines (pass) or all its lines
//     (copy) as displayed, amounts as the document holds them, each keeping its line key in
//     GoodsLine::edno; SelectNO the document key (SaveDeal marks passed lines delivered);
//   - any other mode, or a mode whose opener is not open: the reset deal with the designed
//     captions and no focus.
// Left to the window: the caption (application title), read-only grids, the collapsed customer
// box, the number formats and input modes (steps 1, 2, 6, 8, 9), and showing the state.
// Writes nothing to the database; a read that fails throws db::DbError.
DealOpeningView OpenDeal(db::Database &db, const Settings &settings, const QString &dealOpenMode,
                         const DealOpenSource &source, DealEntryState &s,
                         const QDate &today = QDate::currentDate());

} // namespace kovantu::app
