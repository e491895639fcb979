// The trash window through its widgets: the list of a period, the clicked header's details, the
// ticks, "복원" and "비우기" of the ticked rows the list shows.

#include "deals/ledgers/deleteddeallist.h"

#include "app/dbmdl.h"
#include "app/libmain.h"
#include "deals/ledgers/dealtrash.h"
#include "masters/customers/customerdelete.h"
#include "platform/db/query.h"
#include "platform/errors.h"
#include "platform/grid/grid.h"
#include "platform/grid/gridwidgets.h"
#include "support/boxanswerer.h"
#include "support/scenario.h"
#include "support/screenshots.h"
#include "support/testdb.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <ostream>

// Drives a real trash window over a test database, with mouse clicks and answered message boxes,
// and checks the outcome both in the grids and in the tables. A shared fixture logs an employee
// in, puts deals into the trash and finds grid cells to click. Rows go into the trash first, then
// the window is opened, rows are ticked, a button is clicked and the texts of the boxes are
// compared. The window runs on a fixed clock, so the 90-day rule gives the same answer on any day.
// The printer for QString makes failed comparisons readable.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

using namespace kovantu;
using app::TDeletedDealList_f;

namespace {

// "Now" of the window: one second after the 90 days of a delete on 2024-01-01 have passed.
const QDateTime kNow(QDate(2024, 3, 31), QTime(0, 0, 1));

// Each test gets its own fixture object, and so its own database, data module, program folder and
// window. Deals are known to the tests by their header number, which the list carries in column
// "no" and the trash table in ds_no.
class TrashWindow : public ::testing::Test {
protected:
    // The connection is opened before anything else because the later steps work through it, and
    // the employee row is inserted before EmployeeSetting is called with its code. The code and
    // the IP address put into LoginItem are expected again in the log rows of the emptying test.
    TrashWindow()
    {
        app::setApplicationTitle(QStringLiteral("Kovantu"));
        dm.FDConnection1.open(t.settings());
        folder = std::make_unique<app::ProgramFolder>(home.path());
        dm.InfoSetting();
        boss = db::insertReturningKey(
            db(),
            QStringLiteral("insert into damdang (da_code, da_name, da_deal, da_deal_i, da_deal_e, da_view) "
                           "values ('boss', '김사장', 'Y', 'Y', 'Y', 'Y')"),
            QStringLiteral("da_no"));
        dm.EmployeeSetting(QStringLiteral("boss"));
        app::LoginItem.customerID = QStringLiteral("boss");
        app::LoginItem.InternalIP = QStringLiteral("10.1.2.3");
        cu = test::addCustomer(db(), QStringLiteral("C1"), 0);
        pr = test::addProduct(db(), QStringLiteral("P1"), 10);
        bo = test::addBook(db(), QStringLiteral("B1"), 0);
    }
    // The window goes first, so nothing of it is left using the database while the check runs. The
    // check then covers whatever deletes, restores and emptying the test has done, so a test can
    // pass its own body and still fail here.
    ~TrashWindow() override
    {
        w.reset();
        EXPECT_EQ(test::presentValueMismatches(db()), QString());
    }
    db::Database &db() { return dm.FDConnection1; }
    // The table name is pasted into the statement, since SQL cannot bind an identifier. Pass only
    // fixed names.
    int count(const char *table)
    {
        return db::scalarInt(db(), QStringLiteral("select count(*) from %1").arg(QLatin1String(table)));
    }
    // A deal of that kind, dated, moved to the trash on `deleted`.
    int trashed(const QString &kind, double total, const QString &date, const QDate &deleted)
    {
        const int h = test::addDealHeader(db(), kind, cu, total, date);
        // Fills the texts the list is later expected to show, such as cs_myung 'Y', which appears
        // as "발급".
        db::execWrite(db(), QStringLiteral("update maechul_sum set cs_cucode = 'C1', cs_cunick = '가나상사', "
                                           "cs_detail = :d, cs_myung = 'Y' where cs_no = :h"),
                      {{"d", QStringLiteral("적요 ") + kind}, {"h", h}});
        // Goods kinds get two lines of half the total each: 22000 becomes 11000 and 11000. Their
        // quantities 1 and 2 differ so that a test can tell the lines apart. Any other kind gets a
        // single cash row, tied to the book only for E and F.
        if (QStringLiteral("ABCD").contains(kind)) {
            test::addGoodsLine(db(), h, kind, cu, pr, 1, total / 2, date);
            test::addGoodsLine(db(), h, kind, cu, pr, 2, total / 2, date);
        } else {
            test::addCashRow(db(), h, kind, cu, QStringLiteral("EF").contains(kind) ? bo : 0, total, date);
        }
        // An EXPECT, because the fatal ASSERT cannot be used in a function that returns a value.
        // The test goes on after a failed move.
        EXPECT_EQ(ledgers::moveDealToTrash(db(), h, app::TrashStamp::of(deleted, QStringLiteral("boss"))),
                  ledgers::TrashMove::Moved);
        return h;
    }
    // Opens the window on the first call and hands out the same one afterwards. Tests put their
    // deals in the trash before that first call. The clock is replaced before the window is shown.
    TDeletedDealList_f &window()
    {
        if (!w) {
            w = std::make_unique<TDeletedDealList_f>(dm, *folder, kNow.date());
            w->setClock([] { return kNow; });
            w->resize(1200, 560);
            w->show();
            // Lets pending show and layout events run, so that the positions computed for mouse
            // clicks are the real ones.
            QApplication::processEvents();
        }
        return *w;
    }
    grid::Grid *list() { return window().DMSGrid1TV1; }
    // Looked up afresh on each use, because a record's index can change when the list is loaded
    // again.
    int recordOf(int header) { return list()->model().findRecord(QStringLiteral("no"), header); }
    // Goes from record and field name to the view's own index, then clicks the middle of that
    // cell. The ASSERT leaves only this helper, not the calling test, when the record has no valid
    // index.
    void clickCell(grid::Grid *g, int record, const char *field)
    {
        QTreeView *v = g->view();
        const QModelIndex i =
            g->viewModel().indexOfRecord(record, grid::GridViewModel::viewColumn(g->columnIndex(QLatin1String(field))));
        ASSERT_TRUE(i.isValid());
        // Without scrolling, a cell outside the visible part would have its rectangle outside the
        // viewport and the click would miss.
        v->scrollTo(i);
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(i).center());
    }
    // The header has a band above the captions, so the click must land below it: with a band of 20
    // and captions of 24 pixels, y is 20 + 12 = 32.
    void clickCheckCaption()
    {
        QHeaderView *h = list()->header();
        const int logical = grid::GridViewModel::viewColumn(list()->columnIndex(QStringLiteral("check")));
        const int x = h->sectionViewportPosition(logical) + h->sectionSize(logical) / 2;
        const int y = list()->bandHeader()->bandHeight() + list()->bandHeader()->captionHeight() / 2;
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(x, y));
    }
    void tick(int header) { clickCell(list(), recordOf(header), "check"); }
    bool ticked(int header) { return list()->model().isTicked(recordOf(header), QStringLiteral("check")); }
    // True for exactly one header row, so a deal put in the trash twice would count as a failure
    // too.
    bool inTrash(int header)
    {
        return db::scalarInt(db(), QStringLiteral("select count(*) from delmcsum where ds_no = :h"), {{"h", header}}) == 1;
    }

    // Members are destroyed from the last to the first: the window before the folder and data
    // module it was given, and those before the test database.
    test::TestDatabase t;
    app::Tdbmdl_f dm;
    QTemporaryDir home;
    std::unique_ptr<app::ProgramFolder> folder;
    std::unique_ptr<TDeletedDealList_f> w;
    // Database keys filled by the constructor. trashed() uses cu, pr and bo for its rows.
    int boss = 0, cu = 0, pr = 0, bo = 0;
};

TEST_F(TrashWindow, ListsTheMonthsTrashWithWordsAmountsAndTheClickedHeadersDetails)
{
    // The deals are created in another order than their deal dates, so the order checked below
    // cannot come from the header numbers.
    const int oldSale = trashed("A", 22000, "2024-03-02", QDate(2024, 1, 1));
    const int recent = trashed("E", 5000, "2024-03-01", QDate(2024, 3, 1));
    const int discount = trashed("H", 700, "2024-03-03", QDate(2024, 1, 1));
    trashed("B", 100, "2024-02-29", QDate(2024, 1, 1)); // before the period

    TDeletedDealList_f &wnd = window();
    EXPECT_EQ(wnd.windowTitle(), QStringLiteral("휴지통"));
    EXPECT_EQ(wnd.cmb_deldate->currentText(), QStringLiteral("거래일자"));
    EXPECT_EQ(wnd.startdate->date(), QDate(2024, 3, 1));
    EXPECT_EQ(wnd.enddate->date(), QDate(2024, 3, 31));
    grid::Grid *g = list();
    ASSERT_EQ(g->recordCount(), 3);
    EXPECT_EQ(g->value(0, "no").toInt(), recent); // deal-date order
    EXPECT_EQ(g->value(1, "no").toInt(), oldSale);
    EXPECT_EQ(g->value(2, "no").toInt(), discount);
    // After loading, the last of the three rows is the current one.
    EXPECT_EQ(g->currentRecord(), 2);
    const auto shown = [g](int r, const char *field) {
        return g->model().displayText(r, g->columnIndex(QLatin1String(field)));
    };
    // On the window's clock the first row was deleted 30 days ago and the second just over 90, so
    // only the second may be emptied.
    EXPECT_EQ(shown(0, "possible"), QStringLiteral("안됨"));
    EXPECT_EQ(shown(1, "possible"), QStringLiteral("가능"));
    EXPECT_EQ(shown(0, "gubun"), QStringLiteral("수금"));
    EXPECT_EQ(shown(2, "gubun"), QStringLiteral("지할"));
    EXPECT_EQ(shown(1, "myung"), QStringLiteral("발급"));
    EXPECT_EQ(shown(1, "tax"), QStringLiteral("안함"));
    EXPECT_EQ(shown(1, "hap"), QStringLiteral("22,000"));
    // The amount stands in a column chosen by the kind: the 5000 of the collection is in "payment"
    // and leaves "hap" at 0, while kind H uses "discount".
    EXPECT_EQ(g->value(0, "hap").toDouble(), 0);
    EXPECT_EQ(g->value(0, "payment").toDouble(), 5000);
    EXPECT_EQ(g->value(2, "discount").toDouble(), 700);
    EXPECT_EQ(g->value(1, "deldate").toString(), QStringLiteral("2024-01-01"));
    EXPECT_EQ(g->model().styleOf(2, g->columnIndex("gubun")).background, QColor(0x00, 0xAE, 0xF0));
    EXPECT_EQ(g->model().styleOf(0, g->columnIndex("payment")).foreground, QColor(Qt::red));

    // Clicks a text column, so the details change without touching a tick.
    clickCell(g, 1, "cunick");
    EXPECT_EQ(wnd.SelectNO, oldSale);
    // The detail panel is a stack with one grid per group of kinds: this sale shows DMGrid1TV1,
    // the E deal DSGrid1TV1 and the H deal DHGrid1TV1.
    EXPECT_EQ(wnd.pnl_detail->currentWidget(), wnd.DMGrid1TV1);
    ASSERT_EQ(wnd.DMGrid1TV1->recordCount(), 2);
    EXPECT_EQ(wnd.DMGrid1TV1->value(0, "salesu").toDouble(), 1);
    EXPECT_EQ(wnd.DMGrid1TV1->value(1, "salesu").toDouble(), 2);
    clickCell(g, 0, "cunick");
    EXPECT_EQ(wnd.pnl_detail->currentWidget(), wnd.DSGrid1TV1);
    EXPECT_EQ(wnd.DSGrid1TV1->value(0, "won").toDouble(), 5000);
    // The grid of the row clicked before is emptied, not merely hidden behind the new page.
    EXPECT_EQ(wnd.DMGrid1TV1->recordCount(), 0);
    clickCell(g, 2, "cunick");
    EXPECT_EQ(wnd.pnl_detail->currentWidget(), wnd.DHGrid1TV1);
    EXPECT_EQ(wnd.DHGrid1TV1->recordCount(), 1);

    tick(oldSale);
    EXPECT_TRUE(ticked(oldSale));
    // Tick all follows its switch and leaves rows hidden by a filter as they are.
    list()->setRecordFilter([recent](const grid::GridModel &m, int r) {
        return m.value(r, QStringLiteral("no")).toInt() != recent;
    });
    // oldSale is already ticked here and must stay so: the caption sets the shown rows to the
    // switch's state and does not flip each one.
    clickCheckCaption();
    EXPECT_EQ(wnd.GridCheck, QStringLiteral("Y"));
    EXPECT_TRUE(ticked(oldSale) && ticked(discount) && !ticked(recent));
    EXPECT_EQ(g->model().column(g->columnIndex("check")).caption, QStringLiteral("☑"));
    clickCheckCaption();
    EXPECT_EQ(wnd.GridCheck, QStringLiteral("N"));
    EXPECT_TRUE(!ticked(oldSale) && !ticked(discount));
    list()->setRecordFilter({});
    tick(oldSale);
    EXPECT_TRUE(wnd.grab().save(test::screenshotPath("deleted_deal_list.png")));

    // Another date kind empties the list until "조회"; deletion dates of March hold only one.
    wnd.cmb_deldate->setCurrentIndex(1);
    EXPECT_EQ(g->recordCount(), 0);
    QTest::mouseClick(wnd.btn_view, Qt::LeftButton);
    // The period is still 1 to 31 March. The deal deleted on 2024-03-01 falls in it, those deleted
    // on 2024-01-01 do not.
    ASSERT_EQ(g->recordCount(), 1);
    EXPECT_EQ(g->value(0, "no").toInt(), recent);
}

TEST_F(TrashWindow, RestoreTakesOnlyTheTickedRowsTheListShows)
{
    const int sale = trashed("A", 22000, "2024-03-02", QDate(2024, 3, 10));
    const int collection = trashed("E", 5000, "2024-03-03", QDate(2024, 3, 10));
    const int other = trashed("A", 1000, "2024-03-04", QDate(2024, 3, 10));
    window();
    tick(sale);
    tick(collection);
    // Leaves the two sales shown and hides the collection, whose kind reads "수금". Ticked and shown
    // together is then only the first sale, hence "1건" in the question.
    list()->setFilterText(QStringLiteral("gubun"), QStringLiteral("매출"));
    {
        test::BoxAnswerer yes(QMessageBox::Yes);
        QTest::mouseClick(window().btn_restore, Qt::LeftButton);
        ASSERT_EQ(yes.texts().size(), 1);
        EXPECT_TRUE(yes.texts()[0].startsWith(QStringLiteral("선택한 거래를 복원하겠습니까?")));
        EXPECT_TRUE(yes.texts()[0].contains(QStringLiteral("1건"))) << yes.texts()[0].toStdString();
    }
    EXPECT_FALSE(inTrash(sale));
    EXPECT_TRUE(inTrash(collection)); // ticked but hidden by the filter
    EXPECT_TRUE(inTrash(other));
    // Needs no where clause, because the restored sale is the only live header.
    EXPECT_EQ(db::scalarText(db(), QStringLiteral("select cs_edtid from maechul_sum")), QStringLiteral("휴지통복원"));
    // Only the restored 22000 counts. The deals still in the trash add nothing to the balance.
    EXPECT_EQ(test::customerBalance(db(), cu), 22000);
    EXPECT_EQ(list()->recordCount(), 2); // loaded again, ticks gone
    EXPECT_TRUE(list()->tickedRecords(QStringLiteral("check")).empty());

    // Nothing ticked: a message, no question; No: "취소되었습니다.".
    list()->clearFilter();
    {
        test::BoxAnswerer no(QMessageBox::No);
        QTest::mouseClick(window().btn_restore, Qt::LeftButton);
        tick(other);
        QTest::mouseClick(window().btn_restore, Qt::LeftButton);
        // The first click gives one message. The second, after the tick, gives the question and
        // then the notice of the cancel, which makes three texts.
        ASSERT_EQ(no.texts().size(), 3);
        EXPECT_EQ(no.texts()[0], QStringLiteral("복원할 거래가 없습니다.\n선택란을 체크하여 복원할 거래를 선택하세요."));
        EXPECT_TRUE(no.texts()[1].startsWith(QStringLiteral("선택한 거래를 복원하겠습니까?")));
        EXPECT_EQ(no.texts()[2], QStringLiteral("취소되었습니다."));
    }
    EXPECT_TRUE(inTrash(other));
    // A cancelled restore does not lose the user's selection, unlike a successful one.
    EXPECT_TRUE(ticked(other));
}

// A deal whose customer was deleted would come back as a deal of no customer: the restore is
// refused in words that name the customer's code, and every ticked row stays in the trash.
TEST_F(TrashWindow, ARestoreOfADealWhoseCustomerWasDeletedIsRefusedNamingTheCode)
{
    const int kept = trashed("A", 1000, "2024-03-02", QDate(2024, 3, 10));
    const int gone = test::addCustomer(db(), QStringLiteral("G7"), 0);
    // Built by hand because trashed() ties its deals to the fixture's own customer. Deleting the
    // customer is what moves this deal to the trash.
    const int sale = test::addDealHeader(db(), QStringLiteral("A"), gone, 3000, QStringLiteral("2024-03-03"));
    db::execWrite(db(), QStringLiteral("update maechul_sum set cs_cucode = 'G7', cs_cunick = '폐업상사' where cs_no = :h"),
                  {{"h", sale}});
    app::DeleteCustomerAndDeals(db(), gone, app::TrashStamp::of(QDate(2024, 3, 10), QStringLiteral("boss")));
    ASSERT_TRUE(inTrash(sale));
    window();
    tick(kept);
    tick(sale);
    {
        test::BoxAnswerer yes(QMessageBox::Yes);
        QTest::mouseClick(window().btn_restore, Qt::LeftButton);
        // A single text: the refusal comes instead of the question, so the Yes is never given to a
        // restore.
        EXPECT_EQ(yes.texts(), QStringList{"거래처(코드 G7)가 삭제되어 선택한 거래를 복원할 수 없습니다."});
    }
    EXPECT_TRUE(inTrash(kept));
    EXPECT_TRUE(inTrash(sale));
    EXPECT_EQ(count("maechul_sum"), 0);
    EXPECT_TRUE(ticked(kept) && ticked(sale));

    // The rule itself refuses too (another computer may delete the customer after the check).
    try {
        // Calls the rule directly, past the window's check. The good deal stands first, so a
        // restore that kept the rows done before the refusal would leave it live and fail the
        // count below.
        ledgers::restoreFromTrash(db(), {kept, sale});
        ADD_FAILURE() << "restored a deal of a deleted customer";
    } catch (const UserError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("거래처(코드 G7)가 삭제되어 선택한 거래를 복원할 수 없습니다."));
    }
    EXPECT_EQ(count("maechul_sum"), 0);
    EXPECT_TRUE(inTrash(kept));
}

TEST_F(TrashWindow, AFailedRestoreSaysSoAndKeepsTheTicks)
{
    const int sale = trashed("A", 22000, "2024-03-02", QDate(2024, 3, 10));
    window();
    tick(sale);
    // The exception must exist before the trigger that names it. Both are made after the deal was
    // built, since the trigger refuses any new row in maechul_sum, including the one a restore
    // writes.
    db::execDirect(db(), "CREATE EXCEPTION TEST_HEADER_REFUSED 'the test refuses this header'");
    db::execDirect(db(), "CREATE TRIGGER TEST_REFUSE_HEADER FOR maechul_sum ACTIVE BEFORE INSERT POSITION 5 AS "
                         "BEGIN EXCEPTION TEST_HEADER_REFUSED; END");
    test::BoxAnswerer yes(QMessageBox::Yes);
    QTest::mouseClick(window().btn_restore, Qt::LeftButton);
    // The question is answered with Yes, and only then does the insert fail, so the failure
    // message is the second text.
    ASSERT_EQ(yes.texts().size(), 2);
    EXPECT_EQ(yes.texts()[1], ledgers::kRestoreFailed);
    EXPECT_TRUE(inTrash(sale));
    EXPECT_EQ(count("maechul_sum"), 0);
    EXPECT_TRUE(ticked(sale));
}

TEST_F(TrashWindow, EmptyTakesTheTickedShownRowsThatMayBeEmptiedAndLogsEach)
{
    std::vector<int> old;
    for (const char *date : {"2024-03-02", "2024-03-03", "2024-03-04", "2024-03-05"})
        old.push_back(trashed("A", 1000, QString::fromLatin1(date), QDate(2024, 1, 1)));
    // Its 90 days end on 2024-04-01, one day after the window's "now".
    const int young = trashed("B", 500, "2024-03-06", QDate(2024, 1, 2)); // 89 days and a bit
    window();

    // Only the young row ticked: nothing may be emptied, no question.
    tick(young);
    {
        test::BoxAnswerer yes(QMessageBox::Yes);
        QTest::mouseClick(window().btn_delete, Qt::LeftButton);
        EXPECT_EQ(yes.texts(), QStringList{QStringLiteral(
                                   "비우기할 거래가 없습니다.\n비우기 가능 여부 확인 후 비우기할 거래를 선택하세요.")});
    }
    for (int h : old)
        tick(h);
    // The fourth is ticked but hidden.
    list()->setRecordFilter([hidden = old[3]](const grid::GridModel &m, int r) {
        return m.value(r, QStringLiteral("no")).toInt() != hidden;
    });
    // Five rows are ticked, but with the second argument true the hidden one is not counted. The
    // young row is still ticked from the first part.
    ASSERT_EQ(list()->tickedRecords(QStringLiteral("check"), true).size(), 4u); // three old, the young one
    {
        test::BoxAnswerer yes(QMessageBox::Yes);
        QTest::mouseClick(window().btn_delete, Qt::LeftButton);
        ASSERT_EQ(yes.texts().size(), 1);
        EXPECT_TRUE(yes.texts()[0].startsWith(QStringLiteral(
            "선택한 거래를 비우기 하겠습니까.\n\n※ 비우기는 삭제한 일자로 부터 90일이 지난 거래만 가능합니다. ")));
        // Of the four ticked rows shown, the young one is passed over without a refusal, and the
        // question counts just those that will go.
        EXPECT_TRUE(yes.texts()[0].contains(QStringLiteral("3건"))) << yes.texts()[0].toStdString();
    }
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(inTrash(old[size_t(i)]));
    EXPECT_TRUE(inTrash(old[3]));
    EXPECT_TRUE(inTrash(young));
    // The goods lines of the emptied deals go with them. The hidden and the young deal remain with
    // two lines each.
    EXPECT_EQ(count("delmc"), 2 + 2);
    // One log row for each emptied deal, under the logged-in employee and IP address. Its date is
    // that of the window's clock, not of the computer running the test.
    EXPECT_EQ(db::scalarInt(db(), QStringLiteral("select count(*) from log where log_gubun = 'EmptyTrash' and "
                                                 "log_kind = 'P' and log_notice = '10.1.2.3' and log_da_code = 'boss' "
                                                 "and log_da_name = '김사장' and log_date = '2024-03-31'")),
              3);
}

} // namespace
