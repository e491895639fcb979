// The set of copies the database keeps for every deal line: after saves, edits of the copies,
// writes of other columns, a product merge, moves to the trash and restores, every line names a
// set holding exactly its own copies, and one computer never stores a set twice. Two computers
// storing the same new set at once both save, and the totals by product still show one row.
#include "deals/ledgers/dealtrash.h"
#include "masters/products/productmerge.h"
#include "platform/db/query.h"
#include "platform/db/rowreader.h"
#include "platform/db/transaction.h"
#include "reports/summaries/monthparam.h"
#include "reports/summaries/monthtotals.h"
#include "reports/summaries/totals.h"
#include "support/scenario.h"
#include "support/testdb.h"

#include <gtest/gtest.h>

#include <functional>

using namespace kovantu;

namespace {

// Writes deal lines with plain SQL and checks the set number the database puts on them. deal()
// stores a header and one line, expectEachLineNamesItsCopies() compares the lines with the stored
// sets, and sets() counts those sets. The first test runs a chain of steps on one connection, each
// starting from what the one before left. The second keeps two transactions open on two
// connections and then reads the totals queries.
class CopySetsTest : public ::testing::Test {
protected:
    CopySetsTest()
    {
        customer = test::addCustomer(db(), QStringLiteral("C1"), 0);
        pen = test::addProduct(db(), QStringLiteral("P1"), 0);
        ink = test::addProduct(db(), QStringLiteral("P2"), 0);
    }
    db::Database &db() { return t.db(); }

    // A deal of one goods line with the copies given (a null QVariant stores NULL); its header.
    int deal(db::Database &on, const QString &kind, int product, const QVariant &code, const QVariant &name,
             const QVariant &size, const QVariant &unit, double amount, const QString &date = QStringLiteral("2024-03-02"))
    {
        const int h = test::addDealHeader(on, kind, customer, amount, date);
        // ch_copy_set is not in the column list, so a line that ends up with a set got it from the
        // database.
        db::execWrite(on,
                      QStringLiteral("insert into maechul (ch_date, ch_dno, ch_gbcode_first, ch_cu_no, ch_pr_no, ch_pr_code, "
                                     "ch_pr_pummyung, ch_pr_gukuk, ch_pr_danwi, ch_salesu, ch_salesum) "
                                     "values (:d, :h, :k, :c, :p, :code, :name, :size, :unit, 1, :sum)"),
                      {{"d", date}, {"h", h}, {"k", kind}, {"c", customer}, {"p", product}, {"code", code},
                       {"name", name}, {"size", size}, {"unit", unit}, {"sum", amount}});
        return h;
    }
    // Counts stored sets whether or not a line still names them, so the figure does not drop when
    // a line moves to another set.
    int sets() { return db::scalarInt(db(), QStringLiteral("select count(*) from maechul_copy_set")); }

    // Every line against its copies read afresh, NULL and empty text told apart.
    void expectEachLineNamesItsCopies()
    {
        // The left join keeps a line whose number matches no set; an inner join would drop it and
        // hide the error. "is distinct from" answers true or false even with NULL, where <> would
        // give NULL and let the difference through.
        EXPECT_EQ(db::scalarInt(db(), QStringLiteral(
                      "select count(*) from maechul m left join maechul_copy_set k on k.mk_no = m.ch_copy_set "
                      "where k.mk_no is null or k.mk_pr_no is distinct from m.ch_pr_no "
                      "or k.mk_pr_code is distinct from m.ch_pr_code or k.mk_pummyung is distinct from m.ch_pr_pummyung "
                      "or k.mk_gukuk is distinct from m.ch_pr_gukuk or k.mk_danwi is distinct from m.ch_pr_danwi")),
                  0);
        // Lines of equal copies share one set.
        EXPECT_EQ(db::scalarInt(db(), QStringLiteral("select count(distinct ch_copy_set) from maechul")),
                  db::scalarInt(db(), QStringLiteral("select count(*) from (select distinct ch_pr_no, ch_pr_code, "
                                                     "ch_pr_pummyung, ch_pr_gukuk, ch_pr_danwi from maechul)")));
        // Covers sets that no line names now as well. Grouping puts NULLs together, so two equal
        // sets with a NULL size still count as a double.
        EXPECT_EQ(db::scalarInt(db(), QStringLiteral("select count(*) from (select 1 as one from maechul_copy_set group by mk_pr_no, "
                                                     "mk_pr_code, mk_pummyung, mk_gukuk, mk_danwi having count(*) > 1)")),
                  0);
    }

    test::TestDatabase t;
    int customer = 0, pen = 0, ink = 0;
};

TEST_F(CopySetsTest, EveryLineNamesTheSetOfItsOwnCopiesAfterEveryWrite)
{
    const QVariant null;
    const QString pen1 = QStringLiteral("P1"), name = QStringLiteral("볼펜"), size = QStringLiteral("0.5"),
                  unit = QStringLiteral("EA");
    // Six lines give five sets. The first two differ only in kind and amount, which are not
    // copies, so they share one. The next two differ from it in size alone, one empty and one
    // NULL, and the typed product and the ink add one each: 1 + 2 + 2 = 5.
    deal(db(), QStringLiteral("A"), pen, pen1, name, size, unit, 100);
    deal(db(), QStringLiteral("B"), pen, pen1, name, size, unit, 200);
    deal(db(), QStringLiteral("A"), pen, pen1, name, QString(""), unit, 300); // empty size, not NULL
    deal(db(), QStringLiteral("A"), pen, pen1, name, null, unit, 400);
    const int typed = deal(db(), QStringLiteral("A"), 0, QStringLiteral("Z1"), QStringLiteral("샘플"), null, null, 500);
    deal(db(), QStringLiteral("B"), ink, QStringLiteral("P2"), QStringLiteral("잉크"), null, unit, 600);
    expectEachLineNamesItsCopies();
    ASSERT_EQ(sets(), 5);

    // Filled by the trash step and read by the restore step when that one runs, so these two must
    // keep their order.
    int trashed = 0;
    struct Step {
        const char *what;
        std::function<void()> run;
        int sets; // after the step
    };
    // The first step doubles the amounts that later steps select by: 200 then means the line
    // stored with 100, and 1200 the ink line stored with 600. The counts never fall, because a set
    // left without lines stays: the new name stores a sixth, changing it back finds the old one,
    // the NULL unit makes a seventh and the merge an eighth.
    const Step steps[] = {
        {"an amount changed keeps the set",
         [&] { db::execWrite(db(), QStringLiteral("update maechul set ch_salesum = ch_salesum * 2, ch_salesu = 3")); }, 5},
        {"a column written with the copies unchanged keeps the set",
         [&] { db::execWrite(db(), QStringLiteral("update maechul set ch_copy_set = 999 where ch_salesum = 200")); }, 5},
        {"a name changed",
         [&] {
             db::execWrite(db(), QStringLiteral("update maechul set ch_pr_pummyung = :n where ch_salesum = 200"),
                           {{"n", QStringLiteral("볼펜(구)")}});
         },
         6},
        {"the name changed back takes the stored set",
         [&] { db::execWrite(db(), QStringLiteral("update maechul set ch_pr_pummyung = :n where ch_salesum = 200"), {{"n", name}}); },
         6},
        {"a unit emptied to NULL",
         [&] { db::execWrite(db(), QStringLiteral("update maechul set ch_pr_danwi = null where ch_salesum = 1200")); }, 7},
        {"a product merged into another", [&] { app::MergeProduct(db(), ink, pen, pen1); }, 8},
        {"a deal moved to the trash",
         [&] {
             // A failing ASSERT here leaves only the lambda, so the loop still goes on to its own
             // checks.
             ASSERT_EQ(ledgers::moveDealToTrash(db(), typed), ledgers::TrashMove::Moved);
             trashed = db::scalarInt(db(), QStringLiteral("select max(ds_no) from delmcsum"));
         },
         8},
        {"the deal restored", [&] { ledgers::restoreFromTrash(db(), {trashed}); }, 8},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        s.run();
        expectEachLineNamesItsCopies();
        EXPECT_EQ(sets(), s.sets);
    }
    // The checks in the loop would also pass with the restored line missing, so its return is
    // tested apart.
    EXPECT_EQ(db::scalarInt(db(), QStringLiteral("select count(*) from maechul where ch_pr_code = 'Z1'")), 1);
}

TEST_F(CopySetsTest, TwoComputersStoringTheSameNewSetAtOnceBothSaveAndTheTotalsShowOneRow)
{
    // A typed product and no customer: the two open saves then share no stock or balance row,
    // and the text is already kept, so neither waits for the other.
    customer = 0;
    const QString code = QStringLiteral("Z9"), name = QStringLiteral("샘플"), size = QStringLiteral("A4");
    deal(db(), QStringLiteral("B"), 0, code, name, size, QStringLiteral("EA"), 50);
    const auto other = t.openAnother();
    {
        // Both transactions are open before either saves, and neither sees the other's uncommitted
        // rows, so each finds no BOX set and stores its own.
        db::Transaction mine(db());
        db::Transaction theirs(*other);
        deal(db(), QStringLiteral("A"), 0, code, name, size, QStringLiteral("BOX"), 1000);
        deal(*other, QStringLiteral("A"), 0, code, name, size, QStringLiteral("BOX"), 234, QStringLiteral("2024-04-10"));
        theirs.commit();
        mine.commit();
    }
    ASSERT_EQ(sets(), 3) << "each computer stored the set it did not see";

    const db::RowSet totals =
        db::readRows(db(), reports::productTotalsDescription(true, QString()).query,
                     {{"startdate", QStringLiteral("2024-01-01")}, {"enddate", QStringLiteral("2024-12-31")}});
    ASSERT_EQ(totals.rowCount(), 2);
    // Finds the BOX row whatever the order of the rows; 1 - box is the other one. The answer is
    // also 1 when neither row is BOX, which the next check catches.
    const int box = totals.string(0, totals.columnIndex(QStringLiteral("ch_pr_danwi"))) == QStringLiteral("BOX") ? 0 : 1;
    EXPECT_EQ(totals.string(box, totals.columnIndex(QStringLiteral("ch_pr_danwi"))), QStringLiteral("BOX"));
    // 1000 + 234 from two equal sets; grouping by set number would give two BOX rows instead.
    EXPECT_DOUBLE_EQ(totals.real(box, totals.columnIndex(QStringLiteral("mc_sum"))), 1234);
    EXPECT_DOUBLE_EQ(totals.real(1 - box, totals.columnIndex(QStringLiteral("mi_sum"))), 50);

    db::Params months = reports::monthParams(reports::monthParam(2024, 1));
    months.emplace_back(QStringLiteral("mnext"), QStringLiteral("2025-01"));
    months.emplace_back(QStringLiteral("cmb_jong"), QStringLiteral("A"));
    const db::RowSet byMonth = db::readRows(db(), reports::monthTotalsDescription(true, QString()).query, months);
    // With cmb_jong set to A the EA line of kind B is left out, and both BOX sets fall into one
    // row. The deals are dated March and April, so their sums stay apart in cnt03 and cnt04.
    ASSERT_EQ(byMonth.rowCount(), 1);
    EXPECT_DOUBLE_EQ(byMonth.real(0, byMonth.columnIndex(QStringLiteral("cnt03"))), 1000);
    EXPECT_DOUBLE_EQ(byMonth.real(0, byMonth.columnIndex(QStringLiteral("cnt04"))), 234);
}

} // namespace
