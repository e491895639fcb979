/*
 * Runs the upgrade wizard: it shows the release notes, downloads an installer and its signature,
 * and hands the installer to the desktop once the signature matches the key. btn_startClick()
 * drives the whole sequence in one call, and fetch() keeps the window responsive by handling
 * events from inside the transfer. The other buttons therefore run in the middle of that call and
 * speak to it through stopRequest_. Each failed transfer or check removes the download folder,
 * which folder_ names while it exists.
 */
#include "web/updatewizard.h"

#include "app/libmain.h"
#include "platform/db/pooledquery.h"
#include "platform/http/http.h"
#include "platform/http/signature.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QUrl>

#include <climits>

namespace kovantu::web {

namespace {

QPixmap bannerPicture()
{
    QPixmap picture(637, 60);
    QPainter p(&picture);
    QLinearGradient g(0, 0, 637, 0);
    g.setColorAt(0, QColor(0x1F, 0x3A, 0x68));
    g.setColorAt(1, QColor(0x4F, 0x86, 0xC6));
    p.fillRect(picture.rect(), g);
    p.setPen(Qt::white);
    QFont title(QStringLiteral("NanumGothic"));
    title.setPixelSize(24);
    title.setBold(true);
    p.setFont(title);
    p.drawText(QRect(20, 0, 300, 60), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Kovantu"));
    QFont sub(QStringLiteral("NanumGothic"));
    sub.setPixelSize(13);
    p.setFont(sub);
    p.drawText(QRect(240, 0, 380, 60), Qt::AlignVCenter | Qt::AlignRight, QStringLiteral("자동 업그레이드"));
    return picture;
}

// The last part of the address when it is a plain file name, else a name of our own: nothing
// of the address chooses a folder.
QString installerName(const QString &url)
{
    // One leading letter or digit plus up to 99 further characters makes at most 100.
    // "setup-2.exe" passes; an address ending in a slash gives an empty name, and that, like
    // ".profile" or a name with spaces, falls back to the fixed one.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9._-]{0,99}$"));
    const QString name = QUrl(url).fileName();
    return plain.match(name).hasMatch() ? name : QStringLiteral("KovantuSetup");
}

} // namespace

UpdateOffer updateOfferOf(const db::PooledQuery &row)
{
    return {row.textValue(QStringLiteral("server_give")), row.textValue(QStringLiteral("memo"))};
}

QByteArray shippedInstallerKey()
{
    // A resource that cannot be opened gives an empty key.
    QFile key(QStringLiteral(":/shipped/keys/installer-signing.pub.pem"));
    return key.open(QIODevice::ReadOnly) ? key.readAll() : QByteArray();
}

QByteArray &installerKey()
{
    // Loaded on the first call and kept for the life of the program. The reference lets a caller
    // replace it, but a wizard copies the key when it is built, so a change reaches later wizards
    // and not an open one.
    static QByteArray key = shippedInstallerKey();
    return key;
}

Tupdate_f::Tupdate_f(const UpdateOffer &offer, QWidget *parent)
    : QDialog(parent), file_give(offer.give), publicKey(installerKey())
{
    setObjectName(QStringLiteral("Tupdate_f"));
    setWindowTitle(QStringLiteral("Kovantu 자동 업그레이드 마법사"));
    setFixedSize(637, 450);

    img_banner = new QLabel(this);
    img_banner->setObjectName(QStringLiteral("img_banner"));
    img_banner->setGeometry(0, 0, 637, 60);
    img_banner->setPixmap(bannerPicture());
    auto *lab1 = new QLabel(QStringLiteral("다운로드할 업그레이드 파일이 있습니다."), this);
    lab1->setGeometry(16, 72, 600, 20);
    QFont bold = lab1->font();
    bold.setBold(true);
    lab1->setFont(bold);
    auto *lab2 = new QLabel(QStringLiteral("지금 업그레이드를 하려면 [시작]버튼을 클릭하고,다음에 업그레이드를 하려면 "
                                           "[취소]버튼을 클릭하세요."),
                            this);
    lab2->setGeometry(16, 96, 605, 36);
    lab2->setWordWrap(true);

    Memo1 = new QPlainTextEdit(offer.memo, this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setGeometry(16, 140, 605, 220);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setGeometry(16, 372, 605, 20);
    ProgressBar1->setValue(0);

    btn_start = new QPushButton(QStringLiteral("시작"), this);
    btn_start->setObjectName(QStringLiteral("btn_start"));
    btn_stop = new QPushButton(QStringLiteral("중지"), this);
    btn_stop->setObjectName(QStringLiteral("btn_stop"));
    btn_close = new QPushButton(QStringLiteral("취소"), this);
    btn_close->setObjectName(QStringLiteral("btn_close"));
    // Right-aligns three buttons of 90 with gaps of 8: 637 - 16 - 270 - 16 = 335. They start at
    // 335, 433 and 531, and the last ends at 621, leaving the margin of 16.
    int x = 637 - 16 - 3 * 90 - 2 * 8;
    for (QPushButton *b : {btn_start, btn_stop, btn_close}) {
        // Push buttons in a dialog are auto-default otherwise, and Enter could press one of them.
        b->setAutoDefault(false);
        b->setGeometry(x, 406, 90, 28);
        x += 98;
    }
    connect(btn_start, &QPushButton::clicked, this, &Tupdate_f::btn_startClick);
    connect(btn_stop, &QPushButton::clicked, this, &Tupdate_f::btn_stopClick);
    connect(btn_close, &QPushButton::clicked, this, &Tupdate_f::btn_closeClick);

    openFile = [this](const QString &path) { return app::openOrExplain(QUrl::fromLocalFile(path), this); };
    quitProgram = [] { QCoreApplication::quit(); };

    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

Tupdate_f::~Tupdate_f() = default;

void Tupdate_f::inform(const QString &text)
{
    QMessageBox::information(this, app::applicationTitle(), text);
}

bool Tupdate_f::fetch(const QString &url, const QString &path)
{
    const http::DownloadOutcome outcome = http::download(url, path, [this](qint64 received, qint64 total) {
        // The progress bar counts in int, so totals above INT_MAX are shown in units of 1024
        // bytes: 3221225472 becomes 3145728. Both values use the same scale, which keeps the
        // proportion.
        const int scale = total > INT_MAX ? 1024 : 1;
        ProgressBar1->setMaximum(int(total / scale));
        ProgressBar1->setValue(int(received / scale));
        // The download runs here, so "중지" and "취소" are handled between its reports.
        QCoreApplication::processEvents();
        // Read after the events are handled, so a click on "중지" counts in this very report.
        return !stopRequest_;
    });
    // A stop and a failure both give false; a caller that must tell them apart looks at
    // stopRequest_.
    return outcome.result == http::DownloadResult::Completed;
}

void Tupdate_f::discardDownload()
{
    // An empty path would make QDir mean the current directory, and removing that recursively
    // would be a disaster.
    if (!folder_.isEmpty())
        QDir(folder_).removeRecursively();
    folder_.clear();
}

void Tupdate_f::btn_startClick()
{
    // Events are handled during the transfer, so a second click could otherwise start a nested
    // download.
    btn_start->setEnabled(false);
    stopRequest_ = false;

    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/kovantu-update-XXXXXX"));
    // The folder has to outlive this function, because the installer is opened from it; removal is
    // left to discardDownload().
    folder.setAutoRemove(false);
    if (!folder.isValid()) {
        inform(kTransferStopped);
        return;
    }
    folder_ = folder.path();
    file_take_ = folder.filePath(installerName(file_give));
    const QString signatureFile = file_take_ + QStringLiteral(".sig");

    if (!fetch(file_give, file_take_)) {
        inform(kTransferStopped);
        discardDownload();
        return;
    }
    if (!QFileInfo::exists(file_take_)) {
        inform(kInstallerMissing);
        discardDownload();
        return;
    }
    if (!fetch(file_give + QStringLiteral(".sig"), signatureFile)) {
        // A signature that cannot be fetched counts as a failed check unless the user stopped the
        // transfer.
        inform(stopRequest_ ? kTransferStopped : kInstallerSignatureBad);
        discardDownload();
        return;
    }
    QFile signature(signatureFile);
    // Reads no more than 4096 bytes, whatever the size of the fetched file; one that cannot be
    // opened gives empty bytes.
    const QByteArray signatureBytes = signature.open(QIODevice::ReadOnly) ? signature.read(4096) : QByteArray();
    if (!http::verifyFileSignature(file_take_, signatureBytes, publicKey)) {
        inform(kInstallerSignatureBad);
        discardDownload();
        return;
    }
    // When nothing took the installer, the wizard stays open and the folder is kept.
    if (!openFile(file_take_))
        return;
    accept();
    quitProgram();
}

void Tupdate_f::btn_stopClick()
{
    stopRequest_ = true;
}

void Tupdate_f::btn_closeClick()
{
    // Rejecting only closes the dialog; the flag is what tells a transfer still running below this
    // call to end.
    stopRequest_ = true;
    reject();
}

void Tupdate_f::closeEvent(QCloseEvent *event)
{
    // Closing by the title bar does not pass through btn_closeClick(), so the flag is set here as
    // well.
    stopRequest_ = true;
    QDialog::closeEvent(event);
}

} // namespace kovantu::web
