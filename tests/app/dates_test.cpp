/*
 * Checks the date arithmetic behind a period picker, then the picker frames themselves. Tables of
 * text dates drive the boundary helpers, the presets relative to a given today, and chains of
 * steps in which each result is the input of the next. The frame tests build a small host window,
 * pin today with setToday where a preset depends on it, press buttons by object name and read the
 * host's edits back. Dates are mostly compared as yyyy-MM-dd text, so a failure shows both values
 * in the form the tables use.
 */
#include "app/datehelpers.h"
#include "app/daterange.h"

#include <QDateEdit>
#include <QDir>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kovantu::app;

// Readable QString values in failure messages (found by argument-dependent lookup).
void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

QDate d(const char *text)
{
    // Text that does not match the format gives an invalid QDate rather than an error, and s()
    // turns that into an empty string. A mistyped table date therefore shows up as a mismatch, not
    // as a crash.
    return QDate::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd"));
}

// Readable in failure messages.
std::string s(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd")).toStdString();
}

// ---- date helpers ------------------------------------------------------------------------

struct HelperCase {
    const char *helper;
    // A plain function pointer, so a helper must have exactly this signature to fit in the table.
    QDate (*fn)(const QDate &);
    const char *date;
    const char *expected;
};

// Without this overload GoogleTest would print the parameter as raw bytes, pointers included.
void PrintTo(const HelperCase &c, std::ostream *os)
{
    *os << c.helper << "(" << c.date << ")";
}

class DateHelper : public ::testing::TestWithParam<HelperCase> {};

TEST_P(DateHelper, GivesTheBoundary)
{
    const HelperCase &c = GetParam();
    EXPECT_EQ(s(c.fn(d(c.date))), c.expected);
}

// Expands to two initializers, the helper's name as text and its address, so the name in a failure
// message cannot drift from the function called. H(dateEndOfYear) fills both helper and fn.
#define H(fn) #fn, &fn
// The MonthNstart rows count the given month as the last of N: three months ending with 2024-01-31
// are November, December and January, hence 2023-11-01. In the same way twelve months ending in
// December 2024 start on 2024-01-01, not in December 2023. The other rows sit on leap days, period
// edges and year changes, where an off-by-one would show.
INSTANTIATE_TEST_SUITE_P(Table, DateHelper, ::testing::Values(
    HelperCase{H(dateBeginOfMonth), "2024-02-29", "2024-02-01"},
    HelperCase{H(dateBeginOfMonth), "2023-12-31", "2023-12-01"},
    HelperCase{H(dateEndOfMonth), "2024-02-10", "2024-02-29"},
    HelperCase{H(dateEndOfMonth), "2023-02-10", "2023-02-28"},
    HelperCase{H(dateEndOfMonth), "2023-12-31", "2023-12-31"},
    HelperCase{H(dateEndOfMonth), "2024-04-01", "2024-04-30"},
    HelperCase{H(dateBeginOfQuarter), "2024-01-01", "2024-01-01"},
    HelperCase{H(dateBeginOfQuarter), "2024-05-15", "2024-04-01"},
    HelperCase{H(dateBeginOfQuarter), "2024-09-30", "2024-07-01"},
    HelperCase{H(dateBeginOfQuarter), "2024-12-31", "2024-10-01"},
    HelperCase{H(dateEndOfQuarter), "2024-02-29", "2024-03-31"},
    HelperCase{H(dateEndOfQuarter), "2024-04-01", "2024-06-30"},
    HelperCase{H(dateEndOfQuarter), "2024-09-30", "2024-09-30"},
    HelperCase{H(dateEndOfQuarter), "2024-11-15", "2024-12-31"},
    HelperCase{H(dateBeginOfYear), "2024-07-15", "2024-01-01"},
    HelperCase{H(dateEndOfYear), "2024-02-29", "2024-12-31"},
    HelperCase{H(Month3start), "2024-02-29", "2023-12-01"},
    HelperCase{H(Month3start), "2024-01-31", "2023-11-01"},
    HelperCase{H(Month3start), "2024-05-31", "2024-03-01"},
    HelperCase{H(Month6start), "2024-03-20", "2023-10-01"},
    HelperCase{H(Month6start), "2024-05-31", "2023-12-01"},
    HelperCase{H(Month6start), "2024-06-01", "2024-01-01"},
    HelperCase{H(Month6start), "2024-12-31", "2024-07-01"},
    HelperCase{H(Month12start), "2024-12-05", "2024-01-01"},
    HelperCase{H(Month12start), "2024-05-05", "2023-06-01"},
    HelperCase{H(Month12start), "2024-01-31", "2023-02-01"}));
#undef H

TEST(DateHelpers, InvalidDateGivesInvalidDate)
{
    // The braced list deduces one element type, so a helper with a different signature stops this
    // from compiling. A null QDate is the invalid input, and it has to come out invalid instead of
    // becoming some real date.
    for (auto fn : {&dateBeginOfMonth, &dateEndOfMonth, &dateBeginOfQuarter, &dateEndOfQuarter,
                    &dateBeginOfYear, &dateEndOfYear, &Month3start, &Month6start, &Month12start})
        EXPECT_FALSE(fn(QDate()).isValid());
}

// ---- presets -----------------------------------------------------------------------------

struct PresetCase {
    const char *name;
    DatePreset preset;
    // The day the preset is asked on, passed in as an argument so that the expected period does
    // not depend on the clock.
    const char *today;
    const char *start;
    const char *end;
};

void PrintTo(const PresetCase &c, std::ostream *os)
{
    *os << c.name << " on " << c.today;
}

// The instantiated suite is registered as Table/Preset, so it does not collide with the plain
// TEST(Preset, ...) below.
class Preset : public ::testing::TestWithParam<PresetCase> {};

TEST_P(Preset, GivesThePeriod)
{
    const PresetCase &c = GetParam();
    // Both ends belong to the period: Today gives the same date twice, and a week runs from Monday
    // to Sunday. A Sunday therefore closes its week: on 2024-03-17 this week is 03-11 to 03-17 and
    // last week is 03-04 to 03-10.
    const DateRange r = presetRange(c.preset, d(c.today));
    EXPECT_EQ(s(r.start), c.start);
    EXPECT_EQ(s(r.end), c.end);
}

// 2024-03-17 is a Sunday, 2024-03-11 a Monday, 2025-01-01 a Wednesday.
INSTANTIATE_TEST_SUITE_P(Table, Preset, ::testing::Values(
    PresetCase{"today", DatePreset::Today, "2024-03-01", "2024-03-01", "2024-03-01"},
    PresetCase{"yesterday", DatePreset::Yesterday, "2024-03-01", "2024-02-29", "2024-02-29"},
    PresetCase{"this week on a Sunday", DatePreset::ThisWeek, "2024-03-17", "2024-03-11", "2024-03-17"},
    PresetCase{"this week on a Monday", DatePreset::ThisWeek, "2024-03-11", "2024-03-11", "2024-03-17"},
    PresetCase{"this week over new year", DatePreset::ThisWeek, "2025-01-01", "2024-12-30", "2025-01-05"},
    PresetCase{"last week on a Sunday", DatePreset::LastWeek, "2024-03-17", "2024-03-04", "2024-03-10"},
    PresetCase{"last week over new year", DatePreset::LastWeek, "2025-01-01", "2024-12-23", "2024-12-29"},
    PresetCase{"this month", DatePreset::ThisMonth, "2024-02-10", "2024-02-01", "2024-02-29"},
    PresetCase{"last month", DatePreset::LastMonth, "2024-03-31", "2024-02-01", "2024-02-29"},
    PresetCase{"last month in January", DatePreset::LastMonth, "2024-01-15", "2023-12-01", "2023-12-31"},
    PresetCase{"this quarter", DatePreset::ThisQuarter, "2024-05-20", "2024-04-01", "2024-06-30"},
    PresetCase{"this quarter in Q4", DatePreset::ThisQuarter, "2024-11-15", "2024-10-01", "2024-12-31"},
    PresetCase{"last quarter in January", DatePreset::LastQuarter, "2024-01-15", "2023-10-01", "2023-12-31"},
    PresetCase{"last quarter in May", DatePreset::LastQuarter, "2024-05-01", "2024-01-01", "2024-03-31"},
    PresetCase{"last quarter in August", DatePreset::LastQuarter, "2024-08-31", "2024-04-01", "2024-06-30"},
    PresetCase{"last quarter in December", DatePreset::LastQuarter, "2024-12-31", "2024-07-01", "2024-09-30"},
    PresetCase{"this half in June", DatePreset::ThisHalf, "2024-06-30", "2024-01-01", "2024-06-30"},
    PresetCase{"this half in July", DatePreset::ThisHalf, "2024-07-01", "2024-07-01", "2024-12-31"},
    PresetCase{"last half in March", DatePreset::LastHalf, "2024-03-10", "2023-07-01", "2023-12-31"},
    PresetCase{"last half in September", DatePreset::LastHalf, "2024-09-10", "2024-01-01", "2024-06-30"},
    PresetCase{"this year", DatePreset::ThisYear, "2024-02-29", "2024-01-01", "2024-12-31"},
    PresetCase{"last year from a leap day", DatePreset::LastYear, "2024-02-29", "2023-01-01", "2023-12-31"},
    PresetCase{"last year was leap", DatePreset::LastYear, "2025-03-01", "2024-01-01", "2024-12-31"},
    PresetCase{"all", DatePreset::All, "2024-03-17", "0100-01-01", "9999-12-31"}));

TEST(Preset, WholeRangeSortsAroundEveryStoredDateAsText)
{
    // Hosts compare "yyyy-mm-dd" texts; the range must hold them as "0000-01-01" would.
    const DateRange all = presetRange(DatePreset::All, d("2024-03-17"));
    // s() returns a std::string, so these comparisons go character by character, not by pointer.
    // With zero-padded years text order equals date order: "0100-01-01" sorts before "1900-01-01".
    // The last stored value equals the range's end, which checks that the end is included.
    for (const char *stored : {"1900-01-01", "2024-02-29", "9999-12-31"}) {
        EXPECT_LE(s(all.start), stored);
        EXPECT_GE(s(all.end), stored);
    }
    EXPECT_FALSE(QDate(0, 1, 1).isValid()); // why the range cannot start at year 0
}

// ---- steps -------------------------------------------------------------------------------

struct Step {
    DateStep step;
    // The sign says which way to go: +1 forward, -1 back.
    int direction;
    const char *start;
    const char *end;
};

struct StepCase {
    const char *name;
    const char *start;
    const char *end;
    std::vector<Step> steps; // applied in order, each with the period it should give
};

void PrintTo(const StepCase &c, std::ostream *os)
{
    *os << c.name;
}

class Steps : public ::testing::TestWithParam<StepCase> {};

TEST_P(Steps, MoveThePeriod)
{
    // The result of a step is fed into the next one instead of restarting from the case's dates,
    // so the chain shows what a shortened day turns into later. The counter n starts at 0 and
    // tells which step of the chain failed.
    const StepCase &c = GetParam();
    DateRange period{d(c.start), d(c.end)};
    int n = 0;
    for (const Step &step : c.steps) {
        period = stepRange(period, step.step, step.direction);
        EXPECT_EQ(s(period.start), step.start) << "after step " << n;
        EXPECT_EQ(s(period.end), step.end) << "after step " << n;
        ++n;
    }
}

// A date on the last day of its month stays on the last day after a month-based step, and a day
// the target month lacks is cut to its last day. Steps are therefore not always reversible:
// 2024-03-30 plus half a year is 2024-09-30, a month end, so the step back gives 2024-03-31. Start
// and end move separately, so the length of the period may change, as when 01-15 to 01-31 becomes
// 02-15 to 02-29.
INSTANTIATE_TEST_SUITE_P(Table, Steps, ::testing::Values(
    StepCase{"day back over a leap day", "2024-03-01", "2024-03-01",
             {{DateStep::Day, -1, "2024-02-29", "2024-02-29"},
              {DateStep::Day, +1, "2024-03-01", "2024-03-01"}}},
    StepCase{"week forward over new year", "2024-12-30", "2025-01-05",
             {{DateStep::Week, +1, "2025-01-06", "2025-01-12"},
              {DateStep::Week, -1, "2024-12-30", "2025-01-05"}}},
    StepCase{"month forward keeps the month end", "2024-01-15", "2024-01-31",
             {{DateStep::Month, +1, "2024-02-15", "2024-02-29"},
              {DateStep::Month, +1, "2024-03-15", "2024-03-31"}}},
    StepCase{"a cut day becomes a month end", "2024-01-30", "2024-01-30",
             {{DateStep::Month, +1, "2024-02-29", "2024-02-29"},
              {DateStep::Month, +1, "2024-03-31", "2024-03-31"}}},
    StepCase{"month back", "2024-03-28", "2024-03-30",
             {{DateStep::Month, -1, "2024-02-28", "2024-02-29"}}},
    StepCase{"quarter back from a quarter end", "2024-04-01", "2024-06-30",
             {{DateStep::Quarter, -1, "2024-01-01", "2024-03-31"},
              {DateStep::Quarter, +1, "2024-04-01", "2024-06-30"}}},
    StepCase{"half year forward", "2024-03-30", "2024-08-31",
             {{DateStep::HalfYear, +1, "2024-09-30", "2025-02-28"},
              {DateStep::HalfYear, -1, "2024-03-31", "2024-08-31"}}},
    StepCase{"year back and forward over leap days", "2023-03-01", "2024-02-29",
             {{DateStep::Year, -1, "2022-03-01", "2023-02-28"},
              {DateStep::Year, +1, "2023-03-01", "2024-02-29"}}}));

TEST(Steps, MonthStepIsNotQDateAddMonths)
{
    // QDate::addMonths would keep the day number and give 2024-03-29 here. The next line shows
    // that 28 February of a leap year is no month end and keeps its day, while 2023-02-28 is one
    // and lands on 2024-02-29.
    EXPECT_EQ(s(addMonthsKeepingMonthEnd(d("2024-02-29"), 1)), "2024-03-31");
    EXPECT_EQ(s(addMonthsKeepingMonthEnd(d("2024-02-28"), 1)), "2024-03-28");
    EXPECT_EQ(s(addMonthsKeepingMonthEnd(d("2023-02-28"), 12)), "2024-02-29");
}

// ---- frames ------------------------------------------------------------------------------

// A host window with the period edits the frames write and a search button that counts.
struct Host : QWidget {
    // These initializers call edit() while the object is still being built. That works because the
    // QWidget base is already complete and edit() touches none of the members declared here. The
    // edits are children of the host, which deletes them.
    QDateEdit *startdate = edit("startdate", "2024-01-15");
    QDateEdit *enddate = edit("enddate", "2024-01-31");
    QDateEdit *startdate2 = edit("startdate2", "2023-01-15");
    QDateEdit *enddate2 = edit("enddate2", "2023-01-31");
    QPushButton *btn_view = new QPushButton(QStringLiteral("조회"), this);
    int searches = 0;
    QString searchedFrom; // the start the search saw

    Host()
    {
        auto *layout = new QVBoxLayout(this);
        for (QWidget *w : std::initializer_list<QWidget *>{startdate, enddate, startdate2, enddate2,
                                                           btn_view})
            layout->addWidget(w);
        btn_view->setObjectName(QStringLiteral("btn_view"));
        // Records the start edit's text at the moment of the click, so a test can tell whether a
        // frame wrote the dates before it started the search.
        QObject::connect(btn_view, &QPushButton::clicked, this, [this] {
            ++searches;
            searchedFrom = startdate->text();
        });
        resize(400, 400);
    }

    QDateEdit *edit(const char *name, const char *date)
    {
        auto *e = new QDateEdit(d(date), this);
        e->setObjectName(QString::fromLatin1(name));
        // Fixes what text() returns, so the tests can compare it with literals whatever the
        // locale.
        e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        return e;
    }
};

// Must return void because ASSERT_NE leaves by a plain return. That ends only this helper: after a
// missing button the calling test goes on and its later checks fail too.
void click(QWidget *frame, const char *button)
{
    auto *b = frame->findChild<QPushButton *>(QString::fromLatin1(button));
    ASSERT_NE(b, nullptr) << button;
    QTest::mouseClick(b, Qt::LeftButton);
}

void saveShot(QWidget *w, const QString &file)
{
    // Pictures go to a folder under the current directory, and one with the same name is
    // overwritten on the next run.
    const QString shots = QDir::current().absoluteFilePath(QStringLiteral("screenshots"));
    QDir().mkpath(shots);
    EXPECT_TRUE(w->grab().save(shots + QLatin1Char('/') + file));
}

TEST(DateFrame, PresetAndStepButtonsWriteTheHostAndClose)
{
    Host host;
    // The frame is given pointers into the host, so the host is declared first and is destroyed
    // last.
    TPublicDate1_f frame(host.startdate, host.enddate, &host);
    frame.setToday([] { return d("2024-03-17"); }); // a Sunday
    host.show();
    EXPECT_FALSE(frame.isVisible()) << "the panel waits for the date button";

    frame.OpenDate();
    ASSERT_TRUE(frame.isVisible());
    saveShot(&frame, QStringLiteral("daterange.png"));
    click(&frame, "WeekBtn");
    EXPECT_EQ(host.startdate->text(), QStringLiteral("2024-03-11"));
    EXPECT_EQ(host.enddate->text(), QStringLiteral("2024-03-17"));
    EXPECT_FALSE(frame.isVisible());
    EXPECT_EQ(host.startdate2->text(), QStringLiteral("2023-01-15")) << "second period untouched";

    // Each opening takes the host's period, which the user may have typed meanwhile.
    host.startdate->setDate(d("2024-01-15"));
    host.enddate->setDate(d("2024-01-31"));
    // The first round moves the end from 01-31 to 02-29. The second reaches 03-31 only if the
    // frame reads the host's edits again on opening and still treats 02-29 as a month end. Each
    // click also closes the frame, hence the OpenDate in each round.
    for (const char *end : {"2024-02-29", "2024-03-31"}) {
        frame.OpenDate();
        click(&frame, "NextMonth");
        EXPECT_EQ(host.enddate->text(), QString::fromLatin1(end));
    }
    EXPECT_EQ(host.startdate->text(), QStringLiteral("2024-03-15"));
    // This frame was given no search button, so applying a period must not trigger a search. It
    // has no whole-range button either, unlike the variant in the next test.
    EXPECT_EQ(host.searches, 0);
    EXPECT_EQ(frame.findChild<QPushButton *>(QStringLiteral("cxButton1")), nullptr);
}

TEST(DateFrame, SearchingVariantSearchesOnceAfterWritingAndOffersTheWholeRange)
{
    Host host;
    TpublicDate2_f frame(host.startdate, host.enddate, host.btn_view, &host);
    frame.setToday([] { return d("2024-03-17"); });
    host.show();

    frame.show();
    saveShot(&frame, QStringLiteral("daterange2.png"));
    click(&frame, "cxButton1");
    EXPECT_EQ(host.searches, 1);
    // Proves the order: the dates are written first and the search button is clicked afterwards.
    // In the other order the search would have seen 2024-01-15.
    EXPECT_EQ(host.searchedFrom, QStringLiteral("0000-01-01"));
    EXPECT_EQ(host.startdate->text(), QStringLiteral("0000-01-01"));
    // The edit shows year 0 while its date is allDatesStart(), because QDate has no year 0. Code
    // reading text() and code reading date() therefore get different values for the whole range.
    EXPECT_EQ(host.startdate->date(), allDatesStart());
    EXPECT_EQ(host.enddate->text(), QStringLiteral("9999-12-31"));
    EXPECT_FALSE(frame.isVisible());

    frame.show();
    // Called directly in place of real focus, so this test does not depend on the window becoming
    // active.
    frame.FrameEnter();
    click(&frame, "TodayBtn");
    EXPECT_EQ(host.searches, 2);
    EXPECT_EQ(host.searchedFrom, QStringLiteral("2024-03-17"));
    EXPECT_EQ(host.enddate->text(), QStringLiteral("2024-03-17"));
}

TEST(DateFrame, SecondPeriodVariantWritesOnlyTheSecondPeriod)
{
    Host host;
    // Never opened: it is here to show that using the second frame neither opens the first one nor
    // changes its period.
    TPublicDate1_f first(host.startdate, host.enddate, &host);
    TPublicDate3_f second(host.startdate2, host.enddate2, &host);
    second.setToday([] { return d("2024-03-17"); });
    host.show();

    second.OpenDate();
    click(&second, "LastYearBtn");
    EXPECT_EQ(host.startdate2->text(), QStringLiteral("2023-01-01"));
    EXPECT_EQ(host.enddate2->text(), QStringLiteral("2023-12-31"));
    EXPECT_EQ(host.startdate->text(), QStringLiteral("2024-01-15"));
    EXPECT_EQ(host.enddate->text(), QStringLiteral("2024-01-31"));
    EXPECT_FALSE(first.isVisible());
}

TEST(DateFrame, FocusEnteringLoadsThePeriodAndLeavingClosesWithoutWriting)
{
    Host host;
    TPublicDate1_f frame(host.startdate, host.enddate, &host);
    host.show();
    host.activateWindow();
    // Focus events reach widgets only in an active window, so without this wait the setFocus calls
    // below could do nothing. If activation fails, the test stops here instead of reporting
    // misleading date mismatches.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));

    host.startdate->setDate(d("2022-05-05"));
    frame.show();
    // Focus on a button inside the frame is enough to load the period; OpenDate is not called
    // here.
    frame.TodayBtn->setFocus();
    EXPECT_EQ(frame.fEdt_Start->date(), d("2022-05-05"));

    frame.fEdt_Start->setDate(d("2020-01-01")); // a period the user never applied
    // Moving focus to a widget outside the frame must hide it and drop the edited start, so the
    // host keeps 2022-05-05.
    host.btn_view->setFocus();
    EXPECT_FALSE(frame.isVisible());
    EXPECT_EQ(host.startdate->text(), QStringLiteral("2022-05-05"));
    EXPECT_EQ(host.enddate->text(), QStringLiteral("2024-01-31"));
}

} // namespace
