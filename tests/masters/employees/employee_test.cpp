// The employee register, its delete dialog and the merge window through their widgets.
#include "access/rights.h"
#include "app/picking.h"
#include "masters/employees/employee.h"
#include "masters/employees/employeeimport.h"
#include "masters/employees/employeemerge.h"
#include "masters/employees/employeerecord.h"
#include "masters/employees/windows.h"
#include "masters/customers/customer.h"
#include "app/main.h"
#include "app/mainmenu.h"
#include "platform/grid/grid.h"
#include "platform/xlsx/workbook.h"
#include "support/boxanswerer.h"
#include "support/screenshots.h"
#include "masters/employees/employeefixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace kovantu;
using namespace kovantu::test;
using app::TEmployee_f;

namespace {

// Drives the register through its own widgets: a test puts employees and their history into the
// database, opens the window, chooses a row, presses keys or buttons, then compares the grid, the
// boxes shown and the database rows. Message boxes are answered by a BoxAnswerer and other modal
// windows by whenModal(). Both must be set up before the click that opens them, because that click
// does not return until the box or window has closed.
class EmployeeWindow : public EmployeeBench {
protected:
    // Returns the window shown and active, owned by the caller. Employees added before the call
    // are in the list; a test that adds one afterwards has to reload, as with btn_all.
    std::unique_ptr<TEmployee_f> open()
    {
        auto w = std::make_unique<TEmployee_f>(dm, *folder);
        w->show();
        activate(w.get());
        return w;
    }
    // The window's shortcuts (F2, F3, Esc) answer only in the active window.
    static void activate(QWidget *w)
    {
        w->activateWindow();
        // EXPECT and not ASSERT: a timeout is recorded as a failure, but the helper returns and
        // the test goes on.
        EXPECT_TRUE(QTest::qWaitForWindowActive(w));
    }
    // Gives the record's index in the grid's model. choose() takes a negative index as "no such
    // code".
    static int recordOf(const TEmployee_f &w, const QString &code)
    {
        return w.daGrid1->model().findRecord(app::kEmployeeFieldCode, code);
    }
    // Reads the filtered records in the grid's order, so comparing the result with a list checks
    // the order and the absence of other rows as well as the presence of the expected ones.
    static QStringList listed(const TEmployee_f &w)
    {
        QStringList codes;
        for (int r : w.daGrid1->filteredRecords())
            codes << w.daGrid1->value(r, app::kEmployeeFieldCode).toString();
        return codes;
    }
    // The order of the six values is fixed, and tests rely on it: [5] is the telephone, mid(2, 3)
    // is the service state, the login and the role. The index is not checked, so the code must be
    // in the grid.
    static QStringList shownRow(const TEmployee_f &w, const QString &code)
    {
        QStringList out;
        const int r = recordOf(w, code);
        for (const QString &f : {app::kEmployeeFieldCode, app::kEmployeeFieldName, app::kEmployeeFieldInout,
                                 app::kEmployeeFieldBelong, app::kEmployeeFieldType, app::kEmployeeFieldTel})
            out << w.daGrid1->value(r, f).toString();
        return out;
    }
    // A code that is not in the grid fails the test but ends only this helper; the caller runs on
    // with the earlier choice still in place.
    static void choose(TEmployee_f &w, const QString &code)
    {
        const int r = recordOf(w, code);
        ASSERT_GE(r, 0) << code.toStdString();
        w.daGrid1->focusRecord(r);
        // No mouse event is sent, so the click is emitted by hand for the window to take the
        // record as chosen.
        emit w.daGrid1->recordClicked(r);
    }
    // Saves, answering questions with `answer`; the boxes shown.
    static QStringList save(TEmployee_f &w, QMessageBox::StandardButton answer = QMessageBox::Ok)
    {
        activate(&w); // a box shown before took the focus away
        // Must exist before the key press: a box raised by the save runs its own event loop inside
        // keyClick, and nothing else here would answer it.
        BoxAnswerer boxes(answer);
        QTest::keyClick(&w, Qt::Key_F3);
        // An empty list means that the save neither asked nor complained. Tests use it as the sign
        // of a plain success.
        return boxes.texts();
    }
    // Runs `act` on the modal window of type T once it is up.
    template<typename T>
    static void whenModal(std::function<void(T *)> act)
    {
        // The zero timer fires in the next event loop to run, which is that of the modal window
        // the caller opens right after this. `act` is copied because this function has returned by
        // then. It must close the window or lead to its closing, or the opening call stays
        // blocked. The ASSERT leaves only the lambda, so a window of another type is reported and
        // `act` is not run.
        QTimer::singleShot(0, [act] {
            auto *w = qobject_cast<T *>(QApplication::activeModalWidget());
            ASSERT_NE(w, nullptr);
            act(w);
        });
    }
};

// Follows a new employee from F2 to the stored row by keyboard, then checks the defaults that the
// user never typed.
TEST_F(EmployeeWindow, ANewEmployeeIsAnApprovedRecordListedInServiceWithoutLoginOrRole)
{
    auto w = open();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("사원관리"));
    EXPECT_EQ(w->lab_title->text(), QStringLiteral("사원 관리"));
    EXPECT_TRUE(w->rdo_in->isChecked());
    EXPECT_EQ(w->cmb_find->currentText(), QStringLiteral("사원명으로"));
    EXPECT_TRUE(w->chb_fill->isChecked());

    QTest::keyClick(w.get(), Qt::Key_F2);
    EXPECT_EQ(w->edt_code->text(), QStringLiteral("000001")) << "an empty table";
    EXPECT_EQ(w->focusWidget(), w->edt_name);
    // QTest::keyClicks sends Latin-1 characters only, so Hangul goes in through insert(); the
    // telephone and e-mail below can be typed as keys.
    w->edt_name->insert(QStringLiteral("홍길동"));
    QTest::keyClick(w->edt_name, Qt::Key_Return);
    EXPECT_EQ(w->focusWidget(), w->edt_tel) << "Enter moves on";
    QTest::keyClicks(w->edt_tel, QStringLiteral("02-123-4567"));
    w->edt_email->setFocus();
    QTest::keyClicks(w->edt_email, QStringLiteral("hong@example.kr"));
    QTest::keyClick(w->edt_email, Qt::Key_Return);
    EXPECT_EQ(w->focusWidget(), w->btn_sav) << "Enter in e-mail goes to 저장";
    EXPECT_TRUE(save(*w).isEmpty());

    // count() hands back the single number a query selects, here the key of the row the window has
    // just made. stored() needs that key, hence the ASSERT before going on.
    const int no = count("select da_no from damdang where da_code = '000001'");
    ASSERT_GT(no, 0);
    EXPECT_EQ(w->no, no);
    EXPECT_EQ(shownRow(*w, QStringLiteral("000001")),
              (QStringList{"000001", "홍길동", "재직자", "X", "X", "02-123-4567"}));
    // The grid shows X for both login and role, but the table holds different things: P for no
    // login and an empty da_type for no role. Likewise 재직자 is stored as I.
    EXPECT_EQ(stored("da_belong", no), QStringLiteral("P"));
    EXPECT_EQ(stored("da_permission", no), QStringLiteral("Y"));
    EXPECT_EQ(stored("da_inout", no), QStringLiteral("I"));
    EXPECT_TRUE(stored("da_type", no).isEmpty());
    // Even an employee without a login gets a hashed value in da_bimil. Only the scheme's prefix
    // is compared.
    EXPECT_TRUE(stored("da_bimil", no).startsWith(QStringLiteral("pbkdf2-sha256$")));
    // A successful save locks the edit panel and puts the focus on btn_new, ready for the next
    // employee.
    EXPECT_FALSE(w->pnl_edit->isEnabled());
    EXPECT_EQ(w->focusWidget(), w->btn_new);

    // The proposal goes on from the focused code.
    addEmployee(db(), QStringLiteral("000123"), QStringLiteral("백이십삼"));
    // 000123 was inserted behind the window's back, so the list has to be reloaded before that row
    // can be chosen.
    w->btn_all->click();
    choose(*w, QStringLiteral("000123"));
    w->btn_new->click();
    // 000123 + 1, with the leading zeros kept to six digits.
    EXPECT_EQ(w->edt_code->text(), QStringLiteral("000124"));
}

TEST_F(EmployeeWindow, BadInputIsRefusedCutOrMatchedAsTyped)
{
    // The names are picked so that a pattern search would betray itself. As a LIKE wildcard, "_"
    // would match all four names instead of a_b alone, and "%" would do the same. "50할" is in
    // 000004 but not in 000001, where a % stands between.
    addEmployee(db(), QStringLiteral("000001"), QStringLiteral("50%할인"));
    addEmployee(db(), QStringLiteral("000002"), QStringLiteral("a_b"));
    addEmployee(db(), QStringLiteral("000003"), QStringLiteral("O'Neil"));
    addEmployee(db(), QStringLiteral("000004"), QStringLiteral("aXb 50할인"));
    auto w = open();
    // Taken before the three refused saves and compared after them: a refusal must leave no trace
    // in the table.
    const QString before = employeeSnapshot(db());

    w->btn_new->click();
    w->edt_code->clear();
    w->edt_name->setText(QStringLiteral("이름"));
    EXPECT_EQ(save(*w), QStringList{app::kEmployeeRequired});
    EXPECT_EQ(w->focusWidget(), w->edt_name);
    w->edt_code->setText(QStringLiteral("000002"));
    w->edt_name->clear();
    EXPECT_EQ(save(*w), QStringList{app::kEmployeeRequired});
    w->edt_name->setText(QStringLiteral("이름"));
    // 000002 already belongs to a_b. Both fields are filled, so the check for required fields
    // passes and the one for duplicates answers, sending the focus back to the code.
    EXPECT_EQ(save(*w), QStringList{app::kEmployeeDuplicateCode});
    EXPECT_EQ(w->focusWidget(), w->edt_code);
    EXPECT_EQ(employeeSnapshot(db()), before);

    // Sixteen syllables do not fit 30 bytes: the box and the save keep fifteen.
    w->edt_code->setText(QStringLiteral("000009"));
    w->edt_name->clear();
    w->edt_name->setFocus();
    w->edt_name->insert(QString(16, QChar(0xAC00))); // as typed or pasted
    // At two bytes a syllable sixteen need 32 bytes and fifteen need exactly 30, so the last one
    // is dropped whole and never split.
    EXPECT_EQ(w->edt_name->text(), QString(15, QChar(0xAC00)));
    EXPECT_TRUE(save(*w).isEmpty());
    EXPECT_EQ(db::scalarText(db(), "select da_name from damdang where da_code = '000009'"), QString(15, QChar(0xAC00)));

    const struct {
        const char *typed;
        QStringList found;
    } searches[] = {{"%", {"000001"}}, {"_", {"000002"}}, {"'", {"000003"}}, {"50할", {"000004"}}};
    for (const auto &s : searches) {
        SCOPED_TRACE(s.typed);
        // The literals are UTF-8 and one of them holds Hangul, so they are decoded as such before
        // they go into the box.
        w->edt_find->setText(QString::fromUtf8(s.typed));
        QTest::keyClick(w->edt_find, Qt::Key_Return);
        EXPECT_EQ(listed(*w), s.found);
    }
    w->cmb_find->setCurrentIndex(1); // 코드로
    w->edt_find->setText(QStringLiteral("0000"));
    w->btn_find->click();
    // 000001 to 000004 plus the 000009 saved above, all of which contain 0000.
    EXPECT_EQ(listed(*w).size(), 5);
}

// An employee who can log in may change the telephone but not the code.
TEST_F(EmployeeWindow, ALoginAccountKeepsItsCodeAndSavesItsTelephone)
{
    const int kim = addEmployee(db(), QStringLiteral("kim"), QStringLiteral("김"), "H", "U");
    auto w = open();
    // The stored H and U appear as 가능 and 권한 사용자; the telephone is the one addEmployee() fills in.
    EXPECT_EQ(shownRow(*w, QStringLiteral("kim")), (QStringList{"kim", "김", "재직자", "가능", "권한 사용자", "02-000-0000"}));
    choose(*w, QStringLiteral("kim"));
    w->btn_edt->click();
    w->edt_code->setText(QStringLiteral("kim2"));
    // The refusal puts the stored code back into the box but leaves the edit open, so the
    // telephone below can be changed and saved without pressing btn_edt again.
    EXPECT_EQ(save(*w), QStringList{app::kEmployeeLoginCodeFixed});
    EXPECT_EQ(w->edt_code->text(), QStringLiteral("kim"));
    EXPECT_EQ(stored("da_code", kim), QStringLiteral("kim"));

    w->edt_tel->setText(QStringLiteral("031-777-8888"));
    EXPECT_TRUE(save(*w).isEmpty()) << "neither code nor name changed: no question";
    EXPECT_EQ(stored("da_tel", kim), QStringLiteral("031-777-8888"));
    EXPECT_EQ(shownRow(*w, QStringLiteral("kim"))[5], QStringLiteral("031-777-8888"));
}

// Deals keep their own copy of the employee's code and name. Renaming asks whether to rewrite
// those copies; the answer touches the deals only, and the employee's own row gets the new name
// either way.
TEST_F(EmployeeWindow, ARenameRewritesTheDealCopiesOnlyWhenTheUserSaysYes)
{
    const int yes = addEmployee(db(), QStringLiteral("000005"), QStringLiteral("옛이름"));
    const int no = addEmployee(db(), QStringLiteral("000006"), QStringLiteral("그대로"));
    for (int e : {yes, no})
        addHistory(db(), e, stored("da_code", e), stored("da_name", e),
                   {.headers = 2, .lines = 3, .money = 1, .estimates = 1, .trashHeaders = 1});
    auto w = open();
    // One window serves both answers in turn, so the second rename also shows that the first left
    // the register usable.
    for (auto [e, answer] : {std::pair{yes, QMessageBox::Yes}, std::pair{no, QMessageBox::No}}) {
        SCOPED_TRACE(e);
        const QString oldCode = stored("da_code", e), oldName = stored("da_name", e);
        choose(*w, oldCode);
        w->btn_edt->click();
        // The key in the name makes the two new names differ from each other and from both old
        // ones, so rows of one employee cannot be counted for the other.
        w->edt_name->setText(QStringLiteral("새이름%1").arg(e));
        EXPECT_EQ(save(*w, answer), QStringList{app::kEmployeeRenameQuestion});
        EXPECT_EQ(stored("da_name", e), QStringLiteral("새이름%1").arg(e));
        // The name the deal rows should carry now: the new one after Yes, the old one after No.
        const QString dealName = answer == QMessageBox::Yes ? QStringLiteral("새이름%1").arg(e) : oldName;
        int rewritten = 0;
        for (const EmployeeReference &ref : kDealReferences)
            rewritten += rowsNaming(db(), ref, e, oldCode, dealName);
        // 2 headers + 3 lines + 1 money row from the history above. The sum runs over all deal
        // tables, so a table left out of the rewrite, or rewritten after No, lowers it.
        EXPECT_EQ(rewritten, 6);
        // Estimates and the trash keep the old name whatever the answer was.
        EXPECT_EQ(rowsNaming(db(), kQuoteReferences[0], e, oldCode, oldName), 1);
        EXPECT_EQ(rowsNaming(db(), kTrashReferences[0], e, oldCode, oldName), 1);
    }
}

// Deleting, retiring and merging each have their own way to the employee's row, so the rule is
// tried on all three.
TEST_F(EmployeeWindow, TheOnlyApprovedAdministratorIsNeitherDeletedRetiredNorMergedAway)
{
    const int boss = signInAdmin();
    // Waiting for approval: does not count, and is not listed.
    addEmployee(db(), QStringLiteral("newbie"), QStringLiteral("신입"), "H", "A", "N");
    const int other = addEmployee(db(), QStringLiteral("000002"), QStringLiteral("박"));
    auto w = open();
    // newbie is missing although in service, because the approval flag is N.
    EXPECT_EQ(listed(*w), (QStringList{"000002", "boss"}));
    const QString before = employeeSnapshot(db());

    choose(*w, QStringLiteral("boss"));
    {
        // Yes is the dangerous answer: if a question came up, it would be accepted and its text
        // would appear in the list. One text, the refusal, shows that nothing was asked.
        BoxAnswerer boxes(QMessageBox::Yes);
        w->btn_del->click();
        EXPECT_EQ(boxes.texts(), QStringList{app::kLastAdminNoDelete});
    }
    {
        BoxAnswerer boxes(QMessageBox::Yes);
        w->btn_inout->click();
        EXPECT_EQ(boxes.texts(), QStringList{app::kLastAdminNoRetire});
    }
    {
        app::TEmployeeMerge_f merge(dm, *folder, w.get());
        merge.show();
        // Sets the two sides by field name, without going through the picker: boss is the one to
        // be removed, 000002 the one to remain.
        merge.setFormValue(QStringLiteral("NoDelete"), boss);
        merge.setFormValue(QStringLiteral("NoRemain"), other);
        BoxAnswerer boxes(QMessageBox::Yes);
        merge.btn_right->click();
        EXPECT_EQ(boxes.texts(), QStringList{app::kLastAdminNoDelete}) << "refused before any question";
    }
    EXPECT_EQ(employeeSnapshot(db()), before);

    // With a second approved administrator the first may go.
    db::execWrite(db(), "update damdang set da_permission = 'Y' where da_code = 'newbie'");
    // Approving newbie makes two administrators, so the same button that was refused above now
    // asks its ordinary question and retires boss.
    BoxAnswerer yes(QMessageBox::Yes);
    w->btn_inout->click();
    EXPECT_EQ(yes.texts(), QStringList{QStringLiteral("퇴사 처리 하시겠습니까?")});
    EXPECT_EQ(stored("da_inout", boss), QStringLiteral("O"));
}

// Follows one employee out of service and back, checking at each step which of the three views
// lists them.
TEST_F(EmployeeWindow, RetiringAndReturningMoveTheEmployeeBetweenTheViews)
{
    addEmployee(db(), QStringLiteral("000001"), QStringLiteral("김"));
    addEmployee(db(), QStringLiteral("000002"), QStringLiteral("이"));
    auto w = open();
    {
        BoxAnswerer boxes;
        w->btn_inout->click();
        // Nothing is chosen right after opening, so the button only says so and asks no question.
        EXPECT_EQ(boxes.texts(), QStringList{app::kEmployeeNoneChosen});
    }
    choose(*w, QStringLiteral("000002"));
    {
        BoxAnswerer yes(QMessageBox::Yes);
        w->btn_inout->click();
        EXPECT_EQ(yes.texts(), QStringList{QStringLiteral("퇴사 처리 하시겠습니까?")});
    }
    // The register opens on those in service, so the retired employee drops out of the list
    // without any further click.
    EXPECT_EQ(listed(*w), QStringList{"000001"});
    w->rdo_out->click();
    EXPECT_EQ(listed(*w), QStringList{"000002"});
    // Skips the code and the name, leaving the service state, the login and the role.
    EXPECT_EQ(shownRow(*w, QStringLiteral("000002")).mid(2, 3), (QStringList{"퇴사자", "X", "X"}));
    EXPECT_EQ(w->daGrid1->model().styleOf(recordOf(*w, QStringLiteral("000002")), 0).foreground, QColor(Qt::red));
    w->rdo_inout->click();
    EXPECT_EQ(listed(*w), (QStringList{"000001", "000002"}));
    w->grab().save(screenshotPath("employee.png"));

    choose(*w, QStringLiteral("000002"));
    {
        BoxAnswerer yes(QMessageBox::Yes);
        w->btn_inout->click();
        EXPECT_EQ(yes.texts(), QStringList{QStringLiteral("퇴사자 입니다.\n재직자로 복귀 시키겠습니까?")});
    }
    EXPECT_EQ(db::scalarText(db(), "select da_inout from damdang where da_code = '000002'"), QStringLiteral("I"));
}

// Makes the database refuse changes to employees, then tries a save, a plain delete, a retirement
// and a delete through the dialog. Each must report its own failure and leave the rows alone.
TEST_F(EmployeeWindow, FailuresSaySoKeepTheInputAndRunNoSuccessPath)
{
    const int e = addEmployee(db(), QStringLiteral("000001"), QStringLiteral("김"));
    addHistory(db(), e, QStringLiteral("000001"), QStringLiteral("김"), {.headers = 1});
    addEmployee(db(), QStringLiteral("000002"), QStringLiteral("이"));
    auto w = open();
    // Comes after the rows are set up and the window is open, so that only the actions under test
    // meet the refusal.
    failEmployeeWrites(db(), "update or delete");
    const QString before = employeeSnapshot(db());

    choose(*w, QStringLiteral("000002"));
    w->btn_edt->click();
    w->edt_tel->setText(QStringLiteral("010-9"));
    EXPECT_EQ(save(*w), QStringList{app::kEmployeeSaveFailed});
    // After a failed save the panel stays open with the typed telephone, so the user can try
    // again; btn_cnc then ends the edit for the next steps.
    EXPECT_TRUE(w->pnl_edit->isEnabled());
    EXPECT_TRUE(w->btn_sav->isEnabled());
    EXPECT_EQ(w->edt_tel->text(), QStringLiteral("010-9"));
    w->btn_cnc->click();

    choose(*w, QStringLiteral("000002"));
    {
        BoxAnswerer yes(QMessageBox::Yes);
        w->btn_del->click();
        // Two boxes in this order: the question answered with Yes, then the failure. A success
        // path would have taken the row off the list, which the next check rules out.
        EXPECT_EQ(yes.texts(), (QStringList{QStringLiteral("정말로 삭제 하시겠습니까?"), app::kEmployeeDeleteFailed}));
    }
    EXPECT_GE(recordOf(*w, QStringLiteral("000002")), 0);
    {
        BoxAnswerer yes(QMessageBox::Yes);
        w->btn_inout->click();
        EXPECT_EQ(yes.texts(), (QStringList{QStringLiteral("퇴사 처리 하시겠습니까?"), app::kEmployeeInoutFailed}));
    }
    // The dialog's delete fails too: it says so and the register keeps the row.
    choose(*w, QStringLiteral("000001"));
    // The checks inside whenModal() run only if the dialog comes up. The flag tells a dialog that
    // was shown from one that was skipped.
    bool dialogShown = false;
    whenModal<app::TEmployeeDeleteMSG_f>([&](app::TEmployeeDeleteMSG_f *d) {
        dialogShown = true;
        d->btn_person->click();
    });
    {
        // The two helpers work side by side: whenModal() presses the dialog's button, this answers
        // the failure box that follows.
        BoxAnswerer boxes;
        w->btn_del->click();
        EXPECT_EQ(boxes.texts(), QStringList{app::kEmployeeDeleteFailed});
    }
    EXPECT_TRUE(dialogShown);
    // The window still holds the employee's key, so the choice survives the failure.
    EXPECT_EQ(w->no, e);
    EXPECT_GE(recordOf(*w, QStringLiteral("000001")), 0);
    EXPECT_EQ(employeeSnapshot(db()), before);
    // The failed actions must have closed their transactions, or later writes on this connection
    // would fall into one that was never finished.
    EXPECT_FALSE(db().inTransaction());
}

// What decides between the dialog and the plain question is whether the employee has deal headers:
// the dealer has one, the quoter only an estimate.
TEST_F(EmployeeWindow, AnEmployeeWithDealsGoesThroughTheDialogOthersAreAskedOnce)
{
    const int dealer = addEmployee(db(), QStringLiteral("000001"), QStringLiteral("김"));
    const int quoter = addEmployee(db(), QStringLiteral("000002"), QStringLiteral("이"));
    addHistory(db(), dealer, QStringLiteral("000001"), QStringLiteral("김"),
               {.headers = 1, .lines = 1, .estimates = 1, .customers = 1});
    addHistory(db(), quoter, QStringLiteral("000002"), QStringLiteral("이"), {.estimates = 1});
    auto w = open();

    choose(*w, QStringLiteral("000002"));
    {
        BoxAnswerer yes(QMessageBox::Yes);
        w->btn_del->click();
        EXPECT_EQ(yes.texts(), QStringList{QStringLiteral("정말로 삭제 하시겠습니까?")});
    }
    EXPECT_EQ(listed(*w), QStringList{"000001"});
    // The estimate keeps the key of the deleted employee: the plain delete leaves it untouched.
    EXPECT_EQ(rowsWithKey(db(), kQuoteReferences[0], quoter), 1) << "only deal headers count";

    choose(*w, QStringLiteral("000001"));
    whenModal<app::TEmployeeDeleteMSG_f>([](app::TEmployeeDeleteMSG_f *d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("사원 삭제"));
        // The focus starts on btn_cnc, so a stray press of Space does not delete anyone.
        EXPECT_EQ(d->focusWidget(), d->btn_cnc);
        d->grab().save(screenshotPath("employee_delete.png"));
        d->btn_person->click();
    });
    {
        BoxAnswerer none;
        w->btn_del->click();
        // The dialog has already served as the confirmation, so a successful delete raises no
        // further box.
        EXPECT_TRUE(none.texts().isEmpty());
    }
    EXPECT_TRUE(listed(*w).isEmpty());
    EXPECT_FALSE(w->pnl_edit->isEnabled());
    EXPECT_EQ(count("select count(*) from damdang where da_no = :d", {{"d", dealer}}), 0);
    // btn_person removes the employee but keeps the deals: key 0 with the old code and name still
    // readable. The estimate below is treated alike, and the customer is detached from the deleted
    // key.
    EXPECT_EQ(rowsNaming(db(), kDealReferences[0], 0, QStringLiteral("000001"), QStringLiteral("김")), 1);
    EXPECT_EQ(rowsNaming(db(), kQuoteReferences[0], 0, QStringLiteral("000001"), QStringLiteral("김")), 1);
    EXPECT_EQ(count("select count(*) from customer where cu_da_no = :d", {{"d", dealer}}), 0);
}

// Adds the choice of an employee for either side of the merge to the register's helpers.
class MergeWindow : public EmployeeWindow {
protected:
    // Picks through the real picker: a name typed into the side's box, Enter, the one listed row.
    void pick(QLineEdit *nameBox, const QString &typed)
    {
        // Queued before Enter, which opens the picker and returns only after it has closed. The
        // typed name must match a single employee, since the choice is made without looking at the
        // list.
        whenModal<app::PickerDialog>([](app::PickerDialog *p) { p->acChoiceExecute(); });
        nameBox->setFocus();
        nameBox->setText(typed);
        QTest::keyClick(nameBox, Qt::Key_Return);
    }
};

// Walks one merge window through its refusals, a failed merge and a successful one, so each step
// also shows that the one before left the window in order.
TEST_F(MergeWindow, MergesThePickedEmployeesWithTheRemainingOnesStoredCodeAndName)
{
    const int d = addEmployee(db(), QStringLiteral("D01"), QStringLiteral("중복김"));
    const int r = addEmployee(db(), QStringLiteral("R01"), QStringLiteral("김철수"));
    addHistory(db(), d, QStringLiteral("D01"), QStringLiteral("중복김"),
               {.headers = 2, .lines = 2, .money = 1, .estimates = 1, .orders = 1, .trashHeaders = 1, .customers = 2});
    auto w = open();
    app::TEmployeeMerge_f merge(dm, *folder, w.get());
    bool reloaded = false;
    QObject::connect(&merge, &app::TEmployeeMerge_f::closing, [&] { reloaded = true; });
    merge.show();
    EXPECT_EQ(merge.windowTitle(), QStringLiteral("Kovantu v1.0"));
    EXPECT_TRUE(merge.edt_dcode->isReadOnly());
    EXPECT_TRUE(merge.edt_rcode->isReadOnly());
    {
        BoxAnswerer boxes;
        merge.btn_right->click();
        EXPECT_EQ(boxes.texts(), QStringList{app::kEmployeeMergeNotChosen});
    }
    pick(merge.edt_dname, QStringLiteral("중복김"));
    pick(merge.edt_rname, QStringLiteral("중복김"));
    EXPECT_EQ(merge.NoDelete, d);
    // Both sides now hold the same key. Choosing is allowed; the merge itself refuses it, before
    // asking anything.
    EXPECT_EQ(merge.NoRemain, d);
    {
        BoxAnswerer boxes(QMessageBox::Yes);
        merge.btn_right->click();
        EXPECT_EQ(boxes.texts(), QStringList{app::kEmployeeMergeSame});
    }
    pick(merge.edt_rname, QStringLiteral("김철수"));
    EXPECT_EQ(merge.edt_rcode->text(), QStringLiteral("R01"));
    merge.grab().save(screenshotPath("employee_merge.png"));

    // A failure just before the employee's row goes leaves every table as it was.
    failEmployeeWrites(db());
    const QString before = employeeSnapshot(db());
    {
        BoxAnswerer yes(QMessageBox::Yes);
        merge.btn_right->click();
        EXPECT_EQ(yes.texts(), (QStringList{app::kEmployeeMergeQuestion, app::kEmployeeMergeFailed}));
    }
    // By the time the delete is refused, deals and customers have already been moved, so an equal
    // snapshot means that the whole merge was rolled back.
    EXPECT_EQ(employeeSnapshot(db()), before);
    EXPECT_EQ(merge.NoDelete, d) << "the choices stay for another try";
    db::execDirect(db(), QStringLiteral("drop trigger kv_test_refuse"));

    // The remaining employee renamed meanwhile: the deals get what is stored, not what was shown.
    db::execWrite(db(), "update damdang set da_name = '김철수2' where da_no = :r", {{"r", r}});
    {
        BoxAnswerer yes(QMessageBox::Yes);
        merge.btn_right->click();
        // Works with the choices kept from the failed attempt; nobody is picked again.
        EXPECT_EQ(yes.texts(), (QStringList{app::kEmployeeMergeQuestion, app::kEmployeeMergeDone}));
    }
    EXPECT_EQ(count("select count(*) from damdang where da_no = :d", {{"d", d}}), 0);
    // Both of D01's headers now carry the key, code and new name of R01. 김철수 here would mean that
    // the name was taken from the window.
    EXPECT_EQ(rowsNaming(db(), kDealReferences[0], r, QStringLiteral("R01"), QStringLiteral("김철수2")), 2);
    EXPECT_EQ(rowsNaming(db(), kQuoteReferences[1], r, QStringLiteral("R01"), QStringLiteral("김철수2")), 1);
    // The trashed header is not handed over: it keeps D01's code and name and only loses the key.
    EXPECT_EQ(rowsNaming(db(), kTrashReferences[0], 0, QStringLiteral("D01"), QStringLiteral("중복김")), 1);
    EXPECT_EQ(count("select count(*) from customer where cu_da_no = :r", {{"r", r}}), 2);
    // A finished merge empties the form, so pressing the button again cannot repeat it with a key
    // that no longer exists.
    EXPECT_EQ(merge.NoDelete, 0);
    EXPECT_TRUE(merge.edt_rname->text().isEmpty());

    // The boxes above took the focus, and Esc works only in the active window.
    activate(&merge);
    QTest::keyClick(&merge, Qt::Key_Escape);
    EXPECT_TRUE(reloaded);
}

// Another computer deleted one of the picked employees after the pick: the merge says which and
// changes nothing, where it used to report a merge that moved nothing.
TEST_F(MergeWindow, AnEmployeeDeletedMeanwhileIsNamedAndNothingIsMerged)
{
    const struct {
        const char *name;
        bool removedSide;
        QString says;
    } cases[] = {
        {"the employee to remove", true, app::kEmployeeMergeDeleteGone},
        {"the employee who remains", false, app::kEmployeeMergeRemainGone},
    };
    // Both cases share one database, so the number keeps codes and names apart: D1 and R1, then D2
    // and R2. The picker relies on that to find a single row.
    int round = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ++round;
        const int d = addEmployee(db(), QStringLiteral("D%1").arg(round), QStringLiteral("중복김%1").arg(round));
        const int r = addEmployee(db(), QStringLiteral("R%1").arg(round), QStringLiteral("김철수%1").arg(round));
        addHistory(db(), r, QStringLiteral("R%1").arg(round), QStringLiteral("김철수%1").arg(round), {.headers = 1});
        auto w = open();
        app::TEmployeeMerge_f merge(dm, *folder, w.get());
        merge.show();
        pick(merge.edt_dname, QStringLiteral("중복김%1").arg(round));
        pick(merge.edt_rname, QStringLiteral("김철수%1").arg(round));
        // Without both keys in place the merge would stop at another message, and the case would
        // prove nothing.
        ASSERT_EQ(merge.NoDelete, d);
        ASSERT_EQ(merge.NoRemain, r);

        // A second connection to the same database plays the other computer. The merge window
        // still holds the key it picked earlier.
        const auto elsewhere = t.openAnother();
        db::execWrite(*elsewhere, "delete from damdang where da_no = :n", {{"n", c.removedSide ? d : r}});
        // Taken after the foreign delete, so any difference later on is the merge's own doing.
        const QString before = employeeSnapshot(db());
        BoxAnswerer yes(QMessageBox::Yes);
        merge.btn_right->click();
        EXPECT_EQ(yes.texts(), (QStringList{app::kEmployeeMergeQuestion, c.says}));
        EXPECT_EQ(employeeSnapshot(db()), before);
    }
}

// However the merge window closes, the register lists what the database holds then.
TEST_F(MergeWindow, EveryWayOfClosingTheMergeReloadsTheRegister)
{
    // Each way is a function run on the open merge window, so the three share the same steps
    // below.
    const struct {
        const char *name;
        std::function<void(app::TEmployeeMerge_f *)> close;
    } ways[] = {
        {"the title bar's box", [](app::TEmployeeMerge_f *m) { m->close(); }},
        {"닫기", [](app::TEmployeeMerge_f *m) { m->btn_ext->click(); }},
        {"Esc", [](app::TEmployeeMerge_f *m) { QTest::keyClick(m, Qt::Key_Escape); }},
    };
    addEmployee(db(), QStringLiteral("K01"), QStringLiteral("김"));
    auto w = open();
    int round = 0;
    for (const auto &way : ways) {
        SCOPED_TRACE(way.name);
        // N01, N02, N03: a new code each round, so a row listed by an earlier reload cannot pass
        // for this one.
        const QString added = QStringLiteral("N0%1").arg(++round);
        // Runs while the merge window is open. The employee comes in through another connection,
        // so the register can learn of it only by reading the database again after the close.
        // Capturing by reference is fine because trigger() returns only once the window has gone.
        whenModal<app::TEmployeeMerge_f>([&](app::TEmployeeMerge_f *m) {
            const auto elsewhere = t.openAnother();
            addEmployee(*elsewhere, added, QStringLiteral("새 사원%1").arg(round));
            way.close(m);
        });
        w->ad_EmployeeMerge->trigger();
        EXPECT_FALSE(QApplication::activeModalWidget());
        EXPECT_TRUE(listed(*w).contains(added)) << listed(*w).join(' ').toStdString();
    }
}

// Exports the searched list and reads the workbook back, so that both the choice of rows and the
// kind of the cells are checked.
TEST_F(EmployeeWindow, TheImportLayoutHoldsTheShownRowsAsTextCells)
{
    signInAdmin();
    addEmployee(db(), QStringLiteral("000123"), QStringLiteral("김"));
    db::execWrite(db(), "update damdang set da_hand = '010-1234-5678' where da_code = '000123'");
    auto w = open();
    w->cmb_find->setCurrentIndex(1); // 코드로: boss is not shown
    w->edt_find->setText(QStringLiteral("0001"));
    w->btn_find->click();
    const std::vector<QStringList> rows = app::employeeImportRows(*w->daGrid1);
    // The table holds boss as well; a single row shows that the export follows the filter and not
    // the whole table.
    ASSERT_EQ(rows.size(), 1u);
    const QString path = home.filePath(QStringLiteral("사원.xlsx"));
    ASSERT_TRUE(app::writeEmployeeImportWorkbook(path, rows));
    xlsx::WorkbookReader reader;
    ASSERT_TRUE(reader.open(path));
    // The header and the one employee.
    ASSERT_EQ(reader.rowCount(), 2);
    QStringList header, row;
    for (int c = 0; c < 5; ++c) {
        header << reader.cell(0, c).text;
        row << reader.cell(1, c).text;
        // As a number 000123 would come back as 123, and the telephone numbers would suffer too.
        EXPECT_NE(reader.cell(1, c).kind, xlsx::Cell::Number) << c;
    }
    EXPECT_EQ(header, app::kEmployeeImportHeaders);
    EXPECT_EQ(row, (QStringList{"000123", "김", "02-000-0000", "010-1234-5678", ""}));
}

// Checks that registering the employee windows serves both ways in: the window's name for the menu
// and the hook behind the customer register's plus button.
TEST_F(EmployeeWindow, TheMenuAndTheCustomerRegistersPlusOpenTheRegister)
{
    signInAdmin();
    app::Tmain_f main(dm, *folder);
    // A copy, because the hooks are shared by the whole process; it is put back at the end so that
    // other tests find them unchanged.
    const app::CustomerWindowHooks before = app::customerWindowHooks();
    // Cleared first, so that a hook found below can only come from registerEmployeeWindows().
    app::customerWindowHooks().employeeRegister = nullptr;
    app::registerEmployeeWindows();
    EXPECT_TRUE(app::isWindowRegistered(QStringLiteral("TEmployee_f")));
    {
        app::Tcustomer_f customers(dm, *folder);
        customers.show();
        // Triggering a disabled action does nothing, so the test stops here instead of waiting for
        // a window that never opens.
        ASSERT_TRUE(customers.ac_DamdangNew->isEnabled());
        QString opened;
        // Asks for any QDialog and tells the register by its title; reject() then closes it so
        // that trigger() can return.
        whenModal<QDialog>([&](QDialog *d) {
            opened = d->windowTitle();
            d->reject();
        });
        customers.ac_DamdangNew->trigger();
        EXPECT_EQ(opened, QStringLiteral("사원관리"));
    }
    app::customerWindowHooks() = before;
}

} // namespace
