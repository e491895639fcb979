// The customer record's copy rewrite and the customer bulk edit window.

#include "masters/customers/customerbulkedit.h"
#include "masters/customers/customerrecord.h"
#include "app/dbmdl.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/grid/grid.h"
#include "platform/text/cp949.h"
#include "support/boxanswerer.h"
#include "support/scenario.h"
#include "support/screenshots.h"
#include "support/testdb.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

// Readable failure output for Qt texts.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

using namespace kovantu;

namespace {

// Mixed into both test classes beside ::testing::Test. Googletest builds a new fixture object for
// each test, so the rows, the data module and its open connection of one test are not shared with
// the next through this object.
class CustomerFixture {
protected:
    // The connection is open before a test body starts, so the helpers and the code under test can
    // use db() at once. Both go through this same connection.
    CustomerFixture() { dm.FDConnection1.open(t.settings()); }
    db::Database &db() { return dm.FDConnection1; }

    // Returns the generated da_no, the key that customers and deal copies carry in their own
    // *_da_no columns.
    int addEmployee(const QString &code, const QString &name)
    {
        return db::insertReturningKey(db(),
                                      QStringLiteral("insert into damdang (da_code, da_name, da_inout) "
                                                     "values (:c, :n, 'I')"),
                                      QStringLiteral("da_no"), {{"c", code}, {"n", name}});
    }
    // A customer with one header, two goods lines and one money row, every copy stamped
    // with its code, nick "old <code>" and employee (key, "E", "사원").
    int addTradedCustomer(const QString &code, int employee)
    {
        // The number of rows made here is what the rewrite test counts on: one in maechul_sum, two
        // in maechul, one in sugum, hence its expected counts 1, 2 and 1.
        const int cu = addNamedCustomer(code);
        db::exec(db(), QStringLiteral("update customer set cu_nick = :n, cu_da_no = :d where cu_no = :c"),
                 {{"n", QStringLiteral("old ") + code}, {"d", employee}, {"c", cu}});
        // Product and book codes are built from the customer's code, for example P000001 and
        // B000001, so several traded customers in one test do not share a code.
        const int product = test::addProduct(db(), QStringLiteral("P") + code, 0);
        const int book = test::addBook(db(), QStringLiteral("B") + code, 0);
        const int header = test::addDealHeader(db(), QStringLiteral("A"), cu, 1000);
        test::addGoodsLine(db(), header, QStringLiteral("A"), cu, product, 1, 500);
        test::addGoodsLine(db(), header, QStringLiteral("A"), cu, product, 1, 500);
        test::addCashRow(db(), header, QStringLiteral("E"), cu, book, 300);
        // The prefix decides both the table and its column names: cs goes to maechul_sum, ch to
        // maechul, and the remaining su to sugum. A further prefix would fall through to sugum, so
        // extend the choice below together with this list.
        for (const char *prefix : {"cs", "ch", "su"}) {
            const QString table = QLatin1String(prefix) == QLatin1String("cs")   ? QStringLiteral("maechul_sum")
                                  : QLatin1String(prefix) == QLatin1String("ch") ? QStringLiteral("maechul")
                                                                                 : QStringLiteral("sugum");
            // The stamp is written directly and does not come from damdang. Its 'E' and '사원'
            // differ from employees such as E1 or E2, so a copy that was left alone can be told
            // from one rewritten by a look-up.
            db::exec(db(),
                     QStringLiteral("update %1 set %2_cucode = :code, %2_cunick = :nick, %2_da_no = :d, "
                                    "%2_dacode = 'E', %2_daname = '사원' where %2_cu_no = :c")
                         .arg(table, QLatin1String(prefix)),
                     {{"code", code}, {"nick", QStringLiteral("old ") + code}, {"d", employee}, {"c", cu}});
        }
        return cu;
    }
    // "nick|da_no|dacode|daname" of every copy row of the customer, per table in order.
    QStringList copies(int cu)
    {
        // Entries also carry the column prefix and the code in front, for example "cs:000001|old
        // 000001|7|E|사원" for an employee with key 7. The tables are read in a fixed order, so two
        // lists taken at different moments can be compared as a whole.
        QStringList out;
        const std::pair<const char *, const char *> tables[] = {
            {"maechul_sum", "cs"}, {"maechul", "ch"}, {"sugum", "su"}};
        for (const auto &[table, p] : tables) {
            // Table and column names cannot be bound as SQL parameters, so they are put into the
            // text; the customer's key is bound. Rows of one table are sorted by code, and rows
            // with the same code have no order between them.
            QSqlQuery q = db::exec(db(),
                                   QStringLiteral("select %2_cucode, %2_cunick, %2_da_no, %2_dacode, %2_daname "
                                                  "from %1 where %2_cu_no = :c order by 1")
                                       .arg(QLatin1String(table), QLatin1String(p)),
                                   {{"c", cu}});
            while (q.next())
                out << QStringLiteral("%1:%2|%3|%4|%5|%6")
                           .arg(QLatin1String(p), db::asText(q.value(0)), db::asText(q.value(1)),
                                db::asText(q.value(2)), db::asText(q.value(3)), db::asText(q.value(4)));
        }
        return out;
    }
    // A customer in trade with its nick set, as every writer stores one.
    int addNamedCustomer(const QString &code)
    {
        const int cu = test::addCustomer(db(), code, 0);
        // The nick is needed by the bulk edit tests: saving a ticked row with an empty nick stops
        // with kBulkEditNoNick.
        db::exec(db(), QStringLiteral("update customer set cu_nick = :n where cu_no = :c"),
                 {{"n", QStringLiteral("old ") + code}, {"c", cu}});
        return cu;
    }
    // Reads the table itself, not the grid, so it shows what was really saved. The column name
    // goes into the SQL text as it is, so pass plain column names.
    QString customerText(int cu, const QString &column)
    {
        return db::scalarText(db(), QStringLiteral("select %1 from customer where cu_no = :c").arg(column),
                              {{"c", cu}});
    }

    // Declared before dm on purpose: members are built in this order and destroyed in reverse, so
    // the test database exists before the data module and outlives its connection.
    test::TestDatabase t;
    app::Tdbmdl_f dm;
};

// Gives consecutive, different syllables from U+AC00 on, each two bytes in CP949. A shorter result
// is the beginning of a longer one, so a cut is easy to state: hangul(25) is 50 bytes, and cut to
// 40 bytes it must equal hangul(20).
QString hangul(int syllables)
{
    QString s;
    for (int i = 0; i < syllables; ++i)
        s += QChar(0xAC00 + i);
    return s;
}

// ---------------------------------------------------------------- the record's rules

class customerRecord : public ::testing::Test, public CustomerFixture {};

// The register's write: the present balance starts at the opening one and is never written
// again; the in-trade flag is set on insert only; texts are cut to their widths.
TEST_F(customerRecord, InsertStartsThePresentBalanceAndUpdateLeavesItToTheDatabase)
{
    // cu_nowwon 1 and cu_inout 'O' are planted to be ignored: the insert has to store 100000,
    // taken from cu_won, and 'I' instead.
    const db::Params v{{"cu_code", QStringLiteral("N001")},     {"cu_nick", hangul(25)}, // 50 bytes into 40
                       {"cu_name", QStringLiteral("새 거래처")}, {"cu_class", QStringLiteral("B")},
                       {"cu_tax", QStringLiteral("Z")},          {"cu_gubun", QStringLiteral("M")},
                       {"cu_won", 100000.0},                     {"cu_date", QStringLiteral("2026-12-01")},
                       {"cu_nowwon", 1.0},                       {"cu_inout", QStringLiteral("O")}};
    int cu = 0;
    // The lambda takes cu by reference, which is how the new key gets out of the transaction.
    db::withTransaction(db(), [&] { cu = app::insertCustomer(db(), v); });
    ASSERT_GT(cu, 0);
    EXPECT_EQ(customerText(cu, QStringLiteral("cu_nick")), hangul(20));
    EXPECT_EQ(customerText(cu, QStringLiteral("cu_inout")), QStringLiteral("I"));
    EXPECT_EQ(db::scalarInt(db(), QStringLiteral("select cu_nowwon from customer where cu_no = :c"), {{"c", cu}}),
              100000);
    EXPECT_TRUE(app::isCustomerCodeTaken(db(), QStringLiteral("N001")));
    // The beginning of a stored code does not count as taken; the whole code has to match.
    EXPECT_FALSE(app::isCustomerCodeTaken(db(), QStringLiteral("N00")));

    // The flag is turned to 'O' behind the record's back first. Otherwise the 'I' sent by the
    // update below would equal the stored value, and a wrong write would go unseen.
    db::exec(db(), QStringLiteral("update customer set cu_inout = 'O' where cu_no = :c"), {{"c", cu}});
    db::withTransaction(db(), [&] {
        // Each entry is a column with its old and its new value. The last two are planted: neither
        // the flag 'I' nor the balance 7 may reach the table, while cu_won and cu_memo are
        // written.
        app::updateCustomer(db(), cu,
                            {{QStringLiteral("cu_won"), 100000.0, 50000.0},
                             {QStringLiteral("cu_memo"), QVariant(), QStringLiteral("바뀜")},
                             {QStringLiteral("cu_inout"), QStringLiteral("O"), QStringLiteral("I")},
                             {QStringLiteral("cu_nowwon"), 100000.0, 7.0}});
    });
    EXPECT_EQ(customerText(cu, QStringLiteral("cu_memo")), QStringLiteral("바뀜"));
    EXPECT_EQ(customerText(cu, QStringLiteral("cu_inout")), QStringLiteral("O")) << "the toggle's, not the save's";
    // The expected 50000 comes from the new opening balance; a result of 7 would mean that the
    // passed cu_nowwon had been written.
    EXPECT_EQ(db::scalarInt(db(), QStringLiteral("select cu_nowwon from customer where cu_no = :c"), {{"c", cu}}),
              50000)
        << "the database follows the opening balance";
}

// The stored code is the cut one, so the duplicate check looks for the cut code: a 14-syllable
// code whose first 10 syllables another customer holds is taken, whatever follows.
TEST_F(customerRecord, DuplicateCheckComparesTheCodeAsItWouldBeStored)
{
    const int other = addNamedCustomer(QStringLiteral("x"));
    // Ten syllables are 20 bytes and fill the code column. The 14-syllable code is 28 bytes and is
    // cut to these same ten, so it is taken; nine syllables fit uncut and make a different code,
    // so that one is free.
    db::exec(db(), QStringLiteral("update customer set cu_code = :c where cu_no = :n"), {{"c", hangul(10)}, {"n", other}});
    EXPECT_TRUE(app::isCustomerCodeTaken(db(), hangul(14)));
    EXPECT_FALSE(app::isCustomerCodeTaken(db(), hangul(9)));
}

// Both customers have the same employee, so a rewrite that chose its rows by employee instead of
// by customer would change the second one's copies too and fail the comparison with otherBefore.
TEST_F(customerRecord, RewriteTouchesOnlyThisCustomersCopiesAndOnlyWhatIsAsked)
{
    const int e1 = addEmployee(QStringLiteral("E1"), QStringLiteral("김철수"));
    const int e2 = addEmployee(QStringLiteral("E2"), QStringLiteral("박영희"));
    const int a = addTradedCustomer(QStringLiteral("000001"), e1);
    const int b = addTradedCustomer(QStringLiteral("000002"), e1);
    const QStringList otherBefore = copies(b);

    app::CustomerCopyCounts n;
    db::withTransaction(db(), [&] {
        // A member of the rewrite that is not set means that this part of the copies stays as it
        // is. Here the code is not set, so 000001 has to survive next to the new nick and
        // employee.
        app::CustomerCopyRewrite w;
        w.nick = QStringLiteral("새 이름");
        w.employee = e2;
        n = app::rewriteCustomerCopies(db(), a, w);
    });
    EXPECT_EQ(n.maechulSum, 1);
    EXPECT_EQ(n.maechul, 2);
    EXPECT_EQ(n.sugum, 1);
    // The employee's code and name are not passed in: the rewrite gets the key e2 and has to find
    // E2 and 박영희 in damdang itself.
    const QString expectedEmployee = QStringLiteral("|새 이름|%1|E2|박영희").arg(e2);
    EXPECT_EQ(copies(a), (QStringList{QStringLiteral("cs:000001") + expectedEmployee,
                                      QStringLiteral("ch:000001") + expectedEmployee,
                                      QStringLiteral("ch:000001") + expectedEmployee,
                                      QStringLiteral("su:000001") + expectedEmployee}));
    EXPECT_EQ(copies(b), otherBefore);

    // The code alone leaves nick and employee; an employee without a row writes empty texts.
    db::withTransaction(db(), [&] {
        app::CustomerCopyRewrite w;
        w.code = QStringLiteral("C-9");
        // Zero is a value that was set, not the same as leaving the employee out: it must
        // overwrite the key with 0 and empty both texts.
        w.employee = 0;
        app::rewriteCustomerCopies(db(), a, w);
    });
    // The nick is still the one from the first rewrite, which shows that a rewrite without a nick
    // does not clear it.
    EXPECT_EQ(copies(a).front(), QStringLiteral("cs:C-9|새 이름|0||"));

    // The progress steps: one per table, and one more for the employee's look-up.
    for (const auto &[employee, steps] : std::vector<std::pair<bool, int>>{{false, 3}, {true, 4}}) {
        int stepped = 0;
        db::withTransaction(db(), [&] {
            // A new rewrite object in each round keeps the two cases apart, so a nick left from
            // the first round cannot add to the employee round.
            app::CustomerCopyRewrite w;
            if (employee)
                w.employee = e1;
            else
                w.nick = QStringLiteral("또 바뀜");
            // The steps must be reported before the call returns, because the counter is compared
            // right after the transaction ends.
            app::rewriteCustomerCopies(db(), a, w, [&stepped] { ++stepped; });
        });
        EXPECT_EQ(stepped, steps) << (employee ? "employee" : "nick");
    }
}

// The copy columns have widths of their own, so the employee's name can be cut in a copy although
// damdang holds it in full.
TEST_F(customerRecord, RewriteCutsCopiesToTheirByteWidths)
{
    const int e = addEmployee(QStringLiteral("LONGCODE"), hangul(20)); // 40 bytes, name copy holds 30
    const int a = addTradedCustomer(QStringLiteral("000001"), 0);
    db::withTransaction(db(), [&] {
        app::CustomerCopyRewrite w;
        // Worked through in bytes: 25 letters are cut to 20; the nick of 25 syllables goes from 50
        // to 40, leaving 20 syllables; the name of 20 syllables goes from 40 to 30, leaving 15.
        // LONGCODE fits and stays whole.
        w.code = QStringLiteral("X").repeated(25);
        w.nick = hangul(25);
        w.employee = e;
        app::rewriteCustomerCopies(db(), a, w);
    });
    // The first arg call fills %1 and %2 together; the following calls fill the lowest place left,
    // so the key lands in %3 and the name in %4.
    EXPECT_EQ(copies(a).front(),
              QStringLiteral("cs:%1|%2|%3|LONGCODE|%4").arg(QStringLiteral("X").repeated(20), hangul(20)).arg(e).arg(hangul(15)));
}

// The rewrite must not commit by itself. The exception is thrown after it has finished, so the new
// nick may disappear only because the surrounding transaction is rolled back.
TEST_F(customerRecord, RewriteJoinsTheCallersTransaction)
{
    const int a = addTradedCustomer(QStringLiteral("000001"), 0);
    const QStringList before = copies(a);
    try {
        db::withTransaction(db(), [&] {
            app::CustomerCopyRewrite w;
            w.nick = QStringLiteral("바뀜");
            app::rewriteCustomerCopies(db(), a, w);
            throw std::runtime_error("caller fails later");
        });
    } catch (const std::runtime_error &) {
    }
    EXPECT_EQ(copies(a), before);
}

// A plain TEST without the fixture, as these functions need no database. The suite has its own
// name because googletest does not allow TEST and TEST_F in one suite.
TEST(customerRecordTexts, CutsAndCodeWords)
{
    EXPECT_EQ(app::cutCustomerText(QStringLiteral("cu_name"), hangul(25)), hangul(20));
    // The column name is given in capitals and still finds its width of four: case does not matter
    // in the look-up.
    EXPECT_EQ(app::cutCustomerText(QStringLiteral("CU_SUBCODE"), QStringLiteral("12345")), QStringLiteral("1234"));
    // One digit and three syllables are 1 + 3 * 2 = 7 bytes; the fourth syllable would make it 9.
    EXPECT_EQ(app::cutCustomerText(QStringLiteral("cu_cpost"), QStringLiteral("1") + hangul(4)),
              QStringLiteral("1") + hangul(3)); // a syllable straddling byte 7 is dropped whole
    EXPECT_EQ(app::cutCustomerText(QStringLiteral("cu_memo"), hangul(60)), hangul(50));

    // An empty kind or tax means that the letter does not belong to that set, and the word
    // function must then return an empty text.
    struct Word {
        const char *letter;
        const char *kind;
        const char *tax;
    };
    const Word words[] = {{"O", "매출처", "별도"}, {"I", "매입처", "포함"}, {"M", "혼합처", ""},
                          {"Z", "", "영세"},      {"E", "", "없음"},      {"N", "", "면세"},
                          {"X", "", ""},          {"", "", ""}};
    for (const Word &w : words) {
        SCOPED_TRACE(w.letter);
        const QString letter = QLatin1String(w.letter);
        EXPECT_EQ(app::customerKindWord(letter), QString::fromUtf8(w.kind));
        EXPECT_EQ(app::taxTypeListWord(letter), QString::fromUtf8(w.tax));
        // The way back from word to letter is checked only where there is a word. An empty one
        // cannot lead back to its letter, since the letter functions answer unknown words with a
        // default.
        if (*w.kind) {
            EXPECT_EQ(app::customerKindLetter(QString::fromUtf8(w.kind)), letter);
        }
        if (*w.tax) {
            EXPECT_EQ(app::taxTypeLetter(QString::fromUtf8(w.tax)), letter);
        }
    }
    // An unknown kind word falls back to O, and an empty tax word to I. 영세율 is not the list's word
    // 영세 and still gives Z, so tax words need not match exactly.
    EXPECT_EQ(app::customerKindLetter(QStringLiteral("기타")), QStringLiteral("O"));
    EXPECT_EQ(app::taxTypeLetter(QStringLiteral("영세율")), QStringLiteral("Z"));
    EXPECT_EQ(app::taxTypeLetter(QString()), QStringLiteral("I"));
}

// ---------------------------------------------------------------- the bulk edit window

class customerBulkEdit : public ::testing::Test, public CustomerFixture {
protected:
    // Call this before open(): the names are written to myinfo and read into the data module by
    // InfoSetting(), and the window is then built on that module.
    void setLevelNames(const QStringList &names)
    {
        db::Params p;
        QStringList sets;
        for (int i = 0; i < 6; ++i) {
            // Counts the columns from ki_price_a to ki_price_f. The column's name serves as its
            // placeholder too, so one entry reads "ki_price_a = :ki_price_a". A list shorter than
            // six leaves the remaining names empty, because value() returns an empty text past the
            // end.
            const QString col = QStringLiteral("ki_price_") + QChar('a' + i);
            sets << col + QStringLiteral(" = :") + col;
            p.emplace_back(col, names.value(i));
        }
        // 코드순 sets the list's order, which the listing test relies on when it expects code 000001
        // in the first row.
        db::exec(db(), QStringLiteral("update myinfo set ki_orderby = '코드순', ") + sets.join(QStringLiteral(", ")), p);
        dm.InfoSetting();
    }
    void open()
    {
        // May be called again within a test to load the present data. The new window is built
        // before the old one is destroyed, and g is then pointed at the new grid; anything kept
        // from the former grid is no longer valid.
        window = std::make_unique<app::TCustomerNameEdit_f>(dm, &btnAll);
        window->show();
        QApplication::processEvents();
        g = window->cuGrid1TV1;
    }
    // Finds the row by the customer's key, so tests do not depend on its place in the list. The
    // result is -1 for a customer that is not listed.
    int record(int cu) const { return g->model().findRecord(QStringLiteral("CUNO"), cu); }
    // Types into a cell as the editor does (the model's edit path, which ticks the row).
    void edit(int cu, const char *field, const QVariant &value)
    {
        grid::GridModel &m = g->model();
        // A failed ASSERT leaves only this helper, not the test that called it, so the lines after
        // the call still run.
        ASSERT_TRUE(m.setData(m.index(record(cu), m.columnIndex(QLatin1String(field))), value, Qt::EditRole));
    }
    QString cell(int cu, const char *field) const { return g->value(record(cu), QLatin1String(field)).toString(); }
    QString shown(int cu, const char *field) const
    {
        // Gives the text on screen, while cell() gives the value held. The price level is checked
        // through this one, because what the user sees is the level's name.
        return g->model().displayText(record(cu), g->columnIndex(QLatin1String(field)));
    }
    // Opens the cell's list editor as the grid does, checks the item it starts on, chooses
    // another by its place and commits it.
    void chooseInList(int cu, const char *field, int startsAt, int choose)
    {
        // The view numbers its columns differently from the grid, so the grid's column is
        // translated before the cell is looked up.
        const QModelIndex i =
            g->viewModel().indexOfRecord(record(cu), grid::GridViewModel::viewColumn(g->columnIndex(QLatin1String(field))));
        QAbstractItemDelegate *delegate = g->view()->itemDelegateForIndex(i);
        // The editor is a child of the viewport but is owned here. Deleting it first is fine in
        // Qt, as a child takes itself off its parent.
        std::unique_ptr<QWidget> editor(delegate->createEditor(g->view()->viewport(), QStyleOptionViewItem(), i));
        auto *combo = qobject_cast<QComboBox *>(editor.get());
        ASSERT_NE(combo, nullptr);
        // This step selects the item that belongs to the cell's value; without it the start
        // position compared next would say nothing about the row.
        delegate->setEditorData(combo, i);
        EXPECT_EQ(combo->currentIndex(), startsAt) << field;
        combo->setCurrentIndex(choose);
        delegate->setModelData(combo, g->view()->model(), i);
    }
    bool ticked(int cu) const { return g->model().isTicked(record(cu), QStringLiteral("CHOICE")); }

    // Declared before the window, which holds its address, so it is destroyed after the window.
    // The fixture's database members belong to the base class and live longer still. g only points
    // into the window and owns nothing.
    QPushButton btnAll;
    std::unique_ptr<app::TCustomerNameEdit_f> window;
    grid::Grid *g = nullptr;
};

// Walks through the window in one go: what is listed, an apply with nothing ticked, a refused
// apply, and moving by keyboard and mouse. Later parts build on the focus and the refresh count
// left by earlier ones.
TEST_F(customerBulkEdit, ListsCustomersInTradeWithWordsAndLeavesBadLettersEmpty)
{
    setLevelNames({QStringLiteral("도매"), QStringLiteral("소매"), QStringLiteral("특가"), QStringLiteral("D"),
                   QStringLiteral("E"), QStringLiteral("F")});
    const int e = addEmployee(QStringLiteral("E1"), QStringLiteral("김철수"));
    // The customer with the higher code is inserted first, so a list in the order of insertion
    // would show 000002 on top and fail.
    const int b = addNamedCustomer(QStringLiteral("000002"));
    const int a = addNamedCustomer(QStringLiteral("000001"));
    const int closed = addNamedCustomer(QStringLiteral("000003"));
    db::exec(db(), QStringLiteral("update customer set cu_gubun = 'I', cu_class = 'C', cu_tax = 'Z', cu_da_no = :e "
                                  "where cu_no = :c"), {{"e", e}, {"c", a}});
    // Q, G and W lie outside the letters for kind, level and tax type, so the row has to show
    // empty cells instead of a wrong word.
    db::exec(db(), QStringLiteral("update customer set cu_gubun = 'Q', cu_class = 'G', cu_tax = 'W' where cu_no = :c"),
             {{"c", b}});
    db::exec(db(), QStringLiteral("update customer set cu_inout = 'O' where cu_no = :c"), {{"c", closed}});
    open();

    ASSERT_EQ(g->recordCount(), 2);
    EXPECT_EQ(g->value(0, QStringLiteral("CODE")).toString(), QStringLiteral("000001")); // 코드순
    EXPECT_EQ(record(closed), -1);
    EXPECT_EQ(QStringList({cell(a, "GUBUN"), shown(a, "CLASS"), cell(a, "TAX"), cell(a, "DACODE"), cell(a, "DANAME")}),
              QStringList({"매입처", "특가", "영세", "E1", "김철수"}));
    EXPECT_EQ(QStringList({cell(b, "GUBUN"), shown(b, "CLASS"), cell(b, "TAX"), cell(b, "DANO")}),
              QStringList({"", "", "", "0"}));
    EXPECT_TRUE(window->cb_customer->isChecked());
    EXPECT_TRUE(window->cb_employee->isChecked());

    // Nothing ticked: nothing to say, the register is refreshed.
    test::BoxAnswerer boxes;
    // The window asks for a refresh of the register by clicking the button it was given, so
    // counting clicks counts refreshes.
    QSignalSpy refreshed(&btnAll, &QPushButton::clicked);
    window->ac_sav->trigger();
    EXPECT_TRUE(boxes.texts().isEmpty());
    EXPECT_EQ(refreshed.count(), 1);

    // Ticking the row with the foreign letter and applying stops with the kind message.
    g->model().setTicked(record(b), QStringLiteral("CHOICE"), true);
    const QString before = customerText(b, QStringLiteral("cu_gubun"));
    window->ac_sav->trigger();
    // The row is bad in kind, level and tax type at once, yet one message comes up, the one about
    // the kind.
    EXPECT_EQ(boxes.texts(), QStringList{app::kBulkEditNoKind});
    // The focus moves to the refused row, so the user sees which customer is meant.
    EXPECT_EQ(g->currentRecord(), record(b));
    EXPECT_EQ(customerText(b, QStringLiteral("cu_gubun")), before);
    EXPECT_EQ(refreshed.count(), 1);

    // Enter moves to the next shown cell of the row, passing over the read-only code; a
    // click on the code focuses the row, not the code.
    g->focusRecord(record(a));
    EXPECT_EQ(g->currentField(), QStringLiteral("CHOICE"));
    QTest::keyClick(g->view(), Qt::Key_Return);
    EXPECT_EQ(g->currentField(), QStringLiteral("NICK"));
    QTest::keyClick(g->view(), Qt::Key_Return);
    EXPECT_EQ(g->currentField(), QStringLiteral("DACODE"));
    EXPECT_EQ(g->currentRecord(), record(a));
    // A real click needs a point on the viewport: the cell is found through the view's model and
    // its visible rectangle gives the centre.
    const QModelIndex codeCell =
        g->viewModel().indexOfRecord(record(b), grid::GridViewModel::viewColumn(g->columnIndex(QStringLiteral("CODE"))));
    QTest::mouseClick(g->view()->viewport(), Qt::LeftButton, {}, g->view()->visualRect(codeCell).center());
    EXPECT_EQ(g->currentRecord(), record(b));
    // The field is still the one reached with Enter before the click; only the row has changed.
    EXPECT_EQ(g->currentField(), QStringLiteral("DACODE"));

    window->resize(1180, 420);
    EXPECT_TRUE(window->grab().save(test::screenshotPath("customerbulkedit.png")));
}

// Three customers with the same employee and the same kind of deals: two are edited in different
// ways, and the third stays unticked to show that the sync does not reach beyond the edited rows.
TEST_F(customerBulkEdit, ApplyWritesEditedRowsAndSyncsOnlyTheirDeals)
{
    setLevelNames({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D"),
                   QStringLiteral("E"), QStringLiteral("F")});
    const int e1 = addEmployee(QStringLiteral("E1"), QStringLiteral("김철수"));
    const int e2 = addEmployee(QStringLiteral("E2"), QStringLiteral("박영희"));
    const int a = addTradedCustomer(QStringLiteral("000001"), e1);
    const int b = addTradedCustomer(QStringLiteral("000002"), e1);
    const int c = addTradedCustomer(QStringLiteral("000003"), e1);
    const QStringList untouched = copies(c);
    open();

    // The grid takes the 50 bytes as typed; the cut to 40 is checked after the save, both in the
    // customer's row and in the deal copies, which must agree.
    edit(a, "NICK", hangul(25));
    edit(a, "DANAME", QStringLiteral("박영희"));  // the lookup sets key and code
    // Emptying the code must also empty the name and, after the save, leave key 0 in the customer
    // and in the copies.
    edit(b, "DACODE", QString());                // clearing the employee
    edit(b, "MEMO", QStringLiteral("메").repeated(60));
    edit(b, "TAX", QStringLiteral("면세"));
    EXPECT_EQ(cell(a, "DACODE"), QStringLiteral("E2"));
    EXPECT_EQ(cell(a, "DANO").toInt(), e2);
    EXPECT_EQ(cell(b, "DANAME"), QString());
    EXPECT_TRUE(ticked(a));
    EXPECT_TRUE(ticked(b));
    EXPECT_FALSE(ticked(c));

    // Created before the save so that it catches the text of any box the save brings up; an empty
    // list means that no box appeared.
    test::BoxAnswerer boxes;
    QSignalSpy refreshed(&btnAll, &QPushButton::clicked);
    window->ac_sav->trigger();
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('\n').toStdString();
    EXPECT_EQ(refreshed.count(), 1);

    EXPECT_EQ(customerText(a, QStringLiteral("cu_nick")), hangul(20));
    EXPECT_EQ(customerText(a, QStringLiteral("cu_da_no")).toInt(), e2);
    EXPECT_EQ(customerText(b, QStringLiteral("cu_da_no")).toInt(), 0);
    EXPECT_EQ(customerText(b, QStringLiteral("cu_memo")), QStringLiteral("메").repeated(50));
    EXPECT_EQ(customerText(b, QStringLiteral("cu_tax")), QStringLiteral("N"));
    const QString aCopy = QStringLiteral("|%1|%2|E2|박영희").arg(hangul(20)).arg(e2);
    EXPECT_EQ(copies(a), (QStringList{"cs:000001" + aCopy, "ch:000001" + aCopy, "ch:000001" + aCopy,
                                      "su:000001" + aCopy}));
    // Only the employee of this customer changed, so the copies keep the old nick while key, code
    // and name of the employee are cleared.
    const QString bCopy = QStringLiteral("|old 000002|0||");
    EXPECT_EQ(copies(b), (QStringList{"cs:000002" + bCopy, "ch:000002" + bCopy, "ch:000002" + bCopy,
                                      "su:000002" + bCopy}));
    EXPECT_EQ(copies(c), untouched);
    // The window keeps its ticks and loaded values.
    EXPECT_TRUE(ticked(a));
    // OLDNICK still holds the nick from loading, although the table now has the new one. It is not
    // brought up to date by a save.
    EXPECT_EQ(cell(a, "OLDNICK"), QStringLiteral("old 000001"));
}

// Covers the cases in which the customer is saved but the deal copies must not follow: boxes
// switched off, a nick typed back to its old text, and a nick that differs only in the part cut
// off.
TEST_F(customerBulkEdit, SyncBoxesOffAndNickEditedBackLeaveDealsAlone)
{
    setLevelNames({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D"),
                   QStringLiteral("E"), QStringLiteral("F")});
    const int e1 = addEmployee(QStringLiteral("E1"), QStringLiteral("김철수"));
    const int e2 = addEmployee(QStringLiteral("E2"), QStringLiteral("박영희"));
    const int a = addTradedCustomer(QStringLiteral("000001"), e1);
    const int b = addTradedCustomer(QStringLiteral("000002"), e1);
    const QStringList aBefore = copies(a), bBefore = copies(b);
    open();

    // a: nick and employee changed with both boxes off; b: nick edited and back, boxes on later.
    window->cb_customer->setChecked(false);
    window->cb_employee->setChecked(false);
    edit(a, "NICK", QStringLiteral("새 이름"));
    edit(a, "DACODE", QStringLiteral("E2"));
    test::BoxAnswerer boxes;
    window->ac_sav->trigger();
    EXPECT_EQ(customerText(a, QStringLiteral("cu_nick")), QStringLiteral("새 이름"));
    EXPECT_EQ(customerText(a, QStringLiteral("cu_da_no")).toInt(), e2);
    EXPECT_EQ(copies(a), aBefore);

    window->cb_customer->setChecked(true);
    // The first edit ticks the row and the second brings the nick back to the loaded text. The
    // tick stays, so the row takes part in the save, but without a change of name to pass on.
    edit(b, "NICK", QStringLiteral("잠깐"));
    edit(b, "NICK", QStringLiteral("old 000002"));
    db::exec(db(), QStringLiteral("update customer set cu_memo = 'elsewhere' where cu_no = :c"), {{"c", b}});
    window->ac_sav->trigger();
    EXPECT_TRUE(ticked(b));
    // a column the grid did not change is not written: another computer's memo survives
    EXPECT_EQ(customerText(b, QStringLiteral("cu_memo")), QStringLiteral("elsewhere"));
    EXPECT_EQ(copies(b), bBefore);                                     // but no name sync
    EXPECT_TRUE(boxes.texts().isEmpty());

    // A name that differs from the loaded one only beyond 40 bytes is the same name once cut.
    const int c = addTradedCustomer(QStringLiteral("000003"), e1);
    // The table gets a nick of exactly 40 bytes while the deals keep "old 000003". They differ on
    // purpose: a sync that should not happen would change the copies and be noticed.
    db::exec(db(), QStringLiteral("update customer set cu_nick = :n where cu_no = :c"), {{"n", hangul(20)}, {"c", c}});
    const QStringList cBefore = copies(c);
    open();
    // 42 bytes when typed; cut to 40 it is the loaded nick again.
    edit(c, "NICK", hangul(20) + QStringLiteral("끝"));
    window->ac_sav->trigger();
    EXPECT_EQ(customerText(c, QStringLiteral("cu_nick")), hangul(20));
    EXPECT_EQ(copies(c), cBefore);
    EXPECT_TRUE(boxes.texts().isEmpty());
}

// Level names need not be unique or filled, so a level cannot be found again from its name. The
// letter has to be carried through the list by position.
TEST_F(customerBulkEdit, PriceLevelsAndTaxTypesKeepTheirStoredLetters)
{
    // Equal and empty level names: A and B both "일반", C and D empty.
    setLevelNames({QStringLiteral("일반"), QStringLiteral("일반"), QString(), QString(), QStringLiteral("특가"),
                   QStringLiteral("F등급")});
    const char *letters[] = {"A", "B", "C", "D", "E", "F"};
    std::vector<int> customers;
    for (int i = 0; i < 6; ++i) {
        const int cu = addNamedCustomer(QStringLiteral("00000%1").arg(i + 1));
        // The tax type Z is set on all six and never edited, to check that saving a row does not
        // change a letter the user left alone.
        db::exec(db(), QStringLiteral("update customer set cu_class = :l, cu_tax = 'Z' where cu_no = :c"),
                 {{"l", QLatin1String(letters[i])}, {"c", cu}});
        customers.push_back(cu);
    }
    const int untouched = addNamedCustomer(QStringLiteral("000009"));
    db::exec(db(), QStringLiteral("update customer set cu_class = 'B', cu_memo = 'keep' where cu_no = :c"),
             {{"c", untouched}});
    open();

    // The memo edit ticks the row, so all six take part in the save, including the last one, whose
    // level is not changed.
    for (int cu : customers)
        edit(cu, "MEMO", QStringLiteral("edited"));
    EXPECT_EQ(shown(customers[1], "CLASS"), QStringLiteral("일반"));
    // The list starts on the row's own level and writes the level chosen by its place: A to B
    // and B to A under one name, C to D and D to C with no names, E to F.
    chooseInList(customers[0], "CLASS", 0, 1);
    // The start position is the letter's place, A being 0 and F being 5. A and B share the name
    // 일반, so a search by name could not tell 1 from 0 here.
    chooseInList(customers[1], "CLASS", 1, 0);
    chooseInList(customers[2], "CLASS", 2, 3);
    chooseInList(customers[3], "CLASS", 3, 2);
    chooseInList(customers[4], "CLASS", 4, 5);
    // The table's memo is changed after the grid was loaded with 'keep'. Since the row is not
    // ticked, the save must not put the loaded memo back.
    db::exec(db(), QStringLiteral("update customer set cu_memo = 'changed elsewhere' where cu_no = :c"),
             {{"c", untouched}});
    test::BoxAnswerer boxes;
    window->ac_sav->trigger();
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('\n').toStdString();

    QStringList stored;
    for (int cu : customers)
        stored << customerText(cu, QStringLiteral("cu_class")) + customerText(cu, QStringLiteral("cu_tax"));
    // Each text is the level followed by the tax type. The last FZ is the customer whose level was
    // not touched, the one before it the change from E to F.
    EXPECT_EQ(stored, QStringList({"BZ", "AZ", "DZ", "CZ", "FZ", "FZ"}));
    EXPECT_EQ(customerText(untouched, QStringLiteral("cu_memo")), QStringLiteral("changed elsewhere"));
}

// Each case has a valid edited row in front of a bad one. The valid row must stay unsaved too, so
// the ticked rows have to be checked before the first write.
TEST_F(customerBulkEdit, ValidationStopsAtTheFirstBadRowInOrder)
{
    setLevelNames({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D"),
                   QStringLiteral("E"), QStringLiteral("F")});
    // Exactly one of field and badLetterColumn is set in each case: the first empties a cell in
    // the grid, the other plants a letter in the table before the window loads.
    struct Case {
        const char *field;
        const char *badLetterColumn; // a stored letter outside its set instead of an edit
        QString message;
    };
    const Case cases[] = {{"NICK", nullptr, app::kBulkEditNoNick},
                          {nullptr, "cu_class", app::kBulkEditNoLevel},
                          {nullptr, "cu_tax", app::kBulkEditNoTax}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        // The rounds use the same two codes, so the customers of the round before are removed
        // first.
        db::exec(db(), QStringLiteral("delete from customer"));
        const int good = addNamedCustomer(QStringLiteral("000001"));
        const int bad = addNamedCustomer(QStringLiteral("000002"));
        if (c.badLetterColumn)
            db::exec(db(), QStringLiteral("update customer set %1 = 'X' where cu_no = :c")
                               .arg(QLatin1String(c.badLetterColumn)), {{"c", bad}});
        open();
        // This edit ticks the good row, so it is part of the save that gets refused.
        edit(good, "MEMO", QStringLiteral("first"));
        if (c.field)
            edit(bad, c.field, QString());
        else
            g->model().setTicked(record(bad), QStringLiteral("CHOICE"), true);
        test::BoxAnswerer boxes;
        window->ac_sav->trigger();
        EXPECT_EQ(boxes.texts(), QStringList{c.message});
        EXPECT_EQ(g->currentRecord(), record(bad));
        EXPECT_EQ(customerText(good, QStringLiteral("cu_memo")), QString()); // nothing saved
    }
}

// The failure comes at the second customer, when the first one's row and copies have already been
// written inside the transaction. Both customers must be back to their old state afterwards, while
// the grid keeps what was typed.
TEST_F(customerBulkEdit, FailingApplyRollsBackEverythingSaysSoAndKeepsTheEdits)
{
    setLevelNames({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D"),
                   QStringLiteral("E"), QStringLiteral("F")});
    const int e1 = addEmployee(QStringLiteral("E1"), QStringLiteral("김철수"));
    const int e2 = addEmployee(QStringLiteral("E2"), QStringLiteral("박영희"));
    const int a = addTradedCustomer(QStringLiteral("000001"), e1);
    const int b = addTradedCustomer(QStringLiteral("000002"), e1);
    const QStringList aBefore = copies(a), bBefore = copies(b);
    // The money row of the second customer refuses every update: the last statement of the run.
    db::execDirect(db(), QStringLiteral("create exception kv_test_refuse 'refused'"));
    // The exception is created first because the trigger refers to it. The condition on su_cu_no
    // lets the first customer's money row through and refuses the second's.
    db::execDirect(db(), QStringLiteral("create trigger kv_test_refuse for sugum active before update as "
                                        "begin if (old.su_cu_no = %1) then exception kv_test_refuse; end")
                             .arg(b));
    open();

    edit(a, "NICK", QStringLiteral("새 A"));
    edit(a, "DACODE", QStringLiteral("E2"));
    edit(b, "NICK", QStringLiteral("새 B"));
    test::BoxAnswerer boxes;
    QSignalSpy refreshed(&btnAll, &QPushButton::clicked);
    window->ac_sav->trigger();

    EXPECT_EQ(boxes.texts(), QStringList{app::kBulkEditFailed});
    // A failed save must not refresh the register, as nothing has changed there.
    EXPECT_EQ(refreshed.count(), 0);
    EXPECT_EQ(customerText(a, QStringLiteral("cu_nick")), QStringLiteral("old 000001"));
    EXPECT_EQ(customerText(a, QStringLiteral("cu_da_no")).toInt(), e1);
    EXPECT_EQ(customerText(b, QStringLiteral("cu_nick")), QStringLiteral("old 000002"));
    EXPECT_EQ(copies(a), aBefore);
    EXPECT_EQ(copies(b), bBefore);
    EXPECT_EQ(cell(a, "NICK"), QStringLiteral("새 A"));
    // The grid still holds the new employee although the table is back to e1, so the user can try
    // again without typing.
    EXPECT_EQ(cell(a, "DANO").toInt(), e2);
    EXPECT_EQ(cell(b, "NICK"), QStringLiteral("새 B"));
    EXPECT_TRUE(ticked(a) && ticked(b));

    // Once the refusal is gone the same edits go through.
    db::execDirect(db(), QStringLiteral("drop trigger kv_test_refuse"));
    window->ac_sav->trigger();
    EXPECT_EQ(customerText(b, QStringLiteral("cu_nick")), QStringLiteral("새 B"));
    // One click in total: the failed attempt added none and the repeated one added the first.
    EXPECT_EQ(refreshed.count(), 1);
}

// Another computer's change of a column the grid also changed stops the whole apply: nothing is
// written, that customer's row shows what is stored, and the other edits stay for another try.
// A column the grid did not change may differ: it is neither compared nor written.
TEST_F(customerBulkEdit, AChangeByAnotherComputerOfAnEditedColumnStopsTheApply)
{
    setLevelNames({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D"),
                   QStringLiteral("E"), QStringLiteral("F")});
    const int e1 = addEmployee(QStringLiteral("E1"), QStringLiteral("김철수"));
    const int a = addTradedCustomer(QStringLiteral("000001"), e1);
    const int b = addTradedCustomer(QStringLiteral("000002"), e1);
    open();
    // Both rows change the same column, but only the second customer's phone number is changed
    // elsewhere as well, so one row is in conflict and the other is not.
    edit(a, "TEL1", QStringLiteral("02-1"));
    edit(b, "TEL1", QStringLiteral("02-2"));
    // A second connection to the same test database plays the other computer, with changes that do
    // not run in the window's own transaction.
    const std::unique_ptr<db::Database> elsewhere = t.openAnother();
    db::execWrite(*elsewhere, QStringLiteral("update customer set cu_tel1 = '다른 곳', cu_memo = '메모' where cu_no = :c"),
                  {{"c", b}});
    // The first customer is changed elsewhere too, but in the memo, which the grid did not edit.
    // This must not count as a conflict.
    db::execWrite(*elsewhere, QStringLiteral("update customer set cu_memo = '메모' where cu_no = :c"), {{"c", a}});

    test::BoxAnswerer boxes;
    QSignalSpy refreshed(&btnAll, &QPushButton::clicked);
    window->ac_sav->trigger();
    // The message names the customer by its nick, so the user knows which row was refused.
    EXPECT_EQ(boxes.texts(), QStringList{app::kBulkEditChangedElsewhere.arg(QStringLiteral("old 000002"))});
    EXPECT_EQ(refreshed.count(), 0);
    EXPECT_EQ(customerText(a, QStringLiteral("cu_tel1")), QString()) << "nothing of the apply is written";
    EXPECT_EQ(customerText(b, QStringLiteral("cu_tel1")), QStringLiteral("다른 곳"));
    EXPECT_EQ(cell(b, "TEL1"), QStringLiteral("다른 곳")) << "the refused row shows what is stored";
    EXPECT_EQ(cell(a, "TEL1"), QStringLiteral("02-1"));
    EXPECT_TRUE(ticked(a));

    window->ac_sav->trigger();
    // Still one text in total, so the second attempt brought up no further box. The refused row
    // now holds the stored phone number and is no longer in conflict.
    EXPECT_EQ(boxes.texts().size(), 1) << boxes.texts().join('|').toStdString();
    EXPECT_EQ(customerText(a, QStringLiteral("cu_tel1")), QStringLiteral("02-1"));
    // The first customer ends up with both changes: the phone number from the grid and the memo
    // from the other connection.
    EXPECT_EQ(customerText(a, QStringLiteral("cu_memo")), QStringLiteral("메모"));
    EXPECT_EQ(customerText(b, QStringLiteral("cu_tel1")), QStringLiteral("다른 곳"));
    EXPECT_EQ(refreshed.count(), 1);
}

} // namespace
