// 품목 거래처별 재거래 내역, 거래처 월별 잔액 변동 내역, 항목 장부별 입출금 내역 and 담당사원 장부별
// 입출금 내역 on the books of May 2024 of one product, saved as the deal entry saves them, through
// their real windows.
#include "reports/reportfixture.h"

#include "app/mainmenu.h"
#include "app/registerwindow.h"
#include "app/settings.h"
#include "app/styles.h"
#include "deals/entry/dealloaders.h"
#include "deals/entry/dealsave.h"
#include "deals/entry/dealstate.h"
#include "deals/entry/lineamount.h"
#include "platform/grid/gridviewmodel.h"
#include "reports/items/cashbybook.h"
#include "reports/items/itemcashwindows.h"
#include "reports/items/monthbalance.h"
#include "reports/items/repeatdeals.h"
#include "support/boxanswerer.h"
#include "support/scenario.h"
#include "support/screenshots.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

using namespace kovantu;
using namespace kovantu::test;
using namespace kovantu::reports;

namespace {

// The printed report title, open for the test.
template <typename W> class Printable : public W {
public:
    using W::W;
    using W::printTitle;
};

// Each test starts from the same books: six goods deals in May and one in June for two customers,
// and one collection of 5,000. They go through the summing and saving functions of the deal entry,
// so the stored balances follow from the deals.
class ItemCash : public ReportFixture {
protected:
    void SetUp() override
    {
        ReportFixture::SetUp();
        // The rights are given before a window is opened, each one together with its _p
        // counterpart.
        for (const char *right : {"da_rptproduct", "da_rptcustomer", "da_rptemployee", "da_rptaccount"}) {
            setRight(right, "Y");
            // The joined name is a temporary that lives until the end of this statement, so the
            // pointer from constData() is valid during the call but must not be kept.
            setRight((QByteArray(right) + "_p").constData(), "Y");
        }
        // The employees must exist before the deals below, because entry() compares the key it is
        // given with e1.
        e1 = employee("01", "김담당");
        e2 = employee("02", "이사원");
        // The opening balance of 10,000 is the base of every balance expected for this customer.
        c1 = customer("000123", "가나상사", 10000);
        c2 = customer("000200", "다라유통", 0);
        p1 = addProduct(db(), QStringLiteral("P001"), 0);
        db::execWrite(db(), QStringLiteral("update product set pr_pummyung = :n, pr_gukuk = '0.5', pr_danwi = 'EA' "
                                           "where pr_no = :p"),
                      {{QStringLiteral("n"), u("볼펜")}, {QStringLiteral("p"), p1}});
        // B2 is the bank book with type 2 and B1 the cash book with type 1. money() relies on
        // these codes and names when it fills its row.
        bank = addBook(db(), QStringLiteral("B2"), 0);
        db::execWrite(db(), QStringLiteral("update books set bo_name = :n, bo_type = '2' where bo_no = :b"),
                      {{QStringLiteral("n"), u("통장")}, {QStringLiteral("b"), bank}});
        cash = addBook(db(), QStringLiteral("B1"), 0);
        db::execWrite(db(), QStringLiteral("update books set bo_name = :n, bo_type = '1' where bo_no = :b"),
                      {{QStringLiteral("n"), u("현금")}, {QStringLiteral("b"), cash}});

        // The first customer's balance after these deals is 10,000 + 5,500 - 2,200 + 4,840 - 5,000
        // = 13,140 at the end of May, and 15,340 after the June sale of 2,200. Many expected
        // values below depend on these lines.
        goods("2024-05-03", c1, e2, "A", 5, 1000);
        goods("2024-05-10", c1, e2, "D", -2, 1000);
        goods("2024-05-17", c1, e2, "A", 4, 1100);
        goods("2024-05-20", c2, e1, "B", 10, 700);
        goods("2024-05-24", c2, e1, "A", 3, 1200);
        goods("2024-05-24", c2, e1, "B", 2, 800);
        goods("2024-06-03", c1, e2, "A", 2, 1000);
        money("2024-05-20", c1, e2, "E", 5000, bank);
        // An empty text means that no stored present value disagrees with the deals. A failure
        // here ends the set-up, since the balance tests start from those stored values.
        ASSERT_EQ(presentValueMismatches(db()), QString());
    }

    int employee(const char *code, const char *name)
    {
        return db::insertReturningKey(db(), QStringLiteral("insert into damdang (da_code, da_name, da_inout) values (:c, :n, 'I')"),
                                      QStringLiteral("da_no"), {{QStringLiteral("c"), QString::fromLatin1(code)}, {QStringLiteral("n"), u(name)}});
    }
    // Short name and full name get the same text through one bound placeholder, so a test sees the
    // same name whichever of the two a window shows.
    int customer(const char *code, const char *nick, double opening)
    {
        const int no = addCustomer(db(), QString::fromLatin1(code), opening);
        db::execWrite(db(), QStringLiteral("update customer set cu_nick = :n, cu_name = :n where cu_no = :no"),
                      {{QStringLiteral("n"), u(nick)}, {QStringLiteral("no"), no}});
        return no;
    }
    // Fills what every deal has in common: date, customer and employee. The callers add the lines
    // of their own kind and then pass the state to save().
    app::DealEntryState entry(const char *date, int cu, int da)
    {
        app::DealEntryState s;
        // Marks the deal as a new one to be inserted.
        s.WorkKind = QStringLiteral("ins");
        s.dte_date = QString::fromLatin1(date);
        s.cu_no = cu;
        s.edt_cucode = db::scalarText(db(), QStringLiteral("select cu_code from customer where cu_no = :c"), {{QStringLiteral("c"), cu}});
        s.edt_customer = db::scalarText(db(), QStringLiteral("select cu_nick from customer where cu_no = :c"), {{QStringLiteral("c"), cu}});
        s.da_no = da;
        // Tells e1 from everything else: any other key gets the code and name of employee 02. A
        // third employee in these tests would need a branch of its own here.
        s.edt_dacode = da == e1 ? QStringLiteral("01") : QStringLiteral("02");
        s.edt_damdang = da == e1 ? u("김담당") : u("이사원");
        return s;
    }
    // The sums must be in the state before SaveDeal reads it, so the three Sum functions run first
    // and change s in place. All three run for every deal, also where two of the lists are empty.
    void save(app::DealEntryState &s)
    {
        app::SumGoodsLines(s);
        app::SumMoneyRows(s);
        app::SumDiscountRows(s);
        app::SaveDeal(db(), s, app::DealStamp::of(QDate(2024, 5, 31), QStringLiteral("boss")));
    }
    // One line of P001 at 별도.
    void goods(const char *date, int cu, int da, const char *kind, double su, double dan)
    {
        app::DealEntryState s = entry(date, cu, da);
        s.mae_gerae = QString::fromLatin1(kind);
        // Computes supply, VAT and total with VAT added on top: 5 x 1000 gives 5,000, 500 and
        // 5,500. The result is optional, and the ASSERT below leaves goods() before it is
        // dereferenced, though not the calling test.
        const auto a = app::calcLineAmounts(su, dan, app::TaxType::Excluded, app::Settings(dm.InfoData1));
        ASSERT_TRUE(a.has_value());
        app::GoodsLine l;
        l.prno = p1;
        l.code = QStringLiteral("P001");
        l.pummyung = u("볼펜");
        l.gukuk = QStringLiteral("0.5");
        l.danwi = QStringLiteral("EA");
        l.su = su;
        l.dan = dan;
        l.gum = a->supply;
        l.vat = a->vat;
        l.sum = a->total;
        // O matches the VAT-exclusive calculation above; the two have to be changed together.
        l.prvat = QStringLiteral("O");
        s.maGrid1TV1.push_back(l);
        save(s);
    }
    // Saves a deal that has money but no goods. The row carries the book's key together with its
    // code and name, and any book other than bank is written as B1.
    void money(const char *date, int cu, int da, const char *kind, double amount, int book)
    {
        app::DealEntryState s = entry(date, cu, da);
        s.su_gerae = QString::fromLatin1(kind);
        s.suGrid1TV1 = {{book == bank ? QStringLiteral("B2") : QStringLiteral("B1"), book == bank ? u("통장") : u("현금"),
                         amount, book}};
        save(s);
    }
    // Saves a deal with one discount row of kind 1. Unlike money() it names no book, and the title
    // report's blank book cells come from that.
    void discount(const char *date, int cu, int da, const char *kind, double amount)
    {
        app::DealEntryState s = entry(date, cu, da);
        s.hal_gerae = QString::fromLatin1(kind);
        s.haGrid1TV1 = {{app::discountKindWord(QStringLiteral("1")), amount, 0, QStringLiteral("1")}};
        save(s);
    }

    // Opens any of the report windows the same way, with 31 May 2024 as the program's day, and
    // lets pending events run so that it is laid out before use.
    template <typename W> std::unique_ptr<W> open()
    {
        auto w = std::make_unique<W>(dm, *folder, QDate(2024, 5, 31));
        w->resize(1300, 640);
        w->show();
        QApplication::processEvents();
        return w;
    }
    // Focuses the card of that code; false when the list has none.
    static bool pick(TReportFrame_f &w, const QString &code)
    {
        const auto &cards = w.itemPane->cxGrid2TV1->cards();
        for (size_t i = 0; i < cards.size(); ++i)
            if (cards[i].values.value(0) == code) {
                // The reports run for the focused card, so this is how a test chooses its product,
                // customer, title or employee. The code is the first value on a card.
                w.itemPane->cxGrid2TV1->focusCard(int(i));
                return true;
            }
        return false;
    }
    // Sets the first period. The dates are ISO text, which keeps the case tables readable.
    static void period(TReportFrame_f &w, const char *start, const char *end)
    {
        w.startdate->setDate(QDate::fromString(QString::fromLatin1(start), Qt::ISODate));
        w.enddate->setDate(QDate::fromString(QString::fromLatin1(end), Qt::ISODate));
    }
    static QStringList column(const TReportFrame_f &w, const char *field)
    {
        QStringList out;
        const grid::GridModel &m = w.cxGrid1TV1->model();
        for (int r : w.cxGrid1TV1->filteredRecords())
            out << m.displayText(r, m.columnIndex(QString::fromLatin1(field)));
        return out;
    }
    // Takes a record number, not the position of a displayed row; the two can differ once the grid
    // is grouped or sorted.
    static QColor textColour(const TReportFrame_f &w, int record, const char *field)
    {
        const grid::GridModel &m = w.cxGrid1TV1->model();
        return m.styleOf(record, m.columnIndex(QString::fromLatin1(field))).foreground;
    }
    // Compares with the ZeroNo background, the style used for cells whose linked record is
    // missing.
    static bool grey(const TReportFrame_f &w, int record, const char *field)
    {
        const grid::GridModel &m = w.cxGrid1TV1->model();
        return m.styleOf(record, m.columnIndex(QString::fromLatin1(field))).background == app::GridStyles{}.ZeroNo.background;
    }

    int e1 = 0, e2 = 0, c1 = 0, c2 = 0, p1 = 0, bank = 0, cash = 0;
};

} // namespace

// Opens the four windows one after another through the main menu, as a user would, and checks each
// against its row of the table. It covers the parts they share; the tests after it check their
// figures.
TEST_F(ItemCash, EveryWindowHasItsKindGroupingSubtotalsAndNoItemMessage)
{
    // The windows have to be registered and the menu refreshed before run() can open them by menu
    // name.
    app::registerProgramWindows();
    app::registerItemCashWindows();
    main->menu->refreshEnabled();
    main->resize(1400, 720);
    main->show();
    // One row per window. Null pointers for lastButton and lastKey mean that the window has no
    // subtotals, which holds for the monthly balance.
    struct Case {
        const char *menu, *className;
        ItemKind kind;
        const char *groupCaption;
        QStringList grouping;
        QStringList subtotalButtons; // top to bottom, by caption
        QStringList subtotalEntries; // of the grid's pop-up menu, between its separators
        const char *lastButton;      // grouping by
        const char *lastKey;
        const char *firstFocus;
        const char *noItem;
    };
    const std::vector<Case> cases = {
        {"MReportProduct22", "TReportProduct22_f", ItemKind::Product, "품목", {"cxGrid1TV1customer"},
         {u("거래처"), u("거래사원"), u("일자")}, {u("소계 거래처"), u("소계 일자"), u("소계 담당사원")}, "btn_dealdate",
         "cxGrid1TV1dealdate", "cmb_gubun", "조회할 품목이 선택되어있지 않습니다. 먼저 품목을 찾아 선택하세요."},
        {"MReportCustomer4", "TReportCustomer4_f", ItemKind::Customer, "거래처", {}, {}, {}, nullptr, nullptr,
         "edt_find", "조회할 거래처가 선택되어있지 않습니다. 먼저 거래처를 찾아 선택하세요."},
        {"MReportCommon15", "TReportCommon15_f", ItemKind::Title, "항목", {"cxGrid1TV1books"},
         {u("장부"), u("년월")}, {u("소계 장부"), u("소계 년월")}, "btn_yearmonth", "cxGrid1TV1yearmonth", "btn_prt",
         "조회할 항목이 선택되어있지 않습니다. 먼저 항목을 찾아 선택하세요."},
        {"MReportEmployee6", "TReportEmployee6_f", ItemKind::Employee, "담당사원", {"cxGrid1TV1books"},
         {u("장부"), u("거래처")}, {u("소계 장부"), u("소계 거래처")}, "btn_customer", "cxGrid1TV1customer", "edt_find",
         "조회할 담당사원이 선택되어있지 않습니다. 먼저 담당사원을 찾아 선택하세요."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.className);
        main->menu->run(QString::fromLatin1(c.menu));
        QMdiSubWindow *sub = main->mdiArea()->activeSubWindow();
        // A menu entry that opened nothing would leave null here, and the lines below would
        // dereference it; the ASSERT stops first. The same goes for the two checks that follow.
        ASSERT_NE(sub, nullptr);
        auto *w = qobject_cast<TReportFrame_f *>(sub->widget());
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->objectName(), QString::fromLatin1(c.className));
        ASSERT_NE(w->itemPane, nullptr);
        EXPECT_EQ(w->itemPane->kind(), c.kind);
        EXPECT_EQ(w->itemPane->grp_find->title(), u(c.groupCaption));
        EXPECT_GT(w->itemPane->cxGrid2TV1->cardCount(), 0) << "the whole list at once";
        EXPECT_EQ(w->cxGrid1TV1->grouping(), c.grouping);
        ASSERT_NE(w->focusWidget(), nullptr);
        EXPECT_EQ(w->focusWidget()->objectName(), QString::fromLatin1(c.firstFocus));
        // Each subtotal is one action: a plain button and a plain entry of the grid's menu.
        EXPECT_EQ(subtotalButtons(*w), c.subtotalButtons);
        if (c.lastButton) {
            // The menu is the layout pair, the subtotals and the expand pair, with "-" standing
            // for a separator.
            EXPECT_EQ(menuEntries(*w->Popup_grid1), (QStringList{u("형식 저장"), u("형식 제거"), "-"} + c.subtotalEntries +
                                                          QStringList{"-", u("그룹 펼침"), u("그룹 접기")}));
            auto *button = w->findChild<QAbstractButton *>(QString::fromLatin1(c.lastButton));
            ASSERT_NE(button, nullptr);
            // A real click replaces the default grouping: afterwards the grid is grouped by this
            // one key and not by both.
            QTest::mouseClick(button, Qt::LeftButton);
            EXPECT_EQ(w->cxGrid1TV1->grouping(), QStringList{QString::fromLatin1(c.lastKey)});
        }
        // No window offers "소계 없음".
        EXPECT_TRUE(!w->btn_empty || w->btn_empty->isHidden());
        for (QAction *a : w->Popup_grid1->actions())
            EXPECT_NE(a->text(), u("소계 없음"));

        // Nothing found: no card, and "조회" says so and runs nothing.
        w->itemPane->edt_find->setText(QStringLiteral("%'_없음"));
        w->itemPane->btn_findClick();
        EXPECT_EQ(w->itemPane->cxGrid2TV1->cardCount(), 0);
        {
            // Collects the message boxes that appear while it is in scope. The comparison requires
            // exactly one text, the one naming the missing item.
            BoxAnswerer boxes;
            w->ac_view->trigger();
            EXPECT_EQ(boxes.texts(), QStringList(u(c.noItem)));
        }
        EXPECT_EQ(w->cxGrid1TV1->recordCount(), 0);
        // Closing and then running the events lets this window go before the next menu entry
        // opens, since the loop finds its window as the active one.
        sub->close();
        QApplication::processEvents();
    }
    for (const char *name : {"TReportProduct22_f", "TReportCustomer4_f", "TReportCommon15_f", "TReportEmployee6_f"})
        app::unregisterWindow(QString::fromLatin1(name));
}

// A customer qualifies with a line of the chosen kind in each of the two periods; the grid then
// lists the lines of the second period, and dates that also lie in the first are red.
TEST_F(ItemCash, RepeatDealingsListsTheSecondPeriodLinesOfCustomersOfBothPeriodsOfTheChosenKind)
{
    auto w = open<Printable<TReportProduct22_f>>();
    ASSERT_TRUE(pick(*w, QStringLiteral("P001")));
    EXPECT_EQ(w->startdate2->date(), QDate(2024, 5, 1));
    EXPECT_EQ(w->enddate2->date(), QDate(2024, 5, 31));
    struct Case {
        const char *what;
        int kind;
        const char *start, *end, *start2, *end2;
        QStringList dates, codes, quantities, prices;
        // Runs parallel to the dates: one flag per expected row.
        std::vector<bool> red;
    };
    // In the first case the sales of 3 and 17 May qualify 000123, while 000200 has its one sale on
    // the 24th and is left out. In the second the first period ends on 20 May, so 3 and 17 May are
    // red and 3 June is not. With two equal periods, as for the returns, a single line meets both
    // conditions by itself.
    const std::vector<Case> cases = {
        {"a sale in each period", 0, "2024-05-01", "2024-05-15", "2024-05-16", "2024-05-31", {"2024-05-17"}, {"000123"},
         {"4"}, {"1,100"}, {false}},
        {"overlapping periods: the overlap is red", 0, "2024-05-01", "2024-05-20", "2024-05-01", "2024-06-30",
         {"2024-05-03", "2024-05-17", "2024-06-03"}, {"000123", "000123", "000123"}, {"5", "4", "2"},
         {"1,000", "1,100", "1,000"}, {true, true, false}},
        {"only a return in the first period does not qualify", 0, "2024-05-10", "2024-05-10", "2024-05-11", "2024-06-30",
         {}, {}, {}, {}, {}},
        {"purchases by the same rule", 1, "2024-05-01", "2024-05-20", "2024-05-21", "2024-05-31", {"2024-05-24"},
         {"000200"}, {"2"}, {"800"}, {false}},
        {"sale-side returns by the same rule", 2, "2024-05-01", "2024-05-31", "2024-05-01", "2024-05-31",
         {"2024-05-10"}, {"000123"}, {"-2"}, {"1,000"}, {true}},
        {"no purchase-side return at all", 3, "2024-05-01", "2024-05-31", "2024-05-01", "2024-05-31", {}, {}, {}, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        w->cmb_gubun->setCurrentIndex(c.kind);
        period(*w, c.start, c.end);
        w->startdate2->setDate(QDate::fromString(QString::fromLatin1(c.start2), Qt::ISODate));
        w->enddate2->setDate(QDate::fromString(QString::fromLatin1(c.end2), Qt::ISODate));
        w->ac_view->trigger();
        // Sorting by date after the run fixes the row order, which the expected lists rely on.
        w->cxGrid1TV1->setSort({{QStringLiteral("cxGrid1TV1DATE"), Qt::AscendingOrder}});
        EXPECT_EQ(column(*w, "cxGrid1TV1DATE"), c.dates);
        EXPECT_EQ(column(*w, "cxGrid1TV1CUCODE"), c.codes);
        EXPECT_EQ(column(*w, "cxGrid1TV1SU"), c.quantities);
        EXPECT_EQ(column(*w, "cxGrid1TV1DAN"), c.prices);
        const std::vector<int> records = w->cxGrid1TV1->filteredRecords();
        // Stops at the shorter of the two lists, so a wrong row count is reported by the
        // comparisons above and does not lead to an index past the end.
        for (size_t i = 0; i < records.size() && i < c.red.size(); ++i)
            for (const char *f : {"cxGrid1TV1year", "cxGrid1TV1month", "cxGrid1TV1day", "cxGrid1TV1week", "cxGrid1TV1DATE"})
                EXPECT_EQ(textColour(*w, records[i], f) == QColor(Qt::red), c.red[i]) << i << f;
        if (!records.empty()) {
            EXPECT_NE(textColour(*w, records[0], "cxGrid1TV1weeknum"), QColor(Qt::red)) << "주일 keeps its colour";
        }
    }

    // The customer cells come from the master, the employee cells from the line's copies; the
    // default grouping gives the customer's group its count and sums.
    db::execWrite(db(), QStringLiteral("update customer set cu_nick = :n, cu_daepyo = :d where cu_no = :c"),
                  {{QStringLiteral("n"), u("가나상사(주)")}, {QStringLiteral("d"), u("홍길동")}, {QStringLiteral("c"), c1}});
    // The loop above ended on kind 3, so sales are chosen again. The deals were saved before the
    // customer was renamed, so the new name in the grid can come from the customer record alone.
    w->cmb_gubun->setCurrentIndex(0);
    period(*w, "2024-05-01", "2024-05-20");
    w->startdate2->setDate(QDate(2024, 5, 1));
    w->enddate2->setDate(QDate(2024, 6, 30));
    w->ac_view->trigger();
    EXPECT_EQ(column(*w, "cxGrid1TV1CUNICK"), QStringList(3, u("가나상사(주)")));
    EXPECT_EQ(column(*w, "cxGrid1TV1daepyo"), QStringList(3, u("홍길동")));
    EXPECT_EQ(column(*w, "cxGrid1TV1DANAME"), QStringList(3, u("이사원")));
    EXPECT_EQ(column(*w, "cxGrid1TV1gubun"), QStringList(3, u("매출")));
    EXPECT_EQ(w->cxGrid1TV1->footerText(QStringLiteral("cxGrid1TV1CUNICK")), QStringLiteral("Count=3"));
    // The three sales with VAT: 5,500 + 4,840 + 2,200 = 12,540.
    EXPECT_EQ(w->cxGrid1TV1->footerText(QStringLiteral("cxGrid1TV1SUM")), QStringLiteral("12,540"));
    bool group = false;
    // Group rows are searched by their text, code and name together, so the check does not depend
    // on where the group stands.
    for (const grid::DisplayedRow &r : w->cxGrid1TV1->displayedRows())
        group |= r.kind == grid::RowKind::Group && r.groupValue.toString() == u("000123 가나상사(주)");
    EXPECT_TRUE(group);
    w->cxGrid1TV1->expandAll();
    QApplication::processEvents();
    EXPECT_TRUE(w->grab().save(screenshotPath("report_repeat_dealings.png")));
    // 소계 일자 groups by the date with its weekday's name.
    w->subtotalAction(QStringLiteral("ac_GroupDealdate"))->trigger();
    EXPECT_EQ(w->cxGrid1TV1->grouping(), QStringList({QStringLiteral("cxGrid1TV1dealdate")}));
    // 3 May 2024 was a Friday.
    EXPECT_EQ(column(*w, "cxGrid1TV1dealdate").value(0), u("2024-05-03 금요일"));

    // The period in the title is the first one, ending on 20 May; the second period, up to 30
    // June, does not appear.
    EXPECT_EQ(w->printTitle(), u("구분 : 매출\n품목 : [P001]볼펜 0.5 EA\n기간 : 2024-05-01 ~ 2024-05-20"));

    // Every one of the four dates and the kind empties the grid.
    const std::vector<std::function<void()>> changes = {
        [&] { w->startdate->setDate(QDate(2024, 5, 2)); }, [&] { w->enddate->setDate(QDate(2024, 5, 21)); },
        [&] { w->startdate2->setDate(QDate(2024, 5, 2)); }, [&] { w->enddate2->setDate(QDate(2024, 6, 29)); },
        [&] { w->cmb_gubun->setCurrentIndex(1); }};
    // Every round goes back to sales and runs again, and the ASSERT makes sure there are rows to
    // lose. The dates changed in earlier rounds stay changed, which works because the sales of 3
    // and 17 May remain inside both periods.
    for (size_t i = 0; i < changes.size(); ++i) {
        w->cmb_gubun->setCurrentIndex(0);
        w->ac_view->trigger();
        ASSERT_GT(w->cxGrid1TV1->recordCount(), 0);
        changes[i]();
        EXPECT_EQ(w->cxGrid1TV1->recordCount(), 0) << i;
    }
    // The kind is a fixed list: nothing else can be typed into it.
    EXPECT_FALSE(w->cmb_gubun->isEditable());

    // Enter walks the criteria: the kind on to the search box, the first period on to the
    // second, the second on to "조회".
    QApplication::setActiveWindow(w.get());
    const std::vector<std::pair<QWidget *, QWidget *>> walk = {
        {w->cmb_gubun, w->itemPane->edt_find}, {w->enddate, w->startdate2}, {w->startdate2, w->enddate2},
        {w->enddate2, w->btn_view}};
    for (const auto &[from, to] : walk) {
        from->setFocus();
        // The key goes to whichever widget really holds the focus after setFocus(), and the next
        // line checks where it ended up.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), to) << from->objectName().toStdString();
    }
}

// The search by code has to match the code of a product's group as well as its own, so the group
// is created and linked before the window opens.
TEST_F(ItemCash, RepeatDealingsFindsProductsByTheirGroupCodeUnderCode)
{
    const int group = db::insertReturningKey(
        db(), QStringLiteral("insert into pr_bunryu (pb_code, pb_name) values ('G77', :n)"), QStringLiteral("pb_no"),
        {{QStringLiteral("n"), u("필기구")}});
    db::execWrite(db(), QStringLiteral("update product set pr_pb_no = :g where pr_no = :p"),
                  {{QStringLiteral("g"), group}, {QStringLiteral("p"), p1}});
    auto w = open<TReportProduct22_f>();
    w->itemPane->cmb_find->setCurrentIndex(1);
    // Both texts are in lower case and the second is just part of P001, so the search has to
    // ignore case and accept partial codes.
    for (const char *text : {"g77", "p00"}) {
        w->itemPane->edt_find->setText(QString::fromLatin1(text));
        w->itemPane->btn_findClick();
        ASSERT_EQ(w->itemPane->cxGrid2TV1->cardCount(), 1) << text;
        EXPECT_EQ(w->itemPane->focusedCard()->values.value(0), QStringLiteral("P001"));
    }
}

// The expected values follow from the present balance with later deals taken back. For the first
// customer, 15,340 less June's 2,200 gives 13,140 for May, and less May's net 3,140 gives 10,000
// for April and before.
TEST_F(ItemCash, MonthEndBalancesWalkBackFromThePresentBalance)
{
    // Edge cases beside the fixture: a leap day, a header of a later year, a customer with none.
    const int c3 = customer("000300", "마바상사", 7000);
    goods("2024-02-29", c3, e1, "A", 1, 1000); // 1,100
    goods("2025-01-10", c3, e1, "B", 1, 500);  // 550
    const int c4 = customer("000400", "사아상사", 3000);
    struct Case {
        const char *what;
        int customer, year;
        std::vector<double> balances;
    };
    // Expands pairs of count and value into a flat list, so {4, 10000}, {1, 13140}, {7, 15340}
    // becomes twelve month-end balances. The counts of a case must add up to 12.
    const auto months = [](std::initializer_list<std::pair<int, double>> from) {
        std::vector<double> b;
        for (const auto &[count, value] : from)
            b.insert(b.end(), size_t(count), value);
        return b;
    };
    const std::vector<Case> cases = {
        {"the fixture's customer", c1, 2024, months({{4, 10000}, {1, 13140}, {7, 15340}})},
        {"a leap day counts in February, as later for January", c3, 2024, months({{1, 7000}, {11, 8100}})},
        {"a later year's header is later for every month", c3, 2025, months({{12, 7550}})},
        {"no deals: the present balance every month", c4, 2024, months({{12, 3000}})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<MonthBalance> rows = readMonthBalances(db(), c.customer, c.year);
        // The year always has to come back as twelve rows, with or without deals; the fixed index
        // below depends on it.
        ASSERT_EQ(rows.size(), 12u);
        std::vector<double> balances;
        for (const MonthBalance &m : rows)
            balances.push_back(m.balance);
        EXPECT_EQ(balances, c.balances);
        // Rows are counted from 0, so index 2 is March.
        EXPECT_EQ(rows[2].yearMonth, QStringLiteral("%1년 03월").arg(c.year));
    }
    const std::vector<MonthBalance> leap = readMonthBalances(db(), c3, 2024);
    // The totals are looked up by the letter of the deal kind. The sale of 29 February belongs to
    // index 1, and January and March on either side must stay at 0.
    EXPECT_EQ(leap[1].totals[u'A'], 1100);
    EXPECT_EQ(leap[0].totals[u'A'], 0);
    EXPECT_EQ(leap[2].totals[u'A'], 0);
    // Each month-end equals the ledger's balance at that month's last day.
    for (int m = 1; m <= 12; ++m) {
        // The first of the next month less one day gives the last day for any month length: for
        // February 2024 it is the 29th.
        const QDate last = QDate(2024, m, 1).addMonths(1).addDays(-1);
        // Compares the walk back from the present balance with the ledger's figure for the same
        // day, so a deal counted in the wrong month shows up as a difference.
        EXPECT_EQ(readMonthBalances(db(), c1, 2024)[size_t(m - 1)].balance,
                  ledgers::balanceAtEndOfDay(db(), c1, last))
            << m;
    }
}

TEST_F(ItemCash, MonthlyBalanceReadsThePresentBalanceAtEachRunAndEmptiesOnAYearChange)
{
    auto w = open<Printable<TReportCustomer4_f>>();
    // The year comes from the program's day passed by open(), and the date fields are hidden
    // because this report is run by year.
    EXPECT_EQ(w->spe_year->value(), 2024);
    EXPECT_FALSE(w->startdate->isVisible());
    ASSERT_TRUE(pick(*w, QStringLiteral("000123")));
    w->ac_view->trigger();
    ASSERT_EQ(w->cxGrid1TV1->recordCount(), 12);
    QStringList months;
    // The month is padded to two digits, giving "2024년 01월" to "2024년 12월".
    for (int m = 1; m <= 12; ++m)
        months << QStringLiteral("2024년 %1월").arg(m, 2, 10, QLatin1Char('0'));
    EXPECT_EQ(column(*w, "cxGrid1TV1yearmonth"), months);
    QStringList balances;
    // m counts from 0, so 0 to 3 are January to April, 4 is May, and the rest carry the June sale.
    for (int m = 0; m < 12; ++m)
        balances << (m < 4 ? QStringLiteral("10,000") : m == 4 ? QStringLiteral("13,140") : QStringLiteral("15,340"));
    EXPECT_EQ(column(*w, "cxGrid1TV1balance"), balances);
    // The sales of May with VAT are 5,500 + 4,840 = 10,340. With the return of -2,200 and the
    // 5,000 collected, 10,000 becomes 13,140, the balance checked above.
    EXPECT_EQ(column(*w, "cxGrid1TV1mc").value(4), QStringLiteral("10,340"));
    EXPECT_EQ(column(*w, "cxGrid1TV1bi").value(4), QStringLiteral("-2,200"));
    EXPECT_EQ(column(*w, "cxGrid1TV1sg").value(4), QStringLiteral("5,000"));
    EXPECT_EQ(column(*w, "cxGrid1TV1mc").value(5), QStringLiteral("2,200"));
    EXPECT_EQ(column(*w, "cxGrid1TV1mi").value(4), QStringLiteral("0"));
    EXPECT_EQ(w->cxGrid1TV1->footerText(QStringLiteral("cxGrid1TV1yearmonth")), QStringLiteral("Count=12"));
    // 10,340 for May and 2,200 for June.
    EXPECT_EQ(w->cxGrid1TV1->footerText(QStringLiteral("cxGrid1TV1mc")), QStringLiteral("12,540"));
    EXPECT_EQ(w->cxGrid1TV1->footerText(QStringLiteral("cxGrid1TV1balance")), QString()) << "no sum of balances";
    EXPECT_EQ(w->printTitle(), u("거래처 : [000123]가나상사\n연도 : 2024"));
    QApplication::processEvents();
    EXPECT_TRUE(w->grab().save(screenshotPath("report_month_balance.png")));

    // A deal saved while the window is open shows at the next run, without reloading the list.
    money("2024-07-15", c1, e2, "E", 20000, bank);
    w->ac_view->trigger();
    balances[6] = balances[7] = balances[8] = balances[9] = balances[10] = balances[11] = QStringLiteral("-4,660");
    EXPECT_EQ(column(*w, "cxGrid1TV1balance"), balances);
    EXPECT_EQ(textColour(*w, 6, "cxGrid1TV1balance"), QColor(Qt::red)) << "a negative balance in red";
    EXPECT_EQ(textColour(*w, 5, "cxGrid1TV1balance"), QColor(Qt::black));

    // A year change leaves no rows to be printed under the new year.
    w->spe_year->setValue(2023);
    EXPECT_EQ(w->cxGrid1TV1->recordCount(), 0);
    w->ac_view->trigger();
    EXPECT_EQ(column(*w, "cxGrid1TV1balance"), QStringList(12, QStringLiteral("10,000")));
}

// Uses three titles to cover the three sorts of row: one collected into a book, a discount without
// a book, and one entered without a customer.
TEST_F(ItemCash, TitleCashListsEveryRowOfTheTitleByCashKindWithItsBook)
{
    discount("2024-05-21", c1, e2, "G", 300);
    const int other = db::insertReturningKey(db(), QStringLiteral("insert into acount (ac_code, ac_gwamok) values ('0005', :a)"),
                                             QStringLiteral("ac_no"), {{QStringLiteral("a"), u("잡수입")}});
    // This row is written straight to the table and not through a deal, so it has no customer, and
    // its own memo 이자 has to appear where the deal rows show the customer's name.
    db::execWrite(db(), QStringLiteral("insert into sugum (su_date, su_gbcode_first, su_gmcode, su_bo_no, su_won, su_jukyo)"
                                       " values ('2024-05-25', 'I', :t, :b, 800, :j)"),
                  {{QStringLiteral("t"), other}, {QStringLiteral("b"), cash}, {QStringLiteral("j"), u("이자")}});
    auto w = open<Printable<TReportCommon15_f>>();
    // One title was added above, so the other four are the built-in ones.
    EXPECT_EQ(w->itemPane->cxGrid2TV1->cardCount(), 5) << "the built-in titles too";
    struct Case {
        const char *code;
        QStringList in, collectDiscount, type, memo, books;
    };
    // The grouping text joins the book's type, code and name with blanks. For the discount all
    // three are empty, so just the two blanks remain. Its 300 goes into a discount column and not
    // into the incoming one.
    const std::vector<Case> cases = {
        {"0001", {"5,000"}, {"0"}, {u("통장")}, {u("가나상사")}, {u("통장 B2 통장")}},
        {"0004", {"0"}, {"300"}, {""}, {u("가나상사")}, {"  "}},
        {"0005", {"800"}, {"0"}, {u("현금")}, {u("이자")}, {u("현금 B1 현금")}},
    };
    period(*w, "2024-05-01", "2024-05-31");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        ASSERT_TRUE(pick(*w, QString::fromLatin1(c.code)));
        w->ac_view->trigger();
        EXPECT_EQ(column(*w, "cxGrid1TV1in"), c.in);
        // One zero per expected row, as none of these titles has money going out.
        EXPECT_EQ(column(*w, "cxGrid1TV1out"), QStringList(int(c.in.size()), QStringLiteral("0")));
        EXPECT_EQ(column(*w, "cxGrid1TV1sh"), c.collectDiscount);
        EXPECT_EQ(column(*w, "cxGrid1TV1botype"), c.type);
        EXPECT_EQ(column(*w, "cxGrid1TV1jukyo"), c.memo);
        EXPECT_EQ(column(*w, "cxGrid1TV1books"), c.books);
        EXPECT_EQ(w->cxGrid1TV1->footerText(QStringLiteral("cxGrid1TV1boname")), QStringLiteral("Count=1"));
    }
    // The discount row has no book: empty cells on grey.
    ASSERT_TRUE(pick(*w, QStringLiteral("0004")));
    w->ac_view->trigger();
    EXPECT_EQ(column(*w, "cxGrid1TV1boname"), QStringList(QString()));
    EXPECT_TRUE(grey(*w, 0, "cxGrid1TV1bocode"));

    ASSERT_TRUE(pick(*w, QStringLiteral("0001")));
    w->ac_view->trigger();
    w->cxGrid1TV1->expandAll();
    QApplication::processEvents();
    EXPECT_TRUE(w->grab().save(screenshotPath("report_title_cash.png")));
    EXPECT_EQ(w->printTitle(), u("항목 : [0001]수금\n기간 : 2024-05-01 ~ 2024-05-31"));
    {
        ReportAnswerer answers(*main->SaveDialog1);
        // The handler must be set before the click that opens the preview. It renders the first
        // page to a picture while the preview still exists, and the count afterwards shows that
        // exactly one preview came up.
        answers.onPreview = [&](report::PreviewWindow &preview) {
            EXPECT_TRUE(report::renderPage(preview.document(), 0, 110).save(screenshotPath("report_title_cash_print.png")));
        };
        w->btn_prt->click();
        EXPECT_EQ(answers.previews, 1);
    }
    // An empty period: no rows and no message.
    period(*w, "2024-04-01", "2024-04-30");
    {
        // A period without rows differs from a missing choice of item: the grid stays empty and no
        // message appears.
        BoxAnswerer boxes;
        w->ac_view->trigger();
        EXPECT_TRUE(boxes.texts().isEmpty());
    }
    EXPECT_EQ(w->cxGrid1TV1->recordCount(), 0);
    // A start after the end: no rows either.
    period(*w, "2024-05-31", "2024-05-01");
    w->ac_view->trigger();
    EXPECT_EQ(w->cxGrid1TV1->recordCount(), 0);
    // With no rows the footer still shows a count, Count=0, and is not left blank.
    EXPECT_EQ(w->cxGrid1TV1->footerText(QStringLiteral("cxGrid1TV1boname")), QStringLiteral("Count=0"));
}

// Each employee sees the money of their own deals: 02 the collection of 5,000 from the fixture, 01
// the payment added here.
TEST_F(ItemCash, EmployeeCashListsCollectionsAndPaymentsOfTheEmployeesDeals)
{
    money("2024-05-22", c2, e1, "F", 3000, cash);
    // This discount belongs to employee 02, whose expected list below still has the collection as
    // its single row, so discounts must stay out of this report.
    discount("2024-05-21", c1, e2, "G", 300);
    auto w = open<TReportEmployee6_f>();
    period(*w, "2024-05-01", "2024-05-31");
    // The telephone number is stored after the window has opened and before the first run, so it
    // shows up only if the customer is read at the run.
    db::execWrite(db(), QStringLiteral("update customer set cu_tel1 = '02-123-4567' where cu_no = :c"), {{QStringLiteral("c"), c1}});
    struct Case {
        const char *code;
        QStringList kind, in, out, type, customer, books, name, tel;
    };
    // A collection fills the incoming column and a payment the outgoing one, with "0" in the
    // other. The customer without a telephone number gets an empty cell.
    const std::vector<Case> cases = {
        {"02", {u("수금")}, {"5,000"}, {"0"}, {u("통장")}, {u("000123 가나상사")}, {u("B2 통장")}, {u("가나상사")}, {"02-123-4567"}},
        {"01", {u("지불")}, {"0"}, {"3,000"}, {u("현금")}, {u("000200 다라유통")}, {u("B1 현금")}, {u("다라유통")}, {""}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        ASSERT_TRUE(pick(*w, QString::fromLatin1(c.code)));
        w->ac_view->trigger();
        EXPECT_EQ(column(*w, "cxGrid1TV1gubun"), c.kind);
        EXPECT_EQ(column(*w, "cxGrid1TV1in"), c.in);
        EXPECT_EQ(column(*w, "cxGrid1TV1out"), c.out);
        EXPECT_EQ(column(*w, "cxGrid1TV1botype"), c.type);
        EXPECT_EQ(column(*w, "cxGrid1TV1customer"), c.customer);
        EXPECT_EQ(column(*w, "cxGrid1TV1books"), c.books);
        EXPECT_EQ(column(*w, "cxGrid1TV1cuname"), c.name);
        EXPECT_EQ(column(*w, "cxGrid1TV1tel1"), c.tel);
    }
    w->rdo_detail->click();
    w->cxGrid1TV1->expandAll();
    QApplication::processEvents();
    EXPECT_TRUE(w->grab().save(screenshotPath("report_employee_cash.png")));
    // Editing the search text empties the grid.
    ASSERT_GT(w->cxGrid1TV1->recordCount(), 0);
    // A real key press in the search box is used, since it is the user's editing that has to clear
    // the rows of the former search.
    w->itemPane->edt_find->setFocus();
    QTest::keyClick(w->itemPane->edt_find, Qt::Key_A);
    EXPECT_EQ(w->cxGrid1TV1->recordCount(), 0);
}

TEST_F(ItemCash, EmployeeCashReadsItsRowsAloneAndEachCustomerAndBookOnce)
{
    // With the fixture's collection employee 02 now has three rows, in which the first customer
    // and the bank book each appear twice. That repetition is what reading each of them once has
    // to cope with.
    money("2024-05-22", c1, e2, "F", 3000, cash);
    money("2024-05-23", c2, e2, "E", 1000, bank);
    const EmployeeCashRead read = readEmployeeCash(db(), e2, QStringLiteral("2024-05-01"), QStringLiteral("2024-05-31"));
    EXPECT_EQ(read.rows.rowCount(), 3);
    // No customer or book column rides on the rows: each comes once, however many rows name it.
    for (const char *joined : {"cu_name", "cu_tel1", "bo_name", "bo_code"})
        EXPECT_LT(read.rows.columnIndex(joined), 0) << joined;
    // And the window shows each row's own customer and book from them.
    auto w = open<TReportEmployee6_f>();
    period(*w, "2024-05-01", "2024-05-31");
    ASSERT_TRUE(pick(*w, QStringLiteral("02")));
    w->ac_view->trigger();
    // Without grouping the records can be read as plain rows; each is put together as customer,
    // book and incoming amount so that a mix-up between rows becomes visible.
    w->cxGrid1TV1->setGrouping({});
    QStringList shown;
    const grid::GridModel &m = w->cxGrid1TV1->model();
    for (int r = 0; r < m.recordCount(); ++r)
        shown << m.displayText(r, m.columnIndex(QStringLiteral("cxGrid1TV1cuname"))) + QLatin1Char('/') +
                     m.displayText(r, m.columnIndex(QStringLiteral("cxGrid1TV1boname"))) + QLatin1Char('/') +
                     m.displayText(r, m.columnIndex(QStringLiteral("cxGrid1TV1in")));
    // Sorting makes the comparison independent of the order in which the rows were read. The
    // payment of 3,000 shows 0 because the incoming column is the one listed.
    shown.sort();
    EXPECT_EQ(shown, (QStringList{u("가나상사/통장/5,000"), u("가나상사/현금/0"), u("다라유통/통장/1,000")}));
}
