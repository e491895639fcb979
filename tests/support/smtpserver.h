#pragma once

// An SMTP server over implicit TLS on 127.0.0.1 for the mail tests: it speaks the dialogue a
// mailbox provider speaks (220, EHLO offering AUTH LOGIN, 334, 334, then 235 or a refusal),
// takes MAIL/RCPT/DATA and records every exchange.
#include "support/tlsserver.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace kovantu::test {

struct SmtpSession {
    QByteArray user, password; // decoded from AUTH LOGIN
    QList<QByteArray> authReplies; // the codes sent after "AUTH LOGIN": "334", "334", "235"
    QByteArray mailFrom;
    QList<QByteArray> rcptTo;
    QByteArray data; // the message after DATA, dot-stuffing undone, without the final "."
    bool delivered = false;
};

class SmtpServer {
public:
    explicit SmtpServer(bool refuseLogin = false)
        : refuse_(refuseLogin), server_(certs_, [this](TlsStream &s) { serve(s); })
    {
    }
    int port() const { return server_.port(); }
    QString caFile() const { return certs_.caFile(); }
    int handshakes() const { return server_.handshakes(); }
    // Every session whose handshake completed: a client may return before the server thread
    // has finished its side, so this waits (up to five seconds) until each one is recorded.
    QList<SmtpSession> sessions() const
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        std::unique_lock lock(mutex_);
        recorded_.wait_until(lock, until, [this] { return sessions_.size() >= server_.handshakes(); });
        return sessions_;
    }
    // Sessions that ended with an accepted message.
    QList<SmtpSession> delivered() const
    {
        QList<SmtpSession> out;
        for (const SmtpSession &s : sessions())
            if (s.delivered)
                out << s;
        return out;
    }

private:
    static QByteArray arg(const QByteArray &line, int from)
    {
        return line.mid(from).trimmed();
    }
    void store(const SmtpSession &s)
    {
        {
            std::lock_guard lock(mutex_);
            sessions_ << s;
        }
        recorded_.notify_all();
    }
    void serve(TlsStream &s)
    {
        SmtpSession session;
        s.write("220 mail.test ESMTP\r\n");
        for (;;) {
            const QByteArray line = s.readLine();
            if (line.isEmpty())
                break;
            const QByteArray verb = line.left(4).toUpper();
            if (verb == "EHLO") {
                s.write("250-mail.test\r\n250-AUTH LOGIN\r\n250 8BITMIME\r\n");
            } else if (verb == "HELO") {
                s.write("250 mail.test\r\n");
            } else if (line.toUpper().startsWith("AUTH LOGIN")) {
                session.authReplies << "334";
                s.write("334 VXNlcm5hbWU6\r\n");
                session.user = QByteArray::fromBase64(s.readLine().trimmed());
                session.authReplies << "334";
                s.write("334 UGFzc3dvcmQ6\r\n");
                session.password = QByteArray::fromBase64(s.readLine().trimmed());
                if (refuse_) {
                    session.authReplies << "535";
                    s.write("535 5.7.8 Authentication credentials invalid\r\n");
                } else {
                    session.authReplies << "235";
                    s.write("235 2.7.0 Accepted\r\n");
                }
            } else if (verb == "MAIL") {
                session.mailFrom = arg(line, 10);
                s.write("250 OK\r\n");
            } else if (verb == "RCPT") {
                session.rcptTo << arg(line, 8);
                s.write("250 OK\r\n");
            } else if (verb == "DATA") {
                s.write("354 Go ahead\r\n");
                for (;;) {
                    QByteArray l = s.readLine();
                    if (l.isEmpty() || l == ".\r\n")
                        break;
                    if (l.startsWith(".."))
                        l.remove(0, 1);
                    session.data += l;
                }
                session.delivered = true;
                store(session); // before the answer, so the client sees it once it has one
                s.write("250 OK queued\r\n");
                session = SmtpSession{};
            } else if (verb == "QUIT") {
                s.write("221 Bye\r\n");
                break;
            } else if (verb == "RSET" || verb == "NOOP") {
                s.write("250 OK\r\n");
            } else {
                s.write("502 Command not implemented\r\n");
            }
        }
        if (!session.authReplies.isEmpty() || !session.rcptTo.isEmpty())
            store(session);
    }

    bool refuse_;
    TestCertificates certs_;
    mutable std::mutex mutex_;
    mutable std::condition_variable recorded_;
    QList<SmtpSession> sessions_;
    TlsServer server_;
};

// A received message taken apart as a mail program would: headers unfolded and their encoded
// words decoded, the parts of a multipart message split at the boundary and base64 undone.
struct MailPart {
    QMap<QByteArray, QByteArray> headers; // lower-case names, values unfolded, not decoded
    QByteArray body;                      // decoded
};
struct ParsedMail {
    QMap<QByteArray, QByteArray> headers;
    QList<QByteArray> headerNames; // in order, lower case
    QList<MailPart> parts;         // one for a single-part message
};

// Decodes "=?UTF-8?B?...?=" words; blanks between two adjacent words go, as RFC 2047 says.
inline QString decodeWords(const QByteArray &value)
{
    static const QRegularExpression word(QStringLiteral("=\\?([^?]+)\\?([BbQq])\\?([^?]*)\\?="));
    QString text = QString::fromLatin1(value);
    QString out;
    qsizetype at = 0;
    bool lastWasWord = false;
    auto it = word.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const QString between = text.mid(at, m.capturedStart() - at);
        if (!(lastWasWord && between.trimmed().isEmpty()))
            out += between;
        out += QString::fromUtf8(QByteArray::fromBase64(m.captured(3).toLatin1()));
        at = m.capturedEnd();
        lastWasWord = true;
    }
    out += text.mid(at);
    return out;
}

inline QMap<QByteArray, QByteArray> parseHeaders(const QByteArray &block, QList<QByteArray> *names = nullptr)
{
    QMap<QByteArray, QByteArray> headers;
    QByteArray last;
    for (const QByteArray &line : block.split('\n')) {
        const QByteArray l = line.endsWith('\r') ? line.chopped(1) : line;
        if (l.isEmpty())
            continue;
        if ((l.startsWith(' ') || l.startsWith('\t')) && !last.isEmpty()) {
            headers[last] += l; // unfolded: the CRLF goes, the blank stays
            continue;
        }
        const qsizetype colon = l.indexOf(':');
        last = l.left(colon).trimmed().toLower();
        headers[last] = l.mid(colon + 1).trimmed();
        if (names)
            *names << last;
    }
    return headers;
}

inline MailPart parsePart(const QByteArray &raw)
{
    const qsizetype split = raw.indexOf("\r\n\r\n");
    MailPart p;
    p.headers = parseHeaders(raw.left(split));
    const QByteArray body = raw.mid(split + 4);
    p.body = p.headers.value("content-transfer-encoding").toLower() == "base64"
                 ? QByteArray::fromBase64(QByteArray(body).replace("\r\n", ""))
                 : body;
    return p;
}

inline ParsedMail parseMail(const QByteArray &data)
{
    ParsedMail mail;
    const qsizetype split = data.indexOf("\r\n\r\n");
    mail.headers = parseHeaders(data.left(split), &mail.headerNames);
    const QByteArray type = mail.headers.value("content-type");
    const qsizetype b = type.indexOf("boundary=\"");
    if (b < 0) {
        mail.parts << parsePart(data);
        return mail;
    }
    const QByteArray boundary = "--" + type.mid(b + 10, type.indexOf('"', b + 10) - b - 10);
    const QByteArray body = data.mid(split + 4);
    QList<QByteArray> chunks;
    qsizetype at = body.indexOf(boundary);
    while (at >= 0) {
        const qsizetype start = at + boundary.size();
        if (body.mid(start, 2) == "--")
            break;
        const qsizetype next = body.indexOf("\r\n" + boundary, start);
        chunks << body.mid(start + 2, (next < 0 ? body.size() : next) - start - 2);
        at = next < 0 ? -1 : next + 2;
    }
    for (const QByteArray &c : chunks)
        mail.parts << parsePart(c);
    return mail;
}

// A header parameter's value, quotes removed: name="..." of a Content-Type.
inline QByteArray headerParameter(const QByteArray &value, const QByteArray &name)
{
    const qsizetype at = value.indexOf(name + "=\"");
    if (at < 0)
        return {};
    const qsizetype start = at + name.size() + 2;
    return value.mid(start, value.indexOf('"', start) - start);
}

} // namespace kovantu::test
