// A control character is refused wherever text is saved: the registers name the box, the
// imports the column and sheet row, and nothing is written.

#include "app/textrule.h"

#include "app/dbmdl.h"
#include "app/importwindow.h"
#include "books/accounttitle.h"
#include "books/books.h"
#include "masters/customers/customer.h"
#include "masters/employees/employee.h"
#include "masters/products/product.h"
#include "masters/products/productgroup.h"
#include "masters/products/productimport.h"
#include "platform/apptitle.h"
#include "platform/db/query.h"
#include "platform/grid/grid.h"
#include "support/boxanswerer.h"
#include "support/importsheet.h"
#include "support/scenario.h"
#include "support/testdb.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// The overload must sit in QString's own namespace for gtest to find it by argument type. The
// macros open that namespace when Qt is built with one and expand to nothing otherwise.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

using namespace kovantu;
using test::BoxAnswerer;

TEST(TextRule, ControlsAreFoundAndLineBreaksPassOnlyInAMemo)
{
    // `found` is the code point expected back, or nullopt when the text may be saved; `multiLine`
    // says whether the text comes from a memo.
    struct Case {
        QString text;
        bool multiLine;
        std::optional<char32_t> found;
    };
    // The same line feed passes in the memo case and is reported in the single-line one. NUL,
    // U+001F, U+007F and U+FFFF are reported even with multiLine set, so the memo exception covers
    // just tab, carriage return and line feed here. U+FFFE and U+FFFF are no control codes, yet
    // count as refused characters.
    const std::vector<Case> cases = {
        {QStringLiteral("볼트 M8"), false, std::nullopt},
        {QString(), false, std::nullopt},
        {QStringLiteral("가") + QChar(0x01) + QStringLiteral("나"), false, 0x01},
        {QStringLiteral("a") + QChar(0x00), true, 0x00},
        {QStringLiteral("a") + QChar(0x1F), true, 0x1F},
        {QStringLiteral("a") + QChar(0x7F), true, 0x7F},
        {QStringLiteral("a") + QChar(0xFFFE), false, 0xFFFE},
        {QStringLiteral("a") + QChar(0xFFFF), true, 0xFFFF},
        {QStringLiteral("줄\r\n둘\t셋"), true, std::nullopt},
        {QStringLiteral("줄\n둘"), false, u'\n'},
        {QStringLiteral("a\tb"), false, u'\t'},
        {QStringLiteral("😀"), false, std::nullopt}, // a surrogate pair is a character
    };
    for (const Case &c : cases)
        EXPECT_EQ(app::firstControlCharacter(c.text, c.multiLine), c.found) << c.text.toStdString();
}

namespace {

// Gives each test a fresh database, an open data module and a program folder in a temporary
// directory. Tests that open the registers call signIn() first; the import tests run without it.
class ControlCharacters : public ::testing::Test {
protected:
    ControlCharacters()
    {
        setApplicationTitle(QStringLiteral("Kovantu v1.0"));
        dm.FDConnection1.open(t.settings());
        // The members are already constructed when this body runs, so home has its path; the
        // pointer lets the folder be built here from it.
        folder = std::make_unique<app::ProgramFolder>(home.path());
    }
    int count(const QString &sql) { return db::scalarInt(dm.FDConnection1, sql); }
    // Signs in an employee holding every right of the registers.
    void signIn()
    {
        // Four rights times four suffixes give sixteen columns, from da_product to
        // da_accounttitle_p. Both lists grow in the same step, so the insert below gets exactly
        // one 'Y' for each column.
        QStringList columns, values;
        for (const char *right : {"product", "customer", "books", "accounttitle"})
            for (const char *suffix : {"", "_i", "_e", "_p"}) {
                columns << QStringLiteral("da_%1%2").arg(QLatin1String(right), QLatin1String(suffix));
                values << QStringLiteral("'Y'");
            }
        db::execWrite(dm.FDConnection1,
                      QStringLiteral("insert into damdang (da_code, da_name, da_inout, da_belong, da_type, "
                                     "da_permission, %1) values ('boss', '김사장', 'I', 'H', 'U', 'Y', %2)")
                          .arg(columns.join(u','), values.join(u',')));
        // Has to follow the insert, as it looks up the employee by the code just stored.
        dm.EmployeeSetting(QStringLiteral("boss"));
    }
    // gtest's ASSERT macros return without a value and cannot be used in a function that returns
    // one, so a missing button is reported by name through EXPECT.
    static QPushButton *button(QWidget &w, const char *name)
    {
        auto *b = w.findChild<QPushButton *>(QLatin1String(name));
        EXPECT_NE(b, nullptr) << name;
        return b;
    }
    // Into the box as a paste does: the control character comes with the text.
    static void paste(QLineEdit *box, const QString &text)
    {
        // With everything selected, insert() replaces the old content, so the box ends up holding
        // exactly `text`.
        box->selectAll();
        box->insert(text);
    }

    // Members are destroyed in reverse order, so the data module and its connection go before the
    // test database they were opened on.
    test::TestDatabase t;
    app::Tdbmdl_f dm;
    QTemporaryDir home;
    std::unique_ptr<app::ProgramFolder> folder;
};

} // namespace

// A register edit holding a control character: the refusal names the box and comes before the
// question whether to pass the changed name to the deals; nothing is stored, the panel keeps
// what was typed.
TEST_F(ControlCharacters, AnEditIsRefusedBeforeTheQuestionAboutTheDeals)
{
    test::addProduct(dm.FDConnection1, QStringLiteral("R01"), 0);
    // There is no where clause: the count of 1 expected after the refused save relies on R01 being
    // the only product with this value.
    db::execWrite(dm.FDConnection1,
                  QStringLiteral("update product set pr_pummyung = '볼트', pr_gukuk = 'M8', pr_tex = 'I'"));
    test::addCustomer(dm.FDConnection1, QStringLiteral("C01"), 0);
    db::execWrite(dm.FDConnection1, QStringLiteral("update customer set cu_nick = '한빛'"));
    signIn();
    // `open` is a factory, so each window is built inside the loop, after signIn() has set the
    // rights, and no two cases share one. `box` is the edit that gets the control character, and
    // `refusal` must match the whole message, including the box's Korean caption.
    const struct {
        const char *name;
        std::function<std::unique_ptr<QDialog>()> open;
        const char *list, *key, *code, *box;
        QString refusal;
        QString unchanged; // counts the stored record as it was
    } cases[] = {
        {"product", [this] { return std::make_unique<app::TProduct_f>(dm, *folder); }, "prGrid1", "pr_code", "R01",
         "edt_gukuk", QStringLiteral("'규격'에 입력할 수 없는 제어 문자(U+0001)가 있으므로 저장하지 않았습니다."),
         QStringLiteral("select count(*) from product where pr_gukuk = 'M8'")},
        {"customer", [this] { return std::make_unique<app::Tcustomer_f>(dm, *folder); }, "cuGrid1", "cu_code", "C01",
         "edt_nick", QStringLiteral("'거래처명'에 입력할 수 없는 제어 문자(U+0001)가 있으므로 저장하지 않았습니다."),
         QStringLiteral("select count(*) from customer where cu_nick = '한빛'")},
    };
    for (const auto &c : cases) {
        // Should the question about the deals appear, it would be answered Yes and its text
        // recorded, so both the message list and the stored value would give it away. It is
        // declared before the window and so outlives it.
        BoxAnswerer boxes(QMessageBox::Yes);
        std::unique_ptr<QDialog> w = c.open();
        w->show();
        // Lets the events queued by show() run before the list is searched.
        QApplication::processEvents();
        auto *list = w->findChild<grid::Grid *>(QLatin1String(c.list));
        ASSERT_NE(list, nullptr) << c.name;
        // The record is looked up by its code, so the test does not depend on the list's sort
        // order; a negative index means it was not found.
        const int r = list->model().findRecord(QLatin1String(c.key), QLatin1String(c.code));
        ASSERT_GE(r, 0) << c.name;
        // Emits the grid's signal directly instead of clicking at a position, so the record is
        // chosen whatever the layout or scroll state.
        emit list->recordClicked(r);
        button(*w, "btn_edt")->click();
        auto *box = w->findChild<QLineEdit *>(QLatin1String(c.box));
        ASSERT_NE(box, nullptr) << c.name;
        // Built on what the panel loaded: for the product "M8" becomes "M8", U+0001, "10". The
        // visible part differs from the stored value too, so a save that merely dropped the
        // control character would still be noticed.
        const QString typed = box->text() + QChar(0x01) + QStringLiteral("10");
        paste(box, typed);
        // Messages shown before the save are left out of the comparison.
        const qsizetype before = boxes.texts().size();
        button(*w, "btn_sav")->click();
        // Comparing the whole list also proves that nothing was asked before or after the refusal.
        EXPECT_EQ(boxes.texts().mid(before), QStringList{c.refusal}) << c.name;
        EXPECT_EQ(count(c.unchanged), 1) << c.name;
        EXPECT_EQ(box->text(), typed) << c.name;
        // An enabled save button shows that the panel is still in editing, so the user can correct
        // the text and save again.
        EXPECT_TRUE(button(*w, "btn_sav")->isEnabled()) << c.name;
    }
}

// A new record of the registers that insert from their boxes: a control character typed into a
// box is refused naming it, and nothing is inserted.
TEST_F(ControlCharacters, ANewRecordIsRefusedNamingTheBoxAndNothingIsInserted)
{
    signIn();
    const struct {
        const char *name;
        std::function<std::unique_ptr<QDialog>()> open;
        const char *required; // the required name box, given a fair text
        const char *box;      // the box given the control character
        QString refusal;
        QString rows;
    } cases[] = {
        {"employee", [this] { return std::make_unique<app::TEmployee_f>(dm, *folder); }, "edt_name", "edt_tel",
         QStringLiteral("'전화'에 입력할 수 없는 제어 문자(U+0001)가 있으므로 저장하지 않았습니다."),
         QStringLiteral("select count(*) from damdang")},
        {"product group", [this] { return std::make_unique<app::TProductGroup_f>(dm, *folder); }, "edt_code",
         "edt_name", QStringLiteral("'분류명'에 입력할 수 없는 제어 문자(U+0001)가 있으므로 저장하지 않았습니다."),
         QStringLiteral("select count(*) from pr_bunryu")},
        {"book", [this] { return std::make_unique<app::TBooks_f>(dm, *folder); }, "edt_name", "edt_memo",
         QStringLiteral("'메모'에 입력할 수 없는 제어 문자(U+0001)가 있으므로 저장하지 않았습니다."),
         QStringLiteral("select count(*) from books")},
        {"income or expense title", [this] { return std::make_unique<app::TAccountTitle_f>(dm, *folder); },
         "edt_code", "edt_gwamok",
         QStringLiteral("'항목'에 입력할 수 없는 제어 문자(U+0001)가 있으므로 저장하지 않았습니다."),
         QStringLiteral("select count(*) from acount")},
    };
    for (const auto &c : cases) {
        // Counted for each case because the tables need not be empty: damdang already holds the
        // employee that signIn() inserted.
        const int before = count(c.rows);
        BoxAnswerer boxes;
        std::unique_ptr<QDialog> w = c.open();
        w->show();
        QApplication::processEvents();
        button(*w, "btn_new")->click();
        auto *required = w->findChild<QLineEdit *>(QLatin1String(c.required));
        auto *box = w->findChild<QLineEdit *>(QLatin1String(c.box));
        ASSERT_TRUE(required && box) << c.name;
        // Some windows may propose a value for a new record; a proposed one is kept, and only an
        // empty box gets the fair text.
        if (required->text().isEmpty())
            paste(required, QStringLiteral("새것"));
        // A proposed code left empty by a failed read would refuse the save for another reason.
        if (auto *code = w->findChild<QLineEdit *>(QStringLiteral("edt_code")); code->text().isEmpty())
            paste(code, QStringLiteral("9001"));
        paste(box, QStringLiteral("가") + QChar(0x01) + QStringLiteral("나"));
        button(*w, "btn_sav")->click();
        // Unlike in the edit test, the list covers the window's whole life, so opening it and
        // pressing the new button must not show a message either.
        EXPECT_EQ(boxes.texts(), QStringList{c.refusal}) << c.name;
        EXPECT_EQ(count(c.rows), before) << c.name;
        EXPECT_TRUE(button(*w, "btn_sav")->isEnabled()) << c.name;
    }
}

// A workbook whose name cell holds a control character, escaped or raw: the run is refused
// before anything is written, naming column B and the sheet row.
TEST_F(ControlCharacters, ImportRefusesTheRunNamingColumnAndSheetRow)
{
    // Fills three of the eighteen columns: code, name and the one at index 14. The others stay
    // empty cells.
    auto row = [](const QString &code, const QString &name) {
        QVariantList r(18);
        r[0] = code;
        r[1] = name;
        r[14] = QStringLiteral("I");
        return r;
    };
    // The first spelling is the workbook format's own escape for U+0001, which looks harmless
    // until it is decoded; the second carries the character itself. Both must lead to the same
    // refusal.
    for (const QString &bad : {QStringLiteral("볼_x0001_트"), QStringLiteral("볼") + QChar(0x01) + QStringLiteral("트")}) {
        const int before = count(QStringLiteral("select count(*) from product"));
        auto w = std::make_unique<app::Tproduct_import_f>(dm, *folder);
        w->show();
        QApplication::processEvents();
        BoxAnswerer boxes;
        // The titles take sheet row 1, so P1 lands in row 2 and P2 in row 3. The name at index 1
        // is column B, which makes the expected place "B열 3행".
        const QString path = test::writeImportSheet(home.filePath(QStringLiteral("control.xlsx")),
                                                    QStringList(18, QStringLiteral("제목")),
                                                    {row(QStringLiteral("P1"), QStringLiteral("너트")),
                                                     row(QStringLiteral("P2"), bad)});
        // Replaces the file choice, so no file dialog opens and waits for a user.
        w->chooseWorkbook = [path](QWidget *) { return path; };
        w->btn_call->click();
        // Reading takes both rows, the bad one included; it is the import step that refuses.
        ASSERT_EQ(w->grid->recordCount(), 2) << boxes.texts().join('|').toStdString();
        // Whatever the reading step reported is skipped, so exactly one message must come from the
        // import itself.
        const qsizetype read = boxes.texts().size();
        w->btn_import->click();
        const QStringList shown = boxes.texts().mid(read);
        ASSERT_EQ(shown.size(), 1) << shown.join('|').toStdString();
        EXPECT_TRUE(shown[0].contains(QStringLiteral("오류 위치 : B열 3행."))) << shown[0].toStdString();
        EXPECT_TRUE(shown[0].contains(QStringLiteral("제어 문자(U+0001)"))) << shown[0].toStdString();
        // P1 is a good row placed before the bad one, so an unchanged count shows that it was not
        // written ahead of the refusal.
        EXPECT_EQ(count(QStringLiteral("select count(*) from product")), before);
        // Records count from zero: 1 is P2, so the grid stands on the row to be corrected.
        EXPECT_EQ(w->grid->currentRecord(), 1);
    }
}

// The write without its window refuses the same row before writing any.
TEST_F(ControlCharacters, MasterImportWriteRefusesWithoutItsWindow)
{
    // Eighteen sheet columns plus a last cell, index 18, that carries the sheet row number used in
    // messages.
    app::ImportRow good(19);
    good[0] = QStringLiteral("P1");
    good[1] = QStringLiteral("너트");
    good[14] = QStringLiteral("I");
    // These columns get a number; the loop below turns the cells still null into empty strings, so
    // no cell reaches the write as null.
    for (size_t c : {size_t(4), size_t(5), size_t(11), size_t(12), size_t(13)})
        good[c] = 0.0;
    for (size_t c = 0; c < good.size(); ++c)
        if (good[c].isNull())
            good[c] = QString();
    good[18] = 2;
    app::ImportRow bad = good;
    bad[0] = QStringLiteral("P2");
    // Index 2 is column C and the row number is set to 3, hence the expected "C열 3행"; U+007F shows
    // that the check is not limited to codes below the space.
    bad[2] = QStringLiteral("M") + QChar(0x7F);
    bad[18] = 3;
    const int before = count(QStringLiteral("select count(*) from product"));
    // The good row goes first, so the unchanged count also rules out a partly written run.
    const app::ImportWriteResult r = app::importProducts(dm.FDConnection1, {good, bad});
    EXPECT_FALSE(r.written);
    EXPECT_TRUE(r.failure.contains(QStringLiteral("오류 위치 : C열 3행."))) << r.failure.toStdString();
    EXPECT_TRUE(r.failure.contains(QStringLiteral("U+007F"))) << r.failure.toStdString();
    EXPECT_EQ(count(QStringLiteral("select count(*) from product")), before);

    // A cell's line breaks (Alt+Enter) were always taken and still are.
    app::ImportRow broken = good;
    // A new code, so the row counts as one more product: the earlier run left nothing and the
    // total must rise by exactly one.
    broken[0] = QStringLiteral("P3");
    broken[2] = QStringLiteral("M\nL");
    const app::ImportWriteResult taken = app::importProducts(dm.FDConnection1, {broken});
    EXPECT_TRUE(taken.written) << taken.failure.toStdString();
    EXPECT_EQ(count(QStringLiteral("select count(*) from product")), before + 1);
}
