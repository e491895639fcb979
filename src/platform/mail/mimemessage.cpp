/*
 * Builds a complete MIME mail as bytes, ready to be sent. buildMessage writes the headers, then
 * either a single base64 text body or a multipart body with the text and one attachment. Header
 * values first pass through singleLine or encodedWords, so that no line break inside them can
 * start a new header. Bodies go through base64Lines, which keeps the output ASCII and its lines
 * short whatever the content.
 */
#include "platform/mail/mimemessage.h"

#include <QLocale>
#include <QMimeDatabase>
#include <QUuid>

namespace kovantu::mail {

namespace {

bool isPrintableAscii(const QString &text)
{
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    return true;
}

// Base64 in lines of 76 characters, each closed by CRLF.
QByteArray base64Lines(const QByteArray &bytes)
{
    const QByteArray all = bytes.toBase64();
    QByteArray out;
    // Room for the base64 text plus a CRLF per line: 100 bytes give 136 characters in two lines,
    // so 136 + 2 + 2 = 140.
    out.reserve(all.size() + all.size() / 76 * 2 + 2);
    for (qsizetype at = 0; at < all.size(); at += 76)
        out += all.mid(at, 76) + "\r\n";
    return out;
}

// All line ends are first reduced to "\n"; replacing directly would turn an existing "\r\n" into
// "\r\r\n".
QByteArray crlf(const QString &text)
{
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    t.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return t.toUtf8();
}

QByteArray rfc2822Date(const QDateTime &moment)
{
    // The offset is in minutes, with the sign written apart so that the digits stay positive:
    // -12600 seconds give -210 and "-0330".
    const int offset = moment.offsetFromUtc() / 60;
    const QString zone = QStringLiteral("%1%2%3")
                             .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                             .arg(qAbs(offset) / 60, 2, 10, QLatin1Char('0'))
                             .arg(qAbs(offset) % 60, 2, 10, QLatin1Char('0'));
    // The C locale gives the English day and month names that mail requires, whatever the user's
    // language.
    return (QLocale::c().toString(moment, QStringLiteral("ddd, dd MMM yyyy hh:mm:ss ")) + zone).toLatin1();
}

// The part of an address after "@", for the message identifier.
QByteArray domainOf(const QString &address)
{
    // Without an "@" this yields the whole address, hence the separate test for it below. A form
    // such as "Name <a@b>" leaves "b>", whose ">" would close the identifier early, so it takes
    // the fixed name.
    const QString domain = address.section(QLatin1Char('@'), -1).trimmed();
    return domain.isEmpty() || !address.contains(QLatin1Char('@')) || !isPrintableAscii(domain) ||
                   domain.contains(QLatin1Char('>'))
               ? QByteArray("kovantu.local")
               : domain.toLatin1();
}

} // namespace

// Each such character becomes one space, so the length stays the same and "\r\n" turns into two
// spaces.
QString singleLine(const QString &text)
{
    QString t = text;
    for (QChar &c : t)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    return t;
}

// Only semicolons separate addresses, and empty pieces are dropped: "a; ;b" gives "a" and "b". A
// line break becomes a space and does not separate.
QStringList splitRecipients(const QString &field)
{
    QStringList addresses;
    for (const QString &part : singleLine(field).split(QLatin1Char(';'))) {
        const QString address = part.trimmed();
        if (!address.isEmpty())
            addresses << address;
    }
    return addresses;
}

QByteArray encodedWords(const QString &text, const QByteArray &separator, bool always)
{
    const QString line = singleLine(text);
    if (!always && isPrintableAscii(line))
        return line.toLatin1();
    // 75 characters less "=?UTF-8?B?" and "?=" leave 63 for base64: 45 bytes of text. Words
    // end between characters, so each decodes on its own.
    constexpr qsizetype maxBytes = 45;
    QList<QByteArray> words;
    QByteArray chunk;
    for (qsizetype i = 0; i < line.size(); ++i) {
        qsizetype n = 1;
        // A character outside the basic plane takes two UTF-16 units; converted one by one, each
        // half would become a replacement character.
        if (line.at(i).isHighSurrogate() && i + 1 < line.size())
            n = 2;
        const QByteArray bytes = line.mid(i, n).toUtf8();
        i += n - 1;
        // A Hangul syllable takes 3 bytes, so 15 fill a word exactly and the sixteenth starts the
        // next one.
        if (chunk.size() + bytes.size() > maxBytes) {
            words << chunk;
            chunk.clear();
        }
        chunk += bytes;
    }
    // Empty text with always set still yields one word, with nothing between its markers.
    if (!chunk.isEmpty() || words.isEmpty())
        words << chunk;
    QByteArray out;
    for (const QByteArray &w : words) {
        if (!out.isEmpty())
            out += separator;
        out += "=?UTF-8?B?" + w.toBase64() + "?=";
    }
    return out;
}

QByteArray buildMessage(const MailMessage &m)
{
    const QByteArray from = singleLine(m.from).trimmed().toUtf8();
    QByteArrayList to;
    for (const QString &address : m.to)
        to << singleLine(address).trimmed().toUtf8();

    QByteArray out;
    out += "From: " + from + "\r\n";
    // The space after each line break marks the next line as a continuation of the same header.
    out += "To: " + to.join(",\r\n ") + "\r\n";
    out += "Subject: " + encodedWords(m.subject) + "\r\n";
    out += "Date: " + rfc2822Date(m.date) + "\r\n";
    out += "Message-ID: <" + QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1() + "@" +
           domainOf(m.from) + ">\r\n";
    out += "MIME-Version: 1.0\r\n";

    // These serve as headers of the message itself when there is no attachment, and as headers of
    // the first part otherwise.
    const QByteArray textHeaders = "Content-Type: text/plain; charset=\"utf-8\"\r\n"
                                   "Content-Transfer-Encoding: base64\r\n";
    const QByteArray text = base64Lines(crlf(m.body));
    // The flag decides, not the data, so an empty attachment is still sent as a part.
    if (!m.hasAttachment) {
        out += textHeaders + "\r\n" + text;
        return out;
    }

    // Base64 never holds "=_", so the boundary cannot occur inside a part.
    const QByteArray boundary = "=_kovantu_" + QUuid::createUuid().toString(QUuid::Id128).toLatin1();
    out += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
    out += "This is a multi-part message in MIME format.\r\n";
    // A delimiter must begin a line. The text either ends with CRLF or is empty after the blank
    // line, so the next delimiter does.
    out += "--" + boundary + "\r\n" + textHeaders + "\r\n" + text;

    // Matching by extension needs only the name, so no such file has to exist on disk.
    const QString type =
        QMimeDatabase().mimeTypeForFile(m.attachmentName, QMimeDatabase::MatchExtension).name();
    // A quote or a backslash would end the quoted name early.
    const bool plainName = isPrintableAscii(m.attachmentName) && !m.attachmentName.contains(QLatin1Char('"')) &&
                           !m.attachmentName.contains(QLatin1Char('\\'));
    // A name such as a"b.txt is printable ASCII and would pass unencoded, so always is set for it.
    const QByteArray name = encodedWords(m.attachmentName, "\r\n ", !plainName);
    out += "--" + boundary + "\r\n";
    out += "Content-Type: " + type.toLatin1() + "; name=\"" + name + "\"\r\n";
    out += "Content-Transfer-Encoding: base64\r\n";
    out += "Content-Disposition: attachment; filename=\"" + name + "\"\r\n\r\n";
    out += base64Lines(m.attachment);
    out += "--" + boundary + "--\r\n";
    return out;
}

} // namespace kovantu::mail
