/*
 * Drives the account title window against a test database and checks both what the window shows
 * and what the table holds afterwards. The fixture opens the data module's connection, adds one
 * employee with rights and one without, and offers helpers that open the window, pick a title by
 * its code and sum up the button states. A test first prepares rows, a trigger or a constraint,
 * then opens the window and works its widgets while a BoxAnswerer records the message boxes. The
 * table starts with four titles, 0001 to 0004, so an expected count is four plus whatever the test
 * added.
 */
#include "books/accounttitle.h"

#include "app/dbmdl.h"
#include "books/titlerecord.h"
#include "platform/apptitle.h"
#include "platform/db/query.h"
#include "platform/grid/grid.h"
#include "platform/xlsx/workbook.h"
#include "support/boxanswerer.h"
#include "support/scenario.h"
#include "support/screenshots.h"
#include "support/testdb.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace kovantu;
using app::TAccountTitle_f;
using test::BoxAnswerer;

namespace {

// Column names as acGrid1 knows them. They are the keys for value() and setFilterText(), so a
// renamed grid column has to be renamed here too.
const QString F_CODE = QStringLiteral("acGrid1TV1code");
const QString F_NAME = QStringLiteral("acGrid1TV1gwamok");
const QString F_WON = QStringLiteral("acGrid1TV1WON");

// Tests run as boss, whose account title rights are all 'Y', until they call dm.EmployeeSetting()
// again; guest has 'N' in the same columns. GoogleTest builds a new fixture for each test, so
// rows, triggers and constraints are set up again where they are needed.
class AccountTitleWindow : public ::testing::Test {
protected:
    AccountTitleWindow()
    {
        setApplicationTitle(QStringLiteral("Kovantu v1.0"));
        // The connection has to be open before anything else here, because the statements below
        // and db() go through it.
        dm.FDConnection1.open(t.settings());
        folder = std::make_unique<app::ProgramFolder>(home.path());
        // Stored before InfoSetting() is called, as the expected lists in the tests are in code
        // order.
        db::execWrite(db(), QStringLiteral("update myinfo set ki_orderby = '코드순'"));
        dm.InfoSetting();
        addEmployee(QStringLiteral("boss"), 'Y');
        addEmployee(QStringLiteral("guest"), 'N');
        // The employee's row must exist by now, so this follows both inserts.
        dm.EmployeeSetting(QStringLiteral("boss"));
    }

    db::Database &db() { return dm.FDConnection1; }

    // The single letter in right goes into all four da_accounttitle columns, so an employee made
    // here has either every one of these rights or none. The code doubles as the name.
    void addEmployee(const QString &code, char right)
    {
        const QString r = QString(QLatin1Char(right));
        db::execWrite(db(), QStringLiteral("insert into damdang (da_code, da_name, da_inout, da_belong, da_type, "
                                           "da_permission, da_accounttitle, da_accounttitle_i, da_accounttitle_e, "
                                           "da_accounttitle_p) values (:c, :c, 'I', 'H', 'U', 'Y', :r, :r, :r, :r)"),
                      {{"c", code}, {"r", r}});
    }
    // Returns the ac_no of the inserted row, which stored() and the direct updates use to find the
    // title again even after its code or name has changed.
    int addTitle(const QString &code, const QString &name, double won = 0)
    {
        return db::insertReturningKey(db(), QStringLiteral("insert into acount (ac_code, ac_gwamok, ac_won) "
                                                           "values (:c, :n, :w)"),
                                      QStringLiteral("ac_no"), {{"c", code}, {"n", name}, {"w", won}});
    }
    // Reads the table directly, so a test can tell a saved value from one that is merely
    // displayed. The column name is pasted into the statement and must be a literal from the test;
    // the key is bound as a parameter.
    QString stored(const char *column, int no)
    {
        return db::scalarText(db(), QStringLiteral("select %1 from acount where ac_no = :n").arg(QLatin1String(column)),
                              {{"n", no}});
    }
    int titles() { return db::scalarInt(db(), QStringLiteral("select count(*) from acount")); }

    // Handles the events that show() leaves pending, so the list and the buttons have settled
    // before a test looks at them. The caller owns the window; letting it go out of scope closes
    // it, which several tests use to start again with fresh data.
    std::unique_ptr<TAccountTitle_f> open()
    {
        auto w = std::make_unique<TAccountTitle_f>(dm, *folder);
        w->show();
        QApplication::processEvents();
        return w;
    }
    // Gives the index of the first record with this code, or -1 if there is none. It runs over
    // recordCount(), while listed() goes by filteredRecords(), so use listed() to check a search
    // or a filter.
    static int recordOf(const TAccountTitle_f &w, const QString &code)
    {
        for (int r = 0; r < w.acGrid1->recordCount(); ++r)
            if (w.acGrid1->value(r, F_CODE).toString() == code)
                return r;
        return -1;
    }
    static QStringList listed(const TAccountTitle_f &w)
    {
        QStringList codes;
        for (int r : w.acGrid1->filteredRecords())
            codes << w.acGrid1->value(r, F_CODE).toString();
        return codes;
    }
    // Picks a title the way a click would: focus moves to the record first, then the signal is
    // sent by hand because no mouse event takes place. ASSERT_GE needs a function returning void,
    // and when it fails it leaves just this helper; the calling test goes on.
    static void choose(TAccountTitle_f &w, const QString &code)
    {
        const int r = recordOf(w, code);
        ASSERT_GE(r, 0) << code.toStdString();
        w.acGrid1->focusRecord(r);
        emit w.acGrid1->recordClicked(r);
    }
    // Which of 등록, 수정, 저장, 삭제 are on, and whether the panel is.
    static QString buttons(const TAccountTitle_f &w)
    {
        // For example "1101-" means new, edit and delete are on, save is off and the panel is
        // disabled, as after choosing a title; "0010+" is the state while a new one is being
        // typed.
        QString s;
        for (const QPushButton *b : {w.btn_new, w.btn_edt, w.btn_sav, w.btn_del})
            s += b->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        return s + (w.pnl_edit->isEnabled() ? QStringLiteral("+") : QStringLiteral("-"));
    }

    // Members are destroyed in reverse order: the folder object goes before its temporary
    // directory, and the data module with its connection before the test database. Keep t first
    // and home ahead of folder.
    test::TestDatabase t;
    app::Tdbmdl_f dm;
    QTemporaryDir home;
    std::unique_ptr<app::ProgramFolder> folder;
};

// Follows one new title from the proposed code to the stored row. The trigger makes the largest
// key belong to a different row, so a window that looked up its new key with max(ac_no) would end
// up on 9999. The trigger's own insert has code 9999, fails the condition and does not set off
// another.
TEST_F(AccountTitleWindow, RegistersATitleThroughTheWidgetsWithItsOwnKey)
{
    // Another computer's title inserted right after ours: its key is the larger one.
    db::execDirect(db(), QStringLiteral("CREATE TRIGGER T_TEST_OTHER FOR acount AFTER INSERT AS BEGIN "
                                        "IF (NEW.ac_code = '0005') THEN "
                                        "INSERT INTO acount (ac_code, ac_gwamok) VALUES ('9999', '남의 항목'); END"));
    auto w = open();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("금전출납 항목 관리"));
    EXPECT_EQ(listed(*w), (QStringList{"0001", "0002", "0003", "0004"}));
    EXPECT_EQ(buttons(*w), QStringLiteral("1000-"));
    EXPECT_EQ(w->cmb_find->currentText(), QStringLiteral("항목으로"));

    QTest::mouseClick(w->btn_new, Qt::LeftButton);
    EXPECT_EQ(w->edt_code->text(), QStringLiteral("0005")); // from the focused last row
    EXPECT_EQ(buttons(*w), QStringLiteral("0010+"));
    // Hangul arrives through the input method, as from a Korean keyboard.
    QInputMethodEvent typed;
    typed.setCommitString(QStringLiteral("유류대가 아주 길게 적힌 항목 이름"));
    QApplication::sendEvent(w->edt_gwamok, &typed);
    EXPECT_EQ(w->edt_gwamok->text(), QStringLiteral("유류대가 아주 길게 ")); // 19 bytes: the next syllable would make 21
    // The amount box already holds a value; selecting it lets the typed digits replace it instead
    // of being added to it.
    w->ced_won->selectAll();
    QTest::keyClicks(w->ced_won, QStringLiteral("35000"));
    // Created before the click, since a message box would otherwise wait for an answer and block
    // the test. The same order is kept wherever a box may appear.
    BoxAnswerer boxes;
    QTest::mouseClick(w->btn_sav, Qt::LeftButton);
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();

    const int mine = db::scalarInt(db(), QStringLiteral("select ac_no from acount where ac_code = '0005'"));
    // Proves that the trigger really added a row with a larger key; without that, the next check
    // would show nothing.
    EXPECT_LT(mine, db::scalarInt(db(), QStringLiteral("select max(ac_no) from acount")));
    EXPECT_EQ(w->no, mine);
    EXPECT_EQ(stored("ac_gwamok", mine), QStringLiteral("유류대가 아주 길게 "));
    EXPECT_EQ(stored("ac_won", mine).toDouble(), 35000);
    // The saved row must be in the list and focused without the window being opened again, and the
    // panel must show the shortened name as it was stored.
    const int r = recordOf(*w, QStringLiteral("0005"));
    ASSERT_GE(r, 0);
    EXPECT_EQ(w->acGrid1->currentRecord(), r);
    EXPECT_EQ(w->acGrid1->value(r, F_WON).toDouble(), 35000);
    EXPECT_EQ(w->edt_gwamok->text(), QStringLiteral("유류대가 아주 길게 "));
    EXPECT_EQ(buttons(*w), QStringLiteral("1000-"));
}

TEST_F(AccountTitleWindow, BuiltInTitlesRefuseEditAndDeleteBeforeTheRights)
{
    // Both employees must get the same two refusals. For guest this shows the order of the checks,
    // because a rights check coming first would have produced the rights message instead.
    for (const char *employee : {"boss", "guest"}) {
        SCOPED_TRACE(employee);
        dm.EmployeeSetting(QLatin1String(employee));
        auto w = open();
        choose(*w, QStringLiteral("0002"));
        EXPECT_EQ(buttons(*w), QStringLiteral("1101-")); // on, and refusing when pressed
        BoxAnswerer boxes(QMessageBox::Yes);
        w->btn_edt->click();
        w->btn_del->click();
        // The answerer would say Yes to a delete question, yet no such question appears in the
        // list, so the refusal comes before it and all four titles remain.
        EXPECT_EQ(boxes.texts(), (QStringList{app::kAccountTitleEditBuiltIn, app::kAccountTitleDeleteBuiltIn}));
        EXPECT_EQ(w->InsEdtCheck, QStringLiteral("i"));
        EXPECT_EQ(buttons(*w), QStringLiteral("1101-"));
        EXPECT_EQ(titles(), 4);
        EXPECT_EQ(listed(*w).size(), 4);
    }
    // An ordinary title reaches the rights check.
    addTitle(QStringLiteral("100001"), QStringLiteral("임대료"));
    // The loop's last pass left guest as the current employee, so this press gets past the
    // built-in check and stops at the missing right.
    auto w = open();
    choose(*w, QStringLiteral("100001"));
    BoxAnswerer boxes;
    w->btn_edt->click();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("사용 권한이 제한 되어있습니다. 선택한 기능을 사용할 수 없습니다.")});
}

TEST_F(AccountTitleWindow, ATitleUsedByOneRowIsRefusedUntilTheRowIsGone)
{
    const int title = addTitle(QStringLiteral("100001"), QStringLiteral("유류대"));
    const int row = test::addCashRow(db(), 0, QStringLiteral("E"), 0, 0, 1000);
    // The cash row refers to the title by its key ac_no, not by its code. This one reference is
    // enough to block the delete.
    db::execWrite(db(), QStringLiteral("update sugum set su_gmcode = :t where su_no = :s"), {{"t", title}, {"s", row}});
    {
        auto w = open();
        choose(*w, QStringLiteral("100001"));
        BoxAnswerer boxes(QMessageBox::Yes);
        w->btn_del->click();
        EXPECT_EQ(boxes.texts(), QStringList{app::kAccountTitleInUse}); // no question before it
        EXPECT_EQ(titles(), 5);
        EXPECT_GE(recordOf(*w, QStringLiteral("100001")), 0);
    }
    db::execWrite(db(), QStringLiteral("delete from sugum where su_no = :s"), {{"s", row}});
    auto w = open();
    choose(*w, QStringLiteral("100001"));
    BoxAnswerer boxes(QMessageBox::Yes);
    w->btn_del->click();
    // With the row gone the same press now asks first, and the Yes removes the title from the
    // table and the list, empties the panel and leaves just the new button on.
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("정말로 삭제 하시겠습니까?")});
    EXPECT_EQ(titles(), 4);
    EXPECT_EQ(recordOf(*w, QStringLiteral("100001")), -1);
    EXPECT_TRUE(w->edt_gwamok->text().isEmpty());
    EXPECT_EQ(buttons(*w), QStringLiteral("1000-"));
}

TEST_F(AccountTitleWindow, TwoComputersEditingOneTitle)
{
    const int title = addTitle(QStringLiteral("100001"), QStringLiteral("임대료"), 500000);
    // A second connection to the same database plays the other computer. Its writes come after the
    // edit button was pressed, so the window still holds the older values when it saves.
    auto other = t.openAnother();
    {
        SCOPED_TRACE("different columns: both changes stay");
        auto w = open();
        choose(*w, QStringLiteral("100001"));
        w->btn_edt->click();
        w->edt_gwamok->setText(QStringLiteral("사무실 임대료"));
        // The window read 500000 and its user changes the name alone. A save that wrote every
        // column would put 500000 back; the stored 600000 shows that the untouched amount is left
        // out.
        db::execWrite(*other, QStringLiteral("update acount set ac_won = 600000 where ac_no = :n"), {{"n", title}});
        BoxAnswerer boxes;
        w->btn_sav->click();
        EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
        EXPECT_EQ(stored("ac_gwamok", title), QStringLiteral("사무실 임대료"));
        EXPECT_EQ(stored("ac_won", title).toDouble(), 600000);
        // The list shows the row as stored, the other computer's amount included.
        EXPECT_EQ(w->acGrid1->value(recordOf(*w, QStringLiteral("100001")), F_WON).toDouble(), 600000);
    }
    {
        SCOPED_TRACE("the same column: refused, the stored title shown");
        auto w = open();
        choose(*w, QStringLiteral("100001"));
        w->btn_edt->click();
        w->edt_gwamok->setText(QStringLiteral("내 이름"));
        // The window began from the name saved by the block above, and the stored name no longer
        // equals it at save time. The save is refused, and both the panel and the list row take
        // over the other computer's name, so the text typed here is dropped.
        db::execWrite(*other, QStringLiteral("update acount set ac_gwamok = '창고 임대료' where ac_no = :n"), {{"n", title}});
        BoxAnswerer boxes;
        w->btn_sav->click();
        EXPECT_EQ(boxes.texts(), QStringList{app::kRecordChangedElsewhere});
        EXPECT_EQ(stored("ac_gwamok", title), QStringLiteral("창고 임대료"));
        EXPECT_EQ(w->edt_gwamok->text(), QStringLiteral("창고 임대료"));
        EXPECT_EQ(w->acGrid1->value(recordOf(*w, QStringLiteral("100001")), F_NAME).toString(),
                  QStringLiteral("창고 임대료"));
    }
}

TEST_F(AccountTitleWindow, AFailedSaveOrDeleteSaysSoAndKeepsThePanel)
{
    const int title = addTitle(QStringLiteral("100001"), QStringLiteral("원래"), 10);
    // Makes the database itself reject one particular name, which passes the window's own input
    // checks. The existing title satisfies the constraint, so it can be added to the filled table.
    db::execDirect(db(), QStringLiteral("ALTER TABLE acount ADD CONSTRAINT CK_TEST_BOOM CHECK (ac_gwamok IS DISTINCT FROM '폭발')"));
    for (bool edit : {false, true}) {
        SCOPED_TRACE(edit ? "edit" : "new");
        auto w = open();
        if (edit) {
            choose(*w, QStringLiteral("100001"));
            w->btn_edt->click();
        } else {
            w->btn_new->click();
        }
        w->edt_gwamok->setText(QStringLiteral("폭발"));
        // Holds the proposed code in the new case and 100001 in the edit case. Comparing it after
        // the failure shows that the panel was not reloaded, so the user can correct the name and
        // press save again.
        const QString typedCode = w->edt_code->text();
        BoxAnswerer boxes;
        w->btn_sav->click();
        EXPECT_EQ(boxes.texts(), QStringList{app::kAccountTitleSaveFailed});
        EXPECT_EQ(titles(), 5);
        EXPECT_EQ(stored("ac_gwamok", title), QStringLiteral("원래"));
        EXPECT_EQ(listed(*w).size(), 5);
        EXPECT_EQ(w->acGrid1->value(recordOf(*w, QStringLiteral("100001")), F_NAME).toString(), QStringLiteral("원래"));
        EXPECT_EQ(w->edt_gwamok->text(), QStringLiteral("폭발"));
        EXPECT_EQ(w->edt_code->text(), typedCode);
        // A failed save stays in the mode it was in: save and the panel remain on, and an edit
        // also keeps its edit and delete buttons.
        EXPECT_EQ(buttons(*w), edit ? QStringLiteral("0111+") : QStringLiteral("0010+"));
    }

    // The exception must exist before the trigger that names it. Raising it before the delete
    // makes the statement fail after the user has already answered Yes, so the question and the
    // failure message both appear, in that order.
    db::execDirect(db(), QStringLiteral("CREATE EXCEPTION E_TEST_BOOM 'boom'"));
    db::execDirect(db(), QStringLiteral("CREATE TRIGGER T_TEST_BOOM FOR acount BEFORE DELETE AS BEGIN "
                                        "EXCEPTION E_TEST_BOOM; END"));
    auto w = open();
    choose(*w, QStringLiteral("100001"));
    BoxAnswerer boxes(QMessageBox::Yes);
    w->btn_del->click();
    EXPECT_EQ(boxes.texts(), (QStringList{QStringLiteral("정말로 삭제 하시겠습니까?"), app::kAccountTitleDeleteFailed}));
    EXPECT_EQ(titles(), 5);
    EXPECT_GE(recordOf(*w, QStringLiteral("100001")), 0);
    EXPECT_EQ(w->edt_gwamok->text(), QStringLiteral("원래"));
    EXPECT_EQ(buttons(*w), QStringLiteral("1101-"));
}

TEST_F(AccountTitleWindow, MissingInputAndDuplicateCodesAreRefused)
{
    // Ten syllables of two bytes each fill the 20 bytes a code may have, which the case with
    // eleven syllables below relies on.
    const int taken = addTitle(QStringLiteral("가").repeated(10), QStringLiteral("긴 코드"));
    const int other = addTitle(QStringLiteral("100001"), QStringLiteral("통신비"));
    {
        auto w = open();
        w->btn_new->click();
        // Code and name are both required. The first press lacks the code and the second the name;
        // each gets the same message, and the window stays usable between the two.
        w->edt_code->clear();
        w->edt_gwamok->setText(QStringLiteral("이름"));
        BoxAnswerer boxes;
        w->btn_sav->click();
        w->edt_code->setText(QStringLiteral("X"));
        w->edt_gwamok->clear();
        w->btn_sav->click();
        EXPECT_EQ(boxes.texts(), (QStringList{app::kRegisterRequired, app::kRegisterRequired}));
        EXPECT_EQ(titles(), 6);
    }
    struct Case {
        const char *trace;
        bool edit;
        QString typed;
    };
    // The second case types 22 bytes, which are cut to the 20 of the title added above. A check on
    // the uncut text would miss that match and let a duplicate through.
    const Case cases[] = {
        {"new, equal to a stored code", false, QStringLiteral("0003")},
        {"new, cut to a stored code", false, QStringLiteral("가").repeated(11)},
        {"edit, changed to another title's code", true, QStringLiteral("0001")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.trace);
        auto w = open();
        if (c.edit) {
            choose(*w, QStringLiteral("100001"));
            w->btn_edt->click();
        } else {
            w->btn_new->click();
            w->edt_gwamok->setText(QStringLiteral("새 항목"));
        }
        w->edt_code->setText(c.typed);
        BoxAnswerer boxes;
        w->btn_sav->click();
        EXPECT_EQ(boxes.texts(), QStringList{app::kRegisterDuplicateCode});
        EXPECT_EQ(titles(), 6);
        EXPECT_EQ(stored("ac_code", other), QStringLiteral("100001"));
        EXPECT_TRUE(w->btn_sav->isEnabled());
    }
    {
        SCOPED_TRACE("edit that keeps the code runs no duplicate check");
        auto w = open();
        // The title's own row holds this code, so a check that did not exempt it would refuse a
        // plain change of name.
        choose(*w, QStringLiteral("가").repeated(10));
        w->btn_edt->click();
        w->edt_gwamok->setText(QStringLiteral("바뀐 이름"));
        BoxAnswerer boxes;
        w->btn_sav->click();
        EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
        EXPECT_EQ(stored("ac_gwamok", taken), QStringLiteral("바뀐 이름"));
        EXPECT_EQ(buttons(*w), QStringLiteral("1000-"));
    }
}

TEST_F(AccountTitleWindow, ProposesSixDigitsForAnEmptyTableAndSearchesLiterally)
{
    addTitle(QStringLiteral("100001"), QStringLiteral("100% 할인"));
    addTitle(QStringLiteral("100002"), QStringLiteral("기타_잡비"));
    addTitle(QStringLiteral("A01"), QStringLiteral("잡비"));
    {
        auto w = open();
        struct Case {
            int mode;
            const char *text;
            QStringList codes;
        };
        // Mode 0 searches names and mode 1 codes, both for a part of the text. As LIKE wildcards,
        // % and _ would match all seven titles; taken literally each finds the one name containing
        // it. The lone quote must give an empty list, not a broken statement.
        const Case cases[] = {
            {0, "%", {"100001"}},
            {0, "_", {"100002"}},
            {0, "잡비", {"100002", "A01"}},
            {0, "'", {}},
            {1, "a0", {"A01"}}, // without regard to case
        };
        // One window runs all the cases, so each search must replace the result of the previous
        // one, including the empty result.
        for (const Case &c : cases) {
            SCOPED_TRACE(c.text);
            w->cmb_find->setCurrentIndex(c.mode);
            w->edt_find->setText(QString::fromUtf8(c.text));
            w->btn_find->click();
            EXPECT_EQ(listed(*w), c.codes);
        }
        w->btn_all->click();
        EXPECT_EQ(listed(*w).size(), 7);
    }
    // With no row to count on from, the proposal falls back to six digits; with the four titles
    // present it is 0005, one above the last row and just as wide.
    db::execWrite(db(), QStringLiteral("delete from acount"));
    auto w = open();
    w->btn_new->click();
    EXPECT_EQ(w->edt_code->text(), QStringLiteral("000001"));
}

TEST_F(AccountTitleWindow, ImportLayoutAndSavedListLayout)
{
    addTitle(QStringLiteral("000123"), QStringLiteral("임대료"), 1500000);
    auto w = open();
    // Narrows five titles to one before the export, so the two sheet rows expected below are the
    // captions and that single title.
    w->acGrid1->setFilterText(F_NAME, QStringLiteral("임대료"));
    ASSERT_EQ(listed(*w), QStringList{"000123"});
    const QString path = home.filePath(QStringLiteral("titles.xlsx"));
    ASSERT_TRUE(app::writeAccountTitleImportWorkbook(path, w->importRows()));
    xlsx::WorkbookReader sheet;
    ASSERT_TRUE(sheet.open(path));
    ASSERT_EQ(sheet.rowCount(), 2);
    EXPECT_EQ(sheet.cell(0, 0).text, QStringLiteral("코드"));
    EXPECT_EQ(sheet.cell(0, 1).text, QStringLiteral("항목"));
    EXPECT_EQ(sheet.cell(0, 2).text, QStringLiteral("기초금액"));
    // The code has to be a text cell: as a number, 000123 would lose its zeros and come back as
    // 123. The amount is the reverse case and must be numeric.
    EXPECT_EQ(sheet.cell(1, 0).kind, xlsx::Cell::Text);
    EXPECT_EQ(sheet.cell(1, 0).text, QStringLiteral("000123"));
    EXPECT_EQ(sheet.cell(1, 1).text, QStringLiteral("임대료"));
    EXPECT_NE(sheet.cell(1, 2).kind, xlsx::Cell::Text);
    EXPECT_EQ(sheet.cell(1, 2).number, 1500000);

    EXPECT_EQ(w->layoutPath(), home.filePath(QStringLiteral("TableConf/AccountTitle.ini")));
    // Saving creates the layout file, and restoring the original deletes it. The message says that
    // open windows change after being reopened, so no change of the current grid is checked.
    w->ac_SettingSave->trigger();
    EXPECT_TRUE(QFile::exists(w->layoutPath()));
    BoxAnswerer boxes;
    w->ac_SettingOriginal->trigger();
    EXPECT_FALSE(QFile::exists(w->layoutPath()));
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral(
                                 "셋팅을 완료 하였습니다. 열려있는 창을 닫았다 다시 열면 원래 화면이 적용됩니다.")});
}

TEST_F(AccountTitleWindow, ImportOpensTheImportWindowThenListsEveryTitle)
{
    int opened = 0;
    // Replaces the import window with a function that counts its calls and adds a row, as a
    // finished import would. It captures this test's variables, so it is reset at the end and must
    // not outlive them.
    app::accountTitleImportWindow() = [&](QWidget *) {
        ++opened;
        addTitle(QStringLiteral("200001"), QStringLiteral("가져온 항목"));
    };
    auto w = open();
    // A search that leaves one title comes first, so the full list after the import shows that the
    // search was dropped as well as the new row loaded.
    w->cmb_find->setCurrentIndex(1);
    w->edt_find->setText(QStringLiteral("0001"));
    w->btn_find->click();
    ASSERT_EQ(listed(*w), QStringList{"0001"});
    w->ac_excelimport->trigger();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(listed(*w), (QStringList{"0001", "0002", "0003", "0004", "200001"}));

    // The employee changes while the window is open, and the next trigger is refused, so the right
    // is looked up on each use and not kept from when the window opened.
    dm.EmployeeSetting(QStringLiteral("guest"));
    BoxAnswerer boxes;
    w->ac_excelimport->trigger();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(boxes.texts().size(), 1);
    app::accountTitleImportWindow() = {};
}

// Captures the panel in edit mode with a title loaded. It checks that the picture could be
// written, not what it looks like.
TEST_F(AccountTitleWindow, Screenshot)
{
    addTitle(QStringLiteral("100001"), QStringLiteral("임대료"), 1500000);
    addTitle(QStringLiteral("100002"), QStringLiteral("유류대"), 50000);
    addTitle(QStringLiteral("100003"), QStringLiteral("통신비"), 33000);
    auto w = open();
    choose(*w, QStringLiteral("100002"));
    w->btn_edt->click();
    EXPECT_TRUE(w->grab().save(test::screenshotPath("accounttitle_register.png")));
}

} // namespace
