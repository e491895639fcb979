/*
 * Exercises SaveDeal against a real test database and checks the headers, lines, money rows,
 * balances and stock it leaves. A typical case builds a DealEntryState, adds rows through helpers
 * that also renew the totals, saves it with one stamp, marks it as stored, changes something and
 * saves again with a second stamp. SaveDeal hands new keys and stamps back through that same
 * state, so a following save depends on what the one before left in it. The later cases give
 * copies of one stored deal to two connections, or let two threads save at once, and check that a
 * stale save is refused and no accepted change is lost.
 */
#include "app/dbmdl.h"
#include "deals/entry/dealloaders.h"
#include "deals/entry/dealsave.h"
#include "deals/entry/storeddeal.h"
#include "platform/db/creator.h"
#include "platform/db/query.h"
#include "platform/db/recordupdate.h"
#include "platform/db/transaction.h"
#include "platform/errors.h"
#include "schema.h"
#include "support/privateserver.h"
#include "support/scenario.h"
#include "support/testdb.h"

#include <QSqlQuery>
#include <QUuid>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <chrono>
#include <map>
#include <thread>

using namespace kovantu;
using namespace kovantu::app;
using namespace kovantu::test;

namespace {

// The two stamps differ in both date and user, so a stored row shows which save wrote it. Their
// dates lie in 2026 and the deals in 2024, so a stamp can't be mistaken for a deal date.
const DealStamp kDay1 = DealStamp::of(QDate(2026, 12, 1), QStringLiteral("first"));
const DealStamp kDay2 = DealStamp::of(QDate(2026, 12, 9), QStringLiteral("second"));

// One maechul_sum row as the tests compare it. A null or absent text reads as an empty QString,
// which is how the cases recognise a header that was never edited.
struct Header {
    int no = 0;
    QString date, kind, maech, memo, detail, myung, tax, cunick, insdate, insid, edtdate, edtid;
    double salesum = 0, supplyamt = 0;
};

// Reads one header by key. A missing row gives a default Header, so no == 0 is the sign that a
// header was deleted.
Header header(db::Database &db, int no)
{
    QSqlQuery q = db::exec(db,
                           QStringLiteral("select cs_no, cs_date, cs_gbcode_first, cs_maech, cs_memo, cs_detail, "
                                          "cs_myung, cs_tax, cs_cunick, cs_insdate, cs_insid, cs_edtdate, cs_edtid, "
                                          "cs_salesum, cs_supplyamt from maechul_sum where cs_no = :no"),
                           {{"no", no}});
    Header h;
    if (!q.next())
        return h;
    h.no = q.value(0).toInt();
    // The pointers follow the select list from column 1 on, so entry i takes column i + 1: entry 3
    // is memo and reads column 4, cs_memo. A column added to the query in between has to be added
    // here at the same place, and the numeric columns 13 and 14 move with it.
    QString *texts[] = {&h.date, &h.kind, &h.maech, &h.memo, &h.detail, &h.myung, &h.tax,
                        &h.cunick, &h.insdate, &h.insid, &h.edtdate, &h.edtid};
    for (int i = 0; i < 12; ++i)
        *texts[i] = db::asText(q.value(i + 1));
    h.salesum = db::asDouble(q.value(13));
    h.supplyamt = db::asDouble(q.value(14));
    return h;
}

int count(db::Database &db, const QString &sql, const db::Params &p = {})
{
    return db::scalarInt(db, sql, p);
}

int headers(db::Database &db)
{
    // Counts the whole table with no filter, so an expected number covers all headers in the
    // database, including those left by earlier steps of the same test.
    return count(db, QStringLiteral("select count(*) from maechul_sum"));
}

// A customer, two products and a book; deals are built on the entry state as the window holds it.
struct DealFixture : ::testing::Test {
    TestDatabase t;
    // Members are initialised in declaration order. This reference has to come after the database
    // object it is taken from and before the rows below, whose initialisers insert through it.
    db::Database &db = t.db();
    // The balance and stock checks start from these values: customer and book at 0, both products
    // at 100. Changing one shifts the expected numbers in many cases.
    int cu = addCustomer(db, "C1", 0);
    int p1 = addProduct(db, "P1", 100);
    int p2 = addProduct(db, "P2", 100);
    int book = addBook(db, "B1", 0);

    // A sale with no rows yet; without a following add helper it has no part to write. Kinds A and
    // E end up in cs_gbcode_first of the goods and money headers, and later queries find the
    // headers by them. Cases for the purchase side replace the kinds with B, F and H.
    DealEntryState newDeal(const QString &date = QStringLiteral("2024-10-30"))
    {
        DealEntryState s;
        s.WorkKind = QStringLiteral("DealSale");
        s.dte_date = date;
        s.cu_no = cu;
        s.edt_cucode = QStringLiteral("C1");
        s.edt_customer = QStringLiteral("거래처 C1");
        s.mae_gerae = QStringLiteral("A");
        s.su_gerae = QStringLiteral("E");
        s.hal_gerae = QStringLiteral("G");
        return s;
    }
    // Appends a line with the tax a tenth on top of the supply amount: 2 at 5000 give gum 10000,
    // vat 1000 and sum 11000. The totals are renewed at once. A test that changes an amount
    // afterwards has to call SumGoodsLines itself if the header total is to follow.
    void addGoods(DealEntryState &s, int product, const QString &name, double su, double dan)
    {
        GoodsLine l;
        l.prno = product;
        l.code = QStringLiteral("P%1").arg(product);
        l.pummyung = name;
        l.su = su;
        l.dan = dan;
        l.gum = su * dan;
        l.vat = su * dan / 10;
        l.sum = l.gum + l.vat;
        l.prvat = QStringLiteral("O");
        s.maGrid1TV1.push_back(l);
        SumGoodsLines(s);
    }
    // Adds a receipt into the fixture's book. On a saved sale it lowers the customer's balance and
    // raises the book's by the same amount.
    void addMoney(DealEntryState &s, double won)
    {
        s.suGrid1TV1.push_back({QStringLiteral("B1"), QStringLiteral("통장 B1"), won, book});
        SumMoneyRows(s);
    }
    // The kind code chooses the word shown in the header summary: the cases expect code 2 to give
    // 장려금 and code 3 to give 지원금.
    void addDiscount(DealEntryState &s, const QString &code, double won)
    {
        s.haGrid1TV1.push_back({discountKindWord(code), won, 0, code});
        SumDiscountRows(s);
    }
    // What the window does after a save that keeps it open: it edits the saved deal.
    static void holdAsStored(DealEntryState &s)
    {
        // From here the state counts as an edit of a stored deal. Call this after a save and
        // before the next change: it copies the present values into the Old fields, so a change
        // made earlier would be taken for the stored value and go unnoticed.
        s.InputState = QStringLiteral("edt");
        // Grid changes are announced by these flags and not found by comparison, so a test that
        // touches a grid sets the matching flag to yes itself. Header fields such as date, memo
        // and tax box are compared with their Old values instead.
        s.MaEditCheck = s.SuEditCheck = s.HaEditCheck = QStringLiteral("no");
        s.OldDate = s.dte_date;
        s.OldCucode = s.edt_cucode;
        s.OldCunick = s.edt_customer;
        s.OldDacode = s.edt_dacode;
        s.OldDaname = s.edt_damdang;
        s.OldMyung = s.chb_myung;
        s.OldTax = s.chb_tax;
        s.OldMaMemo = s.edt_maememo;
        s.OldSuMemo = s.edt_sumemo;
        s.OldHaMemo = s.edt_halmemo;
    }
    // A stored goods-and-money deal, opened for editing.
    DealEntryState storedGoodsAndMoney()
    {
        // Starting point of most edit cases: goods of 11000 and money of 4000 under one group key,
        // created with the first stamp. It leaves the customer at 7000, the book at 4000 and the
        // first product at 98.
        DealEntryState s = newDeal();
        addGoods(s, p1, QStringLiteral("볼트"), 2, 5000);
        addMoney(s, 4000);
        SaveDeal(db, s, kDay1);
        holdAsStored(s);
        return s;
    }
    // Whatever a case saved or refused, the present values match the rows.
    void TearDown() override { EXPECT_EQ(presentValueMismatches(db), QString()); }
};

// Follows one group key through both headers, the goods line and the money row, then checks what
// the save did to the customer, the book and the stock.
TEST_F(DealFixture, ANewGoodsAndMoneyDealSharesTheKeyOfItsGoodsHeaderAndMovesTheBalances)
{
    DealEntryState s = newDeal();
    addGoods(s, p1, QStringLiteral("볼트"), 2, 5000);
    addMoney(s, 4000);
    SaveDeal(db, s, kDay1);

    ASSERT_NE(s.MaSelectNO, 0);
    ASSERT_NE(s.SuSelectNO, 0);
    EXPECT_EQ(s.HaSelectNO, 0);
    // The group key is the deal date followed directly by the goods header's key. With header 12
    // it reads 2024-10-3012.
    const QString key = QStringLiteral("2024-10-30") + QString::number(s.MaSelectNO);
    EXPECT_EQ(s.maech, key);
    const Header goods = header(db, s.MaSelectNO), money = header(db, s.SuSelectNO);
    EXPECT_EQ(goods.maech, key);
    EXPECT_EQ(money.maech, key);
    EXPECT_EQ(count(db, "select count(*) from maechul where ch_maech = :k and ch_dno = :d",
                    {{"k", key}, {"d", s.MaSelectNO}}), 1);
    EXPECT_EQ(count(db, "select count(*) from sugum where su_maech = :k and su_dno = :d and su_gmcode = 1",
                    {{"k", key}, {"d", s.SuSelectNO}}), 1);
    EXPECT_EQ(goods.salesum, 11000);
    EXPECT_EQ(goods.supplyamt, 10000);
    EXPECT_EQ(goods.detail, QStringLiteral("볼트"));
    EXPECT_EQ(money.detail, QStringLiteral("통장 B1"));
    EXPECT_EQ(money.supplyamt, 0);
    EXPECT_EQ(goods.insdate, QStringLiteral("2026-12-01"));
    EXPECT_EQ(goods.insid, QStringLiteral("first"));
    EXPECT_EQ(goods.edtdate, QString());
    // 11000 sold less 4000 received leaves 7000 owed.
    EXPECT_EQ(customerBalance(db, cu), 7000);
    EXPECT_EQ(bookBalance(db, book), 4000);
    EXPECT_EQ(productStock(db, p1), 98);
    // The stamps just written are held for the next save.
    EXPECT_EQ(s.MaInsDate, QStringLiteral("2026-12-01"));
    // Without these values in the state, a later rewrite of the deal would have no creation stamp
    // to carry over.
    EXPECT_EQ(s.SuInsID, QStringLiteral("first"));
}

// A part is written when its grid has rows, and its key in the state stays 0 otherwise. A deal
// with a single part keeps the group key it already held, while two or more parts get a new one
// made from the date and the first header.
TEST_F(DealFixture, PartsAreWrittenByTheirRowCounts)
{
    // g, m, d: which parts a new deal has; the group key comes from the first part written.
    const struct {
        // Six of the seven possible combinations. Goods with money but no discount is the case of
        // the test above.
        bool g, m, d;
    } cases[] = {{true, false, false}, {false, true, false}, {false, false, true}, {true, true, true},
                 {true, false, true},  {false, true, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.g << c.m << c.d);
        DealEntryState s = newDeal();
        // A recognisable value put in beforehand, so that keeping the group key and making a new
        // one give different results.
        s.maech = QStringLiteral("held");
        if (c.g)
            addGoods(s, p2, QStringLiteral("너트"), 1, 1000);
        if (c.m)
            addMoney(s, 500);
        if (c.d)
            addDiscount(s, QStringLiteral("2"), 100);
        SaveDeal(db, s, kDay1);
        EXPECT_EQ(s.MaSelectNO != 0, c.g);
        EXPECT_EQ(s.SuSelectNO != 0, c.m);
        EXPECT_EQ(s.HaSelectNO != 0, c.d);
        const int parts = int(c.g) + int(c.m) + int(c.d);
        // Goods come before money and money before discount. In the last case, money with
        // discount, the key therefore carries the money header's number.
        const int first = c.g ? s.MaSelectNO : c.m ? s.SuSelectNO : s.HaSelectNO;
        const QString key = parts > 1 ? QStringLiteral("2024-10-30") + QString::number(first) : QStringLiteral("held");
        EXPECT_EQ(s.maech, key);
        // An absent part has key 0 and no row, and its empty Header would fail the comparison, so
        // zeros are skipped.
        for (int no : {s.MaSelectNO, s.SuSelectNO, s.HaSelectNO}) {
            if (no) {
                EXPECT_EQ(header(db, no).maech, key);
            }
        }
        if (c.d) {
            // The database is shared by all rounds of the loop, so the row count below is limited
            // to this round's discount header.
            const Header h = header(db, s.HaSelectNO);
            EXPECT_EQ(h.detail, QStringLiteral("장려금"));
            EXPECT_EQ(count(db, "select count(*) from sugum where su_dno = :d and su_gbcode_last = '2' "
                                "and su_gmcode = 4 and su_bo_no = 0 and su_maech = :k",
                            {{"d", s.HaSelectNO}, {"k", key}}), 1);
        }
    }
}

// One purchase-side save with texts longer than their columns, several lines and two discounts. It
// checks the cuts on headers and rows alike, the summary texts and the order of the lines.
TEST_F(DealFixture, SummariesCutsAndStampsOfTheWrittenRows)
{
    DealEntryState s = newDeal();
    s.mae_gerae = QStringLiteral("B");
    s.hal_gerae = QStringLiteral("H");
    s.su_gerae = QStringLiteral("F");
    const QString name25 = QString(25, QChar(0xAC00)); // 25 syllables, 50 CP949 bytes
    // The customer name is cut to 20 characters whatever their byte length: 20 of these 25
    // syllables remain, which are 40 bytes in CP949.
    s.edt_customer = name25;
    s.edt_maememo = QString(60, QChar(0xB098));
    s.chb_myung = true;
    addGoods(s, p1, QStringLiteral("볼트"), 1, 100);
    addGoods(s, p2, QStringLiteral("너트"), 1, 100);
    addGoods(s, p2, QStringLiteral("와셔"), 1, 100);
    addDiscount(s, QStringLiteral("3"), 50);
    addDiscount(s, QStringLiteral("1"), 50);
    SaveDeal(db, s, DealStamp::of(QDate(2026, 12, 1), QString(25, QLatin1Char('u'))));

    const Header goods = header(db, s.MaSelectNO), discount = header(db, s.HaSelectNO);
    // The summary is the first row's name and the number of further rows: three lines give 외 2,
    // the two discounts below give 외 1.
    EXPECT_EQ(goods.detail, QStringLiteral("볼트 외 2"));
    EXPECT_EQ(discount.detail, QStringLiteral("지원금 외 1"));
    EXPECT_EQ(goods.cunick, QString(20, QChar(0xAC00)));
    EXPECT_EQ(discount.cunick, QString(20, QChar(0xAC00)));
    EXPECT_EQ(count(db, "select count(*) from maechul where ch_dno = :d and ch_cunick = :n",
                    {{"d", s.MaSelectNO}, {"n", QString(20, QChar(0xAC00))}}), 3);
    EXPECT_EQ(count(db, "select count(*) from sugum where su_dno = :d and su_cunick = :n",
                    {{"d", s.HaSelectNO}, {"n", QString(20, QChar(0xAC00))}}), 2);
    EXPECT_EQ(goods.memo, QString(50, QChar(0xB098)));
    // The user name in the stamp is cut to 20 as well; the save was given 25 letters.
    EXPECT_EQ(goods.insid, QString(20, QLatin1Char('u')));
    EXPECT_EQ(goods.myung, QStringLiteral("Y"));
    EXPECT_EQ(discount.myung, QStringLiteral("N")) << "a discount header does not take the goods boxes";
    // 지원금 on the purchase side
    EXPECT_EQ(count(db, "select count(*) from sugum where su_dno = :d and su_gbcode_last = '3' and su_gmcode = 2",
                    {{"d", s.HaSelectNO}}), 1);
    // Lines in grid order
    QSqlQuery q = db::exec(db, "select ch_pr_pummyung from maechul where ch_dno = :d order by ch_no",
                           {{"d", s.MaSelectNO}});
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    // The rows were sorted by their own key, so this is the order of insertion. It has to match
    // the grid, because the summary names the first line.
    EXPECT_EQ(names, (QStringList{"볼트", "너트", "와셔"}));
}

// A memo that differs from its Old value, with no grid flag set, takes the in-place path: the
// header keeps its key and its line stays, and the edit stamp goes to the changed part alone.
TEST_F(DealFixture, AMemoChangeAloneUpdatesTheStoredHeaderInPlace)
{
    DealEntryState s = storedGoodsAndMoney();
    const int goods = s.MaSelectNO, money = s.SuSelectNO;
    const QString key = s.maech;
    s.edt_maememo = QStringLiteral("새 메모");
    SaveDeal(db, s, kDay2);

    EXPECT_EQ(s.MaSelectNO, goods);
    EXPECT_EQ(s.maech, key);
    const Header h = header(db, goods);
    EXPECT_EQ(h.memo, QStringLiteral("새 메모"));
    EXPECT_EQ(h.edtdate, QStringLiteral("2026-12-09"));
    EXPECT_EQ(h.edtid, QStringLiteral("second"));
    EXPECT_EQ(h.maech, key);
    EXPECT_EQ(header(db, money).edtdate, QString()) << "an unchanged part keeps its stamp";
    EXPECT_EQ(count(db, "select count(*) from maechul where ch_dno = :d", {{"d", goods}}), 1);
    // The new edit stamp is also returned in the state, so the window holds what the row now
    // holds.
    EXPECT_EQ(s.MaEdtDate, QStringLiteral("2026-12-09"));
}

// A changed box is written to the header in place but does not count as an edit: the edit stamp
// stays empty both in the row and in the state. The other box, myung, keeps its N.
TEST_F(DealFixture, TickingTheInvoiceBoxChangesTheFlagsWithoutTheEditStamp)
{
    DealEntryState s = storedGoodsAndMoney();
    s.chb_tax = true;
    SaveDeal(db, s, kDay2);
    const Header h = header(db, s.MaSelectNO);
    EXPECT_EQ(h.tax, QStringLiteral("Y"));
    EXPECT_EQ(h.myung, QStringLiteral("N"));
    EXPECT_EQ(h.edtdate, QString());
    EXPECT_EQ(s.MaEdtDate, QString());
}

// The date is stored on headers and lines and is part of the group key, so a new date replaces
// both parts instead of updating them. The old headers disappear, and their creation stamps have
// to be carried over to the new ones.
TEST_F(DealFixture, ANewDateRewritesBothPartsWithNewKeysAndKeepsTheCreationStamps)
{
    DealEntryState s = storedGoodsAndMoney();
    const int oldGoods = s.MaSelectNO, oldMoney = s.SuSelectNO;
    s.dte_date = QStringLiteral("2024-11-02");
    SaveDeal(db, s, kDay2);

    EXPECT_NE(s.MaSelectNO, oldGoods);
    EXPECT_NE(s.SuSelectNO, oldMoney);
    // Key 0 from header() means that no row was found under the old number.
    EXPECT_EQ(header(db, oldGoods).no, 0);
    EXPECT_EQ(header(db, oldMoney).no, 0);
    const QString key = QStringLiteral("2024-11-02") + QString::number(s.MaSelectNO);
    EXPECT_EQ(s.maech, key);
    for (int no : {s.MaSelectNO, s.SuSelectNO}) {
        const Header h = header(db, no);
        EXPECT_EQ(h.date, QStringLiteral("2024-11-02"));
        EXPECT_EQ(h.maech, key);
        // Creation still shows the first save, while the edit stamp shows the second.
        EXPECT_EQ(h.insdate, QStringLiteral("2026-12-01"));
        EXPECT_EQ(h.insid, QStringLiteral("first"));
        EXPECT_EQ(h.edtdate, QStringLiteral("2026-12-09"));
    }
    EXPECT_EQ(count(db, "select count(*) from maechul where ch_maech = :k and ch_date = '2024-11-02'", {{"k", key}}), 1);
    EXPECT_EQ(count(db, "select count(*) from sugum where su_maech = :k", {{"k", key}}), 1);
    EXPECT_EQ(headers(db), 2);
    // Same amounts, same balance: what the old rows had added was taken back when they were
    // deleted. Otherwise the customer would stand at 14000.
    EXPECT_EQ(customerBalance(db, cu), 7000);
}

// Raises the receipt from 4000 to 5000. The customer falls to 11000 - 5000 = 6000 and the book
// rises to 5000, while the goods header keeps its empty edit stamp.
TEST_F(DealFixture, EditingOnlyTheMoneyRowsRenewsOnlyTheMoneyStamp)
{
    DealEntryState s = storedGoodsAndMoney();
    s.suGrid1TV1.front().sum = 5000;
    // The header total is held in the state beside the rows, so it has to be renewed after a row
    // is changed by hand.
    SumMoneyRows(s);
    s.SuEditCheck = QStringLiteral("yes");
    SaveDeal(db, s, kDay2);
    EXPECT_EQ(header(db, s.MaSelectNO).edtdate, QString());
    EXPECT_EQ(header(db, s.SuSelectNO).edtdate, QStringLiteral("2026-12-09"));
    EXPECT_EQ(header(db, s.SuSelectNO).edtid, QStringLiteral("second"));
    EXPECT_EQ(customerBalance(db, cu), 6000);
    EXPECT_EQ(bookBalance(db, book), 5000);
}

// Emptying a grid of a stored deal deletes that part's header. The remaining goods header keeps
// the shared group key although it now stands alone.
TEST_F(DealFixture, RemovingEveryMoneyRowLeavesOneGoodsHeaderWithTheFormerKey)
{
    DealEntryState s = storedGoodsAndMoney();
    const QString key = s.maech;
    s.suGrid1TV1.clear();
    SumMoneyRows(s);
    s.SuEditCheck = QStringLiteral("yes");
    SaveDeal(db, s, kDay2);
    EXPECT_EQ(headers(db), 1);
    EXPECT_EQ(header(db, s.MaSelectNO).maech, key);
    EXPECT_EQ(s.SuSelectNO, 0) << "the removed part's key must not be deleted again by the next save";
    // The book is back at its starting 0, since the deleted receipt took its 4000 with it.
    EXPECT_EQ(bookBalance(db, book), 0);
    // And the next save of the same window works.
    holdAsStored(s);
    // A second rewrite from the same state. It deletes the headers whose keys the state holds, so
    // it succeeds only if the removed money part left no key behind.
    s.MaEditCheck = QStringLiteral("yes");
    s.maGrid1TV1.front().su = 3;
    SaveDeal(db, s, kDay2);
    EXPECT_EQ(headers(db), 1);
}

// The state here comes from a first save and not from the loader. The rewrite can keep the
// creation stamp only because SaveDeal put it into the state.
TEST_F(DealFixture, ASecondSaveOfANewDealKeepsTheStampsItWroteFirst)
{
    DealEntryState s = newDeal();
    addGoods(s, p1, QStringLiteral("볼트"), 1, 1000);
    SaveDeal(db, s, kDay1);
    holdAsStored(s);
    s.maGrid1TV1.front().su = 2;
    s.MaEditCheck = QStringLiteral("yes");
    SaveDeal(db, s, kDay2);
    const Header h = header(db, s.MaSelectNO);
    EXPECT_EQ(h.insdate, QStringLiteral("2026-12-01"));
    EXPECT_EQ(h.insid, QStringLiteral("first"));
    EXPECT_EQ(h.edtdate, QStringLiteral("2026-12-09"));
    EXPECT_EQ(h.edtid, QStringLiteral("second"));
}

// With no rows in any part, a rewrite would delete the stored deal and put nothing in its place.
// The save throws a UserError instead and leaves rows, keys and balance as they were.
TEST_F(DealFixture, SavingEveryPartEmptyOnAStoredDealIsRefused)
{
    DealEntryState s = storedGoodsAndMoney();
    const DealEntryState before = s;
    // The totals are deliberately not summed again and keep their old values, so the refusal has
    // to come from the empty grids.
    s.maGrid1TV1.clear();
    s.suGrid1TV1.clear();
    s.MaEditCheck = s.SuEditCheck = QStringLiteral("yes");
    try {
        SaveDeal(db, s, kDay2);
        // FAIL returns from the test at once, so the handler below sees nothing but what SaveDeal
        // threw.
        FAIL() << "an empty deal replaced the stored one";
    } catch (const UserError &e) {
        EXPECT_EQ(e.message(), kDealSaveEmptyRefused);
    }
    EXPECT_EQ(headers(db), 2);
    EXPECT_EQ(s.MaSelectNO, before.MaSelectNO);
    EXPECT_EQ(customerBalance(db, cu), 7000);
}

// Beyond 10^15 the balance triggers' sums drop small balances; a number that is none is no amount.
TEST_F(DealFixture, AmountsNoBalanceCanHoldAreRefusedBeforeAnythingIsWritten)
{
    // No comparison with this value is true, so a plain test for being too large lets it through.
    // Amounts, quantity and price each get a case for values that are not finite numbers.
    const double nan = std::nan("");
    const struct {
        const char *name;
        // Takes the fixture as an argument so that the builders can use its helpers and product
        // keys without capturing the test.
        std::function<void(DealFixture &, DealEntryState &)> build;
    } cases[] = {
        {"line total at the limit",
         [](DealFixture &f, DealEntryState &s) {
             f.addGoods(s, f.p1, QStringLiteral("볼트"), 1, 1);
             // The limit itself is already refused. The largest whole amount accepted is one less,
             // as the end of this test shows.
             s.maGrid1TV1.back().sum = 1e15;
             SumGoodsLines(s);
         }},
        {"line supply below minus the limit",
         [](DealFixture &f, DealEntryState &s) {
             f.addGoods(s, f.p1, QStringLiteral("볼트"), -1, 1);
             // The limit holds in both directions, and for the supply amount as well as the line
             // total.
             s.maGrid1TV1.back().gum = -1.1e21;
             SumGoodsLines(s);
         }},
        {"line VAT not a number",
         [nan](DealFixture &f, DealEntryState &s) {
             f.addGoods(s, f.p1, QStringLiteral("볼트"), 1, 1);
             // The totals are not renewed, so the header amounts stay finite and the check of the
             // single line has to catch this.
             s.maGrid1TV1.back().vat = nan;
         }},
        {"quantity not a number",
         [nan](DealFixture &f, DealEntryState &s) {
             f.addGoods(s, f.p1, QStringLiteral("볼트"), 1, 1);
             s.maGrid1TV1.back().su = nan;
         }},
        {"infinite price",
         [](DealFixture &f, DealEntryState &s) {
             f.addGoods(s, f.p1, QStringLiteral("볼트"), 1, 1);
             // The line's amounts remain those of a price of 1, so the price has to be examined on
             // its own and not through its product.
             s.maGrid1TV1.back().dan = HUGE_VAL;
         }},
        {"header total of two lines below it",
         [](DealFixture &f, DealEntryState &s) {
             // Each line is below the limit but together they make 1.2e15. VAT is set to 0 and the
             // sum put back to 6e14, since the helper would have made it 6.6e14.
             f.addGoods(s, f.p1, QStringLiteral("볼트"), 1, 6e14);
             s.maGrid1TV1.back().vat = 0;
             s.maGrid1TV1.back().sum = 6e14;
             f.addGoods(s, f.p2, QStringLiteral("너트"), 1, 6e14);
             s.maGrid1TV1.back().vat = 0;
             s.maGrid1TV1.back().sum = 6e14;
             SumGoodsLines(s);
         }},
        {"money row", [](DealFixture &f, DealEntryState &s) { f.addMoney(s, 1.1e21); }},
        {"money total of two rows",
         [](DealFixture &f, DealEntryState &s) {
             // Two halves that reach exactly 1e15, so the total is refused at the limit just as a
             // single row is.
             f.addMoney(s, 5e14);
             f.addMoney(s, 5e14);
         }},
        {"discount row", [](DealFixture &f, DealEntryState &s) { f.addDiscount(s, QStringLiteral("1"), -1e15); }},
        {"discount row not a number",
         [nan](DealFixture &f, DealEntryState &s) { f.addDiscount(s, QStringLiteral("2"), nan); }},
    };
    for (const auto &c : cases) {
        DealEntryState s = newDeal();
        c.build(*this, s);
        try {
            SaveDeal(db, s, kDay1);
            // Unlike FAIL this does not leave the test, so the remaining cases still run and
            // report under their own names.
            ADD_FAILURE() << c.name << ": saved";
        } catch (const UserError &e) {
            EXPECT_EQ(e.message(), kDealAmountRefused) << c.name;
        }
        // The database is shared by all cases, so a single header written by a refused save would
        // show here.
        EXPECT_EQ(headers(db), 0) << c.name;
        EXPECT_EQ(s.MaSelectNO + s.SuSelectNO + s.HaSelectNO, 0) << c.name;
    }

    // The largest amounts below it are stored as they are.
    DealEntryState s = newDeal();
    // Fifteen nines are below 2^53, so a double holds them exactly and the stored value can be
    // compared for equality.
    addGoods(s, p1, QStringLiteral("볼트"), 1, 999999999999999);
    s.maGrid1TV1.back().vat = 0;
    s.maGrid1TV1.back().sum = 999999999999999;
    SumGoodsLines(s);
    addMoney(s, -999999999999999);
    SaveDeal(db, s, kDay1);
    EXPECT_EQ(header(db, s.MaSelectNO).salesum, 999999999999999);
    // A negative receipt adds to the debt: 999999999999999 - (-999999999999999) gives twice the
    // amount. The limit applies to the amounts of a deal, so the resulting balance may lie above
    // it.
    EXPECT_EQ(customerBalance(db, cu), 2 * 999999999999999.0);
}

// Breaks a rewrite midway. By the time the third line is refused, two lines have been inserted, so
// both the rows and the state have to return to how they were before the save.
TEST_F(DealFixture, AFailureAtTheThirdLineOfARewriteLeavesTheStoredDealAndTheStateAsTheyWere)
{
    // The refusal is raised by a trigger inside the database, so it reaches SaveDeal as a genuine
    // database error in the middle of its writes. Only a line with the code REFUSE sets it off.
    db::execDirect(db, "CREATE EXCEPTION TEST_LINE_REFUSED 'the test refuses this line'");
    db::execDirect(db, "CREATE TRIGGER TEST_REFUSE_LINE FOR maechul ACTIVE BEFORE INSERT POSITION 5 AS "
                       "BEGIN IF (NEW.ch_pr_code = 'REFUSE') THEN EXCEPTION TEST_LINE_REFUSED; END");
    DealEntryState s = storedGoodsAndMoney();
    // Taken before the edits. The keys, group key and stamps below are compared with this copy,
    // but the grid is not, because the typed lines are meant to remain.
    const DealEntryState before = s;
    const Header goodsBefore = header(db, s.MaSelectNO);
    addGoods(s, p2, QStringLiteral("너트"), 1, 100);
    addGoods(s, p2, QStringLiteral("와셔"), 1, 100);
    s.maGrid1TV1.back().code = QStringLiteral("REFUSE");
    s.MaEditCheck = QStringLiteral("yes");
    try {
        SaveDeal(db, s, kDay2);
        FAIL() << "the failure was swallowed";
    } catch (const db::DbError &e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("the test refuses this line"))) << e.text().toStdString();
    }
    // A transaction left open would keep the half-written deal pending on this connection and get
    // in the way of the next save.
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(headers(db), 2);
    const Header goods = header(db, before.MaSelectNO);
    EXPECT_EQ(goods.no, before.MaSelectNO);
    EXPECT_EQ(goods.edtdate, goodsBefore.edtdate);
    EXPECT_EQ(goods.maech, before.maech);
    EXPECT_EQ(count(db, "select count(*) from maechul"), 1);
    EXPECT_EQ(customerBalance(db, cu), 7000);
    // The second line had already passed when the third failed, so its stock movement has to be
    // undone too.
    EXPECT_EQ(productStock(db, p2), 100);
    EXPECT_EQ(s.MaSelectNO, before.MaSelectNO);
    EXPECT_EQ(s.SuSelectNO, before.SuSelectNO);
    EXPECT_EQ(s.maech, before.maech);
    EXPECT_EQ(s.MaInsDate, before.MaInsDate);
    EXPECT_EQ(s.MaEdtDate, before.MaEdtDate);
    EXPECT_EQ(s.maGrid1TV1.size(), 3u) << "the typed lines stay";
}

// Passes an estimate of three lines into two sales. After the first sale two lines are marked and
// the estimate stands at M; after the second none is left and it becomes Y.
TEST_F(DealFixture, AnEstimatePassedIntoASaleMarksItsLinesAndItsState)
{
    const int es = db::insertReturningKey(db, "insert into estimate (es_date, es_cu_no) values ('2024-10-01', :c)",
                                          "es_no", {{"c", cu}});
    int ed[3];
    for (int &e : ed)
        e = db::insertReturningKey(db, "insert into es_detail (ed_dno, ed_pr_no, ed_su) values (:d, :p, 1)", "ed_no",
                                   {{"d", es}, {"p", p1}});
    // Saves one sale for the given estimate lines. SelectNO names the estimate and edno ties each
    // goods line to the estimate line it came from, which is how the save knows what to mark.
    auto pass = [&](std::initializer_list<int> lines, const QString &date) {
        DealEntryState s = newDeal(date);
        s.WorkKind = QStringLiteral("EstimateSale");
        s.SelectNO = es;
        for (int e : lines) {
            addGoods(s, p1, QStringLiteral("볼트"), 1, 100);
            s.maGrid1TV1.back().edno = e;
        }
        SaveDeal(db, s, kDay1);
    };
    pass({ed[0], ed[1]}, QStringLiteral("2024-10-30"));
    // The delivery date on an estimate line is the date of the sale that took it, so the third
    // line below gets a different one.
    EXPECT_EQ(count(db, "select count(*) from es_detail where ed_state = 'Y' and ed_nab_date = '2024-10-30'"), 2);
    EXPECT_EQ(db::scalarText(db, "select es_state from estimate where es_no = :e", {{"e", es}}), QStringLiteral("M"));
    pass({ed[2]}, QStringLiteral("2024-11-01"));
    EXPECT_EQ(db::scalarText(db, "select es_state from estimate where es_no = :e", {{"e", es}}), QStringLiteral("Y"));
    EXPECT_EQ(db::scalarText(db, "select ed_nab_date from es_detail where ed_no = :e", {{"e", ed[2]}}),
              QStringLiteral("2024-11-01"));
}

// The order is marked as part of the purchase save. The first attempt is made to fail at the
// order's header, and the purchase has to vanish with it; the second attempt goes through.
TEST_F(DealFixture, AnOrderStateGoesInTheSameTransactionAsThePurchase)
{
    const int ba = db::insertReturningKey(db, "insert into balju (ba_date, ba_cu_no, ba_msg1) values "
                                              "('2024-10-01', :c, 'REFUSE')", "ba_no", {{"c", cu}});
    const int bad = db::insertReturningKey(db, "insert into ba_detail (bad_dno, bad_su) values (:d, 1)", "bad_no",
                                           {{"d", ba}});
    db::execDirect(db, "CREATE EXCEPTION TEST_STATE_REFUSED 'the test refuses this state'");
    // Refuses updates of the order while its message reads REFUSE, which makes the message a
    // switch the test can turn off.
    db::execDirect(db, "CREATE TRIGGER TEST_REFUSE_STATE FOR balju ACTIVE BEFORE UPDATE POSITION 5 AS "
                       "BEGIN IF (NEW.ba_msg1 = 'REFUSE') THEN EXCEPTION TEST_STATE_REFUSED; END");
    DealEntryState s = newDeal();
    s.WorkKind = QStringLiteral("OrderBuy");
    s.mae_gerae = QStringLiteral("B");
    s.SelectNO = ba;
    addGoods(s, p1, QStringLiteral("볼트"), 1, 100);
    s.maGrid1TV1.back().edno = bad;
    s.maGrid1TV1.back().prvat = QStringLiteral("TOO LONG"); // cut to its letter
    EXPECT_THROW(SaveDeal(db, s, kDay1), db::DbError);
    EXPECT_EQ(headers(db), 0) << "the purchase was kept though its order state failed";
    // The order line is back at N, so a mark set on it before the failure was rolled back along
    // with the purchase.
    EXPECT_EQ(db::scalarText(db, "select bad_state from ba_detail where bad_no = :b", {{"b", bad}}), QStringLiteral("N"));
    EXPECT_EQ(s.MaSelectNO, 0);
    EXPECT_EQ(productStock(db, p1), 100);

    // The trigger looks at the new message, which is already empty here, so this update passes and
    // later ones do too.
    db::execWrite(db, "update balju set ba_msg1 = '' where ba_no = :b", {{"b", ba}});
    // The same state is saved again without being rebuilt. This works because the failed attempt
    // left its keys at 0, so it is still a new deal.
    SaveDeal(db, s, kDay1);
    EXPECT_EQ(db::scalarText(db, "select bad_state from ba_detail where bad_no = :b", {{"b", bad}}), QStringLiteral("Y"));
    EXPECT_EQ(db::scalarText(db, "select bad_nab_date from ba_detail where bad_no = :b", {{"b", bad}}),
              QStringLiteral("2024-10-30"));
    EXPECT_EQ(db::scalarText(db, "select ba_state from balju where ba_no = :b", {{"b", ba}}), QStringLiteral("Y"));
    EXPECT_EQ(count(db, "select count(*) from maechul where ch_vat = 'T'"), 1);
    // A purchase adds to the stock: 100 and the one bought. The failed attempt contributed
    // nothing.
    EXPECT_EQ(productStock(db, p1), 101);
}

// Two computers opened the same stored deal; the first saves a rewrite. The second's save,
// rewrite or in place, must find the headers it opened gone and write nothing.
void secondEditorWritesNothing(db::Database &a, db::Database &b, int cu, int product, int book)
{
    // Builds its own state because the scenario also runs without the fixture. The line has a
    // total of 1000 with no VAT, set against a receipt of 400.
    auto makeState = [&] {
        DealEntryState s;
        s.WorkKind = QStringLiteral("DealSale");
        s.dte_date = QStringLiteral("2024-10-30");
        s.cu_no = cu;
        s.edt_cucode = QStringLiteral("C1");
        s.mae_gerae = QStringLiteral("A");
        s.su_gerae = QStringLiteral("E");
        GoodsLine l;
        l.prno = product;
        l.su = 1;
        l.gum = l.sum = 1000;
        s.maGrid1TV1.push_back(l);
        s.suGrid1TV1.push_back({QStringLiteral("B1"), QStringLiteral("통장"), 400, book});
        SumGoodsLines(s);
        SumMoneyRows(s);
        return s;
    };
    DealEntryState stored = makeState();
    SaveDeal(a, stored, kDay1);
    DealFixture::holdAsStored(stored);
    // All three copies are made before the first rewrite, so each holds the header keys and values
    // of the stored deal, as separate windows would.
    DealEntryState first = stored, second = stored, third = stored;

    // Only the quantity changes; the line's amounts stay at 1000. The final checks therefore
    // expect the balance unmoved and the stock lower by 2.
    first.maGrid1TV1.front().su = 2;
    first.MaEditCheck = QStringLiteral("yes");
    SaveDeal(a, first, kDay2);

    second.suGrid1TV1.front().sum = 300;
    SumMoneyRows(second);
    second.SuEditCheck = QStringLiteral("yes");
    EXPECT_THROW(SaveDeal(b, second, kDay2), db::StaleRecord);
    // A refused save must not put new keys into the state, since they would name headers that
    // don't exist.
    EXPECT_EQ(second.MaSelectNO, stored.MaSelectNO);

    // A memo alone would be updated in place, without deleting anything first. That path has to
    // notice the replaced header as well, and not pass over an update that finds no row.
    third.edt_sumemo = QStringLiteral("메모");
    EXPECT_THROW(SaveDeal(b, third, kDay2), db::StaleRecord);

    EXPECT_EQ(db::scalarInt(b, "select count(*) from maechul_sum where cs_cu_no = :c", {{"c", cu}}), 2)
        << "the deal exists once";
    EXPECT_EQ(db::scalarInt(b, "select count(*) from maechul where ch_cu_no = :c", {{"c", cu}}), 1);
    EXPECT_EQ(db::scalarInt(b, "select count(*) from maechul_sum where cs_memo = '메모'"), 0);
    EXPECT_EQ(customerBalance(b, cu), 1000 - 400);
    // The first save's quantity of 2 replaces the original 1. A stock of 97 would mean that the
    // old line was never taken back.
    EXPECT_EQ(productStock(b, product), 100 - 2);
    EXPECT_EQ(presentValueMismatches(b), QString());
}

// Runs the scenario over two connections to the fixture's own database.
TEST_F(DealFixture, TheSecondOfTwoEditorsOfOneStoredDealWritesNothing)
{
    auto other = t.openAnother();
    secondEditorWritesNothing(db, *other, cu, p1, book);
}

// The same scenario through a running server, with a database created for it from the business
// schema. It stands outside the fixture and adds its own customer, product and book.
TEST(DealSaveServer, TheSecondOfTwoEditorsThroughAServerWritesNothing)
{
    PrivateServer server;
    const QString why = server.start();
    // A machine on which the server can't start skips the test with the reason, so a missing
    // server does not count as a failure.
    if (!why.isEmpty())
        GTEST_SKIP() << "no Firebird server for this test: " << why.toStdString();
    const db::ConnectionSettings settings = server.settings(QStringLiteral("deals.fdb"));
    db::createDatabaseWithSchema(settings, schema::businessScripts());
    db::Database a(QStringLiteral("editor-a")), b(QStringLiteral("editor-b"));
    a.open(settings);
    b.open(settings);
    const int cu = addCustomer(a, "C1", 0), product = addProduct(a, "P1", 100), book = addBook(a, "B1", 0);
    secondEditorWritesNothing(a, b, cu, product, book);
}

// Two computers opened the same stored deal. Whoever saves second, in place or by a rewrite,
// writes only where the headers still hold what it read; otherwise it writes nothing.
TEST_F(DealFixture, TheLaterOfTwoSavesOfOneStoredDealNeverOverwritesTheEarlierOne)
{
    using Edit = std::function<void(DealEntryState &, const QString &who)>;
    // The memo edits write the name of the computer, so the stored text tells whose save was kept.
    const Edit goodsMemo = [](DealEntryState &s, const QString &who) { s.edt_maememo = who; };
    const Edit moneyMemo = [](DealEntryState &s, const QString &who) { s.edt_sumemo = who; };
    const Edit invoiceBox = [](DealEntryState &s, const QString &) { s.chb_tax = true; };
    // Sets the quantity to 3 and asks for a rewrite. A line still stored with 2 afterwards shows
    // that the rewrite was refused.
    const Edit lines = [](DealEntryState &s, const QString &) {
        s.maGrid1TV1.front().su = 3;
        SumGoodsLines(s);
        s.MaEditCheck = QStringLiteral("yes");
    };
    const struct {
        const char *name;
        Edit first, second;
        // For example, a tax box and a memo on the same header can both be kept, whereas two
        // memos, or any earlier change followed by a rewrite, can't.
        bool secondSaves; // the two changes touch different columns of the headers
        const char *goodsMemo, *moneyMemo, *tax; // stored at the end
    } cases[] = {
        {"memo, then memo", goodsMemo, goodsMemo, false, "A", "", "N"},
        {"memo, then lines", goodsMemo, lines, false, "A", "", "N"},
        {"money memo, then lines", moneyMemo, lines, false, "", "A", "N"},
        {"invoice box, then lines", invoiceBox, lines, false, "", "", "Y"},
        {"invoice box, then memo", invoiceBox, goodsMemo, true, "B", "", "Y"},
        {"goods memo, then money memo", goodsMemo, moneyMemo, true, "A", "B", "N"},
    };
    auto other = t.openAnother();
    for (const auto &c : cases) {
        // Each case starts without deals. The count of one goods line further down relies on the
        // lines going away together with their headers.
        db::execWrite(db, "delete from maechul_sum");
        const DealEntryState stored = storedGoodsAndMoney();
        // Both copies come from one read, before either is saved. This is what makes the second
        // save the later of two.
        DealEntryState a = stored, b = stored;
        c.first(a, QStringLiteral("A"));
        SaveDeal(db, a, kDay2);
        c.second(b, QStringLiteral("B"));
        if (c.secondSaves) {
            EXPECT_NO_THROW(SaveDeal(*other, b, kDay2)) << c.name;
        } else {
            EXPECT_THROW(SaveDeal(*other, b, kDay2), db::StaleRecord) << c.name;
            EXPECT_EQ(b.MaSelectNO, stored.MaSelectNO) << c.name;
        }
        EXPECT_EQ(headers(db), 2) << c.name;
        EXPECT_EQ(count(db, "select count(*) from maechul"), 1) << c.name;
        EXPECT_EQ(count(db, "select count(*) from maechul where ch_salesu = 2"), 1) << c.name << ": lines rewritten";
        // The headers are looked up by kind because a rewrite would have given them new keys.
        // There is one of each, so a single value is enough.
        const Header goods = header(db, db::scalarInt(db, "select cs_no from maechul_sum where cs_gbcode_first = 'A'"));
        const Header money = header(db, db::scalarInt(db, "select cs_no from maechul_sum where cs_gbcode_first = 'E'"));
        EXPECT_EQ(goods.memo, QLatin1String(c.goodsMemo)) << c.name;
        EXPECT_EQ(money.memo, QLatin1String(c.moneyMemo)) << c.name;
        EXPECT_EQ(goods.tax, QLatin1String(c.tax)) << c.name;
    }
}

// The same race as it happens: two connections reading the stored deal, pausing and saving,
// memo or lines, many rounds. A save that reported success read what the success before it
// wrote; no two successes read the same header.
TEST_F(DealFixture, TwoConnectionsEditingOneStoredDealLoseNoChange)
{
    // Key of the header as first stored. Together with the memo "start" it forms the beginning of
    // the chain followed at the end.
    int first = 0;
    {
        DealEntryState s = newDeal();
        addGoods(s, p1, QStringLiteral("볼트"), 1, 100);
        s.edt_maememo = QStringLiteral("start");
        SaveDeal(db, s, kDay1);
        first = s.MaSelectNO;
    }
    const app::Tdbmdl_f dm; // an empty settings row: the loader's defaults
    const Settings settings(dm.InfoData1);
    constexpr int kRounds = 40;
    struct Success {
        // Describes one accepted save by what it had read and what it left behind. A rewrite
        // changes the key and a memo edit changes the text, so each success produces a new value.
        QString read, wrote; // header key and memo, as "cs_no/memo"
    };
    // Each thread writes only to the slot of its own number, and the slots are read after both
    // have been joined, so no lock is needed.
    std::vector<Success> successes[2];
    int refused[2] = {0, 0};
    std::string failures[2];
    auto computer = [&](int which) {
        // An exception that leaves a thread function ends the whole program, so it is kept as text
        // and checked after the join.
        try {
            // The connection is opened inside the thread that uses it, because Qt does not allow a
            // database connection to be used from another thread.
            db::Database d(QStringLiteral("editor-%1-").arg(which) + QUuid::createUuid().toString());
            d.open(t.settings());
            for (int i = 0; i < kRounds; ++i) {
                DealEntryState s;
                {
                    db::Transaction tx(d); // one snapshot of header and lines
                    const int no = db::scalarInt(d, "select cs_no from maechul_sum where cs_gbcode_first = 'A'");
                    LoadStoredDeal(d, settings, s, no, cu);
                    tx.commit();
                }
                if (s.maGrid1TV1.empty())
                    throw std::runtime_error("the stored deal was read without its line");
                const QString read = QStringLiteral("%1/%2").arg(s.MaSelectNO).arg(s.edt_maememo);
                // Waits 2 to 6 ms between reading and saving, varying with round and computer.
                // Without the gap the two would seldom hold the same deal at once, and there would
                // be nothing to refuse.
                std::this_thread::sleep_for(std::chrono::milliseconds(2 + (i * 7 + which * 3) % 5));
                // One round in three rewrites the lines, shifted between the computers: rounds 0,
                // 3, 6 for the first and 2, 5, 8 for the second. Rewrites thus meet memo edits as
                // well as each other.
                if ((i + which) % 3 == 0) {
                    s.maGrid1TV1.front().su += 1;
                    SumGoodsLines(s);
                    s.MaEditCheck = QStringLiteral("yes");
                } else {
                    s.edt_maememo = QStringLiteral("%1-%2").arg(which).arg(i);
                }
                try {
                    SaveDeal(d, s, kDay2);
                } catch (const db::StaleRecord &) {
                    // A refusal is an expected result here. The change is dropped and the next
                    // round reads the deal afresh.
                    ++refused[which];
                    continue;
                }
                // The key is taken after the save, so following a rewrite it names the new header.
                successes[which].push_back({read, QStringLiteral("%1/%2").arg(s.MaSelectNO).arg(s.edt_maememo)});
            }
        } catch (const std::exception &e) {
            failures[which] = e.what();
        }
    };
    std::thread one(computer, 0), two(computer, 1);
    one.join();
    two.join();
    // A thread that stopped early would leave an incomplete list, so the chain is not examined
    // unless both ran to their end.
    ASSERT_EQ(failures[0], "");
    ASSERT_EQ(failures[1], "");
    EXPECT_GT(refused[0] + refused[1], 0) << "the two computers never met; the test proved nothing";

    // Maps what a save read to what it wrote. If no change was lost, the successes of both
    // computers form one unbroken line, with each value read by at most one of them.
    std::map<QString, QString> chain;
    int forks = 0;
    for (const auto &list : successes)
        for (const Success &s : list)
            if (!chain.emplace(s.read, s.wrote).second)
                ++forks; // two successes from one read: one overwrote the other unseen
    EXPECT_EQ(forks, 0);
    const int goods = db::scalarInt(db, "select cs_no from maechul_sum where cs_gbcode_first = 'A'");
    // Follows the chain from the first stored state, for instance 7/start to 7/0-1 by a memo and
    // on to 9/0-1 by a rewrite.
    QString state = QStringLiteral("%1/start").arg(first);
    size_t links = 0;
    // The bound on links ends the walk even if the entries formed a circle, so a broken result
    // fails the test and does not hang it.
    for (auto it = chain.find(state); it != chain.end() && links <= chain.size(); it = chain.find(state)) {
        state = it->second;
        ++links;
    }
    EXPECT_EQ(links, chain.size()) << "a success that no later save read was overwritten";
    // The last state reached has to be the one in the database, which ties the recorded successes
    // to the stored row.
    EXPECT_EQ(state, QStringLiteral("%1/%2").arg(goods).arg(header(db, goods).memo));
    EXPECT_EQ(headers(db), 1);
}

TEST_F(DealFixture, TwoConnectionsSavingDealsOfOneCustomerLinkEachLineToItsOwnHeader)
{
    constexpr int kDeals = 15;
    // A header of the customer ahead of the generator (as an import from an older database
    // leaves one): a read-back of the customer's largest key would name it every time.
    auto other = t.openAnother();
    // gen_id with a step of 0 reads the generator without advancing it. The 60 headers made below
    // stay far under the 1000 added, so this row keeps the largest key throughout.
    db::execWrite(*other, "insert into maechul_sum (cs_no, cs_cu_no, cs_gbcode_first, cs_salesum, cs_detail) "
                          "values (gen_id(GE_MAECHUL_SUM, 0) + 1000, :c, 'A', 0, 'ahead')", {{"c", cu}});
    std::string failures[2];
    auto computer = [&](int which) {
        try {
            db::Database d(QStringLiteral("computer-%1-").arg(which) + QUuid::createUuid().toString());
            d.open(t.settings());
            for (int i = 0; i < kDeals; ++i) {
                DealEntryState s = newDeal();
                // Each line names its deal, so a line under another deal's header shows.
                const QString tag = QStringLiteral("%1-%2").arg(which).arg(i);
                // Both lines carry the deal's tag as their name, and the prices differ between the
                // computers, 100 against 200. A line under the wrong header shows in the names
                // and, between computers, in the totals too.
                addGoods(s, p1, tag, 1, 100 * (which + 1));
                addGoods(s, p2, tag, 1, 100 * (which + 1));
                addMoney(s, 10);
                SaveDeal(d, s, kDay1);
                // Looks up the header by the key just returned. With two lines of the same name,
                // its summary has to be the tag followed by 외 1.
                if (header(d, s.MaSelectNO).detail != tag + QStringLiteral(" 외 1"))
                    throw std::runtime_error("a key named another deal's header");
            }
        } catch (const std::exception &e) {
            failures[which] = e.what();
        }
    };
    std::thread one(computer, 0), two(computer, 1);
    one.join();
    two.join();
    EXPECT_EQ(failures[0], "");
    EXPECT_EQ(failures[1], "");
    // Two computers, 15 deals each, a goods and a money header per deal make 60, and the header
    // inserted ahead is the one more.
    EXPECT_EQ(headers(db), 4 * kDeals + 1);
    // Looks for lines whose name or group key doesn't fit the header they hang under. With the
    // tags, this finds a line that got into another deal, even one from the same computer.
    EXPECT_EQ(count(db, "select count(*) from maechul m join maechul_sum h on h.cs_no = m.ch_dno "
                        "where h.cs_detail <> m.ch_pr_pummyung || ' 외 1' or h.cs_maech <> m.ch_maech"), 0);
    EXPECT_EQ(count(db, "select count(*) from sugum s join maechul_sum h on h.cs_no = s.su_dno "
                        "where h.cs_maech <> s.su_maech or h.cs_gbcode_first <> 'E'"), 0);
    // Compares each goods header's total with the sum of its lines. The header inserted ahead has
    // no lines, so its sum is null, the comparison is not true and it isn't counted.
    EXPECT_EQ(count(db, "select count(*) from maechul_sum h where h.cs_gbcode_first = 'A' and h.cs_salesum <> "
                        "(select sum(ch_salesum) from maechul where ch_dno = h.cs_no)"), 0);
}

} // namespace
