/*
 * Prepares the shared DealEntryState for the deal entry window and returns the page, captions and
 * focus the window has to apply. The mode string goes through one table, modeInfo, which gives
 * both the kind of opener and the fixed WorkKind of a copied or passed document.
 * findDealOpenSource uses it to locate the open window, and OpenDeal uses it again to choose
 * between a new deal, a stored deal, a copied deal and a quote document. OpenDeal empties the
 * state before it sets cu_no and SelectNO, and openNewDeal, openCopy and openQuote then take the
 * customer from the state, not from a parameter.
 */
#include "deals/entry/dealopening.h"

#include "deals/entry/dealloaders.h"
#include "deals/entry/dealopener.h"
#include "deals/entry/quoteopener.h"
#include "deals/entry/storeddeal.h"
#include "platform/db/query.h"

#include <QSqlQuery>

namespace kovantu::app {

using db::asInt;
using db::asText;

QString productEntryBox(const Settings &settings)
{
    return settings.productSearchStart() == SearchStart::Code ? dealfocus::Code : dealfocus::Name;
}

QString employeePhone(db::Database &db, int da_no)
{
    QSqlQuery q = db::exec(db, QStringLiteral("select da_hand from damdang where da_no = :no"), {{"no", da_no}});
    return q.next() ? asText(q.value(0)) : QString();
}

DealCaptions designedCaptions()
{
    return {QStringLiteral("매출"), QStringLiteral("수금"), QStringLiteral("할인"), QStringLiteral("매출"), true, true};
}

DealCaptions captionsOfSide(const QString &mae_gerae)
{
    if (mae_gerae == QLatin1String("A"))
        return {QStringLiteral("매출"), QStringLiteral("수금"), QStringLiteral("수금할인"), QStringLiteral("매출"), true, true};
    if (mae_gerae == QLatin1String("B"))
        return {QStringLiteral("매입"), QStringLiteral("지불"), QStringLiteral("지불할인"), QStringLiteral("매입"), true, true};
    if (mae_gerae == QLatin1String("C"))
        return {QStringLiteral("반품출고"), {}, {}, QStringLiteral("반품출고"), false, false};
    if (mae_gerae == QLatin1String("D"))
        return {QStringLiteral("반품입고"), {}, {}, QStringLiteral("반품입고"), false, false};
    return designedCaptions();
}

namespace {

enum class ModeSource { None, CustomerLedger, PeriodLedger, EstimateList, OrderList };

struct ModeInfo {
    ModeSource source = ModeSource::None;
    QString workKind; // the window's own WorkKind; empty: the ledger's
};

// Searches the fixed table by exact name; an unknown name gives source None and an empty workKind.
// OpenDeal reads the side from the end of workKind, so "DealSale" opens as a sale, while an entry
// whose workKind does not end in "Sale" opens as a purchase.
ModeInfo modeInfo(const QString &mode)
{
    static const std::pair<const char *, ModeInfo> modes[] = {
        {"DealManagement", {ModeSource::CustomerLedger, {}}},
        {"PeriodManagement", {ModeSource::PeriodLedger, {}}},
        {"DealSale", {ModeSource::CustomerLedger, QStringLiteral("DealSale")}},
        {"DealBuy", {ModeSource::CustomerLedger, QStringLiteral("DealBuy")}},
        {"PeriodSale", {ModeSource::PeriodLedger, QStringLiteral("PeriodSale")}},
        {"PeriodBuy", {ModeSource::PeriodLedger, QStringLiteral("PeriodBuy")}},
        {"PassEstimateSale", {ModeSource::EstimateList, QStringLiteral("EstimateSale")}},
        {"CopyEstimateBuy", {ModeSource::EstimateList, QStringLiteral("EstimateBuy")}},
        {"PassOrderBuy", {ModeSource::OrderList, QStringLiteral("OrderBuy")}},
        {"CopyOrderSale", {ModeSource::OrderList, QStringLiteral("OrderSale")}},
    };
    for (const auto &[name, info] : modes)
        if (mode == QLatin1String(name))
            return info;
    return {};
}

// The three letters belong together: the save writes them as the kinds of the goods, money and
// discount headers and derives su_gmcode from the last two. A sale gets A, E, G and a purchase B,
// F, H.
void setSide(DealEntryState &s, bool sale)
{
    s.mae_gerae = sale ? QStringLiteral("A") : QStringLiteral("B");
    s.su_gerae = sale ? QStringLiteral("E") : QStringLiteral("F");
    s.hal_gerae = sale ? QStringLiteral("G") : QStringLiteral("H");
}

bool isReturn(const QString &mae_gerae)
{
    return mae_gerae == QLatin1String("C") || mae_gerae == QLatin1String("D");
}

void openNewDeal(db::Database &db, const Settings &settings, bool byCustomer, const QDate &today,
                 DealEntryState &s, DealOpeningView &view)
{
    s.dte_date = today.toString(QStringLiteral("yyyy-MM-dd"));
    s.InputState = QStringLiteral("ins");
    if (byCustomer) {
        // The customer comes first because its row supplies the employee and book numbers the next
        // two loaders need.
        const LoadedCustomer c = LoadCustomer(db, s, settings.taxTypeSource());
        LoadCustomerEmployee(db, s, c.cu_da_no);
        LoadCustomerBook(db, s, c.cu_bo_no);
    } else {
        // OpenDeal has already copied the ledger's customer number into the state; a deal opened
        // by period starts without a customer, so it is dropped again.
        s.cu_no = 0;
    }
    const QString goodsFocus = byCustomer
        ? (settings.uses(UseOption::BarcodeEntry) ? dealfocus::Barcode : productEntryBox(settings))
        : dealfocus::Customer;
    const QString &k = s.DealKind;
    // The return test stands beside the kind test because a return must land on the goods page
    // whatever DealKind holds. A DealKind outside A, B, E to H leaves the default goods page, and
    // then a focus is set only when no customer is known.
    if (isReturn(s.mae_gerae) || k == QLatin1String("A") || k == QLatin1String("B")) {
        // Returns pass no kind of their own: the goods page, the only one shown, takes the focus.
        view.page = DealPage::Goods;
        view.focus = goodsFocus;
    } else if (k == QLatin1String("E") || k == QLatin1String("F")) {
        view.page = DealPage::Money;
        view.focus = byCustomer ? dealfocus::Books : dealfocus::Customer;
    } else if (k == QLatin1String("G") || k == QLatin1String("H")) {
        view.page = DealPage::Discount;
        view.focus = byCustomer ? dealfocus::DiscountAmount : dealfocus::Customer;
    } else if (!byCustomer) {
        view.focus = dealfocus::Customer;
    }
    view.captions = captionsOfSide(s.mae_gerae);
}

// Builds a new deal from the stored header SelectNO. The current customer and book are loaded
// first, then the header's own copies of customer and employee are laid over them, so the copy
// shows the names as they stood in that deal.
void openCopy(db::Database &db, const Settings &settings, bool sale, const QDate &today, DealEntryState &s,
              DealOpeningView &view)
{
    s.InputState = QStringLiteral("ins");
    QSqlQuery q = db::exec(db,
                           QStringLiteral("select cs_no, cs_cucode, cs_cunick, cs_da_no, cs_dacode, cs_daname, cs_date, "
                                          "cs_gbcode_first, cs_memo, cs_maech, cs_myung, cs_tax from maechul_sum "
                                          "where cs_no = :no"),
                           {{"no", s.SelectNO}});
    const bool found = q.next();
    // When the header is no longer there, each column reads as an empty QVariant, so the steps
    // below run the same way without a row.
    const auto column = [&](int i) { return found ? q.value(i) : QVariant(); };

    s.dte_date = today.toString(QStringLiteral("yyyy-MM-dd"));
    const LoadedCustomer c = LoadCustomer(db, s, settings.taxTypeSource());
    // Must follow LoadCustomer, which fills the same boxes from the customer's present record. The
    // Old fields get the same texts as the boxes.
    s.edt_cucode = s.OldCucode = asText(column(1));
    s.edt_customer = s.OldCunick = asText(column(2));
    s.da_no = asInt(column(3));
    s.edt_dacode = s.OldDacode = asText(column(4));
    s.edt_damdang = s.OldDaname = asText(column(5));
    s.edt_da_hand = employeePhone(db, s.da_no);
    LoadCustomerBook(db, s, c.cu_bo_no);

    // The side comes from the mode and not from the copied header, so a purchase opened with
    // "DealSale" becomes a sale with the letters A, E and G.
    setSide(s, sale);
    view.captions = captionsOfSide(s.mae_gerae);
    view.page = DealPage::Goods;
    view.focus = productEntryBox(settings);

    s.edt_maememo = asText(column(8));
    s.chb_myung = false;
    s.chb_tax = false;

    // LoadGoodsLines finds its lines through MaSelectNO, so the source header's key is lent to it
    // for this one call. Left in place, it would make stampsFor in the save treat the new deal as
    // an edited header instead of giving it insert stamps.
    s.MaSelectNO = s.SelectNO;
    LoadGoodsLines(db, s);
    SumGoodsLines(s);
    s.MaSelectNO = 0;
    for (GoodsLine &l : s.maGrid1TV1)
        l.id = 0;
}

void openQuote(db::Database &db, const Settings &settings, const QuoteOpener &quote, bool pass, bool sale,
               const QDate &today, DealEntryState &s, DealOpeningView &view)
{
    view.page = DealPage::Goods;
    view.focus = productEntryBox(settings);
    s.dte_date = today.toString(QStringLiteral("yyyy-MM-dd"));

    const QuoteDocumentRow doc = quote.focusedDocument();
    // Only cu_bo_no of the result is used here. The employee comes from the document row, and a
    // document without one clears the employee boxes instead of falling back on the customer's own
    // employee.
    const LoadedCustomer c = LoadCustomer(db, s, settings.taxTypeSource());
    s.edt_cucode = doc.cucode;
    s.edt_customer = doc.susin;
    if (doc.employee) {
        s.da_no = doc.employee->dano;
        s.edt_dacode = doc.employee->dacode;
        s.edt_damdang = doc.employee->daname;
        s.edt_da_hand = doc.employee->handphon;
    } else {
        ClearEmployee(s);
    }

    LoadCustomerBook(db, s, c.cu_bo_no);
    s.InputState = QStringLiteral("ins");
    setSide(s, sale);
    view.captions = captionsOfSide(s.mae_gerae);

    s.maGrid1TV1.clear();
    for (const QuoteLine &q : quote.documentLines()) {
        // Passing takes over the ticked lines alone, while copying takes all lines whatever their
        // tick. With three lines of which one is ticked, a pass yields one line and a copy three.
        if (pass && !q.choice)
            continue;
        GoodsLine l;
        l.code = q.code;
        l.pummyung = q.pummyung;
        l.gukuk = q.gukuk;
        l.danwi = q.danwi;
        l.su = q.su;
        l.dan = q.dan;
        l.gum = q.gum;
        l.vat = q.vat;
        l.sum = q.sum;
        l.prvat = q.prvat;
        l.prno = q.prno;
        // InsertGoodsLines uses this key to mark the source line delivered, but only under
        // WorkKind "EstimateSale" or "OrderBuy". The copies, "EstimateBuy" and "OrderSale", carry
        // the key without any effect on the source document.
        l.edno = q.no;
        s.maGrid1TV1.push_back(l);
    }
    SumGoodsLines(s);
}

} // namespace

QString dealOpenerClass(const QString &dealOpenMode)
{
    switch (modeInfo(dealOpenMode).source) {
    case ModeSource::CustomerLedger:
        return QStringLiteral("TDealManagement_f");
    case ModeSource::PeriodLedger:
        return QStringLiteral("TPeriodManagement_f");
    case ModeSource::EstimateList:
        return QStringLiteral("TEstimateManagement_f");
    case ModeSource::OrderList:
        return QStringLiteral("TOrderManagement_f");
    case ModeSource::None:
        break;
    }
    return {};
}

DealOpenSource findDealOpenSource(const QString &dealOpenMode)
{
    const QString className = dealOpenerClass(dealOpenMode);
    if (className.isEmpty())
        return {};
    const ModeSource source = modeInfo(dealOpenMode).source;
    if (source == ModeSource::EstimateList || source == ModeSource::OrderList)
        return {nullptr, quoteOpener(className)};
    return {dealOpener(className), nullptr};
}

DealOpeningView OpenDeal(db::Database &db, const Settings &settings, const QString &dealOpenMode,
                         const DealOpenSource &source, DealEntryState &s, const QDate &today)
{
    DealOpeningView view;
    view.barcodeEnabled = settings.option(UseOption::BarcodeEntry) != YesNo::No;

    // Set here because ClearLineEditor below leaves the tax box alone; without this line the
    // choice of the previous deal would survive the reset.
    s.cmb_tax = 0;
    ResetEntryState(s, settings.text(QStringLiteral("ki_discount")));
    ClearCustomer(s);
    ClearEmployee(s);
    ClearGoodsPart(s);
    ClearMoneyPart(s);
    ClearDiscountPart(s);
    ClearLineEditor(s);
    ClearMoneyEditor(s);
    ClearDiscountEditor(s);
    s.WorkKind.clear();
    s.DealKind.clear();
    s.mae_gerae.clear();
    s.su_gerae.clear();
    s.hal_gerae.clear();
    s.SelectNO = 0;
    s.dte_date.clear();
    s.OldDate.clear();
    s.OldCucode.clear();
    s.OldCunick.clear();
    s.OldDacode.clear();
    s.OldDaname.clear();
    s.OldMaMemo.clear();
    s.OldSuMemo.clear();
    s.OldHaMemo.clear();
    s.OldMyung = false;
    s.OldTax = false;

    const ModeInfo mode = modeInfo(dealOpenMode);
    switch (mode.source) {
    case ModeSource::CustomerLedger:
    case ModeSource::PeriodLedger: {
        const DealOpener *ledger = source.ledger;
        if (!ledger)
            return view;
        s.cu_no = ledger->cu_no;
        s.SelectNO = ledger->SelectNO;
        // A workKind of its own marks a copy mode. It returns before the ledger's WorkKind and
        // kind letters are read, since openCopy sets the letters itself.
        if (!mode.workKind.isEmpty()) {
            s.WorkKind = mode.workKind;
            openCopy(db, settings, mode.workKind.endsWith(QLatin1String("Sale")), today, s, view);
            return view;
        }
        s.WorkKind = ledger->WorkKind;
        s.DealKind = ledger->gkind;
        s.mae_gerae = ledger->mae_gerae;
        s.su_gerae = ledger->su_gerae;
        s.hal_gerae = ledger->hal_gerae;
        if (s.WorkKind == QLatin1String("ins"))
            openNewDeal(db, settings, mode.source == ModeSource::CustomerLedger, today, s, view);
        else if (s.WorkKind == QLatin1String("edt")) {
            // Three fields are taken over one by one so that barcodeEnabled keeps the value worked
            // out from the settings above.
            const DealOpeningView loaded = LoadStoredDeal(db, settings, s, ledger->SelectNO, ledger->cu_no);
            view.captions = loaded.captions;
            view.page = loaded.page;
            view.focus = loaded.focus;
        }
        return view;
    }
    case ModeSource::EstimateList:
    case ModeSource::OrderList: {
        const QuoteOpener *quote = source.quote;
        if (!quote)
            return view;
        s.WorkKind = mode.workKind;
        // Needed before openQuote, which loads the customer from the state. SelectNO stays in the
        // state as the document key that the save later uses to update the document's delivery
        // state.
        s.cu_no = quote->cu_no;
        s.SelectNO = quote->SelectNO;
        const bool pass = dealOpenMode.startsWith(QLatin1String("Pass"));
        openQuote(db, settings, *quote, pass, mode.workKind.endsWith(QLatin1String("Sale")), today, s, view);
        return view;
    }
    case ModeSource::None:
        break;
    }
    return view;
}

} // namespace kovantu::app
