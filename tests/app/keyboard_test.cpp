// What every window of the program shares, on real windows: Enter presses the focused button
// as Space does (a default button keeps Enter elsewhere), message boxes show their caption whole
// at their default size, and a register brings its focused box into view.
#include "access/approval.h"
#include "access/login.h"
#include "app/dbmdl.h"
#include "app/libmain.h"
#include "app/main.h"
#include "app/programfolder.h"
#include "app/windowrules.h"
#include "deals/entry/deal.h"
#include "deals/entry/dealopener.h"
#include "masters/customers/customer.h"
#include "platform/apptitle.h"
#include "platform/db/query.h"
#include "platform/grid/grid.h"
#include "platform/ini/inifile.h"
#include "support/boxanswerer.h"
#include "support/scenario.h"
#include "support/screenshots.h"
#include "support/testdb.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace kovantu;

namespace {

// Installs the window rules before the first test of a suite. Fixtures derived from this one
// inherit the call, so it can run more than once in the same process.
class ProgramRules : public ::testing::Test {
protected:
    static void SetUpTestSuite() { app::installWindowRules(); }
};

// Runs `answer` on the next modal window that opens, once.
void onNextModal(std::function<void(QWidget *)> answer, QWidget *notThis = nullptr)
{
    // A modal window blocks the code that opened it, so the answer has to come from a timer
    // running in that window's event loop. Call this before the key or click that opens the
    // window.
    auto *timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, answer, notThis] {
        QWidget *modal = QApplication::activeModalWidget();
        // No modal window yet, or only the one the caller wants passed over: wait for the next
        // tick.
        if (!modal || modal == notThis)
            return;
        // Stopped before the answer runs, because the answer may itself enter an event loop in
        // which the timer would fire again. deleteLater keeps the timer alive until this handler
        // has returned.
        timer->stop();
        timer->deleteLater();
        answer(modal);
    });
    timer->start();
}

// Puts the focus on the widget and sends it the Return key. The focus is asserted first, since
// otherwise the key would prove nothing about a focused button. A failed assertion ends only this
// helper, and the caller goes on.
void pressEnterOn(QWidget *w)
{
    // The window in front takes the keys, as the window manager gives a modal dialog the focus.
    if (QApplication::activeWindow() != w->window())
        QApplication::setActiveWindow(w->window());
    w->setFocus();
    ASSERT_TRUE(w->hasFocus()) << w->objectName().toStdString();
    QTest::keyClick(w, Qt::Key_Return);
}

// ---------------------------------------------------------------- Enter on a focused button

class SignInKeys : public ProgramRules {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.ensure());
        // The ini names the test database and the initial password. It is saved before a test
        // builds its login window, and no connection is opened here.
        ini::IniFile ini(folder.userIniPath());
        ini.setValue(QStringLiteral("User"), QStringLiteral("Datalocation"), t.path());
        ini.setValue(QStringLiteral("Installation"), QStringLiteral("InitialPassword"), QStringLiteral("4321"));
        ASSERT_TRUE(ini.save());
    }
    // The order of these members matters: folder needs the path of home, and form needs both dm
    // and folder. Destruction runs the other way, so form goes first.
    test::TestDatabase t;
    QTemporaryDir home;
    app::ProgramFolder folder{home.path()};
    app::Tdbmdl_f dm;
    app::Tmain_f form{dm, folder};
};

TEST_F(SignInKeys, EnterOnTheFocusedButtonsSignsInChoosesThePasswordAndConfirms)
{
    app::TLogin_f login(dm, folder, &form);
    login.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&login));
    login.edt_user->setText(QStringLiteral("kim"));
    login.edt_key->setText(QStringLiteral("4321"));

    // The first user chooses a password; Enter on its 저장 stores it.
    bool chosen = false;
    // Queued before Enter is pressed on btn_ok, because that key press does not return until the
    // password dialog has closed.
    onNextModal([&](QWidget *w) {
        auto *dialog = qobject_cast<app::TChangePassword_f *>(w);
        ASSERT_NE(dialog, nullptr);
        dialog->edt_new->setText(QStringLiteral("secret77"));
        dialog->edt_repeat->setText(QStringLiteral("secret77"));
        pressEnterOn(dialog->btn_save);
        // If Enter did not reach the save button, the dialog is still open. It is then rejected so
        // that the test fails at the check below and does not hang.
        chosen = dialog->result() == QDialog::Accepted;
        if (!chosen)
            dialog->reject();
    });
    pressEnterOn(login.btn_ok);
    EXPECT_TRUE(chosen) << "Enter on 저장 pressed it";
    // Signing in does not finish the window: it shows a second step, pnl_enter, whose own button
    // must be pressed before signedIn() is expected to be true.
    ASSERT_TRUE(login.pnl_enter->isVisible()) << "Enter on 로그인 signed in";

    // 확인 after the sign-in; the business-information question is answered No.
    bool asked = false;
    // The flag is set for any modal window, but only a message box is answered, with No.
    onNextModal([&](QWidget *w) {
        asked = true;
        if (auto *box = qobject_cast<QMessageBox *>(w))
            box->button(QMessageBox::No)->click();
    });
    pressEnterOn(login.btn_enter);
    EXPECT_TRUE(asked);
    EXPECT_TRUE(login.signedIn());
}

TEST_F(SignInKeys, EnterOnTheFocusedCloseButtonEndsTheSignIn)
{
    app::TLogin_f login(dm, folder, &form);
    login.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&login));
    pressEnterOn(login.btn_ext);
    // This is the check that proves the closing: Rejected is 0, which is also the result of a
    // dialog that was never finished.
    EXPECT_FALSE(login.isVisible());
    EXPECT_EQ(login.result(), QDialog::Rejected);
    EXPECT_FALSE(login.signedIn());
}

TEST_F(SignInKeys, ADefaultButtonKeepsEnterWhereNoButtonHasTheFocus)
{
    // There is no login in this test, so the connection is opened directly.
    dm.FDConnection1.open(t.settings());
    app::TAskApproval_f notice(dm);
    notice.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&notice));
    // The focus sits in the grid's view, which is not a button, so Enter has to reach the default
    // button and accept the window.
    pressEnterOn(notice.daGrid1->view());
    EXPECT_EQ(notice.result(), QDialog::Accepted);

    // In a question box a focused button other than the default one is the one Enter presses.
    QMessageBox box(QMessageBox::Question, applicationTitle(), QStringLiteral("지우시겠습니까?"),
                    QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(QMessageBox::No);
    // Runs once exec() has started its event loop. No is the default, so if the default button
    // took the key, clickedButton() would be No.
    QTimer::singleShot(0, [&] { pressEnterOn(box.button(QMessageBox::Yes)); });
    box.exec();
    EXPECT_EQ(box.clickedButton(), box.button(QMessageBox::Yes));
}

// The ledger that opens the deal entry for a new sale.
class FakeLedger : public QWidget, public app::DealOpener {
public:
    // Registers itself as the pick window under this name for as long as it lives. The destructor
    // clears the entry so that no pointer to a dead window stays behind.
    FakeLedger() { app::setPickWindow(QStringLiteral("TDealManagement_f"), this); }
    ~FakeLedger() override { app::setPickWindow(QStringLiteral("TDealManagement_f"), nullptr); }
    // Empty because this ledger has no grid to refill.
    void WriteContentsToGrid() override {}
};

TEST_F(ProgramRules, TheMoneyEditorsEnterMovesToSaveAndTheNextEnterSaves)
{
    test::TestDatabase t;
    app::Tdbmdl_f dm;
    dm.FDConnection1.open(t.settings());
    db::Database &db = dm.FDConnection1;
    // Turns the barcode and both alarms off in the company settings. InfoSetting follows the
    // update so that the data module works with the new values.
    db::exec(db, QStringLiteral("update myinfo set ki_prbarcode = '사용안함', ki_customer_alarm = '알리지 않음', "
                                "ki_product_alarm = '알리지 않음'"));
    dm.InfoSetting();
    const int book = test::addBook(db, QStringLiteral("B1"), 0);
    const int customer = test::addCustomer(db, QStringLiteral("C1"), 0);
    db::exec(db, QStringLiteral("update customer set cu_nick = '한빛상사', cu_bo_no = :b where cu_no = :c"),
             {{"b", book}, {"c", customer}});
    // Declared before the deal window, so it is destroyed after it. Its fields and the caller tag
    // are filled in before TDeal_f is constructed.
    FakeLedger ledger;
    ledger.WorkKind = QStringLiteral("ins");
    ledger.gkind = ledger.mae_gerae = QStringLiteral("A");
    ledger.su_gerae = QStringLiteral("E");
    ledger.hal_gerae = QStringLiteral("G");
    ledger.cu_no = customer;
    app::callerTags.DealOpenMode = QStringLiteral("DealManagement");
    app::TDeal_f deal(dm, app::ProgramFolder());
    deal.show();
    deal.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&deal));
    // A widget on a hidden tab page cannot take the focus, so the page with the amount and its
    // save button is brought to the front first.
    deal.pcl_list->setCurrentWidget(deal.Tab_Su);

    auto *won = deal.findChild<QAbstractSpinBox *>(QStringLiteral("ced_won"));
    auto *save = deal.findChild<QPushButton *>(QStringLiteral("btn_sav_su"));
    ASSERT_TRUE(won && save);
    won->setFocus();
    // The typed digits replace whatever the editor shows and are not added to it.
    won->selectAll();
    QTest::keyClicks(won, QStringLiteral("20000"));
    QTest::keyClick(won, Qt::Key_Return);
    ASSERT_EQ(QApplication::focusWidget(), save) << "Enter in 금액 moves to 저장";
    // Answers any box the save may raise, so the key press returns. If the count is wrong, the box
    // texts appear in the failure message.
    test::BoxAnswerer boxes;
    QTest::keyClick(save, Qt::Key_Return);
    EXPECT_EQ(deal.suGrid1TV1->recordCount(), 1) << boxes.texts().join(QLatin1Char('|')).toStdString();
}

// ---------------------------------------------------------------- message box captions

// A title bar as window managers draw one, with every button they may show beside the caption.
QStyleOptionTitleBar titleBarOf(const QWidget &w)
{
    QStyleOptionTitleBar bar;
    bar.initFrom(&w);
    bar.text = w.windowTitle();
    bar.titleBarFlags = Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                        | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint;
    bar.titleBarState = Qt::WindowActive;
    bar.state |= QStyle::State_Active;
    bar.icon = QApplication::style()->standardIcon(QStyle::SP_TitleBarMenuButton);
    // Set after initFrom, which fills in the widget's own font metrics; the caption is drawn in
    // the title bar font and must be measured in it.
    bar.fontMetrics = QFontMetrics(app::titleBarFont());
    // Asked for after the flags and state are set, because a style may base the height on the
    // option it is given.
    const int height = QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight, &bar, &w);
    bar.rect = QRect(0, 0, w.width(), height);
    return bar;
}

TEST_F(ProgramRules, MessageBoxesAreWideEnoughForTheirWholeCaption)
{
    setApplicationTitle(QStringLiteral("Kovantu v0.1.0"));
    struct Case {
        QMessageBox::Icon icon;
        const char *text;
        QMessageBox::StandardButtons buttons;
        const char *picture;
    };
    // The texts 완료 and 삭제? are shorter than the caption, so in those boxes the text alone would
    // not make the window wide enough.
    const Case cases[] = {
        {QMessageBox::Information, "저장 완료 하였습니다.", QMessageBox::Ok, "messagebox_saved.png"},
        {QMessageBox::NoIcon, "완료", QMessageBox::Ok, "messagebox_short.png"},
        {QMessageBox::Question, "삭제?", QMessageBox::Yes | QMessageBox::No, "messagebox_question.png"},
    };
    for (const Case &c : cases) {
        QMessageBox box(c.icon, applicationTitle(), QString::fromUtf8(c.text), c.buttons);
        // Runs inside exec(), when the box has its shown size. The references stay valid because
        // exec() blocks until the handler calls done().
        QTimer::singleShot(0, &box, [&box, &c] {
            const QStyleOptionTitleBar bar = titleBarOf(box);
            // The label rectangle is what the style leaves for the caption beside the icon and the
            // buttons.
            const QRect label =
                QApplication::style()->subControlRect(QStyle::CC_TitleBar, &bar, QStyle::SC_TitleBarLabel, &box);
            EXPECT_LE(bar.fontMetrics.horizontalAdvance(bar.text), label.width())
                << c.text << ": the box is " << box.width() << " wide";
            // The box as a user sees it: its title bar above its client area.
            QImage picture(box.width(), bar.rect.height() + box.height(), QImage::Format_ARGB32);
            // A new QImage holds undefined pixels, so it is filled before anything is drawn on it.
            picture.fill(Qt::white);
            QPainter p(&picture);
            p.setFont(app::titleBarFont());
            QApplication::style()->drawComplexControl(QStyle::CC_TitleBar, &bar, &p, &box);
            box.render(&p, QPoint(0, bar.rect.height()));
            // The painter is ended before the image is saved.
            p.end();
            EXPECT_TRUE(picture.save(test::screenshotPath(c.picture)));
            // Ends exec() so that the loop moves on to the next case.
            box.done(0);
        });
        box.exec();
    }
}

// ---------------------------------------------------------------- a register's focused box

TEST_F(ProgramRules, ARegisterScrollsItsFocusedBoxIntoViewAfterNew)
{
    test::TestDatabase t;
    app::Tdbmdl_f dm;
    dm.FDConnection1.open(t.settings());
    dm.InfoSetting();
    // The register's rights come from the employee's columns, and a right that is not "Y" is
    // refused. This employee gets the customer rights before EmployeeSetting signs him in.
    db::exec(dm.FDConnection1,
             QStringLiteral("insert into damdang (da_code, da_name, da_inout, da_belong, da_type, da_permission, "
                            "da_customer, da_customer_i, da_customer_e) values ('boss', '김사장', 'I', 'H', 'A', "
                            "'Y', 'Y', 'Y', 'Y')"));
    dm.EmployeeSetting(QStringLiteral("boss"));
    QTemporaryDir home;
    app::Tcustomer_f w(dm, app::ProgramFolder(home.path()));
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    auto *scroll = w.findChild<QScrollArea *>(QStringLiteral("scr_edit"));
    ASSERT_NE(scroll, nullptr);
    // Without something to scroll, the test would pass whatever the register did.
    ASSERT_GT(scroll->verticalScrollBar()->maximum(), 0) << "the panel is taller than its place";
    // Starts from the bottom, so that a box higher up the panel is out of view until the register
    // scrolls to it.
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());

    w.btn_new->click();
    QWidget *focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    // The focus must have landed inside the scrolled panel; a widget elsewhere would make the
    // position check below meaningless.
    ASSERT_TRUE(scroll->widget()->isAncestorOf(focused));
    // The box's rectangle in viewport coordinates. contains() asks for the whole rectangle, so a
    // box that is half cut off fails.
    const QRect shown(focused->mapTo(scroll->viewport(), QPoint(0, 0)), focused->size());
    EXPECT_TRUE(scroll->viewport()->rect().contains(shown))
        << focused->objectName().toStdString() << " at " << shown.y() << " in " << scroll->viewport()->height();
    EXPECT_TRUE(w.grab().save(test::screenshotPath("register_new_focus.png")));
}

} // namespace
