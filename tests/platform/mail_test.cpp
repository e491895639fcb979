// The message builder and SMTP delivery over implicit TLS against a local mail server.
#include "platform/mail/mimemessage.h"
#include "platform/mail/smtpclient.h"
#include "support/smtpserver.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

using namespace kovantu;
using namespace kovantu::test;

// googletest finds PrintTo by the argument's namespace. QString lives in the global one, so this
// must stay outside the unnamed namespace to be picked up.
void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// With trusted false the client gets no CA file and so has no reason to accept the test server's
// certificate; everything else stays equal, so a failure can be put down to the certificate.
mail::SmtpServer serverAt(const SmtpServer &smtp, bool trusted = true)
{
    mail::SmtpServer s;
    s.host = QStringLiteral("127.0.0.1");
    s.port = smtp.port();
    s.user = QStringLiteral("boss@mail.test");
    s.password = u("비밀+pw=1");
    s.caFile = trusted ? smtp.caFile() : QString();
    s.connectTimeoutSeconds = 5;
    s.timeoutSeconds = 20;
    return s;
}

// Covers the whole byte range 0 to 255, so zero bytes and line breaks turn up in the attachment
// too.
QByteArray randomBytes(int n)
{
    QByteArray b(n, '\0');
    for (char &c : b)
        c = char(QRandomGenerator::global()->bounded(256));
    return b;
}

} // namespace

// For " a@x ; ; b@y ;" the split gives four parts; the blank second and the empty last are dropped
// and the others trimmed. CR and LF inside a part become one blank each, which is why the last
// expectation has two blanks before "Bcc".
TEST(Recipients, SplitAtSemicolonsTrimmedEmptyPartsDropped)
{
    const struct {
        const char *field;
        QStringList expected;
    } cases[] = {
        {"a@x;b@y", {"a@x", "b@y"}},
        {" a@x ; ; b@y ;", {"a@x", "b@y"}},
        {";;  ;", {}},
        {"", {}},
        {"one@x", {"one@x"}},
        {"a@x\r\nBcc: evil@z", {"a@x  Bcc: evil@z"}}, // a line break never makes a header of its own
    };
    for (const auto &c : cases)
        EXPECT_EQ(mail::splitRecipients(QString::fromUtf8(c.field)), c.expected) << c.field;
}

TEST(MimeMessage, LongKoreanSubjectIsEncodedWordsThatDecodeBack)
{
    const QString subject = u("거래명세서를 보내 드립니다 — 2024년 3월분, 확인 부탁드립니다 😀 감사합니다");
    const QByteArray words = mail::encodedWords(subject);
    // Folding puts line breaks between the words, so more than one line proves that the subject
    // was split.
    const QList<QByteArray> lines = words.split('\n');
    EXPECT_GT(lines.size(), 1) << "a long subject is folded";
    for (const QByteArray &w : words.split(' ')) {
        if (!w.trimmed().isEmpty()) {
            // 75 characters is the limit of RFC 2047 for one encoded word. trim drops the line
            // break that folding leaves on a word.
            EXPECT_LE(w.trimmed().size(), 75) << w.constData();
        }
    }
    EXPECT_EQ(decodeWords(words), subject);
    // Pure ASCII passes through unencoded.
    EXPECT_EQ(mail::encodedWords(QStringLiteral("Plain subject")), QByteArray("Plain subject"));
}

// The sender, a recipient and the subject each carry a line break followed by something that looks
// like a header. The built message is parsed back, because what counts is the headers a reader
// would find.
TEST(MimeMessage, LineBreaksInSubjectOrRecipientsNeverStartAHeader)
{
    mail::MailMessage m;
    m.from = QStringLiteral("me@x\r\nX-From: 1");
    m.to = {QStringLiteral("a@x\nBcc: evil@z")};
    m.subject = QStringLiteral("Hello\r\nBcc: evil@z");
    m.body = QStringLiteral("text");
    const ParsedMail parsed = parseMail(mail::buildMessage(m));
    EXPECT_FALSE(parsed.headers.contains("bcc"));
    EXPECT_FALSE(parsed.headers.contains("x-from"));
    // The text after the break is kept as part of the subject, with CR and LF turned into two
    // blanks.
    EXPECT_EQ(decodeWords(parsed.headers.value("subject")), QStringLiteral("Hello  Bcc: evil@z"));
    EXPECT_EQ(parsed.headerNames.count("subject"), 1);
}

TEST(Smtp, DeliversOneMultipartMessageAfterAuthLogin)
{
    SmtpServer smtp;
    mail::MailMessage m;
    m.from = QStringLiteral("boss@mail.test");
    m.to = mail::splitRecipients(QStringLiteral("a@x;b@y"));
    m.subject = u("3월 거래명세서 (주)한빛상사");
    // A line with a lone dot would end the DATA phase of SMTP if sent bare. It must arrive as
    // ordinary text; the body travels as base64, whose alphabet has no dot.
    m.body = u("안녕하세요.\n첨부한 거래명세서를 확인해 주세요.\n.\n감사합니다.");
    m.attachment = randomBytes(70000);
    m.attachmentName = u("거래명세서(한빛상사)20240315-10302512.pdf");
    m.hasAttachment = true;

    // Sender and recipients are passed beside the finished message: they form the SMTP envelope
    // checked in mailFrom and rcptTo, while the From header is checked separately from the parsed
    // data.
    const mail::SmtpResult r = mail::sendMail(serverAt(smtp), m.from, m.to, mail::buildMessage(m));
    ASSERT_TRUE(r.ok()) << r.detail.toStdString();

    const QList<SmtpSession> sent = smtp.delivered();
    ASSERT_EQ(sent.size(), 1);
    const SmtpSession &s = sent.front();
    // AUTH LOGIN in three replies: 334 asks for the user, 334 asks for the password, 235 accepts.
    EXPECT_EQ(s.authReplies, (QList<QByteArray>{"334", "334", "235"}));
    EXPECT_EQ(s.user, QByteArray("boss@mail.test"));
    EXPECT_EQ(QString::fromUtf8(s.password), u("비밀+pw=1"));
    EXPECT_EQ(s.mailFrom, QByteArray("<boss@mail.test>"));
    EXPECT_EQ(s.rcptTo, (QList<QByteArray>{"<a@x>", "<b@y>"}));

    const ParsedMail mail = parseMail(s.data);
    EXPECT_TRUE(mail.headers.value("content-type").startsWith("multipart/mixed;"));
    EXPECT_EQ(decodeWords(mail.headers.value("subject")), m.subject);
    EXPECT_EQ(mail.headers.value("from"), QByteArray("boss@mail.test"));
    ASSERT_EQ(mail.parts.size(), 2);
    EXPECT_TRUE(mail.parts[0].headers.value("content-type").startsWith("text/plain; charset=\"utf-8\""));
    EXPECT_EQ(mail.parts[0].headers.value("content-transfer-encoding"), QByteArray("base64"));
    // Mail text uses CR LF, so the bare LF of the original is widened before comparing. The
    // QString copy is needed because replace() changes the string it is called on.
    EXPECT_EQ(QString::fromUtf8(mail.parts[0].body), QString(m.body).replace(QLatin1String("\n"), QLatin1String("\r\n")));
    const QByteArray disposition = mail.parts[1].headers.value("content-disposition");
    EXPECT_TRUE(disposition.startsWith("attachment;"));
    // The file name is sent twice, as filename and as name, and both must decode to the same
    // Korean text.
    EXPECT_EQ(decodeWords(headerParameter(disposition, "filename")), m.attachmentName);
    EXPECT_EQ(decodeWords(headerParameter(mail.parts[1].headers.value("content-type"), "name")), m.attachmentName);
    EXPECT_TRUE(mail.parts[1].headers.value("content-type").startsWith("application/pdf"));
    EXPECT_EQ(mail.parts[1].body, m.attachment) << "the attachment arrives byte for byte";
}

// Two ways to fail, each with its own server. The result must name the stage that failed, and the
// server must have no delivered message afterwards.
TEST(Smtp, FailuresNameTheirCauseAndDeliverNothing)
{
    const QByteArray message = "Subject: x\r\n\r\nx\r\n";
    const QStringList to{QStringLiteral("a@x")};
    {
        SmtpServer smtp;
        const mail::SmtpResult r = mail::sendMail(serverAt(smtp, false), QStringLiteral("boss@mail.test"), to, message);
        EXPECT_EQ(r.failure, mail::SmtpFailure::Certificate) << r.detail.toStdString();
        EXPECT_FALSE(r.detail.isEmpty());
        EXPECT_TRUE(smtp.delivered().isEmpty());
    }
    {
        // This server turns the login down, with 535 as its last reply. The certificate is
        // accepted here, so the session gets as far as the login.
        SmtpServer smtp(true);
        const mail::SmtpResult r = mail::sendMail(serverAt(smtp), QStringLiteral("boss@mail.test"), to, message);
        EXPECT_EQ(r.failure, mail::SmtpFailure::Login) << r.detail.toStdString();
        EXPECT_TRUE(smtp.delivered().isEmpty());
        ASSERT_EQ(smtp.sessions().size(), 1);
        EXPECT_EQ(smtp.sessions().front().authReplies.back(), QByteArray("535"));
    }
}
