// The special-price register: the customer list, loading a customer's prices, saving and
// deleting ticked rows, and what the deal entry's readers then return.

#include "stock/assignmentprice.h"
#include "stock/pricefillers.h"
#include "stock/specialprice.h"
#include "app/dbmdl.h"
#include "app/programfolder.h"
#include "deals/entry/lineentry.h"
#include "deals/entry/productchoicelists.h"
#include "platform/db/query.h"
#include "platform/grid/grid.h"
#include "support/boxanswerer.h"
#include "support/scenario.h"
#include "support/screenshots.h"
#include "support/testdb.h"

#include <QApplication>
#include <QLabel>
#include <QRadioButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Inline, so several test sources can hold the same definition and still link into one program.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

using namespace kovantu;

namespace {

// Sets up one employee, two customers and two products, then drives the register's window. price()
// writes rows behind the window's back, open() and choose() load them, edit() and appendNew()
// change the list, and stored() shows the table after a save or delete. open() has to come before
// the helpers that use g.
class specialPrices : public ::testing::Test {
protected:
    specialPrices() : folder(home.path())
    {
        dm.FDConnection1.open(t.settings());
        // Written before InfoSetting() is called, so that the data module takes up these settings.
        // Ordering by code is what the customer list check relies on.
        db::execWrite(db(), QStringLiteral("update myinfo set ki_orderby = '코드순', ki_sosu_su = '0', ki_sosu_dan = '0'"));
        dm.InfoSetting();
        // The employee row has to exist before EmployeeSetting() is called with its code.
        db::execWrite(db(), QStringLiteral("insert into damdang (da_code, da_name, da_inout, da_product, da_product_i, "
                                           "da_product_e) values ('boss', '김사장', 'I', 'Y', 'Y', 'Y')"));
        dm.EmployeeSetting(QStringLiteral("boss"));
        // The customer inserted first has the higher code, so a list ordered by key and one
        // ordered by code come out differently.
        customer = test::addCustomer(db(), QStringLiteral("C2"), 0);
        other = test::addCustomer(db(), QStringLiteral("C1"), 0);
        // Class C selects the third sales price level: the product filler must offer pr_outprice_c
        // to this customer.
        db::exec(db(), QStringLiteral("update customer set cu_class = 'C', cu_nick = '가상사' where cu_no = :c"),
                 {{"c", customer}});
        apple = test::addProduct(db(), QStringLiteral("P1"), 0);
        pear = test::addProduct(db(), QStringLiteral("P2"), 0);
        // Apple alone gets a barcode, which the barcode look-up test scans.
        db::exec(db(), QStringLiteral("update product set pr_barcode = '880001' where pr_no = :p"), {{"p", apple}});
    }
    db::Database &db() { return dm.FDConnection1; }
    int price(int cu, int pr, const char *side, double qty, double amount, const char *tax)
    {
        return db::insertReturningKey(db(),
                                      QStringLiteral("insert into assignmentprice (ap_cuno, ap_prno, ap_qty, ap_price, "
                                                     "ap_typetax, ap_typedeal) values (:c, :p, :q, :a, :t, :s)"),
                                      QStringLiteral("ap_no"),
                                      {{"c", cu}, {"p", pr}, {"q", qty}, {"a", amount}, {"t", tax}, {"s", side}});
    }
    void open()
    {
        window = std::make_unique<stock::TAssignmentPrice_f>(dm, folder);
        window->show();
        QApplication::processEvents();
        // A borrowed pointer into the window, null until open() has run.
        g = window->aprGrid1TV1;
    }
    void choose(int cu)
    {
        // Finds the record by the customer's key, so a test does not depend on where the sorted
        // list puts it.
        window->chooseCustomer(window->acuGrid1TV1->model().findRecord(QStringLiteral("acuGrid1TV1NO"), cu));
    }
    QString cell(int record, const char *field) { return g->value(record, QLatin1String(field)).toString(); }
    void edit(int record, const char *field, const QVariant &value)
    {
        // Goes through setData with the edit role, as a cell editor does, so the list reacts as to
        // a user and ticks the row. The ASSERT leaves this helper alone: the test is marked failed
        // but its body runs on.
        grid::GridModel &m = g->model();
        ASSERT_TRUE(m.setData(m.index(record, m.columnIndex(QLatin1String(field))), value, Qt::EditRole));
    }
    bool ticked(int record) { return g->model().isTicked(record, QStringLiteral("aprGrid1TV1choice")); }
    // A row as a filler puts it into the list: no key yet, ticked.
    void appendNew(int pr, const QString &side, double qty, double amount)
    {
        // setRows() replaces the whole list, so the rows already shown are copied first, with
        // their ticks and keys, and the new one is put behind them.
        std::vector<grid::Record> rows;
        const grid::GridModel &m = g->model();
        for (int r = 0; r < m.recordCount(); ++r) {
            grid::Record row;
            for (int c = 0; c < m.columnCount(); ++c)
                row.push_back(m.value(r, c));
            rows.push_back(row);
        }
        // The cells follow the grid's column order. The 0 before the product key is the row's own
        // key and marks it as not yet stored; the side is given twice, as the word shown and as
        // the letter.
        rows.push_back({true, side == QLatin1String("B") ? QStringLiteral("매입") : QStringLiteral("매출"),
                        QStringLiteral("P?"), QString(), QString(), QString(), QStringLiteral("별도"), qty, amount, 0, pr,
                        side, QString()});
        g->setRows(std::move(rows));
    }
    QStringList stored()
    {
        // Reads the table itself and not the grid, in key order, so an update in place keeps a
        // row's position while a delete followed by an insert would move it.
        QSqlQuery q = db::exec(db(), QStringLiteral("select ap_no, ap_cuno, ap_prno, ap_qty, ap_price, ap_typetax, "
                                                    "ap_typedeal from assignmentprice order by ap_no"));
        QStringList rows;
        while (q.next()) {
            QStringList r;
            for (int i = 0; i < 7; ++i)
                r << db::asText(q.value(i));
            rows << r.join(QLatin1Char('|'));
        }
        return rows;
    }

    // The order of the members matters: home must exist before folder is built from its path, and
    // the window, declared after the data module and the folder it was given, is destroyed before
    // them.
    test::TestDatabase t;
    app::Tdbmdl_f dm;
    QTemporaryDir home;
    app::ProgramFolder folder;
    int customer = 0, other = 0, apple = 0, pear = 0;
    std::unique_ptr<stock::TAssignmentPrice_f> window;
    grid::Grid *g = nullptr;
};

// Every customer by code; a click lists that customer's prices with the purchase rows first; a
// changed tax type ticks its row and the save updates that row in place by its key.
TEST_F(specialPrices, AClickListsBothSidesAndAnEditIsSavedInPlace)
{
    // The sale is inserted before the purchase, so finding the purchase on top shows that the side
    // and not the key sets the order.
    const int sale = price(customer, apple, "A", 2, 1500, "O");
    const int purchase = price(customer, pear, "B", 1, 900, "I");
    const int others = price(other, apple, "A", 9, 9, "I");
    // Marks the customer as closed; the register must list it all the same.
    db::exec(db(), QStringLiteral("update customer set cu_inout = 'O' where cu_no = :c"), {{"c", other}});
    open();
    ASSERT_EQ(window->acuGrid1TV1->recordCount(), 2) << "closed customers too";
    EXPECT_EQ(window->acuGrid1TV1->value(0, QStringLiteral("acuGrid1TV1code")).toString(), QStringLiteral("C1"));
    // Opening the window chooses nobody: the key is 0 and the price list is empty until a click.
    EXPECT_EQ(window->cu_no, 0);
    EXPECT_EQ(g->recordCount(), 0);

    choose(customer);
    EXPECT_EQ(window->cu_no, customer);
    EXPECT_EQ(window->clas, QStringLiteral("C"));
    ASSERT_EQ(g->recordCount(), 2);
    EXPECT_EQ(QStringList({cell(0, "aprGrid1TV1typedeal"), cell(0, "aprGrid1TV1prcode"), cell(0, "aprGrid1TV1typetax"),
                           cell(1, "aprGrid1TV1typedeal"), cell(1, "aprGrid1TV1typetax")}),
              QStringList({"매입", "P2", "포함", "매출", "별도"}));
    // Loading sets no ticks, so a save straight after a click would have no ticked row to write.
    EXPECT_FALSE(ticked(0) || ticked(1));

    edit(1, "aprGrid1TV1typetax", QStringLiteral("면세"));
    EXPECT_TRUE(ticked(1));
    EXPECT_FALSE(ticked(0));
    g->focusRecord(0);
    EXPECT_TRUE(window->grab().save(test::screenshotPath("specialprices.png")));
    test::BoxAnswerer boxes;
    window->ac_ApplyPrice->trigger();
    // A successful save shows no box. The texts are printed on failure, since an unexpected box is
    // most likely an error message.
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(QStringLiteral(" | ")).toStdString();
    // The save clears the tick, so the row is not written again until it is changed again.
    EXPECT_FALSE(ticked(1));
    // The keys are the old ones and one letter differs: O became N in the edited sale. The
    // purchase and the other customer's price are untouched.
    EXPECT_EQ(stored(), (QStringList{QStringLiteral("%1|%2|%3|2|1500|N|A").arg(sale).arg(customer).arg(apple),
                                     QStringLiteral("%1|%2|%3|1|900|I|B").arg(purchase).arg(customer).arg(pear),
                                     QStringLiteral("%1|%2|%3|9|9|I|A").arg(others).arg(other).arg(apple)}));
}

// A new row takes its key from the insert, so saving it again leaves one row per customer,
// product and side; the deal entry's chooser tab and barcode look-up return what was saved.
TEST_F(specialPrices, ANewRowIsInsertedOnceAndTheReadersReturnIt)
{
    open();
    choose(customer);
    appendNew(apple, QStringLiteral("A"), 3, 1200);
    window->ac_ApplyPrice->trigger();
    ASSERT_EQ(stored().size(), 1);
    // The key is read back from the list, not from the table: the insert has to put it into the
    // row, or the second save would take the row for a new one.
    const int key = g->value(0, QStringLiteral("aprGrid1TV1no")).toInt();
    EXPECT_GT(key, 0);
    // A price typed with a thousands separator; it has to be stored as 1250.
    edit(0, "aprGrid1TV1price", QStringLiteral("1,250"));
    window->ac_ApplyPrice->trigger();
    // One row under the same key shows that the second save was an update.
    EXPECT_EQ(stored(), QStringList{QStringLiteral("%1|%2|%3|3|1250|O|A").arg(key).arg(customer).arg(apple)});

    app::ChooserQuery q;
    // Asks as a sale to this customer would; side and customer have to match the saved row for it
    // to be found.
    q.side = QStringLiteral("A");
    q.cu_no = customer;
    q.clas = QStringLiteral("C");
    const std::vector<app::AssignedRow> tab = app::loadAssignedProducts(db(), q);
    ASSERT_EQ(tab.size(), 1u);
    EXPECT_EQ(tab[0].pr_no, apple);
    EXPECT_EQ(tab[0].qty, 3);
    EXPECT_EQ(tab[0].price, 1250);
    EXPECT_EQ(tab[0].taxLetter, QStringLiteral("O"));
    // The barcode belongs to apple. Quantity 3 and price 1250 can come from the saved special
    // price alone, as the product was given neither.
    const std::optional<app::ChosenLine> scanned = app::barcodeLine(
        db(), QStringLiteral("880001"), QStringLiteral("A"), customer, QStringLiteral("C"), QStringLiteral("전용단가"), false);
    ASSERT_TRUE(scanned);
    EXPECT_EQ(scanned->su, 3);
    EXPECT_EQ(scanned->dan, 1250);
    EXPECT_EQ(scanned->taxIndex, 1); // 별도
}

// Deleting drops the ticked rows from the table and then from the list; when the database
// refuses, the list keeps every row it showed.
TEST_F(specialPrices, DeleteRemovesListRowsOnlyAfterTheCommit)
{
    const int a = price(customer, apple, "A", 1, 100, "I");
    price(customer, pear, "A", 1, 200, "I");
    open();
    choose(customer);
    ASSERT_EQ(g->recordCount(), 2);
    // Both rows are ticked although the trigger below refuses just one, so the delete fails as a
    // whole with an allowed row in it.
    g->model().setTicked(0, QStringLiteral("aprGrid1TV1choice"), true);
    g->model().setTicked(1, QStringLiteral("aprGrid1TV1choice"), true);
    db::execDirect(db(), QStringLiteral("create exception kv_test_refuse 'refused by the test'"));
    // Refuses pear and lets apple go.
    db::execDirect(db(), QStringLiteral("create trigger kv_test_refuse for assignmentprice active before delete as "
                                        "begin if (old.ap_prno = %1) then exception kv_test_refuse; end")
                             .arg(pear));
    {
        // The block ends this answerer before the next one is made, so the second delete is
        // answered by an object of its own. Yes answers the question; the failure box follows it.
        test::BoxAnswerer yes(QMessageBox::Yes);
        window->ac_del->trigger();
        EXPECT_EQ(yes.texts(), (QStringList{stock::kSpecialPriceDeleteQuestion, stock::kSpecialPriceDeleteFailed}));
    }
    EXPECT_EQ(g->recordCount(), 2);
    // Apple's row is still in the table as well, so its delete was rolled back together with the
    // refused one.
    EXPECT_EQ(stored().size(), 2);

    // With pear unticked the same trigger is no longer met, and apple can be deleted.
    g->model().setTicked(1, QStringLiteral("aprGrid1TV1choice"), false);
    test::BoxAnswerer yes(QMessageBox::Yes);
    window->ac_del->trigger();
    ASSERT_EQ(g->recordCount(), 1);
    // The row that stayed is the unticked one; the ticked one has left both the list and the
    // table.
    EXPECT_EQ(g->value(0, QStringLiteral("aprGrid1TV1pr_no")).toInt(), pear);
    EXPECT_EQ(db::scalarInt(db(), QStringLiteral("select count(*) from assignmentprice where ap_no = :a"), {{"a", a}}), 0);
}

// ---------------------------------------------------------------- the fillers

int row(grid::Grid &list, const QString &field, int product)
{
    // Looks the product up by key on each call, as the fillers' lists may be loaded again or
    // ordered differently between two checks.
    return list.model().findRecord(field, product);
}

// Before a customer is chosen the fillers refuse; 품목선택 offers the level price of the
// customer, appends a product of the other side and updates the row of the same side in place,
// its key and quantity kept.
TEST_F(specialPrices, ProductFillerOffersTheLevelPriceAndMergesBySide)
{
    // Four different prices are in play: 1000 for the plain level, 800 for class C, 600 for
    // purchases and 1100 in the stored sale below. Whichever one shows up tells where it was taken
    // from.
    db::exec(db(), QStringLiteral("update product set pr_outprice = 1000, pr_outprice_c = 800, pr_inprice = 600, "
                                  "pr_tex = 'O' where pr_no = :p"),
             {{"p", apple}});
    const int sale = price(customer, apple, "A", 5, 1100, "I");
    open();
    {
        test::BoxAnswerer boxes;
        // No customer is chosen yet, so each filler answers with the same box instead of opening.
        window->ac_SelectPrice->trigger();
        window->ac_BringPrice->trigger();
        EXPECT_EQ(boxes.texts(), (QStringList{stock::kChooseCustomerFirst, stock::kChooseCustomerFirst}));
    }
    choose(customer);

    // The filler works on the register given to it and adds its rows to that window's list.
    stock::TAssignmentProduct_f filler(dm, folder, *window);
    grid::Grid &list = *filler.list;
    const QString prno = QStringLiteral("pcGrid1TV1no"), tick = QStringLiteral("pcGrid1TV1choice");
    ASSERT_EQ(list.recordCount(), 2);
    EXPECT_EQ(list.value(row(list, prno, apple), QStringLiteral("pcGrid1TV1price")).toDouble(), 800);
    // The flag says whether the customer already has a special price for the side being offered:
    // true for the stored sale, false after the switch to purchases.
    EXPECT_TRUE(list.value(row(list, prno, apple), QStringLiteral("pcGrid1TV1Assingment")).toBool());
    // Changing the side brings new prices, so the tick is set after it.
    filler.rdo_buy->setChecked(true);
    EXPECT_EQ(list.value(row(list, prno, apple), QStringLiteral("pcGrid1TV1price")).toDouble(), 600);
    EXPECT_FALSE(list.value(row(list, prno, apple), QStringLiteral("pcGrid1TV1Assingment")).toBool());
    list.model().setTicked(row(list, prno, apple), tick, true);
    // Ticked products over listed ones.
    EXPECT_EQ(filler.lab_count->text(), QStringLiteral("1/2"));
    filler.show();
    QApplication::processEvents();
    EXPECT_TRUE(filler.grab().save(test::screenshotPath("specialprice_products.png")));
    filler.ac_add->trigger();
    // The list already holds apple, but as a sale. A row is matched by product and side together,
    // so the purchase is appended.
    ASSERT_EQ(g->recordCount(), 2) << "a purchase row appended";
    // A fresh row has key 0, quantity 1, the purchase price and the product's own tax type, O
    // shown as 별도. It arrives ticked, ready for the save.
    EXPECT_EQ(QStringList({cell(1, "aprGrid1TV1typedeal"), cell(1, "aprGrid1TV1no"), cell(1, "aprGrid1TV1qty"),
                           cell(1, "aprGrid1TV1price"), cell(1, "aprGrid1TV1typetax")}),
              QStringList({"매입", "0", "1", "600", "별도"}));
    EXPECT_TRUE(ticked(1));
    EXPECT_FALSE(ticked(0));

    // A new filler starts on the sale side again, so this tick meets the stored sale and not the
    // purchase just added.
    stock::TAssignmentProduct_f again(dm, folder, *window);
    again.list->model().setTicked(row(*again.list, prno, apple), tick, true);
    again.ac_add->trigger();
    ASSERT_EQ(g->recordCount(), 2) << "the sale row updated";
    // The price goes from 1100 to 800 while the key and the quantity 5 stay, so the save will
    // update the row rather than add another sale.
    EXPECT_EQ(QStringList({cell(0, "aprGrid1TV1no"), cell(0, "aprGrid1TV1qty"), cell(0, "aprGrid1TV1price")}),
              QStringList({QString::number(sale), "5", "800"}));
    EXPECT_TRUE(ticked(0));
    // Writes both ticked rows, one insert and one update, which leaves two rows for the customer.
    window->ac_ApplyPrice->trigger();
    EXPECT_EQ(db::scalarInt(db(), QStringLiteral("select count(*) from assignmentprice where ap_cuno = :c"),
                            {{"c", customer}}),
              2);
}

// 이전거래 offers each product's lines of the side on its latest date, one row per distinct
// line; ticking both prices leaves the later one with its quantity; an employee who may not see
// purchase prices does not see its price column.
TEST_F(specialPrices, LastLinesFillerTakesTheLatestDayAndHidesPrices)
{
    // Stores a deal of one line: the header first, because the line carries its key in ch_dno. The
    // kind goes into both, so header and line agree on the side.
    const auto sold = [&](int pr, double qty, double dan, const QString &date, const QString &kind = QStringLiteral("A")) {
        const int h = test::addDealHeader(db(), kind, customer, 0, date);
        db::exec(db(), QStringLiteral("insert into maechul (ch_date, ch_cu_no, ch_pr_no, ch_pr_code, ch_salesu, "
                                      "ch_saledan, ch_vat, ch_gbcode_first, ch_dno) values (:d, :c, :p, 'P1', :q, "
                                      ":a, 'I', :k, :h)"),
                 {{"d", date}, {"c", customer}, {"p", pr}, {"q", qty}, {"a", dan}, {"k", kind}, {"h", h}});
    };
    sold(apple, 9, 500, QStringLiteral("2026-01-05"));
    sold(apple, 2, 700, QStringLiteral("2026-02-01"));
    sold(apple, 3, 750, QStringLiteral("2026-02-01"));
    sold(apple, 3, 750, QStringLiteral("2026-02-01")); // the same line again: one row
    // This is the newest date of all, but a purchase. If it counted towards the latest day, the
    // sale lines of February would not be offered.
    sold(apple, 4, 400, QStringLiteral("2026-03-01"), QStringLiteral("B")); // the other side
    open();
    choose(customer);
    stock::TBringPrice_f filler(dm, folder, *window);
    grid::Grid &list = *filler.list;
    // Of the five lines one is too old, one is of the other side and two are the same, which
    // leaves 2 at 700 and 3 at 750.
    ASSERT_EQ(list.recordCount(), 2);
    EXPECT_TRUE(list.isColumnShown(QStringLiteral("bpGrid1TV1price")));
    list.model().setTicked(0, QStringLiteral("bpGrid1TV1choice"), true);
    list.model().setTicked(1, QStringLiteral("bpGrid1TV1choice"), true);
    // Taken from the list instead of being written as numbers, since the test does not fix which
    // of the two lines of that day stands second.
    const double last = list.value(1, QStringLiteral("bpGrid1TV1price")).toDouble();
    const double lastQty = list.value(1, QStringLiteral("bpGrid1TV1qty")).toDouble();
    filler.ac_add->trigger();
    // Both ticked lines are the same product and side, so the second overwrites the first,
    // quantity included, instead of adding a row.
    ASSERT_EQ(g->recordCount(), 1);
    EXPECT_EQ(g->value(0, QStringLiteral("aprGrid1TV1price")).toDouble(), last);
    EXPECT_EQ(g->value(0, QStringLiteral("aprGrid1TV1qty")).toDouble(), lastQty);

    db::exec(db(), QStringLiteral("update damdang set da_purchaseprice = 'N' where da_code = 'boss'"));
    // The rights are held in the data module, so the changed row takes effect once the employee is
    // set again.
    dm.EmployeeSetting(QStringLiteral("boss"));
    // Made after the change, as the filler decides on its columns while it is being built; it is
    // checked here without being shown.
    stock::TBringPrice_f hidden(dm, folder, *window);
    EXPECT_FALSE(hidden.list->isColumnShown(QStringLiteral("bpGrid1TV1price")));
}

} // namespace
