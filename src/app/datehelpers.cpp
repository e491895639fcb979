#include "app/datehelpers.h"

namespace kovantu::app {

QDate dateBeginOfMonth(const QDate &d)
{
    return d.isValid() ? QDate(d.year(), d.month(), 1) : QDate();
}

QDate dateEndOfMonth(const QDate &d)
{
    return d.isValid() ? QDate(d.year(), d.month(), d.daysInMonth()) : QDate();
}

QDate dateBeginOfQuarter(const QDate &d)
{
    return d.isValid() ? QDate(d.year(), (d.month() - 1) / 3 * 3 + 1, 1) : QDate();
}

QDate dateEndOfQuarter(const QDate &d)
{
    // The quarter's third month ends the quarter.
    return dateEndOfMonth(dateBeginOfQuarter(d).addMonths(2));
}

QDate dateBeginOfYear(const QDate &d)
{
    return d.isValid() ? QDate(d.year(), 1, 1) : QDate();
}

QDate dateEndOfYear(const QDate &d)
{
    return d.isValid() ? QDate(d.year(), 12, 31) : QDate();
}

// Stepping from the 1st never meets a shorter month, so QDate::addMonths is exact here.
QDate Month3start(const QDate &d)
{
    return dateBeginOfMonth(d).addMonths(-2);
}

QDate Month6start(const QDate &d)
{
    return dateBeginOfMonth(d).addMonths(-5);
}

QDate Month12start(const QDate &d)
{
    return dateBeginOfMonth(d).addMonths(-11);
}

} // namespace kovantu::app
