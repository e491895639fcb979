#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace kovantu::mail {

// The addresses of a recipients field: split at ";", each part trimmed, empty parts dropped.
// Line breaks and other control characters inside a part become blanks first, so no address can
// carry a header or a command of its own.
QStringList splitRecipients(const QString &field);

// A header value with every line break (and other control character) turned into a blank: what
// is typed in one box never starts a new header line.
QString singleLine(const QString &text);

// RFC 2047 "B" encoded words in UTF-8, each at most 75 characters, joined by `separator` (a
// folding "\r\n " in a header). Pure printable ASCII comes back as it is unless `always`.
QByteArray encodedWords(const QString &text, const QByteArray &separator = "\r\n ", bool always = false);

// One mail: a text in UTF-8 sent as base64 and at most one attached file.
struct MailMessage {
    QString from;          // the sender address, no display name
    QStringList to;        // the addresses
    QString subject;
    QString body;          // line breaks go out as CRLF
    QByteArray attachment; // the file's bytes
    QString attachmentName;
    bool hasAttachment = false;
    QDateTime date = QDateTime::currentDateTime();
};

// The message as it goes after DATA: headers, and with an attachment multipart/mixed with the
// text first and the file second, both base64.
QByteArray buildMessage(const MailMessage &message);

} // namespace kovantu::mail
