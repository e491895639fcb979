/*
 * Checks how the header of a deal becomes a printed statement: its lines, its memos, the
 * customer's identity and the balances before and after. The tests put customers, headers and
 * goods lines into a test database, pass the key of a header to SpecData or SpecDataCust and
 * compare the filled StatementPrint. Headers move the customer's balance as they are inserted, and
 * the order of their keys decides which deals count as earlier, so the order of insertion matters.
 * On the sale side the footer follows before + total − deposit = after; on the purchase side both
 * signs turn round.
 */
#include "documents/statements/specdata.h"

#include "app/dbmdl.h"
#include "app/settings.h"
#include "platform/db/query.h"
#include "platform/text/cp949.h"
#include "support/scenario.h"
#include "support/testdb.h"

#include <gtest/gtest.h>

using namespace kovantu;
using namespace kovantu::statements;

namespace {

const QString kDate = QStringLiteral("2024-03-05");

// Holds one database, one employee and the settings for a test. The helpers write rows directly,
// and spec() reads them back as a statement.
class Statement : public ::testing::Test {
protected:
    Statement()
    {
        dm.FDConnection1.open(t.settings());
        // These two messages are expected as Memo1 and Memo2. They have to be stored before
        // InfoSetting, because the statement reads them from the loaded settings.
        db::execWrite(db(), QStringLiteral("update myinfo set ga_newmessage1 = '감사합니다', ga_newmessage2 = '또 오세요'"));
        dm.InfoSetting();
        // header() enters this employee in each header it makes, which is where the expected name
        // "김담당" comes from.
        employee = db::insertReturningKey(
            db(), QStringLiteral("insert into damdang (da_code, da_name) values ('kim', '김담당')"), QStringLiteral("da_no"));
    }

    db::Database &db() { return dm.FDConnection1; }

    // Customers are numbered C1, C2 and so on within a test. The opening amount is the balance
    // before the first deal; all share the same contact data, each field with a different text so
    // that a mix-up would show.
    int customer(double opening)
    {
        const int c = test::addCustomer(db(), QStringLiteral("C%1").arg(++customers), opening);
        db::execWrite(db(),
                      QStringLiteral("update customer set cu_nick = '가나상사', cu_saupcode = '123-45-67890', cu_daepyo = '홍길동',"
                                     " cu_cadd1 = '서울시', cu_cadd2 = '중구', cu_uptae = '도매', cu_jongmok = '잡화',"
                                     " cu_tel1 = '02-111', cu_fax = '02-222', cu_email = 'a@x', cu_email2 = 'b@y'"
                                     " where cu_no = :c"),
                      {{"c", c}});
        return c;
    }
    // A header of a group (empty group: alone).
    int header(const QString &kind, int cu, double total, const QString &group = {}, const QString &memo = {},
               const QString &date = kDate)
    {
        // Inserting the header already moves the customer's balance; the group, the memo and the
        // employee are added afterwards and leave the amounts alone.
        const int h = test::addDealHeader(db(), kind, cu, total, date);
        db::execWrite(db(), QStringLiteral("update maechul_sum set cs_maech = :g, cs_memo = :m, cs_da_no = :d where cs_no = :h"),
                      {{"g", group}, {"m", memo}, {"d", employee}, {"h", h}});
        return h;
    }
    // Adds a goods line under a header without changing the header's total or the balance, so the
    // caller keeps the lines and the header in agreement. The total includes VAT: 110 000 splits
    // into a supply of 100 000 and 10 000 VAT.
    void line(int h, const QString &kind, int cu, const QString &name, double qty, double price, double total)
    {
        db::execWrite(db(),
                      QStringLiteral("insert into maechul (ch_date, ch_dno, ch_gbcode_first, ch_cu_no, ch_pr_code, "
                                     "ch_pr_pummyung, ch_pr_gukuk, ch_pr_danwi, ch_salesu, ch_saledan, ch_salegum, "
                                     "ch_salevat, ch_salesum) values (:date, :h, :k, :cu, 'P1', :name, '10kg', 'EA', "
                                     ":q, :p, :s, :v, :t)"),
                      {{"date", kDate}, {"h", h}, {"k", kind}, {"cu", cu}, {"name", name}, {"q", qty}, {"p", price},
                       {"s", total / 1.1}, {"v", total - total / 1.1}, {"t", total}});
    }
    // Starts from an empty statement each time, so nothing carries over between calls. Whether the
    // header was found is left in found.
    StatementPrint spec(int no)
    {
        StatementPrint p;
        found = SpecData(db(), app::Settings(dm.InfoData1), no, p);
        return p;
    }

    // Declared before dm, so it is destroyed after it: the connection is gone before its database
    // is.
    test::TestDatabase t;
    app::Tdbmdl_f dm;
    int employee = 0;
    int customers = 0;
    bool found = false;
};

// The amounts in the order used by the short lists in the tests: money paid, total of the lines,
// balance before, balance after.
struct Footer {
    double deposit, total, bremain, cremain;
};
void expectFooter(const StatementPrint &p, Footer f)
{
    EXPECT_EQ(p.Tail.Deposit, f.deposit);
    EXPECT_EQ(p.Tail.Total, f.total);
    EXPECT_EQ(p.Tail.Bremain, f.bremain);
    EXPECT_EQ(p.Tail.Cremain, f.cremain);
}

} // namespace

TEST_F(Statement, AMoneyPartAlonePrintsTheDepositSlipLineOnEitherSide)
{
    // A collection of 40 000 leaves cu_nowwon at 100 000; a payment of 40 000 raises it to 100 000.
    const int cu = customer(140000);
    const int collection = header(QStringLiteral("E"), cu, 40000);
    ASSERT_EQ(test::customerBalance(db(), cu), 100000);
    StatementPrint p = spec(collection);
    ASSERT_TRUE(found);
    EXPECT_EQ(p.SpecDealKind, QStringLiteral("E"));
    ASSERT_EQ(p.Info.Body_Count, 1);
    ASSERT_EQ(p.Print_Data.size(), 1u);
    // With neither goods nor a discount to list, one line stands in for them. Its amounts are 0,
    // since the money itself belongs in the footer as the deposit.
    EXPECT_EQ(p.Print_Data[0].ItemName, kDepositSlipLine);
    EXPECT_EQ(p.Print_Data[0].sTotal, 0);
    EXPECT_EQ(p.Print_Data[0].sSupplyPr, 0);
    EXPECT_TRUE(p.Print_Data[0].ItemCode.isEmpty());
    // 140 000 before, less the 40 000 collected, leaves 100 000.
    expectFooter(p, {40000, 0, 140000, 100000});

    const int supplier = customer(60000);
    const int payment = header(QStringLiteral("F"), supplier, 40000);
    p = spec(payment);
    EXPECT_EQ(p.Print_Data.at(0).ItemName, kDepositSlipLine);
    // A payment goes the other way: 60 000 + 40 000 = 100 000.
    expectFooter(p, {40000, 0, 60000, 100000});
}

TEST_F(Statement, AGroupPrintsWholeFromAnyOfItsPartsWithTheGivenKind)
{
    // Sale 110 000 in two lines, collection 50 000, discount 10 000; cu_nowwon ends at 300 000.
    const int cu = customer(250000);
    const QString g = QStringLiteral("2024-03-05-1");
    const int sale = header(QStringLiteral("A"), cu, 110000, g, QStringLiteral("물품;"));
    line(sale, QStringLiteral("A"), cu, QStringLiteral("사과"), 10, 6000, 60000);
    line(sale, QStringLiteral("A"), cu, QStringLiteral("배"), 5, 10000, 50000);
    const int collection = header(QStringLiteral("E"), cu, 50000, g, QStringLiteral("현금;"));
    const int discount = header(QStringLiteral("G"), cu, 10000, g, QStringLiteral("에누리"));
    // 250 000 + 110 000 − 50 000 − 10 000 = 300 000.
    ASSERT_EQ(test::customerBalance(db(), cu), 300000);

    const StatementPrint fromSale = spec(sale);
    EXPECT_EQ(fromSale.SpecDealKind, QStringLiteral("A"));
    // Two goods lines and the discount. The collection of the group adds no line; it shows only as
    // the deposit.
    ASSERT_EQ(fromSale.Print_Data.size(), 3u);
    EXPECT_EQ(fromSale.Info.Body_Count, 3);
    const TSpecifi_Body &first = fromSale.Print_Data[0];
    EXPECT_EQ(first.Idx, 1);
    EXPECT_EQ(first.sNo, 1);
    EXPECT_TRUE(first.ItemDate.isEmpty());
    EXPECT_EQ(first.ItemCode, QStringLiteral("P1"));
    EXPECT_EQ(first.ItemName, QStringLiteral("사과"));
    EXPECT_EQ(first.ItemType, QStringLiteral("10kg"));
    EXPECT_EQ(first.sunt, QStringLiteral("EA"));
    EXPECT_EQ(first.sQuantity, 10);
    EXPECT_EQ(first.UntCost, 6000);
    EXPECT_EQ(first.sTotal, 60000);
    EXPECT_EQ(fromSale.Print_Data[1].ItemName, QStringLiteral("배"));
    const TSpecifi_Body &last = fromSale.Print_Data[2];
    EXPECT_EQ(last.Idx, 3);
    EXPECT_EQ(last.ItemName, kDiscountLine);
    // The discount is stored as a positive 10 000 and printed as a negative line, without
    // quantity, price or tax.
    EXPECT_EQ(last.sSupplyPr, -10000);
    EXPECT_EQ(last.sTotal, -10000);
    EXPECT_EQ(last.sQuantity, 0);
    EXPECT_EQ(last.UntCost, 0);
    EXPECT_EQ(last.sTax, 0);
    // The total is net of the discount, 110 000 − 10 000 = 100 000. The balance before is the one
    // ahead of the whole group: 300 000 − 100 000 + 50 000 = 250 000.
    expectFooter(fromSale, {50000, 100000, 250000, 300000});
    EXPECT_EQ(fromSale.Tail.Memo1, QStringLiteral("감사합니다"));
    EXPECT_EQ(fromSale.Tail.Memo2, QStringLiteral("또 오세요"));
    // The memos of the parts follow each other in the order of the headers with nothing put
    // between them; the semicolons belong to the stored texts.
    EXPECT_EQ(fromSale.Tail.Memo3, QStringLiteral("물품;현금;에누리"));
    EXPECT_EQ(fromSale.Info.WrDate, kDate);
    EXPECT_EQ(fromSale.Info.CaffName, QStringLiteral("김담당"));
    EXPECT_EQ(fromSale.Info.BussNum, QStringLiteral("123-45-67890"));
    EXPECT_EQ(fromSale.Info.ComName, QStringLiteral("거래처 C1"));
    EXPECT_EQ(fromSale.Info.Name, QStringLiteral("홍길동"));
    // Joining two fields checks both at once, and a swap of the two would show as well.
    EXPECT_EQ(fromSale.Info.Addr1 + fromSale.Info.Addr2, QStringLiteral("서울시중구"));
    EXPECT_EQ(fromSale.Info.BCondi + fromSale.Info.BItem, QStringLiteral("도매잡화"));
    EXPECT_EQ(fromSale.Info.TelNum + fromSale.Info.FaxNum, QStringLiteral("02-11102-222"));
    EXPECT_EQ(fromSale.Info.MailAdd + fromSale.Info.MailAdd2, QStringLiteral("a@xb@y"));
    EXPECT_EQ(fromSale.Info.cu_no, cu);
    EXPECT_EQ(fromSale.Info.cu_code, QStringLiteral("C1"));
    EXPECT_EQ(fromSale.Info.cu_nick, QStringLiteral("가나상사"));
    // The staging table holds the same lines.
    ASSERT_EQ(fromSale.dxMDBody.size(), 3u);
    EXPECT_EQ(fromSale.dxMDBody[2].m_item, kDiscountLine);

    // Asked for by its collection or its discount, the group gives the same lines, footer and
    // memo; only the deal kind is that of the header asked for.
    for (const int part : {collection, discount}) {
        const StatementPrint p = spec(part);
        EXPECT_EQ(p.SpecDealKind, part == collection ? QStringLiteral("E") : QStringLiteral("G"));
        ASSERT_EQ(p.Print_Data.size(), 3u);
        EXPECT_EQ(p.Print_Data[0].ItemName, QStringLiteral("사과"));
        EXPECT_EQ(p.Print_Data[2].ItemName, kDiscountLine);
        expectFooter(p, {50000, 100000, 250000, 300000});
        EXPECT_EQ(p.Tail.Memo3, fromSale.Tail.Memo3);
    }
}

TEST_F(Statement, ThePurchaseSideAndAReturnMoveTheBalanceTheOtherWay)
{
    // Purchase 100 000, payment 30 000, payment discount 5 000 after a balance of −200 000.
    const int supplier = customer(-200000);
    const QString g = QStringLiteral("2024-03-05-9");
    const int purchase = header(QStringLiteral("B"), supplier, 100000, g);
    line(purchase, QStringLiteral("B"), supplier, QStringLiteral("원단"), 100, 1000, 100000);
    header(QStringLiteral("F"), supplier, 30000, g);
    header(QStringLiteral("H"), supplier, 5000, g);
    // −200 000 − 100 000 + 30 000 + 5 000 = −265 000: the purchase lowers the balance, the payment
    // and its discount raise it.
    ASSERT_EQ(test::customerBalance(db(), supplier), -265000);
    StatementPrint p = spec(purchase);
    EXPECT_EQ(p.SpecDealKind, QStringLiteral("B"));
    ASSERT_EQ(p.Print_Data.size(), 2u);
    EXPECT_EQ(p.Print_Data[1].sTotal, -5000);
    // The total is 100 000 − 5 000 = 95 000, and −200 000 − 95 000 + 30 000 = −265 000.
    expectFooter(p, {30000, 95000, -200000, -265000});

    // A purchase return prints its negative line and raises the balance.
    const int other = customer(-50000);
    // The return is stored with a negative total, so taking it off the balance adds 20 000.
    const int ret = header(QStringLiteral("C"), other, -20000);
    line(ret, QStringLiteral("C"), other, QStringLiteral("원단"), -20, 1000, -20000);
    p = spec(ret);
    ASSERT_EQ(p.Print_Data.size(), 1u);
    EXPECT_EQ(p.Print_Data[0].sQuantity, -20);
    EXPECT_EQ(p.Print_Data[0].sTotal, -20000);
    expectFooter(p, {0, -20000, -50000, -30000});
    EXPECT_EQ(test::customerBalance(db(), other), -30000);
}

TEST_F(Statement, TheBalanceBeforeUndoesLaterDealsButNotSameDayOnesWithASmallerKey)
{
    const int cu = customer(0);
    header(QStringLiteral("A"), cu, 1000, {}, {}, kDate);                  // same day, smaller key: earlier
    const int printed = header(QStringLiteral("A"), cu, 2000, {}, {}, kDate);
    header(QStringLiteral("A"), cu, 4000, {}, {}, kDate);                  // same day, larger key: later
    header(QStringLiteral("E"), cu, 500, {}, {}, QStringLiteral("2024-03-06")); // a later day
    header(QStringLiteral("A"), cu, 8000, {}, {}, QStringLiteral("2024-02-01")); // larger key, earlier day
    // 1 000 + 2 000 + 4 000 − 500 + 8 000 = 14 500, the balance after all five deals.
    ASSERT_EQ(test::customerBalance(db(), cu), 14500);
    const StatementPrint p = spec(printed);
    // The balance before is worked back from the present one: 14 500 less the later sale of 4 000,
    // plus the later collection of 500, less the printed 2 000 gives 9 000. That is the 1 000 and
    // the 8 000, so the date decides first and the key only within a day.
    EXPECT_EQ(p.Tail.Bremain, 9000);
    EXPECT_EQ(p.Tail.Cremain, 11000);
    // A goods part without lines and no discount: no line at all.
    EXPECT_EQ(p.Info.Body_Count, 0);
}

TEST_F(Statement, ADiscountAloneAndLongTextsCutToTheStagingWidths)
{
    const int cu = customer(30000);
    const int discount = header(QStringLiteral("G"), cu, 3000);
    StatementPrint p = spec(discount);
    ASSERT_EQ(p.Print_Data.size(), 1u);
    EXPECT_EQ(p.Print_Data[0].ItemName, kDiscountLine);
    EXPECT_EQ(p.Print_Data[0].sSupplyPr, -3000);
    // Without goods the total is the discount alone, −3 000, and 30 000 − 3 000 = 27 000.
    expectFooter(p, {0, -3000, 30000, 27000});

    // 40 syllables are 80 CP949 bytes: the item keeps the first 35.
    const QString longName = QString(40, QChar(u'가'));
    const int sale = header(QStringLiteral("A"), cu, 1000);
    line(sale, QStringLiteral("A"), cu, longName, 1, 1000, 1000);
    p = spec(sale);
    ASSERT_EQ(p.Print_Data.size(), 1u);
    // The cut shows in the printed line as well as in the staging row, where 35 syllables of two
    // bytes make 70.
    EXPECT_EQ(p.Print_Data[0].ItemName, QString(35, QChar(u'가')));
    EXPECT_EQ(text::cp949Width(p.dxMDBody[0].m_item), 70);
}

TEST_F(Statement, TheCallersIdentityStaysAndAGoneHeaderGivesAnEmptyStatement)
{
    const int cu = customer(0);
    const int sale = header(QStringLiteral("A"), cu, 5000);
    StatementPrint p;
    // Name, business number and telephone are set to texts that differ from the customer's record,
    // so that a value taken from the database would be noticed.
    p.Info.ComName = QStringLiteral("화면의 상호");
    p.Info.BussNum = QStringLiteral("999-99-99999");
    p.Info.TelNum = QStringLiteral("010-0000");
    p.Info.CaffName = QStringLiteral("지울 값");
    const app::Settings settings(dm.InfoData1);
    ASSERT_TRUE(SpecDataCust(db(), settings, sale, p));
    EXPECT_EQ(p.Info.ComName, QStringLiteral("화면의 상호"));
    EXPECT_EQ(p.Info.BussNum, QStringLiteral("999-99-99999"));
    EXPECT_EQ(p.Info.TelNum, QStringLiteral("010-0000"));
    // The employee's name is not part of the kept identity: the text set above gives way to the
    // one from the header.
    EXPECT_EQ(p.Info.CaffName, QStringLiteral("김담당"));
    EXPECT_EQ(p.Info.cu_nick, QStringLiteral("가나상사"));
    EXPECT_EQ(p.Tail.Cremain, 5000);

    // The second call gets the same p, still full from the first, so the checks below show that
    // the old contents are cleared and not just left unfilled.
    db::execWrite(db(), QStringLiteral("delete from maechul_sum where cs_no = :h"), {{"h", sale}});
    EXPECT_FALSE(SpecDataCust(db(), settings, sale, p));
    EXPECT_TRUE(p.SpecDealKind.isEmpty());
    // With the header gone even the identity set by the caller is emptied, although the first call
    // kept it.
    EXPECT_TRUE(p.Info.ComName.isEmpty());
    EXPECT_TRUE(p.Info.cu_nick.isEmpty());
    EXPECT_EQ(p.Info.Body_Count, 0);
    EXPECT_TRUE(p.Print_Data.empty());
    EXPECT_TRUE(p.dxMDBody.empty());
    EXPECT_EQ(p.Tail.Bremain, 0);
    EXPECT_EQ(p.Tail.Cremain, 0);
    EXPECT_TRUE(p.Tail.Memo1.isEmpty());
}
