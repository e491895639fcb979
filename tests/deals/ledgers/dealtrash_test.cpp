// The trash rules: one header into the trash, the list and its 90-day rule, restore, empty.

#include "deals/ledgers/dealtrash.h"

#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "support/scenario.h"
#include "support/testdb.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <gtest/gtest.h>

#include <ostream>

// PrintTo stands in QString's own namespace because GoogleTest finds it by argument-dependent
// lookup. The macros open that namespace when Qt is built inside one and do nothing otherwise.
// With it, a failed comparison shows the text in quotes.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

using namespace kovantu;
using namespace kovantu::ledgers;

namespace {

using Rows = std::vector<QStringList>;

// The columns a trash row copies, by their suffix after the table's prefix.
const QStringList kHeaderColumns{
    "no",     "date",   "cu_no",  "da_no",  "detail", "supplyamt", "vatamt",  "salesum", "gbcode_first",
    "memo",   "maech",  "myung",  "tax",    "cucode", "cunick",    "dacode",  "daname",  "insdate",
    "insid",  "edtdate", "edtid", "businessnumber"};
// The order matters here: the restore test reads delmc with select * and writes each value back
// under the name at the same position in this list, so the list must follow the table's own column
// order.
const QStringList kLineColumns{"no",      "date",     "cu_no",   "pr_no",   "pr_code",      "pr_pummyung",
                               "pr_gukuk", "pr_danwi", "da_no",  "salesu",  "saledan",      "salegum",
                               "salevat", "salesum",  "vat",     "gbcode_first", "dno",   "maech",
                               "cucode",  "cunick",   "dacode",  "daname"};
// The same suffixes serve sugum with su_ and delsg with du_, so a live row and its trash copy can
// be compared value by value.
const QStringList kCashColumns{"no",     "date",     "cu_no",  "da_no",  "won",    "gbcode_first",
                               "gbcode_last", "gmcode", "bo_no", "bocode", "boname", "dno",
                               "maech",  "cucode",   "cunick", "dacode", "daname"};

// Builds a select list from bare suffixes: prefix "ds_" with "no" and "date" gives "ds_no,
// ds_date". One suffix list read under two prefixes puts matching columns at the same position,
// which the row comparisons rely on.
QString columns(const QString &prefix, const QStringList &suffixes, const QStringList &skip = {})
{
    QStringList out;
    for (const QString &s : suffixes)
        if (!skip.contains(s))
            out << prefix + s;
    return out.join(QStringLiteral(", "));
}

// Every value as exact text, so doubles compare bit for bit and NULL differs from "".
Rows rows(db::Database &db, const QString &sql, const db::Params &params = {})
{
    QSqlQuery q = db::exec(db, sql, params);
    Rows out;
    while (q.next()) {
        QStringList r;
        for (int i = 0; i < q.record().count(); ++i) {
            const QVariant v = q.value(i);
            // The null test has to come first, since a null value would otherwise turn into an
            // empty string. For doubles, 17 significant digits are enough to tell any two
            // different values apart.
            r << (v.isNull() ? QStringLiteral("<null>")
                 : v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'g', 17)
                                                   : v.toString());
        }
        out.push_back(r);
    }
    return out;
}

// GoogleTest builds a new fixture for each test, so every test starts with its own TestDatabase
// holding one customer, one product and one book. The helpers write live rows directly with SQL,
// and the tests then run the trash functions on them.
class Trash : public ::testing::Test {
protected:
    Trash()
    {
        cu = test::addCustomer(db(), QStringLiteral("C1"), 100000);
        pr = test::addProduct(db(), QStringLiteral("P1"), 50);
        bo = test::addBook(db(), QStringLiteral("B1"), 0);
    }
    // The check sits in the destructor so that it runs after each test, even when a failed ASSERT
    // has left the body early. The database is a member, so it is still there while this body
    // runs.
    ~Trash() override { EXPECT_EQ(test::presentValueMismatches(db()), QString()); }
    db::Database &db() { return t.db(); }
    int count(const char *table)
    {
        // A table name cannot be bound as a parameter, so it is put into the SQL text. Pass fixed
        // names only.
        return db::scalarInt(db(), QStringLiteral("select count(*) from %1").arg(QLatin1String(table)));
    }

    // A header with every column filled as the deal entry would, in group `maech`.
    int header(const QString &kind, double total, const QString &maech, const QString &date = "2024-03-01")
    {
        // The total includes 10 percent tax and is split here: 33000 gives about 30000 supply and
        // 3000 tax. The doubled apostrophes in the memo store one each, so the copies are also
        // tested with quotes in the text. The employee is fixed at 7. Returns the new cs_no.
        return db::insertReturningKey(
            db(),
            QStringLiteral("insert into maechul_sum (cs_date, cs_cu_no, cs_da_no, cs_detail, cs_supplyamt, cs_vatamt, "
                           "cs_salesum, cs_gbcode_first, cs_memo, cs_maech, cs_myung, cs_tax, cs_cucode, cs_cunick, "
                           "cs_dacode, cs_daname, cs_insdate, cs_insid, cs_edtdate, cs_edtid, cs_businessnumber) "
                           "values (:d, :cu, 7, '볼트 외 1', :sup, :vat, :sum, :k, '메모 ''따옴표''', :m, 'Y', 'N', "
                           "'C1', '가나상사', 'E7', '김사원', '2024-02-28', 'writer', '2024-02-29', 'editor', "
                           "'20240301-120000')"),
            QStringLiteral("cs_no"),
            {{"d", date}, {"cu", cu}, {"sup", total / 1.1}, {"vat", total - total / 1.1}, {"sum", total},
             {"k", kind}, {"m", maech}});
    }
    int line(int h, const QString &kind, double quantity, double price, const QString &name)
    {
        // Date, customer, key and group are selected from header h, so the line cannot disagree
        // with it; h must already exist, or the select yields no row to insert. Amounts come from
        // quantity and price: 3 at 1000 gives 3000 net, 300 tax and 3300 in all. They are not
        // matched to the header's total.
        return db::insertReturningKey(
            db(),
            QStringLiteral("insert into maechul (ch_date, ch_cu_no, ch_pr_no, ch_pr_code, ch_pr_pummyung, ch_pr_gukuk, "
                           "ch_pr_danwi, ch_da_no, ch_salesu, ch_saledan, ch_salegum, ch_salevat, ch_salesum, ch_vat, "
                           "ch_gbcode_first, ch_dno, ch_maech, ch_cucode, ch_cunick, ch_dacode, ch_daname) "
                           "select cs_date, cs_cu_no, :pr, 'P1', :n, 'M8', 'EA', 7, :q, :p, :g, :v, :s, 'O', :k, "
                           "cs_no, cs_maech, 'C1', '가나상사', 'E7', '김사원' from maechul_sum where cs_no = :h"),
            QStringLiteral("ch_no"),
            {{"pr", pr}, {"n", name}, {"q", quantity}, {"p", price}, {"g", quantity * price},
             {"v", quantity * price * 0.1}, {"s", quantity * price * 1.1}, {"k", kind}, {"h", h}});
    }
    int cashRow(int h, const QString &kind, double won, const QString &discountKind = {})
    {
        // Kinds E and F are booked on the fixture's book. Any other kind gets book number 0 and
        // null strings for the book's code and name.
        const bool money = kind == "E" || kind == "F";
        return db::insertReturningKey(
            db(),
            QStringLiteral("insert into sugum (su_date, su_cu_no, su_da_no, su_won, su_gbcode_first, su_gbcode_last, "
                           "su_gmcode, su_bo_no, su_bocode, su_boname, su_dno, su_maech, su_cucode, su_cunick, "
                           "su_dacode, su_daname) select cs_date, cs_cu_no, 7, :w, :k, :dk, 3, :bo, :bc, :bn, cs_no, "
                           "cs_maech, 'C1', '가나상사', 'E7', '김사원' from maechul_sum where cs_no = :h"),
            QStringLiteral("su_no"),
            {{"w", won}, {"k", kind}, {"dk", discountKind}, {"bo", money ? bo : 0},
             {"bc", money ? QStringLiteral("B1") : QString()}, {"bn", money ? QStringLiteral("현금") : QString()},
             {"h", h}});
    }
    // Gives one row while the header exists and no rows once it is gone, so empty() serves as the
    // test for a deleted header.
    Rows headerRow(int h)
    {
        return rows(db(), QStringLiteral("select %1 from maechul_sum where cs_no = :h").arg(columns("cs_", kHeaderColumns)),
                    {{"h", h}});
    }
    // Sorted by key, so that two snapshots of the same lines compare equal whatever order the
    // database would return them in.
    Rows lineRows(int h)
    {
        return rows(db(), QStringLiteral("select %1 from maechul where ch_dno = :h order by ch_no")
                              .arg(columns("ch_", kLineColumns)),
                    {{"h", h}});
    }
    Rows cashRows(int h)
    {
        return rows(db(), QStringLiteral("select %1 from sugum where su_dno = :h order by su_no")
                              .arg(columns("su_", kCashColumns)),
                    {{"h", h}});
    }
    // Everything a trash run may touch, for "nothing changed".
    Rows everything()
    {
        // Each table is read in key order and closed with a "--" row, so a row that moved from one
        // table to the next cannot give the same result. Customers, products and books add only
        // their key and running figure.
        Rows all;
        for (const char *sql :
             {"select * from maechul_sum order by cs_no", "select * from maechul order by ch_no",
              "select * from sugum order by su_no", "select * from delmcsum order by ds_no",
              "select * from delmc order by dh_no", "select * from delsg order by du_no",
              "select cu_no, cu_nowwon from customer order by cu_no", "select pr_no, pr_nowsu from product order by pr_no",
              "select bo_no, bo_prbalance from books order by bo_no", "select * from log order by log_no"}) {
            const Rows r = rows(db(), QString::fromLatin1(sql));
            all.insert(all.end(), r.begin(), r.end());
            all.push_back({QStringLiteral("--")});
        }
        return all;
    }

    // Members are initialised before the constructor body runs, which is why that body can already
    // call db().
    test::TestDatabase t;
    int cu = 0, pr = 0, bo = 0;
};

// The id has 25 letters on purpose: the trash is expected to keep the first 20,
// "abcdefghijklmnopqrst".
const app::TrashStamp kStamp = app::TrashStamp::of(QDate(2024, 1, 1), QStringLiteral("abcdefghijklmnopqrstuvwxy"));

TEST_F(Trash, DeletingTheSaleOfASaleAndCollectionMovesExactCopiesAndLeavesTheCollection)
{
    // Sale and collection share this group text. Only the sale's key is passed to the move, so the
    // shared group must not pull the collection along.
    const QString group = QStringLiteral("2024-03-01 1");
    const int sale = header("A", 33000, group);
    // A price of 1234.5678 has no exact binary form, so a copy that went through rounded text
    // would show up in the comparison.
    line(sale, "A", 3, 1234.5678, QStringLiteral("볼트"));
    line(sale, "A", 0.125, 7000, QStringLiteral("너트"));
    const int collection = header("E", 20000, group);
    cashRow(collection, "E", 20000);
    // The snapshots have to be taken before the move, because the live rows they are compared with
    // are gone afterwards.
    const Rows saleHeader = headerRow(sale), saleLines = lineRows(sale);
    const Rows collectionHeader = headerRow(collection), collectionRows = cashRows(collection);
    const double stockBefore = test::productStock(db(), pr);

    ASSERT_EQ(moveDealToTrash(db(), sale, kStamp), TrashMove::Moved);

    EXPECT_EQ(count("delmcsum"), 1);
    // The comparison includes the key, so the trash header must carry the old cs_no in ds_no.
    // Other tests use that to find a trashed deal by its former key.
    EXPECT_EQ(rows(db(), QStringLiteral("select %1 from delmcsum").arg(columns("ds_", kHeaderColumns))), saleHeader);
    EXPECT_EQ(rows(db(), QStringLiteral("select ds_deldate, ds_delid from delmcsum")),
              (Rows{{"2024-01-01", "abcdefghijklmnopqrst"}}));
    EXPECT_EQ(rows(db(), QStringLiteral("select %1 from delmc order by dh_no").arg(columns("dh_", kLineColumns))),
              saleLines);
    EXPECT_EQ(count("delsg"), 0);
    EXPECT_TRUE(headerRow(sale).empty());
    EXPECT_TRUE(lineRows(sale).empty());
    EXPECT_EQ(headerRow(collection), collectionHeader);
    EXPECT_EQ(cashRows(collection), collectionRows);
    // The customer opened with 100000. Nothing of the sale remains and the collection of 20000
    // still counts, which leaves 80000.
    EXPECT_EQ(test::customerBalance(db(), cu), 100000 - 20000);
    // stockBefore was read with both lines in place, so removing them gives back 3 and 0.125. The
    // fraction 0.125 is exact in binary.
    EXPECT_EQ(test::productStock(db(), pr), stockBefore + 3 + 0.125);
}

// Which details go with a header into the trash, by its kind.
TEST_F(Trash, DetailsFollowTheKindOfTheHeader)
{
    // Kinds A, B and D are given product lines, E to H are given cash rows, and C and X have a
    // header alone.
    const struct {
        const char *kind;
        int lines, rows;
    } cases[] = {{"A", 2, 0}, {"B", 1, 0}, {"C", 0, 0}, {"D", 1, 0}, {"E", 0, 1},
                 {"F", 0, 2}, {"G", 0, 1}, {"H", 0, 1}, {"X", 0, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        const QString kind = QString::fromLatin1(c.kind);
        const int h = header(kind, 1100, {});
        // Quantities 1, 2 and amounts 500, 501 differ from row to row, so swapped or doubled
        // details would not pass as equal.
        for (int i = 0; i < c.lines; ++i)
            line(h, kind, i + 1, 100, QStringLiteral("품목"));
        for (int i = 0; i < c.rows; ++i)
            cashRow(h, kind, 500 + i, kind == "G" || kind == "H" ? QStringLiteral("2") : QString());
        const Rows lines = lineRows(h), cash = cashRows(h);
        ASSERT_EQ(moveDealToTrash(db(), h, kStamp), TrashMove::Moved);
        // The trash keeps the deals of the earlier cases, so the details are picked by the old
        // header key, which the copies keep in dh_dno and du_dno.
        EXPECT_EQ(rows(db(), QStringLiteral("select %1 from delmc where dh_dno = :h order by dh_no")
                                 .arg(columns("dh_", kLineColumns)), {{"h", h}}),
                  lines);
        EXPECT_EQ(rows(db(), QStringLiteral("select %1 from delsg where du_dno = :h order by du_no")
                                 .arg(columns("du_", kCashColumns)), {{"h", h}}),
                  cash);
        // Without these counts the comparisons above would also pass if both sides were empty.
        EXPECT_EQ(int(lines.size()), c.lines);
        EXPECT_EQ(int(cash.size()), c.rows);
    }
    // A discount row keeps its DiscountKind and has no book.
    EXPECT_EQ(rows(db(), QStringLiteral("select du_gbcode_last, du_bo_no from delsg where du_gbcode_first = 'G'")),
              (Rows{{"2", "0"}}));
    // All nine headers have left the live table, and the next check finds one trash header for
    // each case.
    EXPECT_EQ(count("maechul_sum"), 0);
    EXPECT_EQ(count("delmcsum"), 9);
}

TEST_F(Trash, NoClickedOrVanishedHeaderWritesNothing)
{
    // An intact deal stays in the database so that a move acting on the wrong rows would have
    // something to change.
    const int h = header("A", 1000, {});
    line(h, "A", 1, 1000, QStringLiteral("품목"));
    const int gone = header("B", 500, {});
    db::execWrite(db(), QStringLiteral("delete from maechul_sum where cs_no = :h"), {{"h", gone}});
    const Rows before = everything();
    // Key 0 means that no header was chosen and gives NoDeal; a key whose header no longer exists
    // gives Gone. Neither is an exception, and neither may write.
    EXPECT_EQ(moveDealToTrash(db(), 0, kStamp), TrashMove::NoDeal);
    EXPECT_EQ(moveDealToTrash(db(), gone, kStamp), TrashMove::Gone);
    EXPECT_EQ(everything(), before);
}

TEST_F(Trash, AFailureAtTheHeaderDeleteLeavesTheDatabaseAsItWas)
{
    const int sale = header("A", 33000, QStringLiteral("g"));
    line(sale, "A", 3, 1000, QStringLiteral("볼트"));
    const int collection = header("E", 20000, QStringLiteral("g"));
    cashRow(collection, "E", 20000);
    db::execDirect(db(), "CREATE EXCEPTION TEST_DELETE_REFUSED 'the test refuses this delete'");
    // The trigger refuses only the delete on maechul_sum. Whatever the move wrote or deleted
    // before reaching that step has to be rolled back.
    db::execDirect(db(), "CREATE TRIGGER TEST_REFUSE_DELETE FOR maechul_sum ACTIVE BEFORE DELETE POSITION 5 AS "
                         "BEGIN EXCEPTION TEST_DELETE_REFUSED; END");
    const Rows before = everything();
    // The sale has a product line and the collection a cash row, so the rollback is tested for
    // both kinds of detail.
    for (const int h : {sale, collection}) {
        EXPECT_THROW(moveDealToTrash(db(), h, kStamp), db::DbError);
        EXPECT_EQ(everything(), before);
    }
    // A transaction left open by the failed move would take in whatever this connection does next.
    EXPECT_FALSE(db().inTransaction());
}

// ---- the list and the 90-day rule

TEST(TrashRule, NinetyDaysAfterTheStartOfTheDeletionDay)
{
    const auto at = [](const char *text) { return QDateTime::fromString(QLatin1String(text), Qt::ISODate); };
    // The limit is midnight at the start of the deletion day plus 90 days, and it must have
    // passed: 2024-01-01 leads to 2024-03-31 (February has 29 days), where 00:00:00 is still too
    // early and 00:00:01 is enough. Text that is not a real date written as yyyy-MM-dd never
    // allows emptying, however late it is.
    const struct {
        const char *deldate;
        const char *now;
        bool may;
    } cases[] = {
        {"2024-01-01", "2024-03-30T23:59:59", false}, {"2024-01-01", "2024-03-31T00:00:00", false},
        {"2024-01-01", "2024-03-31T00:00:01", true},  {"2024-03-01", "2024-05-29T23:59:59", false},
        {"2024-03-01", "2024-05-30T00:00:01", true},  {"2023-01-01", "2024-03-31T00:00:01", true},
        {"", "2030-01-01T00:00:00", false},           {"2024-13-01", "2030-01-01T00:00:00", false},
        {"2024/01/01", "2030-01-01T00:00:00", false}, {"2024-1-1", "2030-01-01T00:00:00", false},
        {"어제", "2030-01-01T00:00:00", false},
    };
    // The dates are streamed into the message because a failure inside the loop would not
    // otherwise tell which case it was.
    for (const auto &c : cases)
        EXPECT_EQ(mayEmpty(QString::fromUtf8(c.deldate), at(c.now)), c.may) << c.deldate << " at " << c.now;
}

TEST_F(Trash, TheListFiltersByEitherDateAndOrdersByDealDate)
{
    // Deal date, deletion date, employee.
    const struct {
        const char *date, *deldate;
        int da;
    } deleted[] = {{"2024-03-10", "2024-03-02", 7}, {"2024-03-01", "2024-03-20", 8}, {"2024-02-20", "2024-03-05", 7},
                   {"2024-03-05", "어제", 7}, {"2024-03-01", "2024-02-01", 7}};
    std::vector<int> keys;
    for (const auto &d : deleted) {
        const int h = header("A", 100, {}, QString::fromLatin1(d.date));
        // header() writes employee 7 for every deal, so the employee is changed here, before the
        // move copies the header.
        db::execWrite(db(), QStringLiteral("update maechul_sum set cs_da_no = :da where cs_no = :h"), {{"da", d.da}, {"h", h}});
        ASSERT_EQ(moveDealToTrash(db(), h, app::TrashStamp::of(QDate(2024, 1, 1), "x")), TrashMove::Moved);
        // The deletion date is overwritten in the table because the stamp is built from a QDate,
        // which cannot hold a text such as 어제. The row is found by the deal's old key.
        db::execWrite(db(), QStringLiteral("update delmcsum set ds_deldate = :d where ds_no = :h"),
                      {{"d", QString::fromUtf8(d.deldate)}, {"h", h}});
        keys.push_back(h);
    }
    const QDateTime now(QDate(2024, 6, 1), QTime(12, 0));
    const auto listed = [&](TrashListFilter f) {
        QList<int> out;
        for (const TrashRow &r : loadTrashList(db(), f, now))
            out << r.no;
        return out;
    };
    TrashListFilter byDeal{false, "2024-03-01", "2024-03-31", {}};
    // Deals 1 and 4 share 2024-03-01 and come in key order, then 2024-03-05 and 2024-03-10. Deal
    // 2, of 2024-02-20, is outside the period.
    EXPECT_EQ(listed(byDeal), (QList<int>{keys[1], keys[4], keys[3], keys[0]}));
    TrashListFilter byDeletion{true, "2024-03-01", "2024-03-31", {}};
    // The period now applies to the deletion date, but the order is still by deal date:
    // 2024-02-20, 2024-03-01, 2024-03-10. Deal 4 was deleted in February, and 어제 does not fall
    // within the period.
    EXPECT_EQ(listed(byDeletion), (QList<int>{keys[2], keys[1], keys[0]}));
    byDeletion.onlyEmployee = 7;
    // Deal 1 belongs to employee 8 and drops out.
    EXPECT_EQ(listed(byDeletion), (QList<int>{keys[2], keys[0]}));
    // A period that ends before it starts gives an empty list.
    EXPECT_TRUE(listed({false, "2024-03-31", "2024-03-01", {}}).isEmpty());

    const QList<TrashRow> all = loadTrashList(db(), {false, "2024-01-01", "2024-12-31", {}}, now);
    // ASSERT stops the test here on a wrong size, since front() below needs a row to exist.
    ASSERT_EQ(all.size(), 5);
    // At noon on 2024-06-01 a row deleted on 2024-03-02 passed its limit on 2024-05-31, while one
    // of 2024-03-05 has to wait until 2024-06-03. Dates in this form sort as text in calendar
    // order, so a string comparison is enough; 어제 is excluded separately.
    for (const TrashRow &r : all)
        EXPECT_EQ(r.mayEmpty, r.deldate != QStringLiteral("어제") && r.deldate < "2024-03-03") << r.deldate.toStdString();
    EXPECT_EQ(all.front().cunick, QStringLiteral("가나상사"));
    EXPECT_EQ(all.front().memo, QStringLiteral("메모 '따옴표'"));
    EXPECT_EQ(all.front().myung, QStringLiteral("Y"));
}

// ---- restore

TEST_F(Trash, RestoreGivesNewHeadersWithTheInsertsKeysAndTheLinesInTheirOrder)
{
    const QString group = QStringLiteral("2024-03-01 9");
    const int sale = header("A", 33000, group);
    line(sale, "A", 1, 100, QStringLiteral("첫째"));
    line(sale, "A", 2, 200, QStringLiteral("둘째"));
    line(sale, "A", 3, 300, QStringLiteral("셋째"));
    const int discount = header("G", 700, group);
    cashRow(discount, "G", 300, QStringLiteral("1"));
    cashRow(discount, "G", 400, QStringLiteral("3"));
    const Rows saleHeader = headerRow(sale), saleLines = lineRows(sale), discountRows = cashRows(discount);
    // Both figures are read while the deals are live; moving them to the trash and back must end
    // at the same values.
    const double balance = test::customerBalance(db(), cu), stock = test::productStock(db(), pr);
    ASSERT_EQ(moveDealToTrash(db(), sale, kStamp), TrashMove::Moved);
    ASSERT_EQ(moveDealToTrash(db(), discount, kStamp), TrashMove::Moved);
    // Another writer's trash rows arrive in any order; the lines come back in key order.
    const Rows reversed = rows(db(), QStringLiteral("select * from delmc order by dh_no desc"));
    db::execWrite(db(), QStringLiteral("delete from delmc"));
    for (const QStringList &r : reversed) {
        db::Params p;
        // Values are matched to columns by position, and the "<null>" that rows() writes is turned
        // back into a real NULL. Otherwise that word itself would be stored.
        for (int i = 0; i < kLineColumns.size(); ++i)
            p.emplace_back(QStringLiteral("v%1").arg(i), r[i] == "<null>" ? QVariant() : QVariant(r[i]));
        QStringList names;
        for (int i = 0; i < kLineColumns.size(); ++i)
            names << QStringLiteral(":v%1").arg(i);
        db::execWrite(db(), QStringLiteral("insert into delmc (%1) values (%2)")
                                .arg(columns("dh_", kLineColumns), names.join(", ")), p);
    }
    // A header another computer wrote with a larger key than the next one: never taken for ours.
    auto other = t.openAnother();
    // The row is written over a second connection. Looking up the largest cs_no after an insert
    // would return 900000 here instead of the key of the restored header.
    db::execWrite(*other, QStringLiteral("insert into maechul_sum (cs_no, cs_date, cs_cu_no, cs_salesum, cs_gbcode_first) "
                                         "values (900000, '2024-03-01', 0, 0, 'X')"));

    // The result follows the order of the request: restored[0] is the sale and restored[1] the
    // discount.
    const QList<int> restored =
        restoreFromTrash(db(), {sale, discount}, RestoreStamp::of(QDate(2024, 4, 2), QStringLiteral("abcdefghijklmnopqrstuvwxy")));
    ASSERT_EQ(restored.size(), 2);
    for (int h : restored) {
        EXPECT_NE(h, 900000);
        EXPECT_NE(h, sale);
        EXPECT_NE(h, discount);
    }
    // Starts from the header as it was before deletion and replaces only the key and the four
    // insert and edit stamps, so every other column must come back unchanged. The edit date is
    // expected to be empty text, which rows() keeps apart from NULL.
    Rows expected = saleHeader;
    const auto at = [](const QString &s) { return int(kHeaderColumns.indexOf(s)); };
    expected[0][at("no")] = QString::number(restored[0]);
    expected[0][at("insdate")] = "2024-04-02";
    expected[0][at("insid")] = "abcdefghijklmnopqrst";
    expected[0][at("edtdate")] = "";
    expected[0][at("edtid")] = "휴지통복원";
    EXPECT_EQ(headerRow(restored[0]), expected);
    // The group text survives the new keys, so the sale and the discount still belong together
    // after the restore.
    EXPECT_EQ(headerRow(restored[1])[0][at("maech")], group);

    // Same contents in the same order, under the new key with new line keys.
    const auto withoutKeys = [](Rows r) {
        // Line keys and header keys are new after a restore, so they are blanked on both sides.
        // The rows are passed by value, which leaves the snapshots intact for the key check below.
        for (QStringList &l : r) {
            l[kLineColumns.indexOf("no")] = "";
            l[kLineColumns.indexOf("dno")] = "";
        }
        return r;
    };
    const Rows lines = lineRows(restored[0]);
    EXPECT_EQ(withoutKeys(lines), withoutKeys(saleLines));
    // Both lists are sorted by key, so this compares the smallest new key with the largest old
    // one: none of the old line keys is used again.
    EXPECT_TRUE(lines[0][kLineColumns.indexOf("no")].toInt() > saleLines[2][kLineColumns.indexOf("no")].toInt());
    Rows discountExpected = discountRows;
    for (QStringList &r : discountExpected) {
        r[kCashColumns.indexOf("no")] = "";
        // The cash rows must point to the new header's key, so this column is checked and only
        // their own key is blanked.
        r[kCashColumns.indexOf("dno")] = QString::number(restored[1]);
    }
    Rows restoredRows = cashRows(restored[1]);
    for (QStringList &r : restoredRows)
        r[kCashColumns.indexOf("no")] = "";
    EXPECT_EQ(restoredRows, discountExpected);

    // A restore moves rows and does not copy them: nothing may remain in the three trash tables.
    EXPECT_EQ(count("delmcsum") + count("delmc") + count("delsg"), 0);
    EXPECT_EQ(test::customerBalance(db(), cu), balance);
    EXPECT_EQ(test::productStock(db(), pr), stock);
}

TEST_F(Trash, ARestoreThatCannotFinishRestoresNothing)
{
    const int a = header("A", 1000, {});
    line(a, "A", 1, 1000, QStringLiteral("품목"));
    const int e = header("E", 500, {});
    cashRow(e, "E", 500);
    ASSERT_EQ(moveDealToTrash(db(), a, kStamp), TrashMove::Moved);
    ASSERT_EQ(moveDealToTrash(db(), e, kStamp), TrashMove::Moved);
    // Taken with both deals in the trash, so the comparison covers the trash rows as well as the
    // live tables.
    const Rows before = everything();
    // The second is no longer in the trash (another computer restored it).
    EXPECT_THROW(restoreFromTrash(db(), {a, 424242}), db::DbError);
    EXPECT_EQ(everything(), before);
    // A refused line insert mid-way.
    db::execDirect(db(), "CREATE EXCEPTION TEST_ROW_REFUSED 'the test refuses this row'");
    // Deal a has only a product line, so it is the cash row of e that the trigger refuses.
    // Anything already restored for a must be undone with it.
    db::execDirect(db(), "CREATE TRIGGER TEST_REFUSE_ROW FOR sugum ACTIVE BEFORE INSERT POSITION 5 AS "
                         "BEGIN EXCEPTION TEST_ROW_REFUSED; END");
    EXPECT_THROW(restoreFromTrash(db(), {a, e}), db::DbError);
    EXPECT_EQ(everything(), before);
}

// ---- empty

TEST_F(Trash, EmptyingDeletesForGoodAndLogsEachHeader)
{
    std::vector<int> keys;
    for (const char *kind : {"A", "E", "X", "B"}) {
        const int h = header(QString::fromLatin1(kind), 100, {});
        // A and B get a product line, E a cash row, and X stays a bare header, so emptying is
        // tested with both kinds of detail and with none.
        if (QByteArray("AB").contains(kind))
            line(h, QString::fromLatin1(kind), 1, 100, QStringLiteral("품목"));
        else if (QByteArray(kind) == "E")
            cashRow(h, "E", 100);
        ASSERT_EQ(moveDealToTrash(db(), h, kStamp), TrashMove::Moved);
        keys.push_back(h);
    }
    // The checks below measure the increase from here, so they do not depend on what the log
    // already holds.
    const int logsBefore = count("log");
    // The single-digit time 9:08:07 shows that the log stores it zero-padded, as "09:08:07".
    const EmptyTrashLog log{QDateTime(QDate(2024, 5, 1), QTime(9, 8, 7)), QStringLiteral("E7"),
                            QStringLiteral("김사원"), QStringLiteral("192.168.0.77")};
    // The result counts headers, not rows: three keys give 3, although two of those deals also
    // have a detail row.
    EXPECT_EQ(emptyTrash(db(), {keys[0], keys[1], keys[2]}, log), 3);
    EXPECT_EQ(rows(db(), QStringLiteral("select ds_no from delmcsum")), (Rows{{QString::number(keys[3])}}));
    // The one line left belongs to the B deal, which was not in the request.
    EXPECT_EQ(count("delmc"), 1);
    EXPECT_EQ(count("delsg"), 0);
    EXPECT_EQ(count("log"), logsBefore + 3);
    // The three log rows are expected to be identical, one for each emptied header, so the query
    // needs no order.
    EXPECT_EQ(rows(db(), QStringLiteral("select log_date, log_time, log_da_code, log_da_name, log_gubun, log_kind, "
                                        "log_notice from log where log_gubun = 'EmptyTrash'")),
              Rows(3, {"2024-05-01", "09:08:07", "E7", "김사원", "EmptyTrash", "P", "192.168.0.77"}));
    // Already emptied elsewhere: nothing to delete, nothing logged.
    EXPECT_EQ(emptyTrash(db(), {keys[0]}, log), 0);
    EXPECT_EQ(count("log"), logsBefore + 3);
}

TEST_F(Trash, AFailedEmptyKeepsEverything)
{
    const int h = header("A", 100, {});
    line(h, "A", 1, 100, QStringLiteral("품목"));
    ASSERT_EQ(moveDealToTrash(db(), h, kStamp), TrashMove::Moved);
    db::execDirect(db(), "CREATE EXCEPTION TEST_LOG_REFUSED 'the test refuses this log'");
    // The trigger refuses the log entry, not a delete. Deleting and logging must therefore succeed
    // or fail together: a deal may not vanish from the trash without its log row.
    db::execDirect(db(), "CREATE TRIGGER TEST_REFUSE_LOG FOR log ACTIVE BEFORE INSERT POSITION 5 AS "
                         "BEGIN EXCEPTION TEST_LOG_REFUSED; END");
    const Rows before = everything();
    EXPECT_THROW(emptyTrash(db(), {h}, {QDateTime::currentDateTime(), "E7", "김", "1.2.3.4"}), db::DbError);
    EXPECT_EQ(everything(), before);
}

} // namespace
