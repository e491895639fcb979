// The batch collection and payment: its write rule and its window.

#include "deals/entry/batchpayment.h"
#include "deals/entry/dealopener.h"
#include "deals/entry/paymentwindow.h"
#include "app/dbmdl.h"
#include "app/libmain.h"
#include "app/programfolder.h"
#include "platform/db/query.h"
#include "platform/errors.h"
#include "platform/grid/grid.h"
#include "platform/text/datetext.h"
#include "support/boxanswerer.h"
#include "support/scenario.h"
#include "support/screenshots.h"
#include "support/testdb.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <cmath>

// Checks batch collection and payment at two levels: the functions that validate and write rows
// are called directly, then the window is driven through its grid cells and buttons. Both groups
// share a fixture that opens a test database through the data module and adds employees, books and
// customers. A window test registers a fake ledger and adds its data first, then opens the window,
// because the window takes its deal kind from the ledger and refreshes it after a save. Outcomes
// are read back by SQL from the headers in maechul_sum and the money rows in sugum, which are
// linked by su_dno = cs_no.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
// googletest finds PrintTo by argument-dependent lookup, so it has to stand in the namespace that
// holds QString. The two macros open and close that namespace when Qt is built with one and expand
// to nothing otherwise.
QT_END_NAMESPACE

using namespace kovantu;

namespace {

// Builds a text of distinct syllables by counting up from U+AC00, so hangul(3) is 가각갂. A Hangul
// syllable takes two bytes in CP949, which makes hangul(25) 50 bytes wide. Because the syllables
// differ, a comparison with hangul(20) proves that the first twenty were kept, not just that the
// length is right.
QString hangul(int syllables)
{
    QString s;
    for (int i = 0; i < syllables; ++i)
        s += QChar(0xAC00 + i);
    return s;
}

// A ledger as the batch window meets it: the kind it hands over and its refresh.
class FakeLedger : public QWidget, public app::DealOpener {
public:
    // Registers itself under className at once, so it must be created before open() builds the
    // window. The name has to fit the mode handed to open(): "TDealManagement_f" serves
    // "DealManagement", "TPeriodManagement_f" serves "PeriodManagement".
    FakeLedger(const QString &className, const QString &kind) : className_(className)
    {
        // The inherited su_gerae is the deal kind; 'F' makes the window a payment and 'E' a
        // collection.
        su_gerae = kind;
        app::setPickWindow(className_, this);
    }
    // Withdraws the registration, so no pointer to a destroyed widget stays behind for the next
    // test. A ledger local to a test body goes before the fixture's window does.
    ~FakeLedger() override { app::setPickWindow(className_, nullptr); }
    // Counts the call and loads nothing. The tests read the counter to tell one refresh after a
    // saved batch from none after a refused or failed one.
    void WriteContentsToGrid() override { ++refreshes; }
    int refreshes = 0;

private:
    // Kept so that the destructor clears the same entry the constructor set.
    QString className_;
};

// Deliberately not derived from testing::Test, so a test class can inherit both. googletest builds
// a new object for every test, which gives each one its own TestDatabase member.
class PaymentFixture {
protected:
    // The connection is opened in the constructor because paymentWindow::SetUp, which runs
    // afterwards, already writes through it.
    PaymentFixture() { dm.FDConnection1.open(t.settings()); }
    // The window is built on the same dm, so the helpers and the window share one connection.
    db::Database &db() { return dm.FDConnection1; }

    // Returns the new da_no, which addCustomer takes as the customer's employee.
    int addEmployee(const QString &code, const QString &name)
    {
        return db::insertReturningKey(db(),
                                      QStringLiteral("insert into damdang (da_code, da_name, da_inout) "
                                                     "values (:c, :n, 'I')"),
                                      QStringLiteral("da_no"), {{"c", code}, {"n", name}});
    }
    int addBook(const QString &code, const QString &name)
    {
        // The shared helper takes no name, so the name follows in a second statement.
        const int b = test::addBook(db(), code, 0);
        db::exec(db(), QStringLiteral("update books set bo_name = :n where bo_no = :b"), {{"n", name}, {"b", b}});
        return b;
    }
    // An employee or book of 0 means none: the window then shows empty codes and the key 0. The
    // balance is the starting value from which the tests count, for example 1001 staying 1001
    // after refused batches.
    int addCustomer(const QString &code, const QString &nick, int employee, int book, double balance = 0)
    {
        const int c = test::addCustomer(db(), code, balance);
        db::exec(db(), QStringLiteral("update customer set cu_nick = :n, cu_da_no = :d, cu_bo_no = :b where cu_no = :c"),
                 {{"n", nick}, {"d", employee}, {"b", book}, {"c", c}});
        return c;
    }
    // Runs the text as it stands, without parameters, so a caller puts its values into the SQL
    // itself.
    int count(const QString &sql) { return db::scalarInt(db(), sql); }
    // Refuses every money row of that customer: a failure in the middle of a batch.
    void refuseMoneyRowsOf(int customer)
    {
        // The exception has to exist before the trigger that names it can be created.
        db::execDirect(db(), QStringLiteral("create exception kv_test_refuse 'refused by the test'"));
        // DDL takes no bound parameters, hence the customer key is written into the text. Rows of
        // other customers still pass, so a batch with this customer second fails after its first
        // row has gone in.
        db::execDirect(db(), QStringLiteral("create trigger kv_test_refuse for sugum active before insert as "
                                            "begin if (new.su_cu_no = %1) then exception kv_test_refuse; end")
                                 .arg(customer));
    }

    // Declared before dm and therefore destroyed after it: the connection in dm goes away while
    // the test database still exists.
    test::TestDatabase t;
    app::Tdbmdl_f dm;
};

// Derives codes and names from the keys: row(7, 2, 100) carries the customer code C7, the book
// code B2 and the book name 통장2. These texts need not match what the database holds for those
// keys, since the row is handed straight to the check or the write.
app::BatchPaymentRow row(int cu, int book, double amount, const QString &date = QStringLiteral("2026-03-02"))
{
    app::BatchPaymentRow r;
    r.date = date;
    r.cu_no = cu;
    r.cucode = QStringLiteral("C%1").arg(cu);
    r.cunick = QStringLiteral("거래처%1").arg(cu);
    r.bo_no = book;
    r.bocode = QStringLiteral("B%1").arg(book);
    r.boname = QStringLiteral("통장%1").arg(book);
    r.amount = amount;
    return r;
}

// ---------------------------------------------------------------- the rule

class batchPayment : public ::testing::Test, public PaymentFixture {};

// checkBatchPayments returns the index of the first refused row with its message, or -1 with an
// empty message when every row passes. It works on the rows alone, so this test needs no database
// and no fixture.
TEST(batchPaymentCheck, RefusesTheFirstBadRowWithItsFirstMessage)
{
    const app::BatchPaymentRow good = row(1, 1, 100);
    // Three copies each lose one field, while nothing loses all three. Its expected message, the
    // one about the date, fixes the order of the checks within a row.
    app::BatchPaymentRow noDate = good, noBook = good, noAmount = good, nothing = good;
    noDate.date.clear();
    noBook.bo_no = 0;
    noAmount.amount = 0;
    nothing.date.clear();
    nothing.bo_no = 0;
    nothing.amount = 0;
    // In the case {good, noAmount, nothing} the answer is row 1 with the amount message: rows are
    // taken in order, and a later row with more faults does not come forward.
    const struct {
        const char *name;
        std::vector<app::BatchPaymentRow> rows;
        int row;
        QString message;
    } cases[] = {
        {"all good", {good, good}, -1, {}},
        {"no date", {good, noDate}, 1, app::kBatchNoDate},
        {"no book", {noBook, good}, 0, app::kBatchNoBook},
        {"no amount", {good, good, noAmount}, 2, app::kBatchNoAmount},
        {"date before book before amount", {nothing}, 0, app::kBatchNoDate},
        {"an earlier row wins over a worse later one", {good, noAmount, nothing}, 1, app::kBatchNoAmount},
        {"a negative amount is an amount", {row(1, 1, -5)}, -1, {}},
        // Beyond 10^15 the balances drop small amounts; a number that is none is no amount.
        {"largest amounts", {row(1, 1, 999999999999999), row(1, 1, -999999999999999)}, -1, {}},
        {"amount at the limit", {good, row(1, 1, 1e15)}, 1, app::kDealAmountRefused},
        {"negative amount at the limit", {row(1, 1, -1.1e21)}, 0, app::kDealAmountRefused},
        {"amount not a number", {row(1, 1, std::nan(""))}, 0, app::kDealAmountRefused},
        {"infinite amount", {good, row(1, 1, HUGE_VAL), noDate}, 1, app::kDealAmountRefused},
    };
    // The case name is streamed into both checks, since the line number alone would not tell which
    // entry failed.
    for (const auto &c : cases) {
        const app::BatchRefusal r = app::checkBatchPayments(c.rows);
        EXPECT_EQ(r.row, c.row) << c.name;
        EXPECT_EQ(r.message, c.message) << c.name;
    }
}

// Each header takes the key of its own insert: a header another writer adds for the same
// customer meanwhile (here a trigger, so it lands between our header and our row) is not it.
TEST_F(batchPayment, WritesHeaderAndRowPerCustomerLinkedByTheInsertsOwnKey)
{
    const int book = addBook(QStringLiteral("B1"), QStringLiteral("국민은행 보통예금"));
    const int a = addCustomer(QStringLiteral("C1"), QStringLiteral("가"), 0, book);
    const int b = addCustomer(QStringLiteral("C2"), QStringLiteral("나"), 0, book);
    // The trigger fires for 'F' headers and inserts a 'Z' header, so its own insert does not set
    // it off again. For each customer this leaves a second header with a larger cs_no than the one
    // the batch wrote.
    db::execDirect(db(), QStringLiteral("create trigger kv_test_other for maechul_sum active after insert as "
                                        "begin if (new.cs_gbcode_first = 'F') then insert into maechul_sum "
                                        "(cs_date, cs_cu_no, cs_gbcode_first, cs_salesum) values "
                                        "(new.cs_date, new.cs_cu_no, 'Z', 0); end"));
    // Two customers pay from one book, so the amounts stay apart on the customers and add up on
    // the book.
    app::BatchPaymentRow first = row(a, book, 1000), second = row(b, book, 2500);
    first.boname = QStringLiteral("국민은행 보통예금");
    // 25 syllables are 50 bytes in CP949 and are expected back as 20 syllables, 40 bytes. The memo
    // of 60 syllables, 120 bytes, is expected back as 50 syllables, 100 bytes.
    first.cunick = hangul(25);
    first.memo = QStringLiteral("메").repeated(60);
    // This test adds no employee, so the key, code and name expected in the header can only come
    // from the row.
    first.da_no = 7;
    first.dacode = QStringLiteral("E7");
    first.daname = QStringLiteral("김철수");

    // The keys come back in the order of the rows: keys[0] is the header of a, keys[1] that of b.
    const std::vector<int> keys = app::writeBatchPayments(db(), QStringLiteral("F"), {first, second});

    // Has to be an ASSERT, because the loop indexes into keys.
    ASSERT_EQ(keys.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        const int cu = i == 0 ? a : b;
        // The largest cs_no of the customer is the trigger's header. The returned key must be
        // strictly smaller, which a lookup by max(cs_no) after the insert would not give.
        EXPECT_LT(keys[size_t(i)], db::scalarInt(db(), QStringLiteral("select max(cs_no) from maechul_sum "
                                                                     "where cs_cu_no = :c"), {{"c", cu}}));
        QSqlQuery h = db::exec(db(),
                               QStringLiteral("select cs_cu_no, cs_gbcode_first, cs_salesum, cs_detail, cs_maech, "
                                              "cs_insdate, cs_insid, cs_edtdate, cs_edtid, cs_date from maechul_sum "
                                              "where cs_no = :n"), {{"n", keys[size_t(i)]}});
        ASSERT_TRUE(h.next());
        EXPECT_EQ(h.value(0).toInt(), cu);
        EXPECT_EQ(h.value(1).toString(), QStringLiteral("F"));
        EXPECT_EQ(h.value(2).toDouble(), i == 0 ? 1000 : 2500);
        EXPECT_EQ(h.value(4).toString(), QString());
        // A null column also reads as an empty string through toString(), so this second check is
        // what tells a stored empty text from null.
        EXPECT_FALSE(h.isNull(4));
        // Columns 5 to 8 of the select are cs_insdate, cs_insid, cs_edtdate and cs_edtid.
        for (int s = 5; s <= 8; ++s)
            EXPECT_TRUE(h.isNull(s)) << "stamp column " << s;
        EXPECT_EQ(h.value(9).toString(), QStringLiteral("2026-03-02"));
        // su_dno carries the header's cs_no. A wrongly chosen header key would leave this query
        // without a row.
        QSqlQuery r = db::exec(db(),
                               QStringLiteral("select su_cu_no, su_gbcode_first, su_gmcode, su_won, su_bo_no, su_boname, "
                                              "su_maech, su_date from sugum where su_dno = :n"), {{"n", keys[size_t(i)]}});
        ASSERT_TRUE(r.next());
        EXPECT_EQ(r.value(0).toInt(), cu);
        EXPECT_EQ(r.value(1).toString(), QStringLiteral("F"));
        // Rows of kind 'F' carry 3 here, while the collection test further down expects 1 for kind
        // 'E'.
        EXPECT_EQ(r.value(2).toInt(), 3);
        EXPECT_EQ(r.value(3).toDouble(), i == 0 ? 1000 : 2500);
        EXPECT_EQ(r.value(4).toInt(), book);
        EXPECT_EQ(r.value(6).toString(), QString());
        EXPECT_EQ(r.value(7).toString(), QStringLiteral("2026-03-02"));
        // A second row under the same header would count the amount twice, so there must be
        // exactly one.
        EXPECT_FALSE(r.next());
    }
    // The summary is the book name; the texts are cut to their CP949 widths.
    QSqlQuery h = db::exec(db(), QStringLiteral("select cs_detail, cs_cunick, cs_memo, cs_da_no, cs_dacode, cs_daname "
                                                "from maechul_sum where cs_no = :n"), {{"n", keys[0]}});
    ASSERT_TRUE(h.next());
    EXPECT_EQ(h.value(0).toString(), QStringLiteral("국민은행 보통예금"));
    EXPECT_EQ(h.value(1).toString(), hangul(20));
    EXPECT_EQ(h.value(2).toString(), QStringLiteral("메").repeated(50));
    EXPECT_EQ(h.value(3).toInt(), 7);
    EXPECT_EQ(h.value(5).toString(), QStringLiteral("김철수"));
    EXPECT_EQ(db::scalarText(db(), QStringLiteral("select su_cunick from sugum where su_dno = :n"), {{"n", keys[0]}}),
              hangul(20));
    // A payment raises the customer's balance by its amount and lowers the book's: 0 + 1000 for a,
    // and 0 - 1000 - 2500 = -3500 for the shared book.
    EXPECT_EQ(test::customerBalance(db(), a), 1000);
    EXPECT_EQ(test::bookBalance(db(), book), -3500);
    // An empty result means that no stored present value disagrees.
    EXPECT_EQ(test::presentValueMismatches(db()), QString());
}

// The second row fails after the first has been written, so empty tables afterwards show that the
// whole batch is rolled back and not just the failing row.
TEST_F(batchPayment, AFailingRowWritesNothingOfTheBatch)
{
    const int book = addBook(QStringLiteral("B1"), QStringLiteral("현금"));
    const int a = addCustomer(QStringLiteral("C1"), QStringLiteral("가"), 0, book);
    const int b = addCustomer(QStringLiteral("C2"), QStringLiteral("나"), 0, book);
    refuseMoneyRowsOf(b);
    try {
        app::writeBatchPayments(db(), QStringLiteral("E"), {row(a, book, 100), row(b, book, 200)});
        ADD_FAILURE() << "the refused row went through";
    } catch (const db::DbError &e) {
        // The text proves that the trigger stopped the batch; another database error would
        // otherwise pass unnoticed.
        EXPECT_TRUE(e.text().contains(QStringLiteral("refused by the test"))) << e.text().toStdString();
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from maechul_sum")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from sugum")), 0);
    // A transaction left open would draw the next statements on this connection into the failed
    // batch.
    EXPECT_FALSE(db().inTransaction());
    EXPECT_EQ(test::presentValueMismatches(db()), QString());
    // An empty kind is an error of the calling code, so it raises std::invalid_argument and not a
    // message for the user. Customer a is not the refused one, which leaves the kind as the sole
    // reason.
    EXPECT_THROW(app::writeBatchPayments(db(), QString(), {row(a, book, 100)}), std::invalid_argument);
}

// Every header of a batch carries its attempt's token; a run after one whose outcome is
// unknown looks that token up first: stored, nothing is written again; not stored, it saves.
TEST_F(batchPayment, ARunAfterAnUnconfirmedOneLooksTheEarlierTokenUpFirst)
{
    const int book = addBook(QStringLiteral("B1"), QStringLiteral("현금"));
    const int a = addCustomer(QStringLiteral("C1"), QStringLiteral("가"), 0, book);
    const int b = addCustomer(QStringLiteral("C2"), QStringLiteral("나"), 0, book);
    // The same rows serve all three attempts; what separates them is the token, not their content.
    const std::vector<app::BatchPaymentRow> rows{row(a, book, 100), row(b, book, 200)};
    // Counts the headers that carry a token. With two rows in the batch, a stored attempt gives 2.
    auto carrying = [&](const QString &token) {
        return count(QStringLiteral("select count(*) from maechul_sum where cs_save_token = '%1'").arg(token));
    };
    QString token;
    bool unconfirmed = false;
    // token and unconfirmed are both read and written by the call: the empty token comes back with
    // 32 characters, and the flag stays false after a confirmed commit.
    const app::BatchWrite first = app::writeBatchPayments(db(), QStringLiteral("E"), rows, token, unconfirmed);
    EXPECT_EQ(first.result, app::DealSaveResult::Committed);
    ASSERT_EQ(token.size(), 32);
    EXPECT_EQ(carrying(token), 2);

    unconfirmed = true; // as after a commit whose answer was lost
    // The token from the first run is found on its headers, so the call has to end in a UserError
    // before it writes anything.
    try {
        app::writeBatchPayments(db(), QStringLiteral("E"), rows, token, unconfirmed);
        ADD_FAILURE() << "the batch was written twice";
    } catch (const UserError &e) {
        EXPECT_EQ(e.message(), app::kDealStoredBeforeLostConnection);
    }
    // The flag must survive the refusal. If it were cleared, the next try would skip the lookup
    // and store the batch a second time.
    EXPECT_TRUE(unconfirmed) << "it keeps refusing";
    EXPECT_EQ(count(QStringLiteral("select count(*) from maechul_sum")), 2);

    // Has the length of a real token but stands on no header. The lookup finds nothing, so the
    // earlier attempt counts as not stored and this one saves and clears the flag.
    QString lost = QStringLiteral("0123456789abcdef0123456789abcdef");
    const app::BatchWrite second = app::writeBatchPayments(db(), QStringLiteral("E"), rows, lost, unconfirmed);
    EXPECT_FALSE(unconfirmed);
    EXPECT_EQ(second.keys.size(), 2u);
    EXPECT_EQ(carrying(lost), 2) << "a new token for the new attempt";
    EXPECT_EQ(count(QStringLiteral("select count(*) from maechul_sum")), 4);
    // Two of the three attempts were stored, each a collection of 100 from a, so the balance is 0
    // - 100 - 100 = -200.
    EXPECT_EQ(test::customerBalance(db(), a), -200);
    EXPECT_EQ(test::presentValueMismatches(db()), QString());
}

// The first row of each batch is good, so a count of zero shows that the bad second row holds back
// the whole batch.
TEST_F(batchPayment, AnAmountNoBalanceCanHoldWritesNothing)
{
    const int book = addBook(QStringLiteral("B1"), QStringLiteral("현금"));
    const int a = addCustomer(QStringLiteral("C1"), QStringLiteral("가"), 0, book, 1001);
    // One amount far past the limit, one exactly on it on the negative side, and one that is no
    // number. The largest size accepted is 999999999999999.
    for (const double amount : {1.1e21, -1e15, std::nan("")}) {
        try {
            app::writeBatchPayments(db(), QStringLiteral("E"), {row(a, book, 100), row(a, book, amount)});
            ADD_FAILURE() << amount << " was written";
        } catch (const UserError &e) {
            EXPECT_EQ(e.message(), app::kDealAmountRefused);
        }
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from maechul_sum")), 0);
    EXPECT_EQ(test::customerBalance(db(), a), 1001);
}

// ---------------------------------------------------------------- the window

class paymentWindow : public ::testing::Test, public PaymentFixture {
protected:
    // Fixes the customer order to 코드순 so that record positions can be predicted. InfoSetting has
    // to follow the update, since the window works from the settings held in dm.
    void SetUp() override
    {
        db::exec(db(), QStringLiteral("update myinfo set ki_orderby = '코드순'"));
        dm.InfoSetting();
    }
    // The mode decides which registered ledger the window belongs to, so it is set before the
    // window is built. Customers, books and employees have to be in the database by now. A second
    // call replaces the window and points g at the new grid.
    void open(const QString &mode)
    {
        app::callerTags.DealOpenMode = mode;
        // The program folder is a temporary directory, so files kept there by one test do not
        // reach the next.
        window = std::make_unique<app::TPayment_f>(dm, app::ProgramFolder(home.path()));
        window->show();
        QApplication::processEvents();
        g = window->moGrid1TV1;
    }
    // Looks the record up by customer key at each call, so the tests do not depend on the sort
    // order. A customer that is not listed gives -1.
    int record(int cu) const { return g->model().findRecord(QStringLiteral("moGrid1TV1cuno"), cu); }
    // Takes the field without its grid prefix: "sum" becomes moGrid1TV1sum. It returns the stored
    // value, so an amount reads 12345 here where the cell displays 12,345.
    QString cell(int cu, const char *field) const
    {
        return g->value(record(cu), QStringLiteral("moGrid1TV1") + QLatin1String(field)).toString();
    }
    bool ticked(int cu) const { return g->model().isTicked(record(cu), QStringLiteral("moGrid1TV1choice")); }
    // Record numbers and column numbers belong to the grid's model; the view has its own index for
    // the same cell, so both are translated.
    QModelIndex index(int cu, const char *field) const
    {
        return g->viewModel().indexOfRecord(
            record(cu), grid::GridViewModel::viewColumn(g->columnIndex(QStringLiteral("moGrid1TV1") + QLatin1String(field))));
    }
    // Opens the cell's editor as the grid does and hands it over.
    QWidget *openEditor(int cu, const char *field)
    {
        // The cell is made current before it is edited, and the events are processed so that the
        // editor is there to be fetched. Without an editor the result is null, which type() and
        // pick() assert against.
        const QModelIndex i = index(cu, field);
        g->view()->setCurrentIndex(i);
        g->view()->edit(i);
        QApplication::processEvents();
        return g->view()->indexWidget(i);
    }
    // Types into a text cell and presses Enter.
    void type(int cu, const char *field, const QString &text)
    {
        // The cast gives null for a cell edited by a combo. The ASSERT then leaves this helper
        // alone; the calling test goes on.
        auto *edit = qobject_cast<QLineEdit *>(openEditor(cu, field));
        ASSERT_NE(edit, nullptr) << field;
        // Selecting the old text makes the new one replace it. Empty text needs the Delete key, as
        // typing nothing would keep the old value. Latin-1 and UTF-8 bytes agree just for plain
        // ASCII, and that is the text sent as keystrokes.
        edit->selectAll();
        if (text.isEmpty())
            QTest::keyClick(edit, Qt::Key_Delete);
        else if (text.toLatin1() == text.toUtf8())
            QTest::keyClicks(edit, text);
        else
            edit->insert(text); // the key simulation knows no Hangul
        // Enter commits the editor. Processing the events lets the tick and the dependent cells
        // settle before the test reads them.
        QTest::keyClick(edit, Qt::Key_Return);
        QApplication::processEvents();
    }
    // Picks the list entry that holds the value (empty: the blank entry) and leaves the cell.
    void pick(int cu, const char *field, const QString &value)
    {
        auto *combo = qobject_cast<QComboBox *>(openEditor(cu, field));
        ASSERT_NE(combo, nullptr) << field;
        // Searches the data behind the entries, so a caller passes the stored value of the column,
        // such as the code for bocode and the name for boname.
        const int i = combo->findData(value);
        ASSERT_GE(i, 0) << value.toStdString();
        combo->setCurrentIndex(i);
        // Changing the index from code does not end the editing, so the delegate's signals are
        // sent by hand. commitData comes first, because closing the editor before it would drop
        // the choice.
        QAbstractItemDelegate *delegate = g->view()->itemDelegateForIndex(index(cu, field));
        emit delegate->commitData(combo);
        emit delegate->closeEditor(combo, QAbstractItemDelegate::NoHint);
        QApplication::processEvents();
    }

    // Declared before window, so the folder outlives the window that was given its path.
    QTemporaryDir home;
    std::unique_ptr<app::TPayment_f> window;
    // Belongs to the window and is valid until the next open().
    grid::Grid *g = nullptr;
};

TEST_F(paymentWindow, ListsCustomersInTradeWithTheirEmployeeBookAndToday)
{
    FakeLedger ledger(QStringLiteral("TDealManagement_f"), QStringLiteral("F"));
    const int e = addEmployee(QStringLiteral("E1"), QStringLiteral("김철수"));
    const int book = addBook(QStringLiteral("B1"), QStringLiteral("현금"));
    // Inserted before 000001 on purpose: a must still become record 0, so the list is shown to
    // follow the code and not the insertion.
    const int b = addCustomer(QStringLiteral("000002"), QStringLiteral("나상사"), 0, 0, -5000);
    const int a = addCustomer(QStringLiteral("000001"), QStringLiteral("가상사"), e, book, 120000);
    const int closed = addCustomer(QStringLiteral("000003"), QStringLiteral("정리"), e, book);
    // 'O' takes the customer out of trade, so it has to be missing from the list although it has
    // an employee and a book.
    db::exec(db(), QStringLiteral("update customer set cu_inout = 'O' where cu_no = :c"), {{"c", closed}});
    open(QStringLiteral("DealManagement"));

    EXPECT_EQ(window->su_gerae, QStringLiteral("F"));
    EXPECT_EQ(window->lab_gerae->text(), QStringLiteral("일괄 지불"));
    EXPECT_TRUE(g->isFilterRowVisible());
    ASSERT_EQ(g->recordCount(), 2);
    EXPECT_EQ(record(a), 0); // 코드순
    EXPECT_EQ(record(closed), -1);
    EXPECT_EQ(g->currentRecord(), 0);
    const QString today = text::dateText(QDate::currentDate());
    // The comparison covers ten cells at once, so a failure prints the complete row. The amount
    // starts empty, not as 0.
    EXPECT_EQ(QStringList({cell(a, "cucode"), cell(a, "cunick"), cell(a, "date"), cell(a, "dacode"), cell(a, "daname"),
                           cell(a, "dano"), cell(a, "bocode"), cell(a, "boname"), cell(a, "bono"), cell(a, "sum")}),
              QStringList({"000001", "가상사", today, "E1", "김철수", QString::number(e), "B1", "현금",
                           QString::number(book), ""}));
    // displayText gives the formatted text, so the balance 120000 shows its thousands separator.
    EXPECT_EQ(g->model().displayText(record(a), g->columnIndex(QStringLiteral("moGrid1TV1nowwon"))),
              QStringLiteral("120,000"));
    // Without an employee or a book the codes stay empty and the keys are 0, the value
    // checkBatchPayments refuses as a missing book.
    EXPECT_EQ(QStringList({cell(b, "dacode"), cell(b, "dano"), cell(b, "bocode"), cell(b, "bono")}),
              QStringList({"", "0", "", "0"}));
    EXPECT_FALSE(ticked(a) || ticked(b));

    type(a, "sum", QStringLiteral("35000"));
    // The blank entry in the name column has to clear code and key too, otherwise the save would
    // still carry the old employee.
    pick(a, "daname", QString()); // no employee after all
    EXPECT_EQ(QStringList({cell(a, "dacode"), cell(a, "dano")}), QStringList({"", "0"}));
    g->focusRecord(record(b)); // the ticked row shows its own look once it is not the selected one
    // A fixed size keeps the picture comparable from run to run.
    window->resize(1100, 320);
    EXPECT_TRUE(window->grab().save(test::screenshotPath("payment.png")));
}

// Two ticked customers, typed and picked through the cells: two payment headers with their
// rows, the ledger refreshed once, the window closed.
TEST_F(paymentWindow, SavesTheTickedCustomersAndRefreshesTheLedger)
{
    FakeLedger ledger(QStringLiteral("TDealManagement_f"), QStringLiteral("F"));
    // Registered under the name of the other mode; its counter must stay 0, since the refresh is
    // meant for the opener alone.
    FakeLedger other(QStringLiteral("TPeriodManagement_f"), QStringLiteral("E"));
    const int e1 = addEmployee(QStringLiteral("E1"), QStringLiteral("김철수"));
    const int e2 = addEmployee(QStringLiteral("E2"), QStringLiteral("박영희"));
    const int cash = addBook(QStringLiteral("B1"), QStringLiteral("현금"));
    const int bank = addBook(QStringLiteral("B2"), QStringLiteral("국민은행"));
    const int a = addCustomer(QStringLiteral("000001"), QStringLiteral("가상사"), e1, cash);
    // Starts without employee and book, so everything written for b later comes from the picks.
    const int b = addCustomer(QStringLiteral("000002"), QStringLiteral("나상사"), 0, 0);
    const int c = addCustomer(QStringLiteral("000003"), QStringLiteral("다상사"), e1, cash);
    open(QStringLiteral("DealManagement"));

    // Typed with a separator, which must not reach the stored number: the written row shows 12345.
    type(a, "sum", QStringLiteral("12,345"));
    type(a, "memo", QStringLiteral("3월분"));
    type(a, "date", QStringLiteral("2026-02-30")); // no such day: today
    EXPECT_EQ(cell(a, "date"), text::dateText(QDate::currentDate()));
    type(a, "date", QStringLiteral("2026-03-05"));
    pick(b, "boname", QStringLiteral("국민은행")); // the name picks code and key
    EXPECT_EQ(QStringList({cell(b, "bocode"), cell(b, "bono")}), QStringList({"B2", QString::number(bank)}));
    pick(b, "dacode", QStringLiteral("E2"));
    EXPECT_EQ(QStringList({cell(b, "daname"), cell(b, "dano")}), QStringList({"박영희", QString::number(e2)}));
    type(b, "sum", QStringLiteral("500"));
    // An amount ticks the row and emptying it takes the tick away. c must therefore be missing
    // from the written rows.
    type(c, "sum", QStringLiteral("900"));
    EXPECT_TRUE(ticked(c));
    type(c, "sum", QString()); // emptied: unticked again
    EXPECT_FALSE(ticked(c));
    EXPECT_TRUE(ticked(a) && ticked(b));
    EXPECT_EQ(g->model().displayText(record(a), g->columnIndex(QStringLiteral("moGrid1TV1sum"))),
              QStringLiteral("12,345"));

    // Created before the click, so that any message box of the save is answered and its text
    // collected.
    test::BoxAnswerer boxes;
    QTest::mouseClick(window->findChild<QWidget *>(QStringLiteral("btn_saveclose")), Qt::LeftButton);

    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(QStringLiteral(" | ")).toStdString();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(ledger.refreshes, 1);
    EXPECT_EQ(other.refreshes, 0);
    // The join pairs each header with its money row, and the order by customer puts a before b.
    QSqlQuery q = db::exec(db(), QStringLiteral(
        "select h.cs_cu_no, h.cs_date, h.cs_da_no, h.cs_dacode, h.cs_detail, h.cs_salesum, h.cs_memo, h.cs_maech, "
        "h.cs_gbcode_first, s.su_bo_no, s.su_bocode, s.su_won, s.su_gbcode_first, s.su_maech, s.su_da_no "
        "from maechul_sum h join sugum s on s.su_dno = h.cs_no order by h.cs_cu_no"));
    QStringList written;
    while (q.next()) {
        QStringList r;
        // The select has 15 columns; the limit has to grow with it.
        for (int i = 0; i < 15; ++i)
            r << db::asText(q.value(i));
        written << r.join(QLatin1Char('|'));
    }
    // QString::arg replaces every occurrence of a marker, so the repeated employee marker fills
    // both the header's and the money row's column. The row of a keeps its typed date, that of b
    // has today's.
    EXPECT_EQ(written, QStringList({QStringLiteral("%1|2026-03-05|%2|E1|현금|12345|3월분||F|%3|B1|12345|F||%2")
                                        .arg(a).arg(e1).arg(cash),
                                    QStringLiteral("%1|%2|%3|E2|국민은행|500|||F|%4|B2|500|F||%3")
                                        .arg(b).arg(text::dateText(QDate::currentDate())).arg(e2).arg(bank)}));
    // The join would hide a header without a money row, or the reverse, so both tables are also
    // counted on their own.
    EXPECT_EQ(count(QStringLiteral("select count(*) from maechul_sum")), 2);
    EXPECT_EQ(count(QStringLiteral("select count(*) from sugum")), 2);
    EXPECT_EQ(test::customerBalance(db(), a), 12345);
    EXPECT_EQ(test::presentValueMismatches(db()), QString());
}

// A window whose last attempt's outcome is unknown and was in fact stored refuses a second
// 완료닫기 in that sentence and stays open, writing nothing again.
TEST_F(paymentWindow, ASecondSaveOfABatchStoredBeforeTheLostConnectionIsRefused)
{
    FakeLedger ledger(QStringLiteral("TDealManagement_f"), QStringLiteral("E"));
    const int cash = addBook(QStringLiteral("B1"), QStringLiteral("현금"));
    const int a = addCustomer(QStringLiteral("000001"), QStringLiteral("가"), 0, cash);
    open(QStringLiteral("DealManagement"));
    type(a, "sum", QStringLiteral("700"));
    // Stands before the save that must be refused, whose sentence it collects.
    test::BoxAnswerer boxes;
    // The first attempt, stored, its commit answer lost.
    app::writeBatchPayments(db(), QStringLiteral("E"), {window->paymentRow(record(a))}, window->saveToken,
                            window->saveUnconfirmed);
    // The direct call has left the window's token on a stored header. Setting the flag puts the
    // window in the state of a commit whose answer never came.
    window->saveUnconfirmed = true;
    QTest::mouseClick(window->findChild<QWidget *>(QStringLiteral("btn_saveclose")), Qt::LeftButton);
    EXPECT_EQ(boxes.texts(), QStringList{app::kDealStoredBeforeLostConnection});
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(ledger.refreshes, 0);
    // One header, from the direct call; the click has added none.
    EXPECT_EQ(count(QStringLiteral("select count(*) from maechul_sum")), 1);
}

// The three checks in their order, each on the first ticked row that fails it, with that row
// focused and nothing written.
TEST_F(paymentWindow, RefusesTheFirstIncompleteRowAndFocusesIt)
{
    FakeLedger period(QStringLiteral("TPeriodManagement_f"), QStringLiteral("E"));
    const int cash = addBook(QStringLiteral("B1"), QStringLiteral("현금"));
    const int a = addCustomer(QStringLiteral("000001"), QStringLiteral("가"), 0, cash);
    const int b = addCustomer(QStringLiteral("000002"), QStringLiteral("나"), 0, 0); // no main book
    const int c = addCustomer(QStringLiteral("000003"), QStringLiteral("다"), 0, cash);
    open(QStringLiteral("PeriodManagement"));
    EXPECT_EQ(window->lab_gerae->text(), QStringLiteral("일괄 수금"));

    type(a, "sum", QStringLiteral("100"));
    type(b, "sum", QStringLiteral("200"));
    type(c, "sum", QStringLiteral("0")); // a 0 ticks the row
    // An emptied date stays empty and is refused at the save, unlike an impossible date, which
    // turns into today.
    type(c, "date", QString());
    EXPECT_TRUE(ticked(c));

    test::BoxAnswerer boxes;
    // Each mend repairs the fault just reported and leaves or plants the one for the next step.
    // Row b gets its book, then c its date, then an amount of 10^15 in place of 0, then 300 with a
    // bad memo, and last a clean memo. The steps depend on each other and cannot be reordered.
    const struct {
        const char *name;
        int focused;
        QString message;
        std::function<void()> mend;
    } steps[] = {
        {"book before the later row's date", b, app::kBatchNoBook, [&] { pick(b, "bocode", QStringLiteral("B1")); }},
        {"the date", c, app::kBatchNoDate, [&] { type(c, "date", QStringLiteral("20260310")); }},
        {"the amount 0", c, app::kBatchNoAmount, [&] { type(c, "sum", QStringLiteral("1000000000000000")); }},
        {"an amount of 1,000조", c, app::kDealAmountRefused,
         [&] {
             type(c, "sum", QStringLiteral("300"));
             type(c, "memo", QStringLiteral("메모") + QChar(0x01));
         }},
        {"a memo holding a control character", c,
         QStringLiteral("'메모'에 입력할 수 없는 제어 문자(U+0001)가 있으므로 저장하지 않았습니다."),
         [&] { type(c, "memo", QStringLiteral("메모")); }},
    };
    for (const auto &step : steps) {
        // Moves the focus to a good row first, so a focus on the faulty row afterwards can only
        // come from the save.
        g->focusRecord(record(a));
        window->ac_saveclose->trigger();
        // value() with an index of -1 gives an empty string, so a missing box shows up as a failed
        // comparison and not as a crash.
        EXPECT_EQ(boxes.texts().value(boxes.texts().size() - 1), step.message) << step.name;
        EXPECT_EQ(g->currentRecord(), record(step.focused)) << step.name;
        EXPECT_TRUE(window->isVisible()) << step.name;
        EXPECT_EQ(count(QStringLiteral("select count(*) from maechul_sum")), 0) << step.name;
        step.mend();
    }
    // The date was typed as 20260310 and is kept in the dashed form.
    EXPECT_EQ(cell(c, "date"), QStringLiteral("2026-03-10"));
    EXPECT_EQ(period.refreshes, 0);
    window->ac_saveclose->trigger();
    // Five refusals gave five boxes, so the final save, which succeeds, showed none.
    EXPECT_EQ(boxes.texts().size(), 5);
    EXPECT_EQ(period.refreshes, 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from maechul_sum where cs_gbcode_first = 'E'")), 3);
    EXPECT_EQ(count(QStringLiteral("select count(*) from sugum where su_gbcode_first = 'E' and su_gmcode = 1")), 3);
    EXPECT_EQ(test::presentValueMismatches(db()), QString());
}

// A database failure in the middle of the batch: said in one sentence, nothing written, the
// ledger not refreshed, the window with its ticks and amounts kept for another try.
TEST_F(paymentWindow, AFailedBatchSaysSoAndKeepsTheWindow)
{
    FakeLedger ledger(QStringLiteral("TDealManagement_f"), QStringLiteral("F"));
    const int cash = addBook(QStringLiteral("B1"), QStringLiteral("현금"));
    const int a = addCustomer(QStringLiteral("000001"), QStringLiteral("가"), 0, cash);
    const int b = addCustomer(QStringLiteral("000002"), QStringLiteral("나"), 0, cash);
    // b comes second in the list, so the failure strikes after the row of a has been written.
    refuseMoneyRowsOf(b);
    open(QStringLiteral("DealManagement"));
    type(a, "sum", QStringLiteral("100"));
    type(b, "sum", QStringLiteral("200"));

    {
        // The inner block ends the answerer before the second try below.
        test::BoxAnswerer boxes;
        window->ac_saveclose->trigger();
        // The user gets the one general sentence; the trigger's own text does not appear in a box.
        EXPECT_EQ(boxes.texts(), QStringList{app::kBatchPaymentFailed});
    }
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(ledger.refreshes, 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from maechul_sum")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from sugum")), 0);
    EXPECT_TRUE(ticked(a) && ticked(b));
    EXPECT_EQ(QStringList({cell(a, "sum"), cell(b, "sum")}), QStringList({"100", "200"}));
    EXPECT_EQ(test::presentValueMismatches(db()), QString());

    // With the cause removed, the same window saves the kept ticks and amounts without any
    // retyping.
    db::execDirect(db(), QStringLiteral("drop trigger kv_test_refuse"));
    window->ac_saveclose->trigger();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(ledger.refreshes, 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from sugum")), 2);
}

// Covers both ways out: the save button with nothing ticked, and the close button with a ticked
// row, whose amount is dropped without a question.
TEST_F(paymentWindow, NothingTickedClosesWithoutSaving)
{
    FakeLedger ledger(QStringLiteral("TDealManagement_f"), QStringLiteral("E"));
    addCustomer(QStringLiteral("000001"), QStringLiteral("가"), 0, addBook(QStringLiteral("B1"), QStringLiteral("현금")));
    for (const char *button : {"btn_saveclose", "btn_close"}) {
        open(QStringLiteral("DealManagement"));
        // Only the close button gets a typed row. The customer key is read from record 0, as the
        // test keeps no variable for it.
        if (QLatin1String(button) == QLatin1String("btn_close"))
            type(g->model().value(0, QStringLiteral("moGrid1TV1cuno")).toInt(), "sum", QStringLiteral("100"));
        test::BoxAnswerer boxes;
        QTest::mouseClick(window->findChild<QWidget *>(QLatin1String(button)), Qt::LeftButton);
        EXPECT_FALSE(window->isVisible()) << button;
        EXPECT_TRUE(boxes.texts().isEmpty()) << button;
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from maechul_sum")), 0);
    EXPECT_EQ(ledger.refreshes, 0);
}

} // namespace
