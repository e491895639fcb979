/*
 * Cuts a date text into the texts of the dated report columns. Year, month and day are taken by
 * position without a check, while the week and weekday need a real date and come out empty
 * otherwise.
 */
#include "reports/frame/datesplit.h"

#include <QDate>

namespace kovantu::reports {

namespace {

QDate parsed(QStringView date)
{
    // Only the first ten characters count, so a time after the date does no harm.
    return date.size() >= 10 ? QDate::fromString(date.left(10).toString(), Qt::ISODate) : QDate();
}

} // namespace

QString isoWeekText(QStringView date)
{
    const QDate d = parsed(date);
    if (!d.isValid())
        return {};
    int year = 0;
    // The week's own year is taken, not the date's: 2021-01-01 lies in week 53 of 2020.
    const int week = d.weekNumber(&year);
    return QStringLiteral("%1년 %2주").arg(year).arg(week, 2, 10, QLatin1Char('0'));
}

QString weekdayText(QStringView date)
{
    static const QString names[] = {
        QStringLiteral("Ⅰ 월요일"), QStringLiteral("Ⅱ 화요일"), QStringLiteral("Ⅲ 수요일"), QStringLiteral("Ⅳ 목요일"),
        QStringLiteral("Ⅴ 금요일"), QStringLiteral("Ⅵ 토요일"), QStringLiteral("Ⅶ 일요일")};
    const QDate d = parsed(date);
    // dayOfWeek runs from 1 for Monday to 7 for Sunday, hence the minus one.
    return d.isValid() ? names[d.dayOfWeek() - 1] : QString();
}

DateSplit splitDate(QStringView date)
{
    DateSplit s;
    s.date = date.toString();
    s.year = date.mid(0, 4).toString();
    s.month = date.size() >= 7 ? date.mid(5, 2).toString() : QString();
    s.day = date.size() >= 10 ? date.mid(8, 2).toString() : QString();
    s.weeknum = isoWeekText(date);
    s.week = weekdayText(date);
    s.yearmonth = date.mid(0, 7).toString();
    return s;
}

} // namespace kovantu::reports
