/*
 * Lets the user enter, check and save the link to SmileEDI or Hiworks. Each constructor fills its
 * boxes from the settings copy in dm_ and from the stored secret, and each save action ends in
 * LinkSettingsDialog::saveLink, which writes the whole link in one transaction. Both dialogs share
 * the single column ki_connected, so choosing one service replaces the other. The SmileEDI dialog
 * also calls its client directly, with text turned into CP949 on the way out and back again for
 * messages.
 */
#include "invoices/etax/etaxsettings.h"

#include "app/credentials.h"
#include "app/dbmdl.h"
#include "app/libmain.h"
#include "app/programfolder.h"
#include "app/settings.h"
#include "platform/apptitle.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/etax/smileedi.h"
#include "platform/ini/inifile.h"
#include "platform/text/cp949.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QUrl>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace kovantu::invoices::etax {

using app::Credential;
using app::CredentialVault;

namespace {

// The ini file is loaded anew on each call, so an address changed while a dialog is open counts at
// the next click. Surrounding blanks are cut before the text becomes a URL.
QString webPage(const app::ProgramFolder &folder, const QString &key)
{
    ini::IniFile userIni(folder.userIniPath());
    userIni.load();
    return userIni.value(QStringLiteral("WebPages"), key).trimmed();
}

// The link target is a bare "#", so a click only emits linkActivated and run does the work. The
// caption goes into rich text and is therefore escaped; a "<" in it would otherwise be read as
// markup.
QLabel *linkLabel(const QString &name, const QString &caption, QWidget *parent, std::function<void()> run)
{
    auto *l = new QLabel(QStringLiteral("<a href=\"#\">%1</a>").arg(caption.toHtmlEscaped()), parent);
    l->setObjectName(name);
    QObject::connect(l, &QLabel::linkActivated, parent, [run = std::move(run)] { run(); });
    return l;
}

// Push buttons in a QDialog are auto-default from the start, so Enter in a text box could press
// one of them. Turning that off keeps Enter from opening the certificate window or a web page.
QPushButton *button(const QString &name, const QString &caption, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

// Adding the action to the dialog lets its shortcut work there, apart from any button that shows
// it.
QAction *action(const QString &name, const QString &caption, QWidget *parent)
{
    auto *a = new QAction(caption, parent);
    a->setObjectName(name);
    parent->addAction(a);
    return a;
}

} // namespace

// ---- shared ----

LinkSettingsDialog::LinkSettingsDialog(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, QWidget *parent)
    : QDialog(parent), quitProgram([] { QCoreApplication::quit(); }), dm_(dm), folder_(folder)
{
}

// The int is a Credential value, cast back here. When readCredential reports a problem the user is
// told which credential could not be read, and whatever text came back is still returned. The
// constructors call this, so the box can appear before the dialog itself is visible.
QString LinkSettingsDialog::storedSecret(int credential)
{
    QString problem;
    const QString plain =
        app::readCredential(dm_.FDConnection1, Credential(credential), CredentialVault(dm_.FDConnection1, folder_),
                            &problem);
    if (!problem.isEmpty())
        QMessageBox::information(this, applicationTitle(), app::credentialUnreadable(Credential(credential)));
    return plain;
}

// Returns true once the row is stored, whatever the user answers to the question about quitting.
// On false nothing was changed, and the boxes still hold what was typed.
bool LinkSettingsDialog::saveLink(const QString &service, bool ticked, const std::map<QString, QString> &values,
                                  int credential, const QString &secret)
{
    try {
        // The secret is protected before the transaction opens, so a failure here reaches the
        // catch below with no write begun.
        const QString protectedSecret = app::protectedCredential(
            Credential(credential), secret, CredentialVault(dm_.FDConnection1, folder_));
        // Reading the current choice and writing the new row share one transaction, so they take
        // effect together or not at all.
        db::withTransaction(dm_.FDConnection1, [&] {
            app::SettingValues row;
            // The limit of 50 applies to the plain columns. The protected secret goes in whole,
            // since a shortened one could not be turned back into the key or password.
            for (const auto &[column, value] : values)
                row[column] = text::cutCp949(value, 50);
            row[app::columnOf(Credential(credential))] = protectedSecret;
            // Example: SmileEDI is saved unticked. If the table says "SmileEDI" the choice becomes
            // "Setting"; if it says "Hiworks", ki_connected is left out of the update and Hiworks
            // stays chosen. The table is asked rather than the copy in dm_, so the age of the copy
            // does not matter.
            if (ticked)
                row[QStringLiteral("ki_connected")] = service;
            else if (db::scalarText(dm_.FDConnection1, QStringLiteral("select ki_connected from myinfo")) == service)
                row[QStringLiteral("ki_connected")] = QStringLiteral("Setting");
            app::updateSettings(dm_.FDConnection1, row);
        });
    } catch (const std::exception &) {
        // A failure to protect the secret, to read the choice or to write the row ends here with
        // the same message.
        QMessageBox::critical(this, applicationTitle(), kLinkSaveFailed);
        return false;
    }
    if (QMessageBox::question(this, applicationTitle(), kLinkSavedQuit, QMessageBox::Yes | QMessageBox::No)
        == QMessageBox::Yes)
        quitProgram();
    return true;
}

// ---- SmileEDI ----

Tsmileedi_setting_f::Tsmileedi_setting_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder,
                                         SmileEdiAccount account, kovantu::etax::SmileEdiClient &client,
                                         QWidget *parent)
    : LinkSettingsDialog(dm, folder, parent), account_(std::move(account)), client_(client)
{
    setObjectName(QStringLiteral("Tsmileedi_setting_f"));
    setWindowTitle(QStringLiteral("SmileEDI를 사용하여 전자세금계산서 발행 설정"));
    // The flags are set outright rather than added to the defaults, so title bar hints not named
    // here, such as the context help button, are left out.
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
    resize(514, 535);

    cbx_smileedi = new QCheckBox(QStringLiteral("SmileEDI를 사용하여 전자세금계산서 발행 하도록 설정"), this);
    cbx_smileedi->setObjectName(QStringLiteral("cbx_smileedi"));
    smile_id = new QLineEdit(this);
    smile_id->setObjectName(QStringLiteral("smile_id"));
    smile_pw = new QLineEdit(this);
    smile_pw->setObjectName(QStringLiteral("smile_pw"));
    smile_pw->setEchoMode(QLineEdit::Password);
    btn_ViewCert = button(QStringLiteral("btn_ViewCert"), QStringLiteral("인증서 관리"), this);
    btn_TAX_CONF = button(QStringLiteral("btn_TAX_CONF"), QStringLiteral("국세청 전송 설정"), this);
    lab_memb_chk = linkLabel(QStringLiteral("lab_memb_chk"), QStringLiteral("가입 확인"), this, [this] { memberCheck(); });
    lab_id_chk = linkLabel(QStringLiteral("lab_id_chk"), QStringLiteral("아이디 확인"), this, [this] { idCheck(); });
    lab_EndCert = linkLabel(QStringLiteral("lab_EndCert"), QStringLiteral("인증서 만료일"), this, [this] { certExpiry(); });
    btn_smileedi_how = button(QStringLiteral("btn_smileedi_how"), QStringLiteral("SmileEDI 가입 방법"), this);
    btn_smileedi_join = button(QStringLiteral("btn_smileedi_join"), QStringLiteral("SmileEDI 회원 가입"), this);
    ac_close = action(QStringLiteral("ac_close"), QStringLiteral("취소닫기"), this);
    ac_close->setShortcut(QKeySequence(Qt::Key_Escape));
    ac_ext = action(QStringLiteral("ac_ext"), QStringLiteral("완료닫기"), this);

    auto *grid = new QGridLayout;
    // The three arrays run in step: index i is one line of the grid, with its caption, its control
    // and its link. A null link leaves the third column empty, as for i = 3, the tax office
    // settings.
    const QString rows[] = {QStringLiteral("1) SmileEDI  ID"), QStringLiteral("2) SmileEDI PW"),
                            QStringLiteral("3) 발행에 사용할 인증서 선택"), QStringLiteral("4) 발행된 세금계산서를 국세청에 ")};
    QWidget *controls[] = {smile_id, smile_pw, btn_ViewCert, btn_TAX_CONF};
    QWidget *links[] = {lab_memb_chk, lab_id_chk, lab_EndCert, nullptr};
    for (int i = 0; i < 4; ++i) {
        grid->addWidget(new QLabel(rows[i], this), i, 0);
        grid->addWidget(controls[i], i, 1);
        if (links[i])
            grid->addWidget(links[i], i, 2);
    }
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btn_smileedi_how);
    buttons->addWidget(btn_smileedi_join);
    buttons->addStretch();
    buttons->addWidget(app::actionButton(QStringLiteral("btn_close"), ac_close, this));
    buttons->addWidget(app::actionButton(QStringLiteral("btn_ext"), ac_ext, this));
    auto *picture = new QLabel(QStringLiteral("인증서 선택 순서\n\n① SmileEDI ID 입력\n② SmileEDI PW 입력\n"
                                              "③ [인증서 관리]를 눌러 발행에 사용할 인증서를 선택"),
                               this);
    picture->setObjectName(QStringLiteral("img_guide"));
    picture->setFrameShape(QFrame::StyledPanel);
    picture->setAlignment(Qt::AlignCenter);
    picture->setMinimumHeight(240);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(cbx_smileedi);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    layout->addWidget(picture, 1);

    connect(btn_ViewCert, &QPushButton::clicked, this, [this] { viewCert(); });
    connect(btn_TAX_CONF, &QPushButton::clicked, this, [this] { ntsSettings(); });
    connect(btn_smileedi_how, &QPushButton::clicked, this,
            [this] { app::openHelpPage(folder_, QStringLiteral("Use7_4"), this); });
    connect(btn_smileedi_join, &QPushButton::clicked, this,
            [this] { app::openOrExplain(QUrl(webPage(folder_, QStringLiteral("SmileEDI"))), this); });
    connect(ac_close, &QAction::triggered, this, &QDialog::reject);
    connect(ac_ext, &QAction::triggered, this, [this] { ac_extExecute(); });

    // The tick and the ID come from the copy in dm_, the password from the database through
    // storedSecret. The tick is set only when the stored choice is exactly this service.
    cbx_smileedi->setChecked(dm_.setting(QStringLiteral("ki_connected")) == QLatin1String("SmileEDI"));
    smile_id->setText(dm_.setting(QStringLiteral("smile_id")));
    smile_pw->setText(storedSecret(int(Credential::SmilePassword)));
}

// The password is handed over apart from the map because saveLink protects it, while the values in
// the map are stored as plain text.
void Tsmileedi_setting_f::ac_extExecute()
{
    saveLink(QStringLiteral("SmileEDI"), cbx_smileedi->isChecked(), {{QStringLiteral("smile_id"), smile_id->text()}},
             int(Credential::SmilePassword), smile_pw->text());
}

// Asks about the business in account_, not about anything typed here, so it works with empty
// boxes. A failed call ends in a box instead of leaving the slot as an exception.
void Tsmileedi_setting_f::memberCheck()
{
    try {
        const bool member = client_.SmIsMember(account_.channel.toLatin1(), text::toCp949(account_.companyNumber));
        QMessageBox::information(this, applicationTitle(),
                                 member ? QStringLiteral("가입된 회원") : QStringLiteral("미가입 회원"));
    } catch (const std::exception &e) {
        QMessageBox::critical(this, applicationTitle(), QStringLiteral("회원가입여부 Exception:") + QString::fromUtf8(e.what()));
    }
}

// Takes the channel and company number from account_ but the ID and password from the boxes, so a
// pair can be tried before it is saved. Nothing is stored by the check.
void Tsmileedi_setting_f::idCheck()
{
    try {
        const bool user = client_.SmIsUser(account_.channel.toLatin1(), text::toCp949(account_.companyNumber),
                                           text::toCp949(smile_id->text()), text::toCp949(smile_pw->text()));
        QMessageBox::information(this, applicationTitle(),
                                 user ? QStringLiteral("아이디 일치") : QStringLiteral("일치하는 아이디 없음"));
    } catch (const std::exception &e) {
        QMessageBox::critical(this, applicationTitle(),
                              QStringLiteral("아이디/비밀번호 검증 Exception:") + QString::fromUtf8(e.what()));
    }
}

// The date comes back as CP949 bytes and is shown as the client gives it, without being parsed.
void Tsmileedi_setting_f::certExpiry()
{
    try {
        const QByteArray date = client_.SmGetCertExpirationDate(text::toCp949(account_.companyNumber));
        QMessageBox::information(this, applicationTitle(), QStringLiteral("인증서 만료일 : ") + text::fromCp949(date));
    } catch (const std::exception &e) {
        QMessageBox::critical(this, applicationTitle(), QStringLiteral("인증서 만료일 Exception:") + QString::fromUtf8(e.what()));
    }
}

// A false result means the client has a message to give, which is fetched and decoded for the box.
// A true result shows nothing.
void Tsmileedi_setting_f::viewCert()
{
    try {
        if (!client_.SmViewCert(text::toCp949(account_.companyNumber)))
            QMessageBox::information(this, applicationTitle(), text::fromCp949(client_.SmGetMessage()));
    } catch (const std::exception &e) {
        QMessageBox::critical(this, applicationTitle(), QStringLiteral("인증서관리 Exception:") + QString::fromUtf8(e.what()));
    }
}

// Opens the service's page with the ID and password of account_, not with those typed above, so an
// unsaved change in the boxes has no effect here. Success is judged by the client's message: an
// empty one shows no box.
void Tsmileedi_setting_f::ntsSettings()
{
    client_.SmEdiSiteOpen(account_.channel.toLatin1(), text::toCp949(account_.companyNumber),
                          text::toCp949(account_.userId), text::toCp949(account_.password), "TAX_CONF");
    if (!client_.SmGetMessage().isEmpty())
        QMessageBox::information(this, applicationTitle(), text::fromCp949(client_.SmGetMessage()));
}

// ---- Hiworks ----

Thiworks_setting_f::Thiworks_setting_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, QWidget *parent)
    : LinkSettingsDialog(dm, folder, parent)
{
    setObjectName(QStringLiteral("Thiworks_setting_f"));
    setWindowTitle(applicationTitle());
    resize(661, 690);

    auto *title = new QLabel(QStringLiteral("2. Hiworks 연동 설정"), this);
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    title->setFont(bold);
    ac_openurl = action(QStringLiteral("ac_openurl"), QStringLiteral("하이웍스 홈페이지 열기"), this);
    ac_ext = action(QStringLiteral("ac_ext"), QStringLiteral("닫기"), this);
    ac_save = action(QStringLiteral("ac_save"), QStringLiteral("저장"), this);
    auto *top = new QHBoxLayout;
    top->addWidget(title);
    top->addStretch();
    top->addWidget(app::actionButton(QStringLiteral("btn_openurl"), ac_openurl, this));
    top->addWidget(app::actionButton(QStringLiteral("btn_ext"), ac_ext, this));

    cbx_hiworks = new QCheckBox(QStringLiteral("Hiworks를 사용하여 전자세금계산서 발행 하도록 설정"), this);
    cbx_hiworks->setObjectName(QStringLiteral("cbx_hiworks"));
    hiworks_domain = new QLineEdit(this);
    hiworks_domain->setObjectName(QStringLiteral("hiworks_domain"));
    hiworks_id = new QLineEdit(this);
    hiworks_id->setObjectName(QStringLiteral("hiworks_id"));
    hiworks_no = new QLineEdit(this);
    hiworks_no->setObjectName(QStringLiteral("hiworks_no"));
    hiworks_no->setEchoMode(QLineEdit::Password);
    auto *grid = new QGridLayout;
    grid->addWidget(cbx_hiworks, 0, 0, 1, 3);
    const QString rows[] = {QStringLiteral("하이웍스 개설 오피스주소"), QStringLiteral("사용자 ID"), QStringLiteral("연동 KEY")};
    QLineEdit *boxes[] = {hiworks_domain, hiworks_id, hiworks_no};
    for (int i = 0; i < 3; ++i) {
        grid->addWidget(new QLabel(rows[i], this), i + 1, 0);
        grid->addWidget(boxes[i], i + 1, 1);
    }
    auto *hint = new QLabel(QStringLiteral("<- Hiworks 에서 발급받은\n    세금계산서 연동정보 3개를\n    각 항목에 맞게 입력하세요."),
                            this);
    // Row 0 holds the tick across three columns and rows 1 to 3 hold the boxes. The hint therefore
    // takes the third column of rows 1 and 2, which leaves row 3 for the save button beside the
    // link key.
    grid->addWidget(hint, 1, 2, 2, 1);
    grid->addWidget(app::actionButton(QStringLiteral("btn_save"), ac_save, this), 3, 2);

    // The guide: six steps from the service's web site to these three boxes.
    auto *guide = new QWidget;
    guide->setObjectName(QStringLiteral("img_guide"));
    auto *steps = new QVBoxLayout(guide);
    const QString texts[] = {
        QStringLiteral("1. 하이웍스 홈페이지에 로그인합니다."),
        QStringLiteral("2. [전자세금계산서] 서비스 화면으로 이동합니다."),
        QStringLiteral("3. [환경설정] - [연동 정보]를 엽니다."),
        QStringLiteral("4. 오피스주소를 '하이웍스 개설 오피스주소'에 입력합니다."),
        QStringLiteral("5. 사용자 ID를 '사용자 ID'에 입력합니다."),
        QStringLiteral("6. 발급받은 연동 KEY를 '연동 KEY'에 입력하고 [저장]을 누릅니다."),
    };
    // Six panels of at least 260 each make the guide at least 1560 high, far more than the
    // window's 690, which is why it sits in a scroll area.
    for (const QString &t : texts) {
        auto *step = new QLabel(t, guide);
        step->setFrameShape(QFrame::StyledPanel);
        step->setMinimumHeight(260);
        step->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        step->setMargin(12);
        steps->addWidget(step);
    }
    // The width of 620 stays below the window's 661, so the guide fits at the opening size
    // although the horizontal bar is turned off.
    guide->setFixedWidth(620);
    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    // The guide was made without a parent; setWidget passes it to the scroll area, which from then
    // on owns and deletes it.
    ScrollBox1->setWidget(guide);
    ScrollBox1->setFocusPolicy(Qt::StrongFocus);
    // Wheel events can arrive at the viewport or at the scroll area itself, so the filter sits on
    // both and eventFilter accepts either.
    ScrollBox1->viewport()->installEventFilter(this);
    ScrollBox1->installEventFilter(this);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(grid);
    layout->addWidget(ScrollBox1, 1);

    connect(ac_save, &QAction::triggered, this, [this] { ac_saveExecute(); });
    connect(ac_ext, &QAction::triggered, this, &QDialog::reject);
    // The focus goes back to the guide after the page is opened, so the arrow and page keys scroll
    // the steps while the user follows them.
    connect(ac_openurl, &QAction::triggered, this, [this] {
        app::openOrExplain(QUrl(webPage(folder_, QStringLiteral("HiworksHome"))), this);
        ScrollBox1->setFocus();
    });

    // The tick, the domain and the ID come from the copy in dm_; the link key is read and opened
    // by storedSecret. The focus then starts on the guide, not in the first box.
    cbx_hiworks->setChecked(dm_.setting(QStringLiteral("ki_connected")) == QLatin1String("Hiworks"));
    hiworks_domain->setText(dm_.setting(QStringLiteral("hiworks_domain")));
    hiworks_id->setText(dm_.setting(QStringLiteral("hiworks_id")));
    hiworks_no->setText(storedSecret(int(Credential::HiworksKey)));
    ScrollBox1->setFocus();
}

// The domain and the ID travel as plain columns, the link key as the credential that saveLink
// protects.
void Thiworks_setting_f::ac_saveExecute()
{
    saveLink(QStringLiteral("Hiworks"), cbx_hiworks->isChecked(),
             {{QStringLiteral("hiworks_domain"), hiworks_domain->text()},
              {QStringLiteral("hiworks_id"), hiworks_id->text()}},
             int(Credential::HiworksKey), hiworks_no->text());
}

bool Thiworks_setting_f::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Wheel && (watched == ScrollBox1 || watched == ScrollBox1->viewport())) {
        // Eight lines a notch, down when the wheel turns towards the user.
        const auto *wheel = static_cast<QWheelEvent *>(event);
        // A wheel notch is 120. One notch towards the user gives -120 / 120 = -1, so with a single
        // step of 20 the bar moves by 1 * 8 * 20 = 160 downwards. QScrollBar keeps the value
        // within its range at both ends.
        const int notches = wheel->angleDelta().y() / 120;
        QScrollBar *bar = ScrollBox1->verticalScrollBar();
        bar->setValue(bar->value() - notches * 8 * bar->singleStep());
        // The event counts as handled; passed on, the scroll area would add its own movement to
        // this one.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace kovantu::invoices::etax
