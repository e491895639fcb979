// The batch statement issue: its list by period, side and employee; its window through the
// widgets (counts over the rows the filter shows, tick all, the run with "취소" and a failing
// deal); "일괄 발급" of both ledgers.

#include "statementfixture.h"

#include "app/programfolder.h"
#include "deals/entry/dealcompletion.h"
#include "deals/ledgers/dealmanagement.h"
#include "deals/ledgers/ledgerstatement.h"
#include "deals/ledgers/periodmanagement.h"
#include "documents/statements/batchinvoice.h"
#include "documents/statements/batchinvoicewindow.h"
#include "documents/statements/windows.h"
#include "platform/errors.h"
#include "platform/grid/grid.h"
#include "platform/grid/gridwidgets.h"
#include "support/boxanswerer.h"
#include "support/screenshots.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

using namespace kovantu;
using namespace kovantu::statements;

namespace {

// The window and the ledgers get this date instead of the clock's. Deals that the fixture creates
// without a date fall on it, so a period from kToday to kToday lists them.
const QDate kToday(2024, 10, 30);

// The question is compared whole, so a change to its wording in the window shows up in the tests.
// It belongs to direct printing only; a preview run asks with another text, written out where it
// is tested.
QString askedAtOnce(int n)
{
    return QStringLiteral("%1건의 거래명세서를 바로 인쇄(발급) 하도록 선택하였습니다.\n\n"
                          "지금 인쇄를 시작 하시겠습니까?")
        .arg(n);
}

// Drives the window through real mouse clicks and then reads its labels, its grids and the stored
// marks. Each test creates its deals first, then calls open() and inquire(), because the list
// stays empty until the query button is clicked.
class BatchInvoice : public test::StatementFixture {
protected:
    BatchInvoice()
    {
        app::setApplicationTitle(QStringLiteral("Kovantu"));
        ga = customer(QStringLiteral("가나상사"), 0);
        da = customer(QStringLiteral("다라상사"), 0);
    }
    // The window was built on the base fixture's dm, so it goes before the base is torn down.
    ~BatchInvoice() override { window.reset(); }

    // Each call replaces the window of the call before, so a reference kept from an earlier open()
    // dangles. Settings that choose the initial state of the widgets must be written before it.
    TBatchInvioce_f &open()
    {
        window = std::make_unique<TBatchInvioce_f>(dm, kToday);
        window->resize(1100, 680);
        window->show();
        // Lets the show and layout events run, since the click helpers compute their positions
        // from the laid out widgets.
        QApplication::processEvents();
        return *window;
    }
    // "조회" as the user clicks it.
    void inquire() { QTest::mouseClick(window->btn_view, Qt::LeftButton); }
    // Searches the model and not the view, so a row that the filter hides is still found. The
    // result is -1 when the deal is not listed at all.
    int recordOf(int header) const
    {
        return window->cxGrid1TV1->model().findRecord(QStringLiteral("no"), header);
    }
    // Takes the deal number rather than a row position, so the click lands on the right deal
    // whatever the order. A failed assertion here leaves only this helper; the calling test goes
    // on.
    void clickCell(int header, const char *field)
    {
        grid::Grid *g = window->cxGrid1TV1;
        QTreeView *v = g->view();
        // Two translations are needed: the record number becomes a view row, and the grid's column
        // number becomes the view's column. The index is invalid for a deal with no row in the
        // view.
        const QModelIndex i = g->viewModel().indexOfRecord(
            recordOf(header), grid::GridViewModel::viewColumn(g->columnIndex(QLatin1String(field))));
        ASSERT_TRUE(i.isValid());
        // visualRect() is in viewport coordinates, so the row must be scrolled into sight before
        // its centre can be clicked.
        v->scrollTo(i);
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(i).center());
    }
    // Clicks the caption of the "choice" column, which toggles the ticks of the listed rows
    // together.
    void clickTickCaption()
    {
        grid::Grid *g = window->cxGrid1TV1;
        QHeaderView *h = g->header();
        const int logical = grid::GridViewModel::viewColumn(g->columnIndex(QStringLiteral("choice")));
        const int x = h->sectionViewportPosition(logical) + h->sectionSize(logical) / 2;
        // The header draws the bands above the captions, so the click has to go below the band
        // part. With a band 20 pixels high and captions of 24, y is 20 + 12 = 32.
        const int y = g->bandHeader()->bandHeight() + g->bandHeader()->captionHeight() / 2;
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(x, y));
    }
    // The label reads "ticked/shown": "1/2" means that one of the two rows in view is ticked.
    QString counted() const { return window->lab_count->text(); }
    // Runs a batch and returns the texts of the message boxes in the order they came up. The
    // answerer must exist before the click, because the whole run, boxes included, happens inside
    // mouseClick().
    QStringList issue(QMessageBox::StandardButton answer = QMessageBox::Yes)
    {
        test::BoxAnswerer boxes(answer);
        QTest::mouseClick(window->btn_print, Qt::LeftButton);
        QApplication::processEvents();
        return boxes.texts();
    }
    // Gives the deals in the order they reached the output. A deal whose output then fails is in
    // the list too, so a test has to check the mark separately.
    std::vector<int> shownHeaders(const test::RecordingOutput &output) const
    {
        std::vector<int> h;
        for (const auto &s : output.shown)
            h.push_back(s.statement.SelectNO);
        return h;
    }

    int ga = 0, da = 0;
    std::unique_ptr<TBatchInvioce_f> window;
};

// Calls the query without a window. Sides are told apart by the header's kind: A and D are sales,
// B and C purchases.
TEST_F(BatchInvoice, ListsGoodsHeadersOfThePeriodBySideAndByTheDealsEmployee)
{
    const int own = employee;
    // A second employee is needed to show that the filter looks at the employee stored with the
    // deal and not at the customer.
    const int other = db::insertReturningKey(
        db(), QStringLiteral("insert into damdang (da_code, da_name, da_inout) values ('other', '박사원', 'I')"),
        QStringLiteral("da_no"));
    const int sale = header(QStringLiteral("A"), ga, 1100);
    const int ret = header(QStringLiteral("D"), ga, -500);
    const int buy = header(QStringLiteral("B"), da, 2200);
    // header() stores the fixture's current employee with the deal, so switching the member around
    // this one call gives the deal to the other person.
    employee = other;
    const int back = header(QStringLiteral("C"), da, -300);
    employee = own;
    header(QStringLiteral("E"), ga, 1000); // money: never listed
    // Dated on the first day of the period, which shows that the lower bound is included; the deal
    // of the 28th falls just outside.
    const int earlier = header(QStringLiteral("A"), da, 500, {}, {}, QStringLiteral("2024-10-29"));
    header(QStringLiteral("A"), ga, 700, {}, {}, QStringLiteral("2024-10-28")); // before the period

    // An empty employee means no filter by employee.
    struct Case {
        BatchSide side;
        std::optional<int> employee;
        std::vector<int> listed;
    };
    // The order counts as well: the deal of the 29th comes first although it was created after the
    // deals of the 30th, which follow in the order of their creation.
    const Case cases[] = {
        {BatchSide::All, std::nullopt, {earlier, sale, ret, buy, back}},
        {BatchSide::Sale, std::nullopt, {earlier, sale, ret}},
        {BatchSide::Purchase, std::nullopt, {buy, back}},
        {BatchSide::Purchase, own, {buy}},
        {BatchSide::All, other, {back}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.side));
        const db::RowSet rows =
            batchInvoiceList(db(), {QStringLiteral("2024-10-29"), QStringLiteral("2024-10-30"), c.side, c.employee});
        std::vector<int> listed;
        for (int r = 0; r < rows.rowCount(); ++r)
            listed.push_back(int(rows.integer(r, rows.columnIndex("cs_no"))));
        EXPECT_EQ(listed, c.listed);
    }
    // Looks at the other columns of a single row: the customer's name, the name of the deal's own
    // employee, and an amount that keeps its minus sign for a return.
    const db::RowSet one = batchInvoiceList(
        db(), {QStringLiteral("2024-10-29"), QStringLiteral("2024-10-30"), BatchSide::All, other});
    ASSERT_EQ(one.rowCount(), 1);
    EXPECT_EQ(one.string(0, one.columnIndex("cu_nick")), QStringLiteral("다라상사"));
    EXPECT_EQ(one.string(0, one.columnIndex("da_name")), QStringLiteral("박사원"));
    EXPECT_EQ(one.real(0, one.columnIndex("cs_salesum")), -300);
}

TEST_F(BatchInvoice, TheWindowListsTicksAllCountsAndShowsTheClickedDealsLines)
{
    const int a = saleOfLines(ga, 2);  // 3 300
    const int b = saleOfLines(da, 1);  // 1 100
    const int buy = header(QStringLiteral("B"), da, 5000);
    // Asks for two decimals in quantities, which is why a quantity of 1 appears as "1.00" in the
    // line grid further down.
    setSettings({{"ki_sosu_su", "2"}});
    TBatchInvioce_f &w = open();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("거래명세서 일괄 발급"));
    EXPECT_EQ(w.cmb_jong->currentText(), QStringLiteral("매출, 반품입고"));
    EXPECT_EQ(w.startdate->date(), kToday);
    EXPECT_EQ(w.enddate->date(), kToday);
    EXPECT_FALSE(w.btn_cnc->isVisible());
    EXPECT_EQ(w.cxGrid1TV1->recordCount(), 0); // empty until "조회"

    inquire();
    ASSERT_EQ(w.cxGrid1TV1->recordCount(), 2);
    // The window starts on the sales side, so the purchase of the same day is missing from the
    // list and not merely unticked.
    EXPECT_EQ(recordOf(buy), -1);
    // A query ticks the rows it lists, so the counter starts full and the sum is 3 300 + 1 100 = 4
    // 400.
    EXPECT_EQ(counted(), QStringLiteral("2/2"));
    EXPECT_EQ(w.lab_AmountSum->text(), QStringLiteral("4,400"));
    // Row numbers start at 1 and follow the list, so the deal created second has number 2.
    EXPECT_EQ(w.cxGrid1TV1->value(recordOf(b), QStringLiteral("rowno")).toInt(), 2);
    EXPECT_EQ(w.cxGrid1TV1->value(recordOf(a), QStringLiteral("gubun")).toString(), QStringLiteral("매출"));
    const grid::GridModel &m = w.cxGrid1TV1->model();
    EXPECT_EQ(m.styleOf(recordOf(a), m.columnIndex(QStringLiteral("salesum"))).foreground, QColor(Qt::blue));

    // The first glyph click unticks every row, the next ticks them again.
    clickTickCaption();
    EXPECT_EQ(counted(), QStringLiteral("0/2"));
    EXPECT_EQ(w.lab_AmountSum->text(), QStringLiteral("0"));
    clickTickCaption();
    EXPECT_EQ(counted(), QStringLiteral("2/2"));
    // Unticking the deal of 1 100 leaves 4 400 - 1 100 = 3 300 in the sum.
    clickCell(b, "choice");
    EXPECT_EQ(counted(), QStringLiteral("1/2"));
    EXPECT_EQ(w.lab_AmountSum->text(), QStringLiteral("3,300"));

    // A click outside the tick column selects the deal: SelectNO takes its number and the lower
    // grid loads its lines, two for this deal.
    clickCell(a, "cunick");
    EXPECT_EQ(w.SelectNO, a);
    ASSERT_EQ(w.cxGrid2TV1->recordCount(), 2);
    EXPECT_EQ(w.cxGrid2TV1->value(1, QStringLiteral("pummyung")).toString(), QStringLiteral("품목2"));
    EXPECT_EQ(w.cxGrid2TV1->model().displayText(0, w.cxGrid2TV1->columnIndex(QStringLiteral("salesu"))),
              QStringLiteral("1.00"));

    // Another side lists the purchases.
    w.cmb_jong->setCurrentIndex(2);
    // The new side is applied by the query, which also ticks the new rows; the single purchase
    // therefore gives "1/1".
    inquire();
    EXPECT_EQ(counted(), QStringLiteral("1/1"));
    EXPECT_EQ(m.styleOf(0, m.columnIndex(QStringLiteral("gubun"))).foreground, QColor(Qt::red));
    // Back to the sales, with a deal clicked, so that the screenshot has both grids filled.
    w.cmb_jong->setCurrentIndex(1);
    inquire();
    clickCell(a, "cunick");
    QApplication::processEvents();
    EXPECT_TRUE(w.grab().save(test::screenshotPath("batch_invoice.png")));
}

// The right da_view decides whether deals of other employees are listed. Both deals have the same
// customer, so only the deal's employee can make the difference.
TEST_F(BatchInvoice, AnEmployeeWithoutTheWholeViewListsOnlyTheDealsInHisCharge)
{
    const int own = saleOfLines(ga, 1);
    const int clerk = employee;
    employee = db::insertReturningKey(
        db(), QStringLiteral("insert into damdang (da_code, da_name, da_inout) values ('other', '박사원', 'I')"),
        QStringLiteral("da_no"));
    const int others = saleOfLines(ga, 1); // the customer is the same, the deal's employee is not
    // Puts the first employee back, because the rights below are changed for the one who signs in.
    employee = clerk;
    for (const char *view : {"Y", "N"}) {
        SCOPED_TRACE(view);
        db::exec(db(), QStringLiteral("update damdang set da_view = :v where da_no = :d"),
                 {{"v", QString::fromLatin1(view)}, {"d", clerk}});
        // The changed right must be stored before this call loads the employee, and the window is
        // opened after it. In the other order the window would work with the rights of the
        // previous round.
        dm.EmployeeSetting(QStringLiteral("clerk"));
        open();
        inquire();
        EXPECT_GE(recordOf(own), 0);
        // With "Y" the other employee's deal is listed, with "N" it is not; the clerk's own deal
        // is there both times.
        EXPECT_EQ(recordOf(others) >= 0, *view == 'Y');
    }
}

// The run lets waiting events through between deals, so a cancel click queued during the first
// statement takes effect before the second one starts.
TEST_F(BatchInvoice, CancelClickedWhileTheFirstDealPrintsLeavesTheOthersUnmarked)
{
    const int first = saleOfLines(ga, 1);
    const int second = saleOfLines(ga, 2);
    const int third = saleOfLines(da, 1);
    // Written before open(), which preselects the print choice from it.
    setSettings({{"ga_preview", "바로인쇄"}});
    test::RecordingOutput output;
    TBatchInvioce_f &w = open();
    EXPECT_EQ(w.cmb_preview->currentText(), QStringLiteral("바로인쇄"));
    inquire();

    bool cancelShown = false, issueHidden = false;
    int printing = 0;
    // Runs while a statement is being output. The button states are copied into locals because the
    // window has put its buttons back by the time issue() returns.
    output.whileShown = [&] {
        // Only the first statement queues the click.
        if (output.shown.size() != 1)
            return;
        cancelShown = w.btn_cnc->isVisible();
        issueHidden = !w.btn_print->isVisible();
        printing = w.SelectNO;
        // The user's click, waiting in the queue while the statement prints.
        QTimer::singleShot(0, w.btn_cnc, [&w] { QTest::mouseClick(w.btn_cnc, Qt::LeftButton); });
    };
    // The question is the only box: cancelling brings up no message of its own.
    EXPECT_EQ(issue(), QStringList{askedAtOnce(3)});

    EXPECT_EQ(shownHeaders(output), std::vector<int>{first});
    EXPECT_TRUE(output.shown[0].printed);
    EXPECT_EQ(output.shown[0].callerMode, QStringLiteral("BatchInvioce_Print"));
    EXPECT_TRUE(cancelShown);
    EXPECT_TRUE(issueHidden);
    EXPECT_EQ(printing, first);
    // The cancel click raises this flag, and it is still up after the run.
    EXPECT_TRUE(w.bm_exit);
    // The deal that was printing when the click came is finished and marked; cancelling only keeps
    // later deals from starting.
    EXPECT_EQ(myung(first), QStringLiteral("Y"));
    EXPECT_EQ(myung(second), QStringLiteral("N"));
    EXPECT_EQ(myung(third), QStringLiteral("N"));
    EXPECT_FALSE(w.btn_cnc->isVisible());
    EXPECT_TRUE(w.btn_print->isVisible());
}

// Both the counter and the run go by the rows in view, so a tick on a hidden row has no effect
// while the filter is on.
TEST_F(BatchInvoice, TickedRowsTheFilterHidesAreNeitherCountedNorPrinted)
{
    const int shownTicked = saleOfLines(ga, 1);
    const int shownUnticked = saleOfLines(ga, 2);
    const int hiddenTicked = saleOfLines(da, 3);
    test::RecordingOutput output;
    TBatchInvioce_f &w = open();
    // No print setting was written here, and the window then starts on preview.
    EXPECT_EQ(w.cmb_preview->currentText(), QStringLiteral("미리보기"));
    inquire();
    clickCell(shownUnticked, "choice");
    // Two of the three deals remain in view and one of them was just unticked, hence "1/2" and the
    // 1 100 of the other.
    w.cxGrid1TV1->setFilterText(QStringLiteral("cunick"), QStringLiteral("가나상사"));
    EXPECT_EQ(counted(), QStringLiteral("1/2"));
    EXPECT_EQ(w.lab_AmountSum->text(), QStringLiteral("1,100"));
    // The hidden row keeps its tick. Its deal is therefore left out of the run because of the
    // filter, not because the tick was lost.
    EXPECT_TRUE(w.cxGrid1TV1->model().isTicked(recordOf(hiddenTicked), QStringLiteral("choice")));

    EXPECT_TRUE(issue(QMessageBox::No).size() == 1); // "아니오": nothing happens
    EXPECT_TRUE(output.shown.empty());

    EXPECT_EQ(issue(), QStringList{QStringLiteral("1건의 거래명세서를 미리보기 후 인쇄(발급) 하도록 선택하였습니다.\n\n"
                                                  "지금 미리보기 후 인쇄를 시작 하시겠습니까?")});
    // Only one deal comes out, the same number as the question announced.
    EXPECT_EQ(shownHeaders(output), std::vector<int>{shownTicked});
    // In preview mode nothing goes to the printer directly, yet the deal is marked as issued just
    // as in a printing run.
    EXPECT_FALSE(output.shown[0].printed);
    EXPECT_EQ(output.shown[0].callerMode, QStringLiteral("BatchInvioce_Preview"));
    EXPECT_EQ(myung(shownTicked), QStringLiteral("Y"));
    EXPECT_EQ(myung(shownUnticked), QStringLiteral("N"));
    EXPECT_EQ(myung(hiddenTicked), QStringLiteral("N"));
}

// Each deal is settled on its own: a failure undoes nothing that was finished before it, and no
// later deal is started.
TEST_F(BatchInvoice, AFailingDealStopsTheBatchAndKeepsTheDealsBeforeIt)
{
    const int first = saleOfLines(ga, 1);
    const int second = saleOfLines(ga, 2);
    const int third = saleOfLines(da, 1);
    test::RecordingOutput output;
    output.whileShown = [&] {
        // The statement is recorded before this callback runs, so a size of 2 means that the
        // second deal is the one being output.
        if (output.shown.size() == 2)
            throw std::runtime_error("the printer jammed");
    };
    TBatchInvioce_f &w = open();
    // Here the choice is made in the window itself, without a stored setting.
    w.cmb_preview->setCurrentText(QStringLiteral("바로인쇄"));
    inquire();
    // Two boxes are expected in this order: the question, then the general failure message, which
    // does not carry the text of the exception.
    EXPECT_EQ(issue(), (QStringList{askedAtOnce(3), kStatementIssueFailed}));
    EXPECT_EQ(shownHeaders(output), (std::vector<int>{first, second}));
    EXPECT_EQ(myung(first), QStringLiteral("Y"));
    // The second deal reached the output but has no mark, so showing a statement is not enough to
    // mark it.
    EXPECT_EQ(myung(second), QStringLiteral("N"));
    EXPECT_EQ(myung(third), QStringLiteral("N"));
    // The buttons must return to their idle state after a failure too, or no further run could be
    // started.
    EXPECT_FALSE(w.btn_cnc->isVisible());
    EXPECT_TRUE(w.btn_print->isVisible());

    // A layout no window prints is refused before the question; nothing is marked.
    setSettings({{"ga_newpaper", "6"}});
    // Drops the two statements of the failed run, so that the check for an empty list speaks of
    // the next run only.
    output.shown.clear();
    // The window is still the one opened before the layout changed, so the layout is read when the
    // run starts and not when the window opens.
    EXPECT_EQ(issue(), QStringList{app::kStatementLayoutUnknown});
    EXPECT_TRUE(output.shown.empty());
    EXPECT_EQ(myung(third), QStringLiteral("N"));
}

// Two settings can supply the initial choice, and the paper layout decides which. Layouts 0 and 3
// follow ga_preview, layouts 4 and 7 follow ga_newmethod.
TEST_F(BatchInvoice, ThePrintChoiceFollowsTheSettingOfTheLayoutKind)
{
    struct Case {
        const char *paper, *preview, *method, *shown;
    };
    // The two settings differ in each row, so reading the wrong one gives a wrong result. In the
    // row for layout 3 ga_preview is empty, and the choice falls back to preview although
    // ga_newmethod says direct printing.
    const Case cases[] = {{"0", "바로인쇄", "미리보기", "바로인쇄"},
                          {"3", "", "바로인쇄", "미리보기"},
                          {"4", "바로인쇄", "미리보기", "미리보기"},
                          {"7", "미리보기", "바로인쇄", "바로인쇄"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.paper);
        setSettings({{"ga_newpaper", QString::fromUtf8(c.paper)},
                     {"ga_preview", QString::fromUtf8(c.preview)},
                     {"ga_newmethod", QString::fromUtf8(c.method)}});
        EXPECT_EQ(open().cmb_preview->currentText(), QString::fromUtf8(c.shown));
    }
}

// "일괄 발급" from the ledgers' statement menu.
class LedgerBatchIssue : public BatchInvoice {
protected:
    // The hooks must be registered before a ledger is constructed, because the ledger enables its
    // batch action according to them. The rights come last and sign the employee in.
    LedgerBatchIssue()
    {
        app::registerStatementWindows();
        folder = std::make_unique<app::ProgramFolder>(home.path());
        setSettings({{"ki_viewdate", "이번달"}, {"ki_orderby", "코드순"}, {"ki_cu_where", "거래처"},
                     {"ki_cu_language", "한국어"}});
        rights(QStringLiteral("Y"));
    }
    // The ledgers go first, while the hooks they were built with still exist. The hooks are
    // global, so they are emptied here to keep them from reaching into other tests.
    ~LedgerBatchIssue() override
    {
        byPeriod.reset();
        byCustomer.reset();
        statementWindowHooks() = {};
        app::dealDocumentHooks() = {};
        ledgers::ledgerStatementHooks() = {};
    }
    // Changes only the right to issue statements and keeps the other three on. Storing it is not
    // enough: the employee is loaded again so that dm works with the new value.
    void rights(const QString &specification)
    {
        db::exec(db(), QStringLiteral("update damdang set da_deal = 'Y', da_view = 'Y', da_total = 'Y',"
                                      " da_specification = :s where da_no = :d"),
                 {{"s", specification}, {"d", employee}});
        dm.EmployeeSetting(QStringLiteral("clerk"));
    }
    // Finds the action by its object name; the result is null if the ledger has no such action.
    static QAction *batchAction(QWidget *ledger)
    {
        return ledger->findChild<QAction *>(QStringLiteral("ac_myungse3"));
    }

    // The order of these members matters. They are destroyed from last to first, so the ledgers go
    // before the folder object they refer to, and that goes before the directory on disk.
    QTemporaryDir home;
    std::unique_ptr<app::ProgramFolder> folder;
    std::unique_ptr<app::TPeriodManagement_f> byPeriod;
    std::unique_ptr<ledgers::TDealManagement_f> byCustomer;
};

TEST_F(LedgerBatchIssue, ThePeriodLedgerOpensTheWindowWhichPreviewsEachTickedDealInTurn)
{
    const int a = saleOfLines(ga, 1);
    const int b = saleOfLines(da, 2);
    test::RecordingOutput output;
    byPeriod = std::make_unique<app::TPeriodManagement_f>(dm, *folder);
    // Set before the ledger is shown, so that its period contains the deals of kToday whatever the
    // real date is.
    byPeriod->setToday(kToday);
    byPeriod->show();
    QApplication::processEvents();
    ASSERT_EQ(byPeriod->ViGrid1TV1->recordCount(), 2);
    QAction *action = batchAction(byPeriod.get());
    ASSERT_TRUE(action && action->isEnabled());

    bool opened = false;
    QStringList asked;
    // trigger() does not return while the modal window is open, so the work inside the window must
    // be queued beforehand. The timer fires in the window's own event loop.
    QTimer::singleShot(0, [&] {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            auto *w = qobject_cast<TBatchInvioce_f *>(top);
            if (!w || !w->isVisible())
                continue;
            // Stays false if the window never appears, is not modal or has another title, so the
            // check after trigger() covers these three cases.
            opened = w->isModal() && w->windowTitle() == QStringLiteral("거래명세서 일괄 발급");
            // Sets both dates explicitly, so the list does not depend on the period the window
            // opened with.
            w->startdate->setDate(kToday);
            w->enddate->setDate(kToday);
            QTest::mouseClick(w->btn_view, Qt::LeftButton);
            {
                // The answerer lives only for this block and is gone before the window is closed.
                test::BoxAnswerer boxes(QMessageBox::Yes);
                QTest::mouseClick(w->btn_print, Qt::LeftButton);
                asked = boxes.texts();
            }
            // Closing the window ends its event loop and lets trigger() return.
            QTest::mouseClick(w->btn_ext, Qt::LeftButton);
        }
    });
    action->trigger();
    EXPECT_TRUE(opened);
    // One question covers the whole batch, even though each of the two deals is previewed
    // separately.
    EXPECT_EQ(asked.size(), 1);
    EXPECT_EQ(shownHeaders(output), (std::vector<int>{a, b}));
    for (const auto &s : output.shown)
        EXPECT_EQ(s.callerMode, QStringLiteral("BatchInvioce_Preview"));
    EXPECT_EQ(myung(a), QStringLiteral("Y"));
    EXPECT_EQ(myung(b), QStringLiteral("Y"));
    // The ledger is not reloaded: it shows the old marks.
    EXPECT_FALSE(byPeriod->ViGrid1TV1->value(0, QStringLiteral("myung")).toBool());

    // Without the right the window does not open.
    rights(QStringLiteral("N"));
    test::BoxAnswerer boxes;
    // The same ledger and the same action are used after the right was withdrawn, so the right is
    // checked when the action is triggered and not only when the ledger is built.
    action->trigger();
    EXPECT_EQ(boxes.texts(), QStringList{app::kPermissionRefused});
}

// Whether the action is available depends on the hooks present when the ledger is constructed.
TEST_F(LedgerBatchIssue, TheCustomerLedgerOffersItAndWithoutTheLibraryBothKeepItOff)
{
    byCustomer = std::make_unique<ledgers::TDealManagement_f>(dm, *folder, kToday);
    EXPECT_TRUE(batchAction(byCustomer.get())->isEnabled());
    byCustomer.reset();
    // The hooks are emptied between two constructions, so both new ledgers are built without them;
    // the one that had them is already gone.
    ledgers::ledgerStatementHooks() = {};
    byCustomer = std::make_unique<ledgers::TDealManagement_f>(dm, *folder, kToday);
    byPeriod = std::make_unique<app::TPeriodManagement_f>(dm, *folder);
    EXPECT_FALSE(batchAction(byCustomer.get())->isEnabled());
    EXPECT_FALSE(batchAction(byPeriod.get())->isEnabled());
}

} // namespace
