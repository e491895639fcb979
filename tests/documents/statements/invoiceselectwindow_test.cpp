// "선택 발급" through the ledgers' widgets: the window opens on the clicked deal, ticks change
// its totals, "발급" marks and previews, the ledger shows the flags after the transaction.

#include "selectfixture.h"

#include "app/datehelpers.h"
#include "app/programfolder.h"
#include "deals/entry/dealcompletion.h"
#include "deals/ledgers/dealmanagement.h"
#include "deals/ledgers/ledgerstatement.h"
#include "deals/ledgers/periodmanagement.h"
#include "documents/statements/invoiceselectwindow.h"
#include "documents/statements/windows.h"
#include "platform/grid/grid.h"
#include "support/boxanswerer.h"
#include "platform/text/numberformat.h"
#include "support/screenshots.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

using namespace kovantu;
using namespace kovantu::statements;

namespace {

const QDate kToday(2024, 10, 30);

// Fixture for the selective issue window. The constructor registers the statement windows, writes
// settings and rights, and stores one customer with a sale, a collection and a discount. A test
// then opens a ledger, queues its checks with whenOpen and triggers the ledger's action. The
// window blocks inside that trigger, so the checks run from a timer while it is open, and the
// ledger is examined after trigger returns.
class SelectWindow : public test::SelectFixture {
protected:
    SelectWindow()
    {
        app::setApplicationTitle(QStringLiteral("Kovantu"));
        // Fills the hooks through which the ledgers reach the statement windows. It has to run
        // before a ledger is built, because the ledger's statement action stays disabled without
        // them.
        app::registerStatementWindows();
        folder = std::make_unique<app::ProgramFolder>(home.path());
        setSettings({{"ki_viewdate", "이번달"}, {"ki_orderby", "코드순"}, {"ki_cu_where", "거래처"},
                     {"ki_cu_language", "한국어"}});
        // The rights go into the employee's row first and EmployeeSetting runs after, so that dm
        // works with the updated row.
        db::exec(db(), QStringLiteral("update damdang set da_deal = 'Y', da_view = 'Y', da_total = 'Y',"
                                      " da_specification = 'Y' where da_no = :d"),
                 {{"d", employee}});
        dm.EmployeeSetting(QStringLiteral("clerk"));
        cu = customer(QStringLiteral("가나상사"), 100000);
        // These three deals become the window's four rows: two goods lines, one collection and one
        // discount. The discount lowers the sales sum, so with all rows ticked it is 30,000 +
        // 20,000 - 1,000 = 49,000, against 10,000 collected.
        sale = goodsDeal(cu, QStringLiteral("A"), {30000, 20000});
        money = cashDeal(cu, QStringLiteral("E"), 10000);
        discount = cashDeal(cu, QStringLiteral("G"), 1000);
    }
    // The ledgers go first, while dm, the folder and the hooks they were built with still exist.
    // The hooks live outside the fixture, so they are emptied here to keep one test's registration
    // from reaching the next.
    ~SelectWindow() override
    {
        byCustomer.reset();
        byPeriod.reset();
        statementWindowHooks() = {};
        app::dealDocumentHooks() = {};
        ledgers::ledgerStatementHooks() = {};
    }
    // Clicks a cell with a real mouse event, so the grid reacts as it does for a user. The record
    // number and field name are mapped to the view's own index, and the cell is scrolled into view
    // first because visualRect must lie inside the viewport for the click to land. A failed
    // assertion leaves only this helper, not the calling test.
    static void click(grid::Grid *g, int record, const QString &field)
    {
        QTreeView *v = g->view();
        const QModelIndex i = g->viewModel().indexOfRecord(record, grid::GridViewModel::viewColumn(g->columnIndex(field)));
        ASSERT_TRUE(i.isValid());
        v->scrollTo(i);
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(i).center());
    }
    // Built on the first call and reused afterwards, so a test can add customers, deals and
    // settings before the ledger loads them. Events are processed after show so that the grids are
    // laid out before anything is clicked.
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
    // Reads the flag from the grid's loaded record rather than from the database, so it turns true
    // only once the list has been refreshed. The deal must be listed in the grid.
    bool listedIssued(grid::Grid *g, int header)
    {
        return g->value(g->model().findRecord(QStringLiteral("no"), header), QStringLiteral("myung")).toBool();
    }
    // Runs `work` on the selective window once it is shown, then closes it with "닫기".
    void whenOpen(std::function<void(TInvoiceSelect_f &)> work)
    {
        // Must be queued before the action is triggered, since trigger does not return until the
        // window closes. Polling spares the test from knowing when the window appears.
        auto *timer = new QTimer;
        timer->setInterval(20);
        QObject::connect(timer, &QTimer::timeout, [timer, work] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                auto *window = qobject_cast<TInvoiceSelect_f *>(w);
                if (!window || !window->isVisible())
                    continue;
                // Stopped before the work starts: the work opens boxes and pickers that run their
                // own event loops, and a live timer would fire in them and start the same work
                // again.
                timer->stop();
                timer->deleteLater();
                work(*window);
                // Also reached when an ASSERT inside the work fails, because that returns only
                // from the lambda. The window therefore still closes and the blocked trigger can
                // return.
                window->btn_ext->click();
                return;
            }
        });
        timer->start();
    }

    // Declared before the folder and the ledgers, so it is destroyed after them and the directory
    // outlasts the objects that use its path.
    QTemporaryDir home;
    std::unique_ptr<app::ProgramFolder> folder;
    std::unique_ptr<ledgers::TDealManagement_f> byCustomer;
    std::unique_ptr<app::TPeriodManagement_f> byPeriod;
    // Database numbers: cu is the customer's, the other three are the deal headers' and match the
    // ledger grid's "no" field.
    int cu = 0, sale = 0, money = 0, discount = 0;
};

TEST_F(SelectWindow, FromTheLedgerByCustomerTicksTotalsIssueAndTheRefreshedList)
{
    ledgers::TDealManagement_f &l = customerLedger();
    // The customer comes first, because that click fills the deal list. The deal click then sets
    // SelectNO, from which the window takes its dates.
    click(l.cuGrid1, l.cuGrid1->model().findRecord(QStringLiteral("cuno"), cu), QStringLiteral("nick"));
    click(l.MaeGrid1, l.MaeGrid1->model().findRecord(QStringLiteral("no"), sale), QStringLiteral("supplyamt"));
    ASSERT_EQ(l.SelectNO, sale);
    QAction *action = l.findChild<QAction *>(QStringLiteral("ac_myungse2"));
    ASSERT_TRUE(action);
    ASSERT_TRUE(action->isEnabled());

    // Takes the place of the preview and the printer and records each statement handed over. It is
    // declared outside the queued work so that it lives until trigger has returned.
    test::RecordingOutput output;
    bool listedDuringPreview = false;
    // Sampled while the statement is being shown. A look at the grid after trigger could not tell
    // whether the refresh came before or after the statement.
    output.whileShown = [&] { listedDuringPreview = listedIssued(l.MaeGrid1, sale); };
    bool ran = false;
    whenOpen([&](TInvoiceSelect_f &w) {
        ran = true;
        EXPECT_EQ(w.windowTitle(), QStringLiteral("거래명세서 선택 발급"));
        // Both ends are the clicked deal's date. Without a clicked deal the range would start on
        // the first of the month.
        EXPECT_EQ(w.startdate->date(), kToday);
        EXPECT_EQ(w.enddate->date(), kToday);
        EXPECT_EQ(w.cmb_gubun->currentText(), QStringLiteral("매출"));
        EXPECT_EQ(w.edt_cu->text(), QStringLiteral("가나상사"));
        EXPECT_EQ(w.edt_tel1->text(), QStringLiteral("051-000-1111"));
        EXPECT_EQ(w.edt_cuno->text(), QString::number(cu));
        ASSERT_EQ(w.cxGrid1TV1->recordCount(), 4);
        EXPECT_EQ(w.lab_count->text(), QStringLiteral("4/4"));
        EXPECT_EQ(w.ced_sum->text(), QStringLiteral("49,000"));
        EXPECT_EQ(w.ced_susum->text(), QStringLiteral("10,000"));
        const double balance = QString(w.edt_balance->text()).remove(QLatin1Char(',')).toDouble();
        EXPECT_DOUBLE_EQ(balance, nowwon(cu));
        // The previous balance is worked backwards from the present one: ticked sales are taken
        // off and ticked collections put back, here balance - 49,000 + 10,000.
        EXPECT_EQ(w.edt_lbalance->text(), text::formatNumber(balance - 49000 + 10000, 0));
        EXPECT_TRUE(w.grab().save(test::screenshotPath("invoiceselect_window.png")));

        // Unticking the 20 000 line by its box.
        click(w.cxGrid1TV1, 1, QStringLiteral("cxGrid1TV1CHOICE"));
        QApplication::processEvents();
        EXPECT_FALSE(w.cxGrid1TV1->model().isTicked(1, QStringLiteral("cxGrid1TV1CHOICE")));
        EXPECT_EQ(w.lab_count->text(), QStringLiteral("3/4"));
        EXPECT_EQ(w.ced_sum->text(), QStringLiteral("29,000"));
        // Unticking a sale lowers the present balance by its amount and leaves the previous one
        // alone: (balance - 20,000) - 29,000 + 10,000 is still balance - 39,000.
        EXPECT_EQ(w.edt_balance->text(), text::formatNumber(balance - 20000, 0));

        // A typed present balance moves the previous one at once.
        w.edt_balance->selectAll();
        QTest::keyClicks(w.edt_balance, QStringLiteral("-5000"));
        // The same formula run from the typed figure: -5,000 - 29,000 + 10,000 = -24,000. A
        // negative result is drawn in red.
        EXPECT_EQ(w.edt_lbalance->text(), QStringLiteral("-24,000"));
        EXPECT_EQ(w.edt_lbalance->palette().color(QPalette::Text), QColor(Qt::red));

        w.btn_prt->click();
        ASSERT_EQ(output.shown.size(), 1u);
        const BandStatement &st = output.shown[0].statement;
        EXPECT_EQ(output.shown[0].window, QStringLiteral("Tmyungse5_2_f"));
        // The line amount includes a tenth of tax, so the supply amount printed is 30,000 / 1.1,
        // about 27,273.
        EXPECT_EQ(test::rowCell(st.pages[0], 0, 4), text::formatNumber(30000 / 1.1, 0));
        // The unticked 20,000 line leaves no gap: the discount moves up to the second row.
        EXPECT_EQ(test::rowCell(st.pages[0], 1, 1), QStringLiteral("[할인]"));
        // The statement carries the typed balance and the previous balance derived from it, not
        // the figures the window opened with.
        EXPECT_EQ(st.present, QStringLiteral("-5,000*"));
        EXPECT_EQ(st.receivable, QStringLiteral("-24,000"));
        // The mark belongs to the deal header, so one ticked line out of two is enough to set it.
        EXPECT_EQ(myung(sale), QStringLiteral("Y"));

        // The header glyph: the first click unticks every row, the second ticks them again.
        QHeaderView *h = w.cxGrid1TV1->header();
        const int section = grid::GridViewModel::viewColumn(w.cxGrid1TV1->columnIndex(QStringLiteral("cxGrid1TV1CHOICE")));
        // A point in the middle of the tick column and 6 pixels above the header's lower edge,
        // where the glyph takes the click.
        const QPoint at(h->sectionViewportPosition(section) + h->sectionSize(section) / 2, h->height() - 6);
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, at);
        // The state is true after the click that cleared all rows, so it must not be read as
        // "everything is ticked".
        EXPECT_TRUE(w.allTicksState());
        EXPECT_EQ(w.lab_count->text(), QStringLiteral("0/4"));
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, at);
        EXPECT_EQ(w.lab_count->text(), QStringLiteral("4/4"));

        // Only money and discount ticked: refused, nothing more marked.
        for (int r : {0, 1})
            click(w.cxGrid1TV1, r, QStringLiteral("cxGrid1TV1CHOICE"));
        // Has to exist before the button is clicked, because the message box would otherwise block
        // the test.
        test::BoxAnswerer boxes;
        w.btn_prt->click();
        EXPECT_EQ(boxes.texts(), QStringList{kNothingTicked});
        EXPECT_EQ(output.shown.size(), 1u);
    });
    action->trigger();
    EXPECT_TRUE(ran);
    EXPECT_TRUE(listedDuringPreview); // the marks are committed and the ledger refreshed before the statement opens
    EXPECT_TRUE(listedIssued(l.MaeGrid1, sale));
    EXPECT_FALSE(listedIssued(l.MaeGrid1, money));
    // The collection was ticked and counted in the balance, yet its header stays unmarked: only
    // the goods header receives the mark.
    EXPECT_EQ(myung(money), QStringLiteral("N"));
}

// Covers two things in one window: changing the customer through the picker, and a print that
// fails after the deal was chosen for marking.
TEST_F(SelectWindow, ThePickerWritesTheNewCustomerAndAPrintFailureLeavesTheLedgerUnmarked)
{
    const int other = customer(QStringLiteral("나라상사"), 0);
    db::exec(db(), QStringLiteral("update customer set cu_tel1 = '02-777-7777', cu_fax = '02-888-8888' where cu_no = :c"),
             {{"c", other}});
    // Created before customerLedger() is first called, like the settings below, so the ledger is
    // built with them already stored.
    const int otherSale = goodsDeal(other, QStringLiteral("A"), {8800});
    // Selects printing at once instead of the preview, which is what brings failPrint into play.
    setSettings({{"ga_preview", "바로인쇄"}});
    ledgers::TDealManagement_f &l = customerLedger();
    click(l.cuGrid1, l.cuGrid1->model().findRecord(QStringLiteral("cuno"), cu), QStringLiteral("nick"));

    test::RecordingOutput output;
    output.failPrint = true;
    bool ran = false;
    whenOpen([&](TInvoiceSelect_f &w) {
        ran = true;
        // No deal clicked: the month up to the program's date.
        EXPECT_EQ(w.startdate->date(), app::dateBeginOfMonth(w.enddate->date()));
        // The range is set by hand to cover all of October, and the list follows only when
        // btn_view is clicked.
        w.startdate->setDate(QDate(2024, 10, 1));
        w.enddate->setDate(QDate(2024, 10, 31));
        w.btn_view->click();
        EXPECT_EQ(w.cxGrid1TV1->recordCount(), 4);
        // The picker's choice, as its write-back fills the window.
        QTimer::singleShot(50, [&] {
            for (QWidget *t : QApplication::topLevelWidgets())
                if (auto *d = qobject_cast<app::PickerDialog *>(t); d && d->isVisible()) {
                    d->edt_find->setText(QStringLiteral("나라"));
                    d->btn_find->click();
                    d->btn_choice->click();
                }
        });
        w.edt_cu->setText(QStringLiteral("나라"));
        QTest::keyClick(w.edt_cu, Qt::Key_Return);
        EXPECT_EQ(w.cu_no, other);
        EXPECT_EQ(w.edt_cuno->text(), QString::number(other));
        EXPECT_EQ(w.edt_tel1->text(), QStringLiteral("02-777-7777"));
        EXPECT_EQ(w.edt_fax->text(), QStringLiteral("02-888-8888"));
        // Changing the customer empties the list at once, so the former customer's rows cannot be
        // issued under the new name. btn_view has to be clicked to load the new customer's deals.
        EXPECT_EQ(w.cxGrid1TV1->recordCount(), 0);
        w.btn_view->click();
        ASSERT_EQ(w.cxGrid1TV1->recordCount(), 1);

        test::BoxAnswerer boxes;
        w.btn_prt->click();
        EXPECT_EQ(boxes.texts(), QStringList{kStatementIssueFailed});
        // The output records the statement even though printing fails, so the receiver can still
        // be checked. It is the picked customer, not the one clicked in the ledger.
        ASSERT_EQ(output.shown.size(), 1u);
        EXPECT_EQ(output.shown[0].statement.receiverTel, QStringLiteral("나라상사 Tel : 02-777-7777"));
    });
    customerLedger().findChild<QAction *>(QStringLiteral("ac_myungse2"))->trigger();
    EXPECT_TRUE(ran);
    // The deal was ticked and sent to print, but the failure leaves no mark in the database.
    EXPECT_EQ(myung(otherSale), QStringLiteral("N"));
}

TEST_F(SelectWindow, TheLedgerByPeriodOpensOnTheClickedDealsDateSideAndCustomer)
{
    const int supplier = customer(QStringLiteral("다라공업"), -10000);
    const int purchase = goodsDeal(supplier, QStringLiteral("B"), {4400});
    byPeriod = std::make_unique<app::TPeriodManagement_f>(dm, *folder);
    // The constructor of this ledger takes no date, so the day is set before show.
    byPeriod->setToday(kToday);
    byPeriod->show();
    QApplication::processEvents();
    QAction *action = byPeriod->findChild<QAction *>(QStringLiteral("ac_myungse2"));
    ASSERT_TRUE(action);
    ASSERT_TRUE(action->isEnabled());
    {
        // Unlike the ledger by customer, which opens the window on the month when no deal is
        // clicked, this one refuses with a message.
        test::BoxAnswerer boxes;
        action->trigger();
        EXPECT_EQ(boxes.texts(), QStringList{kNoDealClickedForSelection});
    }
    grid::Grid *list = byPeriod->ViGrid1TV1;
    click(list, list->model().findRecord(QStringLiteral("no"), purchase), QStringLiteral("nick"));
    ASSERT_EQ(byPeriod->SelectNO, purchase);
    bool ran = false;
    whenOpen([&](TInvoiceSelect_f &w) {
        ran = true;
        EXPECT_EQ(w.startdate->date(), kToday); // the deal's date, not the month's first day
        EXPECT_EQ(w.enddate->date(), kToday);
        // The clicked deal is of kind B, a purchase, so the window opens on the purchase side and
        // renames both total boxes to match.
        EXPECT_EQ(w.cmb_gubun->currentText(), QStringLiteral("매입"));
        EXPECT_EQ(w.gb_mae->title(), QStringLiteral("매입"));
        EXPECT_EQ(w.gb_su->title(), QStringLiteral("지불"));
        EXPECT_EQ(w.cu_no, supplier);
        EXPECT_EQ(w.edt_cu->text(), QStringLiteral("다라공업"));
        ASSERT_EQ(w.cxGrid1TV1->recordCount(), 1);
        EXPECT_EQ(w.ced_sum->text(), QStringLiteral("4,400"));
        // By the purchase formula: the present balance plus the ticked purchase.
        EXPECT_EQ(w.edt_lbalance->text(), text::formatNumber(nowwon(supplier) + 4400, 0));
    });
    action->trigger();
    EXPECT_TRUE(ran);
}

} // namespace
