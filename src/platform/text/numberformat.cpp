/*
 * Turns doubles into grouped decimal text and rounds them half away from zero. Formatting and
 * numeric rounding share one digit routine, so a value shown and a value computed round the same
 * way. The named formats are a thin layer that picks decimal counts for formatNumber, and whole
 * numbers take a shorter path that must yield the same text as the long one. The currency formats
 * are derived from the plain ones, so a decimals setting is parsed in one place. No state is kept
 * between calls.
 */
#include "platform/text/numberformat.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

namespace kovantu::text {
namespace {

// Digits of |value| rounded half up at `decimals` places, as integer and fraction text.
// The value is first read at 15 significant digits, the precision a double holds for
// certain, so binary noise (1.005 stored as 1.00499999...) does not decide the rounding.
void roundedDigits(double value, int decimals, QString &integerPart, QString &fractionPart)
{
    // The sign is dropped here and put back by the callers. 1.005 prints as 1.00500000000000e+00,
    // which gives the digits 100500000000000 and exponent 0.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(value));
    const QString text = QString::fromLatin1(buf);
    const qsizetype e = text.indexOf('e');
    QString digits = text.left(1) + text.mid(2, e - 2); // 15 digits, point after the first
    const int exponent = text.mid(e + 1).toInt();
    // Place the point: value = digits[0].digits[1..] * 10^exponent.
    int pointAt = exponent + 1;
    // Below 1 the zeros after the point are made explicit: 0.05 has exponent -2 and pointAt -1, so
    // one zero goes in front and the digits read 0500... from the point on.
    if (pointAt <= 0) {
        digits.prepend(QString(-pointAt, QLatin1Char('0')));
        pointAt = 0;
    }
    // One digit past the last kept place must exist, since it decides the rounding below.
    while (digits.size() < pointAt + decimals + 1)
        digits.append('0');
    QString kept = digits.left(pointAt + decimals);
    // A carry runs left over nines: 9.995 at two decimals keeps 999 and sees a 5, so kept turns to
    // 000, gains a 1 in front, and the moved point gives 10 and 00. For 0.5 at no decimals kept is
    // empty and the same step gives 1.
    if (digits.at(pointAt + decimals) >= QLatin1Char('5')) {
        qsizetype i = kept.size() - 1;
        for (; i >= 0; --i) {
            if (kept[i] != QLatin1Char('9')) {
                kept[i] = QChar(kept[i].unicode() + 1);
                break;
            }
            kept[i] = QLatin1Char('0');
        }
        if (i < 0) {
            kept.prepend('1');
            ++pointAt;
        }
    }
    integerPart = kept.left(pointAt);
    fractionPart = kept.mid(pointAt);
    while (integerPart.size() > 1 && integerPart.startsWith('0'))
        integerPart.remove(0, 1);
    if (integerPart.isEmpty())
        integerPart = QStringLiteral("0");
}

// A comma goes in where the count of digits left is a multiple of three: 1234567 has seven, so
// commas fall before the second and the fifth. Expects bare digits without a sign.
QString grouped(const QString &digits)
{
    QString out;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out.append(',');
        out.append(digits.at(i));
    }
    return out;
}

// A whole number below 10^15 (most amounts) is exact in a double and needs no rounding: its
// digits are written straight, as the rounding below would give them, without its texts.
QString wholeNumber(double value, int fixed)
{
    // Filled from the end backwards, as the digits come out lowest first. The longest text, 15
    // digits with four commas, a sign, a point and three zeros, takes 24 places.
    char16_t buffer[32];
    char16_t *const end = buffer + std::size(buffer);
    char16_t *p = end;
    for (int i = 0; i < fixed; ++i)
        *--p = u'0';
    if (fixed > 0)
        *--p = u'.';
    auto n = static_cast<quint64>(std::fabs(value));
    int digits = 0;
    // The body runs once even for 0, which must still show a digit.
    do {
        if (digits > 0 && digits % 3 == 0)
            *--p = u',';
        *--p = char16_t(u'0' + n % 10);
        n /= 10;
        ++digits;
    } while (n != 0);
    if (value < 0)
        *--p = u'-';
    return QString(reinterpret_cast<const QChar *>(p), qsizetype(end - p));
}

} // namespace

QString formatNumber(double value, int fixed, int optional)
{
    if (!std::isfinite(value))
        return QStringLiteral("0");
    // The optional decimals can be ignored here: a whole number has only zeros there, and they
    // would be dropped. Negative zero also comes this way and gets no sign, as it is not below 0.
    if (fixed >= 0 && fixed <= 3 && std::fabs(value) < 1e15 && value == std::trunc(value))
        return wholeNumber(value, fixed);
    QString integerPart;
    QString fractionPart;
    roundedDigits(value, fixed + optional, integerPart, fractionPart);
    while (fractionPart.size() > fixed && fractionPart.endsWith('0'))
        fractionPart.chop(1);
    // Judged after rounding: -0.004 at two decimals has become 0.00 and must not show as -0.00.
    const bool zero = integerPart == QLatin1String("0")
                      && std::all_of(fractionPart.begin(), fractionPart.end(),
                                     [](QChar c) { return c == QLatin1Char('0'); });
    QString out = grouped(integerPart);
    if (!fractionPart.isEmpty())
        out += QLatin1Char('.') + fractionPart;
    if (value < 0 && !zero)
        out.prepend('-');
    return out;
}

bool hasFixedDecimals(NumberFormat format)
{
    return format != NumberFormat::format_s1 && format != NumberFormat::format_s2 && format != NumberFormat::format_s3;
}

QString formatValue(NumberFormat format, double value)
{
    switch (format) {
    case NumberFormat::format_0:
    case NumberFormat::FormatCurrency0:
        return formatNumber(value, 0);
    case NumberFormat::format_1:
    case NumberFormat::FormatCurrency1:
        return formatNumber(value, 1);
    case NumberFormat::format_2:
    case NumberFormat::FormatCurrency2:
        return formatNumber(value, 2);
    case NumberFormat::format_3:
    case NumberFormat::FormatCurrency3:
        return formatNumber(value, 3);
    case NumberFormat::format_s1:
        return formatNumber(value, 0, 1);
    case NumberFormat::format_s2:
        return formatNumber(value, 0, 2);
    case NumberFormat::format_s3:
        return formatNumber(value, 0, 3);
    case NumberFormat::format_percent:
        // The ratio is scaled before rounding, so 0.1234 shows as 12.34%.
        return formatNumber(value * 100.0, 2) + QLatin1Char('%');
    }
    return formatNumber(value, 0);
}

QString nullText(NumberFormat format)
{
    switch (format) {
    case NumberFormat::format_0:
    case NumberFormat::format_s1:
    case NumberFormat::format_s2:
    case NumberFormat::format_s3:
        return QStringLiteral("0");
    default:
        return {};
    }
}

NumberFormat decimalsFormat(const QString &decimalsSetting)
{
    const QString s = decimalsSetting.trimmed();
    if (s == QLatin1String("1"))
        return NumberFormat::format_1;
    if (s == QLatin1String("2"))
        return NumberFormat::format_2;
    if (s == QLatin1String("3"))
        return NumberFormat::format_3;
    return NumberFormat::format_0;
}

NumberFormat currencyFormat(const QString &decimalsSetting)
{
    switch (decimalsFormat(decimalsSetting)) {
    case NumberFormat::format_1:
        return NumberFormat::FormatCurrency1;
    case NumberFormat::format_2:
        return NumberFormat::FormatCurrency2;
    case NumberFormat::format_3:
        return NumberFormat::FormatCurrency3;
    default:
        return NumberFormat::FormatCurrency0;
    }
}

double roundHalfAway(double value, int decimals)
{
    // Unlike formatNumber, which shows 0 for them, infinities and NaN pass through unchanged.
    if (!std::isfinite(value))
        return value;
    QString integerPart;
    QString fractionPart;
    roundedDigits(value, decimals, integerPart, fractionPart);
    // Reading the rounded digits back gives the double nearest to them: 2.675 at two decimals
    // yields 2 and 68, so 2.68.
    const double magnitude = (integerPart + QLatin1Char('.') + fractionPart).toDouble();
    return value < 0 ? -magnitude : magnitude;
}

} // namespace kovantu::text
