// The deal entry window through its widgets: typing lines and rows, the line save, the return
// sign, the focused row of delete and move, completing and its failure, the pickers' write-back.

#include "deals/entry/deal.h"

#include "app/amountbox.h"
#include "app/dbmdl.h"
#include "app/libmain.h"
#include "app/settings.h"
#include "deals/entry/dealcompletion.h"
#include "deals/entry/dealdocuments.h"
#include "deals/entry/dealopener.h"
#include "deals/entry/lineamount.h"
#include "deals/entry/lineentry.h"
#include "deals/entry/productchoice.h"
#include "masters/customers/customerfind.h"
#include "platform/db/query.h"
#include "platform/grid/grid.h"
#include "support/amountcolumns.h"
#include "support/boxanswerer.h"
#include "support/scenario.h"
#include "support/screenshots.h"
#include "support/testdb.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QWheelEvent>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

// Drives a real deal entry window with simulated keys and clicks, then checks what its boxes and
// grids show and what reached the database. Each test runs on a fixture with its own test
// database, whose constructor writes the settings, one book, one customer and three products.
// open() then puts up a fake ledger and the caller tag before it builds the window that reads
// them. Product choice goes through a global hook that writes straight into the line editor, so
// most lines need no real chooser. Message boxes and pickers hold up the key that opens them, so
// their answerer or timer has to be in place before that key is sent.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

using namespace kovantu;
using app::TDeal_f;

namespace {

// The ledger that opens the deal entry for a new deal of one kind.
class FakeLedger : public QWidget, public app::DealOpener {
public:
    // The ledger registers itself under its class name for as long as it lives. The destructor
    // clears that name whoever holds it by then, so an old ledger has to be gone before a new one
    // takes the same name.
    explicit FakeLedger(const QString &className) : className_(className) { app::setPickWindow(className_, this); }
    ~FakeLedger() override { app::setPickWindow(className_, nullptr); }
    // Counts the calls instead of filling a grid. A completed save is expected to leave 1 here and
    // a refused one 0.
    void WriteContentsToGrid() override { ++refreshes; }
    int refreshes = 0;

private:
    QString className_;
};

struct Product {
    int no;
    QString code, name;
    double price;
};

class DealWindow : public ::testing::Test {
protected:
    // The order matters: the connection is opened first, the settings row is changed, and then the
    // settings are loaded, before any window is built on dm.
    DealWindow()
    {
        dm.FDConnection1.open(t.settings());
        // Both alarms are off, so a box that appears comes from what the test does. Quantity and
        // price have no decimals, amounts are rounded half up, and the discount rate starts at 3.
        db::exec(db(), QStringLiteral("update myinfo set ki_prbarcode = '사용안함', ki_pr_where = '제품', "
                                      "ki_product_alarm = '알리지 않음', ki_customer_alarm = '알리지 않음', "
                                      "ki_sosu_su = '0', ki_sosu_dan = '0', ki_discount = '3', "
                                      "ki_total_handle = '반올림', ki_vat_handle = '반올림', ki_vat_order = '제품'"));
        // The row was changed by plain SQL, so the loaded settings have to be read again. Tests
        // that change myinfo themselves repeat this call before they open a window.
        dm.InfoSetting();
        book = test::addBook(db(), QStringLiteral("B1"), 0);
        // The 50,000 is the customer's opening balance, the base of every balance the tests work
        // out later.
        customer = test::addCustomer(db(), QStringLiteral("C1"), 50000);
        // The nickname is what the customer box shows. The book link makes B1 the book already
        // filled in on the money tab, which lets tests add a money row without the picker.
        db::exec(db(), QStringLiteral("update customer set cu_nick = '한빛상사', cu_bo_no = :b where cu_no = :c"),
                 {{"b", book}, {"c", customer}});
        for (const char *code : {"P1", "P2", "P3"}) {
            // Each product starts with a stock of 100, so a sale of 3 has to leave 97.
            const int no = test::addProduct(db(), QLatin1String(code), 100);
            products.push_back({no, QLatin1String(code), QStringLiteral("제품 ") + QLatin1String(code), 0});
        }
        // The chooser stand-in hands over the product whose code is the search text.
        app::productChooserOpener() = [this](QWidget *, app::LineEntryTarget &target,
                                              const app::ProductChoiceRequest &request) {
            // Recorded before the search, so a test can check how the chooser was asked for even
            // when the text matches no product.
            requests.push_back(request);
            // Codes and names differ between the three products, so at most one is written. A text
            // that matches none leaves the line editor as it was.
            for (const Product &p : products)
                if (p.code == request.findText || p.name == request.findText) {
                    app::ChosenLine l;
                    l.pr_no = p.no;
                    l.code = p.code;
                    l.pummyung = p.name;
                    // With this tax type the VAT comes on top of the price: 3 at 10,000 give
                    // 30,000 and 3,000 of VAT, 33,000 in total.
                    l.taxIndex = 1; // 별도
                    // A chosen product starts with quantity 1 and price 0, so a test that types no
                    // quantity gets a line of one, while the price has to be typed.
                    l.su = 1;
                    l.dan = 0;
                    target.writeChosenLine(l);
                    // Comes after the write, so that the digits typed next land in the quantity of
                    // the product just chosen.
                    target.focusQuantity();
                }
        };
    }
    ~DealWindow() override
    {
        // The window goes first, while the ledger, dm and the hook it works with still exist.
        window.reset();
        // The hook is global and its lambda holds this fixture's address, so it must not outlive
        // the fixture.
        app::productChooserOpener() = nullptr;
    }
    db::Database &db() { return dm.FDConnection1; }

    // Opens the deal entry from the ledger by customer for a new deal of the goods kind.
    TDeal_f &open(const QString &goodsKind = QStringLiteral("A"), const QString &mode = QStringLiteral("DealManagement"))
    {
        // The four kinds fall in two ways: A and D belong to the sale side, C and D are returns.
        // An ordinary sale is therefore A and a return on the sale side is D.
        const bool sale = goodsKind == QLatin1String("A") || goodsKind == QLatin1String("D");
        const bool isReturn = goodsKind == QLatin1String("C") || goodsKind == QLatin1String("D");
        ledger.reset(); // before the next one registers under the same class name
        ledger = std::make_unique<FakeLedger>(mode == QLatin1String("PeriodManagement") ? QStringLiteral("TPeriodManagement_f")
                                                                                        : QStringLiteral("TDealManagement_f"));
        // "ins" asks for a new deal. The tests of stored deals set "edt" and a header number in
        // SelectNO instead.
        ledger->WorkKind = QStringLiteral("ins");
        ledger->gkind = isReturn ? QString() : goodsKind;
        ledger->mae_gerae = goodsKind;
        // A return gets no money or discount kind. Otherwise the sale side uses E and G and the
        // other side F and H; E is also the code under which the saved money header is looked up
        // later.
        ledger->su_gerae = isReturn ? QString() : sale ? QStringLiteral("E") : QStringLiteral("F");
        ledger->hal_gerae = isReturn ? QString() : sale ? QStringLiteral("G") : QStringLiteral("H");
        // The period ledger names no customer, which gives the tests a window whose customer, and
        // with it the default book, is still missing.
        ledger->cu_no = mode == QLatin1String("PeriodManagement") ? 0 : customer;
        // The tag tells the window which ledger opened it, so it has to be set before the
        // constructor runs.
        app::callerTags.DealOpenMode = mode;
        // The new window is built before the old one is destroyed by the assignment. A reference
        // returned by an earlier open() is dead from here on.
        window = std::make_unique<TDeal_f>(dm, app::ProgramFolder());
        window->show();
        window->activateWindow();
        // EXPECT and not ASSERT, because the fatal form of the macro needs a function that returns
        // void.
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        return *window;
    }

    template <typename T = QWidget>
    T *w(const char *name)
    {
        T *found = window->findChild<T *>(QLatin1String(name));
        // A wrong name is reported with the name itself, but the null pointer is still returned,
        // so the caller's next use of it ends the test run.
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // After a message box the window is active again, as it is for a user.
    void activate()
    {
        // A window that the last key closed is left alone; waiting for it to become active would
        // only run into the timeout.
        if (window && window->isVisible() && !window->isActiveWindow()) {
            window->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        }
    }
    void type(QWidget *box, const QString &text)
    {
        // A message box may have taken the activation, and a box gets real keyboard focus only in
        // an active window.
        activate();
        box->setFocus();
        if (auto *e = qobject_cast<QLineEdit *>(box)) {
            // With the old text selected, the new one replaces it instead of being added to it.
            e->selectAll();
            // The key simulation knows Latin keys only; Hangul goes in as the input method does.
            if (std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() > 0x7F; })) {
                e->insert(text);
                return;
            }
        } else if (auto *s = qobject_cast<QAbstractSpinBox *>(box))
            s->selectAll();
        // The keys arrive one by one, so every digit is an edit of its own: typing 99999 makes the
        // line recompute for 9, 99, 999, 9,999 and 99,999. An empty text sends no key at all and
        // leaves the box as it was.
        QTest::keyClicks(box, text);
    }
    // This is the window's own focus child, which is known even while a message box has the
    // activation.
    QWidget *focused() { return window->focusWidget(); }
    void enter(QWidget *box)
    {
        activate();
        // The key goes straight to the given box whether or not it has the focus, so the caller
        // names the box whose Enter is meant.
        QTest::keyClick(box, Qt::Key_Return);
    }
    void key(QKeyCombination k)
    {
        activate();
        QWidget *f = window->focusWidget();
        // The key goes to the box with the focus, or to the window if there is none. QTest offers
        // it to shortcuts first, which is how F3 or Ctrl+Z reaches an action from inside a text
        // box.
        QTest::keyClick(f ? f : window.get(), k.key(), k.keyboardModifiers());
    }

    // A goods line typed as a user does: the product by its code, then quantity and price.
    void typeLine(const QString &productCode, const QString &quantity, const QString &price)
    {
        // The code followed by Enter runs the chooser hook, the Enter in the quantity steps on to
        // the price, and the Enter in the price saves the line. A quantity or price of 0 raises a
        // question at that last Enter, so such a call needs a BoxAnswerer around it.
        type(w("edt_pummyung"), productCode);
        enter(w("edt_pummyung"));
        type(w("ced_salesu"), quantity);
        enter(w("ced_salesu"));
        type(w("ced_saledan"), price);
        enter(w("ced_saledan"));
    }
    void clickRecord(grid::Grid *g, int record)
    {
        activate();
        // The record is focused first because the click position is taken from the view's current
        // index. The click itself then loads the line into the editor.
        g->focusRecord(record);
        QTreeView *view = g->view();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->currentIndex()).center());
    }
    void arrow(grid::Grid *g, Qt::Key k)
    {
        activate();
        // Moves the grid's cursor without a click, so the row under the cursor and the row clicked
        // last can differ.
        QTest::keyClick(g->view(), k);
    }
    QStringList codes(grid::Grid *g, const QString &field)
    {
        QStringList out;
        // Read from the first record to the last, so comparing the list checks the order of the
        // rows as well as their content.
        for (int r = 0; r < g->recordCount(); ++r)
            out << g->value(r, field).toString();
        return out;
    }
    int count(const QString &sql) { return db::scalarInt(db(), sql); }
    // Every header insert fails: a save that cannot commit.
    void refuseHeaders()
    {
        // The exception has to exist before the trigger that raises it. From here on every insert
        // into maechul_sum fails for the rest of the test, while the other tables still take rows.
        db::execDirect(db(), QStringLiteral("create exception kv_test_refuse 'refused by the test'"));
        db::execDirect(db(), QStringLiteral("create trigger kv_test_refuse for maechul_sum active before insert as "
                                            "begin exception kv_test_refuse; end"));
    }

    // Members are destroyed in reverse order: the window first, then the ledger and the data
    // module, and the database last. Keep t above dm and dm above window.
    test::TestDatabase t;
    app::Tdbmdl_f dm;
    int book = 0, customer = 0;
    std::vector<Product> products;
    std::vector<app::ProductChoiceRequest> requests;
    std::unique_ptr<FakeLedger> ledger;
    std::unique_ptr<TDeal_f> window;
};

// Picks the first row of a picker as soon as it is shown; `searched` gets its search text.
void chooseFirstWhenShown(const QString &picker, QString *searched = nullptr)
{
    // The key that opens the picker does not return until the picker is closed, so the choice is
    // queued beforehand and runs while the picker is waiting. The variable behind searched has to
    // live until then.
    QTimer::singleShot(50, [picker, searched] {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top->objectName() == picker && top->isVisible()) {
                // The search text is read before the choice is triggered, because the choice
                // closes the picker.
                if (searched)
                    *searched = top->findChild<QLineEdit *>(QStringLiteral("edt_find"))->text();
                if (auto *a = top->findChild<QAction *>(QStringLiteral("acChoice")))
                    return a->trigger();
            }
        // Not shown yet, so look again in 50 ms. The search ends only when the picker is found, so
        // call this just before something that surely opens it.
        chooseFirstWhenShown(picker, searched);
    });
}
void chooseFirstBookWhenShown()
{
    // The book picker needs no search text, so the pointer stays null.
    chooseFirstWhenShown(QStringLiteral("BooksFind_f"));
}

// ---------------------------------------------------------------- a whole deal

TEST_F(DealWindow, TwoLinesAndAMoneyRowTypedThroughTheWidgetsAreSavedByEsc)
{
    TDeal_f &d = open();
    EXPECT_EQ(w<QLineEdit>("edt_customer")->text(), QStringLiteral("한빛상사"));
    // The weekday is written out in Korean whatever locale the test machine has.
    EXPECT_EQ(w<QLineEdit>("edt_week")->text(), QLocale(QLocale::Korean).dayName(QDate::currentDate().dayOfWeek()));

    typeLine(QStringLiteral("P1"), QStringLiteral("3"), QStringLiteral("10000"));
    typeLine(QStringLiteral("P2"), QStringLiteral("2"), QStringLiteral("2500"));
    ASSERT_EQ(d.maGrid1TV1->recordCount(), 2);
    EXPECT_EQ(requests.at(0).mode, QStringLiteral("DealSale"));
    EXPECT_EQ(requests.at(0).cu_no, customer);
    // 별도: 30,000 + 3,000 and 5,000 + 500.
    EXPECT_EQ(w<QDoubleSpinBox>("ced_sumgum")->value(), 35000);
    EXPECT_EQ(w<QDoubleSpinBox>("ced_sumvat")->value(), 3500);
    EXPECT_EQ(w<QDoubleSpinBox>("ced_mae_sum")->value(), 38500);
    EXPECT_EQ(d.maGrid1TV1->value(1, QStringLiteral("maGrid1TV1PRVAT")).toString(), QStringLiteral("O"));
    // The two line totals, 33,000 and 5,500, make the 38,500 in the footer, the same figure as in
    // the sum box.
    EXPECT_EQ(d.maGrid1TV1->footerText(QStringLiteral("maGrid1TV1SUM")), QStringLiteral("38,500"));
    EXPECT_TRUE(d.grab().save(test::screenshotPath("deal_goods.png")));

    // The money tab proposes what is left; the customer's main book is already in its boxes.
    d.pcl_list->setCurrentWidget(d.Tab_Su);
    // Nothing has been received yet, so the whole 38,500 is proposed.
    EXPECT_EQ(w<QDoubleSpinBox>("ced_won")->value(), 38500);
    EXPECT_EQ(w<QLineEdit>("edt_bookscode")->text(), QStringLiteral("B1"));
    // Queued before the Enter two lines down, which opens the picker and waits in it.
    chooseFirstBookWhenShown();
    type(w("edt_books"), QStringLiteral("통장"));
    enter(w("edt_books"));
    EXPECT_EQ(focused(), w("ced_won"));
    type(w("ced_won"), QStringLiteral("20000"));
    enter(w("ced_won"));
    // The Enter before it and Ctrl+F3 together give one money row, not two.
    key(Qt::CTRL | Qt::Key_F3);
    ASSERT_EQ(d.suGrid1TV1->recordCount(), 1);
    EXPECT_EQ(w<QDoubleSpinBox>("ced_su_sum")->value(), 20000);
    EXPECT_TRUE(d.grab().save(test::screenshotPath("deal_money.png")));

    // The focus is put into a text box, so the Escape that follows has to work from there too.
    w<QLineEdit>("edt_sumemo")->setFocus();
    key(Qt::Key_Escape);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(ledger->refreshes, 1);

    // The deal is stored under one header per part: A for the goods and E for the money. There is
    // no discount row, so nothing is expected for that part.
    EXPECT_EQ(count(QStringLiteral("select count(*) from maechul_sum where cs_gbcode_first = 'A'")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from maechul_sum where cs_gbcode_first = 'E'")), 1);
    // Sorted by their number, so the lines come back in the order they were typed: P1 first, then
    // P2.
    QSqlQuery lines = db::exec(db(), QStringLiteral("select ch_pr_no, ch_salesu, ch_saledan, ch_salesum from maechul "
                                                    "order by ch_no"));
    ASSERT_TRUE(lines.next());
    EXPECT_EQ(lines.value(0).toInt(), products[0].no);
    EXPECT_EQ(lines.value(1).toDouble(), 3);
    EXPECT_EQ(lines.value(3).toDouble(), 33000);
    ASSERT_TRUE(lines.next());
    EXPECT_EQ(lines.value(0).toInt(), products[1].no);
    EXPECT_FALSE(lines.next());
    // The sale raises the balance and the money lowers it: 50,000 + 38,500 - 20,000 = 68,500.
    EXPECT_EQ(test::customerBalance(db(), customer), 50000 + 38500 - 20000);
    EXPECT_EQ(test::productStock(db(), products[0].no), 97);
    EXPECT_EQ(test::bookBalance(db(), book), 20000);
    // An empty text means that no mismatch was reported.
    EXPECT_EQ(test::presentValueMismatches(db()), QString());
}

// The block has two heights, 62 closed and 180 open, and the same button switches between them.
// The details inside, such as the name box, are visible only in the open state.
TEST_F(DealWindow, CustomerBlockOpensTo180AndBack)
{
    TDeal_f &d = open();
    EXPECT_EQ(d.gb_customer->height(), 62);
    QTest::mouseClick(w("btn_customer"), Qt::LeftButton);
    // The layout has to settle before the height is measured.
    QApplication::processEvents();
    EXPECT_EQ(d.gb_customer->height(), 180);
    EXPECT_TRUE(w("edt_name")->isVisible());
    EXPECT_TRUE(d.grab().save(test::screenshotPath("deal_customer_open.png")));
    QTest::mouseClick(w("btn_customer"), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(d.gb_customer->height(), 62);
    EXPECT_FALSE(w("edt_name")->isVisible());
}

// ---------------------------------------------------------------- the line editor

TEST_F(DealWindow, ReturnQuantityTurnsNegativeOnANewLineOnly)
{
    TDeal_f &d = open(QStringLiteral("D"));
    EXPECT_EQ(w<QLabel>("lab_gerae")->text(), QStringLiteral("반품입고"));
    // A return has no money part, so its tab is hidden and not merely empty.
    EXPECT_FALSE(d.pcl_list->isTabVisible(d.pcl_list->indexOf(d.Tab_Su)));

    type(w("edt_pummyung"), QStringLiteral("P1"));
    enter(w("edt_pummyung"));
    type(w("ced_salesu"), QStringLiteral("5"));
    // The sign appears while the user types, before Enter. The box text is compared because that
    // is what the user sees.
    EXPECT_EQ(w<QDoubleSpinBox>("ced_salesu")->text(), QStringLiteral("-5"));
    type(w("ced_saledan"), QStringLiteral("1000"));
    // -5 at 1,000 give -5,000 and -500 of VAT, so the minus sign runs through every amount.
    EXPECT_EQ(w<QDoubleSpinBox>("ced_salesum")->value(), -5500);
    enter(w("ced_saledan"));
    ASSERT_EQ(d.maGrid1TV1->recordCount(), 1);
    EXPECT_EQ(d.maGrid1TV1->value(0, QStringLiteral("maGrid1TV1SU")).toDouble(), -5);

    // A line being changed keeps the sign the user gives.
    clickRecord(d.maGrid1TV1, 0);
    type(w("ced_salesu"), QStringLiteral("5"));
    EXPECT_EQ(w<QDoubleSpinBox>("ced_salesu")->value(), 5);
}

// The three blocks build on each other: each leaves the grid and the editor in the state the next
// one starts from.
TEST_F(DealWindow, LineSaveRefusesAndAsksAsThePartSays)
{
    TDeal_f &d = open();
    // Empty name with price 0: refused even with a quantity.
    {
        // No product was chosen and no name typed, so this is refused outright and not put as a
        // question.
        test::BoxAnswerer boxes;
        type(w("ced_salesu"), QStringLiteral("2"));
        key(Qt::Key_F3);
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral(
                                     "입력방법에따라 정확히 입력하여야합니다.\n\n품목LIST에서 품목을 선택(마우스클릭)한 후 "
                                     "수량을 입력하세요.")});
        EXPECT_EQ(d.maGrid1TV1->recordCount(), 0);
    }
    // Quantity 0: No keeps the line out and focuses the quantity; Yes takes it.
    const QString zeroQuantity = QStringLiteral("수량이 입력되지 않았습니다. 수량이 0개인 상태로 계속 작업을 하겠습니까?");
    {
        test::BoxAnswerer boxes(QMessageBox::No);
        // The Enter in the price tries to save the line, which raises the question about the
        // quantity.
        typeLine(QStringLiteral("P1"), QStringLiteral("0"), QStringLiteral("100"));
        EXPECT_EQ(boxes.texts(), QStringList{zeroQuantity});
        EXPECT_EQ(d.maGrid1TV1->recordCount(), 0);
        EXPECT_EQ(focused(), w("ced_salesu"));
    }
    {
        test::BoxAnswerer boxes(QMessageBox::Yes);
        // After No the editor still holds the line, so F3 repeats the same save and gets the same
        // question, this time answered with Yes.
        key(Qt::Key_F3);
        EXPECT_EQ(boxes.texts(), QStringList{zeroQuantity});
        EXPECT_EQ(d.maGrid1TV1->recordCount(), 1);
    }
    // Price 0 asks its own question; a name typed by hand keeps no product and is cut in bytes.
    {
        test::BoxAnswerer boxes(QMessageBox::Yes);
        // With the box ticked the name is free text: Enter moves on to edt_gukuk and opens no
        // chooser.
        QTest::mouseClick(w("cb_pummyung"), Qt::LeftButton);
        // One syllable too many on purpose: 21 are put in and 20 are kept in the grid.
        type(w("edt_pummyung"), QString(21, QChar(0xAC00)));
        enter(w("edt_pummyung"));
        EXPECT_EQ(focused(), w("edt_gukuk"));
        type(w("ced_salesu"), QStringLiteral("1"));
        key(Qt::Key_F3);
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral(
                                     "단가가 입력되지 않았습니다. 단가가 0원인 상태로 계속 작업을 하겠습니까?")});
        ASSERT_EQ(d.maGrid1TV1->recordCount(), 2);
        EXPECT_EQ(d.maGrid1TV1->value(1, QStringLiteral("maGrid1TV1PUMMYUNG")).toString(), QString(20, QChar(0xAC00)));
        // The line saved before used P1, so a 0 here shows that its product number was not carried
        // over.
        EXPECT_EQ(d.maGrid1TV1->value(1, QStringLiteral("maGrid1TV1PRNO")).toInt(), 0);
    }
}

// The VAT may be corrected by hand. Leaving the box adds it to the net amount again, 10,000 + 990
// = 10,990, and does not put back the computed 1,000.
TEST_F(DealWindow, CorrectedVatCarriesIntoTheTotal)
{
    open();
    typeLine(QStringLiteral("P1"), QStringLiteral("1"), QStringLiteral("10000"));
    clickRecord(window->maGrid1TV1, 0);
    EXPECT_EQ(w<QDoubleSpinBox>("ced_salevat")->value(), 1000);
    type(w("ced_salevat"), QStringLiteral("990"));
    w("edt_maememo")->setFocus(); // leaving the box
    EXPECT_EQ(w<QDoubleSpinBox>("ced_salesum")->value(), 10990);
}

// 99,999 × 99,999,999 별도 gives a total of 10,999,889,890,001, more than the total box holds:
// the recompute says so, the quantity stays as typed and the line is not saved until it fits,
// never capped.
TEST_F(DealWindow, ALineTooLargeForItsBoxesIsRefusedAndKeepsItsValues)
{
    TDeal_f &d = open();
    type(w("edt_pummyung"), QStringLiteral("P1"));
    enter(w("edt_pummyung")); // 별도, quantity 1
    type(w("ced_saledan"), QStringLiteral("99999999"));
    auto *su = w<QDoubleSpinBox>("ced_salesu");
    auto *gum = w<QDoubleSpinBox>("ced_salegum");
    auto *vat = w<QDoubleSpinBox>("ced_salevat");
    auto *sum = w<QDoubleSpinBox>("ced_salesum");
    {
        // The digits 9, 99, 999 and 9,999 still fit and the fifth one does not, so exactly one box
        // is expected.
        test::BoxAnswerer boxes;
        type(su, QStringLiteral("99999"));
        EXPECT_EQ(boxes.texts(), QStringList{app::kLineAmountRefused});
        EXPECT_EQ(su->value(), 99999);
        activate();
        // The focus is back in the quantity, the value that has to be changed for the line to fit.
        EXPECT_EQ(focused(), su);
        // The amounts are never capped: they stay those of the last quantity that fitted.
        EXPECT_EQ(gum->value(), 999899990001);
        EXPECT_EQ(sum->value(), 1099889989001);
        // Clears the refusal of the typing, so that the next check counts the refusal of the save
        // alone.
        boxes.shown.clear();
        // The two Enters walk through to the save. It must refuse as well, because the amounts on
        // screen belong to 9,999 and not to the quantity shown.
        enter(su);
        enter(w("ced_saledan"));
        EXPECT_EQ(boxes.texts(), QStringList{app::kLineAmountRefused});
        EXPECT_EQ(d.maGrid1TV1->recordCount(), 0);
        activate();
        EXPECT_EQ(focused(), su);
    }
    // The last quantity whose amounts fit: 9,999 × 99,999,999.
    type(su, QStringLiteral("9999"));
    EXPECT_EQ(gum->value(), 999899990001);
    // Ten per cent of 999,899,990,001 is 99,989,999,000.1, rounded to whole won.
    EXPECT_EQ(vat->value(), 99989999000);
    EXPECT_EQ(sum->value(), 1099889989001);
    enter(su);
    enter(w("ced_saledan"));
    ASSERT_EQ(d.maGrid1TV1->recordCount(), 1);
    const auto value = [&](const char *field) { return d.maGrid1TV1->value(0, QLatin1String(field)).toDouble(); };
    EXPECT_EQ(value("maGrid1TV1SU"), 9999);
    // The stored line has to add up in itself: net amount plus VAT is the total.
    EXPECT_EQ(value("maGrid1TV1GUM") + value("maGrid1TV1VAT"), value("maGrid1TV1SUM"));
    EXPECT_EQ(value("maGrid1TV1SUM"), 1099889989001);
}

// Enter hands on to the next box with its text selected, so what is typed replaces what the box
// held: in the line editor and in the collection amount after the book picker.
TEST_F(DealWindow, EnterStepsIntoTheNextBoxWithItsTextSelected)
{
    TDeal_f &d = open();
    type(w("edt_pummyung"), QStringLiteral("P1"));
    enter(w("edt_pummyung")); // 별도, quantity 1
    // The price is filled in before the quantity, so the Enter in the quantity steps into a box
    // that already holds text to select.
    type(w("ced_saledan"), QStringLiteral("500"));
    type(w("ced_salesu"), QStringLiteral("2"));
    enter(w("ced_salesu"));
    auto *dan = w<QDoubleSpinBox>("ced_saledan");
    ASSERT_EQ(focused(), dan);
    // The selection belongs to the line edit inside the spin box.
    auto *danText = dan->findChild<QLineEdit *>();
    EXPECT_EQ(danText->selectedText(), QStringLiteral("500"));
    EXPECT_TRUE(d.grab().save(test::screenshotPath("deal_price_selected.png")));
    // Sent without type(), which would select the text itself and hide whether Enter had done so.
    QTest::keyClicks(dan, QStringLiteral("600"));
    EXPECT_EQ(dan->value(), 600);
    enter(dan);
    ASSERT_EQ(d.maGrid1TV1->recordCount(), 1);
    // 600 has replaced 500 and was not added to it: 2 × 600 = 1,200, with VAT 1,320.
    EXPECT_EQ(d.maGrid1TV1->value(0, QStringLiteral("maGrid1TV1GUM")).toDouble(), 1200);
    EXPECT_EQ(d.maGrid1TV1->value(0, QStringLiteral("maGrid1TV1SUM")).toDouble(), 1320);

    // The tab proposes the 1,320 left; the picker hands on to the amount.
    d.pcl_list->setCurrentWidget(d.Tab_Su);
    chooseFirstBookWhenShown();
    type(w("edt_books"), QStringLiteral("통장"));
    enter(w("edt_books"));
    activate();
    auto *won = w<QDoubleSpinBox>("ced_won");
    ASSERT_EQ(focused(), won);
    // The proposed amount is selected with its thousands separator, so the first digit typed
    // clears it whole.
    EXPECT_EQ(won->findChild<QLineEdit *>()->selectedText(), QStringLiteral("1,320"));
    QTest::keyClicks(won, QStringLiteral("1000"));
    enter(won);
    EXPECT_EQ(won->value(), 1000);

    // A click puts the caret where it falls and selects nothing.
    auto *su = w<QDoubleSpinBox>("ced_salesu");
    // The quantity box is on the goods page, which has to be in front before the box can take the
    // focus.
    d.pcl_list->setCurrentWidget(d.Tab_Mae);
    type(su, QStringLiteral("3"));
    w("edt_maememo")->setFocus();
    QTest::mouseClick(su->findChild<QLineEdit *>(), Qt::LeftButton);
    EXPECT_EQ(focused(), su);
    EXPECT_TRUE(su->findChild<QLineEdit *>()->selectedText().isEmpty());
}

// 10,000,000 × 10,000,000 is more than the line's boxes hold: the price typed stays in its box
// with the focus, and saving the line neither stores it nor turns it into a line of price 0.
TEST_F(DealWindow, ARefusedPriceStaysTypedAndNoLineOfPriceZeroIsAdded)
{
    TDeal_f &d = open();
    type(w("edt_pummyung"), QStringLiteral("P1"));
    enter(w("edt_pummyung"));
    // The price is still 0, so every amount is 0 and this quantity is taken without a word.
    type(w("ced_salesu"), QStringLiteral("10000000"));
    enter(w("ced_salesu"));
    auto *dan = w<QDoubleSpinBox>("ced_saledan");
    {
        // The answer is Yes so that a wrong question about price 0 would be agreed to and add a
        // line, which the checks below would catch.
        test::BoxAnswerer boxes(QMessageBox::Yes);
        QTest::keyClicks(dan, QStringLiteral("10000000"));
        activate();
        ASSERT_FALSE(boxes.texts().isEmpty());
        // The number of boxes is left open because each digit recomputes: 10,000,000 × 1,000,000
        // is already too large, so a refusal can come before the last digit. What counts is that
        // no other message is among them.
        for (const QString &t : boxes.texts())
            EXPECT_EQ(t, app::kLineAmountRefused);
        EXPECT_EQ(dan->value(), 10000000);
        EXPECT_EQ(focused(), dan);
        boxes.shown.clear();
        // Enter tries to save the line with the refused price still in its box.
        enter(dan);
        activate();
        EXPECT_EQ(d.maGrid1TV1->recordCount(), 0);
        EXPECT_FALSE(boxes.texts().contains(
            QStringLiteral("단가가 입력되지 않았습니다. 단가가 0원인 상태로 계속 작업을 하겠습니까?")));
        EXPECT_EQ(dan->value(), 10000000);
        EXPECT_EQ(focused(), dan);
    }
    // A price that fits makes the line; a 0 the user types asks first.
    {
        test::BoxAnswerer boxes(QMessageBox::Yes);
        type(dan, QStringLiteral("100"));
        enter(dan);
        ASSERT_EQ(d.maGrid1TV1->recordCount(), 1);
        // 10,000,000 × 100 is 1,000,000,000, which fits, so the same editor now gives a line
        // without any box.
        EXPECT_EQ(d.maGrid1TV1->value(0, QStringLiteral("maGrid1TV1GUM")).toDouble(), 1000000000);
        EXPECT_TRUE(boxes.texts().isEmpty());
    }
}

// With barcodes in use the window opens with the focus in the barcode box. A code that finds
// nothing clears the rest of the editor and keeps the focus there for the next scan.
TEST_F(DealWindow, UnknownBarcodeIsSaidAndEmptiesTheEditor)
{
    db::exec(db(), QStringLiteral("update myinfo set ki_prbarcode = '사용함'"));
    dm.InfoSetting();
    open();
    EXPECT_EQ(focused(), w("edt_prbarcode"));
    // Text put there beforehand; without it the check for an empty code box would pass even if
    // nothing were cleared.
    type(w("edt_code"), QStringLiteral("left over"));
    test::BoxAnswerer boxes;
    type(w("edt_prbarcode"), QStringLiteral("8800000000000"));
    enter(w("edt_prbarcode"));
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("찾으려는 품목이 없습니다.")});
    EXPECT_EQ(w<QLineEdit>("edt_code")->text(), QString());
    EXPECT_EQ(focused(), w("edt_prbarcode"));
}

// ---------------------------------------------------------------- rows the cursor stands on

// "삭제" and the moves take the row the grid's cursor is on, also when the keyboard moved it
// away from the row clicked last.
TEST_F(DealWindow, DeleteAndMovesActOnTheFocusedRowInEveryGrid)
{
    TDeal_f &d = open();
    for (const Product &p : products)
        typeLine(p.code, QStringLiteral("1"), QStringLiteral("100"));
    grid::Grid *ma = d.maGrid1TV1;
    const QString code = QStringLiteral("maGrid1TV1CODE");

    // The click is on P1 and the arrow moves the cursor to P2, so an action that used the clicked
    // row would move the wrong line.
    clickRecord(ma, 0);
    arrow(ma, Qt::Key_Down);
    d.ac_MoveDown->trigger(); // P2 goes below P3
    EXPECT_EQ(codes(ma, code), (QStringList{"P1", "P3", "P2"}));
    // The cursor goes along with the moved row. The second trigger therefore acts on P2 again, now
    // at the end, where it has nowhere to go.
    EXPECT_EQ(ma->currentRecord(), 2);
    d.ac_MoveDown->trigger(); // the last row stays
    EXPECT_EQ(codes(ma, code), (QStringList{"P1", "P3", "P2"}));
    arrow(ma, Qt::Key_Up);
    arrow(ma, Qt::Key_Up);
    d.ac_MoveUp->trigger(); // the first row stays
    EXPECT_EQ(codes(ma, code), (QStringList{"P1", "P3", "P2"}));

    // The order is now P1, P3, P2, so one step down from the first row stands on P3, which is the
    // line F9 deletes.
    clickRecord(ma, 0);
    arrow(ma, Qt::Key_Down);
    {
        test::BoxAnswerer yes(QMessageBox::Yes);
        key(Qt::Key_F9);
        EXPECT_EQ(yes.texts(), QStringList{QStringLiteral("정말로 삭제 하시겠습니까?")});
    }
    EXPECT_EQ(codes(ma, code), (QStringList{"P1", "P2"}));
    // Two lines of 100 with 10 of VAT each are left: 2 × 110 = 220.
    EXPECT_EQ(w<QDoubleSpinBox>("ced_mae_sum")->value(), 220);

    // Money rows: two books' rows, the second deleted after clicking the first.
    const int second = test::addBook(db(), QStringLiteral("B2"), 0);
    d.pcl_list->setCurrentWidget(d.Tab_Su);
    // The book is set through the form value and its code box, which gives rows of two different
    // books without opening the picker twice.
    for (const auto &[no, bookCode] : {std::pair{book, "B1"}, std::pair{second, "B2"}}) {
        d.setFormValue(QStringLiteral("bo_no"), no);
        w<QLineEdit>("edt_bookscode")->setText(QLatin1String(bookCode));
        type(w("ced_won"), QStringLiteral("10"));
        key(Qt::CTRL | Qt::Key_F3);
    }
    clickRecord(d.suGrid1TV1, 0);
    QTest::keyClick(d.suGrid1TV1->view(), Qt::Key_Down);
    {
        test::BoxAnswerer yes(QMessageBox::Yes);
        key(Qt::CTRL | Qt::Key_F9);
    }
    EXPECT_EQ(codes(d.suGrid1TV1, QStringLiteral("suGrid1TV1bookscode")), QStringList{"B1"});

    // Discount rows: 에누리 and 장려금; the kind comes from a fixed list with its code.
    d.pcl_list->setCurrentWidget(d.Tab_Hal);
    auto *kind = w<QComboBox>("cmb_hal_jong");
    // Only a kind from the list can be chosen, because each kind is stored with the code that
    // belongs to it.
    EXPECT_FALSE(kind->isEditable());
    for (int k : {0, 1}) {
        kind->setCurrentIndex(k);
        type(w("ced_hal_won"), QStringLiteral("5"));
        // On this tab the Enter in the amount box is enough to add the row.
        enter(w("ced_hal_won"));
    }
    EXPECT_EQ(codes(d.haGrid1TV1, QStringLiteral("haGrid1TV1GBCODEFIRST")), (QStringList{"1", "2"}));
    clickRecord(d.haGrid1TV1, 0);
    QTest::keyClick(d.haGrid1TV1->view(), Qt::Key_Down);
    {
        test::BoxAnswerer yes(QMessageBox::Yes);
        key(Qt::SHIFT | Qt::Key_F9);
    }
    EXPECT_EQ(codes(d.haGrid1TV1, QStringLiteral("haGrid1TV1JONG")), QStringList{QStringLiteral("에누리")});
}

// ---------------------------------------------------------------- completing

TEST_F(DealWindow, FailedSaveKeepsEveryLineAndRowAndTheWindow)
{
    TDeal_f &d = open();
    typeLine(QStringLiteral("P1"), QStringLiteral("2"), QStringLiteral("1000"));
    d.pcl_list->setCurrentWidget(d.Tab_Su);
    key(Qt::CTRL | Qt::Key_F3); // the customer's book and the proposed 2,200
    ASSERT_EQ(d.suGrid1TV1->recordCount(), 1);
    // Refused only now, after the line and the money row are in the grids, so the failure falls in
    // the save itself.
    refuseHeaders();

    // Both ways of completing run on the same window. The second one can fail in the same way only
    // if the first left every line and row in place.
    for (QAction *action : {d.ac_ext, d.ac_continue}) {
        test::BoxAnswerer boxes;
        action->trigger();
        ASSERT_EQ(boxes.shown.size(), 1u) << action->objectName().toStdString();
        EXPECT_EQ(boxes.shown[0].text, app::kDealSaveFailed);
        EXPECT_EQ(boxes.shown[0].icon, QMessageBox::Critical);
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(d.maGrid1TV1->recordCount(), 1);
        EXPECT_EQ(d.suGrid1TV1->recordCount(), 1);
        EXPECT_EQ(w<QLineEdit>("edt_customer")->text(), QStringLiteral("한빛상사"));
        EXPECT_EQ(w<QDoubleSpinBox>("ced_mae_sum")->value(), 2200);
        EXPECT_EQ(ledger->refreshes, 0);
    }
    // The headers are what fails, so lines or money rows found here would have survived a save
    // that was not completed.
    EXPECT_EQ(count(QStringLiteral("select count(*) from maechul")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from sugum")), 0);
}

// A text of the deal holding a control character refuses the save before anything is written,
// naming the box or the tab, line and column; the window keeps every line.
TEST_F(DealWindow, AControlCharacterInALineOrAMemoRefusesTheSave)
{
    // The first text ends up in the second goods line and is named by row and column, the other
    // belongs to the deal as a whole and is named by its box.
    const struct {
        const char *box;
        QString refusal;
    } cases[] = {
        {"edt_gukuk", QStringLiteral("매출 2행의 '규격'에 입력할 수 없는 제어 문자(U+0001)가 있으므로 저장하지 않았습니다.")},
        {"edt_maememo", QStringLiteral("'매출 메모'에 입력할 수 없는 제어 문자(U+0001)가 있으므로 저장하지 않았습니다.")},
    };
    for (const auto &c : cases) {
        // Each case starts with a fresh window; the one before, still holding its refused deal, is
        // dropped here.
        TDeal_f &d = open();
        typeLine(QStringLiteral("P1"), QStringLiteral("1"), QStringLiteral("100"));
        type(w("edt_pummyung"), QStringLiteral("P2"));
        enter(w("edt_pummyung"));
        // Pasted, as no key types it.
        auto *box = w<QLineEdit>(c.box);
        box->selectAll();
        box->insert(QStringLiteral("가") + QChar(0x01) + QStringLiteral("나"));
        type(w("ced_salesu"), QStringLiteral("2"));
        enter(w("ced_salesu"));
        type(w("ced_saledan"), QStringLiteral("100"));
        enter(w("ced_saledan"));
        // The line with the control character is still taken into the grid. The check comes when
        // the deal is completed.
        ASSERT_EQ(d.maGrid1TV1->recordCount(), 2) << c.box;
        test::BoxAnswerer boxes;
        d.ac_ext->trigger();
        EXPECT_EQ(boxes.texts(), QStringList{c.refusal}) << c.box;
        EXPECT_TRUE(d.isVisible()) << c.box;
        EXPECT_EQ(d.maGrid1TV1->recordCount(), 2) << c.box;
        EXPECT_EQ(ledger->refreshes, 0) << c.box;
        // Neither header nor line may exist, since the refusal comes before the first write.
        EXPECT_EQ(count(QStringLiteral("select count(*) from maechul_sum")), 0) << c.box;
        EXPECT_EQ(count(QStringLiteral("select count(*) from maechul")), 0) << c.box;
    }
}

// Each case lacks one thing: the first has a customer but no date, the second a date but no
// customer. The line is typed by hand, so the goods are complete and only the header can be
// refused.
TEST_F(DealWindow, MissingDateOrCustomerIsSaidWithItsFocusAndNothingSaved)
{
    const struct {
        const char *name;
        QString mode;
        bool clearDate;
        QString message;
        const char *focus;
    } cases[] = {
        {"empty date", QStringLiteral("DealManagement"), true, app::kDealDateMissing, "dte_date"},
        {"no customer", QStringLiteral("PeriodManagement"), false, app::kDealCustomerMissing, "edt_customer"},
    };
    for (const auto &c : cases) {
        TDeal_f &d = open(QStringLiteral("A"), c.mode);
        QTest::mouseClick(w("cb_pummyung"), Qt::LeftButton);
        type(w("edt_pummyung"), QStringLiteral("손으로 적은 품목"));
        type(w("ced_salesu"), QStringLiteral("1"));
        type(w("ced_saledan"), QStringLiteral("500"));
        enter(w("ced_saledan"));
        if (c.clearDate) {
            w<QLineEdit>("dte_date")->clear();
            // A cleared date still shows the dashes of its input mask, so an empty date is not an
            // empty text on screen.
            EXPECT_EQ(w<QLineEdit>("dte_date")->displayText(), QStringLiteral("    -  -  ")) << c.name;
        }
        test::BoxAnswerer boxes;
        d.ac_ext->trigger();
        EXPECT_EQ(boxes.texts(), QStringList{c.message}) << c.name;
        EXPECT_TRUE(d.isVisible()) << c.name;
        EXPECT_EQ(focused(), w(c.focus)) << c.name;
        EXPECT_EQ(count(QStringLiteral("select count(*) from maechul_sum")), 0) << c.name;
        // Drops the refused window before the next case opens its own.
        window.reset();
    }
}

TEST_F(DealWindow, ContinueFromTheCustomerLedgerKeepsCustomerAndDate)
{
    TDeal_f &d = open();
    // A fixed date other than today's, so a window that fell back to the current date would be
    // noticed.
    w<QLineEdit>("dte_date")->setText(QStringLiteral("2026-03-02"));
    typeLine(QStringLiteral("P1"), QStringLiteral("1"), QStringLiteral("1000"));
    // Ctrl+N saves the deal and keeps the window open for the next one, with the grid emptied and
    // the focus back in the date.
    key(Qt::CTRL | Qt::Key_N);
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(d.maGrid1TV1->recordCount(), 0);
    EXPECT_EQ(w<QLineEdit>("edt_customer")->text(), QStringLiteral("한빛상사"));
    EXPECT_EQ(w<QLineEdit>("dte_date")->text(), QStringLiteral("2026-03-02"));
    // 2 March 2026 is a Monday; the weekday stays with the kept date.
    EXPECT_EQ(w<QLineEdit>("edt_week")->text(), QStringLiteral("월요일"));
    EXPECT_EQ(focused(), w("dte_date"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from maechul where ch_date = '2026-03-02'")), 1);
    // The next deal is a new one again: a second line saves a second deal.
    typeLine(QStringLiteral("P2"), QStringLiteral("1"), QStringLiteral("1000"));
    d.ac_ext->trigger();
    // Each deal has goods only and so one header, which makes two for two deals. A single header
    // would mean that the second save had overwritten the first deal.
    EXPECT_EQ(count(QStringLiteral("select count(*) from maechul_sum")), 2);
    EXPECT_EQ(test::presentValueMismatches(db()), QString());
}

// ---------------------------------------------------------------- keys and pickers

TEST_F(DealWindow, WindowKeysWorkInsideTextBoxes)
{
    TDeal_f &d = open();
    type(w("edt_pummyung"), QStringLiteral("P3"));
    // No Enter is sent after the code, so the request can only come from the Insert key. The two
    // keys differ in the mode they ask with.
    key(Qt::Key_Insert);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].mode, QStringLiteral("DealSalePre"));
    EXPECT_EQ(requests[0].findColumn, 1);
    key(Qt::CTRL | Qt::Key_Insert);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].mode, QStringLiteral("DealSaleAssign"));

    // Ctrl+Z in a box that could undo closes the window without saving.
    type(w("edt_maememo"), QStringLiteral("메모"));
    key(Qt::CTRL | Qt::Key_Z);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(count(QStringLiteral("select count(*) from maechul_sum")), 0);
}

// Opened without a customer, so no main book is filled in. The refusal keeps the typed 1,000 and
// puts the focus on the book box, so the user only has to add the book.
TEST_F(DealWindow, MoneyRowWithoutABookIsRefused)
{
    TDeal_f &d = open(QStringLiteral("A"), QStringLiteral("PeriodManagement"));
    d.pcl_list->setCurrentWidget(d.Tab_Su);
    type(w("ced_won"), QStringLiteral("1000"));
    test::BoxAnswerer boxes;
    key(Qt::CTRL | Qt::Key_F3);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral(
                                 "결제 장부가 선택되지 않았습니다.\n\n장부 입력란의 버튼을 클릭하여 결제 장부를 선택하세요.")});
    EXPECT_EQ(d.suGrid1TV1->recordCount(), 0);
    EXPECT_EQ(w<QDoubleSpinBox>("ced_won")->value(), 1000);
    EXPECT_EQ(focused(), w("edt_books"));
}

// The customer picker writes into the open deal entry: boxes, form values and the tax type.
TEST_F(DealWindow, CustomerPickerWritesIntoTheWindow)
{
    // The tax type now follows the customer and not the product, so the N given below has to turn
    // the tax box to 면세.
    db::exec(db(), QStringLiteral("update myinfo set ki_vat_order = '거래처'"));
    dm.InfoSetting();
    TDeal_f &d = open(QStringLiteral("A"), QStringLiteral("PeriodManagement"));
    app::CustomerPick pick;
    pick.cu_no = customer;
    pick.cu_code = QStringLiteral("C1");
    pick.cu_nick = QStringLiteral("한빛상사");
    // A negative balance, to check that it is shown with its sign and in red.
    pick.nowwon = -1200;
    pick.safewon = 90000;
    pick.cu_class = QStringLiteral("C");
    pick.cu_tax = QStringLiteral("N");
    // The pick finds its receiver by this name, so the tag and the name passed to
    // writeCustomerPick have to agree.
    app::callerTags.CustomerPickCaller = QStringLiteral("Deal");
    ASSERT_TRUE(app::writeCustomerPick(dm, QStringLiteral("Deal"), pick));
    EXPECT_EQ(d.st.cu_no, customer);
    EXPECT_EQ(d.st.LastJan, -1200);
    EXPECT_EQ(d.st.safewon, 90000);
    EXPECT_EQ(w<QComboBox>("cmb_tax")->currentText(), QStringLiteral("면세"));
    EXPECT_EQ(w<QDoubleSpinBox>("edt_lastjan")->value(), -1200);
    EXPECT_EQ(w("edt_lastjan")->palette().color(QPalette::Text), QColor(Qt::red));
    EXPECT_EQ(focused(), w("edt_pummyung"));
}

// ---------------------------------------------------------------- follow-up documents

class DealDocuments : public DealWindow {
protected:
    // The base constructor has already opened the database and loaded the settings. This adds an
    // employee and makes that employee the current one; myinfo is changed again, so it is loaded
    // again.
    DealDocuments()
    {
        db::exec(db(), QStringLiteral("insert into damdang (da_code, da_name, da_inout, da_tax, da_tax_i, "
                                      "da_specification) values ('clerk', '사원', 'I', 'Y', 'Y', 'Y')"));
        dm.EmployeeSetting(QStringLiteral("clerk"));
        db::exec(db(), QStringLiteral("update myinfo set ga_newpaper = '4'"));
        dm.InfoSetting();
    }
    // The hooks are global and the test's lambda holds this fixture, so they are emptied before
    // the fixture goes away.
    ~DealDocuments() override { app::dealDocumentHooks() = {}; }
    QStringList opened;
};

TEST_F(DealDocuments, ActionsWithoutTheirFormAreDisabled)
{
    // No hook is set here, so all five actions are disabled although the employee row is there.
    TDeal_f &d = open();
    for (QAction *a : {d.ac_myungse, d.ac_tax, d.ac_bil, d.ac_tax_edi, d.ac_bil_edi})
        EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
    EXPECT_FALSE(w("btn_tax")->isEnabled());
}

TEST_F(DealDocuments, PaperInvoiceSavesTicksTheReadBackAndStaysOnTheStoredDeal)
{
    // Set before open(), because the window's action is checked for being enabled right after
    // opening.
    app::dealDocumentHooks().paperTaxInvoice = [this](const app::InvoiceRequest &r) {
        // The header number is noted when the form is called. It can match the stored header only
        // if the deal was saved before the form opened.
        opened << QStringLiteral("TTax_f %1").arg(r.state->MaSelectNO);
        // Stands in for the form marking the deal as invoiced. The window has to read this back
        // from the table to tick its own box.
        db::exec(db(), QStringLiteral("update maechul_sum set cs_tax = 'Y' where cs_no = :n"),
                 {{"n", r.state->MaSelectNO}});
    };
    TDeal_f &d = open();
    EXPECT_TRUE(d.ac_tax->isEnabled());
    // Its hook is still empty, so one form being there does not enable the others.
    EXPECT_FALSE(d.ac_bil->isEnabled());

    // Empty grids: refused before anything is saved or opened.
    {
        test::BoxAnswerer boxes;
        d.ac_tax->trigger();
        EXPECT_EQ(boxes.texts(), QStringList{app::kNothingToSave});
        EXPECT_TRUE(opened.isEmpty());
    }
    typeLine(QStringLiteral("P1"), QStringLiteral("1"), QStringLiteral("1000"));
    d.ac_tax->trigger();
    const int header = db::scalarInt(db(), QStringLiteral("select max(cs_no) from maechul_sum"));
    EXPECT_EQ(opened, QStringList{QStringLiteral("TTax_f %1").arg(header)});
    EXPECT_TRUE(d.isVisible());
    EXPECT_TRUE(w<QCheckBox>("chb_tax")->isChecked());
    // The window now works on the stored deal, which is why completing it again updates the header
    // and does not add a second one.
    EXPECT_EQ(d.st.InputState, QStringLiteral("edt"));
    // A later 완료닫기 rewrites nothing new: still one goods header.
    d.ac_ext->trigger();
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(count(QStringLiteral("select count(*) from maechul_sum")), 1);
    EXPECT_EQ(test::presentValueMismatches(db()), QString());
}

// ---------------------------------------------------------------- a stored deal

TEST_F(DealWindow, StoredDealOpenedByItsMoneyHeaderShowsEveryPart)
{
    TDeal_f &first = open();
    // 2 at 1,000 with VAT are 2,200. The money row takes that whole amount and the discount row a
    // further 200, so the deal has three parts and three headers.
    typeLine(QStringLiteral("P1"), QStringLiteral("2"), QStringLiteral("1000"));
    first.pcl_list->setCurrentWidget(first.Tab_Su);
    key(Qt::CTRL | Qt::Key_F3);
    first.pcl_list->setCurrentWidget(first.Tab_Hal);
    type(w("ced_hal_won"), QStringLiteral("200"));
    enter(w("ced_hal_won"));
    first.ac_ext->trigger();
    const int money = db::scalarInt(db(), QStringLiteral("select cs_no from maechul_sum where cs_gbcode_first = 'E'"));
    ASSERT_GT(money, 0);
    window.reset();
    db::exec(db(), QStringLiteral("update myinfo set ki_customer_alarm = '적정잔액 초과시'"));
    // The limit is set to exactly the present balance, so counting the deal a second time would
    // exceed it and raise a warning.
    db::exec(db(), QStringLiteral("update customer set cu_safewon = cu_nowwon where cu_no = :c"), {{"c", customer}});
    dm.InfoSetting();

    // The old ledger is removed first, as both use the same class name and its destructor would
    // clear the new registration.
    ledger.reset();
    ledger = std::make_unique<FakeLedger>(QStringLiteral("TDealManagement_f"));
    ledger->WorkKind = QStringLiteral("edt");
    ledger->cu_no = customer;
    // This is the number of the money header, not of the goods. The window has to find the other
    // two parts from it and open on the money tab.
    ledger->SelectNO = money;
    app::callerTags.DealOpenMode = QStringLiteral("DealManagement");
    window = std::make_unique<TDeal_f>(dm, app::ProgramFolder());
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    TDeal_f &d = *window;
    EXPECT_EQ(d.pcl_list->currentWidget(), d.Tab_Su);
    EXPECT_EQ(focused(), w("edt_books"));
    EXPECT_EQ(d.pcl_list->tabText(d.pcl_list->indexOf(d.Tab_Hal)), QStringLiteral("수금할인"));
    EXPECT_EQ(d.maGrid1TV1->recordCount(), 1);
    EXPECT_EQ(d.suGrid1TV1->recordCount(), 1);
    EXPECT_EQ(d.haGrid1TV1->recordCount(), 1);
    EXPECT_EQ(w<QDoubleSpinBox>("ced_su_sum")->value(), 2200);
    EXPECT_EQ(w<QDoubleSpinBox>("ced_hal_sum")->value(), 200);
    EXPECT_EQ(w<QDoubleSpinBox>("ced_won")->value(), 0); // opening proposes nothing

    // Its goods line saved unchanged keeps the stored line and warns nothing, although the
    // balance stands at the limit with the deal in it.
    d.pcl_list->setCurrentWidget(d.Tab_Mae);
    clickRecord(d.maGrid1TV1, 0);
    test::BoxAnswerer boxes;
    // Saves the goods line just as it was loaded.
    key(Qt::Key_F3);
    EXPECT_EQ(boxes.texts(), QStringList());
    EXPECT_EQ(d.st.MaEditCheck, QStringLiteral("yes"));
    d.ac_ext->trigger();
    // Still goods, money and discount, one header each, so nothing was added by saving the deal
    // again.
    EXPECT_EQ(count(QStringLiteral("select count(*) from maechul_sum")), 3);
    // The sale and the money cancel out and the discount of 200 remains: 49,800.
    EXPECT_EQ(test::customerBalance(db(), customer), 50000 + 2200 - 2200 - 200);
    EXPECT_EQ(test::presentValueMismatches(db()), QString());
}

// ---------------------------------------------------------------- the discount rate

TEST_F(DealWindow, RateLowersEveryPriceAndSaysWhenTheRateWasNotStored)
{
    TDeal_f &d = open();
    typeLine(QStringLiteral("P1"), QStringLiteral("1"), QStringLiteral("1250"));
    typeLine(QStringLiteral("P2"), QStringLiteral("2"), QStringLiteral("1000"));
    EXPECT_FALSE(w("pnl_discount")->isVisible());
    // The label's link signal is sent directly, which needs no exact position of the link text.
    emit w<QLabel>("lab_discount")->linkActivated(QStringLiteral("#"));
    EXPECT_TRUE(w("pnl_discount")->isVisible());
    EXPECT_EQ(w<QLineEdit>("edt_discount")->text(), QStringLiteral("3"));
    // From here on every update of the settings row fails, so the rate cannot be stored, while the
    // prices in the grid can still change.
    db::execDirect(db(), QStringLiteral("create exception kv_test_refuse 'refused by the test'"));
    db::execDirect(db(), QStringLiteral("create trigger kv_test_refuse for myinfo active before update as "
                                        "begin exception kv_test_refuse; end"));
    {
        test::BoxAnswerer boxes;
        QTest::mouseClick(w("btn_dis_all"), Qt::LeftButton);
        // One box for the whole run, not one per line; the new prices are expected in spite of the
        // failure.
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_TRUE(boxes.shown[0].text.startsWith(QStringLiteral("설정을 저장하지 못했습니다.")));
    }
    // 1,250 less 3 % is 1,212.5, kept whole as 1,213; 1,000 gives 970.
    EXPECT_EQ(d.maGrid1TV1->value(0, QStringLiteral("maGrid1TV1DAN")).toDouble(), 1213);
    EXPECT_EQ(d.maGrid1TV1->value(0, QStringLiteral("maGrid1TV1GUM")).toDouble(), 1213);
    EXPECT_EQ(d.maGrid1TV1->value(1, QStringLiteral("maGrid1TV1DAN")).toDouble(), 970);
    // 1 × 1,213 and 2 × 970 make 3,153, so the sums follow the new prices.
    EXPECT_EQ(w<QDoubleSpinBox>("ced_sumgum")->value(), 1213 + 1940);
    EXPECT_EQ(focused(), w("edt_pummyung"));
}

// ---------------------------------------------------------------- header boxes

TEST_F(DealWindow, AnyKeyInTheEmployeeBoxOpensThePickerWithTheTextBeforeIt)
{
    const int employee = db::insertReturningKey(
        db(), QStringLiteral("insert into damdang (da_code, da_name, da_hand, da_inout) values ('E7', 'kim', '010-1', 'I')"),
        QStringLiteral("da_no"));
    TDeal_f &d = open();
    // Less than the full name on purpose: "kim" in the box at the end can then only come from the
    // chosen employee.
    w<QLineEdit>("edt_damdang")->setText(QStringLiteral("ki"));
    QString searched;
    chooseFirstWhenShown(QStringLiteral("EmployeeFind_f"), &searched);
    w("edt_damdang")->setFocus();
    QTest::keyClick(w("edt_damdang"), Qt::Key_M);
    // The search starts with "ki" and not "kim": the key opens the picker but does not get into
    // the search text.
    EXPECT_EQ(searched, QStringLiteral("ki"));
    EXPECT_EQ(d.st.da_no, employee);
    EXPECT_EQ(w<QLineEdit>("edt_dacode")->text(), QStringLiteral("E7"));
    EXPECT_EQ(w<QLineEdit>("edt_damdang")->text(), QStringLiteral("kim"));
    EXPECT_EQ(w<QLineEdit>("edt_da_hand")->text(), QStringLiteral("010-1"));
    // Clearing takes away the employee number as well as the text, so a later save would not carry
    // the old one.
    QTest::mouseClick(w("btn_DamdangClear"), Qt::LeftButton);
    EXPECT_EQ(d.st.da_no, 0);
    EXPECT_EQ(w<QLineEdit>("edt_damdang")->text(), QString());
}

// Eight digits without dashes complete the date, since the mask puts the dashes in. The last digit
// also moves the focus into the tab in front, here to the first box of the money tab.
TEST_F(DealWindow, TypedDateShowsItsWeekdayAndMovesIntoTheActivePage)
{
    TDeal_f &d = open();
    d.pcl_list->setCurrentWidget(d.Tab_Su);
    auto *date = w<QLineEdit>("dte_date");
    date->setFocus();
    date->selectAll();
    QTest::keyClicks(date, QStringLiteral("20240305"));
    EXPECT_EQ(date->text(), QStringLiteral("2024-03-05"));
    EXPECT_EQ(w<QLineEdit>("edt_week")->text(), QStringLiteral("화요일"));
    EXPECT_EQ(focused(), w("edt_books"));
}

// The number of decimals is read from the settings when the window opens, and boxes, grid cells
// and footer have to agree on it.
TEST_F(DealWindow, DecimalsOfQuantityAndPriceFollowTheSettings)
{
    // 2 is a number of decimals the window takes over and 7 is one it does not.
    db::exec(db(), QStringLiteral("update myinfo set ki_sosu_su = '2', ki_sosu_dan = '7'"));
    dm.InfoSetting();
    TDeal_f &d = open();
    EXPECT_EQ(w<QDoubleSpinBox>("ced_salesu")->decimals(), 2);
    EXPECT_EQ(w<QDoubleSpinBox>("ced_saledan")->decimals(), 0); // an unknown setting keeps the design
    QTest::mouseClick(w("cb_pummyung"), Qt::LeftButton);
    type(w("edt_pummyung"), QStringLiteral("hand"));
    type(w("ced_salesu"), QStringLiteral("1.25"));
    type(w("ced_saledan"), QStringLiteral("1000"));
    enter(w("ced_saledan"));
    ASSERT_EQ(d.maGrid1TV1->recordCount(), 1);
    const grid::GridModel &m = d.maGrid1TV1->model();
    EXPECT_EQ(m.displayText(0, m.columnIndex(QStringLiteral("maGrid1TV1SU"))), QStringLiteral("1.25"));
    EXPECT_EQ(d.maGrid1TV1->footerText(QStringLiteral("maGrid1TV1SU")), QStringLiteral("1.25"));
    EXPECT_EQ(m.displayText(0, m.columnIndex(QStringLiteral("maGrid1TV1DAN"))), QStringLiteral("1,000"));
}

// ---------------------------------------------------------------- what the issue found

// A return has no money or discount part: the keys of the hidden tabs add nothing, and the
// saved deal is its goods header alone.
TEST_F(DealWindow, ReturnsTakeNoMoneyOrDiscountRowsByTheirKeys)
{
    for (const char *kind : {"C", "D"}) {
        SCOPED_TRACE(kind);
        // The second round counts the headers again, so those of the first round have to go.
        db::exec(db(), QStringLiteral("delete from maechul_sum"));
        TDeal_f &d = open(QLatin1String(kind));
        // Ten actions, five for money and five for discounts, are all disabled, which is what
        // keeps the keys below from doing anything.
        for (QAction *a : {d.ac_add_su, d.ac_edt_su, d.ac_del_su, d.ac_sav_su, d.ac_cns_su, d.ac_add_hal,
                           d.ac_edt_hal, d.ac_del_hal, d.ac_sav_hal, d.ac_cns_hal})
            EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
        typeLine(QStringLiteral("P1"), QStringLiteral("2"), QStringLiteral("1000"));
        test::BoxAnswerer boxes;
        // A hidden tab would not stop a window-wide key by itself, so the keys are really sent.
        for (QKeyCombination k : {Qt::CTRL | Qt::Key_F3, Qt::SHIFT | Qt::Key_F3, Qt::CTRL | Qt::Key_F2})
            key(k);
        EXPECT_TRUE(boxes.shown.empty()) << boxes.texts().join('|').toStdString();
        EXPECT_EQ(d.suGrid1TV1->recordCount(), 0);
        EXPECT_EQ(d.haGrid1TV1->recordCount(), 0);
        key(Qt::Key_Escape);
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(count(QStringLiteral("select count(*) from maechul_sum")), 1);
        // The one header carries the kind the return was opened with, so there is no room for a
        // money or discount header.
        EXPECT_EQ(count(QStringLiteral("select count(*) from maechul_sum where cs_gbcode_first = '%1'")
                            .arg(QLatin1String(kind))),
                  1);
        EXPECT_EQ(count(QStringLiteral("select count(*) from sugum")), 0);
        window.reset();
    }
}

// An empty box and one holding only spaces both count as nothing scanned: no message, no product,
// and the focus stays for the next scan.
TEST_F(DealWindow, EnterInAnEmptyBarcodeBoxLooksNothingUp)
{
    db::exec(db(), QStringLiteral("update myinfo set ki_prbarcode = '사용함'"));
    dm.InfoSetting();
    open();
    ASSERT_EQ(focused(), w("edt_prbarcode"));
    test::BoxAnswerer boxes;
    for (const QString &typed : {QString(), QStringLiteral("  ")}) {
        type(w("edt_prbarcode"), typed);
        enter(w("edt_prbarcode"));
        EXPECT_TRUE(boxes.shown.empty()) << boxes.texts().join('|').toStdString();
        EXPECT_EQ(window->st.pr_no, 0);
        EXPECT_EQ(w<QLineEdit>("edt_code")->text(), QString());
        EXPECT_EQ(w<QLineEdit>("edt_pummyung")->text(), QString());
        EXPECT_EQ(focused(), w("edt_prbarcode"));
    }
}

// No wheel turn or step key changes an amount: 1 × 1,000 별도 stays 1,000 / 100 / 1,100 whatever
// turns and keys reach the boxes, and the saved line says so.
TEST_F(DealWindow, WheelAndStepKeysChangeNoAmount)
{
    TDeal_f &d = open();
    typeLine(QStringLiteral("P1"), QStringLiteral("1"), QStringLiteral("1000"));
    clickRecord(d.maGrid1TV1, 0);
    const char *names[] = {"ced_salesu", "ced_saledan", "ced_salegum", "ced_salevat", "ced_salesum"};
    for (const char *name : names) {
        auto *box = w<QDoubleSpinBox>(name);
        const QPointF at = box->rect().center();
        // 120 is one notch of the wheel. Two up and one down leave one step over, so a box that
        // obeyed the wheel would end on a different value instead of coming back to the old one.
        for (int delta : {120, 120, -120}) {
            QWheelEvent e(at, box->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
            // Sent straight to the box, so the result does not depend on where the mouse pointer
            // is.
            QApplication::sendEvent(box, &e);
        }
        box->setFocus();
        // The arrow keys are uneven for the same reason: two up and one down would leave a box
        // that obeyed them one step off.
        for (Qt::Key k : {Qt::Key_Up, Qt::Key_Up, Qt::Key_Down, Qt::Key_PageUp, Qt::Key_PageDown})
            QTest::keyClick(box, k);
    }
    EXPECT_EQ(w<QDoubleSpinBox>("ced_salesu")->value(), 1);
    EXPECT_EQ(w<QDoubleSpinBox>("ced_saledan")->value(), 1000);
    EXPECT_EQ(w<QDoubleSpinBox>("ced_salegum")->value(), 1000);
    EXPECT_EQ(w<QDoubleSpinBox>("ced_salevat")->value(), 100);
    EXPECT_EQ(w<QDoubleSpinBox>("ced_salesum")->value(), 1100);
    // Saves the line from the boxes, so a change that did not show in them would still appear in
    // the grid.
    key(Qt::Key_F3);
    EXPECT_EQ(d.maGrid1TV1->value(0, QStringLiteral("maGrid1TV1GUM")).toDouble(), 1000);
    EXPECT_EQ(d.maGrid1TV1->value(0, QStringLiteral("maGrid1TV1SUM")).toDouble(), 1100);
    // A typed change still recomputes the line.
    clickRecord(d.maGrid1TV1, 0);
    // The line still reacts to typing: 3 × 1,000 with VAT are 3,300.
    type(w("ced_salesu"), QStringLiteral("3"));
    EXPECT_EQ(w<QDoubleSpinBox>("ced_salesum")->value(), 3300);
}

// A 14-digit price is refused in a sentence and the price from before stays. On a line whose
// total could not hold the price, the recompute refuses first: no capped amount is ever shown.
TEST_F(DealWindow, APriceOfFourteenDigitsIsRefused)
{
    open();
    type(w("edt_pummyung"), QStringLiteral("P1"));
    enter(w("edt_pummyung"));
    type(w("ced_saledan"), QStringLiteral("1000"));
    enter(w("ced_saledan")); // the line is saved; the editor is empty again
    clickRecord(window->maGrid1TV1, 0);
    {
        // With no quantity every price keeps the amounts at 0, so only the box can refuse.
        type(w("ced_salesu"), QStringLiteral("0"));
        test::BoxAnswerer boxes;
        type(w("ced_saledan"), QStringLiteral("99999999999999"));
        EXPECT_EQ(boxes.texts(), QStringList{app::amountRefusal(QStringLiteral("9,999,999,999,999"), false)});
        // The box goes back to the 1,000 it held before and does not keep the first thirteen
        // digits.
        EXPECT_EQ(w<QDoubleSpinBox>("ced_saledan")->value(), 1000);
        EXPECT_EQ(w<QDoubleSpinBox>("ced_salesum")->value(), 0);
        // Thirteen digits are taken.
        boxes.shown.clear();
        type(w("ced_saledan"), QStringLiteral("9999999999999"));
        EXPECT_TRUE(boxes.shown.empty());
        // The largest price the box takes, one less than ten million million.
        EXPECT_EQ(w<QDoubleSpinBox>("ced_saledan")->value(), 9999999999999.0);
    }
    {
        test::BoxAnswerer boxes;
        type(w("ced_saledan"), QStringLiteral("1000"));
        type(w("ced_salesu"), QStringLiteral("1"));
        // Makes sure the line computes again, 1,000 + 100, before the large price is typed over
        // it.
        ASSERT_EQ(w<QDoubleSpinBox>("ced_salesum")->value(), 1100);
        boxes.shown.clear();
        type(w("ced_saledan"), QStringLiteral("99999999999999"));
        // The line refuses the thirteenth digit's amounts, the box the fourteenth digit; the
        // price keeps what the box holds and the amounts are never capped.
        EXPECT_TRUE(boxes.texts().contains(app::kLineAmountRefused));
        for (const QString &t : boxes.texts())
            EXPECT_TRUE(t == app::kLineAmountRefused
                        || t == app::amountRefusal(QStringLiteral("9,999,999,999,999"), false))
                << t.toStdString();
        EXPECT_EQ(w<QDoubleSpinBox>("ced_saledan")->value(), 9999999999999.0);
        const double gum = w<QDoubleSpinBox>("ced_salegum")->value();
        const double vat = w<QDoubleSpinBox>("ced_salevat")->value();
        const double sum = w<QDoubleSpinBox>("ced_salesum")->value();
        // Whatever price was the last to fit, the three amounts shown belong together and stay
        // within the largest amount.
        EXPECT_EQ(gum + vat, sum);
        EXPECT_LE(sum, app::kLargestAmount);
        const int lines = window->maGrid1TV1->recordCount();
        enter(w("ced_saledan"));
        // The price in the box does not match the amounts, so Enter must not save the line.
        EXPECT_EQ(window->maGrid1TV1->recordCount(), lines);
    }
}

// Ctrl+Z over lines or rows not saved asks first; No keeps everything, Yes drops it. An entry
// with nothing to lose closes at once.
TEST_F(DealWindow, CancelCloseAsksOnlyWhenRowsWouldBeLost)
{
    TDeal_f &d = open();
    typeLine(QStringLiteral("P1"), QStringLiteral("1"), QStringLiteral("1000"));
    d.pcl_list->setCurrentWidget(d.Tab_Su);
    // The customer's book and the proposed 1,100 make a money row without further typing.
    key(Qt::CTRL | Qt::Key_F3);
    ASSERT_EQ(d.suGrid1TV1->recordCount(), 1);
    {
        test::BoxAnswerer no(QMessageBox::No);
        key(Qt::CTRL | Qt::Key_Z);
        EXPECT_EQ(no.texts(), QStringList{app::kDiscardUnsavedQuestion});
        EXPECT_TRUE(d.isVisible());
        // After No the window has to hold both the goods line and the money row, as if the key had
        // not been pressed.
        EXPECT_EQ(d.maGrid1TV1->recordCount(), 1);
        EXPECT_EQ(d.suGrid1TV1->recordCount(), 1);
    }
    {
        test::BoxAnswerer yes(QMessageBox::Yes);
        key(Qt::CTRL | Qt::Key_Z);
        EXPECT_EQ(yes.texts(), QStringList{app::kDiscardUnsavedQuestion});
        EXPECT_FALSE(d.isVisible());
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from maechul_sum")), 0);

    // Untouched: a new entry, and a stored deal opened and left as it was.
    open();
    window->ac_ext->trigger(); // nothing to save: closes
    {
        test::BoxAnswerer boxes;
        TDeal_f &fresh = open();
        key(Qt::CTRL | Qt::Key_Z);
        EXPECT_FALSE(fresh.isVisible());
        EXPECT_TRUE(boxes.shown.empty());
    }
    TDeal_f &first = open();
    typeLine(QStringLiteral("P2"), QStringLiteral("1"), QStringLiteral("500"));
    first.ac_ext->trigger();
    const int stored = db::scalarInt(db(), QStringLiteral("select max(cs_no) from maechul_sum"));
    // The ledger that open() set up is turned to the stored deal. The window is then built by
    // hand, because another open() would ask for a new deal again.
    ledger->WorkKind = QStringLiteral("edt");
    ledger->SelectNO = stored;
    window = std::make_unique<TDeal_f>(dm, app::ProgramFolder());
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    ASSERT_EQ(window->maGrid1TV1->recordCount(), 1);
    {
        test::BoxAnswerer boxes;
        key(Qt::CTRL | Qt::Key_Z);
        EXPECT_FALSE(window->isVisible());
        EXPECT_TRUE(boxes.shown.empty());
    }
    // The same stored deal with a line changed asks.
    window = std::make_unique<TDeal_f>(dm, app::ProgramFolder());
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    clickRecord(window->maGrid1TV1, 0);
    // The line is saved without typing anything; taking it back into the grid is enough to count
    // as a change.
    key(Qt::Key_F3);
    {
        test::BoxAnswerer no(QMessageBox::No);
        key(Qt::CTRL | Qt::Key_Z);
        EXPECT_EQ(no.texts(), QStringList{app::kDiscardUnsavedQuestion});
        EXPECT_TRUE(window->isVisible());
    }
}

// The double click that chooses a product in the real chooser ends there: its second click does
// not reach the box beneath (here the customer name), the quantity box has the focus, and the
// next digit typed is the quantity.
TEST_F(DealWindow, DoubleClickInTheChooserStaysThere)
{
    app::productChooserOpener() = [this](QWidget *parent, app::LineEntryTarget &target,
                                         const app::ProductChoiceRequest &request) {
        app::openProductChooser(dm, app::ProgramFolder(), parent, target, request);
    };
    TDeal_f &d = open();
    auto *customerBox = w<QLineEdit>("edt_customer");
    const QString name = customerBox->text();
    bool clicked = false;
    // A named function object, so that it can queue itself again. It refers to local variables, so
    // the chooser has to be done with before the test returns.
    std::function<void()> doubleClick = [&] {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            auto *chooser = qobject_cast<app::TProductChoice_f *>(top);
            // The chooser may not be up yet or may have no rows yet; then the timer tries again 20
            // ms later.
            if (!chooser || !chooser->isVisible() || chooser->pcGrid1TV1->recordCount() == 0)
                continue;
            QTreeView *v = chooser->pcGrid1TV1->view();
            chooser->pcGrid1TV1->focusRecord(0);
            const QPoint cell = v->visualRect(v->currentIndex()).center();
            // The chooser lies so that the row is over the customer name box.
            const QPoint beneath = customerBox->rect().center();
            // Shifts the chooser by the distance between the two points on the screen. If the row
            // is at (500, 400) and the box at (300, 150), it moves by (-200, -250).
            chooser->move(chooser->pos() + customerBox->mapToGlobal(beneath) - v->viewport()->mapToGlobal(cell));
            QApplication::processEvents();
            // Without exact overlap the second click would land elsewhere and the test would pass
            // without proving anything.
            ASSERT_EQ(v->viewport()->mapToGlobal(cell), customerBox->mapToGlobal(beneath));
            QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, cell);
            // The first click alone chooses the product and closes the chooser, which leaves the
            // second one without its window.
            EXPECT_FALSE(chooser->isVisible());
            // The second click of the double click comes from the screen where the first one was,
            // to the window now beneath it.
            QWindow *screen = window->windowHandle();
            const QPoint at = screen->mapFromGlobal(customerBox->mapToGlobal(beneath));
            // Given to the native window and not to a widget, so Qt itself decides which box the
            // click reaches.
            QTest::mousePress(screen, Qt::LeftButton, {}, at);
            QTest::mouseRelease(screen, Qt::LeftButton, {}, at);
            clicked = true;
            return;
        }
        QTimer::singleShot(20, doubleClick);
    };
    // Started before the Enter below, which does not return while the chooser is open.
    QTimer::singleShot(20, doubleClick);
    type(w("edt_pummyung"), QStringLiteral("P2"));
    enter(w("edt_pummyung"));
    ASSERT_TRUE(clicked);
    activate();
    EXPECT_EQ(d.st.pr_no, products[1].no);
    EXPECT_EQ(focused(), w("ced_salesu"));
    // A double click that got through would have selected a word in the customer name.
    EXPECT_FALSE(customerBox->hasSelectedText());
    key(Qt::Key_5);
    EXPECT_EQ(w<QDoubleSpinBox>("ced_salesu")->value(), 5);
    EXPECT_EQ(customerBox->text(), name);
    // A click of its own, after the double-click time, reaches the box as ever.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    QWindow *screen = window->windowHandle();
    QTest::mouseClick(screen, Qt::LeftButton, {}, screen->mapFromGlobal(customerBox->mapToGlobal(customerBox->rect().center())));
    EXPECT_EQ(focused(), customerBox);
}

// The amount boxes hold 13 digits whole at the designed size; the goods grid's quantity and
// amount columns are as wide as their widest figure, so that an everyday line shows every
// amount at the designed size. The window can be maximised or enlarged, the goods grid takes
// the room, and at 1600 x 900 a line of 13-digit amounts is in view whole.
TEST_F(DealWindow, TheLineAmountsStayInViewAndTheWindowGrows)
{
    const QStringList amounts{QStringLiteral("maGrid1TV1SU"), QStringLiteral("maGrid1TV1DAN"),
                              QStringLiteral("maGrid1TV1GUM"), QStringLiteral("maGrid1TV1VAT"),
                              QStringLiteral("maGrid1TV1SUM")};
    TDeal_f &d = open();
    EXPECT_TRUE(d.windowFlags() & Qt::WindowMaximizeButtonHint);
    // The designed size, against which the everyday line and the later growth are measured.
    EXPECT_EQ(d.size(), QSize(932, 470));
    const auto addLine = [&](const char *quantity, const char *price) {
        type(w("edt_pummyung"), QStringLiteral("P1"));
        enter(w("edt_pummyung"));
        // Here the price already contains the VAT, so a price of 9,999,999,999,999 is also the
        // total. With VAT on top it would be refused as too large.
        w<QComboBox>("cmb_tax")->setCurrentIndex(0); // 포함
        type(w("ced_salesu"), QString::fromLatin1(quantity));
        type(w("ced_saledan"), QString::fromLatin1(price));
        enter(w("ced_saledan"));
        QApplication::processEvents();
    };
    addLine("12", "15000");
    ASSERT_EQ(d.maGrid1TV1->recordCount(), 1);
    {
        SCOPED_TRACE("an everyday line at the designed size");
        test::expectAmountColumnsInView(*d.maGrid1TV1, amounts);
    }

    addLine("1", "9999999999999");
    ASSERT_EQ(d.maGrid1TV1->recordCount(), 2);
    EXPECT_EQ(d.maGrid1TV1->value(1, QStringLiteral("maGrid1TV1SUM")).toDouble(), 9999999999999.0);
    EXPECT_TRUE(d.grab().save(test::screenshotPath("deal_thirteen_digits.png")));
    for (QDoubleSpinBox *box : d.findChildren<QDoubleSpinBox *>()) {
        SCOPED_TRACE(box->objectName().toStdString());
        // A box narrower than its size hint could cut off digits; this runs over every amount box
        // in the window, not just those of the line.
        EXPECT_GE(box->width(), box->sizeHint().width());
    }
    const int wanted = grid::amountColumnWidth(d.maGrid1TV1->view()->font());
    for (grid::Grid *g : {d.suGrid1TV1, d.haGrid1TV1}) {
        const QString field = g == d.suGrid1TV1 ? QStringLiteral("suGrid1TV1sum") : QStringLiteral("haGrid1TV1SUM");
        // The view numbers its columns differently from the model, so the index is converted
        // before the width is read.
        const int column = grid::GridViewModel::viewColumn(g->columnIndex(field));
        EXPECT_GE(g->view()->header()->sectionSize(column), wanted) << field.toStdString();
    }

    const int narrow = d.maGrid1TV1->width();
    d.resize(1600, 900);
    QApplication::processEvents();
    EXPECT_EQ(d.size(), QSize(1600, 900));
    // The window gains 668 pixels over its designed 932, and more than 600 of them have to go to
    // the goods grid.
    EXPECT_GT(d.maGrid1TV1->width(), narrow + 600) << "the grid takes the room";
    EXPECT_TRUE(d.grab().save(test::screenshotPath("deal_1600x900.png")));
    {
        SCOPED_TRACE("13 digits at 1600 x 900");
        test::expectAmountColumnsInView(*d.maGrid1TV1, amounts);
    }
    d.showMaximized();
    // The new window state takes effect with the events, so they are processed before it is
    // checked.
    QApplication::processEvents();
    EXPECT_TRUE(d.isMaximized());
}

} // namespace
