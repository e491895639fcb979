/*
 * Fills the deal grids of the two ledgers, by customer and by period, from header rows read from
 * the database. Each refresh has a read step that needs only the database and a show step that
 * needs only the view, and the refresh functions run one after the other. Between them stand
 * column readers, small closures that turn one header row into one grid cell. The customer side
 * also carries running balances and totals, while the period side returns its row count.
 */
#include "deals/ledgers/ledgerqueries.h"

#include "platform/db/rowreader.h"
#include "platform/text/datetext.h"
#include "platform/grid/gridviewmodel.h"

namespace kovantu::ledgers {

using text::dateText;

namespace {

// 거래액, 결제액, 할인액: the header's sum in the one column its kind belongs to, 0 in the others.
struct Split {
    double deal = 0, payment = 0, discount = 0;
};

// The kind must be exactly one letter; an empty, longer or unlisted kind leaves all three sums 0.
// For example, kind "E" with 50000 gives deal 0, payment 50000, discount 0.
Split splitAmount(QStringView kind, double salesum)
{
    Split s;
    if (kind.size() != 1)
        return s;
    const char16_t k = kind.at(0).unicode();
    if (k >= u'A' && k <= u'D')
        s.deal = salesum;
    else if (k == u'E' || k == u'F')
        s.payment = salesum;
    else if (k == u'G' || k == u'H')
        s.discount = salesum;
    return s;
}

// The deal grids' cells made from a header read, by column index.
using Rows = db::RowSet;

grid::ReadColumn plainText(int column)
{
    // The -1 stands where a plain column index would go, since the cell comes from the function
    // instead.
    return {-1, [column](const Rows &h, int r) { return QVariant(h.string(r, column)); }};
}

grid::ReadColumn number(int column)
{
    return {-1, [column](const Rows &h, int r) { return QVariant(h.real(r, column)); }};
}

grid::ReadColumn whole(int column)
{
    return {-1, [column](const Rows &h, int r) { return QVariant(int(h.integer(r, column))); }};
}

grid::ReadColumn flag(int column)
{
    // Only an exact "Y" gives true; any other text, a lower-case "y" included, gives false.
    return {-1, [column](const Rows &h, int r) { return QVariant(h.text(r, column) == u"Y"); }};
}

grid::ReadColumn label(int kind)
{
    return {-1, [kind](const Rows &h, int r) { return QVariant(kindLabel(h.text(r, kind))); }};
}

grid::ReadColumn letter(int kind)
{
    return {-1, [kind](const Rows &h, int r) { return QVariant(kindText(h.text(r, kind))); }};
}

// Three grid columns share one amount: each calls this with the same kind and sum columns but
// another member pointer, so at most one of them is non-zero on a row.
grid::ReadColumn split(int kind, int salesum, double Split::*part)
{
    return {-1, [kind, salesum, part](const Rows &h, int r) {
                return QVariant(splitAmount(h.text(r, kind), h.real(r, salesum)).*part);
            }};
}

} // namespace

// The position in the returned list is the grid column, so the order must match the grid's fields.
// The kind appears twice, once through kindLabel and once through kindText.
std::vector<grid::ReadColumn> customerDealColumns(const CustomerLedger &ledger)
{
    // The balance closure captures this shared pointer by value, so the balances live as long as
    // the columns do. They are indexed with the same row number as the headers and need an entry
    // for each header shown.
    const std::shared_ptr<const std::vector<double>> balances = ledger.balances;
    return {flag(kLedgerMyung),     flag(kLedgerTax),          plainText(kLedgerDate),
            label(kLedgerKind),     plainText(kLedgerDetail),  number(kLedgerSupply),
            number(kLedgerVat),     split(kLedgerKind, kLedgerSalesum, &Split::deal),
            split(kLedgerKind, kLedgerSalesum, &Split::payment),
            split(kLedgerKind, kLedgerSalesum, &Split::discount),
            {-1, [balances](const db::RowSet &, int r) { return QVariant((*balances)[size_t(r)]); }},
            plainText(kLedgerMemo), plainText(kLedgerInsDate), plainText(kLedgerInsId),
            plainText(kLedgerEdtDate), plainText(kLedgerEdtId), plainText(kLedgerBusiness),
            whole(kLedgerNo),       letter(kLedgerKind),       plainText(kLedgerMaech)};
}

CustomerLedgerRefresh refreshCustomerLedger(db::Database &db, grid::GridViewModel &view, int customer,
                                            const QDate &start, const QDate &end, const QDate &today, bool showTotals)
{
    CustomerLedgerRefresh out = readCustomerLedgerRefresh(db, customer, start, today, showTotals);
    showCustomerLedger(out, view, start, end, showTotals);
    return out;
}

// Takes no end date: the ledger is read from start on, and showCustomerLedger cuts it to the
// period. Headers after the end thus remain available to the totals.
CustomerLedgerRefresh readCustomerLedgerRefresh(db::Database &db, int customer, const QDate &start,
                                                const QDate &today, bool showTotals)
{
    CustomerLedgerRefresh out;
    out.ledger = readCustomerLedger(db, customer, start);
    // When start is on or before 1 January of today's year, the rows just read serve for the
    // totals and a second read is saved. With today 2024-05-10, a start of 2024-01-01 uses them,
    // while 2024-03-01 lacks January and February and goes to readCustomerTotals.
    if (showTotals)
        out.totals = start <= QDate(today.year(), 1, 1) ? totalsOfLedger(out.ledger, today)
                                                        : readCustomerTotals(db, customer, today, true);
    return out;
}

void showCustomerLedger(CustomerLedgerRefresh &read, grid::GridViewModel &view, const QDate &start, const QDate &end,
                        bool showTotals)
{
    // Only the span inside the period goes to the grid; the full ledger stays in the result.
    const LedgerSpan shown = rowsInPeriod(read.ledger, start, end);
    read.shownRows = shown.count;
    view.source()->fillFrom(read.ledger.headers, customerDealColumns(read.ledger), shown.first, shown.count);
    // Must follow the fill, because the screen sums are taken from the records the view now holds.
    if (showTotals)
        read.totals.screen = shownKindTotals(view, true).sums;
}

int refreshPeriodLedger(db::Database &db, grid::GridViewModel &view, const QDate &start, const QDate &end,
                        int onlyEmployee)
{
    return showPeriodLedger(view, readPeriodLedger(db, start, end, onlyEmployee));
}

std::shared_ptr<const db::RowSet> readPeriodLedger(db::Database &db, const QDate &start, const QDate &end,
                                                   int onlyEmployee)
{
    // The column order here is repeated by the enum in showPeriodLedger, which reads by index;
    // change both together. Both end dates belong to the result.
    QString sql = QStringLiteral("select cs_myung, cs_tax, cs_date, cs_gbcode_first, cs_cucode, cs_cunick, cs_dacode,"
                                 " cs_daname, cs_detail, cs_supplyamt, cs_vatamt, cs_salesum, cs_memo, cs_insdate,"
                                 " cs_insid, cs_edtdate, cs_edtid, cs_businessnumber, cs_no, cs_maech, cs_cu_no, cs_da_no"
                                 " from maechul_sum where (cs_date between :startdate and :enddate)");
    db::Params params{{QStringLiteral(":startdate"), dateText(start)}, {QStringLiteral(":enddate"), dateText(end)}};
    // Zero or a negative number means no restriction to one employee.
    if (onlyEmployee > 0) {
        sql += QStringLiteral(" and (cs_da_no = :da_no)");
        params.emplace_back(QStringLiteral(":da_no"), onlyEmployee);
    }
    // In the engine's order along the date's bitmap and put in (date, key) order here: walked in
    // the index's order the engine fetches a page once per header.
    return std::make_shared<const db::RowSet>(db::inDateAndKeyOrder(db::readRows(db, sql, params), u"cs_date", u"cs_no"));
}

// Returns the number of rows read, not the number the view lets through.
int showPeriodLedger(grid::GridViewModel &view, std::shared_ptr<const db::RowSet> rows)
{
    enum { Myung, Tax, Date, Kind, CuCode, CuNick, DaCode, DaName, Detail, Supply, Vat, Salesum, Memo, InsDate, InsId,
           EdtDate, EdtId, Business, No, Maech, CuNo, DaNo };
    // Passes a column index with an empty function, so the value is taken from the row set without
    // conversion.
    auto asRead = [](int column) { return grid::ReadColumn{column, {}}; };
    view.source()->fillFrom(rows, {flag(Myung),           flag(Tax),           asRead(Date),       label(Kind),
                                   asRead(CuCode),        asRead(CuNick),      asRead(DaCode),     asRead(DaName),
                                   asRead(Detail),        number(Supply),      number(Vat),
                                   split(Kind, Salesum, &Split::deal),  split(Kind, Salesum, &Split::payment),
                                   split(Kind, Salesum, &Split::discount),    asRead(Memo),       asRead(InsDate),
                                   asRead(InsId),         asRead(EdtDate),     asRead(EdtId),      asRead(Business),
                                   whole(No),             letter(Kind),        asRead(Maech),      whole(CuNo),
                                   whole(DaNo)});
    return rows->rowCount();
}

ScreenTotals shownKindTotals(const grid::GridViewModel &view, bool showTotals)
{
    if (!showTotals)
        return {};
    // Sums the records the view lists, so the result follows what the view shows at the time of
    // the call.
    return screenTotals(*view.source(), view.orderedRecords());
}

} // namespace kovantu::ledgers
