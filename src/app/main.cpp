/*
 * Builds the main window, keeps its place on the screen between runs, and holds small helpers for
 * screen rectangles, rounding and the local address. The constructor makes the child widgets,
 * registers the window factories, builds the menu that depends on them and then runs FormCreate().
 * The first show event restores the stored geometry and ends with the afterFirstShow hook; closing
 * or destruction writes the geometry back. Three flags order these steps: shown_ lets nothing be
 * saved before a first show, geometrySaved_ lets the first save attempt win, and placing_ marks
 * the short time in which the frame is still being corrected.
 */
#include "app/main.h"
#include "app/mainmenu.h"

#include "app/credentials.h"
#include "app/dbmdl.h"
#include "app/libmain.h"
#include "app/programfolder.h"
#include "app/settings.h"
#include "app/smallwindows.h"
#include "platform/ini/inifile.h"

#include <QAction>
#include <QApplication>
#include <QUrl>
#include <QFileDialog>
#include <QHostAddress>
#include <QLabel>
#include <QMenu>
#include <QLinearGradient>
#include <QLocale>
#include <QMessageBox>
#include <QNetworkInterface>
#include <QPainter>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>

#include <cmath>

namespace kovantu::app {
namespace {

// Drawn at the size of the area it fills: a brush smaller than the area would repeat, with a
// seam where each copy's gradient starts again.
QBrush backgroundBrush(const QSize &size)
{
    // A size with a zero side still gives at least one pixel: QPainter cannot paint on a null
    // image.
    QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, image.width(), image.height());
    g.setColorAt(0, QColor(0x3A, 0x6E, 0xA5));
    g.setColorAt(1, QColor(0x9F, 0xC3, 0xE7));
    p.fillRect(image.rect(), g);
    QFont f = QApplication::font();
    f.setPixelSize(96);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(255, 255, 255, 60));
    p.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("Kovantu"));
    return QBrush(image);
}

// Redraws the background whenever the MDI area's viewport changes size.
class BackgroundSizer : public QObject {
public:
    explicit BackgroundSizer(QMdiArea *area) : QObject(area), area_(area) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize && watched == area_->viewport())
            area_->setBackground(backgroundBrush(area_->viewport()->size()));
        // The base class returns false, so the viewport still gets its own resize event.
        return QObject::eventFilter(watched, event);
    }

private:
    QMdiArea *area_;
};

// The work area of the screen that holds the point, else of the primary screen.
QRect workAreaAt(const QPoint &point)
{
    // screenAt() gives nullptr for a point on no screen, such as a place stored while another
    // monitor was connected.
    if (QScreen *s = QGuiApplication::screenAt(point))
        return s->availableGeometry();
    QScreen *primary = QGuiApplication::primaryScreen();
    return primary ? primary->availableGeometry() : QRect(0, 0, 1024, 720);
}

} // namespace

Tmain_f *programMainWindow()
{
    // The first match wins; the cast finds the window by its type, so its object name does not
    // matter.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *m = qobject_cast<Tmain_f *>(w))
            return m;
    return nullptr;
}

QString GetLocalIPAddress()
{
    // With several adapters up, the first suitable one in the system's order decides; IPv6 entries
    // are passed over.
    for (const QNetworkInterface &iface : QNetworkInterface::allInterfaces()) {
        if (!(iface.flags() & QNetworkInterface::IsUp) || (iface.flags() & QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry &entry : iface.addressEntries()) {
            const QHostAddress a = entry.ip();
            if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback())
                return a.toString();
        }
    }
    return {};
}

qint64 roundHalfEven(double value)
{
    // Decided here rather than by the floating-point rounding mode, which a printer driver or
    // another library may leave changed.
    const double down = std::floor(value);
    const double rest = value - down;
    // Works below zero too: -2.5 has down = -3 and rest = 0.5, fmod(-3, 2) is -1, so it goes up to
    // -2; -1.5 has down = -2, which is even, and stays -2. Testing fmod against 1 would miss the
    // negative odd numbers.
    const bool up = rest > 0.5 || (rest == 0.5 && std::fmod(down, 2.0) != 0);
    return qint64(up ? down + 1 : down);
}

QRect restoredGeometry(const QString &top, const QString &left, const QString &height,
                       const QString &width, const QRect &workArea)
{
    // toInt() reports failure for an empty text as well, so one missing key discards the other
    // three.
    bool ok[4] = {};
    const int t = top.trimmed().toInt(&ok[0]);
    const int l = left.trimmed().toInt(&ok[1]);
    const int h = height.trimmed().toInt(&ok[2]);
    const int w = width.trimmed().toInt(&ok[3]);
    if (!(ok[0] && ok[1] && ok[2] && ok[3]))
        return workArea;
    // On a 1920 × 1040 work area at the origin, a stored Top of 1200 becomes 0 and a Width of 2500
    // becomes 1920, while a Left of 300 stays.
    const int y = (t > workArea.height() || t < 0) ? workArea.top() : t;
    const int x = (l > workArea.width() || l < 0) ? workArea.left() : l;
    return QRect(x, y, w > workArea.width() ? workArea.width() : w,
                 h > workArea.height() ? workArea.height() : h);
}

QRect keptInside(const QRect &frame, const QRect &area)
{
    // The size is cut first, so the later moves cannot undo the earlier ones. In a 1920 × 1040
    // area at the origin, an 800 × 600 frame at (1500, -20) has its right edge at 2299; that moves
    // to 1919, which puts the left at 1120, and the top then moves to 0.
    QRect r(frame.topLeft(), frame.size().boundedTo(area.size()));
    if (r.right() > area.right())
        r.moveRight(area.right());
    if (r.bottom() > area.bottom())
        r.moveBottom(area.bottom());
    if (r.left() < area.left())
        r.moveLeft(area.left());
    if (r.top() < area.top())
        r.moveTop(area.top());
    return r;
}

// dm and folder are kept as references and folder is used again in the destructor, so both must
// outlive the window. The splash is used during construction only and may be nullptr.
Tmain_f::Tmain_f(Tdbmdl_f &dm, const ProgramFolder &folder, Tspla_f *splash, QWidget *parent)
    : QMainWindow(parent), dm_(dm), folder_(folder)
{
    setObjectName(QStringLiteral("main_f"));
    QFont f = QApplication::font();
    f.setPixelSize(12);
    setFont(f);

    dxTabbedMDIManager1 = new QMdiArea(this);
    dxTabbedMDIManager1->setObjectName(QStringLiteral("dxTabbedMDIManager1"));
    dxTabbedMDIManager1->setViewMode(QMdiArea::TabbedView);
    dxTabbedMDIManager1->setTabsClosable(true);
    dxTabbedMDIManager1->setTabsMovable(true);
    dxTabbedMDIManager1->setDocumentMode(true);
    dxTabbedMDIManager1->setBackground(backgroundBrush(dxTabbedMDIManager1->viewport()->size()));
    // The brush set above fits the viewport's size before any layout; the filter replaces it once
    // the real size arrives.
    dxTabbedMDIManager1->viewport()->installEventFilter(new BackgroundSizer(dxTabbedMDIManager1));
    setCentralWidget(dxTabbedMDIManager1);
    // Also emitted with no window when the last child goes, which brings the plain title and the
    // support line back.
    connect(dxTabbedMDIManager1, &QMdiArea::subWindowActivated, this, [this] { updateCaption(); });

    // A child of the MDI area, so FormResize() places it in the area's coordinates.
    lab_type = new QLabel(dxTabbedMDIManager1);
    lab_type->setObjectName(QStringLiteral("lab_type"));
    lab_type->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lab_type->setStyleSheet(QStringLiteral("color: white"));
    lab_type->setText(QStringLiteral("Kovantu 사용 문의 : 도움말 메뉴의 원격 지원을 이용하세요."));
    lab_type->adjustSize();

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    const int widths[3] = {180, 165, 170};
    for (int i = 0; i < 3; ++i) {
        statusPanels[i] = new QLabel(StatusBar1);
        statusPanels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        statusPanels[i]->setFixedWidth(widths[i]);
        StatusBar1->addWidget(statusPanels[i]);
    }
    setStatusBar(StatusBar1);

    SaveDialog1 = new QFileDialog(this);
    SaveDialog1->setObjectName(QStringLiteral("SaveDialog1"));
    SaveDialog1->setAcceptMode(QFileDialog::AcceptSave);

    // Must come before FormCreate(), which records this size as the reference for placing the
    // support line.
    resize(1024, 720);
    // An item run from inside a modal window answers over that window, not behind it.
    errorBox = [this](const QString &text) {
        QMessageBox::critical(dialogOwner(nullptr, this), applicationTitle(), text);
    };
    informationBox = [this](const QString &text) {
        QMessageBox::information(dialogOwner(nullptr, this), applicationTitle(), text);
    };
    openUrl = [this](const QUrl &url) { openOrExplain(url, dialogOwner(nullptr, this)); };
    // Before the menu is built: its constructor enables window items by what is registered at that
    // moment.
    registerProgramWindows();
    menu = new MainMenu(*this);
    // Both submenus must exist in the menu table, since submenu() gives nullptr for an unknown
    // name and the result is used at once.
    MSmileEDI01 = menu->submenu(QStringLiteral("MSmileEDI01"))->menuAction();
    MHiworks01 = menu->submenu(QStringLiteral("MHiworks01"))->menuAction();
    MEdiNothing = menu->action(QStringLiteral("MEdiNothing"));
    FormCreate(splash);
}

Tmain_f::~Tmain_f()
{
    // Saves the geometry for a window destroyed without a close event; after one, the flag makes
    // this a no-op.
    FormDestroy();
    delete menu;
}

void Tmain_f::FormCreate(Tspla_f *splash)
{
    // Does nothing without a splash. Where repaint is set, pending events are handled at once,
    // because the constructor is still running and the new text would otherwise wait to be
    // painted.
    const auto say = [splash](const QString &text, bool repaint) {
        if (!splash)
            return;
        splash->cxLabel1->setText(text);
        if (repaint)
            QApplication::processEvents();
    };
    say(QStringLiteral("언어 기본 설정 변경 중..."), true);
    SetDateFormat();
    say(QStringLiteral("구성 설정 파일 가져오는 중..."), false);
    baseTitle_ = applicationTitle();
    setWindowTitle(baseTitle_);
    // FormResize() measures growth from these two; while OldWidth is 0 it leaves the label alone.
    OldHeight = height();
    OldWidth = width();
    nowdate = QDateTime::currentDateTime();
    say(QStringLiteral("IP 주소 가져오는 중..."), true);
    LoginItem.InternalIP = GetLocalIPAddress();
    say(QStringLiteral("완료"), true);
}

void Tmain_f::SetDateFormat()
{
    // Only this program's own formats; the user's system settings stay as they are.
    QLocale korean(QLocale::Korean, QLocale::SouthKorea);
    QLocale::setDefault(korean);
}

void Tmain_f::refreshBusinessName()
{
    statusPanels[0]->setText(businessPanelText(dm_.setting(QStringLiteral("my_name"))));
}

void Tmain_f::setStatusTexts(const QString &business, const QString &user, const QString &roleText)
{
    statusPanels[0]->setText(businessPanelText(business));
    statusPanels[1]->setText(QStringLiteral("사용자 : ") + user);
    if (!roleText.isEmpty())
        statusPanels[2]->setText(roleText);
}

bool Tmain_f::UserInfo_Check()
{
    QString unreadable;
    // Two conditions in turn: the settings must be complete, then the stored key must be readable.
    // The key itself is not used here; an empty unreadable is what counts as success.
    if (ElecTaxLink::of(dm_).hiworksComplete()) {
        // A stored key this computer cannot open is no key: nothing may go out without one.
        readCredential(dm_.FDConnection1, Credential::HiworksKey, CredentialVault(dm_.FDConnection1, folder_),
                       &unreadable);
        if (unreadable.isEmpty())
            return true;
    }
    const auto answer = QMessageBox::information(
        this, applicationTitle(), unreadable.isEmpty() ? kHiworksNotSetUp : credentialUnreadable(Credential::HiworksKey),
        QMessageBox::Yes);
    // The dialog is a hook that may be unset; then the message is all the user gets.
    if (answer == QMessageBox::Yes && elecTaxSettingsDialogs().hiworks)
        elecTaxSettingsDialogs().hiworks(this);
    return false; // also when the user has just completed the settings
}

void Tmain_f::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!shown_) {
        // Set before FormShow(), so that a show event arriving while it runs, or a later one after
        // minimising, does not restore again.
        shown_ = true;
        FormShow();
    }
}

void Tmain_f::FormShow()
{
    ini::IniFile ini(folder_.userIniPath());
    ini.load();
    const QString s = QStringLiteral("MainScreen");
    const QString top = ini.value(s, QStringLiteral("Top")), left = ini.value(s, QStringLiteral("Left"));
    // A missing or non-numeric key counts as 0 here, which is enough to pick a screen;
    // restoredGeometry() then rejects the value itself.
    const QRect area = workAreaAt(QPoint(left.trimmed().toInt(), top.trimmed().toInt()));
    const QRect g = restoredGeometry(top, left, ini.value(s, QStringLiteral("Height")),
                                     ini.value(s, QStringLiteral("Width")), area);
    // A stored rectangle that equals the work area exactly takes this branch too.
    if (g == area) {
        // Nothing stored: the whole work area, left to the window system so that the frame
        // and title bar stay on the screen too.
        setWindowState((windowState() & ~(Qt::WindowMinimized | Qt::WindowFullScreen)) | Qt::WindowMaximized);
    } else {
        setGeometry(g);
        keepFrameOnScreen();
        // The window system tells the frame's size only once the window is up.
        placing_ = true;
        // Until the timer fires, event() corrects the frame on moves and resizes; afterwards the
        // user may push it over the edge. With this as the context object, the timer is dropped if
        // the window is destroyed first.
        QTimer::singleShot(1500, this, [this] {
            placing_ = false;
            keepFrameOnScreen();
        });
    }
    if (afterFirstShow)
        afterFirstShow();
}

void Tmain_f::keepFrameOnScreen()
{
    if (windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen))
        return;
    const QRect frame = frameGeometry();
    // The screen under the middle of the title bar decides, not the one under the corner: a frame
    // 800 wide at x = 1800 is probed at x = 2200.
    const QRect area = workAreaAt(frame.topLeft() + QPoint(frame.width() / 2, 10));
    const QRect fitted = keptInside(frame, area);
    // Also ends the recursion: setGeometry() below causes a move that comes back here through
    // event(), and a frame that now fits stops it.
    if (fitted == frame)
        return;
    // The inner rectangle exactly: moving by the frame's corner lets the window manager's
    // gravity shift it again.
    const QRect inner = geometry();
    // The margins are the frame's own borders. With 8 pixels at the left and 31 at the top, a
    // frame fitted at (1120, 0) puts the inner rectangle at (1128, 31).
    setGeometry(fitted.marginsRemoved(QMargins(inner.left() - frame.left(), inner.top() - frame.top(),
                                               frame.right() - inner.right(), frame.bottom() - inner.bottom())));
}

bool Tmain_f::event(QEvent *event)
{
    const bool handled = QMainWindow::event(event);
    if (placing_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        keepFrameOnScreen();
    return handled;
}

void Tmain_f::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    FormResize();
}

void Tmain_f::FormResize()
{
    if (!lab_type || OldWidth == 0)
        return;
    // Half of the growth since FormCreate() shifts the label, so it keeps its place relative to
    // the middle. From 1024 × 720 to 1280 × 723, x is 301 + 128 = 429 and y is 457 + 2 = 459, as
    // 1.5 rounds to the even 2.
    lab_type->move(int(301 + roundHalfEven((width() - OldWidth) / 2.0)),
                   int(457 + roundHalfEven((height() - OldHeight) / 2.0)));
}

void Tmain_f::closeEvent(QCloseEvent *event)
{
    FormDestroy();
    QMainWindow::closeEvent(event);
}

void Tmain_f::FormDestroy()
{
    if (geometrySaved_ || !shown_)
        return;
    // Set before the state check, so closing a maximized window leaves the stored values as they
    // were and the destructor does not try again.
    geometrySaved_ = true;
    if (windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen))
        return;
    ini::IniFile ini(folder_.userIniPath());
    ini.load();
    const QString s = QStringLiteral("MainScreen");
    // The inner rectangle, which setGeometry() gives back exactly; the frame comes around it.
    const QRect g = geometry();
    ini.setValue(s, QStringLiteral("Top"), g.top());
    ini.setValue(s, QStringLiteral("Left"), g.left());
    ini.setValue(s, QStringLiteral("Height"), g.height());
    ini.setValue(s, QStringLiteral("Width"), g.width());
    ini.save();
}

void Tmain_f::updateCaption()
{
    // The support line belongs to the background picture, which open windows cover.
    lab_type->setVisible(dxTabbedMDIManager1->subWindowList().isEmpty());
    QMdiSubWindow *active = dxTabbedMDIManager1->activeSubWindow();
    // The child's title is read at activation; a later change to it shows up at the next
    // activation.
    if (active && active->widget())
        setWindowTitle(baseTitle_ + QStringLiteral(" - ") + active->widget()->windowTitle());
    else
        setWindowTitle(baseTitle_);
}

} // namespace kovantu::app
