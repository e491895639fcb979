/*
 * Works out date periods from presets and steps, and offers them in a pop-up panel of buttons over
 * a host window. presetRange and stepRange only calculate; PublicDateFrame feeds them the current
 * day or the dates of two hidden working edits. The result goes through the working edits into the
 * host's edits, then the host's search button is clicked if there is one, and the panel hides.
 * Opening the panel copies the host's dates in first, so a step counts from what the host holds.
 * The classes at the end only fix the height, the search button and the whole-range choice.
 */
#include "app/daterange.h"

#include "app/datehelpers.h"
#include "platform/text/datetext.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateEdit>
#include <QGridLayout>
#include <QPushButton>
#include <QStyle>

namespace kovantu::app {

QDate allDatesStart()
{
    // This exact date also serves as a marker: writeHostDate compares with it to recognise the
    // start of the whole range.
    return QDate(100, 1, 1);
}

QDate allDatesEnd()
{
    return QDate(9999, 12, 31);
}

QString allDatesStartText()
{
    // QDate has no year 0, so this exists only as a text shown in place of the date.
    return QStringLiteral("0000-01-01");
}

DateRange presetRange(DatePreset preset, const QDate &today)
{
    // dayOfWeek runs from 1 for Monday to 7 for Sunday, so a Sunday goes back six days and belongs
    // to the week that it ends.
    const QDate monday = today.addDays(1 - today.dayOfWeek());
    const int year = today.year();
    const bool firstHalf = today.month() <= 6;
    switch (preset) {
    case DatePreset::Today:
        return {today, today};
    case DatePreset::Yesterday:
        return {today.addDays(-1), today.addDays(-1)};
    case DatePreset::ThisWeek:
        return {monday, monday.addDays(6)};
    case DatePreset::LastWeek:
        return {monday.addDays(-7), monday.addDays(-1)};
    case DatePreset::ThisMonth:
        return {dateBeginOfMonth(today), dateEndOfMonth(today)};
    case DatePreset::LastMonth: {
        // The day before the 1st lies in the previous month, across a year end too: 15 January
        // 2024 gives 31 December 2023, and from that 1 December.
        const QDate end = dateBeginOfMonth(today).addDays(-1);
        return {dateBeginOfMonth(end), end};
    }
    case DatePreset::ThisQuarter:
        return {dateBeginOfQuarter(today), dateEndOfQuarter(today)};
    case DatePreset::LastQuarter: {
        // The same step by quarters: a day in May goes to 1 April, then 31 March, and the start
        // becomes 1 January.
        const QDate end = dateBeginOfQuarter(today).addDays(-1);
        return {dateBeginOfQuarter(end), end};
    }
    case DatePreset::ThisHalf:
        return firstHalf ? DateRange{QDate(year, 1, 1), QDate(year, 6, 30)}
                         : DateRange{QDate(year, 7, 1), QDate(year, 12, 31)};
    case DatePreset::LastHalf:
        // In the first half the previous one lies in the year before: March 2024 gives July to
        // December 2023.
        return firstHalf ? DateRange{QDate(year - 1, 7, 1), QDate(year - 1, 12, 31)}
                         : DateRange{QDate(year, 1, 1), QDate(year, 6, 30)};
    case DatePreset::ThisYear:
        return {QDate(year, 1, 1), QDate(year, 12, 31)};
    case DatePreset::LastYear:
        return {QDate(year - 1, 1, 1), QDate(year - 1, 12, 31)};
    case DatePreset::All:
        return {allDatesStart(), allDatesEnd()};
    }
    return {};
}

QDate addMonthsKeepingMonthEnd(const QDate &date, int months)
{
    if (!date.isValid())
        return {};
    // A month end stays a month end: 28 February 2023 plus one month is 31 March, where addMonths
    // alone would give 28 March. Going through the 1st keeps the day from being cut on the way.
    if (date.day() == date.daysInMonth())
        return dateEndOfMonth(dateBeginOfMonth(date).addMonths(months));
    return date.addMonths(months); // keeps the day, cut to the target month's length
}

// Moves both ends independently; direction is 1 or -1 in the button table and sets the sign. Day
// and week steps keep the period's length, month steps may not: 1 to 31 January becomes 1 to 28
// February in a common year.
DateRange stepRange(const DateRange &period, DateStep step, int direction)
{
    const auto days = [&](int n) {
        return DateRange{period.start.addDays(n * direction), period.end.addDays(n * direction)};
    };
    const auto months = [&](int n) {
        return DateRange{addMonthsKeepingMonthEnd(period.start, n * direction),
                         addMonthsKeepingMonthEnd(period.end, n * direction)};
    };
    switch (step) {
    case DateStep::Day:
        return days(1);
    case DateStep::Week:
        return days(7);
    case DateStep::Month:
        return months(1);
    case DateStep::Quarter:
        return months(3);
    case DateStep::HalfYear:
        return months(6);
    case DateStep::Year:
        return months(12);
    }
    return period;
}

namespace {

struct PresetButton {
    // A pointer to member lets one loop in the constructor put each new button into its own named
    // member.
    QPushButton *PublicDateFrame::*member;
    const char *name;
    const char *text;
    DatePreset preset;
    int row;
    int column;
};

// There is no column here, as the constructor takes it from direction: the left edge for -1, the
// right edge for 1.
struct StepButton {
    QPushButton *PublicDateFrame::*member;
    const char *name;
    const char *hint;
    DateStep step;
    int direction;
    int row;
};

using F = PublicDateFrame;

const PresetButton presetButtons[] = {
    {&F::YesterdayBtn, "YesterdayBtn", "어제", DatePreset::Yesterday, 0, 1},
    {&F::TodayBtn, "TodayBtn", "오늘", DatePreset::Today, 0, 2},
    {&F::LastWeekBtn, "LastWeekBtn", "지난주", DatePreset::LastWeek, 1, 1},
    {&F::WeekBtn, "WeekBtn", "이번주", DatePreset::ThisWeek, 1, 2},
    {&F::LastMonthBtn, "LastMonthBtn", "지난달", DatePreset::LastMonth, 2, 1},
    {&F::MonthBtn, "MonthBtn", "이번달", DatePreset::ThisMonth, 2, 2},
    {&F::LastQuarterBtn, "LastQuarterBtn", "지난분기", DatePreset::LastQuarter, 3, 1},
    {&F::NowQuarterBtn, "NowQuarterBtn", "이번분기", DatePreset::ThisQuarter, 3, 2},
    {&F::LastHalfBtn, "LastHalfBtn", "지난반기", DatePreset::LastHalf, 4, 1},
    {&F::NowHalfBtn, "NowHalfBtn", "이번반기", DatePreset::ThisHalf, 4, 2},
    {&F::LastYearBtn, "LastYearBtn", "작년", DatePreset::LastYear, 5, 1},
    {&F::NowYearBtn, "NowYearBtn", "올해", DatePreset::ThisYear, 5, 2},
};

// The row numbers match those of presetButtons, so the arrows stand on both sides of the presets
// of the same unit.
const StepButton stepButtons[] = {
    {&F::DayAgo, "DayAgo", "1일 뒤로 이동합니다.", DateStep::Day, -1, 0},
    {&F::NextDay, "NextDay", "1일 앞으로 이동합니다.", DateStep::Day, 1, 0},
    {&F::WeekAgo, "WeekAgo", "7일 뒤로 이동합니다.", DateStep::Week, -1, 1},
    {&F::NextWeek, "NextWeek", "7일 앞으로 이동합니다.", DateStep::Week, 1, 1},
    {&F::MonthAgo, "MonthAgo", "1개월 뒤로 이동합니다.", DateStep::Month, -1, 2},
    {&F::NextMonth, "NextMonth", "1개월 앞으로 이동합니다.", DateStep::Month, 1, 2},
    {&F::QuarterAgo, "QuarterAgo", "3개월 뒤로 이동합니다.", DateStep::Quarter, -1, 3},
    {&F::NextQuarter, "NextQuarter", "3개월 앞으로 이동합니다.", DateStep::Quarter, 1, 3},
    {&F::HalfAgo, "HalfAgo", "6개월 뒤로 이동합니다.", DateStep::HalfYear, -1, 4},
    {&F::NextHalf, "NextHalf", "6개월 앞으로 이동합니다.", DateStep::HalfYear, 1, 4},
    {&F::YearAgo, "YearAgo", "1년 뒤로 이동합니다.", DateStep::Year, -1, 5},
    {&F::NextYear, "NextYear", "1년 앞으로 이동합니다.", DateStep::Year, 1, 5},
};

QPushButton *panelButton(QWidget *parent, const char *name)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    // The panel's fixed size decides the buttons' sizes, not their own hints.
    button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    return button;
}

QDateEdit *workingEdit(QWidget *parent, const char *name)
{
    auto *edit = new QDateEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setDisplayFormat(text::kDateFormat);
    // The full range lets a host's date or the whole range pass through without being cut.
    edit->setDateRange(allDatesStart(), allDatesEnd());
    edit->hide();
    return edit;
}

// Writes one date into a host edit; the whole range's start needs the lowest date an edit
// can hold and shows as "0000-01-01".
void writeHostDate(QDateEdit *edit, const QDate &date)
{
    if (!edit)
        return;
    if (date == allDatesStart()) {
        // The minimum has to be lowered before setDate, or the edit would hold the date at its old
        // minimum. Qt shows the special text only while the date equals the minimum, so later
        // dates appear normally.
        edit->setMinimumDate(allDatesStart());
        edit->setSpecialValueText(allDatesStartText());
    }
    edit->setDate(date);
}

} // namespace

// start, end and search may be null, as each use tests them; a missing edit is simply not read or
// written.
PublicDateFrame::PublicDateFrame(QDateEdit *start, QDateEdit *end, QAbstractButton *search,
                                 bool wholeRange, int height, QWidget *parent)
    : QFrame(parent), start_(start), end_(end), search_(search), today_(&QDate::currentDate)
{
    setFrameShape(QFrame::Box);
    setLineWidth(1);
    setAutoFillBackground(true); // a pop-up over the host's widgets
    setFixedSize(241, height);

    fEdt_Start = workingEdit(this, "fEdt_Start");
    fEdt_End = workingEdit(this, "fEdt_End");

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(3, 3, 3, 3);
    grid->setSpacing(1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 3);
    grid->setColumnStretch(2, 3);
    grid->setColumnStretch(3, 1);

    for (const PresetButton &b : presetButtons) {
        QPushButton *button = panelButton(this, b.name);
        button->setText(QString::fromUtf8(b.text));
        this->*b.member = button;
        grid->addWidget(button, b.row, b.column);
        connect(button, &QPushButton::clicked, this, [this, p = b.preset] { choosePreset(p); });
    }
    for (const StepButton &b : stepButtons) {
        QPushButton *button = panelButton(this, b.name);
        button->setIcon(style()->standardIcon(b.direction < 0 ? QStyle::SP_ArrowLeft
                                                              : QStyle::SP_ArrowRight));
        button->setToolTip(QString::fromUtf8(b.hint));
        this->*b.member = button;
        grid->addWidget(button, b.row, b.direction < 0 ? 0 : 3);
        connect(button, &QPushButton::clicked, this,
                [this, s = b.step, d = b.direction] { chooseStep(s, d); });
    }
    // The button goes into row 6, below the table's rows 0 to 5, and spans both preset columns.
    if (wholeRange) {
        cxButton1 = panelButton(this, "cxButton1");
        cxButton1->setText(QStringLiteral("모두"));
        grid->addWidget(cxButton1, 6, 1, 1, 2);
        connect(cxButton1, &QPushButton::clicked, this, [this] { choosePreset(DatePreset::All); });
    }

    // Has to follow the loop that creates TodayBtn. OpenDate's setFocus then lands on that button,
    // inside the panel.
    setFocusProxy(TodayBtn);
    // Listens to the whole application, because focus moves among the child buttons and the
    // frame's own focus events would not show when it leaves the panel.
    connect(qApp, &QApplication::focusChanged, this, &PublicDateFrame::focusChanged);
    hide(); // stays hidden when the host is shown, until its date button opens it
}

void PublicDateFrame::setToday(std::function<QDate()> today)
{
    // The function is called at each preset click, so it must not be empty: calling an empty
    // std::function throws.
    today_ = std::move(today);
}

void PublicDateFrame::FrameEnter()
{
    if (start_)
        fEdt_Start->setDate(start_->date());
    if (end_)
        fEdt_End->setDate(end_->date());
}

void PublicDateFrame::FrameExit()
{
    hide();
}

void PublicDateFrame::ApplyDate()
{
    // Both dates must be in the host's edits before the click, so that a search started by it
    // finds the new period.
    writeHostDate(start_, fEdt_Start->date());
    writeHostDate(end_, fEdt_End->date());
    if (search_)
        search_->click();
    hide();
}

void PublicDateFrame::OpenDate()
{
    // Shown before setFocus, since a hidden widget does not take the focus at once.
    show();
    raise();
    FrameEnter(); // also when the window is not active and no focus change follows
    setFocus();
}

void PublicDateFrame::openUnder(QWidget *button)
{
    QWidget *host = parentWidget();
    // mapTo needs the host to be an ancestor of the button, so the panel must have a parent that
    // contains it.
    const QPoint at = button->mapTo(host, QPoint(0, button->height()));
    // Keeps the panel within the host's right edge: in a host 800 wide, a button at 700 puts it at
    // 559. In a host narrower than the panel, the left edge wins.
    move(qMax(0, qMin(at.x(), host->width() - width())), at.y());
    OpenDate();
}

void PublicDateFrame::CloseDate()
{
    hide();
}

void PublicDateFrame::focusChanged(QWidget *, QWidget *now)
{
    // A focus lost to another application is no exit from the panel.
    if (!now)
        return;
    const bool inside = now == this || isAncestorOf(now);
    // Only crossing the panel's border counts; moving between its buttons does not reload the
    // dates. The new state is stored first, so that a focus change raised by the calls below
    // compares with it.
    const bool wasInside = focusInside_;
    focusInside_ = inside;
    if (inside && !wasInside)
        FrameEnter();
    else if (!inside && wasInside)
        FrameExit();
}

void PublicDateFrame::choosePreset(DatePreset preset)
{
    // The day is asked for at each click, so a window left open past midnight uses the new one.
    setWorkingPeriod(presetRange(preset, today_()));
    ApplyDate();
}

void PublicDateFrame::chooseStep(DateStep step, int direction)
{
    // Counts from the working edits, which FrameEnter filled from the host, so stepping again
    // after reopening goes on from the last result.
    setWorkingPeriod(stepRange({fEdt_Start->date(), fEdt_End->date()}, step, direction));
    ApplyDate();
}

void PublicDateFrame::setWorkingPeriod(const DateRange &period)
{
    // The edits hold dates within their own range: the whole range stepped back keeps its start at
    // allDatesStart().
    fEdt_Start->setDate(period.start);
    fEdt_End->setDate(period.end);
}

// With no search button, a choice only fills the two edits and closes the panel.
TPublicDate1_f::TPublicDate1_f(QDateEdit *startdate, QDateEdit *enddate, QWidget *parent)
    : PublicDateFrame(startdate, enddate, nullptr, false, 169, parent)
{
}

// The one panel of the three with the whole-range button, whose extra row goes with the greater
// height.
TpublicDate2_f::TpublicDate2_f(QDateEdit *startdate, QDateEdit *enddate,
                               QAbstractButton *btn_view, QWidget *parent)
    : PublicDateFrame(startdate, enddate, btn_view, true, 194, parent)
{
}

TPublicDate3_f::TPublicDate3_f(QDateEdit *startdate2, QDateEdit *enddate2, QWidget *parent)
    : PublicDateFrame(startdate2, enddate2, nullptr, false, 168, parent)
{
}

} // namespace kovantu::app
