#pragma once

#include <QString>
#include <QStringView>

namespace kovantu::reports {

// The date columns every dated report shows, all texts made from a "yyyy-mm-dd" text; a text
// too short for a part gives that part empty.
struct DateSplit {
    QString year;      // "2024"
    QString month;     // "01"
    QString day;       // "29"
    QString weeknum;   // ISO 8601 week: "2024년 05주" (2024-12-30: "2025년 01주")
    QString week;      // "Ⅰ 월요일" … "Ⅶ 일요일"
    QString date;      // the text itself
    QString yearmonth; // "2024-01"
};

DateSplit splitDate(QStringView date);
// The ISO week text of a "yyyy-mm-dd" text; empty when it is no date.
QString isoWeekText(QStringView date);
// The Roman weekday numeral from Monday, a blank and the day's name; empty when it is no date.
QString weekdayText(QStringView date);

} // namespace kovantu::reports
