// Emptying groups of tables: references to deleted masters go, generators restart only after
// the commit and never below a key still held.
#include "maintenance/datainitialize.h"

#include "platform/db/query.h"
#include "support/scenario.h"
#include "support/testdb.h"

#include <gtest/gtest.h>

#include <map>

using namespace kovantu;
using namespace kovantu::test;
using app::InitChoice;
using app::InitGroup;

namespace {

// Handed to each run as its time, so no test here depends on the real clock.
const QDateTime kNow(QDate(2024, 8, 1), QTime(10, 0, 0));

// Takes a QString because several tests build the statement with arg() from table and column
// names, which SQL can't bind as parameters.
int count(db::Database &db, const QString &sql, const db::Params &p = {})
{
    return db::scalarInt(db, sql, p);
}

// gen_id with step 0 reads the generator without advancing it, and rdb$database supplies exactly
// one row to select from. The name goes into the statement text because an identifier can't be
// bound. Returns -1 if no row comes back.
qint64 generator(db::Database &db, const QString &name)
{
    QSqlQuery q = db::exec(db, QStringLiteral("select gen_id(%1, 0) from rdb$database").arg(name));
    return q.next() ? q.value(0).toLongLong() : -1;
}

// Snapshot of the user-defined generators by name; system ones are filtered out by their flag,
// with null counted as 0. Comparing two snapshots also reveals a generator that was added or
// dropped.
std::map<std::string, qint64> allGenerators(db::Database &db)
{
    std::map<std::string, qint64> values;
    QSqlQuery q = db::exec(db, QStringLiteral("select trim(rdb$generator_name) from rdb$generators "
                                              "where coalesce(rdb$system_flag, 0) = 0"));
    // The names are gathered first and trimmed of padding, then each generator is read with a
    // query of its own.
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    for (const QString &n : names)
        values[n.toStdString()] = generator(db, n);
    return values;
}

// Starts with all groups off and switches on the ones listed, using the enum value as index.
InitChoice groups(std::initializer_list<InitGroup> chosen)
{
    InitChoice c{};
    for (InitGroup g : chosen)
        c[size_t(g)] = true;
    return c;
}

// The code serves as the name as well, so :c appears twice in the statement and is bound once.
int addEmployee(db::Database &db, const QString &code)
{
    return db::insertReturningKey(db, QStringLiteral("insert into damdang (da_code, da_name) values (:c, :c)"),
                                  QStringLiteral("da_no"), {{"c", code}});
}

// A test that needs data calls fill() itself; the key vectors stay empty until then.
class DataInitialize : public ::testing::Test {
protected:
    db::Database &db() { return t.db(); }

    // Masters with keys above 1, and every kind of row that names them.
    void fill()
    {
        for (int i = 0; i < 3; ++i) {
            customers.push_back(addCustomer(db(), QStringLiteral("C%1").arg(i), 0));
            products.push_back(addProduct(db(), QStringLiteral("P%1").arg(i), 0));
            employees.push_back(addEmployee(db(), QStringLiteral("E%1").arg(i)));
            books.push_back(addBook(db(), QStringLiteral("B%1").arg(i), 0));
        }
        // The first key of each kind is the one most rows below refer to, because it's the first
        // to be handed out again once a generator restarts.
        const int cu = customers[0], pr = products[0], da = employees[0], bo = books[0];
        // The tests rely on the first customer having key 1, since the new customer gets 1 again.
        // Inside this helper a failed assertion leaves fill() but not the test that called it.
        ASSERT_EQ(cu, 1);
        const int deal = addDealHeader(db(), "A", cu, 100, "2024-06-01");
        addGoodsLine(db(), deal, "A", cu, pr, 1, 100, "2024-06-01");
        const int money = addDealHeader(db(), "E", cu, 100, "2024-06-01");
        addCashRow(db(), money, "E", cu, bo, 100, "2024-06-01");
        // Without a where clause it reaches both headers, the sale and the collection. The copied
        // code C0 is what must survive in both once the customer key has been cleared.
        db::execWrite(db(), QStringLiteral("update maechul_sum set cs_da_no = :d, cs_cucode = 'C0'"), {{"d", da}});
        // A transfer row with no deal header, naming a different book in each of its two book
        // columns. It is also the cash row that remains when the deals alone are emptied.
        db::execWrite(db(), QStringLiteral("insert into sugum (su_date, su_gbcode_first, su_bo_no, su_won, su_lbo_no) "
                                           "values ('2024-06-02', 'K', :a, 50, :b)"),
                      {{"a", books[1]}, {"b", bo}});
        const int estimate = db::insertReturningKey(
            db(), QStringLiteral("insert into estimate (es_date, es_cu_no, es_da_no) values ('2024-06-01', :c, :d)"),
            QStringLiteral("es_no"), {{"c", cu}, {"d", da}});
        db::execWrite(db(), QStringLiteral("insert into es_detail (ed_dno, ed_pr_no) values (:e, :p)"),
                      {{"e", estimate}, {"p", pr}});
        const int order = db::insertReturningKey(
            db(), QStringLiteral("insert into balju (ba_date, ba_cu_no, ba_da_no) values ('2024-06-01', :c, :d)"),
            QStringLiteral("ba_no"), {{"c", cu}, {"d", da}});
        db::execWrite(db(), QStringLiteral("insert into ba_detail (bad_dno, bad_pr_no) values (:o, :p)"),
                      {{"o", order}, {"p", pr}});
        // Keys 900 to 902 are given by hand in these three tables, and the delmc and delsg rows
        // refer to 900 through their dno columns.
        db::execWrite(db(), QStringLiteral("insert into delmcsum (ds_no, ds_cu_no, ds_da_no) values (900, :c, :d)"),
                      {{"c", cu}, {"d", da}});
        db::execWrite(db(),
                      QStringLiteral("insert into delmc (dh_no, dh_dno, dh_cu_no, dh_pr_no, dh_da_no) "
                                     "values (901, 900, :c, :p, :d)"),
                      {{"c", cu}, {"p", pr}, {"d", da}});
        db::execWrite(db(),
                      QStringLiteral("insert into delsg (du_no, du_dno, du_cu_no, du_da_no, du_bo_no) "
                                     "values (902, 900, :c, :d, :b)"),
                      {{"c", cu}, {"d", da}, {"b", bo}});
        db::execWrite(db(),
                      QStringLiteral("insert into assignmentprice (ap_cuno, ap_prno, ap_price, ap_typedeal) "
                                     "values (:c, :p, 90, 'A')"),
                      {{"c", cu}, {"p", pr}});
        // A second special price, for another customer and the same product, so that more than one
        // row has to go.
        db::execWrite(db(),
                      QStringLiteral("insert into assignmentprice (ap_cuno, ap_prno, ap_price, ap_typedeal) "
                                     "values (:c, :p, 80, 'A')"),
                      {{"c", customers[1]}, {"p", pr}});
    }

    // In order of insertion, so index 0 holds the lowest key and back() the highest.
    std::vector<int> customers, products, employees, books;
    TestDatabase t;
};

// The generators restart, so new masters take over the keys of deleted ones. An old row still
// holding such a key would silently belong to the new customer, product or employee.
TEST_F(DataInitialize, NewMastersAfterAnInitialisationInheritNoOldRows)
{
    fill();

    app::runDataInitialize(db(), groups({InitGroup::Customers, InitGroup::Products, InitGroup::Employees}), 0, kNow);

    // Key 1 is the very key the old rows referred to, which makes the reference checks below
    // meaningful.
    EXPECT_EQ(addCustomer(db(), "NEW", 0), 1);
    EXPECT_EQ(addProduct(db(), "NEW", 0), 1);
    EXPECT_EQ(addEmployee(db(), "NEW"), 1);
    // Table and column pairs that may hold a customer, product or employee key. Extend the list
    // when another column starts to hold one.
    const struct {
        const char *table, *column;
    } references[] = {
        {"maechul_sum", "cs_cu_no"}, {"maechul", "ch_cu_no"},  {"sugum", "su_cu_no"},   {"estimate", "es_cu_no"},
        {"balju", "ba_cu_no"},       {"delmcsum", "ds_cu_no"}, {"delmc", "dh_cu_no"},   {"delsg", "du_cu_no"},
        {"assignmentprice", "ap_cuno"}, {"maechul", "ch_pr_no"}, {"es_detail", "ed_pr_no"},
        {"ba_detail", "bad_pr_no"},  {"delmc", "dh_pr_no"},    {"assignmentprice", "ap_prno"},
        {"customer", "cu_da_no"},    {"maechul_sum", "cs_da_no"}, {"estimate", "es_da_no"},
        {"balju", "ba_da_no"},       {"delmcsum", "ds_da_no"}, {"delmc", "dh_da_no"},   {"delsg", "du_da_no"},
    };
    // The comparison with 0 skips nulls, so a cleared reference may be 0 or null.
    for (const auto &r : references)
        EXPECT_EQ(count(db(), QStringLiteral("select count(*) from %1 where %2 <> 0")
                                  .arg(QLatin1String(r.table), QLatin1String(r.column))),
                  0)
            << r.table << "." << r.column;
    // The rows themselves stay with their copied codes; only the special prices went.
    EXPECT_EQ(count(db(), QStringLiteral("select count(*) from maechul_sum where cs_cucode = 'C0'")), 2);
    EXPECT_EQ(count(db(), QStringLiteral("select count(*) from estimate")), 1);
    EXPECT_EQ(count(db(), QStringLiteral("select count(*) from delmc")), 1);
    // Both prices are gone: a special price consists of a customer and a product key, so nothing
    // useful would be left of it with either cleared.
    EXPECT_EQ(count(db(), QStringLiteral("select count(*) from assignmentprice")), 0);
    EXPECT_EQ(customerBalance(db(), 1), 0) << "the new customer starts from its own opening balance";
}

TEST_F(DataInitialize, BooksGoWithEveryBookKeyAndTheLogRowAfterEmployeesIsNameless)
{
    fill();
    // The employee named as running this is among those deleted, so the log row is expected
    // without code and name.
    app::runDataInitialize(db(), groups({InitGroup::Books, InitGroup::Employees}), employees[0], kNow);

    // The K row fills su_bo_no and su_lbo_no with two different books, so clearing just one of the
    // columns would be noticed.
    for (const char *column : {"su_bo_no", "su_lbo_no", "su_write_no"})
        EXPECT_EQ(count(db(), QStringLiteral("select count(*) from sugum where %1 <> 0").arg(QLatin1String(column))), 0)
            << column;
    EXPECT_EQ(count(db(), QStringLiteral("select count(*) from delsg where du_bo_no <> 0")), 0);
    EXPECT_EQ(count(db(), QStringLiteral("select count(*) from customer where cu_bo_no <> 0")), 0);
    EXPECT_EQ(addBook(db(), "NEW", 0), 1);
    QSqlQuery q = db::exec(db(), QStringLiteral("select log_da_code, log_da_name, log_gubun, log_kind from log"));
    ASSERT_TRUE(q.next());
    // Qt treats a null and an empty string as equal, so either passes here.
    EXPECT_EQ(q.value(0).toString(), QString());
    EXPECT_EQ(q.value(1).toString(), QString());
    EXPECT_EQ(q.value(2).toString(), QStringLiteral("Initialize"));
    EXPECT_EQ(q.value(3).toString(), QStringLiteral("P"));
}

// Firebird doesn't undo generator changes on rollback. A reset made before the commit would
// outlast a failed run and lead to keys that are still in use, which is why the snapshot must
// match exactly.
TEST_F(DataInitialize, AFailedRunLeavesEveryGeneratorAndEveryRowAsItWas)
{
    fill();
    // Every group before the last runs; the last one's delete fails.
    db::execDirect(db(), QStringLiteral("CREATE EXCEPTION TEST_REFUSED 'refused by the test'"));
    // A row trigger fires once per deleted row, so the failure needs the books that fill() added;
    // on an empty table nothing would be refused.
    db::execDirect(db(), QStringLiteral("CREATE TRIGGER TEST_REFUSE FOR books ACTIVE BEFORE DELETE AS "
                                        "BEGIN EXCEPTION TEST_REFUSED; END"));
    // Makes sure the trigger is really in place before the run that it's meant to stop.
    ASSERT_EQ(count(db(), QStringLiteral("select count(*) from rdb$triggers where rdb$trigger_name = 'TEST_REFUSE'")), 1);
    // Taken after fill(), when the generators have moved on from their starting values.
    const auto before = allGenerators(db());
    const int customersBefore = count(db(), QStringLiteral("select count(*) from customer"));
    InitChoice everything{};
    everything.fill(true);

    EXPECT_THROW(app::runDataInitialize(db(), everything, 0, kNow), db::DbError);
    // Called after the failure as well: the cash rows are still there, so it must leave GE_SUGUM
    // alone.
    app::resetCashGeneratorIfEmpty(db());

    EXPECT_EQ(allGenerators(db()), before);
    // Guards the comparison above: had the generator stood at 0 beforehand, a wrong reset to 0
    // would go unseen.
    EXPECT_GT(before.at("GE_CUSTOMER"), 0);
    EXPECT_EQ(count(db(), QStringLiteral("select count(*) from customer")), customersBefore);
    EXPECT_EQ(count(db(), QStringLiteral("select count(*) from log")), 0);
    // With customers 1 to 3 still present the next key must be 4. A generator put back to 0 would
    // hand out 1 and clash.
    EXPECT_EQ(addCustomer(db(), "NEXT", 0), customers.back() + 1);
}

TEST_F(DataInitialize, AGeneratorResetFailingAfterTheCommitLeavesTheDataInitialisedAndNamesIt)
{
    fill();
    // The reset of GE_CUSTOMER fails once the deletes are committed: the generator is gone.
    db::execDirect(db(), QStringLiteral("DROP TRIGGER CUSTOMER_BI"));
    db::execDirect(db(), QStringLiteral("DROP SEQUENCE GE_CUSTOMER"));

    // Must return normally: the deletes are committed by then, so a failed reset is reported in
    // the outcome and not thrown.
    const app::InitOutcome outcome =
        app::runDataInitialize(db(), groups({InitGroup::Customers, InitGroup::Products}), employees[0], kNow);

    EXPECT_EQ(outcome.generatorsLeft, QStringList{QStringLiteral("GE_CUSTOMER")});
    EXPECT_EQ(count(db(), QStringLiteral("select count(*) from customer")), 0) << "the run is committed";
    EXPECT_EQ(count(db(), QStringLiteral("select count(*) from product")), 0);
    EXPECT_EQ(count(db(), QStringLiteral("select count(*) from log where log_gubun = 'Initialize'")), 1);
    // GE_CUSTOMER's failure mustn't stop the remaining resets; the next product gets key 1.
    EXPECT_EQ(generator(db(), QStringLiteral("GE_PRODUCT")), 0) << "the other resets still run";
    EXPECT_EQ(addProduct(db(), "NEW", 0), 1);
}

TEST_F(DataInitialize, CashGeneratorRestartsOnlyWhenNoCashRowIsLeft)
{
    fill();
    // fill() leaves two cash rows, one under the collection header and the transfer row without a
    // header.
    const qint64 sugum = generator(db(), QStringLiteral("GE_SUGUM"));
    // Emptying the deals removes the collection's money row and leaves the transfer. Restarting
    // GE_SUGUM now could hand out that row's key a second time, so its value must not move.
    app::runDataInitialize(db(), groups({InitGroup::Deals}), 0, kNow);
    app::resetCashGeneratorIfEmpty(db());
    EXPECT_EQ(count(db(), QStringLiteral("select count(*) from sugum")), 1) << "the cash-book row stays";
    EXPECT_EQ(generator(db(), QStringLiteral("GE_SUGUM")), sugum);
    // No deal header is left, so this generator can restart although the cash one can't.
    EXPECT_EQ(generator(db(), QStringLiteral("GE_MAECHUL_SUM")), 0);

    // With the cash book emptied too, no sugum row holds a key any more and the generator may go
    // back to 0.
    app::runDataInitialize(db(), groups({InitGroup::Deals, InitGroup::CashBook}), 0, kNow);
    app::resetCashGeneratorIfEmpty(db());
    EXPECT_EQ(generator(db(), QStringLiteral("GE_SUGUM")), 0);
}

TEST_F(DataInitialize, PaperDocumentsGoAndTheirGeneratorStopsAtTheLargestKeyLeft)
{
    // The electronic document S sits between two paper ones, so the largest key left is neither
    // the first nor the last one handed out.
    std::vector<int> keys;
    for (const char *method : {"P", "S", "P"})
        keys.push_back(db::insertReturningKey(db(), QStringLiteral("insert into tex (te_date, te_method) values "
                                                                   "('2024-01-01', :m)"),
                                              QStringLiteral("te_no"), {{"m", QLatin1String(method)}}));
    db::execWrite(db(), QStringLiteral("insert into bil (bi_date, bi_method) values ('2024-01-01', 'P')"));

    app::runDataInitialize(db(), groups({InitGroup::TaxDocuments}), 0, kNow);

    EXPECT_EQ(count(db(), QStringLiteral("select count(*) from tex")), 1);
    EXPECT_EQ(count(db(), QStringLiteral("select count(*) from bil")), 0);
    // With keys 1, 2 and 3 the generator falls back to 2 and the next document gets 3. Going back
    // to 0 would in time hand out 2 again.
    EXPECT_EQ(generator(db(), QStringLiteral("GE_TEX")), keys[1]) << "the electronic document keeps its key";
    // The only bil row was a paper one, so the table is empty and its generator returns to 0.
    EXPECT_EQ(generator(db(), QStringLiteral("GE_BIL")), 0);
}

TEST_F(DataInitialize, BusinessIdentityIsEmptiedAndOtherSettingsStay)
{
    // Fills four fields that are to be emptied and two that must stay. An update adds no row, so
    // the test relies on myinfo already having one.
    db::execWrite(db(), QStringLiteral("update myinfo set my_name = '회사', my_saup = '123', my_fax = '02', "
                                       "my_money = 5000, my_email = 'a@b.c', ki_backup = '/tmp/x'"));

    app::runDataInitialize(db(), groups({InitGroup::BusinessIdentity}), 0, kNow);

    QSqlQuery q = db::exec(db(), QStringLiteral("select my_name, my_saup, my_fax, my_money, my_email, ki_backup "
                                                "from myinfo"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QString());
    EXPECT_EQ(q.value(1).toString(), QString());
    EXPECT_EQ(q.value(2).toString(), QString());
    // A null would read as 0 too, so this accepts either form of an emptied amount.
    EXPECT_EQ(q.value(3).toInt(), 0);
    EXPECT_EQ(q.value(4).toString(), QStringLiteral("a@b.c"));
    EXPECT_EQ(q.value(5).toString(), QStringLiteral("/tmp/x"));
}

} // namespace
