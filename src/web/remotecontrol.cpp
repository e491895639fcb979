/*
 * Shows the remote-support window, whose page opens in the default browser and not inside the
 * window. The constructor works out the address from the user ini once and keeps it in page_; the
 * label text and the opening both use that one value. The first show event runs ac_urlExecute(),
 * and the button runs the same method again through its action, so both ways to the page are one
 * path.
 */
#include "web/remotecontrol.h"

#include "app/dbsettings.h"
#include "app/libmain.h"
#include "platform/ini/inifile.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace kovantu::web {

TRemortControl_f::TRemortControl_f(const app::ProgramFolder &folder, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TRemortControl_f"));
    setWindowTitle(QStringLiteral("원격지원 연결"));
    resize(520, 190);

    // The ini must be loaded before installationSettings() reads from it.
    ini::IniFile userIni(folder.userIniPath());
    userIni.load();
    const QString address = app::installationSettings(userIni).remoteSupportUrl.trimmed();
    // A blank setting becomes an empty, invalid QUrl, and the label below tests just that.
    // fromUserInput() accepts an address typed without a scheme, so a bare host name still gives a
    // usable URL.
    page_ = address.isEmpty() ? QUrl() : QUrl::fromUserInput(address);

    ac_url = new QAction(QStringLiteral("직접연결"), this);
    ac_url->setObjectName(QStringLiteral("ac_url"));
    ac_ext = new QAction(QStringLiteral("닫기"), this);
    ac_ext->setObjectName(QStringLiteral("ac_ext"));
    connect(ac_url, &QAction::triggered, this, &TRemortControl_f::ac_urlExecute);
    connect(ac_ext, &QAction::triggered, this, &QDialog::reject);

    auto *header = new QFrame(this);
    header->setObjectName(QStringLiteral("pnl_header"));
    // The id selector keeps the dark background to the frame itself, while the QLabel rule reaches
    // the labels inside it.
    header->setStyleSheet(QStringLiteral("#pnl_header { background: #1F3A68; } QLabel { color: white; }"));
    lab_header = new QLabel(QStringLiteral("원격지원 연결"), header);
    lab_header->setObjectName(QStringLiteral("lab_header"));
    QFont bold = lab_header->font();
    bold.setPointSize(bold.pointSize() + 4);
    bold.setBold(true);
    lab_header->setFont(bold);
    btn_url = app::actionButton(QStringLiteral("btn_url"), ac_url, header);
    btn_url->setText(QStringLiteral("인터넷 페이지로 연결"));
    btn_ext = app::actionButton(QStringLiteral("btn_ext"), ac_ext, header);
    auto *bar = new QHBoxLayout(header);
    bar->addWidget(lab_header, 1);
    bar->addWidget(btn_url);
    bar->addWidget(btn_ext);

    lab_page = new QLabel(this);
    lab_page->setObjectName(QStringLiteral("lab_page"));
    lab_page->setWordWrap(true);
    lab_page->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    lab_page->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lab_page->setText(page_.isValid()
                          ? QStringLiteral("원격지원 페이지를 기본 웹 브라우저에서 엽니다.\n%1\n\n"
                                           "페이지가 열리지 않으면 [인터넷 페이지로 연결]을 누르세요.")
                                .arg(page_.toString())
                          : QStringLiteral("원격지원 페이지의 주소가 설정되어 있지 않습니다."));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 12);
    layout->addWidget(header);
    auto *body = new QVBoxLayout;
    body->setContentsMargins(16, 8, 16, 0);
    body->addWidget(lab_page, 1);
    layout->addLayout(body, 1);
}

void TRemortControl_f::ac_urlExecute()
{
    app::openThroughMainWindow(page_, this);
}

void TRemortControl_f::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Show events also come when a minimised window is restored, so the flag limits the automatic
    // opening to the first one. It is set before the call, so a show event arriving during the
    // opening does not start another.
    if (!shown_) {
        shown_ = true;
        ac_urlExecute();
    }
}

} // namespace kovantu::web
