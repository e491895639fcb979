/*
 * Turns the deals of either ledger into flat print rows and opens the print window that shows
 * them. LedgerPrintActions binds a window's actions; print checks the rights and the list, builds
 * the report header, and lets customerPrintRows or periodPrintRows join the deals with their
 * detail rows. The finished LedgerPrint then goes to the window named in the ledgerPrintKinds
 * table. Gauges, messages, previews and print windows go through a replaceable LedgerPrintHost,
 * whose answer on registered windows also decides which actions are enabled.
 */
#include "deals/ledgers/ledgerprint.h"

#include "app/dbmdl.h"
#include "app/gridactions.h"
#include "app/libmain.h"
#include "app/main.h"
#include "app/mainmenu.h"
#include "app/settings.h"
#include "app/smallwindows.h"
#include "deals/entry/dealstate.h"
#include "deals/ledgers/dealmanagement.h"
#include "deals/ledgers/ledgerexport.h"
#include "deals/ledgers/periodmanagement.h"
#include "platform/errors.h"
#include "platform/grid/grid.h"

#include <QAction>
#include <QDateEdit>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>

#include <optional>

namespace kovantu::ledgers {

namespace {

using K = LedgerPrintKind;

QStringList withPrefix(std::initializer_list<const char *> names)
{
    QStringList out;
    for (const char *n : names)
        out << QStringLiteral("pm_") + QLatin1String(n);
    return out;
}

// The length test comes first, so at(0) is not reached for an empty kind, and a longer text that
// begins with A to D does not count as goods.
bool isGoods(QStringView kind)
{
    return kind.size() == 1 && kind.at(0) >= u'A' && kind.at(0) <= u'D';
}
bool isDiscount(QStringView kind)
{
    return kind == u"G" || kind == u"H";
}
// Filters out headers that are no deals; the callers skip a record whose kind is not exactly one
// letter from A to H.
bool isDealKind(QStringView kind)
{
    return kind.size() == 1 && kind.at(0) >= u'A' && kind.at(0) <= u'H';
}

// A goods line, cash row or discount row into the line cells of a print row.
void fillLine(LedgerPrintRow &r, const DealDetailRow &d)
{
    r.pm_pr_code = d.code; // empty for discount rows
    r.pm_pr_itemname = d.name;
    // Only goods have a specification, unit, quantity, price, supply amount and tax. For money and
    // discount rows the two texts stay empty and the four numbers become kPrintBlank, while the
    // total below is filled for all three types.
    if (d.type == DealDetailRow::Goods) {
        r.pm_pr_itemtype = d.spec;
        r.pm_pr_itemunit = d.unit;
        r.pm_ch_qty = d.quantity;
        r.pm_ch_price = d.price;
        r.pm_ch_supplyamt = d.amount;
        r.pm_ch_taxamt = d.vat;
    } else {
        r.pm_ch_qty = r.pm_ch_price = r.pm_ch_supplyamt = r.pm_ch_taxamt = kPrintBlank;
    }
    r.pm_ch_totalamt = d.total;
}

// The two summary prints give one row per deal and skip the detail query; the other kinds give one
// row per detail row. A new summary kind has to be named here.
bool needsLines(LedgerPrintKind kind)
{
    return kind != K::Sumup && kind != K::PeriodSumup;
}

// Puts the memo in brackets right behind the note: "A" and "B" give "A(B)", an empty note gives
// "(B)", and an empty memo leaves the note as it is.
QString noteWithMemo(const QString &note, const QString &memo)
{
    return memo.isEmpty() ? note : note + QLatin1Char('(') + memo + QLatin1Char(')');
}

// What the prints take of a header of the ledger by customer.
struct PrintHeader {
    // Lets customerPrintRows match the kept headers to the gauge steps while it walks the whole
    // ledger again.
    int at = 0; // its row in the ledger as read (oldest first)
    int no = 0;
    QString kind, gubun, date, detail, memo;
    double salesum = 0, supplyamt = 0, vatamt = 0, hapmoney = 0;
};

// The rows of one header of the ledger by customer.
void appendCustomerRows(std::vector<LedgerPrintRow> &out, LedgerPrintKind kind, const PrintHeader &h,
                        const std::vector<DealDetailRow> &lines)
{
    const bool goods = isGoods(h.kind);
    // The cells common to all rows of the deal. Each detail row starts as a copy, so changes made
    // to one row do not reach the next.
    LedgerPrintRow base;
    base.pm_no = h.no;
    base.pm_gbcode_first = h.kind;
    base.pm_typedeal = h.gubun;
    base.pm_date = h.date;
    base.pm_date2 = h.date;

    if (kind == K::Sumup) {
        LedgerPrintRow r = base;
        r.pm_note = noteWithMemo(h.detail, h.memo);
        // The header's amount goes into the deal column for goods and into the payment column for
        // money and discounts; the other column gets kPrintBlank.
        r.pm_dealamt = goods ? h.salesum : kPrintBlank;
        r.pm_payamt = goods ? kPrintBlank : h.salesum;
        r.pm_balance = h.hapmoney;
        out.push_back(std::move(r));
        return;
    }

    // 거래 상세 and 거래 간단 move the balance before the deal by each row.
    double balance = h.hapmoney - balanceEffect(h.kind, h.salesum);
    // The running balance starts from the deal's final balance less its effect. With a final
    // balance of 1500, an effect of 500 and a sign of 1, it starts at 1000; lines of 200 and 300
    // then show 1200 and 1500. The last row meets the ledger's balance only when the line totals
    // add up to the header's amount.
    const int sign = kindSign(h.kind);
    // A deal without detail rows gives no print row here, so neither its amount nor its balance
    // appears; only the summary above prints such a deal.
    for (size_t i = 0; i < lines.size(); ++i) {
        const DealDetailRow &l = lines[i];
        const bool first = i == 0;
        LedgerPrintRow &r = out.emplace_back(base);
        fillLine(r, l);
        switch (kind) {
        case K::General:
            // Rows after the first lose the deal type and date, so the deal's heading shows once.
            // pm_date2 keeps the date on every row, as do pm_no and the kind.
            if (!first) {
                r.pm_typedeal.clear();
                r.pm_date.clear();
            }
            // Amounts and balance stand on the first row only, so a deal with three lines does not
            // show its total three times.
            r.pm_dealamt = goods && first ? h.salesum : kPrintBlank;
            r.pm_payamt = !goods && first ? h.salesum : kPrintBlank;
            r.pm_balance = first ? h.hapmoney : kPrintBlank;
            break;
        case K::AllDeal:
        case K::AllMemo:
            r.pm_note = h.detail;
            if (kind == K::AllMemo)
                r.pm_memo = h.memo;
            // Unlike the general print, these two kinds repeat the header's amounts and balance on
            // every detail row. Adding these columns up over the rows would count a deal once per
            // line.
            r.pm_dealamt = goods ? h.salesum : kPrintBlank;
            r.pm_payamt = goods ? kPrintBlank : h.salesum;
            r.pm_balance = h.hapmoney;
            r.pm_supplyamt = goods ? h.supplyamt : kPrintBlank;
            r.pm_taxamt = goods ? h.vatamt : kPrintBlank;
            r.pm_totalamt = h.salesum;
            break;
        case K::Product:
        case K::ProductShort:
            balance += sign * l.total;
            r.pm_balance = balance;
            // The payment is taken from the detail row and not from the header, so several money
            // rows of one deal each show their own amount.
            r.pm_payamt = goods ? kPrintBlank : l.total;
            if (kind == K::Product) {
                // The amount of a money or discount row already stands in pm_payamt, so the line
                // total set by fillLine is taken out again.
                if (!goods)
                    r.pm_ch_totalamt = kPrintBlank;
            } else {
                r.pm_dealamt = goods ? l.total : kPrintBlank;
                // The short print has no field for the specification, so it is joined to the name:
                // "Bolt" with "M8" becomes "Bolt - M8".
                if (goods && !l.spec.isEmpty())
                    r.pm_pr_itemname = l.name + QStringLiteral(" - ") + l.spec;
            }
            break;
        default:
            break;
        }
    }
}

// The columns of the period list a print reads.
struct PeriodColumns {
    int no, kind, date, nick, employee, note, memo, supply, vat, deal, payment, discount;
    // Looks the columns up once per print rather than once per record. The initialisers follow the
    // order in which the members are declared, which is the order C++ runs them in.
    explicit PeriodColumns(const grid::GridModel &m)
        : no(m.columnIndex(QStringLiteral("no"))), kind(m.columnIndex(QStringLiteral("gbcodefirst"))),
          date(m.columnIndex(QStringLiteral("date"))), nick(m.columnIndex(QStringLiteral("nick"))),
          employee(m.columnIndex(QStringLiteral("daname"))), note(m.columnIndex(QStringLiteral("jukyo"))),
          memo(m.columnIndex(QStringLiteral("memo"))), supply(m.columnIndex(QStringLiteral("supplyamt"))),
          vat(m.columnIndex(QStringLiteral("vatamt"))), deal(m.columnIndex(QStringLiteral("ipchul"))),
          payment(m.columnIndex(QStringLiteral("suji"))), discount(m.columnIndex(QStringLiteral("halin")))
    {
    }
};

// A negative index stands for a column the list does not have and reads as an empty text; numberAt
// gives 0 in that case. A list without an optional column can still be printed.
QString textAt(const grid::GridModel &m, int record, int column)
{
    return column < 0 ? QString() : m.value(record, column).toString();
}
double numberAt(const grid::GridModel &m, int record, int column)
{
    return column < 0 ? 0.0 : m.value(record, column).toDouble();
}

QString screenReportTitle(const QDateEdit *start, const QDateEdit *end)
{
    return QStringLiteral("조회 기간 : ") + start->text() + QStringLiteral(" ~ ") + end->text();
}

} // namespace

// ---------------------------------------------------------------- the record

QVariant LedgerPrintRow::value(QStringView field) const
{
    // Maps the field names used by the print forms to the members. The table is built on the first
    // call and kept. A new member needs an entry here and its name in ledgerPrintFields, as
    // nothing ties the two lists together.
    static const std::vector<std::pair<QString, std::function<QVariant(const LedgerPrintRow &)>>> fields{
        {QStringLiteral("pm_no"), [](const LedgerPrintRow &r) { return QVariant(r.pm_no); }},
        {QStringLiteral("pm_gbcode_first"), [](const LedgerPrintRow &r) { return QVariant(r.pm_gbcode_first); }},
        {QStringLiteral("pm_typedeal"), [](const LedgerPrintRow &r) { return QVariant(r.pm_typedeal); }},
        {QStringLiteral("pm_date"), [](const LedgerPrintRow &r) { return QVariant(r.pm_date); }},
        {QStringLiteral("pm_date2"), [](const LedgerPrintRow &r) { return QVariant(r.pm_date2); }},
        {QStringLiteral("pm_cu_nick"), [](const LedgerPrintRow &r) { return QVariant(r.pm_cu_nick); }},
        {QStringLiteral("pm_pe_name"), [](const LedgerPrintRow &r) { return QVariant(r.pm_pe_name); }},
        {QStringLiteral("pm_note"), [](const LedgerPrintRow &r) { return QVariant(r.pm_note); }},
        {QStringLiteral("pm_memo"), [](const LedgerPrintRow &r) { return QVariant(r.pm_memo); }},
        {QStringLiteral("pm_supplyamt"), [](const LedgerPrintRow &r) { return QVariant(r.pm_supplyamt); }},
        {QStringLiteral("pm_taxamt"), [](const LedgerPrintRow &r) { return QVariant(r.pm_taxamt); }},
        {QStringLiteral("pm_totalamt"), [](const LedgerPrintRow &r) { return QVariant(r.pm_totalamt); }},
        {QStringLiteral("pm_dealamt"), [](const LedgerPrintRow &r) { return QVariant(r.pm_dealamt); }},
        {QStringLiteral("pm_payamt"), [](const LedgerPrintRow &r) { return QVariant(r.pm_payamt); }},
        {QStringLiteral("pm_balance"), [](const LedgerPrintRow &r) { return QVariant(r.pm_balance); }},
        {QStringLiteral("pm_pr_code"), [](const LedgerPrintRow &r) { return QVariant(r.pm_pr_code); }},
        {QStringLiteral("pm_pr_itemname"), [](const LedgerPrintRow &r) { return QVariant(r.pm_pr_itemname); }},
        {QStringLiteral("pm_pr_itemtype"), [](const LedgerPrintRow &r) { return QVariant(r.pm_pr_itemtype); }},
        {QStringLiteral("pm_pr_itemunit"), [](const LedgerPrintRow &r) { return QVariant(r.pm_pr_itemunit); }},
        {QStringLiteral("pm_ch_qty"), [](const LedgerPrintRow &r) { return QVariant(r.pm_ch_qty); }},
        {QStringLiteral("pm_ch_price"), [](const LedgerPrintRow &r) { return QVariant(r.pm_ch_price); }},
        {QStringLiteral("pm_ch_supplyamt"), [](const LedgerPrintRow &r) { return QVariant(r.pm_ch_supplyamt); }},
        {QStringLiteral("pm_ch_taxamt"), [](const LedgerPrintRow &r) { return QVariant(r.pm_ch_taxamt); }},
        {QStringLiteral("pm_ch_totalamt"), [](const LedgerPrintRow &r) { return QVariant(r.pm_ch_totalamt); }},
    };
    // The name is matched without regard to case, one entry after the other; an unknown field
    // falls through to an invalid QVariant.
    for (const auto &[name, get] : fields)
        if (field.compare(name, Qt::CaseInsensitive) == 0)
            return get(*this);
    return {};
}

const QStringList &ledgerPrintFields()
{
    static const QStringList fields = withPrefix(
        {"no", "gbcode_first", "typedeal", "date", "date2", "cu_nick", "pe_name", "note", "memo", "supplyamt",
         "taxamt", "totalamt", "dealamt", "payamt", "balance", "pr_code", "pr_itemname", "pr_itemtype",
         "pr_itemunit", "ch_qty", "ch_price", "ch_supplyamt", "ch_taxamt", "ch_totalamt"});
    return fields;
}

// One entry per print: its kind, ledger, action name, title, window class, data set name and
// fields. connectActions and enableActions walk this table, so an action is bound by being listed
// here. The entries must stand in the order of the LedgerPrintKind enumerators, because
// ledgerPrintKind uses the enumerator as an index.
const std::vector<LedgerPrintKindInfo> &ledgerPrintKinds()
{
    const std::initializer_list<const char *> lines = {"pr_code", "pr_itemname", "pr_itemtype", "pr_itemunit", "ch_qty",
                               "ch_price", "ch_supplyamt", "ch_taxamt", "ch_totalamt"};
    // Joins a print's own header fields with the nine line fields, header fields first. It is
    // needed only while the static table below is first built.
    const auto with = [&lines](std::initializer_list<const char *> head) {
        return withPrefix(head) + withPrefix(lines);
    };
    static const std::vector<LedgerPrintKindInfo> kinds{
        {K::General, LedgerKind::Customer, QStringLiteral("ac_prt_all"), QStringLiteral("거래처별 거래장 일반 상세"),
         QStringLiteral("TDealManagementPRT1_frm"), QStringLiteral("PrintMT1"),
         with({"no", "gbcode_first", "typedeal", "date", "date2", "dealamt", "payamt", "balance"})},
        {K::Sumup, LedgerKind::Customer, QStringLiteral("ac_prt_sumup"), QStringLiteral("거래처별 거래장 적요"),
         QStringLiteral("TDealManagementPRT2_frm"), QStringLiteral("PrintMT2"),
         withPrefix({"no", "gbcode_first", "date", "typedeal", "note", "dealamt", "payamt", "balance"})},
        {K::Product, LedgerKind::Customer, QStringLiteral("ac_prt_product"), QStringLiteral("거래처별 거래장 거래 상세"),
         QStringLiteral("TDealManagementPRT3_frm"), QStringLiteral("PrintMT1"),
         with({"no", "gbcode_first", "typedeal", "date"}) + withPrefix({"payamt", "balance"})},
        {K::AllDeal, LedgerKind::Customer, QStringLiteral("ac_prt_all_deal"),
         QStringLiteral("거래처별 거래장 거래액 상세"), QStringLiteral("TDealManagementPRT4_frm"),
         QStringLiteral("PrintMT1"),
         with({"no", "gbcode_first", "typedeal", "date", "note", "supplyamt", "taxamt", "totalamt", "dealamt",
               "payamt", "balance"})},
        {K::AllMemo, LedgerKind::Customer, QStringLiteral("ac_prt_all_memo"),
         QStringLiteral("거래처별 거래장 메모 상세"), QStringLiteral("TDealManagementPRT5_frm"),
         QStringLiteral("PrintMT1"),
         with({"no", "gbcode_first", "typedeal", "date", "note", "memo", "dealamt", "payamt", "balance"})},
        {K::ProductShort, LedgerKind::Customer, QStringLiteral("ac_prt_product_h"),
         QStringLiteral("거래처별 거래장 거래 간단"), QStringLiteral("TDealManagementPRT6_frm"),
         QStringLiteral("PrintMT6"),
         withPrefix({"no", "gbcode_first", "typedeal", "date", "pr_code", "pr_itemname", "ch_qty", "ch_price",
                     "dealamt", "payamt", "balance"})},
        {K::PeriodAllDeal, LedgerKind::Period, QStringLiteral("ac_print_all_deal"),
         QStringLiteral("기간별 거래장 거래액 상세"), QStringLiteral("TPeriodManagementPRT1_frm"),
         QStringLiteral("PrintMT1"),
         with({"no", "gbcode_first", "typedeal", "date", "cu_nick", "pe_name", "note", "supplyamt", "taxamt",
               "totalamt", "dealamt", "payamt"})},
        {K::PeriodSumup, LedgerKind::Period, QStringLiteral("ac_print_sumup"), QStringLiteral("기간별 거래장 적요"),
         QStringLiteral("TPeriodManagementPRT2_frm"), QStringLiteral("PrintMT1"),
         withPrefix({"no", "gbcode_first", "date", "typedeal", "cu_nick", "pe_name", "note", "dealamt", "payamt"})},
        {K::PeriodAllMemo, LedgerKind::Period, QStringLiteral("ac_print_all_memo"),
         QStringLiteral("기간별 거래장 메모 상세"), QStringLiteral("TPeriodManagementPRT3_frm"),
         QStringLiteral("PrintMT1"),
         with({"no", "gbcode_first", "typedeal", "date", "cu_nick", "note", "pe_name", "dealamt", "payamt"})},
    };
    return kinds;
}

const LedgerPrintKindInfo &ledgerPrintKind(LedgerPrintKind kind)
{
    // at() throws std::out_of_range for a kind beyond the table, but an entry in the wrong place
    // would go unnoticed and open another print's window.
    return ledgerPrintKinds().at(size_t(kind));
}

// ---------------------------------------------------------------- the header records

QString inquiryDateText(const QString &start, const QString &end)
{
    return QStringLiteral("조회일자 : ") + start + QStringLiteral(" ~ ") + end;
}

TReportInfo4 customerReportInfo(const CustomerPanelTexts &panel, const app::Settings &settings, const QString &start,
                                const QString &end)
{
    TReportInfo4 info;
    info.MyName = settings.text(QStringLiteral("my_name"));
    info.CustomerName = panel.name + QStringLiteral(" 거래장");
    info.InquiryDate = inquiryDateText(start, end);
    info.CusName = panel.name;
    info.CusTel = panel.tel1;
    info.CusFax = panel.fax;
    info.MailAdd = panel.email;
    info.MailAdd2 = panel.email2;
    info.CusAdd = panel.cadd1 + QLatin1Char(' ') + panel.cadd2;
    // The statement layout decides which pair of messages is printed as the customer memo: the
    // three old layouts take ga_gerae_message and ga_gerae_message2, all others ga_newmessage1 and
    // ga_newmessage2. The two parts are joined by a space even when one is empty.
    const app::StatementLayout layout = settings.statementLayout();
    const bool oldLayout = layout == app::StatementLayout::Old15Plain || layout == app::StatementLayout::Old15Form ||
                           layout == app::StatementLayout::OldRetired;
    info.CusMemo = oldLayout ? settings.text(QStringLiteral("ga_gerae_message")) + QLatin1Char(' ') +
                                   settings.text(QStringLiteral("ga_gerae_message2"))
                             : settings.text(QStringLiteral("ga_newmessage1")) + QLatin1Char(' ') +
                                   settings.text(QStringLiteral("ga_newmessage2"));
    info.cu_no = panel.cu_no;
    info.cu_code = panel.code;
    info.cu_nick = panel.nick;
    return info;
}

TReportInfo periodReportInfo(const app::Settings &settings, const QString &start, const QString &end)
{
    return {settings.text(QStringLiteral("my_name")), inquiryDateText(start, end)};
}

// ---------------------------------------------------------------- the rows

std::vector<LedgerPrintRow> customerPrintRows(db::Database &db, LedgerPrintKind kind, const CustomerLedger &ledger,
                                              int customer, const QString &start, const QString &end,
                                              const PrintProgress &step)
{
    // Straight from the headers as read: the rows of the period and of a deal kind, oldest first.
    std::vector<PrintHeader> shown;
    const int count = ledger.size();
    // Detail and memo texts are copied only for the kinds whose rows use them in
    // appendCustomerRows. A kind that starts to print a note has to be added here, or its note
    // stays empty.
    const bool notes = kind == K::Sumup || kind == K::AllDeal || kind == K::AllMemo;
    for (int at = 0; at < count; ++at) {
        const db::RowSet &r = *ledger.headers;
        const QStringView date = r.text(at, kLedgerDate);
        // Both ends of the period are included. The dates are compared as text, which follows the
        // calendar only while start and end have the same year-first, zero-padded form as the
        // header's date.
        if (date < start || date > end)
            continue;
        PrintHeader h;
        h.kind = kindText(r.text(at, kLedgerKind));
        if (!isDealKind(h.kind))
            continue;
        h.at = at;
        h.no = int(r.integer(at, kLedgerNo));
        h.gubun = kindLabel(h.kind);
        h.date = date.toString();
        if (notes) {
            h.detail = r.string(at, kLedgerDetail);
            h.memo = r.string(at, kLedgerMemo);
        }
        h.salesum = r.real(at, kLedgerSalesum);
        h.supplyamt = r.real(at, kLedgerSupply);
        h.vatamt = r.real(at, kLedgerVat);
        // Read at the header's own place in the ledger and not summed from the rows kept here, so
        // leaving out headers does not change the balances that are printed.
        h.hapmoney = (*ledger.balances)[size_t(at)];
        shown.push_back(std::move(h));
    }
    // Stays empty for the summary, which then never touches the database. For other kinds the
    // detail rows of all kept deals are read in one call, not deal by deal.
    std::optional<DealDetails> lines;
    if (needsLines(kind)) {
        std::vector<DealRef> deals;
        deals.reserve(shown.size());
        for (const PrintHeader &h : shown)
            deals.push_back({h.no, h.kind, h.date});
        lines = readDealDetails(db, deals, customer);
    }
    std::vector<LedgerPrintRow> out;
    out.reserve(lines ? size_t(lines->rowCount()) : shown.size());
    const std::vector<DealDetailRow> none;
    // One step per row of the ledger (the gauge counts them all), the print oldest first.
    auto next = shown.cbegin();
    for (int at = 0; at < count; ++at) {
        if (step)
            step();
        // shown was filled in ascending order of at, so one cursor is enough to find the kept
        // headers again. A header that was left out above still counts as a step, which lets the
        // gauge reach the ledger's size.
        if (next == shown.cend() || next->at != at)
            continue;
        appendCustomerRows(out, kind, *next, lines ? lines->of(next->no) : none);
        ++next;
    }
    return out;
}

std::vector<LedgerPrintRow> periodPrintRows(db::Database &db, LedgerPrintKind kind, const grid::GridModel &list,
                                            const std::vector<int> &records, const PrintProgress &step)
{
    const PeriodColumns c(list);
    std::optional<DealDetails> lines;
    // Records of any kind are passed on here; readDealDetails has no rows for kinds outside A to
    // H, and the loop below skips those records.
    if (needsLines(kind)) {
        std::vector<DealRef> deals;
        for (int record : records)
            deals.push_back({list.value(record, c.no).toInt(), textAt(list, record, c.kind), textAt(list, record, c.date)});
        lines = readDealDetails(db, deals);
    }
    std::vector<LedgerPrintRow> out;
    for (int record : records) {
        // The step comes before the kind is tested, so skipped records count too and the steps add
        // up to the number of records.
        if (step)
            step();
        const QString k = textAt(list, record, c.kind);
        if (!isDealKind(k))
            continue;
        const bool goods = isGoods(k);
        const bool discount = isDiscount(k);
        LedgerPrintRow base;
        base.pm_no = list.value(record, c.no).toInt();
        base.pm_gbcode_first = k;
        base.pm_typedeal = kindLabel(k);
        base.pm_date = textAt(list, record, c.date);
        base.pm_date2 = base.pm_date;
        base.pm_cu_nick = textAt(list, record, c.nick);
        base.pm_pe_name = textAt(list, record, c.employee);
        const QString note = textAt(list, record, c.note);
        const QString memo = textAt(list, record, c.memo);
        // Discount deals keep their amount under 할인액 (결제액 holds 0 for them).
        const double amount = numberAt(list, record, goods ? c.deal : discount ? c.discount : c.payment);
        // For a discount of 300 the record's halin column gives amount 300: pm_payamt becomes 300
        // and pm_dealamt kPrintBlank. For goods it is the other way round, with the amount taken
        // from ipchul.
        base.pm_dealamt = goods ? amount : kPrintBlank;
        base.pm_payamt = goods ? kPrintBlank : amount;

        // The summary is finished with its single row; moving base is fine because the loop goes
        // straight to the next record.
        if (kind == K::PeriodSumup) {
            base.pm_note = noteWithMemo(note, memo);
            out.push_back(std::move(base));
            continue;
        }
        // The memo print puts the memo in the note column in place of the note, and pm_memo is
        // left unset.
        base.pm_note = kind == K::PeriodAllMemo ? memo : note;
        if (kind == K::PeriodAllDeal) {
            base.pm_supplyamt = goods ? numberAt(list, record, c.supply) : kPrintBlank;
            base.pm_taxamt = goods ? numberAt(list, record, c.vat) : kPrintBlank;
            base.pm_totalamt = amount;
        }
        if (!lines)
            continue;
        // The deal's amounts are repeated on each of its detail rows, and a deal without detail
        // rows does not appear in the print.
        for (const DealDetailRow &d : lines->of(base.pm_no)) {
            LedgerPrintRow r = base;
            fillLine(r, d);
            out.push_back(std::move(r));
        }
    }
    return out;
}

// ---------------------------------------------------------------- the program's host

namespace {

// Fits the program's gauge to the PrintGauge interface. The gauge lasts as long as this object, so
// whoever holds the pointer from gauge() ends it by letting go.
class WindowGauge : public PrintGauge {
public:
    WindowGauge(int maximum, QWidget *over) : scope_(maximum, over) {}
    void step() override { scope_.step(); }

private:
    app::GaugeScope scope_;
};

} // namespace

WindowLedgerPrintHost::WindowLedgerPrintHost(app::Tdbmdl_f &dm, app::Tmain_f *main, QWidget *parent)
    : dm_(dm), main_(main), parent_(parent)
{
}

void WindowLedgerPrintHost::inform(const QString &text)
{
    QMessageBox::information(parent_, app::applicationTitle(), text);
}

void WindowLedgerPrintHost::error(const QString &text)
{
    QMessageBox::critical(parent_, app::applicationTitle(), text);
}

bool WindowLedgerPrintHost::isRegistered(const QString &className) const
{
    return app::isWindowRegistered(className);
}

// Does nothing when there is no main window. Otherwise the printer from the ki_printer setting is
// selected before the preview is opened.
void WindowLedgerPrintHost::previewGrid(const grid::Grid &grid, const QString &title, const QString &reportTitle)
{
    if (!main_)
        return;
    app::SelectReportPrinter(dm_.setting(QStringLiteral("ki_printer")), parent_);
    app::previewGrid(*main_, grid, title, parent_, reportTitle);
}

std::unique_ptr<PrintGauge> WindowLedgerPrintHost::gauge(int maximum)
{
    return std::make_unique<WindowGauge>(maximum, parent_);
}

void WindowLedgerPrintHost::openPrintWindow(const QString &className, LedgerPrint print)
{
    if (!main_)
        return;
    // The form belongs to this function and is destroyed on return. That works because exec()
    // below blocks until the dialog is closed.
    std::unique_ptr<QWidget> form(app::createRegisteredWindow(className, *main_));
    // The form must be a QDialog and also implement LedgerPrintWindow. If nothing was created,
    // both casts give null as well and the same UserError is thrown.
    auto *target = dynamic_cast<LedgerPrintWindow *>(form.get());
    auto *dialog = qobject_cast<QDialog *>(form.get());
    if (!target || !dialog)
        throw UserError(QStringLiteral("거래장 출력 창을 열지 못했습니다."));
    // Passing the flags is needed: setParent without them would reset the window flags and embed
    // the form in its owner instead of leaving it a dialog of its own. A form that already has a
    // parent is left alone.
    if (!form->parentWidget())
        form->setParent(app::dialogOwner(parent_, main_), form->windowFlags() | Qt::Dialog);
    // The rows are handed over before exec(), as nothing after that call runs until the user
    // closes the window.
    target->setLedgerPrint(std::move(print));
    dialog->exec();
}

// ---------------------------------------------------------------- the actions

LedgerPrintActions::LedgerPrintActions(TDealManagement_f &ledger, app::Tdbmdl_f &dm)
    : QObject(&ledger), window_(&ledger), byCustomer_(&ledger), dm_(dm)
{
    setObjectName(QStringLiteral("LedgerPrintActions"));
    // The host has to exist before connectActions runs, because enabling the actions asks it which
    // print windows are registered.
    ownHost_ = std::make_unique<WindowLedgerPrintHost>(dm_, app::programMainWindow(), window_);
    host_ = ownHost_.get();
    connectActions();
}

// Same set-up as for the ledger by customer, but with byPeriod_ set. The other methods tell the
// two ledgers apart by whether byCustomer_ is null. As a child of the ledger window, the object is
// deleted together with it.
LedgerPrintActions::LedgerPrintActions(app::TPeriodManagement_f &ledger, app::Tdbmdl_f &dm)
    : QObject(&ledger), window_(&ledger), byPeriod_(&ledger), dm_(dm)
{
    setObjectName(QStringLiteral("LedgerPrintActions"));
    ownHost_ = std::make_unique<WindowLedgerPrintHost>(dm_, app::programMainWindow(), window_);
    host_ = ownHost_.get();
    connectActions();
}

LedgerPrintActions::~LedgerPrintActions() = default;

// Null brings back the object's own host. A host passed in is not owned and must stay alive while
// it is set. The actions are enabled anew because the new host may know other windows.
void LedgerPrintActions::setHost(LedgerPrintHost *host)
{
    host_ = host ? host : ownHost_.get();
    enableActions();
}

QAction *LedgerPrintActions::actionNamed(const QString &name) const
{
    return window_->findChild<QAction *>(name);
}

void LedgerPrintActions::connectActions()
{
    const LedgerKind ledger = byCustomer_ ? LedgerKind::Customer : LedgerKind::Period;
    if (QAction *a = actionNamed(byCustomer_ ? QStringLiteral("ac_prt_screen") : QStringLiteral("ac_print_screen")))
        connect(a, &QAction::triggered, this, [this] { printScreen(); });
    // Only the prints of this window's ledger are bound, and an action the window lacks is
    // skipped. The kind is captured by value, so each action keeps its own.
    for (const LedgerPrintKindInfo &info : ledgerPrintKinds())
        if (info.ledger == ledger)
            if (QAction *a = actionNamed(info.action))
                connect(a, &QAction::triggered, this, [this, kind = info.kind] { print(kind); });
    enableActions();
}

void LedgerPrintActions::enableActions()
{
    const LedgerKind ledger = byCustomer_ ? LedgerKind::Customer : LedgerKind::Period;
    // The screen print uses the grid's preview and no registered form, so it is enabled without
    // asking the host.
    if (QAction *a = actionNamed(byCustomer_ ? QStringLiteral("ac_prt_screen") : QStringLiteral("ac_print_screen")))
        a->setEnabled(true);
    for (const LedgerPrintKindInfo &info : ledgerPrintKinds())
        if (info.ledger == ledger)
            if (QAction *a = actionNamed(info.action))
                a->setEnabled(host_->isRegistered(info.window));
}

// The rights gate, the chosen customer and a list that holds a row; false after saying why.
// "거래 상세" words its two messages a little differently.
bool LedgerPrintActions::mayPrint(bool product)
{
    // A missing right is reported as an error, while a missing customer or an empty list is only a
    // notice. The order matters: the list is looked at only once the right and the customer are
    // settled.
    try {
        app::CheckPermission(dm_, QStringLiteral("da_deal_p"));
    } catch (const UserError &e) {
        host_->error(e.message());
        return false;
    }
    if (byCustomer_) {
        if (byCustomer_->cu_cl != QLatin1String("yes")) {
            host_->inform(product ? kPrintChooseCustomerAfter : kPrintChooseCustomer);
            return false;
        }
        // The filter does not count: any record at all lets the print go on.
        if (byCustomer_->MaeGrid1->recordCount() == 0) {
            host_->inform(product ? kPrintNoRowsProduct : kPrintNoRowsCustomer);
            return false;
        }
    } else if (byPeriod_->ViGrid1TV1->recordCount() == 0) {
        // This counts the list's records, whereas print takes the filtered ones. A filter that
        // hides them all passes this check and gives a print without rows.
        host_->inform(kPrintNoRowsPeriod);
        return false;
    }
    return true;
}

// Previews the grid itself, so no print rows are built and no detail rows are read. The title uses
// the nick shown in the panel, the period the texts of the date boxes.
void LedgerPrintActions::printScreen()
{
    if (!mayPrint(false))
        return;
    if (byCustomer_)
        host_->previewGrid(*byCustomer_->MaeGrid1, byCustomer_->edt_nick->text() + QStringLiteral(" 거래장"),
                           screenReportTitle(byCustomer_->startdate, byCustomer_->enddate));
    else
        host_->previewGrid(*byPeriod_->ViGrid1TV1, QStringLiteral("기간별 거래장"),
                           screenReportTitle(byPeriod_->startdate, byPeriod_->enddate));
}

void LedgerPrintActions::print(LedgerPrintKind kind)
{
    const LedgerPrintKindInfo &info = ledgerPrintKind(kind);
    // Registration is asked again although unregistered prints are not enabled by enableActions.
    // It is tested first, so an unknown window ends quietly without any message about rights or
    // rows.
    if (!host_->isRegistered(info.window) || !mayPrint(kind == K::Product))
        return;
    const app::Settings settings(dm_.InfoData1);
    LedgerPrint p;
    p.kind = kind;
    try {
        if (byCustomer_) {
            TDealManagement_f &w = *byCustomer_;
            // The same two texts serve as the period in the report header and as the limits for
            // the rows, so the heading and the printed deals agree.
            const QString start = w.startdate->text(), end = w.enddate->text();
            const CustomerPanelTexts panel{w.cu_no,          w.edt_code->text(),   w.edt_nick->text(),
                                           w.edt_name->text(), w.edt_tel1->text(), w.edt_fax->text(),
                                           w.edt_email->text(), w.edt_email2->text(), w.edt_cadd1->text(),
                                           w.edt_cadd2->text()};
            p.customerInfo = customerReportInfo(panel, settings, start, end);
            // The maximum equals the number of steps customerPrintRows makes, one per ledger
            // header. The pointer lives in this block, so the gauge is gone before the print
            // window opens or a read error is shown.
            const std::unique_ptr<PrintGauge> g = host_->gauge(w.dxMemData1.size());
            p.rows = customerPrintRows(dm_.FDConnection1, kind, w.dxMemData1, w.cu_no, start, end,
                                       [&g] { g->step(); });
        } else {
            app::TPeriodManagement_f &w = *byPeriod_;
            p.periodInfo = periodReportInfo(settings, w.startdate->text(), w.enddate->text());
            // The ledger by period prints only what passes the user's filter, in the order this
            // call returns. The ledger by customer reads its own data set instead and ignores the
            // grid's filter.
            const std::vector<int> shown = w.ViGrid1TV1->filteredRecords();
            const std::unique_ptr<PrintGauge> g = host_->gauge(int(shown.size()));
            p.rows = periodPrintRows(dm_.FDConnection1, kind, w.ViGrid1TV1->model(), shown, [&g] { g->step(); });
        }
    } catch (const db::DbError &e) {
        // A failed read ends the print here, so no window opens with only part of the rows.
        host_->error(QStringLiteral("거래장 출력 자료를 읽지 못했습니다: ") + e.text());
        return;
    }
    try {
        // The rows are moved into the window, so p must not be used after this call.
        host_->openPrintWindow(info.window, std::move(p));
    } catch (const UserError &e) {
        // A UserError already carries text meant for the user and is shown unchanged; other
        // exceptions get a leading sentence. Handling both here keeps them from leaving a slot
        // that Qt called.
        host_->error(e.message());
    } catch (const std::exception &e) {
        host_->error(QStringLiteral("거래장을 출력하지 못했습니다: ") + QString::fromStdString(e.what()));
    }
}

} // namespace kovantu::ledgers
