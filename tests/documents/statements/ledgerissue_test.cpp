// "건별 발급" of both ledgers through their widgets: the clicked deal's statement in the real
// preview or to the (recorded) printer, the goods header marked, the list refreshed.

#include "statementfixture.h"

#include "app/programfolder.h"
#include "deals/entry/dealcompletion.h"
#include "deals/ledgers/dealmanagement.h"
#include "deals/ledgers/ledgerstatement.h"
#include "deals/ledgers/periodmanagement.h"
#include "documents/statements/ledgerissue.h"
#include "documents/statements/windows.h"
#include "platform/grid/grid.h"
#include "platform/report/preview.h"
#include "support/boxanswerer.h"
#include "support/screenshots.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

using namespace kovantu;
using namespace kovantu::statements;

namespace {

const QDate kToday(2024, 10, 30);

// Fixture for issuing one deal's statement from either ledger. The constructor prepares windows,
// settings, rights, a customer and a book; each test adds its own deals and only then asks for a
// ledger, which is built on that first call. Clicking a deal sets the ledger's SelectNO, and the
// statement button works from it. Results are checked in the database through myung() and in the
// list through listedIssued().
class LedgerIssue : public test::StatementFixture {
protected:
    LedgerIssue()
    {
        app::setApplicationTitle(QStringLiteral("Kovantu"));
        // Must precede the first ledger, whose statement button is disabled while the hooks are
        // empty.
        app::registerStatementWindows();
        folder = std::make_unique<app::ProgramFolder>(home.path());
        setSettings({{"ki_viewdate", "이번달"}, {"ki_orderby", "코드순"}, {"ki_cu_where", "거래처"},
                     {"ki_cu_language", "한국어"}});
        rights(QStringLiteral("Y"));
        cu = customer(QStringLiteral("가나상사"), 0);
        book = test::addBook(db(), QStringLiteral("B1"), 0);
    }
    // The ledgers are closed before the hooks are emptied, and both happen before the folder and
    // the base fixture go. Emptying the hooks keeps this registration out of the next test.
    ~LedgerIssue() override
    {
        byCustomer.reset();
        byPeriod.reset();
        statementWindowHooks() = {};
        app::dealDocumentHooks() = {};
        ledgers::ledgerStatementHooks() = {};
    }
    // Only the statement right varies; the other three stay granted, so a refusal can come from
    // this one alone. EmployeeSetting follows the update so that a ledger already open meets the
    // new right at its next click.
    void rights(const QString &specification)
    {
        db::exec(db(), QStringLiteral("update damdang set da_deal = 'Y', da_view = 'Y', da_total = 'Y',"
                                      " da_specification = :s where da_no = :d"),
                 {{"s", specification}, {"d", employee}});
        dm.EmployeeSetting(QStringLiteral("clerk"));
    }
    // A sale of two lines with a collection of 1 000 in one group.
    void saleWithCollection(const QString &maech)
    {
        // Both headers get the same maech, and that shared value makes them one group. The cash
        // row repeats the header's amount, customer and kind.
        goods = saleOfLines(cu, 2, maech);
        money = header(QStringLiteral("E"), cu, 1000, maech);
        test::addCashRow(db(), money, QStringLiteral("E"), cu, book, 1000, QStringLiteral("2024-10-30"));
    }

    // Built on first use, so deals and settings stored earlier in the test are there when it
    // loads. After byCustomer.reset() the next call builds a new ledger, which then meets the
    // hooks as they are at that moment.
    ledgers::TDealManagement_f &customerLedger()
    {
        if (!byCustomer) {
            byCustomer = std::make_unique<ledgers::TDealManagement_f>(dm, *folder, kToday);
            byCustomer->resize(1100, 700);
            byCustomer->show();
            QApplication::processEvents();
        }
        return *byCustomer;
    }
    // The day is given through setToday before show, as this constructor takes none.
    app::TPeriodManagement_f &periodLedger()
    {
        if (!byPeriod) {
            byPeriod = std::make_unique<app::TPeriodManagement_f>(dm, *folder);
            byPeriod->setToday(kToday);
            byPeriod->show();
            QApplication::processEvents();
        }
        return *byPeriod;
    }
    // Goes through the view with a real mouse event. The cell is scrolled into view first, since a
    // click outside the viewport would miss it.
    static void click(grid::Grid *g, int record, const QString &field)
    {
        QTreeView *v = g->view();
        const QModelIndex i = g->viewModel().indexOfRecord(record, grid::GridViewModel::viewColumn(g->columnIndex(field)));
        ASSERT_TRUE(i.isValid());
        v->scrollTo(i);
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(i).center());
    }
    void chooseCustomer()
    {
        const int record = customerLedger().cuGrid1->model().findRecord(QStringLiteral("cuno"), cu);
        ASSERT_GE(record, 0);
        click(customerLedger().cuGrid1, record, QStringLiteral("nick"));
    }
    // Needs chooseCustomer first: the deal list holds the chosen customer's deals, and without it
    // the header would not be found. The assertion ends only this helper, so tests check SelectNO
    // themselves where it matters.
    void clickDeal(int header)
    {
        grid::Grid *g = customerLedger().MaeGrid1;
        const int record = g->model().findRecord(QStringLiteral("no"), header);
        ASSERT_GE(record, 0);
        click(g, record, QStringLiteral("supplyamt"));
    }
    // Looks at the loaded list, not the database, so that a missing refresh shows up as a
    // difference from myung().
    bool listedIssued(grid::Grid *g, int header)
    {
        return g->value(g->model().findRecord(QStringLiteral("no"), header), QStringLiteral("myung")).toBool();
    }
    // Both ledgers give the button the same object name, so one lookup serves either.
    static QToolButton *statementButton(QWidget *ledger)
    {
        return ledger->findChild<QToolButton *>(QStringLiteral("btn_myungse"));
    }

    // First of the members, so it is removed last, after the folder and ledgers that depend on its
    // path.
    QTemporaryDir home;
    std::unique_ptr<app::ProgramFolder> folder;
    std::unique_ptr<ledgers::TDealManagement_f> byCustomer;
    std::unique_ptr<app::TPeriodManagement_f> byPeriod;
    int cu = 0, book = 0, goods = 0, money = 0;
};

// The collection is clicked, but the statement is built for its whole group, so the mark lands on
// the sale header and not on the clicked one.
TEST_F(LedgerIssue, ByCustomerTheClickedCollectionPreviewsTheGroupAndMarksItsSale)
{
    saleWithCollection(QStringLiteral("L1"));
    ledgers::TDealManagement_f &l = customerLedger();
    chooseCustomer();
    clickDeal(money);
    ASSERT_EQ(l.SelectNO, money);

    // The real preview, closed the way a user closes it.
    QString pageLabel;
    bool maximised = false, wholePage = false;
    // The preview blocks inside button->click(), so everything about it is read from this timer,
    // started beforehand. No RecordingOutput is set up here, which lets the real preview open.
    QTimer closer;
    closer.setInterval(30);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *preview = qobject_cast<report::PreviewWindow *>(w);
            if (!preview || !preview->isVisible())
                continue;
            closer.stop();
            // Copied into locals because the preview is closed a few lines below and its labels
            // cannot be read after click returns.
            pageLabel = preview->findChild<QLabel *>(QStringLiteral("lab_page"))->text();
            maximised = preview->isMaximized();
            const QSize page = preview->findChild<QLabel *>(QStringLiteral("img_page"))->size();
            const QSize room = preview->findChild<QWidget *>(QStringLiteral("sc_pages"))->size();
            // The page must fit the scroll area in both directions; fitting the width alone would
            // not show the whole page.
            wholePage = page.width() <= room.width() && page.height() <= room.height();
            EXPECT_TRUE(preview->grab().save(test::screenshotPath("statement_preview.png")));
            preview->findChild<QAction *>(QStringLiteral("ac_close"))->trigger();
        }
    });
    closer.start();
    QToolButton *button = statementButton(&l);
    ASSERT_TRUE(button->isEnabled());
    button->click();
    // Covers the case where no preview appeared: the timer would otherwise keep polling during the
    // checks below.
    closer.stop();

    EXPECT_EQ(pageLabel, QStringLiteral("1 / 1"));
    EXPECT_TRUE(maximised);
    EXPECT_TRUE(wholePage); // the page zoomed to fit
    EXPECT_EQ(app::callerTags.PrintCallerMode, QStringLiteral("DealManagement_Preview"));
    EXPECT_EQ(myung(goods), QStringLiteral("Y"));
    EXPECT_EQ(myung(money), QStringLiteral("N"));
    // The list shows what was written, and the clicked row stays the clicked one.
    EXPECT_TRUE(listedIssued(l.MaeGrid1, goods));
    EXPECT_FALSE(listedIssued(l.MaeGrid1, money));
    // The refresh reloads the list, so the selection is checked twice: by deal number and by the
    // record the grid now has as current.
    EXPECT_EQ(l.SelectNO, money);
    EXPECT_EQ(l.MaeGrid1->currentRecord(), l.MaeGrid1->model().findRecord(QStringLiteral("no"), money));
}

// Goes through the refusals in turn: no deal clicked, no right, no layout window. Each block has
// its own BoxAnswerer, so its texts hold that block's message alone.
TEST_F(LedgerIssue, RefusalsLeaveEverythingUnmarked)
{
    saleWithCollection(QStringLiteral("L2"));
    test::RecordingOutput output;
    ledgers::TDealManagement_f &l = customerLedger();
    chooseCustomer();
    QToolButton *button = statementButton(&l);
    {
        test::BoxAnswerer boxes;
        button->click(); // no deal clicked yet
        QApplication::processEvents();
        EXPECT_EQ(boxes.texts(), QStringList{kNoDealClicked});
    }
    clickDeal(goods);
    {
        // Withdrawn while the ledger is open, which shows that the right is examined at the click.
        // It is granted again before the next block, or that click would stop at the permission
        // message and not reach the layout check.
        rights(QStringLiteral("N"));
        test::BoxAnswerer boxes;
        button->click();
        EXPECT_EQ(boxes.texts(), QStringList{app::kPermissionRefused});
        rights(QStringLiteral("Y"));
    }
    {
        setSettings({{"ga_newpaper", "6"}}); // a template layout whose window is not there
        // With the hook empty, the chosen layout has no window to open, and the refusal has to
        // come before anything is marked or shown.
        statementWindowHooks().templateStatement = nullptr;
        test::BoxAnswerer boxes;
        button->click();
        EXPECT_EQ(boxes.texts(), QStringList{app::kStatementLayoutUnknown});
    }
    EXPECT_TRUE(output.shown.empty());
    EXPECT_EQ(myung(goods), QStringLiteral("N"));

    // Without the statements library the action stays off.
    byCustomer.reset();
    ledgers::ledgerStatementHooks() = {};
    EXPECT_FALSE(statementButton(&customerLedger())->isEnabled());
    app::registerStatementWindows();
}

// Runs a grouped return through direct printing, then lets the printer fail on a separate sale in
// the same open ledger.
TEST_F(LedgerIssue, ByPeriodAReturnPrintsAtOnceAndAFailedMarkShowsNoTick)
{
    // The amounts agree with the line: -2 x 1,000 = -2,000, and a tenth of tax makes -2,200. The
    // refund has the same total and the same maech, so return and refund form one group.
    const int ret = header(QStringLiteral("D"), cu, -2200, QStringLiteral("L3"));
    line(ret, cu, QStringLiteral("D"), QStringLiteral("반품"), -2, 1000);
    const int refund = header(QStringLiteral("E"), cu, -2200, QStringLiteral("L3"));
    test::addCashRow(db(), refund, QStringLiteral("E"), cu, book, -2200, QStringLiteral("2024-10-30"));
    const int other = saleOfLines(cu, 1);
    // The first setting picks the layout whose window is checked below; the second sends the
    // statement straight to the printer, which also changes the caller mode from Preview to Print.
    setSettings({{"ga_newpaper", "3"}, {"ga_preview", "바로인쇄"}});
    test::RecordingOutput output;

    app::TPeriodManagement_f &p = periodLedger();
    // One record per deal header: the return, the refund and the separate sale.
    ASSERT_EQ(p.ViGrid1TV1->recordCount(), 3);
    // The refund is clicked, yet the printed row is the returned goods, because the statement
    // takes in the whole group.
    click(p.ViGrid1TV1, p.ViGrid1TV1->model().findRecord(QStringLiteral("no"), refund), QStringLiteral("nick"));
    ASSERT_EQ(p.SelectNO, refund);
    statementButton(&p)->click();
    ASSERT_EQ(output.shown.size(), 1u);
    EXPECT_EQ(output.shown[0].window, QStringLiteral("Tmyungse2_f"));
    EXPECT_TRUE(output.shown[0].printed);
    EXPECT_EQ(output.shown[0].callerMode, QStringLiteral("PeriodManagement_Print"));
    EXPECT_EQ(output.shown[0].statement.pages[0].rows[0].text, QStringLiteral("반품 - 10mm - EA"));
    EXPECT_EQ(myung(ret), QStringLiteral("Y")); // a grouped return is marked
    EXPECT_EQ(myung(refund), QStringLiteral("N"));
    EXPECT_TRUE(listedIssued(p.ViGrid1TV1, ret));
    EXPECT_FALSE(listedIssued(p.ViGrid1TV1, refund));

    // The printer fails: the message, and the list shows no mark.
    click(p.ViGrid1TV1, p.ViGrid1TV1->model().findRecord(QStringLiteral("no"), other), QStringLiteral("nick"));
    // Switched on only now, so the first print succeeds and the same output object then fails the
    // second.
    output.failPrint = true;
    {
        test::BoxAnswerer boxes;
        statementButton(&p)->click();
        EXPECT_EQ(boxes.texts(), QStringList{kStatementIssueFailed});
    }
    EXPECT_EQ(myung(other), QStringLiteral("N"));
    // Database and list must agree after the failure: no mark stored and no tick shown, while the
    // clicked deal stays selected for another attempt.
    EXPECT_FALSE(listedIssued(p.ViGrid1TV1, other));
    EXPECT_EQ(p.SelectNO, other);
}

} // namespace
