/*
 * Tests deleting a customer by three routes: direct calls to the two delete functions, the dialog
 * that offers both, and the bulk window that deletes ticked rows. The CustomerDelete fixture opens
 * a test database through dm and seeds a product and a book, and its helpers add customers whose
 * deals have known effects on stock and balance. One route moves the deals to the trash tables and
 * the other keeps them with the customer key set to 0, and the tests read the tables back to tell
 * the two apart. Column lists come from the database catalogue, so a column added to a deal table
 * joins the comparison by itself. Failure cases install a trigger that breaks a chosen trash
 * insert, then compare a text snapshot of the tables from before and after.
 */
#include "masters/customers/customerbulkdelete.h"
#include "masters/customers/customerdelete.h"
#include "app/dbmdl.h"
#include "app/libmain.h"
#include "platform/apptitle.h"
#include "platform/db/query.h"
#include "platform/grid/grid.h"
#include "support/boxanswerer.h"
#include "support/scenario.h"
#include "support/screenshots.h"
#include "support/testdb.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

using namespace kovantu;
using kovantu::test::BoxAnswerer;

namespace {

using Row = std::map<QString, QVariant>; // lower-case column name -> value

// One column as the catalogue describes it; fillRow picks a value by type and cuts texts to
// length.
struct ColumnInfo {
    QString name; // lower case
    int type;     // RDB$FIELD_TYPE: 8 integer, 27 double, 37 varchar
    int length;   // characters of a text
};

// Reads a table's columns in position order. fillRow numbers its values by that order, so it must
// stay stable between calls.
std::vector<ColumnInfo> columnsOf(db::Database &db, const QString &table)
{
    // Firebird stores unquoted names in upper case and pads the system name columns, hence
    // toUpper() on the way in and trim on the way out. The length is null for a non-text column
    // and arrives as 0.
    QSqlQuery q = db::exec(db,
                           QStringLiteral("select trim(rf.rdb$field_name), f.rdb$field_type, f.rdb$character_length "
                                          "from rdb$relation_fields rf join rdb$fields f on f.rdb$field_name = "
                                          "rf.rdb$field_source where rf.rdb$relation_name = :t "
                                          "order by rf.rdb$field_position"),
                           {{"t", table.toUpper()}});
    std::vector<ColumnInfo> out;
    while (q.next())
        out.push_back({q.value(0).toString().toLower(), q.value(1).toInt(), q.value(2).toInt()});
    return out;
}

// Returns whole rows keyed by column name, so callers can compare tables whose columns sit in a
// different order. The where text comes without the word "where"; leaving it empty reads the full
// table.
std::vector<Row> rowsOf(db::Database &db, const QString &table, const QString &where = {},
                        const db::Params &params = {})
{
    const std::vector<ColumnInfo> cols = columnsOf(db, table);
    // Sorting by the first column gives repeated reads the same row order, which snapshot
    // comparisons and the before/after header lists depend on. Table names cannot be bound as
    // parameters, so they are put into the text while values go through params.
    QSqlQuery q = db::exec(db,
                           QStringLiteral("select * from %1 %2 order by 1").arg(table, where.isEmpty() ? QString()
                                                                                    : QStringLiteral("where ") + where),
                           params);
    std::vector<Row> out;
    while (q.next()) {
        Row r;
        for (const ColumnInfo &c : cols)
            r[c.name] = q.value(c.name);
        out.push_back(r);
    }
    return out;
}

// Every column that the scenario writers leave alone gets its own value, so a column the copy
// misses or shifts shows. Keys, links, kinds, quantities and amounts that drive the balances
// stay as written.
void fillRow(db::Database &db, const QString &table, const QString &key, int no, int seed)
{
    // Matched as endings, so one entry covers the prefixed forms: "cu_no" protects cs_cu_no,
    // ch_cu_no and su_cu_no alike. Overwriting such a column would break the links or the stock
    // and balance figures the tests expect.
    static const QStringList keep = {"cu_no", "dno", "pr_no", "bo_no", "gbcode_first", "salesu", "won"};
    QStringList sets;
    db::Params params;
    // Counts skipped columns too, so a value depends on the column's position and not on how many
    // were left alone before it.
    int i = 0;
    for (const ColumnInfo &c : columnsOf(db, table)) {
        ++i;
        // The salesum exception applies to maechul_sum alone; a column with that ending in another
        // table is still filled.
        if (c.name == key || std::any_of(keep.begin(), keep.end(), [&](const QString &k) { return c.name.endsWith(k); })
            || (c.name.endsWith(QLatin1String("salesum")) && table == QLatin1String("maechul_sum")))
            continue;
        // With seed 1, the fourth column gets 700 + 40 + 4 = 744 as an integer, 1 + 4/3 as a
        // double, or a text that starts with 값1-4. Neighbouring seeds are 40 apart for integers,
        // so rows of a table with up to 40 columns share no integer value.
        QVariant v;
        if (c.type == 8)
            v = 700 + seed * 40 + i;
        else if (c.type == 27)
            v = seed + i / 3.0; // not a short decimal: a text round trip would lose digits
        else
            v = (QStringLiteral("값%1-%2").arg(seed).arg(i) + QStringLiteral("가나다라마바사아자차카타파하")
                     .repeated(10))
                    .left(c.length);
        // The parameter name carries the column number, which keeps it unique within the
        // statement; the row key is bound separately as k.
        const QString p = QStringLiteral("p%1").arg(i);
        sets << QStringLiteral("%1 = :%2").arg(c.name, p);
        params.emplace_back(p, v);
    }
    params.emplace_back(QStringLiteral("k"), no);
    // The three texts are substituted in a single arg() call, so a percent sign inside one of them
    // is not taken for another placeholder.
    db::execWrite(db, QStringLiteral("update %1 set %2 where %3 = :k").arg(table, sets.join(", "), key), params);
}

// Every table the delete may touch, as text.
QString snapshot(db::Database &db)
{
    // Two snapshots are equal when the listed tables hold the same rows and values. product and
    // books are included, so a stock or balance change shows even if the deal rows look untouched.
    QString out;
    for (const char *t : {"customer", "maechul_sum", "maechul", "sugum", "delmcsum", "delmc", "delsg", "estimate",
                          "es_detail", "balju", "ba_detail", "product", "books"}) {
        out += QLatin1String(t) + QLatin1Char('\n');
        for (const Row &r : rowsOf(db, QLatin1String(t))) {
            // Row is a sorted map, so columns come out in name order and the text does not depend
            // on the order of the select.
            for (const auto &[k, v] : r)
                out += k + QLatin1Char('=') + v.toString() + QLatin1Char(' ');
            out += QLatin1Char('\n');
        }
    }
    return out;
}

// For statements that return a single number, mostly select count(*).
int count(db::Database &db, const QString &sql, const db::Params &params = {})
{
    return db::scalarInt(db, sql, params);
}

// A customer with a sale of three lines, a collection with its cash row, an estimate and an
// order (each with a line), and one old trash deal.
struct CustomerWithDeals {
    // Primary keys of the created rows. The old trash deal has no field here, because its key
    // follows from the seed.
    int cu = 0, sale = 0, collection = 0, cash = 0, estimate = 0, order = 0;
    std::vector<int> lines;
};

// Shared base of the tests: a test database with product P1 at stock 100 and book B1 at balance
// 1000. GoogleTest builds a new fixture object for each test, so rows and triggers from one test
// do not reach the next.
class CustomerDelete : public ::testing::Test {
protected:
    CustomerDelete()
    {
        QApplication::setFont(QFont(QStringLiteral("NanumGothic"), 9));
        setApplicationTitle(QStringLiteral("Kovantu v1.0"));
        // Must come before addProduct and addBook, which write through this connection.
        dm.FDConnection1.open(t.settings());
        product = test::addProduct(db(), QStringLiteral("P1"), 100);
        book = test::addBook(db(), QStringLiteral("B1"), 1000);
    }

    db::Database &db() { return dm.FDConnection1; }

    // Gives the customer a fixed set of deals: a sale of quantities 1 + 2 + 3 = 6, which takes 6
    // from the stock, and a collection of 50, which adds 50 to the book. The tests derive their
    // expected figures from these numbers. Customers in the same database need different seeds, or
    // their values and old trash keys coincide.
    CustomerWithDeals addCustomerWithDeals(const QString &code, int seed)
    {
        CustomerWithDeals c;
        c.cu = test::addCustomer(db(), code, 0);
        c.sale = test::addDealHeader(db(), QStringLiteral("A"), c.cu, 600);
        fillRow(db(), QStringLiteral("maechul_sum"), QStringLiteral("cs_no"), c.sale, seed);
        for (int q = 1; q <= 3; ++q) {
            // Line amounts are 100, 200 and 300, which add up to the 600 of the header.
            const int line = test::addGoodsLine(db(), c.sale, QStringLiteral("A"), c.cu, product, q, 100.0 * q);
            // With seed 1 the lines use seeds 2, 3 and 4, the collection 6 and the cash row 7. A
            // copy that mixes up two rows therefore shows as a wrong value.
            fillRow(db(), QStringLiteral("maechul"), QStringLiteral("ch_no"), line, seed + q);
            c.lines.push_back(line);
        }
        c.collection = test::addDealHeader(db(), QStringLiteral("E"), c.cu, 50);
        fillRow(db(), QStringLiteral("maechul_sum"), QStringLiteral("cs_no"), c.collection, seed + 5);
        c.cash = test::addCashRow(db(), c.collection, QStringLiteral("E"), c.cu, book, 50);
        fillRow(db(), QStringLiteral("sugum"), QStringLiteral("su_no"), c.cash, seed + 6);
        // The estimate and the order move neither stock nor balance. They are there to show
        // whether a delete removes them along with their lines, or keeps them without a key.
        c.estimate = db::insertReturningKey(
            db(), QStringLiteral("insert into estimate (es_cu_no, es_cucode) values (:cu, :code)"),
            QStringLiteral("es_no"), {{"cu", c.cu}, {"code", code}});
        db::execWrite(db(), QStringLiteral("insert into es_detail (ed_dno, ed_su) values (:d, 1)"),
                      {{"d", c.estimate}});
        c.order = db::insertReturningKey(
            db(), QStringLiteral("insert into balju (ba_cu_no, ba_cucode) values (:cu, :code)"),
            QStringLiteral("ba_no"), {{"cu", c.cu}, {"code", code}});
        db::execWrite(db(), QStringLiteral("insert into ba_detail (bad_dno, bad_su) values (:d, 1)"),
                      {{"d", c.order}});
        // A deal deleted earlier, still in the trash under this customer.
        const int old = 90000 + seed;
        // Seed 1 gives key 90001 and seed 20 gives 90020, far above the keys of the few deals made
        // here. ds_deldate is not set, which lets a test tell this row from one trashed during the
        // test.
        db::execWrite(db(), QStringLiteral("insert into delmcsum (ds_no, ds_cu_no, ds_cucode) values (:n, :cu, :code)"),
                      {{"n", old}, {"cu", c.cu}, {"code", code}});
        db::execWrite(db(), QStringLiteral("insert into delmc (dh_no, dh_dno, dh_cu_no) values (:n, :n, :cu)"),
                      {{"n", old}, {"cu", c.cu}});
        db::execWrite(db(), QStringLiteral("insert into delsg (du_no, du_dno, du_cu_no) values (:n, :n, :cu)"),
                      {{"n", old}, {"cu", c.cu}});
        return c;
    }

    // A trigger that fails the nth insert into any of the three trash tables.
    void failTrashInsert(int n)
    {
        // Call this after addCustomerWithDeals: that helper inserts into the trash tables itself
        // and would use up part of the count.
        db::execDirect(db(), QStringLiteral("CREATE EXCEPTION E_TRASH_TEST 'blocked by the test'"));
        // One sequence serves the three triggers, so n counts inserts across the tables together.
        // A sequence is not rolled back with a transaction, so after the failure the count goes on
        // from n and later inserts pass.
        db::execDirect(db(), QStringLiteral("CREATE SEQUENCE G_TRASH_TEST"));
        for (const char *table : {"delmcsum", "delmc", "delsg"})
            db::execDirect(db(), QStringLiteral("CREATE TRIGGER T_%1_TEST FOR %1 ACTIVE BEFORE INSERT POSITION 9 AS "
                                                "BEGIN IF (NEXT VALUE FOR G_TRASH_TEST = %2) THEN EXCEPTION "
                                                "E_TRASH_TEST; END")
                                     .arg(QLatin1String(table))
                                     .arg(n));
    }

    // Declared before dm on purpose of order: members are destroyed in reverse, so the connection
    // in dm goes away before the test database it points to.
    test::TestDatabase t;
    app::Tdbmdl_f dm;
    int product = 0, book = 0;
};

// ---------------------------------------------------------------- the two steps

// The trash column's source: the same name with the deal table's prefix.
QString sourceColumn(const QString &trashColumn)
{
    // For example, dh_dno maps to ch_dno. A prefix outside these three makes at() throw, which
    // fails the test instead of comparing the wrong column.
    static const std::map<QString, QString> prefixes = {{"ds_", "cs_"}, {"dh_", "ch_"}, {"du_", "su_"}};
    return prefixes.at(trashColumn.left(3)) + trashColumn.mid(3);
}

// Covers the route that trashes the deals. The source rows are read first, the delete runs, and
// then each trash row is compared column by column with its source. The second customer shows that
// the delete stays within the first one's rows.
TEST_F(CustomerDelete, DeleteAllMovesExactCopiesToTheTrashAndRemovesTheRest)
{
    const CustomerWithDeals c = addCustomerWithDeals(QStringLiteral("C1"), 1);
    const CustomerWithDeals other = addCustomerWithDeals(QStringLiteral("C2"), 20);
    // Two customers take 6 pieces each, so the stock is 88, and their two collections bring the
    // book to 1000 + 50 + 50 = 1100.
    ASSERT_EQ(test::productStock(db(), product), 100 - 2 * 6);
    ASSERT_EQ(test::bookBalance(db(), book), 1100);

    // Pairs each deal table with its trash table and lists the keys expected to move: two headers,
    // three lines and one cash row.
    const struct {
        const char *source, *trash, *key;
        std::vector<int> keys;
    } copies[] = {
        {"maechul_sum", "delmcsum", "cs_no", {c.sale, c.collection}},
        {"maechul", "delmc", "ch_no", c.lines},
        {"sugum", "delsg", "su_no", {c.cash}},
    };
    // Has to be filled before the delete, because the source rows are gone afterwards. The map key
    // is the trash table's name.
    std::map<QString, std::vector<Row>> before;
    for (const auto &copy : copies)
        for (int k : copy.keys)
            before[QLatin1String(copy.trash)].push_back(
                rowsOf(db(), QLatin1String(copy.source), QLatin1String(copy.key) + QStringLiteral(" = :k"), {{"k", k}})
                    .at(0));

    // The stamp cuts the login id to 20 characters, and the trash rows are later compared with the
    // cut form.
    const app::TrashStamp stamp = app::TrashStamp::of(QDate(2026, 12, 16), QStringLiteral("a-login-id-of-26-chars-xy"));
    EXPECT_EQ(stamp.delid, QStringLiteral("a-login-id-of-26-cha"));
    app::DeleteCustomerAndDeals(db(), c.cu, stamp);

    for (const auto &copy : copies) {
        SCOPED_TRACE(copy.trash);
        const QString trash = QLatin1String(copy.trash);
        const QString prefix = trash == QLatin1String("delmcsum") ? "ds" : trash == QLatin1String("delmc") ? "dh" : "du";
        for (const Row &src : before[trash]) {
            const int key = src.at(QLatin1String(copy.key)).toInt();
            // The trash row keeps the deal's own key, so the copy can be looked up by the source
            // key. Exactly one must exist.
            const std::vector<Row> got = rowsOf(db(), trash, prefix + QStringLiteral("_no = :k"), {{"k", key}});
            ASSERT_EQ(got.size(), 1u) << key;
            for (const auto &[col, value] : got[0]) {
                SCOPED_TRACE(col.toStdString());
                // A trashed deal no longer points to a customer, so its customer key is 0 instead
                // of the source value. The date and login id below exist in the trash header alone
                // and come from the stamp; the remaining columns must equal their source.
                if (col.endsWith(QLatin1String("_cu_no")))
                    EXPECT_EQ(value.toInt(), 0);
                else if (col == QLatin1String("ds_deldate"))
                    EXPECT_EQ(value.toString(), stamp.deldate);
                else if (col == QLatin1String("ds_delid"))
                    EXPECT_EQ(value.toString(), stamp.delid);
                else {
                    ASSERT_TRUE(src.count(sourceColumn(col))) << "no source for this trash column";
                    const QVariant expected = src.at(sourceColumn(col));
                    EXPECT_FALSE(expected.isNull()); // the fixture gives every copied column a value
                    EXPECT_EQ(value, expected);
                }
            }
        }
    }
    // Only this customer's deals went to the trash (the old trash rows stay as they were).
    EXPECT_EQ(count(db(), QStringLiteral("select count(*) from delmcsum where ds_deldate = :d"), {{"d", stamp.deldate}}), 2);
    // Three lines of this customer plus one old trash line of each of the two customers; the cash
    // count below works the same way with one row.
    EXPECT_EQ(count(db(), QStringLiteral("select count(*) from delmc")), 3 + 2);
    EXPECT_EQ(count(db(), QStringLiteral("select count(*) from delsg")), 1 + 2);
    // The one match is the old trash row, which still carries the customer's key after this route.
    // The two fresh copies have 0 and are not counted.
    EXPECT_EQ(count(db(), QStringLiteral("select count(*) from delmcsum where ds_cu_no = :cu"), {{"cu", c.cu}}), 1);

    // Rows left per customer after the delete: mine for the deleted one, others for the one that
    // must not change. The detail tables have no customer column, so they are counted through a
    // join to their header.
    const struct {
        const char *sql;
        int mine, others;
    } left[] = {
        {"select count(*) from customer where cu_no = :cu", 0, 1},
        {"select count(*) from maechul_sum where cs_cu_no = :cu", 0, 2},
        {"select count(*) from maechul where ch_cu_no = :cu", 0, 3},
        {"select count(*) from sugum where su_cu_no = :cu", 0, 1},
        {"select count(*) from estimate where es_cu_no = :cu", 0, 1},
        {"select count(*) from es_detail d join estimate e on e.es_no = d.ed_dno where e.es_cu_no = :cu", 0, 1},
        {"select count(*) from balju where ba_cu_no = :cu", 0, 1},
        {"select count(*) from ba_detail d join balju b on b.ba_no = d.bad_dno where b.ba_cu_no = :cu", 0, 1},
    };
    for (const auto &l : left) {
        SCOPED_TRACE(l.sql);
        EXPECT_EQ(count(db(), QLatin1String(l.sql), {{"cu", c.cu}}), l.mine);
        EXPECT_EQ(count(db(), QLatin1String(l.sql), {{"cu", other.cu}}), l.others);
    }
    // The joins above cannot see a line whose header is gone, so the plain totals are checked as
    // well. The single remaining line in each table belongs to the other customer.
    EXPECT_EQ(count(db(), QStringLiteral("select count(*) from es_detail")), 1); // no orphan lines
    EXPECT_EQ(count(db(), QStringLiteral("select count(*) from ba_detail")), 1);
    // Stock and the book moved back by the deleted deal only.
    EXPECT_EQ(test::productStock(db(), product), 100 - 6);
    // 1100 less the deleted collection of 50; the other customer's 50 stays in the book.
    EXPECT_EQ(test::bookBalance(db(), book), 1050);
    EXPECT_EQ(test::presentValueMismatches(db()), QString());
}

// Covers the route that removes just the customer row. Deals, papers and old trash rows stay, with
// their customer key set to 0.
TEST_F(CustomerDelete, CustomerOnlyClearsEveryKeyAndKeepsNamesStockAndBalances)
{
    const CustomerWithDeals c = addCustomerWithDeals(QStringLiteral("C1"), 1);
    const CustomerWithDeals other = addCustomerWithDeals(QStringLiteral("C2"), 20);
    // Selects by deal key and not by customer, so the same two headers are found before and after
    // the customer key is cleared.
    const auto names = [&] {
        return rowsOf(db(), QStringLiteral("maechul_sum"), QStringLiteral("cs_no in (:a, :b)"),
                      {{"a", c.sale}, {"b", c.collection}});
    };
    const std::vector<Row> headersBefore = names();

    app::DeleteCustomerKeepDeals(db(), c.cu);

    // Tables that hold a customer key, the trash tables included, with the number of rows each
    // customer has there.
    const struct {
        const char *table, *column;
        int rows; // of the deleted customer before
    } keys[] = {
        {"maechul_sum", "cs_cu_no", 2}, {"maechul", "ch_cu_no", 3}, {"sugum", "su_cu_no", 1},
        {"delmcsum", "ds_cu_no", 1},    {"delmc", "dh_cu_no", 1},   {"delsg", "du_cu_no", 1},
        {"estimate", "es_cu_no", 1},    {"balju", "ba_cu_no", 1},
    };
    for (const auto &k : keys) {
        SCOPED_TRACE(k.column);
        const QString sql = QStringLiteral("select count(*) from %1 where %2 = :cu").arg(QLatin1String(k.table),
                                                                                         QLatin1String(k.column));
        EXPECT_EQ(count(db(), sql, {{"cu", c.cu}}), 0);
        // Both customers start with real keys, so the rows found under 0 are exactly those of the
        // deleted customer, for example 3 in maechul. The other customer has the same set of rows,
        // so the same number is expected under its key.
        EXPECT_EQ(count(db(), sql, {{"cu", 0}}), k.rows);
        EXPECT_EQ(count(db(), sql, {{"cu", other.cu}}), k.rows);
    }
    // Only the key changed: every other column, the name copies included, is as it was.
    std::vector<Row> headersAfter = names();
    ASSERT_EQ(headersAfter.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        // Puts the old key back into the copy read afterwards, so the whole rows can be compared
        // at once and a change in another column would still show.
        headersAfter[i][QStringLiteral("cs_cu_no")] = headersBefore[i].at(QStringLiteral("cs_cu_no"));
        EXPECT_EQ(headersAfter[i], headersBefore[i]);
    }
    EXPECT_EQ(count(db(), QStringLiteral("select count(*) from customer where cu_no = :cu"), {{"cu", c.cu}}), 0);
    // Rows moved to the trash by a delete carry a date, while the old trash rows have none. Zero
    // means that nothing was moved.
    EXPECT_EQ(count(db(), QStringLiteral("select count(*) from delmcsum where ds_deldate is not null")), 0);
    EXPECT_EQ(test::productStock(db(), product), 100 - 12);
    EXPECT_EQ(test::bookBalance(db(), book), 1100);
}

// ---------------------------------------------------------------- the dialog

TEST_F(CustomerDelete, DialogEnterCancelsAndEachChoiceUpdatesTheRegister)
{
    // The three blocks build on each other: the first changes nothing, the second deletes c1 but
    // keeps its deals, and the third deletes c2 with its deals. The last count relies on c1's two
    // headers still being there.
    const CustomerWithDeals c1 = addCustomerWithDeals(QStringLiteral("C1"), 1);
    const CustomerWithDeals c2 = addCustomerWithDeals(QStringLiteral("C2"), 20);
    {
        app::TCustomerDeleteMSG_f dialog(db(), c1.cu);
        QSignalSpy deleted(&dialog, &app::TCustomerDeleteMSG_f::customerDeleted);
        dialog.show();
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("거래처 삭제"));
        // Focus starts on the cancel button, so pressing Enter right after opening rejects the
        // dialog and deletes nothing.
        EXPECT_EQ(dialog.focusWidget(), dialog.btn_cnc);
        dialog.grab().save(test::screenshotPath("customerdelete_dialog.png"));
        const QString before = snapshot(db());
        QTest::keyClick(dialog.focusWidget(), Qt::Key_Return);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        EXPECT_EQ(deleted.count(), 0);
        EXPECT_EQ(snapshot(db()), before);
    }
    {
        app::TCustomerDeleteMSG_f dialog(db(), c1.cu);
        QSignalSpy deleted(&dialog, &app::TCustomerDeleteMSG_f::customerDeleted);
        dialog.show();
        QTest::mouseClick(dialog.btn_customer, Qt::LeftButton);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        ASSERT_EQ(deleted.count(), 1);
        // The signal's first argument is the key of the deleted customer.
        EXPECT_EQ(deleted.at(0).at(0).toInt(), c1.cu);
        EXPECT_EQ(count(db(), QStringLiteral("select count(*) from customer where cu_no = :cu"), {{"cu", c1.cu}}), 0);
        EXPECT_EQ(count(db(), QStringLiteral("select count(*) from maechul_sum where cs_cu_no = 0")), 2);
    }
    {
        // LoginItem is shared by the whole program, so it is set just for this delete and cleared
        // straight after the click. The id is longer than 20 characters so that the cut form can
        // be checked below.
        app::LoginItem.customerID = QStringLiteral("someone-with-a-long-login-id");
        app::TCustomerDeleteMSG_f dialog(db(), c2.cu);
        QSignalSpy deleted(&dialog, &app::TCustomerDeleteMSG_f::customerDeleted);
        dialog.show();
        QTest::mouseClick(dialog.btn_all, Qt::LeftButton);
        app::LoginItem.customerID.clear();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(deleted.count(), 1);
        // Both of c2's headers, the sale and the collection, carry today's date and the first 20
        // characters of the login id.
        EXPECT_EQ(count(db(), QStringLiteral("select count(*) from delmcsum where ds_delid = :id and ds_deldate = :d"),
                        {{"id", QStringLiteral("someone-with-a-long-")},
                         {"d", QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))}}),
                  2);
        EXPECT_EQ(count(db(), QStringLiteral("select count(*) from maechul_sum")), 2); // c1's, kept
    }
}

// The failure comes after some copies have already been written, so an unchanged snapshot shows
// that the whole delete was rolled back. The dialog must report it, stay open and send no signal.
TEST_F(CustomerDelete, AFailureInTheMiddleLeavesTheDatabaseIdenticalAndSaysSo)
{
    const CustomerWithDeals c = addCustomerWithDeals(QStringLiteral("C1"), 1);
    addCustomerWithDeals(QStringLiteral("C2"), 20);
    failTrashInsert(5); // two header copies, then the third line copy fails
    const QString before = snapshot(db());

    app::TCustomerDeleteMSG_f dialog(db(), c.cu);
    QSignalSpy deleted(&dialog, &app::TCustomerDeleteMSG_f::customerDeleted);
    dialog.show();
    {
        // Answers the message box while the click is still being handled; without it the modal box
        // would block the test.
        BoxAnswerer boxes;
        QTest::mouseClick(dialog.btn_all, Qt::LeftButton);
        EXPECT_EQ(boxes.texts(), QStringList{app::kCustomerDeleteFailed});
    }
    EXPECT_EQ(snapshot(db()), before);
    EXPECT_EQ(deleted.count(), 0);
    EXPECT_TRUE(dialog.isVisible()); // not closed as after a success: the user chooses again
    // A transaction left open would also hold up the second attempt below, which uses the same
    // connection.
    EXPECT_FALSE(db().inTransaction());

    // The other choice still works afterwards.
    QTest::mouseClick(dialog.btn_customer, Qt::LeftButton);
    EXPECT_EQ(deleted.count(), 1);
    EXPECT_EQ(count(db(), QStringLiteral("select count(*) from customer where cu_no = :cu"), {{"cu", c.cu}}), 0);
}

// ---------------------------------------------------------------- the bulk delete

class CustomerBulkDelete : public CustomerDelete {
protected:
    // The layout file lives in a temporary directory made for each test, so a saved layout neither
    // carries over to another test nor touches a real one.
    CustomerBulkDelete() { layoutPath = layoutDir.filePath(QStringLiteral("CustomerBlockDelete1.ini")); }

    // Adds a customer with one sale header of 100 and no lines, so a bulk delete with deals writes
    // one trash row per customer. Employee 0 means that the customer is assigned to nobody.
    int addListed(const QString &code, const QString &nick, int employee = 0)
    {
        const int cu = test::addCustomer(db(), code, 0);
        db::execWrite(db(), QStringLiteral("update customer set cu_nick = :n, cu_da_no = :d where cu_no = :cu"),
                      {{"n", nick}, {"d", employee}, {"cu", cu}});
        test::addDealHeader(db(), QStringLiteral("A"), cu, 100);
        return cu;
    }
    // Returns the new employee's key. The tests use view 'N' for an employee who may see only his
    // own customers.
    int addEmployee(const QString &code, const QString &view)
    {
        return db::insertReturningKey(db(),
                                      QStringLiteral("insert into damdang (da_code, da_name, da_inout, da_view) "
                                                     "values (:c, :n, 'I', :v)"),
                                      QStringLiteral("da_no"), {{"c", code}, {"n", code + QStringLiteral(" 사원")}, {"v", view}});
    }
    QStringList listedCodes(app::TCustomerBlockDelete_f &w)
    {
        QStringList codes;
        for (int r = 0; r < w.cudGrid1TV1->recordCount(); ++r)
            codes << w.cudGrid1TV1->value(r, QStringLiteral("CODE")).toString();
        return codes;
    }
    // Ticks by record number through the model, without going through the view. Call it before
    // setting a filter when hidden rows should be ticked too.
    void tickAll(app::TCustomerBlockDelete_f &w)
    {
        for (int r = 0; r < w.cudGrid1TV1->recordCount(); ++r)
            w.cudGrid1TV1->model().setTicked(r, QStringLiteral("CHOICE"), true);
    }
    bool exists(int cu)
    {
        return count(db(), QStringLiteral("select count(*) from customer where cu_no = :cu"), {{"cu", cu}}) == 1;
    }
    // An estimate and an order of the customer, each with a line.
    void addEstimateAndOrder(int cu)
    {
        const int es = db::insertReturningKey(db(), QStringLiteral("insert into estimate (es_cu_no) values (:cu)"),
                                              QStringLiteral("es_no"), {{"cu", cu}});
        db::execWrite(db(), QStringLiteral("insert into es_detail (ed_dno, ed_su) values (:d, 1)"), {{"d", es}});
        const int ba = db::insertReturningKey(db(), QStringLiteral("insert into balju (ba_cu_no) values (:cu)"),
                                              QStringLiteral("ba_no"), {{"cu", cu}});
        db::execWrite(db(), QStringLiteral("insert into ba_detail (bad_dno, bad_su) values (:d, 1)"), {{"d", ba}});
    }
    // "estimates/orders" of the customer.
    QString papersOf(int cu)
    {
        return QStringLiteral("%1/%2")
            .arg(count(db(), QStringLiteral("select count(*) from estimate where es_cu_no = :cu"), {{"cu", cu}}))
            .arg(count(db(), QStringLiteral("select count(*) from balju where ba_cu_no = :cu"), {{"cu", cu}}));
    }

    QTemporaryDir layoutDir;
    QString layoutPath;
};

// Ticks three customers, hides one with a filter and checks that the two visible ones are deleted.
// Answering No comes first and must leave database, ticks and signal count alone.
TEST_F(CustomerBulkDelete, DeletesOnlyTheTickedRowsTheFilterShowsAndNamesTheirCount)
{
    // Fixes the list order to the customer code, so the codes can be compared as a sequence.
    // InfoSetting() has to follow the update for dm to take up the new value.
    db::execWrite(db(), QStringLiteral("update myinfo set ki_orderby = :o"), {{"o", QStringLiteral("코드순")}});
    dm.InfoSetting();
    const int k1 = addListed(QStringLiteral("K1"), QStringLiteral("가나상사"));
    const int k2 = addListed(QStringLiteral("K2"), QStringLiteral("다라상사"));
    const int k3 = addListed(QStringLiteral("K3"), QStringLiteral("가마상사"));
    // Marked 'O' below and therefore absent from the list. Its nick also starts with 가, so it
    // would raise the filtered count to 3 if it were listed.
    const int closed = addListed(QStringLiteral("K0"), QStringLiteral("가정리"));
    db::execWrite(db(), QStringLiteral("update customer set cu_inout = 'O' where cu_no = :cu"), {{"cu", closed}});
    for (int cu : {k1, k2})
        addEstimateAndOrder(cu);

    app::TCustomerBlockDelete_f w(dm, nullptr, layoutPath);
    QSignalSpy reloaded(&w, &app::TCustomerBlockDelete_f::customersDeleted);
    w.show();
    EXPECT_EQ(w.cbx_DelRange->currentIndex(), 0);
    EXPECT_EQ(listedCodes(w), (QStringList{"K1", "K2", "K3"}));
    tickAll(w);
    // Matches 가나상사 and 가마상사 but not 다라상사, so K2 stays ticked while hidden.
    w.cudGrid1TV1->setFilterText(QStringLiteral("NICK"), QStringLiteral("가"));
    ASSERT_EQ(w.cudGrid1TV1->filteredRecords().size(), 2u);
    // Index 1 is the range that deletes the deals as well; index 0, the one preselected, deletes
    // the customer alone.
    w.cbx_DelRange->setCurrentIndex(1);
    w.grab().save(test::screenshotPath("customerbulkdelete.png"));

    const QString before = snapshot(db());
    {
        BoxAnswerer no(QMessageBox::No);
        w.ac_sav->trigger();
        // The question names 2 customers although 3 are ticked: the count follows the ticked rows
        // that the filter shows.
        EXPECT_EQ(no.texts(), QStringList{QStringLiteral("삭제 조건 : ") + app::kRangeAll
                                          + QStringLiteral("\n삭제할 거래처 : 2곳\n정말로 삭제 하시겠습니까?")});
    }
    EXPECT_EQ(snapshot(db()), before);
    EXPECT_EQ(w.cudGrid1TV1->tickedRecords(QStringLiteral("CHOICE")).size(), 3u);
    EXPECT_EQ(reloaded.count(), 0);

    {
        BoxAnswerer yes(QMessageBox::Yes);
        w.ac_sav->trigger();
        // The confirmation is the sole box; a successful delete adds no message of its own.
        EXPECT_EQ(yes.shown.size(), 1u);
    }
    EXPECT_FALSE(exists(k1));
    EXPECT_TRUE(exists(k2)); // ticked, but hidden by the filter
    EXPECT_FALSE(exists(k3));
    EXPECT_EQ(count(db(), QStringLiteral("select count(*) from delmcsum where ds_deldate = :d"),
                    {{"d", app::TrashStamp::now().deldate}}),
              2);
    EXPECT_EQ(count(db(), QStringLiteral("select count(*) from maechul_sum where cs_cu_no = :cu"), {{"cu", k2}}), 1);
    EXPECT_EQ(papersOf(k1), QStringLiteral("0/0"));
    EXPECT_EQ(papersOf(k2), QStringLiteral("1/1"));
    EXPECT_EQ(count(db(), QStringLiteral("select count(*) from es_detail")), 1); // no orphan lines
    EXPECT_EQ(count(db(), QStringLiteral("select count(*) from ba_detail")), 1);
    // Sent once for the whole batch, not once per customer.
    EXPECT_EQ(reloaded.count(), 1);
    EXPECT_EQ(listedCodes(w), QStringList{"K2"});
    EXPECT_TRUE(w.cudGrid1TV1->tickedRecords(QStringLiteral("CHOICE")).empty());
}

// Leaves the range at its preselected index 0. The header of each customer stays with key 0 and
// nothing reaches the trash.
TEST_F(CustomerBulkDelete, CustomerOnlyRangeKeepsTheDealsWithoutAKey)
{
    const int k1 = addListed(QStringLiteral("K1"), QStringLiteral("가"));
    const int k2 = addListed(QStringLiteral("K2"), QStringLiteral("나"));
    app::TCustomerBlockDelete_f w(dm, nullptr, layoutPath);
    w.show();
    tickAll(w);
    BoxAnswerer yes(QMessageBox::Yes);
    w.ac_sav->trigger();
    EXPECT_FALSE(exists(k1));
    EXPECT_FALSE(exists(k2));
    EXPECT_EQ(count(db(), QStringLiteral("select count(*) from maechul_sum where cs_cu_no = 0")), 2);
    EXPECT_EQ(count(db(), QStringLiteral("select count(*) from delmcsum")), 0);
}

// Shows that the batch is one unit: the customer handled before the failure is restored too, and
// the ticks stay so the user can try again.
TEST_F(CustomerBulkDelete, AFailureOnTheSecondCustomerKeepsEverythingAndTheTicks)
{
    const int k1 = addListed(QStringLiteral("K1"), QStringLiteral("가"));
    addListed(QStringLiteral("K2"), QStringLiteral("나"));
    addListed(QStringLiteral("K3"), QStringLiteral("다"));
    failTrashInsert(2); // each customer has one deal header: the second customer's copy fails
    app::TCustomerBlockDelete_f w(dm, nullptr, layoutPath);
    QSignalSpy reloaded(&w, &app::TCustomerBlockDelete_f::customersDeleted);
    w.show();
    tickAll(w);
    w.cbx_DelRange->setCurrentIndex(1);
    const QString before = snapshot(db());
    {
        BoxAnswerer yes(QMessageBox::Yes);
        w.ac_sav->trigger();
        // The first box is the confirmation, the second the failure message.
        ASSERT_EQ(yes.texts().size(), 2);
        EXPECT_EQ(yes.texts().at(1), app::kCustomerDeleteFailed);
    }
    EXPECT_EQ(snapshot(db()), before);
    EXPECT_TRUE(exists(k1));
    EXPECT_EQ(w.cudGrid1TV1->tickedRecords(QStringLiteral("CHOICE")).size(), 3u);
    EXPECT_EQ(reloaded.count(), 0);
}

// Checks the employee limit in two places: in the list the window shows, and in deleteCustomers
// itself, which gets the employee's key as its last argument.
TEST_F(CustomerBulkDelete, AnEmployeeLimitedToHisOwnCustomersSeesAndDeletesOnlyThose)
{
    const int kim = addEmployee(QStringLiteral("kim"), QStringLiteral("N"));
    const int lee = addEmployee(QStringLiteral("lee"), QStringLiteral("Y"));
    const int own1 = addListed(QStringLiteral("K1"), QStringLiteral("가"), kim);
    const int own2 = addListed(QStringLiteral("K2"), QStringLiteral("나"), kim);
    const int foreign = addListed(QStringLiteral("K3"), QStringLiteral("다"), lee);
    const int nobody = addListed(QStringLiteral("K4"), QStringLiteral("라"), 0);
    dm.EmployeeSetting(QStringLiteral("kim"));

    app::TCustomerBlockDelete_f w(dm, nullptr, layoutPath);
    w.show();
    QStringList codes = listedCodes(w);
    // The list order is not set in this test, so the codes are sorted before comparing.
    codes.sort();
    EXPECT_EQ(codes, (QStringList{"K1", "K2"}));
    tickAll(w);
    {
        BoxAnswerer yes(QMessageBox::Yes);
        w.ac_sav->trigger();
    }
    EXPECT_FALSE(exists(own1));
    EXPECT_FALSE(exists(own2));
    EXPECT_TRUE(exists(foreign));
    EXPECT_TRUE(exists(nobody));

    // The delete itself refuses another employee's customer, whatever list asked for it.
    app::deleteCustomers(db(), {foreign, nobody}, app::BulkDeleteRange::KeepDeals, app::TrashStamp::now(), kim);
    EXPECT_TRUE(exists(foreign));
    EXPECT_TRUE(exists(nobody));
    // Without the employee argument there is no limit, and the customer that was refused a moment
    // ago is deleted.
    app::deleteCustomers(db(), {foreign}, app::BulkDeleteRange::KeepDeals);
    EXPECT_FALSE(exists(foreign));

    // An employee whose key is 0 is held to key 0 exactly, not to employee 1.
    const int zero = addEmployee(QStringLiteral("zero"), QStringLiteral("N"));
    // Changes the generated key to 0 afterwards, which makes this employee's key equal to the
    // value that marks a customer assigned to nobody.
    db::execWrite(db(), QStringLiteral("update damdang set da_no = 0 where da_no = :n"), {{"n", zero}});
    const int first = addListed(QStringLiteral("K5"), QStringLiteral("마"), 1);
    dm.EmployeeSetting(QStringLiteral("zero"));
    ASSERT_EQ(dm.EmployeeData1.integer(QStringLiteral("da_no")), 0);
    app::TCustomerBlockDelete_f z(dm, nullptr, layoutPath);
    z.show();
    // K4 is the customer with employee key 0. K5 belongs to key 1 and must not appear.
    EXPECT_EQ(listedCodes(z), QStringList{"K4"});
    tickAll(z);
    {
        BoxAnswerer yes(QMessageBox::Yes);
        z.ac_sav->trigger();
    }
    EXPECT_FALSE(exists(nobody));
    EXPECT_TRUE(exists(first));
    // Passing 0 is a real limit and differs from leaving the argument out: the customer of
    // employee 1 is refused.
    app::deleteCustomers(db(), {first}, app::BulkDeleteRange::KeepDeals, app::TrashStamp::now(), 0);
    EXPECT_TRUE(exists(first));
}

// The cursor stays in the tick column wherever the user clicks, so Space ticks the row that was
// clicked last.
TEST_F(CustomerBulkDelete, OnlyTheTickColumnTakesTheCellCursor)
{
    addListed(QStringLiteral("K1"), QStringLiteral("가"));
    addListed(QStringLiteral("K2"), QStringLiteral("나"));
    app::TCustomerBlockDelete_f w(dm, nullptr, layoutPath);
    w.show();
    grid::Grid *g = w.cudGrid1TV1;
    EXPECT_EQ(g->currentField(), QStringLiteral("CHOICE"));
    // A click on the name focuses that row's tick, and Space ticks it.
    const QModelIndex nick =
        g->viewModel().indexOfRecord(1, grid::GridViewModel::viewColumn(g->columnIndex(QStringLiteral("NICK"))));
    // The click position comes from the cell's rectangle in the view, so the window has to be
    // shown before this point.
    QTest::mouseClick(g->view()->viewport(), Qt::LeftButton, {}, g->view()->visualRect(nick).center());
    EXPECT_EQ(g->currentRecord(), 1);
    EXPECT_EQ(g->currentField(), QStringLiteral("CHOICE"));
    // The click moves the cursor but does not tick; the tick comes from the Space key that
    // follows.
    EXPECT_TRUE(g->tickedRecords(QStringLiteral("CHOICE")).empty());
    QTest::keyClick(g->view(), Qt::Key_Space);
    EXPECT_EQ(g->tickedRecords(QStringLiteral("CHOICE")), std::vector<int>{1});
}

// Follows the layout file through its life: saving writes it, the next window reads it, and
// restoring the original layout removes it.
TEST_F(CustomerBulkDelete, TheSavedLayoutComesBackAtTheNextOpening)
{
    addListed(QStringLiteral("K1"), QStringLiteral("가"));
    {
        // The block destroys the first window before the second one opens, so the hidden column
        // can reach the second window only through the file.
        app::TCustomerBlockDelete_f w(dm, nullptr, layoutPath);
        w.show();
        EXPECT_FALSE(w.cudGrid1TV1->isColumnShown(QStringLiteral("CUNO")));
        w.cudGrid1TV1->setColumnVisible(QStringLiteral("MEMO"), false);
        w.ac_SettingSave->trigger();
    }
    ASSERT_TRUE(QFile::exists(layoutPath));
    app::TCustomerBlockDelete_f again(dm, nullptr, layoutPath);
    again.show();
    EXPECT_FALSE(again.cudGrid1TV1->isColumnVisible(QStringLiteral("MEMO")));
    // A column that was not hidden stays visible, so the loaded layout affects MEMO without hiding
    // its neighbours.
    EXPECT_TRUE(again.cudGrid1TV1->isColumnVisible(QStringLiteral("NICK")));
    {
        BoxAnswerer ok;
        again.ac_SettingOriginal->trigger();
    }
    EXPECT_FALSE(QFile::exists(layoutPath));
}

} // namespace
