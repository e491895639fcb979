// The database keeps customer balances, stock and money-book balances equal to their
// formulas after every commit, whatever a writer inserts, changes or deletes.
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "support/scenario.h"
#include "support/testdb.h"

#include <gtest/gtest.h>

#include <functional>

using namespace kovantu;
using namespace kovantu::test;
using db::Params;

namespace {

// Gives each test two customers, two products and two books, so that a move from one to the other
// can be seen on both sides. The opening values differ within each pair, which keeps a balance
// restored on the wrong record from passing.
class PresentValues : public ::testing::Test {
protected:
    void SetUp() override
    {
        db::withTransaction(db, [&] {
            cu1 = addCustomer(db, "C1", 1000);
            cu2 = addCustomer(db, "C2", 2000);
            pr1 = addProduct(db, "P1", 50);
            pr2 = addProduct(db, "P2", 10);
            bo1 = addBook(db, "B1", 10000);
            bo2 = addBook(db, "B2", 500);
        });
    }

    // One committed step, then every equality must hold.
    void step(const char *what, const std::function<void()> &work)
    {
        // The comparison comes after the commit because the equality is promised for committed
        // data, not for the middle of a transaction. EXPECT lets the later steps go on, and the
        // label tells which one broke it.
        db::withTransaction(db, work);
        EXPECT_EQ(presentValueMismatches(db), QString()) << "after: " << what;
    }

    // Runs deletes as well as updates. It neither opens a transaction nor checks anything, so the
    // tests call it from within a step().
    void update(const QString &sql, const Params &params) { db::exec(db, sql, params); }

    TestDatabase t;
    // Refers into t, so t has to stay declared before it: members are built in order of
    // declaration.
    db::Database &db = t.db();
    int cu1 = 0, cu2 = 0, pr1 = 0, pr2 = 0, bo1 = 0, bo2 = 0;
};

// A deal of one kind: the header with its goods line (A-D) or money/discount row (E-H).
struct DealCase {
    const char *kind;
    const char *otherKind; // what the kind is changed to
    double total;          // returns (C, D) are stored negative
    // 0 for E to H, which have no goods line and so move no stock.
    double quantity;
};

// Googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// DealCase; failures then name the kind letter.
void PrintTo(const DealCase &c, std::ostream *os) { *os << c.kind; }

class DealKinds : public PresentValues, public ::testing::WithParamInterface<DealCase> {};

// Takes one deal through its whole life, with a commit for each step. The steps build on one
// another through header and detail, the keys kept from the insert, so their order matters.
TEST_P(DealKinds, InsertChangeMoveAndDeleteKeepEveryBalanceExact)
{
    const DealCase c = GetParam();
    const QString kind = QString::fromLatin1(c.kind);
    const bool goods = QStringLiteral("ABCD").contains(kind);
    const bool discount = kind == QLatin1String("G") || kind == QLatin1String("H");
    int header = 0;
    int detail = 0;

    step("insert", [&] {
        header = addDealHeader(db, kind, cu1, c.total);
        detail = goods ? addGoodsLine(db, header, kind, cu1, pr1, c.quantity, c.total)
                       : addCashRow(db, header, kind, cu1, discount ? 0 : bo1, c.total);
    });
    // Guards against the comparison passing because nothing moved the customer at all.
    EXPECT_NE(customerBalance(db, cu1), 1000.0);

    // The quantity changes by half a piece, 3 to 3.5 or -1.5 to -1, so fractions of stock must be
    // kept; halves are exact in a double, which allows the plain comparisons at the end.
    step("change of amount", [&] {
        update(QStringLiteral("update maechul_sum set cs_salesum = cs_salesum * 2 where cs_no = :k"),
               {{"k", header}});
        if (goods)
            update(QStringLiteral("update maechul set ch_salesu = ch_salesu + 0.5, "
                                  "ch_salesum = ch_salesum * 2 where ch_no = :k"), {{"k", detail}});
        else
            update(QStringLiteral("update sugum set su_won = su_won * 2 where su_no = :k"), {{"k", detail}});
    });

    // The amounts keep their sign, so the sale, now 22,000, becomes a return of +22,000 although
    // returns are normally stored negative. The balances must follow the formula even then.
    step("change of kind", [&] {
        const QString other = QString::fromLatin1(c.otherKind);
        update(QStringLiteral("update maechul_sum set cs_gbcode_first = :g where cs_no = :k"),
               {{"g", other}, {"k", header}});
        if (goods)
            update(QStringLiteral("update maechul set ch_gbcode_first = :g where ch_no = :k"),
                   {{"g", other}, {"k", detail}});
        else
            update(QStringLiteral("update sugum set su_gbcode_first = :g where su_no = :k"),
                   {{"g", other}, {"k", detail}});
    });

    // For a discount just the header moves and the sugum row keeps the old customer. That customer
    // is still expected back at 1,000, so the balance has to follow the header and not the row.
    step("change of customer, product and book", [&] {
        update(QStringLiteral("update maechul_sum set cs_cu_no = :c where cs_no = :k"),
               {{"c", cu2}, {"k", header}});
        if (goods)
            update(QStringLiteral("update maechul set ch_cu_no = :c, ch_pr_no = :p where ch_no = :k"),
                   {{"c", cu2}, {"p", pr2}, {"k", detail}});
        else if (!discount)
            update(QStringLiteral("update sugum set su_cu_no = :c, su_bo_no = :b where su_no = :k"),
                   {{"c", cu2}, {"b", bo2}, {"k", detail}});
    });
    EXPECT_EQ(customerBalance(db, cu1), 1000.0) << "the old customer got its balance back";

    // The header alone is deleted; the counts below show that its lines go with it, and the
    // balances that stock and books return to their opening values.
    step("delete of the header", [&] {
        update(QStringLiteral("delete from maechul_sum where cs_no = :k"), {{"k", header}});
    });
    EXPECT_EQ(db::scalarInt(db, QStringLiteral("select count(*) from maechul where ch_dno = :k"),
                            {{"k", header}}), 0);
    EXPECT_EQ(db::scalarInt(db, QStringLiteral("select count(*) from sugum where su_dno = :k"),
                            {{"k", header}}), 0);
    EXPECT_EQ(customerBalance(db, cu1), 1000.0);
    EXPECT_EQ(customerBalance(db, cu2), 2000.0);
    EXPECT_EQ(productStock(db, pr1), 50.0);
    EXPECT_EQ(productStock(db, pr2), 10.0);
    EXPECT_EQ(bookBalance(db, bo1), 10000.0);
    EXPECT_EQ(bookBalance(db, bo2), 500.0);
}

// otherKind stays within the same table, goods kinds among A to D and money or discount kinds
// among E to H, since the detail row is updated in place and not moved. The letter becomes the
// test name, so a kind may appear once.
INSTANTIATE_TEST_SUITE_P(AllDealKinds, DealKinds, ::testing::Values(
    DealCase{"A", "D", 11000, 3},    // sale, then a return on the sale side
    DealCase{"B", "C", 5500, 4},     // purchase
    DealCase{"C", "B", -2200, -2},   // return to a supplier, negative
    DealCase{"D", "A", -3300, -1.5}, // return from a customer, negative
    DealCase{"E", "F", 7000, 0},     // collection
    DealCase{"F", "E", 4000, 0},     // payment
    DealCase{"G", "H", 300, 0},      // collection discount, no book
    DealCase{"H", "G", 200, 0}),     // payment discount, no book
    [](const auto &info) { return std::string(info.param.kind); });

TEST_F(PresentValues, ExpectedValuesOfADealWithAllThreeParts)
{
    int goods = 0;
    // Each part has a header of its own. The customer ends at 1,000 + 11,000 - 6,000 - 1,000 =
    // 5,000; the discount lowers this balance but reaches no book, so the book rises by 6,000.
    step("a sale with a collection and a discount", [&] {
        goods = addDealHeader(db, "A", cu1, 11000);
        addGoodsLine(db, goods, "A", cu1, pr1, 5, 11000);
        const int money = addDealHeader(db, "E", cu1, 6000);
        addCashRow(db, money, "E", cu1, bo1, 6000);
        const int disc = addDealHeader(db, "G", cu1, 1000);
        addCashRow(db, disc, "G", cu1, 0, 1000);
    });
    EXPECT_EQ(customerBalance(db, cu1), 1000.0 + 11000 - 6000 - 1000);
    EXPECT_EQ(productStock(db, pr1), 45.0);
    EXPECT_EQ(bookBalance(db, bo1), 16000.0);
}

struct CashCase {
    const char *kind;
    double sign; // money in +1, out -1
};

void PrintTo(const CashCase &c, std::ostream *os) { *os << c.kind; }

class CashBookKinds : public PresentValues, public ::testing::WithParamInterface<CashCase> {};

TEST_P(CashBookKinds, EntriesWithoutHeaderMoveOnlyTheirBook)
{
    const CashCase c = GetParam();
    int row = 0;
    step("insert", [&] { row = addCashRow(db, 0, QString::fromLatin1(c.kind), 0, bo1, 250); });
    EXPECT_EQ(bookBalance(db, bo1), 10000 + c.sign * 250);
    // Book and amount change in one update, so the old book has to give back the old 250 and the
    // new one take the new 100. For kind J that is 9,750 back to 10,000, and 500 down to 400.
    step("change of book and amount", [&] {
        update(QStringLiteral("update sugum set su_bo_no = :b, su_won = 100 where su_no = :k"),
               {{"b", bo2}, {"k", row}});
    });
    EXPECT_EQ(bookBalance(db, bo1), 10000.0);
    EXPECT_EQ(bookBalance(db, bo2), 500 + c.sign * 100);
    step("delete", [&] { update(QStringLiteral("delete from sugum where su_no = :k"), {{"k", row}}); });
    EXPECT_EQ(bookBalance(db, bo2), 500.0);
}

INSTANTIATE_TEST_SUITE_P(AllCashKinds, CashBookKinds, ::testing::Values(
    CashCase{"I", 1}, CashCase{"J", -1}, CashCase{"K", 1}, CashCase{"L", -1}),
    [](const auto &info) { return std::string(info.param.kind); });

TEST_F(PresentValues, OpeningValuesMoveThePresentValueByTheirDifference)
{
    step("movements", [&] {
        const int h = addDealHeader(db, "B", cu1, 700);
        addGoodsLine(db, h, "B", cu1, pr1, 7, 700);
        addCashRow(db, 0, "I", 0, bo1, 300);
        db::exec(db, QStringLiteral("insert into product_edit (pe_date, pe_pr_no, pe_su) "
                                    "values ('2026-12-02', :p, -2)"), {{"p", pr1}});
    });
    // Opening values are changed while movements exist, so the present value must shift and not
    // restart: the customer goes from 300 to 800, the stock from 55 to 45 and the book from 10,300
    // to 9,300.
    step("opening values changed", [&] {
        update(QStringLiteral("update customer set cu_won = 1500 where cu_no = :k"), {{"k", cu1}});
        update(QStringLiteral("update product set pr_su = 40 where pr_no = :k"), {{"k", pr1}});
        update(QStringLiteral("update books set bo_bgbalance = 9000 where bo_no = :k"), {{"k", bo1}});
    });
    EXPECT_EQ(customerBalance(db, cu1), 1500.0 - 700);
    EXPECT_EQ(productStock(db, pr1), 40.0 + 7 - 2);
    EXPECT_EQ(bookBalance(db, bo1), 9300.0);
    step("stock adjustment changed and removed", [&] {
        update(QStringLiteral("update product_edit set pe_su = 3 where pe_pr_no = :p"), {{"p", pr1}});
    });
    EXPECT_EQ(productStock(db, pr1), 50.0);
    // The adjustment now counts 3, so P1 falls from 50 to 47 and P2 rises from 10 to 13.
    step("stock adjustment moved to another product", [&] {
        update(QStringLiteral("update product_edit set pe_pr_no = :q where pe_pr_no = :p"),
               {{"p", pr1}, {"q", pr2}});
    });
    EXPECT_EQ(productStock(db, pr2), 13.0);
}

TEST_F(PresentValues, AWrongPresentValueInAnInsertIsCorrectedByTheDatabase)
{
    // A writer that forgets to supply the present value (or supplies another) cannot break
    // the equality: the new master starts from its opening value.
    step("inserts", [&] {
        // Three ways to be wrong: a present value of 0 against an opening of 300, none given for
        // the product, and 99 against 5 for the book.
        db::exec(db, QStringLiteral("insert into customer (cu_code, cu_won, cu_nowwon) values ('X', 300, 0)"));
        db::exec(db, QStringLiteral("insert into product (pr_code, pr_su) values ('X', 8)"));
        db::exec(db, QStringLiteral("insert into books (bo_code, bo_bgbalance, bo_prbalance) values ('X', 5, 99)"));
    });
    EXPECT_EQ(db::scalarDouble(db, QStringLiteral("select cu_nowwon from customer where cu_code = 'X'")), 300.0);
    EXPECT_EQ(db::scalarDouble(db, QStringLiteral("select pr_nowsu from product where pr_code = 'X'")), 8.0);
    EXPECT_EQ(db::scalarDouble(db, QStringLiteral("select bo_prbalance from books where bo_code = 'X'")), 5.0);
}

TEST_F(PresentValues, ARolledBackSaveLeavesEverythingAsBefore)
{
    step("a first deal", [&] {
        const int h = addDealHeader(db, "A", cu1, 100);
        addGoodsLine(db, h, "A", cu1, pr1, 1, 100);
    });
    // Row counts catch a leftover record and sums a leftover balance; 17 significant digits tell
    // two different doubles apart.
    const auto snapshot = [&] {
        QStringList s;
        for (const char *sql : {"select count(*) from maechul_sum", "select count(*) from maechul",
                                "select count(*) from sugum", "select sum(cu_nowwon) from customer",
                                "select sum(pr_nowsu) from product", "select sum(bo_prbalance) from books"})
            s << QString::number(db::scalarDouble(db, QString::fromLatin1(sql)), 'g', 17);
        return s;
    };
    const QStringList before = snapshot();
    // withTransaction() has to undo the work and pass the exception on. The statements before the
    // failing insert touch headers, goods, cash and an opening value, so there is something of
    // each to undo.
    EXPECT_THROW(db::withTransaction(db, [&] {
        const int h = addDealHeader(db, "A", cu1, 5000);
        addGoodsLine(db, h, "A", cu1, pr1, 9, 5000);
        addCashRow(db, addDealHeader(db, "E", cu1, 5000), "E", cu1, bo1, 5000);
        db::exec(db, QStringLiteral("update customer set cu_won = 1 where cu_no = :k"), {{"k", cu2}});
        db::exec(db, QStringLiteral("insert into no_such_table values (1)")); // the save fails here
    }), db::DbError);
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(presentValueMismatches(db), QString());
    // A second connection sees the same: nothing of the failed save was ever committed.
    auto other = t.openAnother();
    // The 1 is the first deal, committed by its own step.
    EXPECT_EQ(db::scalarInt(*other, QStringLiteral("select count(*) from maechul_sum")), 1);
}

TEST_F(PresentValues, DeletingDocumentHeadersDeletesTheirDetails)
{
    step("documents with details", [&] {
        // Keys are written by hand so that the details can point at them: 1 for four documents and
        // 77 for delmcsum, which has detail rows in two tables.
        for (const char *sql : {
                 "insert into tex (te_no, te_date) values (1, '2026-12-01')",
                 "insert into texdetail (de_dno) values (1)",
                 "insert into bil (bi_no, bi_date) values (1, '2026-12-01')",
                 "insert into bildetail (bd_dno) values (1)",
                 "insert into estimate (es_no, es_date) values (1, '2026-12-01')",
                 "insert into es_detail (ed_dno) values (1)",
                 "insert into balju (ba_no, ba_date) values (1, '2026-12-01')",
                 "insert into ba_detail (bad_dno) values (1)",
                 "insert into delmcsum (ds_no) values (77)",
                 "insert into delmc (dh_no, dh_dno) values (1, 77)",
                 "insert into delsg (du_no, du_dno) values (1, 77)"})
            db::exec(db, QString::fromLatin1(sql));
    });
    step("headers deleted", [&] {
        // Just the five header tables are emptied here; the rows of the six detail tables have to
        // be removed by the database itself.
        for (const char *sql : {"delete from tex", "delete from bil", "delete from estimate",
                                "delete from balju", "delete from delmcsum"})
            db::exec(db, QString::fromLatin1(sql));
    });
    for (const char *table : {"texdetail", "bildetail", "es_detail", "ba_detail", "delmc", "delsg"})
        EXPECT_EQ(db::scalarInt(db, QStringLiteral("select count(*) from ") + QLatin1String(table)), 0)
            << table;
}

} // namespace
