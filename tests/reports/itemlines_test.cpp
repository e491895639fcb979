// The in/out line and unit-price change windows of one picked item: their item kinds, groupings,
// subtotal buttons and messages in one table; the figures of May 2024 on deals saved as the deal
// entry saves them; the price-change rule on a table of cases and on lines typed by hand; and the
// windows' side box, formats and print through their real widgets.
#include "reports/items/inoutlines.h"
#include "reports/items/itemlinewindows.h"
#include "reports/items/pricechanges.h"
#include "reports/reportfixture.h"

#include "app/mainmenu.h"
#include "deals/entry/dealloaders.h"
#include "deals/entry/dealsave.h"
#include "deals/entry/dealstate.h"
#include "platform/report/preview.h"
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
#include <QTest>

#include <cmath>
#include <limits>

using namespace kovantu;
using namespace kovantu::test;
using reports::InOutReport;
using reports::InOutSide;
using reports::ItemKind;
using reports::PriceReport;
using reports::TReportFrame_f;

namespace {

// P001 볼펜 0.5 EA of the group 문구; customers 000123 가나상사 (E2 in charge) and 000200 다라상사;
// employees 01 and 02. The lines of May 2024 (VAT separate), one deal each, and one of June.
class ItemLines : public ReportFixture {
protected:
    // Order matters: the customers store the employees' keys, and deal() reads the customer,
    // employee and product rows back, so the deals come last. Every test starts from these seven
    // deals; those needing other lines add them on top.
    void SetUp() override
    {
        ReportFixture::SetUp();
        // Each window family has two rights: the plain name, and the same name with _p, which
        // governs printing. All are granted here, and single tests take one away to see the
        // refusal.
        for (const char *right : {"da_rptproduct", "da_rptproduct_p", "da_rptcustomer", "da_rptcustomer_p",
                                  "da_rptemployee", "da_rptemployee_p", "da_rptpfluctuation", "da_rptpfluctuation_p"})
            setRight(right, "Y");
        e1 = employee("01", "이일");
        e2 = employee("02", "김이");
        c1 = customer("000123", "가나상사", 10000, e2);
        c2 = customer("000200", "다라상사", 0, e1);
        // The key 3 is written by hand so that the product update below can point to the group
        // through pr_pb_no. A product whose pr_pb_no is 0 belongs to no group.
        db::execWrite(db(), u("insert into pr_bunryu (pb_no, pb_code, pb_name) values (3, 'G01', '문구')"));
        p1 = addProduct(db(), QStringLiteral("P001"), 0);
        // Name, size and unit are what the windows join with the code into one caption, "P001 볼펜
        // 0.5 EA", so the expected group rows and the print title depend on these values.
        db::execWrite(db(), u("update product set pr_pummyung = '볼펜', pr_gukuk = '0.5', pr_danwi = 'EA', "
                              "pr_inout = 'I', pr_pb_no = 3 where pr_no = :p"),
                      {{QStringLiteral("p"), p1}});
        // Not on sale: listed only where "모두" lists every product.
        addProduct(db(), QStringLiteral("P009"), 0);
        db::execWrite(db(), u("update product set pr_inout = 'O' where pr_code = 'P009'"));
        deal("2024-05-03", "A", c1, e2, 5, 1000);
        deal("2024-05-10", "D", c1, e2, -2, 1000);
        deal("2024-05-17", "A", c1, e2, 4, 1100);
        deal("2024-05-20", "B", c2, e1, 10, 700);
        deal("2024-05-24", "A", c2, e1, 3, 1200);
        deal("2024-05-24", "B", c2, e1, 2, 800);
        deal("2024-06-03", "A", c1, e2, 2, 1000);
    }

    // Returns the new da_no, which the customers and deals refer to. The code and name together
    // form the person caption the tests expect, such as "01 이일".
    int employee(const char *code, const char *name)
    {
        return db::insertReturningKey(db(), u("insert into damdang (da_code, da_name, da_inout) values (:c, :n, 'I')"),
                                      QStringLiteral("da_no"), {{QStringLiteral("c"), u(code)}, {QStringLiteral("n"), u(name)}});
    }
    // The nickname set here is the one deal() copies onto the deal and the windows group under, so
    // "000123" with "가나상사" is listed as "000123 가나상사".
    int customer(const char *code, const char *nick, double won, int da)
    {
        const int no = addCustomer(db(), QString::fromLatin1(code), won);
        db::execWrite(db(), u("update customer set cu_nick = :n, cu_da_no = :d, cu_inout = 'I' where cu_no = :c"),
                      {{QStringLiteral("n"), u(nick)}, {QStringLiteral("d"), da}, {QStringLiteral("c"), no}});
        return no;
    }
    // Saves one deal of a single goods line through the deal entry's own save. The tests show kind
    // A as 매출, D as a return and B as 매입; A and D are listed on the 출고 side, B on 입고. A return is
    // given a negative quantity.
    void deal(const char *date, const char *kind, int cu, int da, double su, double dan)
    {
        app::DealEntryState s;
        s.WorkKind = QStringLiteral("ins");
        s.dte_date = QString::fromLatin1(date);
        s.cu_no = cu;
        // The code and nickname are read back from the customer row, as the employee's are below,
        // so the copies kept with the deal agree with the tables when the deal is saved.
        s.edt_cucode = db::scalarText(db(), u("select cu_code from customer where cu_no = :c"), {{QStringLiteral("c"), cu}});
        s.edt_customer = db::scalarText(db(), u("select cu_nick from customer where cu_no = :c"), {{QStringLiteral("c"), cu}});
        s.da_no = da;
        s.edt_dacode = db::scalarText(db(), u("select da_code from damdang where da_no = :d"), {{QStringLiteral("d"), da}});
        s.edt_damdang = db::scalarText(db(), u("select da_name from damdang where da_no = :d"), {{QStringLiteral("d"), da}});
        s.mae_gerae = QString::fromLatin1(kind);
        app::GoodsLine l;
        l.prno = p1;
        l.code = QStringLiteral("P001");
        l.pummyung = u("볼펜");
        l.gukuk = QStringLiteral("0.5");
        l.danwi = QStringLiteral("EA");
        l.su = su;
        l.dan = dan;
        // The tax is a tenth on top of the amount: 5 at 1,000 gives 5,000, 500 and 5,500. The
        // return of -2 at 1,000 gives -2,000, -200 and -2,200, so it lowers the subtotals by
        // itself.
        l.gum = su * dan;
        l.vat = l.gum / 10;
        l.sum = l.gum + l.vat;
        l.prvat = QStringLiteral("O");
        s.maGrid1TV1.push_back(l);
        // The goods line must already be in the state here: the sums are taken from the rows, and
        // the save comes after them.
        app::SumGoodsLines(s);
        app::SumMoneyRows(s);
        app::SumDiscountRows(s);
        // The stamp is the same fixed day and user for every deal, whatever the deal's own date,
        // so nothing saved depends on the day the tests run.
        app::SaveDeal(db(), s, app::DealStamp::of(QDate(2024, 5, 1), QStringLiteral("boss")));
    }

    // Builds the window as if today were 2024-05-31, which is also where its period ends until a
    // test changes it. That keeps the June deal out when only the start date is set. Showing the
    // window is required, since the item list is read on show; the caller owns the window.
    template <typename W> std::unique_ptr<W> open()
    {
        auto w = std::make_unique<W>(dm, *folder, QDate(2024, 5, 31));
        w->resize(1300, 600);
        w->show();
        QApplication::processEvents();
        return w;
    }
    // Gives the text as the grid displays it, one entry per record, so formats such as "1,000.00"
    // are checked along with the values. The records are taken from the model, so group rows are
    // not among them.
    static QStringList column(const TReportFrame_f &w, const char *field)
    {
        QStringList out;
        const grid::GridModel &m = w.cxGrid1TV1->model();
        const int c = m.columnIndex(QString::fromLatin1(field));
        for (int r = 0; r < m.recordCount(); ++r)
            out << m.displayText(r, c);
        return out;
    }
    // The group rows as "value: summaries of the fields".
    static QStringList groups(const TReportFrame_f &w, std::initializer_list<const char *> fields)
    {
        QStringList out;
        const grid::GridModel &m = w.cxGrid1TV1->model();
        // Walks the rows in displayed order, so the expected lists also check the order of the
        // groups. Summaries are looked up by column index, and the count is put first.
        for (const grid::DisplayedRow &r : w.cxGrid1TV1->displayedRows()) {
            if (r.kind != grid::RowKind::Group)
                continue;
            QStringList s{QStringLiteral("Count=%1").arg(r.count)};
            for (const char *f : fields)
                s << r.summaries.value(m.columnIndex(QString::fromLatin1(f)));
            out << r.groupValue.toString() + QStringLiteral(": ") + s.join(QStringLiteral(", "));
        }
        return out;
    }
    // Footer texts in the order the fields are named. A column that counts gives "Count=4", and
    // one that sums gives the formatted total.
    static QStringList footer(const TReportFrame_f &w, std::initializer_list<const char *> fields)
    {
        QStringList out;
        for (const char *f : fields)
            out << w.cxGrid1TV1->footerText(QString::fromLatin1(f));
        return out;
    }

    // Database keys, filled in by SetUp. None of the saved rows has key 0; lines typed by hand
    // carry 0 in place of a customer or employee key.
    int e1 = 0, e2 = 0, c1 = 0, c2 = 0, p1 = 0;
};

// Turns a class name from the table into a window, held by the common base so that one loop can
// check all eight. TReportProduct5_f has no test of its own name: it is what any name not matched
// above it gives.
std::unique_ptr<TReportFrame_f> make(const char *name, app::Tdbmdl_f &dm, const app::ProgramFolder &folder)
{
    const QDate now(2024, 5, 31);
    const QString n = QString::fromLatin1(name);
    using namespace reports;
    if (n == u"TReportProduct11_f") return std::make_unique<TReportProduct11_f>(dm, folder, now);
    if (n == u"TReportProduct18_f") return std::make_unique<TReportProduct18_f>(dm, folder, now);
    if (n == u"TReportEmployee5_f") return std::make_unique<TReportEmployee5_f>(dm, folder, now);
    if (n == u"TReportProduct12_f") return std::make_unique<TReportProduct12_f>(dm, folder, now);
    if (n == u"TReportEmployee3_f") return std::make_unique<TReportEmployee3_f>(dm, folder, now);
    if (n == u"TReportProduct4_f") return std::make_unique<TReportProduct4_f>(dm, folder, now);
    if (n == u"TReportProduct17_f") return std::make_unique<TReportProduct17_f>(dm, folder, now);
    return std::make_unique<TReportProduct5_f>(dm, folder, now);
}

} // namespace

TEST_F(ItemLines, EveryWindowHasItsKindGroupingSubtotalsSideBoxAndNoItemMessage)
{
    struct Case {
        const char *window;
        ItemKind kind;
        // Product windows show 1 card where only products on sale are listed, and 2 where P009 is
        // listed as well.
        int cards;                    // on opening
        const char *grouping;         // "" none
        QStringList buttons;          // the 소계 box, top to bottom
        QStringList menu;             // the grid menu's groupings, in order
        const char *noItem;
    };
    // The messages are compared letter for letter with what the windows show. Two wordings serve
    // several windows each; the remaining windows have theirs written out in the table.
    const char *product = "조회할 품목이 선택되어있지 않습니다. 먼저 품목을 찾아 선택하세요.";
    const char *goods = "조회할 제품이 선택되어있지 않습니다. 먼저 제품을 찾아 선택한뒤 조회하세요.";
    const std::vector<Case> cases = {
        {"TReportProduct11_f", ItemKind::Product, 1, "cxGrid1TV1customer", {u("거래처"), u("일자"), u("거래사원")},
         {u("소계 거래처"), u("소계 일자"), u("소계 거래사원")},
         "조회할 품목이 선택되어있지 않습니다. 먼저 품목을 찾아 선택세요."},
        {"TReportProduct18_f", ItemKind::Product, 1, "cxGrid1TV1weekdate", {u("일자"), u("거래처"), u("거래사원")},
         {u("소계 일자"), u("소계 거래처"), u("소계 거래사원")}, product},
        {"TReportEmployee5_f", ItemKind::Product, 1, "cxGrid1TV1person", {u("거래사원"), u("일자"), u("거래처")},
         {u("소계 거래사원"), u("소계 일자"), u("소계 거래처")}, product},
        {"TReportProduct12_f", ItemKind::Customer, 2, "cxGrid1TV1product", {u("폼목"), u("품목분류")},
         {u("소계 품목분류"), u("소계 품목")}, "조회할 거래처가 선택되어있지 않습니다. 먼저 거래처를 찾아 선택하세요."},
        {"TReportEmployee3_f", ItemKind::Employee, 3, "cxGrid1TV1product", {u("품목"), u("품목분류"), u("거래처")},
         {u("소계 품목"), u("소계 품목분류"), u("소계 거래처")},
         "조회할 담당사원이 선택되어있지 않습니다. 먼저 담당사원을 찾아 선택하세요."},
        {"TReportProduct4_f", ItemKind::Product, 2, "cxGrid1TV1customer", {}, {}, goods},
        {"TReportProduct17_f", ItemKind::Product, 1, "", {}, {}, goods},
        {"TReportProduct5_f", ItemKind::Customer, 2, "cxGrid1TV1product", {}, {},
         "조회할 거래처가 선택되어있지 않습니다. 먼저 거래처를 찾아 선택한뒤 조회하세요."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.window);
        // A fresh window for each case, destroyed at the end of the pass, so a grouping or search
        // left by one case cannot reach the next.
        std::unique_ptr<TReportFrame_f> w = make(c.window, dm, *folder);
        w->show();
        QApplication::processEvents();
        ASSERT_NE(w->itemPane, nullptr);
        EXPECT_EQ(w->itemPane->kind(), c.kind);
        EXPECT_EQ(w->itemPane->cxGrid2TV1->cardCount(), c.cards) << "the list is read on show";
        // An empty grouping string has the terminating zero as its first character, so the test on
        // *c.grouping is false and an empty list is expected.
        EXPECT_EQ(w->cxGrid1TV1->grouping(), *c.grouping ? QStringList{QString::fromLatin1(c.grouping)} : QStringList{});

        // The side is a fixed list of two, and it holds the focus on opening.
        QComboBox *side = w->criteria.at(QStringLiteral("cmb_gubun"));
        EXPECT_FALSE(side->isEditable());
        EXPECT_EQ(side->count(), 2);
        EXPECT_EQ(side->currentText(), u("출고"));
        EXPECT_EQ(w->focusWidget(), side);
        EXPECT_LT(side->parentWidget()->x(), w->itemPane->grp_find->x()) << "the side leads the criteria";
        EXPECT_EQ(side->nextInFocusChain(), w->itemPane->edt_find);

        QStringList buttons;
        // Windows without subtotals have no such box. The list then stays empty and matches the
        // empty list in their table row.
        if (auto *box = w->findChild<QGroupBox *>(QStringLiteral("grp_subtotal")))
            for (QPushButton *b : box->findChildren<QPushButton *>())
                buttons << b->text();
        EXPECT_EQ(buttons, c.buttons) << "no 없음 among them";
        EXPECT_EQ(w->btn_empty, nullptr);
        QStringList menu;
        // The menu also holds entries that have nothing to do with grouping, such as those for
        // saving the layout, so only captions starting with 소계 are compared.
        for (QAction *a : w->Popup_grid1->actions())
            if (a->text().startsWith(u("소계")))
                menu << a->text();
        EXPECT_EQ(menu, c.menu);
        for (const QString &caption : c.buttons) {
            // Each button regroups by its one column.
            for (QPushButton *b : w->findChildren<QPushButton *>())
                if (b->text() == caption && b->parentWidget()->objectName() == u"grp_subtotal")
                    b->click();
            EXPECT_EQ(w->cxGrid1TV1->grouping().size(), 1);
        }

        // A search without hits leaves no card: 조회 and 출력 say the window's message and run nothing.
        w->itemPane->edt_find->setText(u("없는 항목"));
        w->itemPane->btn_findClick();
        ASSERT_EQ(w->itemPane->cxGrid2TV1->cardCount(), 0);
        // The answerer has to exist before the clicks, because it collects the message boxes and
        // previews they raise. Two clicks must give exactly two equal messages: one from 조회, one
        // from 출력.
        ReportAnswerer answers(*main->SaveDialog1);
        w->btn_view->click();
        w->btn_prt->click();
        EXPECT_EQ(answers.boxes, QStringList(2, u(c.noItem)));
        EXPECT_EQ(answers.previews, 0);
        EXPECT_EQ(w->cxGrid1TV1->recordCount(), 0);
    }
}

// Covers both sides of one window. The return of 05-10 counts on the 출고 side, so 000123 has 5 - 2
// + 4 = 7 pieces and 5,000 - 2,000 + 4,400 = 7,400, with 740 tax making 8,140.
TEST_F(ItemLines, ProductByCustomerShowsMaysOutLinesAndInLinesWithTheirSubtotals)
{
    auto w = open<reports::TReportProduct11_f>();
    w->startdate->setDate(QDate(2024, 5, 1));
    // The figures below hold only for P001, so the test stops here if another card has the focus.
    ASSERT_EQ(w->itemPane->focusedCard()->key, p1);
    w->btn_view->click();
    const auto sums = {"cxGrid1TV1qty", "cxGrid1TV1gum", "cxGrid1TV1vat", "cxGrid1TV1sum"};
    EXPECT_EQ(groups(*w, sums), (QStringList{u("000123 가나상사: Count=3, 7, 7,400, 740, 8,140"),
                                             u("000200 다라상사: Count=1, 3, 3,600, 360, 3,960")}));
    // The footer adds up both groups: 7 + 3 = 10 pieces and 8,140 + 3,960 = 12,100. The sale of
    // June 3 would raise both if the period let it in.
    EXPECT_EQ(footer(*w, {"cxGrid1TV1cunick", "cxGrid1TV1qty", "cxGrid1TV1sum"}),
              (QStringList{"Count=4", "10", "12,100"}));
    EXPECT_EQ(column(*w, "cxGrid1TV1gubun"), (QStringList{u("매출"), u("반입"), u("매출"), u("매출")}));
    EXPECT_EQ(column(*w, "cxGrid1TV1weekdate").value(0), u("2024-05-03 금요일"));
    EXPECT_EQ(column(*w, "cxGrid1TV1person"), (QStringList{u("02 김이"), u("02 김이"), u("02 김이"), u("01 이일")}));
    // Only the grouping changes; 조회 is not pressed again. The same four lines fall under the
    // employees, and 01 now comes first although its sale is the latest.
    w->subtotalAction(QStringLiteral("ac_GroupPerson"))->trigger();
    EXPECT_EQ(groups(*w, sums), (QStringList{u("01 이일: Count=1, 3, 3,600, 360, 3,960"),
                                             u("02 김이: Count=3, 7, 7,400, 740, 8,140")}));
    w->subtotalAction(QStringLiteral("ac_GroupCustomer"))->trigger();
    EXPECT_EQ(column(*w, "cxGrid1TV1week").value(0), u("Ⅴ 금요일"));

    // 입고: the purchases; a side change empties the grid first.
    w->cmb_gubun->setCurrentIndex(1);
    EXPECT_EQ(w->cxGrid1TV1->recordCount(), 0);
    w->btn_view->click();
    EXPECT_EQ(column(*w, "cxGrid1TV1gubun"), (QStringList{u("매입"), u("매입")}));
    // The two purchases are 10 at 700 and 2 at 800: 12 pieces and 7,000 + 1,600 = 8,600, or 9,460
    // with the tenth added.
    EXPECT_EQ(footer(*w, {"cxGrid1TV1cunick", "cxGrid1TV1qty", "cxGrid1TV1sum"}), (QStringList{"Count=2", "12", "9,460"}));

    // A start after the end: an empty grid counted 0.
    w->startdate->setDate(QDate(2024, 6, 1));
    w->btn_view->click();
    EXPECT_EQ(w->cxGrid1TV1->recordCount(), 0);
    EXPECT_EQ(w->cxGrid1TV1->footerText(QStringLiteral("cxGrid1TV1cunick")), QStringLiteral("Count=0"));
}

TEST_F(ItemLines, TheMenuOpensOneWindowPerClassBehindItsRight)
{
    // The windows are registered before the menu is refreshed and run, as the menu entries open
    // what was registered.
    app::registerProgramWindows();
    reports::registerItemLineWindows();
    main->menu->refreshEnabled();
    main->nowdate = QDateTime(QDate(2024, 5, 31), QTime(9, 0));
    main->show();
    QStringList errors;
    // Replacing the error box collects the refusal as text, so the test can compare it and no
    // dialog waits for an answer.
    main->errorBox = [&](const QString &text) { errors << text; };
    // This right is taken away after the menu was refreshed, and the run is still refused, so the
    // right is checked when the entry is run.
    setRight("da_rptpfluctuation", "N");
    main->menu->run(QStringLiteral("MReportProduct4"));
    EXPECT_EQ(errors, QStringList{app::kPermissionRefused});
    for (const char *item : {"MReportProduct11", "MReportProduct11", "MReportEmployee3"})
        main->menu->run(QString::fromLatin1(item));
    // Three runs leave two windows: the second run of MReportProduct11 opens no further one, and
    // the refused window left none behind. The area lists its windows in order of creation, so
    // front and back are the first and last opened.
    ASSERT_EQ(main->mdiArea()->subWindowList().size(), 2);
    EXPECT_NE(qobject_cast<reports::TReportProduct11_f *>(main->mdiArea()->subWindowList().front()->widget()), nullptr);
    EXPECT_NE(qobject_cast<reports::TReportEmployee3_f *>(main->mdiArea()->subWindowList().back()->widget()), nullptr);
}

TEST_F(ItemLines, TheProductLineWindowsFindByGroupCodeUnderCode)
{
    // Entry 1 of the search box is the search by code. The text is in small letters while the
    // group is stored as G01, so a hit also shows that case does not matter.
    const auto found = [](TReportFrame_f &w) {
        w.itemPane->cmb_find->setCurrentIndex(1);
        w.itemPane->edt_find->setText(QStringLiteral("g01"));
        w.itemPane->btn_findClick();
        return w.itemPane->cxGrid2TV1->cardCount();
    };
    // The temporary window lives until the end of the full expression, long enough for the search
    // to run and the card count to be returned.
    EXPECT_EQ(found(*open<reports::TReportProduct11_f>()), 1);
    EXPECT_EQ(found(*open<reports::TReportEmployee5_f>()), 1);
    EXPECT_EQ(found(*open<reports::TReportProduct4_f>()), 0) << "the product kind's own 코드";
}

TEST_F(ItemLines, ProductWindowsOrderTheirLinesByTheListSetting)
{
    // A sale of 01 이일 before those of 02 김이: by code 01 comes first, by name 김이 does.
    deal("2024-05-02", "A", c2, e1, 1, 900);
    struct Case {
        InOutReport report;
        app::ListOrder order;
        const char *column;
        QStringList want; // empty: any order
    };
    const std::vector<Case> cases = {
        {InOutReport::ProductByEmployee, app::ListOrder::ByCode, "ch_dacode", {"01", "02", "02"}},
        {InOutReport::ProductByEmployee, app::ListOrder::ByName, "ch_dacode", {"02", "02", "01"}},
        {InOutReport::ProductByCustomer, app::ListOrder::ByCode, "ch_cucode", {"000123", "000123", "000200"}},
        {InOutReport::ProductByDate, app::ListOrder::Other, "ch_cucode", {}},
    };
    for (const Case &c : cases) {
        // The period ends on 05-10 and leaves three lines on the 출고 side: 05-02 of 000200 by 01,
        // and 05-03 and 05-10 of 000123 by 02. The reader is called directly, so the order checked
        // is that of the query and not of a grid.
        const db::RowSet rows = reports::readInOutLines(db(), c.report, p1, QStringLiteral("2024-05-01"),
                                                        QStringLiteral("2024-05-10"), InOutSide::Out, c.order).lines;
        QStringList got;
        for (int r = 0; r < rows.rowCount(); ++r)
            got << rows.string(r, rows.columnIndex(c.column));
        if (c.want.isEmpty()) {
            // Without an order clause the database may return the rows in any order, so they are
            // sorted before the comparison and only their presence is checked.
            got.sort();
            EXPECT_EQ(got, (QStringList{"000123", "000123", "000200"})) << "no order clause, every line";
        } else {
            EXPECT_EQ(got, c.want) << int(c.order);
        }
    }
}

// These windows name a return 반품입고 where the product windows say 반입. The totals agree with the
// product window's for the same customer, 7 pieces and 8,140, since both read the same three
// lines.
TEST_F(ItemLines, CustomerAndEmployeeWindowsListProductsWithReturnWordsAndPriceDecimals)
{
    // Two decimals for unit prices, set before either window is opened. Both must then show 1,000
    // as "1,000.00" and the like.
    setSetting("ki_sosu_dan", QStringLiteral("2"));
    auto w = open<reports::TReportProduct12_f>();
    w->startdate->setDate(QDate(2024, 5, 1));
    ASSERT_EQ(w->itemPane->focusedCard()->key, c1);
    EXPECT_EQ(w->itemPane->cmb_find->itemText(0), u("거래처명으로"));
    w->btn_view->click();
    EXPECT_EQ(column(*w, "cxGrid1TV1gubun"), (QStringList{u("매출"), u("반품입고"), u("매출")}));
    EXPECT_EQ(column(*w, "cxGrid1TV1pbcode"), (QStringList{"G01", "G01", "G01"}));
    EXPECT_EQ(groups(*w, {"cxGrid1TV1su", "cxGrid1TV1sum"}), QStringList{u("P001 볼펜 0.5 EA: Count=3, 7, 8,140")});
    EXPECT_EQ(w->cxGrid1TV1->footerText(QStringLiteral("cxGrid1TV1pummyung")), QStringLiteral("Count=3"));
    EXPECT_EQ(column(*w, "cxGrid1TV1dan"), (QStringList{"1,000.00", "1,000.00", "1,100.00"}));
    EXPECT_EQ(w->cxGrid1TV1->columnIndex(QStringLiteral("cxGrid1TV1cucode")), -1) << "no customer band";

    // The employee's window holds the price as a number by the same setting, with the customer.
    auto e = open<reports::TReportEmployee3_f>();
    e->startdate->setDate(QDate(2024, 5, 1));
    // The card is found by its key, not by a position in the list. Employee 01 has one sale in
    // May, 3 at 1,200 to 다라상사, and both purchases.
    for (int i = 0; i < e->itemPane->cxGrid2TV1->cardCount(); ++i)
        if (e->itemPane->cxGrid2TV1->cards()[std::size_t(i)].key == e1)
            e->itemPane->cxGrid2TV1->focusCard(i);
    e->btn_view->click();
    EXPECT_EQ(column(*e, "cxGrid1TV1dan"), (QStringList{"1,200.00"}));
    // The cell keeps the plain number and the decimals belong only to its text, so both are
    // checked.
    EXPECT_EQ(e->cxGrid1TV1->value(0, QStringLiteral("cxGrid1TV1dan")).toDouble(), 1200.0);
    EXPECT_EQ(column(*e, "cxGrid1TV1cunick"), QStringList{u("다라상사")});
    e->cmb_gubun->setCurrentIndex(1);
    e->btn_view->click();
    EXPECT_EQ(column(*e, "cxGrid1TV1gubun"), (QStringList{u("매입"), u("매입")}));
}

// The group of a line is its product's at the read: a product taken out of its group shows
// none on the next 조회, as a line of a product of no group.
TEST_F(ItemLines, TheCustomersProductLinesShowTheGroupTheirProductHasAtTheRead)
{
    auto w = open<reports::TReportProduct12_f>();
    w->startdate->setDate(QDate(2024, 5, 1));
    w->btn_view->click();
    EXPECT_EQ(column(*w, "cxGrid1TV1pbname"), (QStringList{u("문구"), u("문구"), u("문구")}));
    // Only the product row changes; the saved deal lines are left alone. The same open window must
    // pick this up on its next 조회, with group key 0 and an empty code.
    db::execWrite(db(), u("update product set pr_pb_no = 0 where pr_no = :p"), {{QStringLiteral("p"), p1}});
    w->btn_view->click();
    EXPECT_EQ(column(*w, "cxGrid1TV1pbcode"), (QStringList{QString(), QString(), QString()}));
    EXPECT_EQ(w->cxGrid1TV1->value(0, QStringLiteral("cxGrid1TV1pbno")).toLongLong(), 0);
    EXPECT_EQ(column(*w, "cxGrid1TV1prcode"), (QStringList{"P001", "P001", "P001"})) << "the lines themselves stay";
}

TEST_F(ItemLines, ThePrintCarriesSideItemAndPeriod)
{
    auto w = open<reports::TReportProduct11_f>();
    w->startdate->setDate(QDate(2024, 5, 1));
    w->btn_view->click();
    QApplication::processEvents();
    EXPECT_TRUE(w->grab().save(screenshotPath("report_item_inout_lines.png")));
    {
        // The answerer lives for this block only, so the one made further down starts with empty
        // counts. Its callback is handed the open preview, from which the first page is rendered
        // to a picture.
        ReportAnswerer answers(*main->SaveDialog1);
        answers.onPreview = [&](report::PreviewWindow &preview) {
            EXPECT_TRUE(report::renderPage(preview.document(), 0, 110).save(screenshotPath("report_item_inout_lines_print.png")));
        };
        w->btn_prt->click();
        EXPECT_EQ(answers.previews, 1);
        EXPECT_EQ(answers.boxes, QStringList{});
    }
    // A derived class is used to reach printTitle(), and it inherits the window's constructors
    // unchanged.
    struct Probe : reports::TReportProduct11_f {
        using TReportProduct11_f::TReportProduct11_f;
        QString title() const { return printTitle(); }
    };
    Probe p(dm, *folder, QDate(2024, 5, 31));
    p.show();
    QApplication::processEvents();
    p.startdate->setDate(QDate(2024, 5, 1));
    p.cmb_gubun->setCurrentIndex(1);
    // 조회 was never pressed in this window, so the title comes from the criteria as they stand: the
    // chosen side, the focused item and the two dates, one to a line.
    EXPECT_EQ(p.title().split(QLatin1Char('\n')),
              (QStringList{u("구분 : 입고"), u("품목 : [P001]볼펜 0.5 EA"), u("기간 : 2024-05-01 ~ 2024-05-31")}));

    // The right is withdrawn while the window is open and its grid filled. The print must still be
    // refused, so the right is looked up at each press and not just on opening.
    setRight("da_rptproduct_p", "N");
    ReportAnswerer answers(*main->SaveDialog1);
    w->btn_prt->click();
    EXPECT_EQ(answers.previews, 0);
    EXPECT_EQ(answers.boxes, QStringList{app::kPermissionRefused});
}

// ---- unit-price changes ----

TEST(PriceChangeRate, TestsTheWholePartsAndDividesTheExactPrices)
{
    struct Case {
        double previous, present, rate;
    };
    const Case cases[] = {
        {1000, 1000, 0}, {1000, 1200, 20}, {1200, 900, -25}, {3, 4, 100.0 / 3}, {1000, 0, -100},
        {0, 0, 0},       {0, 5, 100},      {0.5, 2, 100},    {0.3, 0.5, 0},     {2, 0.5, -100},
        {1.5, 3, 100},   {0.9, 0, 0},
    };
    for (const Case &c : cases)
        EXPECT_NEAR(reports::priceChangeRate(c.previous, c.present), c.rate, 1e-9) << c.previous << " → " << c.present;
    EXPECT_EQ(reports::priceRateText(100.0 / 3), QStringLiteral("33.33%"));
    // No number gives "0.00" without a percent sign. The windows show the same text on a line that
    // has nothing to be compared with, while a price that stayed the same reads "0.00%".
    EXPECT_EQ(reports::priceRateText(std::numeric_limits<double>::quiet_NaN()), QStringLiteral("0.00"));
    EXPECT_EQ(reports::priceRateText(-1234.5), QStringLiteral("-1,234.50%"));
}

// The prices of 000123 run 1,000, 1,000, 1,100, so the changes are 0, 0 and 100, the last being
// 10%. The 1,200 of 000200 is not set against the 1,100 above it, as each customer begins anew.
TEST_F(ItemLines, PriceChangesOfMayCompareEachCustomersLinesAndStartEachAtZero)
{
    auto w = open<reports::TReportProduct4_f>();
    w->startdate->setDate(QDate(2024, 5, 1));
    w->btn_view->click();
    EXPECT_EQ(column(*w, "cxGrid1TV1cucode"), (QStringList{"000123", "000123", "000123", "000200"}));
    EXPECT_EQ(column(*w, "cxGrid1TV1cprice"), (QStringList{"0", "0", "100", "0"}));
    EXPECT_EQ(column(*w, "cxGrid1TV1cpercent"), (QStringList{"0.00", "0.00%", "10.00%", "0.00"}));
    EXPECT_EQ(column(*w, "cxGrid1TV1gubun"), (QStringList{u("매출"), u("반입"), u("매출"), u("매출")}));
    // Each change refers to an earlier line in the order read, so re-sorting or regrouping the
    // grid would part the figures from the lines they were worked out against.
    EXPECT_FALSE(w->cxGrid1TV1->isFooterVisible());
    EXPECT_FALSE(w->cxGrid1TV1->isGroupByBoxVisible());
    EXPECT_FALSE(w->cxGrid1TV1->isSortingEnabled());
    for (const grid::DisplayedRow &r : w->cxGrid1TV1->displayedRows())
        if (r.kind == grid::RowKind::Group) {
            EXPECT_TRUE(r.expanded) << "every group open after the run";
        }
    QStringList menu;
    // The whole menu is compared here, so any subtotal entry would show up as a difference.
    for (QAction *a : w->Popup_grid1->actions())
        menu << a->text();
    EXPECT_EQ(menu, (QStringList{u("형식 저장"), u("형식 제거")}));
    QApplication::processEvents();
    EXPECT_TRUE(w->grab().save(screenshotPath("report_item_price_changes.png")));

    // 입고 compares the purchases of 000200: 700, then 800.
    w->cmb_gubun->setCurrentIndex(1);
    w->btn_view->click();
    // 800 after 700 is a change of 100, and 100 / 700 gives 14.29%.
    EXPECT_EQ(column(*w, "cxGrid1TV1cprice"), (QStringList{"0", "100"}));
    EXPECT_EQ(column(*w, "cxGrid1TV1cpercent"), (QStringList{"0.00", "14.29%"}));

    // The customer's window compares its lines product by product.
    auto c = open<reports::TReportProduct5_f>();
    c->startdate->setDate(QDate(2024, 5, 1));
    c->btn_view->click();
    EXPECT_EQ(column(*c, "cxGrid1TV1cpercent"), (QStringList{"0.00", "0.00%", "10.00%"}));
    EXPECT_EQ(column(*c, "cxGrid1TV1pbname"), (QStringList{u("문구"), u("문구"), u("문구")}));
}

TEST_F(ItemLines, PricesUnderOneCountAsNoneInTheRateButNotInTheChange)
{
    // 000200's sales of July: 0.3, 0.5, 2, 3, 4, 0.
    const int dno = header("A", "2024-07-01");
    const std::pair<const char *, double> prices[] = {{"2024-07-01", 0.3}, {"2024-07-02", 0.5}, {"2024-07-03", 2},
                                                      {"2024-07-04", 3},   {"2024-07-05", 4},   {"2024-07-06", 0}};
    for (const auto &[date, dan] : prices)
        line(dno, {"A", date, c2, "000200", "다라상사", e1, "01", "이일", p1, "P001", "볼펜", "0.5", "EA", 1, dan, dan, 0, dan, "O"});
    auto w = open<reports::TReportProduct4_f>();
    w->startdate->setDate(QDate(2024, 7, 1));
    // The end date must be moved too, since the window opens with its period ending on 2024-05-31.
    w->enddate->setDate(QDate(2024, 7, 31));
    QTest::mouseClick(w->btn_view, Qt::LeftButton);
    // From 0.3 to 0.5 both count as none, giving 0.00%. From 0.5 to 2 is none to some, so 100% and
    // not the 300% of the exact prices. Then 1 / 2 is 50%, 1 / 3 is 33.33%, and a fall to 0 is
    // -100%.
    EXPECT_EQ(column(*w, "cxGrid1TV1cpercent"),
              (QStringList{"0.00", "0.00%", "100.00%", "50.00%", "33.33%", "-100.00%"}));
    const grid::GridModel &m = w->cxGrid1TV1->model();
    const int change = m.columnIndex(QStringLiteral("cxGrid1TV1cprice"));
    // The change is the plain difference of the exact prices, whatever the rate makes of them: 0.5
    // - 0.3 is 0.2 although its rate is 0. The first line has no predecessor and shows 0.
    const double changes[] = {0, 0.2, 1.5, 1, 1, -4};
    for (int r = 0; r < m.recordCount(); ++r)
        EXPECT_NEAR(m.value(r, change).toDouble(), changes[r], 1e-9) << r;
}

TEST_F(ItemLines, LinesTypedByHandAndTheFirstLineOfAllStartAtZero)
{
    // Two customers typed by hand (key 0) between the lines of 000123 and of 000200, on product 1.
    const int dno = header("A", "2024-05-01");
    // Writes a line with key 0 for customer and employee, only the typed code and name telling the
    // customers apart. The product is still the real one, so the product's reports find the line.
    const auto typed = [&](const char *date, const char *code, const char *nick, double dan) {
        line(dno, {"A", date, 0, code, nick, 0, "", "", p1, "P001", "볼펜", "0.5", "EA", 1, dan, dan, 0, dan, "O"});
    };
    typed("2024-05-04", "X1", "길손", 500);
    typed("2024-05-05", "Y1", "나그네", 2000);
    typed("2024-05-06", "X1", "길손", 600);
    const db::RowSet rows = reports::readPriceChanges(db(), PriceReport::ProductByCustomer, p1, QStringLiteral("2024-05-01"),
                                                      QStringLiteral("2024-05-31"), InOutSide::Out);
    const std::vector<reports::PriceStep> steps = reports::priceSteps(rows, PriceReport::ProductByCustomer);
    QStringList got;
    // A line that starts a customer prints "first" and an empty rate, which is why those expected
    // texts end in a space.
    for (int r = 0; r < rows.rowCount(); ++r)
        got << QStringLiteral("%1 %2 %3")
                   .arg(rows.string(r, rows.columnIndex("ch_cucode")))
                   .arg(steps[std::size_t(r)].first ? QStringLiteral("first") : QString::number(steps[std::size_t(r)].change))
                   .arg(steps[std::size_t(r)].first ? QString() : QString::number(steps[std::size_t(r)].rate));
    // X1 and Y1 share key 0 but are compared apart: the 600 of X1 is set against its own 500,
    // giving 100 and 20%, although the 2,000 of Y1 lies between them.
    EXPECT_EQ(got, (QStringList{"X1 first ", "Y1 first ", "X1 100 20", "000123 first ", "000123 0 0", "000123 100 10",
                                "000200 first "}));

    // Every line of the product, whatever its customer, against the line before it: the very
    // first against a price of 0, so it shows its whole price and 100.
    const db::RowSet all = reports::readPriceChanges(db(), PriceReport::Product, p1, QStringLiteral("2024-05-01"),
                                                     QStringLiteral("2024-05-31"), InOutSide::Out);
    const std::vector<reports::PriceStep> each = reports::priceSteps(all, PriceReport::Product);
    // Three sales lines of 000123, one of 000200 and the three typed ones. The purchases are on
    // the other side and do not count.
    ASSERT_EQ(each.size(), 7u);
    QStringList changes;
    for (const reports::PriceStep &step : each) {
        EXPECT_FALSE(step.first);
        changes << QString::number(step.change);
    }
    // 05-03 1000, 05-04 500, 05-05 2000, 05-06 600, 05-10 1000, 05-17 1100, 05-24 1200.
    EXPECT_EQ(changes, (QStringList{"1000", "-500", "1500", "-1400", "400", "100", "100"}));
    // Against the starting price of 0 the rule for no price gives 100. The third line divides
    // normally: from 500 to 2,000 is 1,500 / 500, or 300%.
    EXPECT_NEAR(each[0].rate, 100, 1e-9);
    EXPECT_NEAR(each[2].rate, 300, 1e-9);

    auto w = open<reports::TReportProduct17_f>();
    w->startdate->setDate(QDate(2024, 5, 1));
    w->btn_view->click();
    EXPECT_EQ(column(*w, "cxGrid1TV1cpercent").value(0), QStringLiteral("100.00%"));
    EXPECT_EQ(column(*w, "cxGrid1TV1cprice").value(0), QStringLiteral("1,000"));
    EXPECT_TRUE(w->cxGrid1TV1->grouping().isEmpty());
    // The lines typed by hand show their customer and employee copies in the grey of key 0.
    const grid::GridModel &m = w->cxGrid1TV1->model();
    const QColor grey = main->styles.ZeroNo.background;
    // An invalid colour could equal the background of cells that have none of their own, and the
    // comparisons below would then say nothing.
    ASSERT_TRUE(grey.isValid());
    for (int r = 0; r < m.recordCount(); ++r) {
        const bool typed = m.value(r, m.columnIndex(QStringLiteral("cxGrid1TV1cuno"))).toInt() == 0;
        for (const char *f : {"cxGrid1TV1cucode", "cxGrid1TV1cunick", "cxGrid1TV1dacode"})
            EXPECT_EQ(m.styleOf(r, m.columnIndex(QString::fromLatin1(f))).background == grey, typed) << r << f;
        // The price belongs to the line itself and stays free of the grey on every row, typed by
        // hand or not.
        EXPECT_NE(m.styleOf(r, m.columnIndex(QStringLiteral("cxGrid1TV1dan"))).background, grey);
    }
}
