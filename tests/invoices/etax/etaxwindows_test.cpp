// The link settings dialogs, the notices and the SmileEDI console on a test database, with
// their checks against the tests' own service server.
#include "invoices/etax/etaxfixture.h"

#include "deals/entry/dealdocuments.h"

#include "app/credentials.h"
#include "app/dbmdl.h"
#include "app/libmain.h"
#include "app/programfolder.h"
#include "app/settings.h"
#include "invoices/etax/etaxconsole.h"
#include "invoices/etax/etaxissue.h"
#include "invoices/etax/etaxnotices.h"
#include "invoices/etax/etaxsettings.h"
#include "invoices/etax/windows.h"
#include "app/dbsettings.h"
#include "app/mainmenu.h"
#include "platform/ini/inifile.h"
#include "platform/apptitle.h"
#include "platform/db/query.h"
#include "support/boxanswerer.h"
#include "support/screenshots.h"
#include "support/testdb.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFont>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QUrl>
#include <QWheelEvent>

using namespace kovantu;
using namespace kovantu::test;
using namespace kovantu::invoices::etax;

namespace {

// Runs the settings dialogs, notices and console against a test database, a temporary program
// folder and a local service server. Tests act on the widgets, let a BoxAnswerer answer the
// message boxes, then read the raw columns of myinfo back by SQL, so a result does not rest on
// what a dialog shows. The dm holds a loaded copy of those settings that InfoSetting refreshes; a
// stored value and that copy can therefore differ. Pages opened through the desktop opener or
// through the client both land in opened, so no browser starts.
class EtaxWindows : public ::testing::Test {
protected:
    // The connection has to be open before InfoSetting, which loads the settings through it. A
    // failed ASSERT in SetUp keeps the test body from running on a half-built fixture.
    void SetUp() override
    {
        // One fixed font keeps the text sizes in the grabbed screenshots independent of the
        // desktop's default.
        QApplication::setFont(QFont(QStringLiteral("NanumGothic"), 9));
        setApplicationTitle(QStringLiteral("Kovantu v1.0"));
        // The opener is shared by the whole process, so the previous one is kept before the
        // replacement, which captures this fixture, goes in.
        savedOpener_ = app::desktopOpener();
        app::desktopOpener() = [this](const QUrl &url) {
            opened << url;
            return true;
        };
        ASSERT_TRUE(folder.ensure());
        dm.FDConnection1.open(t.settings());
        dm.InfoSetting();
        client.openUrl = [this](const QUrl &url) {
            opened << url;
            return true;
        };
    }
    // The replaced opener points into this fixture; left in place it would be called on a
    // destroyed object by a later test.
    void TearDown() override { app::desktopOpener() = savedOpener_; }

    // Reads the column as it lies in the database, so a protected password comes back in its
    // protected form. The column name goes into the SQL text itself and must be a plain literal.
    QString stored(const char *column)
    {
        return db::scalarText(dm.FDConnection1, QStringLiteral("select %1 from myinfo").arg(QLatin1String(column)));
    }
    // Takes a raw SQL assignment list such as "ki_connected = 'Hiworks'" and reloads dm at once,
    // so that a dialog built afterwards sees the new values.
    void setStored(const QString &assignments)
    {
        db::exec(dm.FDConnection1, QStringLiteral("update myinfo set ") + assignments);
        dm.InfoSetting();
    }
    // Opens the credential with a newly made vault, so the plain text is derived from the database
    // and the folder alone and not from anything a dialog still holds.
    QString plain(app::Credential which)
    {
        return app::readCredential(dm.FDConnection1, which, app::CredentialVault(dm.FDConnection1, folder));
    }

    TestDatabase t;
    app::Tdbmdl_f dm;
    QTemporaryDir home;
    // Built from the path of home, so it has to stay declared after it; the same order binds
    // client to server below.
    app::ProgramFolder folder{home.path()};
    EtaxServer server;
    etax::SmileEdiClient client{server.base(), trusting(server)};
    QList<QUrl> opened;

private:
    std::function<bool(const QUrl &)> savedOpener_;
};

// Answers "no" and opens nothing, so GetElecTaxState can be asked for its state without a window
// appearing.
class Prompt : public app::ElecTaxPrompt {
public:
    bool informYes(const QString &) override { return false; }
    void openSmileEdiSettings() override {}
    void openHiworksSettings() override {}
};

} // namespace

TEST_F(EtaxWindows, TheSmileEdiSaveCutsTheIdProtectsThePasswordAndAsksToQuit)
{
    // Starting from the other service shows that the box is ticked only for SmileEDI's own choice,
    // and gives the save a value to replace.
    setStored(QStringLiteral("ki_connected = 'Hiworks'"));
    Tsmileedi_setting_f dialog(dm, folder, account(), client);
    EXPECT_FALSE(dialog.cbx_smileedi->isChecked());
    EXPECT_EQ(dialog.smile_pw->echoMode(), QLineEdit::Password);
    int quits = 0;
    // Counting replaces the real quit, which would end the test program when the box is answered
    // with Yes.
    dialog.quitProgram = [&quits] { ++quits; };

    dialog.cbx_smileedi->setChecked(true);
    dialog.smile_id->setText(QString(30, QChar(0xAC00))); // 30 syllables, 60 bytes
    dialog.smile_pw->setText(u("비밀 번호1"));
    {
        BoxAnswerer no(QMessageBox::No);
        dialog.ac_ext->trigger();
        EXPECT_EQ(no.texts(), QStringList{u("저장 완료 하였습니다.\r변경된 내용을 적용하시려면 프로그램을 종료후 다시 "
                                            "시작하여야 합니다.\r\r지금 프로그램을 종료 하시겠습니까?")});
    }
    EXPECT_EQ(quits, 0);
    // The limit counts bytes, not characters: at 2 bytes a syllable the 60 bytes are cut to 50,
    // which leaves 25 whole syllables.
    EXPECT_EQ(stored("smile_id"), QString(25, QChar(0xAC00)));
    EXPECT_TRUE(app::CredentialVault::isProtected(stored("smile_pw"))) << stored("smile_pw").toStdString();
    EXPECT_FALSE(stored("smile_pw").contains(u("비밀")));
    // The protected text has to open again to exactly what was typed, its blank included.
    EXPECT_EQ(plain(app::Credential::SmilePassword), u("비밀 번호1"));
    EXPECT_EQ(stored("ki_connected"), QStringLiteral("SmileEDI"));
    EXPECT_EQ(dm.setting(QStringLiteral("ki_connected")), QStringLiteral("Hiworks")) << "the copy waits for the restart";

    // Unticked: this service's choice becomes "Setting", another service's choice stays.
    dialog.cbx_smileedi->setChecked(false);
    {
        BoxAnswerer yes(QMessageBox::Yes);
        dialog.ac_ext->trigger();
    }
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(stored("ki_connected"), QStringLiteral("Setting"));
    // The dialog's box is still unticked here, so the next save meets a choice that belongs to the
    // other service and must leave it alone.
    setStored(QStringLiteral("ki_connected = 'Hiworks'"));
    {
        BoxAnswerer no(QMessageBox::No);
        dialog.ac_ext->trigger();
    }
    EXPECT_EQ(stored("ki_connected"), QStringLiteral("Hiworks"));

    Tsmileedi_setting_f again(dm, folder, account(), client);
    EXPECT_EQ(again.smile_pw->text(), u("비밀 번호1")) << "the box holds the plain password";
    EXPECT_TRUE(again.grab().save(screenshotPath("etax_smileedi_setting.png")));

    // A save that cannot be written says so and stores nothing.
    dm.FDConnection1.close();
    BoxAnswerer boxes;
    again.ac_ext->trigger();
    // The list holds one text, so the question about quitting does not follow a failed save.
    EXPECT_EQ(boxes.texts(), QStringList{kLinkSaveFailed});
}

// Each check must use what stands in the boxes at that moment, not what was stored, and must keep
// the password out of addresses.
TEST_F(EtaxWindows, TheSmileEdiChecksAskTheServiceWithTheTypedAccount)
{
    server.addMember("1234567890");
    server.addAccount("typed", "typed-pw");
    server.setCertExpiry("20271130");
    Tsmileedi_setting_f dialog(dm, folder, account(), client);
    // Runs one action under its own BoxAnswerer and returns the first box's text. When no box
    // appeared, value(0) gives an empty string, so the comparison fails instead of an index
    // running out of range.
    const auto shown = [](const std::function<void()> &run) {
        BoxAnswerer boxes;
        run();
        return boxes.texts().value(0);
    };
    dialog.smile_id->setText(QStringLiteral("typed"));
    dialog.smile_pw->setText(QStringLiteral("typed-pw"));
    EXPECT_EQ(shown([&] { dialog.idCheck(); }), u("아이디 일치"));
    dialog.smile_pw->setText(QStringLiteral("other"));
    // A wrong password is answered with the same text as an unknown id.
    EXPECT_EQ(shown([&] { dialog.idCheck(); }), u("일치하는 아이디 없음"));
    EXPECT_EQ(shown([&] { dialog.memberCheck(); }), u("가입된 회원"));
    EXPECT_EQ(shown([&] { dialog.certExpiry(); }), u("인증서 만료일 : 20271130"));
    // Looks through the requests made so far for both passwords, the right one and the refused
    // one, since an address may end up in logs.
    for (const HttpRequest &r : server.requests())
        EXPECT_FALSE(r.target().contains("typed-pw") || r.target().contains("other")) << r.target().toStdString();

    SmileEdiAccount stranger = account();
    // This number was not added to the server's members, so the same check has to give the
    // opposite answer.
    stranger.companyNumber = QStringLiteral("9999999999");
    Tsmileedi_setting_f other(dm, folder, stranger, client);
    EXPECT_EQ(shown([&] { other.memberCheck(); }), u("미가입 회원"));

    // Pages open without the password in their address.
    dialog.viewCert();
    dialog.ntsSettings();
    // An ASSERT, because opened[1] is read next and would run past the list if a page had not
    // opened.
    ASSERT_EQ(opened.size(), 2);
    EXPECT_TRUE(opened[1].toString().contains(QStringLiteral("TAX_CONF")));
    for (const QUrl &url : opened)
        EXPECT_FALSE(url.toString().contains(QStringLiteral("demo001&")) || url.query().contains(QStringLiteral("password")))
            << url.toString().toStdString();

    // Without a service address the call throws; the dialog has to turn that into a box headed by
    // the name of the check. Just the start of the text is compared.
    etax::SmileEdiClient nowhere;
    Tsmileedi_setting_f unreachable(dm, folder, account(), nowhere);
    EXPECT_TRUE(shown([&] { unreachable.memberCheck(); }).startsWith(u("회원가입여부 Exception:SmileEDI 서비스 주소")));
    EXPECT_TRUE(shown([&] { unreachable.idCheck(); }).startsWith(u("아이디/비밀번호 검증 Exception:")));
}

TEST_F(EtaxWindows, TheHiworksSaveProtectsTheKeyAndTheGuideScrollsEightLinesANotch)
{
    setStored(QStringLiteral("ki_connected = 'SmileEDI'"));
    Thiworks_setting_f dialog(dm, folder);
    dialog.resize(661, 690);
    EXPECT_FALSE(dialog.cbx_hiworks->isChecked());
    EXPECT_EQ(dialog.hiworks_no->echoMode(), QLineEdit::Password);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Kovantu v1.0"));
    // Saving asks about quitting here too; the empty function keeps the test program running
    // whatever the answer.
    dialog.quitProgram = [] {};
    dialog.cbx_hiworks->setChecked(true);
    dialog.hiworks_domain->setText(QStringLiteral("kovantu.office"));
    dialog.hiworks_id->setText(QStringLiteral("me"));
    dialog.hiworks_no->setText(QStringLiteral("LINK-KEY-123"));
    {
        BoxAnswerer no(QMessageBox::No);
        dialog.ac_save->trigger();
        EXPECT_EQ(no.texts(), QStringList{kLinkSavedQuit});
    }
    EXPECT_EQ(stored("ki_connected"), QStringLiteral("Hiworks"));
    EXPECT_EQ(stored("hiworks_domain"), QStringLiteral("kovantu.office"));
    EXPECT_TRUE(app::CredentialVault::isProtected(stored("hiworks_no")));
    EXPECT_EQ(plain(app::Credential::HiworksKey), QStringLiteral("LINK-KEY-123"));
    // Loads the saved values into dm, as a restart would, before the link is read from there.
    dm.InfoSetting();
    const HiworksLink link = readHiworksLink(dm, folder, QStringLiteral(" X0000 "));
    EXPECT_EQ(link.key, QStringLiteral("LINK-KEY-123")) << "the issue gets the plain key";
    EXPECT_EQ(link.domain, QStringLiteral("kovantu.office"));
    // The partner number was handed over as " X0000 ", so its outer blanks are cut.
    EXPECT_EQ(link.partnerNo, QStringLiteral("X0000"));

    dialog.show();
    // The scroll range exists only after the layout has run, so the pending events are handled
    // before the bar is measured.
    QApplication::processEvents();
    QScrollBar *bar = dialog.ScrollBox1->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 16 * bar->singleStep());
    // Qt reports 120 for one notch of the wheel, negative towards the user. sendEvent delivers at
    // once, so the bar can be read directly after the call.
    const auto wheel = [&](int delta) {
        QWheelEvent e(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(dialog.ScrollBox1->viewport(), &e);
        return e.isAccepted();
    };
    wheel(-120);
    EXPECT_EQ(bar->value(), 8 * bar->singleStep()) << "towards the user: down";
    wheel(-240);
    // Two notches in one event count twice: 8 + 2 x 8 = 24 steps. One notch back then gives 24 - 8
    // = 16.
    EXPECT_EQ(bar->value(), 24 * bar->singleStep());
    wheel(120);
    EXPECT_EQ(bar->value(), 16 * bar->singleStep());
    // Back to the top, so the screenshot shows the start of the guide.
    bar->setValue(0);
    EXPECT_TRUE(dialog.grab().save(screenshotPath("etax_hiworks_setting.png")));
}

TEST_F(EtaxWindows, TheHiworksNoticeSwitchesToHomeTaxOnlyThroughItsButton)
{
    setStored(QStringLiteral("ki_connected = 'Hiworks', hiworks_domain = 'd', hiworks_id = 'i', hiworks_no = 'k'"));
    // The two counters tell apart whether the link was checked and whether the management page was
    // then opened.
    int checks = 0, opens = 0;
    const auto check = [&checks] {
        ++checks;
        return true;
    };
    {
        Thiwork_ok_f notice(dm, check, [&opens] { ++opens; });
        EXPECT_FALSE(notice.rdo_hometax->isChecked());
        EXPECT_TRUE(notice.grab().save(screenshotPath("etax_hiworks_notice.png")));
        notice.rdo_hometax->setChecked(true);
        // HomeTax is ticked here, yet closing the window this way must not store it.
        notice.reject(); // the close box
    }
    EXPECT_EQ(stored("ki_connected"), QStringLiteral("Hiworks"));

    // The opposite half: the button is pressed, but with HomeTax unticked there is nothing to
    // switch.
    Thiwork_ok_f unticked(dm, check, [] {});
    unticked.ac_ext->trigger();
    EXPECT_EQ(stored("ki_connected"), QStringLiteral("Hiworks"));

    Thiwork_ok_f notice(dm, check, [&opens] { ++opens; });
    notice.rdo_hometax->setChecked(true);
    notice.ac_ext->trigger();
    EXPECT_EQ(notice.result(), QDialog::Accepted);
    EXPECT_EQ(stored("ki_connected"), QStringLiteral("Setting"));
    EXPECT_EQ(dm.setting(QStringLiteral("ki_connected")), QStringLiteral("Setting")) << "reloaded at once";
    Prompt prompt;
    EXPECT_EQ(app::GetElecTaxState(app::ElecTaxLink::of(dm), prompt), QStringLiteral("Setting"));

    Thiwork_ok_f manage(dm, check, [&opens] { ++opens; });
    manage.ac_urlOpen->trigger();
    // Of the notices so far only this one ran the check, and the page opened after it passed. The
    // next one's check answers false, so opens stays at 1.
    EXPECT_EQ(checks, 1);
    EXPECT_EQ(opens, 1);
    Thiwork_ok_f incomplete(dm, [] { return false; }, [&opens] { ++opens; });
    incomplete.ac_urlOpen->trigger();
    EXPECT_EQ(opens, 1);

    // A switch that cannot be stored says so instead of closing as if it were.
    dm.FDConnection1.close();
    Thiwork_ok_f failing(dm, check, [] {});
    failing.rdo_hometax->setChecked(true);
    BoxAnswerer boxes;
    failing.ac_ext->trigger();
    EXPECT_EQ(boxes.texts(), QStringList{u("설정을 저장하지 못했습니다.")});
}

TEST_F(EtaxWindows, TheSmileEdiNoticeOpensTheManagementPageAndStaysOpen)
{
    int opens = 0;
    TSmileediOk_f notice([&opens] { ++opens; });
    // Shown for real, since isVisible would otherwise be false from the start and prove nothing.
    notice.show();
    notice.ac_urlOpen->trigger();
    EXPECT_EQ(opens, 1);
    EXPECT_TRUE(notice.isVisible());
    EXPECT_TRUE(notice.grab().save(screenshotPath("etax_smileedi_notice.png")));
    notice.ac_ext->trigger();
    EXPECT_FALSE(notice.isVisible());
}

TEST_F(EtaxWindows, TheConsoleIssuesBothSampleDocumentsAndLogsTheirStates)
{
    ConsoleSample sample;
    sample.channel = QStringLiteral("101");
    TDllTest_f console(client, sample);
    // Old text in the log makes it visible that sending clears it first.
    console.MemoLog->setPlainText(QStringLiteral("old"));
    console.buttons.at(QStringLiteral("ButtonSendTax"))->click();
    const QString log = console.MemoLog->toPlainText();
    EXPECT_FALSE(log.contains(QStringLiteral("old")));
    for (const char *serial : {"2009-11-1", "2009-11-2"}) {
        EXPECT_TRUE(log.contains(u("일련번호:") + QLatin1String(serial))) << log.toStdString();
        EXPECT_TRUE(server.issued(serial)) << serial;
    }
    EXPECT_EQ(log.count(u("상태코드:30")), 2) << log.toStdString();
    EXPECT_EQ(log.count(u("공급받는자:2208162517")), 2);
    // QString::count counts overlapping matches, so a single line of 41 dashes would already give
    // 2. The expected 2 thus stands for two separators of exactly 40.
    EXPECT_EQ(log.count(QString(40, QLatin1Char('-'))), 2);
    // Sending the documents must also end the client's sequence, or it would still be open for
    // whoever uses the client next.
    EXPECT_FALSE(client.inSequence());

    console.buttons.at(QStringLiteral("ButtonState"))->click();
    EXPECT_TRUE(console.MemoLog->toPlainText().contains(u("---------- 2건 ----------")))
        << console.MemoLog->toPlainText().toStdString();

    // Another sample account than the service knows is refused at the prefix.
    sample.account = QStringLiteral("nobody");
    TDllTest_f refused(client, sample);
    BoxAnswerer boxes;
    refused.buttons.at(QStringLiteral("ButtonSendTax"))->click();
    EXPECT_EQ(boxes.texts(), QStringList{u("발행자정보 설정오류")});
    EXPECT_TRUE(console.grab().save(screenshotPath("etax_console.png")));
}

TEST_F(EtaxWindows, RegistrationPointsTheClientsAtTheInstallationAndHandsOverTheDialogs)
{
    ini::IniFile ini(folder.userIniPath());
    // Loads the file anew on each call, so it sees what was saved and not what the ini object
    // merely holds in memory.
    const auto installation = [&] {
        ini::IniFile read(folder.userIniPath());
        read.load();
        return app::installationSettings(read);
    };
    // Nothing is written yet, so this is the default used when the entry is absent.
    EXPECT_EQ(installation().smileEdiSampleAccount, QStringLiteral("demo001"));
    ini.setValue(QStringLiteral("Installation"), QStringLiteral("SmileEdiAddress"), server.base());
    ini.setValue(QStringLiteral("Installation"), QStringLiteral("HiworksAddress"), QStringLiteral(" https://hw.test "));
    ini.setValue(QStringLiteral("Installation"), QStringLiteral("SmileEdiSampleAccount"), QStringLiteral("sample9"));
    // Saved before the registration below, which gets only the folder and so has to find the
    // addresses in the file.
    ASSERT_TRUE(ini.save());
    EXPECT_EQ(installation().smileEdiSampleAccount, QStringLiteral("sample9"));

    registerElecTaxWindows(folder);
    EXPECT_EQ(etax::smileEdi().serviceAddress(), server.base());
    // The blanks around the address in the file are cut.
    EXPECT_EQ(etax::hiworks().serviceAddress(), QStringLiteral("https://hw.test"));
    for (const char *window : {"Tsmileedi_setting_f", "Thiworks_setting_f", "TDllTest_f", "THiworks_f", "THiworksE_f"})
        EXPECT_TRUE(app::isWindowRegistered(QString::fromLatin1(window))) << window;
    // The deal entry's electronic actions open the two windows.
    EXPECT_TRUE(app::dealDocumentHooks().electronicTaxInvoice);
    EXPECT_TRUE(app::dealDocumentHooks().electronicBill);
    EXPECT_TRUE(app::elecTaxSettingsDialogs().smileEdi);
    EXPECT_TRUE(app::elecTaxSettingsDialogs().hiworks);

    // The pages of the service open in the desktop's browser.
    opened.clear();
    etax::SmEdiSiteOpen("101", "1234567890", "me", "secret", "DTI_S_SEARCH");
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened[0].toString().startsWith(server.base() + QStringLiteral("/site/DTI_S_SEARCH?")));
    // The password is passed to the call but must not show in the opened address.
    EXPECT_FALSE(opened[0].toString().contains(QStringLiteral("secret")));

    // Windows, hooks, dialogs and service addresses are shared by the process; what the
    // registration set is taken back so that later tests start without it.
    for (const char *window : {"Tsmileedi_setting_f", "Thiworks_setting_f", "TDllTest_f", "THiworks_f", "THiworksE_f"})
        app::unregisterWindow(QString::fromLatin1(window));
    app::dealDocumentHooks().electronicTaxInvoice = {};
    app::dealDocumentHooks().electronicBill = {};
    app::elecTaxSettingsDialogs() = {};
    etax::smileEdi().setServiceAddress({});
    etax::hiworks().setServiceAddress({});
}
