// The four maintenance windows through their widgets: what they ask, say and write.
#include "maintenance/backupwindow.h"
#include "maintenance/closewindow.h"
#include "maintenance/datadelete.h"
#include "maintenance/datadeletewindow.h"
#include "maintenance/datainitialize.h"
#include "maintenance/datainitializewindow.h"
#include "maintenance/loglist.h"
#include "maintenance/maintenanceui.h"
#include "maintenance/windows.h"

#include "app/dbmdl.h"
#include "app/libmain.h"
#include "app/mainmenu.h"
#include "app/programfolder.h"
#include "platform/db/query.h"
#include "platform/grid/grid.h"
#include "support/boxanswerer.h"
#include "support/scenario.h"
#include "support/screenshots.h"
#include "support/testdb.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kovantu;
using namespace kovantu::test;

namespace {

// Showing the widget and running the event loop once lets its layout settle before the grab. A
// picture that can't be written fails the test. The window stays open afterwards, so the caller
// goes on clicking in the same one.
void shoot(QWidget &w, const char *name)
{
    w.show();
    QApplication::processEvents();
    EXPECT_TRUE(w.grab().save(screenshotPath(name)));
}

// Each test gets its own database and temporary home folder. The order of the fields matters: `t`
// comes before `dm` and `home` before `folder`, and since C++ destroys members in reverse, a user
// is gone before the thing it works on.
class MaintenanceWindows : public ::testing::Test {
protected:
    MaintenanceWindows()
    {
        setApplicationTitle(QStringLiteral("Kovantu v1.0"));
        dm.FDConnection1.open(t.settings());
        folder = std::make_unique<app::ProgramFolder>(home.path());
        // The tests that store a blank backup folder expect the windows to fall back to this one,
        // so it has to exist beforehand.
        QDir().mkpath(home.filePath(QStringLiteral("backup")));
        QFile ini(folder->userIniPath());
        // Opening for writing is enough to create the file, empty; the destructor closes it.
        ini.open(QIODevice::WriteOnly);
        // LoginItem is global and outlives the fixture. The exit dialog test leaves its last host
        // name in it, so every test starts by clearing it.
        app::LoginItem.hostname.clear();
    }
    db::Database &db() { return dm.FDConnection1; }
    int count(const char *sql) { return db::scalarInt(db(), QString::fromLatin1(sql)); }
    // The data module keeps the settings it has read, so a change of `myinfo` reaches a window
    // only after InfoSetting reads them again.
    void setBackupFolder(const QString &f)
    {
        db::execWrite(db(), QStringLiteral("update myinfo set ki_backup = :f"), {{"f", f}});
        dm.InfoSetting();
    }

    TestDatabase t;
    app::Tdbmdl_f dm{nullptr, QStringLiteral("maintenance")};
    QTemporaryDir home;
    std::unique_ptr<app::ProgramFolder> folder;
};

TEST_F(MaintenanceWindows, TheFiveMenuWindowsAreRegistered)
{
    app::registerMaintenanceWindows();
    for (const char *name : {"Tback_f", "Tclose_f", "TDataDelete_f", "TDataInitialize_f", "Tlog_list_f"})
        EXPECT_TRUE(app::isWindowRegistered(QLatin1String(name))) << name;
}

// One window goes through four runs: nothing ticked, answered No, failing in the middle, and
// succeeding. The tick set after the first run stays for the others.
TEST_F(MaintenanceWindows, DataDeleteRefusesAnEmptyChoiceWritesNothingOnNoAndRollsBackAFailure)
{
    // The opening value 100000 and a deal of 50000 make a balance of 150000. The deal is dated on
    // the very day the window is opened with, so its deletion at the end shows that this day is
    // included.
    const int customer = addCustomer(db(), "C", 100000);
    addDealHeader(db(), "A", customer, 50000, "2024-06-30");
    // This row gives the trigger created below something to fire on: a delete trigger does nothing
    // on an empty table.
    db::execWrite(db(), QStringLiteral("insert into product_edit (pe_date, pe_su) values ('2024-06-01', 1)"));
    app::TDataDelete_f w(dm, QDate(2024, 6, 30));
    shoot(w, "maintenance_datadelete.png");
    EXPECT_EQ(w.dte_date->date(), QDate(2024, 6, 30));
    {
        BoxAnswerer boxes(QMessageBox::Yes);
        w.btn_start->click();
        // The answerer would say Yes, yet the question is missing from the list: an empty choice
        // ends the run before anything is asked.
        EXPECT_EQ(boxes.texts(), QStringList{app::kDeleteNothingChosen});
    }
    w.chb_deal->setChecked(true);
    {
        BoxAnswerer boxes(QMessageBox::No);
        w.btn_start->click();
        EXPECT_EQ(boxes.texts(), QStringList{app::kDeleteQuestion});
    }
    EXPECT_EQ(count("select count(*) from maechul_sum"), 1);
    EXPECT_EQ(count("select count(*) from log"), 0);

    // The run fails at its sixth statement group, after the opening values were rewritten.
    db::execDirect(db(), QStringLiteral("CREATE EXCEPTION TEST_REFUSED 'refused by the test'"));
    db::execDirect(db(), QStringLiteral("CREATE TRIGGER TEST_REFUSE FOR product_edit ACTIVE BEFORE DELETE AS "
                                        "BEGIN EXCEPTION TEST_REFUSED; END"));
    {
        BoxAnswerer boxes(QMessageBox::Yes);
        w.btn_start->click();
        EXPECT_EQ(boxes.texts(), (QStringList{app::kDeleteQuestion, app::kDeleteFailed}));
    }
    // The opening value shows the rollback. It is 100000 again although the run had already
    // rewritten it, whereas the balance is 150000 both before and after a deletion and could not
    // tell the two apart.
    EXPECT_EQ(count("select count(*) from maechul_sum"), 1);
    EXPECT_EQ(count("select count(*) from log"), 0);
    EXPECT_EQ(db::scalarDouble(db(), QStringLiteral("select cu_won from customer")), 100000);
    EXPECT_EQ(customerBalance(db(), customer), 150000);

    db::execDirect(db(), QStringLiteral("DROP TRIGGER TEST_REFUSE"));
    {
        BoxAnswerer boxes(QMessageBox::Yes);
        w.btn_start->click();
        EXPECT_EQ(boxes.texts(), (QStringList{app::kDeleteQuestion, app::kDeleteDone}));
    }
    // The deal is gone but the customer still owes 150000, because its 50000 was carried into the
    // opening values.
    EXPECT_EQ(count("select count(*) from maechul_sum"), 0);
    EXPECT_EQ(customerBalance(db(), customer), 150000);
}

TEST_F(MaintenanceWindows, DataInitializeTicksAllOrNoneAndAsksFirst)
{
    addCustomer(db(), "C", 0);
    app::TDataInitialize_f w(dm);
    // The position of a box counts, not only its name: further down `boxes` is indexed by
    // InitGroup, so a box out of order would make a tick clear the wrong group.
    const QStringList order{"chb_deal",    "chb_expense",  "chb_tax",     "chb_estimate", "chb_order",
                            "chb_myinfo",  "chb_customer", "chb_product", "chb_damdang",  "chb_books"};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(w.boxes[size_t(i)]->objectName(), order[i]);
    w.btn_all->click();
    for (QCheckBox *b : w.boxes)
        EXPECT_TRUE(b->isChecked());
    shoot(w, "maintenance_datainitialize.png");
    {
        // With all ten groups ticked, a No must still leave the customer in place and the log
        // empty.
        BoxAnswerer boxes(QMessageBox::No);
        w.btn_start->click();
        EXPECT_EQ(boxes.texts(), QStringList{app::kInitializeQuestion});
    }
    EXPECT_EQ(count("select count(*) from customer"), 1);
    EXPECT_EQ(count("select count(*) from log"), 0);

    w.btn_none->click();
    for (QCheckBox *b : w.boxes)
        EXPECT_FALSE(b->isChecked());
    w.boxes[size_t(app::InitGroup::Customers)]->setChecked(true);
    {
        BoxAnswerer boxes(QMessageBox::Yes);
        w.btn_start->click();
        EXPECT_EQ(boxes.texts(), (QStringList{app::kInitializeQuestion, app::kInitializeDone}));
    }
    EXPECT_EQ(count("select count(*) from customer"), 0);
    // Key 1 was already used by the customer added at the start. Getting it again means that the
    // key generator was restarted along with the deletion.
    EXPECT_EQ(addCustomer(db(), "NEW", 0), 1);
}

TEST_F(MaintenanceWindows, DataInitializeSaysTheDataWasInitialisedWhenAGeneratorIsLeftAfterTheCommit)
{
    addCustomer(db(), "C", 0);
    // The trigger goes first because Firebird refuses to drop a sequence that a trigger still
    // uses. Without the sequence, deleting the customers works but restarting their numbering
    // can't.
    db::execDirect(db(), QStringLiteral("DROP TRIGGER CUSTOMER_BI"));
    db::execDirect(db(), QStringLiteral("DROP SEQUENCE GE_CUSTOMER"));
    app::TDataInitialize_f w(dm);
    w.boxes[size_t(app::InitGroup::Customers)]->setChecked(true);
    {
        BoxAnswerer boxes(QMessageBox::Yes);
        w.btn_start->click();
        // The question and the outcome, nothing else. The assertion also guards the call of back()
        // below.
        ASSERT_EQ(boxes.texts().size(), 2);
        const QString said = boxes.texts().back();
        // The rows are already gone for good at this point, so the text opens with the success
        // words and names the generator left behind, instead of reporting a failure.
        EXPECT_NE(said, app::kInitializeFailed);
        EXPECT_TRUE(said.startsWith(QStringLiteral("작업 완료!!!"))) << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("GE_CUSTOMER"))) << said.toStdString();
    }
    EXPECT_EQ(count("select count(*) from customer"), 0);
}

TEST_F(MaintenanceWindows, LogListShowsTheWorkingDayAndTheDeviceWords)
{
    // The rows go in out of time order, 10:00 before 09:00, so the expected a, b, c can only come
    // from the list's own sorting. The last row lies one second before midnight of the day before,
    // just outside the opening period.
    const struct {
        const char *date, *time, *code, *kind;
    } rows[] = {
        {"2024-08-01", "10:00:00", "b", "M"}, {"2024-08-01", "09:00:00", "a", "P"},
        {"2024-08-01", "11:00:00", "c", "X"}, {"2024-07-31", "23:59:59", "old", "P"},
    };
    for (const auto &r : rows)
        db::execWrite(db(),
                      QStringLiteral("insert into log (log_date, log_time, log_da_code, log_gubun, log_kind, "
                                     "log_notice) values (:d, :t, :c, 'Login', :k, 'pc-1')"),
                      {{"d", QLatin1String(r.date)}, {"t", QLatin1String(r.time)}, {"c", QLatin1String(r.code)},
                       {"k", QLatin1String(r.kind)}});
    app::Tlog_list_f w(db(), QDate(2024, 8, 1));
    shoot(w, "maintenance_loglist.png");
    const grid::Grid &g = *w.lgGrid1;
    ASSERT_EQ(g.recordCount(), 3);
    const QStringList codes{g.value(0, "lgGrid1TV1code").toString(), g.value(1, "lgGrid1TV1code").toString(),
                            g.value(2, "lgGrid1TV1code").toString()};
    EXPECT_EQ(codes, (QStringList{"a", "b", "c"}));
    EXPECT_EQ(g.value(0, "lgGrid1TV1kind").toString(), QStringLiteral("PC"));
    EXPECT_EQ(g.value(1, "lgGrid1TV1kind").toString(), QStringLiteral("스마트폰"));
    // A device letter other than P or M, here X, gives an empty cell and not the raw letter.
    EXPECT_EQ(g.value(2, "lgGrid1TV1kind").toString(), QString());
    EXPECT_EQ(g.value(0, "lgGrid1TV1notice").toString(), QStringLiteral("pc-1"));

    // Only the start moves; the end stays on 1 August. The three rows of that day and the one of
    // 31 July make 4.
    w.startdate->setDate(QDate(2024, 7, 31));
    w.btn_view->click();
    EXPECT_EQ(g.recordCount(), 4) << "both ends of the period count";
    // A start after the end is an empty period: the list is cleared and nothing is shown as an
    // error.
    w.startdate->setDate(QDate(2024, 8, 2));
    w.btn_view->click();
    EXPECT_EQ(g.recordCount(), 0);
}

TEST_F(MaintenanceWindows, ExitDialogOffersTheBackupOnlyOnTheComputerThatHoldsTheData)
{
    setBackupFolder(home.filePath(QStringLiteral("backup")));
    // The window is told that its own computer is called THIS. An empty host and the host \\THIS
    // both mean that the data is here; \\OTHER means that it is elsewhere.
    const struct {
        const char *host;
        bool holds;
    } cases[] = {{"", true}, {"\\\\THIS", true}, {"\\\\OTHER", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.host);
        app::LoginItem.hostname = QLatin1String(c.host);
        app::Tclose_f w(dm, *folder, nullptr, QStringLiteral("THIS"));
        w.show();
        // isVisible() is false for any child of a window not yet shown, so the checks below have
        // to wait for this.
        QApplication::processEvents();
        EXPECT_EQ(w.holdsData(), c.holds);
        EXPECT_EQ(w.pnl_backup->isVisible(), c.holds);
        EXPECT_EQ(w.btnBackUp->isVisible(), c.holds);
        EXPECT_EQ(w.pnl_client->isVisible(), !c.holds);
        EXPECT_EQ(w.btnCancel->size(), QSize(100, 25));
        // The cancel button keeps its size and changes its place: x is 35 beside the backup button
        // and 136 without it.
        EXPECT_EQ(w.btnCancel->x(), c.holds ? 35 : 136);
        if (c.holds)
            EXPECT_EQ(w.gb_folder->folder(), home.filePath(QStringLiteral("backup")));
        else
            EXPECT_EQ(w.pnl_client->toPlainText().split(QLatin1Char('\n')), app::kClientExplanation);
        // Comparing with a std::string compares the characters; two char pointers would compare
        // addresses.
        if (c.host == std::string("\\\\THIS"))
            shoot(w, "maintenance_close_backup.png");
        if (!c.holds)
            shoot(w, "maintenance_close_client.png");
        bool quit = false;
        // Stands in for ending the program, which would take the test run with it.
        w.quit = [&] { quit = true; };
        w.btnClose->click();
        EXPECT_TRUE(quit);
    }
}

TEST_F(MaintenanceWindows, ExitDialogSaysWhenItFindsNoBackupFolderAndAsksBeforeQuittingAfterAFailure)
{
    setBackupFolder(QString());
    // The message appears while the constructor runs, so the answerer has to exist before the
    // window. It is held by a pointer so that it can be released before the next answerer is set
    // up.
    auto missing = std::make_unique<BoxAnswerer>();
    app::Tclose_f w(dm, *folder, nullptr, QStringLiteral("THIS"));
    EXPECT_EQ(missing->texts(), QStringList{app::kBackupFolderMissing});
    missing.reset();
    EXPECT_EQ(w.gb_folder->folder(), home.filePath(QStringLiteral("backup")));

    bool quit = false;
    w.quit = [&] { quit = true; };
    // Never created, so a backup into it has to fail.
    const QString gone = home.filePath(QStringLiteral("not-there"));
    w.gb_folder->setFolder(gone);
    {
        BoxAnswerer boxes(QMessageBox::No);
        w.btnBackUp->click();
        // Failure, folder and question share a single box, checked below by its start, its middle
        // and its end.
        ASSERT_EQ(boxes.texts().size(), 1);
        const QString question = boxes.texts().front();
        EXPECT_TRUE(question.startsWith(app::kBackupFailed + QLatin1Char('\n'))) << question.toStdString();
        EXPECT_TRUE(question.contains(QDir::toNativeSeparators(gone))) << "says which folder failed";
        EXPECT_TRUE(question.endsWith(app::kQuitAfterFailedBackup)) << question.toStdString();
    }
    EXPECT_FALSE(quit);
    {
        // The same failure answered with Yes: the program quits although no backup was made.
        BoxAnswerer boxes(QMessageBox::Yes);
        w.btnBackUp->click();
    }
    EXPECT_TRUE(quit);
}

TEST_F(MaintenanceWindows, BackupWindowReportsSuccessAndFailure)
{
    // The backup runs these two Firebird tools, so a machine without them skips the test.
    if (app::firebirdTool(QStringLiteral("nbackup")).isEmpty() || app::firebirdTool(QStringLiteral("gfix")).isEmpty())
        GTEST_SKIP() << "nbackup and gfix of firebird3.0-utils are needed";
    setBackupFolder(QString());
    app::Tback_f w(dm, *folder);
    shoot(w, "maintenance_backup.png");
    EXPECT_EQ(w.gb_folder->folder(), home.filePath(QStringLiteral("backup")));
    {
        BoxAnswerer boxes;
        w.btn_back->click();
        EXPECT_EQ(boxes.texts(), QStringList{app::kBackupDone});
    }
    // The message alone isn't enough: the file named after today's date must be in the folder.
    EXPECT_TRUE(QFile::exists(home.filePath(QStringLiteral("backup/") + app::backupFileName(QDate::currentDate()))));
    const QString gone = home.filePath(QStringLiteral("not-there"));
    // The failure here is only reported; unlike the exit dialog, this window adds no question
    // about quitting.
    w.gb_folder->setFolder(gone);
    {
        BoxAnswerer boxes;
        w.btn_back->click();
        ASSERT_EQ(boxes.texts().size(), 1);
        const QString said = boxes.texts().front();
        EXPECT_TRUE(said.startsWith(app::kBackupFailed + QLatin1Char('\n'))) << said.toStdString();
        EXPECT_TRUE(said.contains(QDir::toNativeSeparators(gone))) << "says which folder failed: " << said.toStdString();
    }
}

} // namespace
