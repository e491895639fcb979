// The sign-in window driven through its own widgets.
#include "support/screenshots.h"
#include "app/dbmdl.h"
#include "access/login.h"
#include "app/main.h"
#include "access/passwords.h"
#include "app/programfolder.h"
#include "platform/db/query.h"
#include "platform/ini/inifile.h"
#include "support/brokenfiles.h"
#include "support/testdb.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace kovantu;

namespace {

using kovantu::test::screenshotPath;

// Answers the modal windows that open next, in order: each handler gets the window and
// closes it. Whatever is left unanswered after a few seconds is closed so no test hangs.
class ModalAnswers {
public:
    explicit ModalAnswers(QList<std::function<void(QWidget *)>> handlers) : handlers_(std::move(handlers))
    {
        timer_.setInterval(30);
        QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
        timer_.start();
    }
    ~ModalAnswers() { timer_.stop(); }
    QStringList seen; // class names of the windows answered

private:
    void poll()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || modal == last_)
            return;
        last_ = modal;
        seen << QString::fromLatin1(modal->metaObject()->className());
        if (handlers_.isEmpty()) {
            modal->close();
            return;
        }
        handlers_.takeFirst()(modal);
        last_ = nullptr;
    }
    QList<std::function<void(QWidget *)>> handlers_;
    QWidget *last_ = nullptr;
    QTimer timer_;
};

void answerBox(QWidget *w, QMessageBox::StandardButton which, QString *text = nullptr)
{
    auto *box = qobject_cast<QMessageBox *>(w);
    ASSERT_NE(box, nullptr);
    if (text)
        *text = box->text();
    box->button(which)->click();
}

void choosePassword(QWidget *w, const QString &password)
{
    auto *dialog = qobject_cast<app::TChangePassword_f *>(w);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->grab().save(screenshotPath("change_password.png")));
    dialog->edt_new->setText(password);
    dialog->edt_repeat->setText(password);
    dialog->btn_save->click();
}

class LoginWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.ensure());
        ini::IniFile ini(folder.userIniPath());
        ini.setValue(QStringLiteral("User"), QStringLiteral("Datalocation"), t.path());
        ini.setValue(QStringLiteral("Installation"), QStringLiteral("InitialPassword"), QStringLiteral("4321"));
        ASSERT_TRUE(ini.save());
    }
    QString iniValue(const char *section, const char *key)
    {
        ini::IniFile ini(folder.userIniPath());
        ini.load();
        return ini.value(QString::fromLatin1(section), QString::fromLatin1(key));
    }

    test::TestDatabase t;
    QTemporaryDir home;
    app::ProgramFolder folder{home.path()};
    app::Tdbmdl_f dm;
    app::Tmain_f form{dm, folder};
};

TEST_F(LoginWindow, TheFirstUserSignsInThroughTheWindowChoosesAPasswordAndIsRemembered)
{
    app::TLogin_f login(dm, folder, &form);
    login.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&login));
    EXPECT_EQ(login.size(), QSize(698, 325));
    EXPECT_EQ(login.cxGrid1->rowCount(), 5);
    EXPECT_EQ(login.cxGrid1->item(0, 0)->foreground().color(), QColor(Qt::red)) << "kind 1 shows red";
    EXPECT_TRUE(login.pnl_login->isVisible());
    EXPECT_FALSE(login.pnl_database->isVisible());
    EXPECT_TRUE(login.grab().save(screenshotPath("login.png")));

    QTest::keyClicks(login.edt_user, QStringLiteral("kim"));
    QTest::keyClick(login.edt_user, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), login.edt_key);
    QTest::keyClicks(login.edt_key, QStringLiteral("4321"));
    login.cb_user->setChecked(true);
    {
        ModalAnswers answers({[](QWidget *w) { choosePassword(w, QStringLiteral("secret77")); }});
        QTest::keyClick(login.edt_key, Qt::Key_Return); // Enter presses the sign-in button
        EXPECT_EQ(answers.seen, QStringList{QStringLiteral("kovantu::app::TChangePassword_f")});
    }
    EXPECT_FALSE(login.pnl_login->isVisible());
    EXPECT_TRUE(login.pnl_database->isVisible());
    EXPECT_TRUE(login.pnl_enter->isVisible());
    EXPECT_TRUE(login.rdo_server->isChecked());
    EXPECT_FALSE(login.cmb_comname->isVisible());
    EXPECT_EQ(form.statusPanels[2]->text(), QStringLiteral("로그인 유형 : 최고 관리자"));
    EXPECT_TRUE(login.grab().save(screenshotPath("login_signed_in.png")));

    QString prompt;
    {
        // The business information is empty, so a top administrator is asked to fill it in.
        ModalAnswers answers({[&](QWidget *w) { answerBox(w, QMessageBox::No, &prompt); }});
        login.btn_enter->click();
    }
    EXPECT_TRUE(prompt.startsWith(QStringLiteral("편리한 프로그램 사용을 위해 사업장 정보를")));
    EXPECT_TRUE(login.signedIn());
    EXPECT_EQ(login.result(), QDialog::Accepted);
    EXPECT_EQ(iniValue("Setting", "NameCheck"), QStringLiteral("Y"));
    EXPECT_EQ(iniValue("Setting", "Name"), QStringLiteral("kim"));
    EXPECT_TRUE(app::verifyPassword(QStringLiteral("secret77"),
                                    db::scalarText(t.db(), QStringLiteral("select da_bimil from damdang"))));

    // The next showing starts from the remembered ID with the password box focused.
    app::TLogin_f again(dm, folder, &form);
    again.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&again));
    EXPECT_EQ(again.edt_user->text(), QStringLiteral("kim"));
    EXPECT_TRUE(again.cb_user->isChecked());
    EXPECT_EQ(QApplication::focusWidget(), again.edt_key);
}

TEST_F(LoginWindow, AfterSigningInWithTheNewPasswordDialogEnterConfirmsAndTabLeavesTheNoticeList)
{
    app::TLogin_f login(dm, folder, &form);
    login.openUrl = [](const QUrl &) {};
    login.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&login));
    QTest::keyClicks(login.edt_user, QStringLiteral("kim"));
    QTest::keyClicks(login.edt_key, QStringLiteral("4321"));
    {
        ModalAnswers answers({[](QWidget *w) { choosePassword(w, QStringLiteral("secret77")); }});
        QTest::keyClick(login.edt_key, Qt::Key_Return);
        ASSERT_EQ(answers.seen, QStringList{QStringLiteral("kovantu::app::TChangePassword_f")});
    }
    ASSERT_TRUE(login.pnl_enter->isVisible());
    EXPECT_EQ(login.focusWidget(), login.btn_enter);
    // The window manager gives the window back its activation when the dialog closes.
    login.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&login));
    EXPECT_EQ(QApplication::focusWidget(), login.btn_enter);
    EXPECT_TRUE(login.grab().save(screenshotPath("login_signed_in_focus.png")));

    // Tab walks on from the notice list instead of from row to row inside it.
    login.cxGrid1->setFocus();
    login.cxGrid1->setCurrentCell(0, 0);
    ASSERT_EQ(QApplication::focusWidget(), login.cxGrid1);
    QTest::keyClick(login.cxGrid1, Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), login.cxGrid1);
    EXPECT_EQ(login.cxGrid1->currentRow(), 0);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), login.cxGrid1) << "and back again";

    login.btn_enter->setFocus();
    QString prompt;
    {
        ModalAnswers answers({[&](QWidget *w) { answerBox(w, QMessageBox::No, &prompt); }});
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }
    EXPECT_FALSE(prompt.isEmpty()) << "Enter went on to the business-information question";
    EXPECT_TRUE(login.signedIn());
    EXPECT_EQ(login.result(), QDialog::Accepted);
}

TEST_F(LoginWindow, TheTroubleshootingWindowShowsTheDatabasesWordsAndADamagedFileSaysSo)
{
    QTemporaryDir dir;
    const QString random = test::randomFile(dir.filePath(QStringLiteral("random.idb")), 64 * 1024);
    const QString cut = test::cutCopy(dir.filePath(QStringLiteral("cut.idb")), 90);
    ASSERT_FALSE(random.isEmpty() || cut.isEmpty());
    app::TLogin_f login(dm, folder, &form);
    login.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&login));

    const auto signInAt = [&](const QString &location, std::function<void(QWidget *)> answer) {
        ini::IniFile ini(folder.userIniPath());
        ini.load();
        ini.setValue(QStringLiteral("User"), QStringLiteral("Datalocation"), location);
        ASSERT_TRUE(ini.save());
        login.btn_enter->click(); // back to the sign-in panel after a stop
        login.edt_user->setText(QStringLiteral("kim"));
        login.edt_key->setText(QStringLiteral("4321"));
        ModalAnswers answers({std::move(answer)});
        login.btn_ok->click();
        EXPECT_EQ(answers.seen.size(), 1);
    };

    QString reason;
    signInAt(random, [&](QWidget *w) {
        auto *remote = qobject_cast<app::Tremote_f *>(w);
        ASSERT_NE(remote, nullptr);
        EXPECT_TRUE(remote->memo_reason->isVisible());
        EXPECT_GT(remote->memo_reason->geometry().top(), remote->memo->geometry().bottom()) << "below the checklist";
        reason = remote->memo_reason->toPlainText();
        EXPECT_TRUE(remote->grab().save(screenshotPath("remote_reason.png")));
        remote->btn_close->click();
    });
    EXPECT_TRUE(reason.contains(random)) << reason.toStdString();

    QString said;
    signInAt(cut, [&](QWidget *w) {
        EXPECT_TRUE(w->grab().save(screenshotPath("login_damaged_database.png")));
        answerBox(w, QMessageBox::Ok, &said);
    });
    EXPECT_TRUE(said.startsWith(app::damagedDatabaseMessage(cut, QString()))) << said.toStdString();
    EXPECT_FALSE(login.signedIn());
    EXPECT_TRUE(login.isVisible()) << "another location can be chosen";
}

TEST_F(LoginWindow, AWrongPasswordBringsBackTheSignInPanelAndTheWindowCannotBeClosed)
{
    db::exec(t.db(), QStringLiteral("insert into damdang (da_code, da_name, da_bimil, da_type, da_belong, "
                                    "da_permission, da_inout) values ('kim', '김', :b, 'A', 'H', 'Y', 'I')"),
             {{"b", app::hashPassword(QStringLiteral("secret77"))}});
    app::TLogin_f login(dm, folder, &form);
    login.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&login));
    login.edt_user->setText(QStringLiteral("kim"));
    login.edt_key->setText(QStringLiteral("wrong"));
    QString said;
    // Behind the refusal the window is back on the password, not on the data location.
    bool signInBehind = false, locationBehind = true;
    const auto answerRefusal = [&](QWidget *w) {
        signInBehind = login.pnl_login->isVisible() && login.edt_key->text().isEmpty();
        locationBehind = login.pnl_database->isVisible() || login.pnl_enter->isVisible();
        answerBox(w, QMessageBox::Ok, &said);
    };
    {
        ModalAnswers answers({answerRefusal});
        login.btn_ok->click();
    }
    EXPECT_EQ(said, app::kPasswordRefused);
    EXPECT_TRUE(signInBehind);
    EXPECT_FALSE(locationBehind);
    EXPECT_TRUE(login.pnl_login->isVisible());
    EXPECT_FALSE(login.pnl_enter->isVisible());
    EXPECT_TRUE(login.edt_key->text().isEmpty());
    EXPECT_EQ(db::scalarInt(t.db(), QStringLiteral("select count(*) from log")), 0);

    login.close();
    QTest::keyClick(&login, Qt::Key_F4, Qt::AltModifier);
    QTest::keyClick(&login, Qt::Key_Escape);
    EXPECT_TRUE(login.isVisible());

    // An empty ID asks for one and opens nothing.
    login.edt_user->clear();
    {
        ModalAnswers answers({[&](QWidget *w) { answerBox(w, QMessageBox::Ok, &said); }});
        login.btn_ok->click();
    }
    EXPECT_EQ(said, app::kEmptyLoginId);
    EXPECT_TRUE(login.pnl_login->isVisible());

    // A retired employee's right password is refused the same way.
    db::exec(t.db(), QStringLiteral("update damdang set da_inout = 'O' where da_code = 'kim'"));
    login.edt_user->setText(QStringLiteral("kim"));
    login.edt_key->setText(QStringLiteral("secret77"));
    signInBehind = false;
    locationBehind = true;
    {
        ModalAnswers answers({answerRefusal});
        login.btn_ok->click();
    }
    EXPECT_EQ(said, app::kRetiredRefused);
    EXPECT_TRUE(signInBehind);
    EXPECT_FALSE(locationBehind);
}

TEST_F(LoginWindow, TheNetworkSearchFillsTheServerListAndTheLocationIsStored)
{
    app::TLogin_f login(dm, folder, &form);
    int searches = 0;
    login.findServers = [&] {
        ++searches;
        return QStringList{QStringLiteral("\\\\OFFICE1")};
    };
    login.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&login));
    // After a stop the location panel is shown; here it is reached as after a refused location.
    {
        ini::IniFile ini(folder.userIniPath());
        ini.load();
        ini.setValue(QStringLiteral("User"), QStringLiteral("Protocol"), QStringLiteral("2"));
        ini.setValue(QStringLiteral("User"), QStringLiteral("Hostname"), QString());
        ASSERT_TRUE(ini.save());
    }
    login.edt_user->setText(QStringLiteral("kim"));
    login.edt_key->setText(QStringLiteral("4321"));
    {
        ModalAnswers answers({[](QWidget *w) {
            auto *remote = qobject_cast<app::Tremote_f *>(w);
            ASSERT_NE(remote, nullptr);
            EXPECT_TRUE(remote->grab().save(screenshotPath("remote.png")));
            remote->btn_close->click();
        }});
        login.btn_ok->click();
        EXPECT_EQ(answers.seen, QStringList{QStringLiteral("kovantu::app::Tremote_f")});
    }
    ASSERT_TRUE(login.pnl_database->isVisible()) << "the location can be corrected";

    for (int round = 1; round <= 2; ++round) {
        login.rdo_client->setChecked(true);
        QTest::mouseClick(login.rdo_client, Qt::LeftButton);
        EXPECT_TRUE(login.notice->isVisible());
        EXPECT_TRUE(login.cmb_comname->isVisible());
        EXPECT_TRUE(login.cmb_comname->currentText().isEmpty());
        if (round == 1) {
            EXPECT_TRUE(login.grab().save(screenshotPath("login_search.png")));
        }
        QTRY_VERIFY_WITH_TIMEOUT(!login.notice->isVisible(), 5000);
        EXPECT_EQ(searches, round);
        EXPECT_EQ(login.cmb_comname->count(), round) << "a second search adds to the first";
    }
    EXPECT_EQ(login.cmb_comname->currentText(), QStringLiteral("\\\\OFFICE1"));
    login.cmb_comname->setEditText(QStringLiteral("  OFFICE2 "));
    QString said;
    {
        ModalAnswers answers({[&](QWidget *w) { answerBox(w, QMessageBox::Ok, &said); }});
        login.btn_datasav->click();
    }
    EXPECT_TRUE(said.startsWith(QStringLiteral("데이터 접속 위치 변경에 성공 하였습니다.")));
    EXPECT_EQ(iniValue("User", "Protocol"), QStringLiteral("2"));
    EXPECT_EQ(iniValue("User", "Hostname"), QStringLiteral("OFFICE2"));
    EXPECT_EQ(iniValue("User", "Datalocation"), QStringLiteral("c:\\Kovantu\\data\\kovantu_data.idb"));
    EXPECT_FALSE(login.signedIn());
    EXPECT_FALSE(login.isVisible()) << "storing a location ends the program";
}

// Every text the window shows: its labels and text boxes that are on the screen.
QStringList visibleTexts(QWidget *window)
{
    QStringList texts;
    for (QLabel *l : window->findChildren<QLabel *>())
        if (l->isVisible() && !l->text().isEmpty())
            texts << l->text();
    for (QPlainTextEdit *e : window->findChildren<QPlainTextEdit *>())
        if (e->isVisible() && !e->toPlainText().isEmpty())
            texts << e->toPlainText();
    return texts;
}

QPushButton *buttonCalled(QWidget *window, const QString &caption)
{
    for (QPushButton *b : window->findChildren<QPushButton *>())
        if (b->text() == caption && b->isVisible())
            return b;
    return nullptr;
}

QLabel *greeting(app::TLogin_f &login)
{
    for (QLabel *l : login.findChildren<QLabel *>())
        if (l->text() == QStringLiteral("반갑습니다. 코반투입니다."))
            return l;
    return nullptr;
}

TEST_F(LoginWindow, ADatabaseHeldByASecondCopySaysSoInKoreanWithTheEnginesWordsUnderDetail)
{
    t.db().close();
    test::HeldByAnotherProcess holder;
    if (const QString why = holder.hold(t.settings()); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    app::TLogin_f login(dm, folder, &form);
    login.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&login));
    login.edt_user->setText(QStringLiteral("kim"));
    login.edt_key->setText(QStringLiteral("4321"));
    QStringList first, detailed;
    {
        ModalAnswers answers({[&](QWidget *w) {
            first = visibleTexts(w);
            EXPECT_TRUE(w->grab().save(screenshotPath("login_database_in_use.png")));
            QPushButton *more = buttonCalled(w, QStringLiteral("자세히"));
            ASSERT_NE(more, nullptr);
            more->click();
            detailed = visibleTexts(w);
            EXPECT_TRUE(w->grab().save(screenshotPath("login_database_in_use_detail.png")));
            QPushButton *ok = buttonCalled(w, QStringLiteral("확인"));
            ASSERT_NE(ok, nullptr);
            ok->click();
        }});
        login.btn_ok->click();
        EXPECT_EQ(answers.seen.size(), 1);
    }
    EXPECT_EQ(first, QStringList{app::kDatabaseInUse}) << first.join(QStringLiteral(" | ")).toStdString();
    ASSERT_EQ(detailed.size(), 2) << detailed.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(detailed[0], app::kDatabaseInUse);
    EXPECT_TRUE(detailed[1].contains(t.path())) << "the engine's own words: " << detailed[1].toStdString();
    EXPECT_FALSE(login.signedIn());
    EXPECT_TRUE(login.isVisible());
}

TEST_F(LoginWindow, TheGreetingShowsOnlyOnceSomeoneHasSignedIn)
{
    app::TLogin_f login(dm, folder, &form);
    login.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&login));
    ASSERT_NE(greeting(login), nullptr);
    const auto setHost = [&](const QString &protocol) {
        ini::IniFile ini(folder.userIniPath());
        ini.load();
        ini.setValue(QStringLiteral("User"), QStringLiteral("Protocol"), protocol);
        ASSERT_TRUE(ini.save());
    };
    setHost(QStringLiteral("2")); // a network location without a computer: nothing opens
    login.edt_user->setText(QStringLiteral("kim"));
    login.edt_key->setText(QStringLiteral("4321"));
    bool greetedMeanwhile = true;
    {
        ModalAnswers answers({[&](QWidget *w) {
            greetedMeanwhile = greeting(login)->isVisible();
            w->close();
        }});
        login.btn_ok->click();
        ASSERT_EQ(answers.seen, QStringList{QStringLiteral("kovantu::app::Tremote_f")});
    }
    EXPECT_FALSE(greetedMeanwhile) << "greeted while the sign-in was under way";
    ASSERT_TRUE(login.pnl_enter->isVisible());
    EXPECT_FALSE(greeting(login)->isVisible()) << "nobody signed in";
    EXPECT_TRUE(login.grab().save(screenshotPath("login_stopped.png")));

    setHost(QStringLiteral("1"));
    login.btn_enter->click(); // back to the sign-in panel
    login.edt_user->setText(QStringLiteral("kim"));
    login.edt_key->setText(QStringLiteral("4321"));
    {
        ModalAnswers answers({[](QWidget *w) { choosePassword(w, QStringLiteral("secret77")); }});
        login.btn_ok->click();
    }
    EXPECT_TRUE(greeting(login)->isVisible());
}

} // namespace
