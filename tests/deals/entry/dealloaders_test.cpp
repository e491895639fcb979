/*
 * Fills, clears and totals a DealEntryState and checks the outcome, partly in memory and partly
 * against a test database. The in-memory tests start from leftover values, so that a reset or sum
 * which skips a field shows up. The round trip saves a deal with SaveDeal, carries only its header
 * keys to a second state and reads the three parts back, which checks saving and loading against
 * each other. In the customer test LoadCustomer has to run first, because it returns the employee
 * and book keys that the next two loaders take.
 */
#include "deals/entry/dealloaders.h"
#include "deals/entry/dealsave.h"
#include "platform/db/query.h"
#include "support/scenario.h"
#include "support/testdb.h"

#include <gtest/gtest.h>

using namespace kovantu;
using namespace kovantu::app;
using namespace kovantu::test;

namespace {

// The stamp is separate from the deal's own date, which SaveDeal finds in dte_date.
const DealStamp kDay = DealStamp::of(QDate(2026, 12, 1), QStringLiteral("user"));

// The four clearing functions run one after the other and only their combined result is checked. A
// field that moves from one function to another therefore keeps this test passing, while a field
// that none of them clears breaks it.
TEST(DealResets, AFreshDealEmptiesEveryPartAndTheLineEditorKeepsTheTaxBox)
{
    DealEntryState s;
    s.InputState = QStringLiteral("edt");
    s.MaEditCheck = QStringLiteral("yes");
    s.maech = QStringLiteral("2024-10-301");
    s.chb_myung = s.chb_tax = s.pnl_discountVisible = true;
    s.MaSelectNO = 5;
    s.MaInsDate = s.SuEdtID = s.HaInsID = QStringLiteral("x");
    s.maGrid1TV1.resize(2);
    s.suGrid1TV1.resize(1);
    s.haGrid1TV1.resize(1);
    s.ced_mae_sum = s.ced_su_sum = s.ced_hal_sum = 9;
    s.edt_maememo = s.edt_sumemo = s.edt_halmemo = QStringLiteral("memo");
    s.pr_no = s.bo_no = 3;
    s.edt_code = s.edt_books = QStringLiteral("x");
    s.ced_salesu = s.ced_won = s.ced_hal_won = 4;
    s.cmb_tax = 3;
    s.cmb_hal_jong = 2;
    s.MaContentInputState = s.SuContentInputState = s.HaContentInputState = QStringLiteral("edt");

    // The text passed here must come out unchanged in edt_discount.
    ResetEntryState(s, QStringLiteral("5"));
    ClearGoodsPart(s);
    ClearMoneyPart(s);
    ClearDiscountPart(s);

    EXPECT_EQ(s.InputState, QStringLiteral("ins"));
    EXPECT_EQ(s.MaEditCheck, QStringLiteral("no"));
    EXPECT_EQ(s.maech, QString());
    EXPECT_FALSE(s.chb_myung || s.chb_tax || s.pnl_discountVisible);
    EXPECT_EQ(s.edt_discount, QStringLiteral("5"));
    EXPECT_EQ(s.MaSelectNO, 0);
    // Joined strings are empty only if each part is, and Qt treats a null and an empty QString as
    // equal.
    EXPECT_EQ(s.MaInsDate + s.SuEdtID + s.HaInsID, QString());
    EXPECT_TRUE(s.maGrid1TV1.empty() && s.suGrid1TV1.empty() && s.haGrid1TV1.empty());
    // The leftovers were all 9, so a forgotten total cannot cancel out against another one in the
    // sum.
    EXPECT_EQ(s.ced_mae_sum + s.ced_su_sum + s.ced_hal_sum, 0);
    EXPECT_EQ(s.edt_maememo + s.edt_sumemo + s.edt_halmemo, QString());
    EXPECT_EQ(s.pr_no + s.bo_no, 0);
    EXPECT_EQ(s.edt_code + s.edt_books, QString());
    EXPECT_EQ(s.ced_salesu + s.ced_won + s.ced_hal_won, 0);
    EXPECT_EQ(s.cmb_hal_jong, 0) << "the discount kind starts at 에누리";
    EXPECT_EQ(s.MaContentInputState + s.SuContentInputState + s.HaContentInputState, QStringLiteral("insinsins"));
    EXPECT_EQ(s.cmb_tax, 3) << "the tax box keeps the last choice";

    s.cu_no = 4;
    s.clas = QStringLiteral("C");
    s.LastJan = s.safewon = 10;
    s.edt_customer = s.edt_add2 = QStringLiteral("x");
    s.da_no = 2;
    s.edt_damdang = s.edt_da_hand = QStringLiteral("x");
    ClearCustomer(s);
    ClearEmployee(s);
    EXPECT_EQ(s.cu_no + s.da_no, 0);
    // The class falls back to A and does not become empty like the other customer texts.
    EXPECT_EQ(s.clas, QStringLiteral("A"));
    EXPECT_EQ(s.LastJan + s.safewon, 0);
    EXPECT_EQ(s.edt_customer + s.edt_add2 + s.edt_damdang + s.edt_da_hand, QString());
}

// The first round runs on empty grids with 7 left in three totals. A sum function that returned
// early when there are no rows would leave that 7 standing.
TEST(DealTotals, TotalsAreTheSumsOfTheGridsAndZeroWhenEmpty)
{
    DealEntryState s;
    s.ced_sumgum = s.ced_su_sum = s.ced_hal_sum = 7;
    SumGoodsLines(s);
    SumMoneyRows(s);
    SumDiscountRows(s);
    EXPECT_EQ(s.ced_sumgum + s.ced_sumvat + s.ced_mae_sum + s.ced_su_sum + s.ced_hal_sum, 0);
    GoodsLine a, b;
    a.gum = 1000, a.vat = 100, a.sum = 1100;
    // A negative line is simply added: 1000 - 300 = 700 net, 100 + 0 = 100 tax and 1100 - 300 =
    // 800 in total.
    b.gum = -300, b.vat = 0, b.sum = -300;
    s.maGrid1TV1 = {a, b};
    // 400 + 50.5 = 450.5, which binary floating point holds exactly, so the plain comparison below
    // is enough.
    s.suGrid1TV1 = {{"", "", 400, 1}, {"", "", 50.5, 2}};
    s.haGrid1TV1 = {{"", 30, 0, "1"}, {"", 20, 0, "9"}};
    SumGoodsLines(s);
    SumMoneyRows(s);
    SumDiscountRows(s);
    EXPECT_EQ(s.ced_sumgum, 700);
    EXPECT_EQ(s.ced_sumvat, 100);
    EXPECT_EQ(s.ced_mae_sum, 800);
    EXPECT_EQ(s.ced_su_sum, 450.5);
    EXPECT_EQ(s.ced_hal_sum, 50);
}

// Members are initialised in the order they are declared, so t must stay before db, and db before
// the keys that are inserted through it. GoogleTest builds a new fixture for each test.
struct LoaderFixture : ::testing::Test {
    TestDatabase t;
    db::Database &db = t.db();
    // The balance -2500 must come back as LastJan and edt_lastjan when the customer is loaded.
    int cu = addCustomer(db, "C1", -2500);
    int book = addBook(db, "B1", 0);
    int product = addProduct(db, "P1", 0);
};

TEST_F(LoaderFixture, AStoredDealLoadsInInsertionOrderAndAnUnknownDiscountCodeGoesBackUnchanged)
{
    DealEntryState s;
    s.dte_date = QStringLiteral("2024-10-30");
    s.cu_no = cu;
    s.mae_gerae = QStringLiteral("A");
    s.su_gerae = QStringLiteral("E");
    s.hal_gerae = QStringLiteral("G");
    for (const QString &name : {QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z")}) {
        GoodsLine l;
        l.pummyung = name;
        l.code = name + QStringLiteral("1");
        // Only Y points to a product. X and Z carry key 0, so lines without a product make the
        // round trip too.
        l.prno = name == QLatin1String("Y") ? product : 0;
        l.su = 2;
        l.dan = 50;
        l.gum = 100;
        l.vat = 10;
        l.sum = 110;
        l.prvat = name == QLatin1String("Z") ? QStringLiteral("N") : QStringLiteral("O");
        s.maGrid1TV1.push_back(l);
    }
    s.suGrid1TV1 = {{"B1", "통장", 70, book}};
    // The second row has code 7 and no kind name. It must survive loading and saving although no
    // name belongs to it.
    s.haGrid1TV1 = {{"장려금", 5, 0, "2"}, {"", 6, 0, "7"}};
    SumGoodsLines(s);
    SumMoneyRows(s);
    SumDiscountRows(s);
    SaveDeal(db, s, kDay);

    DealEntryState loaded;
    // SaveDeal left the header keys in s. They are all the second state gets, so whatever else it
    // holds after loading came from the database.
    loaded.MaSelectNO = s.MaSelectNO;
    loaded.SuSelectNO = s.SuSelectNO;
    loaded.HaSelectNO = s.HaSelectNO;
    loaded.haGrid1TV1.resize(4); // what the grid held before is replaced
    LoadGoodsLines(db, loaded);
    LoadMoneyRows(db, loaded);
    LoadDiscountRows(db, loaded);

    // A wrong count ends the test here, because the checks below index into the lines.
    ASSERT_EQ(loaded.maGrid1TV1.size(), 3u);
    QString order;
    for (const GoodsLine &l : loaded.maGrid1TV1)
        order += l.pummyung;
    EXPECT_EQ(order, QStringLiteral("XYZ"));
    const GoodsLine &y = loaded.maGrid1TV1[1];
    EXPECT_EQ(y.prno, product);
    EXPECT_EQ(y.code, QStringLiteral("Y1"));
    EXPECT_EQ(y.su, 2);
    EXPECT_EQ(y.sum, 110);
    EXPECT_GT(y.id, loaded.maGrid1TV1[0].id);
    EXPECT_EQ(y.edno, 0);
    EXPECT_EQ(loaded.maGrid1TV1[2].prvat, QStringLiteral("N"));
    EXPECT_EQ(loaded.ced_mae_sum, 330);
    ASSERT_EQ(loaded.suGrid1TV1.size(), 1u);
    EXPECT_EQ(loaded.suGrid1TV1[0].bono, book);
    EXPECT_EQ(loaded.suGrid1TV1[0].books, QStringLiteral("통장"));
    EXPECT_EQ(loaded.ced_su_sum, 70);
    ASSERT_EQ(loaded.haGrid1TV1.size(), 2u);
    EXPECT_EQ(loaded.haGrid1TV1[0].jong, QStringLiteral("장려금"));
    EXPECT_EQ(loaded.haGrid1TV1[1].jong, QString());
    // The kind name stays empty for code 7, but the code itself is kept, and that is what lets a
    // later save write it back.
    EXPECT_EQ(loaded.haGrid1TV1[1].gbcodefirst, QStringLiteral("7"));
    EXPECT_EQ(loaded.ced_hal_sum, 11);

    // Saving the loaded discount rows again writes the unknown code back as it was.
    loaded.InputState = QStringLiteral("edt");
    loaded.HaEditCheck = QStringLiteral("yes");
    // No header loader runs in this test, so date, customer and kinds are copied by hand. OldDate
    // equals dte_date, so the edit brings no change of date.
    loaded.dte_date = loaded.OldDate = s.dte_date;
    loaded.cu_no = cu;
    loaded.mae_gerae = s.mae_gerae;
    loaded.su_gerae = s.su_gerae;
    loaded.hal_gerae = s.hal_gerae;
    SaveDeal(db, loaded, kDay);
    // The inner query sorts by su_no so that the joined text follows the row order. Rows added a
    // second time would show up as extra codes after 2,7.
    EXPECT_EQ(db::scalarText(db, "select list(su_gbcode_last, ',') from (select su_gbcode_last from sugum "
                                 "where su_dno = :d order by su_no)", {{"d", loaded.HaSelectNO}}),
              QStringLiteral("2,7"));
    EXPECT_EQ(presentValueMismatches(db), QString());
}

TEST_F(LoaderFixture, TheCustomerAreaAndTheTaxTypeOfNewLines)
{
    const int da = db::insertReturningKey(db, "insert into damdang (da_code, da_name, da_hand) values "
                                              "('D1', '김사원', '010-1')", "da_no");
    db::execWrite(db, "update customer set cu_nick = '가나상사', cu_tax = 'N', cu_class = 'C', cu_safewon = 9000, "
                      "cu_tel1 = '02-1', cu_cadd1 = '서울', cu_da_no = :da, cu_bo_no = :bo where cu_no = :c",
                  {{"da", da}, {"bo", book}, {"c", cu}});
    const struct {
        TaxTypeSource source;
        QString cutax;
        int box;
    } cases[] = {{TaxTypeSource::Customer, "N", 2}, {TaxTypeSource::Product, "I", 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.cutax.toStdString());
        DealEntryState s;
        s.cu_no = cu;
        // Neither case expects index 4, so a box that was left untouched fails.
        s.cmb_tax = 4;
        const LoadedCustomer more = LoadCustomer(db, s, c.source);
        EXPECT_EQ(s.cutax, c.cutax);
        EXPECT_EQ(s.cmb_tax, c.box);
        EXPECT_EQ(s.edt_customer, QStringLiteral("가나상사"));
        EXPECT_EQ(s.edt_cucode, QStringLiteral("C1"));
        EXPECT_EQ(s.clas, QStringLiteral("C"));
        EXPECT_EQ(s.LastJan, -2500);
        EXPECT_EQ(s.edt_lastjan, -2500);
        EXPECT_EQ(s.safewon, 9000);
        EXPECT_EQ(s.edt_tel1, QStringLiteral("02-1"));
        EXPECT_EQ(s.edt_add1, QStringLiteral("서울"));
        LoadCustomerEmployee(db, s, more.cu_da_no);
        LoadCustomerBook(db, s, more.cu_bo_no);
        EXPECT_EQ(s.da_no, da);
        EXPECT_EQ(s.edt_damdang, QStringLiteral("김사원"));
        EXPECT_EQ(s.edt_da_hand, QStringLiteral("010-1"));
        EXPECT_EQ(s.bo_no, book);
        EXPECT_EQ(s.edt_bookscode, QStringLiteral("B1"));
    }
    // No employee and no book: keys 0 and empty boxes, also over what was shown before.
    DealEntryState s;
    // These values belong to an earlier choice. Key 0 must overwrite them, not just skip the
    // loading.
    s.da_no = 7;
    s.edt_dacode = QStringLiteral("old");
    s.bo_no = 7;
    s.edt_books = QStringLiteral("old");
    LoadCustomerEmployee(db, s, 0);
    LoadCustomerBook(db, s, 0);
    EXPECT_EQ(s.da_no + s.bo_no, 0);
    EXPECT_EQ(s.edt_dacode + s.edt_books, QString());
}

// Unknown and empty letters share index 0 with I, so the index alone does not tell whether the
// letter was really I.
TEST(DealTaxBox, LettersSelectTheirIndexAndAnythingElseIncluded)
{
    const struct {
        QString letter;
        int index;
    } cases[] = {{"I", 0}, {"O", 1}, {"N", 2}, {"Z", 3}, {"E", 4}, {"X", 0}, {"", 0}};
    for (const auto &c : cases)
        EXPECT_EQ(taxBoxIndex(c.letter), c.index) << c.letter.toStdString();
}

} // namespace
