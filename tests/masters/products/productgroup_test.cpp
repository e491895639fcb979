/*
 * Drives the product group window through its real widgets against a real database and checks both
 * what the user sees and what was stored. A shared fixture opens the database, signs in an
 * employee and offers helpers to add groups, open the window, pick a row and read the grid. Tests
 * mostly run the same path: store rows, open the window, click buttons, then compare message
 * boxes, grid, edit boxes, button states and table contents. Several install a trigger or a
 * constraint first, so that the database itself refuses or alters a write at a chosen moment.
 * Message boxes are answered by a BoxAnswerer, which has to exist before the click that raises
 * them.
 */
#include "masters/products/productgroup.h"

#include "app/dbmdl.h"
#include "platform/apptitle.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/grid/grid.h"
#include "platform/xlsx/workbook.h"
#include "support/boxanswerer.h"
#include "support/scenario.h"
#include "support/screenshots.h"
#include "support/testdb.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace kovantu;
using app::TProductGroup_f;
using test::BoxAnswerer;

namespace {

// Grid columns are addressed by these keys, both when reading a record's value and when setting a
// filter.
const QString F_CODE = QStringLiteral("pbGrid1TV1CODE");
const QString F_NAME = QStringLiteral("pbGrid1TV1NAME");

// Builds a name of n Korean syllables. Each is one QChar but three bytes in UTF-8, so a length cut
// made in bytes would give a different result from one made in characters.
QString hangul(int n)
{
    return QStringLiteral("가").repeated(n);
}

// GoogleTest builds a fresh fixture for each test, so rows, triggers and constraints added by one
// test are not met by the next.
class ProductGroupWindow : public ::testing::Test {
protected:
    // The order matters: the connection is opened before anything goes through db(), the sort
    // setting is written before InfoSetting, and the employee row exists before EmployeeSetting
    // asks for it by code.
    ProductGroupWindow()
    {
        setApplicationTitle(QStringLiteral("Kovantu v1.0"));
        dm.FDConnection1.open(t.settings());
        folder = std::make_unique<app::ProgramFolder>(home.path());
        db::execWrite(db(), QStringLiteral("update myinfo set ki_orderby = '코드순'"));
        dm.InfoSetting();
        db::execWrite(db(), QStringLiteral("insert into damdang (da_code, da_name, da_inout, da_belong, da_type, "
                                           "da_permission, da_product, da_product_i, da_product_e, da_product_p) "
                                           "values ('boss', '김사장', 'I', 'H', 'U', 'Y', 'Y', 'Y', 'Y', 'Y')"));
        dm.EmployeeSetting(QStringLiteral("boss"));
    }

    db::Database &db() { return dm.FDConnection1; }

    // Inserts straight into the table, bypassing the window and its checks, and returns the
    // generated pb_no. Without a name the group gets one made from its code, so "0001" becomes "분류
    // 0001".
    int addGroup(const QString &code, const QString &name = {})
    {
        return db::insertReturningKey(db(), QStringLiteral("insert into pr_bunryu (pb_code, pb_name) values (:c, :n)"),
                                      QStringLiteral("pb_no"),
                                      {{"c", code}, {"n", name.isEmpty() ? QStringLiteral("분류 ") + code : name}});
    }
    // Reads one column of a group from the table, not from the grid. The column name is pasted
    // into the SQL because an identifier cannot be bound as a parameter, so pass only literals
    // here; the key is bound.
    QString stored(const char *column, int no)
    {
        return db::scalarText(db(), QStringLiteral("select %1 from pr_bunryu where pb_no = :n").arg(QLatin1String(column)),
                              {{"n", no}});
    }

    // Events are processed once after show() so that work queued by showing the window is done
    // before the test touches it. The window is handed dm and folder from the fixture, so it
    // should not outlive the test body.
    std::unique_ptr<TProductGroup_f> open()
    {
        auto w = std::make_unique<TProductGroup_f>(dm, *folder);
        w->show();
        QApplication::processEvents();
        return w;
    }
    // Searches all records, including those a filter hides, and returns the record index or -1
    // when the code is absent.
    static int recordOf(const TProductGroup_f &w, const QString &code)
    {
        for (int r = 0; r < w.pbGrid1->recordCount(); ++r)
            if (w.pbGrid1->value(r, F_CODE).toString() == code)
                return r;
        return -1;
    }
    // Returns the codes of the records that pass the filter, in the order the grid gives them, so
    // comparisons check sorting as well as content.
    static QStringList listed(const TProductGroup_f &w)
    {
        QStringList codes;
        for (int r : w.pbGrid1->filteredRecords())
            codes << w.pbGrid1->value(r, F_CODE).toString();
        return codes;
    }
    // Focusing a record from code is not a click, so the click signal is emitted by hand to make
    // the window react as it would to the user. A failed ASSERT_GE leaves only this helper; the
    // calling test goes on.
    static void choose(TProductGroup_f &w, const QString &code)
    {
        const int r = recordOf(w, code);
        ASSERT_GE(r, 0) << code.toStdString();
        w.pbGrid1->focusRecord(r);
        emit w.pbGrid1->recordClicked(r);
    }
    // Which of 등록, 수정, 저장, 삭제 are on, and whether the boxes are.
    static QString buttons(const TProductGroup_f &w)
    {
        // Gives four digits and a sign. The tests expect "1000-" with nothing chosen, "1101-" with
        // a group chosen, "0010+" while adding and "0111+" while editing.
        QString s;
        for (const QPushButton *b : {w.btn_new, w.btn_edt, w.btn_sav, w.btn_del})
            s += b->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        return s + (w.pnl_edit->isEnabled() ? QStringLiteral("+") : QStringLiteral("-"));
    }

    // Members are destroyed in reverse order, so the test database, declared first, outlives the
    // connection held by dm, and the folder object goes before the directory it points to.
    test::TestDatabase t;
    app::Tdbmdl_f dm;
    QTemporaryDir home;
    std::unique_ptr<app::ProgramFolder> folder;
};

TEST_F(ProductGroupWindow, ProposesFourDigitCodesFromTheFocusedRow)
{
    {
        SCOPED_TRACE("empty table");
        auto w = open();
        w->btn_new->click();
        EXPECT_EQ(w->edt_code->text(), QStringLiteral("0001"));
    }
    // The stored codes leave a gap at 0003, which is what tells the two ways of proposing a code
    // apart.
    for (const QString &code : {QStringLiteral("0001"), QStringLiteral("0002"), QStringLiteral("0004")})
        addGroup(code);
    struct Case {
        const char *focused;
        bool fill;
        const char *proposed;
    };
    // Starting from 0001 with the box ticked, 0002 is taken and 0003 is the first free code.
    // Unticked, the proposal goes past the highest code, 0004, to 0005. Nothing is saved, so both
    // cases see the same three rows.
    for (const Case &c : {Case{"0001", true, "0003"}, Case{"0001", false, "0005"}}) {
        SCOPED_TRACE(c.proposed);
        auto w = open();
        EXPECT_TRUE(w->chb_fill->isChecked()); // ticked whenever the window opens
        w->pbGrid1->focusRecord(recordOf(*w, QLatin1String(c.focused)));
        w->chb_fill->setChecked(c.fill);
        w->btn_new->click();
        EXPECT_EQ(w->edt_code->text(), QLatin1String(c.proposed));
        EXPECT_EQ(buttons(*w), QStringLiteral("0010+"));
    }
}

// Checks that the window takes the key of the row it inserted rather than the highest key in the
// table. The trigger's own insert of 9999 fires the trigger again, but the condition on 0002 stops
// it there.
TEST_F(ProductGroupWindow, SavesANewGroupWithItsOwnKeyAndTheNameCut)
{
    addGroup(QStringLiteral("0001"));
    // Another computer's group inserted right after ours: its key is the larger one.
    db::execDirect(db(), QStringLiteral("CREATE TRIGGER T_TEST_OTHER FOR pr_bunryu AFTER INSERT AS BEGIN "
                                        "IF (NEW.pb_code = '0002') THEN "
                                        "INSERT INTO pr_bunryu (pb_code, pb_name) VALUES ('9999', '남의 분류'); END"));
    auto w = open();
    EXPECT_EQ(buttons(*w), QStringLiteral("1000-"));
    w->btn_new->click();
    ASSERT_EQ(w->edt_code->text(), QStringLiteral("0002"));
    // Eleven syllables are one more than the ten expected back from the table, the grid and the
    // edit box alike.
    w->edt_name->setText(hangul(11));
    BoxAnswerer boxes;
    w->btn_sav->click();
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();

    const int mine = db::scalarInt(db(), QStringLiteral("select pb_no from pr_bunryu where pb_code = '0002'"));
    // The highest key belongs to row 9999, so a save that looked up max(pb_no) would have picked
    // the wrong group.
    EXPECT_LT(mine, db::scalarInt(db(), QStringLiteral("select max(pb_no) from pr_bunryu")));
    EXPECT_EQ(w->no, mine);
    EXPECT_EQ(stored("pb_name", mine), hangul(10));
    const int r = recordOf(*w, QStringLiteral("0002"));
    ASSERT_GE(r, 0);
    EXPECT_EQ(w->pbGrid1->currentRecord(), r);
    EXPECT_EQ(w->pbGrid1->value(r, F_NAME).toString(), hangul(10));
    EXPECT_EQ(w->edt_name->text(), hangul(10));
    EXPECT_EQ(buttons(*w), QStringLiteral("1000-"));
}

// Covers both ways a duplicate comes to light: the look-up before the write, and the unique index
// during it. Either way the user gets the same message, the typed code stays and the window
// remains in its add or edit mode. The trigger turns RACE into 0100 as the row is written, so the
// look-up finds no RACE but the index still collides.
TEST_F(ProductGroupWindow, RefusesADuplicateCodeAsStoredAndAfterTheIndexRefusesIt)
{
    const int taken = addGroup(QStringLiteral("ABCDEFGHIJKLMNOPQRST"), QStringLiteral("긴 코드"));
    const int other = addGroup(QStringLiteral("0100"));
    // A code that only the unique index finds taken: another computer stored it after the look-up.
    db::execDirect(db(), QStringLiteral("CREATE TRIGGER T_TEST_RACE FOR pr_bunryu BEFORE INSERT OR UPDATE AS BEGIN "
                                        "IF (NEW.pb_code = 'RACE') THEN NEW.pb_code = '0100'; END"));
    struct Case {
        const char *trace;
        bool edit;
        QString typed;
    };
    const Case cases[] = {
        {"new, equal to a stored code", false, QStringLiteral("0100")},
        {"new, refused by the unique index", false, QStringLiteral("RACE")},
        {"edit, changed to another group's code", true, QStringLiteral("0100")},
        {"edit, refused by the unique index", true, QStringLiteral("RACE")},
    };
    // Each refusal must leave the table untouched, since the next case relies on the same two
    // rows.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.trace);
        auto w = open();
        if (c.edit) {
            choose(*w, QStringLiteral("ABCDEFGHIJKLMNOPQRST"));
            w->btn_edt->click();
        } else {
            w->btn_new->click();
            w->edt_name->setText(QStringLiteral("새 분류"));
        }
        w->edt_code->setText(c.typed);
        BoxAnswerer boxes;
        w->btn_sav->click();
        EXPECT_EQ(boxes.texts(), QStringList{app::kProductGroupDuplicateCode});
        EXPECT_EQ(db::scalarInt(db(), QStringLiteral("select count(*) from pr_bunryu")), 2);
        EXPECT_EQ(stored("pb_code", taken), QStringLiteral("ABCDEFGHIJKLMNOPQRST"));
        EXPECT_EQ(w->edt_code->text(), c.typed);
        EXPECT_TRUE(w->btn_sav->isEnabled());
        EXPECT_EQ(w->InsEdtCheck, c.edit ? QStringLiteral("e") : QStringLiteral("i"));
    }
    // The box takes no more than the column holds; the rule itself compares the cut code, so
    // the group import cannot store a long code that cuts to a taken one either.
    EXPECT_TRUE(app::isProductGroupCodeTaken(db(), QStringLiteral("ABCDEFGHIJKLMNOPQRSTUV")));
    // This code is also twenty characters long and differs only in the last one, so it shows that
    // the comparison uses the full width and does not match on a shorter prefix.
    EXPECT_FALSE(app::isProductGroupCodeTaken(db(), QStringLiteral("ABCDEFGHIJKLMNOPQRSU")));
    {
        auto w = open();
        w->btn_new->click();
        w->edt_code->setText(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUV"));
        EXPECT_EQ(w->edt_code->text(), QStringLiteral("ABCDEFGHIJKLMNOPQRST"));
    }
    {
        SCOPED_TRACE("edit that keeps the code runs no duplicate check");
        auto w = open();
        // The group's own row already holds 0100, so a check that counted it would refuse this
        // plain rename.
        choose(*w, QStringLiteral("0100"));
        w->btn_edt->click();
        w->edt_name->setText(QStringLiteral("바뀐 이름"));
        BoxAnswerer boxes;
        w->btn_sav->click();
        EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
        EXPECT_EQ(stored("pb_name", other), QStringLiteral("바뀐 이름"));
        EXPECT_EQ(w->pbGrid1->value(recordOf(*w, QStringLiteral("0100")), F_NAME).toString(),
                  QStringLiteral("바뀐 이름"));
        EXPECT_EQ(buttons(*w), QStringLiteral("1000-"));
    }
}

TEST_F(ProductGroupWindow, EmptyBoxesAreRefusedBeforeAnyWrite)
{
    auto w = open();
    w->btn_new->click();
    w->edt_name->setText(QStringLiteral(" ")); // a blank counts as filled
    // The new button has already proposed a code, so the box must be cleared to make it the one
    // that is missing.
    w->edt_code->clear();
    BoxAnswerer boxes;
    w->btn_sav->click();
    EXPECT_EQ(boxes.texts(), QStringList{app::kProductGroupRequired});
    EXPECT_EQ(db::scalarInt(db(), QStringLiteral("select count(*) from pr_bunryu")), 0);
    EXPECT_TRUE(w->btn_sav->isEnabled());
}

// Runs the delete three times on the same group: failing in the database, declined by the user,
// and carried out. The first two must leave everything as it was, or the last would have nothing
// to prove.
TEST_F(ProductGroupWindow, DeletingAGroupTakesItOffItsProductsInOneTransaction)
{
    const int group = addGroup(QStringLiteral("0001"), QStringLiteral("식품"));
    const int keep = addGroup(QStringLiteral("0002"), QStringLiteral("잡화"));
    std::vector<int> products;
    for (int i = 0; i < 5; ++i) {
        products.push_back(test::addProduct(db(), QStringLiteral("P%1").arg(i), 0));
        db::execWrite(db(), QStringLiteral("update product set pr_pb_no = :g where pr_no = :p"),
                      {{"g", group}, {"p", products.back()}});
    }
    // A product in another group shows that the delete clears only the products of the group being
    // removed.
    const int elsewhere = test::addProduct(db(), QStringLiteral("Q1"), 0);
    db::execWrite(db(), QStringLiteral("update product set pr_pb_no = :g where pr_no = :p"), {{"g", keep}, {"p", elsewhere}});
    // Queries the table anew on each call, so the same lambda serves before and after every
    // attempt.
    auto grouped = [&] {
        return db::scalarInt(db(), QStringLiteral("select count(*) from product where pr_pb_no = :g"), {{"g", group}});
    };

    {
        SCOPED_TRACE("a failing delete keeps the products' group, the row and the panel");
        db::execDirect(db(), QStringLiteral("CREATE EXCEPTION E_TEST_BOOM 'boom'"));
        // The exception fires when the group row is deleted. If the products had been cleared in a
        // transaction of their own, that change would survive and grouped() would no longer be 5.
        db::execDirect(db(), QStringLiteral("CREATE TRIGGER T_TEST_BOOM FOR pr_bunryu BEFORE DELETE AS BEGIN "
                                            "EXCEPTION E_TEST_BOOM; END"));
        auto w = open();
        choose(*w, QStringLiteral("0001"));
        EXPECT_EQ(buttons(*w), QStringLiteral("1101-"));
        EXPECT_EQ(w->edt_name->text(), QStringLiteral("식품"));
        BoxAnswerer boxes(QMessageBox::Yes);
        w->btn_del->click();
        // Two boxes are expected in this order: the confirmation, answered Yes, then the failure
        // message.
        EXPECT_EQ(boxes.texts(), (QStringList{QStringLiteral("정말로 삭제 하시겠습니까?"), app::kProductGroupDeleteFailed}));
        EXPECT_EQ(grouped(), 5);
        EXPECT_EQ(listed(*w), (QStringList{"0001", "0002"}));
        EXPECT_EQ(w->edt_name->text(), QStringLiteral("식품"));
        EXPECT_EQ(buttons(*w), QStringLiteral("1101-"));
        // The trigger has to go, or the successful delete at the end would fail too.
        db::execDirect(db(), QStringLiteral("DROP TRIGGER T_TEST_BOOM"));
    }
    {
        SCOPED_TRACE("No keeps everything");
        auto w = open();
        choose(*w, QStringLiteral("0001"));
        BoxAnswerer no(QMessageBox::No);
        w->btn_del->click();
        EXPECT_EQ(grouped(), 5);
    }
    auto w = open();
    choose(*w, QStringLiteral("0001"));
    BoxAnswerer boxes(QMessageBox::Yes);
    w->btn_del->click();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("정말로 삭제 하시겠습니까?")});
    EXPECT_EQ(grouped(), 0);
    for (int p : products)
        EXPECT_EQ(db::scalarInt(db(), QStringLiteral("select pr_pb_no from product where pr_no = :p"), {{"p", p}}), 0);
    EXPECT_EQ(db::scalarInt(db(), QStringLiteral("select pr_pb_no from product where pr_no = :p"), {{"p", elsewhere}}), keep);
    // Five products from the group and one from elsewhere: they lose their group but are not
    // deleted.
    EXPECT_EQ(db::scalarInt(db(), QStringLiteral("select count(*) from product")), 6);
    EXPECT_EQ(db::scalarInt(db(), QStringLiteral("select count(*) from pr_bunryu where pb_no = :g"), {{"g", group}}), 0);
    EXPECT_EQ(listed(*w), QStringList{"0002"});
    EXPECT_EQ(buttons(*w), QStringLiteral("1000-"));
    EXPECT_TRUE(w->edt_name->text().isEmpty());
}

// The constraint refuses exactly one name, so the save passes the window's own checks and fails
// only in the database. Grid and table must keep the old name while the boxes keep the typed text,
// letting the user correct it and save again.
TEST_F(ProductGroupWindow, AFailedSaveSaysSoAndKeepsWhatWasTyped)
{
    const int group = addGroup(QStringLiteral("0001"), QStringLiteral("원래"));
    db::execDirect(db(), QStringLiteral("ALTER TABLE pr_bunryu ADD CONSTRAINT CK_TEST_BOOM CHECK (pb_name IS DISTINCT FROM '폭발')"));
    for (bool edit : {false, true}) {
        SCOPED_TRACE(edit ? "edit" : "new");
        auto w = open();
        if (edit) {
            choose(*w, QStringLiteral("0001"));
            w->btn_edt->click();
        } else {
            w->btn_new->click();
        }
        w->edt_name->setText(QStringLiteral("폭발"));
        // Read before saving because it differs by case: the proposed code when adding, 0001 when
        // editing.
        const QString typedCode = w->edt_code->text();
        BoxAnswerer boxes;
        w->btn_sav->click();
        EXPECT_EQ(boxes.texts(), QStringList{app::kProductGroupSaveFailed});
        EXPECT_EQ(db::scalarInt(db(), QStringLiteral("select count(*) from pr_bunryu")), 1);
        EXPECT_EQ(stored("pb_name", group), QStringLiteral("원래"));
        EXPECT_EQ(listed(*w), QStringList{"0001"});
        EXPECT_EQ(w->pbGrid1->value(0, F_NAME).toString(), QStringLiteral("원래"));
        EXPECT_EQ(w->edt_name->text(), QStringLiteral("폭발"));
        EXPECT_EQ(w->edt_code->text(), typedCode);
        EXPECT_EQ(buttons(*w), edit ? QStringLiteral("0111+") : QStringLiteral("0010+"));
    }
}

// The second connection changes the name after the edit has begun, so the window is working from
// an outdated row. Unlike a failed save, the typed name is given up here and the stored one
// replaces it in both the box and the grid.
TEST_F(ProductGroupWindow, AnEditAnotherComputerOvertookShowsTheStoredGroup)
{
    const int group = addGroup(QStringLiteral("0001"), QStringLiteral("원래"));
    auto w = open();
    choose(*w, QStringLiteral("0001"));
    w->btn_edt->click();
    w->edt_name->setText(QStringLiteral("내 이름"));
    auto other = t.openAnother();
    db::execWrite(*other, QStringLiteral("update pr_bunryu set pb_name = '남의 이름' where pb_no = :g"), {{"g", group}});
    BoxAnswerer boxes;
    w->btn_sav->click();
    EXPECT_EQ(boxes.texts(), QStringList{app::kRecordChangedElsewhere});
    EXPECT_EQ(stored("pb_name", group), QStringLiteral("남의 이름"));
    EXPECT_EQ(w->edt_name->text(), QStringLiteral("남의 이름"));
    EXPECT_EQ(w->pbGrid1->value(recordOf(*w, QStringLiteral("0001")), F_NAME).toString(), QStringLiteral("남의 이름"));
}

// Checks that the characters % and _ are matched as themselves. As wildcards either would match
// all four names, but each is expected to find only the one group whose name contains it.
TEST_F(ProductGroupWindow, SearchesByNameOrCodeLiterally)
{
    addGroup(QStringLiteral("0010"), QStringLiteral("식품"));
    addGroup(QStringLiteral("0101"), QStringLiteral("100% 면"));
    addGroup(QStringLiteral("0200"), QStringLiteral("음식_기타"));
    addGroup(QStringLiteral("A01"), QStringLiteral("잡화"));
    auto w = open();
    EXPECT_EQ(w->cmb_find->currentText(), QStringLiteral("분류명으로"));
    EXPECT_EQ(w->pbGrid1->currentRecord(), w->pbGrid1->filteredRecords().back()); // the last row
    struct Case {
        int mode;
        const char *text;
        QStringList codes;
    };
    // Mode 0 searches names and mode 1 searches codes. For "01", 0010 matches in its middle, 0101
    // twice and A01 at its end, while 0200 has no such pair. An empty text lists everything.
    const Case cases[] = {
        {0, "식", {"0010", "0200"}},
        {0, "%", {"0101"}},
        {0, "_", {"0200"}},
        {0, "", {"0010", "0101", "0200", "A01"}},
        {1, "01", {"0010", "0101", "A01"}},
        {1, "a0", {"A01"}}, // CONTAINING ignores case
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        w->cmb_find->setCurrentIndex(c.mode);
        w->edt_find->setText(QString::fromUtf8(c.text));
        w->btn_find->click();
        EXPECT_EQ(listed(*w), c.codes);
    }
    // The last search left only A01, so four rows show that this button drops the search.
    w->btn_all->click();
    EXPECT_EQ(listed(*w).size(), 4);

    db::execWrite(db(), QStringLiteral("update myinfo set ki_orderby = '제품순'"));
    // The changed sort setting is loaded through InfoSetting, and the window that is already open
    // follows it at its next listing.
    dm.InfoSetting();
    w->btn_all->click();
    EXPECT_EQ(listed(*w), (QStringList{"0101", "0010", "0200", "A01"})); // "1" < "식" < "음" < "잡"
}

// Follows the rows from the filtered grid through importRows into a workbook, then reads the file
// back.
TEST_F(ProductGroupWindow, ImportLayoutHoldsTheFilteredRowsWithCodesAsText)
{
    // Makes codes 0012, 0022, 0032, 0042 and 0052; the first three are named 식품1 to 식품3 and the
    // other two 잡화4 and 잡화5, so the filter keeps three.
    for (int i = 1; i <= 5; ++i)
        addGroup(QStringLiteral("00%1").arg(i * 10 + 2), i <= 3 ? QStringLiteral("식품%1").arg(i) : QStringLiteral("잡화%1").arg(i));
    auto w = open();
    w->pbGrid1->setFilterText(F_NAME, QStringLiteral("식품"));
    ASSERT_EQ(listed(*w).size(), 3);
    int steps = 0;
    // The callback runs once for each exported row, so three calls match the three filtered rows.
    const auto rows = w->importRows([&steps] { ++steps; });
    EXPECT_EQ(steps, 3);
    const QString path = home.filePath(QStringLiteral("groups.xlsx"));
    ASSERT_TRUE(app::writeProductGroupImportWorkbook(path, rows));

    xlsx::WorkbookReader sheet;
    ASSERT_TRUE(sheet.open(path));
    // One heading row plus three groups.
    ASSERT_EQ(sheet.rowCount(), 4);
    EXPECT_EQ(sheet.cell(0, 0).text, QStringLiteral("코드"));
    EXPECT_EQ(sheet.cell(0, 1).text, QStringLiteral("분류명"));
    // Codes must be text cells, because a numeric cell would turn 0012 into 12 and lose the
    // leading zeros.
    EXPECT_EQ(sheet.cell(1, 0).kind, xlsx::Cell::Text);
    EXPECT_EQ(sheet.cell(1, 0).text, QStringLiteral("0012"));
    EXPECT_EQ(sheet.cell(3, 0).text, QStringLiteral("0032"));
    EXPECT_EQ(sheet.cell(3, 1).text, QStringLiteral("식품3"));
}

// Captures the window in the middle of an edit, when the boxes are enabled and filled. It checks
// only that the image could be written, not what it looks like.
TEST_F(ProductGroupWindow, Screenshot)
{
    addGroup(QStringLiteral("0001"), QStringLiteral("식품"));
    addGroup(QStringLiteral("0002"), QStringLiteral("음료"));
    addGroup(QStringLiteral("0004"), QStringLiteral("생활용품"));
    auto w = open();
    choose(*w, QStringLiteral("0002"));
    w->btn_edt->click();
    EXPECT_TRUE(w->grab().save(test::screenshotPath("productgroup_register.png")));
}

} // namespace
