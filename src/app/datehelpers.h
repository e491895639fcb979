#pragma once

#include <QDate>

namespace kovantu::app {

// Period boundaries for the default periods of list, ledger and report windows.
// Each takes any date and gives a date; an invalid date gives an invalid date.
QDate dateBeginOfMonth(const QDate &d);
QDate dateEndOfMonth(const QDate &d);
QDate dateBeginOfQuarter(const QDate &d);
QDate dateEndOfQuarter(const QDate &d);
QDate dateBeginOfYear(const QDate &d);
QDate dateEndOfYear(const QDate &d);

// First day of a window of 3, 6 or 12 whole months that ends with d's month.
QDate Month3start(const QDate &d);
QDate Month6start(const QDate &d);
QDate Month12start(const QDate &d);

} // namespace kovantu::app
