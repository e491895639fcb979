#pragma once

// The list refreshes both deal ledgers run, without widgets: each reads with one statement (or
// two), fills a grid model in one reset and gives the totals. The windows call these with their
// grid's view model (Grid::viewModel()); tests and the benchmark call them with a bare model.
//
// The records follow the field lists below in that order; a window builds its GridColumns with
// exactly these fields in this order (its captions, bands and styles are its own).

#include "deals/ledgers/balancewalk.h"
#include "platform/grid/gridmodel.h"

#include <QStringList>

namespace kovantu::grid {
class GridViewModel;
}

namespace kovantu::ledgers {

// The ledger by customer's deal grid (MaeGrid1TV1…): myung/tax are bools (image cells), the
// five amounts doubles, "no" an int, "gbcodefirst" the kind, "match" cs_maech, "sum" the balance.
inline const QStringList kCustomerDealFields{
    QStringLiteral("myung"),     QStringLiteral("tax"),     QStringLiteral("date"),
    QStringLiteral("gubun"),     QStringLiteral("jukyo"),   QStringLiteral("supplyamt"),
    QStringLiteral("vatamt"),    QStringLiteral("ipchul"),  QStringLiteral("suji"),
    QStringLiteral("halin"),     QStringLiteral("sum"),     QStringLiteral("memo"),
    QStringLiteral("insdate"),   QStringLiteral("insid"),   QStringLiteral("edtdate"),
    QStringLiteral("edtid"),     QStringLiteral("businessnumber"), QStringLiteral("no"),
    QStringLiteral("gbcodefirst"), QStringLiteral("match")};

// The ledger by period's deal list (ViGrid1TV1…): as above without "sum", with the customer
// and employee columns; "cu_no" and "da_no" ints.
inline const QStringList kPeriodDealFields{
    QStringLiteral("myung"),     QStringLiteral("tax"),     QStringLiteral("date"),
    QStringLiteral("gubun"),     QStringLiteral("cucode"),  QStringLiteral("nick"),
    QStringLiteral("dacode"),    QStringLiteral("daname"),  QStringLiteral("jukyo"),
    QStringLiteral("supplyamt"), QStringLiteral("vatamt"),  QStringLiteral("ipchul"),
    QStringLiteral("suji"),      QStringLiteral("halin"),   QStringLiteral("memo"),
    QStringLiteral("insdate"),   QStringLiteral("insid"),   QStringLiteral("edtdate"),
    QStringLiteral("edtid"),     QStringLiteral("businessnumber"), QStringLiteral("no"),
    QStringLiteral("gbcodefirst"), QStringLiteral("match"), QStringLiteral("cu_no"),
    QStringLiteral("da_no")};

// The ledger by customer: the walk (kept in `ledger`, newest first) and the totals.
struct CustomerLedgerRefresh {
    CustomerLedger ledger;
    LedgerTotals totals;   // screen = over the rows the view's filter lets through
    int shownRows = 0;     // records put into the model (oldest first)
};

// WriteContentsToGrid without the window: reads the customer's headers from `start` on, walks,
// puts the rows of [start, end] into the view model's source (one reset, the model's columns
// in kCustomerDealFields order) and computes the four totals (from the rows read when they cover
// today's year, else by their statement); with showTotals false (da_total "N") all four are zero
// and nothing more is read.
CustomerLedgerRefresh refreshCustomerLedger(db::Database &db, grid::GridViewModel &view, int customer,
                                            const QDate &start, const QDate &end, const QDate &today,
                                            bool showTotals);
// Its two halves: what it reads (no widget touched, so off the screen thread), then what it puts
// into the view.
CustomerLedgerRefresh readCustomerLedgerRefresh(db::Database &db, int customer, const QDate &start,
                                                const QDate &today, bool showTotals);
void showCustomerLedger(CustomerLedgerRefresh &read, grid::GridViewModel &view, const QDate &start, const QDate &end,
                        bool showTotals);

// The deal grid's columns over the ledger's headers as read, kCustomerDealFields order: the
// grid keeps the read and makes a cell when it shows it.
std::vector<grid::ReadColumn> customerDealColumns(const CustomerLedger &ledger);

// The ledger by period: every header of [start, end] (ordered by cs_date, cs_no) into the view
// model's source (kPeriodDealFields order), in one statement. onlyEmployee > 0 (da_view "N")
// keeps the headers recorded under that employee (cs_da_no). Returns the number of rows.
int refreshPeriodLedger(db::Database &db, grid::GridViewModel &view, const QDate &start, const QDate &end,
                        int onlyEmployee = 0);
// Its two halves: the headers read (off the screen thread), then put into the view.
std::shared_ptr<const db::RowSet> readPeriodLedger(db::Database &db, const QDate &start, const QDate &end,
                                                   int onlyEmployee = 0);
int showPeriodLedger(grid::GridViewModel &view, std::shared_ptr<const db::RowSet> rows);

// Counts and sums per kind over the rows the view's filter lets through (column filters and the
// find panel): "화면 계" of the ledger by customer (SumScreenRows) and WriteKindTotals of the ledger
// by period, on every filter change. All zero with showTotals false (da_total "N"), filter or not.
ScreenTotals shownKindTotals(const grid::GridViewModel &view, bool showTotals);

} // namespace kovantu::ledgers
