/*
 * Turns a document into a PDF, opens a modal window to mail it over SMTP, and stores a row for
 * each mail sent. mailDocument sets the public fields between construction and exec, because
 * FormShow copies them into the boxes when the window appears. From then on the boxes are the
 * source of truth: checking, sending and recording all read them. The document kind is the
 * exception, as it travels through the shared callerTags rather than through the window. Sender
 * settings come from the data module when the window is built and go back to the database only
 * when the user saves them.
 */
#include "mail/mailsend.h"

#include "app/credentials.h"
#include "app/dbmdl.h"
#include "app/libmain.h"
#include "app/programfolder.h"
#include "app/sessioncolumns.h"
#include "app/settings.h"
#include "mail/attachrename.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/mail/mimemessage.h"
#include "platform/mail/smtpclient.h"
#include "platform/text/cp949.h"

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QUrl>
#include <QVBoxLayout>
#include <QtDebug>

namespace kovantu::app {

namespace {

// Each line is typed into the window's fixed help box.
const char *const kHelpLines[] = {
    "고객님의 Naver, Daum등의 메일 계정을", "이용하여 메일을 전송할 수 있습니다.", "",
    "- 설정 방법.", "1. Naver, Daum등의 메일에 로그인.", "2. [환경설정]으로 이동.",
    "3. [POP3/IMAP 설정]으로 이동.", "4. [POP3/IMAP 사용] 사용함으로 변경.", "5. 설정값들을 상단 항목에 입력.", "",
    "- 설정 도움말",
};

// CP949 bytes a settings column holds.
int settingWidth(const char *column)
{
    // The name comparison is case-sensitive, so callers must spell the column as infoColumns()
    // does. An unknown name gives 0.
    for (const SessionColumn &c : infoColumns())
        if (qstrcmp(c.name, column) == 0)
            return c.width;
    return 0;
}

// Connection, certificate and login failures get their own lead sentence, while other values share
// the general one. The detail from the SMTP result follows after a blank line.
QString failureText(const mail::SmtpResult &r)
{
    QString lead;
    switch (r.failure) {
    case mail::SmtpFailure::Connect:
        lead = QStringLiteral("메일 서버에 연결하지 못했습니다. SMTP 서버명과 포트를 확인하세요.");
        break;
    case mail::SmtpFailure::Certificate:
        lead = QStringLiteral("메일 서버의 보안 인증서를 확인할 수 없어 메일을 보내지 못했습니다.");
        break;
    case mail::SmtpFailure::Login:
        lead = QStringLiteral("메일 서버 로그인에 실패했습니다. 아이디와 비밀번호를 확인하세요.");
        break;
    default:
        lead = QStringLiteral("메일을 보내지 못했습니다.");
        break;
    }
    return lead + QStringLiteral("\n\n") + r.detail;
}

} // namespace

// The match is exact, so "B" gives a word but "b" gives an empty string, and the file name then
// starts with the time stamp.
QString mailDocumentWord(const QString &kind)
{
    if (kind == QLatin1String("A"))
        return QStringLiteral("거래장");
    if (kind == QLatin1String("B"))
        return QStringLiteral("거래명세서");
    if (kind == QLatin1String("C"))
        return QStringLiteral("견적서");
    if (kind == QLatin1String("D"))
        return QStringLiteral("발주서");
    return {};
}

QString mailAttachmentPath(const QString &kind, const QDateTime &moment)
{
    // Kind "C", for example, gives the documents folder, "/견적서", the stamp and ".pdf". The stamp
    // is what tells two files of the same kind apart.
    return DocumentsFolder() + QLatin1Char('/') + mailDocumentWord(kind) + TimestampText(moment) +
           QStringLiteral(".pdf");
}

QString mailRecipients(const QString &email1, const QString &email2)
{
    // Blank addresses are dropped before joining, so no stray separator appears: " a " and "" give
    // "a", while "a" and "b" give "a;b". Equal addresses are not merged.
    QStringList parts;
    for (const QString &e : {email1.trimmed(), email2.trimmed()})
        if (!e.isEmpty())
            parts << e;
    return parts.join(QLatin1Char(';'));
}

void mailDocument(Tdbmdl_f &dm, const ProgramFolder &folder, const MailDocument &document,
                  const std::function<bool(const QString &pdfPath)> &writePdf, QWidget *parent)
{
    // recordMail reads this shared tag only after a successful send, so it must keep its value
    // while the window is open. It also stays set when writePdf returns false.
    callerTags.MailKind = document.kind;
    // The path is computed once and reused, because the default moment is the current time and a
    // second call could name a different file than the one written.
    const QString path = mailAttachmentPath(document.kind);
    ForceFolder(DocumentsFolder());
    if (!writePdf(path))
        return;
    // The window is built first, then given its fields, then run. exec blocks until the window
    // closes and its result is ignored, so the caller does not learn whether a mail went out.
    TMailSend_f form(dm, folder, parent);
    form.cu_no = document.cu_no;
    form.cu_code = document.cu_code;
    form.cu_nick = document.cu_nick;
    form.AttachFile = path;
    form.Recipients = mailRecipients(document.email1, document.email2);
    form.exec();
}

TMailSend_f::TMailSend_f(Tdbmdl_f &dm, const ProgramFolder &folder, QWidget *parent)
    : FirstShowDialog(parent), dm_(dm), folder_(folder)
{
    FormCreate();
}

// Builds the window in dependency order: actions before the buttons that wrap them, boxes before
// the binding and event filter that refer to them, and stored settings last because they are
// written into those boxes.
void TMailSend_f::FormCreate()
{
    setWindowTitle(QStringLiteral("메일 보내기"));
    resize(820, 520);

    const auto makeAction = [this](const char *name, const QString &text, void (TMailSend_f::*slot)()) {
        auto *a = new QAction(text, this);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    ac_settingsave = makeAction("ac_settingsave", QStringLiteral("저장"), &TMailSend_f::ac_settingsaveExecute);
    ac_send = makeAction("ac_send", QStringLiteral("보내기"), &TMailSend_f::ac_sendExecute);
    ac_attachrename = makeAction("ac_attachrename", QStringLiteral("파일명 변경"), &TMailSend_f::ac_attachrenameExecute);
    ac_attachrun = makeAction("ac_attachrun", QStringLiteral("열기"), &TMailSend_f::ac_attachrunExecute);
    // Closing by this action ends exec through reject. Sending does not close the window, so the
    // user can send again or correct a field after an error.
    ac_close = new QAction(QStringLiteral("닫기"), this);
    ac_close->setObjectName(QStringLiteral("ac_close"));
    connect(ac_close, &QAction::triggered, this, &QDialog::reject);

    const auto lineEdit = [this](const char *name, QWidget *parent) {
        auto *e = new QLineEdit(parent);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };

    // The sender settings.
    auto *sender = new QGroupBox(QStringLiteral("보낸사람 메일 설정"), this);
    sender->setObjectName(QStringLiteral("grp_sender"));
    edt_SmtpAddress = lineEdit("edt_SmtpAddress", sender);
    edt_SmtpServer = lineEdit("edt_SmtpServer", sender);
    edt_SmtpPort = new QSpinBox(sender);
    edt_SmtpPort->setObjectName(QStringLiteral("edt_SmtpPort"));
    // Zero stays selectable so that a port not yet set can be shown; checkFields refuses it at
    // sending time.
    edt_SmtpPort->setRange(0, 65535);
    edt_SmtpId = lineEdit("edt_SmtpId", sender);
    edt_SmtpPw = lineEdit("edt_SmtpPw", sender);
    edt_SmtpPw->setEchoMode(QLineEdit::Password);
    // 42 is the character code of the asterisk, which replaces the style's own masking character.
    edt_SmtpPw->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("메일주소"), edt_SmtpAddress);
    form->addRow(QStringLiteral("SMTP 서버명"), edt_SmtpServer);
    form->addRow(QStringLiteral("SMTP 포트"), edt_SmtpPort);
    form->addRow(QStringLiteral("아이디"), edt_SmtpId);
    form->addRow(QStringLiteral("비밀번호"), edt_SmtpPw);
    btn_settingsave = actionButton(QStringLiteral("btn_settingsave"), ac_settingsave, sender);

    QStringList help;
    for (const char *line : kHelpLines)
        help << QString::fromUtf8(line);
    auto *helpText = new QLabel(help.join(QLatin1Char('\n')), sender);
    helpText->setObjectName(QStringLiteral("lbl_help"));
    // The page name is captured by value because the click comes long after this helper has
    // returned.
    const auto link = [this, sender](const char *name, const QString &text, const QString &page) {
        auto *b = new QPushButton(text, sender);
        b->setObjectName(QString::fromLatin1(name));
        b->setFlat(true);
        b->setCursor(Qt::PointingHandCursor);
        // Push buttons in a QDialog are auto-default, so without this a link could be triggered by
        // the Enter key.
        b->setAutoDefault(false);
        b->setStyleSheet(QStringLiteral("color: #0645ad; text-decoration: underline; text-align: left;"));
        connect(b, &QPushButton::clicked, this, [this, page] { openHelpPage(folder_, page, this); });
        return b;
    };
    lnk_Naver = link("lnk_Naver", QStringLiteral("Naver"), QStringLiteral("Use16_1_1"));
    lnk_Daum = link("lnk_Daum", QStringLiteral("Daum"), QStringLiteral("Use16_1_2"));
    lnk_Google = link("lnk_Google", QStringLiteral("Google"), QStringLiteral("Use16_1_3"));
    auto *links = new QHBoxLayout;
    links->addWidget(lnk_Naver);
    links->addWidget(lnk_Daum);
    links->addWidget(lnk_Google);
    links->addStretch();

    auto *senderLayout = new QVBoxLayout(sender);
    senderLayout->addLayout(form);
    senderLayout->addWidget(btn_settingsave, 0, Qt::AlignRight);
    senderLayout->addSpacing(8);
    senderLayout->addWidget(helpText);
    senderLayout->addLayout(links);
    senderLayout->addStretch();

    // The mail.
    auto *compose = new QGroupBox(QStringLiteral("메일 작성"), this);
    compose->setObjectName(QStringLiteral("grp_compose"));
    edt_Recipients = lineEdit("edt_Recipients", compose);
    edt_Subject = lineEdit("edt_Subject", compose);
    edt_Attach = lineEdit("edt_Attach", compose);
    // Read-only stops typing but not setText, so code can still change the path while the user
    // cannot.
    edt_Attach->setReadOnly(true);
    btn_attachrename = actionButton(QStringLiteral("btn_attachrename"), ac_attachrename, compose);
    btn_attachrun = actionButton(QStringLiteral("btn_attachrun"), ac_attachrun, compose);
    edt_accountNick = lineEdit("edt_accountNick", compose);
    edt_accountCode = lineEdit("edt_accountCode", compose);
    // The hidden boxes carry the customer code and number from FormShow to recordMail.
    edt_accountCode->hide();
    edt_Cuno = lineEdit("edt_Cuno", compose);
    edt_Cuno->hide();
    memo_bodytext = new QPlainTextEdit(compose);
    memo_bodytext->setObjectName(QStringLiteral("memo_bodytext"));
    auto *attachRow = new QHBoxLayout;
    attachRow->addWidget(edt_Attach, 1);
    attachRow->addWidget(btn_attachrename);
    attachRow->addWidget(btn_attachrun);
    auto *mailForm = new QFormLayout;
    mailForm->addRow(QStringLiteral("받는사람"), edt_Recipients);
    mailForm->addRow(QStringLiteral("제목"), edt_Subject);
    mailForm->addRow(QStringLiteral("파일첨부"), attachRow);
    mailForm->addRow(QStringLiteral("거래처"), edt_accountNick);
    mailForm->addRow(QStringLiteral("메세지"), memo_bodytext);
    btn_send = actionButton(QStringLiteral("btn_send"), ac_send, compose);
    btn_close = actionButton(QStringLiteral("btn_close"), ac_close, compose);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btn_send);
    buttons->addWidget(btn_close);
    auto *composeLayout = new QVBoxLayout(compose);
    composeLayout->addLayout(mailForm, 1);
    composeLayout->addLayout(buttons);

    auto *splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("Splitter1"));
    splitter->addWidget(sender);
    splitter->addWidget(compose);
    // Index 1 is the compose side, so it takes the extra width when the window grows, and neither
    // side can be dragged shut.
    splitter->setStretchFactor(1, 1);
    splitter->setChildrenCollapsible(false);
    auto *top = new QVBoxLayout(this);
    top->setContentsMargins(4, 4, 4, 4);
    top->addWidget(splitter);

    // The sender address is the settings row's too, whose column is the narrower (SENDMAIL's
    // SEND_MAIL holds 100). SEND_FILE is written by the program, not typed.
    record_ = FormBinding({
        FieldBinding::text(edt_Subject, QStringLiteral("send_title"), 500),
        FieldBinding::text(edt_SmtpAddress, QStringLiteral("send_mail"), settingWidth("MY_SMTPADDRESS")),
        FieldBinding::text(edt_accountCode, QStringLiteral("send_cucode"), 20),
        FieldBinding::text(edt_accountNick, QStringLiteral("send_cunick"), 100),
    });

    // Enter moves the focus on in these boxes. The message body is left out because Enter has to
    // start a new line there.
    for (QWidget *w : std::initializer_list<QWidget *>{edt_SmtpAddress, edt_SmtpServer, edt_SmtpPort, edt_SmtpId,
                                                       edt_SmtpPw, edt_Recipients, edt_Subject})
        w->installEventFilter(this);

    loadSenderSettings();
}

void TMailSend_f::loadSenderSettings()
{
    // Runs once, from the constructor, so showing the same window again does not reload these
    // boxes.
    const Settings settings(dm_.InfoData1);
    edt_SmtpAddress->setText(settings.text(QStringLiteral("my_smtpaddress")));
    edt_SmtpServer->setText(settings.text(QStringLiteral("my_smtpserver")));
    edt_SmtpPort->setValue(dm_.InfoData1.integer(QStringLiteral("my_smtpport")));
    edt_SmtpId->setText(settings.text(QStringLiteral("my_smtpid")));
    // The stored password is not plain text and has to be revealed through the vault. A problem is
    // only noted here, since the window is not visible yet; FormShow tells the user.
    QString problem;
    edt_SmtpPw->setText(CredentialVault(dm_.FDConnection1, folder_)
                            .reveal(settings.text(columnOf(Credential::SmtpPassword)), &problem));
    passwordUnreadable_ = !problem.isEmpty();
}

// Copies what the opener set into the boxes and empties subject and body, so each showing starts a
// new mail. The sender boxes are not touched.
void TMailSend_f::FormShow()
{
    edt_Recipients->setText(Recipients);
    edt_Subject->clear();
    edt_Attach->setText(AttachFile);
    edt_accountNick->setText(cu_nick);
    edt_accountCode->setText(cu_code);
    // The number is kept as text and turned back by recordMail, so the default 0 becomes "0" and
    // is stored as 0 again.
    edt_Cuno->setText(QString::number(cu_no));
    memo_bodytext->clear();
    if (passwordUnreadable_)
        QMessageBox::information(this, applicationTitle(), credentialUnreadable(Credential::SmtpPassword));
}

bool TMailSend_f::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true consumes the key press, so neither the box nor the dialog's default button
    // reacts to it. Other events go on to the base class.
    if (isEnterPress(event)) {
        focusNextChild();
        return true;
    }
    return FirstShowDialog::eventFilter(watched, event);
}

// Stores the sender boxes in the settings, reports the outcome, then refreshes the data module's
// copy.
void TMailSend_f::ac_settingsaveExecute()
{
    bool saved = false;
    try {
        // This sits inside the try block, so an exception while protecting the password is
        // reported as a failed save before any setting is written.
        const QString password = protectedCredential(Credential::SmtpPassword, edt_SmtpPw->text().trimmed(),
                                                     CredentialVault(dm_.FDConnection1, folder_));
        // All five values go through one transaction, so server, login and password are stored as
        // a matching set.
        db::withTransaction(dm_.FDConnection1, [&] {
            updateSettings(dm_.FDConnection1, {
                                                  {QStringLiteral("my_smtpaddress"), edt_SmtpAddress->text().trimmed()},
                                                  {QStringLiteral("my_smtpserver"), edt_SmtpServer->text().trimmed()},
                                                  {QStringLiteral("my_smtpport"), edt_SmtpPort->value()},
                                                  {QStringLiteral("my_smtpid"), edt_SmtpId->text().trimmed()},
                                                  {columnOf(Credential::SmtpPassword), password},
                                              });
        });
        // Reached only when the transaction returned without throwing; the message below depends
        // on it.
        saved = true;
    } catch (const std::exception &e) {
        qWarning() << "mail settings not saved:" << e.what();
    }
    QMessageBox::information(this, applicationTitle(), saved ? kMailSettingsSaved : kMailSettingsFailed);
    try {
        // loadSenderSettings reads the data module and not the database, so without this refresh
        // the next mail window could show the old values. It runs after a failed save too.
        dm_.InfoSetting();
    } catch (const std::exception &) {
        // the copy keeps what it held; the next sign-in reloads it
    }
}

bool TMailSend_f::checkFields()
{
    // Returns false in every case, so a check can show its message, move the focus and fail in a
    // single return statement.
    const auto refuse = [this](const QString &message, QWidget *focus) {
        QMessageBox::information(this, applicationTitle(), message);
        focus->setFocus();
        return false;
    };
    // The five sender settings share one message, and the focus goes to the address box whichever
    // is missing. Port 0 counts as missing.
    if (edt_SmtpAddress->text().isEmpty() || edt_SmtpServer->text().isEmpty() || edt_SmtpId->text().isEmpty() ||
        edt_SmtpPw->text().isEmpty() || edt_SmtpPort->value() == 0)
        return refuse(kSenderSettingsMissing, edt_SmtpAddress);
    // The test is on the parsed list and not on the raw text, so input that yields no recipient is
    // refused even if the box is not empty.
    if (mail::splitRecipients(edt_Recipients->text()).isEmpty())
        return refuse(kRecipientsMissing, edt_Recipients);
    if (edt_Subject->text().isEmpty())
        return refuse(kSubjectMissing, edt_Subject);
    return true;
}

// Works in the order check, read attachment, send, record, and stops at the first step that fails.
// It uses what the boxes hold now, so edited sender settings apply without being saved.
void TMailSend_f::ac_sendExecute()
{
    if (!checkFields())
        return;

    mail::MailMessage message;
    message.from = edt_SmtpAddress->text();
    message.to = mail::splitRecipients(edt_Recipients->text());
    message.subject = edt_Subject->text();
    message.body = memo_bodytext->toPlainText();
    const QString attachPath = edt_Attach->text();
    // An empty path is allowed and sends the mail without an attachment.
    if (!attachPath.isEmpty()) {
        QFile file(attachPath);
        // A file that cannot be opened ends the attempt before the mail server is contacted, so no
        // mail leaves without its document.
        if (!file.open(QIODevice::ReadOnly)) {
            QMessageBox::warning(this, applicationTitle(),
                                 QStringLiteral("첨부 파일을 읽을 수 없어 메일을 보내지 못했습니다.\n\n%1\n%2")
                                     .arg(QDir::toNativeSeparators(attachPath), file.errorString()));
            return;
        }
        message.attachment = file.readAll();
        // Only the file name goes into the mail, not the local folder.
        message.attachmentName = QFileInfo(attachPath).fileName();
        // A separate flag marks the attachment, so a file of zero bytes still counts as one.
        message.hasAttachment = true;
    }

    mail::SmtpServer server;
    server.host = edt_SmtpServer->text();
    server.port = edt_SmtpPort->value();
    server.user = edt_SmtpId->text();
    server.password = edt_SmtpPw->text();
    server.caFile = caFile;

    // Override cursors stack in Qt, so each set needs one restore. The restore comes before the
    // result is examined, which keeps the wait cursor off the message boxes.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const mail::SmtpResult result = mail::sendMail(server, message.from, message.to, mail::buildMessage(message));
    QApplication::restoreOverrideCursor();
    // A failed send returns here, so no sendmail row is written for it.
    if (!result.ok()) {
        QMessageBox::warning(this, applicationTitle(), failureText(result));
        return;
    }
    // The mail has already been sent at this point. An error here concerns only the record, and
    // sending again would deliver a second copy.
    try {
        recordMail();
    } catch (const db::DbError &e) {
        // DbError has its own handler because it supplies its message as text(), while the general
        // handler converts what() from the local 8-bit encoding.
        QMessageBox::warning(this, applicationTitle(), e.text());
        return;
    } catch (const std::exception &e) {
        QMessageBox::warning(this, applicationTitle(), QString::fromLocal8Bit(e.what()));
        return;
    }
    QMessageBox::information(this, applicationTitle(), kMailSent);
}

void TMailSend_f::recordMail()
{
    // Each key matches a placeholder in the insert below, so the two must be changed together.
    // Recipients are cut to 70 in CP949, where a Hangul syllable takes two bytes: 70 Latin letters
    // or 35 syllables. Values taken from record_ use the names bound in FormCreate.
    const db::Params params = {
        {QStringLiteral("send_date"), QDate::currentDate()},
        {QStringLiteral("send_kind"), callerTags.MailKind},
        {QStringLiteral("send_remail"), text::cutCp949(edt_Recipients->text(), 70)},
        {QStringLiteral("send_title"), record_.value(QStringLiteral("send_title"))},
        {QStringLiteral("send_mail"), record_.value(QStringLiteral("send_mail"))},
        {QStringLiteral("send_file"), edt_Attach->text()},
        {QStringLiteral("send_cuno"), edt_Cuno->text().toInt()},
        {QStringLiteral("send_cucode"), record_.value(QStringLiteral("send_cucode"))},
        {QStringLiteral("send_cunick"), record_.value(QStringLiteral("send_cunick"))},
    };
    // Exceptions are not caught here; they reach ac_sendExecute, which shows them.
    db::withTransaction(dm_.FDConnection1, [&] {
        db::exec(dm_.FDConnection1,
                 QStringLiteral("insert into sendmail (send_date, send_kind, send_remail, send_title, send_mail, "
                                "send_file, send_cuno, send_cucode, send_cunick) values (:send_date, :send_kind, "
                                ":send_remail, :send_title, :send_mail, :send_file, :send_cuno, :send_cucode, "
                                ":send_cunick)"),
                 params);
    });
}

void TMailSend_f::ac_attachrenameExecute()
{
    // The dialog is handed the box itself, so a path it puts there is the one that later sending,
    // opening and recording use.
    TAttachRename_f dialog(edt_Attach, this);
    dialog.exec();
}

void TMailSend_f::ac_attachrunExecute()
{
    // fromLocalFile turns the path into a file URL, so characters such as "#" are taken as part of
    // the name.
    openOrExplain(QUrl::fromLocalFile(edt_Attach->text()), this);
}

} // namespace kovantu::app
