// The money-book register through its widgets, its delete dialog and its import-layout export.
#include "books/books.h"
#include "books/bookrecord.h"
#include "books/booksdelete.h"
#include "books/booksexport.h"
#include "books/windows.h"
#include "app/mainmenu.h"
#include "masters/customers/customer.h"
#include "app/dbmdl.h"
#include "app/libmain.h"
#include "platform/apptitle.h"
#include "platform/db/query.h"
#include "platform/grid/grid.h"
#include "platform/xlsx/workbook.h"
#include "support/boxanswerer.h"
#include "support/scenario.h"
#include "support/screenshots.h"
#include "support/testdb.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

using namespace kovantu;
using app::TBooks_f;
using kovantu::test::BoxAnswerer;

namespace {

// Gives each test its own database, program folder and employee, since googletest builds a new
// fixture object per test. A test seeds rows through the helpers first, then opens a window,
// because the window lists what it finds when it opens.
class BooksWindow : public ::testing::Test {
protected:
    BooksWindow()
    {
        setApplicationTitle(QStringLiteral("Kovantu v1.0"));
        dm.FDConnection1.open(t.settings());
        folder = std::make_unique<app::ProgramFolder>(home.path());
        // Written before InfoSetting so that dm holds these values when a window opens: rows in
        // code order, and the search box starting on the name because the second value is not 코드.
        // The search test changes the same two columns and calls InfoSetting again.
        db::execWrite(db(), QStringLiteral("update myinfo set ki_orderby = '코드순', ki_cu_where = '상호'"));
        dm.InfoSetting();
        // The employee must exist before EmployeeSetting looks up the code 'boss'. All four book
        // rights start as 'Y', so a refusal in a test comes from a right the test itself took
        // away.
        me = db::insertReturningKey(
            db(),
            QStringLiteral("insert into damdang (da_code, da_name, da_inout, da_belong, da_type, da_permission, "
                           "da_books, da_books_i, da_books_e, da_books_p) "
                           "values ('boss', '김사장', 'I', 'H', 'U', 'Y', 'Y', 'Y', 'Y', 'Y')"),
            QStringLiteral("da_no"));
        dm.EmployeeSetting(QStringLiteral("boss"));
    }

    db::Database &db() { return dm.FDConnection1; }

    // A test passes `on` to put the window on a second data module; without it the window works on
    // dm. Events are processed after show() so that focus and pending paints have settled before
    // the first check.
    std::unique_ptr<TBooks_f> open(app::Tdbmdl_f *on = nullptr)
    {
        auto w = std::make_unique<TBooks_f>(on ? *on : dm, *folder);
        w->show();
        QApplication::processEvents();
        return w;
    }
    // The support helper takes only the code and the opening balance, so name and type follow in a
    // second statement. The type is the stored digit, one more than the index in the combo box:
    // '1' is 현금, '2' is 통장, '5' is 받을어음.
    int addBook(const QString &code, const QString &name, double opening, const QString &type = QStringLiteral("1"))
    {
        const int no = test::addBook(db(), code, opening);
        db::execWrite(db(), QStringLiteral("update books set bo_name = :n, bo_type = :t where bo_no = :no"),
                      {{"n", name}, {"t", type}, {"no", no}});
        return no;
    }
    // A row of the book with its copies as the cash book writes them.
    void addOwnRow(int book, const QString &kind, double amount)
    {
        db::execWrite(db(), QStringLiteral("insert into sugum (su_date, su_gbcode_first, su_bo_no, su_bocode, "
                                           "su_boname, su_won) select '2026-12-01', :k, bo_no, bo_code, bo_name, :w "
                                           "from books where bo_no = :b"),
                      {{"k", kind}, {"w", amount}, {"b", book}});
    }
    // The entering leg K of a transfer into `to` from `from`, naming `from` as the other book.
    void addIncomingLeg(int to, int from, double amount)
    {
        // The join is narrowed to one row on each side, so exactly one money row is written when
        // both books exist and none when either is missing. The type of the other book is copied
        // too, as it stands now.
        db::execWrite(db(), QStringLiteral("insert into sugum (su_date, su_gbcode_first, su_bo_no, su_bocode, "
                                           "su_boname, su_lbo_no, su_lbocode, su_lboname, su_lbotype, su_won) "
                                           "select '2026-12-01', 'K', a.bo_no, a.bo_code, a.bo_name, b.bo_no, "
                                           "b.bo_code, b.bo_name, b.bo_type, :w from books a, books b "
                                           "where a.bo_no = :a and b.bo_no = :b"),
                      {{"w", amount}, {"a", to}, {"b", from}});
    }

    // A negative result means the code is not in the list; choose() checks for it, while
    // shownBalance() expects a code that is listed.
    static int recordOf(const TBooks_f &w, const QString &code)
    {
        return w.boGrid1->model().findRecord(app::kBooksFieldCode, code);
    }
    // Walks the filtered records in their shown order, so comparing the result checks the sorting
    // and the filter as well as the contents.
    static QStringList listed(const TBooks_f &w)
    {
        QStringList codes;
        for (int r : w.boGrid1->filteredRecords())
            codes << w.boGrid1->value(r, app::kBooksFieldCode).toString();
        return codes;
    }
    static double shownBalance(const TBooks_f &w, const QString &code)
    {
        return w.boGrid1->value(recordOf(w, code), app::kBooksFieldBalance).toDouble();
    }
    // Focusing the record does not stand for a mouse click, so the signal is emitted by hand as
    // well. A failed ASSERT leaves only this helper, not the calling test, which is also why it
    // has to return void.
    static void choose(TBooks_f &w, const QString &code)
    {
        const int r = recordOf(w, code);
        ASSERT_GE(r, 0) << code.toStdString();
        w.boGrid1->focusRecord(r);
        emit w.boGrid1->recordClicked(r);
    }

    QString text(const QString &sql, const db::Params &p = {}) { return db::scalarText(db(), sql, p); }
    double number(const QString &sql, const db::Params &p = {}) { return db::scalarDouble(db(), sql, p); }
    int count(const QString &sql, const db::Params &p = {}) { return db::scalarInt(db(), sql, p); }
    // A column name cannot be bound as a parameter, so it is put into the statement as text; the
    // book number is bound. The value comes back as text, and callers checking a balance convert
    // it.
    QString stored(const char *column, int bo)
    {
        return text(QStringLiteral("select %1 from books where bo_no = :n").arg(QLatin1String(column)), {{"n", bo}});
    }
    // Every value of both tables a book write may touch, to compare before and after.
    QString snapshot()
    {
        QStringList out;
        // Fixed sort orders make two snapshots of the same data equal as text. Columns that may be
        // null go through coalesce, because one null would turn the whole concatenated row into
        // null. Memo, type and money amounts are not part of it, so a change in those alone goes
        // unnoticed here.
        for (const char *sql : {"select bo_no || '|' || coalesce(bo_code, '') || '|' || coalesce(bo_name, '') || '|' "
                                "|| coalesce(bo_bgbalance, 0) || '|' || coalesce(bo_prbalance, 0) from books order by 1",
                                "select su_no || '|' || su_bo_no || '|' || coalesce(su_bocode, '') || '|' || "
                                "su_lbo_no || '|' || coalesce(su_lbocode, '') from sugum order by su_no",
                                "select cu_no || '|' || cu_bo_no || '|' || cu_nowwon from customer order by cu_no"}) {
            QSqlQuery q = db::exec(db(), QString::fromLatin1(sql));
            while (q.next())
                out << q.value(0).toString();
        }
        return out.join(QLatin1Char('\n'));
    }

    // Members are destroyed in reverse order: the folder object goes before the directory it
    // points to, and dm with its connection before the test database. Windows are locals of the
    // tests and are gone before any of these.
    test::TestDatabase t;
    app::Tdbmdl_f dm;
    QTemporaryDir home;
    std::unique_ptr<app::ProgramFolder> folder;
    int me = 0;
};

// Follows one book through its life: opening 1000, income of 300 giving 1300, then opening lowered
// to 500 giving 800. The present balance thus moves by the change of the opening one, and the
// income is kept.
TEST_F(BooksWindow, RegistersABookThroughTheWidgetsAndShowsThePresentBalanceAsTheDatabaseKeepsIt)
{
    auto w = open();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("장부 관리"));
    EXPECT_EQ(w->cmb_find->currentText(), QStringLiteral("장부명으로")) << "ki_cu_where is not 코드";
    EXPECT_EQ(w->lab_notice->text(), QStringLiteral("주의!!! 기초잔액을 변경하면 현잔액도 함께 변경됩니다."));
    EXPECT_EQ(w->cmb_type->count(), 6);
    EXPECT_FALSE(w->cmb_type->isEditable()) << "only the six captions";
    EXPECT_FALSE(w->btn_sav->isEnabled());

    w->btn_new->click();
    // With no book in the list the first proposed code is 0001. The code is already filled in, so
    // the focus starts on the name.
    EXPECT_EQ(w->edt_code->text(), QStringLiteral("0001"));
    EXPECT_EQ(w->focusWidget(), w->edt_name);
    w->edt_name->setText(QStringLiteral("현금출납장"));
    QTest::keyClick(w->edt_name, Qt::Key_Return);
    EXPECT_EQ(w->focusWidget(), w->ced_bgbalance) << "Enter moves to the next box";
    // Selecting first makes the typed digits replace the shown value instead of being inserted
    // into it.
    w->ced_bgbalance->selectAll();
    QTest::keyClicks(w->ced_bgbalance, QStringLiteral("1000"));
    w->cmb_type->setCurrentIndex(1); // 통장
    w->edt_memo->setText(QStringLiteral("주거래"));
    w->edt_memo->setFocus();
    QTest::keyClick(w->edt_memo, Qt::Key_Return);
    EXPECT_EQ(w->focusWidget(), w->btn_sav) << "Enter in the memo goes to the save button";
    {
        // The answerer has to exist before the click: a message box runs its own event loop inside
        // click(), and the test would wait there with nobody to close it. Its scope limits the
        // collected texts to this one save.
        BoxAnswerer boxes;
        w->btn_sav->click();
        EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
    }
    // Used here to fetch the key, not a count. The ASSERT stops the test when nothing was saved,
    // since the checks below need a real book number.
    const int book = count(QStringLiteral("select bo_no from books where bo_code = '0001'"));
    ASSERT_GT(book, 0);
    EXPECT_EQ(w->no, book);
    EXPECT_EQ(stored("bo_name", book), QStringLiteral("현금출납장"));
    // Combo index 1 is stored as 2.
    EXPECT_EQ(stored("bo_type", book), QStringLiteral("2"));
    EXPECT_EQ(stored("bo_prbalance", book).toDouble(), 1000);
    EXPECT_EQ(listed(*w), QStringList{QStringLiteral("0001")});
    EXPECT_EQ(shownBalance(*w, QStringLiteral("0001")), 1000) << "a new book shows its opening balance at once";
    EXPECT_EQ(w->boGrid1->value(recordOf(*w, QStringLiteral("0001")), app::kBooksFieldType).toString(),
              QStringLiteral("통장"));
    EXPECT_FALSE(w->pnl_edit->isEnabled());
    EXPECT_EQ(w->focusWidget(), w->btn_new);

    // Income moves the present balance; the list shows the database's value.
    addOwnRow(book, QStringLiteral("I"), 300);
    // The income row went in by SQL behind the window, so the list has to be read again before it
    // can show 1000 + 300 = 1300.
    w->btn_all->click();
    EXPECT_EQ(shownBalance(*w, QStringLiteral("0001")), 1300);

    // A change of the opening balance alone asks nothing and moves the present one with it.
    choose(*w, QStringLiteral("0001"));
    w->btn_edt->click();
    w->ced_bgbalance->setValue(500);
    {
        BoxAnswerer boxes;
        w->btn_sav->click();
        EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
    }
    // The opening balance fell from 1000 to 500, so the present one falls by the same 500, from
    // 1300 to 800.
    EXPECT_EQ(stored("bo_prbalance", book).toDouble(), 800);
    EXPECT_EQ(shownBalance(*w, QStringLiteral("0001")), 800);

    // The next proposal follows the list's focused code.
    w->btn_new->click();
    EXPECT_EQ(w->edt_code->text(), QStringLiteral("0002"));
    // Cancelling empties the proposed code and hands the focus back to the new button, leaving the
    // panel as before the click.
    w->btn_cnc->click();
    EXPECT_EQ(w->edt_code->text(), QString());
    EXPECT_EQ(w->focusWidget(), w->btn_new);
}

// Runs three saves in one window: a missing name, a code that is taken once cut to the column's
// length, and an edit that keeps a shared code. The first two must leave the database as it was.
TEST_F(BooksWindow, SaveRefusesMissingFieldsAndDuplicatesComparedAsStored)
{
    const QString longCode = QStringLiteral("가나다라마바사아자차"); // 20 bytes exactly
    addBook(longCode, QStringLiteral("긴 코드"), 0);
    addBook(QStringLiteral("D1"), QStringLiteral("첫째"), 0);
    // The same code twice can only be set up directly here, because the window refuses a
    // duplicate.
    addBook(QStringLiteral("D1"), QStringLiteral("옛 자료의 같은 코드"), 0);
    auto w = open();
    const QString before = snapshot();

    w->btn_new->click();
    // The new button proposes a code itself, so the empty name is what the save objects to, and
    // the focus returns to that box.
    w->edt_name->clear();
    {
        BoxAnswerer boxes;
        w->btn_sav->click();
        EXPECT_EQ(boxes.texts(), QStringList{app::kBookRequired});
    }
    EXPECT_EQ(w->focusWidget(), w->edt_name);

    // Typed longer than the column: the cut code is the one that is taken.
    w->edt_code->setValidator(nullptr);
    // Eleven syllables at two bytes each make 22 bytes; cut to 20 they equal longCode, which is
    // taken. Comparing the uncut text would find no match and let the save go on to a duplicate.
    w->edt_code->setText(longCode + QStringLiteral("카"));
    w->edt_name->setText(QStringLiteral("새 장부"));
    {
        BoxAnswerer boxes;
        w->btn_sav->click();
        EXPECT_EQ(boxes.texts(), QStringList{app::kBookDuplicateCode});
    }
    EXPECT_EQ(w->focusWidget(), w->edt_code);
    EXPECT_TRUE(w->btn_sav->isEnabled()) << "the panel keeps the input";
    // Covers both refusals at once, since the snapshot was taken before the first of them.
    EXPECT_EQ(snapshot(), before);

    // Editing a book without changing its code is no duplicate, even where old data share it.
    choose(*w, QStringLiteral("D1"));
    w->btn_edt->click();
    w->edt_memo->setText(QStringLiteral("메모만"));
    {
        BoxAnswerer boxes;
        w->btn_sav->click();
        EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
    }
    // Two books have the code D1, yet one memo changed: the update has to go by the book's number,
    // because going by code would give 2.
    EXPECT_EQ(count(QStringLiteral("select count(*) from books where bo_memo = '메모만'")), 1);
}

// Book A has two rows of its own and is named as the other book in one transfer row of B, hence
// the pair (2, 1) below. Three edits follow on the same window: memo and type, a rename answered
// with No, and a rename answered with Yes.
TEST_F(BooksWindow, RenameAsksBeforeWritingAndRewritesTheCopiesOnlyOnYes)
{
    const int a = addBook(QStringLiteral("A"), QStringLiteral("현금"), 0);
    const int b = addBook(QStringLiteral("B"), QStringLiteral("통장"), 0, QStringLiteral("2"));
    addOwnRow(a, QStringLiteral("I"), 100);
    addOwnRow(a, QStringLiteral("J"), 30);
    addIncomingLeg(b, a, 20);
    auto w = open();
    // The first number counts rows whose own book carries this code and name, the second counts
    // rows naming it as the other book. Code and name must both match, so a half-done rewrite
    // shows up as a lower count.
    const auto copies = [this](const QString &code, const QString &name) {
        return std::pair{count(QStringLiteral("select count(*) from sugum where su_bocode = :c and su_boname = :n"),
                               {{"c", code}, {"n", name}}),
                         count(QStringLiteral("select count(*) from sugum where su_lbocode = :c and su_lboname = :n"),
                               {{"c", code}, {"n", name}})};
    };

    // Memo and type alone: no question, no money row touched, the type copy stays.
    choose(*w, QStringLiteral("A"));
    w->btn_edt->click();
    w->cmb_type->setCurrentIndex(3);
    w->edt_memo->setText(QStringLiteral("금고"));
    {
        BoxAnswerer boxes;
        w->btn_sav->click();
        EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
    }
    EXPECT_EQ(stored("bo_type", a), QStringLiteral("4"));
    // The row copied type 1 when it was inserted; the book itself now has type 4.
    EXPECT_EQ(text(QStringLiteral("select su_lbotype from sugum where su_lbo_no = :a"), {{"a", a}}), QStringLiteral("1"));

    // No: the book is renamed, its rows keep the old copies.
    choose(*w, QStringLiteral("A"));
    w->btn_edt->click();
    w->edt_name->setText(QStringLiteral("금고 현금"));
    {
        BoxAnswerer boxes(QMessageBox::No);
        w->btn_sav->click();
        EXPECT_EQ(boxes.texts(), QStringList{app::kBookRenameQuestion});
    }
    EXPECT_EQ(stored("bo_name", a), QStringLiteral("금고 현금"));
    // The book is now called 금고 현금, but all three rows still carry the old name, so code and name
    // copies disagree with the book from here on.
    EXPECT_EQ(copies(QStringLiteral("A"), QStringLiteral("현금")), std::pair(2, 1));

    // Yes: the two own rows and the transfer row naming it.
    choose(*w, QStringLiteral("A"));
    w->btn_edt->click();
    // Only the code changes this time, yet the rows still hold the name from before the No. The
    // rewrite must bring both copies up to date and cannot look for its rows by the book's
    // previous name.
    w->edt_code->setText(QStringLiteral("A1"));
    {
        BoxAnswerer boxes(QMessageBox::Yes);
        w->btn_sav->click();
        EXPECT_EQ(boxes.texts(), QStringList{app::kBookRenameQuestion});
    }
    EXPECT_EQ(copies(QStringLiteral("A1"), QStringLiteral("금고 현금")), std::pair(2, 1));
    // Zero on both sides shows that no row was left behind with the old pair.
    EXPECT_EQ(copies(QStringLiteral("A"), QStringLiteral("현금")), std::pair(0, 0));
    EXPECT_EQ(text(QStringLiteral("select su_lbotype from sugum where su_lbo_no = :a"), {{"a", a}}), QStringLiteral("1"))
        << "the type copy is never rewritten";
    EXPECT_EQ(listed(*w), (QStringList{QStringLiteral("A1"), QStringLiteral("B")}));
    // The remembered code has to follow a successful save, as the next save from this window
    // compares against it.
    EXPECT_EQ(w->OldCode, QStringLiteral("A1"));
}

// The input passes the window's own checks and fails in the database, so this covers the path
// where the write itself is refused. Nothing may be stored, and the panel stays open with the
// typed name for another try.
TEST_F(BooksWindow, AFailedSaveSaysSoAndKeepsWhatWasTyped)
{
    addBook(QStringLiteral("0001"), QStringLiteral("현금"), 0);
    // The constraint rejects exactly one name. IS DISTINCT FROM yields true for a null name as
    // well, so other books are not affected.
    db::execDirect(db(), QStringLiteral("ALTER TABLE books ADD CONSTRAINT CK_TEST_BOOM CHECK "
                                        "(bo_name IS DISTINCT FROM '폭발')"));
    auto w = open();
    const QString before = snapshot();
    w->btn_new->click();
    w->edt_name->setText(QStringLiteral("폭발"));
    {
        BoxAnswerer boxes;
        w->btn_sav->click();
        EXPECT_EQ(boxes.texts(), QStringList{app::kBookSaveFailed});
    }
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(w->pnl_edit->isEnabled());
    EXPECT_EQ(w->edt_name->text(), QStringLiteral("폭발"));
    EXPECT_EQ(listed(*w), QStringList{QStringLiteral("0001")});
}

// The dialog's "삭제" answered from outside the modal loop.
class DeleteDialogClicker {
public:
    // The click on the delete button does not return while the dialog is open, so the answer has
    // to come from a timer that fires inside the dialog's own event loop. `remove` picks the
    // button to press. The lambda keeps `this`, and the connection ends with timer_, which is a
    // member.
    explicit DeleteDialogClicker(bool remove)
    {
        QObject::connect(&timer_, &QTimer::timeout, [this, remove] {
            for (QWidget *top : QApplication::topLevelWidgets())
                if (auto *d = qobject_cast<app::TBooksDeleteMSG_f *>(top); d && d->isVisible() && !shown) {
                    // Set before the click, so a timer event arriving while the dialog closes does
                    // not press a button again.
                    shown = true;
                    // Read before the click, because afterwards the dialog is closing and its
                    // focus says nothing about how it opened.
                    focusOnCancel = d->focusWidget() == d->btn_cnc;
                    (remove ? d->btn_customer : d->btn_cnc)->click();
                }
        });
        timer_.start(20);
    }
    // Serves as the guard against a second click and tells the test whether the dialog appeared at
    // all.
    bool shown = false;
    bool focusOnCancel = false;

private:
    QTimer timer_;
};

// Book A is linked from every place a delete has to clear: a customer, a deal's money row, an
// income row and a transfer row of B. The same window goes through a cancel, a failing delete and
// a successful one, then deletes B, which has no money rows left.
TEST_F(BooksWindow, DeleteThroughTheDialogClearsTheKeysKeepsTheCopiesAndLeavesCustomerBalances)
{
    const int a = addBook(QStringLiteral("A"), QStringLiteral("현금"), 0);
    const int b = addBook(QStringLiteral("B"), QStringLiteral("통장"), 100);
    const int cu = test::addCustomer(db(), QStringLiteral("C1"), 5000);
    db::execWrite(db(), QStringLiteral("update customer set cu_bo_no = :a where cu_no = :cu"), {{"a", a}, {"cu", cu}});
    // The header is created first because the money row needs its number.
    test::addCashRow(db(), test::addDealHeader(db(), QStringLiteral("E"), cu, 700), QStringLiteral("E"), cu, a, 700);
    addOwnRow(a, QStringLiteral("I"), 50);
    addIncomingLeg(b, a, 20);
    // Taken after the deal and its payment are in, so it is the balance the delete has to leave
    // alone.
    const double customerBefore = test::customerBalance(db(), cu);
    auto w = open();

    // "취소" changes nothing.
    choose(*w, QStringLiteral("A"));
    // Also the reference for the failing delete further down, since the cancel in between must not
    // change anything.
    const QString before = snapshot();
    {
        DeleteDialogClicker clicker(false);
        w->btn_del->click();
        EXPECT_TRUE(clicker.shown);
        EXPECT_TRUE(clicker.focusOnCancel);
    }
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(listed(*w), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));

    // A failing delete is rolled back and said; the list stays.
    db::execDirect(db(), QStringLiteral("CREATE EXCEPTION E_TEST_BOOM 'boom'"));
    // The trigger stops the removal of the book row itself. Whatever was already cleared in the
    // money rows or the customer must then be undone, which the snapshot shows because it reads
    // all three tables.
    db::execDirect(db(), QStringLiteral("CREATE TRIGGER T_TEST_NODEL FOR books BEFORE DELETE AS BEGIN "
                                        "EXCEPTION E_TEST_BOOM; END"));
    {
        DeleteDialogClicker clicker(true);
        // Two helpers are needed: the clicker answers the delete dialog, the answerer closes the
        // failure message that follows it.
        BoxAnswerer boxes;
        w->btn_del->click();
        EXPECT_TRUE(clicker.shown);
        EXPECT_EQ(boxes.texts(), QStringList{app::kBookDeleteFailed});
    }
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(listed(*w), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    // With the trigger gone the next attempt can succeed. Book A is not chosen again, so the
    // failed delete must have left it selected.
    db::execDirect(db(), QStringLiteral("DROP TRIGGER T_TEST_NODEL"));

    {
        DeleteDialogClicker clicker(true);
        BoxAnswerer boxes;
        w->btn_del->click();
        EXPECT_TRUE(clicker.shown);
        EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from books where bo_no = :a"), {{"a", a}}), 0);
    // The deleted number may not remain on either side of a money row, neither as own book nor as
    // the other book of a transfer.
    EXPECT_EQ(count(QStringLiteral("select count(*) from sugum where su_bo_no = :a or su_lbo_no = :a"), {{"a", a}}), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from sugum where su_bo_no = 0")), 2)
        << "the deal's money row and the income row";
    // One of the two unlinked rows: the income row was written with copies of code and name, and
    // those survive the cleared key.
    EXPECT_EQ(count(QStringLiteral("select count(*) from sugum where su_bo_no = 0 and su_bocode = 'A' "
                                   "and su_boname = '현금'")),
              1)
        << "the copies stay";
    // The transfer row still belongs to B and loses only its link to A, keeping A's code as text.
    EXPECT_EQ(count(QStringLiteral("select count(*) from sugum where su_bo_no = :b and su_lbo_no = 0 "
                                   "and su_lbocode = 'A'"),
                    {{"b", b}}),
              1);
    EXPECT_EQ(count(QStringLiteral("select cu_bo_no from customer where cu_no = :cu"), {{"cu", cu}}), 0);
    EXPECT_EQ(test::customerBalance(db(), cu), customerBefore);
    EXPECT_EQ(test::presentValueMismatches(db()), QString());
    EXPECT_EQ(listed(*w), QStringList{QStringLiteral("B")});
    EXPECT_FALSE(w->pnl_edit->isEnabled());
    EXPECT_EQ(w->no, 0);
    EXPECT_EQ(w->focusWidget(), w->btn_new);

    // A book without money rows is asked about plainly.
    choose(*w, QStringLiteral("B"));
    // The rows are removed after B was chosen and without refreshing the list. The window must
    // therefore look for money rows at the click, or it would still open the dialog because of the
    // transfer.
    db::execWrite(db(), QStringLiteral("delete from sugum"));
    {
        DeleteDialogClicker clicker(true);
        BoxAnswerer boxes(QMessageBox::Yes);
        w->btn_del->click();
        EXPECT_FALSE(clicker.shown);
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("정말로 삭제 하시겠습니까?")});
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from books")), 0);
}

// Builds the dialog directly, without the register, to check its texts, its colours and which
// button Enter reaches.
TEST_F(BooksWindow, TheDeleteDialogShowsItsTextsWithPinkOutcomes)
{
    const int a = addBook(QStringLiteral("A"), QStringLiteral("현금"), 0);
    QWidget owner;
    // Declared after its parent so that it is destroyed first; the other way round the parent
    // would delete a child living on the stack.
    app::TBooksDeleteMSG_f dialog(db(), a, &owner);
    dialog.show();
    QApplication::processEvents();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("장부 삭제"));
    EXPECT_EQ(dialog.focusWidget(), dialog.btn_cnc);
    EXPECT_EQ(dialog.lab_title->text(), QStringLiteral("선택한 장부의 거래 내역이 있습니다."));
    EXPECT_EQ(dialog.lab_explanation->text(),
              QStringLiteral("장부를 삭제하여도 해당 장부의 거래 내역(수금, 지불, 수입, 지출...)은 삭제되지  \n"
                             "않습니다. 장부 삭제를 진행 하려면 삭제 버튼을 클릭하시오."));
    QStringList pink;
    // The outcome labels are recognised by their background colour in the style sheet, whatever
    // the case of its hex digits. The comparison below also fixes the order in which they are
    // found.
    for (QLabel *l : dialog.findChildren<QLabel *>())
        if (l->styleSheet().contains(QLatin1String("FFE1E1"), Qt::CaseInsensitive))
            pink << l->text();
    EXPECT_EQ(pink, (QStringList{QStringLiteral("삭제"), QStringLiteral("코드 없는 거래로 남음"),
                                 QStringLiteral("변경 안됨")}));
    EXPECT_EQ(dialog.btn_customer->text(), QStringLiteral("삭제"));
    EXPECT_TRUE(dialog.grab().save(test::screenshotPath("books_delete_dialog.png")));
    // The key goes to whichever widget has the focus, here the cancel button, so an Enter pressed
    // too early deletes nothing.
    QTest::keyClick(dialog.focusWidget(), Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Rejected) << "Enter right after opening cancels";
    EXPECT_EQ(count(QStringLiteral("select count(*) from books")), 1);
}

// Two windows on one book: each writes only what it changed and only where the stored value is
// still what it read.
TEST_F(BooksWindow, TwoComputersChangingDifferentColumnsBothSurviveAndTheSecondChangeOfOneIsRefused)
{
    // Stands for the second computer: its own connection to the same database, with settings and
    // employee loaded separately as the fixture does for dm.
    app::Tdbmdl_f other{nullptr, QStringLiteral("-other")};
    other.FDConnection1.open(t.settings());
    other.InfoSetting();
    other.EmployeeSetting(QStringLiteral("boss"));
    const int book = addBook(QStringLiteral("S01"), QStringLiteral("공유 장부"), 100);
    auto a = open();
    auto b = open(&other);
    // Both windows enter editing before either saves, so each holds the values from before the
    // other's change.
    const auto startEditing = [](TBooks_f &w) {
        choose(w, QStringLiteral("S01"));
        w.btn_edt->click();
    };
    startEditing(*a);
    startEditing(*b);
    a->ced_bgbalance->setValue(1000);
    b->edt_memo->setText(QStringLiteral("B의 메모"));
    // Arrives while both panels are open. The book goes from 100 to 140 with this income, and
    // raising the opening balance by 900 then gives 1040; a save writing back the present balance
    // it had read would lose the 40.
    addOwnRow(book, QStringLiteral("I"), 40);
    {
        BoxAnswerer boxes;
        a->btn_sav->click();
        b->btn_sav->click();
        EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
    }
    EXPECT_EQ(stored("bo_bgbalance", book).toDouble(), 1000);
    EXPECT_EQ(stored("bo_memo", book), QStringLiteral("B의 메모"));
    EXPECT_EQ(stored("bo_prbalance", book).toDouble(), 1040) << "neither save writes the present balance";

    startEditing(*a);
    startEditing(*b);
    a->edt_name->setText(QStringLiteral("A의 이름"));
    b->edt_name->setText(QStringLiteral("B의 이름"));
    b->edt_memo->setText(QStringLiteral("B의 둘째 메모"));
    // This one lives to the end of the test, so its texts add up over both saves: one entry after
    // the first, three after the second.
    BoxAnswerer boxes(QMessageBox::No);
    a->btn_sav->click();
    ASSERT_EQ(boxes.texts(), QStringList{app::kBookRenameQuestion});
    b->btn_sav->click();
    // The second window asks its rename question first and finds out about the other change only
    // when writing, so the refusal comes last.
    EXPECT_EQ(boxes.texts(), (QStringList{app::kBookRenameQuestion, app::kBookRenameQuestion,
                                          app::kRecordChangedElsewhere}));
    EXPECT_EQ(stored("bo_name", book), QStringLiteral("A의 이름"));
    EXPECT_EQ(stored("bo_memo", book), QStringLiteral("B의 메모")) << "nothing of the refused save is written";
    EXPECT_EQ(b->edt_name->text(), QStringLiteral("A의 이름")) << "the refused window shows what is stored";
    // The panel is closed after the refusal, so the edit has to be started again from the stored
    // values.
    EXPECT_FALSE(b->btn_sav->isEnabled());
    EXPECT_EQ(b->boGrid1->value(recordOf(*b, QStringLiteral("S01")), app::kBooksFieldName).toString(),
              QStringLiteral("A의 이름"));
}

// The names are chosen so that a wildcard or an unescaped quote gives a different result from a
// literal search. The second half checks that the two settings decide the start mode and the sort
// order.
TEST_F(BooksWindow, SearchesTakeTheTextLiterallyAndTheSettingsChooseModeAndOrder)
{
    addBook(QStringLiteral("B2"), QStringLiteral("O'Neil 100%_통장"), 0);
    // The counterpart to the row above. Read as a pattern, 0%_ would match this name too, since
    // its zeros are followed by other characters; only a literal search leaves it out.
    addBook(QStringLiteral("A1"), QStringLiteral("OXNeil 100x통장"), 0);
    addBook(QStringLiteral("c3"), QStringLiteral("현금"), 0);
    auto w = open();
    // Inserted as B2, A1, c3 and listed by code, so the order comes from the setting and not from
    // the inserts.
    EXPECT_EQ(listed(*w), (QStringList{QStringLiteral("A1"), QStringLiteral("B2"), QStringLiteral("c3")}));
    for (const QString &typed : {QStringLiteral("O'N"), QStringLiteral("0%_"), QStringLiteral("o'neil")}) {
        w->edt_find->setText(typed);
        QTest::keyClick(w->edt_find, Qt::Key_Return);
        EXPECT_EQ(listed(*w), QStringList{QStringLiteral("B2")}) << typed.toStdString();
    }
    w->cmb_find->setCurrentIndex(1);
    w->edt_find->setText(QStringLiteral("C"));
    w->btn_find->click();
    EXPECT_EQ(listed(*w), QStringList{QStringLiteral("c3")}) << "case does not matter";
    w->btn_all->click();
    EXPECT_EQ(listed(*w).size(), 3);

    // The order is now by name: the apostrophe sorts before X, so B2 comes ahead of A1, and the
    // Korean name is last. Code order would have put A1 first, so the two settings cannot be
    // confused.
    db::execWrite(db(), QStringLiteral("update myinfo set ki_orderby = '제품순', ki_cu_where = '코드'"));
    dm.InfoSetting();
    auto byName = open();
    EXPECT_EQ(byName->cmb_find->currentText(), QStringLiteral("코드로"));
    EXPECT_EQ(listed(*byName), (QStringList{QStringLiteral("B2"), QStringLiteral("A1"), QStringLiteral("c3")}));
}

// Writes the workbook from the grid and reads it back, once with one of three rows hidden and once
// with all of them hidden.
TEST_F(BooksWindow, TheImportLayoutCarriesTheOpeningBalanceOfTheShownRows)
{
    const int a = addBook(QStringLiteral("0012"), QStringLiteral("현금"), 1000);
    addBook(QStringLiteral("0013"), QStringLiteral("카드"), 50, QStringLiteral("3"));
    addBook(QStringLiteral("0014"), QStringLiteral("어음"), 7, QStringLiteral("5"));
    addOwnRow(a, QStringLiteral("I"), 300);
    auto w = open();
    // Hides the row in the grid only; the book stays in the database, so leaving it out shows that
    // the export follows the filter.
    w->boGrid1->setRecordFilter([](const grid::GridModel &m, int r) {
        return m.value(r, app::kBooksFieldCode).toString() != QLatin1String("0013");
    });
    QTemporaryDir out;
    const QString path = out.filePath(QStringLiteral("books.xlsx"));
    ASSERT_TRUE(app::writeBookImportWorkbook(path, app::bookImportRows(*w->boGrid1)));
    xlsx::WorkbookReader reader;
    ASSERT_TRUE(reader.open(path));
    // The header plus the two rows left by the filter.
    ASSERT_EQ(reader.rowCount(), 3);
    for (int c = 0; c < 5; ++c)
        EXPECT_EQ(reader.cell(0, c).text, app::kBookImportHeaders[c]);
    // The code has to be a text cell: as a number 0012 would become 12 and no longer name the same
    // book.
    EXPECT_EQ(reader.cell(1, 0).kind, xlsx::Cell::Text);
    EXPECT_EQ(reader.cell(1, 0).text, QStringLiteral("0012"));
    EXPECT_EQ(reader.cell(1, 2).number, 1000) << "the opening balance, not the present 1 300";
    EXPECT_EQ(reader.cell(1, 3).text, QStringLiteral("현금"));
    EXPECT_EQ(reader.cell(2, 0).text, QStringLiteral("0014"));
    // The stored digit 5 goes out as its caption, the form the import reads.
    EXPECT_EQ(reader.cell(2, 3).text, QStringLiteral("받을어음"));

    // Writes to the same path again, so the single row also shows that the earlier three were
    // replaced.
    w->boGrid1->setRecordFilter([](const grid::GridModel &, int) { return false; });
    ASSERT_TRUE(app::writeBookImportWorkbook(path, app::bookImportRows(*w->boGrid1)));
    ASSERT_TRUE(reader.open(path));
    EXPECT_EQ(reader.rowCount(), 1) << "with no rows shown only the header";
}

TEST_F(BooksWindow, EachActionIsRefusedWithoutItsRight)
{
    addBook(QStringLiteral("0001"), QStringLiteral("현금"), 0);
    auto w = open();
    const QString refused = QStringLiteral("사용 권한이 제한 되어있습니다. 선택한 기능을 사용할 수 없습니다.");
    // Takes away three of the four rights and leaves da_books as it was. The window is already
    // open and the employee is loaded again afterwards, so the refusals show that rights are
    // looked up at each action, not just at opening.
    db::execWrite(db(), QStringLiteral("update damdang set da_books_i = 'N', da_books_e = 'N', da_books_p = 'N'"));
    dm.EmployeeSetting(QStringLiteral("boss"));
    BoxAnswerer boxes;
    w->btn_new->click();
    choose(*w, QStringLiteral("0001"));
    w->btn_edt->click();
    w->btn_del->click();
    w->ac_print->trigger();
    w->ac_excelexport->trigger();
    // New, edit, delete, print and export each give the same refusal once, in one list because a
    // single answerer covers them all.
    EXPECT_EQ(boxes.texts(), QStringList(5, refused));
    EXPECT_EQ(count(QStringLiteral("select count(*) from books")), 1);
}

// Needs no database, so it does without the fixture. The hook is emptied first, so that finding it
// set afterwards proves the registration did it.
TEST(BookWindows, TheMenuAndTheCustomerRegisterReachTheRegister)
{
    // The hooks are shared by the whole process. The copy is put back at the end, and the checks
    // in between are EXPECTs, so a failure does not skip the restore.
    const app::CustomerWindowHooks before = app::customerWindowHooks();
    app::customerWindowHooks().booksRegister = nullptr;
    app::registerBookWindows();
    EXPECT_TRUE(app::isWindowRegistered(QStringLiteral("TBooks_f")));
    EXPECT_TRUE(bool(app::customerWindowHooks().booksRegister));
    app::customerWindowHooks() = before;
}

// Checks the colour of a negative balance and the footer totals, then saves a picture with the
// rows grouped by type and expanded.
TEST_F(BooksWindow, RendersTheRegisterWithRedNegativesAndGroupSums)
{
    addBook(QStringLiteral("0001"), QStringLiteral("현금 시재"), 250000);
    addBook(QStringLiteral("0002"), QStringLiteral("국민은행 보통예금"), 1200000, QStringLiteral("2"));
    addBook(QStringLiteral("0003"), QStringLiteral("신한카드 결제"), -350000, QStringLiteral("4"));
    addBook(QStringLiteral("0004"), QStringLiteral("하나카드 결제"), -20000, QStringLiteral("4"));
    auto w = open();
    w->boGrid1->setGrouping({app::kBooksFieldType});
    w->boGrid1->expandAll();
    choose(*w, QStringLiteral("0002"));
    QApplication::processEvents();
    const int negative = recordOf(*w, QStringLiteral("0003"));
    const int col = w->boGrid1->columnIndex(app::kBooksFieldBalance);
    EXPECT_EQ(w->boGrid1->model().styleOf(negative, col).foreground, QColor(Qt::red));
    EXPECT_EQ(w->boGrid1->model().styleOf(recordOf(*w, QStringLiteral("0001")), col).foreground, QColor(Qt::black));
    // 250,000 + 1,200,000 - 350,000 - 20,000 = 1,080,000: negative balances are subtracted, and
    // the grouping does not change the total.
    EXPECT_EQ(w->boGrid1->footerText(app::kBooksFieldBalance), QStringLiteral("1,080,000"));
    EXPECT_EQ(w->boGrid1->footerText(app::kBooksFieldName), QStringLiteral("Count=4"));
    EXPECT_TRUE(w->grab().save(test::screenshotPath("books_register.png")));
}

} // namespace
