// The write rules of one money book, as the register, the cash book and the import use them.
#include "books/bookrecord.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/text/cp949.h"
#include "support/scenario.h"
#include "support/testdb.h"

#include <gtest/gtest.h>

using namespace kovantu;

namespace {

// Calls the book functions without a window and reads the results back by SQL. Writes go through
// withTransaction, and each test starts from its own database.
class BookRecord : public ::testing::Test {
protected:
    db::Database &db() { return t.db(); }
    // These three read a single value from a query and differ in the type they return. count()
    // also serves for reading a whole-number column, such as a key.
    double number(const QString &sql, const db::Params &p = {}) { return db::scalarDouble(db(), sql, p); }
    int count(const QString &sql, const db::Params &p = {}) { return db::scalarInt(db(), sql, p); }
    QString text(const QString &sql, const db::Params &p = {}) { return db::scalarText(db(), sql, p); }

    // A cash-book transfer from `from` to `to`: the leaving leg L, the entering leg K, each
    // naming the other book with its copies.
    void addTransfer(int from, int to, double amount)
    {
        // Alias a is the row's own book and b the opposite one, so swapping the two keys turns the
        // leaving leg into the entering one. Codes, names and the type are copied as they are at
        // this moment; later changes to books do not reach them by themselves. If either key is
        // missing from books, no row is inserted.
        const QString sql = QStringLiteral(
            "insert into sugum (su_date, su_gbcode_first, su_bo_no, su_bocode, su_boname, su_lbo_no, su_lbocode, "
            "su_lboname, su_lbotype, su_won) select '2026-12-01', :kind, a.bo_no, a.bo_code, a.bo_name, b.bo_no, "
            "b.bo_code, b.bo_name, b.bo_type, :won from books a, books b where a.bo_no = :a and b.bo_no = :b");
        db::execWrite(db(), sql, {{"kind", QStringLiteral("L")}, {"won", amount}, {"a", from}, {"b", to}});
        db::execWrite(db(), sql, {{"kind", QStringLiteral("K")}, {"won", amount}, {"a", to}, {"b", from}});
    }
    // A row of the book's own with its copies.
    int addOwnRow(int book, const QString &kind, double amount, int customer = 0, int header = 0)
    {
        // The cash row is created first and its code and name copies are filled in afterwards from
        // books. A customer or header of 0 means the row belongs to none.
        const int su = test::addCashRow(db(), header, kind, customer, book, amount);
        db::execWrite(db(), QStringLiteral("update sugum set su_bocode = (select bo_code from books where bo_no = "
                                           ":b), su_boname = (select bo_name from books where bo_no = :b) "
                                           "where su_no = :su"),
                      {{"b", book}, {"su", su}});
        return su;
    }

    test::TestDatabase t;
};

TEST(BookTypes, CaptionsAndCodesMatchOneToOne)
{
    // Codes and captions are parallel lists, so entry i of one must lead to entry i of the other
    // in both directions. Adding a type to one list alone, or repeating a caption, breaks this.
    for (int i = 0; i < app::kBookTypeCodes.size(); ++i) {
        EXPECT_EQ(app::bookTypeCaption(app::kBookTypeCodes[i]), app::kBookTypeCaptions[i]);
        EXPECT_EQ(app::bookTypeCode(app::kBookTypeCaptions[i]), app::kBookTypeCodes[i]);
    }
    // Unknown or empty input gives an empty string, not a default type.
    EXPECT_EQ(app::bookTypeCaption(QStringLiteral("7")), QString());
    EXPECT_EQ(app::bookTypeCaption(QString()), QString());
    EXPECT_EQ(app::bookTypeCode(QStringLiteral(" 통장")), QString()) << "compared exactly";
}

TEST_F(BookRecord, InsertCutsTextsStartsThePresentBalanceAtTheOpeningOneAndReturnsItsOwnKey)
{
    // A key far above the generator: "the largest key" would name this book, not the new one.
    db::execWrite(db(), QStringLiteral("insert into books (bo_no, bo_code, bo_name) values (5000, 'X', '남의 장부')"));
    const QString longCode = QStringLiteral("가나다라마바사아자차카"); // 22 bytes
    int no = 0;
    // The key is returned from inside the transaction through no, which the checks below use to
    // find the row.
    db::withTransaction(db(), [&] {
        no = app::insertBook(db(), {longCode, QStringLiteral("국민은행 보통예금 계좌 123-456-789 주거래"),
                                    QStringLiteral("2"), 1000, QString(120, QLatin1Char('m'))});
    });
    EXPECT_NE(no, 5000);
    const db::Params p{{"no", no}};
    // Eleven syllables make 22 bytes, so the last is dropped to fit 20. The name is held to 30
    // bytes in the same measure, and the memo of 120 letters to 100.
    EXPECT_EQ(text(QStringLiteral("select bo_code from books where bo_no = :no"), p), text::cutCp949(longCode, 20));
    EXPECT_LE(text::cp949Width(text(QStringLiteral("select bo_name from books where bo_no = :no"), p)), 30);
    EXPECT_EQ(text(QStringLiteral("select bo_memo from books where bo_no = :no"), p).size(), 100);
    EXPECT_EQ(text(QStringLiteral("select bo_type from books where bo_no = :no"), p), QStringLiteral("2"));
    // No money row exists yet, so the present balance equals the opening one.
    EXPECT_EQ(number(QStringLiteral("select bo_prbalance from books where bo_no = :no"), p), 1000);

    // The duplicate check compares the code as it would be stored.
    EXPECT_TRUE(app::isBookCodeTaken(db(), longCode));
    // Two more syllables change nothing: both texts are cut to the same 20 bytes and count as the
    // same code. The shorter code in the next check is a mere beginning of it and does not match.
    EXPECT_TRUE(app::isBookCodeTaken(db(), longCode + QStringLiteral("타파")));
    EXPECT_FALSE(app::isBookCodeTaken(db(), QStringLiteral("가나다")));
    EXPECT_EQ(app::booksWithCode(db(), longCode), std::vector<int>{no});
}

TEST_F(BookRecord, TheOpeningBalanceMovesThePresentOneByItsChange)
{
    const int book = test::addBook(db(), QStringLiteral("0001"), 1000);
    addOwnRow(book, QStringLiteral("I"), 300);
    EXPECT_EQ(number(QStringLiteral("select bo_prbalance from books where bo_no = :b"), {{"b", book}}), 1300);

    db::withTransaction(db(), [&] {
        // Each change gives a column, its old value and its new one. The opening balance falls by
        // 500, so the present one goes from 1300 to 800; the 0 offered for the present balance is
        // ignored.
        app::updateBookChanges(db(), book, {{QStringLiteral("bo_bgbalance"), 1000.0, 500.0},
                                            {QStringLiteral("bo_prbalance"), 1300.0, 0.0}});
    });
    EXPECT_EQ(number(QStringLiteral("select bo_prbalance from books where bo_no = :b"), {{"b", book}}), 800)
        << "the present balance is never written by a save";

    // The import's update writes every column as given; the present balance follows again.
    db::withTransaction(db(), [&] {
        // The opening balance rises from 500 to 2000, and the 1500 is added to 800. The result,
        // 2300, is again the opening 2000 plus the 300 received.
        app::updateBook(db(), book, {QStringLiteral("0001"), QStringLiteral("현금"), QStringLiteral("1"), 2000, {}});
    });
    EXPECT_EQ(number(QStringLiteral("select bo_prbalance from books where bo_no = :b"), {{"b", book}}), 2300);
    EXPECT_EQ(test::presentValueMismatches(db()), QString());
}

TEST_F(BookRecord, RenameRewritesOwnAndTransferCopiesButNotTheTypeCopy)
{
    const int a = test::addBook(db(), QStringLiteral("A"), 0);
    const int b = test::addBook(db(), QStringLiteral("B"), 0);
    const int c = test::addBook(db(), QStringLiteral("C"), 0);
    addOwnRow(a, QStringLiteral("I"), 100);
    addOwnRow(a, QStringLiteral("J"), 40);
    addOwnRow(c, QStringLiteral("I"), 7);
    // The rows are chosen so that a missing condition shows up: this transfer and the row of C
    // must stay as they are, while A appears once on each side of the next transfer.
    addTransfer(b, c, 10); // names neither A nor its copies
    addTransfer(a, b, 25); // A's own L leg, and B's K leg naming A
    // Changed after the transfer was recorded, so the books row says '2' while the copy in B's leg
    // still says '1'. A rename that refreshed the type would be caught below.
    db::execWrite(db(), QStringLiteral("update books set bo_type = '2' where bo_no = :a"), {{"a", a}});

    app::BookCopyCounts counts;
    int steps = 0;
    db::withTransaction(db(), [&] {
        counts = app::rewriteBookCopies(db(), a, QStringLiteral("A-새코드"), QStringLiteral("새 이름"), [&] { ++steps; });
    });
    // The three own rows are I, J and the L leg; the one other row is B's K leg. The callback ran
    // twice for these four rows, so it reports steps of the work and not rows.
    EXPECT_EQ(counts.own, 3);
    EXPECT_EQ(counts.other, 1);
    EXPECT_EQ(steps, 2);
    EXPECT_EQ(count(QStringLiteral("select count(*) from sugum where su_bo_no = :a and su_bocode = 'A-새코드' "
                                   "and su_boname = '새 이름'"),
                    {{"a", a}}),
              3);
    EXPECT_EQ(count(QStringLiteral("select count(*) from sugum where su_lbo_no = :a and su_lbocode = 'A-새코드' "
                                   "and su_lboname = '새 이름' and su_lbotype = '1'"),
                    {{"a", a}}),
              1)
        << "the type copy keeps what was recorded";
    EXPECT_EQ(count(QStringLiteral("select count(*) from sugum where su_bocode = 'A-새코드' or "
                                   "su_lbocode = 'A-새코드'")),
              4)
        << "rows of other books are not touched";
}

// A is given every kind of reference before it is deleted: a customer's book, a deal's cash row, a
// plain row and a transfer. The second customer points to B, which shows that other books' keys
// are left alone.
TEST_F(BookRecord, DeleteClearsEveryKeyKeepsTheCopiesAndLeavesCustomerBalances)
{
    const int a = test::addBook(db(), QStringLiteral("A"), 0);
    const int b = test::addBook(db(), QStringLiteral("B"), 500);
    const int cu = test::addCustomer(db(), QStringLiteral("C1"), 1000);
    const int other = test::addCustomer(db(), QStringLiteral("C2"), 0);
    db::execWrite(db(), QStringLiteral("update customer set cu_bo_no = :a where cu_no = :cu"), {{"a", a}, {"cu", cu}});
    db::execWrite(db(), QStringLiteral("update customer set cu_bo_no = :b where cu_no = :cu"), {{"b", b}, {"cu", other}});
    const int deal = test::addDealHeader(db(), QStringLiteral("E"), cu, 200);
    addOwnRow(a, QStringLiteral("E"), 200, cu, deal);
    addOwnRow(a, QStringLiteral("I"), 50);
    addTransfer(a, b, 30);
    // Taken after the deal and its payment are in place, so it is the balance that the delete must
    // not move.
    const double balanceBefore = test::customerBalance(db(), cu);
    ASSERT_TRUE(app::bookHasMoneyRows(db(), a));

    db::withTransaction(db(), [&] { app::deleteBook(db(), a); });
    EXPECT_EQ(count(QStringLiteral("select count(*) from books where bo_no = :a"), {{"a", a}}), 0);
    // The rows stay but their keys become 0 on both sides, so the history can still be read
    // through the copied code and name.
    EXPECT_EQ(count(QStringLiteral("select count(*) from sugum where su_bo_no = :a or su_lbo_no = :a"), {{"a", a}}), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from sugum where su_bo_no = 0 and su_bocode = 'A'")), 3)
        << "the own rows keep their copies";
    EXPECT_EQ(count(QStringLiteral("select count(*) from sugum where su_bo_no = :b and su_lbo_no = 0 "
                                   "and su_lbocode = 'A'"),
                    {{"b", b}}),
              1)
        << "the other leg keeps its copy of the deleted book";
    EXPECT_EQ(count(QStringLiteral("select cu_bo_no from customer where cu_no = :cu"), {{"cu", cu}}), 0);
    EXPECT_EQ(count(QStringLiteral("select cu_bo_no from customer where cu_no = :cu"), {{"cu", other}}), b);
    EXPECT_EQ(test::customerBalance(db(), cu), balanceBefore);
    // B opened with 500 and received 30 by the transfer. Deleting the sending book does not take
    // that money back.
    EXPECT_EQ(number(QStringLiteral("select bo_prbalance from books where bo_no = :b"), {{"b", b}}), 530);
    // With both keys cleared, no row names the book any more, so the same question now gets the
    // opposite answer.
    EXPECT_FALSE(app::bookHasMoneyRows(db(), a));
}

// B owns the one row and A stands in su_lbo_no alone, so a check on su_bo_no by itself would
// report A as unused although a transfer still names it.
TEST_F(BookRecord, ABookNamedOnlyAsTheOtherSideHasMoneyRows)
{
    const int a = test::addBook(db(), QStringLiteral("A"), 0);
    const int b = test::addBook(db(), QStringLiteral("B"), 0);
    EXPECT_FALSE(app::bookHasMoneyRows(db(), a));
    db::execWrite(db(), QStringLiteral("insert into sugum (su_gbcode_first, su_bo_no, su_lbo_no, su_won) "
                                       "values ('K', :b, :a, 5)"),
                  {{"a", a}, {"b", b}});
    EXPECT_TRUE(app::bookHasMoneyRows(db(), a));
}

} // namespace
