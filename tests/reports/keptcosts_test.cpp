// The month-end stock and moving-average cost the database keeps: after saves, edits, product
// changes, moves to the trash, restores and purges, on one computer and two, every kept row
// equals a walk of the product's movements read afresh, and a product that moved in a month
// has a row for it.
#include "deals/ledgers/dealtrash.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/text/datetext.h"
#include "reports/summaries/movingaverage.h"
#include "support/scenario.h"
#include "support/testdb.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

using namespace kovantu;
using reports::CostOptions;
using reports::KeptCosts;
using reports::TaxChoice;

namespace {

// Holds a fresh database with two contrasting products: the pen opens with 10 pieces at 1,000 and
// tax mark I, the ink with nothing and tax mark O. Tests write deal lines with plain SQL, then let
// expectKeptAsWalked() refresh the kept months and compare them with a full walk.
class KeptCostsTest : public ::testing::Test {
protected:
    KeptCostsTest()
    {
        customer = test::addCustomer(db(), QStringLiteral("C1"), 0);
        pen = product(QStringLiteral("P1"), 10, 1000, QStringLiteral("I"));
        ink = product(QStringLiteral("P2"), 0, 0, QStringLiteral("O"));
    }
    db::Database &db() { return t.db(); }

    int product(const QString &code, double su, double baseprice, const QString &tex)
    {
        const int p = test::addProduct(db(), code, su);
        db::execWrite(db(), QStringLiteral("update product set pr_baseprice = :b, pr_tex = :t where pr_no = :p"),
                      {{"b", baseprice}, {"t", tex}, {"p", p}});
        return p;
    }
    // A deal of one goods line; its header.
    int deal(db::Database &on, const QString &kind, int p, double su, double dan, const QString &date)
    {
        // The price excludes VAT and the totals add 10%: 20 pieces at 900 give a ch_salegum of
        // 18,000 and a ch_salesum of 19,800. `on` picks the connection, so a second computer can
        // save through the same helper.
        const int h = test::addDealHeader(on, kind, customer, su * dan * 1.1, date);
        db::execWrite(on,
                      QStringLiteral("insert into maechul (ch_date, ch_dno, ch_gbcode_first, ch_cu_no, ch_pr_no, ch_salesu,"
                                     " ch_saledan, ch_salegum, ch_salesum) values (:d, :h, :k, :c, :p, :su, :dan, :gum, :sum)"),
                      {{"d", date}, {"h", h}, {"k", kind}, {"c", customer}, {"p", p}, {"su", su}, {"dan", dan},
                       {"gum", su * dan}, {"sum", su * dan * 1.1}});
        return h;
    }
    void trade(db::Database &on)
    {
        // The pen's stock runs 10 + 20 = 30, − 25 = 5, + 2 by the February adjustment = 7, + 10 =
        // 17 before the return. Expected costs below are worked out from these rows, so a change
        // here must be carried over there.
        deal(on, QStringLiteral("B"), pen, 20, 900, QStringLiteral("2024-01-05"));
        deal(on, QStringLiteral("A"), pen, 25, 1500, QStringLiteral("2024-01-20"));
        deal(on, QStringLiteral("B"), pen, 10, 1200, QStringLiteral("2024-03-02")); // the stock at 5 before it
        deal(on, QStringLiteral("D"), pen, -1, 1500, QStringLiteral("2024-03-02"));
        deal(on, QStringLiteral("A"), ink, 3, 500, QStringLiteral("2024-02-10")); // below 0 before its purchase
        deal(on, QStringLiteral("B"), ink, 2, 300, QStringLiteral("2024-02-11"));
        // Falls on the last day of a month, so a month's end that left its own day out would show
        // up as a difference.
        deal(on, QStringLiteral("B"), ink, 4, 330, QStringLiteral("2024-03-31"));
        // The pen's only February movement, and it lies in another table than the deals: February
        // must get a kept row from an adjustment alone.
        db::execWrite(on, QStringLiteral("insert into product_edit (pe_date, pe_pr_no, pe_su) values ('2024-02-15', :p, 2)"),
                      {{"p", pen}});
    }

    // Every kept row against a walk of the product's movements up to that month's last day,
    // read by the engine's own ordered statement, under every VAT choice and opening sign; and
    // the kept months against the months the product moved in.
    void expectKeptAsWalked(int decimals = 0)
    {
        // The refresh has to come first, as the comparison below reads the kept rows as they stand
        // and expects no marks left over.
        KeptCosts::refresh(db(), decimals);
        const db::RowSet kept = db::readRows(
            db(), QStringLiteral("select pcm_pr_no, pcm_month, pcm_decimals, pcm_qty, pcm_cost0, pcm_cost1, pcm_cost2,"
                                 " pcm_scost0, pcm_scost1, pcm_scost2 from product_cost_month order by 1, 2"));
        // Dates are kept as text, so the first seven characters are the month: 2024-02-15 gives
        // 2024-02. Lines whose product no longer exists are left out, because a deleted product
        // must not keep any month.
        const db::RowSet moved = db::readRows(
            db(), QStringLiteral("select distinct k, substring(d from 1 for 7) from (select ch_pr_no k, ch_date d from maechul"
                                 " where ch_gbcode_first in ('A', 'B', 'C', 'D') union all"
                                 " select pe_pr_no, pe_date from product_edit) u"
                                 " where k in (select pr_no from product) order by 1, 2"));
        std::set<std::pair<qint64, QString>> keptMonths, movedMonths;
        for (int r = 0; r < moved.rowCount(); ++r)
            movedMonths.insert({moved.integer(r, 0), moved.string(r, 1)});
        for (int r = 0; r < kept.rowCount(); ++r) {
            const qint64 p = kept.integer(r, 0);
            const QString month = kept.string(r, 1);
            keptMonths.insert({p, month});
            EXPECT_EQ(kept.integer(r, 2), decimals);
            // Both sums run from the first movement to the month's end, not over the month alone.
            // Adding -31 works for short months too, since the comparison is of text: 2024-02-31
            // sorts after every day of February and before 2024-03-01.
            const db::RowSet sums = db::readRows(
                db(), QStringLiteral("select pcm_misu - (select coalesce(sum(ch_salesu), 0) from maechul where ch_pr_no = :p"
                                     " and ch_gbcode_first = 'B' and ch_date <= :m || '-31'),"
                                     " pcm_jjsu - (select coalesce(sum(pe_su), 0) from product_edit where pe_pr_no = :p"
                                     " and pe_date <= :m || '-31') from product_cost_month where pcm_pr_no = :p and pcm_month = :m"),
                {{"p", p}, {"m", month}});
            EXPECT_EQ(sums.real(0, 0), 0) << "the purchases up to the month's end";
            EXPECT_EQ(sums.real(0, 1), 0) << "the adjustments up to the month's end";
            // Here a real date is needed, so it is reached by a step forward and one back:
            // 2024-02-01 plus a month is 2024-03-01, less a day 2024-02-29.
            const QString last = text::dateText(QDate::fromString(month + QStringLiteral("-01"), Qt::ISODate)
                                                    .addMonths(1).addDays(-1));
            // A limitdate of 0001-01-01 lets the walk begin at the product's first movement, so
            // nothing in the expected value comes from a kept row.
            const db::RowSet m = db::readRows(
                db(), reports::movementsSql(QStringLiteral("p.pr_no = :p"), QStringLiteral("p.pr_no")),
                {{QStringLiteral("p"), p}, {QStringLiteral("limitdate"), QStringLiteral("0001-01-01")},
                 {QStringLiteral("cutoff"), last}});
            std::vector<reports::Movement> moves;
            for (int i = 0; i < m.rowCount(); ++i)
                moves.push_back(reports::movementOf(m, i));
            // The opening is read from the product each time, not from the constructor's numbers,
            // because a test may change pr_su and pr_baseprice in between.
            const db::RowSet row = db::readRows(
                db(), QStringLiteral("select pr_su, pr_baseprice, pr_tex from product where pr_no = :p"), {{"p", p}});
            reports::OpeningSums o;
            o.su = row.real(0, 0);
            o.baseprice = row.real(0, 1);
            o.tex = row.string(0, 2);
            // One reading of the movements serves all six combinations of opening sign and VAT
            // choice.
            for (int sign = 0; sign < 2; ++sign)
                for (int tax = 0; tax < 3; ++tax) {
                    CostOptions c;
                    c.tax = TaxChoice(tax);
                    c.signedOpening = sign == 1;
                    c.quantityDecimals = decimals;
                    const reports::StockCost want = reports::costsAt(c, o, moves, {last}).front();
                    EXPECT_DOUBLE_EQ(kept.real(r, 3), want.quantity) << p << ' ' << month.toStdString();
                    // The costs start at column 4, three VAT choices for each sign: sign 0 takes
                    // columns 4 to 6 and sign 1 columns 7 to 9, so sign 1 with tax 2 reads column
                    // 9, pcm_scost2. The select list above must keep that order.
                    EXPECT_DOUBLE_EQ(kept.real(r, 4 + sign * 3 + tax), want.cost)
                        << p << ' ' << month.toStdString() << " tax " << tax << " signed " << sign;
                }
        }
        // The loop looks only at rows that exist, so a missing month would slip past it. Comparing
        // the two sets catches a month without a row as well as a row without a movement.
        EXPECT_EQ(keptMonths, movedMonths);
        EXPECT_EQ(db::scalarInt(db(), QStringLiteral("select count(*) from product_cost_stale")), 0);
    }
    double keptCost(int p, const char *month, const char *column = "pcm_cost0")
    {
        // A column name cannot be bound as a parameter, so it is put into the text; the product
        // and month are bound as usual.
        return db::scalarDouble(db(), QStringLiteral("select %1 from product_cost_month where pcm_pr_no = :p and pcm_month = :m")
                                          .arg(QLatin1String(column)),
                                {{"p", p}, {"m", QString::fromLatin1(month)}});
    }

    // Members are built before the constructor's body runs, so the database is ready when the body
    // adds the customer and products. Each test gets its own fixture object and so starts from
    // these rows alone.
    test::TestDatabase t;
    int customer = 0, pen = 0, ink = 0;
};

TEST_F(KeptCostsTest, EveryMonthAProductMovedInHoldsItsWalkedStockAndCost)
{
    trade(db());
    expectKeptAsWalked();
    // The pen: 10 at 1,000 then 20 at 990 (total) a piece: 30 at 993.33; 5 left after the sale,
    // 7 after the adjustment; 10 more at 1,320: (7 × 993.33 + 13,200) ÷ 17.
    EXPECT_NEAR(keptCost(pen, "2024-01"), (10 * 1000 + 20 * 990) / 30.0, 1e-9);
    // In numbers: 993.33 × 7 = 6,953.33, plus 13,200 is 20,153.33, and over 17 pieces that is
    // 1,185.49. The sale and the adjustment change the quantity but not the cost of a piece, and
    // the return on the same day leaves the cost alone too.
    EXPECT_NEAR(keptCost(pen, "2024-03"), ((10 * 1000 + 20 * 990) / 30.0 * 7 + 13200) / 17, 1e-9);
    // Ink sold short: its purchase leaves −1, so the cost is the line's own price.
    EXPECT_DOUBLE_EQ(keptCost(ink, "2024-02"), 300);
    // A product that moved in no month keeps nothing; one that moved in May only has no April.
    EXPECT_EQ(db::scalarInt(db(), QStringLiteral("select count(*) from product_cost_month where pcm_month = '2024-04'")), 0);
    // Under other quantity decimals every product is walked again.
    expectKeptAsWalked(2);
}

TEST_F(KeptCostsTest, AWalkFromTheKeptMonthsEqualsOneOverEveryRow)
{
    trade(db());
    // The first two limits lie before every movement, so the kept months can serve. The others cut
    // into the data: 2024-02-12 falls between the ink's purchase and the pen's adjustment,
    // 2024-01-20 on the day of the pen's sale, and 2024-03-01 on a month's first day.
    const struct {
        const char *limit, *from, *cutoff;
        bool kept; // else opened from the kept sums before the limit's month
    } cases[] = {{"2014-01-01", "2024-03-10", "2024-03-31", true},
                 {"2014-01-01", "2024-01-01", "2024-02-10", true},
                 {"2024-02-12", "2024-03-01", "2024-03-31", false},
                 {"2024-01-20", "2024-01-20", "2024-03-02", false},
                 {"2024-03-01", "2024-03-05", "2024-03-31", false}};
    for (const auto &c : cases)
        for (int sign = 0; sign < 2; ++sign)
            for (int tax = 0; tax < 3; ++tax) {
                SCOPED_TRACE(std::string(c.limit) + " " + c.from + " tax " + std::to_string(tax) + " signed " + std::to_string(sign));
                CostOptions o;
                o.tax = TaxChoice(tax);
                o.signedOpening = sign == 1;
                const QDate limit = QDate::fromString(QString::fromLatin1(c.limit), Qt::ISODate),
                            from = QDate::fromString(QString::fromLatin1(c.from), Qt::ISODate),
                            cutoff = QDate::fromString(QString::fromLatin1(c.cutoff), Qt::ISODate);
                reports::CostWalks walks;
                // refresh() brings the kept months up to date before read() decides whether to use
                // them.
                walks.refresh(db(), o);
                walks.read(db(), o, limit, from, cutoff);
                EXPECT_EQ(walks.fromKept(), c.kept);
                reports::ProductMovements every;
                // The yardstick takes no `from`: it reads every row between limit and cutoff,
                // while `walks` may begin from a kept state.
                every.read(db(), limit, cutoff);
                for (const int p : {pen, ink}) {
                    reports::OpeningSums open;
                    // These repeat the openings the constructor gives the two products; change
                    // both places together.
                    open.su = p == pen ? 10 : 0;
                    open.baseprice = p == pen ? 1000 : 0;
                    open.tex = p == pen ? QStringLiteral("I") : QStringLiteral("O");
                    // start() gives the average as it stands before the rows `walks` has read, and
                    // walk() carries it on through them. It gets `open` before addOpening() does,
                    // so both sides begin from the same bare opening.
                    reports::MovingAverageCost carried = walks.start(p, open);
                    const reports::StockCost got = walks.movements().walk(carried, p);
                    every.addOpening(p, open);
                    const reports::StockCost want = every.walk(o, open, p);
                    EXPECT_DOUBLE_EQ(got.quantity, want.quantity) << p;
                    // The two ways add in a different order, so the last digits may differ and the
                    // tolerance is relative: for a cost of 1,000 it is 0.000001. A wanted cost of
                    // 0 allows no difference at all.
                    EXPECT_NEAR(got.cost, want.cost, 1e-9 * std::abs(want.cost)) << p;
                }
            }
}

TEST_F(KeptCostsTest, EditsProductChangesTrashRestoreAndPurgeAreWalkedAgain)
{
    trade(db());
    KeptCosts::refresh(db(), 0);
    const double before = keptCost(pen, "2024-03");

    struct Step {
        const char *what;
        std::function<void()> run;
    };
    // Declared outside the steps because two of them share it by reference: the trashing step sets
    // it and the restoring step reads it.
    int trashed = 0;
    // The steps build on each other, so their order matters. The first takes the pen's purchase of
    // 10 out of March and the third gives its return to the ink; from then on the pen has no
    // movement in March and its row for that month must be gone.
    const Step steps[] = {
        {"a purchase moved to an earlier month",
         [&] { db::execWrite(db(), QStringLiteral("update maechul set ch_date = '2023-12-30' where ch_salesu = 10 and ch_pr_no = :p"), {{"p", pen}}); }},
        {"a quantity changed", [&] { db::execWrite(db(), QStringLiteral("update maechul set ch_salesu = 30 where ch_gbcode_first = 'A' and ch_pr_no = :p"), {{"p", pen}}); }},
        {"a line given to the other product",
         [&] { db::execWrite(db(), QStringLiteral("update maechul set ch_pr_no = :i where ch_gbcode_first = 'D'"), {{"i", ink}}); }},
        {"an adjustment deleted", [&] { db::execWrite(db(), QStringLiteral("delete from product_edit")); }},
        {"the opening price changed",
         [&] { db::execWrite(db(), QStringLiteral("update product set pr_baseprice = 2000, pr_su = 4 where pr_no = :p"), {{"p", pen}}); }},
        {"a deal moved to the trash",
         [&] {
             // Picks the ink's earliest purchase, the 2 pieces of 11 February, so the months after
             // it have to be walked again as well.
             const int h = db::scalarInt(db(), QStringLiteral("select first 1 ch_dno from maechul where ch_pr_no = :i and ch_gbcode_first = 'B' order by ch_date"), {{"i", ink}});
             ASSERT_EQ(ledgers::moveDealToTrash(db(), h), ledgers::TrashMove::Moved);
             // The trash numbers its entries itself, and restoring asks for that number, not the
             // deal's. The highest one is the entry just made.
             trashed = db::scalarInt(db(), QStringLiteral("select max(ds_no) from delmcsum"));
         }},
        {"the deal restored", [&] { ledgers::restoreFromTrash(db(), {trashed}); }},
        {"a deal trashed and the trash emptied",
         [&] {
             // The pen has a single sale, so no order is needed to find it. Its deal goes for good
             // in the next two calls, whereas the earlier one came back.
             const int h = db::scalarInt(db(), QStringLiteral("select first 1 ch_dno from maechul where ch_pr_no = :p and ch_gbcode_first = 'A'"), {{"p", pen}});
             ASSERT_EQ(ledgers::moveDealToTrash(db(), h), ledgers::TrashMove::Moved);
             ledgers::emptyTrash(db(), {db::scalarInt(db(), QStringLiteral("select max(ds_no) from delmcsum"))}, {});
         }},
        {"the product deleted", [&] { db::execWrite(db(), QStringLiteral("delete from product where pr_no = :i"), {{"i", ink}}); }},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        s.run();
        // Checking after each step, not once at the end, ties a difference to the step named in
        // the trace.
        expectKeptAsWalked();
    }
    EXPECT_NE(keptCost(pen, "2024-03"), before);
    // The step deletes just the product's own row, and the kept months have to go with it.
    EXPECT_EQ(db::scalarInt(db(), QStringLiteral("select count(*) from product_cost_month where pcm_pr_no = :i"), {{"i", ink}}), 0);
}

TEST_F(KeptCostsTest, ALineAnotherComputerCommitsDuringAWalkIsWalkedNextTime)
{
    trade(db());
    KeptCosts::refresh(db(), 0);
    // A second connection to the same database stands for the other computer.
    const auto other = t.openAnother();
    {
        db::Transaction save(*other);
        // Dated between the pen's January purchase and sale, so it alters the cost of January and
        // of every later month.
        deal(*other, QStringLiteral("B"), pen, 100, 2000, QStringLiteral("2024-01-10"));
        // Walking meanwhile neither waits for the open save nor takes its mark away.
        KeptCosts::refresh(db(), 0);
        save.commit();
    }
    // The mark set by the open save must outlive the refresh that could not yet see its line. Were
    // it cleared, the kept months would stay without the 100 pieces, as nothing else would call
    // for another walk.
    EXPECT_EQ(db::scalarInt(db(), QStringLiteral("select count(*) from product_cost_stale")), 1);
    expectKeptAsWalked();

    // A save another computer commits between a report's walk and its read: the read does not
    // take the kept months, which miss it.
    const CostOptions o;
    reports::CostWalks walks;
    walks.refresh(db(), o);
    deal(*other, QStringLiteral("B"), pen, 50, 3000, QStringLiteral("2024-01-11"));
    // With a limit of 2014 the kept months would normally serve, as in the cases of the walk test
    // above. Here the deal saved since the refresh is what must rule them out.
    walks.read(db(), o, QDate(2014, 1, 1), QDate(2024, 3, 1), QDate(2024, 3, 31));
    EXPECT_FALSE(walks.fromKept());
    reports::ProductMovements every;
    // Read after the other computer's save, so the expected cost includes the 50 pieces.
    every.read(db(), QDate(2014, 1, 1), QDate(2024, 3, 31));
    reports::OpeningSums open;
    open.su = 10;
    open.baseprice = 1000;
    open.tex = QStringLiteral("I");
    reports::MovingAverageCost carried = walks.start(pen, open);
    const reports::StockCost got = walks.movements().walk(carried, pen);
    // The limit lies before the pen's first movement, so the plain opening is enough and
    // addOpening() is not called.
    EXPECT_DOUBLE_EQ(got.cost, every.walk(o, open, pen).cost);
    // The next refresh takes in the late deal, so falling back to the rows is needed only until
    // then.
    expectKeptAsWalked();
}

} // namespace
