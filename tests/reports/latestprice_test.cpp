// 품목 거래처별 최근 단가 and 거래처 품목별 최근 단가 on the books of one pen in May 2024.
#include "reports/items/latestprice.h"
#include "reports/reportfixture.h"

#include "deals/entry/dealloaders.h"
#include "deals/entry/dealsave.h"
#include "deals/entry/dealstate.h"
#include "platform/grid/gridexport.h"
#include "platform/grid/gridviewmodel.h"
#include "platform/report/pages.h"
#include "reports/frame/itemlist.h"
#include "support/boxanswerer.h"
#include "support/scenario.h"
#include "support/screenshots.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace kovantu::test {
namespace {

using reports::LatestPriceItem;
using reports::LatestPriceRequest;

// The windows with their print title in reach.
template <typename W> struct Titled : W {
    using W::W;
    using W::printTitle;
};
using Product9 = Titled<reports::TReportProduct9_f>;
using Product10 = Titled<reports::TReportProduct10_f>;

// Two customers trade one product here, and their dates are set apart on purpose. 000123 buys
// through May and once more on 06-03, while 000200 sells and buys on 05-24. A May period therefore
// has to leave out 000123 although it traded in May, which tells "latest line lies in the period"
// from "latest line within the period".
class LatestPrice : public ReportFixture {
protected:
    // The order matters: employees come first because customers store an employee key, and the
    // product and customers come before the deals that refer to them. If the closing assertion
    // fails, the test body does not run, so no test judges prices on books whose stored balances
    // disagree.
    void SetUp() override
    {
        ReportFixture::SetUp();
        setRight("da_rptrecentprice", "Y");
        setRight("da_rptrecentprice_p", "Y");
        e1 = employee("01", "김일");
        e2 = employee("02", "이이");
        c1 = customer("000123", "가나상사", 10000, e2);
        c2 = customer("000200", "다라유통", 0, e1);
        p1 = addProduct(db(), QStringLiteral("P001"), 0);
        db::execWrite(db(), QStringLiteral("update product set pr_pummyung = :n, pr_gukuk = '0.5', pr_danwi = 'EA', "
                                           "pr_tex = 'O', pr_inout = 'I' where pr_no = :p"),
                      {{QStringLiteral("n"), u("볼펜")}, {QStringLiteral("p"), p1}});
        // Kinds A and D are the sale and the return on the sale side, and B is the purchase. The
        // purchase of 05-20 at 700 is there to be superseded by the one of 05-24 at 800.
        line("2024-05-03", c1, e2, "A", 5, 1000);
        line("2024-05-10", c1, e2, "D", -2, 1000);
        line("2024-05-17", c1, e2, "A", 4, 1100);
        line("2024-05-20", c2, e1, "B", 10, 700);
        line("2024-05-24", c2, e1, "A", 3, 1200);
        line("2024-05-24", c2, e1, "B", 2, 800);
        // This June sale moves the latest sale of 000123 out of May. Without it the 05-17 price of
        // 1,100 would show up in the May lists.
        line("2024-06-03", c1, e2, "A", 2, 1000);
        ASSERT_EQ(presentValueMismatches(db()), QString());
    }

    int employee(const char *code, const char *name)
    {
        // The insert hands back the new key, which the customers and deals below store as their
        // employee.
        return db::insertReturningKey(db(), QStringLiteral("insert into damdang (da_code, da_name, da_inout) values (:c, :n, 'I')"),
                                      QStringLiteral("da_no"), {{QStringLiteral("c"), u(code)}, {QStringLiteral("n"), u(name)}});
    }
    int customer(const char *code, const char *nick, double won, int da)
    {
        // The customer is created by the shared helper with its opening balance, then updated with
        // the nickname, employee and business number that the window shows.
        const int no = addCustomer(db(), QString::fromLatin1(code), won);
        db::execWrite(db(), QStringLiteral("update customer set cu_nick = :n, cu_da_no = :d, cu_inout = 'I', "
                                           "cu_saupcode = '123-45-67890' where cu_no = :c"),
                      {{QStringLiteral("n"), u(nick)}, {QStringLiteral("d"), da}, {QStringLiteral("c"), no}});
        return no;
    }
    // One deal of one pen line, VAT on top ("별도").
    void line(const char *date, int cu, int da, const char *kind, double su, double dan)
    {
        // A fresh state with work kind "ins" makes the save a new deal, so calling this twice with
        // the same arguments stores two deals.
        app::DealEntryState s;
        s.WorkKind = QStringLiteral("ins");
        s.dte_date = QString::fromLatin1(date);
        s.cu_no = cu;
        // Code and name are read back from the tables instead of being passed in, so a deal
        // carries the names as they stand at the time of the call. The list order test relies on
        // this after renaming a customer.
        s.edt_cucode = db::scalarText(db(), QStringLiteral("select cu_code from customer where cu_no = :c"), {{QStringLiteral("c"), cu}});
        s.edt_customer = db::scalarText(db(), QStringLiteral("select cu_nick from customer where cu_no = :c"), {{QStringLiteral("c"), cu}});
        s.da_no = da;
        s.edt_dacode = db::scalarText(db(), QStringLiteral("select da_code from damdang where da_no = :d"), {{QStringLiteral("d"), da}});
        s.edt_damdang = db::scalarText(db(), QStringLiteral("select da_name from damdang where da_no = :d"), {{QStringLiteral("d"), da}});
        s.mae_gerae = QString::fromLatin1(kind);
        app::GoodsLine l;
        l.prno = p1;
        l.code = QStringLiteral("P001");
        l.pummyung = u("볼펜");
        l.gukuk = QStringLiteral("0.5");
        l.danwi = QStringLiteral("EA");
        l.su = su;
        l.dan = dan;
        // Amounts follow from quantity and price with 10% on top: 5 at 1,000 gives 5,000, VAT 500
        // and a total of 5,500. A return passes a negative quantity, so −2 at 1,000 gives −2,000,
        // −200 and −2,200.
        l.gum = su * dan;
        l.vat = l.gum / 10;
        l.sum = l.gum + l.vat;
        l.prvat = QStringLiteral("O");
        s.maGrid1TV1.push_back(l);
        // The sums work on the state, so they have to run after the line is added and before the
        // state is saved.
        app::SumGoodsLines(s);
        app::SumMoneyRows(s);
        app::SumDiscountRows(s);
        app::SaveDeal(db(), s, app::DealStamp::of(QDate(2024, 5, 1), QStringLiteral("boss")));
    }

    template <typename W> std::unique_ptr<W> open()
    {
        // The window takes 2024-06-10 as its current day, so its starting state does not hang on
        // the day the test runs. Showing it and processing events lets layout and focus settle
        // before a test asks for positions or the focused widget. The caller owns the window.
        auto w = std::make_unique<W>(dm, *folder, QDate(2024, 6, 10));
        w->resize(1250, 560);
        w->show();
        QApplication::processEvents();
        return w;
    }
    // This sets the two dates and nothing more; a test still has to trigger the view to fill the
    // grid.
    static void period(reports::TReportFrame_f &w, const QDate &start, const QDate &end)
    {
        w.startdate->setDate(start);
        w.enddate->setDate(end);
    }
    // Gives one string per record that passes the grid's filter, in grid order, with the cells
    // joined by blanks. It takes the display text, so prices come out formatted, such as "1,200",
    // whereas read() gives the bare "1200".
    static QStringList rows(const reports::TReportFrame_f &w, std::initializer_list<const char *> fields)
    {
        QStringList out;
        const grid::GridModel &m = w.cxGrid1TV1->model();
        for (int r : w.cxGrid1TV1->filteredRecords()) {
            QStringList cells;
            for (const char *f : fields)
                cells << m.displayText(r, m.columnIndex(QString::fromLatin1(f)));
            out << cells.join(QLatin1Char(' '));
        }
        return out;
    }
    // What the read gives: "code date kind su dan" per row.
    QStringList read(LatestPriceItem item, qint64 key, const char *kind, const char *start, const char *end,
                     app::ListOrder order = app::ListOrder::ByCode)
    {
        const LatestPriceRequest r{item, key, QString::fromLatin1(kind), QString::fromLatin1(start),
                                   QString::fromLatin1(end), order};
        // Calls the read without a window, so a test can try kinds and periods, even reversed
        // ones, apart from the criteria controls.
        const db::RowSet set = reports::readLatestPrices(db(), r);
        // Asking for a product lists customers and asking for a customer lists products, so the
        // code that identifies a row sits in a different column for each.
        const bool byCustomer = item == LatestPriceItem::Product;
        const int code = set.columnIndex(byCustomer ? QStringLiteral("ch_cucode") : QStringLiteral("ch_pr_code"));
        QStringList out;
        for (int i = 0; i < set.rowCount(); ++i)
            out << QStringLiteral("%1 %2 %3 %4 %5")
                       .arg(set.text(i, code).toString(), set.text(i, set.columnIndex(QStringLiteral("ch_date"))).toString(),
                            reports::latestPriceKindLabel(set.text(i, set.columnIndex(QStringLiteral("ch_gbcode_first")))))
                       .arg(set.real(i, set.columnIndex(QStringLiteral("ch_salesu"))))
                       .arg(set.real(i, set.columnIndex(QStringLiteral("ch_saledan"))));
        // Lines of one partner come in no defined order.
        std::stable_sort(out.begin(), out.end(), [](const QString &a, const QString &b) {
            return a.section(' ', 0, 0) < b.section(' ', 0, 0) ||
                   (a.section(' ', 0, 0) == b.section(' ', 0, 0) && a < b);
        });
        // The rows leave here sorted by code and then by their whole text, so the result cannot
        // show what the order argument did. A test of the order has to read the set itself.
        return out;
    }

    int e1 = 0, e2 = 0, c1 = 0, c2 = 0, p1 = 0;
};

TEST_F(LatestPrice, ProductWindowListsOnlyPartnersWhoseLatestSaleFallsInThePeriod)
{
    auto w = open<Product9>();
    // A newly opened window stands on sales with the kind box focused and the first product
    // already picked, which is why the view below can run without a search.
    EXPECT_EQ(w->cmb_gubun->currentText(), u("매출"));
    EXPECT_EQ(QApplication::focusWidget(), w->cmb_gubun);
    ASSERT_NE(w->itemPane, nullptr);
    ASSERT_NE(w->itemPane->focusedCard(), nullptr);
    EXPECT_EQ(w->itemPane->focusedCard()->values.value(0), QStringLiteral("P001"));

    period(*w, QDate(2024, 5, 1), QDate(2024, 5, 31));
    w->ac_view->trigger();
    // 000123's last sale is on 06-03: it is absent. 000200's 05-24 lines of both kinds are listed.
    QStringList got = rows(*w, {"cxGrid1TV1cucode", "cxGrid1TV1date", "cxGrid1TV1gubun", "cxGrid1TV1su", "cxGrid1TV1dan",
                                "cxGrid1TV1gum", "cxGrid1TV1vat", "cxGrid1TV1sum", "cxGrid1TV1Person"});
    // The two lines share customer and date, and the read promises no order between such lines, so
    // they are sorted before comparing.
    got.sort();
    EXPECT_EQ(got, QStringList({u("000200 2024-05-24 매입 2 800 1,600 160 1,760 01 김일"),
                                u("000200 2024-05-24 매출 3 1,200 3,600 360 3,960 01 김일")}));
    EXPECT_EQ(w->cxGrid1TV1->footerText(QStringLiteral("cxGrid1TV1cunick")), u("Count=2"));
    // The average is taken over rows and is not weighted by quantity: (800 + 1,200) / 2 = 1,000,
    // where weighting would give 5,200 / 5 = 1,040.
    EXPECT_EQ(w->cxGrid1TV1->footerText(QStringLiteral("cxGrid1TV1dan")), u("평균=1,000\n최대=1,200\n최소=800"));
    EXPECT_EQ(rows(*w, {"cxGrid1TV1saupcode"}), QStringList(2, QStringLiteral("123-45-67890")));

    // Subtotals by employee: one group per employee, its footer holding the same four items.
    w->subtotalAction(QStringLiteral("ac_GroupPerson"))->trigger();
    EXPECT_EQ(w->cxGrid1TV1->grouping(), QStringList{QStringLiteral("cxGrid1TV1Person")});
    // Opening the groups first keeps the collection below independent of whether they start out
    // collapsed.
    w->cxGrid1TV1->expandAll();
    QStringList footers;
    // Filtering on "=" keeps the cells that hold a summary and drops the blank ones. Both lines
    // belong to employee 01, so there is a single group and its footer equals that of the whole
    // grid.
    for (const grid::DisplayedRow &r : w->cxGrid1TV1->displayedRows())
        if (r.kind == grid::RowKind::GroupFooter)
            footers << r.summaries.filter(QStringLiteral("=")).join(QLatin1Char('|'));
    EXPECT_EQ(footers, QStringList{u("Count=2|평균=1,000\n최대=1,200\n최소=800")});
    QApplication::processEvents();
    EXPECT_TRUE(w->grab().save(screenshotPath("report_latest_price.png")));

    // Another kind empties the grid; the grouping stays.
    w->cmb_gubun->setCurrentIndex(1);
    // Changing the kind clears the rows without a new view, so prices of one kind never stand
    // under the label of the other.
    EXPECT_EQ(w->cxGrid1TV1->recordCount(), 0);
    EXPECT_EQ(w->cxGrid1TV1->grouping(), QStringList{QStringLiteral("cxGrid1TV1Person")});
    w->ac_GroupemptyExecute();
    EXPECT_TRUE(w->cxGrid1TV1->grouping().isEmpty());
}

TEST_F(LatestPrice, TheLatestDateIsTakenOnTheChosenSideOverEveryStoredLine)
{
    // A sale-side return on 000123's last sale day shows beside it; one on another day does not.
    line("2024-06-03", c1, e2, "D", -1, 1000);
    // A purchase-side return older than the purchase of 05-24 must leave the latest purchase date
    // of 000200 where it is.
    line("2024-04-02", c2, e1, "C", -1, 700);
    // The latest date is found first over the stored lines of the chosen side and only then held
    // against the period. That is why purchases up to 05-23 give nothing: 000200 has a purchase on
    // 05-20, but its latest is 05-24. Once a date qualifies, the lines of both sides on that day
    // are listed.
    struct Case {
        const char *kind, *start, *end;
        QStringList expected;
    } cases[] = {
        {"A", "2024-05-01", "2024-05-31", {u("000200 2024-05-24 매입 2 800"), u("000200 2024-05-24 매출 3 1200")}},
        {"A", "2024-06-01", "2024-06-30", {u("000123 2024-06-03 매출 2 1000"), u("000123 2024-06-03 반입 -1 1000")}},
        {"A", "2024-05-01", "2024-06-30",
         {u("000123 2024-06-03 매출 2 1000"), u("000123 2024-06-03 반입 -1 1000"), u("000200 2024-05-24 매입 2 800"),
          u("000200 2024-05-24 매출 3 1200")}},
        // Purchases only: 000123 never sold to us and is absent.
        {"B", "2024-05-01", "2024-05-31", {u("000200 2024-05-24 매입 2 800"), u("000200 2024-05-24 매출 3 1200")}},
        {"B", "2024-05-01", "2024-05-23", {}},
        // Start after end.
        {"A", "2024-05-31", "2024-05-01", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(read(LatestPriceItem::Product, p1, c.kind, c.start, c.end), c.expected) << c.kind << " " << c.start;

    // The customer's side: the products of 000200, latest by sale or by purchase.
    EXPECT_EQ(read(LatestPriceItem::Customer, c2, "A", "2024-05-01", "2024-05-31"),
              QStringList({u("P001 2024-05-24 매입 2 800"), u("P001 2024-05-24 매출 3 1200")}));
    // 000123 bought the pen on 05-03 and 05-17, yet its latest sale is 06-03, so May is empty. On
    // the purchase side it has no line at all, so even the wider period stays empty.
    EXPECT_EQ(read(LatestPriceItem::Customer, c1, "A", "2024-05-01", "2024-05-31"), QStringList());
    EXPECT_EQ(read(LatestPriceItem::Customer, c1, "B", "2024-05-01", "2024-06-30"), QStringList());
}

TEST_F(LatestPrice, ListOrderFollowsTheSetting)
{
    // With the first names both orders would agree, since 가나상사 precedes 다라유통 just as 000123
    // precedes 000200. The new name sorts ahead of 가나상사 and so makes the two orders differ.
    db::execWrite(db(), QStringLiteral("update customer set cu_nick = :n where cu_no = :c"),
                  {{QStringLiteral("n"), u("가가유통")}, {QStringLiteral("c"), c2}});
    line("2024-05-25", c2, e1, "A", 1, 1300); // its copy on the line carries the new name
    // Keeps the rows as the read returns them, unlike read(), which sorts. Each customer has one
    // line on its latest sale day here, 06-03 and 05-25, so each code appears once.
    const auto codes = [&](app::ListOrder order) {
        const db::RowSet set = reports::readLatestPrices(
            db(), {LatestPriceItem::Product, p1, QStringLiteral("A"), QStringLiteral("2024-05-01"), QStringLiteral("2024-06-30"), order});
        QStringList out;
        for (int i = 0; i < set.rowCount(); ++i)
            out << set.text(i, set.columnIndex(QStringLiteral("ch_cucode"))).toString();
        return out;
    };
    EXPECT_EQ(codes(app::ListOrder::ByCode), QStringList({"000123", "000200"}));
    EXPECT_EQ(codes(app::ListOrder::ByName), QStringList({"000200", "000123"}));
}

TEST_F(LatestPrice, CustomerWindowListsTheProductsOfThePickedCustomer)
{
    auto w = open<Product10>();
    // This window has the same two sides under other words, 출고 for the sale and 입고 for the
    // purchase, while the grid rows still say 매출 and 매입.
    EXPECT_EQ(w->cmb_gubun->count(), 2);
    EXPECT_EQ(w->cmb_gubun->itemText(0), u("출고"));
    EXPECT_EQ(w->cmb_gubun->itemText(1), u("입고"));
    EXPECT_EQ(w->itemPane->cmb_find->itemText(1), u("이름으로"));
    EXPECT_EQ(w->rdo_detail, nullptr);
    ASSERT_EQ(w->itemPane->cxGrid2TV1->cardCount(), 2);
    // The picked card decides which customer the view reads, so it has to be focused before the
    // view is triggered.
    w->itemPane->cxGrid2TV1->focusCard(1); // 000200
    period(*w, QDate(2024, 5, 1), QDate(2024, 5, 31));
    w->ac_view->trigger();
    QStringList got = rows(*w, {"cxGrid1TV1prcode", "cxGrid1TV1pummyung", "cxGrid1TV1gukuk", "cxGrid1TV1danwi",
                                "cxGrid1TV1gubun", "cxGrid1TV1dan"});
    got.sort();
    EXPECT_EQ(got, QStringList({u("P001 볼펜 0.5 EA 매입 800"), u("P001 볼펜 0.5 EA 매출 1,200")}));
    EXPECT_EQ(w->cxGrid1TV1->footerText(QStringLiteral("cxGrid1TV1pummyung")), u("Count=2"));
    EXPECT_EQ(w->cxGrid1TV1->footerText(QStringLiteral("cxGrid1TV1dan")), u("평균=1,000\n최대=1,200\n최소=800"));
    // The title is built from the criteria: the chosen kind, the picked customer as code and
    // nickname, and the period.
    EXPECT_EQ(w->printTitle(), u("구분 : 출고\n거래처 : [000200]다라유통\n기간 : 2024-05-01 ~ 2024-05-31"));

    // 000123's last sale (06-03) lies after May.
    w->itemPane->cxGrid2TV1->focusCard(0);
    // A second view on the same window replaces the earlier rows, so the two lines of 000200 must
    // be gone and the count falls to 0.
    w->ac_view->trigger();
    EXPECT_EQ(w->cxGrid1TV1->recordCount(), 0);
    EXPECT_EQ(w->cxGrid1TV1->footerText(QStringLiteral("cxGrid1TV1pummyung")), u("Count=0"));
}

TEST_F(LatestPrice, PriceDecimalsSetTheSummaryFormats)
{
    // The setting is the number of decimals in the price summaries: "1" turns 1,000 into 1,000.0
    // and "3" into 1,000.000. The figures are those of the May sale list.
    const struct {
        const char *setting, *expected;
    } cases[] = {{"1", "평균=1,000.0\n최대=1,200.0\n최소=800.0"}, {"3", "평균=1,000.000\n최대=1,200.000\n최소=800.000"}};
    for (const auto &c : cases) {
        // The setting is written before the window opens, and each case opens a new one, so no
        // formats carry over from the previous case.
        setSetting("ki_sosu_dan", QString::fromLatin1(c.setting));
        auto w = open<Product9>();
        period(*w, QDate(2024, 5, 1), QDate(2024, 5, 31));
        w->ac_view->trigger();
        EXPECT_EQ(w->cxGrid1TV1->footerText(QStringLiteral("cxGrid1TV1dan")), u(c.expected)) << c.setting;
    }
}

TEST_F(LatestPrice, EmptyListRightsPrintTitleAndMenus)
{
    auto w = open<Product9>();
    // The kind box leads the criteria bar: before the search box, the search box before the period.
    const auto left = [&](QWidget *c) { return c->mapTo(w.get(), QPoint(0, 0)).x(); };
    EXPECT_LT(left(w->cmb_gubun), left(w->itemPane->edt_find));
    EXPECT_LT(left(w->itemPane->edt_find), left(w->startdate));

    QStringList popup;
    for (QAction *a : w->Popup_grid1->actions())
        popup << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(popup, QStringList({u("형식 저장"), u("형식 제거"), "-", u("소계 없음"), u("소계 거래사원"), "-", u("그룹 펼침"),
                                  u("그룹 접기")}));
    auto *person = w->findChild<QAbstractButton *>(QStringLiteral("btn_person"));
    ASSERT_NE(person, nullptr);
    EXPECT_EQ(person->text(), u("거래사원"));
    // Grouping works before any view has run, so the grid can be arranged while it is still empty.
    person->click();
    EXPECT_EQ(w->cxGrid1TV1->grouping(), QStringList{QStringLiteral("cxGrid1TV1Person")});

    period(*w, QDate(2024, 5, 1), QDate(2024, 5, 31));
    // No view has run yet, so the title comes from the criteria as they stand and not from loaded
    // rows.
    EXPECT_EQ(w->printTitle(), u("구분 : 매출\n품목 : [P001]볼펜 0.5 EA\n기간 : 2024-05-01 ~ 2024-05-31"));

    // The right is withdrawn while the window is open, and printing is still refused, so it is
    // looked up when the action runs.
    setRight("da_rptrecentprice_p", "N");
    {
        // The answerer has to exist before the action that raises the box. The inner block ends it
        // here, so the second one further down starts with an empty list of texts.
        BoxAnswerer boxes;
        w->ac_print->trigger();
        EXPECT_EQ(boxes.texts(), QStringList{u("사용 권한이 제한 되어있습니다. 선택한 기능을 사용할 수 없습니다.")});
    }
    setRight("da_rptrecentprice_p", "Y");

    w->ac_view->trigger();
    // Two rows have to be present first, or the empty grid after the failed search would prove
    // nothing.
    ASSERT_EQ(w->cxGrid1TV1->recordCount(), 2);
    w->itemPane->edt_find->setText(u("없는 품목"));
    // A search that finds no product clears the rows of the previous one, and a view without a
    // picked product then shows a message and leaves the grid empty.
    w->itemPane->btn_findClick();
    EXPECT_EQ(w->cxGrid1TV1->recordCount(), 0);
    BoxAnswerer boxes;
    w->ac_view->trigger();
    EXPECT_EQ(boxes.texts(), QStringList{u("조회할 제품이 선택되어있지 않습니다. 먼저 제품을 찾아 선택한뒤 조회하세요.")});
    EXPECT_EQ(w->cxGrid1TV1->recordCount(), 0);
}

TEST_F(LatestPrice, EachWindowsSubtotalIsAPlainButtonWhoseKeyTheUserMayPlaceInABand)
{
    // Runs the same checks on either window. A missing button leaves only this call, so the other
    // window is still checked, and the trace names the column key in a failure.
    const auto check = [&](reports::TReportFrame_f &w, const char *key, const char *caption) {
        SCOPED_TRACE(key);
        EXPECT_EQ(subtotalButtons(w), (QStringList{u("없음"), u(caption)}));
        EXPECT_EQ(menuEntries(*w.Popup_grid1), (QStringList{u("형식 저장"), u("형식 제거"), "-", u("소계 없음"),
                                                            u("소계 ") + u(caption), "-", u("그룹 펼침"), u("그룹 접기")}));
        const grid::GridModel &model = w.cxGrid1TV1->model();
        // The grouping column may be moved by the user, but the row number column may not.
        EXPECT_TRUE(model.column(model.columnIndex(QString::fromLatin1(key))).customizable);
        EXPECT_FALSE(model.column(model.columnIndex(QStringLiteral("cxGrid1TV1no"))).customizable);
        auto *button = w.findChild<QAbstractButton *>(w.description().subtotals.front().button);
        ASSERT_NE(button, nullptr);
        // A real mouse click also needs the button to be visible and enabled on the window.
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(w.cxGrid1TV1->grouping(), QStringList{QString::fromLatin1(key)});
    };
    auto product = open<Product9>();
    check(*product, "cxGrid1TV1Person", "거래사원");
    auto customer = open<Product10>();
    check(*customer, "cxGrid1TV1productgroup", "품목분류");
}

TEST_F(LatestPrice, PrintShowsTheThreeSummariesOneUnderAnother)
{
    auto w = open<Product9>();
    period(*w, QDate(2024, 5, 1), QDate(2024, 5, 31));
    w->ac_view->trigger();
    // The footer prints as three rows: the count and the average, then the highest, then the lowest.
    QStringList footer;
    // The grid footer keeps average, highest and lowest in one cell of three lines, and the
    // printout spreads them over three summary rows. The count stands in the first of these rows
    // and is not repeated.
    for (const report::TableRow &r : grid::gridPrintout(*w->cxGrid1TV1).rows)
        if (r.kind == report::TableRow::Summary)
            footer << r.cells.filter(QStringLiteral("=")).join(QLatin1Char('|'));
    EXPECT_EQ(footer, QStringList({u("Count=2|평균=1,000"), u("최대=1,200"), u("최소=800")}));

    // The answerer is set up before the print button is clicked, because the preview opens and is
    // handled during that click. Its callback draws the first page to an image.
    ReportAnswerer answers(*main->SaveDialog1);
    answers.onPreview = [&](report::PreviewWindow &preview) {
        EXPECT_TRUE(report::renderPage(preview.document(), 0, 110).save(screenshotPath("report_latest_price_print.png")));
    };
    w->btn_prt->click();
    // Exactly one preview and no message box show that printing went through without a refusal or
    // a question.
    EXPECT_EQ(answers.previews, 1);
    EXPECT_TRUE(answers.boxes.isEmpty()) << answers.boxes.join(' ').toStdString();
}

} // namespace
} // namespace kovantu::test
