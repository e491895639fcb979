/*
 * Converts dates and times to text and back, an invalid value becoming empty text.
 */
#include "platform/text/datetext.h"

namespace kovantu::text {

QString dateText(const QDate &date)
{
    return date.isValid() ? date.toString(kDateFormat) : QString();
}

QString timeText(const QTime &time)
{
    return time.isValid() ? time.toString(QStringLiteral("HH:mm:ss")) : QString();
}

QDate parseDateText(const QString &text)
{
    if (text.size() != 10)
        return {};
    return QDate::fromString(text, kDateFormat);
}

QString monthOf(const QString &dateText)
{
    // Cuts without parsing: 2024-03-15 gives 2024-03, and shorter text comes back whole.
    return dateText.left(7);
}

} // namespace kovantu::text
