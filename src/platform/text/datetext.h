#pragma once

#include <QDate>
#include <QString>
#include <QTime>

namespace kovantu::text {

// Dates are stored as "yyyy-mm-dd" and compared as text; a month is its first seven characters.
// Date edits show and parse the same form.
inline const QString kDateFormat = QStringLiteral("yyyy-MM-dd");
QString dateText(const QDate &date);
QString timeText(const QTime &time);
// An invalid QDate when the text is not a real "yyyy-mm-dd" date.
QDate parseDateText(const QString &text);
QString monthOf(const QString &dateText);

} // namespace kovantu::text
