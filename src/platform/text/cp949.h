#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace kovantu::text {

// Column widths of the business database are counted in bytes of the Korean ANSI code page
// (CP949): one byte for ASCII, two for Hangul and the other double-byte characters.
//
// A character that CP949 cannot represent (an emoji, a rare CJK ideograph) is kept as it is
// and counted as one byte, the width of the '?' the code page would put in its place; the
// database stores UTF-8, so nothing is lost. A surrogate pair is never split.

// Bytes the text occupies in CP949.
int cp949Width(const QString &text);

// The longest prefix of text whose CP949 width is at most maxBytes; a two-byte character
// that would straddle the limit is dropped whole.
QString cutCp949(const QString &text, int maxBytes);

// CP949 bytes of text; characters without a CP949 form become '?'.
QByteArray toCp949(const QString &text);
QString fromCp949(const QByteArray &bytes);

// The first character of text that CP949 has no form for (toCp949 would send it as '?').
std::optional<char32_t> firstWithoutCp949(const QString &text);

} // namespace kovantu::text
