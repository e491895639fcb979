// The stock count: the stock at a date, the count entry's edits, bulk inputs and write, and
// the adjustment list.

#include "stock/inventoryadjustment.h"
#include "stock/inventorymanagement.h"
#include "stock/stockcount.h"
#include "stock/windows.h"
#include "app/dbmdl.h"
#include "app/main.h"
#include "app/mainmenu.h"
#include "app/programfolder.h"
#include "app/settings.h"
#include "platform/db/query.h"
#include "platform/grid/grid.h"
#include "platform/text/cp949.h"
#include "platform/text/datetext.h"
#include "support/boxanswerer.h"
#include "support/scenario.h"
#include "support/screenshots.h"
#include "support/testdb.h"

#include <QApplication>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to sit in the namespace QString
// itself belongs to, which these macros open when Qt is built with one. Failed comparisons then
// show the text in quotes.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

using namespace kovantu;

namespace {

// ISO text, because it serves as the date written to the rows, as the day asked of the stock count
// and, parsed with Qt::ISODate, as the entry window's date.
const QString kDay = QStringLiteral("2026-03-10");

// Gives each test a database, data module and program folder of its own, so rows, triggers and
// settings never carry over from one test to the next.
class StockFixture : public ::testing::Test {
protected:
    // The order matters: the connection opens first, the settings row is updated before
    // InfoSetting() runs, and the employee is inserted before EmployeeSetting() is given the same
    // code.
    StockFixture() : folder(home.path())
    {
        dm.FDConnection1.open(t.settings());
        db::execWrite(db(), QStringLiteral("update myinfo set ki_orderby = '코드순', ki_sosu_su = '1'"));
        dm.InfoSetting();
        db::execWrite(db(), QStringLiteral("insert into damdang (da_code, da_name, da_inout, da_inventory, "
                                           "da_inventory_i, da_inventory_e, da_inventory_p) "
                                           "values ('boss', '김사장', 'I', 'Y', 'Y', 'Y', 'Y')"));
        dm.EmployeeSetting(QStringLiteral("boss"));
    }
    db::Database &db() { return dm.FDConnection1; }

    // A goods line of its own deal.
    void line(const QString &kind, int product, double quantity, const QString &date)
    {
        // The customer is made on the first call and shared by the later lines of the test; 0
        // means there is none yet. The deal header is new on every call.
        const int customer = customer_ ? customer_ : (customer_ = test::addCustomer(db(), QStringLiteral("C1"), 0));
        const int h = test::addDealHeader(db(), kind, customer, 0, date);
        test::addGoodsLine(db(), h, kind, customer, product, quantity, 0, date);
    }
    // Writes the row straight to the table, past the entry window, and sets just the date, product
    // and quantity, so code and memo stay unset.
    void adjustment(int product, double su, const QString &date)
    {
        db::exec(db(), QStringLiteral("insert into product_edit (pe_date, pe_pr_no, pe_su) values (:d, :p, :s)"),
                 {{"d", date}, {"p", product}, {"s", su}});
    }
    int count(const QString &sql) { return db::scalarInt(db(), sql); }
    // Makes the database itself raise an error when an adjustment of this product is inserted,
    // while rows of other products still pass. The product number goes in with arg() because
    // trigger DDL takes no bound parameters. The exception and trigger names are fixed, so call it
    // once per test.
    void refuseAdjustmentsOf(int product)
    {
        db::execDirect(db(), QStringLiteral("create exception kv_test_refuse 'refused by the test'"));
        db::execDirect(db(), QStringLiteral("create trigger kv_test_refuse for product_edit active before insert as "
                                            "begin if (new.pe_pr_no = %1) then exception kv_test_refuse; end")
                                 .arg(product));
    }

    // Members are built in this order and destroyed in reverse: the database exists before dm
    // connects to it and outlives it, and home must come before folder, whose constructor takes
    // its path.
    test::TestDatabase t;
    app::Tdbmdl_f dm;
    QTemporaryDir home;
    app::ProgramFolder folder;
    int customer_ = 0;
};

// ---------------------------------------------------------------- the stock at a date

class stockAtDate : public StockFixture {};

TEST_F(stockAtDate, SumsEveryKindAndAdjustmentUpToTheDayItself)
{
    const int p = test::addProduct(db(), QStringLiteral("P1"), 10);
    // P0 is added after P1 yet expected first, which tells code order from insertion order. It has
    // no movements at all and must still be listed with its opening 7.
    const int idle = test::addProduct(db(), QStringLiteral("P0"), 7);
    line(QStringLiteral("B"), p, 5, QStringLiteral("2026-03-01"));
    line(QStringLiteral("A"), p, 3, QStringLiteral("2026-03-05"));
    line(QStringLiteral("D"), p, -1, kDay); // dated the day itself: counted
    line(QStringLiteral("C"), p, -2, QStringLiteral("2026-02-01"));
    adjustment(p, 4, QStringLiteral("2026-03-09"));
    // The two later quantities are large so that a leak is plain: this line alone would turn the
    // expected 15 into 115, and the adjustment below would make it 65.
    line(QStringLiteral("B"), p, 100, QStringLiteral("2026-03-11")); // later: not counted
    adjustment(p, 50, QStringLiteral("2026-03-11"));

    const stock::StockAtDate rows = stock::readStockAtDate(db(), kDay, app::Settings(dm.InfoData1));
    ASSERT_EQ(rows.products.rowCount(), 2);
    ASSERT_EQ(rows.stock.size(), 2u);
    EXPECT_EQ(rows.products.integer(0, 0), idle); // by code
    EXPECT_EQ(rows.stock[0], 7);
    EXPECT_EQ(rows.products.integer(1, 0), p);
    EXPECT_EQ(rows.stock[1], 15); // 10 + 5 - (-1) - 3 + (-2) + 4
    // By 4 March just the B line of 1 March and the C line of 1 February have happened; the A
    // line, the D line and the adjustment of 9 March all come later.
    const stock::StockAtDate before = stock::readStockAtDate(db(), QStringLiteral("2026-03-04"), app::Settings(dm.InfoData1));
    EXPECT_EQ(before.stock[1], 13); // 10 + 5 - 2
}

TEST_F(stockAtDate, EqualsTheForwardCountAtEveryDateAfterEditsAndRowsWithoutADate)
{
    const int p = test::addProduct(db(), QStringLiteral("P1"), 10);
    line(QStringLiteral("B"), p, 5, QStringLiteral("2026-03-01"));
    line(QStringLiteral("A"), p, 3, QStringLiteral("2026-03-12"));
    adjustment(p, 4, QStringLiteral("2026-03-20"));
    // Rows without a date move the present stock, never the stock at a date.
    db::exec(db(), QStringLiteral("insert into maechul (ch_dno, ch_gbcode_first, ch_pr_no, ch_salesu) values (0, 'B', :p, 7)"),
             {{"p", p}});
    db::exec(db(), QStringLiteral("insert into product_edit (pe_pr_no, pe_su) values (:p, 100)"), {{"p", p}});
    // Edits after the rows were written: the opening stock, a line's quantity and its day.
    db::execWrite(db(), QStringLiteral("update product set pr_su = 12 where pr_no = :p"), {{"p", p}});
    // Hits the dated B line alone: the undated one has a null ch_date, which no equality matches,
    // so it keeps its 7.
    db::execWrite(db(), QStringLiteral("update maechul set ch_salesu = 6, ch_date = '2026-03-15' where ch_gbcode_first = 'B'"
                                       " and ch_date = '2026-03-01'"));
    // Traced forward from the edited opening stock: 12, then 3 out on the 12th gives 9, the moved
    // line of 6 on the 15th gives 15, and the adjustment of 4 on the 20th gives 19. The undated 7
    // and 100 appear nowhere.
    const struct {
        const char *day;
        double stock;
    } cases[] = {{"2026-02-28", 12}, {"2026-03-12", 9}, {"2026-03-15", 15}, {"2026-03-20", 19}, {"2026-12-31", 19}};
    for (const auto &c : cases) {
        const stock::StockAtDate rows = stock::readStockAtDate(db(), QString::fromLatin1(c.day), app::Settings(dm.InfoData1));
        ASSERT_EQ(rows.stock.size(), 1u);
        EXPECT_EQ(rows.stock[0], c.stock) << c.day;
    }
}

// ---------------------------------------------------------------- the count entry

class countEntry : public StockFixture {
protected:
    // Products, deal lines and triggers must be in place before this call, since the rows are
    // loaded from the database here. The date is set last, and a change of date reloads the grid.
    void open()
    {
        window = std::make_unique<stock::TInventoryAdjustment_f>(dm, folder);
        window->show();
        QApplication::processEvents();
        g = window->prGrid1TV1;
        window->dte_date->setDate(QDate::fromString(kDay, Qt::ISODate));
    }
    // Looks the row up by product number on every call, so the helpers don't depend on the grid's
    // order or on an index kept from before a reload.
    int record(int product) { return g->model().findRecord(QStringLiteral("prGrid1TV1NO"), product); }
    double number(int product, const char *field)
    {
        return g->value(record(product), QLatin1String("prGrid1TV1") + QLatin1String(field)).toDouble();
    }
    bool ticked(int product) { return g->model().isTicked(record(product), QStringLiteral("prGrid1TV1CHOICE")); }
    // Types into a cell as its editor commits.
    void type(int product, const char *field, const QString &text)
    {
        grid::GridModel &m = g->model();
        const int col = m.columnIndex(QLatin1String("prGrid1TV1") + QLatin1String(field));
        // A fatal assertion in a helper ends just the helper: if the model refuses the text, the
        // failure is recorded but the calling test runs on.
        ASSERT_TRUE(m.setData(m.index(record(product), col), text, Qt::EditRole));
    }
    void save()
    {
        QTest::mouseClick(window->findChild<QWidget *>(QStringLiteral("btn_ext")), Qt::LeftButton);
    }
    // Returns each adjustment as one line of text, date|product|code|quantity|memo, in key order.
    // QString::number drops trailing zeros, so 2.0 reads "2", and a row without a memo ends in a
    // bare bar.
    QStringList written()
    {
        QSqlQuery q = db::exec(db(), QStringLiteral("select pe_date, pe_pr_no, pe_pr_code, pe_su, pe_memo "
                                                    "from product_edit order by pe_no"));
        QStringList rows;
        while (q.next())
            rows << QStringList{db::asText(q.value(0)), db::asText(q.value(1)), db::asText(q.value(2)),
                                QString::number(db::asDouble(q.value(3))), db::asText(q.value(4))}
                        .join(QLatin1Char('|'));
        return rows;
    }

    std::unique_ptr<stock::TInventoryAdjustment_f> window;
    grid::Grid *g = nullptr;
};

// Both quantity cells keep 현재고 = 전산 현재고 + 조정수량 and tick the row; the write takes the
// ticked rows only, with the memo cut to its bytes, and the database moves the present stock.
TEST_F(countEntry, TypedCountsTickTheirRowsAndAreWritten)
{
    const int a = test::addProduct(db(), QStringLiteral("A1"), 15);
    const int b = test::addProduct(db(), QStringLiteral("B1"), 15);
    const int c = test::addProduct(db(), QStringLiteral("C1"), 4);
    // Puts the present stock at 3 while the stock on the count day is still 4, so the NOWSU check
    // below proves the entry shows the stock at its date and not today's.
    line(QStringLiteral("A"), c, 1, QStringLiteral("2026-03-12")); // after the count day
    open();
    ASSERT_EQ(g->recordCount(), 3);
    EXPECT_EQ(number(c, "NOWSU"), 4);
    EXPECT_FALSE(ticked(a) || ticked(b) || ticked(c));

    // Typing the counted quantity derives the adjustment, 12 - 15 = -3; typing the adjustment, as
    // for B1 below, derives the count, 15 + 2 = 17.
    type(a, "RESULTSU", QStringLiteral("12"));
    EXPECT_EQ(number(a, "EDTSU"), -3);
    EXPECT_TRUE(ticked(a));
    type(b, "EDTSU", QStringLiteral("2"));
    EXPECT_EQ(number(b, "RESULTSU"), 17);
    EXPECT_TRUE(ticked(b));
    // The character takes two bytes in CP949, so the limit of 100 bytes leaves 50 of the 60
    // characters in the written row.
    const QString longMemo = QString(60, QChar(0xAC00)); // 120 bytes
    type(b, "JUKYO", longMemo);
    g->focusRecord(record(c));
    EXPECT_TRUE(window->grab().save(test::screenshotPath("stockcount.png")));

    test::BoxAnswerer boxes;
    save();
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(QStringLiteral(" | ")).toStdString();
    EXPECT_FALSE(window->isVisible());
    // C1 was never ticked, so it has no row here although it was in the grid and had the focus.
    EXPECT_EQ(written(), (QStringList{QStringLiteral("%1|%2|A1|-3|").arg(kDay).arg(a),
                                      QStringLiteral("%1|%2|B1|2|%3").arg(kDay).arg(b).arg(text::cutCp949(longMemo, 100))}));
    EXPECT_EQ(test::productStock(db(), a), 12);
    EXPECT_EQ(test::productStock(db(), b), 17);
    EXPECT_EQ(test::presentValueMismatches(db()), QString());
}

// The bulk count goes over the rows the filter shows and skips those already at it; the memo
// buttons act on ticked shown rows; a ticked row the filter hides is written all the same.
TEST_F(countEntry, BulkInputsActOnShownRowsAndHiddenTicksAreWritten)
{
    // The three F products cover a stock above the count of 0, one below it and one equal to it,
    // giving adjustments of 0 - 5 = -5, 0 - (-2) = 2 and none.
    const int f1 = test::addProduct(db(), QStringLiteral("F1"), 5);
    const int f2 = test::addProduct(db(), QStringLiteral("F2"), -2);
    const int f3 = test::addProduct(db(), QStringLiteral("F3"), 0);
    const int g1 = test::addProduct(db(), QStringLiteral("G1"), 8);
    const int g2 = test::addProduct(db(), QStringLiteral("G2"), 9);
    open();
    // G1 is edited before the filter goes on, so its tick, its adjustment of 6 - 8 = -2 and its
    // memo exist on a row the bulk buttons can no longer see.
    type(g1, "RESULTSU", QStringLiteral("6"));
    type(g1, "JUKYO", QStringLiteral("파손"));
    g->setFilterText(QStringLiteral("prGrid1TV1CODE"), QStringLiteral("F"));
    ASSERT_EQ(g->filteredRecords().size(), 3u);

    // Stays in scope to the end of the test, so questions raised by the bulk buttons and by the
    // save are all answered with Yes.
    test::BoxAnswerer yes(QMessageBox::Yes);
    window->ced_qty->setValue(0);
    window->btn_zero->click();
    EXPECT_TRUE(ticked(f1) && ticked(f2));
    EXPECT_FALSE(ticked(f3)) << "already at the count";
    EXPECT_EQ(number(f1, "EDTSU"), -5);
    EXPECT_EQ(number(f2, "EDTSU"), 2);
    EXPECT_EQ(number(f2, "RESULTSU"), 0);

    window->edt_memo->setText(QStringLiteral("실사"));
    window->btn_selectall->click();
    // The second click shows that the memo is appended after a comma and doesn't replace what is
    // there: empty, then "실사", then "실사, 실사".
    window->btn_selectall->click();
    EXPECT_EQ(g->value(record(f1), QStringLiteral("prGrid1TV1JUKYO")).toString(), QStringLiteral("실사, 실사"));
    EXPECT_EQ(g->value(record(f3), QStringLiteral("prGrid1TV1JUKYO")).toString(), QString()) << "not ticked";
    EXPECT_EQ(g->value(record(g1), QStringLiteral("prGrid1TV1JUKYO")).toString(), QStringLiteral("파손"))
        << "hidden by the filter";
    // Empties the memo of the ticked rows in view, which is why F1 and F2 are written without one
    // below while the hidden G1 keeps its own.
    window->btn_selectno->click();
    EXPECT_EQ(g->value(record(f2), QStringLiteral("prGrid1TV1JUKYO")).toString(), QString());
    EXPECT_EQ(g->value(record(g1), QStringLiteral("prGrid1TV1JUKYO")).toString(), QStringLiteral("파손"));

    save();
    EXPECT_EQ(written(), (QStringList{QStringLiteral("%1|%2|F1|-5|").arg(kDay).arg(f1),
                                      QStringLiteral("%1|%2|F2|2|").arg(kDay).arg(f2),
                                      QStringLiteral("%1|%2|G1|-2|파손").arg(kDay).arg(g1)}));
    EXPECT_EQ(test::productStock(db(), g2), 9);
}

// A failed write says so, writes nothing and keeps the window with every typed value; a
// change of date then reloads and drops the edits.
TEST_F(countEntry, AFailedWriteKeepsTheEntryAndADateChangeDropsIt)
{
    const int a = test::addProduct(db(), QStringLiteral("A1"), 15);
    const int b = test::addProduct(db(), QStringLiteral("B1"), 3);
    // The row of A1 passes the trigger and just B1 is refused, so finding no rows at all
    // afterwards shows that the write is all or nothing.
    refuseAdjustmentsOf(b);
    open();
    type(a, "RESULTSU", QStringLiteral("12"));
    type(b, "EDTSU", QStringLiteral("1"));

    {
        test::BoxAnswerer boxes;
        save();
        EXPECT_EQ(boxes.texts(), QStringList{stock::kStockCountFailed});
    }
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(count(QStringLiteral("select count(*) from product_edit")), 0);
    EXPECT_EQ(test::productStock(db(), a), 15);
    EXPECT_TRUE(ticked(a) && ticked(b));
    EXPECT_EQ(number(a, "RESULTSU"), 12);

    // Nothing moves on the 11th, so the stock of A1 is 15 again; reading 15 and not the typed 12
    // proves that the row was reloaded.
    window->dte_date->setDate(QDate(2026, 3, 11));
    EXPECT_FALSE(ticked(a));
    EXPECT_EQ(number(a, "RESULTSU"), 15);
    EXPECT_EQ(number(a, "EDTSU"), 0);
}

// ---------------------------------------------------------------- the adjustment list

class adjustmentList : public StockFixture {
protected:
    // Fixes the main window's day before any list is created from it, so the default period is
    // March 2026 whatever the computer's clock says.
    void SetUp() override
    {
        main = std::make_unique<app::Tmain_f>(dm, folder);
        main->nowdate = QDateTime(QDate(2026, 3, 15), QTime(9, 0));
    }
    QStringList keys()
    {
        QStringList k;
        for (int r : list->cxGrid1TV1->filteredRecords())
            k << list->cxGrid1TV1->value(r, QStringLiteral("cxGrid1TV1peno")).toString();
        return k;
    }
    // The list is built on the main window, so it is declared after it and destroyed first.
    std::unique_ptr<app::Tmain_f> main;
    std::unique_ptr<stock::TInventoryManagement_f> list;
};

// The default period is the month of the main window's day, both ends included; "삭제" takes
// the row in focus now, never one an earlier click chose before the list changed, and on an
// empty list deletes nothing.
TEST_F(adjustmentList, ListsTheMonthAndDeletesTheFocusedShownRow)
{
    const int p = test::addProduct(db(), QStringLiteral("P1"), 10);
    db::exec(db(), QStringLiteral("insert into pr_bunryu (pb_code, pb_name) values ('G1', '식품')"));
    // The subselect has no condition and works because pr_bunryu holds a single row; a second one
    // would make the statement fail.
    db::exec(db(), QStringLiteral("update product set pr_pb_no = (select pb_no from pr_bunryu) where pr_no = :p"),
             {{"p", p}});
    // The dates sit on the edges of March: the last day of February falls just outside the default
    // period, the first and last days of March just inside.
    adjustment(p, 1, QStringLiteral("2026-02-28"));
    adjustment(p, 2.5, QStringLiteral("2026-03-01"));
    adjustment(p, -3, QStringLiteral("2026-03-31"));
    // Reads the generated keys back in insertion order, so all[0] is the February row and all[1]
    // and all[2] are the March ones.
    const QStringList all = [&] {
        QStringList k;
        QSqlQuery q = db::exec(db(), QStringLiteral("select pe_no from product_edit order by pe_no"));
        while (q.next())
            k << q.value(0).toString();
        return k;
    }();
    list = std::make_unique<stock::TInventoryManagement_f>(*main);
    list->resize(1000, 300);
    list->show();
    QApplication::processEvents();
    EXPECT_EQ(keys(), (QStringList{all[1], all[2]}));
    grid::Grid *g = list->cxGrid1TV1;
    EXPECT_EQ(g->value(0, QStringLiteral("cxGrid1TV1group1")).toString(), QStringLiteral("식품"));
    EXPECT_EQ(g->model().displayText(0, g->columnIndex(QStringLiteral("cxGrid1TV1qty"))), QStringLiteral("2.5"));
    EXPECT_EQ(g->currentRecord(), 1) << "focus on the last row";
    EXPECT_TRUE(list->grab().save(test::screenshotPath("stockadjustments.png")));

    test::BoxAnswerer yes(QMessageBox::Yes);
    // Focuses a March row, then switches the list to February. A delete that remembered the
    // earlier row would remove the adjustment of 2.5 and not the one now shown.
    g->focusRecord(0); // 2026-03-01
    list->startdate->setDate(QDate(2026, 2, 1));
    list->enddate->setDate(QDate(2026, 2, 28));
    list->btn_view->click();
    ASSERT_EQ(keys(), QStringList{all[0]});
    list->ac_del->trigger();
    EXPECT_EQ(count(QStringLiteral("select count(*) from product_edit where pe_date = '2026-02-28'")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from product_edit")), 2);
    // Before the delete the stock was 10 + 1 + 2.5 - 3 = 10.5; removing the February row takes its
    // 1 back out and leaves 9.5.
    EXPECT_EQ(test::productStock(db(), p), 10 + 2.5 - 3);

    list->ac_del->trigger(); // the list is empty now
    EXPECT_EQ(count(QStringLiteral("select count(*) from product_edit")), 2);
}

// The menu item opens one list; "등록" opens the count entry, whose write shows in the list.
TEST_F(adjustmentList, TheMenuOpensTheListAndACountShowsInIt)
{
    const int p = test::addProduct(db(), QStringLiteral("P1"), 10);
    // The windows are registered before the menu is refreshed and run, since the menu item opens
    // its window by way of that registration.
    stock::registerStockWindows();
    app::registerProgramWindows();
    main->menu->refreshEnabled();
    main->show();
    main->menu->run(QStringLiteral("MInventoryManagement"));
    main->menu->run(QStringLiteral("MInventoryManagement"));
    ASSERT_EQ(main->mdiArea()->subWindowList().size(), 1);
    auto *shown = qobject_cast<stock::TInventoryManagement_f *>(main->mdiArea()->subWindowList().front()->widget());
    ASSERT_TRUE(shown);
    // The test leaves the entry at the date it opens with, so the period is laid around the
    // computer's today and not around the fixed day of SetUp().
    shown->startdate->setDate(QDate::currentDate().addDays(-1));
    shown->enddate->setDate(QDate::currentDate());

    // Must be queued before ac_new is triggered: that call doesn't return until the entry closes,
    // so the timer fires inside the entry's own event loop and does the user's part there.
    // Capturing by reference is sound because the test's locals outlive that loop.
    QTimer::singleShot(0, [&] {
        auto *entry = shown->findChild<stock::TInventoryAdjustment_f *>();
        ASSERT_TRUE(entry);
        QApplication::processEvents();
        grid::GridModel &m = entry->prGrid1TV1->model();
        const int r = m.findRecord(QStringLiteral("prGrid1TV1NO"), p);
        m.setData(m.index(r, m.columnIndex(QStringLiteral("prGrid1TV1RESULTSU"))), QStringLiteral("7"), Qt::EditRole);
        // Writes the count and closes the entry, which lets the trigger call below return; the
        // list has reloaded by then and shows 7 - 10 = -3.
        entry->ac_ext->trigger();
    });
    shown->ac_new->trigger();
    ASSERT_EQ(shown->cxGrid1TV1->recordCount(), 1);
    EXPECT_EQ(shown->cxGrid1TV1->value(0, QStringLiteral("cxGrid1TV1qty")).toDouble(), -3);
    EXPECT_EQ(test::productStock(db(), p), 7);
    // The registration was made through free functions and isn't held by the fixture, so it is
    // taken back by hand.
    app::unregisterWindow(QStringLiteral("TInventoryManagement_f"));
}

} // namespace
