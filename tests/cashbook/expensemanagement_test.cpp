// The cash book window and its entry dialog, driven through their widgets.
#include "cashbook/expensemanagement.h"

#include "app/amountbox.h"
#include "app/dbmdl.h"
#include "app/libmain.h"
#include "books/booksdelete.h"
#include "books/booksfind.h"
#include "app/styles.h"
#include "platform/apptitle.h"
#include "platform/db/query.h"
#include "platform/grid/grid.h"
#include "platform/grid/gridexport.h"
#include "platform/report/pages.h"
#include "support/boxanswerer.h"
#include "support/scenario.h"
#include "support/screenshots.h"
#include "support/testdb.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <memory>

// GoogleTest finds PrintTo through the namespace of the argument, so the overload has to stand
// where QString is declared. These macros open that namespace when Qt is built with one. Failed
// comparisons then print readable text.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

using namespace kovantu;
using app::TExpense_f;
using app::TExpenseManagement_f;

namespace {

// Handed to the window as the current date, so the end of the period and the day, month and year
// totals do not depend on the day the tests run.
const QDate kToday(2026, 12, 17);

// Builds what the window needs before it can open: a connected data module, a program folder, a
// signed-in employee with rights to books and accounts, two books and one account title. Tests
// then trigger the window's actions and check both the widgets and the tables.
class CashBookWindow : public ::testing::Test {
protected:
    CashBookWindow()
    {
        setApplicationTitle(QStringLiteral("Kovantu v1.0"));
        // Comes first because db() is this connection, and every statement below goes through it.
        dm.FDConnection1.open(t.settings());
        folder = std::make_unique<app::ProgramFolder>(home.path());
        db::execWrite(db(), QStringLiteral("update myinfo set ki_orderby = '코드순'"));
        dm.InfoSetting();
        db::execWrite(db(), QStringLiteral(
                                "insert into damdang (da_code, da_name, da_inout, da_belong, da_type, da_permission, "
                                "da_books, da_books_i, da_books_e, da_books_p, da_acount, da_acount_i, da_acount_e, "
                                "da_acount_p) values ('boss', '김사장', 'I', 'H', 'U', 'Y', 'Y', 'Y', 'Y', 'Y', 'Y', "
                                "'Y', 'Y', 'Y')"));
        // Has to follow the insert, since it names the employee by the da_code just written.
        dm.EmployeeSetting(QStringLiteral("boss"));
        a = addBook(QStringLiteral("0001"), QStringLiteral("현금"), 100000, QStringLiteral("1"));
        b = addBook(QStringLiteral("0002"), QStringLiteral("기업은행"), 0, QStringLiteral("2"));
        title = db::insertReturningKey(
            db(), QStringLiteral("insert into acount (ac_code, ac_gwamok, ac_won) values ('0010', '식대', 0)"),
            QStringLiteral("ac_no"));
    }
    // The window works on this same connection, so a test that closes it or changes the schema
    // affects the window as well.
    db::Database &db() { return dm.FDConnection1; }
    // test::addBook sets only the code and the opening balance, so the name and the type follow in
    // an update.
    int addBook(const QString &code, const QString &name, double opening, const QString &type)
    {
        const int no = test::addBook(db(), code, opening);
        db::execWrite(db(), QStringLiteral("update books set bo_name = :n, bo_type = :t where bo_no = :no"),
                      {{"n", name}, {"t", type}, {"no", no}});
        return no;
    }
    std::unique_ptr<TExpenseManagement_f> open()
    {
        auto w = std::make_unique<TExpenseManagement_f>(dm, *folder, kToday);
        w->resize(1200, 700);
        w->show();
        QApplication::processEvents();
        // The period runs from here to kToday, so entries dated in early December 2026 appear in
        // the list.
        w->startdate->setDate(QDate(2026, 12, 1));
        return w;
    }
    // Moving the cursor alone does not choose a book, so bookChosen has to follow focusRecord. The
    // function returns void because FAIL() needs that; a failure here is recorded but does not
    // stop the calling test.
    static void choose(TExpenseManagement_f &w, int book)
    {
        for (int r = 0; r < w.boGrid1->recordCount(); ++r)
            if (w.boGrid1->value(r, QStringLiteral("NO")).toInt() == book) {
                w.boGrid1->focusRecord(r);
                w.bookChosen(false);
                return;
            }
        FAIL() << "no book " << book;
    }
    // Returns the first record of that kind, or -1 when the list shows none.
    static int recordOfKind(const TExpenseManagement_f &w, const QString &kind)
    {
        for (int r = 0; r < w.boGrid2->recordCount(); ++r)
            if (w.boGrid2->value(r, QStringLiteral("gbcodefirst")).toString() == kind)
                return r;
        return -1;
    }
    int count(const QString &sql) { return db::scalarInt(db(), sql); }

    // Types one line into the dialog's inputs and saves it.
    static void typeExpenseLine(TExpense_f &d, double won, const QString &memo, int title = 0)
    {
        // Starts a new line first, so that text left from an earlier or refused line is replaced.
        // A title of 0 gives a line with only the typed account text. Nothing reaches the database
        // here: saving puts the line into the dialog's grid, and completing the dialog stores it.
        d.ac_addExecute();
        d.setFormValue(QStringLiteral("AccountNo"), title);
        d.cmb_gubun->setCurrentIndex(0);
        d.edt_account->setText(QStringLiteral("식대"));
        d.ced_won->setValue(won);
        d.edt_jukyo->setPlainText(memo);
        d.ac_sav->trigger();
    }

    // The order matters: members are destroyed in reverse, so the window's data module with its
    // connection goes before the database, and folder goes before the directory it was made from.
    test::TestDatabase t;
    QTemporaryDir home;
    app::Tdbmdl_f dm;
    std::unique_ptr<app::ProgramFolder> folder;
    int a = 0, b = 0, title = 0;
};

TEST_F(CashBookWindow, ExpenseWithTransferThroughTheWidgetsThenEditDeleteAndTotals)
{
    auto w = open();
    choose(*w, a);
    // Arrow keys move the list's cursor to B; the entry still belongs to the chosen book A.
    w->boGrid1->focusRecord(1);

    bool shotTaken = false;
    // The window hands its entry dialog to runEntry, and the function plays the user. It runs
    // inside trigger(), so the results can be checked as soon as that call returns.
    w->runEntry = [&](TExpense_f &d) {
        EXPECT_EQ(d.BookNo, a);
        EXPECT_EQ(d.lab_gerae->text(), QStringLiteral("지출"));
        d.dte_date->setText(QStringLiteral("2026-12-10"));
        EXPECT_EQ(d.edt_week->text(), QStringLiteral("목요일"));
        typeExpenseLine(d, 5000, QStringLiteral("점심"), title);
        // The transfer line as the book picker leaves it.
        d.cmb_gubun->setCurrentIndex(1);
        d.setFormValue(QStringLiteral("LinkedBookNO"), b);
        d.setFormValue(QStringLiteral("LinkedBookType"), QStringLiteral("통장"));
        d.edt_account->setText(QStringLiteral("기업은행"));
        d.edt_bocode->setText(QStringLiteral("0002"));
        d.ced_won->setValue(20000);
        d.ac_sav->trigger();
        ASSERT_EQ(d.dwGrid1->recordCount(), 2);
        d.resize(900, 520);
        d.show();
        QApplication::processEvents();
        d.grab().save(test::screenshotPath("cashbook_entry.png"));
        // An ASSERT that fails in here leaves only the lambda. The flag is set after it, so the
        // check behind trigger() stops the test in that case.
        shotTaken = true;
        d.ac_ext->trigger();
    };
    w->ac_jichul->trigger();
    ASSERT_TRUE(shotTaken);
    // Both lines share one key and make three rows: the expense and the two legs of the transfer.
    EXPECT_EQ(count(QStringLiteral("select count(distinct su_skey) from sugum")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from sugum")), 3);
    EXPECT_EQ(test::bookBalance(db(), a), 75000);
    EXPECT_EQ(test::bookBalance(db(), b), 20000);
    // Rebuilt after the commit; the chosen book's 현잔액 follows.
    ASSERT_EQ(w->boGrid2->recordCount(), 2);
    EXPECT_EQ(w->boGrid2->value(1, QStringLiteral("balance")).toDouble(), 75000);
    EXPECT_EQ(w->boGrid2->model().displayText(0, w->boGrid2->columnIndex(QStringLiteral("acount"))),
              QStringLiteral("식대"));
    // An expense row shows an empty income cell and not a 0.
    EXPECT_EQ(w->boGrid2->model().displayText(0, w->boGrid2->columnIndex(QStringLiteral("income"))), QString());
    EXPECT_EQ(w->boGrid1->value(0, QStringLiteral("PRBALANCE")).toDouble(), 75000);
    w->grab().save(test::screenshotPath("cashbook_window.png"));
    EXPECT_EQ(w->printTitle(), QStringLiteral("현금 장부"));
    EXPECT_EQ(w->printPeriod(), QStringLiteral("조회 기간 : 2026-12-01 ~ 2026-12-17"));
    {
        report::TableReport page = grid::gridReport(*w->boGrid2, w->printTitle(), report::gridPrintFrame());
        page.setReportTitle(w->printPeriod());
        ASSERT_GE(page.pageCount(), 1);
        report::renderPage(page, 0).save(test::screenshotPath("cashbook_print.png"));
    }

    // In B the K leg is not editable there and 수정 names the writing book.
    choose(*w, b);
    const int k = recordOfKind(*w, QStringLiteral("K"));
    ASSERT_GE(k, 0);
    EXPECT_EQ(w->boGrid2->value(k, QStringLiteral("link")).toString(), QStringLiteral("현금"));
    // Rows that cannot be edited in this book are told apart by the ZeroNo background.
    EXPECT_EQ(w->boGrid2->model().styleOf(k, w->boGrid2->columnIndex(QStringLiteral("memo"))).background,
              app::GridStyles{}.ZeroNo.background);
    w->entrySelected(k);
    {
        // Answers message boxes while it lives. The block ends it here, so that the delete further
        // down can use one that answers Yes.
        test::BoxAnswerer boxes;
        bool opened = false;
        w->runEntry = [&](TExpense_f &) { opened = true; };
        w->ac_edt->trigger();
        EXPECT_FALSE(opened);
        EXPECT_TRUE(boxes.texts().value(0).startsWith(QStringLiteral("현금에서 작성된 거래 입니다.")));
    }
    // Day/month/year totals leave the transfer out; the screen total counts it and follows the filter.
    EXPECT_EQ(w->totalAt(0, 2), 0);
    EXPECT_EQ(w->totalAt(0, 4), 20000);
    w->boGrid2->setFilterText(QStringLiteral("memo"), QStringLiteral("nothing like it"));
    QApplication::processEvents();
    EXPECT_EQ(w->totalAt(0, 4), 0);
    // The same grid shows the rows of whichever book is chosen, so the filter is removed before
    // A's rows are checked.
    w->boGrid2->clearFilter();

    // Back in A: reopened, two lines and the expense side; 완료닫기 unchanged writes nothing.
    choose(*w, a);
    EXPECT_EQ(w->totalAt(1, 2), 5000); // 금월 계 출금: the expense alone
    // The expense of 5000 plus the transfer of 20000, since the screen total counts transfers.
    EXPECT_EQ(w->totalAt(1, 4), 25000);
    // A rewrite gives the entry a new and larger key. If the largest key is the same after the
    // dialog closes, nothing was written.
    const int firstKey = db::scalarInt(db(), QStringLiteral("select max(su_skey) from sugum"));
    w->entrySelected(recordOfKind(*w, QStringLiteral("L")));
    w->runEntry = [&](TExpense_f &d) {
        EXPECT_EQ(d.dwGrid1->recordCount(), 2);
        EXPECT_EQ(d.gerae, QStringLiteral("J"));
        EXPECT_TRUE(d.ac_extExecute());
    };
    w->ac_edt->trigger();
    EXPECT_EQ(db::scalarInt(db(), QStringLiteral("select max(su_skey) from sugum")), firstKey);

    // Deleting the transfer row removes its two legs and the balances on screen follow.
    w->entrySelected(recordOfKind(*w, QStringLiteral("L")));
    {
        test::BoxAnswerer yes(QMessageBox::Yes);
        w->ac_del->trigger();
    }
    // Of the three rows only the expense is left, so A stands at 100000 - 5000 = 95000.
    EXPECT_EQ(count(QStringLiteral("select count(*) from sugum")), 1);
    EXPECT_EQ(test::bookBalance(db(), b), 0);
    ASSERT_EQ(w->boGrid2->recordCount(), 1);
    EXPECT_EQ(w->boGrid2->value(0, QStringLiteral("balance")).toDouble(), 95000);
    EXPECT_EQ(w->totalAt(1, 4), 5000);
}

TEST_F(CashBookWindow, AFailedCompletionShowsAMessageKeepsTheLinesAndWritesNothing)
{
    // Every insert into sugum fails.
    db::execDirect(db(), QStringLiteral("create exception e_test_refused 'refused'"));
    db::execDirect(db(), QStringLiteral("create trigger t_test_refuse for sugum before insert as begin exception "
                                        "e_test_refused; end"));
    auto w = open();
    choose(*w, a);
    // Starts as true, so the check for false holds only if the dialog really ran and refused to
    // close.
    bool closed = true;
    int lines = 0;
    test::BoxAnswerer boxes;
    w->runEntry = [&](TExpense_f &d) {
        d.dte_date->setText(QStringLiteral("2026-12-10"));
        typeExpenseLine(d, 1000, QStringLiteral("x"));
        // Called directly and not through the action, because trigger() does not return whether
        // the dialog may close.
        closed = d.ac_extExecute();
        lines = d.dwGrid1->recordCount();
    };
    w->ac_jichul->trigger();
    EXPECT_FALSE(closed);
    // The typed line must survive the failure, so that the user can try again without entering it
    // a second time.
    EXPECT_EQ(lines, 1);
    EXPECT_TRUE(boxes.texts().contains(cashbook::kEntrySaveFailed));
    EXPECT_EQ(count(QStringLiteral("select count(*) from sugum")), 0);
}

// The memo box takes several lines: tab and line breaks are stored as typed, another control
// character refuses the line naming the box.
TEST_F(CashBookWindow, AMemoWithAControlCharacterIsRefusedAndItsLineBreaksAreStored)
{
    auto w = open();
    choose(*w, a);
    test::BoxAnswerer boxes;
    // -1 can never be a record count, so the checks fail if the lambda does not run to its end.
    int refusedLines = -1, lines = -1;
    bool closed = false;
    const QString memo = QStringLiteral("점심\n\t식대");
    w->runEntry = [&](TExpense_f &d) {
        d.dte_date->setText(QStringLiteral("2026-12-10"));
        typeExpenseLine(d, 1000, QStringLiteral("점심") + QChar(0x01), title);
        // The refusal comes when the line is saved, before the dialog is completed, so the line
        // never reaches the grid.
        refusedLines = d.dwGrid1->recordCount();
        typeExpenseLine(d, 1000, memo, title);
        lines = d.dwGrid1->recordCount();
        closed = d.ac_extExecute();
    };
    w->ac_jichul->trigger();
    // Comparing the whole list also proves that the second memo, with its line break and tab,
    // raised no box.
    EXPECT_EQ(boxes.texts(),
              QStringList{QStringLiteral("'적요'에 입력할 수 없는 제어 문자(U+0001)가 있으므로 저장하지 않았습니다.")});
    EXPECT_EQ(refusedLines, 0);
    EXPECT_EQ(lines, 1);
    EXPECT_TRUE(closed);
    EXPECT_EQ(db::scalarText(db(), QStringLiteral("select su_jukyo from sugum")), memo);
}

// The entry dialog reads the stored entry as it is made; when that read fails the window says
// so and opens nothing, instead of the error leaving through the event loop.
TEST_F(CashBookWindow, AnEntryThatCannotBeReadOpensNothingAndSaysSo)
{
    auto w = open();
    choose(*w, a);
    w->runEntry = [&](TExpense_f &d) {
        d.dte_date->setText(QStringLiteral("2026-12-10"));
        typeExpenseLine(d, 1000, QStringLiteral("x"), title);
        EXPECT_TRUE(d.ac_extExecute());
    };
    w->ac_jichul->trigger();
    ASSERT_EQ(w->boGrid2->recordCount(), 1);
    // The row is selected while the connection still works, so only the dialog's own read can fail
    // afterwards.
    w->entrySelected(0);
    // Closes the connection that the window uses too, which makes the stored entry unreadable.
    db().close();
    test::BoxAnswerer boxes;
    bool opened = false;
    w->runEntry = [&](TExpense_f &) { opened = true; };
    w->ac_edt->trigger();
    EXPECT_FALSE(opened);
    // back() on an empty list is undefined, so this check must stop the test before the next one.
    ASSERT_FALSE(boxes.texts().isEmpty());
    EXPECT_TRUE(boxes.texts().back().startsWith(cashbook::kEntryReadFailed)) << boxes.texts().join('|').toStdString();
}

// A date typed only in part, or one that is no day, counts as none: 완료닫기 (its button) and
// 완료연속 both refuse it as they refuse an empty date, the dialog stays and nothing is stored.
TEST_F(CashBookWindow, AHalfTypedDateIsRefusedAsNoDate)
{
    auto w = open();
    choose(*w, a);
    test::BoxAnswerer boxes;
    w->runEntry = [&](TExpense_f &d) {
        // The dialog is really shown because the test types into it, and because isVisible() is
        // how it tells whether the dialog stayed open.
        d.show();
        QApplication::processEvents();
        typeExpenseLine(d, 1000, QStringLiteral("x"), title);
        auto *done = d.findChild<QToolButton *>(QStringLiteral("btn_ext"));
        ASSERT_NE(done, nullptr);
        // The first is a date broken off after the month; the second is complete but names
        // February 30.
        for (const char *typed : {"202506", "20250230"}) {
            for (QAction *complete : {d.ac_ext, d.ac_continue}) {
                // Empties the field and puts the cursor at its start, so that a round does not
                // depend on what the one before left there.
                d.dte_date->clear();
                d.dte_date->setFocus();
                d.dte_date->setCursorPosition(0);
                QTest::keyClicks(d.dte_date, QLatin1String(typed));
                // The boxes add up over the rounds. Comparing with the count from before shows
                // that one attempt raises exactly one box.
                const qsizetype before = boxes.shown.size();
                if (complete == d.ac_ext)
                    QTest::mouseClick(done, Qt::LeftButton, {}, QPoint(6, done->height() / 2));
                else
                    complete->trigger();
                QApplication::processEvents();
                EXPECT_TRUE(d.isVisible()) << typed;
                // The refused completion keeps the typed line; the last attempt below stores this
                // same line.
                EXPECT_EQ(d.dwGrid1->recordCount(), 1) << typed;
                ASSERT_EQ(boxes.shown.size(), before + 1) << typed;
                EXPECT_EQ(boxes.shown.back().text, cashbook::kNoDate) << typed;
            }
        }
        d.dte_date->clear();
        QTest::keyClicks(d.dte_date, QStringLiteral("20251210"));
        QTest::mouseClick(done, Qt::LeftButton, {}, QPoint(6, done->height() / 2));
        EXPECT_FALSE(d.isVisible());
    };
    w->ac_jichul->trigger();
    // list() joins the dates of all rows, so an entry stored by one of the refused attempts would
    // show up here as a second date.
    EXPECT_EQ(db::scalarText(db(), QStringLiteral("select list(su_date) from sugum")), QStringLiteral("2025-12-10"));
}

// The cash book that cannot be read says so in the read-failure box and keeps showing what it
// last read: on 조회, on choosing another book, and after a committed entry, whose book's
// 현잔액 cell keeps its figure instead of turning 0.
TEST_F(CashBookWindow, AFailedReadSaysSoAndKeepsTheLastFigures)
{
    // An account title with its own name, so the list's account text has to come from acount,
    // which is the read that fails later.
    const int earlier = db::insertReturningKey(
        db(), QStringLiteral("insert into acount (ac_code, ac_gwamok, ac_won) values ('0011', '임대료', 0)"),
        QStringLiteral("ac_no"));
    auto w = open();
    choose(*w, a);
    w->runEntry = [&](TExpense_f &d) {
        d.dte_date->setText(QStringLiteral("2026-12-10"));
        typeExpenseLine(d, 3000, QStringLiteral("월세"), earlier);
        EXPECT_TRUE(d.ac_extExecute());
    };
    w->ac_jichul->trigger();
    ASSERT_EQ(w->boGrid2->recordCount(), 1);
    ASSERT_EQ(w->boGrid1->value(0, QStringLiteral("PRBALANCE")).toDouble(), 97000);
    // Six values from different parts of the window: the row's account text and balance, the
    // month's expense, LastBalance, the book's cell in the list and the name in the panel.
    // Comparing them in one go shows that a failed read replaces none of them.
    auto shown = [&] {
        return QStringList{w->boGrid2->value(0, QStringLiteral("acount")).toString(),
                           w->boGrid2->value(0, QStringLiteral("balance")).toString(),
                           QString::number(w->totalAt(1, 2)), QString::number(w->LastBalance),
                           w->boGrid1->value(0, QStringLiteral("PRBALANCE")).toString(), w->edt_name->text()};
    };
    const QStringList before = shown();
    ASSERT_EQ(before, QStringList({"임대료", "97000", "3000", "97000", "97000", "현금"}));

    // The titles' names can no longer be read; writing an entry still works.
    db::execDirect(db(), QStringLiteral("ALTER TABLE acount ALTER COLUMN ac_gwamok TO ac_gwamok_gone"));
    test::BoxAnswerer boxes;
    // Counts the read-failure boxes among all shown so far, so the expected number grows by one
    // with each failed read. The column's name must be in the text, which proves that the failure
    // is the one set up here.
    auto failures = [&] {
        int n = 0;
        for (const test::ShownBox &b : boxes.shown)
            n += b.icon == QMessageBox::Critical && b.text.startsWith(cashbook::kCashBookReadFailed)
                 && b.text.contains(QLatin1String("AC_GWAMOK"), Qt::CaseInsensitive);
        return n;
    };
    QTest::mouseClick(w->btn_view, Qt::LeftButton);
    EXPECT_EQ(failures(), 1) << boxes.texts().join('|').toStdString();
    EXPECT_EQ(shown(), before);

    // The list's cursor is on B now, but since B's rows could not be read the window has to stay
    // with A. Otherwise A's figures would stand under B's name, and the next entry would go to B.
    choose(*w, b);
    EXPECT_EQ(failures(), 2);
    EXPECT_EQ(shown(), before);
    EXPECT_EQ(w->bo_no, a) << "the book shown stays the chosen one";

    w->runEntry = [&](TExpense_f &d) {
        EXPECT_EQ(d.BookNo, a);
        d.dte_date->setText(QStringLiteral("2026-12-11"));
        typeExpenseLine(d, 2000, QStringLiteral("점심"));
        d.ac_ext->trigger();
    };
    w->ac_jichul->trigger();
    // 97000 - 2000 = 95000 is stored, while the window still shows 97000. The failed read
    // afterwards must not look as if the entry was lost.
    EXPECT_EQ(test::bookBalance(db(), a), 95000) << "the entry is stored";
    EXPECT_EQ(failures(), 3);
    EXPECT_EQ(shown(), before);

    // A committed delete takes its row off the list even when the rest cannot be read again.
    w->entrySelected(0);
    {
        test::BoxAnswerer yes(QMessageBox::Yes);
        w->ac_del->trigger();
    }
    // The deleted row was the expense of 3000, so 95000 goes up to 98000.
    EXPECT_EQ(test::bookBalance(db(), a), 98000);
    // Empty, although the entry of 2000 exists: it was never read into this list, and the one row
    // that was shown has been deleted.
    EXPECT_EQ(w->boGrid2->recordCount(), 0);
    EXPECT_EQ(w->SelectNO, 0);
}

// Once the book a transfer was written in is deleted, the other book's leg is that book's own
// entry: 수정 opens it as money in, a rewrite keeps it there and leaves the deleted book's rows
// alone, and 삭제 removes it.
TEST_F(CashBookWindow, TheLegOfADeletedWritingBookIsEditedAndDeletedInItsOwnBook)
{
    auto w = open();
    choose(*w, a);
    w->runEntry = [&](TExpense_f &d) {
        d.dte_date->setText(QStringLiteral("2026-12-10"));
        typeExpenseLine(d, 5000, QStringLiteral("점심"), title);
        d.cmb_gubun->setCurrentIndex(1);
        d.setFormValue(QStringLiteral("LinkedBookNO"), b);
        d.setFormValue(QStringLiteral("LinkedBookType"), QStringLiteral("통장"));
        d.edt_account->setText(QStringLiteral("기업은행"));
        d.edt_bocode->setText(QStringLiteral("0002"));
        d.ced_won->setValue(20000);
        d.ac_sav->trigger();
        EXPECT_TRUE(d.ac_extExecute());
    };
    w->ac_jichul->trigger();
    ASSERT_EQ(test::bookBalance(db(), b), 20000);

    {
        // Deletes A through the program's own dialog, so that the handing over of the leg is part
        // of the test. The block destroys the dialog before its parent window.
        app::TBooksDeleteMSG_f dialog(db(), a, w.get());
        dialog.show();
        QTest::mouseClick(dialog.btn_customer, Qt::LeftButton);
    }
    ASSERT_EQ(count(QStringLiteral("select count(*) from books")), 1);
    const int goneRows = count(QStringLiteral("select count(*) from sugum where su_bo_no = 0"));
    // The expense of 5000 and the L leg of 20000, now under book 0. The count must stay the same
    // to the end of the test.
    ASSERT_EQ(goneRows, 2);
    QTest::mouseClick(w->btn_all, Qt::LeftButton);
    choose(*w, b);
    ASSERT_EQ(w->boGrid2->recordCount(), 1);
    EXPECT_EQ(w->boGrid2->value(0, QStringLiteral("link")).toString(), QStringLiteral("현금"));
    // While its writer existed this leg could not be edited in B. Now B itself is the writer.
    EXPECT_EQ(w->boGrid2->value(0, QStringLiteral("enable")).toString(), QStringLiteral("Y"));

    // Yes is the answer the delete further down needs; no box is expected when the entry is
    // opened.
    test::BoxAnswerer boxes(QMessageBox::Yes);
    w->entrySelected(0);
    bool opened = false;
    w->runEntry = [&](TExpense_f &d) {
        opened = true;
        // An entry of A would open as 지출. This one opens as 수입, since the leg brought money into
        // B.
        EXPECT_EQ(d.lab_gerae->text(), QStringLiteral("수입"));
        ASSERT_EQ(d.dwGrid1->recordCount(), 1);
        EXPECT_EQ(d.dwGrid1->value(0, QStringLiteral("sum")).toDouble(), 20000);
        // A changed date makes the dialog write the entry again, because closing it unchanged
        // stores nothing.
        d.dte_date->setText(QStringLiteral("2026-12-12"));
        EXPECT_TRUE(d.ac_extExecute());
    };
    w->ac_edt->trigger();
    EXPECT_TRUE(opened) << boxes.texts().join('|').toStdString();
    EXPECT_EQ(test::bookBalance(db(), b), 20000) << "still money into B";
    // The rewrite deletes by key. That the rows of book 0 survive shows that the leg no longer
    // shares theirs.
    EXPECT_EQ(count(QStringLiteral("select count(*) from sugum where su_bo_no = 0")), goneRows);
    ASSERT_EQ(w->boGrid2->recordCount(), 1);
    EXPECT_EQ(w->boGrid2->value(0, QStringLiteral("date")).toString(), QStringLiteral("2026-12-12"));

    // The rewrite put a new row in place of the old one, so it has to be selected again before the
    // delete.
    w->entrySelected(0);
    w->ac_del->trigger();
    EXPECT_EQ(test::bookBalance(db(), b), 0);
    EXPECT_EQ(w->boGrid2->recordCount(), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from sugum")), goneRows);
}

// The Help button opens 수입 입력's page, F1 too; its menu holds the other two pages.
TEST_F(CashBookWindow, HelpOpensItsThreePages)
{
    qputenv("KOVANTU_HELP_URL", "https://help.example/help/page?id=");
    QStringList opened;
    // The opener is shared by the whole program. It has to be put back, because the replacement
    // refers to the local list opened, which is gone after this test.
    const auto saved = app::desktopOpener();
    app::desktopOpener() = [&](const QUrl &url) {
        opened << url.toString();
        return true;
    };
    {
        auto w = open();
        // The button also carries a menu. Clicked near its left edge, it opens the first page
        // itself.
        QTest::mouseClick(w->btn_help, Qt::LeftButton, {}, QPoint(4, w->btn_help->height() / 2));
        // Sent to an input field inside the window, so F1 has to work wherever the focus is and
        // not only on the button.
        QTest::keyClick(w->edt_find, Qt::Key_F1);
        const QList<QAction *> menu = w->btn_help->menu()->actions();
        ASSERT_EQ(menu.size(), 3);
        EXPECT_EQ(menu[1]->text(), QStringLiteral("지출 입력"));
        EXPECT_EQ(menu[2]->text(), QStringLiteral("금전이체 하기"));
        menu[1]->trigger();
        menu[2]->trigger();
    }
    app::desktopOpener() = saved;
    qunsetenv("KOVANTU_HELP_URL");
    const QString base = QStringLiteral("https://help.example/help/page?id=");
    // In the order of the calls: the click and F1 give the same page, then the two menu entries
    // follow.
    EXPECT_EQ(opened, QStringList({base + "Use10_1_2", base + "Use10_1_2", base + "Use10_1_3", base + "Use10_1_4"}));
}

TEST_F(CashBookWindow, DialogRefusalsAndTheFocusedLineDelete)
{
    auto w = open();
    choose(*w, a);
    test::BoxAnswerer boxes(QMessageBox::Yes);
    w->runEntry = [&](TExpense_f &d) {
        // A transfer to the entry's own book, and one with no target.
        d.cmb_gubun->setCurrentIndex(1);
        // Book a is the one the entry is written in, so this would move money from a book to
        // itself.
        d.setFormValue(QStringLiteral("LinkedBookNO"), a);
        d.ced_won->setValue(10);
        d.ac_sav->trigger();
        // 0 means that no book was picked. The amount of 10 is still in its box from the refused
        // attempt.
        d.setFormValue(QStringLiteral("LinkedBookNO"), 0);
        d.ac_sav->trigger();
        EXPECT_EQ(d.dwGrid1->recordCount(), 0);

        typeExpenseLine(d, 1, QStringLiteral("first"));
        typeExpenseLine(d, 2, QStringLiteral("second"));
        // 삭제 before any click acts on the focused line (the one just added), not the first.
        d.ac_del->trigger();
        ASSERT_EQ(d.dwGrid1->recordCount(), 1);
        EXPECT_EQ(d.dwGrid1->value(0, QStringLiteral("jukyo")).toString(), QStringLiteral("first"));

        d.dte_date->setText(QString());
        EXPECT_FALSE(d.ac_extExecute());
    };
    w->ac_jichul->trigger();
    const QStringList shown = boxes.texts();
    EXPECT_TRUE(shown.contains(cashbook::kSameBook));
    EXPECT_TRUE(shown.contains(cashbook::kNoTransferTarget));
    EXPECT_TRUE(shown.contains(cashbook::kNoDate));
    // The line "first" was still in the grid when the date was refused, and it must not have been
    // stored.
    EXPECT_EQ(count(QStringLiteral("select count(*) from sugum")), 0);

    // No chosen book: the window refuses before opening the dialog.
    w->ac_bo_cnc->trigger();
    bool opened = false;
    w->runEntry = [&](TExpense_f &) { opened = true; };
    w->ac_suip->trigger();
    EXPECT_FALSE(opened);
    EXPECT_TRUE(boxes.texts().contains(QStringLiteral("장부를 선택한 후 작업을 진행하세요.")));
}

TEST_F(CashBookWindow, BookPanelInsertsAndEditsAndKeepsTheListInStep)
{
    auto w = open();
    test::BoxAnswerer boxes;
    w->ac_bo_new->trigger();
    // The suggested code follows the largest one in use, 0002.
    EXPECT_EQ(w->edt_code->text(), QStringLiteral("0003"));
    w->edt_name->setText(QStringLiteral("어음"));
    w->cmb_type->setCurrentIndex(5);
    EXPECT_EQ(w->cmb_type->currentText(), QStringLiteral("지불어음"));
    w->ced_bgbalance->setValue(500);
    w->ac_bo_sav->trigger();
    ASSERT_EQ(w->boGrid1->recordCount(), 3);
    // After the save the window holds the key of the new book.
    const int no = w->bo_no;
    // The panel offered 지불어음 for this type, while the list names it 지급어음.
    EXPECT_EQ(w->boGrid1->value(2, QStringLiteral("TYPE")).toString(), QStringLiteral("지급어음"));
    EXPECT_EQ(test::bookBalance(db(), no), 500);
    // A second save of the same new book meets the duplicate test.
    w->ac_bo_sav->trigger();
    EXPECT_TRUE(boxes.texts().value(0).startsWith(QStringLiteral("코드 중복입니다.")));
    EXPECT_EQ(count(QStringLiteral("select count(*) from books")), 3);

    // Editing the opening balance moves the present one by the difference; the list shows it.
    choose(*w, a);
    w->ac_bo_edt->trigger();
    // 1000 more than the stored opening balance. A has no movements, so its present balance goes
    // from 100000 to 101000.
    w->ced_bgbalance->setValue(101000);
    w->ac_bo_sav->trigger();
    EXPECT_EQ(test::bookBalance(db(), a), 101000);
    EXPECT_EQ(w->boGrid1->value(0, QStringLiteral("PRBALANCE")).toDouble(), 101000);
    // The one box is the duplicate message from above, so the check has to leave out the book
    // being edited.
    EXPECT_EQ(boxes.shown.size(), 1u) << "editing a book under its own code is no duplicate";
}

TEST_F(CashBookWindow, TheBookPickerWritesTheTransferTargetAndItsTypeIsStoredByCode)
{
    const int bill = addBook(QStringLiteral("0003"), QStringLiteral("어음"), 0, QStringLiteral("6"));
    auto w = open();
    choose(*w, a);
    w->runEntry = [&](TExpense_f &d) {
        d.dte_date->setText(QStringLiteral("2026-12-10"));
        d.cmb_gubun->setCurrentIndex(1);
        // A tag shared across the program that tells the picker which form asked and where its
        // choice goes. It has to be set before the choice is made.
        app::callerTags.BooksFindCaller = QStringLiteral("Expense_link");
        app::TBooksFind_f picker(dm, *folder, &d);
        picker.edt_find->setText(QStringLiteral("어음"));
        picker.show();
        QApplication::processEvents();
        // The search text must leave one book, because the choice below takes the current record.
        ASSERT_EQ(picker.bfGrid1->recordCount(), 1);
        picker.acChoiceExecute();
        // The choice fills the key, the type caption and the code in the dialog, the same fields
        // other tests set by hand.
        EXPECT_EQ(d.LinkedBookNO, bill);
        EXPECT_EQ(d.LinkedBookType, QStringLiteral("지급어음"));
        EXPECT_EQ(d.edt_bocode->text(), QStringLiteral("0003"));
        d.ced_won->setValue(700);
        d.ac_sav->trigger();
        EXPECT_TRUE(d.ac_extExecute());
    };
    w->ac_jichul->trigger();
    // The dialog holds the caption 지급어음, but the row stores the code 6, so the type does not
    // depend on how it is worded on screen.
    EXPECT_EQ(db::scalarText(db(), QStringLiteral("select su_lbotype from sugum where su_bo_no = :a"), {{"a", a}}),
              QStringLiteral("6"));
    EXPECT_EQ(test::bookBalance(db(), bill), 700);
    // In the writing book the leg's 항목 reads the other book's type as transfers name it.
    ASSERT_EQ(w->boGrid2->recordCount(), 1);
    EXPECT_EQ(w->boGrid2->value(0, QStringLiteral("acount")).toString(), QStringLiteral("지불어음"));
}

} // namespace
