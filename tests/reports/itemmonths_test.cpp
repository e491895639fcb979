// 거래처 월별 품목 거래 집계 and 품목 월별 거래처 거래 집계 over the books of May and June 2024.

#include "reports/reportfixture.h"

#include "deals/entry/dealloaders.h"
#include "deals/entry/dealsave.h"
#include "deals/entry/dealstate.h"
#include "platform/report/pages.h"
#include "reports/frame/itemlist.h"
#include "reports/summaries/itemmonths.h"
#include "support/boxanswerer.h"
#include "support/scenario.h"
#include "support/screenshots.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

namespace kovantu::test {
namespace {

using reports::TItemMonths_f;
using reports::TReportCustomer5_f;
using reports::TReportProduct21_f;

// P001 볼펜 0.5 EA dealt by 000123 가나상사 through employee 02 and by 000200 through 01, every
// line 별도 (10 % tax on top); one collection of 000123; and P002, sold to 000300 at a quantity
// of 0, whose quantity whole is 0.
class ItemMonths : public ReportFixture {
protected:
    // Builds the books that each test here reads. The base fixture comes first because the helpers
    // write through db(); then come the masters, whose keys the deals need, and the deals last.
    // With 10 % tax, 000123 has May sales of 9 for 10,340 (5 × 1,000 + 4 × 1,100 = 9,400, plus
    // 940) and June sales of 2 for 2,200, while 000200 has sales of 3 for 3,960.
    void SetUp() override
    {
        ReportFixture::SetUp();
        setRight("da_rptmonth", "Y");
        setRight("da_rptmonth_p", "Y");
        e1 = employee("01", "김일");
        e2 = employee("02", "이이");
        c1 = customer("000123", "가나상사", 10000);
        c2 = customer("000200", "다라유통", 0);
        c3 = customer("000300", "마바상사", 0);
        p1 = product("P001", "볼펜", "0.5", "EA");
        p2 = product("P002", "공책", "A4", "권");
        // The key of this book goes into the money row of the collection below, so the book has to
        // exist before that deal is built.
        const int book = addBook(db(), QStringLiteral("B2"), 0);

        // Kind A comes out under 매출 and kind D under 반품입고. The B lines of 000200 must stay out of
        // the sales figures: if they leaked in, its quantity would read 10 + 3 + 2 = 15 instead of
        // 3.
        goods("2024-05-03", c1, e2, "A", p1, 5, 1000);
        goods("2024-05-10", c1, e2, "D", p1, -2, 1000);
        goods("2024-05-17", c1, e2, "A", p1, 4, 1100);
        goods("2024-05-20", c2, e1, "B", p1, 10, 700);
        goods("2024-05-24", c2, e1, "A", p1, 3, 1200);
        goods("2024-05-24", c2, e1, "B", p1, 2, 800);
        goods("2024-06-03", c1, e2, "A", p1, 2, 1000);
        goods("2024-05-15", c3, e1, "A", p2, 0, 1000, 1000); // a price correction
        // The collection carries a money row and no goods line. It must not change an item figure,
        // so the sums expected for 000123 come from its goods lines alone.
        app::DealEntryState money = entry("2024-05-20", c1, e2);
        money.su_gerae = QStringLiteral("E");
        money.suGrid1TV1 = {{QStringLiteral("B2"), u("통장"), 5000, book}};
        save(money);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no report figure is
        // compared on books that already disagree. The empty string stands for no mismatch.
        ASSERT_EQ(presentValueMismatches(db()), QString());
    }

    int employee(const char *code, const char *name)
    {
        return db::insertReturningKey(db(), QStringLiteral("insert into damdang (da_code, da_name, da_inout) values (:c, :n, 'I')"),
                                      QStringLiteral("da_no"), {{QStringLiteral("c"), u(code)}, {QStringLiteral("n"), u(name)}});
    }
    // Creates the customer with a code and an amount, then fills in the rest by an update. Both
    // cu_nick and cu_name get the same text, so a test here cannot tell from the text which of the
    // two a column shows.
    int customer(const char *code, const char *nick, double won)
    {
        const int no = addCustomer(db(), QString::fromLatin1(code), won);
        db::execWrite(db(), QStringLiteral("update customer set cu_nick = :n, cu_name = :n, cu_inout = 'I' where cu_no = :c"),
                      {{QStringLiteral("n"), u(nick)}, {QStringLiteral("c"), no}});
        return no;
    }
    // Size and unit are stored apart from the name, in pr_gukuk and pr_danwi. The windows join
    // them again after the code, which is why P001 is expected as one text ending in "0.5 EA".
    int product(const char *code, const char *name, const char *size, const char *unit)
    {
        const int no = addProduct(db(), QString::fromLatin1(code), 0);
        db::execWrite(db(), QStringLiteral("update product set pr_pummyung = :n, pr_gukuk = :g, pr_danwi = :d where pr_no = :p"),
                      {{QStringLiteral("n"), u(name)}, {QStringLiteral("g"), u(size)}, {QStringLiteral("d"), u(unit)},
                       {QStringLiteral("p"), no}});
        return no;
    }
    // Prepares only the head of a new deal. The customer's and employee's codes and names are read
    // back from their rows, so the deal carries the same texts as the masters. The caller still
    // has to set the deal kind and add the lines.
    app::DealEntryState entry(const char *date, int cu, int da)
    {
        app::DealEntryState s;
        s.WorkKind = QStringLiteral("ins");
        s.dte_date = QString::fromLatin1(date);
        s.cu_no = cu;
        s.edt_cucode = db::scalarText(db(), QStringLiteral("select cu_code from customer where cu_no = :c"), {{QStringLiteral("c"), cu}});
        s.edt_customer = db::scalarText(db(), QStringLiteral("select cu_nick from customer where cu_no = :c"), {{QStringLiteral("c"), cu}});
        s.da_no = da;
        s.edt_dacode = db::scalarText(db(), QStringLiteral("select da_code from damdang where da_no = :d"), {{QStringLiteral("d"), da}});
        s.edt_damdang = db::scalarText(db(), QStringLiteral("select da_name from damdang where da_no = :d"), {{QStringLiteral("d"), da}});
        return s;
    }
    // The three sums run before SaveDeal so that the state it receives already carries its totals.
    // The stamp is a fixed day and user, which keeps the stored rows independent of the clock.
    void save(app::DealEntryState &s)
    {
        app::SumGoodsLines(s);
        app::SumMoneyRows(s);
        app::SumDiscountRows(s);
        app::SaveDeal(db(), s, app::DealStamp::of(QDate(2024, 5, 1), QStringLiteral("boss")));
    }
    // Saves a deal of one goods line. A negative gum means "not given" and is replaced by su ×
    // dan, so a return is written through its quantity: -2 × 1,000 = -2,000. An amount of 0 or
    // more is kept as it is, which lets the price correction have quantity 0 and still 1,000 as
    // its amount.
    void goods(const char *date, int cu, int da, const char *kind, int pr, double su, double dan, double gum = -1)
    {
        app::DealEntryState s = entry(date, cu, da);
        s.mae_gerae = QString::fromLatin1(kind);
        app::GoodsLine l;
        l.prno = pr;
        l.code = db::scalarText(db(), QStringLiteral("select pr_code from product where pr_no = :p"), {{QStringLiteral("p"), pr}});
        l.pummyung = db::scalarText(db(), QStringLiteral("select pr_pummyung from product where pr_no = :p"), {{QStringLiteral("p"), pr}});
        l.gukuk = db::scalarText(db(), QStringLiteral("select pr_gukuk from product where pr_no = :p"), {{QStringLiteral("p"), pr}});
        l.danwi = db::scalarText(db(), QStringLiteral("select pr_danwi from product where pr_no = :p"), {{QStringLiteral("p"), pr}});
        l.su = su;
        l.dan = dan;
        l.gum = gum < 0 ? su * dan : gum;
        // The tax goes on top of the amount: 5 × 1,000 = 5,000 gives 500 of tax and a sum of
        // 5,500. A negative amount gives a negative tax, so a return of -2,000 ends at -2,200.
        l.vat = l.gum / 10;
        l.sum = l.gum + l.vat;
        l.prvat = QStringLiteral("O");
        s.maGrid1TV1.push_back(l);
        save(s);
    }

    // Opens a window as of 31 May 2024, which makes it start on the twelve months of 2024. The
    // events are processed once so that showing and layout are done before a test looks at the
    // widgets.
    template <typename W> std::unique_ptr<W> open()
    {
        auto w = std::make_unique<W>(dm, *folder, QDate(2024, 5, 31));
        w->resize(1300, 560);
        w->show();
        QApplication::processEvents();
        return w;
    }
    // Focuses the card of the code and runs 조회 under the kind.
    static void run(TItemMonths_f &w, const QString &code, const char *kind = "매출")
    {
        // The card is found by its first value, the code. A code that is on no card leaves the
        // focus where it was, so a test must pass a code that is in the list.
        const auto &cards = w.itemPane->cxGrid2TV1->cards();
        for (int i = 0; i < int(cards.size()); ++i)
            if (cards[size_t(i)].values.value(0) == code)
                w.itemPane->cxGrid2TV1->focusCard(i);
        // The kind is set on each call, even when the caller names none. A run after one for 매입
        // therefore goes back to 매출 by itself. It is set before the trigger so that this run uses
        // it.
        w.criteria.at(QStringLiteral("cmb_jong"))->setCurrentText(u(kind));
        w.ac_view->trigger();
    }
    // Reads the text as displayed, with separators and percent signs, not the stored value. Tests
    // that need the number itself ask the list for value() instead.
    static QString cell(const TItemMonths_f &w, int record, const char *field)
    {
        const grid::GridModel &m = w.cxGrid1TV1->model();
        return m.displayText(record, m.columnIndex(QString::fromLatin1(field)));
    }
    static QStringList cells(const TItemMonths_f &w, int record, std::initializer_list<const char *> fields)
    {
        QStringList out;
        for (const char *f : fields)
            out << cell(w, record, f);
        return out;
    }
    // Picks a 보기 item as the list's closing does.
    static void view(TItemMonths_f &w, int item)
    {
        w.cmb_view->setCurrentIndex(item);
        // QComboBox emits activated only when a user picks an item, not on setCurrentIndex.
        // Without this emit, a window listening to that signal would not notice the change.
        emit w.cmb_view->activated(item);
        QApplication::processEvents();
    }

    int e1 = 0, e2 = 0, c1 = 0, c2 = 0, c3 = 0, p1 = 0, p2 = 0;
};

// The columns named cnt hold amounts, not counts: cnt05 is expected as 10,340 beside a quantity of
// 9 in qty05. The order of this list is the order of the texts in each expected row.
const char *const kRow[] = {"cxGrid1TV1code", "cxGrid1TV1qty05", "cxGrid1TV1cnt05", "cxGrid1TV1qty06", "cxGrid1TV1cnt06",
                            "cxGrid1TV1productQTY", "cxGrid1TV1productAMT", "cxGrid1TV1QTYpercent", "cxGrid1TV1AMTpercent"};

QStringList rowOf(const TItemMonths_f &w, int record)
{
    QStringList out;
    const grid::GridModel &m = w.cxGrid1TV1->model();
    for (const char *f : kRow)
        out << m.displayText(record, m.columnIndex(QString::fromLatin1(f)));
    return out;
}

// Follows one customer through a run per kind and then through a shifted period. It uses the same
// window throughout, so each run must replace the rows of the one before.
TEST_F(ItemMonths, OneCustomersProductsByMonthOnTwoLines)
{
    auto w = open<TReportCustomer5_f>();
    EXPECT_EQ(w->windowTitle(), u("거래처 월별 품목 거래 집계"));
    EXPECT_EQ(w->start_year->value(), 2024);
    EXPECT_EQ(w->end_month->currentText(), QStringLiteral("12"));
    EXPECT_EQ(w->itemPane->cmb_find->itemText(0), u("거래처명으로"));
    EXPECT_EQ(w->cxGrid1TV1->recordLines(), 2);
    QStringList menu;
    for (const QAction *a : w->Popup_grid1->actions())
        menu << a->text();
    // A separator action has an empty text, so the two empty strings mark where the menu is
    // divided.
    EXPECT_EQ(menu, (QStringList{u("셋팅저장"), u("원래대로"), "", u("소계 : 없음"), u("소계 : 품목분류"), "",
                                 u("그룹 모두 펼치기"), u("그룹 모두 접기")}));

    run(*w, QStringLiteral("000123"));
    ASSERT_EQ(w->cxGrid1TV1->recordCount(), 1);
    // May is 5 + 4 = 9 and 5,500 + 4,840 = 10,340; June adds 2 and 2,200, so the totals are 11 and
    // 12,540. The return of 10 May is not netted against the sales. With a single product in the
    // list, both shares are the whole.
    EXPECT_EQ(rowOf(*w, 0), (QStringList{"P001", "9", "10,340", "2", "2,200", "11", "12,540", "100.00%", "100.00%"}));
    EXPECT_EQ(cell(*w, 0, "cxGrid1TV1product"), u("P001 볼펜 0.5 EA"));
    EXPECT_EQ(w->cxGrid1TV1->footerText(QStringLiteral("cxGrid1TV1pummyung")), QStringLiteral("Count=1"));
    EXPECT_EQ(w->cxGrid1TV1->footerText(QStringLiteral("cxGrid1TV1productAMT")), QStringLiteral("12,540"));
    // This reference is used again after later runs and after the change of period, so it relies
    // on the list keeping the same model object.
    const grid::GridModel &m = w->cxGrid1TV1->model();
    EXPECT_EQ(m.bands()[size_t(m.column(m.columnIndex(QStringLiteral("cxGrid1TV1qty05"))).band)].caption,
              QStringLiteral("2024-05"));
    // The month's amount lies directly under its quantity, which is what makes a record two lines
    // high.
    EXPECT_EQ(w->cxGrid1TV1->lowerColumn(m.columnIndex(QStringLiteral("cxGrid1TV1qty05"))),
              m.columnIndex(QStringLiteral("cxGrid1TV1cnt05")));

    // Returns are added as stored, their share positive; purchases of the customer are none.
    run(*w, QStringLiteral("000123"), "반품입고");
    ASSERT_EQ(w->cxGrid1TV1->recordCount(), 1);
    // The share divides a negative by a negative: -2 / -2 = 1, shown as 100.00%. The period's
    // total is the return alone, since June has none.
    EXPECT_EQ(rowOf(*w, 0), (QStringList{"P001", "-2", "-2,200", "0", "0", "-2", "-2,200", "100.00%", "100.00%"}));
    run(*w, QStringLiteral("000123"), "매입");
    EXPECT_EQ(w->cxGrid1TV1->recordCount(), 0);

    // A start of March runs to February of the next year and renames the month bands.
    w->start_month->setCurrentIndex(2);
    EXPECT_EQ(w->end_year->value(), 2025);
    EXPECT_EQ(w->end_month->currentText(), QStringLiteral("02"));
    // Month columns are numbered by their place in the period, not by calendar month. With a start
    // of March, 01 is March, 03 is May and 04 is June; only a start of January makes number and
    // month agree.
    EXPECT_EQ(m.bands()[size_t(m.column(m.columnIndex(QStringLiteral("cxGrid1TV1qty01"))).band)].caption,
              QStringLiteral("2024-03"));
    run(*w, QStringLiteral("000123"));
    ASSERT_EQ(w->cxGrid1TV1->recordCount(), 1);
    EXPECT_EQ(cell(*w, 0, "cxGrid1TV1qty03"), QStringLiteral("9"));
    EXPECT_EQ(cell(*w, 0, "cxGrid1TV1cnt04"), QStringLiteral("2,200"));
}

// The shares divide by the totals of all listed customers: 11 + 3 = 14 and 12,540 + 3,960 =
// 16,500. That gives 11 / 14 = 78.57% and 12,540 / 16,500 = 76.00% for 000123.
TEST_F(ItemMonths, OneProductsCustomersByDealingEmployeeShareBothWholesOfTheLines)
{
    auto w = open<TReportProduct21_f>();
    EXPECT_EQ(w->itemPane->grp_find->title(), u("품목"));
    run(*w, QStringLiteral("P001"));
    ASSERT_EQ(w->cxGrid1TV1->recordCount(), 2);
    // Keyed by customer code, so the check does not depend on the order in which the window lists
    // its records.
    std::map<QString, QStringList> rows;
    for (int r = 0; r < 2; ++r)
        rows[cell(*w, r, "cxGrid1TV1code")] =
            cells(*w, r, {"cxGrid1TV1dacode", "cxGrid1TV1productQTY", "cxGrid1TV1productAMT", "cxGrid1TV1QTYpercent",
                          "cxGrid1TV1AMTpercent", "cxGrid1TV1person"});
    EXPECT_EQ(rows["000123"], (QStringList{"02", "11", "12,540", "78.57%", "76.00%", u("02 이이")}));
    EXPECT_EQ(rows["000200"], (QStringList{"01", "3", "3,960", "21.43%", "24.00%", u("01 김일")}));
    // Adds the unrounded fractions rather than the displayed percentages, because the texts are
    // cut to two decimals. The tolerance allows for floating-point division only.
    double qty = 0, amt = 0;
    for (int r = 0; r < 2; ++r) {
        qty += w->cxGrid1TV1->value(r, QStringLiteral("cxGrid1TV1QTYpercent")).toDouble();
        amt += w->cxGrid1TV1->value(r, QStringLiteral("cxGrid1TV1AMTpercent")).toDouble();
    }
    EXPECT_NEAR(qty, 1, 1e-9);
    EXPECT_NEAR(amt, 1, 1e-9);
    // The extension shows the present master, hidden by 기본 and shown by 확장.
    EXPECT_FALSE(w->cxGrid1TV1->isColumnShown(QStringLiteral("cxGrid1TV1cuname")));
    w->rdo_detail->click();
    EXPECT_TRUE(w->cxGrid1TV1->isColumnShown(QStringLiteral("cxGrid1TV1cuname")));
}

// Each case opens a new window, runs it once and then only switches 보기. Item 1 leaves the
// quantities, item 2 the amounts and item 0 shows both.
TEST_F(ItemMonths, ViewHidesALineSetAndSwitchesTheKeyLinesWithoutANewRun)
{
    struct Case {
        bool oneProduct;
        int item;
        bool quantities, amounts;
        int keyLines, recordLines;
    };
    // In the product window with 확장 the extension keeps both lines, so records stay two high.
    const Case cases[] = {
        {false, 1, true, false, 1, 1}, {false, 2, false, true, 1, 1}, {false, 0, true, true, 2, 2},
        {true, 1, true, false, 1, 2},  {true, 0, true, true, 2, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << (c.oneProduct ? "product" : "customer") << " item " << c.item);
        std::unique_ptr<TItemMonths_f> w;
        if (c.oneProduct) {
            w = open<TReportProduct21_f>();
            w->rdo_detail->click();
            run(*w, QStringLiteral("P001"));
        } else {
            w = open<TReportCustomer5_f>();
            run(*w, QStringLiteral("000123"));
        }
        // Taken before the switch and compared at the end: hiding columns must neither drop nor
        // add a record.
        const int records = w->cxGrid1TV1->recordCount();
        ASSERT_GT(records, 0);
        view(*w, 1); // a first switch, so that 모두 has something to restore
        view(*w, c.item);
        int amountsShown = 0, quantitiesShown = 0;
        for (const grid::GridColumn &col : w->cxGrid1TV1->model().columns()) {
            // The share columns end in "percent", so the suffix test misses them and they are
            // named on their own. Twelve months, one total and one share make the 14 expected per
            // set.
            if (col.field.startsWith(QStringLiteral("cxGrid1TV1cnt")) || col.field.endsWith(QStringLiteral("AMT")) ||
                col.field == QStringLiteral("cxGrid1TV1AMTpercent"))
                amountsShown += w->cxGrid1TV1->isColumnShown(col.field);
            if (col.field.startsWith(QStringLiteral("cxGrid1TV1qty")) || col.field.endsWith(QStringLiteral("QTY")) ||
                col.field == QStringLiteral("cxGrid1TV1QTYpercent"))
                quantitiesShown += w->cxGrid1TV1->isColumnShown(col.field);
        }
        EXPECT_EQ(amountsShown, c.amounts ? 14 : 0);
        EXPECT_EQ(quantitiesShown, c.quantities ? 14 : 0);
        // With one set hidden, the code column shrinks to a single line; with both shown, it spans
        // two.
        EXPECT_EQ(w->cxGrid1TV1->columnLineCount(QStringLiteral("cxGrid1TV1code")), c.keyLines);
        EXPECT_EQ(w->cxGrid1TV1->recordLines(), c.recordLines);
        if (c.oneProduct) {
            EXPECT_EQ(w->cxGrid1TV1->columnLineCount(QStringLiteral("cxGrid1TV1cuname")), 2);
        }
        EXPECT_EQ(w->cxGrid1TV1->recordCount(), records);
    }
}

// P002 was sold to 000300 at quantity 0 for 1,000 plus 100 of tax. The quantity share would be 0 /
// 0 and must stay null, while the amount share is 1,100 / 1,100. Both windows have to get through
// the record without stopping at the division.
TEST_F(ItemMonths, AWholeOfZeroLeavesTheShareEmptyAndTheFillCompletes)
{
    auto customers = open<TReportCustomer5_f>();
    run(*customers, QStringLiteral("000300"));
    ASSERT_EQ(customers->cxGrid1TV1->recordCount(), 1);
    EXPECT_TRUE(customers->cxGrid1TV1->value(0, QStringLiteral("cxGrid1TV1QTYpercent")).isNull());
    EXPECT_EQ(cell(*customers, 0, "cxGrid1TV1QTYpercent"), QString());
    EXPECT_EQ(cell(*customers, 0, "cxGrid1TV1AMTpercent"), QStringLiteral("100.00%"));
    auto products = open<TReportProduct21_f>();
    run(*products, QStringLiteral("P002"));
    ASSERT_EQ(products->cxGrid1TV1->recordCount(), 1);
    EXPECT_EQ(cell(*products, 0, "cxGrid1TV1QTYpercent"), QString());
    EXPECT_EQ(cell(*products, 0, "cxGrid1TV1AMTpercent"), QStringLiteral("100.00%"));
}

// Each window is first run with rows, so that the later count of 0 shows they were removed.
TEST_F(ItemMonths, AnEmptyCardListRunsNothingAndTheOwnCustomersRightNarrowsTheList)
{
    struct Case {
        bool oneProduct;
        const char *message;
    };
    const Case cases[] = {{false, "조회할 거래처가 선택되어있지 않습니다. 먼저 거래처를 찾아 선택하세요."},
                          {true, "조회할 품목이 선택되어있지 않습니다. 먼저 품목을 찾아 선택하세요."}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        std::unique_ptr<TItemMonths_f> w;
        if (c.oneProduct)
            w = open<TReportProduct21_f>();
        else
            w = open<TReportCustomer5_f>();
        run(*w, c.oneProduct ? QStringLiteral("P001") : QStringLiteral("000123"));
        ASSERT_GT(w->cxGrid1TV1->recordCount(), 0);
        // The search text holds both LIKE wildcards and a quote. No item has such a text, so the
        // card list must come back empty.
        w->itemPane->edt_find->setText(QStringLiteral("%'_"));
        w->itemPane->btn_findClick();
        EXPECT_EQ(w->itemPane->cxGrid2TV1->cardCount(), 0);
        EXPECT_EQ(w->cxGrid1TV1->recordCount(), 0);
        BoxAnswerer boxes;
        w->ac_view->trigger();
        w->ac_print->trigger();
        // One message comes from the view action and one from the print action, hence the same
        // text twice.
        EXPECT_EQ(boxes.texts(), QStringList(2, u(c.message)));
        EXPECT_EQ(w->cxGrid1TV1->recordCount(), 0);
    }
    // An employee limited to own customers sees only those (000123 is the signed-in one's).
    const int boss = db::scalarInt(db(), QStringLiteral("select da_no from damdang where da_code = 'boss'"));
    db::execWrite(db(), QStringLiteral("update customer set cu_da_no = :d where cu_no = :c"),
                  {{QStringLiteral("d"), boss}, {QStringLiteral("c"), c1}});
    // The right and the customer's employee are both changed before the window opens, because the
    // card list is checked straight after opening, without a search.
    setRight("da_view", "N");
    auto w = open<TReportCustomer5_f>();
    ASSERT_EQ(w->itemPane->cxGrid2TV1->cardCount(), 1);
    EXPECT_EQ(w->itemPane->focusedCard()->values.value(0), QStringLiteral("000123"));
}

// Both windows list every customer or product, out of trade too, in "모두" and "찾기" alike.
TEST_F(ItemMonths, TheListsHoldItemsOutOfTradeToo)
{
    db::execWrite(db(), QStringLiteral("update customer set cu_inout = 'O' where cu_code = '000200'"));
    db::execWrite(db(), QStringLiteral("update product set pr_inout = 'O' where pr_code = 'P001'"));
    const auto codes = [](const TItemMonths_f &w) {
        QStringList out;
        for (const reports::ItemCard &c : w.itemPane->cxGrid2TV1->cards())
            out << c.values.value(0);
        return out;
    };
    auto customers = open<TReportCustomer5_f>();
    EXPECT_TRUE(codes(*customers).contains(QStringLiteral("000200")));
    // The search is given the customer's whole code, so exactly one card may remain although that
    // customer is marked 'O'.
    customers->itemPane->cmb_find->setCurrentIndex(4);
    customers->itemPane->edt_find->setText(QStringLiteral("000200"));
    customers->itemPane->btn_findClick();
    EXPECT_EQ(codes(*customers), QStringList{QStringLiteral("000200")});
    auto products = open<TReportProduct21_f>();
    EXPECT_TRUE(codes(*products).contains(QStringLiteral("P001")));
    products->itemPane->cmb_find->setCurrentIndex(1);
    products->itemPane->edt_find->setText(QStringLiteral("P001"));
    products->itemPane->btn_findClick();
    EXPECT_EQ(codes(*products), QStringList{QStringLiteral("P001")});
}

// The product window's search "코드" finds a product by its own code or by its group's.
TEST_F(ItemMonths, TheProductCodeSearchTestsTheGroupCodeToo)
{
    const int group = db::insertReturningKey(db(), QStringLiteral("insert into pr_bunryu (pb_code, pb_name) values ('G7', 'PEN')"),
                                             QStringLiteral("pb_no"));
    db::execWrite(db(), QStringLiteral("update product set pr_pb_no = :g where pr_no = :p"),
                  {{QStringLiteral("g"), group}, {QStringLiteral("p"), p2}});
    auto w = open<TReportProduct21_f>();
    reports::ItemListPane &pane = *w->itemPane;
    ASSERT_EQ(pane.cmb_find->itemText(1), u("코드"));
    // Types and clicks as a user would. The box is cleared first because keyClicks adds to the
    // text already there, and the lambda runs three times on the same pane.
    const auto find = [&](const QString &text) {
        pane.cmb_find->setCurrentIndex(1);
        pane.edt_find->clear();
        QTest::keyClicks(pane.edt_find, text);
        QTest::mouseClick(pane.btn_find, Qt::LeftButton);
        QStringList codes;
        for (const reports::ItemCard &c : pane.cxGrid2TV1->cards())
            codes << c.values.value(0);
        return codes;
    };
    EXPECT_EQ(find(QStringLiteral("G7")), QStringList{QStringLiteral("P002")});
    EXPECT_EQ(find(QStringLiteral("P001")), QStringList{QStringLiteral("P001")});
    // The group's name is no code.
    EXPECT_EQ(find(QStringLiteral("PEN")), QStringList());
}

TEST_F(ItemMonths, PrintAndExportFollowTheTwoLines)
{
    auto w = open<TReportCustomer5_f>();
    run(*w, QStringLiteral("000123"));
    EXPECT_TRUE(w->grab().save(screenshotPath("itemmonths_customer.png")));
    {
        // The handler is set before the click, and the answerer lives only within this block, so
        // its preview count covers this one print.
        ReportAnswerer answers(*main->SaveDialog1);
        answers.onPreview = [&](report::PreviewWindow &preview) {
            EXPECT_TRUE(report::renderPage(preview.document(), 0, 110).save(screenshotPath("itemmonths_customer_print.png")));
        };
        w->btn_prt->click();
        EXPECT_EQ(answers.previews, 1);
    }
    // The using declaration gives printTitle public access here, so the test can compare the
    // heading as text instead of reading it from a page.
    struct Title : TReportCustomer5_f {
        using TReportCustomer5_f::printTitle;
    };
    EXPECT_EQ(static_cast<Title *>(w.get())->printTitle(),
              u("구분 : 매출\n거래처 : [000123]가나상사\n집계 년월 : 2024년 01월 부터 2024년 12월 까지"));

    const QString path = QDir(desktop).filePath(QStringLiteral("months.xlsx"));
    {
        ReportAnswerer answers(*main->SaveDialog1, path);
        w->ac_excelscreen->trigger();
        // The name offered in the save dialog is the window title plus the extension; the file
        // itself goes to the path given to the answerer.
        EXPECT_EQ(answers.dialogName, u("거래처 월별 품목 거래 집계.xlsx"));
    }
    const auto sheet = readSheet(path);
    // Bands, the captions on two rows, then the record on two: the product across both, each
    // month's quantity above its amount.
    EXPECT_EQ(cellText(sheet, 1, 2), u("코드"));
    EXPECT_EQ(cellText(sheet, 1, 6), u("수량"));
    EXPECT_EQ(cellText(sheet, 2, 6), u("거래액"));
    EXPECT_EQ(cellText(sheet, 3, 2), QStringLiteral("P001"));
    EXPECT_EQ(cellText(sheet, 4, 2), QString());
    // Each month takes one column from column 6 on, so May is at 6 + 4 = 10. The amount below
    // reads 10340 without a separator, unlike the text in the grid.
    EXPECT_EQ(cellText(sheet, 3, 10), QStringLiteral("9"));
    EXPECT_EQ(cellText(sheet, 4, 10), QStringLiteral("10340"));

    auto products = open<TReportProduct21_f>();
    products->rdo_detail->click();
    run(*products, QStringLiteral("P001"));
    view(*products, 1);
    EXPECT_TRUE(products->grab().save(screenshotPath("itemmonths_product_quantity.png")));
    struct ProductTitle : TReportProduct21_f {
        using TReportProduct21_f::printTitle;
    };
    // Hiding the amounts leaves the heading as it is. For a product, the heading adds size and
    // unit after the name.
    EXPECT_EQ(static_cast<ProductTitle *>(products.get())->printTitle(),
              u("구분 : 매출\n품목 : [P001]볼펜 0.5 EA\n집계 년월 : 2024년 01월 부터 2024년 12월 까지"));
}

} // namespace
} // namespace kovantu::test
