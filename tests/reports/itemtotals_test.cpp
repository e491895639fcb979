// The item totals and kind totals windows through their real widgets on one product's May:
// every window's kind, grouping, subtotal buttons, rights and no-item message; the figures by
// customer, employee, day and kind; what empties the grid; the print title; the menu.
#include "itemtotalsfixture.h"

#include "app/libmain.h"
#include "app/mainmenu.h"
#include "platform/report/pages.h"
#include "reports/items/itemtotals.h"
#include "reports/items/kindtotals.h"
#include "support/screenshots.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

using namespace kovantu;
using namespace kovantu::test;
using namespace kovantu::reports;

namespace {

// The print title, as the print takes it.
template <typename W> struct Titled : W {
    using W::W;
    using W::printTitle;
};

// Adds a second product and text helpers to the shared fixture. Most checks compare the texts a
// grid displays, so number formats and signs are tested together with the figures.
class ItemTotals : public ItemTotalsFixture {
protected:
    // The base fixture has to run first, since it sets up the database that product() writes to.
    // P002 gives the product windows a second card, which the check for "another card" needs.
    void SetUp() override
    {
        ItemTotalsFixture::SetUp();
        p2 = product("P002", "공책", "A4", "권", 0);
    }
    using Maker = std::function<std::unique_ptr<TReportFrame_f>(ItemTotals &)>;
    // Wraps the opening of one window class in a function returning the common base, so that a
    // table can hold ten different classes. Nothing is opened while the table is built; the
    // fixture is passed in at the call because this method is static.
    template <typename W> static Maker make()
    {
        return [](ItemTotals &f) -> std::unique_ptr<TReportFrame_f> { return f.open<W>(); };
    }
    // The footer figures of the four goods-kind bands, 매입 to 반품출고, quantity and amount.
    static QStringList kindFooters(const TReportFrame_f &w)
    {
        QStringList out;
        for (const char *k : {"mi", "mc", "bi", "bc"})
            for (const char *f : {"su", "gum"})
                out << footer(w, (QByteArray("cxGrid1TV1") + k + f).constData());
        return out;
    }
    // Each record as "<key texts>: <figures>".
    static QStringList rows(const TReportFrame_f &w, std::initializer_list<const char *> keys,
                            std::initializer_list<const char *> figures)
    {
        QStringList out;
        const grid::GridModel &m = w.cxGrid1TV1->model();
        for (int r = 0; r < m.rowCount(); ++r) {
            QStringList k, f;
            for (const char *c : keys)
                k << m.displayText(r, m.columnIndex(QString::fromLatin1(c)));
            for (const char *c : figures)
                f << m.displayText(r, m.columnIndex(QString::fromLatin1(c)));
            out << k.join(QLatin1Char(' ')) + QStringLiteral(": ") + f.join(QStringLiteral(", "));
        }
        out.sort();
        return out;
    }
    int p2 = 0;
};

// Same band order as kindFooters. In these windows the gum columns include the tax: 000123 shows
// 10,340 for sales of 9,400 plus 940.
const std::initializer_list<const char *> kBands = {"cxGrid1TV1misu", "cxGrid1TV1migum", "cxGrid1TV1mcsu",
                                                    "cxGrid1TV1mcgum", "cxGrid1TV1bisu", "cxGrid1TV1bigum",
                                                    "cxGrid1TV1bcsu", "cxGrid1TV1bcgum"};
// Here gum is the amount without tax and sum the amount with it, unlike the gum of the band
// columns above. Comparing the two kinds of window therefore means sum against gum.
const std::initializer_list<const char *> kKindSums = {"cxGrid1TV1su", "cxGrid1TV1gum", "cxGrid1TV1vat", "cxGrid1TV1sum"};

// Takes ten windows through the same steps: what is shown on opening, a run for May, each change
// that must empty the grid, a reversed period, and a search without a result. The steps build on
// one another, so the item is picked again whenever an earlier step has moved the focus.
TEST_F(ItemTotals, EveryWindowHasItsKindGroupingRightsAndEmptiesItsGrid)
{
    struct Case {
        const char *title;
        Maker open;
        ItemKind kind;
        const char *right;
        QStringList subtotalButtons; // in the "소계" box; empty: no box
        bool grouping;               // group-by box and "그룹" box
        bool extended;               // "확장"
        const char *focus;           // the control that has the focus when shown
        char pick;                   // the picked item: P1, C1 or E2
        // Records expected for the picked item in May. In the windows with a kind list this counts
        // the first kind, 매출, only.
        int mayRows;
    };
    const QStringList byGroup{u("없음"), u("품목분류")};
    // The two windows by day show the difference a kind makes: P001 was dealt on five days, but
    // sold only on the 3rd, 17th and 24th, so they expect 5 and 3. The two windows by dealing
    // employee are product windows and stand under the product right.
    const Case cases[] = {
        {"품목 거래처별 거래 집계", make<TReportProduct1_f>(), ItemKind::Product, "da_rptproduct", {}, true, true, "edt_find", 'P', 2},
        {"거래처 품목별 거래 집계", make<TReportCustomer1_f>(), ItemKind::Customer, "da_rptcustomer", byGroup, true, false, "edt_find", 'C', 1},
        {"담당사원 품목별 거래 집계", make<TReportEmployee2_f>(), ItemKind::Employee, "da_rptemployee", byGroup, true, false, "edt_find", 'E', 1},
        {"품목 거래사원별 거래 집계", make<TReportEmployee4_f>(), ItemKind::Product, "da_rptproduct", {}, false, false, "edt_find", 'P', 2},
        {"품목 일자별 거래 집계", make<TReportProduct20_f>(), ItemKind::Product, "da_rptproduct", {}, true, true, "edt_find", 'P', 5},
        {"거래처 품목별 거래 구분 집계", make<TReportCustomer3_f>(), ItemKind::Customer, "da_rptcustomer", byGroup, true, false, "cmb_gubun", 'C', 1},
        {"담당사원 품목별 거래 구분 집계", make<TReportEmployee1_f>(), ItemKind::Employee, "da_rptemployee", byGroup, true, false, "cmb_gubun", 'E', 1},
        {"품목 거래처별 거래 구분 집계", make<TReportProduct14_f>(), ItemKind::Product, "da_rptproduct", {}, true, true, "cmb_gubun", 'P', 2},
        {"품목 거래사원별 거래 구분 집계", make<TReportProduct15_f>(), ItemKind::Product, "da_rptproduct", {}, false, false, "cmb_gubun", 'P', 2},
        {"품목 일자별 거래 구분 집계", make<TReportProduct19_f>(), ItemKind::Product, "da_rptproduct", {}, true, true, "cmb_gubun", 'P', 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        std::unique_ptr<TReportFrame_f> w = c.open(*this);
        // Qt reports a focus widget only for the active window, so the focus checks below would
        // find nothing without this.
        QApplication::setActiveWindow(w.get());
        EXPECT_EQ(w->windowTitle(), u(c.title));
        EXPECT_EQ(w->description().viewRight, QString::fromLatin1(c.right));
        // The print right is always expected as the view right's name with _p added.
        EXPECT_EQ(w->description().printRight, QString::fromLatin1(c.right) + QStringLiteral("_p"));
        ASSERT_NE(w->itemPane, nullptr);
        EXPECT_EQ(w->itemPane->kind(), c.kind);
        EXPECT_EQ(w->itemPane->grp_find->title(), itemKindInfo(c.kind).groupCaption);
        EXPECT_EQ(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(),
                  QString::fromLatin1(c.focus));

        // No grouping when shown; the panel's subtotal buttons and group box.
        EXPECT_TRUE(w->cxGrid1TV1->grouping().isEmpty());
        // The one subtotal is a plain button and a plain entry of the grid's menu.
        EXPECT_EQ(subtotalButtons(*w), c.subtotalButtons);
        if (!c.subtotalButtons.isEmpty()) {
            EXPECT_EQ(menuEntries(*w->Popup_grid1), (QStringList{u("형식 저장"), u("형식 제거"), "-", u("소계 없음"),
                                                                 u("소계 품목분류"), "-", u("그룹 펼침"), u("그룹 접기")}));
        }
        // isVisibleTo asks whether the button would show whenever the window does, so the answer
        // does not depend on the window's own state.
        EXPECT_EQ(w->btn_expend->isVisibleTo(w.get()), c.grouping);
        EXPECT_EQ(w->description().groupByBox, c.grouping);
        EXPECT_EQ(w->Popup_grid1->actions().contains(w->ac_GridExpand), c.grouping);
        // Windows without 확장 leave this pointer null, so tests may click the button only in
        // windows that have the extension.
        EXPECT_EQ(w->rdo_detail != nullptr, c.extended);

        // A fixed kind list of four, 매출 first; another kind empties the grid.
        const auto kind = w->criteria.find(QStringLiteral("cmb_gubun"));
        // The expected focus doubles as the mark of a kind window: those that start in cmb_gubun
        // are the ones that must have the list. The assertion after it guards the uses of the
        // iterator below.
        const bool kinds = QByteArray(c.focus) == "cmb_gubun";
        ASSERT_EQ(kind != w->criteria.end(), kinds);
        if (kinds) {
            EXPECT_FALSE(kind->second->isEditable());
            EXPECT_EQ(kind->second->currentText(), u("매출"));
            EXPECT_LT(kind->second->parentWidget()->x(), w->itemPane->grp_find->x()) << "first in the bar";
            QTest::keyClick(kind->second, Qt::Key_Return);
            EXPECT_EQ(QApplication::focusWidget(), w->itemPane->edt_find) << "Enter goes on to the search box";
        }

        // Chooses the key that fits the window's item kind: a product, a customer or an employee.
        const int key = c.pick == 'P' ? p1 : c.pick == 'C' ? c1 : e2;
        pick(*w, key);
        may(*w);
        w->ac_view->trigger();
        EXPECT_EQ(w->cxGrid1TV1->recordCount(), c.mayRows);
        // Every change of what the rows stand for empties the grid until the next 조회.
        w->enddate->setDate(QDate(2024, 5, 30));
        EXPECT_EQ(w->cxGrid1TV1->recordCount(), 0) << "a new period";
        w->ac_view->trigger();
        EXPECT_GT(w->cxGrid1TV1->recordCount(), 0);
        // Moves to whichever of the first two cards is not current, so the focus really changes.
        // The item list needs at least two cards for this.
        w->itemPane->cxGrid2TV1->focusCard(w->itemPane->cxGrid2TV1->currentIndex().row() == 0 ? 1 : 0);
        EXPECT_EQ(w->cxGrid1TV1->recordCount(), 0) << "another card";
        if (kinds) {
            // The step before moved to another card, which may have no deals. Picking the item
            // again makes sure there are rows for the change of kind to remove.
            pick(*w, key);
            w->ac_view->trigger();
            ASSERT_GT(w->cxGrid1TV1->recordCount(), 0);
            kind->second->setCurrentIndex(1);
            EXPECT_EQ(w->cxGrid1TV1->recordCount(), 0) << "another kind";
        }

        // A start after the end: nothing, and no message.
        {
            ReportAnswerer answers(*main->SaveDialog1);
            pick(*w, key);
            // Both dates are set before the run, so the run sees 31 May to 1 May. Besides the
            // empty grid, the list of message boxes has to stay empty.
            w->startdate->setDate(QDate(2024, 5, 31));
            w->enddate->setDate(QDate(2024, 5, 1));
            w->ac_view->trigger();
            QApplication::processEvents();
            EXPECT_EQ(w->cxGrid1TV1->recordCount(), 0);
            EXPECT_TRUE(answers.boxes.isEmpty());
        }

        // A search that finds nothing: no card; 조회 and 출력 say so and run nothing.
        may(*w);
        w->itemPane->edt_find->setText(QStringLiteral("%'_없음"));
    w->itemPane->edt_find->setFocus();
        // Return in the search box must start the search by itself, without the button, and leave
        // the focus there for another try.
        QTest::keyClick(w->itemPane->edt_find, Qt::Key_Return);
        EXPECT_EQ(w->itemPane->cxGrid2TV1->cardCount(), 0);
        EXPECT_EQ(QApplication::focusWidget(), w->itemPane->edt_find);
        {
            ReportAnswerer answers(*main->SaveDialog1);
            w->ac_view->trigger();
            w->ac_print->trigger();
            QApplication::processEvents();
            // One message for the view action and one for the print action. The print has to stop
            // before a preview opens.
            EXPECT_EQ(answers.boxes, QStringList(2, noItemMessage(c.kind)));
            EXPECT_EQ(answers.previews, 0);
            EXPECT_EQ(w->cxGrid1TV1->recordCount(), 0);
        }
    }
}

// Splits the same deals three ways. However the rows are cut, the eight footers have to agree, so
// a line lost or counted twice in one grouping shows up as a difference.
TEST_F(ItemTotals, AProductsTotalsByCustomerEmployeeAndDayAgree)
{
    auto byCustomer = open<TReportProduct1_f>();
    pick(*byCustomer, p1);
    may(*byCustomer);
    byCustomer->ac_view->trigger();
    EXPECT_EQ(rows(*byCustomer, {"cxGrid1TV1cucode", "cxGrid1TV1cunick"}, kBands),
              (QStringList{u("000123 가나상사: 0, 0, 9, 10,340, -2, -2,200, 0, 0"),
                           u("000200 다라유통: 12, 9,460, 3, 3,960, 0, 0, 0, 0")}));
    EXPECT_EQ(footer(*byCustomer, "cxGrid1TV1cunick"), QStringLiteral("Count=2"));
    // The extended band: the customer's present row, shown by "확장" only.
    EXPECT_EQ(column(*byCustomer, "cxGrid1TV1cuname").join(QLatin1Char(',')).contains(u("가나상사")), true);
    // Band 1 is the extended one. Its column can be read from the model although the band is
    // hidden, which is why the check before this one passes without 확장.
    EXPECT_FALSE(byCustomer->cxGrid1TV1->isBandVisible(1));
    byCustomer->rdo_detail->click();
    EXPECT_TRUE(byCustomer->cxGrid1TV1->isBandVisible(1));
    QApplication::processEvents();
    EXPECT_TRUE(byCustomer->grab().save(screenshotPath("report_product_customer_totals.png")));

    // The same eight footers per dealing employee and per day.
    auto byEmployee = open<TReportEmployee4_f>();
    auto byDay = open<TReportProduct20_f>();
    // The two windows have different classes, so both pointers are cast to the common base to
    // share one loop.
    for (TReportFrame_f *w : {static_cast<TReportFrame_f *>(byEmployee.get()), static_cast<TReportFrame_f *>(byDay.get())}) {
        SCOPED_TRACE(w->windowTitle().toStdString());
        pick(*w, p1);
        may(*w);
        w->ac_view->trigger();
        EXPECT_EQ(kindFooters(*w), kindFooters(*byCustomer));
    }
    // Agreement alone would also hold for three equally wrong windows, so the figures are fixed
    // here. Sales are 9 + 3 = 12 and 10,340 + 3,960 = 14,300.
    EXPECT_EQ(kindFooters(*byCustomer), (QStringList{"12", "9,460", "12", "14,300", "-2", "-2,200", "0", "0"}));
    EXPECT_EQ(rows(*byEmployee, {"cxGrid1TV1dacode", "cxGrid1TV1daname"}, {"cxGrid1TV1mcsu", "cxGrid1TV1mcgum"}),
              (QStringList{u("01 김담당: 3, 3,960"), u("02 이사원: 9, 10,340")}));
    // The day of 10 May appears with 0 and 0 because only a return was dealt then, and these two
    // columns leave returns out. The others add up to the footers: 5 + 4 + 3 = 12 sold and 10 + 2
    // = 12 bought. 20 and 24 May share week 21.
    EXPECT_EQ(rows(*byDay, {"cxGrid1TV1date", "cxGrid1TV1week", "cxGrid1TV1weeknum"}, {"cxGrid1TV1mcsu", "cxGrid1TV1misu"}),
              (QStringList{u("2024-05-03 Ⅴ 금요일 2024년 18주: 5, 0"), u("2024-05-10 Ⅴ 금요일 2024년 19주: 0, 0"),
                           u("2024-05-17 Ⅴ 금요일 2024년 20주: 4, 0"), u("2024-05-20 Ⅰ 월요일 2024년 21주: 0, 10"),
                           u("2024-05-24 Ⅴ 금요일 2024년 21주: 3, 2")}));
    EXPECT_EQ(footer(*byDay, "cxGrid1TV1date"), QStringLiteral("Count=5"));
}

// Uses the totals window as the measure for the kind window: for each kind, the footers of the
// second must equal one band of the first.
TEST_F(ItemTotals, EachKindOfACustomerSumsItsLinesAsTheTotalsBandDoes)
{
    auto totals = open<TReportCustomer1_f>();
    pick(*totals, c1);
    may(*totals);
    totals->ac_view->trigger();
    ASSERT_EQ(totals->cxGrid1TV1->recordCount(), 1);

    auto kinds = open<TReportCustomer3_f>();
    pick(*kinds, c1);
    may(*kinds);
    kinds->ac_view->trigger();
    // Nothing was chosen in the kind list yet, so this is 매출. The four figures are 9 pieces,
    // 9,400, tax of 940 and their sum of 10,340.
    EXPECT_EQ(rows(*kinds, {"cxGrid1TV1pbcode", "cxGrid1TV1pbname", "cxGrid1TV1prcode", "cxGrid1TV1pummyung",
                            "cxGrid1TV1gukuk", "cxGrid1TV1danwi"},
                   kKindSums),
              QStringList{u("10 필기구 P001 볼펜 0.5 EA: 9, 9,400, 940, 10,340")});
    // The kinds in the box's order, each against its band of the totals window.
    const std::pair<const char *, const char *> bands[] = {{"mc", "매출"}, {"mi", "매입"}, {"bi", "반품입고"}, {"bc", "반품출고"}};
    // The list starts with 매출 and then 매입, while the totals grid has its bands the other way
    // round. The pairs above follow the list, so the index i serves both.
    QComboBox *box = kinds->criteria.at(QStringLiteral("cmb_gubun"));
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(bands[i].second);
        box->setCurrentIndex(i);
        EXPECT_EQ(box->currentText(), u(bands[i].second));
        kinds->ac_view->trigger();
        const QByteArray band = QByteArray("cxGrid1TV1") + bands[i].first;
        const QString su = footer(*totals, (band + "su").constData());
        EXPECT_EQ(footer(*kinds, "cxGrid1TV1su"), su);
        // Compares sum with gum because both include the tax; the kind window's own gum would be
        // lower, 9,400 against 10,340.
        EXPECT_EQ(footer(*kinds, "cxGrid1TV1sum"), footer(*totals, (band + "gum").constData()));
        // A kind without deals must give no record rather than one of zeros, yet its footers still
        // have to read "0" to match the band.
        EXPECT_EQ(kinds->cxGrid1TV1->recordCount(), su == QLatin1String("0") ? 0 : 1);
    }

    // A sale-side return by customer of the product: its own negative sums only.
    auto byCustomer = open<TReportProduct14_f>();
    pick(*byCustomer, p1);
    may(*byCustomer);
    byCustomer->criteria.at(QStringLiteral("cmb_gubun"))->setCurrentIndex(2);
    byCustomer->ac_view->trigger();
    // Index 2 is 반품입고. Customer 000200 returned nothing and so has no record, and the return keeps
    // its sign in all four figures.
    EXPECT_EQ(rows(*byCustomer, {"cxGrid1TV1cucode", "cxGrid1TV1cunick"}, kKindSums),
              QStringList{u("000123 가나상사: -2, -2,000, -200, -2,200")});
}

// A goods line keeps its own copy of the product's name, and rows follow that copy. Changing the
// copy on the line of 17 May splits P001 into a row of 5 and a row of 4. The line with product key
// 0 belongs to no product and makes a third row.
TEST_F(ItemTotals, LineCopiesMakeTheirOwnRowsAndTypedProductsShowGreyUnderABlankGroup)
{
    // A rename without rewriting the lines, and a product typed by hand.
    db::execWrite(db(), QStringLiteral("update maechul set ch_pr_pummyung = :n where ch_date = '2024-05-17'"),
                  {{QStringLiteral("n"), u("볼펜(구)")}});
    deal("2024-05-21", c1, e2, "A", {{0, 1, 500, {QStringLiteral("X1"), u("임시품"), {}, {}}}});
    for (const char *orderby : {"코드순", "제품순", "없음"}) {
        SCOPED_TRACE(orderby);
        // The sort setting is written before the window is created, and each pass opens a new one,
        // so no window has to notice a change of setting.
        setSetting("ki_orderby", u(orderby));
        auto w = open<TReportCustomer1_f>();
        pick(*w, c1);
        may(*w);
        w->ac_view->trigger();
        const QStringList names = column(*w, "cxGrid1TV1pummyung");
        // For 없음 no order is expected; the checks after this branch look rows up by name and hold
        // for all three settings.
        if (QByteArray(orderby) == "코드순") {
            EXPECT_EQ(column(*w, "cxGrid1TV1prcode"), (QStringList{"P001", "P001", "X1"}));
        } else if (QByteArray(orderby) == "제품순") {
            EXPECT_EQ(names, (QStringList{u("볼펜"), u("볼펜(구)"), u("임시품")}));
        }
        // The row numbers below come from looking up the names, so the test stops here if a row is
        // missing.
        ASSERT_EQ(names.size(), 3);
        const int typed = int(names.indexOf(u("임시품")));
        const int renamed = int(names.indexOf(u("볼펜(구)")));
        EXPECT_TRUE(grey(*w, typed, "cxGrid1TV1pummyung"));
        EXPECT_TRUE(grey(*w, typed, "cxGrid1TV1pbcode"));
        // The renamed line still refers to P001. It is therefore not grey, and it shows the group
        // that the product has now.
        EXPECT_FALSE(grey(*w, renamed, "cxGrid1TV1pummyung"));
        EXPECT_EQ(column(*w, "cxGrid1TV1pbname").value(renamed), u("필기구")) << "the present group";
        EXPECT_EQ(column(*w, "cxGrid1TV1mcsu").value(renamed), QStringLiteral("4"));
        // The group text is a single space, not an empty string, so the typed line still has a
        // value to be grouped under.
        EXPECT_EQ(w->cxGrid1TV1->model().value(typed, w->cxGrid1TV1->model().columnIndex(QStringLiteral("cxGrid1TV1productgroup"))),
                  QStringLiteral(" "));
        // 소계 품목분류: one collapsed row per group, the typed line under a blank one.
        auto *byGroup = w->findChild<QAbstractButton *>(QStringLiteral("btn_productgroup"));
        ASSERT_NE(byGroup, nullptr);
        byGroup->click();
        EXPECT_EQ(w->cxGrid1TV1->grouping(), QStringList{QStringLiteral("cxGrid1TV1productgroup")});
        w->ac_Groupempty->trigger();
        EXPECT_TRUE(w->cxGrid1TV1->grouping().isEmpty());
    }
}

// P002 is taken off sale to tell the opening list from the search. "P00" is part of both codes, so
// P002 can be missing from the result only because of its mark.
TEST_F(ItemTotals, EveryProductIsListedByTheEmployeeWindowAndItsSearchLooksOnlyAmongProductsOnSale)
{
    db::execWrite(db(), QStringLiteral("update product set pr_inout = 'O' where pr_no = :p"), {{QStringLiteral("p"), p2}});
    const auto codes = [](const TReportFrame_f &w) {
        QStringList out;
        for (const ItemCard &c : w.itemPane->cxGrid2TV1->cards())
            out << c.values.value(0);
        return out;
    };
    auto every = open<TReportEmployee4_f>();
    EXPECT_EQ(codes(*every), (QStringList{"P001", "P002"}));
    EXPECT_EQ(readEveryProductCards(db(), app::ListOrder::ByCode).size(), 2u);
    every->itemPane->edt_find->setText(QStringLiteral("P00"));
    every->itemPane->cmb_find->setCurrentIndex(1);
    every->itemPane->btn_find->click();
    EXPECT_EQ(codes(*every), QStringList{"P001"});
    // This window differs from the one by employee: it leaves P002 out as soon as it opens, before
    // a search.
    auto onSale = open<TReportProduct1_f>();
    EXPECT_EQ(codes(*onSale), QStringList{"P001"});
}

// The windows are built directly as Titled, whose using declarations take over the constructors
// and give printTitle public access.
TEST_F(ItemTotals, ThePrintTitleNamesTheKindTheItemAndThePeriod)
{
    Titled<TReportProduct1_f> product(dm, *folder, QDate(2024, 5, 31));
    product.show();
    may(product);
    // No item was picked, so the title names the card focused on opening. A window without a kind
    // list has no 구분 line.
    EXPECT_EQ(product.printTitle(), u("품목 : [P001]볼펜 0.5 EA\n기간 : 2024-05-01 ~ 2024-05-31"));
    Titled<TReportCustomer3_f> customer(dm, *folder, QDate(2024, 5, 31));
    customer.show();
    pick(customer, c1);
    may(customer);
    // The title must follow the list as it stands, even though no run was made after the choice.
    customer.criteria.at(QStringLiteral("cmb_gubun"))->setCurrentIndex(3);
    EXPECT_EQ(customer.printTitle(), u("구분 : 반품출고\n거래처 : [000123]가나상사\n기간 : 2024-05-01 ~ 2024-05-31"));
    Titled<TReportEmployee1_f> employee(dm, *folder, QDate(2024, 5, 31));
    employee.show();
    pick(employee, e2);
    may(employee);
    EXPECT_EQ(employee.printTitle(), u("구분 : 매출\n담당사원 : [02]이사원\n기간 : 2024-05-01 ~ 2024-05-31"));
}

// Goes through the main window instead of creating the report windows directly, so registration,
// rights and class names are tested together. The last part prints from one window and then takes
// its print right away.
TEST_F(ItemTotals, TheMenuOpensEachWindowUnderItsRightAndPrintsIt)
{
    // The windows are registered before the menu refreshes its state and before an item is run,
    // since the menu has to find the class behind each item.
    app::registerProgramWindows();
    registerItemTotalWindows();
    main->menu->refreshEnabled();
    main->nowdate = QDateTime(QDate(2024, 5, 31), QTime(9, 0));
    main->resize(1400, 760);
    main->show();
    QStringList errors;
    main->errorBox = [&](const QString &text) { errors << text; };
    // The right does not always follow the item's name: MReportEmployee4 stands under the product
    // right.
    const std::tuple<const char *, const char *, const char *> items[] = {
        {"MReportProduct1", "TReportProduct1_f", "da_rptproduct"},      {"MReportCustomer1", "TReportCustomer1_f", "da_rptcustomer"},
        {"MReportEmployee2", "TReportEmployee2_f", "da_rptemployee"},   {"MReportEmployee4", "TReportEmployee4_f", "da_rptproduct"},
        {"MReportProduct20", "TReportProduct20_f", "da_rptproduct"},    {"MReportCustomer3", "TReportCustomer3_f", "da_rptcustomer"},
        {"MReportEmployee1", "TReportEmployee1_f", "da_rptemployee"},   {"MReportProduct14", "TReportProduct14_f", "da_rptproduct"},
        {"MReportProduct15", "TReportProduct15_f", "da_rptproduct"},    {"MReportProduct19", "TReportProduct19_f", "da_rptproduct"},
    };
    for (const auto &[item, cls, right] : items) {
        SCOPED_TRACE(item);
        errors.clear();
        setRight(right, "N");
        main->menu->run(QString::fromLatin1(item));
        // Exactly one message is expected. The list was cleared at the start of the pass, so a
        // refusal of the previous item cannot count here.
        EXPECT_EQ(errors, QStringList{app::kPermissionRefused});
        EXPECT_TRUE(main->mdiArea()->subWindowList().isEmpty());
        setRight(right, "Y");
        main->menu->run(QString::fromLatin1(item));
        // The second call must bring back the window that is already open, so the area still holds
        // one subwindow.
        main->menu->run(QString::fromLatin1(item));
        ASSERT_EQ(main->mdiArea()->subWindowList().size(), 1);
        EXPECT_STREQ(main->mdiArea()->subWindowList().front()->widget()->metaObject()->className(),
                     (QByteArray("kovantu::reports::") + cls).constData());
        // The window has to be gone before the next pass, which expects an empty area after its
        // refused call.
        main->mdiArea()->subWindowList().front()->close();
        QApplication::processEvents();
    }

    main->menu->run(QStringLiteral("MReportCustomer3"));
    ASSERT_EQ(main->mdiArea()->subWindowList().size(), 1);
    auto *w = qobject_cast<TReportCustomer3_f *>(main->mdiArea()->subWindowList().front()->widget());
    ASSERT_NE(w, nullptr);
    main->mdiArea()->subWindowList().front()->showMaximized();
    QApplication::processEvents();
    pick(*w, c1);
    // No period is set for this window, so the one it opens with must already reach the May deals
    // for the record expected below.
    QTest::mouseClick(w->btn_view, Qt::LeftButton);
    ASSERT_EQ(w->cxGrid1TV1->recordCount(), 1);
    QApplication::processEvents();
    EXPECT_TRUE(main->grab().save(screenshotPath("report_customer_kind_totals.png")));
    {
        ReportAnswerer answers(*main->SaveDialog1);
        answers.onPreview = [&](report::PreviewWindow &preview) {
            EXPECT_TRUE(report::renderPage(preview.document(), 0, 110).save(screenshotPath("report_customer_kind_totals_print.png")));
        };
        w->btn_prt->click();
        EXPECT_EQ(answers.previews, 1);
    }
    // A refused print right: no preview, no workbook.
    setRight("da_rptcustomer_p", "N");
    {
        const QString refused = desktopFile(QStringLiteral("refused.xlsx"));
        ReportAnswerer answers(*main->SaveDialog1, refused);
        // The window was opened while printing was allowed, so the refusal shows that the right is
        // tested at the time of the action. Print and export each give one message.
        w->btn_prt->click();
        w->ac_excelscreen->trigger();
        EXPECT_EQ(answers.boxes, QStringList(2, app::kPermissionRefused));
        EXPECT_EQ(answers.previews, 0);
        EXPECT_FALSE(QFile::exists(refused));
    }
    // subWindowList returns a list of its own, so closing windows inside the loop does not disturb
    // the iteration.
    for (QMdiSubWindow *s : main->mdiArea()->subWindowList())
        s->close();
    QApplication::processEvents();
    // Takes back the registration of the ten report classes, so that they do not stay registered
    // for tests that run later in the same process.
    for (const auto &[item, cls, right] : items)
        app::unregisterWindow(QString::fromLatin1(cls));
}

} // namespace
