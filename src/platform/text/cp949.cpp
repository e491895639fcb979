#include "platform/text/cp949.h"

#include <QList>

#include <iconv.h>

#include <cerrno>
#include <stdexcept>

namespace kovantu::text {
namespace {

// One converter per thread; iconv descriptors carry state and are not thread-safe.
class Converter {
public:
    Converter(const char *to, const char *from) : cd_(iconv_open(to, from))
    {
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error("iconv: CP949 conversion is not available");
    }
    ~Converter() { iconv_close(cd_); }
    Converter(const Converter &) = delete;
    Converter &operator=(const Converter &) = delete;

    // Converts in; returns false when a character has no form in the target set.
    bool convert(const QByteArray &in, QByteArray &out)
    {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        out.resize(in.size() * 2 + 8);
        char *src = const_cast<char *>(in.constData());
        size_t srcLeft = size_t(in.size());
        char *dst = out.data();
        size_t dstLeft = size_t(out.size());
        const size_t rc = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
        out.resize(out.size() - int(dstLeft));
        return rc != size_t(-1);
    }

private:
    iconv_t cd_;
};

Converter &toCp949Converter()
{
    thread_local Converter c("CP949", "UTF-8");
    return c;
}

Converter &fromCp949Converter()
{
    thread_local Converter c("UTF-8", "CP949");
    return c;
}

// Width of one code point in CP949: 0 for the second half of nothing, 1 or 2.
int codePointWidth(char32_t cp)
{
    if (cp < 0x80)
        return 1;
    if (cp >= 0xAC00 && cp <= 0xD7A3) // every modern Hangul syllable is in CP949
        return 2;
    QByteArray out;
    const QByteArray in = QString::fromUcs4(&cp, 1).toUtf8();
    if (!toCp949Converter().convert(in, out))
        return 1;
    return int(out.size());
}

} // namespace

int cp949Width(const QString &text)
{
    int width = 0;
    for (char32_t cp : text.toUcs4())
        width += codePointWidth(cp);
    return width;
}

QString cutCp949(const QString &text, int maxBytes)
{
    if (maxBytes <= 0)
        return {};
    if (text.size() * 2 <= maxBytes) // even all double-byte it fits
        return text;
    int width = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const bool pair = text.at(i).isHighSurrogate() && i + 1 < text.size()
                          && text.at(i + 1).isLowSurrogate();
        const char32_t cp = pair ? QChar::surrogateToUcs4(text.at(i), text.at(i + 1))
                                 : char32_t(text.at(i).unicode());
        const int w = codePointWidth(cp);
        if (width + w > maxBytes)
            break;
        width += w;
        i += pair ? 2 : 1;
    }
    return text.left(i);
}

QByteArray toCp949(const QString &text)
{
    QByteArray result;
    QByteArray out;
    for (char32_t cp : text.toUcs4()) {
        if (cp < 0x80) {
            result.append(char(cp));
            continue;
        }
        if (toCp949Converter().convert(QString::fromUcs4(&cp, 1).toUtf8(), out))
            result.append(out);
        else
            result.append('?');
    }
    return result;
}

std::optional<char32_t> firstWithoutCp949(const QString &text)
{
    QByteArray out;
    for (char32_t cp : text.toUcs4()) {
        if (cp < 0x80 || (cp >= 0xAC00 && cp <= 0xD7A3))
            continue;
        // A lone surrogate comes out of toUcs4 as U+FFFD, which CP949 lacks too.
        if (!toCp949Converter().convert(QString::fromUcs4(&cp, 1).toUtf8(), out))
            return cp;
    }
    return std::nullopt;
}

QString fromCp949(const QByteArray &bytes)
{
    QByteArray out;
    if (!fromCp949Converter().convert(bytes, out))
        return QString::fromUtf8(out) + QChar(QChar::ReplacementCharacter);
    return QString::fromUtf8(out);
}

} // namespace kovantu::text
