// The mail window: the opening contract of the print windows, the sender settings, the checks,
// delivery to a local TLS mail server with its record, and the attachment rename dialog.
#include "mail/attachrename.h"
#include "mail/mailsend.h"
#include "mail/mailfixture.h"

#include "app/credentials.h"
#include "app/settings.h"
#include "platform/mail/smtpclient.h"
#include "platform/text/cp949.h"
#include "support/boxanswerer.h"
#include "support/screenshots.h"
#include "support/smtpserver.h"

#include <QAction>
#include <QClipboard>
#include <QLineEdit>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace kovantu;
using namespace kovantu::test;
using app::TMailSend_f;

namespace {

// Opens the real mail window and rename dialog, works their boxes and actions as a user would, and
// judges the outcome by the message boxes shown, the mail a local server received, the rows of
// sendmail and the files on disk. The sender settings travel from the myinfo row through
// dm.InfoSetting() into the window, so a test that changes the row directly must call
// InfoSetting() before it opens a window. Actions that raise a message box run while a BoxAnswerer
// is alive, which answers the box and keeps its text. The rename tests need no server: they work
// on small files in the documents folder and on a line edit that holds the attachment's path.
bool writePdf(const QString &path, const QString &text)
{
    QPdfWriter pdf(path);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    QPainter p(&pdf);
    // A painter that could not begin, for instance because the path cannot be written, stays
    // inactive, and drawing on it would produce nothing.
    if (!p.isActive())
        return false;
    p.drawText(QPointF(200, 200), text);
    // Ending the painter here completes the PDF and gives a result to return, so a caller that
    // gets true can read or mail the file at once.
    return p.end();
}

// A print window of a later piece, as far as mailing goes: it mails its statement.
class FakePrintWindow : public QWidget {
public:
    FakePrintWindow(app::Tdbmdl_f &dm, const app::ProgramFolder &folder) : dm_(dm), folder_(folder) {}
    void mail(const app::MailDocument &document)
    {
        // The callback is given the path rather than choosing it: mailDocument makes up the file
        // name and the print window only draws into it, reporting by the bool whether that worked.
        app::mailDocument(dm_, folder_, document, [](const QString &path) { return writePdf(path, u("거래명세서")); },
                          this);
    }

private:
    // Held by reference, so the data module and the folder must outlive this window; in these
    // tests both belong to the fixture.
    app::Tdbmdl_f &dm_;
    const app::ProgramFolder &folder_;
};

// Texts copied out of the mail window while it is open, because the checks run after it has been
// closed. found stays false when the active modal widget was not a mail window, which tells that
// case from a window with empty boxes.
struct OpenedMailWindow {
    QString kind, attach, recipients, nick, code, cuno, subject;
    bool found = false;
};

class MailSend : public MailFixture {
protected:
    void SetUp() override
    {
        // The base goes first: documents(), db() and folder, used below, are its work.
        MailFixture::SetUp();
        attachment = documents() + u("/거래명세서20240315-10302512.pdf");
        ASSERT_TRUE(writePdf(attachment, u("3월 거래명세서")));
        // The password is stored in its protected form, made with the same database and program
        // folder that the window is opened with, so that the window can read it back.
        const app::CredentialVault vault(db(), folder);
        db::exec(db(),
                 QStringLiteral("update myinfo set my_smtpaddress = 'boss@mail.test', my_smtpserver = '127.0.0.1', "
                                "my_smtpport = :port, my_smtpid = 'boss', my_smtppw = :pw"),
                 {{QStringLiteral("port"), smtp.port()},
                  {QStringLiteral("pw"), app::protectedCredential(app::Credential::SmtpPassword, u("비밀번호1"), vault)}});
        // The window shows the loaded copy of the settings, not the row itself. Without this
        // reload it would open with the values from before the update.
        dm.InfoSetting();
        // These tests open the window directly and so pass by mailDocument, which otherwise sets
        // the kind. The value ends up in SEND_KIND.
        app::callerTags.MailKind = QStringLiteral("B");
    }

    // Opens a window that is ready to send apart from subject and body. The customer, attachment
    // and recipients are set before show(), as a caller of the window must do.
    std::unique_ptr<TMailSend_f> open(const SmtpServer &server)
    {
        auto form = std::make_unique<TMailSend_f>(dm, folder);
        form->cu_no = 7;
        form->cu_code = QStringLiteral("C001");
        form->cu_nick = u("(주)한빛상사");
        form->AttachFile = attachment;
        form->Recipients = QStringLiteral("a@x;b@y");
        // Makes the client accept the test server's own certificate; a test that clears it gets a
        // failing TLS connection.
        form->caFile = server.caFile();
        form->show();
        // Set after show(), so that it replaces the port loaded from the settings. Those name the
        // port of smtp, and a test that passes another server would otherwise reach the wrong one.
        form->edt_SmtpPort->setValue(server.port());
        return form;
    }
    void compose(TMailSend_f &form, const QString &subject, const QString &body)
    {
        form.edt_Subject->setText(subject);
        form.memo_bodytext->setPlainText(body);
    }
    QStringList send(TMailSend_f &form)
    {
        // The answerer has to exist before the action is triggered, since a message box would
        // otherwise wait for a user. The callers rely on the sending being over when trigger()
        // returns.
        BoxAnswerer boxes;
        form.ac_send->trigger();
        return boxes.texts();
    }
    QSqlQuery rows()
    {
        // Ordered by send_no, so that the row of a later sending comes after those of earlier
        // ones.
        return db::exec(db(), QStringLiteral("select * from sendmail order by send_no"));
    }

    // Constructed with the fixture object, before SetUp() runs, which is why its port can already
    // be written into myinfo there.
    SmtpServer smtp;
    QString attachment;
};

TEST_F(MailSend, PrintWindowOpensTheMailWindowWithItsPdfAndBothAddresses)
{
    FakePrintWindow print(dm, folder);
    OpenedMailWindow seen;
    // print.mail() does not return while the mail window is open. The probe is therefore queued
    // beforehand and runs inside the window's own event loop.
    QTimer::singleShot(0, [&] {
        auto *w = qobject_cast<TMailSend_f *>(QApplication::activeModalWidget());
        if (!w)
            return;
        seen = {app::callerTags.MailKind, w->edt_Attach->text(), w->edt_Recipients->text(),
                w->edt_accountNick->text(), w->edt_accountCode->text(), w->edt_Cuno->text(), w->edt_Subject->text(),
                true};
        EXPECT_EQ(w->windowTitle(), u("메일 보내기"));
        // Ends the modal loop, so that print.mail() returns and the checks below can run.
        w->close();
    });
    // Starts from another kind than the document's, so that finding B in the window shows that
    // mailDocument set it.
    app::callerTags.MailKind = QStringLiteral("A");
    print.mail({QStringLiteral("B"), 12, QStringLiteral("C012"), u("한빛상사"), QStringLiteral(" a@x "), QStringLiteral("b@y")});

    ASSERT_TRUE(seen.found) << "the mail window was shown modally";
    EXPECT_EQ(seen.kind, QStringLiteral("B"));
    const QRegularExpression name(u("^거래명세서\\d{8}-\\d{6}\\d{2}\\.pdf$"));
    EXPECT_TRUE(seen.attach.startsWith(documents() + QLatin1Char('/'))) << seen.attach.toStdString();
    const QString file = seen.attach.mid(documents().size() + 1);
    EXPECT_TRUE(name.match(file).hasMatch()) << file.toStdString();
    // Five characters for the word, then 17 for eight date digits, the hyphen, six time digits and
    // two more digits, then four for ".pdf": 26 in all.
    EXPECT_EQ(file.size(), u("거래명세서").size() + 17 + 4);
    EXPECT_TRUE(QFile(seen.attach).size() > 0) << "the PDF is written before the window opens";
    EXPECT_EQ(seen.recipients, QStringLiteral("a@x;b@y"));
    EXPECT_EQ(seen.nick, u("한빛상사"));
    EXPECT_EQ(seen.code, QStringLiteral("C012"));
    EXPECT_EQ(seen.cuno, QStringLiteral("12"));
    EXPECT_TRUE(seen.subject.isEmpty());

    // Both addresses are trimmed, and the semicolon appears only between two that are not empty. A
    // blank first address with an empty second gives an empty text, not ";".
    const struct {
        const char *e1, *e2, *joined;
    } joins[] = {{" a@x ", "", "a@x"}, {"", " b@y", "b@y"}, {"  ", "", ""}, {"a@x", "b@y", "a@x;b@y"}};
    for (const auto &j : joins)
        EXPECT_EQ(app::mailRecipients(QString::fromLatin1(j.e1), QString::fromLatin1(j.e2)), QString::fromLatin1(j.joined));
    // The two digits after the seconds are the last two of the milliseconds: 10:30:25.120 gives
    // 103025 and then 20. Hundredths of a second would give 12.
    const QDateTime moment(QDate(2024, 3, 15), QTime(10, 30, 25, 120));
    for (const auto &[kind, word] : {std::pair{"A", "거래장"}, {"B", "거래명세서"}, {"C", "견적서"}, {"D", "발주서"}})
        EXPECT_EQ(app::mailAttachmentPath(QString::fromLatin1(kind), moment),
                  documents() + QLatin1Char('/') + u(word) + QStringLiteral("20240315-10302520.pdf"));
}

TEST_F(MailSend, SendDeliversTheMailAndRecordsItOnce)
{
    auto form = open(smtp);
    EXPECT_EQ(form->edt_SmtpPw->text(), u("비밀번호1")) << "the stored password is shown for sending";
    const QString subject = u("3월 거래명세서 보내 드립니다");
    const QString body = u("안녕하세요.\n첨부 파일을 확인해 주세요.\n감사합니다.");
    compose(*form, subject, body);
    // Differs from the name the window was opened with, so the record checked below shows that
    // SEND_CUNICK takes the text of the box, while the number and code are those set in open().
    form->edt_accountNick->setText(u("한빛상사 본점"));

    EXPECT_EQ(send(*form), QStringList{app::kMailSent});
    EXPECT_TRUE(form->isVisible()) << "the window stays open";

    const QList<SmtpSession> sent = smtp.delivered();
    ASSERT_EQ(sent.size(), 1);
    // The dialogue of AUTH LOGIN: 334 asks for the user, 334 asks for the password and 235 accepts
    // them.
    EXPECT_EQ(sent[0].authReplies, (QList<QByteArray>{"334", "334", "235"}));
    EXPECT_EQ(sent[0].user, QByteArray("boss"));
    EXPECT_EQ(QString::fromUtf8(sent[0].password), u("비밀번호1"));
    // A semicolon in the box separates envelope recipients, so "a@x;b@y" must reach the server as
    // two RCPT TO commands.
    EXPECT_EQ(sent[0].rcptTo, (QList<QByteArray>{"<a@x>", "<b@y>"}));
    const ParsedMail mail = parseMail(sent[0].data);
    EXPECT_TRUE(mail.headers.value("content-type").startsWith("multipart/mixed"));
    EXPECT_EQ(decodeWords(mail.headers.value("subject")), subject);
    ASSERT_EQ(mail.parts.size(), 2);
    // Mail lines end in CR LF, so the plain line feeds of the text box arrive converted.
    EXPECT_EQ(QString::fromUtf8(mail.parts[0].body), QString(body).replace(QLatin1String("\n"), QLatin1String("\r\n")));
    EXPECT_EQ(decodeWords(headerParameter(mail.parts[1].headers.value("content-disposition"), "filename")),
              u("거래명세서20240315-10302512.pdf"));
    QFile pdf(attachment);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_EQ(mail.parts[1].body, pdf.readAll());

    QSqlQuery q = rows();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value("SEND_DATE").toDate(), QDate::currentDate());
    EXPECT_EQ(q.value("SEND_KIND").toString(), QStringLiteral("B"));
    EXPECT_EQ(q.value("SEND_REMAIL").toString(), QStringLiteral("a@x;b@y"));
    EXPECT_EQ(q.value("SEND_TITLE").toString(), subject);
    EXPECT_EQ(q.value("SEND_MAIL").toString(), QStringLiteral("boss@mail.test"));
    EXPECT_EQ(q.value("SEND_FILE").toString(), attachment);
    EXPECT_EQ(q.value("SEND_CUNO").toInt(), 7);
    EXPECT_EQ(q.value("SEND_CUCODE").toString(), QStringLiteral("C001"));
    EXPECT_EQ(q.value("SEND_CUNICK").toString(), u("한빛상사 본점"));
    EXPECT_FALSE(q.next());

    // Again from the same window: a second row, the same file; a long recipients text is cut.
    QString many;
    for (int i = 0; i < 8; ++i)
        many += QStringLiteral("user%1@example.com;").arg(i);
    form->edt_Recipients->setText(many);
    EXPECT_EQ(send(*form), QStringList{app::kMailSent});
    EXPECT_EQ(smtp.delivered().size(), 2);
    EXPECT_EQ(smtp.delivered()[1].rcptTo.size(), 8) << "every address gets the mail";
    q = rows();
    // Two steps lead to the second row, the one written by this sending.
    ASSERT_TRUE(q.next() && q.next());
    EXPECT_EQ(q.value("SEND_REMAIL").toString(), many.left(70));
    EXPECT_EQ(q.value("SEND_FILE").toString(), attachment);
}

TEST_F(MailSend, TheRecordedBoxesHoldOnlyWhatTheirColumnsTakeSoTheSentMailIsRecorded)
{
    auto form = open(smtp);
    // Pastes with the keyboard, so that the text takes a user's way into the box and meets
    // whatever limit the box sets on input. Selecting everything first makes the paste replace the
    // old text.
    const auto paste = [&form](QLineEdit *box, const QString &text) {
        QApplication::clipboard()->setText(text);
        box->setFocus();
        box->selectAll();
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        return box->text();
    };
    // The limits count CP949 bytes, where a Hangul syllable takes two. The subject of 600 bytes is
    // cut to 250 syllables; the name repeats 14 bytes, so seven repeats and one syllable make 100;
    // the address of 87 bytes keeps "a@" and 48 letters.
    const struct {
        QLineEdit *box;
        QString pasted;
        int bytes; // what its column holds
        const char *column;
    } boxes[] = {
        {form->edt_Subject, QString(300, QChar(0xAC00)), 500, "SEND_TITLE"},            // 가 × 300
        {form->edt_accountNick, u("한빛상사 본점 ").repeated(20), 100, "SEND_CUNICK"},
        {form->edt_SmtpAddress, QStringLiteral("a@") + QString(80, QLatin1Char('m')) + QStringLiteral(".test"), 50,
         "SEND_MAIL"},
    };
    QStringList held;
    for (const auto &b : boxes) {
        const QString shown = paste(b.box, b.pasted);
        EXPECT_EQ(text::cp949Width(shown), b.bytes) << b.column;
        // The paste is shortened at its end rather than refused or altered.
        EXPECT_TRUE(b.pasted.startsWith(shown)) << b.column;
        held << shown;
    }
    form->memo_bodytext->setPlainText(u("본문"));

    EXPECT_EQ(send(*form), QStringList{app::kMailSent});
    ASSERT_EQ(smtp.delivered().size(), 1);
    QSqlQuery q = rows();
    ASSERT_TRUE(q.next()) << "the mail that went out has its record";
    // The row must hold exactly what the box showed, so nothing more is lost between the box and
    // the column.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(q.value(boxes[i].column).toString(), held[i]) << boxes[i].column;
}

// One way to make a sendable window unsendable, with the message expected and the object name of
// the box that must then have the focus.
struct CheckCase {
    const char *name;
    std::function<void(TMailSend_f &)> spoil;
    QString message;
    const char *focus;
};

TEST_F(MailSend, ChecksComeInOrderAndSendNothing)
{
    // The cases with two faults fix the order of the checks: sender settings come before
    // recipients, and recipients before the subject. The text " ; ;" is not empty but holds no
    // address, so it counts as no recipients.
    const CheckCase cases[] = {
        {"port 0", [](TMailSend_f &f) { f.edt_SmtpPort->setValue(0); }, app::kSenderSettingsMissing, "edt_SmtpAddress"},
        {"no server", [](TMailSend_f &f) { f.edt_SmtpServer->clear(); }, app::kSenderSettingsMissing, "edt_SmtpAddress"},
        {"no password, no recipients",
         [](TMailSend_f &f) {
             f.edt_SmtpPw->clear();
             f.edt_Recipients->clear();
         },
         app::kSenderSettingsMissing, "edt_SmtpAddress"},
        {"only separators", [](TMailSend_f &f) { f.edt_Recipients->setText(QStringLiteral(" ; ;")); },
         app::kRecipientsMissing, "edt_Recipients"},
        {"no recipients, no subject",
         [](TMailSend_f &f) {
             f.edt_Recipients->clear();
             f.edt_Subject->clear();
         },
         app::kRecipientsMissing, "edt_Recipients"},
        {"no subject", [](TMailSend_f &f) { f.edt_Subject->clear(); }, app::kSubjectMissing, "edt_Subject"},
    };
    for (const CheckCase &c : cases) {
        auto form = open(smtp);
        compose(*form, QStringLiteral("subject"), QStringLiteral("body"));
        c.spoil(*form);
        EXPECT_EQ(send(*form), QStringList{c.message}) << c.name;
        ASSERT_TRUE(form->focusWidget()) << c.name;
        // The focus goes to the address box for any of the sender faults tried here, even when the
        // port or the password is the one missing.
        EXPECT_EQ(form->focusWidget()->objectName(), QString::fromLatin1(c.focus)) << c.name;
    }
    // Counted over all the cases: the checks finish before a connection is made, so the server has
    // not seen even a TLS handshake.
    EXPECT_EQ(smtp.handshakes(), 0);
    EXPECT_EQ(mailRows(), 0);
}

TEST_F(MailSend, FailuresShowAMessageWriteNoRowAndKeepTheWindowOpen)
{
    // This server turns the login down, which its 535 reply confirms at the end.
    SmtpServer refusing(true);
    const struct {
        const char *name;
        const SmtpServer *server;
        bool trusted;
        bool removeAttachment;
    } cases[] = {
        {"untrusted certificate", &smtp, false, false},
        {"refused login", &refusing, true, false},
        {"missing attachment", &smtp, true, true},
    };
    for (const auto &c : cases) {
        auto form = open(*c.server);
        if (!c.trusted)
            form->caFile.clear();
        const QString moved = attachment + QStringLiteral(".moved");
        // The file is moved away after the window has opened, so it goes missing between choosing
        // and sending. It is put back at the end of the round.
        if (c.removeAttachment) {
            ASSERT_TRUE(QFile::rename(attachment, moved));
        }
        compose(*form, u("제목"), u("본문"));
        const QStringList shown = send(*form);
        ASSERT_EQ(shown.size(), 1) << c.name;
        EXPECT_NE(shown[0], app::kMailSent) << c.name;
        EXPECT_FALSE(shown[0].isEmpty()) << c.name;
        EXPECT_TRUE(form->isVisible()) << c.name;
        EXPECT_EQ(mailRows(), 0) << c.name;
        EXPECT_TRUE(c.server->delivered().isEmpty()) << c.name;
        if (c.removeAttachment) {
            EXPECT_TRUE(shown[0].contains(attachment)) << "names the file";
            ASSERT_TRUE(QFile::rename(moved, attachment));
        }
    }
    // One session with a 535 shows that the connection and its certificate were accepted and that
    // the login itself was what failed.
    ASSERT_EQ(refusing.sessions().size(), 1);
    EXPECT_EQ(refusing.sessions()[0].authReplies.back(), QByteArray("535"));
}

TEST_F(MailSend, SaveStoresTheSenderSettingsTrimmedCutAndThePasswordProtected)
{
    auto form = open(smtp);
    form->edt_SmtpAddress->setText(QStringLiteral("  me@mail.test  "));
    form->edt_SmtpServer->setText(QStringLiteral(" smtp.") + QString(40, QLatin1Char('x')) + QStringLiteral(".com "));
    form->edt_SmtpPort->setValue(465);
    form->edt_SmtpId->setText(QStringLiteral(" me "));
    form->edt_SmtpPw->setText(u(" 새 비밀번호 "));
    BoxAnswerer boxes;
    form->ac_settingsave->trigger();
    EXPECT_EQ(boxes.texts(), QStringList{app::kMailSettingsSaved});

    const auto stored = [this](const char *column) {
        return db::scalarText(db(), QStringLiteral("select %1 from myinfo").arg(QString::fromLatin1(column)));
    };
    EXPECT_EQ(stored("my_smtpaddress"), QStringLiteral("me@mail.test"));
    // Blanks are trimmed before the cut: the 49 characters left are reduced to 30, "smtp." and 25
    // letters. Cutting first would let the leading blank use up one of the 30 places.
    EXPECT_EQ(stored("my_smtpserver"), (QStringLiteral("smtp.") + QString(40, QLatin1Char('x'))).left(30));
    EXPECT_EQ(stored("my_smtpport"), QStringLiteral("465"));
    EXPECT_EQ(stored("my_smtpid"), QStringLiteral("me"));
    const QString pw = stored("my_smtppw");
    EXPECT_TRUE(app::CredentialVault::isProtected(pw)) << pw.toStdString();
    EXPECT_FALSE(pw.contains(u("비밀번호")));
    // The blanks around the password are trimmed as well, while the one inside it stays.
    EXPECT_EQ(app::CredentialVault(db(), folder).reveal(pw), u("새 비밀번호"));
    EXPECT_EQ(dm.setting(QStringLiteral("my_smtpaddress")), QStringLiteral("me@mail.test")) << "the copy is reloaded";

    // A plain password left by an older program is used as it is and protected by the next save.
    db::exec(db(), QStringLiteral("update myinfo set my_smtppw = 'plain-pw'"));
    // The row was changed behind the window's back, so the loaded copy has to be refreshed before
    // the next window can show the plain password.
    dm.InfoSetting();
    auto again = open(smtp);
    EXPECT_EQ(again->edt_SmtpPw->text(), QStringLiteral("plain-pw"));
    BoxAnswerer more;
    again->ac_settingsave->trigger();
    EXPECT_TRUE(app::CredentialVault::isProtected(stored("my_smtppw")));
}

TEST_F(MailSend, LinksOpenTheProvidersHelpPages)
{
    // Replaces the base address of the help pages for the three clicks and is unset right after
    // them, because the environment is shared by the whole test process.
    qputenv("KOVANTU_HELP_URL", "https://help.example.invalid/");
    auto form = open(smtp);
    form->lnk_Naver->click();
    form->lnk_Daum->click();
    form->lnk_Google->click();
    qunsetenv("KOVANTU_HELP_URL");
    EXPECT_EQ(opened, (QList<QUrl>{QUrl(QStringLiteral("https://help.example.invalid/Use16_1_1")),
                                   QUrl(QStringLiteral("https://help.example.invalid/Use16_1_2")),
                                   QUrl(QStringLiteral("https://help.example.invalid/Use16_1_3"))}));
    form->ac_attachrun->trigger();
    ASSERT_EQ(opened.size(), 4);
    // The attachment opens through the same recorder as the links, as a local file URL, and so
    // becomes the fourth entry.
    EXPECT_EQ(opened.back(), QUrl::fromLocalFile(attachment));

    compose(*form, u("3월 거래명세서"), u("안녕하세요.\n첨부한 거래명세서를 확인해 주세요."));
    form->resize(860, 540);
    EXPECT_TRUE(form->grab().save(screenshotPath("mail_send.png")));
}

// ---- the rename dialog ----

class AttachRename : public MailFixture {
protected:
    void SetUp() override
    {
        MailFixture::SetUp();
        current = documents() + u("/거래명세서20240315-10302512.pdf");
        ASSERT_TRUE(writeFile(current, "current"));
        field.setText(current);
    }
    static bool writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        // A write that stores fewer bytes than given counts as a failure too.
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    }
    static QByteArray readFile(const QString &path)
    {
        QFile f(path);
        // A file that is missing or cannot be opened reads as empty, so comparing with a known
        // content also proves that the file exists.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Types the name and presses "변경"; the boxes shown and whether the dialog closed.
    std::pair<QStringList, bool> rename(const QString &name, QMessageBox::StandardButton answer = QMessageBox::No)
    {
        // The dialog gets a pointer to the line edit: it takes the present path from it and writes
        // the new one back after a rename.
        app::TAttachRename_f dialog(&field);
        dialog.show();
        dialog.edt_renamefile->setText(name);
        BoxAnswerer boxes(answer);
        dialog.btn_rename->click();
        // result() remains Rejected until the dialog accepts, so it tells whether the rename
        // closed it, although the dialog is never run modally here.
        return {boxes.texts(), dialog.result() == QDialog::Accepted};
    }

    QLineEdit field;
    QString current;
};

TEST_F(AttachRename, MovesTheFileAndShowsTheNewPath)
{
    // The name is typed without its suffix, and the renamed file still ends in .pdf.
    const auto [shown, closed] = rename(u("거래명세서(한빛상사)"));
    const QString target = documents() + u("/거래명세서(한빛상사).pdf");
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_TRUE(closed);
    EXPECT_EQ(field.text(), target);
    EXPECT_EQ(readFile(target), QByteArray("current"));
    EXPECT_FALSE(QFile::exists(current));
}

TEST_F(AttachRename, AnExistingNameIsReplacedOnlyOnYes)
{
    const QString target = documents() + u("/견적.pdf");
    ASSERT_TRUE(writeFile(target, "other"));
    const QString question = u("이름이 견적.pdf인 파일이 이미 있습니다. 덮어쓰기 하겠습니까?");

    const auto [refused, closedOnNo] = rename(u("견적"), QMessageBox::No);
    EXPECT_EQ(refused, (QStringList{question, app::kRenameCancelled}));
    EXPECT_FALSE(closedOnNo);
    EXPECT_EQ(readFile(current), QByteArray("current")) << "both files kept";
    EXPECT_EQ(readFile(target), QByteArray("other"));
    EXPECT_EQ(field.text(), current);

    // The same rename can be tried again at once, because the refused one left both files and the
    // path as they were.
    const auto [accepted, closedOnYes] = rename(u("견적"), QMessageBox::Yes);
    EXPECT_EQ(accepted, QStringList{question});
    EXPECT_TRUE(closedOnYes);
    EXPECT_EQ(readFile(target), QByteArray("current"));
    EXPECT_EQ(field.text(), target);
    // Hidden files are listed too, so a temporary file left over from the replacement would show
    // up here.
    EXPECT_EQ(QDir(documents()).entryList(QDir::Files | QDir::Hidden), QStringList{u("견적.pdf")});
}

TEST_F(AttachRename, AMissingAttachmentCostsTheExistingFileNothing)
{
    const QString target = documents() + u("/견적.pdf");
    ASSERT_TRUE(writeFile(target, "other"));
    // With the attachment gone the move cannot succeed. Yes is answered below, so the existing
    // file is at stake if it were removed before the move is known to work.
    ASSERT_TRUE(QFile::remove(current));

    const auto [shown, closed] = rename(u("견적"), QMessageBox::Yes);
    EXPECT_EQ(shown, (QStringList{u("이름이 견적.pdf인 파일이 이미 있습니다. 덮어쓰기 하겠습니까?"), app::kRenameFailed}));
    EXPECT_FALSE(closed);
    EXPECT_EQ(readFile(target), QByteArray("other")) << "the file of the new name is kept";
    EXPECT_EQ(field.text(), current);
    EXPECT_EQ(QDir(documents()).entryList(QDir::Files | QDir::Hidden), QStringList{u("견적.pdf")})
        << "nothing half-moved is left";
}

TEST_F(AttachRename, ThePresentNameKeepsTheFileAndPathsAreRefused)
{
    const auto [shown, closed] = rename(u("거래명세서20240315-10302512"), QMessageBox::Yes);
    EXPECT_TRUE(shown.isEmpty()) << "no overwrite question about the attachment itself";
    EXPECT_TRUE(closed);
    EXPECT_EQ(readFile(current), QByteArray("current"));
    EXPECT_EQ(field.text(), current);

    // Separators of either kind, the parent folder and a blank name are refused before the disk is
    // touched. Yes is the prepared answer, so an overwrite question would not have stopped them.
    for (const char *bad : {"../escape", "sub/name", "back\\slash", "..", "  "}) {
        const auto [texts, done] = rename(QString::fromLatin1(bad), QMessageBox::Yes);
        EXPECT_EQ(texts, QStringList{app::kRenameRefused}) << bad;
        EXPECT_FALSE(done) << bad;
        EXPECT_EQ(field.text(), current) << bad;
        EXPECT_EQ(readFile(current), QByteArray("current")) << bad;
    }
    EXPECT_EQ(QDir(documents()).entryList(QDir::Files), QStringList{u("거래명세서20240315-10302512.pdf")});

    app::TAttachRename_f dialog(&field);
    dialog.show();
    dialog.edt_renamefile->setText(u("거래명세서(한빛상사)"));
    EXPECT_TRUE(dialog.grab().save(screenshotPath("attach_rename.png")));
}

} // namespace
