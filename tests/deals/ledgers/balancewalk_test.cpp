/*
 * Checks that a customer's running balance comes out the same however it is read: from the refresh
 * that fills the grid, from the rows kept in memory, from single-balance queries and from a plain
 * SQL sum. Each test builds its own database, adds customers and deal headers through the support
 * helpers, runs a refresh or a read, and compares the rows, balances and totals per kind. Kinds A,
 * D, F and H add their stored sum to the balance, B, C, E and G subtract it, and other kinds leave
 * it alone. Headers count in order of date and then cs_no, so same-date deals have a fixed
 * sequence.
 */
#include "deals/ledgers/balancewalk.h"
#include "deals/ledgers/ledgerqueries.h"

#include "platform/db/query.h"
#include "platform/grid/gridviewmodel.h"
#include "support/scenario.h"
#include "support/testdb.h"

#include <gtest/gtest.h>

#include <QSqlQuery>

#include <map>

using namespace kovantu;
using namespace kovantu::ledgers;

namespace {

// March 1 and 31 bound the period, while March 5 is handed over as today; with today passed in,
// the expected totals do not depend on the clock.
const QDate kMarch1(2024, 3, 1);
const QDate kMarch5(2024, 3, 5);
const QDate kMarch31(2024, 3, 31);

// A bare model with the deal grid's fields, as the windows build it.
std::vector<grid::GridColumn> columnsOf(const QStringList &fields)
{
    // Fields in this list become number columns and the rest text. The columns keep the order of
    // the field list, which lets the filter test use a field's index as its column index.
    static const QStringList numbers{QStringLiteral("supplyamt"), QStringLiteral("vatamt"), QStringLiteral("ipchul"),
                                     QStringLiteral("suji"),      QStringLiteral("halin"),  QStringLiteral("sum")};
    std::vector<grid::GridColumn> columns;
    for (const QString &f : fields) {
        grid::GridColumn c;
        c.field = f;
        c.caption = f;
        c.kind = numbers.contains(f) ? grid::ColumnKind::Number : grid::ColumnKind::Text;
        columns.push_back(c);
    }
    return columns;
}

// A grid without a window. The view is built on the address of model, so model has to stay
// declared before view.
struct Ledger {
    grid::GridModel model;
    grid::GridViewModel view{&model};
    explicit Ledger(const QStringList &fields) : model(columnsOf(fields)) {}
    // Reads the model's row, not the view's, so a filter set on the view does not shift the row
    // numbers used here.
    double value(int row, const QString &field) const { return model.value(row, field).toDouble(); }
};

// The example: cu_nowwon 100 000; sale 30 000 on 03-01, collection 50 000 on 03-05,
// sale 20 000 on 04-02.
struct Example {
    // The database comes first because the members below are initialised in declaration order and
    // already write to it.
    test::TestDatabase t;
    // The three effects cancel out: 100 000 + 30 000 − 50 000 + 20 000 = 100 000, so the present
    // balance equals the opening one.
    int customer = test::addCustomer(t.db(), QStringLiteral("C1"), 100000);
    int sale1 = test::addDealHeader(t.db(), QStringLiteral("A"), customer, 30000, QStringLiteral("2024-03-01"));
    int collection = test::addDealHeader(t.db(), QStringLiteral("E"), customer, 50000, QStringLiteral("2024-03-05"));
    int sale2 = test::addDealHeader(t.db(), QStringLiteral("A"), customer, 20000, QStringLiteral("2024-04-02"));
};

} // namespace

TEST(BalanceWalk, WorkedExampleRowsMemoryTableAndTotals)
{
    Example ex;
    // The stored present balance has to be right before the refresh is tested against it.
    ASSERT_DOUBLE_EQ(test::customerBalance(ex.t.db(), ex.customer), 100000);

    Ledger grid(kCustomerDealFields);
    // The dates are the period's start, its end and the day counted as today; the final true asks
    // for the totals.
    const CustomerLedgerRefresh r =
        refreshCustomerLedger(ex.t.db(), grid.view, ex.customer, kMarch1, kMarch31, kMarch5, true);

    EXPECT_DOUBLE_EQ(r.ledger.lastJan, 100000);
    // The memory table: every header from the start on, newest first, 04-02 included.
    ASSERT_EQ(r.ledger.size(), 3);
    EXPECT_EQ(r.ledger.row(0).date, QStringLiteral("2024-04-02"));
    // 80 000 after the collection plus the April sale of 20 000; the sale lies after the period's
    // end but still has a row in memory.
    EXPECT_DOUBLE_EQ(r.ledger.row(0).hapmoney, 100000);
    EXPECT_EQ(r.ledger.row(2).no, ex.sale1);
    EXPECT_EQ(r.ledger.row(2).gubun, QStringLiteral("매출"));
    EXPECT_DOUBLE_EQ(r.ledger.row(2).salesum, 30000);

    // The grid: March only, oldest first, amounts in their kind's column.
    ASSERT_EQ(grid.model.recordCount(), 2);
    EXPECT_EQ(grid.model.value(0, QStringLiteral("gubun")).toString(), QStringLiteral("매출"));
    // A sale puts its sum in ipchul and leaves suji at zero; the collection in the next row does
    // the reverse.
    EXPECT_DOUBLE_EQ(grid.value(0, QStringLiteral("ipchul")), 30000);
    EXPECT_DOUBLE_EQ(grid.value(0, QStringLiteral("suji")), 0);
    // 100 000 + 30 000 after the sale; the collection then takes 50 000 off, which leaves the 80
    // 000 of row 1.
    EXPECT_DOUBLE_EQ(grid.value(0, QStringLiteral("sum")), 130000);
    EXPECT_EQ(grid.model.value(1, QStringLiteral("gubun")).toString(), QStringLiteral("수금"));
    EXPECT_DOUBLE_EQ(grid.value(1, QStringLiteral("suji")), 50000);
    EXPECT_DOUBLE_EQ(grid.value(1, QStringLiteral("ipchul")), 0);
    EXPECT_DOUBLE_EQ(grid.value(1, QStringLiteral("sum")), 80000);
    EXPECT_EQ(grid.model.value(1, QStringLiteral("no")).toInt(), ex.collection);

    // Totals: today 03-05, this month March, this year 2024, the screen March.
    EXPECT_DOUBLE_EQ(r.totals.today['E'], 50000);
    EXPECT_DOUBLE_EQ(r.totals.today['A'], 0);
    EXPECT_DOUBLE_EQ(r.totals.month['A'], 30000);
    EXPECT_DOUBLE_EQ(r.totals.month['E'], 50000);
    // 30 000 + 20 000: the April sale counts for the year although it is later than today and
    // outside the period, while the month and screen sums leave it out.
    EXPECT_DOUBLE_EQ(r.totals.year['A'], 50000);
    EXPECT_DOUBLE_EQ(r.totals.screen['A'], 30000);
    EXPECT_DOUBLE_EQ(r.totals.screen['E'], 50000);

    // The walk in the database says the same.
    EXPECT_DOUBLE_EQ(balanceBeforePeriod(ex.t.db(), ex.customer, kMarch1), 100000);
    EXPECT_DOUBLE_EQ(balanceAfterHeader(ex.t.db(), ex.customer, ex.sale1), 130000);
    // Deals dated on the day itself are included: 100 000 + 30 000 − 50 000.
    EXPECT_DOUBLE_EQ(balanceAtEndOfDay(ex.t.db(), ex.customer, kMarch5), 80000);
    EXPECT_DOUBLE_EQ(balanceAtEndOfDay(ex.t.db(), ex.customer, QDate(2024, 4, 2)), 100000);
}

// The expected balances are summed forwards in SQL with a case list of their own, so a wrong sign
// in the tested code shows up as a difference.
TEST(BalanceWalk, EveryRowEqualsOpeningPlusEffectsUpToItInSql)
{
    // Same-date headers (ordered by cs_no), returns with negative sums, kinds outside A–H.
    test::TestDatabase t;
    const int cu = test::addCustomer(t.db(), QStringLiteral("W1"), 7000);
    struct Deal {
        const char *kind;
        double sum;
        const char *date;
    };
    // Worked through by day from 7 000: −5 000 after 01-10, 15 000 at the end of 02-01, 20 000
    // after 02-03, 22 000 after 02-05 and 22 260.5 at the end. X and the empty kind change
    // nothing, yet they are headers and need rows too.
    const Deal deals[] = {
        {"B", 12000, "2024-01-10"}, {"A", 40000, "2024-02-01"}, {"E", 15000, "2024-02-01"},
        {"D", -5000, "2024-02-01"}, {"C", -5000, "2024-02-03"}, {"X", 99999, "2024-02-04"},
        {"F", 3000, "2024-02-05"},  {"G", 1000, "2024-02-05"},  {"H", 250.5, "2024-02-06"},
        {"", 777, "2024-02-06"},    {"A", 10, "2024-03-01"},
    };
    // Effects keyed by header number, so that the opening balance can later be worked back from
    // whichever row comes first.
    std::map<int, double> effectOf;
    for (const Deal &d : deals) {
        const int no = test::addDealHeader(t.db(), QString::fromLatin1(d.kind), cu, d.sum, QString::fromLatin1(d.date));
        effectOf[no] = balanceEffect(QString::fromLatin1(d.kind), d.sum);
    }
    // An empty text means that the stored present balances match the deals; without that the
    // comparisons below would have no firm ground.
    ASSERT_TRUE(test::presentValueMismatches(t.db()).isEmpty());

    // The balance the database would have had after each row, forwards from cu_won.
    QSqlQuery q = db::exec(t.db(),
                           QStringLiteral("select cs_no, (select cu_won from customer where cu_no = :cu) + sum("
                                          "case when cs_gbcode_first in ('A','D','F','H') then cs_salesum "
                                          "when cs_gbcode_first in ('B','C','E','G') then -cs_salesum else 0 end)"
                                          " over (order by cs_date, cs_no) from maechul_sum where cs_cu_no = :cu"),
                           {{QStringLiteral(":cu"), cu}});
    std::map<int, double> forward;
    while (q.next())
        forward[q.value(0).toInt()] = q.value(1).toDouble();
    // One entry for each deal, so that the lookups with at() below find every header, including
    // those of kinds without an effect.
    ASSERT_EQ(forward.size(), std::size(deals));

    // The starts lie before all deals, on the day with three deals, and on a day with earlier
    // deals left out. In the last case the balances must still contain the effects of the rows not
    // listed.
    for (const QDate &start : {QDate(2024, 1, 1), QDate(2024, 2, 1), QDate(2024, 2, 5)}) {
        SCOPED_TRACE(start.toString(Qt::ISODate).toStdString());
        const CustomerLedger ledger = readCustomerLedger(t.db(), cu, start);
        // Guards the access to the last row further down, which would ask for row −1 in an empty
        // ledger.
        ASSERT_GT(ledger.size(), 0);
        for (int i = 0; i < ledger.size(); ++i) {
            const LedgerBalanceRow row = ledger.row(i);
            EXPECT_NEAR(row.hapmoney, forward.at(row.no), 1e-9) << "header " << row.no;
            EXPECT_NEAR(row.hapmoney, balanceAfterHeader(t.db(), cu, row.no), 1e-9);
            if (i + 1 < ledger.size()) { // newest first, same-date ones by cs_no
                const LedgerBalanceRow older = ledger.row(i + 1);
                // The dates are ISO text, which sorts like the dates themselves, so comparing the
                // pairs checks date first and header number second.
                EXPECT_TRUE(std::pair(row.date, row.no) > std::pair(older.date, older.no));
            }
        }
        // The opening balance is the first shown row's balance less its effect.
        const LedgerBalanceRow first = ledger.row(ledger.size() - 1);
        // From 2024-01-01 the first row is the purchase with balance −5 000 and effect −12 000,
        // which gives back the opening 7 000.
        EXPECT_NEAR(balanceBeforePeriod(t.db(), cu, start), first.hapmoney - effectOf.at(first.no), 1e-9);
    }

    // The set-based end-of-day balances agree with the one-customer walk.
    const int other = test::addCustomer(t.db(), QStringLiteral("W2"), -300);
    // Gives the second customer a balance that moves from −300 to −400 between the days compared,
    // so mixing up the two customers would show.
    test::addDealHeader(t.db(), QStringLiteral("E"), other, 100, QStringLiteral("2024-02-02"));
    for (const QDate &day : {QDate(2024, 1, 31), QDate(2024, 2, 1), QDate(2024, 2, 5)}) {
        const std::map<int, double> all = balancesAtEndOfDay(t.db(), day);
        EXPECT_NEAR(all.at(cu), balanceAtEndOfDay(t.db(), cu, day), 1e-9);
        EXPECT_NEAR(all.at(other), balanceAtEndOfDay(t.db(), other, day), 1e-9);
    }
    // On 02-01 this customer has had no deal yet, but it must still be in the map, with its
    // opening balance.
    EXPECT_DOUBLE_EQ(balancesAtEndOfDay(t.db(), QDate(2024, 2, 1)).at(other), -300);
    EXPECT_DOUBLE_EQ(balanceAtEndOfDay(t.db(), cu, QDate(2024, 1, 31)), 7000 - 12000);

    // Signs: a sale return of −5 000 lowers, a purchase return of −5 000 raises, X and "" nothing.
    EXPECT_DOUBLE_EQ(balanceEffect(QStringLiteral("D"), -5000), -5000);
    EXPECT_DOUBLE_EQ(balanceEffect(QStringLiteral("C"), -5000), 5000);
    EXPECT_DOUBLE_EQ(balanceEffect(QStringLiteral("X"), 99999), 0);
    EXPECT_DOUBLE_EQ(balanceEffect(QString(), 777), 0);
    // A kind of two letters has no effect; it is not judged by its first letter.
    EXPECT_DOUBLE_EQ(balanceEffect(QStringLiteral("AB"), 1), 0);
    // The effects run oldest first and 100 is the balance after the last one. Walking back gives
    // 100, then 100 − 5 = 95, then 95 + 20 = 115, each placed at its effect's position.
    EXPECT_EQ(balancesAfterEach(100, {10, -20, 5}), (std::vector<double>{115, 95, 100}));
    EXPECT_TRUE(balancesAfterEach(100, {}).empty());
}

// A customer number without a record yields zero and no rows instead of a failure, both in the
// ledger read and in the opening balance.
TEST(BalanceWalk, VanishedCustomerWalksFromZero)
{
    test::TestDatabase t;
    const CustomerLedger ledger = readCustomerLedger(t.db(), 987654, QDate(2000, 1, 1));
    EXPECT_DOUBLE_EQ(ledger.lastJan, 0);
    EXPECT_EQ(ledger.size(), 0);
    EXPECT_DOUBLE_EQ(balanceBeforePeriod(t.db(), 987654, QDate(2000, 1, 1)), 0);
}

TEST(BalanceWalk, StartAfterEndShowsNothingAndSumsNothing)
{
    Example ex;
    Ledger byCustomer(kCustomerDealFields);
    // Start and end are swapped on purpose: no date lies both from March 31 on and up to March 1.
    const CustomerLedgerRefresh r =
        refreshCustomerLedger(ex.t.db(), byCustomer.view, ex.customer, kMarch31, kMarch1, kMarch5, true);
    EXPECT_EQ(byCustomer.model.recordCount(), 0);
    EXPECT_EQ(r.shownRows, 0);
    EXPECT_TRUE(r.totals.screen.isZero());
    // The balance before March 31 would be 80 000, so lastJan is not the balance at the start of
    // the period.
    EXPECT_DOUBLE_EQ(r.ledger.lastJan, 100000); // still read
    EXPECT_DOUBLE_EQ(r.totals.today['E'], 50000); // the date totals do not follow the period

    Ledger byPeriod(kPeriodDealFields);
    EXPECT_EQ(refreshPeriodLedger(ex.t.db(), byPeriod.view, kMarch31, kMarch1), 0);
    const ScreenTotals totals = shownKindTotals(byPeriod.view, true);
    EXPECT_TRUE(totals.sums.isZero());
    // Eight counts, one for each of the kinds A to H in that order.
    EXPECT_EQ(totals.counts, (std::array<int, 8>{}));
}

TEST(BalanceWalk, FilterOnCollectionsLeavesOnlyCollectionsAndHiddenTotalsStayZero)
{
    Example ex;
    // Adds a third kind in March, so the filter has to hide a sale and a discount and not just one
    // other row.
    test::addDealHeader(ex.t.db(), QStringLiteral("G"), ex.customer, 700, QStringLiteral("2024-03-07"));
    const int gubunCustomer = int(kCustomerDealFields.indexOf(QStringLiteral("gubun")));
    const int gubunPeriod = int(kPeriodDealFields.indexOf(QStringLiteral("gubun")));

    Ledger byCustomer(kCustomerDealFields);
    refreshCustomerLedger(ex.t.db(), byCustomer.view, ex.customer, kMarch1, kMarch31, kMarch5, true);
    Ledger byPeriod(kPeriodDealFields);
    ASSERT_EQ(refreshPeriodLedger(ex.t.db(), byPeriod.view, kMarch1, kMarch31), 3);

    for (auto [ledger, column] : {std::pair{&byCustomer, gubunCustomer}, std::pair{&byPeriod, gubunPeriod}}) {
        // The sums must be non-zero before filtering; otherwise the zeros expected below would
        // prove nothing.
        ASSERT_FALSE(shownKindTotals(ledger->view, true).sums.isZero());
        ledger->view.setFilterText(column, QStringLiteral("수금"));
        // No refresh happens in between: the totals have to follow the rows the view shows after
        // the filter change.
        const ScreenTotals shown = shownKindTotals(ledger->view, true);
        EXPECT_DOUBLE_EQ(shown.sums['E'], 50000);
        // Index 4 is kind E, counted from A at 0.
        EXPECT_EQ(shown.counts[4], 1);
        for (char k : kSummaryKindOrder) {
            if (k != 'E') {
                EXPECT_DOUBLE_EQ(shown.sums[QChar(k)], 0) << k;
            }
        }
        // da_total "N": zeros after the filter change as after the refresh.
        EXPECT_TRUE(shownKindTotals(ledger->view, false).sums.isZero());
        ledger->view.setFilterText(column, {});
    }

    Ledger hidden(kCustomerDealFields);
    const CustomerLedgerRefresh r =
        refreshCustomerLedger(ex.t.db(), hidden.view, ex.customer, kMarch1, kMarch31, kMarch5, false);
    // The example's two March deals and the added discount; turning the totals off must not touch
    // the list.
    EXPECT_EQ(hidden.model.recordCount(), 3); // the rows still show
    for (const KindAmounts *k : {&r.totals.today, &r.totals.month, &r.totals.year, &r.totals.screen})
        EXPECT_TRUE(k->isZero());
}

TEST(BalanceWalk, PeriodLedgerListsEveryCustomerOrOnlyOwnDeals)
{
    test::TestDatabase t;
    const int c1 = test::addCustomer(t.db(), QStringLiteral("P1"), 0);
    const int c2 = test::addCustomer(t.db(), QStringLiteral("P2"), 0);
    const int a = test::addDealHeader(t.db(), QStringLiteral("A"), c1, 11000, QStringLiteral("2024-05-02"));
    const int b = test::addDealHeader(t.db(), QStringLiteral("B"), c2, 8000, QStringLiteral("2024-05-01"));
    const int d = test::addDealHeader(t.db(), QStringLiteral("D"), c2, -5000, QStringLiteral("2024-05-02"));
    test::addDealHeader(t.db(), QStringLiteral("A"), c1, 1, QStringLiteral("2024-06-01"));
    // Marks one deal as belonging to employee 7, for the narrowed list at the end, and sets its
    // flag to Y, which has to arrive in the grid as true.
    db::execWrite(t.db(), QStringLiteral("update maechul_sum set cs_da_no = 7, cs_myung = 'Y' where cs_no = :no"),
                  {{QStringLiteral(":no"), d}});

    Ledger list(kPeriodDealFields);
    // Deals of both customers are listed; the June sale falls outside the period.
    ASSERT_EQ(refreshPeriodLedger(t.db(), list.view, QDate(2024, 5, 1), QDate(2024, 5, 31)), 3);
    EXPECT_EQ(list.model.value(0, QStringLiteral("no")).toInt(), b); // by date, then cs_no
    EXPECT_EQ(list.model.value(1, QStringLiteral("no")).toInt(), a);
    EXPECT_EQ(list.model.value(2, QStringLiteral("no")).toInt(), d);
    EXPECT_EQ(list.model.value(2, QStringLiteral("cu_no")).toInt(), c2);
    EXPECT_EQ(list.model.value(2, QStringLiteral("myung")).toBool(), true);
    EXPECT_EQ(list.model.value(1, QStringLiteral("myung")).toBool(), false);
    const ScreenTotals totals = shownKindTotals(list.view, true);
    EXPECT_DOUBLE_EQ(totals.sums['D'], -5000); // a return's sum added as stored
    EXPECT_DOUBLE_EQ(totals.sums['A'], 11000);
    EXPECT_EQ(totals.counts[0], 1);

    // The last argument narrows the list to deals whose cs_da_no is 7, which leaves the return
    // alone.
    ASSERT_EQ(refreshPeriodLedger(t.db(), list.view, QDate(2024, 5, 1), QDate(2024, 5, 31), 7), 1);
    EXPECT_EQ(list.model.value(0, QStringLiteral("no")).toInt(), d);
}

// Read from the first of January or earlier, the refresh sums its own rows instead of reading
// the 24 sums; both must come to the same, whatever the dates around today.
TEST(BalanceWalk, TotalsOfTheRowsReadEqualTheTotalsStatement)
{
    test::TestDatabase t;
    const int cu = test::addCustomer(t.db(), QStringLiteral("T1"), 500);
    const int other = test::addCustomer(t.db(), QStringLiteral("T2"), 0);
    struct Deal {
        const char *kind;
        double sum;
        const char *date;
    };
    // The dates sit on the edges where a sum could go wrong: the last and first days of years and
    // months and the leap day. X must not enter a total of any kind.
    const Deal deals[] = {
        {"A", 100, "2023-12-31"}, {"A", 200, "2024-01-01"}, {"B", 300, "2024-02-29"}, {"E", 50.25, "2024-03-01"},
        {"D", -40, "2024-03-05"}, {"F", 60, "2024-03-05"},  {"G", 7, "2024-03-05"},   {"H", 8, "2024-03-31"},
        {"C", -9, "2024-04-01"},  {"A", 11, "2024-12-31"},  {"A", 13, "2025-01-01"},  {"X", 999, "2024-03-05"},
    };
    for (const Deal &d : deals)
        test::addDealHeader(t.db(), QString::fromLatin1(d.kind), cu, d.sum, QString::fromLatin1(d.date));
    // Another customer's sale on one of the days used as today; if either way of summing took it
    // in, the two would differ by 1 000.
    test::addDealHeader(t.db(), QStringLiteral("A"), other, 1000, QStringLiteral("2024-03-05"));

    for (const QDate &today : {QDate(2024, 3, 5), QDate(2024, 1, 1), QDate(2024, 12, 31), QDate(2024, 2, 29)}) {
        SCOPED_TRACE(today.toString(Qt::ISODate).toStdString());
        Ledger grid(kCustomerDealFields);
        // The start in June 2023 is earlier than January 1 of each today's year, so this refresh
        // adds up its own rows, while the next call reads the sums from the database.
        const CustomerLedgerRefresh r =
            refreshCustomerLedger(t.db(), grid.view, cu, QDate(2023, 6, 1), today, today, true);
        const LedgerTotals read = readCustomerTotals(t.db(), cu, today, true);
        // Two sets of zeros would also be equal, so at least the year must hold something.
        ASSERT_FALSE(read.year.isZero());
        for (int k = 0; k < 8; ++k) {
            EXPECT_DOUBLE_EQ(r.totals.today.byKind[size_t(k)], read.today.byKind[size_t(k)]) << "today " << k;
            EXPECT_DOUBLE_EQ(r.totals.month.byKind[size_t(k)], read.month.byKind[size_t(k)]) << "month " << k;
            EXPECT_DOUBLE_EQ(r.totals.year.byKind[size_t(k)], read.year.byKind[size_t(k)]) << "year " << k;
        }
    }
}
