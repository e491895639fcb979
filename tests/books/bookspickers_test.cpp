#include "books/accounttitlefind.h"
#include "books/booksfind.h"

#include "app/dbmdl.h"
#include "app/libmain.h"
#include "masters/customers/customer.h"
#include "platform/apptitle.h"
#include "platform/db/query.h"
#include "platform/grid/grid.h"
#include "support/boxanswerer.h"
#include "support/scenario.h"
#include "support/screenshots.h"
#include "support/testdb.h"

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

using namespace kovantu;
using app::TAccountTitleFind_f;
using app::TBooksFind_f;

namespace {

using Texts = std::map<QString, QString>;
using Values = std::map<QString, QVariant>;

// Every box any of the pickers writes, each holding "?" before the pick, so that a pick writing a
// box of another caller shows; the amount box holds 777.
const QStringList kBoxes{"edt_code",    "edt_name",   "edt_booktype", "edt_prbalance", "edt_memo",
                         "edt_account", "edt_bocode", "edt_books",    "edt_bookscode"};

// Stands in for a window a picker writes into, registered under that window's class name.
class FakeTarget : public QWidget, public app::PickTarget {
public:
    // The boxes get object names because written() and the focus checks look them up with
    // findChild; a box missing from kBoxes would not be found.
    explicit FakeTarget(const QString &className)
    {
        auto *layout = new QVBoxLayout(this);
        for (const QString &name : kBoxes) {
            auto *e = new QLineEdit(QStringLiteral("?"), this);
            e->setObjectName(name);
            layout->addWidget(e);
        }
        cmb_gubun = new QComboBox(this);
        cmb_gubun->setObjectName(QStringLiteral("cmb_gubun"));
        ced_won = new QDoubleSpinBox(this);
        ced_won->setObjectName(QStringLiteral("ced_won"));
        // The range has to be widened before the value is set: a QDoubleSpinBox stops at 99.99 by
        // default, so 777 would be clamped, and so would the 8000 a title pick writes.
        ced_won->setRange(-1e12, 1e12);
        ced_won->setValue(777);
        layout->addWidget(cmb_gubun);
        layout->addWidget(ced_won);
        app::setPickWindow(className, this);
    }
    // Keeps one entry per name, so a second write to the same name replaces the first, and the
    // map's size is the number of distinct fields written.
    void setFormValue(const QString &name, const QVariant &value) override { values[name] = value; }
    void callMethod(const QString &) override {}

    // The boxes that no longer hold "?".
    Texts written() const
    {
        // A box that was cleared counts as written and appears with an empty text; only an
        // untouched "?" is left out.
        Texts t;
        for (const QString &name : kBoxes)
            if (const QString s = findChild<QLineEdit *>(name)->text(); s != QLatin1String("?"))
                t[name] = s;
        return t;
    }

    QComboBox *cmb_gubun;
    QDoubleSpinBox *ced_won;
    Values values;
};

// Reads one column of the rows in the order filteredRecords() gives them, so comparing the result
// checks both which records are listed and their order.
QStringList listed(const grid::Grid *g, const QString &field)
{
    QStringList codes;
    for (int r : g->filteredRecords())
        codes << g->value(r, field).toString();
    return codes;
}

class BookPickers : public ::testing::Test {
protected:
    // The connection is opened before setOrder, which already writes through it. The caller tags
    // are global, so they are emptied here and again in the destructor to keep one test's tag out
    // of the next.
    BookPickers()
    {
        setApplicationTitle(QStringLiteral("Kovantu v1.0"));
        dm.FDConnection1.open(t.settings());
        folder = std::make_unique<app::ProgramFolder>(home.path());
        setOrder(QStringLiteral("코드순"));
        app::callerTags = {};
    }
    ~BookPickers() override
    {
        app::callerTags = {};
        // The customer window hooks are global too, while the test that installs them passes in
        // this fixture's dm and folder, which are about to be destroyed.
        app::customerWindowHooks() = {};
    }
    db::Database &db() { return dm.FDConnection1; }
    // Writes the order first and calls InfoSetting afterwards, so that dm follows the stored
    // setting. The update has no where clause and reaches every myinfo row. 코드순 lists by code, 제품순
    // by name.
    void setOrder(const QString &order)
    {
        db::execWrite(db(), QStringLiteral("update myinfo set ki_orderby = :o"), {{"o", order}});
        dm.InfoSetting();
    }
    // Returns the new bo_no. The balance is bound once and fills both bo_bgbalance and
    // bo_prbalance. The type is the stored digit, which the picker shows as text: 1 현금, 2 통장, 3
    // 카드매출, 4 신용카드, 5 받을어음, 6 지급어음.
    int addBook(const QString &code, const QString &name, const QString &type, double balance = 0,
                const QString &memo = {})
    {
        return db::insertReturningKey(db(),
                                      QStringLiteral("insert into books (bo_code, bo_name, bo_type, bo_bgbalance, "
                                                     "bo_prbalance, bo_memo) values (:c, :n, :t, :b, :b, :m)"),
                                      QStringLiteral("bo_no"),
                                      {{"c", code}, {"n", name}, {"t", type}, {"b", balance}, {"m", memo}});
    }
    int addTitle(const QString &code, const QString &name, double won)
    {
        return db::insertReturningKey(db(),
                                      QStringLiteral("insert into acount (ac_code, ac_gwamok, ac_won) "
                                                     "values (:c, :n, :w)"),
                                      QStringLiteral("ac_no"), {{"c", code}, {"n", name}, {"w", won}});
    }
    template <class Picker>
    void show(Picker &p)
    {
        p.show();
        QApplication::processEvents();
    }

    // Members are destroyed in reverse order: folder goes before the temporary directory whose
    // path it holds, and dm before the test database its connection was opened on. Keep this order
    // when adding members.
    test::TestDatabase t;
    app::Tdbmdl_f dm;
    QTemporaryDir home;
    std::unique_ptr<app::ProgramFolder> folder;
};

TEST_F(BookPickers, EachCallerTagWritesItsOwnFieldsAndFocusesItsControl)
{
    addBook(QStringLiteral("B01"), QStringLiteral("현금"), QStringLiteral("1"), 5000);
    const int bill = addBook(QStringLiteral("B02"), QStringLiteral("지급 어음"), QStringLiteral("6"), -1234567.4,
                             QStringLiteral("월말 결제"));
    struct Case {
        const char *tag, *cls;
        Values values;
        Texts texts;
        const char *focus;
    };
    // Each case lists everything the pick may write, so an extra field or box fails as well as a
    // missing one. Expense and Expense_link share a window class but fill different boxes. The
    // balance -1234567.4 is expected as "-1234567", without decimals. Deal_other closes the picker
    // but writes nothing.
    const Case cases[] = {
        {"Expense", "TExpense_f", {{"BookNo", bill}},
         {{"edt_code", "B02"}, {"edt_name", "지급 어음"}, {"edt_booktype", "지급어음"},
          {"edt_prbalance", "-1234567"}, {"edt_memo", "월말 결제"}},
         "cmb_gubun"},
        {"Expense_link", "TExpense_f", {{"AccountNo", 0}, {"LinkedBookNO", bill}, {"LinkedBookType", "지급어음"}},
         {{"edt_account", "지급 어음"}, {"edt_bocode", "B02"}}, "ced_won"},
        {"customer", "Tcustomer_f", {{"BoNO", bill}}, {{"edt_books", "지급 어음"}}, "cmb_gubun"},
        {"Deal", "TDeal_f", {{"bo_no", bill}}, {{"edt_bookscode", "B02"}, {"edt_books", "지급 어음"}}, "ced_won"},
        {"Deal_other", "TDeal_f", {}, {}, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tag);
        FakeTarget target(QString::fromUtf8(c.cls));
        target.show();
        app::callerTags.BooksFindCaller = QString::fromUtf8(c.tag);
        TBooksFind_f p(dm, *folder);
        show(p);
        EXPECT_EQ(p.windowTitle(), QStringLiteral("장부 찾기"));
        // The books are listed by code with B01 current, so one Down reaches B02, the bill whose
        // key the cases expect.
        QTest::keyClick(p.bfGrid1->view(), Qt::Key_Down);
        QTest::keyClick(p.bfGrid1->view(), Qt::Key_Return);
        EXPECT_FALSE(p.isVisible());
        EXPECT_EQ(p.bo_SelLine, p.bfGrid1->currentRecord());
        Values expectedValues;
        // Numbers are brought to int on both sides, so a key matches whichever numeric type the
        // picker passed; strings are compared as they are.
        for (const auto &[k, v] : c.values)
            expectedValues[k] = v.typeId() == QMetaType::QString ? v : QVariant(v.toInt());
        Values got;
        for (const auto &[k, v] : target.values)
            got[k] = v.typeId() == QMetaType::QString ? v : QVariant(v.toInt());
        EXPECT_EQ(got, expectedValues);
        EXPECT_EQ(target.written(), c.texts);
        // Even where ced_won gets the focus, a book pick leaves its amount alone.
        EXPECT_EQ(target.ced_won->value(), 777);
        // A null focus name must skip the check, since findChild with a null name matches any
        // child. focusWidget() gives the child that last took the focus within the window, so the
        // check doesn't need the window to be active.
        if (c.focus) {
            EXPECT_EQ(target.focusWidget(), target.findChild<QWidget *>(QString::fromUtf8(c.focus)));
        }
    }
}

TEST_F(BookPickers, EscapeClosesEitherPickerWithoutWriting)
{
    addBook(QStringLiteral("B01"), QStringLiteral("현금"), QStringLiteral("1"));
    addTitle(QStringLiteral("0005"), QStringLiteral("식대"), 8000);
    FakeTarget target(QStringLiteral("TExpense_f"));
    target.show();
    app::callerTags.BooksFindCaller = QStringLiteral("Expense");
    TBooksFind_f books(dm, *folder);
    TAccountTitleFind_f titles(dm, *folder);
    // The casts give both entries one type; a braced list of two different pointer types would not
    // compile.
    for (QDialog *p : {static_cast<QDialog *>(&books), static_cast<QDialog *>(&titles)}) {
        SCOPED_TRACE(p->windowTitle().toStdString());
        show(*p);
        // The key goes to the child holding the focus, as it would for a user, so Escape has to
        // work from there and not only on the dialog itself.
        QTest::keyClick(p->focusWidget(), Qt::Key_Escape);
        EXPECT_FALSE(p->isVisible());
    }
    // -1 means that no line was chosen; after a pick it holds the picked record.
    EXPECT_EQ(books.bo_SelLine, -1);
    EXPECT_TRUE(target.values.empty());
    EXPECT_TRUE(target.written().empty());
    EXPECT_EQ(target.ced_won->value(), 777);
}

TEST_F(BookPickers, BookSearchIsBoundContainingByNameOrCodeInTheSettingsOrder)
{
    addBook(QStringLiteral("B03"), QStringLiteral("본점 현금"), QStringLiteral("1"), 250000);
    addBook(QStringLiteral("B01"), QStringLiteral("국민 통장"), QStringLiteral("2"), 1200000, QStringLiteral("급여"));
    addBook(QStringLiteral("B02"), QStringLiteral("현금"), QStringLiteral("1"), -35000);
    addBook(QStringLiteral("X_1"), QStringLiteral("100% 카드"), QStringLiteral("3"));
    addBook(QStringLiteral("XA1"), QStringLiteral("O'Neil 어음"), QStringLiteral("5"));
    addBook(QStringLiteral("C01"), QStringLiteral("법인카드"), QStringLiteral("4"));
    addBook(QStringLiteral("C02"), QStringLiteral("발행 어음"), QStringLiteral("6"));
    const QString code = QStringLiteral("bfGrid1TV1CODE");

    app::callerTags.BooksFindCaller = QStringLiteral("Deal");
    TBooksFind_f p(dm, *folder);
    // The text is set before showing because the picker searches with it on opening. 현금 is
    // contained in 본점 현금 (B03) and 현금 (B02), and code order puts B02 first.
    p.edt_find->setText(QStringLiteral("현금")); // what the deal entry's book box held
    show(p);
    EXPECT_EQ(p.cmb_find->currentText(), QStringLiteral("장부명으로"));
    EXPECT_EQ(listed(p.bfGrid1, code), (QStringList{"B02", "B03"}));
    EXPECT_EQ(p.bfGrid1->currentRecord(), p.bfGrid1->filteredRecords().front());
    EXPECT_TRUE(p.bfGrid1->view()->hasFocus());

    struct Case {
        const char *mode, *text;
        QStringList codes;
    };
    // % and _ must match only themselves: as wildcards they would list every book instead of X_1
    // alone. The quote shows that the text is bound, o'neil and b0 that case is ignored, and 현금 in
    // code mode that only the chosen column is searched. Empty text lists all seven, XA1 before
    // X_1 because A sorts before the underscore.
    const Case cases[] = {
        {"장부명으로", "%", {"X_1"}},    {"장부명으로", "'", {"XA1"}},  {"장부명으로", "o'neil", {"XA1"}},
        {"코드로", "_", {"X_1"}},        {"코드로", "b0", {"B01", "B02", "B03"}},
        {"코드로", "현금", {}},          {"장부명으로", "", {"B01", "B02", "B03", "C01", "C02", "XA1", "X_1"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + c.text);
        p.cmb_find->setCurrentText(QString::fromUtf8(c.mode));
        p.edt_find->setText(QString::fromUtf8(c.text));
        QTest::keyClick(p.edt_find, Qt::Key_Return);
        EXPECT_EQ(listed(p.bfGrid1, code), c.codes);
    }

    // The picker stays open while the setting changes, so the new order has to be taken up at the
    // next search, not only on opening. Names sort digits first, then Latin, then Hangul.
    setOrder(QStringLiteral("제품순"));
    p.edt_find->setText(QStringLiteral("현금"));
    p.btn_all->click(); // 모두 ignores the search text
    EXPECT_EQ(listed(p.bfGrid1, QStringLiteral("bfGrid1TV1NAME")),
              (QStringList{"100% 카드", "O'Neil 어음", "국민 통장", "발행 어음", "법인카드", "본점 현금", "현금"}));
    // Same rows as the name list above, so the entries pair up: 100% 카드, stored as type 3, shows
    // 카드매출.
    EXPECT_EQ(listed(p.bfGrid1, QStringLiteral("bfGrid1TV1TYPE")),
              (QStringList{"카드매출", "받을어음", "통장", "지급어음", "신용카드", "현금", "현금"}));

    setOrder(QStringLiteral("코드순"));
    p.btn_all->click();
    // In code order position 1 is B02 with -35000 and position 0 is B01 with 1200000. The assert
    // stops the test if the order differs, as the colour checks below would then look at the wrong
    // books.
    const int minus = p.bfGrid1->filteredRecords().at(1);
    ASSERT_EQ(p.bfGrid1->value(minus, code).toString(), QStringLiteral("B02"));
    const int balance = p.bfGrid1->columnIndex(QStringLiteral("bfGrid1TV1PRBALANCE"));
    EXPECT_EQ(p.bfGrid1->model().styleOf(minus, balance).foreground, QColor(Qt::red));
    EXPECT_EQ(p.bfGrid1->model().styleOf(p.bfGrid1->filteredRecords().at(0), balance).foreground, QColor(Qt::black));
    EXPECT_TRUE(p.grab().save(test::screenshotPath("booksfind.png")));
}

TEST_F(BookPickers, TitlePickerHidesTheBuiltInTitlesAndHandsTheAmountToTheLine)
{
    const int meal = addTitle(QStringLiteral("0005"), QStringLiteral("식대"), 8000);
    addTitle(QStringLiteral("0006"), QStringLiteral("수금 수수료"), 0);
    addTitle(QStringLiteral("0007"), QStringLiteral("임대료 100%"), 1500000);
    addTitle(QStringLiteral("A_01"), QStringLiteral("교통비"), 3000);
    const QString code = QStringLiteral("afGrid1TV1code");

    TAccountTitleFind_f p(dm, *folder);
    p.edt_find->setText(QStringLiteral("수금")); // the built-in 1 수금 and 4 수금할인 match too
    show(p);
    EXPECT_EQ(p.windowTitle(), QStringLiteral("금전출납 항목 찾기"));
    EXPECT_EQ(p.cmb_find->currentText(), QStringLiteral("항목으로"));
    // Only the added 수금 수수료 may be listed, although the built-in titles contain the search text as
    // well.
    EXPECT_EQ(listed(p.afGrid1, code), (QStringList{"0006"}));
    struct Case {
        const char *mode, *text;
        QStringList codes;
    };
    const Case cases[] = {
        {"코드로", "000", {"0005", "0006", "0007"}}, {"코드로", "_", {"A_01"}},
        {"항목으로", "%", {"0007"}},                 {"항목으로", "지불", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + c.text);
        p.cmb_find->setCurrentText(QString::fromUtf8(c.mode));
        p.edt_find->setText(QString::fromUtf8(c.text));
        p.btn_find->click();
        EXPECT_EQ(listed(p.afGrid1, code), c.codes);
    }
    setOrder(QStringLiteral("제품순"));
    p.btn_all->click();
    // By name: 교통비, 수금 수수료, 식대, 임대료 100%.
    EXPECT_EQ(listed(p.afGrid1, code), (QStringList{"A_01", "0006", "0005", "0007"}));
    EXPECT_TRUE(p.grab().save(test::screenshotPath("accounttitlefind.png")));

    // One title with an amount and one with 0. A new entry window in each round starts again from
    // "?" and 777, so nothing is left over from the first pick.
    for (const auto &[title, won] : {std::pair{"식대", 8000.0}, std::pair{"수금 수수료", 0.0}}) {
        SCOPED_TRACE(title);
        FakeTarget entry(QStringLiteral("TExpense_f"));
        entry.show();
        TAccountTitleFind_f picker(dm, *folder);
        picker.edt_find->setText(QString::fromUtf8(title));
        show(picker);
        ASSERT_EQ(picker.afGrid1->filteredRecords().size(), 1u);
        // Emits the grid's click signal directly, which covers picking by mouse; the book tests
        // pick with Return.
        emit picker.afGrid1->recordClicked(picker.afGrid1->filteredRecords().front());
        EXPECT_FALSE(picker.isVisible());
        // The size has to be checked before the lookups below, because operator[] on a map inserts
        // a missing name and would make the count wrong.
        EXPECT_EQ(entry.values.size(), 3u);
        // A title and a linked book exclude each other: picking a title sets AccountNo and resets
        // the link to 0 and an empty type, while the Expense_link pick sets the link and writes
        // AccountNo 0.
        EXPECT_EQ(entry.values[QStringLiteral("LinkedBookNO")].toInt(), 0);
        EXPECT_EQ(entry.values[QStringLiteral("LinkedBookType")], QVariant(QString()));
        if (QString::fromUtf8(title) == QStringLiteral("식대")) {
            EXPECT_EQ(entry.values[QStringLiteral("AccountNo")].toInt(), meal);
        }
        EXPECT_EQ(entry.written(), (Texts{{"edt_account", QString::fromUtf8(title)}}));
        EXPECT_EQ(entry.ced_won->value(), won); // 777 before: 0 is written too
        EXPECT_EQ(entry.focusWidget(), entry.ced_won);
    }
}

// With nothing to choose, the choice button must neither close the picker nor touch the entry
// window, which is registered here as a possible target.
TEST_F(BookPickers, AnEmptyListKeepsThePickerOpenAndWritesNothing)
{
    FakeTarget entry(QStringLiteral("TExpense_f"));
    app::callerTags.BooksFindCaller = QStringLiteral("Expense");
    TBooksFind_f books(dm, *folder);
    TAccountTitleFind_f titles(dm, *folder); // only the built-in titles exist
    for (QDialog *p : {static_cast<QDialog *>(&books), static_cast<QDialog *>(&titles)}) {
        SCOPED_TRACE(p->windowTitle().toStdString());
        show(*p);
        p->findChild<QPushButton *>(QStringLiteral("btn_choice"))->click();
        EXPECT_TRUE(p->isVisible());
    }
    // recordCount() is checked rather than the filtered rows: the built-in titles are not loaded
    // into the grid at all.
    EXPECT_EQ(titles.afGrid1->recordCount(), 0);
    EXPECT_TRUE(entry.values.empty());
    EXPECT_TRUE(entry.written().empty());
}

// Saving comes first so that the reset has a file to remove. The paths are resolved by the
// fixture's program folder, which lies in a temporary directory.
TEST_F(BookPickers, LayoutsAreKeptInTheirOwnFiles)
{
    TBooksFind_f books(dm, *folder);
    TAccountTitleFind_f titles(dm, *folder);
    const std::pair<app::PickerDialog *, const char *> pickers[] = {{&books, "TableConf/BooksFind.ini"},
                                                                    {&titles, "TableConf/AccountTitleFind.ini"}};
    for (const auto &[p, file] : pickers) {
        SCOPED_TRACE(file);
        const QString path = folder->filePath(QString::fromUtf8(file));
        show(*p);
        p->acSettingSave->trigger();
        EXPECT_TRUE(QFile::exists(path));
        // Has to exist before the reset is triggered, since the reset reports with a message box
        // that must be answered for the test to go on.
        test::BoxAnswerer boxes;
        p->acSettingOriginal->trigger();
        EXPECT_FALSE(QFile::exists(path));
        EXPECT_EQ(boxes.texts(),
                  QStringList{QStringLiteral("셋팅을 완료 하였습니다. 열려있는 창을 닫았다 다시 열면 원래 화면이 적용됩니다.")});
    }
}

// The customer register's book box, through the installed hook and the real register.
TEST_F(BookPickers, TheCustomerRegistersBookBoxGetsTheChosenBook)
{
    // The employee gets Y in the permission columns and is made current before the register opens;
    // the test needs the edit and book buttons to be usable.
    db::execWrite(db(), QStringLiteral("insert into damdang (da_code, da_name, da_inout, da_belong, da_type, "
                                       "da_permission, da_customer, da_customer_i, da_customer_e, "
                                       "da_customer_p, da_view) values ('boss', '김사장', 'I', 'H', 'U', "
                                       "'Y', 'Y', 'Y', 'Y', 'Y', 'Y')"));
    dm.EmployeeSetting(QStringLiteral("boss"));
    addBook(QStringLiteral("B01"), QStringLiteral("현금"), QStringLiteral("1"));
    const int bank = addBook(QStringLiteral("B02"), QStringLiteral("기업 통장"), QStringLiteral("2"));
    const int cu = test::addCustomer(db(), QStringLiteral("M01"), 0);
    db::execWrite(db(), QStringLiteral("update customer set cu_nick = '장부처', cu_name = '장부처' where cu_no = :n"),
                  {{"n", cu}});
    app::installBookPickerHooks(dm, *folder);

    app::Tcustomer_f w(dm, *folder);
    w.show();
    QApplication::processEvents();
    // Finds the customer by code and emits the click for its record, so that the edit button acts
    // on M01.
    for (int r = 0; r < w.cuGrid1->recordCount(); ++r)
        if (w.cuGrid1->value(r, QStringLiteral("cu_code")).toString() == QLatin1String("M01"))
            emit w.cuGrid1->recordClicked(r);
    w.btn_edt->click();
    ASSERT_TRUE(w.btn_books->isEnabled());

    // The marker tells a picker that never opened from one that opened with an empty search box,
    // which is what a customer without a book should give.
    QString search = QStringLiteral("(not opened)");
    // Queued before the click, because btn_books->click() does not return until the picker closes;
    // the timer fires inside the picker's own event loop and operates it from there.
    QTimer::singleShot(0, [&] {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *p = qobject_cast<TBooksFind_f *>(top); p && p->isVisible()) {
                search = p->edt_find->text();
                p->cmb_find->setCurrentText(QStringLiteral("코드로"));
                p->edt_find->setText(QStringLiteral("B02"));
                QTest::keyClick(p->edt_find, Qt::Key_Return);
                QTest::keyClick(p->bfGrid1->view(), Qt::Key_Return);
                // If the pick failed to close the picker, it is rejected here, so the test goes on
                // to fail at the checks below instead of hanging in click().
                if (p->isVisible())
                    p->reject();
                return;
            }
    });
    w.btn_books->click();
    EXPECT_EQ(search, QString());
    EXPECT_EQ(w.BoNO, bank);
    EXPECT_EQ(w.edt_books->text(), QStringLiteral("기업 통장"));
    EXPECT_EQ(w.focusWidget(), w.cmb_gubun);

    // Saving must raise no message box; if one appears, its text is printed with the failure.
    test::BoxAnswerer boxes;
    w.btn_sav->click();
    EXPECT_TRUE(boxes.shown.empty()) << boxes.texts().join('|').toStdString();
    // Read from the table rather than the window, so the chosen book is known to have been stored
    // with the customer.
    EXPECT_EQ(db::scalarInt(db(), QStringLiteral("select cu_bo_no from customer where cu_no = :n"), {{"n", cu}}),
              bank);
}

} // namespace
