/*
 * Exercises loading a stored deal back into the entry state and saving it again, against a real
 * test database. A fixture seeds one customer, two books, two products and two employees; its
 * helper builds a deal from up to three parts (goods, money, discount) and stores it through
 * SaveDeal, which leaves the new header keys in the returned state. The tests then load by one of
 * those keys, compare state and view with what was stored, and in the last one save the loaded
 * state again. Settings are read through the data module, so a changed setting is followed by
 * InfoSetting before it is used.
 */
#include "deals/entry/storeddeal.h"

#include "app/dbmdl.h"
#include "app/settings.h"
#include "deals/entry/dealloaders.h"
#include "deals/entry/dealopening.h"
#include "deals/entry/dealsave.h"
#include "fakeopeners.h"
#include "platform/db/query.h"
#include "support/scenario.h"
#include "support/testdb.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <gtest/gtest.h>

#include <ostream>

using namespace kovantu;
using namespace kovantu::app;
using namespace kovantu::test;

namespace {

// Two stamps with different dates and users, so an assertion can tell a creation stamp that was
// kept from an edit stamp that was newly written.
const DealStamp kSaved = DealStamp::of(QDate(2024, 3, 2), QStringLiteral("saver"));
const DealStamp kEdited = DealStamp::of(QDate(2024, 4, 9), QStringLiteral("editor"));

// Sale and purchase caption all three parts. The two return sets below leave the money and
// discount captions empty and both flags false, in line with kinds C and D, which load with a
// goods side only.
const DealCaptions kSale{"매출", "수금", "수금할인", "매출", true, true};
const DealCaptions kPurchase{"매입", "지불", "지불할인", "매입", true, true};
const DealCaptions kReturnOut{"반품출고", "", "", "반품출고", false, false};
const DealCaptions kReturnIn{"반품입고", "", "", "반품입고", false, false};

// Member order matters: db is a reference bound to dm.FDConnection1, so dm must be declared before
// it, and t comes first so that the test database is destroyed after the connection that uses it.
struct StoredDealFixture : ::testing::Test {
    TestDatabase t;
    Tdbmdl_f dm;
    db::Database &db = dm.FDConnection1;
    int cu = 0, da = 0, da2 = 0, book = 0, book2 = 0, p1 = 0, p2 = 0;

    StoredDealFixture()
    {
        dm.FDConnection1.open(t.settings());
        cu = addCustomer(db, "C1", 0);
        book = addBook(db, "B1", 0);
        book2 = addBook(db, "B2", 0);
        p1 = addProduct(db, "P1", 100);
        p2 = addProduct(db, "P2", 100);
        // The first employee becomes the customer's own (cu_da_no) while deal() uses the second,
        // so a load that took the employee from the customer instead of the stored deal would show
        // D1 and fail.
        da = db::insertReturningKey(db, "insert into damdang (da_code, da_name, da_hand) values ('D1', '김사원', '010-1')",
                                    "da_no");
        da2 = db::insertReturningKey(db, "insert into damdang (da_code, da_name, da_hand) values ('D2', '이대리', '010-2')",
                                     "da_no");
        db::execWrite(db, "update customer set cu_nick = '가나상사', cu_class = 'B', cu_safewon = 1000, cu_da_no = :da, "
                          "cu_bo_no = :bo where cu_no = :c",
                      {{"da", da}, {"bo", book}, {"c", cu}});
        updateSettings(db, {{"ki_pr_where", "제품"}, {"ki_vat_order", "거래처"}});
        dm.InfoSetting();
    }
    // Built anew from InfoData1 on each call, so a test that changes a setting must run
    // updateSettings and then InfoSetting before asking for it.
    Settings settings() const { return Settings(dm.InfoData1); }

    // A deal as the entry window saves it: the parts whose kind letter is given.
    DealEntryState deal(const QString &goods, const QString &money, const QString &discount)
    {
        DealEntryState s;
        s.WorkKind = QStringLiteral("ins");
        s.dte_date = QStringLiteral("2024-03-02");
        s.cu_no = cu;
        s.edt_cucode = QStringLiteral("C1");
        s.edt_customer = QStringLiteral("가나상사");
        s.da_no = da2;
        s.edt_dacode = QStringLiteral("D2");
        s.edt_damdang = QStringLiteral("이대리");
        s.mae_gerae = goods;
        s.su_gerae = money;
        s.hal_gerae = discount;
        if (!goods.isEmpty()) {
            // With a price of 1000 and a tenth of it as VAT, the quantities 2 and 5 give line sums
            // of 2200 and 5500, so the goods part totals 7700.
            for (auto [product, su] : {std::pair{p1, 2.0}, std::pair{p2, 5.0}}) {
                GoodsLine l;
                l.prno = product;
                l.code = QStringLiteral("P%1").arg(product);
                l.pummyung = QStringLiteral("품목 %1").arg(product);
                l.su = su;
                l.dan = 1000;
                l.gum = su * 1000;
                l.vat = su * 100;
                l.sum = su * 1100;
                l.prvat = QStringLiteral("O");
                s.maGrid1TV1.push_back(l);
            }
            s.edt_maememo = QStringLiteral("물품 메모");
            s.chb_myung = true;
        }
        if (!money.isEmpty()) {
            s.suGrid1TV1 = {{QStringLiteral("B1"), QStringLiteral("통장 B1"), 3000, book},
                            {QStringLiteral("B2"), QStringLiteral("통장 B2"), 1500, book2}};
            s.edt_sumemo = QStringLiteral("결제 메모");
        }
        if (!discount.isEmpty()) {
            s.haGrid1TV1 = {{discountKindWord("1"), 200, 0, "1"}, {discountKindWord("3"), 50, 0, "3"}};
            s.edt_halmemo = QStringLiteral("할인 메모");
        }
        // The totals are computed from the rows before SaveDeal runs, since the rows above were
        // filled in directly. Money comes to 3000 + 1500 = 4500 and discount to 200 + 50 = 250.
        SumGoodsLines(s);
        SumMoneyRows(s);
        SumDiscountRows(s);
        SaveDeal(db, s, kSaved);
        return s;
    }
    // Every stored column of the deal's headers, lines and rows.
    QString stored(const DealEntryState &s)
    {
        QString out;
        const auto dump = [&](const QString &sql, int no) {
            QSqlQuery q = db::exec(db, sql, {{"n", no}});
            while (q.next())
                for (int i = 0; i < q.record().count(); ++i)
                    out += q.value(i).toString() + QLatin1Char('|');
        };
        for (int no : {s.MaSelectNO, s.SuSelectNO, s.HaSelectNO})
            dump(QStringLiteral("select * from maechul_sum where cs_no = :n"), no);
        dump(QStringLiteral("select * from maechul where ch_dno = :n order by ch_no"), s.MaSelectNO);
        dump(QStringLiteral("select * from sugum where su_dno = :n order by su_no"), s.SuSelectNO);
        dump(QStringLiteral("select * from sugum where su_dno = :n order by su_no"), s.HaSelectNO);
        return out;
    }
    // Runs after every test while the connection is still open, so whatever a test saved or
    // rewrote must also leave the database's present values without a mismatch; an empty string
    // means none.
    void TearDown() override { EXPECT_EQ(presentValueMismatches(db), QString()); }
};

TEST_F(StoredDealFixture, AThreePartDealOpenedByItsMoneyHeaderLoadsEveryPartWithTheStoredCopies)
{
    const DealEntryState saved = deal("A", "E", "G");
    // Only the money header gets an edit stamp, so the checks below can show that each part's
    // stamps come from its own header.
    db::execWrite(db, "update maechul_sum set cs_edtdate = '2024-03-05', cs_edtid = 'other' where cs_no = :n",
                  {{"n", saved.SuSelectNO}});
    // Renamed and re-levelled since; the balance moved by the deal itself.
    db::execWrite(db, "update customer set cu_nick = '가나상사(새)', cu_class = 'D', cu_safewon = 5000 where cu_no = :c",
                  {{"c", cu}});
    const double balance = customerBalance(db, cu);
    // The customer started at 0, so the balance is 7700 of goods less 4500 paid and 250
    // discounted: 2950. LastJan must later equal this current balance, which already includes the
    // deal being opened.
    ASSERT_EQ(balance, 7700 - 4500 - 250);

    // Directly, and as the window's opening does it for the ledger's 수정.
    for (bool throughOpening : {false, true}) {
        SCOPED_TRACE(throughOpening);
        DealEntryState s;
        DealOpeningView v;
        FakeLedger ledger;
        if (throughOpening) {
            ledger.edit(saved.SuSelectNO, cu);
            // The date passed as today differs from the stored one, so filling dte_date with today
            // on this path would be caught.
            v = OpenDeal(db, settings(), QStringLiteral("DealManagement"),
                         findDealOpenSource(QStringLiteral("DealManagement")), s, QDate(2026, 5, 4));
            EXPECT_EQ(s.WorkKind, QStringLiteral("edt"));
        } else {
            v = LoadStoredDeal(db, settings(), s, saved.SuSelectNO, cu);
        }
        EXPECT_EQ(s.InputState, QStringLiteral("edt"));
        EXPECT_EQ(s.SelectNO, saved.SuSelectNO);
        // maech is the value shared by the headers of one deal. It is how a load that starts from
        // the money header reaches the goods and discount headers too.
        EXPECT_EQ(s.maech, saved.maech);
        EXPECT_FALSE(s.maech.isEmpty());
        EXPECT_EQ(s.dte_date, QStringLiteral("2024-03-02")) << "the stored date, not today";
        EXPECT_EQ(s.OldDate, QStringLiteral("2024-03-02"));
        EXPECT_EQ(v.page, DealPage::Money);
        EXPECT_EQ(v.focus, dealfocus::Books);
        EXPECT_EQ(v.captions, kSale);
        EXPECT_EQ(s.mae_gerae + s.su_gerae + s.hal_gerae, QStringLiteral("AEG"));

        EXPECT_EQ(s.edt_customer, QStringLiteral("가나상사")) << "the stored name";
        EXPECT_EQ(s.OldCucode + s.OldCunick, QStringLiteral("C1가나상사"));
        EXPECT_EQ(s.edt_name, QStringLiteral("거래처 C1"));
        // Class and credit limit come from the customer as it is now (D and 5000 after the
        // update), unlike the nickname above, which stays as the deal stored it.
        EXPECT_EQ(s.clas, QStringLiteral("D"));
        EXPECT_EQ(s.safewon, 5000);
        EXPECT_EQ(s.LastJan, balance);
        EXPECT_EQ(s.da_no, da2);
        EXPECT_EQ(s.edt_dacode + s.edt_damdang + s.edt_da_hand, QStringLiteral("D2이대리010-2"));
        EXPECT_EQ(s.OldDacode + s.OldDaname, QStringLiteral("D2이대리"));
        EXPECT_EQ(s.bo_no, book) << "the customer's main book in the money editor";

        EXPECT_EQ(s.MaSelectNO, saved.MaSelectNO);
        EXPECT_EQ(s.SuSelectNO, saved.SuSelectNO);
        EXPECT_EQ(s.HaSelectNO, saved.HaSelectNO);
        EXPECT_EQ(s.MaInsDate + s.MaInsID, QStringLiteral("2024-03-02saver"));
        EXPECT_EQ(s.SuInsDate + s.SuInsID + s.SuEdtDate + s.SuEdtID, QStringLiteral("2024-03-02saver2024-03-05other"));
        // The discount header was never edited, so HaEdtDate must add nothing to the joined text.
        EXPECT_EQ(s.HaInsDate + s.HaInsID + s.HaEdtDate, QStringLiteral("2024-03-02saver"));
        EXPECT_EQ(s.edt_maememo + s.edt_sumemo + s.edt_halmemo, QStringLiteral("물품 메모결제 메모할인 메모"));
        EXPECT_EQ(s.OldMaMemo + s.OldSuMemo + s.OldHaMemo, QStringLiteral("물품 메모결제 메모할인 메모"));
        EXPECT_TRUE(s.chb_myung && s.OldMyung);
        EXPECT_FALSE(s.chb_tax || s.OldTax);
        // A fresh load marks no part as edited; the last test relies on this when it saves a
        // loaded deal unchanged.
        EXPECT_EQ(s.MaEditCheck + s.SuEditCheck + s.HaEditCheck, QStringLiteral("nonono"));

        ASSERT_EQ(s.maGrid1TV1.size(), 2u);
        const int firstLine =
            db::scalarInt(db, "select min(ch_no) from maechul where ch_dno = :n", {{"n", saved.MaSelectNO}});
        // Lines load in key order, so the first row must carry the smallest ch_no of the goods
        // header.
        EXPECT_EQ(s.maGrid1TV1[0].id, firstLine);
        EXPECT_EQ(s.maGrid1TV1[1].prno, p2);
        EXPECT_EQ(s.maGrid1TV1[0].edno + s.maGrid1TV1[1].edno, 0);
        EXPECT_EQ(s.ced_mae_sum, 7700);
        ASSERT_EQ(s.suGrid1TV1.size(), 2u);
        EXPECT_EQ(s.suGrid1TV1[1].bono, book2);
        EXPECT_EQ(s.ced_su_sum, 4500);
        ASSERT_EQ(s.haGrid1TV1.size(), 2u);
        EXPECT_EQ(s.haGrid1TV1[1].gbcodefirst, QStringLiteral("3"));
        EXPECT_NE(s.haGrid1TV1[0].id, 0);
        EXPECT_EQ(s.ced_hal_sum, 250);
    }
}

// One row of the kind table. sides is the goods, money and discount letters joined after the load,
// so "AEG" means all three are set and "C" means the other two are empty.
struct KindCase {
    const char *kind;
    const char *where; // ki_pr_where
    DealPage page;
    QString focus;
    const char *sides;
    DealCaptions captions;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// KindCase; failures then show the kind letter instead of raw bytes.
void PrintTo(const KindCase &c, std::ostream *os) { *os << c.kind; }

class StoredKind : public StoredDealFixture, public ::testing::WithParamInterface<KindCase> {};

TEST_P(StoredKind, AOnePartDealLoadsAloneAndItsKindChoosesPageFocusAndSide)
{
    const KindCase &c = GetParam();
    updateSettings(db, {{"ki_pr_where", c.where}});
    dm.InfoSetting();
    const QString k = QString::fromLatin1(c.kind);
    // A to D are goods kinds, E and F money; whatever remains (G and H) goes to the discount
    // argument, so exactly one part is saved.
    const bool goods = QStringLiteral("ABCD").contains(k), money = k == "E" || k == "F";
    const DealEntryState saved =
        deal(goods ? k : QString(), money ? k : QString(), !goods && !money ? k : QString());
    // A deal with a single part has no other header to be tied to, so its maech stays empty.
    ASSERT_TRUE(saved.maech.isEmpty());
    // Only one part was saved and the other two keys are 0, so the sum is simply the key of the
    // one header.
    const int header = saved.MaSelectNO + saved.SuSelectNO + saved.HaSelectNO;

    DealEntryState s;
    const DealOpeningView v = LoadStoredDeal(db, settings(), s, header, cu);
    EXPECT_EQ(v.page, c.page);
    EXPECT_EQ(v.focus, c.focus);
    EXPECT_EQ(v.captions, c.captions);
    // The kind sets the letters of the whole side, not just the stored part: an A deal without
    // money or discount still loads as "AEG", ready for those parts to be added.
    EXPECT_EQ(s.mae_gerae + s.su_gerae + s.hal_gerae, QLatin1String(c.sides));
    EXPECT_EQ(s.MaSelectNO, saved.MaSelectNO);
    EXPECT_EQ(s.SuSelectNO, saved.SuSelectNO);
    EXPECT_EQ(s.HaSelectNO, saved.HaSelectNO);
    EXPECT_EQ(s.maGrid1TV1.size(), goods ? 2u : 0u);
    EXPECT_EQ(s.suGrid1TV1.size(), money ? 2u : 0u);
    EXPECT_EQ(s.haGrid1TV1.size(), !goods && !money ? 2u : 0u);
    EXPECT_EQ(s.chb_myung, goods);
}

// For goods kinds the focus follows ki_pr_where, name for 제품 and code for 코드. G and H use
// different settings yet expect the same focus, as the discount page does not depend on it. The
// kind letter also serves as the test name suffix, which must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Kinds, StoredKind,
    ::testing::Values(KindCase{"A", "제품", DealPage::Goods, dealfocus::Name, "AEG", kSale},
                      KindCase{"B", "코드", DealPage::Goods, dealfocus::Code, "BFH", kPurchase},
                      KindCase{"C", "코드", DealPage::Goods, dealfocus::Code, "C", kReturnOut},
                      KindCase{"D", "제품", DealPage::Goods, dealfocus::Name, "D", kReturnIn},
                      KindCase{"E", "코드", DealPage::Money, dealfocus::Books, "AEG", kSale},
                      KindCase{"F", "코드", DealPage::Money, dealfocus::Books, "BFH", kPurchase},
                      KindCase{"G", "코드", DealPage::Discount, dealfocus::DiscountKind, "AEG", kSale},
                      KindCase{"H", "제품", DealPage::Discount, dealfocus::DiscountKind, "BFH", kPurchase}),
    [](const auto &info) { return std::string(info.param.kind); });

TEST_F(StoredDealFixture, AKindOutsideTheTableChangesNoSideAndAGoneHeaderLoadsNothing)
{
    const int odd = addDealHeader(db, "X", cu, 100, "2024-03-02");
    DealEntryState s;
    // Set beforehand to a value the load would have to overwrite, so that its survival proves an
    // unknown kind leaves the sides alone.
    s.mae_gerae = QStringLiteral("B");
    const DealOpeningView v = LoadStoredDeal(db, settings(), s, odd, cu);
    EXPECT_EQ(v.captions, designedCaptions());
    EXPECT_EQ(v.focus, QString());
    EXPECT_EQ(s.mae_gerae, QStringLiteral("B"));
    EXPECT_EQ(s.MaSelectNO + s.SuSelectNO + s.HaSelectNO, 0) << "the header belongs to no part";
    EXPECT_EQ(s.dte_date, QStringLiteral("2024-03-02"));

    // A key with no header still switches the state to "edt", but the customer, keys, date and
    // name keep their defaults and the view keeps the designed captions.
    DealEntryState gone;
    const DealOpeningView none = LoadStoredDeal(db, settings(), gone, odd + 1000, cu);
    EXPECT_EQ(gone.InputState, QStringLiteral("edt"));
    EXPECT_EQ(gone.cu_no + gone.MaSelectNO, 0);
    EXPECT_EQ(gone.dte_date + gone.edt_customer, QString());
    EXPECT_EQ(none.captions, designedCaptions());
}

// The loaded values are what the save compares: unchanged, nothing is written; a memo goes in
// place; a changed line rewrites the deal keeping the stored creation stamps.
TEST_F(StoredDealFixture, SavingALoadedDealWritesOnlyWhatChanged)
{
    const DealEntryState saved = deal("B", "F", "H");
    const QString before = stored(saved);

    DealEntryState s;
    LoadStoredDeal(db, settings(), s, saved.MaSelectNO, cu);
    // Saved with the other stamp on purpose: if the save touched a header, the edit stamp would
    // appear in the stored text and the comparison would fail.
    SaveDeal(db, s, kEdited);
    EXPECT_EQ(stored(s), before) << "a deal saved as loaded is unchanged";

    DealEntryState memo;
    LoadStoredDeal(db, settings(), memo, saved.HaSelectNO, cu);
    memo.edt_halmemo = QStringLiteral("고친 메모");
    SaveDeal(db, memo, kEdited);
    // An unchanged goods key shows that the memo was updated in place, not by rewriting the deal.
    // The joined select below would be null if any of its columns were null, so the match also
    // proves both edit columns were filled.
    EXPECT_EQ(memo.MaSelectNO, saved.MaSelectNO);
    EXPECT_EQ(db::scalarText(db, "select cs_memo || cs_edtdate || cs_edtid from maechul_sum where cs_no = :n",
                             {{"n", saved.HaSelectNO}}),
              QStringLiteral("고친 메모2024-04-09editor"));

    DealEntryState line;
    LoadStoredDeal(db, settings(), line, saved.SuSelectNO, cu);
    ASSERT_EQ(line.maGrid1TV1.size(), 2u) << "the goods part of a deal opened by its money header";
    line.maGrid1TV1[0].su = 3;
    // Setting su directly leaves MaEditCheck at the "no" given by the load, so the test marks the
    // goods part as edited itself.
    line.MaEditCheck = QStringLiteral("yes");
    SaveDeal(db, line, kEdited);
    EXPECT_NE(line.MaSelectNO, saved.MaSelectNO);
    // A change in the goods lines replaces all three headers, not just the goods one, so none of
    // the old keys may remain.
    EXPECT_EQ(db::scalarInt(db, "select count(*) from maechul_sum where cs_no in (:a, :b, :c)",
                            {{"a", saved.MaSelectNO}, {"b", saved.SuSelectNO}, {"c", saved.HaSelectNO}}),
              0);
    EXPECT_EQ(db::scalarText(db, "select cs_insdate || cs_insid || cs_edtdate || cs_edtid || cs_memo "
                                 "from maechul_sum where cs_no = :n",
                             {{"n", line.MaSelectNO}}),
              QStringLiteral("2024-03-02saver2024-04-09editor물품 메모"));
    // The rewritten money and discount headers must again share one maech with the goods header,
    // or a later load by one of them could not find the rest.
    EXPECT_EQ(db::scalarInt(db, "select count(*) from maechul_sum where cs_maech = :m", {{"m", line.maech}}), 3);
}

} // namespace
