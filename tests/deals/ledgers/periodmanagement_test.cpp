// The ledger by period through its widgets: the list of a period, the totals per kind, the
// clicked deal and its details, the deal actions from its buttons.

#include "deals/ledgers/periodmanagement.h"

#include "app/dbmdl.h"
#include "app/libmain.h"
#include "app/mainmenu.h"
#include "deals/entry/dealcompletion.h"
#include "deals/ledgers/balancewalk.h"
#include "deals/ledgers/windows.h"
#include "fakeledger.h"
#include "ledgerlook.h"
#include "platform/db/query.h"
#include "platform/grid/grid.h"
#include "platform/grid/gridlayout.h"
#include "platform/ini/inifile.h"
#include "support/boxanswerer.h"
#include "support/scenario.h"
#include "support/screenshots.h"
#include "support/testdb.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QFile>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

#include <ostream>

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stand in the namespace
// QString belongs to. The macro opens that namespace when Qt is built with one and expands to
// nothing otherwise. A failed comparison then prints the text in quotes.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

using namespace kovantu;
using namespace kovantu::ledgers;
using app::TPeriodManagement_f;

namespace {

// The window is given this date through setToday, so the results do not depend on the clock. Deals
// dated 2024-03-05 are on the list as it opens; other dates need period() first.
const QDate kToday(2024, 3, 5);

// Each test gets its own database, program folder and recording host. The window is built on the
// first call of window(), which lets a test store deals and set the employee's rights before the
// list is first read.
class PeriodLedger : public ::testing::Test {
protected:
    // The order matters: the connection has to be open before anything writes through db(), myinfo
    // is updated before InfoSetting is called, and the boss row has to exist before signIn updates
    // it by key.
    PeriodLedger()
    {
        app::setApplicationTitle(QStringLiteral("Kovantu"));
        dm.FDConnection1.open(t.settings());
        folder = std::make_unique<app::ProgramFolder>(home.path());
        db::execWrite(db(), QStringLiteral("update myinfo set ki_viewdate = '이번달', ki_sosu_su = '2', ki_sosu_dan = '0'"));
        dm.InfoSetting();
        boss = employee(QStringLiteral("boss"), QStringLiteral("김사장"));
        clerk = employee(QStringLiteral("clerk"), QStringLiteral("이직원"));
        signIn();
        // callerTags lives outside the fixture and outlasts a test, so it is cleared here and
        // again in the destructor. Tags left by one test would otherwise reach the next.
        app::callerTags = {};
        c1 = customer(QStringLiteral("C1"), QStringLiteral("가나상사"));
        c2 = customer(QStringLiteral("C2"), QStringLiteral("다라상회"));
        product = test::addProduct(db(), QStringLiteral("P1"), 100);
        book = test::addBook(db(), QStringLiteral("B1"), 0);
    }
    ~PeriodLedger() override
    {
        // The window was given the data module, the folder and the host by reference or pointer,
        // so it goes first, while all three still exist. The database check below then runs with
        // no window open.
        w.reset();
        app::callerTags = {};
        // This check closes each test of the fixture, so SQL written directly in a test must also
        // leave the database in a state it accepts. It has to be an EXPECT: the ASSERT macros
        // return from the function, which does not compile in a destructor.
        EXPECT_EQ(test::presentValueMismatches(db()), QString());
    }

    db::Database &db() { return dm.FDConnection1; }
    // Adds an employee with all the deal and tax flags on and returns the generated da_no. The two
    // rights for viewing and totals are not set here; signIn writes them, and for the boss only.
    int employee(const QString &code, const QString &name)
    {
        return db::insertReturningKey(
            db(),
            QStringLiteral("insert into damdang (da_code, da_name, da_deal, da_deal_i, da_deal_e, da_tax, da_tax_i) "
                           "values (:c, :n, 'Y', 'Y', 'Y', 'Y', 'Y')"),
            QStringLiteral("da_no"), {{"c", code}, {"n", name}});
    }
    // Stores the two rights in the boss's row, then has the data module take that employee up
    // again. View 'N' limits the ledger to the boss's own deals, total 'N' keeps the summary at
    // zero. With the window already open, the list has to be read again before the change shows.
    void signIn(const QString &view = QStringLiteral("Y"), const QString &total = QStringLiteral("Y"))
    {
        db::execWrite(db(), QStringLiteral("update damdang set da_view = :v, da_total = :t where da_no = :d"),
                      {{"v", view}, {"t", total}, {"d", boss}});
        dm.EmployeeSetting(QStringLiteral("boss"));
    }
    // The short name is written in a second step because addCustomer is not given one. It must be
    // there before deal() runs, since the header copies cu_nick at that moment and does not follow
    // later changes.
    int customer(const QString &code, const QString &nick)
    {
        const int c = test::addCustomer(db(), code, 0);
        db::execWrite(db(), QStringLiteral("update customer set cu_nick = :n where cu_no = :c"), {{"n", nick}, {"c", c}});
        return c;
    }
    // A header as the deal entry stores it: customer and employee copies, with its lines or rows.
    int deal(const QString &kind, int cu, double total, const QString &date, int da = 0, db::Database *on = nullptr)
    {
        // A test passes a second connection to the same database to play another computer. Left
        // out, the deal goes through the fixture's own connection.
        db::Database &d = on ? *on : db();
        const int h = test::addDealHeader(d, kind, cu, total, date);
        // The code, short name and employee name are copied into the header by subselects. One
        // that finds no row stores null, which is how da 0 gives a deal without an employee name.
        db::execWrite(d, QStringLiteral("update maechul_sum set cs_cucode = (select cu_code from customer where cu_no = :c), "
                                        "cs_cunick = (select cu_nick from customer where cu_no = :c), cs_da_no = :d, "
                                        "cs_daname = (select da_name from damdang where da_no = :d), cs_detail = :k "
                                        "where cs_no = :h"),
                      {{"c", cu}, {"d", da}, {"k", QStringLiteral("적요 ") + kind}, {"h", h}});
        // Kinds A to D get one goods line of quantity 2, the others a cash row. The initializer of
        // the second if adds that row before its condition is tested, so G and H get one too, but
        // without a book. Pass exactly one letter: contains() looks for a substring, so an empty
        // kind or "AB" would also count as goods.
        if (QStringLiteral("ABCD").contains(kind))
            test::addGoodsLine(d, h, kind, cu, product, 2, total, date);
        else if (test::addCashRow(d, h, kind, cu, QStringLiteral("EF").contains(kind) ? book : 0, total, date);
                 QStringLiteral("EF").contains(kind))
            db::execWrite(d, QStringLiteral("update sugum set su_bocode = 'B1', su_boname = '현금' where su_dno = :h"),
                          {{"h", h}});
        return h;
    }
    // Builds the window once and returns the same one until w is reset, after which the next call
    // builds a new one. The host and the date are set before show, and the events are processed so
    // that the layout is done before a test aims clicks at cell positions.
    TPeriodManagement_f &window()
    {
        if (!w) {
            w = std::make_unique<TPeriodManagement_f>(dm, *folder);
            w->setActionHost(&host);
            w->setToday(kToday);
            w->show();
            QApplication::processEvents();
        }
        return *w;
    }
    // Changes the period as a user would, with both dates and then the button. Pressing the button
    // also forgets the clicked deal, so click a row after this call, not before. The dates must be
    // in ISO form, such as 2024-03-01.
    void period(const QString &from, const QString &to)
    {
        window().startdate->setDate(QDate::fromString(from, Qt::ISODate));
        window().enddate->setDate(QDate::fromString(to, Qt::ISODate));
        QTest::mouseClick(window().btn_view, Qt::LeftButton);
    }
    // Takes a record number of the grid's data, not a row on the screen; indexOfRecord translates
    // it under the current sort and filter. The grid needs a "nick" column. A failed ASSERT leaves
    // only this helper, and the calling test runs on.
    static void click(grid::Grid *g, int record)
    {
        QTreeView *v = g->view();
        const QModelIndex i = g->viewModel().indexOfRecord(record, grid::GridViewModel::viewColumn(g->columnIndex("nick")));
        ASSERT_TRUE(i.isValid());
        // The row has to be scrolled into view before its rectangle is asked for, or the click
        // could land outside the visible area. The click goes to the viewport because visualRect
        // is given in its coordinates.
        v->scrollTo(i);
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(i).center());
    }
    // Gives the current record of a header, or -1 when the list does not hold it. Ask again after
    // each refresh, because a deal inserted earlier in the period shifts the numbers.
    int recordOf(int header) { return window().ViGrid1TV1->model().findRecord(QStringLiteral("no"), header); }
    // The summary grid's row ("건수 계" 0, "금액 계" 1) in the order 매출 반품입고 수금 수금할인 매입 반품출고 지불 지불할인.
    std::vector<double> summary(int row)
    {
        // The summary columns are named by the kind letter, so the row is read by name in the
        // order of kSummaryKindOrder. The expected vectors depend on that order: A, D, E, G and B
        // are at 0 to 4, and H is at 7.
        std::vector<double> out;
        for (const char k : kSummaryKindOrder)
            out.push_back(window().SumGrid1TV1->value(row, QString(QLatin1Char(k))).toDouble());
        return out;
    }

    // Members are destroyed in reverse order, so keep this one first and the window last: the
    // connection opened on this database then goes before the database does.
    test::TestDatabase t;
    app::Tdbmdl_f dm;
    QTemporaryDir home;
    std::unique_ptr<app::ProgramFolder> folder;
    // Tests assign a fresh RecordingHost to this member to start counting anew. Its address stays
    // the same, so the pointer the window holds remains valid, but whileOpen and unregistered are
    // wiped as well and must be set again.
    test::RecordingHost host;
    std::unique_ptr<TPeriodManagement_f> w;
    int boss = 0, clerk = 0, c1 = 0, c2 = 0, product = 0, book = 0;
};

using Row = std::vector<double>;

// Needs no database or window, since dealKindStyles depends on the kind letter alone.
TEST(DealKindStyles, EachKindColoursItsKindAmountAndPaymentCells)
{
    // A default QColor is invalid, so comparing with none checks that no colour was set at all,
    // which is different from black.
    const QColor blue(Qt::blue), red(Qt::red), black(Qt::black), none;
    const QColor blueBack(0, 174, 240), redBack(255, 128, 128);
    struct Case {
        const char *kind;
        QColor gubunText, gubunBack, deal, payment;
    };
    // Goods kinds A to D colour the deal amount and leave the payment black; E to H do the
    // reverse. C, D, G and H mark the kind cell by its background with black text. D, for example,
    // gives black on light red, a red deal amount and a black payment. An unknown kind leaves all
    // of them unset.
    const Case cases[] = {
        {"A", blue, none, blue, black},  {"B", red, none, red, black},     {"C", black, blueBack, blue, black},
        {"D", black, redBack, red, black}, {"E", red, none, black, red},    {"F", blue, none, black, blue},
        {"G", black, redBack, black, red}, {"H", black, blueBack, black, blue}, {"X", none, none, none, none},
    };
    for (const Case &c : cases) {
        // The checks below are the same lines for each case, so the trace is what names the
        // failing kind.
        SCOPED_TRACE(c.kind);
        const DealKindStyles s = dealKindStyles(QString::fromLatin1(c.kind));
        EXPECT_EQ(s.gubun.foreground, c.gubunText);
        EXPECT_EQ(s.gubun.background, c.gubunBack);
        EXPECT_EQ(s.deal.foreground, c.deal);
        EXPECT_EQ(s.payment.foreground, c.payment);
    }
}

TEST_F(PeriodLedger, OpensOnTodayAndListsTheDaysHeadersInKeyOrderWithTheirTotalsPerKind)
{
    deal(QStringLiteral("A"), c1, 99999, QStringLiteral("2024-03-04")); // yesterday: not listed
    const int sale = deal(QStringLiteral("A"), c1, 11000, QStringLiteral("2024-03-05"), boss);
    const int ret = deal(QStringLiteral("D"), c2, -5000, QStringLiteral("2024-03-05"));
    const int col = deal(QStringLiteral("E"), c1, 50000, QStringLiteral("2024-03-05"));
    const int dis = deal(QStringLiteral("H"), c2, 700, QStringLiteral("2024-03-05"));
    // The purchase is stored last, after the discount. The expected list order therefore differs
    // from the order of the kind letters and from that of the summary columns, and only sorting by
    // key satisfies it.
    const int buy = deal(QStringLiteral("B"), c2, 8000, QStringLiteral("2024-03-05"));
    db::execWrite(db(), QStringLiteral("update maechul_sum set cs_myung = 'Y' where cs_no = :h"), {{"h", sale}});

    TPeriodManagement_f &p = window();
    EXPECT_EQ(p.windowTitle(), QStringLiteral("기간별 거래장"));
    EXPECT_EQ(p.startdate->date(), kToday);
    EXPECT_EQ(p.enddate->date(), kToday);
    grid::Grid *g = p.ViGrid1TV1;
    ASSERT_EQ(g->recordCount(), 5);
    QList<int> order;
    for (int r = 0; r < 5; ++r)
        order << g->value(r, "no").toInt();
    EXPECT_EQ(order, (QList<int>{sale, ret, col, dis, buy}));
    EXPECT_EQ(g->currentRecord(), 4); // the last row

    // Each row carries its amount in the one column of its kind.
    const auto amounts = [g](int r) {
        // Goods amounts go to "ipchul" with their sign, payments to "suji" and discounts to
        // "halin". Reading all three shows that the other two stay at zero.
        return Row{g->value(r, "ipchul").toDouble(), g->value(r, "suji").toDouble(), g->value(r, "halin").toDouble()};
    };
    EXPECT_EQ(amounts(0), (Row{11000, 0, 0}));
    EXPECT_EQ(amounts(1), (Row{-5000, 0, 0}));
    EXPECT_EQ(amounts(2), (Row{0, 50000, 0}));
    EXPECT_EQ(amounts(3), (Row{0, 0, 700}));
    // displayText gives the text painted for the stored flag: 'Y' was written to the sale above,
    // while the return was left as it was stored.
    EXPECT_EQ(g->model().displayText(0, g->columnIndex("myung")), QStringLiteral("발급"));
    EXPECT_EQ(g->model().displayText(1, g->columnIndex("myung")), QStringLiteral("안함"));
    EXPECT_EQ(g->value(0, "gubun").toString(), QStringLiteral("매출"));
    EXPECT_EQ(g->value(0, "daname").toString(), QStringLiteral("김사장"));

    EXPECT_EQ(p.SumGrid1TV1->value(0, "label").toString(), QStringLiteral("건수 계"));
    EXPECT_EQ(p.SumGrid1TV1->value(1, "label").toString(), QStringLiteral("금액 계"));
    EXPECT_EQ(summary(0), (Row{1, 1, 1, 0, 1, 0, 0, 1}));
    // Returns are summed with their stored sign, so the D deal gives -5000 here while its count
    // above is 1.
    EXPECT_EQ(summary(1), (Row{11000, -5000, 50000, 0, 8000, 0, 0, 700}));

    // The return: red background under 구분, red text under 거래액; the unassigned employee's cells
    // on the button face.
    const grid::CellStyle gubun = g->model().styleOf(1, g->columnIndex("gubun"));
    EXPECT_EQ(gubun.background, QColor(255, 128, 128));
    EXPECT_EQ(g->model().styleOf(1, g->columnIndex("ipchul")).foreground, QColor(Qt::red));
    // The colours follow the kind and not the amount: record 3 is an H discount whose 700 stands
    // in "halin", yet its "suji" cell has the blue payment text.
    EXPECT_EQ(g->model().styleOf(3, g->columnIndex("suji")).foreground, QColor(Qt::blue));
    EXPECT_TRUE(g->model().styleOf(1, g->columnIndex("daname")).background.isValid());
    EXPECT_FALSE(g->model().styleOf(0, g->columnIndex("daname")).background.isValid());

    // Both bounds inclusive; a start after the end lists nothing and totals nothing.
    period("2024-03-04", "2024-03-05");
    // The five deals of the day plus the one for 99999 dated the day before.
    EXPECT_EQ(g->recordCount(), 6);
    period("2024-03-06", "2024-03-05");
    EXPECT_EQ(g->recordCount(), 0);
    // The parentheses matter: Row(8, 0) is eight zeros, while Row{8, 0} would be a vector of the
    // two numbers 8 and 0.
    EXPECT_EQ(summary(0), Row(8, 0));
    EXPECT_EQ(summary(1), Row(8, 0));

    // Found by the windows it opens, and registered for the menu.
    EXPECT_EQ(app::dealOpener(QStringLiteral("TPeriodManagement_f")), static_cast<app::DealOpener *>(&p));
    app::registerLedgerWindows();
    EXPECT_TRUE(app::isWindowRegistered(QStringLiteral("TPeriodManagement_f")));
    EXPECT_TRUE(p.grab().save(test::screenshotPath("period_management_empty.png")));
}

TEST_F(PeriodLedger, AKindFilterLeavesOnlyItsKindInTheTotalsAndDaTotalNKeepsThemZero)
{
    deal(QStringLiteral("A"), c1, 30000, QStringLiteral("2024-03-05"));
    deal(QStringLiteral("E"), c1, 50000, QStringLiteral("2024-03-05"));
    deal(QStringLiteral("E"), c2, 20000, QStringLiteral("2024-03-05"));
    deal(QStringLiteral("G"), c1, 1000, QStringLiteral("2024-03-05"));
    TPeriodManagement_f &p = window();
    p.ViGrid1TV1->setFilterText(QStringLiteral("gubun"), QStringLiteral("수금"));
    // Two of the four deals remain, the 50000 and the 20000 that make up the 70000 below. The G
    // deal stays out although it also belongs to collections.
    EXPECT_EQ(p.ViGrid1TV1->filteredRecords().size(), 2u);
    EXPECT_EQ(summary(0), (Row{0, 0, 2, 0, 0, 0, 0, 0}));
    EXPECT_EQ(summary(1), (Row{0, 0, 70000, 0, 0, 0, 0, 0}));
    p.ViGrid1TV1->clearFilter();
    EXPECT_EQ(summary(1), (Row{30000, 0, 70000, 1000, 0, 0, 0, 0}));

    // An employee whose totals are hidden: zeros after a refresh and after every filter change.
    signIn(QStringLiteral("Y"), QStringLiteral("N"));
    // The rights were changed with the window already open, so the button is pressed to read the
    // list again. All four deals must still be listed: the right hides the totals, not the deals.
    QTest::mouseClick(p.btn_view, Qt::LeftButton);
    EXPECT_EQ(p.ViGrid1TV1->recordCount(), 4);
    EXPECT_EQ(summary(0), Row(8, 0));
    EXPECT_EQ(summary(1), Row(8, 0));
    // A filter change recomputes the totals apart from a refresh, so the right has to hold on this
    // path too.
    p.ViGrid1TV1->setFilterText(QStringLiteral("gubun"), QStringLiteral("수금"));
    EXPECT_EQ(summary(1), Row(8, 0));
    p.ViGrid1TV1->clearFilter();
    EXPECT_EQ(summary(1), Row(8, 0));
    EXPECT_EQ(p.SumGrid1TV1->value(1, "label").toString(), QStringLiteral("금액 계"));
}

TEST_F(PeriodLedger, AnEmployeeWhoSeesOnlyOwnDealsGetsTheDealsRecordedUnderThem)
{
    // The customer's employee plays no part: only the deal's own.
    db::execWrite(db(), QStringLiteral("update customer set cu_da_no = :d where cu_no = :c"), {{"d", boss}, {"c", c2}});
    // The second customer belongs to the boss, but the deal on it is recorded under the clerk. A
    // filter on the customer's employee would list that one as well and give 2 records. The deal
    // without an employee stays hidden too.
    const int own = deal(QStringLiteral("A"), c1, 10000, QStringLiteral("2024-03-05"), boss);
    deal(QStringLiteral("A"), c2, 20000, QStringLiteral("2024-03-05"), clerk);
    deal(QStringLiteral("E"), c2, 5000, QStringLiteral("2024-03-05"), 0);
    signIn(QStringLiteral("N"));
    TPeriodManagement_f &p = window();
    ASSERT_EQ(p.ViGrid1TV1->recordCount(), 1);
    EXPECT_EQ(p.ViGrid1TV1->value(0, "no").toInt(), own);
    EXPECT_EQ(summary(1), (Row{10000, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(PeriodLedger, OnlyAClickChangesTheClickedDealAndItsDetailGrid)
{
    const int sale = deal(QStringLiteral("A"), c1, 30000, QStringLiteral("2024-03-05"));
    const int col = deal(QStringLiteral("E"), c2, 50000, QStringLiteral("2024-03-05"));
    const int dis = deal(QStringLiteral("G"), c2, 1500, QStringLiteral("2024-03-05"));
    // This code is what the "jong" column of the discount grid shows as "장려금" further down.
    db::execWrite(db(), QStringLiteral("update sugum set su_gbcode_last = '2' where su_dno = :h"), {{"h", dis}});
    TPeriodManagement_f &p = window();
    // The list opens with its focus on the last row, but focus is not a click: 0 and -1 stand for
    // no clicked deal.
    EXPECT_EQ(p.SelectNO, 0);
    EXPECT_EQ(p.vi_SelLine, -1);

    click(p.ViGrid1TV1, recordOf(sale));
    EXPECT_EQ(p.SelectNO, sale);
    EXPECT_EQ(p.cu_no, c1);
    EXPECT_EQ(p.pnl_list->currentWidget(), p.mGrid1TV1);
    ASSERT_EQ(p.mGrid1TV1->recordCount(), 1);
    EXPECT_EQ(p.mGrid1TV1->value(0, "salesum").toDouble(), 30000);
    // deal() stores a quantity of 2 for goods, and the grid shows it with two decimals.
    EXPECT_EQ(p.mGrid1TV1->model().displayText(0, p.mGrid1TV1->columnIndex("salesu")), QStringLiteral("2.00"));

    // The keyboard moves the focus only.
    QTest::keyClick(p.ViGrid1TV1->view(), Qt::Key_Down);
    EXPECT_NE(p.ViGrid1TV1->currentRecord(), recordOf(sale));
    EXPECT_EQ(p.SelectNO, sale);
    EXPECT_EQ(p.mGrid1TV1->recordCount(), 1);

    click(p.ViGrid1TV1, recordOf(col));
    EXPECT_EQ(p.pnl_list->currentWidget(), p.sGrid1TV1);
    ASSERT_EQ(p.sGrid1TV1->recordCount(), 1);
    EXPECT_EQ(p.sGrid1TV1->value(0, "bocode").toString(), QStringLiteral("B1"));
    // The page left behind is emptied, so lines of the former deal cannot come back with it. The
    // same holds for the payment grid after the next click.
    EXPECT_EQ(p.mGrid1TV1->recordCount(), 0);

    click(p.ViGrid1TV1, recordOf(dis));
    EXPECT_EQ(p.pnl_list->currentWidget(), p.hGrid1TV1);
    ASSERT_EQ(p.hGrid1TV1->recordCount(), 1);
    EXPECT_EQ(p.hGrid1TV1->value(0, "jong").toString(), QStringLiteral("장려금"));
    EXPECT_EQ(p.sGrid1TV1->recordCount(), 0);

    // "조회" forgets the click.
    QTest::mouseClick(p.btn_view, Qt::LeftButton);
    EXPECT_EQ(p.SelectNO, 0);
    EXPECT_EQ(p.vi_SelLine, -1);
    EXPECT_EQ(p.hGrid1TV1->recordCount(), 0);
    EXPECT_EQ(p.ViGrid1TV1->recordCount(), 3);
}

TEST_F(PeriodLedger, TheClickedDealFollowsItsHeaderThroughAnotherWindowsRefreshAndIsForgottenWhenGone)
{
    deal(QStringLiteral("A"), c1, 10000, QStringLiteral("2024-03-02"));
    const int purchase = deal(QStringLiteral("B"), c2, 8000, QStringLiteral("2024-03-03"));
    deal(QStringLiteral("E"), c1, 4000, QStringLiteral("2024-03-04"));
    TPeriodManagement_f &p = window();
    period("2024-03-01", "2024-03-05");
    click(p.ViGrid1TV1, recordOf(purchase));
    // The list runs by date, so the purchase of 03-03 is the second of three records and its
    // number is 1.
    ASSERT_EQ(p.vi_SelLine, 1);

    // Another computer enters an earlier deal; the deal entry refreshes this ledger.
    auto other = t.openAnother();
    // This header has the highest key but the earliest date, so it lands at the top and pushes the
    // purchase from record 1 to record 2.
    deal(QStringLiteral("A"), c1, 3000, QStringLiteral("2024-03-01"), 0, other.get());
    // Unlike the button, this refresh keeps the click: it finds the deal again by its header key,
    // so vi_SelLine changes while SelectNO stays.
    p.WriteContentsToGrid();
    ASSERT_EQ(p.ViGrid1TV1->recordCount(), 4);
    EXPECT_EQ(p.SelectNO, purchase);
    EXPECT_EQ(p.vi_SelLine, 2); // moved with its header
    EXPECT_EQ(p.ViGrid1TV1->value(p.vi_SelLine, "no").toInt(), purchase);
    const std::optional<ClickedDeal> clicked = p.clickedDeal();
    ASSERT_TRUE(clicked);
    EXPECT_EQ(clicked->customer, c2);
    EXPECT_EQ(clicked->kind, QStringLiteral("B"));
    EXPECT_EQ(p.mGrid1TV1->value(0, "salesum").toDouble(), 8000);

    // The copy's kind test and hand-over name that header; the refocus lands on its row.
    p.action(QStringLiteral("ac_sale"))->trigger();
    ASSERT_EQ(host.opened.size(), 1u);
    EXPECT_EQ(host.opened[0].tags.DealOpenMode, QStringLiteral("PeriodSale"));
    EXPECT_EQ(host.opened[0].SelectNO, purchase);
    p.action(QStringLiteral("ac_batchtaxpaper"))->trigger(); // refresh and refocus
    EXPECT_EQ(p.ViGrid1TV1->currentRecord(), recordOf(purchase));

    // Sorted by another column, it still names the same header.
    p.ViGrid1TV1->setSort({{QStringLiteral("ipchul"), Qt::DescendingOrder}});
    // The sort is in force during this refresh, so a clicked deal kept by its row on the screen
    // would now name another header.
    p.WriteContentsToGrid();
    EXPECT_EQ(p.clickedDeal()->header, purchase);

    // Moved away on the other computer: the click is forgotten, nothing names another deal.
    db::execWrite(*other, QStringLiteral("delete from maechul_sum where cs_no = :h"), {{"h", purchase}});
    // The header is no longer in the result, so the click is dropped along with its lines instead
    // of passing to the row that took its place.
    p.WriteContentsToGrid();
    EXPECT_EQ(p.SelectNO, 0);
    EXPECT_EQ(p.vi_SelLine, -1);
    EXPECT_EQ(p.mGrid1TV1->recordCount(), 0);
    // Clears the copy opened earlier, so that what follows counts only the two refusals.
    host = test::RecordingHost{};
    p.action(QStringLiteral("ac_buy"))->trigger();
    p.action(QStringLiteral("ac_edt"))->trigger();
    EXPECT_EQ(host.informed, (QStringList{"매입으로 복사할 매입 또는 매출 거래를 선택하세요.",
                                          "거래 LIST에서 수정할 거래를 먼저 선택(클릭)하시고 수정 작업을 진행하세요."}));
    EXPECT_TRUE(host.opened.empty());
}

// "매출" hands the deal entry no customer; closed unsaved, the deal clicked before is still
// clicked, and its edit and copies hand over that deal's own customer. A deal gone since the list
// was read is refused and the list read again.
TEST_F(PeriodLedger, EditAndCopiesHandOverTheClickedDealsCustomerAfterANewDealAndRefuseAGoneDeal)
{
    const int sale = deal(QStringLiteral("A"), c1, 30000, QStringLiteral("2024-03-05"));
    const int purchase = deal(QStringLiteral("B"), c2, 8000, QStringLiteral("2024-03-05"));
    TPeriodManagement_f &p = window();
    click(p.ViGrid1TV1, recordOf(sale));
    QTest::mouseClick(p.btn_maechul, Qt::LeftButton); // the deal entry closes without a save
    QTest::mouseClick(p.btn_edt, Qt::LeftButton);
    p.action(QStringLiteral("ac_sale"))->trigger();
    click(p.ViGrid1TV1, recordOf(purchase));
    QTest::mouseClick(p.btn_maeip, Qt::LeftButton);
    p.action(QStringLiteral("ac_buy"))->trigger();
    // One opening per step: new sale, edit, sale copy, new purchase, purchase copy. The two new
    // deals, at 0 and 3, carry customer 0 although a deal is clicked.
    ASSERT_EQ(host.opened.size(), 5u);
    EXPECT_EQ(host.opened[0].cu_no, 0);
    EXPECT_EQ(host.opened[1].WorkKind, QStringLiteral("edt"));
    EXPECT_EQ(host.opened[1].SelectNO, sale);
    EXPECT_EQ(host.opened[1].cu_no, c1);
    EXPECT_EQ(host.opened[2].tags.DealOpenMode, QStringLiteral("PeriodSale"));
    EXPECT_EQ(host.opened[2].cu_no, c1);
    EXPECT_EQ(host.opened[3].cu_no, 0);
    EXPECT_EQ(host.opened[4].tags.DealOpenMode, QStringLiteral("PeriodBuy"));
    EXPECT_EQ(host.opened[4].SelectNO, purchase);
    EXPECT_EQ(host.opened[4].cu_no, c2);

    // Moved away on another computer while this list still shows it.
    auto other = t.openAnother();
    // The list is deliberately not refreshed here: it still shows the purchase, so the action
    // itself has to notice that the header is gone.
    db::execWrite(*other, QStringLiteral("delete from maechul_sum where cs_no = :h"), {{"h", purchase}});
    host = test::RecordingHost{};
    p.action(QStringLiteral("ac_buy"))->trigger();
    EXPECT_EQ(host.informed,
              QStringList{"선택한 거래는 이미 삭제되어 복사할 수 없습니다. 거래 LIST를 다시 불러옵니다."});
    // The refused copy has read the list again, so the purchase is no longer found. The sale is
    // still there and can be clicked for the same check on the edit.
    EXPECT_EQ(recordOf(purchase), -1);
    click(p.ViGrid1TV1, recordOf(sale));
    db::execWrite(*other, QStringLiteral("delete from maechul_sum where cs_no = :h"), {{"h", sale}});
    host = test::RecordingHost{};
    QTest::mouseClick(p.btn_edt, Qt::LeftButton);
    EXPECT_EQ(host.informed,
              QStringList{"선택한 거래는 이미 삭제되어 수정할 수 없습니다. 거래 LIST를 다시 불러옵니다."});
    EXPECT_TRUE(host.opened.empty());
    EXPECT_EQ(p.SelectNO, 0);
    EXPECT_EQ(p.ViGrid1TV1->recordCount(), 0);
}

// Back from every window a deal action opens, the highlighted row is the clicked deal and the
// lines pane shows it as stored, so the edit and the statement take it without another click.
TEST_F(PeriodLedger, BackFromEveryActionTheHighlightedRowIsTheClickedDealWithItsLines)
{
    const int first = deal(QStringLiteral("A"), c1, 1000, QStringLiteral("2024-03-01"));
    const int second = deal(QStringLiteral("B"), c2, 2000, QStringLiteral("2024-03-02"));
    TPeriodManagement_f &p = window();
    period("2024-03-01", "2024-03-05");
    // Adds up the goods grid only, so agrees() can be used for goods deals but not for payments or
    // discounts.
    const auto shownLines = [&] {
        double sum = 0;
        for (int r = 0; r < p.mGrid1TV1->recordCount(); ++r)
            sum += p.mGrid1TV1->value(r, "salesum").toDouble();
        return sum;
    };
    // Checks that focus, click and lines name the same deal, then presses the edit to see which
    // header it hands over. The fresh host also drops whileOpen, so this edit saves nothing, and
    // each block has to set its own callback before acting. A failed ASSERT ends only the lambda.
    const auto agrees = [&](int header, double lines) {
        ASSERT_GE(recordOf(header), 0);
        EXPECT_EQ(p.ViGrid1TV1->currentRecord(), recordOf(header));
        EXPECT_EQ(p.SelectNO, header);
        EXPECT_EQ(p.vi_SelLine, recordOf(header));
        EXPECT_EQ(shownLines(), lines);
        EXPECT_TRUE(p.clickedDealHasDetails()); // what the statement and the edit ask
        host = test::RecordingHost{};
        QTest::mouseClick(p.btn_edt, Qt::LeftButton);
        ASSERT_EQ(host.opened.size(), 1u);
        EXPECT_EQ(host.opened[0].SelectNO, header);
        EXPECT_TRUE(host.informed.isEmpty());
    };
    // Filled by the callback while an action runs, so its value is valid only after the button
    // press that triggers saveNewDeal.
    int third = 0;
    // Plays the deal entry: it stores a deal while the opened window counts as open, then
    // refreshes the ledger through the name it was opened with.
    const auto saveNewDeal = [&](const QString &) {
        third = deal(QStringLiteral("A"), c1, 3000, QStringLiteral("2024-03-05"));
        app::refreshOpener(QStringLiteral("PeriodManagement"));
    };

    {
        SCOPED_TRACE("a new deal saved below the clicked one");
        click(p.ViGrid1TV1, recordOf(first));
        host.whileOpen = saveNewDeal;
        QTest::mouseClick(p.btn_maechul, Qt::LeftButton);
        p.resize(1200, 700);
        EXPECT_TRUE(p.grab().save(test::screenshotPath("period_ledger_back_from_new_deal.png")));
        // The new deal is dated 03-05 and stands below, yet the click stays on the first deal with
        // its 1000.
        agrees(first, 1000);
    }
    {
        SCOPED_TRACE("an edit that adds a line");
        host.whileOpen = [&](const QString &) {
            // The clicked deal's lines change while its key stays the same. The pane must show
            // 1000 + 500 = 1500, which it can only do by reading the lines again.
            test::addGoodsLine(db(), first, QStringLiteral("A"), c1, product, 1, 500, QStringLiteral("2024-03-01"));
            app::refreshOpener(QStringLiteral("PeriodManagement"));
        };
        QTest::mouseClick(p.btn_edt, Qt::LeftButton);
        agrees(first, 1500);
    }
    {
        SCOPED_TRACE("a copy saved as a new purchase");
        click(p.ViGrid1TV1, recordOf(second));
        host.whileOpen = [&](const QString &) {
            deal(QStringLiteral("B"), c2, 2000, QStringLiteral("2024-03-05"));
            // A copy is opened under its own mode, so the refresh has to reach the ledger through
            // "PeriodBuy" as well.
            app::refreshOpener(QStringLiteral("PeriodBuy"));
        };
        p.action(QStringLiteral("ac_buy"))->trigger();
        agrees(second, 2000);
    }
    {
        SCOPED_TRACE("the clicked deal moved to the trash");
        QTest::mouseClick(p.btn_del, Qt::LeftButton);
        ASSERT_EQ(recordOf(second), -1);
        // With the clicked deal gone, the click moves to the last row shown. That is the copy
        // saved in the block before: it shares the date 03-05 with the new sale but has the higher
        // key, hence the 2000.
        const std::vector<int> shown = p.ViGrid1TV1->filteredRecords();
        agrees(p.ViGrid1TV1->value(shown.back(), "no").toInt(), 2000);
    }
    {
        SCOPED_TRACE("a new deal with no row clicked");
        // Forgets the click, so there is no former deal to return to. The deal just saved becomes
        // the clicked one, and third now holds its key.
        QTest::mouseClick(p.btn_view, Qt::LeftButton);
        ASSERT_EQ(p.SelectNO, 0);
        host.whileOpen = saveNewDeal;
        QTest::mouseClick(p.btn_maechul, Qt::LeftButton);
        agrees(third, 3000);
    }
}

TEST_F(PeriodLedger, TheButtonsAndKeysRunTheDealActions)
{
    const int sale = deal(QStringLiteral("A"), c1, 30000, QStringLiteral("2024-03-05"));
    TPeriodManagement_f &p = window();
    click(p.ViGrid1TV1, recordOf(sale));
    QTest::mouseClick(p.btn_maechul, Qt::LeftButton);
    ASSERT_EQ(host.opened.size(), 1u);
    EXPECT_EQ(host.opened[0].className, QStringLiteral("TDeal_f"));
    EXPECT_EQ(host.opened[0].tags.DealOpenMode, QStringLiteral("PeriodManagement"));
    EXPECT_EQ(host.opened[0].cu_no, 0);
    EXPECT_EQ(host.opened[0].gkind, QStringLiteral("A"));

    // A double click edits the deal.
    host = test::RecordingHost{};
    QTreeView *v = p.ViGrid1TV1->view();
    const QModelIndex i = p.ViGrid1TV1->viewModel().indexOfRecord(recordOf(sale), 3);
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(i).center());
    QTest::mouseDClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(i).center());
    // The click and double click together must open the edit once, not twice.
    ASSERT_EQ(host.opened.size(), 1u);
    EXPECT_EQ(host.opened[0].WorkKind, QStringLiteral("edt"));
    EXPECT_EQ(host.opened[0].SelectNO, sale);

    // Ctrl+F7 is the batch payment discount, F7 the single one.
    p.activateWindow();
    host = test::RecordingHost{};
    // The key with Ctrl comes first, and the list of classes proves that it does not also run the
    // plain F7 action: two keys, two windows.
    QTest::keyClick(v, Qt::Key_F7, Qt::ControlModifier);
    QTest::keyClick(v, Qt::Key_F7);
    EXPECT_EQ(host.openedClasses(), (QStringList{"TDiscount_f", "TDeal_f"}));
    EXPECT_EQ(host.opened.at(0).hal_gerae, QStringLiteral("H"));
    EXPECT_EQ(host.opened.at(1).gkind, QStringLiteral("H"));

    // A window that is not registered leaves its action off.
    host.unregistered = {QStringLiteral("TTax_f")};
    // The same host is set again so that the window checks anew which classes are registered; the
    // list was changed after the first call.
    p.setActionHost(&host);
    EXPECT_FALSE(p.action(QStringLiteral("ac_tax"))->isEnabled());
    EXPECT_TRUE(p.action(QStringLiteral("ac_bil"))->isEnabled());

    // "출력" offers "화면" at least; with every item of its menu off it is off, until one comes
    // on; "복사" follows its four copies.
    EXPECT_TRUE(p.btn_print->isEnabled());
    p.action(QStringLiteral("ac_print_screen"))->setEnabled(false);
    EXPECT_FALSE(p.btn_print->isEnabled());
    p.action(QStringLiteral("ac_print_sumup"))->setEnabled(true);
    EXPECT_TRUE(p.btn_print->isEnabled());
    p.action(QStringLiteral("ac_print_sumup"))->setEnabled(false);
    EXPECT_FALSE(p.btn_print->isEnabled());
    EXPECT_TRUE(p.btn_copy->isEnabled());
    // The copies lead to these three windows, so with all of them unregistered no copy is left to
    // offer.
    host.unregistered = {QStringLiteral("TDeal_f"), QStringLiteral("TEstimate_f"), QStringLiteral("TOrder_f")};
    p.setActionHost(&host);
    EXPECT_FALSE(p.btn_copy->isEnabled());
}

TEST_F(PeriodLedger, LayoutFilesAndTheDividerAreKeptPerGrid)
{
    {
        // The divider position has to be on disk before the window is built. The block also ends
        // the life of this IniFile before the window works with the same file.
        ini::IniFile userIni(folder->userIniPath());
        userIni.setValue(QStringLiteral("Splitter"), QStringLiteral("PeriodManagement"), QStringLiteral("150"));
        ASSERT_TRUE(userIni.save());
    }
    TPeriodManagement_f &p = window();
    EXPECT_EQ(p.pnl_list->height(), 150);
    // No layout has been saved yet, so the indicator has no colour of its own. Once a window has
    // restored a saved layout it is white, as checked below.
    EXPECT_FALSE(p.ViGrid1TV1->indicatorStyle().background.isValid());

    // "형식 저장" of the list writes its own file; the next window restores it.
    p.ViGrid1TV1->setColumnVisible(QStringLiteral("memo"), false);
    p.findChild<QAction *>(QStringLiteral("ac_SettingSavevi"))->trigger();
    const QString file = folder->filePath(QStringLiteral("TableConf/PeriodManagementvi.ini"));
    ASSERT_TRUE(QFile::exists(file));
    // Saving the list's layout must leave the goods grid without a file: each grid has its own
    // suffix, "vi" here and "m" there.
    EXPECT_FALSE(QFile::exists(folder->filePath(QStringLiteral("TableConf/PeriodManagementm.ini"))));
    // The first window has to be gone, or window() would return it again and nothing would be read
    // from the file.
    w.reset();
    TPeriodManagement_f &again = window();
    EXPECT_FALSE(again.ViGrid1TV1->isColumnVisible(QStringLiteral("memo")));
    EXPECT_EQ(again.ViGrid1TV1->indicatorStyle().background, QColor(Qt::white));

    // "형식 제거" deletes it and says so.
    test::BoxAnswerer boxes;
    // The answerer is set up before the action because the notice is a message box that needs an
    // answer. It also keeps the text for the check below.
    again.findChild<QAction *>(QStringLiteral("ac_SettingOriginalvi"))->trigger();
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(boxes.texts(), QStringList{grid::kLayoutRemovedNotice});
}

TEST_F(PeriodLedger, Screenshot)
{
    deal(QStringLiteral("A"), c1, 30000, QStringLiteral("2024-03-01"), boss);
    deal(QStringLiteral("E"), c1, 50000, QStringLiteral("2024-03-01"), boss);
    deal(QStringLiteral("B"), c2, 18000, QStringLiteral("2024-03-02"), clerk);
    deal(QStringLiteral("D"), c1, -5000, QStringLiteral("2024-03-03"));
    deal(QStringLiteral("C"), c2, -2000, QStringLiteral("2024-03-03"));
    deal(QStringLiteral("G"), c1, 1000, QStringLiteral("2024-03-04"), boss);
    const int f = deal(QStringLiteral("F"), c2, 9000, QStringLiteral("2024-03-05"), clerk);
    TPeriodManagement_f &p = window();
    period("2024-03-01", "2024-03-05");
    click(p.ViGrid1TV1, 0);
    QApplication::processEvents();
    // The default size is checked before the resize further down; the first picture shows it, the
    // second the wider window.
    EXPECT_EQ(p.size(), QSize(1010, 637));
    EXPECT_TRUE(p.grab().save(test::screenshotPath("period_management_default.png")));
    // All four grids are checked, including the payment and discount pages that are not in front
    // while a goods deal is clicked. The object name tells which one failed.
    for (grid::Grid *g : {p.ViGrid1TV1, p.mGrid1TV1, p.sGrid1TV1, p.hGrid1TV1})
        EXPECT_EQ(test::cutCaptions(g), QStringList{}) << g->objectName().toStdString();
    EXPECT_EQ(p.mGrid1TV1->recordCount(), 1);
    EXPECT_TRUE(test::showsAllWhole(p.mGrid1TV1));
    for (const char *field : {"myung", "tax"})
        EXPECT_TRUE(test::paintsPicture(p.ViGrid1TV1, 0, QLatin1String(field))) << field;
    p.resize(1200, 640);
    // Clicked again after the resize, so that the second picture also shows a clicked deal with
    // its lines.
    click(p.ViGrid1TV1, 0);
    QApplication::processEvents();
    EXPECT_EQ(p.ViGrid1TV1->recordCount(), 7);
    // Seven deals give records 0 to 6, and the payment has the latest date, so it comes last.
    EXPECT_EQ(p.ViGrid1TV1->value(6, "no").toInt(), f);
    EXPECT_TRUE(p.grab().save(test::screenshotPath("period_management.png")));
}

} // namespace
