#pragma once

#include <QString>

#include <optional>

namespace kovantu::text {

// The first character an XML 1.0 document cannot carry, raw or as a reference: a control other
// than tab and the line breaks, a lone surrogate, U+FFFE or U+FFFF. Nothing when every
// character can be written.
inline std::optional<char32_t> firstNonXmlCharacter(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text.at(i).unicode();
        if (QChar::isHighSurrogate(u) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        if ((u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r') || QChar::isSurrogate(u) || u == 0xFFFE
            || u == 0xFFFF)
            return char32_t(u);
    }
    return std::nullopt;
}

// "U+FFFF": a code point as the messages name it.
inline QString codePointName(char32_t cp)
{
    return QStringLiteral("U+%1").arg(uint(cp), 4, 16, QLatin1Char('0')).toUpper();
}

} // namespace kovantu::text
