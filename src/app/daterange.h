#pragma once

#include <QDate>
#include <QFrame>
#include <QPointer>
#include <QString>

#include <functional>

class QAbstractButton;
class QDateEdit;
class QPushButton;

namespace kovantu::app {

// A period as the two date edits of a list, ledger or report window show it.
struct DateRange {
    QDate start;
    QDate end;
    friend bool operator==(const DateRange &, const DateRange &) = default;
};

enum class DatePreset {
    Today, Yesterday, ThisWeek, LastWeek, ThisMonth, LastMonth, ThisQuarter, LastQuarter,
    ThisHalf, LastHalf, ThisYear, LastYear, All
};

enum class DateStep { Day, Week, Month, Quarter, HalfYear, Year };

// "모두" reaches back to "0000-01-01", but QDate has no year 0 and a QDateEdit holds nothing
// before 0100-01-01. The whole range therefore starts at 0100-01-01, which sorts before every
// stored "yyyy-mm-dd" text just as "0000-01-01" does, and a host edit holding it shows
// "0000-01-01" (its special value text).
QDate allDatesStart();
QDate allDatesEnd();
QString allDatesStartText();

// The period a preset button gives on the given day (weeks run Monday to Sunday).
DateRange presetRange(DatePreset preset, const QDate &today);

// Moves a date by whole months: a month end stays a month end (2024-02-29 + 1 = 2024-03-31),
// any other day keeps its number, cut to the target month's length. Unlike QDate::addMonths,
// which gives 2024-03-29 from 2024-02-29.
QDate addMonthsKeepingMonthEnd(const QDate &date, int months);

// One step button: both dates move by themselves; direction is +1 (forward) or -1 (back).
DateRange stepRange(const DateRange &period, DateStep step, int direction);

// The pop-up panel of preset and step buttons beside a host's two date edits. Every click
// computes a period in the hidden edits fEdt_Start/fEdt_End, writes it into the host's edits
// and hides the panel. The panel starts hidden; the host's date button opens it.
class PublicDateFrame : public QFrame {
    Q_OBJECT
public:
    // Where "today" comes from (the computer's date unless a test sets another).
    void setToday(std::function<QDate()> today);

    // Copies the host's period into the working edits (the focus enters the panel).
    void FrameEnter();
    // Hides the panel without writing the host (the focus leaves the panel).
    void FrameExit();
    // Writes the working period into the host's edits, searches where the variant does, hides.
    void ApplyDate();
    // Opens the panel just under `button` (kept within the parent's width), above its
    // siblings, with the focus in it.
    void openUnder(QWidget *button);

    QDateEdit *fEdt_Start;
    QDateEdit *fEdt_End;

    QPushButton *DayAgo, *YesterdayBtn, *TodayBtn, *NextDay;
    QPushButton *WeekAgo, *LastWeekBtn, *WeekBtn, *NextWeek;
    QPushButton *MonthAgo, *LastMonthBtn, *MonthBtn, *NextMonth;
    QPushButton *QuarterAgo, *LastQuarterBtn, *NowQuarterBtn, *NextQuarter;
    QPushButton *HalfAgo, *LastHalfBtn, *NowHalfBtn, *NextHalf;
    QPushButton *YearAgo, *LastYearBtn, *NowYearBtn, *NextYear;
    QPushButton *cxButton1 = nullptr; // "모두", only where the host searches on every change

protected:
    // search: the host's button clicked after every apply (may be null);
    // wholeRange: the extra row "모두".
    PublicDateFrame(QDateEdit *start, QDateEdit *end, QAbstractButton *search, bool wholeRange,
                    int height, QWidget *parent);

    // Shows the panel above its siblings with the focus in it.
    void OpenDate();
    // Hides the panel without writing the host.
    void CloseDate();

private:
    void focusChanged(QWidget *old, QWidget *now);
    void choosePreset(DatePreset preset);
    void chooseStep(DateStep step, int direction);
    void setWorkingPeriod(const DateRange &period);

    QPointer<QDateEdit> start_;
    QPointer<QDateEdit> end_;
    QPointer<QAbstractButton> search_;
    std::function<QDate()> today_;
    bool focusInside_ = false;
};

// Writes the host's `startdate`/`enddate`.
class TPublicDate1_f : public PublicDateFrame {
    Q_OBJECT
public:
    TPublicDate1_f(QDateEdit *startdate, QDateEdit *enddate, QWidget *parent = nullptr);
    using PublicDateFrame::OpenDate;
    using PublicDateFrame::CloseDate;
};

// Writes the host's `startdate`/`enddate`, then clicks its search button `btn_view`;
// has the extra row "모두".
class TpublicDate2_f : public PublicDateFrame {
    Q_OBJECT
public:
    TpublicDate2_f(QDateEdit *startdate, QDateEdit *enddate, QAbstractButton *btn_view,
                   QWidget *parent = nullptr);
};

// Writes the host's second period `startdate2`/`enddate2`.
class TPublicDate3_f : public PublicDateFrame {
    Q_OBJECT
public:
    TPublicDate3_f(QDateEdit *startdate2, QDateEdit *enddate2, QWidget *parent = nullptr);
    using PublicDateFrame::OpenDate;
    using PublicDateFrame::CloseDate;
};

} // namespace kovantu::app
