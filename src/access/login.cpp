/*
 * Runs the sign-in dialog from its first show to its end, and supplies the messages and child
 * windows that signing in needs. btn_okClick checks the input and hands it to signIn_, which was
 * given this dialog at construction to talk to the user through. A successful sign-in still has to
 * be confirmed with btn_enterClick before the dialog is accepted. Three flags tie the steps
 * together: signedInNow_ allows the confirmation, ending_ is set by quit, and closing_ lets the
 * window close and is set in finish. The user ini file is loaded afresh wherever it is needed, so
 * no copy of it is kept between steps.
 */
#include "access/login.h"

#include "access/approval.h"
#include "app/dbmdl.h"
#include "app/libmain.h"
#include "app/main.h"
#include "access/passwords.h"
#include "app/programfolder.h"
#include "app/settingswindow.h"
#include "app/smallwindows.h"
#include "app/styles.h"
#include "platform/ini/inifile.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QRadioButton>
#include <QTableWidget>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

namespace kovantu::app {
namespace {

// The title is UTF-8 text, page is the last part of the address, and kind selects the text style
// in FormShow.
struct NoticeRow {
    const char *title;
    const char *page;
    const char *kind;
};
const NoticeRow kNoticeRows[] = {
    {"- 코반투 데이터 백업및 복원 방법.", "backup", "1"},
    {"- 구매한 양식지(거래명세서,세금계산서) 사용 방법.", "forms", "0"},
    {"- 하드디스크외 다른 저장 장치에 백업하세요.", "storage", "0"},
    {"- 항상 바이러스 점검 하세요.", "virus", "0"},
    {"- 스마트폰용 코반투 설정 방법.", "smartphone", "1"},
};

const QString kSearchNotice = QStringLiteral(
    "\n네트워크에서 연결 가능한 컴퓨터들을 찾아오고 있습니다.\n잠시만 기다리세요.\n\n\n"
    "작업이 완료되면 리스트에서 연결할 데이터가 있는 컴퓨터 이름을 선택\n하고, [위치저장]버튼을 클릭하세요.\n\n\n"
    "[참고]\n이 작업은 최소 1~2분 가량 시간이 소요되며 작업이 완료되었을때 이 \n화면은 사라집니다.");

// The size equals that of img_banner and the width that of the fixed window, so nothing is scaled.
// The gradient must cover the whole picture, because a new QPixmap has undefined content.
QPixmap bannerPicture()
{
    QPixmap picture(698, 65);
    QPainter p(&picture);
    QLinearGradient g(0, 0, 698, 0);
    g.setColorAt(0, QColor(0x1F, 0x3A, 0x68));
    g.setColorAt(1, QColor(0x4F, 0x86, 0xC6));
    p.fillRect(picture.rect(), g);
    p.setPen(Qt::white);
    QFont title(QStringLiteral("NanumGothic"));
    title.setPixelSize(26);
    title.setBold(true);
    p.setFont(title);
    p.drawText(QRect(20, 0, 400, 65), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Kovantu"));
    QFont sub(QStringLiteral("NanumGothic"));
    sub.setPixelSize(13);
    p.setFont(sub);
    p.drawText(QRect(300, 0, 380, 65), Qt::AlignVCenter | Qt::AlignRight, QStringLiteral("거래 관리 프로그램 로그인"));
    return picture;
}

QLabel *label(const QString &text, QWidget *parent, const QRect &at)
{
    auto *l = new QLabel(text, parent);
    l->setGeometry(at);
    return l;
}

QPushButton *button(const QString &name, const QString &text, QWidget *parent, const QRect &at)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setGeometry(at);
    // Inside a QDialog push buttons are auto-default, so Enter in an edit would press one of them.
    // With this off, Enter does what the dialogs connect it to.
    b->setAutoDefault(false);
    return b;
}

} // namespace

// Tries the candidates one after another and blocks the calling thread meanwhile. Each host that
// does not answer can cost the full timeout, so five dead hosts at 300 ms take about 1.5 seconds.
// The result keeps the candidates' order, and a name given twice is probed and returned twice.
QStringList EnumNetworkComputers(const QStringList &candidates, int port, int timeoutMs)
{
    QStringList found;
    for (QString host : candidates) {
        host = host.trimmed();
        // Leading backslashes are dropped and two are put back on success, so "SERVER" and
        // "\\SERVER" both come out as "\\SERVER". An entry made of backslashes alone ends up empty
        // and is skipped.
        while (host.startsWith(QLatin1Char('\\')))
            host.remove(0, 1);
        if (host.isEmpty())
            continue;
        QTcpSocket probe;
        // The port is cut to 16 bits, so it must lie within 0 to 65535.
        probe.connectToHost(host, quint16(port));
        if (probe.waitForConnected(timeoutMs))
            found << QStringLiteral("\\\\") + host;
        probe.abort();
    }
    return found;
}

// ---- Tremote_f ----

Tremote_f::Tremote_f(std::function<void()> support, const QString &reason, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Tremote_f"));
    setWindowTitle(applicationTitle());
    // Without a reason the window is 420 high and the buttons sit at 380; with one it grows by 110
    // to 530 and they move to 490, leaving room for the database's text between checklist and
    // buttons.
    const int reasonHeight = reason.isEmpty() ? 0 : 110;
    setFixedSize(560, 420 + reasonHeight);
    lab_header = label(QStringLiteral("!!!!!   데이터파일과 접속되지 않았습니다.   !!!!!"), this, QRect(10, 10, 540, 28));
    lab_header->setObjectName(QStringLiteral("lab_header"));
    lab_header->setAlignment(Qt::AlignCenter);
    QFont bold = lab_header->font();
    bold.setBold(true);
    bold.setPixelSize(15);
    lab_header->setFont(bold);
    lab_header->setStyleSheet(QStringLiteral("color: #C00000;"));
    memo = new QPlainTextEdit(this);
    memo->setObjectName(QStringLiteral("memo"));
    memo->setReadOnly(true);
    memo->setGeometry(10, 44, 540, 326);
    memo->setPlainText(QStringLiteral(
        "[1인 사용자라면]\n"
        "1. 컴퓨터에 바이러스가 없는지 점검하세요.\n"
        "2. 데이터 파일(kovantu_data.idb)을 다른 곳으로 옮기거나 지우지 않았는지 확인하세요.\n\n"
        "[Network 프로그램 Server 쪽 사용자라면]\n"
        "1. 위의 [1인 사용자라면] 항목을 모두 확인하세요.\n"
        "2. 데이터베이스 서버(Firebird)가 실행 중인지 확인하세요.\n"
        "3. 새로 설치한 컴퓨터라면 이 컴퓨터를 데이터 위치로 지정했는지 확인하세요.\n\n"
        "[Network 프로그램 Client 쪽 사용자라면]\n"
        "1. 위의 두 항목을 모두 확인하세요.\n"
        "2. 서버 컴퓨터가 켜져 있는지 확인하세요.\n"
        "3. 서버 컴퓨터의 이름이 바뀌지 않았는지 확인하세요.\n"
        "4. 네트워크가 정상인지 확인하세요. (서버 컴퓨터로 ping)\n"
        "5. 서버 컴퓨터의 파일 공유가 막혀 있지 않은지 확인하세요."));
    // The checklist is the same for every cause; the database's own words tell them apart.
    memo_reason = new QPlainTextEdit(this);
    memo_reason->setObjectName(QStringLiteral("memo_reason"));
    memo_reason->setReadOnly(true);
    // With a reason the box is 110 - 8 = 102 high. Without one the subtraction gives -8, which
    // qMax raises to 0; the box is then hidden anyway.
    memo_reason->setGeometry(10, 378, 540, qMax(reasonHeight - 8, 0));
    memo_reason->setPlainText(reason);
    memo_reason->setStyleSheet(QStringLiteral("QPlainTextEdit { color: #C00000; }"));
    memo_reason->setVisible(!reason.isEmpty());
    btn_remote = button(QStringLiteral("btn_remote"), QStringLiteral("지원요청"), this,
                        QRect(360, 380 + reasonHeight, 90, 30));
    btn_close = button(QStringLiteral("btn_close"), QStringLiteral("닫기"), this, QRect(460, 380 + reasonHeight, 90, 30));
    connect(btn_close, &QPushButton::clicked, this, &QDialog::accept);
    // The callback is captured by copy, so it does not depend on the constructor's argument
    // staying alive. An empty one makes the button do nothing. The window stays open after a
    // support request.
    connect(btn_remote, &QPushButton::clicked, this, [support] {
        if (support)
            support();
    });
}

// ---- TChangePassword_f ----

TChangePassword_f::TChangePassword_f(QString initialPassword, QWidget *parent)
    : QDialog(parent), initial_(std::move(initialPassword))
{
    setObjectName(QStringLiteral("TChangePassword_f"));
    setWindowTitle(applicationTitle() + QStringLiteral(" 비밀번호 변경"));
    setFixedSize(420, 210);
    // The length in the text comes from the constant, so the wording follows when the constant
    // changes.
    auto *intro = label(QStringLiteral("초기 비밀번호로 로그인하셨습니다.\n다른 사람이 이 아이디로 로그인하지 못하도록 "
                                       "새 비밀번호를 정하세요.\n(%1자 이상, 초기 비밀번호와 다르게)")
                            .arg(kMinimumPasswordLength),
                        this, QRect(16, 10, 390, 64));
    intro->setWordWrap(true);
    label(QStringLiteral("새 비밀번호 :"), this, QRect(16, 86, 110, 24));
    edt_new = new QLineEdit(this);
    edt_new->setObjectName(QStringLiteral("edt_new"));
    edt_new->setEchoMode(QLineEdit::Password);
    edt_new->setGeometry(130, 86, 270, 24);
    label(QStringLiteral("비밀번호 확인 :"), this, QRect(16, 120, 110, 24));
    edt_repeat = new QLineEdit(this);
    edt_repeat->setObjectName(QStringLiteral("edt_repeat"));
    edt_repeat->setEchoMode(QLineEdit::Password);
    edt_repeat->setGeometry(130, 120, 270, 24);
    btn_save = button(QStringLiteral("btn_save"), QStringLiteral("저장"), this, QRect(220, 164, 86, 30));
    btn_cancel = button(QStringLiteral("btn_cancel"), QStringLiteral("취소"), this, QRect(314, 164, 86, 30));
    // Enter moves from the first field to the second and saves from there. setFocus also has a
    // form that takes a reason, hence the overload selection.
    connect(edt_new, &QLineEdit::returnPressed, edt_repeat, qOverload<>(&QWidget::setFocus));
    connect(edt_repeat, &QLineEdit::returnPressed, this, &TChangePassword_f::save);
    connect(btn_save, &QPushButton::clicked, this, &TChangePassword_f::save);
    connect(btn_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Meaningful after the dialog was accepted; before that the text may not have passed the check in
// save.
QString TChangePassword_f::password() const
{
    return edt_new->text();
}

// The dialog is accepted just when newPasswordProblem returns an empty text. Otherwise the reason
// is shown, the repeat is cleared and the new password is selected, so typing replaces it and both
// have to be entered again to match.
void TChangePassword_f::save()
{
    const QString problem = newPasswordProblem(edt_new->text(), edt_repeat->text(), initial_);
    if (!problem.isEmpty()) {
        QMessageBox::information(this, applicationTitle(), problem);
        edt_repeat->clear();
        edt_new->selectAll();
        edt_new->setFocus();
        return;
    }
    accept();
}

// ---- TLogin_f ----

TLogin_f::TLogin_f(Tdbmdl_f &dm, const ProgramFolder &folder, Tmain_f *mainForm, QWidget *parent)
    : QDialog(parent), dm_(dm), folder_(folder), signIn_(dm, folder, *this, mainForm)
{
    // signIn_ has already received this dialog in the initialiser list, when none of the widgets
    // below existed, so its constructor must not call back into it.
    setObjectName(QStringLiteral("TLogin_f"));
    // No close box: the ways out are signing in, "종료" and storing a location.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    QFont font(QStringLiteral("굴림"));
    font.setPixelSize(12);
    setFont(font);

    img_banner = new QLabel(this);
    img_banner->setObjectName(QStringLiteral("img_banner"));
    img_banner->setGeometry(0, 0, 698, 65);
    img_banner->setPixmap(bannerPicture());

    label(QStringLiteral("- 공지사항"), this, QRect(8, 72, 290, 18));
    // The visible column holds the title; the two hidden ones carry the address and the kind with
    // the row. The click handler below takes the address from column 1.
    cxGrid1 = new QTableWidget(0, 3, this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setGeometry(6, 92, 298, 225);
    cxGrid1->horizontalHeader()->hide();
    cxGrid1->verticalHeader()->hide();
    cxGrid1->verticalHeader()->setDefaultSectionSize(20);
    cxGrid1->setShowGrid(false);
    cxGrid1->setColumnWidth(0, 296);
    cxGrid1->setColumnHidden(1, true);
    cxGrid1->setColumnHidden(2, true);
    cxGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    cxGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A list to click, not to walk: Tab goes on to the next control.
    cxGrid1->setTabKeyNavigation(false);

    // The right side is divided into two slots. The sign-in panel is 259 high and covers both; the
    // location panel takes 65 to 155, and the lower slot starts at 156 and is 169 high, ending at
    // 325, the fixed window height.
    const int right = 303;
    const int top = 65;
    // The sign-in panel over both slots.
    pnl_login = new QWidget(this);
    pnl_login->setObjectName(QStringLiteral("pnl_login"));
    pnl_login->setGeometry(right, top, 395, 259);
    label(QStringLiteral("아이디 :"), pnl_login, QRect(30, 48, 80, 26))->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edt_user = new QLineEdit(pnl_login);
    edt_user->setObjectName(QStringLiteral("edt_user"));
    edt_user->setGeometry(116, 48, 160, 26);
    label(QStringLiteral("비밀번호 :"), pnl_login, QRect(30, 82, 80, 26))->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edt_key = new QLineEdit(pnl_login);
    edt_key->setObjectName(QStringLiteral("edt_key"));
    edt_key->setEchoMode(QLineEdit::Password);
    edt_key->setGeometry(116, 82, 160, 26);
    btn_ok = button(QStringLiteral("btn_ok"), QStringLiteral("로그인"), pnl_login, QRect(284, 48, 84, 60));
    btn_ok->setStyleSheet(QStringLiteral("QPushButton { background: #2E5C9A; color: white; font-weight: bold; "
                                         "border-radius: 4px; } QPushButton:pressed { background: #1F3A68; }"));
    cb_user = new QCheckBox(QStringLiteral("아이디 저장"), pnl_login);
    cb_user->setObjectName(QStringLiteral("cb_user"));
    cb_user->setGeometry(116, 116, 160, 22);
    auto *line = new QFrame(pnl_login);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(20, 170, 355, 4);
    btn_remote = button(QStringLiteral("btn_remote"), QStringLiteral("지원요청"), pnl_login, QRect(190, 190, 86, 30));
    btn_ext = button(QStringLiteral("btn_ext"), QStringLiteral("종료"), pnl_login, QRect(284, 190, 84, 30));

    // The location panel in the upper slot.
    pnl_database = new QWidget(this);
    pnl_database->setObjectName(QStringLiteral("pnl_database"));
    pnl_database->setGeometry(right, top, 395, 90);
    auto *where = label(QStringLiteral("고객님 아이디는 아래 선택된 위치의 데이터와 연결합니다."), pnl_database,
                        QRect(8, 4, 380, 20));
    QFont bold = where->font();
    bold.setBold(true);
    where->setFont(bold);
    rdo_server = new QRadioButton(QStringLiteral("단독 사용 [네트웍 연결하지 않음]"), pnl_database);
    rdo_server->setObjectName(QStringLiteral("rdo_server"));
    rdo_server->setGeometry(8, 28, 260, 22);
    rdo_client = new QRadioButton(QStringLiteral("네트웍 사용 [서버 선택]"), pnl_database);
    rdo_client->setObjectName(QStringLiteral("rdo_client"));
    rdo_client->setGeometry(8, 56, 170, 22);
    cmb_comname = new QComboBox(pnl_database);
    cmb_comname->setObjectName(QStringLiteral("cmb_comname"));
    // Editable, so that a server the search does not find can be typed in.
    cmb_comname->setEditable(true);
    cmb_comname->setGeometry(180, 55, 120, 24);
    btn_datasav = button(QStringLiteral("btn_datasav"), QStringLiteral("위치 저장"), pnl_database, QRect(306, 42, 82, 38));

    // The confirmation panel and the search notice in the lower slot.
    pnl_enter = new QWidget(this);
    pnl_enter->setObjectName(QStringLiteral("pnl_enter"));
    pnl_enter->setGeometry(right, top + 91, 395, 169);
    lab_hello = label(QStringLiteral("반갑습니다. 코반투입니다."), pnl_enter, QRect(8, 30, 380, 40));
    lab_hello->setObjectName(QStringLiteral("lab_hello"));
    lab_hello->setAlignment(Qt::AlignCenter);
    QFont big = lab_hello->font();
    big.setPixelSize(18);
    big.setBold(true);
    lab_hello->setFont(big);
    btn_remote2 = button(QStringLiteral("btn_remote2"), QStringLiteral("지원요청"), pnl_enter, QRect(190, 110, 86, 30));
    btn_enter = button(QStringLiteral("btn_enter"), QStringLiteral("확인"), pnl_enter, QRect(284, 110, 84, 30));
    // It has the focus once signed in: Enter on it confirms. Only this button, so that Enter in
    // the sign-in panel's edits presses nothing but the sign-in.
    btn_enter->setAutoDefault(true);

    notice = new QPlainTextEdit(this);
    notice->setObjectName(QStringLiteral("notice"));
    notice->setReadOnly(true);
    // The same rectangle as pnl_enter, which is why the notice has to be raised when it is shown.
    notice->setGeometry(right, top + 91, 395, 169);
    notice->setStyleSheet(QStringLiteral("QPlainTextEdit { background: black; color: white; }"));
    notice->setPlainText(kSearchNotice);

    ComFind_Timer = new QTimer(this);
    ComFind_Timer->setObjectName(QStringLiteral("ComFind_Timer"));
    ComFind_Timer->setInterval(1000);

    // These callbacks are defaults that can be replaced after construction, and their callers test
    // them for empty first. showUpdateWizard gets no default here.
    openUrl = [this](const QUrl &url) { openOrExplain(url, this); };
    openSettings = [this] {
        TSetting_f settings(dm_, folder_, this);
        settings.exec();
    };
    // The search does not scan the network: it probes the names in the ini entry User/Servers.
    // They may be separated by commas, semicolons or white space, so "PC1, PC2;PC3" gives three
    // names; without an entry nothing is probed.
    findServers = [this] {
        ini::IniFile userIni(folder_.userIniPath());
        userIni.load();
        return EnumNetworkComputers(userIni.value(QStringLiteral("User"), QStringLiteral("Servers"))
                                        .split(QRegularExpression(QStringLiteral("[,;\\s]+")), Qt::SkipEmptyParts));
    };

    edt_user->installEventFilter(this);
    edt_key->installEventFilter(this);
    connect(btn_ok, &QPushButton::clicked, this, &TLogin_f::btn_okClick);
    connect(btn_enter, &QPushButton::clicked, this, &TLogin_f::btn_enterClick);
    connect(btn_ext, &QPushButton::clicked, this, [this] { finish(false); });
    connect(btn_datasav, &QPushButton::clicked, this, &TLogin_f::btn_datasavClick);
    connect(btn_remote, &QPushButton::clicked, this, &TLogin_f::openSupport);
    connect(btn_remote2, &QPushButton::clicked, this, &TLogin_f::openSupport);
    // clicked is used rather than toggled, because showSignedInView sets the radio buttons from
    // the ini file. With toggled, displaying a stored server would already start a search.
    connect(rdo_server, &QRadioButton::clicked, this, [this] {
        if (rdo_server->isChecked())
            cmb_comname->hide();
    });
    connect(rdo_client, &QRadioButton::clicked, this, &TLogin_f::rdo_clientMouseUp);
    connect(ComFind_Timer, &QTimer::timeout, this, &TLogin_f::ComFind_TimerTimer);
    connect(cxGrid1, &QTableWidget::cellClicked, this, [this](int row, int) {
        if (cxGrid1->rowCount() == 0 || !openUrl)
            return;
        // The cell is empty when the installation has no notice address; the click then does
        // nothing.
        const QString address = cxGrid1->item(row, 1)->text();
        if (!address.isEmpty())
            openUrl(QUrl(address));
    });
}

TLogin_f::~TLogin_f() = default;

void TLogin_f::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (firstShow_) {
        // A window can be shown again after being hidden. FormShow empties the edits and must not
        // run twice, and the flag is cleared before the call because FormShow can open the update
        // wizard itself.
        firstShow_ = false;
        FormShow();
    }
}

// Prepares the first view: sign-in panel, notices, remembered id, and finally the update check, so
// that a wizard opens over a finished form.
void TLogin_f::FormShow()
{
    setWindowTitle(applicationTitle() + QStringLiteral(" 로그인"));
    edt_user->clear();
    edt_key->clear();
    setFixedSize(698, 325);
    showSignInView();

    ini::IniFile userIni(folder_.userIniPath());
    userIni.load();
    const InstallationSettings install = installationSettings(userIni);
    const GridStyles styles;
    cxGrid1->setRowCount(0);
    for (const NoticeRow &row : kNoticeRows) {
        const int r = cxGrid1->rowCount();
        cxGrid1->insertRow(r);
        auto *title = new QTableWidgetItem(QString::fromUtf8(row.title));
        const QString kind = QString::fromLatin1(row.kind);
        // Kind "1" is red, "2" blue and "3" bold; any other value, such as the "0" in the table,
        // gives no style and keeps the default look. The pointers refer to the local styles
        // object, which outlives the loop.
        const GridStyle *style = kind == QLatin1String("1")   ? &styles.RedText
                                 : kind == QLatin1String("2") ? &styles.BlueText
                                 : kind == QLatin1String("3") ? &styles.noticeStyle_Bold
                                                              : nullptr;
        if (style) {
            title->setForeground(style->text);
            QFont f = font();
            f.setBold(style->bold);
            title->setFont(f);
        }
        cxGrid1->setItem(r, 0, title);
        // The address is the installation's notice address, a slash and the page, for example
        // ".../backup". An item is created even when there is no address, because the click
        // handler reads this cell without a null test.
        cxGrid1->setItem(r, 1, new QTableWidgetItem(install.noticeUrl.isEmpty()
                                                        ? QString()
                                                        : install.noticeUrl + QLatin1Char('/')
                                                              + QString::fromLatin1(row.page)));
        cxGrid1->setItem(r, 2, new QTableWidgetItem(kind));
    }

    // Exactly "Y" counts; a missing entry is treated as not remembered. With a remembered id the
    // focus goes to the password, which is not stored and has to be typed.
    if (userIni.value(QStringLiteral("Setting"), QStringLiteral("NameCheck")) == QLatin1String("Y")) {
        cb_user->setChecked(true);
        edt_user->setText(userIni.value(QStringLiteral("Setting"), QStringLiteral("Name")));
        edt_key->setFocus();
    } else {
        cb_user->setChecked(false);
        edt_user->clear();
        edt_user->setFocus();
    }

    // The check runs in either case; the callback just decides whether its result opens anything.
    if (signIn_.CheckForUpdate() && showUpdateWizard)
        showUpdateWizard();
}

void TLogin_f::keyPressEvent(QKeyEvent *event)
{
    // Esc would reject the dialog as a close box would; Alt+F4 arrives as a close request.
    if (event->key() == Qt::Key_Escape || (event->key() == Qt::Key_F4 && (event->modifiers() & Qt::AltModifier))) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TLogin_f::eventFilter(QObject *watched, QEvent *event)
{
    // Enter in the two edits is used up here: passed on to the window, it would press 확인,
    // which has the focus by the time the sign-in it started is done.
    if (event->type() == QEvent::KeyPress && (watched == edt_user || watched == edt_key)) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // In the id edit Enter moves on to the password; in the password edit it takes the
            // same path as a click on the sign-in button.
            if (watched == edt_user)
                edt_key->setFocus();
            else
                btn_ok->click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Close requests are refused until finish has set closing_, so the window cannot disappear without
// a recorded result.
void TLogin_f::closeEvent(QCloseEvent *event)
{
    if (closing_)
        event->accept();
    else
        event->ignore();
}

void TLogin_f::showSignInView()
{
    pnl_login->show();
    pnl_database->hide();
    pnl_enter->hide();
    notice->hide();
}

// Called before the outcome is known, to show the location being connected to while the sign-in
// runs.
void TLogin_f::showSignedInView()
{
    pnl_login->hide();
    pnl_database->show();
    pnl_enter->show();
    // Nobody to greet while the sign-in runs or after it stopped.
    lab_hello->setVisible(signedInNow_);
    notice->hide();
    ini::IniFile userIni(folder_.userIniPath());
    userIni.load();
    // A stored host name means a server is used and is put into the edit field as it is, without
    // having to be in the list. No host name means stand-alone use.
    const QString host = userIni.value(QStringLiteral("User"), QStringLiteral("Hostname"));
    if (!host.isEmpty()) {
        rdo_client->setChecked(true);
        cmb_comname->show();
        cmb_comname->setEditText(host);
    } else {
        rdo_server->setChecked(true);
        cmb_comname->hide();
    }
    btn_enter->setFocus();
}

void TLogin_f::btn_okClick()
{
    // Copies are needed: refused clears edt_key, and it can be called while the sign-in is still
    // working with the password.
    const QString id = edt_user->text();
    const QString password = edt_key->text();
    // A blank or overlong id sends the focus to the id edit; any other problem sends it to the
    // password.
    if (const QString problem = loginInputProblem(id, password); !problem.isEmpty()) {
        information(problem);
        (id.trimmed().isEmpty() || problem == kLongLoginId ? edt_user : edt_key)->setFocus();
        return;
    }
    // Reset before the view changes, so that an earlier success can neither show the greeting nor
    // be confirmed if this attempt fails.
    signedInNow_ = false;
    showSignedInView();
    // The sign-in runs inside this click handler. Without handling events here the sign-in panel
    // could stay on screen until it returns.
    QApplication::processEvents();
    const SignInOutcome outcome = signIn_.ConnectAndSignIn(id, password);
    switch (outcome) {
    case SignInOutcome::PasswordRefused:
        showSignInView();
        edt_key->clear();
        edt_key->setFocus();
        return;
    case SignInOutcome::Ended:
        finish(false);
        return;
    // The panels stay as they are and signedInNow_ stays false, so the confirm button leads back
    // to the sign-in.
    case SignInOutcome::Stopped:
        return;
    case SignInOutcome::SignedIn:
        signedInNow_ = true;
        lab_hello->show();
        // After quit has been called during the sign-in, the login is not counted.
        if (!ending_)
            signIn_.RecordLoginCount(id);
        btn_enter->setFocus();
        return;
    }
}

void TLogin_f::btn_enterClick()
{
    // Only a signed-in state can be confirmed; after a stop the sign-in is tried again.
    if (!signedInNow_) {
        showSignInView();
        edt_key->clear();
        (edt_user->text().isEmpty() ? edt_user : edt_key)->setFocus();
        return;
    }
    // The id is remembered on confirmation, not on sign-in, so cancelling leaves the stored choice
    // alone. Unticking the box also blanks the stored name, so the old id does not linger in the
    // ini file.
    ini::IniFile userIni(folder_.userIniPath());
    userIni.load();
    if (cb_user->isChecked()) {
        userIni.setValue(QStringLiteral("Setting"), QStringLiteral("NameCheck"), QStringLiteral("Y"));
        userIni.setValue(QStringLiteral("Setting"), QStringLiteral("Name"), edt_user->text());
    } else {
        userIni.setValue(QStringLiteral("Setting"), QStringLiteral("NameCheck"), QStringLiteral("N"));
        userIni.setValue(QStringLiteral("Setting"), QStringLiteral("Name"), QString());
    }
    userIni.save();
    // Comes before finish, because the question and the settings window use this dialog as their
    // parent. Whatever the answer, the sign-in is then completed.
    PromptBusinessInfo();
    finish(true);
}

// Asked just of employees of type "A", and just while the business details have gaps.
void TLogin_f::PromptBusinessInfo()
{
    if (dm_.employee(QStringLiteral("da_type")) != QLatin1String("A"))
        return;
    bool incomplete = false;
    // One empty column of the six is enough: with all but my_uptae filled in, the question still
    // appears. After the first gap the remaining settings are no longer read.
    for (const char *column : {"my_saup", "my_name", "my_daepyo", "my_uptae", "my_jongmok", "my_add1"})
        incomplete = incomplete || dm_.setting(QString::fromLatin1(column)).isEmpty();
    if (!incomplete)
        return;
    if (!question(QStringLiteral(
            "편리한 프로그램 사용을 위해 사업장 정보를 모두 작성하실 것을 권장합니다.\r\r또한 상단의 탭들을 클릭하여 "
            "종합1, 종합2, 전자세금계산서, 거래명세서, 세금계산서, 도장 등의 설정들을 귀사의 환경에 맞도록 설정하실 것을 "
            "권장합니다.\r\r지금 사업장 정보를 작성 하시겠습니까?")))
        return;
    // Has to be set before the window opens: the default openSettings does not return until the
    // settings are closed.
    callerTags.SettingTabSelector = QStringLiteral("my");
    if (openSettings)
        openSettings();
}

void TLogin_f::btn_datasavClick()
{
    ini::IniFile userIni(folder_.userIniPath());
    userIni.load();
    // Both branches write both keys, so going back to stand-alone use leaves no old host behind.
    // showSignedInView chooses the radio button from Hostname alone.
    if (rdo_client->isChecked()) {
        userIni.setValue(QStringLiteral("User"), QStringLiteral("Protocol"), QStringLiteral("2"));
        userIni.setValue(QStringLiteral("User"), QStringLiteral("Hostname"), cmb_comname->currentText().trimmed());
    } else {
        userIni.setValue(QStringLiteral("User"), QStringLiteral("Protocol"), QStringLiteral("1"));
        userIni.setValue(QStringLiteral("User"), QStringLiteral("Hostname"), QString());
    }
    // The path is the same in both cases; Protocol and Hostname make the difference.
    userIni.setValue(QStringLiteral("User"), QStringLiteral("Datalocation"),
                     QStringLiteral("c:\\Kovantu\\data\\kovantu_data.idb"));
    // A failed save keeps the dialog open, so the user can try again.
    if (!userIni.save()) {
        information(QStringLiteral("데이터 접속 위치 변경에 실패 하였습니다.\n\n잠시후 다시 시도하세요."));
        return;
    }
    information(QStringLiteral("데이터 접속 위치 변경에 성공 하였습니다.\n\n코반투를 종료한 뒤 다시 시작하세요.\n"
                               "다음 로그인 부터는 위에서 설정한 위치의 데이터에 접속됩니다."));
    // Ends with a rejection even if the user is already signed in, since the new location takes
    // effect at the next start.
    finish(false);
}

// Prepares the search but does not run it. The timer does, so that the event loop can paint the
// notice before the probing blocks this thread.
void TLogin_f::rdo_clientMouseUp()
{
    if (!rdo_client->isChecked())
        return;
    cmb_comname->show();
    cmb_comname->setEditText(QString());
    notice->show();
    notice->raise();
    StartTime = QDateTime::currentDateTime();
    ComFind_Timer->start();
}

void TLogin_f::ComFind_TimerTimer()
{
    // A tick that arrives a little early, say after 998 ms, does not search; the timer keeps
    // running and the next tick does.
    if (StartTime.msecsTo(QDateTime::currentDateTime()) >= 1000) {
        // Stopped first, so that one click on the radio button leads to one search.
        ComFind_Timer->stop();
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const QStringList found = findServers ? findServers() : QStringList();
        cmb_comname->addItems(found);
        QApplication::restoreOverrideCursor();
        notice->hide();
    }
    // Puts the first name into the edit. When nothing was found and the list is empty, the field
    // is left for typing.
    if (cmb_comname->count() > 0)
        cmb_comname->setCurrentIndex(0);
}

// Needs nothing but the ini file, so it works from the sign-in panel and from the troubleshooting
// window even without a database connection.
void TLogin_f::openSupport()
{
    ini::IniFile userIni(folder_.userIniPath());
    userIni.load();
    // An installation without a support page is told so rather than left with a silent button.
    if (openUrl)
        openUrl(QUrl(installationSettings(userIni).supportUrl));
}

// The flags are set before done, so a close event arriving during it is accepted. The timer is
// stopped so that no server search starts once the dialog has ended.
void TLogin_f::finish(bool confirmed)
{
    confirmed_ = confirmed;
    closing_ = true;
    ComFind_Timer->stop();
    done(confirmed ? QDialog::Accepted : QDialog::Rejected);
}

// ---- what the start of work shows ----

void TLogin_f::information(const QString &text)
{
    QMessageBox::information(this, applicationTitle(), text);
}

// The view is switched and the password emptied before the message opens, so the user returns from
// it to a ready password field.
void TLogin_f::refused(const QString &text)
{
    showSignInView();
    edt_key->clear();
    edt_key->setFocus();
    information(text);
}

void TLogin_f::error(const QString &text)
{
    QMessageBox::critical(this, applicationTitle(), text);
}

// Closing the box with Esc counts as No.
bool TLogin_f::question(const QString &text)
{
    return QMessageBox::question(this, applicationTitle(), text, QMessageBox::Yes | QMessageBox::No)
           == QMessageBox::Yes;
}

// The window runs modally and is destroyed on return, so the captured dialog outlives its support
// button.
void TLogin_f::troubleshooting(const QString &reason)
{
    Tremote_f window([this] { openSupport(); }, reason, this);
    window.exec();
}

void TLogin_f::explain(const QString &text, const QString &detail)
{
    DetailMessageBox box(text, detail, this);
    box.exec();
}

// Returns once the notice is confirmed. Ending the program is not done here.
void TLogin_f::approvalNotice()
{
    TAskApproval_f window(dm_, this);
    window.exec();
}

void TLogin_f::approvalList()
{
    TUserConfirm_f window(dm_, this);
    window.exec();
}

// An empty optional means the user cancelled, which keeps that apart from a chosen password. The
// text is read while the dialog still exists.
std::optional<QString> TLogin_f::newPassword(const QString &initialPassword)
{
    TChangePassword_f dialog(initialPassword, this);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.password();
}

// Does nothing, without a message, when the path is not an executable file. The program is started
// detached, so it keeps running after this one ends.
void TLogin_f::startProgram(const QString &path)
{
    const QFileInfo program(path);
    if (program.isFile() && program.isExecutable())
        QProcess::startDetached(path, {});
}

// Just notes that the program is to end; the dialog stays open until finish is called.
void TLogin_f::quit()
{
    ending_ = true;
}

// Called once per step. With a total of 3, the calls with 0, 1 and 2 draw the gauge and the call
// with 3 removes it. A total of 0 removes it at once, which does no harm when none exists.
void TLogin_f::progress(const QString &text, int done, int total)
{
    if (done >= total) {
        delete gauge_;
        // Reset so that the next piece of work builds a new gauge.
        gauge_ = nullptr;
        return;
    }
    if (!gauge_) {
        // The work runs on this thread and cannot be broken off halfway: no cancel button.
        gauge_ = new QProgressDialog(this);
        gauge_->setObjectName(QStringLiteral("pgb_gauge"));
        gauge_->setWindowTitle(applicationTitle());
        gauge_->setCancelButton(nullptr);
        gauge_->setWindowModality(Qt::WindowModal);
        // By default the gauge would reset and hide itself on reaching its maximum; its end is
        // decided by the test at the top instead.
        gauge_->setAutoClose(false);
        gauge_->setAutoReset(false);
        // Shows the gauge at once instead of after Qt's default delay of four seconds.
        gauge_->setMinimumDuration(0);
        gauge_->setMinimumWidth(420);
    }
    gauge_->setLabelText(text);
    gauge_->setRange(0, total);
    gauge_->setValue(done);
    gauge_->show();
    // The work holds this thread between calls, so the gauge is repainted just when events are
    // handled here.
    QApplication::processEvents();
}

} // namespace kovantu::app
