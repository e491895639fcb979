/*
 * Opens deals through OpenDeal in its various modes and checks both results, the filled
 * DealEntryState and the returned view with page, focus and captions. The mode names an opener
 * class, findDealOpenSource looks for an open ledger or list of that class, and OpenDeal takes
 * keys, kinds and lines from it. The openers are fakes, and each must exist before open() is
 * called; customers, employees, books and copied deals come from database rows. Two groups go on
 * to SaveDeal, to check what saving the new deal does to the document or deal it was started from.
 */
#include "deals/entry/dealopening.h"

#include "app/dbmdl.h"
#include "app/settings.h"
#include "deals/entry/dealloaders.h"
#include "deals/entry/dealsave.h"
#include "fakeopeners.h"
#include "platform/db/query.h"
#include "support/scenario.h"
#include "support/testdb.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <gtest/gtest.h>

#include <ostream>

#include <memory>
#include <tuple>

using namespace kovantu;
using namespace kovantu::app;
using namespace kovantu::test;

namespace {

const QDate kToday(2026, 5, 4);
// Must spell the same day as kToday, in the form that dte_date uses.
const QString kTodayText = QStringLiteral("2026-05-04");
// Its day differs from kToday and from the deal date set in the save test, so a date taken from
// the wrong place is noticed there.
const DealStamp kStamp = DealStamp::of(QDate(2024, 3, 2), QStringLiteral("saver"));

// A customer with an employee in charge and a main book, a second employee, two products.
struct OpeningFixture : ::testing::Test {
    // Members are destroyed in reverse order, so dm with its open connection goes before the test
    // database it is connected to.
    TestDatabase t;
    Tdbmdl_f dm;
    // A reference to the connection inside dm, so test data and the code under test go through the
    // same connection. It is usable for queries only after the constructor has opened it.
    db::Database &db = dm.FDConnection1;
    int cu = 0, da = 0, da2 = 0, book = 0, p1 = 0, p2 = 0;

    OpeningFixture()
    {
        dm.FDConnection1.open(t.settings());
        cu = addCustomer(db, "C1", 0);
        book = addBook(db, "B1", 0);
        p1 = addProduct(db, "P1", 100);
        p2 = addProduct(db, "P2", 100);
        da = db::insertReturningKey(db, "insert into damdang (da_code, da_name, da_hand) values ('D1', '김사원', '010-1')",
                                    "da_no");
        // This employee is in charge of no customer. Tests use da2 to tell an employee taken from
        // a document or copied deal from the customer's own, which is da.
        da2 = db::insertReturningKey(db, "insert into damdang (da_code, da_name, da_hand) values ('D2', '이대리', '010-2')",
                                     "da_no");
        db::execWrite(db, "update customer set cu_nick = '가나상사', cu_tax = 'O', cu_class = 'C', cu_safewon = 9000, "
                          "cu_da_no = :da, cu_bo_no = :bo where cu_no = :c",
                      {{"da", da}, {"bo", book}, {"c", cu}});
        setSettings({{"ki_prbarcode", "사용안함"}, {"ki_pr_where", "제품"}, {"ki_vat_order", "거래처"},
                     {"ki_discount", "3"}});
    }
    void setSettings(const SettingValues &values)
    {
        // The rows are written first and InfoSetting runs second, so that what settings() reads
        // from dm includes the new values.
        updateSettings(db, values);
        dm.InfoSetting();
    }
    Settings settings() const { return Settings(dm.InfoData1); }
    DealOpeningView open(const QString &mode, DealEntryState &s)
    {
        // The opener is looked up again on each call, so a fake created or destroyed between two
        // calls counts. The day is passed in and not read from the clock, which keeps the expected
        // dates fixed.
        return OpenDeal(db, settings(), mode, findDealOpenSource(mode), s, kToday);
    }
    // GoogleTest runs this even after a failed assertion, and the fixtures derived from this one
    // inherit it, so each of their tests ends with the same check on the stored data.
    void TearDown() override { EXPECT_EQ(presentValueMismatches(db), QString()); }
};

const DealCaptions kSale{"매출", "수금", "수금할인", "매출", true, true};
const DealCaptions kPurchase{"매입", "지불", "지불할인", "매입", true, true};

// ---------------------------------------------------------------- openers by mode

TEST(DealOpenerClass, EachModeNamesItsOpenerAndOnlyTheTenModesAreKnown)
{
    // Ten modes lead to four classes. The match is exact: EstimateSale without Pass or Copy and
    // the lower-case dealmanagement both give an empty class name.
    const std::pair<const char *, const char *> cases[] = {
        {"DealManagement", "TDealManagement_f"},     {"DealSale", "TDealManagement_f"},
        {"DealBuy", "TDealManagement_f"},            {"PeriodManagement", "TPeriodManagement_f"},
        {"PeriodSale", "TPeriodManagement_f"},       {"PeriodBuy", "TPeriodManagement_f"},
        {"PassEstimateSale", "TEstimateManagement_f"}, {"CopyEstimateBuy", "TEstimateManagement_f"},
        {"PassOrderBuy", "TOrderManagement_f"},      {"CopyOrderSale", "TOrderManagement_f"},
        {"EstimateSale", ""},                        {"dealmanagement", ""},
        {"", ""},
    };
    for (const auto &[mode, cls] : cases)
        EXPECT_EQ(dealOpenerClass(QString::fromLatin1(mode)), QString::fromLatin1(cls)) << mode;

    // Creating a fake under a class name is enough for it to be found. Only these two are open, so
    // the same setup also covers modes whose opener is known but not there.
    FakeLedger period(QStringLiteral("TPeriodManagement_f"));
    FakeQuoteList orders(QStringLiteral("TOrderManagement_f"));
    // A source has one pointer for ledgers and one for lists, and the mode decides which is
    // filled. The cast gives the base pointer that the source stores, so the two addresses can be
    // compared.
    EXPECT_EQ(findDealOpenSource(QStringLiteral("PeriodBuy")).ledger, static_cast<DealOpener *>(&period));
    EXPECT_EQ(findDealOpenSource(QStringLiteral("PeriodBuy")).quote, nullptr);
    EXPECT_EQ(findDealOpenSource(QStringLiteral("CopyOrderSale")).quote, static_cast<QuoteOpener *>(&orders));
    EXPECT_EQ(findDealOpenSource(QStringLiteral("DealSale")).ledger, nullptr) << "the ledger by customer is not open";
    EXPECT_EQ(findDealOpenSource(QStringLiteral("PassEstimateSale")).quote, nullptr);
}

// ---------------------------------------------------------------- new deals from the ledgers

struct NewDealCase {
    const char *name;
    const char *ledger; // class
    const char *action; // the ledger's kind letter
    const char *prbarcode;
    const char *prwhere;
    DealPage page;
    QString focus;
    DealCaptions captions;
};

// GoogleTest finds this by the type's namespace and uses it in failure messages; without it the
// struct would be printed as raw bytes.
void PrintTo(const NewDealCase &c, std::ostream *os) { *os << c.name; }

// OpeningFixture is already a GoogleTest fixture, so only the parameter interface is added and not
// a second Test base.
class NewDealOpening : public OpeningFixture, public ::testing::WithParamInterface<NewDealCase> {};

TEST_P(NewDealOpening, KindsPageFocusCaptionsAndTheCustomerOfTheLedger)
{
    const NewDealCase &c = GetParam();
    // Replaces two of the fixture's settings and has to come before open(), which builds its
    // Settings at the moment of the call.
    setSettings({{"ki_prbarcode", c.prbarcode}, {"ki_pr_where", c.prwhere}});
    // The ledger by customer hands over a customer key. The one by period hands over 0, and then
    // customer, employee and book must all stay empty.
    const bool byCustomer = QLatin1String(c.ledger) == QLatin1String("TDealManagement_f");
    FakeLedger ledger{QString::fromLatin1(c.ledger)};
    ledger.gkind = QStringLiteral("E"); // a return leaves the last kind standing
    ledger.newDeal(QString::fromLatin1(c.action), byCustomer ? cu : 0);
    // Only carried into s.SelectNO; this test stores no deal under that key.
    ledger.SelectNO = 77;

    DealEntryState s;
    s.maGrid1TV1.resize(2); // whatever the state held before
    s.edt_customer = QStringLiteral("old");
    const DealOpeningView v = open(byCustomer ? QStringLiteral("DealManagement") : QStringLiteral("PeriodManagement"), s);

    EXPECT_EQ(v.page, c.page);
    EXPECT_EQ(v.focus, c.focus);
    EXPECT_EQ(v.captions, c.captions);
    // The barcode box depends on the setting alone, so it is also enabled on the money page and
    // where the focus goes elsewhere.
    EXPECT_EQ(v.barcodeEnabled, QLatin1String(c.prbarcode) != QLatin1String("사용안함"));
    EXPECT_EQ(s.WorkKind, QStringLiteral("ins"));
    EXPECT_EQ(s.InputState, QStringLiteral("ins"));
    EXPECT_EQ(s.dte_date, kTodayText);
    EXPECT_EQ(s.SelectNO, 77);
    EXPECT_EQ(s.mae_gerae, ledger.mae_gerae);
    EXPECT_EQ(s.su_gerae, ledger.su_gerae);
    EXPECT_EQ(s.hal_gerae, ledger.hal_gerae);
    EXPECT_EQ(s.edt_discount, QStringLiteral("3"));
    EXPECT_TRUE(s.maGrid1TV1.empty() && s.suGrid1TV1.empty() && s.haGrid1TV1.empty());
    EXPECT_EQ(s.maech + s.OldDate + s.OldCucode, QString());
    if (byCustomer) {
        EXPECT_EQ(s.cu_no, cu);
        EXPECT_EQ(s.edt_customer, QStringLiteral("가나상사"));
        EXPECT_EQ(s.clas, QStringLiteral("C"));
        EXPECT_EQ(s.cmb_tax, 1) << "new lines follow the customer's tax type";
        EXPECT_EQ(s.da_no, da);
        EXPECT_EQ(s.edt_damdang, QStringLiteral("김사원"));
        EXPECT_EQ(s.edt_da_hand, QStringLiteral("010-1"));
        EXPECT_EQ(s.bo_no, book);
        EXPECT_EQ(s.edt_books, QStringLiteral("통장 B1"));
    } else {
        EXPECT_EQ(s.cu_no, 0);
        EXPECT_EQ(s.edt_customer, QString());
        EXPECT_EQ(s.da_no + s.bo_no, 0);
    }
}

// Returns have no money or discount part, hence the empty captions and the two false flags. The
// goods caption is used in the fourth text as well, as with sales and purchases.
const DealCaptions kReturnOut{"반품출고", "", "", "반품출고", false, false};
const DealCaptions kReturnIn{"반품입고", "", "", "반품입고", false, false};

// For the ledger by customer the page decides the focus first: money goes to the book and discount
// to the amount. On the goods page the barcode box wins when it is switched on, even with 코드 set,
// as in ReturnIn; otherwise 코드 gives the code box and 제품 the name box. The ledger by period has no
// customer yet, so its focus is the customer box on each page. GoogleTest allows only letters,
// digits and underscores in the case names.
INSTANTIATE_TEST_SUITE_P(
    Ledgers, NewDealOpening,
    ::testing::Values(
        NewDealCase{"SaleBarcode", "TDealManagement_f", "A", "사용함", "제품", DealPage::Goods, dealfocus::Barcode, kSale},
        NewDealCase{"SaleByCode", "TDealManagement_f", "A", "사용안함", "코드", DealPage::Goods, dealfocus::Code, kSale},
        NewDealCase{"Purchase", "TDealManagement_f", "B", "사용안함", "제품", DealPage::Goods, dealfocus::Name, kPurchase},
        NewDealCase{"Collection", "TDealManagement_f", "E", "사용함", "코드", DealPage::Money, dealfocus::Books, kSale},
        NewDealCase{"Payment", "TDealManagement_f", "F", "사용함", "코드", DealPage::Money, dealfocus::Books, kPurchase},
        NewDealCase{"SaleDiscount", "TDealManagement_f", "G", "사용안함", "코드", DealPage::Discount,
                    dealfocus::DiscountAmount, kSale},
        NewDealCase{"ReturnOut", "TDealManagement_f", "C", "사용안함", "코드", DealPage::Goods, dealfocus::Code,
                    kReturnOut},
        NewDealCase{"ReturnIn", "TDealManagement_f", "D", "사용함", "코드", DealPage::Goods, dealfocus::Barcode,
                    kReturnIn},
        NewDealCase{"PeriodSale", "TPeriodManagement_f", "A", "사용함", "코드", DealPage::Goods, dealfocus::Customer,
                    kSale},
        NewDealCase{"PeriodPayment", "TPeriodManagement_f", "F", "사용함", "코드", DealPage::Money,
                    dealfocus::Customer, kPurchase},
        NewDealCase{"PeriodPurchaseDiscount", "TPeriodManagement_f", "H", "사용안함", "코드", DealPage::Discount,
                    dealfocus::Customer, kPurchase},
        NewDealCase{"PeriodReturnOut", "TPeriodManagement_f", "C", "사용안함", "코드", DealPage::Goods,
                    dealfocus::Customer, kReturnOut}),
    [](const auto &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- modes without an opener

TEST_F(OpeningFixture, AnUnknownModeOrAMissingOpenerGivesTheResetDealWithTheDesignedCaptions)
{
    // A ledger with a new purchase is open, yet no mode in the loop may pick it up. The first
    // three modes belong to no class, and the last two to classes that have no opener here.
    FakeLedger ledger;
    ledger.newDeal(QStringLiteral("B"), cu);
    for (const char *mode : {"", "Something", "EstimateSale", "PassOrderBuy", "PeriodManagement"}) {
        SCOPED_TRACE(mode);
        DealEntryState s;
        // The state starts with leftovers in keys, texts, grids and a flag, so returning without a
        // reset would fail the checks.
        s.cu_no = cu;
        s.WorkKind = s.mae_gerae = s.maech = QStringLiteral("x");
        s.MaSelectNO = s.SelectNO = 5;
        s.maGrid1TV1.resize(1);
        s.suGrid1TV1.resize(1);
        s.chb_tax = true;
        const DealOpeningView v = open(QString::fromLatin1(mode), s);
        EXPECT_EQ(v.captions, designedCaptions());
        // The designed discount caption is the plain 할인. The sale captions would join to 매출수금수금할인,
        // so the two sets cannot be mixed up here.
        EXPECT_EQ(v.captions.goods + v.captions.money + v.captions.discount, QStringLiteral("매출수금할인"));
        EXPECT_EQ(v.focus, QString());
        EXPECT_EQ(s.cu_no + s.MaSelectNO + s.SelectNO, 0);
        EXPECT_EQ(s.WorkKind + s.mae_gerae + s.su_gerae + s.hal_gerae + s.maech + s.edt_customer, QString());
        EXPECT_TRUE(s.maGrid1TV1.empty() && s.suGrid1TV1.empty());
        EXPECT_FALSE(s.chb_tax);
        EXPECT_EQ(s.InputState, QStringLiteral("ins"));
    }
}

// ---------------------------------------------------------------- estimates and orders

QuoteLine quoteLine(int no, bool ticked, int product, double su, double dan)
{
    // The key is worked into code, name and size, which makes each line recognisable after it has
    // been carried over.
    QuoteLine l;
    l.choice = ticked;
    l.code = QStringLiteral("P%1").arg(no);
    l.pummyung = QStringLiteral("품목%1").arg(no);
    l.gukuk = QStringLiteral("규격%1").arg(no);
    l.danwi = QStringLiteral("개");
    l.su = su;
    l.dan = dan;
    // Amounts the line rule would not give: the document's values must be taken as they are.
    l.gum = su * dan + 1;
    l.vat = 7;
    l.sum = l.gum + l.vat;
    // Odd keys get O and even keys N. Key 11 with quantity 1 and price 1000 gives 1001 net, 7 tax,
    // 1008 in total and the letter O.
    l.prvat = no % 2 ? QStringLiteral("O") : QStringLiteral("N");
    l.prno = product;
    l.no = no;
    return l;
}

struct QuoteCase {
    const char *mode;
    const char *list;
    const char *workKind;
    bool sale;
    std::vector<int> taken; // line keys, in order
};

void PrintTo(const QuoteCase &c, std::ostream *os) { *os << c.mode; }

class QuoteOpening : public OpeningFixture, public ::testing::WithParamInterface<QuoteCase> {};

// A pass takes the ticked lines and a copy takes all of them, ticked or not. Customer name, code
// and employee follow the document, while the customer's level and book come from the customer's
// row.
TEST_P(QuoteOpening, TheTickedOrAllLinesAsTheDocumentHoldsThemWithTheDocumentsCustomerAndEmployee)
{
    const QuoteCase &c = GetParam();
    FakeQuoteList list{QString::fromLatin1(c.list)};
    list.cu_no = cu;
    // This test stores no document 41, so what the opening knows about it can only come from the
    // list object.
    list.SelectNO = 41;
    list.document = {};
    // Unlike the registered code C1, so the check below shows that the document's text wins.
    list.document.cucode = QStringLiteral("C1-copy");
    list.document.susin = QStringLiteral("가나상사 구매팀");
    // The phone number 010-9 differs from the 010-2 stored for this employee, which proves that it
    // is taken from the document and not looked up.
    list.document.employee = QuoteEmployee{da2, QStringLiteral("D2"), QStringLiteral("이대리"), QStringLiteral("010-9"), {}};
    // Five lines, 11 to 15, of which 11, 13 and 14 are ticked.
    for (int i = 0; i < 5; ++i)
        list.lines.push_back(quoteLine(11 + i, i == 0 || i == 2 || i == 3, i % 2 ? p2 : p1, i + 1, 1000 * (i + 1)));

    DealEntryState s;
    const DealOpeningView v = open(QString::fromLatin1(c.mode), s);

    EXPECT_EQ(s.WorkKind, QString::fromLatin1(c.workKind));
    EXPECT_EQ(s.InputState, QStringLiteral("ins"));
    EXPECT_EQ(s.dte_date, kTodayText);
    EXPECT_EQ(s.SelectNO, 41);
    // SelectNO holds the key of the source document. The deal's own key stays 0 until it is saved.
    EXPECT_EQ(s.MaSelectNO, 0);
    EXPECT_EQ(v.captions, c.sale ? kSale : kPurchase);
    EXPECT_EQ(s.mae_gerae + s.su_gerae + s.hal_gerae, c.sale ? QStringLiteral("AEG") : QStringLiteral("BFH"));
    EXPECT_EQ(v.page, DealPage::Goods);
    EXPECT_EQ(v.focus, dealfocus::Name);
    EXPECT_EQ(s.cu_no, cu);
    EXPECT_EQ(s.clas, QStringLiteral("C")) << "the registered customer's level";
    EXPECT_EQ(s.edt_cucode, QStringLiteral("C1-copy"));
    EXPECT_EQ(s.edt_customer, QStringLiteral("가나상사 구매팀"));
    // Documents leave these two fields empty, whereas a copied deal fills them with the customer
    // of its header.
    EXPECT_EQ(s.OldCucode + s.OldCunick, QString());
    EXPECT_EQ(s.da_no, da2);
    EXPECT_EQ(s.edt_dacode + s.edt_damdang + s.edt_da_hand, QStringLiteral("D2이대리010-9"));
    EXPECT_EQ(s.bo_no, book);

    ASSERT_EQ(s.maGrid1TV1.size(), c.taken.size());
    double sum = 0;
    for (std::size_t i = 0; i < c.taken.size(); ++i) {
        const GoodsLine &l = s.maGrid1TV1[i];
        // The keys start at 11, so subtracting 11 gives the position in the list.
        const QuoteLine &q = list.lines[std::size_t(c.taken[i] - 11)];
        // edno ties the goods line to its document line, which is how a later save can mark it. id
        // stays 0 because the line is not stored yet.
        EXPECT_EQ(l.edno, c.taken[i]);
        EXPECT_EQ(l.id, 0);
        EXPECT_EQ(l.code + l.pummyung + l.gukuk + l.danwi + l.prvat, q.code + q.pummyung + q.gukuk + q.danwi + q.prvat);
        EXPECT_EQ(l.prno, q.prno);
        EXPECT_EQ(l.su, q.su);
        EXPECT_EQ(l.dan, q.dan);
        EXPECT_EQ(l.gum, q.gum);
        EXPECT_EQ(l.vat, 7);
        EXPECT_EQ(l.sum, q.sum);
        sum += q.sum;
    }
    EXPECT_EQ(s.ced_mae_sum, sum);
    EXPECT_EQ(s.ced_sumvat, 7.0 * double(c.taken.size()));
}

// The work kind is the mode without its Pass or Copy, so it no longer tells the two apart. What
// remains of the difference is which lines are taken and, after a save, what happens to the
// document.
INSTANTIATE_TEST_SUITE_P(
    Lists, QuoteOpening,
    ::testing::Values(QuoteCase{"PassEstimateSale", "TEstimateManagement_f", "EstimateSale", true, {11, 13, 14}},
                      QuoteCase{"CopyEstimateBuy", "TEstimateManagement_f", "EstimateBuy", false, {11, 12, 13, 14, 15}},
                      QuoteCase{"PassOrderBuy", "TOrderManagement_f", "OrderBuy", false, {11, 13, 14}},
                      QuoteCase{"CopyOrderSale", "TOrderManagement_f", "OrderSale", true, {11, 12, 13, 14, 15}}),
    [](const auto &info) { return std::string(info.param.mode); });

// With nothing ticked a pass must not fall back to taking all lines. A missing employee must not
// be replaced by the customer's own either: C1 has da in charge, and da_no still has to end at 0.
TEST_F(OpeningFixture, APassWithNoTickedLineIsEmptyAndUnreadableEmployeeColumnsLeaveNoEmployee)
{
    FakeQuoteList list;
    list.cu_no = cu;
    list.SelectNO = 3;
    list.document.cucode = QStringLiteral("C1");
    list.document.susin = QStringLiteral("받는이");
    // An optional without a value is how the list reports that the employee could not be read.
    list.document.employee.reset();
    list.lines = {quoteLine(1, false, p1, 2, 100), quoteLine(2, false, p2, 3, 100)};
    DealEntryState s;
    s.da_no = da;
    s.edt_damdang = QStringLiteral("old");
    open(QStringLiteral("PassEstimateSale"), s);
    EXPECT_TRUE(s.maGrid1TV1.empty());
    EXPECT_EQ(s.ced_sumgum + s.ced_sumvat + s.ced_mae_sum, 0);
    EXPECT_EQ(s.da_no, 0);
    EXPECT_EQ(s.edt_dacode + s.edt_damdang + s.edt_da_hand, QString());
    EXPECT_EQ(s.edt_customer, QStringLiteral("받는이"));
}

// What the deal saved from a list writes back to the document: passed lines delivered on the
// deal date and the document's state; a copy leaves the document as it was.
struct StoredQuote {
    int doc = 0;
    std::vector<int> lines;
};

// Stores an order or an estimate with five lines, with the document and its lines all in state N.
// The two kinds differ only in table and column names, so the same checks can run on both.
StoredQuote storeQuote(db::Database &db, bool order, int cu, int product)
{
    const QString head = order ? QStringLiteral("insert into balju (ba_date, ba_cu_no, ba_state) values "
                                                "('2024-01-05', :cu, 'N')")
                               : QStringLiteral("insert into estimate (es_date, es_cu_no, es_state) values "
                                                "('2024-01-05', :cu, 'N')");
    StoredQuote q;
    q.doc = db::insertReturningKey(db, head, order ? "ba_no" : "es_no", {{"cu", cu}});
    for (int i = 0; i < 5; ++i) {
        const QString line =
            order ? QStringLiteral("insert into ba_detail (bad_dno, bad_pr_no, bad_prcode, bad_pummyung, bad_su, "
                                   "bad_dan, bad_salegum, bad_salesum, bad_vat, bad_state) values (:d, :p, 'P1', "
                                   ":n, 1, 100, 100, 100, 'I', 'N')")
                  : QStringLiteral("insert into es_detail (ed_dno, ed_pr_no, ed_prcode, ed_pummyung, ed_su, "
                                   "ed_dan, ed_salegum, ed_salesum, ed_vat, ed_state) values (:d, :p, 'P1', "
                                   ":n, 1, 100, 100, 100, 'I', 'N')");
        // The keys are kept in insertion order, so position i here matches position i in the fake
        // list and in the states read back.
        q.lines.push_back(db::insertReturningKey(db, line, order ? "bad_no" : "ed_no",
                                                 {{"d", q.doc}, {"p", product}, {"n", QStringLiteral("품목%1").arg(i)}}));
    }
    return q;
}

// Each case gets its own stored document and its own list, so marks left by one case cannot reach
// the next.
TEST_F(OpeningFixture, SavingAPassedDocumentMarksItsCarriedLinesAndACopyLeavesItAlone)
{
    struct Case {
        const char *mode;
        const char *list;
        bool order;
        const char *states;   // the five line states after the save
        const char *docState; // the document's
    } cases[] = {
        {"PassEstimateSale", "TEstimateManagement_f", false, "YNYYN", "M"},
        {"CopyEstimateBuy", "TEstimateManagement_f", false, "NNNNN", "N"},
        {"PassOrderBuy", "TOrderManagement_f", true, "YNYYN", "M"},
        {"CopyOrderSale", "TOrderManagement_f", true, "NNNNN", "N"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        const StoredQuote stored = storeQuote(db, c.order, cu, p1);
        FakeQuoteList list{QString::fromLatin1(c.list)};
        list.cu_no = cu;
        list.SelectNO = stored.doc;
        // The lines carry the keys of stored rows, which lets the save find the rows to mark. The
        // first, third and fourth are ticked.
        for (int i = 0; i < 5; ++i)
            list.lines.push_back(quoteLine(stored.lines[std::size_t(i)], i == 0 || i == 2 || i == 3, p1, 1, 100));
        DealEntryState s;
        open(QString::fromLatin1(c.mode), s);
        // The date is changed after opening. The delivery dates must follow this day, not the day
        // of opening and not the day of the stamp.
        s.dte_date = QStringLiteral("2024-02-01");
        SaveDeal(db, s, kStamp);

        const QString prefix = c.order ? QStringLiteral("bad") : QStringLiteral("ed");
        const QString table = c.order ? QStringLiteral("ba_detail") : QStringLiteral("es_detail");
        // Sorting by key puts the states in insertion order, so YNYYN can be read position by
        // position.
        QSqlQuery q = db::exec(db,
                               QStringLiteral("select %1_state, %1_nab_date from %2 where %1_dno = :d order by %1_no")
                                   .arg(prefix, table),
                               {{"d", stored.doc}});
        QString states, dates;
        while (q.next()) {
            states += db::asText(q.value(0));
            // Each line adds a bar even when its date is empty. Marks on lines one, three and four
            // give 2024-02-01||2024-02-01|2024-02-01||, and five unmarked lines give five bars.
            dates += db::asText(q.value(1)) + QLatin1Char('|');
        }
        EXPECT_EQ(states, QLatin1String(c.states));
        if (QLatin1String(c.states).contains(QLatin1Char('Y')))
            EXPECT_EQ(dates, QStringLiteral("2024-02-01||2024-02-01|2024-02-01||"));
        else
            EXPECT_EQ(dates, QStringLiteral("|||||"));
        // Three of five lines passed puts the document in state M. After a copy it is still N.
        const QString docState = c.order
            ? db::scalarText(db, "select ba_state from balju where ba_no = :d", {{"d", stored.doc}})
            : db::scalarText(db, "select es_state from estimate where es_no = :d", {{"d", stored.doc}});
        EXPECT_EQ(docState, QLatin1String(c.docState));
        // Counts the goods lines under the key that SaveDeal put into MaSelectNO: three ticked
        // lines for a pass, five for a copy.
        EXPECT_EQ(db::scalarInt(db, "select count(*) from maechul where ch_dno = :d", {{"d", s.MaSelectNO}}),
                  QLatin1String(c.mode).startsWith(QLatin1String("Pass")) ? 3 : 5);
    }
}

// ---------------------------------------------------------------- copies of a stored goods part

// A purchase of 2024-03-02 with two lines, a money part, a memo, both issued flags and another
// employee than the customer's; the customer renamed since.
struct CopyFixture : OpeningFixture {
    // Keeps the purchase as it was saved, header keys included, so that tests can open it and
    // compare against it.
    DealEntryState purchase;
    CopyFixture()
    {
        // The base fixture is built first, so the connection, customer and employees are already
        // there.
        purchase.WorkKind = QStringLiteral("ins");
        purchase.dte_date = QStringLiteral("2024-03-02");
        purchase.cu_no = cu;
        purchase.edt_cucode = QStringLiteral("C1");
        purchase.edt_customer = QStringLiteral("가나상사(옛)");
        purchase.da_no = da2;
        purchase.edt_dacode = QStringLiteral("D2");
        purchase.edt_damdang = QStringLiteral("이대리");
        purchase.mae_gerae = QStringLiteral("B");
        purchase.su_gerae = QStringLiteral("F");
        purchase.hal_gerae = QStringLiteral("H");
        purchase.edt_maememo = QStringLiteral("3월 입고");
        purchase.chb_myung = purchase.chb_tax = true;
        for (auto [product, su, dan] : {std::tuple{p1, 2.0, 500.0}, std::tuple{p2, 3.0, 700.0}}) {
            GoodsLine l;
            l.prno = product;
            l.code = QStringLiteral("P%1").arg(product);
            l.pummyung = QStringLiteral("품목 %1").arg(product);
            l.su = su;
            l.dan = dan;
            // 2 x 500 = 1000 plus 100 tax is 1100, and 3 x 700 = 2100 plus 210 tax is 2310.
            // Together they make the 3410 expected in the copy.
            l.gum = su * dan;
            l.vat = l.gum / 10;
            l.sum = l.gum + l.vat;
            l.prvat = QStringLiteral("O");
            purchase.maGrid1TV1.push_back(l);
        }
        SumGoodsLines(purchase);
        // Gives the purchase a money part, so the tests can show that a copy does not take it
        // along.
        purchase.suGrid1TV1.push_back({QStringLiteral("B1"), QStringLiteral("통장 B1"), 1000, book});
        SumMoneyRows(purchase);
        SaveDeal(db, purchase, kStamp);
        // The rename comes after the save, so the stored header and the customer row now disagree
        // and a test can tell which name was read.
        db::execWrite(db, "update customer set cu_nick = '가나상사(새)' where cu_no = :c", {{"c", cu}});
    }
    // Every column of the purchase's headers and lines, to compare before and after.
    QString storedPurchase()
    {
        QString out;
        // Only goods and money headers are read, because the purchase has no discount rows. Fixed
        // sorting keeps the text the same between calls as long as the rows are unchanged.
        QSqlQuery h = db::exec(db, "select * from maechul_sum where cs_no in (:a, :b) order by cs_no",
                               {{"a", purchase.MaSelectNO}, {"b", purchase.SuSelectNO}});
        while (h.next())
            for (int i = 0; i < h.record().count(); ++i)
                out += h.value(i).toString() + QLatin1Char('|');
        QSqlQuery l = db::exec(db, "select * from maechul where ch_dno = :a order by ch_no", {{"a", purchase.MaSelectNO}});
        while (l.next())
            for (int i = 0; i < l.record().count(); ++i)
                out += l.value(i).toString() + QLatin1Char('|');
        QSqlQuery m = db::exec(db, "select * from sugum where su_dno = :a order by su_no", {{"a", purchase.SuSelectNO}});
        while (m.next())
            for (int i = 0; i < m.record().count(); ++i)
                out += m.value(i).toString() + QLatin1Char('|');
        return out;
    }
};

TEST_F(CopyFixture, ACopyAsSaleIsANewSaleOfTodayWithTheGoodsLinesMemoAndEmployeeAndSavingLeavesThePurchase)
{
    for (const char *mode : {"DealSale", "PeriodSale"}) {
        SCOPED_TRACE(mode);
        // The ledger takes the class that belongs to the mode, so both ledger kinds go through the
        // same checks. It is destroyed at the end of each round, before the next one is created.
        FakeLedger ledger{dealOpenerClass(QString::fromLatin1(mode))};
        ledger.WorkKind = QStringLiteral("edt"); // whatever the ledger's own mode
        ledger.cu_no = cu;
        ledger.SelectNO = purchase.MaSelectNO;
        // Taken before the opening, so the comparison at the end covers opening and saving
        // together.
        const QString before = storedPurchase();

        DealEntryState s;
        const DealOpeningView v = open(QString::fromLatin1(mode), s);
        EXPECT_EQ(s.WorkKind, QLatin1String(mode));
        EXPECT_EQ(s.InputState, QStringLiteral("ins"));
        EXPECT_EQ(s.dte_date, kTodayText);
        // The source was stored with B, F and H. The mode decides the new kinds, not the copied
        // header.
        EXPECT_EQ(s.mae_gerae + s.su_gerae + s.hal_gerae, QStringLiteral("AEG"));
        EXPECT_EQ(v.captions, kSale);
        EXPECT_EQ(v.page, DealPage::Goods);
        EXPECT_EQ(v.focus, dealfocus::Name);
        EXPECT_EQ(s.SelectNO, purchase.MaSelectNO);
        // The source key stays in SelectNO only. If one of the deal's own keys were taken over, a
        // save could hit the purchase.
        EXPECT_EQ(s.MaSelectNO + s.SuSelectNO + s.HaSelectNO, 0);
        EXPECT_EQ(s.maech, QString());
        EXPECT_EQ(s.edt_customer, QStringLiteral("가나상사(옛)")) << "the copied header's name";
        // The Old fields are not treated alike: those for customer and employee take the copied
        // values, while those for memo, date and the issued flags start empty or false.
        EXPECT_EQ(s.OldCucode + s.OldCunick, QStringLiteral("C1가나상사(옛)"));
        EXPECT_EQ(s.clas, QStringLiteral("C"));
        EXPECT_EQ(s.da_no, da2);
        // The purchase was saved without setting a phone number, so 010-2 has to come from the
        // employee's row.
        EXPECT_EQ(s.edt_dacode + s.edt_damdang + s.edt_da_hand, QStringLiteral("D2이대리010-2"));
        EXPECT_EQ(s.OldDacode + s.OldDaname, QStringLiteral("D2이대리"));
        EXPECT_EQ(s.bo_no, book);
        EXPECT_EQ(s.edt_maememo, QStringLiteral("3월 입고"));
        EXPECT_EQ(s.OldMaMemo + s.OldDate, QString());
        // The purchase has both flags set, but the new deal has not been issued and starts without
        // them.
        EXPECT_FALSE(s.chb_myung || s.chb_tax || s.OldMyung || s.OldTax);
        ASSERT_EQ(s.maGrid1TV1.size(), 2u);
        EXPECT_EQ(s.maGrid1TV1[0].prno, p1);
        EXPECT_EQ(s.maGrid1TV1[1].dan, 700);
        EXPECT_EQ(s.maGrid1TV1[0].id + s.maGrid1TV1[1].id, 0) << "no stored line of this deal";
        EXPECT_EQ(s.ced_mae_sum, 3410);
        EXPECT_TRUE(s.suGrid1TV1.empty() && s.haGrid1TV1.empty());
        EXPECT_EQ(s.ced_su_sum, 0);

        SaveDeal(db, s, DealStamp::of(kToday, QStringLiteral("copier")));
        EXPECT_NE(s.MaSelectNO, purchase.MaSelectNO);
        // In SQL, joining with NULL gives NULL, so a missing column would spoil the whole text.
        // The expected value is kind A, today's date and N for both flags.
        EXPECT_EQ(db::scalarText(db, "select cs_gbcode_first || cs_date || cs_myung || cs_tax from maechul_sum "
                                     "where cs_no = :n",
                                 {{"n", s.MaSelectNO}}),
                  QStringLiteral("A") + kTodayText + QStringLiteral("NN"));
        EXPECT_EQ(db::scalarInt(db, "select count(*) from maechul where ch_dno = :n", {{"n", s.MaSelectNO}}), 2);
        EXPECT_EQ(storedPurchase(), before) << "the copied purchase is unchanged";
    }
}

// Code and name are held in the copied header and outlive the employee's row. Only the phone
// number needs that row, so it alone is empty, and the key stays in da_no.
TEST_F(CopyFixture, ACopyAsPurchaseTakesThePurchaseSideAndAGoneEmployeeLeavesOnlyThePhoneEmpty)
{
    // Deleted after the fixture has saved the purchase, which therefore still names this employee.
    db::execWrite(db, "delete from damdang where da_no = :d", {{"d", da2}});
    FakeLedger ledger{QStringLiteral("TPeriodManagement_f")};
    ledger.cu_no = cu;
    ledger.SelectNO = purchase.MaSelectNO;
    DealEntryState s;
    const DealOpeningView v = open(QStringLiteral("PeriodBuy"), s);
    EXPECT_EQ(s.WorkKind, QStringLiteral("PeriodBuy"));
    EXPECT_EQ(s.mae_gerae + s.su_gerae + s.hal_gerae, QStringLiteral("BFH"));
    EXPECT_EQ(v.captions, kPurchase);
    EXPECT_EQ(s.da_no, da2);
    EXPECT_EQ(s.edt_dacode + s.edt_damdang, QStringLiteral("D2이대리"));
    EXPECT_EQ(s.edt_da_hand, QString());
    EXPECT_EQ(s.maGrid1TV1.size(), 2u);
}

} // namespace
