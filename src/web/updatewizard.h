#pragma once

#include <QByteArray>
#include <QDialog>
#include <QString>

#include <functional>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace kovantu::db {
class PooledQuery;
}

namespace kovantu::web {

// What the update database offers for the running version: where the installer is and its
// release notes. Where the old program saved it (server_take) is not taken: a remote row never
// decides which local file is written.
struct UpdateOffer {
    QString give;
    QString memo;
};
UpdateOffer updateOfferOf(const db::PooledQuery &gsupdateRow);

inline const QString kTransferStopped = QStringLiteral("전송이 중지되었습니다");
inline const QString kInstallerMissing = QStringLiteral("설치에 필요한 파일을 찾을 수가 없습니다.");
inline const QString kInstallerSignatureBad =
    QStringLiteral("업그레이드 파일의 전자 서명을 확인하지 못하여 설치하지 않았습니다.");

// The publisher's public key shipped with the program (PEM).
QByteArray shippedInstallerKey();
// The key every new wizard checks installers against: the shipped one unless a test puts its own in.
QByteArray &installerKey();

// "Kovantu 자동 업그레이드 마법사": downloads the installer into a new folder of its own, checks
// its detached signature (the installer's address + ".sig") against the publisher's key, opens
// it with the desktop's program and quits.
class Tupdate_f : public QDialog {
    Q_OBJECT
public:
    explicit Tupdate_f(const UpdateOffer &offer, QWidget *parent = nullptr);
    ~Tupdate_f() override;

    QLabel *img_banner;
    QPlainTextEdit *Memo1;
    QProgressBar *ProgressBar1;
    QPushButton *btn_start, *btn_stop, *btn_close;
    QString file_give;

    // Replaceable: the key signatures are checked against (installerKey()), the desktop's "open"
    // of the installer (false: nothing took it) and the end of the program.
    QByteArray publicKey;
    std::function<bool(const QString &path)> openFile;
    std::function<void()> quitProgram;

    // The installer file of the present or the last download; empty before the first.
    const QString &downloadedFile() const { return file_take_; }

    void btn_startClick();
    void btn_stopClick();
    void btn_closeClick();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    bool fetch(const QString &url, const QString &path);
    void discardDownload();
    void inform(const QString &text);

    QString folder_;
    QString file_take_;
    bool stopRequest_ = false;
};

} // namespace kovantu::web
