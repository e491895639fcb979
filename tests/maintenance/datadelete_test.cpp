// Deleting everything up to a date keeps every present balance and stock exactly.
#include "maintenance/datadelete.h"

#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "support/scenario.h"
#include "support/testdb.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

using namespace kovantu;
using namespace kovantu::test;

namespace {

// The run takes its clock as an argument instead of reading it, so the log test can compare the
// stored date and time exactly: this value has to come back as 2024-08-01 and 09:30:15.
const QDateTime kNow(QDate(2024, 8, 1), QTime(9, 30, 15));
// ISO text, the same form in which the tests write their row dates. It is the default of run().
const QString kCutoff = QStringLiteral("2024-06-30");

// The statement goes through fromLatin1, so keep it to Latin-1 characters; other text belongs in
// the bound parameters.
int count(db::Database &db, const char *sql, const db::Params &p = {})
{
    return db::scalarInt(db, QString::fromLatin1(sql), p);
}

// The statement must call its one placeholder :k and select a single number.
double value(db::Database &db, const char *sql, int key)
{
    return db::scalarDouble(db, QString::fromLatin1(sql), {{"k", key}});
}

// Returns the new da_no. The log test hands it to the run and expects this code and name back in
// the log row.
int addEmployee(db::Database &db, const QString &code, const QString &name)
{
    return db::insertReturningKey(db, QStringLiteral("insert into damdang (da_code, da_name) values (:c, :n)"),
                                  QStringLiteral("da_no"), {{"c", code}, {"n", name}});
}

// A cash-book row: no header, the book's own date.
int addBookRow(db::Database &db, const QString &kind, int book, double amount, const QString &date,
               int otherBook = 0)
{
    // su_dno is 0 because no deal header owns the row, and su_lbo_no holds the other side of a
    // transfer or 0. That is why orphans() has to look at the deal kinds alone.
    return db::insertReturningKey(
        db, QStringLiteral("insert into sugum (su_date, su_dno, su_gbcode_first, su_bo_no, su_won, su_lbo_no) "
                           "values (:d, 0, :k, :b, :w, :o)"),
        QStringLiteral("su_no"), {{"d", date}, {"k", kind}, {"b", book}, {"w", amount}, {"o", otherBook}});
}

// The quantity may be negative; the random test passes -4 to 4.
void addAdjustment(db::Database &db, int product, double quantity, const QString &date)
{
    db::execWrite(db, QStringLiteral("insert into product_edit (pe_date, pe_pr_no, pe_su) values (:d, :p, :q)"),
                  {{"d", date}, {"p", product}, {"q", quantity}});
}

// Keyed by primary key, so a record that vanished or appeared makes two snapshots unequal, not
// just a changed value. Doubles are compared without a tolerance, which works because the tests
// use whole amounts and quantities in halves, and these add up exactly in binary.
struct Presents {
    std::map<int, double> customers, products, books;
    friend bool operator==(const Presents &, const Presents &) = default;
};

// Reads the stored present-value columns as they stand and adds nothing up itself. Take one
// snapshot before the run and one after it.
Presents presents(db::Database &db)
{
    Presents p;
    // Each statement must select the key first and the value second. A null value reads as 0, so
    // null and 0 look the same in a snapshot.
    const auto read = [&](const char *sql, std::map<int, double> &into) {
        QSqlQuery q = db::exec(db, QString::fromLatin1(sql));
        while (q.next())
            into[q.value(0).toInt()] = q.value(1).toDouble();
    };
    read("select cu_no, cu_nowwon from customer", p.customers);
    read("select pr_no, pr_nowsu from product", p.products);
    read("select bo_no, bo_prbalance from books", p.books);
    return p;
}

// Text for failure messages: customers, products and books in that order, each group closed by a
// bar and sorted by key. A lone customer 1 with 120000 prints as "1=120000.000000 | ".
std::string describe(const Presents &p)
{
    std::string s;
    for (const auto *m : {&p.customers, &p.products, &p.books}) {
        for (const auto &[k, v] : *m)
            s += std::to_string(k) + "=" + std::to_string(v) + " ";
        s += "| ";
    }
    return s;
}

// Goods lines and deal money rows whose header is gone.
int orphans(db::Database &db)
{
    return count(db, "select count(*) from maechul m where not exists "
                     "(select 1 from maechul_sum s where s.cs_no = m.ch_dno)")
           + count(db, "select count(*) from sugum u where u.su_gbcode_first in ('E', 'F', 'G', 'H') and not exists "
                       "(select 1 from maechul_sum s where s.cs_no = u.su_dno)");
}

// GoogleTest builds a new fixture object for each test, so each one works on its own TestDatabase
// object and must insert the rows it needs.
class DataDelete : public ::testing::Test {
protected:
    db::Database &db() { return t.db(); }
    // Passes employee key 0. A test that checks who is named in the log has to call runDataDelete
    // itself with a real key.
    void run(const app::DataDeleteChoice &choice, const QString &cutoff = kCutoff)
    {
        app::runDataDelete(db(), cutoff, choice, 0, kNow);
    }
    TestDatabase t;
};

// What is deleted must be folded into the opening value, so that opening plus remaining rows gives
// the same present value. Each master here has movement before the cut-off, and the customer, the
// product and the bank also have some after it, so a wrong split shows up as a wrong opening
// value.
TEST_F(DataDelete, CarriesCustomerProductAndBookBalancesIntoTheOpeningValues)
{
    const int customer = addCustomer(db(), "C1", 100000);
    const int product = addProduct(db(), "P1", 10);
    const int bank = addBook(db(), "BANK", 1000);
    const int cash = addBook(db(), "CASH", 500);
    // The cut-off day itself goes, the day after stays.
    addDealHeader(db(), "A", customer, 50000, "2024-06-30");
    // Stays after the run and still lowers the balance: the opening value becomes 100000 + 50000 =
    // 150000, and 150000 - 30000 gives the unchanged 120000.
    const int collection = addDealHeader(db(), "E", customer, 30000, "2024-07-01");
    addCashRow(db(), collection, "E", customer, bank, 30000, "2024-07-01");
    // Customer 0 keeps the goods deals out of the customer's balance and header count. The
    // purchase of 5 is deleted and the sale of 3 stays, so opening stock goes from 10 to 15 and
    // present stock is 15 - 3 = 12 as before.
    const int purchase = addDealHeader(db(), "B", 0, 5000, "2024-06-10");
    addGoodsLine(db(), purchase, "B", 0, product, 5, 5000, "2024-06-10");
    const int sale = addDealHeader(db(), "A", 0, 3000, "2024-07-03");
    addGoodsLine(db(), sale, "A", 0, product, 3, 3000, "2024-07-03");
    // A transfer of 200 from the cash box into the bank before the cut-off.
    addBookRow(db(), "K", bank, 200, "2024-06-15", cash);
    // The second half of the transfer: K adds to the receiving book, L takes from the paying one,
    // and each names the other in su_lbo_no. Once folded in, the bank opens at 1000 + 200 and the
    // cash box at 500 - 200.
    addBookRow(db(), "L", cash, 200, "2024-06-15", bank);
    // Asserted before the run, so that a wrong starting state ends the test here and isn't blamed
    // on the deletion.
    ASSERT_EQ(customerBalance(db(), customer), 120000);
    ASSERT_EQ(productStock(db(), product), 12);

    run({.deal = true});

    EXPECT_EQ(value(db(), "select cu_won from customer where cu_no = :k", customer), 150000);
    EXPECT_EQ(customerBalance(db(), customer), 120000);
    EXPECT_EQ(count(db(), "select count(*) from maechul_sum where cs_cu_no = :k", {{"k", customer}}), 1)
        << "only the collection of 07-01 is left";
    EXPECT_EQ(value(db(), "select pr_su from product where pr_no = :k", product), 15);
    EXPECT_EQ(productStock(db(), product), 12);
    EXPECT_EQ(value(db(), "select bo_bgbalance from books where bo_no = :k", bank), 1200);
    EXPECT_EQ(value(db(), "select bo_bgbalance from books where bo_no = :k", cash), 300);
    // 1200 opening plus the 30000 collected on 07-01, whose row stays with its header.
    EXPECT_EQ(bookBalance(db(), bank), 31200);
    EXPECT_EQ(bookBalance(db(), cash), 300);
    EXPECT_EQ(count(db(), "select count(*) from sugum where su_gbcode_first in ('K', 'L')"), 0);
    EXPECT_EQ(presentValueMismatches(db()), QString());
}

// A collection import may date its money rows apart from the header: the deal goes or stays
// as one, by the header's date.
TEST_F(DataDelete, MoneyRowsGoAndStayWithTheirHeaderWhateverTheirOwnDates)
{
    const int customer = addCustomer(db(), "C1", 0);
    const int book = addBook(db(), "BANK", 0);
    // This deal goes whole: both rows, 400 and 300, move into the book's opening value although
    // the second is dated after the cut-off.
    const int early = addDealHeader(db(), "E", customer, 700, "2024-06-29");
    addCashRow(db(), early, "E", customer, book, 400, "2024-06-29");
    addCashRow(db(), early, "E", customer, book, 300, "2024-07-02"); // dated after the cut-off
    // This deal stays whole, so its 900 must not reach the opening value although the row's own
    // date lies before the cut-off.
    const int late = addDealHeader(db(), "E", customer, 900, "2024-07-01");
    addCashRow(db(), late, "E", customer, book, 900, "2024-06-28"); // dated before it
    const Presents before = presents(db());

    run({.deal = true});

    EXPECT_EQ(presents(db()), before) << describe(presents(db()));
    EXPECT_EQ(count(db(), "select count(*) from sugum where su_dno = :k", {{"k", early}}), 0);
    EXPECT_EQ(count(db(), "select count(*) from sugum where su_dno = :k", {{"k", late}}), 1);
    EXPECT_EQ(orphans(db()), 0);
    // Tells the two ways of choosing rows apart. By header date 400 + 300 = 700 is folded in; by
    // the rows' own dates it would be 400 + 900 = 1300, and the 300 row would be left without a
    // header.
    EXPECT_EQ(value(db(), "select bo_bgbalance from books where bo_no = :k", book), 700);
    EXPECT_EQ(presentValueMismatches(db()), QString());
}

// Builds random deals, cash-book rows and adjustments for 200 seeds, runs the deletion at a random
// cut-off and checks the same rules each time. The masters are shared by the seeds, so each round
// depends on its rollback undoing both the inserted rows and the run itself.
TEST_F(DataDelete, RandomBooksKeepEveryPresentValueAndLeaveNoLineWithoutItsHeader)
{
    // Opening values rise from 0 (customers 0, 1000, 2000; stock 0, 10, 20; books 0, 500, 1000),
    // so a mix-up between records changes a value.
    std::vector<int> customers, products, books;
    for (int i = 0; i < 3; ++i) {
        customers.push_back(addCustomer(db(), QStringLiteral("C%1").arg(i), 1000 * i));
        products.push_back(addProduct(db(), QStringLiteral("P%1").arg(i), 10 * i));
        books.push_back(addBook(db(), QStringLiteral("B%1").arg(i), 500 * i));
    }
    for (unsigned seed = 1; seed <= 200; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        // A fresh generator per seed lets a failing seed be replayed alone. The distribution's
        // output may differ between standard libraries, and adding or moving a pick changes all
        // data drawn after it.
        std::mt19937 rng(seed);
        // Gives 0 to n - 1, so n must be at least 1.
        const auto pick = [&](int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(rng)); };
        // Offset 0 is 2024-06-25 and offset 10 is 2024-07-05; negative offsets work too.
        const auto day = [](int offset) { return QDate(2024, 6, 25).addDays(offset).toString(Qt::ISODate); };
        const QString dealKinds = QStringLiteral("ABCDEFGH");

        db().begin();
        const int deals = pick(12);
        for (int d = 0; d < deals; ++d) {
            const QString kind = dealKinds.mid(pick(8), 1);
            const int dateOffset = pick(11);
            const int customer = customers[size_t(pick(3))];
            // Compares single letters: A to D get goods lines, E to H get money rows.
            if (kind < QLatin1String("E")) {
                // Starts with sum 0 because the lines aren't drawn yet; the update after the loop
                // fills it in.
                const int header = addDealHeader(db(), kind, customer, 0, day(dateOffset));
                double total = 0;
                // The number of lines, 1 to 3, is drawn once in the loop's initialiser and not
                // again on each pass.
                for (int l = 0, lines = 1 + pick(3); l < lines; ++l) {
                    // From 1 to 6.5 in steps of a half, which a double holds exactly.
                    const double quantity = 1 + pick(6) + (pick(2) ? 0.5 : 0);
                    const double amount = 100.0 * (1 + pick(50));
                    total += amount;
                    addGoodsLine(db(), header, kind, customer, products[size_t(pick(3))], quantity, amount,
                                 day(dateOffset));
                }
                db::execWrite(db(), QStringLiteral("update maechul_sum set cs_salesum = :t where cs_no = :k"),
                              {{"t", total}, {"k", header}});
            } else {
                const int header = addDealHeader(db(), kind, customer, 0, day(dateOffset));
                double total = 0;
                for (int r = 0, rows = 1 + pick(2); r < rows; ++r) {
                    const double amount = 10.0 * (1 + pick(90));
                    total += amount;
                    // Money rows dated up to three days either side of their header.
                    addCashRow(db(), header, kind, customer, books[size_t(pick(3))], amount,
                               day(dateOffset + pick(7) - 3));
                }
                db::execWrite(db(), QStringLiteral("update maechul_sum set cs_salesum = :t where cs_no = :k"),
                              {{"t", total}, {"k", header}});
            }
        }
        for (int c = 0, rows = pick(5); c < rows; ++c) {
            const QString date = day(pick(11));
            const int book = pick(3);
            switch (pick(3)) {
            case 0:
                addBookRow(db(), QStringLiteral("I"), books[size_t(book)], 10.0 * (1 + pick(40)), date);
                break;
            case 1:
                addBookRow(db(), QStringLiteral("J"), books[size_t(book)], 10.0 * (1 + pick(40)), date);
                break;
            default: {
                // Never the same book: the step is 1 or 2, modulo 3. For book 2 this gives 3 % 3 =
                // 0 or 4 % 3 = 1.
                const int other = (book + 1 + pick(2)) % 3;
                const double amount = 10.0 * (1 + pick(40));
                // Both halves share one amount and one date, so no cut-off can delete one and keep
                // the other.
                addBookRow(db(), QStringLiteral("K"), books[size_t(book)], amount, date, books[size_t(other)]);
                addBookRow(db(), QStringLiteral("L"), books[size_t(other)], amount, date, books[size_t(book)]);
            }
            }
        }
        for (int a = 0, rows = pick(3); a < rows; ++a)
            addAdjustment(db(), products[size_t(pick(3))], pick(9) - 4, day(pick(11)));
        // Runs from 06-24, a day before the earliest header, to 07-06, a day after the latest, so
        // cut-offs that remove no deal and cut-offs that remove all of them both occur.
        const QString cutoff = day(pick(13) - 1);
        const Presents before = presents(db());
        // Counted before the run. Together with the check that no header is left up to the
        // cut-off, it shows that no later header was lost.
        const int laterHeaders = count(db(), "select count(*) from maechul_sum where cs_date > :d", {{"d", cutoff}});

        app::runDataDelete(db(), cutoff, {.deal = true}, 0, kNow);

        EXPECT_EQ(presents(db()), before) << "cut-off " << cutoff.toStdString() << ": before "
                                          << describe(before) << " after " << describe(presents(db()));
        EXPECT_EQ(orphans(db()), 0);
        EXPECT_EQ(count(db(), "select count(*) from maechul_sum where cs_date <= :d", {{"d", cutoff}}), 0);
        EXPECT_EQ(count(db(), "select count(*) from maechul_sum"), laterHeaders);
        // Cash-book kinds go by their own date as they have no header. Kinds E to H are left out
        // here because a money row dated before the cut-off may rightly stay with a later header.
        EXPECT_EQ(count(db(), "select count(*) from sugum where su_gbcode_first in ('I', 'J', 'K', 'L') "
                              "and su_date <= :d",
                        {{"d", cutoff}}),
                  0);
        EXPECT_EQ(count(db(), "select count(*) from product_edit where pe_date <= :d", {{"d", cutoff}}), 0);
        EXPECT_EQ(presentValueMismatches(db()), QString());
        db().rollback();
        // Stops at the first failing seed, and after the rollback, so the transaction isn't left
        // open.
        if (HasFailure())
            break;
    }
}

TEST_F(DataDelete, TaxBoxDeletesOnlyPaperDocumentsUpToTheDate)
{
    // Two methods on two dates make four documents, each with one item row and a bil row beside
    // it. Only the P document of 06-30 meets both conditions.
    for (const char *method : {"P", "S"})
        for (const char *date : {"2024-06-30", "2024-07-01"}) {
            const int tex = db::insertReturningKey(
                db(), QStringLiteral("insert into tex (te_date, te_method) values (:d, :m)"), QStringLiteral("te_no"),
                {{"d", QLatin1String(date)}, {"m", QLatin1String(method)}});
            db::execWrite(db(), QStringLiteral("insert into texdetail (de_dno, de_date) values (:k, :d)"),
                          {{"k", tex}, {"d", QLatin1String(date)}});
            db::execWrite(db(), QStringLiteral("insert into bil (bi_date, bi_method) values (:d, :m)"),
                          {{"d", QLatin1String(date)}, {"m", QLatin1String(method)}});
        }

    run({.tax = true});

    EXPECT_EQ(count(db(), "select count(*) from tex where te_method = 'P'"), 1);
    EXPECT_EQ(count(db(), "select count(*) from tex where te_method = 'P' and te_date = '2024-07-01'"), 1);
    EXPECT_EQ(count(db(), "select count(*) from tex where te_method = 'S'"), 2) << "e-documents stay";
    EXPECT_EQ(count(db(), "select count(*) from bil where bi_method = 'S'"), 2);
    EXPECT_EQ(count(db(), "select count(*) from bil where bi_method = 'P'"), 1);
    // Four items less the one belonging to the deleted document.
    EXPECT_EQ(count(db(), "select count(*) from texdetail"), 3) << "the deleted document's items went with it";
}

TEST_F(DataDelete, EachBoxDeletesOnlyItsOwnTablesAndTheRunIsLogged)
{
    // The Korean name also checks that text outside Latin-1 reaches the log unharmed.
    const int employee = addEmployee(db(), "boss", "사장");
    for (const char *date : {"2024-06-01", "2024-07-01"}) {
        db::execWrite(db(), QStringLiteral("insert into estimate (es_date) values (:d)"), {{"d", QLatin1String(date)}});
        db::execWrite(db(), QStringLiteral("insert into balju (ba_date) values (:d)"), {{"d", QLatin1String(date)}});
        addDealHeader(db(), "A", 0, 100, QLatin1String(date));
    }

    // Ticks one box while three tables hold a row on each side of the cut-off: balju must drop
    // from 2 to 1, the other two must stay at 2.
    app::runDataDelete(db(), kCutoff, {.order = true}, employee, kNow);

    EXPECT_EQ(count(db(), "select count(*) from balju"), 1);
    EXPECT_EQ(count(db(), "select count(*) from estimate"), 2);
    EXPECT_EQ(count(db(), "select count(*) from maechul_sum"), 2);
    // Read before the second run below, so that the single row expected here can come from the
    // first run alone.
    QSqlQuery q = db::exec(db(), QStringLiteral("select log_date, log_time, log_da_code, log_da_name, log_gubun, "
                                                "log_kind, log_notice from log"));
    // Asserted because the reads below need a current row.
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("2024-08-01"));
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("09:30:15"));
    EXPECT_EQ(q.value(2).toString(), QStringLiteral("boss"));
    EXPECT_EQ(q.value(3).toString(), QStringLiteral("사장"));
    EXPECT_EQ(q.value(4).toString(), QStringLiteral("Delete"));
    EXPECT_EQ(q.value(5).toString(), QStringLiteral("P"));
    EXPECT_TRUE(q.value(6).isNull());
    EXPECT_FALSE(q.next());

    app::runDataDelete(db(), kCutoff, {.estimate = true}, employee, kNow);
    // Now the estimate of 06-01 goes too, while balju keeps the 07-01 row that the first run left.
    EXPECT_EQ(count(db(), "select count(*) from estimate"), 1);
    EXPECT_EQ(count(db(), "select count(*) from balju"), 1);
}

} // namespace
