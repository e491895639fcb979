/*
 * Builds the program's small fixed-size windows (splash, progress gauge, grid help, message box
 * with details, info box) and the helpers they share for fonts, labels and centring. Widgets are
 * placed at pixel coordinates in the constructors, so each window is sized before it is centred.
 * The gauge is driven through GaugeScope: on the GUI thread it owns a Tgauge_f and paints it,
 * while on another thread it reports the same counts to the current ReadProgress, where a cancel
 * can end the work by an exception. The memory figures of the info box come from parsing the text
 * of /proc/meminfo.
 */
#include "app/smallwindows.h"

#include "app/dbmdl.h"
#include "app/programfolder.h"
#include "platform/db/backgroundread.h"
#include "platform/errors.h"
#include "platform/text/numberformat.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QImageReader>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>
#include <QThread>
#include <QVBoxLayout>

#include <cmath>

namespace kovantu::app {
namespace {

// Starts from the application font, so only size and weight differ. The size is in pixels because
// the windows here use pixel geometry; a point size would change with the screen's DPI and could
// outgrow its place.
QFont pixelFont(int px, bool bold = false)
{
    QFont f = QApplication::font();
    f.setPixelSize(px);
    f.setBold(bold);
    return f;
}

// Call this after the window has its final size, since the offset is half of the current width and
// height. Without a window to centre over, the screen's available area is used; with no screen
// either, the rectangle is invalid and the window stays where it is.
void centreOver(QWidget *w, QWidget *over)
{
    const QRect area = over ? over->frameGeometry()
                            : (w->screen() ? w->screen()->availableGeometry() : QRect());
    if (area.isValid())
        w->move(area.center() - QPoint(w->width() / 2, w->height() / 2));
}

QLabel *placedLabel(QWidget *parent, const char *name, const QString &text, int x, int y)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->move(x, y);
    // Fits the label to its text in the font it has now. A caller that changes the font or text
    // afterwards has to call adjustSize again, or the text may be cut off.
    l->adjustSize();
    return l;
}

} // namespace

Tspla_f::Tspla_f(const ProgramFolder &folder, QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint), folder_(folder)
{
    setObjectName(QStringLiteral("spla_f"));
    setFixedSize(438, 272);
    lab_ver = placedLabel(this, "lab_ver", QString(), 346, 143);
    lab_ver->setFont(pixelFont(13, true));
    lab_ver->setStyleSheet(QStringLiteral("color: gray"));
    cxLabel1 = new QLabel(this);
    cxLabel1->setObjectName(QStringLiteral("cxLabel1"));
    cxLabel1->setFont(pixelFont(11));
    cxLabel1->setStyleSheet(QStringLiteral("color: gray"));
    cxLabel1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The right edge is fixed at x = 427: a 300 pixel box starting at 127 with right-aligned text,
    // so longer text grows to the left.
    cxLabel1->setGeometry(427 - 300, 228, 300, 16);
    centreOver(this, nullptr);
}

// A show event can arrive more than once in a window's life; shown_ lets FormShow run for the
// first one only.
void Tspla_f::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

// Fills the version label, which the constructor left empty, and sets the application title from
// the same version string. The other windows in this file take their caption from
// applicationTitle(), so what they show depends on when they are constructed relative to this
// call.
void Tspla_f::FormShow()
{
    const QString ver = programVersion(folder_);
    lab_ver->setText(QStringLiteral("ver") + ver);
    lab_ver->adjustSize();
    setApplicationTitle(QStringLiteral("Kovantu v") + ver);
}

void Tspla_f::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, QColor(0x1F, 0x4E, 0x79));
    g.setColorAt(1, QColor(0xDD, 0xE8, 0xF3));
    p.fillRect(rect(), g);
    p.setPen(Qt::white);
    p.setFont(pixelFont(40, true));
    p.drawText(QRect(30, 60, 380, 60), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Kovantu"));
    p.setFont(pixelFont(14));
    p.drawText(QRect(32, 118, 300, 24), Qt::AlignLeft, QStringLiteral("판매 · 구매 · 재고 · 장부"));
}

GaugeControl::GaugeControl(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Gauge1"));
}

// Rounds down, so 100 appears only once Progress reaches MaxValue: 2 of 3 gives 66, and 199 of 200
// gives 99. The factor 100.0 makes the arithmetic floating point, which avoids integer overflow
// for large counts. A maximum of zero or less gives 0 instead of a division by zero.
int GaugeControl::percent() const
{
    if (MaxValue <= 0)
        return 0;
    return std::clamp(int(std::floor(100.0 * Progress / MaxValue)), 0, 100);
}

void GaugeControl::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), Qt::white);
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xC0, 0xC0, 0xC0));
    // drawPie counts in sixteenths of a degree, so a full circle is 5760. With 1 of 4 done the
    // span is 1440, a quarter. The ratio is clamped, so progress beyond the maximum still draws
    // one full circle.
    const int span = MaxValue > 0 ? int(std::lround(360.0 * 16 * std::clamp(double(Progress) / MaxValue, 0.0, 1.0))) : 0;
    // The pie starts at 90 degrees, which is twelve o'clock, and the negative span makes it grow
    // clockwise.
    p.drawPie(r, 90 * 16, -span);
    p.setPen(Qt::black);
    p.setFont(pixelFont(12));
    p.drawText(rect(), Qt::AlignCenter, QStringLiteral("%1%").arg(percent()));
}

Tgauge_f::Tgauge_f(QWidget *over, bool cancellable)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("gauge_f"));
    setWindowTitle(applicationTitle());
    setFixedSize(120, cancellable ? 150 : 120);
    setStyleSheet(QStringLiteral("background: white"));
    Gauge1 = new GaugeControl(this);
    Gauge1->setGeometry(0, 0, 120, 120);
    // Only a circle a little larger than the client area shows, and the button under it.
    QRegion shape(QRect(-1, -1, 123, 123), QRegion::Ellipse);
    if (cancellable) {
        btn_cancel = new QPushButton(QStringLiteral("취소"), this);
        btn_cancel->setObjectName(QStringLiteral("btn_cancel"));
        btn_cancel->setAutoDefault(false);
        btn_cancel->setGeometry(25, 123, 70, 25);
        btn_cancel->setStyleSheet(QString());
        // The mask clips everything outside it, so the button's rectangle has to be added or the
        // button would be neither visible nor clickable. It ends at y = 148, inside the taller
        // height of 150.
        shape += QRegion(btn_cancel->geometry());
    }
    setMask(shape);
    centreOver(this, over);
}

GaugeScope::GaugeScope(int maxValue, QWidget *over)
{
    // Widgets may be created only on the GUI thread. Elsewhere the scope reports to the
    // ReadProgress current on this thread, starting it at zero; if there is none, read_ is null
    // and the later calls do nothing.
    if (QThread::currentThread() != QCoreApplication::instance()->thread()) {
        read_ = db::ReadProgress::current();
        if (read_) {
            read_->setTotal(maxValue);
            read_->setDone(0);
        }
        return;
    }
    gauge_ = new Tgauge_f(over);
    gauge_->Gauge1->Progress = 0;
    gauge_->Gauge1->MaxValue = maxValue;
    gauge_->show();
    // Paints only: a click or key taken while the work runs could close its window or start the
    // same work again inside it. Input waits until the work is over.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    painted_.start();
}

// Only a scope made on the GUI thread has a window to remove. Being a destructor, this also takes
// the gauge down when the work leaves by an exception.
GaugeScope::~GaugeScope()
{
    if (!gauge_)
        return;
    gauge_->close();
    delete gauge_;
}

// Counts one unit of work. On the GUI thread update() merely schedules a paint, and processEvents
// delivers it, so every step pays for an event round. Off that thread the count is raised first
// and then throwIfCancelled may throw, so callers must be ready to unwind from here.
void GaugeScope::step()
{
    if (!gauge_) {
        if (read_) {
            read_->setDone(read_->done() + 1);
            read_->throwIfCancelled();
        }
        return;
    }
    ++gauge_->Gauge1->Progress;
    gauge_->Gauge1->update();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// Sets an absolute count and shows it at once: repaint() draws directly, without running the event
// loop as step does. Restarting painted_ begins a new interval for advance. Off the GUI thread
// this too is a point where a cancel can throw.
void GaugeScope::setProgress(int value)
{
    if (!gauge_) {
        if (read_) {
            read_->setDone(value);
            read_->throwIfCancelled();
        }
        return;
    }
    gauge_->Gauge1->Progress = value;
    gauge_->Gauge1->repaint();
    painted_.restart();
}

// For tight loops: each value is stored, but the gauge is painted only when at least 100 ms have
// passed since the timer was last restarted. With calls at 0, 40 and 120 ms after a paint, only
// the last one paints. A final value that falls inside the interval stays unpainted, so call
// setProgress where it must be seen. Off the GUI thread nothing is held back, and every call
// checks for a cancel.
void GaugeScope::advance(int value)
{
    if (!gauge_) {
        setProgress(value);
        return;
    }
    gauge_->Gauge1->Progress = value;
    if (painted_.elapsed() >= 100)
        setProgress(value);
}

THelpGrid_f::THelpGrid_f(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("HelpGrid_f"));
    setWindowTitle(QStringLiteral("표 기능 사용법"));
    setFixedSize(700, 688);
    auto *picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Image1"));
    picture->setGeometry(0, 0, 701, 650);
    picture->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    picture->setWordWrap(true);
    picture->setMargin(24);
    picture->setTextFormat(Qt::RichText);
    picture->setText(QStringLiteral(
        "<h2>표 기능 사용법</h2>"
        "<h3>1. 소계 만들기</h3><p>열 제목을 표 위의 묶음 상자로 끌어다 놓으면 그 열의 값별로 "
        "행이 묶이고 묶음마다 건수와 합계가 나옵니다. 예: 년월 열을 끌어다 놓으면 달마다 묶입니다.</p>"
        "<h3>2. 찾기</h3><p>필터 행의 칸에 %와 찾을 말을 입력하면 그 말이 들어 있는 행만 보입니다. "
        "예: 거래처명 칸에 %상사 를 입력하면 이름에 '상사'가 들어간 거래처가 보입니다.</p>"
        "<h3>3. 열 숨기기와 보이기</h3><p>표 왼쪽 위의 열 선택 단추로 열을 숨기거나 보이게 합니다. "
        "오른쪽 단추 메뉴의 형식 저장으로 지금의 배치를 다음에도 그대로 씁니다.</p>"));
    ac_ext = new QAction(QStringLiteral("닫기"), this);
    ac_ext->setObjectName(QStringLiteral("ac_ext"));
    connect(ac_ext, &QAction::triggered, this, &THelpGrid_f::ac_extExecute);
    btn_ext = new QPushButton(ac_ext->text(), this);
    btn_ext->setObjectName(QStringLiteral("btn_ext"));
    btn_ext->setGeometry(619, 655, 75, 25);
    // The click goes through the action, so button and action both end in ac_extExecute.
    connect(btn_ext, &QPushButton::clicked, ac_ext, &QAction::trigger);
    centreOver(this, parent);
}

void THelpGrid_f::ac_extExecute()
{
    accept();
}

DetailMessageBox::DetailMessageBox(const QString &text, const QString &detail, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("DetailMessageBox"));
    setWindowTitle(applicationTitle());
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    lab_icon = new QLabel(this);
    lab_icon->setObjectName(QStringLiteral("lab_icon"));
    const int side = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    lab_icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning, nullptr, this).pixmap(side, side));
    lab_icon->setAlignment(Qt::AlignTop);
    lab_text = new QLabel(text, this);
    lab_text->setObjectName(QStringLiteral("lab_text"));
    lab_text->setWordWrap(true);
    lab_text->setMinimumWidth(360);
    // Lets the user select the message with the mouse and copy it.
    lab_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    memo_detail = new QPlainTextEdit(detail, this);
    memo_detail->setObjectName(QStringLiteral("memo_detail"));
    memo_detail->setReadOnly(true);
    memo_detail->setFixedHeight(110);
    memo_detail->hide();
    btn_detail = new QPushButton(QStringLiteral("자세히"), this);
    btn_detail->setObjectName(QStringLiteral("btn_detail"));
    btn_detail->setCheckable(true);
    // Without this the button would become the default when it has the focus, and Enter would
    // unfold the detail instead of confirming.
    btn_detail->setAutoDefault(false);
    // With no detail text there is nothing to unfold, so the button is left out and the memo stays
    // hidden.
    btn_detail->setVisible(!detail.isEmpty());
    btn_ok = new QPushButton(QStringLiteral("확인"), this);
    btn_ok->setObjectName(QStringLiteral("btn_ok"));
    btn_ok->setDefault(true);
    connect(btn_detail, &QPushButton::toggled, memo_detail, &QWidget::setVisible);
    connect(btn_ok, &QPushButton::clicked, this, &QDialog::accept);

    auto *top = new QHBoxLayout;
    top->setSpacing(14);
    top->addWidget(lab_icon);
    top->addWidget(lab_text, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btn_detail);
    buttons->addStretch(1);
    buttons->addWidget(btn_ok);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->addLayout(top);
    layout->addWidget(memo_detail);
    layout->addLayout(buttons);
    // The box grows by the detail and shrinks back.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// Picks two lines out of the meminfo text and converts their kB figures to bytes; a line that is
// absent leaves its field at its initial value. The multiline option lets ^ match at the start of
// every line, not just of the whole text.
MemoryStatus readMemoryStatus(const QString &meminfoText)
{
    MemoryStatus s;
    static const QRegularExpression line(QStringLiteral("^(MemTotal|MemAvailable):\\s+(\\d+)\\s*kB"),
                                         QRegularExpression::MultilineOption);
    auto it = line.globalMatch(meminfoText);
    while (it.hasNext()) {
        const auto m = it.next();
        const quint64 bytes = m.captured(2).toULongLong() * 1024;
        (m.captured(1) == QLatin1String("MemTotal") ? s.totalBytes : s.availableBytes) = bytes;
    }
    // The guard avoids dividing by zero when no total was found. The free share is rounded down,
    // so the load rounds up: 3000 of 8000 kB available is 37.5, cut to 37, and the load becomes
    // 63.
    if (s.totalBytes > 0)
        s.loadPercent = int(100 - (s.availableBytes * 100) / s.totalBytes);
    return s;
}

// The test is made on the formatted text, so whatever formats as "0" without decimals gives an
// empty string, not only an exact zero.
QString groupedOrEmpty(double value)
{
    const QString t = text::formatNumber(value, 0);
    return t == QLatin1String("0") ? QString() : t;
}

Tinfo_f::Tinfo_f(const Tdbmdl_f &dm, const ProgramFolder &folder, const QString &internalIp,
                 QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("info_f"));
    const QString picturePath = folder.filePath(QStringLiteral("image/kovantu_info.jpg"));
    QImageReader reader(picturePath);
    const QImage picture = reader.read();
    // The picture is required: if it cannot be read the constructor throws with the path and the
    // reader's reason, and no dialog exists. Callers have to expect UserError. Checking first
    // means no child widget has been built by then.
    if (picture.isNull())
        throw UserError(QStringLiteral("%1\n%2").arg(picturePath, reader.errorString()));

    setWindowTitle(applicationTitle());
    setFixedSize(596, 256);
    // Set before the labels are created, because they inherit this font and placedLabel measures
    // their text with it.
    setFont(pixelFont(12));
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, 128, 256);
    // Stretched to exactly 128 by 256, whatever the proportions of the file.
    Image1->setPixmap(QPixmap::fromImage(picture.scaled(128, 256, Qt::IgnoreAspectRatio,
                                                        Qt::SmoothTransformation)));
    Label8 = placedLabel(this, "Label8", applicationTitle(), 137, 12);
    Label8->setFont(pixelFont(16, true));
    // placedLabel measured the text in the dialog's 12 pixel font; the larger bold font needs a
    // second fit.
    Label8->adjustSize();
    placedLabel(this, "Label1", QStringLiteral("사용자 : "), 137, 51);
    Label4 = placedLabel(this, "Label4", dm.setting(QStringLiteral("my_name")), 187, 51);
    auto *rule1 = new QFrame(this);
    rule1->setFrameShape(QFrame::HLine);
    rule1->setGeometry(137, 71, 450, 2);
    lab_ip = placedLabel(this, "lab_ip", internalIp, 136, 79);
    lab_ip->setStyleSheet(QStringLiteral("color: red"));

    QFile meminfo(QStringLiteral("/proc/meminfo"));
    MemoryStatus mem;
    // If the file cannot be opened, mem keeps its initial values and the dialog still opens; a
    // figure that formats as zero then leaves just the unit after the caption.
    if (meminfo.open(QIODevice::ReadOnly))
        mem = readMemoryStatus(QString::fromLatin1(meminfo.readAll()));
    Label6 = placedLabel(this, "Label6",
                         QStringLiteral("Window에서 사용가능한 총 메모리 : ")
                             + groupedOrEmpty(double(mem.totalBytes / 1024)) + QStringLiteral(" KB"),
                         137, 100);
    Label7 = placedLabel(this, "Label7",
                         QStringLiteral("현재 사용가능한 메모리 : ")
                             + groupedOrEmpty(double(mem.availableBytes / 1024)) + QStringLiteral(" KB"),
                         137, 122);
    Label5 = placedLabel(this, "Label5",
                         QStringLiteral("메모리 사용율 : ") + QString::number(mem.loadPercent)
                             + QStringLiteral(" %"),
                         137, 144);
    auto *rule2 = new QFrame(this);
    rule2->setFrameShape(QFrame::HLine);
    rule2->setGeometry(137, 162, 450, 2);
    btn_ok = new QPushButton(QStringLiteral("확인[^X]"), this);
    btn_ok->setObjectName(QStringLiteral("btn_ok"));
    btn_ok->setGeometry(501, 230, 85, 20);
    // Keep this in step with the [^X] in the caption, which tells the user about Ctrl+X.
    btn_ok->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));
    connect(btn_ok, &QPushButton::clicked, this, &QDialog::accept);
    centreOver(this, parent);
}

} // namespace kovantu::app
