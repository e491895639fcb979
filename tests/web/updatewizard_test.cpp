// The update wizard against a local HTTPS server: stop during the download, the detached
// signature checked before anything is opened, and the hand-over to the desktop's "open".
#include "web/updatewizard.h"

#include "app/dbmdl.h"
#include "app/libmain.h"
#include "platform/db/creator.h"
#include "platform/db/query.h"
#include "schema.h"
#include "web/modal.h"
#include "web/windows.h"
#include "platform/apptitle.h"
#include "platform/http/http.h"
#include "platform/http/signature.h"
#include "support/httpsserver.h"
#include "platform/signing.h"
#include "support/boxanswerer.h"
#include "support/screenshots.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <atomic>

using namespace kovantu;
using namespace kovantu::test;
using web::Tupdate_f;

namespace {

// Runs the wizard against a server in the same process. The opener and the quit function only
// record their calls, so a test can tell whether an installer would have been started and the
// program ended.
class UpdateWizard : public ::testing::Test {
protected:
    void SetUp() override
    {
        setApplicationTitle(QStringLiteral("Kovantu v1.0"));
        // The byte pattern repeats every 251 bytes, which does not divide the usual buffer sizes:
        // losing a block of 4096 shifts the pattern by 80 bytes, so the content no longer matches.
        for (int i = 0; i < 300000; ++i)
            installer.append(char(i % 251));
        signature = publisher.sign(installer);
        http::defaultOptions().caFile = server.caFile();
        savedOpener = app::desktopOpener();
        app::desktopOpener() = [this](const QUrl &url) {
            opened << url;
            return true;
        };
    }
    void TearDown() override
    {
        // Comes first so that a handler still sending /slow.exe ends its loop soon, also when a
        // failed ASSERT left the test early.
        abandon = true;
        app::desktopOpener() = savedOpener;
        http::defaultOptions() = {};
    }

    // The key and the quit function are set before the window is shown, so no download can start
    // with the program's own. The wizard comes back idle; the tests press btn_start themselves.
    std::unique_ptr<Tupdate_f> wizard(const char *path)
    {
        auto w = std::make_unique<Tupdate_f>(
            web::UpdateOffer{server.base() + QLatin1String(path), QString::fromUtf8("v1.1 변경 사항\n- 주소 검색")});
        w->publicKey = publisher.publicPem();
        w->quitProgram = [this] { ++quits; };
        w->show();
        return w;
    }
    // Presses the button once the download has begun to arrive.
    static void pressDuringDownload(Tupdate_f &w, QPushButton *button)
    {
        // Connect this before pressing btn_start, whose click returns only when the transfer is
        // over; the button is thus pressed from inside that click. The visibility check keeps a
        // late progress signal from pressing the button of a window that has already closed.
        QObject::connect(w.ProgressBar1, &QProgressBar::valueChanged, button, [button](int value) {
            if (value > 0 && button->isVisible())
                button->click();
        });
    }

    // The wizard is given the publisher's public key. The stranger signs /forged.exe with a key
    // that is just as valid but not the expected one.
    SigningKey publisher, stranger;
    QByteArray installer, signature;
    // Atomic because the test sets it while the server's handler is reading it.
    std::atomic<bool> abandon{false};
    // /slow.exe sends 200 pieces of 10000 bytes, the 2000000 announced, with 20 ms between them:
    // about 4 seconds in which to stop it. /nosig.exe has no branch for its .sig, so that request
    // ends in the 404. signature is read at each request, so a test can replace it.
    HttpsServer server{[this](const HttpRequest &r, TlsStream &s) {
        const QByteArray target = r.target();
        if (target == "/slow.exe") {
            s.write("HTTP/1.1 200 OK\r\nContent-Length: 2000000\r\nConnection: close\r\n\r\n");
            for (int i = 0; i < 200 && !abandon; ++i) {
                s.write(QByteArray(10000, 'x'));
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        } else if (target == "/setup.exe" || target == "/forged.exe" || target == "/nosig.exe") {
            s.write(httpResponse(200, installer, "application/octet-stream"));
        } else if (target == "/setup.exe.sig") {
            s.write(httpResponse(200, signature, "application/octet-stream"));
        } else if (target == "/forged.exe.sig") {
            s.write(httpResponse(200, stranger.sign(installer), "application/octet-stream"));
        } else {
            s.write(httpResponse(404, "none"));
        }
    }};
    std::function<bool(const QUrl &)> savedOpener;
    QList<QUrl> opened;
    int quits = 0;
};

TEST_F(UpdateWizard, ShowsTheReleaseNotesAndItsButtons)
{
    auto w = wizard("/setup.exe");
    EXPECT_EQ(w->windowTitle(), QString::fromUtf8("Kovantu 자동 업그레이드 마법사"));
    EXPECT_EQ(w->Memo1->toPlainText(), QString::fromUtf8("v1.1 변경 사항\n- 주소 검색"));
    EXPECT_TRUE(w->Memo1->isReadOnly());
    EXPECT_TRUE(w->btn_start->isEnabled());
    EXPECT_TRUE(w->btn_stop->isEnabled());
    EXPECT_EQ(w->btn_close->text(), QString::fromUtf8("취소"));
    EXPECT_TRUE(w->grab().save(screenshotPath("update_wizard.png")));
}

TEST_F(UpdateWizard, StopDuringTheDownloadRunsNothingAndLeavesNoFile)
{
    auto w = wizard("/slow.exe");
    pressDuringDownload(*w, w->btn_stop);
    BoxAnswerer boxes;
    w->btn_start->click();
    // The client has already stopped; this lets the handler finish too.
    abandon = true;

    EXPECT_EQ(boxes.texts(), QStringList{web::kTransferStopped});
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(quits, 0);
    EXPECT_FALSE(w->btn_start->isEnabled());
    EXPECT_TRUE(w->isVisible());
    // With an empty path the two checks below would pass without proving anything. The second of
    // them covers the folder made for the download, which has to go along with the file.
    ASSERT_FALSE(w->downloadedFile().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(w->downloadedFile()));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(w->downloadedFile()).path()));
}

TEST_F(UpdateWizard, CancelDuringTheDownloadStopsItAndCloses)
{
    auto w = wizard("/slow.exe");
    pressDuringDownload(*w, w->btn_close);
    BoxAnswerer boxes;
    w->btn_start->click();
    abandon = true;

    EXPECT_FALSE(w->isVisible());
    // Closing during the transfer counts as a cancel, so the dialog ends as rejected and not as
    // accepted.
    EXPECT_EQ(w->result(), QDialog::Rejected);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(w->downloadedFile()));
}

TEST_F(UpdateWizard, AnInstallerWithoutAGoodSignatureIsNeverOpened)
{
    // The table takes its copies of the good signature before the loop overwrites the member. The
    // 64 bytes of 'q' have the length of an Ed25519 signature and fail only on their content,
    // while the one cut to 40 bytes fails on its length. The first two paths don't use the member
    // at all.
    const struct {
        const char *what, *path;
        QByteArray signature; // what /setup.exe.sig serves
    } cases[] = {
        {"signed by another key", "/forged.exe", signature},
        {"no signature file", "/nosig.exe", signature},
        {"signature of no one", "/setup.exe", QByteArray(64, 'q')},
        {"truncated signature", "/setup.exe", signature.left(40)},
    };
    for (const auto &c : cases) {
        signature = c.signature;
        auto w = wizard(c.path);
        BoxAnswerer boxes;
        w->btn_start->click();
        EXPECT_EQ(boxes.texts(), QStringList{web::kInstallerSignatureBad}) << c.what;
        EXPECT_TRUE(opened.isEmpty()) << c.what;
        EXPECT_EQ(quits, 0) << c.what;
        EXPECT_TRUE(w->isVisible()) << c.what;
        EXPECT_FALSE(w->btn_start->isEnabled()) << c.what;
        // A rejected installer is deleted, so it can't be started by hand later either.
        EXPECT_FALSE(QFileInfo::exists(w->downloadedFile())) << c.what;
    }
}

TEST_F(UpdateWizard, AGoodSignatureOpensTheDownloadedInstallerAndQuits)
{
    auto w = wizard("/setup.exe");
    BoxAnswerer boxes;
    w->btn_start->click();

    // The texts are printed on failure, since an unexpected message tells why the wizard refused.
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(w->downloadedFile()));
    EXPECT_EQ(quits, 1);
    EXPECT_FALSE(w->isVisible());

    // A folder of the program's own choosing under the temporary folder, the address's file name.
    const QFileInfo file(w->downloadedFile());
    EXPECT_EQ(file.fileName(), QStringLiteral("setup.exe"));
    EXPECT_TRUE(file.absolutePath().startsWith(QDir::tempPath()));
    QFile f(file.filePath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), installer);
    // After a success the wizard leaves the file in place for the opened installer, so the test
    // has to clear it away.
    QDir(file.absolutePath()).removeRecursively();
}

// Stands for the sign-in window: its first showing runs the update check, before its own loop.
class SignInStandIn : public QDialog {
public:
    std::function<void()> onShow;

protected:
    void showEvent(QShowEvent *event) override
    {
        QDialog::showEvent(event);
        // onShow is emptied before it is called, so showing the dialog again while the wizard runs
        // doesn't start a second one.
        if (onShow)
            std::exchange(onShow, nullptr)();
    }
};

TEST_F(UpdateWizard, FromTheSignInTheOfferedInstallerIsOpenedAndTheSignInEnds)
{
    QTemporaryDir dir;
    db::ConnectionSettings update;
    update.location = dir.filePath(QStringLiteral("update.fdb"));
    db::createDatabaseWithSchema(update, schema::updateScripts());
    {
        // The block ends this connection before the data module opens the same database.
        db::Database ud(QStringLiteral("update-setup"));
        ud.open(update);
        // server_take names a path inside dir, which the checks at the end expect to stay unused.
        db::exec(ud,
                 QStringLiteral("insert into gsupdate (ex_ver, server_give, server_take, memo) "
                                "values ('7.4.1', :give, :take, :memo)"),
                 {{QStringLiteral("give"), server.base() + QStringLiteral("/setup.exe")},
                  {QStringLiteral("take"), dir.filePath(QStringLiteral("chosen-by-the-server.exe"))},
                  {QStringLiteral("memo"), QString::fromUtf8("새 버전")}});
    }
    app::Tdbmdl_f dm;
    dm.UDConnection1.open(update);
    dm.UD_Query1.setText(QStringLiteral("select * from gsupdate"));
    dm.UD_Query1.open();
    // The wizard gets dm with the query opened and its connection closed again.
    dm.UDConnection1.close();

    const QByteArray shipped = web::installerKey();
    // installerKey() gives a reference to the key used by the whole process, so the shipped one is
    // put back right after exec().
    web::installerKey() = publisher.publicPem();
    QString notes;
    whenShown<Tupdate_f>([&notes](Tupdate_f &w) {
        // The notes are read before the click, because a successful run closes the wizard.
        notes = w.Memo1->toPlainText();
        w.btn_start->click();
    });
    SignInStandIn signIn;
    signIn.onShow = [&] { web::runUpdateWizard(dm, signIn); };
    // A dialog rejected during its own showing has no running loop to leave, and exec() could then
    // wait for good. After 10 seconds this ends it with 99, which the comparison with Rejected
    // reports as a failure.
    QTimer::singleShot(10000, &signIn, [&signIn] { signIn.done(99); }); // would hang otherwise
    const int result = signIn.exec();
    web::installerKey() = shipped;

    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_EQ(notes, QString::fromUtf8("새 버전"));
    ASSERT_EQ(opened.size(), 1);
    const QFileInfo installerFile(opened[0].toLocalFile());
    EXPECT_EQ(installerFile.fileName(), QStringLiteral("setup.exe"));
    EXPECT_NE(installerFile.absolutePath(), dir.path());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("chosen-by-the-server.exe"))));
    QDir(installerFile.absolutePath()).removeRecursively();
}

TEST(ShippedKey, IsAnEd25519PublicKey)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("x"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
    // Closing writes the buffered byte to disk before the file is read for the check.
    f.close();
    QString why;
    EXPECT_FALSE(http::verifyFileSignature(file, QByteArray(64, '\0'), web::shippedInstallerKey(), &why));
    // The exact reason matters: it shows that the key was accepted and the check got as far as the
    // signature, instead of failing on a key it could not read.
    EXPECT_EQ(why, QStringLiteral("the signature does not match"));
}

} // namespace
