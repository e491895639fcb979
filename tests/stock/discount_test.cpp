// The bulk discount: its write rule and its window.

#include "stock/discount.h"
#include "stock/discountwindow.h"

#include "app/dbmdl.h"
#include "app/libmain.h"
#include "app/programfolder.h"
#include "deals/entry/batchpayment.h"
#include "deals/entry/dealopener.h"
#include "deals/entry/dealstate.h"
#include "deals/ledgers/dealactions.h"
#include "deals/ledgers/periodmanagement.h"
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

// googletest finds a PrintTo overload through the namespace of the printed type, so this one sits
// between Qt's namespace macros. Without it a failed EXPECT_EQ on a QString would not show the
// text as a quoted string.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

using namespace kovantu;

namespace {

// A ledger as the discount window meets it: the kind it hands over and its refresh.
class FakeLedger : public QWidget, public app::DealOpener {
public:
    // The kind goes into hal_gerae and the widget registers itself under the ledger's class name.
    // Both must be done before the discount window is built, which is why the tests create their
    // ledgers ahead of open().
    FakeLedger(const QString &className, const QString &kind) : className_(className)
    {
        hal_gerae = kind;
        app::setPickWindow(className_, this);
    }
    // Takes the registration back, so that no pointer to a destroyed ledger stays behind for the
    // next test.
    ~FakeLedger() override { app::setPickWindow(className_, nullptr); }
    void WriteContentsToGrid() override { ++refreshes; }
    int refreshes = 0;

private:
    QString className_;
};

// Member order matters here: t is built before dm and destroyed after it, so the data module with
// its connection is gone before the test database is. The constructor body runs once both exist
// and connects them.
class DiscountFixture {
protected:
    DiscountFixture() { dm.FDConnection1.open(t.settings()); }
    db::Database &db() { return dm.FDConnection1; }

    // Returns the generated da_no, which customers refer to through cu_da_no and which the written
    // headers and rows carry as cs_da_no and su_da_no.
    int addEmployee(const QString &code, const QString &name)
    {
        return db::insertReturningKey(db(),
                                      QStringLiteral("insert into damdang (da_code, da_name, da_inout) "
                                                     "values (:c, :n, 'I')"),
                                      QStringLiteral("da_no"), {{"c", code}, {"n", name}});
    }
    // The shared helper knows code and balance; nickname and employee are added by a second
    // statement. Employee 0 stands for a customer without one: the window then shows an empty
    // employee code and the number 0.
    int addCustomer(const QString &code, const QString &nick, int employee, double balance = 0)
    {
        const int c = test::addCustomer(db(), code, balance);
        db::exec(db(), QStringLiteral("update customer set cu_nick = :n, cu_da_no = :d where cu_no = :c"),
                 {{"n", nick}, {"d", employee}, {"c", c}});
        return c;
    }
    int count(const QString &sql) { return db::scalarInt(db(), sql); }
    // Refuses every discount row of that customer: a failure in the middle of a run.
    void refuseRowsOf(int customer)
    {
        // The exception comes first because the trigger body names it. The trigger sits on sugum,
        // not on maechul_sum, so a customer's header is accepted and the failure strikes at the
        // row below it. Both names are fixed, so a second call on the same database would fail.
        db::execDirect(db(), QStringLiteral("create exception kv_test_refuse 'refused by the test'"));
        db::execDirect(db(), QStringLiteral("create trigger kv_test_refuse for sugum active before insert as "
                                            "begin if (new.su_cu_no = %1) then exception kv_test_refuse; end")
                                 .arg(customer));
    }
    // header|row pairs as written, by customer.
    QStringList written()
    {
        // The inner join leaves out a header without a row and repeats a header that has two, so
        // comparing the whole list also proves the one-to-one link. Ordering by customer key makes
        // the result independent of the order of writing.
        QSqlQuery q = db::exec(db(), QStringLiteral(
            "select h.cs_cu_no, h.cs_date, h.cs_da_no, h.cs_dacode, h.cs_detail, h.cs_salesum, h.cs_memo, "
            "h.cs_gbcode_first, h.cs_insdate, h.cs_insid, s.su_won, s.su_gbcode_first, s.su_gbcode_last, "
            "s.su_gmcode, s.su_date, s.su_da_no from maechul_sum h join sugum s on s.su_dno = h.cs_no "
            "order by h.cs_cu_no, s.su_no"));
        QStringList out;
        while (q.next()) {
            QStringList r;
            // 16 is the number of selected columns, ten from the header and six from the row. A
            // column added to the query needs this bound raised, or it is silently left out of the
            // comparison.
            for (int i = 0; i < 16; ++i)
                r << db::asText(q.value(i));
            out << r.join(QLatin1Char('|'));
        }
        return out;
    }

    test::TestDatabase t;
    app::Tdbmdl_f dm;
};

// Builds a row that passes the check if kind and amount do. Code and nickname are made from the
// key, so row(3, ...) carries C3 and 거래처3. Employee and memo keep their defaults.
app::DiscountEntryRow row(int cu, const QString &jong, double amount, const QString &date = QStringLiteral("2026-03-02"))
{
    app::DiscountEntryRow r;
    r.date = date;
    r.cu_no = cu;
    r.cucode = QStringLiteral("C%1").arg(cu);
    r.cunick = QStringLiteral("거래처%1").arg(cu);
    r.jong = jong;
    r.amount = amount;
    return r;
}

// A fixed stamp lets cs_insdate and cs_insid be compared with literals. Its day, 2026-03-09,
// differs from the 2026-03-02 that row() gives, so a mix-up of entry date and deal date would
// show.
const app::DealStamp kStamp = app::DealStamp::of(QDate(2026, 3, 9), QStringLiteral("clerk"));

// ---------------------------------------------------------------- the rule

TEST(discountCheck, RefusesTheFirstBadRowWithItsFirstMessage)
{
    // Each bad row is a copy of the good one with one thing spoiled, so the message can come from
    // that defect alone. The row called nothing lacks date, kind and amount together and shows
    // which check runs first.
    const app::DiscountEntryRow good = row(1, QStringLiteral("에누리"), 100);
    app::DiscountEntryRow noDate = good, noKind = good, unknownKind = good, noAmount = good, nothing = good;
    noDate.date.clear();
    noKind.jong.clear();
    unknownKind.jong = QStringLiteral("할인");
    noAmount.amount = 0;
    nothing.date.clear();
    nothing.jong.clear();
    nothing.amount = 0;
    // The expected row is a zero-based index, -1 when all pass. Rows are judged before checks: in
    // {good, noAmount, nothing} row 2 lacks even its date, which is checked first, yet row 1 is
    // reported for its amount. A negative amount such as -5 passes, while 0 and 1e15 are refused
    // with different messages.
    const struct {
        const char *name;
        std::vector<app::DiscountEntryRow> rows;
        int row;
        QString message;
    } cases[] = {
        {"all good", {good, row(2, QStringLiteral("지원금"), -5)}, -1, {}},
        {"no date", {good, noDate}, 1, app::kDiscountNoDate},
        {"no kind", {noKind, good}, 0, app::kDiscountNoKind},
        {"a kind outside the table", {good, unknownKind}, 1, app::kDiscountNoKind},
        {"amount 0", {good, good, noAmount}, 2, app::kDiscountNoAmount},
        {"date before kind before amount", {nothing}, 0, app::kDiscountNoDate},
        {"an earlier row wins over a worse later one", {good, noAmount, nothing}, 1, app::kDiscountNoAmount},
        {"amount no balance holds", {good, row(1, QStringLiteral("에누리"), 1e15)}, 1, app::kDealAmountRefused},
    };
    for (const auto &c : cases) {
        const app::DiscountRefusal r = app::checkDiscounts(c.rows);
        EXPECT_EQ(r.row, c.row) << c.name;
        EXPECT_EQ(r.message, c.message) << c.name;
    }
}

// googletest builds a new object for each test, so every test here works on its own TestDatabase
// and connection, and triggers made in one do not reach the next.
class discountWrite : public ::testing::Test, public DiscountFixture {};

// Each header takes the key of its own insert: a header another writer adds for the same
// customer meanwhile (a trigger, so it lands between our header and our row) is not it.
TEST_F(discountWrite, OneHeaderAndOneRowPerCustomerLinkedByTheInsertsOwnKey)
{
    const int a = addCustomer(QStringLiteral("C1"), QStringLiteral("가"), 0, 50000);
    const int b = addCustomer(QStringLiteral("C2"), QStringLiteral("나"), 0, 50000);
    // The condition on G and H keeps the trigger from firing on its own insert: the extra header
    // is of kind Z, so the chain ends after one step. The Z headers get no row and therefore do
    // not appear in written().
    db::execDirect(db(), QStringLiteral("create trigger kv_test_other for maechul_sum active after insert as "
                                        "begin if (new.cs_gbcode_first in ('G', 'H')) then insert into maechul_sum "
                                        "(cs_date, cs_cu_no, cs_gbcode_first, cs_salesum) values "
                                        "(new.cs_date, new.cs_cu_no, 'Z', 0); end"));
    // This row fills the optional fields, and the second one leaves them at their defaults. The
    // memo of 60 characters is expected back with 50, the length that the write keeps.
    app::DiscountEntryRow first = row(a, QStringLiteral("장려금"), 1000);
    first.memo = QStringLiteral("메").repeated(60);
    first.da_no = 7;
    first.dacode = QStringLiteral("E7");
    const std::vector<int> keys =
        app::writeDiscounts(db(), QStringLiteral("G"), {first, row(b, QStringLiteral("지원금"), 2500)}, kStamp);

    ASSERT_EQ(keys.size(), 2u);
    // A returned key that belonged to the trigger's Z header would count 0 here, because no row
    // points to it.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(db::scalarInt(db(), QStringLiteral("select count(*) from sugum where su_dno = :n"),
                                {{"n", keys[size_t(i)]}}), 1);
    // Read the first line as header, then row: the amount 1000 stands in cs_salesum and again in
    // su_won, and 장려금 becomes su_gbcode_last 2. The second line has 지원금 as 3, employee 0 and an
    // empty employee code. Kind G goes with su_gmcode 4 in both.
    EXPECT_EQ(written(), QStringList({QStringLiteral("%1|2026-03-02|7|E7|장려금|1000|%2|G|2026-03-09|clerk|1000|G|2|4|2026-03-02|7")
                                          .arg(a).arg(QStringLiteral("메").repeated(50)),
                                      QStringLiteral("%1|2026-03-02|0||지원금|2500||G|2026-03-09|clerk|2500|G|3|4|2026-03-02|0")
                                          .arg(b)}));
    // The words the ledgers and the deal entry show are the ones written.
    EXPECT_EQ(app::discountKindWord(db::scalarText(db(), QStringLiteral("select su_gbcode_last from sugum where su_dno = :n"),
                                                   {{"n", keys[0]}})),
              QStringLiteral("장려금"));
    // The discount lowers what the customer owes: 50000 - 1000 = 49000.
    EXPECT_EQ(test::customerBalance(db(), a), 49000);
    EXPECT_EQ(test::presentValueMismatches(db()), QString());
}

// Kind H differs from G in the title it is booked under, su_gmcode 2 instead of 4. The kind words
// keep their codes, so 에누리 is 1 here too.
TEST_F(discountWrite, PaymentDiscountsAreKindHUnderTheirTitle)
{
    const int a = addCustomer(QStringLiteral("C1"), QStringLiteral("가"), 0);
    app::writeDiscounts(db(), QStringLiteral("H"), {row(a, QStringLiteral("에누리"), 300)}, kStamp);
    EXPECT_EQ(count(QStringLiteral("select count(*) from maechul_sum where cs_gbcode_first = 'H'")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from sugum where su_gbcode_first = 'H' and su_gmcode = 2 "
                                   "and su_gbcode_last = '1'")), 1);
    EXPECT_EQ(test::presentValueMismatches(db()), QString());
    // The same row was accepted under H just before, so the letter F alone causes the throw. It is
    // an invalid_argument, not a UserError, because the kind comes from the calling code and not
    // from what the user typed.
    EXPECT_THROW(app::writeDiscounts(db(), QStringLiteral("F"), {row(a, QStringLiteral("에누리"), 300)}),
                 std::invalid_argument);
}

TEST_F(discountWrite, AFailingRowOrARefusedRowWritesNothing)
{
    const int a = addCustomer(QStringLiteral("C1"), QStringLiteral("가"), 0);
    const int b = addCustomer(QStringLiteral("C2"), QStringLiteral("나"), 0);
    // Two ways to fail, both on the second row so that a good first row is at stake. Here the
    // amount 0 is refused by the check, which gives a UserError.
    EXPECT_THROW(app::writeDiscounts(db(), QStringLiteral("G"),
                                     {row(a, QStringLiteral("에누리"), 100), row(b, QStringLiteral("에누리"), 0)}),
                 UserError);
    // Set up after the first call, so that the failure above cannot come from the database. The
    // next call has valid rows and gets as far as the insert for b.
    refuseRowsOf(b);
    EXPECT_THROW(app::writeDiscounts(db(), QStringLiteral("G"),
                                     {row(a, QStringLiteral("에누리"), 100), row(b, QStringLiteral("에누리"), 200)}),
                 db::DbError);
    // Customer a's row was good both times, and b's header is accepted by the trigger, so zero
    // headers means that the whole run was rolled back.
    EXPECT_EQ(count(QStringLiteral("select count(*) from maechul_sum")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from sugum")), 0);
    // The exception must not leave a transaction open, or later statements on this shared
    // connection would run inside it.
    EXPECT_FALSE(db().inTransaction());
    EXPECT_EQ(test::presentValueMismatches(db()), QString());
}

// ---------------------------------------------------------------- the window

class discountWindow : public ::testing::Test, public DiscountFixture {
protected:
    // The order is stored first and InfoSetting called after it, so that dm holds the new value
    // before open() builds the window. The expected record positions depend on it.
    void SetUp() override
    {
        db::exec(db(), QStringLiteral("update myinfo set ki_orderby = '코드순'"));
        dm.InfoSetting();
    }
    // The tag has to be set before the constructor runs, since it decides which registered ledger
    // the window belongs to: DealManagement leads to kind G, PeriodManagement to kind H. The
    // events are processed so that the grid is ready when g is first used.
    void open(const QString &mode)
    {
        app::callerTags.DealOpenMode = mode;
        window = std::make_unique<app::TDiscount_f>(dm, app::ProgramFolder(home.path()));
        window->show();
        QApplication::processEvents();
        g = window->diGrid1TV1;
    }
    // Looks the record up by customer key, so tests do not depend on the grid's order. Gives -1
    // for a customer that is not listed.
    int record(int cu) const { return g->model().findRecord(QStringLiteral("diGrid1TV1cuno"), cu); }
    QString cell(int cu, const char *field) const
    {
        return g->value(record(cu), QStringLiteral("diGrid1TV1") + QLatin1String(field)).toString();
    }
    bool ticked(int cu) const { return g->model().isTicked(record(cu), QStringLiteral("diGrid1TV1choice")); }
    // Records and grid columns are numbered differently from the view's rows and columns, so both
    // are translated here. Editors and delegates need the view's index.
    QModelIndex index(int cu, const char *field) const
    {
        return g->viewModel().indexOfRecord(
            record(cu), grid::GridViewModel::viewColumn(g->columnIndex(QStringLiteral("diGrid1TV1") + QLatin1String(field))));
    }
    // indexWidget also returns the editor that is open on an index, and null if there is none. The
    // callers cast the result and check it, which covers a wrong editor type as well.
    QWidget *openEditor(int cu, const char *field)
    {
        const QModelIndex i = index(cu, field);
        g->view()->setCurrentIndex(i);
        g->view()->edit(i);
        QApplication::processEvents();
        return g->view()->indexWidget(i);
    }
    // Types into a text cell and presses Enter.
    void type(int cu, const char *field, const QString &text)
    {
        auto *edit = qobject_cast<QLineEdit *>(openEditor(cu, field));
        // ASSERT leaves this helper only; the calling test goes on with the failure recorded.
        ASSERT_NE(edit, nullptr) << field;
        edit->selectAll();
        // The text is selected at this point, so Delete empties the cell and typing replaces the
        // old value. The comparison below holds for plain ASCII only: other characters either take
        // more than one byte in UTF-8 or have no Latin-1 form.
        if (text.isEmpty())
            QTest::keyClick(edit, Qt::Key_Delete);
        else if (text.toLatin1() == text.toUtf8())
            QTest::keyClicks(edit, text);
        else
            edit->insert(text); // the key simulation knows no Hangul
        QTest::keyClick(edit, Qt::Key_Return);
        QApplication::processEvents();
    }
    // Picks the list entry that holds the value (empty: the blank entry) and leaves the cell.
    void pick(int cu, const char *field, const QString &value)
    {
        auto *combo = qobject_cast<QComboBox *>(openEditor(cu, field));
        ASSERT_NE(combo, nullptr) << field;
        // Searches the data behind the entries and not their displayed text.
        const int i = combo->findData(value);
        ASSERT_GE(i, 0) << value.toStdString();
        combo->setCurrentIndex(i);
        // Setting the index from code does not count as a choice by the user, so the delegate's
        // signals are emitted by hand. Commit must come before close, because closing gives up the
        // editor whose value is to be stored.
        QAbstractItemDelegate *delegate = g->view()->itemDelegateForIndex(index(cu, field));
        emit delegate->commitData(combo);
        emit delegate->closeEditor(combo, QAbstractItemDelegate::NoHint);
        QApplication::processEvents();
    }

    // Declared before the window so that the directory outlives it. Being members of the derived
    // class, both are destroyed before the dm that the window was built with.
    QTemporaryDir home;
    std::unique_ptr<app::TDiscount_f> window;
    grid::Grid *g = nullptr;
};

// Typed and picked through the cells: two ticked customers give two G headers each with its own
// row, the employee picked by name, the ledger refreshed once, the window closed.
TEST_F(discountWindow, ListsCustomersInTradeAndSavesTheTickedOnes)
{
    FakeLedger ledger(QStringLiteral("TDealManagement_f"), QStringLiteral("G"));
    // A second registered ledger, there to prove that the window refreshes the one it was opened
    // from and leaves the other alone.
    FakeLedger other(QStringLiteral("TPeriodManagement_f"), QStringLiteral("H"));
    const int e1 = addEmployee(QStringLiteral("E1"), QStringLiteral("김철수"));
    const int e2 = addEmployee(QStringLiteral("E2"), QStringLiteral("박영희"));
    // b is added before a but has the higher code, so a at record 0 shows that the list is sorted
    // and not in order of entry.
    const int b = addCustomer(QStringLiteral("000002"), QStringLiteral("나상사"), 0);
    const int a = addCustomer(QStringLiteral("000001"), QStringLiteral("가상사"), e1);
    const int c = addCustomer(QStringLiteral("000003"), QStringLiteral("다상사"), e1);
    const int closed = addCustomer(QStringLiteral("000004"), QStringLiteral("정리"), e1);
    // A customer marked O must not be offered at all, although it has an employee like the others.
    db::exec(db(), QStringLiteral("update customer set cu_inout = 'O' where cu_no = :c"), {{"c", closed}});
    open(QStringLiteral("DealManagement"));

    EXPECT_EQ(window->hal_gerae, QStringLiteral("G"));
    EXPECT_EQ(window->lab_title->text(), QStringLiteral("일괄 할인"));
    EXPECT_TRUE(g->isFilterRowVisible());
    ASSERT_EQ(g->recordCount(), 3);
    EXPECT_EQ(record(a), 0); // 코드순
    EXPECT_EQ(record(closed), -1);
    const QString today = text::dateText(QDate::currentDate());
    // The defaults of a fresh row: today's date, the customer's own employee, the kind 에누리 and an
    // empty amount. An empty amount differs from a typed 0, which ticks the row.
    EXPECT_EQ(QStringList({cell(a, "cucode"), cell(a, "cunick"), cell(a, "date"), cell(a, "dacode"), cell(a, "daname"),
                           cell(a, "dano"), cell(a, "jong"), cell(a, "sum")}),
              QStringList({"000001", "가상사", today, "E1", "김철수", QString::number(e1), "에누리", ""}));
    EXPECT_EQ(QStringList({cell(b, "dacode"), cell(b, "dano")}), QStringList({"", "0"}));

    type(a, "sum", QStringLiteral("12,345"));
    type(a, "memo", QStringLiteral("3월분"));
    type(a, "date", QStringLiteral("2026-03-05"));
    pick(a, "jong", QStringLiteral("장려금"));
    // Picking the name has to bring code and number along, because the write stores those two and
    // not the name.
    pick(b, "daname", QStringLiteral("박영희"));
    EXPECT_EQ(QStringList({cell(b, "dacode"), cell(b, "dano")}), QStringList({"E2", QString::number(e2)}));
    type(b, "sum", QStringLiteral("500"));
    type(c, "sum", QStringLiteral("900"));
    EXPECT_TRUE(ticked(c));
    type(c, "sum", QString()); // emptied: unticked again
    EXPECT_FALSE(ticked(c));
    EXPECT_TRUE(ticked(a) && ticked(b));
    g->focusRecord(record(c));
    window->resize(1000, 300);
    // Taken before the save, since a successful save closes the window.
    EXPECT_TRUE(window->grab().save(test::screenshotPath("discount.png")));

    test::BoxAnswerer boxes;
    QTest::mouseClick(window->findChild<QWidget *>(QStringLiteral("btn_saveclose")), Qt::LeftButton);

    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(QStringLiteral(" | ")).toStdString();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(ledger.refreshes, 1);
    EXPECT_EQ(other.refreshes, 0);
    const app::DealStamp now = app::DealStamp::now();
    // Listed by customer key: b was added first.
    EXPECT_EQ(written(),
              QStringList({QStringLiteral("%1|%2|%3|E2|에누리|500||G|%4|%5|500|G|1|4|%2|%3")
                               .arg(b).arg(today).arg(e2).arg(now.date, now.id),
                           QStringLiteral("%1|2026-03-05|%2|E1|장려금|12345|3월분|G|%3|%4|12345|G|2|4|2026-03-05|%2")
                               .arg(a).arg(e1).arg(now.date, now.id)}));
    // Both a and b were written, and SelectNO holds the header of b, the lower of the two in the
    // grid.
    EXPECT_EQ(window->SelectNO, db::scalarInt(db(), QStringLiteral("select cs_no from maechul_sum where cs_cu_no = :c"),
                                              {{"c", b}}));
    EXPECT_EQ(test::presentValueMismatches(db()), QString());
}

// Opened by the period ledger's "일괄 지불할인": the checks in their order on the first ticked row
// failing each, focused, nothing written; then a database failure said in one sentence with the
// window and its rows kept; then the save of the mended rows as H under the payment discount title.
TEST_F(discountWindow, RefusesIncompleteRowsAndKeepsTheRowsAfterAFailedWrite)
{
    FakeLedger period(QStringLiteral("TPeriodManagement_f"), QStringLiteral("H"));
    const int a = addCustomer(QStringLiteral("000001"), QStringLiteral("가"), 0);
    const int b = addCustomer(QStringLiteral("000002"), QStringLiteral("나"), 0);
    const int c = addCustomer(QStringLiteral("000003"), QStringLiteral("다"), 0);
    open(QStringLiteral("PeriodManagement"));
    EXPECT_EQ(window->hal_gerae, QStringLiteral("H"));

    type(a, "sum", QStringLiteral("100"));
    type(b, "sum", QStringLiteral("200"));
    // The kind list offers no blank entry; a row without a kind is set on the model.
    g->model().setValue(record(b), QStringLiteral("diGrid1TV1jong"), QString());
    type(c, "sum", QStringLiteral("0")); // a 0 ticks the row
    // c now has two defects, no date and the amount 0, while its tick stays. Clearing the date
    // does not untick a row as clearing the amount does.
    type(c, "date", QString());
    EXPECT_TRUE(ticked(c));

    test::BoxAnswerer boxes;
    // The steps build on each other and cannot be reordered: each mend cures the defect just
    // reported and uncovers or plants the next one. For c this runs from no date to amount 0, then
    // 10^15, then a bad memo.
    const struct {
        const char *name;
        int focused;
        QString message;
        std::function<void()> mend;
    } steps[] = {
        {"kind before the later row's date", b, app::kDiscountNoKind, [&] { pick(b, "jong", QStringLiteral("지원금")); }},
        {"the date", c, app::kDiscountNoDate, [&] { type(c, "date", QStringLiteral("20260310")); }},
        {"the amount 0", c, app::kDiscountNoAmount, [&] { type(c, "sum", QStringLiteral("1000000000000000")); }},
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
        // Focus is put on a, which is in order, so finding it on the failing row afterwards proves
        // that the refusal moved it.
        g->focusRecord(record(a));
        window->ac_saveclose->trigger();
        // value() returns an empty string for an index out of range, so a missing box fails the
        // comparison instead of crashing the test.
        EXPECT_EQ(boxes.texts().value(boxes.texts().size() - 1), step.message) << step.name;
        EXPECT_EQ(g->currentRecord(), record(step.focused)) << step.name;
        EXPECT_TRUE(window->isVisible()) << step.name;
        EXPECT_EQ(count(QStringLiteral("select count(*) from maechul_sum")), 0) << step.name;
        step.mend();
    }
    // The date was typed as 20260310; the cell turns it into the dashed form.
    EXPECT_EQ(cell(c, "date"), QStringLiteral("2026-03-10"));

    // c comes last, so a and b have already been accepted by the database when the failure occurs.
    refuseRowsOf(c);
    window->ac_saveclose->trigger();
    // The five steps above left boxes 0 to 4, so this is the sixth. The count is still 6 after the
    // final save, which shows that the successful save raises no box.
    EXPECT_EQ(boxes.texts().value(5), app::kDiscountFailed);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(period.refreshes, 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from maechul_sum")), 0);
    EXPECT_TRUE(ticked(a) && ticked(b) && ticked(c));
    EXPECT_EQ(QStringList({cell(a, "sum"), cell(b, "sum"), cell(c, "sum"), cell(b, "jong")}),
              QStringList({"100", "200", "300", "지원금"}));

    // Removing the trigger is enough to let the save through. The rows are not touched again, so
    // this save writes what the failed one kept.
    db::execDirect(db(), QStringLiteral("drop trigger kv_test_refuse"));
    window->ac_saveclose->trigger();
    EXPECT_EQ(boxes.texts().size(), 6);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(period.refreshes, 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from maechul_sum where cs_gbcode_first = 'H'")), 3);
    EXPECT_EQ(count(QStringLiteral("select count(*) from sugum where su_gbcode_first = 'H' and su_gmcode = 2")), 3);
    // b carries the kind picked during the mending, 지원금, stored as 3.
    EXPECT_EQ(db::scalarText(db(), QStringLiteral("select su_gbcode_last from sugum where su_cu_no = :c"), {{"c", b}}),
              QStringLiteral("3"));
    EXPECT_EQ(test::presentValueMismatches(db()), QString());
}

// Saving with no ticked row is no error: no message appears, the window closes and the ledger is
// refreshed as after a real save.
TEST_F(discountWindow, NothingTickedWritesNothingAndRefreshesTheLedger)
{
    FakeLedger ledger(QStringLiteral("TDealManagement_f"), QStringLiteral("G"));
    addCustomer(QStringLiteral("000001"), QStringLiteral("가"), 0);
    open(QStringLiteral("DealManagement"));
    test::BoxAnswerer boxes;
    window->ac_saveclose->trigger();
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(boxes.texts().isEmpty());
    EXPECT_EQ(ledger.refreshes, 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from maechul_sum")), 0);
}

// The real ledger by period opens the window by its action and shows the written discount once
// the window has refreshed it.
class OpeningHost : public ledgers::ActionHost {
public:
    // Stands in for opening a modal window. The test puts in a function that does the whole visit
    // and returns, just as a modal call returns once its window is closed.
    std::function<bool(const QString &)> open;
    QStringList messages;
    // Notices and errors go into one list, so a single comparison with an empty list covers both.
    void inform(const QString &text) override { messages << text; }
    void error(const QString &text) override { messages << text; }
    bool confirm(const QString &) override { return true; }
    bool isRegistered(const QString &) const override { return true; }
    bool openModal(const QString &className) override { return open(className); }
    void showList(const QString &, QWidget *) override {}
    QString elecTaxState() override { return QStringLiteral("Setting"); }
    void runMenuItem(const QString &) override {}
};

TEST_F(discountWindow, TheLedgerByPeriodOpensItAndListsTheDiscountAfterTheSave)
{
    const int boss = db::insertReturningKey(
        db(), QStringLiteral("insert into damdang (da_code, da_name, da_deal, da_deal_i, da_deal_e, da_view, da_total) "
                             "values ('boss', '김사장', 'Y', 'Y', 'Y', 'Y', 'Y')"),
        QStringLiteral("da_no"));
    // Called after the insert, because it looks the employee up by the code boss.
    dm.EmployeeSetting(QStringLiteral("boss"));
    const int a = addCustomer(QStringLiteral("000001"), QStringLiteral("가상사"), boss);
    // callerTags is shared by the whole program. It is cleared here so that a mode left by an
    // earlier test cannot decide the kind, and again at the end for the tests that follow.
    app::callerTags = {};
    app::TPeriodManagement_f ledger(dm, app::ProgramFolder(home.path()));
    OpeningHost host;
    QStringList opened;
    // Plays the user's part inside the ledger's openModal call. It writes to the model and not
    // through a cell editor, so the tick is set explicitly; a row without it would not be saved.
    host.open = [&](const QString &className) {
        opened << className;
        app::TDiscount_f w(dm, app::ProgramFolder(home.path()));
        w.show();
        QApplication::processEvents();
        grid::GridModel &m = w.diGrid1TV1->model();
        const int r = m.findRecord(QStringLiteral("diGrid1TV1cuno"), a);
        m.setValue(r, QStringLiteral("diGrid1TV1sum"), 800.0);
        m.setTicked(r, QStringLiteral("diGrid1TV1choice"), true);
        w.ac_saveclose->trigger();
        return true;
    };
    ledger.setActionHost(&host);
    // The window dates its new rows today, so the ledger is given the same day.
    ledger.setToday(QDate::currentDate());
    ledger.show();
    QApplication::processEvents();
    // Starting from an empty list means that the one record found later can only be the discount.
    ASSERT_EQ(ledger.ViGrid1TV1->recordCount(), 0);

    // The chain runs within this call: the action asks the host to open the class, the function
    // above saves and closes the window, and the window refreshes the ledger. The checks can
    // therefore follow without waiting.
    ledger.action(QStringLiteral("ac_jihalbloc"))->trigger();

    EXPECT_EQ(opened, QStringList{"TDiscount_f"});
    EXPECT_EQ(host.messages, QStringList{});
    const int header = db::scalarInt(db(), QStringLiteral("select cs_no from maechul_sum where cs_gbcode_first = 'H'"));
    ASSERT_GT(header, 0);
    // The ledger lists the discount under its header key, so it is found by the cs_no just read.
    EXPECT_EQ(ledger.ViGrid1TV1->model().findRecord(QStringLiteral("no"), header), 0);
    EXPECT_EQ(ledger.ViGrid1TV1->recordCount(), 1);
    // The detail rows below the header: column 0 holds the kind word, here the default 에누리 since
    // none was picked, and column 1 the amount of 800.
    const std::vector<grid::Record> rows = ledgers::discountRowRecords(db(), header);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0].toString(), QStringLiteral("에누리"));
    EXPECT_EQ(rows[0][1].toDouble(), 800);
    app::callerTags = {};
}

} // namespace
