// The date columns of the dated reports: ISO weeks across year ends, Roman weekdays from Monday.
#include "reports/frame/datesplit.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <ostream>

using namespace kovantu::reports;

namespace {

struct Case {
    const char *date, *year, *month, *day, *weeknum, *week, *yearmonth;
};

void PrintTo(const Case &c, std::ostream *os)
{
    *os << '"' << c.date << '"';
}

class DateSplitTable : public ::testing::TestWithParam<Case> {};

TEST_P(DateSplitTable, GivesEveryPart)
{
    const Case &c = GetParam();
    const DateSplit s = splitDate(QString::fromLatin1(c.date));
    EXPECT_EQ(s.year, QString::fromUtf8(c.year));
    EXPECT_EQ(s.month, QString::fromUtf8(c.month));
    EXPECT_EQ(s.day, QString::fromUtf8(c.day));
    EXPECT_EQ(s.weeknum, QString::fromUtf8(c.weeknum));
    EXPECT_EQ(s.week, QString::fromUtf8(c.week));
    EXPECT_EQ(s.date, QString::fromLatin1(c.date));
    EXPECT_EQ(s.yearmonth, QString::fromUtf8(c.yearmonth));
}

INSTANTIATE_TEST_SUITE_P(
    Dates, DateSplitTable,
    ::testing::Values(
        // A Sunday that belongs to the last week of the year before.
        Case{"2021-01-03", "2021", "01", "03", "2020년 53주", "Ⅶ 일요일", "2021-01"},
        Case{"2021-01-04", "2021", "01", "04", "2021년 01주", "Ⅰ 월요일", "2021-01"},
        // A Monday in the first week of the next year.
        Case{"2024-12-30", "2024", "12", "30", "2025년 01주", "Ⅰ 월요일", "2024-12"},
        Case{"2024-01-29", "2024", "01", "29", "2024년 05주", "Ⅰ 월요일", "2024-01"},
        Case{"2024-02-29", "2024", "02", "29", "2024년 09주", "Ⅳ 목요일", "2024-02"},
        Case{"2026-12-19", "2026", "12", "19", "2026년 51주", "Ⅵ 토요일", "2026-12"},
        // Not a date: the cut parts as they are, no week.
        Case{"2024-13-45", "2024", "13", "45", "", "", "2024-13"},
        Case{"", "", "", "", "", "", ""}),
    [](const ::testing::TestParamInfo<Case> &info) {
        std::string name = *info.param.date ? info.param.date : "empty";
        std::erase(name, '-');
        return "d" + name;
    });

TEST(DateSplit, WeekdayNumeralsSortMondayFirst)
{
    QStringList week;
    for (int d = 1; d <= 7; ++d)
        week << weekdayText(QStringLiteral("2024-01-%1").arg(d, 2, 10, QLatin1Char('0')));
    QStringList sorted = week;
    sorted.sort();
    EXPECT_EQ(week, sorted) << "2024-01-01 is a Monday";
    EXPECT_EQ(week.constFirst(), QString::fromUtf8("Ⅰ 월요일"));
    EXPECT_EQ(week.constLast(), QString::fromUtf8("Ⅶ 일요일"));
}

} // namespace
