// The ledger by customer: its lists without widgets, and the window through its widgets.

#include "deals/ledgers/dealmanagement.h"

#include "access/employeefind.h"
#include "app/dbmdl.h"
#include "app/libmain.h"
#include "app/programfolder.h"
#include "deals/entry/dealcompletion.h"
#include "deals/ledgers/dealactions.h"
#include "deals/ledgers/deleteddeallist.h"
#include "deals/ledgers/periodmanagement.h"
#include "ledgerlook.h"
#include "platform/db/query.h"
#include "platform/grid/grid.h"
#include "support/boxanswerer.h"
#include "support/scenario.h"
#include "support/screenshots.h"
#include "support/testdb.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

#include <functional>

// GoogleTest finds PrintTo through the argument's own namespace, so this overload has to sit in
// the one QString lives in, which the macro opens when Qt is built with a namespace. Failed
// comparisons then print readable text in quotes.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

using namespace kovantu;
using namespace kovantu::ledgers;

namespace {

// What the actions would open, with the ledger's context at that moment.
class RecordingHost : public ActionHost {
public:
    // Keeps a reference to the ledger and reads its public fields at the moment of a call, so a
    // host belongs to one ledger window and is made anew together with it.
    explicit RecordingHost(LedgerView &ledger) : ledger_(ledger) {}
    void inform(const QString &text) override { messages << text; }
    void error(const QString &text) override { messages << text; }
    // Agrees to every question, so an action that asks first, such as the move to the trash, goes
    // through without a box to answer.
    bool confirm(const QString &) override { return true; }
    // Every window counts as registered unless a test puts its class name into unregistered.
    bool isRegistered(const QString &className) const override { return !unregistered.contains(className); }
    bool openModal(const QString &className) override
    {
        // The two-string arg fills %1 and %2 together, then the numbers fill %3 and %4, giving for
        // example "TDeal_f edt 12 5" for deal 12 of customer 5. The entry is written before
        // whileOpen runs, so it holds the context the window was opened with and not what a later
        // refresh left behind.
        opened << QStringLiteral("%1 %2 %3 %4").arg(className, ledger_.WorkKind).arg(ledger_.SelectNO).arg(ledger_.cu_no);
        if (whileOpen)
            whileOpen(className);
        return true;
    }
    // Lists and menu items are recorded by name alone; the ledger's context is added just for
    // modal windows.
    void showList(const QString &className, QWidget *) override { opened << className; }
    QString elecTaxState() override { return QStringLiteral("Setting"); }
    void runMenuItem(const QString &name) override { opened << name; }
    QStringList messages, opened;
    QSet<QString> unregistered;
    // What the opened window does before it closes (saves, refreshes its opener).
    std::function<void(const QString &)> whileOpen;

private:
    LedgerView &ledger_;
};

// Gives each test its own database, program folder and signed-in employee. The window is not built
// here but at the first call of window(), so that a test can first store customers and deals or
// sign in with other rights.
class Ledger : public ::testing::Test {
protected:
    Ledger()
    {
        setApplicationTitle(QStringLiteral("Kovantu"));
        dm.FDConnection1.open(t.settings());
        folder = std::make_unique<app::ProgramFolder>(home.path());
        // '이번달' makes the window open on the current month, which for its today of 2024-03-05 is
        // 03-01 to 03-31. The row is written before InfoSetting, so the settings are loaded with
        // these values in place.
        db::execWrite(db(), QStringLiteral("update myinfo set ki_viewdate = '이번달', ki_orderby = '코드순', "
                                           "ki_cu_where = '거래처', ki_cu_language = '한국어', ki_sosu_su = '0', "
                                           "ki_sosu_dan = '0'"));
        dm.InfoSetting();
        // da_view and da_total are left out here because signIn sets them; it needs the returned
        // da_no, so the employee is inserted first.
        boss = db::insertReturningKey(
            db(),
            QStringLiteral("insert into damdang (da_code, da_name, da_inout, da_deal, da_deal_i, da_deal_e, "
                           "da_customer, da_customer_i, da_customer_e) values ('boss', '김사장', 'I', 'Y', 'Y', 'Y', "
                           "'Y', 'Y', 'Y')"),
            QStringLiteral("da_no"));
        signIn();
        // callerTags is shared by the whole process. It is emptied here and again in the
        // destructor, so that a tag set by one test's action does not reach the next.
        app::callerTags = {};
    }
    ~Ledger() override { app::callerTags = {}; }

    db::Database &db() { return dm.FDConnection1; }
    // Stores the two rights and then loads the employee again, since changing the row alone would
    // leave the signed-in employee as it was. With view 'N' the customer list holds the employee's
    // own customers, with total 'N' the summary shows zeros. Tests that change a right do so
    // before the first window().
    void signIn(const QString &view = QStringLiteral("Y"), const QString &total = QStringLiteral("Y"))
    {
        db::exec(db(), QStringLiteral("update damdang set da_view = :v, da_total = :t where da_no = :d"),
                 {{"v", view}, {"t", total}, {"d", boss}});
        dm.EmployeeSetting(QStringLiteral("boss"));
    }
    // Stores a customer with nick and name alike. The kind goes to cu_gubun, and employee 0 means
    // that the customer belongs to none of the employees, in particular not to boss.
    int customer(const QString &code, const QString &nick, double opening, const QString &kind = QStringLiteral("O"),
                 int employee = 0)
    {
        const int c = test::addCustomer(db(), code, opening);
        db::exec(db(), QStringLiteral("update customer set cu_nick = :n, cu_name = :n, cu_gubun = :k, cu_da_no = :d "
                                      "where cu_no = :c"),
                 {{"n", nick}, {"k", kind}, {"d", employee}, {"c", c}});
        return c;
    }
    // Builds the window on the first call and returns the same one afterwards. Its today is fixed
    // at 2024-03-05, so the totals and the opening period do not depend on the day of the run.
    // After w.reset() the next call builds a new window with a new host.
    TDealManagement_f &window()
    {
        if (!w) {
            w = std::make_unique<TDealManagement_f>(dm, *folder, QDate(2024, 3, 5));
            host = std::make_unique<RecordingHost>(*w);
            // Set before the window is shown, so the actions already ask the recording host when a
            // test triggers them.
            w->setActionHost(host.get());
            w->show();
            // The first pass runs the window's first-show work, which posts its splitter sizing.
            QApplication::processEvents();
            // The second pass delivers what the first one posted, so heights and visibility have
            // settled before a test reads them.
            QApplication::processEvents();
        }
        return *w;
    }
    // A click on the record's row, as the mouse does it.
    static void click(grid::Grid *g, int record, const QString &field)
    {
        QTreeView *v = g->view();
        // Translates a record number and a field name into the view's own row and column. A record
        // that the filter hides has no valid index, which the assertion reports; being in a
        // helper, it ends the click and not the calling test.
        const QModelIndex i = g->viewModel().indexOfRecord(record, grid::GridViewModel::viewColumn(g->columnIndex(field)));
        ASSERT_TRUE(i.isValid());
        // A row outside the visible part would put the centre of its rectangle outside the
        // viewport, and the click would miss it.
        v->scrollTo(i);
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(i).center());
    }
    // Chooses by the customer's key, so a test need not know how the list is sorted. findRecord
    // gives -1 for a customer that is not listed.
    void chooseCustomer(int cu)
    {
        const int record = window().cuGrid1->model().findRecord(QStringLiteral("cuno"), cu);
        ASSERT_GE(record, 0);
        click(window().cuGrid1, record, QStringLiteral("nick"));
    }
    // The record that currently shows this header, or -1 when it has none. Looked up afresh on
    // every call, because a refresh can move a deal to another record.
    int recordOf(int header) { return window().MaeGrid1->model().findRecord(QStringLiteral("no"), header); }
    double cell(int record, const char *field)
    {
        return window().MaeGrid1->value(record, QLatin1String(field)).toDouble();
    }

    // Members are destroyed from the last to the first: the host, then the window, then the data
    // module and the folder the window was built on, and the test database at the very end. Moving
    // t below dm would take the database away while its connection is still open.
    test::TestDatabase t;
    QTemporaryDir home;
    std::unique_ptr<app::ProgramFolder> folder;
    app::Tdbmdl_f dm;
    int boss = 0;
    std::unique_ptr<TDealManagement_f> w;
    std::unique_ptr<RecordingHost> host;
};

// The example: cu_nowwon 100 000; sale 30 000 on 03-01, collection 50 000 on 03-05,
// sale 20 000 on 04-02; March shown, today 03-05.
TEST_F(Ledger, ShowsTheBalanceAfterEachRowAndTheTotalsOfTodayMonthYearAndScreen)
{
    const int cu = customer(QStringLiteral("C1"), QStringLiteral("가나상사"), 100000);
    customer(QStringLiteral("C2"), QStringLiteral("다라상사"), 0, QStringLiteral("I"));
    const int sale = test::addDealHeader(db(), QStringLiteral("A"), cu, 30000, QStringLiteral("2024-03-01"));
    test::addDealHeader(db(), QStringLiteral("E"), cu, 50000, QStringLiteral("2024-03-05"));
    test::addDealHeader(db(), QStringLiteral("A"), cu, 20000, QStringLiteral("2024-04-02"));
    // 100 000 + 30 000 - 50 000 + 20 000 comes back to 100 000: a sale raises the balance, a
    // collection lowers it.
    ASSERT_EQ(test::customerBalance(db(), cu), 100000);

    TDealManagement_f &l = window();
    EXPECT_EQ(l.startdate->date(), QDate(2024, 3, 1));
    EXPECT_EQ(l.enddate->date(), QDate(2024, 3, 31));
    ASSERT_EQ(l.cuGrid1->recordCount(), 2);
    chooseCustomer(cu);
    EXPECT_EQ(l.cu_no, cu);
    EXPECT_EQ(l.cu_cl, QStringLiteral("yes"));
    EXPECT_EQ(l.edt_nick->text(), QStringLiteral("가나상사"));
    // LastJan is the balance after every stored deal, so it counts the sale of April although the
    // period shown ends in March.
    EXPECT_EQ(l.LastJan, 100000);

    ASSERT_EQ(l.MaeGrid1->recordCount(), 2);
    EXPECT_EQ(l.MaeGrid1->value(0, QStringLiteral("gubun")).toString(), QStringLiteral("매출"));
    EXPECT_EQ(cell(0, "ipchul"), 30000);
    // Read back from the stored balance: 100 000 after 04-02, less that sale's 20 000 is 80 000
    // after 03-05, plus the 50 000 collected is 130 000 after 03-01.
    EXPECT_EQ(cell(0, "sum"), 130000);
    EXPECT_EQ(l.MaeGrid1->value(1, QStringLiteral("gubun")).toString(), QStringLiteral("수금"));
    EXPECT_EQ(cell(1, "suji"), 50000);
    EXPECT_EQ(cell(1, "ipchul"), 0);
    EXPECT_EQ(cell(1, "sum"), 80000);
    EXPECT_EQ(l.MaeGrid1->currentRecord(), 1); // the focus on the last row
    // The memory table holds all three deals, newest first, including the one of April that the
    // period keeps off the grid. Its first row therefore carries the stored balance, and its last
    // is the sale of 03-01.
    ASSERT_EQ(l.dxMemData1.size(), 3);
    EXPECT_EQ(l.dxMemData1.row(0).date, QStringLiteral("2024-04-02"));
    EXPECT_EQ(l.dxMemData1.row(0).hapmoney, 100000);
    EXPECT_EQ(l.dxMemData1.row(2).no, sale);

    // The four summary rows are today, this month, this year and the screen, in that order;
    // summaryAmount takes the same row numbers.
    EXPECT_EQ(l.SumGrid1->value(0, QStringLiteral("date")).toString(), QStringLiteral("(2024년 3월 5일)"));
    EXPECT_EQ(l.SumGrid1->value(1, QStringLiteral("date")).toString(), QStringLiteral("(2024년 3월)"));
    EXPECT_EQ(l.SumGrid1->value(2, QStringLiteral("date")).toString(), QStringLiteral("(2024년)"));
    EXPECT_EQ(l.SumGrid1->value(3, QStringLiteral("label")).toString(), QStringLiteral("화면 계"));
    // Today has the collection but no sale. The month adds the sale of 03-01, the year also that
    // of April, 30 000 + 20 000 = 50 000. The screen row sums the two rows shown, so April is
    // missing from it.
    struct Expect {
        int row;
        char kind;
        double amount;
    } expected[] = {{0, 'E', 50000}, {0, 'A', 0},     {1, 'A', 30000}, {1, 'E', 50000},
                    {2, 'A', 50000}, {3, 'A', 30000}, {3, 'E', 50000}, {3, 'B', 0}};
    for (const Expect &e : expected)
        EXPECT_EQ(l.summaryAmount(e.row, e.kind), e.amount) << "row " << e.row << " kind " << e.kind;
    // While no deal is clicked the lower pane shows the summary; a click on a deal puts a detail
    // grid in its place.
    EXPECT_TRUE(l.SumGrid1->isVisible());
    EXPECT_EQ(l.pnl_list->height(), 88); // no stored divider

    // A filter on "구분" = 수금 leaves only 수금 in the screen totals.
    l.cmb_filter->setCurrentIndex(1);
    EXPECT_TRUE(l.btn_findpanel->isEnabled());
    EXPECT_TRUE(l.MaeGrid1->isFilteringEnabled());
    l.MaeGrid1->setFilterText(QStringLiteral("gubun"), QStringLiteral("수금"));
    EXPECT_EQ(l.summaryAmount(3, 'E'), 50000);
    // The sale of 30 000 is hidden by the filter, so the screen row loses it.
    EXPECT_EQ(l.summaryAmount(3, 'A'), 0);
    EXPECT_EQ(l.summaryAmount(1, 'A'), 30000); // the dated rows stay the customer's
    l.MaeGrid1->clearFilter();
    l.cmb_filter->setCurrentIndex(0);
    // Index 0 of cmb_filter takes away what index 1 gave: the find panel button goes off and the
    // grid no longer sorts.
    EXPECT_FALSE(l.btn_findpanel->isEnabled());
    EXPECT_FALSE(l.MaeGrid1->isSortingEnabled());

    // An end before the start: no rows, the dated totals still read.
    l.enddate->setDate(QDate(2024, 2, 1));
    QTest::mouseClick(l.btn_view, Qt::LeftButton);
    EXPECT_EQ(l.MaeGrid1->recordCount(), 0);
    EXPECT_EQ(l.summaryAmount(2, 'A'), 50000);
    // The screen row follows the records shown, and there are none, while the year above still
    // counts both sales.
    EXPECT_EQ(l.summaryAmount(3, 'A'), 0);
    // Back to March, so that the pictures below show the two deals and not an empty grid.
    l.enddate->setDate(QDate(2024, 3, 31));
    QTest::mouseClick(l.btn_view, Qt::LeftButton);

    l.resize(1100, 660);
    QApplication::processEvents();
    EXPECT_TRUE(l.grab().save(test::screenshotPath("dealmanagement_summary.png")));
    // The first picture has the summary in the lower pane, the second the details of the clicked
    // deal.
    click(l.MaeGrid1, 0, QStringLiteral("supplyamt"));
    QApplication::processEvents();
    EXPECT_TRUE(l.grab().save(test::screenshotPath("dealmanagement.png")));
}

// Covers the three ways the summary is recalculated: choosing a customer, filtering the deals and
// writing the grid again. Zeros have to come out of each, since one path that skips the right
// would show the totals.
TEST_F(Ledger, AnEmployeeWithoutTotalsSeesZerosAfterEveryRefreshAndFilter)
{
    signIn(QStringLiteral("Y"), QStringLiteral("N"));
    const int cu = customer(QStringLiteral("C1"), QStringLiteral("가"), 0);
    // Both deals are dated today and so would count in all four rows, 30 000 sold and 10 000
    // collected. A zero is then the effect of the right and not of missing deals.
    test::addDealHeader(db(), QStringLiteral("A"), cu, 30000, QStringLiteral("2024-03-05"));
    test::addDealHeader(db(), QStringLiteral("E"), cu, 10000, QStringLiteral("2024-03-05"));
    TDealManagement_f &l = window();
    chooseCustomer(cu);
    ASSERT_EQ(l.MaeGrid1->recordCount(), 2);
    l.cmb_filter->setCurrentIndex(1);
    // Step 0 checks the state after the choice, step 1 after a filter text, step 2 after a full
    // rewrite with that filter still set.
    for (int step = 0; step < 3; ++step) {
        if (step == 1)
            l.MaeGrid1->setFilterText(QStringLiteral("gubun"), QStringLiteral("수금"));
        if (step == 2)
            l.WriteContentsToGrid();
        for (int row = 0; row < 4; ++row)
            for (char k : kSummaryKindOrder)
                EXPECT_EQ(l.summaryAmount(row, k), 0) << "step " << step << " row " << row << " kind " << k;
    }
}

// Click a B row of C2, insert an earlier deal from another computer, refresh: the clicked deal
// is still that header, wherever its row went; a header gone since clears the click.
TEST_F(Ledger, TheClickedDealFollowsItsHeaderThroughAnotherWindowsRefresh)
{
    customer(QStringLiteral("C1"), QStringLiteral("가"), 0);
    const int c2 = customer(QStringLiteral("C2"), QStringLiteral("나"), 0, QStringLiteral("I"));
    const int product = test::addProduct(db(), QStringLiteral("P1"), 0);
    // On 03-10, before the sale of 03-20, so the purchase starts as record 0 and has room to be
    // pushed down.
    const int buy = test::addDealHeader(db(), QStringLiteral("B"), c2, 1000, QStringLiteral("2024-03-10"));
    test::addGoodsLine(db(), buy, QStringLiteral("B"), c2, product, 1, 1000, QStringLiteral("2024-03-10"));
    test::addDealHeader(db(), QStringLiteral("A"), c2, 500, QStringLiteral("2024-03-20"));
    TDealManagement_f &l = window();
    chooseCustomer(c2);
    click(l.MaeGrid1, recordOf(buy), QStringLiteral("supplyamt"));
    ASSERT_EQ(l.SelectNO, buy);
    ASSERT_EQ(l.mae_SelLine, 0);
    EXPECT_TRUE(l.mGrid1->isVisible());
    EXPECT_EQ(l.mGrid1->recordCount(), 1);

    // A second connection to the same database stands for the other computer; the window learns of
    // its changes when it refreshes.
    auto other = t.openAnother();
    test::addDealHeader(*other, QStringLiteral("A"), c2, 700, QStringLiteral("2024-03-02"));
    l.refreshAndRefocus();
    EXPECT_EQ(l.SelectNO, buy);
    // The new sale of 03-02 sorts before 03-10, so the purchase moves from record 0 to 1. The
    // selection holds because it is kept by header number and the line is found again from it.
    EXPECT_EQ(l.mae_SelLine, 1);
    EXPECT_EQ(l.MaeGrid1->currentRecord(), 1);
    const auto clicked = l.clickedDeal();
    ASSERT_TRUE(clicked);
    EXPECT_EQ(clicked->header, buy);
    EXPECT_EQ(clicked->kind, QStringLiteral("B"));
    EXPECT_EQ(clicked->customer, c2);
    EXPECT_TRUE(l.clickedDealHasDetails());
    l.dealAction(QStringLiteral("ac_edt"))->trigger();
    EXPECT_EQ(host->opened, QStringList{QStringLiteral("TDeal_f edt %1 %2").arg(buy).arg(c2)});
    // The tag tells the entry window which ledger opened it and so which one to refresh after a
    // save.
    EXPECT_EQ(app::callerTags.DealOpenMode, QStringLiteral("DealManagement"));

    db::exec(*other, QStringLiteral("delete from maechul_sum where cs_no = :n"), {{"n", buy}});
    l.WriteContentsToGrid();
    // SelectNO 0 means no deal and mae_SelLine -1 means no row. Both have to be reset together, or
    // an action would still work on the deleted header.
    EXPECT_EQ(l.SelectNO, 0);
    EXPECT_EQ(l.mae_SelLine, -1);
    EXPECT_FALSE(l.clickedDeal());
    EXPECT_FALSE(l.clickedDealHasDetails());
    EXPECT_EQ(l.mGrid1->recordCount(), 0);
}

// The panel's "취소" empties the customer panel under a still clicked deal: its edit and copy
// hand over the deal's own customer all the same; a deal gone since is refused.
TEST_F(Ledger, EditAndCopiesHandOverTheClickedDealsCustomerAndRefuseAGoneDeal)
{
    const int cu = customer(QStringLiteral("C1"), QStringLiteral("가"), 0);
    const int product = test::addProduct(db(), QStringLiteral("P1"), 0);
    const int sale = test::addDealHeader(db(), QStringLiteral("A"), cu, 1000, QStringLiteral("2024-03-05"));
    test::addGoodsLine(db(), sale, QStringLiteral("A"), cu, product, 1, 1000, QStringLiteral("2024-03-05"));
    TDealManagement_f &l = window();
    chooseCustomer(cu);
    click(l.MaeGrid1, recordOf(sale), QStringLiteral("supplyamt"));
    // Empties the panel but leaves SelectNO, so from here the customer can no longer be taken from
    // the panel.
    QTest::mouseClick(l.btn_cu_cnc, Qt::LeftButton);
    l.dealAction(QStringLiteral("ac_edt"))->trigger();
    l.dealAction(QStringLiteral("ac_sale"))->trigger();
    // The host reads cu_no from the ledger as the window opens, so an entry ending in this
    // customer shows that the action put the deal's customer back first. Edit and copy both open
    // TDeal_f with the work kind edt, hence two equal entries.
    EXPECT_EQ(host->opened, (QStringList{QStringLiteral("TDeal_f edt %1 %2").arg(sale).arg(cu),
                                         QStringLiteral("TDeal_f edt %1 %2").arg(sale).arg(cu)}));
    EXPECT_EQ(host->messages, QStringList{});

    auto other = t.openAnother();
    db::exec(*other, QStringLiteral("delete from maechul_sum where cs_no = :n"), {{"n", sale}});
    // Emptied so that the check for an empty list below speaks of the refused copy and not of the
    // two windows before it.
    host->opened.clear();
    // The ledger still shows the deal, as it has not refreshed since the delete. The copy
    // therefore has to look for the header in the database, and on missing it gives the message,
    // opens nothing and reloads the list.
    l.dealAction(QStringLiteral("ac_sale"))->trigger();
    EXPECT_EQ(host->messages,
              QStringList{"선택한 거래는 이미 삭제되어 복사할 수 없습니다. 거래 LIST를 다시 불러옵니다."});
    EXPECT_TRUE(host->opened.isEmpty());
    EXPECT_EQ(l.MaeGrid1->recordCount(), 0);
    EXPECT_EQ(l.SelectNO, 0);
}

// Back from every window a deal action opens, the highlighted row is the clicked deal and the
// lines pane shows it as stored, so the edit and the statement take it without another click.
TEST_F(Ledger, BackFromEveryActionTheHighlightedRowIsTheClickedDealWithItsLines)
{
    const int cu = customer(QStringLiteral("C1"), QStringLiteral("가"), 0);
    const int product = test::addProduct(db(), QStringLiteral("P1"), 0);
    // Stores a header and one line of the same amount, so the sum of the lines pane tells which
    // deal's lines are shown.
    const auto sale = [&](double amount, const QString &date) {
        const int h = test::addDealHeader(db(), QStringLiteral("A"), cu, amount, date);
        test::addGoodsLine(db(), h, QStringLiteral("A"), cu, product, 1, amount, date);
        return h;
    };
    const int first = sale(1000, QStringLiteral("2024-03-01"));
    const int second = sale(2000, QStringLiteral("2024-03-02"));
    TDealManagement_f &l = window();
    chooseCustomer(cu);
    // Sums the lines from the grid and not from the database, so a pane that was not reloaded
    // gives itself away.
    const auto shownLines = [&] {
        double sum = 0;
        for (int r = 0; r < l.mGrid1->recordCount(); ++r)
            sum += l.mGrid1->value(r, QStringLiteral("sum")).toDouble();
        return sum;
    };
    // Checks that the highlighted row, SelectNO and the lines pane speak of the same deal, then
    // opens the edit on it without a click. The deal stays clicked afterwards, and later blocks
    // build on that.
    const auto agrees = [&](int header, double lines) {
        ASSERT_GE(recordOf(header), 0);
        EXPECT_EQ(l.MaeGrid1->currentRecord(), recordOf(header));
        EXPECT_EQ(l.SelectNO, header);
        EXPECT_TRUE(l.mGrid1->isVisible());
        EXPECT_EQ(shownLines(), lines);
        EXPECT_TRUE(l.clickedDealHasDetails()); // what the statement and the edit ask
        // Without this the edit below would run the block's save again, and its entry would stand
        // behind that of the action just tested.
        host->whileOpen = nullptr;
        host->opened.clear();
        l.dealAction(QStringLiteral("ac_edt"))->trigger();
        EXPECT_EQ(host->opened, QStringList{QStringLiteral("TDeal_f edt %1 %2").arg(header).arg(cu)});
        EXPECT_EQ(host->messages, QStringList{});
    };
    int third = 0;
    // Saves and refreshes the opener while the window is still open, as the host runs it inside
    // openModal. Each call stores another sale and overwrites third, so the last block checks the
    // second of them.
    const auto saveNewDeal = [&](const QString &) {
        third = sale(3000, QStringLiteral("2024-03-05"));
        app::refreshOpener(QStringLiteral("DealManagement"));
    };

    {
        SCOPED_TRACE("a new deal saved below the clicked one");
        click(l.MaeGrid1, recordOf(first), QStringLiteral("supplyamt"));
        host->whileOpen = saveNewDeal;
        l.dealAction(QStringLiteral("ac_maechul"))->trigger();
        // The new sale is stored below, but a deal was clicked before the action, so the selection
        // stays there.
        agrees(first, 1000);
    }
    {
        SCOPED_TRACE("an edit that adds a line");
        // Adds a second line to the same header: 1000 + 500 = 1500 in the pane, whereas the old
        // lines would still sum to 1000.
        host->whileOpen = [&](const QString &) {
            test::addGoodsLine(db(), first, QStringLiteral("A"), cu, product, 1, 500, QStringLiteral("2024-03-01"));
            app::refreshOpener(QStringLiteral("DealManagement"));
        };
        l.dealAction(QStringLiteral("ac_edt"))->trigger();
        agrees(first, 1500);
    }
    {
        SCOPED_TRACE("a copy saved as a new sale");
        click(l.MaeGrid1, recordOf(second), QStringLiteral("supplyamt"));
        host->whileOpen = [&](const QString &) {
            sale(2000, QStringLiteral("2024-03-05"));
            // A copy refreshes its opener under the tag DealSale and not DealManagement; both have
            // to reach this ledger.
            app::refreshOpener(QStringLiteral("DealSale"));
        };
        l.dealAction(QStringLiteral("ac_sale"))->trigger();
        agrees(second, 2000);
    }
    {
        SCOPED_TRACE("the clicked deal moved to the trash");
        l.dealAction(QStringLiteral("ac_del"))->trigger();
        // The host confirmed the question, so the deal has left the list.
        ASSERT_EQ(recordOf(second), -1);
        // Left are the sale of 03-01 and, on 03-05, the new one of 3000 and then the copy of 2000.
        // With the clicked deal gone the last row shown takes over, here the copy, hence 2000.
        const std::vector<int> shown = l.MaeGrid1->filteredRecords();
        agrees(l.MaeGrid1->value(shown.back(), QStringLiteral("no")).toInt(), 2000);
    }
    {
        SCOPED_TRACE("a new deal with no row clicked");
        chooseCustomer(cu); // chosen afresh: no deal clicked
        ASSERT_EQ(l.SelectNO, 0);
        host->whileOpen = saveNewDeal;
        l.dealAction(QStringLiteral("ac_maechul"))->trigger();
        // With nothing clicked before the action, the sale just saved, which is the last row,
        // becomes the clicked one.
        agrees(third, 3000);
    }
}

// The kind of the header decides which of the detail grids replaces the summary: A shows the goods
// lines, E the cash rows, G the discount rows.
TEST_F(Ledger, AClickedRowShowsTheDetailGridOfItsKind)
{
    const int cu = customer(QStringLiteral("C1"), QStringLiteral("가"), 0);
    const int book = test::addBook(db(), QStringLiteral("B1"), 0);
    const int goods = test::addDealHeader(db(), QStringLiteral("A"), cu, 1000, QStringLiteral("2024-03-02"));
    // Product 0 makes this a line without a product, which the check of the cell colours below
    // needs.
    test::addGoodsLine(db(), goods, QStringLiteral("A"), cu, 0, 1, 1000, QStringLiteral("2024-03-02"));
    const int money = test::addDealHeader(db(), QStringLiteral("E"), cu, 400, QStringLiteral("2024-03-03"));
    test::addCashRow(db(), money, QStringLiteral("E"), cu, book, 400, QStringLiteral("2024-03-03"));
    const int discount = test::addDealHeader(db(), QStringLiteral("G"), cu, 100, QStringLiteral("2024-03-04"));
    const int row = test::addCashRow(db(), discount, QStringLiteral("G"), cu, 0, 100, QStringLiteral("2024-03-04"));
    // Stored so that the discount grid has to translate a '4' here; its cell is expected to come
    // out empty.
    db::exec(db(), QStringLiteral("update sugum set su_gbcode_last = '4' where su_no = :n"), {{"n", row}});
    TDealManagement_f &l = window();
    chooseCustomer(cu);
    struct Case {
        int header;
        grid::Grid *shown;
    } cases[] = {{goods, l.mGrid1}, {money, l.sGrid1}, {discount, l.hGrid1}};
    for (const Case &c : cases) {
        click(l.MaeGrid1, recordOf(c.header), QStringLiteral("supplyamt"));
        EXPECT_EQ(l.gr_cl, QStringLiteral("yes"));
        // Exactly one of the four grids may be visible. They share the lower pane, so one left
        // over from the previous click would show beside the right one.
        for (grid::Grid *g : {l.mGrid1, l.sGrid1, l.hGrid1, l.SumGrid1})
            EXPECT_EQ(g->isVisible(), g == c.shown) << g->objectName().toStdString();
        EXPECT_EQ(c.shown->recordCount(), 1);
    }
    EXPECT_EQ(l.hGrid1->value(0, QStringLiteral("gbcodelast")).toString(), QString());
    EXPECT_EQ(l.sGrid1->value(0, QStringLiteral("won")).toDouble(), 400);
    // A line typed without a product paints its code and name cells ZeroNo.
    const grid::GridModel &m = l.mGrid1->model();
    EXPECT_EQ(m.styleOf(0, l.mGrid1->columnIndex(QStringLiteral("code"))).background, app::GridStyles{}.ZeroNo.background);
    // The quantity cell of the same line keeps its plain background: the colour marks two cells
    // and not the row.
    EXPECT_FALSE(m.styleOf(0, l.mGrid1->columnIndex(QStringLiteral("su"))).background.isValid());
    // The kind colours of the deal grid.
    const grid::GridModel &deals = l.MaeGrid1->model();
    const int gubun = l.MaeGrid1->columnIndex(QStringLiteral("gubun"));
    // Sales and collections differ by text colour, the discount by its background. The record is
    // looked up by header, so the check does not rest on the order of the rows.
    EXPECT_EQ(deals.styleOf(recordOf(goods), gubun).foreground, QColor(Qt::blue));
    EXPECT_EQ(deals.styleOf(recordOf(money), gubun).foreground, QColor(Qt::red));
    EXPECT_EQ(deals.styleOf(recordOf(discount), gubun).background, app::GridStyles{}.RedGrid.background);
}

// Runs the list query without a window. Three customers differ in one respect each: the first is
// the employee's own, the second belongs to nobody, the third is the employee's own but marked as
// out of trade.
TEST_F(Ledger, TheListAndEverySearchModeShowOwnCustomersInTradeAndMatchLiterally)
{
    // The name holds a quote, which would end an SQL literal, and % and _, which are wildcards in
    // LIKE. A search that does not treat them as plain characters would fail or match too much.
    const int mine = customer(QStringLiteral("M1"), QStringLiteral("O'Hara%_상사"), 0, QStringLiteral("O"), boss);
    db::exec(db(), QStringLiteral("update customer set cu_daepyo = '홍길동', cu_tel1 = '02-555-1234', "
                                  "cu_cadd1 = '서울 종로구' where cu_no = :c"),
             {{"c", mine}});
    const int others = customer(QStringLiteral("M2"), QStringLiteral("OHara상사"), 0, QStringLiteral("O"), 0);
    db::exec(db(), QStringLiteral("update customer set cu_daepyo = '홍길동', cu_tel1 = '02-555-1234', "
                                  "cu_cadd1 = '서울 종로구' where cu_no = :c"),
             {{"c", others}});
    const int gone = customer(QStringLiteral("M3"), QStringLiteral("O'Hara%_폐업"), 0, QStringLiteral("O"), boss);
    // cu_inout 'O' takes the customer out of the list, although its name and its code M3 would
    // match the searches below.
    db::exec(db(), QStringLiteral("update customer set cu_inout = 'O' where cu_no = :c"), {{"c", gone}});
    const app::Settings settings(dm.InfoData1);
    const auto keys = [&](const CustomerListQuery &q) {
        QList<int> k;
        // The last field of each record is the customer number; the fields before it are not
        // needed to tell the customers apart.
        for (const grid::Record &r : customerListRecords(db(), settings, q))
            k << r.back().toInt();
        return k;
    };
    // An empty query has employee 0 and so lists the customers of all employees; a given employee
    // narrows it to that one's own.
    EXPECT_EQ(keys({}), (QList<int>{mine, others}));
    EXPECT_EQ(keys({boss, {}, {}}), QList<int>{mine});
    // Each text is a part of its field, at the start or in the middle, and the Latin ones are in
    // lower case against stored capitals, so the search has to ignore case.
    const std::pair<QString, QString> searches[] = {{QStringLiteral("거래처명으로"), QStringLiteral("o'hara%_")},
                                                    {QStringLiteral("코드로"), QStringLiteral("m")},
                                                    {QStringLiteral("이름으로"), QStringLiteral("길동")},
                                                    {QStringLiteral("전화번호로"), QStringLiteral("555")},
                                                    {QStringLiteral("주소로"), QStringLiteral("종로")}};
    for (const auto &[mode, text] : searches) {
        EXPECT_EQ(keys({boss, mode, text}), QList<int>{mine}) << mode.toStdString();
        // The second customer has the same representative, telephone and address and a code with
        // M, so four modes find two. By name one is left, since OHara상사 has neither the quote nor
        // the signs.
        EXPECT_EQ(keys({0, mode, text}).size(), mode == QStringLiteral("거래처명으로") ? 1 : 2) << mode.toStdString();
    }
    // The text occurs in a name but in no code: a mode searches its own field and does not fall
    // back on another.
    EXPECT_TRUE(keys({0, QStringLiteral("코드로"), QStringLiteral("o'hara")}).isEmpty());
}

// Goes through the search box by key and by button: a hit opens its first customer, a miss empties
// the list, the panel and the deals, and btn_all puts everything back.
TEST_F(Ledger, ASearchChoosesItsFirstMatchAndANoMatchReturnsToTheBox)
{
    // Before window(), because the list is filled when the window opens. The first customer
    // belongs to nobody and must stay hidden, also from the search.
    signIn(QStringLiteral("N"));
    customer(QStringLiteral("S1"), QStringLiteral("남의상사"), 0, QStringLiteral("O"), 0);
    const int mine = customer(QStringLiteral("S2"), QStringLiteral("우리상사"), 500, QStringLiteral("O"), boss);
    test::addDealHeader(db(), QStringLiteral("A"), mine, 100, QStringLiteral("2024-03-04"));
    TDealManagement_f &l = window();
    ASSERT_EQ(l.cuGrid1->recordCount(), 1); // own customers only
    l.cmb_find->setCurrentText(QStringLiteral("코드로"));
    // Both codes begin with S, so the choice of S2 shows that the search keeps to the employee's
    // own customers.
    l.edt_find->setText(QStringLiteral("s"));
    QTest::keyClick(l.edt_find, Qt::Key_Return);
    EXPECT_EQ(l.cu_cl, QStringLiteral("yes"));
    EXPECT_EQ(l.cu_no, mine);
    EXPECT_EQ(l.edt_code->text(), QStringLiteral("S2"));
    EXPECT_EQ(l.MaeGrid1->recordCount(), 1);
    // The opening 500 and the sale of 100 make 600.
    EXPECT_EQ(l.LastJan, 600);

    l.edt_find->setText(QStringLiteral("없는코드"));
    QTest::mouseClick(l.btn_find, Qt::LeftButton);
    EXPECT_EQ(l.cu_cl, QStringLiteral("no"));
    EXPECT_EQ(l.cuGrid1->recordCount(), 0);
    EXPECT_EQ(l.MaeGrid1->recordCount(), 0);
    EXPECT_EQ(l.edt_code->text(), QString());
    // The text stays in the box and is selected, so typing at once replaces it.
    EXPECT_EQ(l.edt_find->selectedText(), QStringLiteral("없는코드"));

    QTest::mouseClick(l.btn_all, Qt::LeftButton);
    EXPECT_EQ(l.cuGrid1->recordCount(), 1);
    EXPECT_EQ(l.edt_find->text(), QString());
    EXPECT_EQ(l.cmb_find->currentText(), QStringLiteral("거래처명으로"));
}

TEST_F(Ledger, TheEmployeePickerWritesIntoThePanel)
{
    // The picker is given no window, just a name, so the ledger has to be open before the pick can
    // be written into it.
    window();
    app::EmployeePick pick;
    pick.da_no = boss;
    pick.da_name = QStringLiteral("김사장");
    ASSERT_TRUE(app::writeEmployeePick(dm, QStringLiteral("DealManagement"), pick));
    EXPECT_EQ(window().da_no, boss);
    EXPECT_EQ(window().edt_damdang->text(), QStringLiteral("김사장"));
    // The focus moves on to the field where the entry continues.
    EXPECT_EQ(QApplication::focusWidget(), window().cmb_tax);
}

TEST_F(Ledger, ASavedDealGridLayoutComesBackMarkedInTheNextWindow)
{
    TDealManagement_f &l = window();
    // The window reads and writes its layout below the temporary folder, which outlives the window
    // and so carries the file from the first one to the second.
    const QString file = home.filePath(QStringLiteral("TableConf/DealManagementmae.ini"));
    EXPECT_NE(l.MaeGrid1->indicatorStyle().background, QColor(Qt::white));
    l.MaeGrid1->setColumnVisible(QStringLiteral("memo"), false);
    l.findChild<QAction *>(QStringLiteral("ac_SettingSavemae"))->trigger();
    ASSERT_TRUE(QFile::exists(file));
    // Destroys the first window, so the next window() has to take the hidden column from the file
    // and not from memory.
    w.reset();
    TDealManagement_f &again = window();
    EXPECT_FALSE(again.MaeGrid1->isColumnVisible(QStringLiteral("memo")));
    // A white indicator marks a grid whose layout came from a saved file; before the save the same
    // grid had another colour.
    EXPECT_EQ(again.MaeGrid1->indicatorStyle().background, QColor(Qt::white));
    EXPECT_NE(again.cuGrid1->indicatorStyle().background, QColor(Qt::white)); // no file of its own
}

// Needs no database or window, as the range is worked out from the preset and the given day alone.
TEST(LedgerPresets, TheViewDateSettingGivesThePeriod)
{
    using P = app::LedgerPeriod;
    const QDate today(2024, 3, 15);
    // The "Last" presets count whole months with the current one included: six months up to March
    // 2024 start on 2023-10-01, twelve on 2023-04-01. They end today, as All does, while the
    // "This" presets run to the end of their year, quarter or month and so past today.
    const struct {
        P preset;
        QDate start, end;
    } cases[] = {
        {P::All, QDate(2000, 1, 1), today},
        {P::ThisYear, QDate(2024, 1, 1), QDate(2024, 12, 31)},
        {P::Last6Months, QDate(2023, 10, 1), today},
        {P::Last1Year, QDate(2023, 4, 1), today},
        {P::Last2Years, QDate(2022, 4, 1), today},
        {P::Last5Years, QDate(2019, 4, 1), today},
        {P::ThisQuarter, QDate(2024, 1, 1), QDate(2024, 3, 31)},
        {P::ThisMonth, QDate(2024, 3, 1), QDate(2024, 3, 31)},
    };
    for (const auto &c : cases) {
        const auto r = ledgerPresetRange(c.preset, today);
        ASSERT_TRUE(r) << int(c.preset);
        EXPECT_EQ(r->start, c.start) << int(c.preset);
        EXPECT_EQ(r->end, c.end) << int(c.preset);
    }
    // Other has no range of its own; the empty result leaves it to the caller to decide on dates.
    EXPECT_FALSE(ledgerPresetRange(P::Other, today));
}

TEST_F(Ledger, TheQuickEditorRegistersFromTheProposedCodeAndFocusesTheNewRow)
{
    // Three codes in a row, so that the number after the focused one is already taken.
    customer(QStringLiteral("A0099"), QStringLiteral("가"), 0);
    customer(QStringLiteral("A0100"), QStringLiteral("나"), 0);
    customer(QStringLiteral("A0101"), QStringLiteral("다"), 0);
    TDealManagement_f &l = window();
    EXPECT_FALSE(l.btn_cu_sav->isEnabled());
    l.cuGrid1->focusRecord(0); // A0099
    l.chb_fill->setChecked(false);
    QTest::mouseClick(l.btn_cu_new, Qt::LeftButton);
    // From A0099 the next numbers A0100 and A0101 are in use, so A0102 is proposed. The count
    // carries from 99 to 100 and the code keeps its width of four digits.
    EXPECT_EQ(l.edt_code->text(), QStringLiteral("A0102"));
    EXPECT_EQ(l.cuInsEdtCheck, QStringLiteral("i"));
    EXPECT_TRUE(l.btn_cu_sav->isEnabled());
    l.edt_nick->setFocus();
    l.edt_nick->setText(QStringLiteral("새거래처"));
    QTest::keyClick(l.edt_nick, Qt::Key_Return); // leaving it names the business too
    EXPECT_EQ(l.edt_name->text(), QStringLiteral("새거래처"));
    l.ced_won->setValue(150000);
    {
        // Collects the texts of the message boxes that come up in its scope; an empty list shows
        // that the save raised no warning.
        test::BoxAnswerer boxes;
        QTest::mouseClick(l.btn_cu_sav, Qt::LeftButton);
        EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(QLatin1Char('|')).toStdString();
    }
    // Read from the database by code, so the checks below compare the window with what was really
    // stored.
    const int key = db::scalarInt(db(), QStringLiteral("select cu_no from customer where cu_code = 'A0102'"));
    ASSERT_GT(key, 0);
    EXPECT_EQ(l.cu_no, key);
    EXPECT_EQ(db::scalarText(db(), QStringLiteral("select cu_name from customer where cu_no = :c"), {{"c", key}}),
              QStringLiteral("새거래처"));
    // A new customer has no deals, so the opening amount entered is its balance as well.
    EXPECT_EQ(db::scalarDouble(db(), QStringLiteral("select cu_nowwon from customer where cu_no = :c"), {{"c", key}}),
              150000);
    // The row is identified by key: after the reload the focus has to be on the new customer,
    // wherever the sort order put it.
    EXPECT_EQ(l.cuGrid1->value(l.cuGrid1->currentRecord(), QStringLiteral("cuno")).toInt(), key);
    EXPECT_FALSE(l.btn_cu_sav->isEnabled());

    // "수정" without a customer loaded refuses.
    QTest::mouseClick(l.btn_cu_cnc, Qt::LeftButton);
    {
        test::BoxAnswerer boxes;
        QTest::mouseClick(l.btn_cu_edt, Qt::LeftButton);
        EXPECT_EQ(boxes.texts(), QStringList{kQuickNoCustomer});
    }
    // A refused edit must not switch saving on, as there is no customer it could be written to.
    EXPECT_FALSE(l.btn_cu_sav->isEnabled());
}

// The failure is made in the database itself, so the save runs its full path. What was typed stays
// ready for another try, and the list goes on showing what is stored.
TEST_F(Ledger, AFailedQuickEditSaysSoAndKeepsSaveAndTheListRow)
{
    const int cu = customer(QStringLiteral("Q1"), QStringLiteral("가"), 0);
    TDealManagement_f &l = window();
    chooseCustomer(cu);
    QTest::mouseClick(l.btn_cu_edt, Qt::LeftButton);
    ASSERT_TRUE(l.btn_cu_sav->isEnabled());
    l.edt_nick->setText(QStringLiteral("바뀐이름"));
    db::execDirect(db(), QStringLiteral("create exception kv_test_refuse 'refused by the test'"));
    // Refuses every update of the customer table until it is dropped; reading goes on working, so
    // the list can still be shown.
    db::execDirect(db(), QStringLiteral("create trigger kv_test_refuse for customer active before update as "
                                        "begin exception kv_test_refuse; end"));
    {
        test::BoxAnswerer boxes;
        QTest::mouseClick(l.btn_cu_sav, Qt::LeftButton);
        EXPECT_EQ(boxes.texts(), QStringList{kQuickSaveFailed});
    }
    EXPECT_TRUE(l.btn_cu_sav->isEnabled());
    EXPECT_EQ(l.edt_nick->text(), QStringLiteral("바뀐이름"));
    // The list must not take over the typed name before it is stored.
    EXPECT_EQ(l.cuGrid1->value(0, QStringLiteral("nick")).toString(), QStringLiteral("가"));

    // With the trigger gone the same save succeeds without typing the name again, which shows that
    // the failed try left the editor in its edit state.
    db::execDirect(db(), QStringLiteral("drop trigger kv_test_refuse"));
    QTest::mouseClick(l.btn_cu_sav, Qt::LeftButton);
    EXPECT_EQ(l.cuGrid1->value(0, QStringLiteral("nick")).toString(), QStringLiteral("바뀐이름"));
    EXPECT_FALSE(l.btn_cu_sav->isEnabled());
}

TEST_F(Ledger, TheDealEntrysRefreshShowsTheNewBalanceInTheCustomerRow)
{
    const int cu = customer(QStringLiteral("C1"), QStringLiteral("가"), 1000, QStringLiteral("I"));
    TDealManagement_f &l = window();
    l.cuGrid1->focusRecord(0);
    QTest::keyClick(l.cuGrid1->view(), Qt::Key_Return);
    EXPECT_EQ(l.cu_no, cu);
    EXPECT_EQ(QApplication::focusWidget(), l.findChild<QWidget *>(QStringLiteral("btn_maeip")));
    test::addDealHeader(db(), QStringLiteral("A"), cu, 250, QStringLiteral("2024-03-05"));
    // What the deal entry calls after a save. No customer is chosen again, so the refresh alone
    // has to bring 1000 + 250 = 1250 into LastJan and into the list row.
    app::refreshOpener(QStringLiteral("DealManagement"));
    EXPECT_EQ(l.LastJan, 1250);
    EXPECT_EQ(l.MaeGrid1->recordCount(), 1);
    EXPECT_EQ(l.cuGrid1->value(0, QStringLiteral("nowwon")).toDouble(), 1250);
}

// After a delete to the trash, a restore, a batch collection from either ledger and a quick edit of
// 기초액, the customer row's 잔액, LastJan and the last row's 잔액 are the stored balance.
TEST_F(Ledger, BalancesOnScreenAreTheStoredOnesAfterEveryActionRestoreBatchAndQuickEdit)
{
    const int cu = customer(QStringLiteral("C1"), QStringLiteral("가"), 10000);
    const int c2 = customer(QStringLiteral("C2"), QStringLiteral("나"), 0);
    const int sale = test::addDealHeader(db(), QStringLiteral("A"), cu, 3000, QStringLiteral("2024-03-02"));
    test::addDealHeader(db(), QStringLiteral("A"), cu, 2000, QStringLiteral("2024-03-03"));
    TDealManagement_f &l = window();
    chooseCustomer(cu);
    const auto listed = [&](int customer) {
        return l.cuGrid1->value(l.cuGrid1->model().findRecord(QStringLiteral("cuno"), customer), QStringLiteral("nowwon"))
            .toDouble();
    };
    // First checks that the database itself holds the expected number, then that the list row,
    // LastJan and the last deal's balance agree with it. All deals here lie inside March, so the
    // last row shown carries the full balance.
    const auto expectStored = [&](const char *step, double expected) {
        SCOPED_TRACE(step);
        ASSERT_EQ(test::customerBalance(db(), cu), expected);
        EXPECT_EQ(listed(cu), expected);
        EXPECT_EQ(l.LastJan, expected);
        ASSERT_GT(l.MaeGrid1->recordCount(), 0);
        EXPECT_EQ(cell(l.MaeGrid1->recordCount() - 1, "sum"), expected);
    };
    // 10 000 + 3000 + 2000.
    expectStored("opened", 15000);

    click(l.MaeGrid1, recordOf(sale), QStringLiteral("supplyamt"));
    l.dealAction(QStringLiteral("ac_del"))->trigger();
    // The sale of 3000 no longer counts once it is in the trash, although it can still be
    // restored.
    expectStored("moved to the trash", 12000);

    {
        // Opened beside the ledger on the same data module. The test itself does not refresh the
        // ledger afterwards, so the restore has to do it.
        app::TDeletedDealList_f trash(dm, *folder, QDate(2024, 3, 5));
        trash.show();
        QApplication::processEvents();
        ASSERT_EQ(trash.DMSGrid1TV1->recordCount(), 1);
        trash.DMSGrid1TV1->model().setTicked(0, QStringLiteral("check"), true);
        // Has to exist before the click, since the restore's question is answered while the click
        // is still running.
        test::BoxAnswerer yes(QMessageBox::Yes);
        QTest::mouseClick(trash.btn_restore, Qt::LeftButton);
    }
    expectStored("restored", 15000);

    // The batch window saves collections of two customers and refreshes the ledger that opened it.
    host->whileOpen = [&](const QString &window) {
        if (window != QLatin1String("TPayment_f"))
            return;
        test::addDealHeader(db(), QStringLiteral("E"), cu, 4000, QStringLiteral("2024-03-05"));
        test::addDealHeader(db(), QStringLiteral("E"), c2, 500, QStringLiteral("2024-03-05"));
        // The tag set by the action names the ledger that opened the batch window, and that one
        // alone is refreshed here, as the real window would do.
        if (app::DealOpener *opener = app::dealOpener(app::callerTags.DealOpenMode == QLatin1String("DealManagement")
                                                          ? QStringLiteral("TDealManagement_f")
                                                          : QStringLiteral("TPeriodManagement_f")))
            opener->WriteContentsToGrid();
    };
    l.dealAction(QStringLiteral("ac_sugumbloc"))->trigger();
    // 15 000 - 4000. The other customer, not the chosen one, goes from 0 to -500, so the whole
    // list has to be refreshed and not just the current row.
    expectStored("batch collection", 11000);
    EXPECT_EQ(listed(c2), -500);
    {
        // Now the ledger by period is the opener and gets the refresh. The ledger by customer
        // stays open behind it and still has to show 11 000 - 4000 = 7000.
        app::TPeriodManagement_f period(dm, *folder);
        period.setActionHost(host.get());
        period.show();
        QApplication::processEvents();
        period.action(QStringLiteral("ac_sugumbloc"))->trigger();
    }
    expectStored("batch collection from the ledger by period", 7000);
    EXPECT_EQ(listed(c2), -1000);

    QTest::mouseClick(l.btn_cu_edt, Qt::LeftButton);
    // Changes the opening balance from 10 000 to 20 000. The deals add up to 3000 + 2000 - 4000 -
    // 4000 = -3000, so the balance becomes 17 000 and not the 20 000 typed.
    l.ced_won->setValue(20000);
    QTest::mouseClick(l.btn_cu_sav, Qt::LeftButton);
    expectStored("opening balance edited", 17000);
    EXPECT_EQ(host->messages, QStringList{});
}

// The title bar's drop-down buttons are off while every item of their menu is off, and come on
// by themselves when one of them does.
TEST_F(Ledger, ADropDownButtonWithNothingToOfferIsOffUntilAnItemOfItsMenuComesOn)
{
    TDealManagement_f &l = window();
    auto *print = l.findChild<QToolButton *>(QStringLiteral("btn_prt"));
    auto *excel = l.findChild<QToolButton *>(QStringLiteral("btn_excel"));
    auto *tax = l.findChild<QToolButton *>(QStringLiteral("btn_tax"));
    ASSERT_TRUE(print && excel && tax);
    EXPECT_TRUE(print->isEnabled()); // "화면" is always there
    EXPECT_TRUE(excel->isEnabled()); // its imports are there
    EXPECT_TRUE(tax->isEnabled());
    QAction *screen = l.findChild<QAction *>(QStringLiteral("ac_prt_screen"));
    // The other items of the print menu are off while no deal is chosen, so switching off this one
    // leaves the menu with nothing to offer.
    screen->setEnabled(false);
    EXPECT_FALSE(print->isEnabled());
    screen->setEnabled(true);
    EXPECT_TRUE(print->isEnabled());

    // Changing the set alone does nothing to the actions; they ask again when setActionHost is
    // called, which is why it is repeated below with the same host.
    host->unregistered = {QStringLiteral("Tsale_import_f"), QStringLiteral("Tcollection_import_f"),
                          QStringLiteral("TDiscountImport_f")};
    for (const char *w : {"THiworks_f", "THiworksE_f", "TTax_f", "TTaxE_f", "TBatchTax_f", "TBatchTaxE_f",
                          "TBatchTaxPaper_f", "TBatchTaxEPaper_f", "TSetting_f"})
        host->unregistered.insert(QLatin1String(w));
    l.setActionHost(host.get());
    EXPECT_TRUE(excel->isEnabled()) << "its exports need no other window";
    EXPECT_FALSE(tax->isEnabled());
    host->unregistered.remove(QStringLiteral("TBatchTaxPaper_f")); // deep in a submenu
    // One item that comes on inside a nested menu is enough, so the button has to look through the
    // submenus too.
    l.setActionHost(host.get());
    EXPECT_TRUE(tax->isEnabled());
}

// The window as it opens at its default size, with a customer's deals, their balances and the
// clicked sale's lines: nothing of the headers, the customer panel or the lines panel is cut.
TEST_F(Ledger, ShowsWholeAtTheDefaultSize)
{
    const int cu = customer(QStringLiteral("C0001"), QStringLiteral("가나다라상사"), 120000);
    customer(QStringLiteral("C0002"), QStringLiteral("마바사상회"), 0, QStringLiteral("I"));
    db::exec(db(), QStringLiteral("update customer set cu_daepyo = '홍길동', cu_tel1 = '02-555-1234', "
                                  "cu_subcode = '0001', cu_saupcode = '123-45-67890' where cu_no = :c"),
             {{"c", cu}});
    const int product = test::addProduct(db(), QStringLiteral("P0001"), 0);
    const int sale = test::addDealHeader(db(), QStringLiteral("A"), cu, 1234567, QStringLiteral("2024-03-02"));
    // The two lines add up to the header: 1 000 000 + 234 567 = 1 234 567, and so do the supply
    // amount and the tax set below, 1 122 334 + 112 233.
    test::addGoodsLine(db(), sale, QStringLiteral("A"), cu, product, 3, 1000000, QStringLiteral("2024-03-02"));
    test::addGoodsLine(db(), sale, QStringLiteral("A"), cu, product, 7, 234567, QStringLiteral("2024-03-02"));
    db::exec(db(), QStringLiteral("update maechul_sum set cs_myung = 'Y', cs_tax = 'Y', cs_memo = '3월 첫 납품', "
                                  "cs_supplyamt = 1122334, cs_vatamt = 112233 where cs_no = :h"),
             {{"h", sale}});
    test::addDealHeader(db(), QStringLiteral("E"), cu, 500000, QStringLiteral("2024-03-03"));
    // A negative amount, so the columns are also tried with a minus sign.
    test::addDealHeader(db(), QStringLiteral("D"), cu, -35000, QStringLiteral("2024-03-04"));
    test::addDealHeader(db(), QStringLiteral("G"), cu, 1500, QStringLiteral("2024-03-05"));
    TDealManagement_f &l = window();
    // Fixes the size that the checks below rely on; a larger default would let them pass with less
    // effort.
    EXPECT_EQ(l.size(), QSize(1010, 639));
    chooseCustomer(cu);
    click(l.MaeGrid1, recordOf(sale), QStringLiteral("supplyamt"));
    QApplication::processEvents();
    EXPECT_TRUE(l.grab().save(test::screenshotPath("dealmanagement_default.png")));

    // cutCaptions returns the headings that do not fit their column, so a failure names them.
    for (grid::Grid *g : {l.cuGrid1, l.MaeGrid1, l.mGrid1})
        EXPECT_EQ(test::cutCaptions(g), QStringList{}) << g->objectName().toStdString();
    ASSERT_EQ(l.mGrid1->recordCount(), 2);
    EXPECT_TRUE(test::showsAllWhole(l.mGrid1));
    // The panel down to the row of 종사업장번호 and 전화1, before any scrolling.
    QWidget *viewport = l.scb_customer->viewport();
    QList<QWidget *> row{l.edt_subcode, l.edt_tel1};
    for (QLabel *label : l.scb_customer->findChildren<QLabel *>())
        if (label->text() == QStringLiteral("종사업장번호") || label->text() == QStringLiteral("전화1"))
            row << label;
    // Two fields and their two labels. If a caption were changed its label would not be found, and
    // without this count the loop would pass without having checked it.
    ASSERT_EQ(row.size(), 4);
    for (QWidget *w : row)
        EXPECT_TRUE(viewport->rect().contains(QRect(w->mapTo(viewport, QPoint(0, 0)), w->size())))
            << w->objectName().toStdString();
    // Issued or not, the 발급 cells show their pictures.
    for (int r = 0; r < l.MaeGrid1->recordCount(); ++r)
        for (const char *field : {"myung", "tax"})
            EXPECT_TRUE(test::paintsPicture(l.MaeGrid1, r, QLatin1String(field))) << r << field;
}

TEST_F(Ledger, AClickInAnEmptyListAsksForACustomer)
{
    TDealManagement_f &l = window();
    ASSERT_EQ(l.cuGrid1->recordCount(), 0);
    test::BoxAnswerer boxes;
    // Called directly, because an empty list has no row that a click could hit.
    l.customerChosen(false);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("거래처LIST에서 유효한 거래처를 선택하세요.")});
    EXPECT_EQ(l.cu_cl, QStringLiteral("no"));
}

} // namespace
