#pragma once

#include <QDateTime>

// Platform day numbers as stored in the options file and other fixed layouts: the whole part
// counts days from 30 December 1899 (day 0), the fraction is the time of day. Days before day 0
// are negative while their fraction still counts forwards from midnight (-1.25 is 29 December
// 1899 at 06:00).
namespace tovik {

inline constexpr double kInvalidDayNumber = 0.0;

// Local date and time to a day number, to the millisecond. An invalid moment gives 0.
double toDayNumber(const QDateTime& moment);
double toDayNumber(const QDate& date);

// A day number back to a local date and time, rounded to the millisecond. A value that is not a
// finite number, or lies outside the years 1-9999, gives an invalid QDateTime.
QDateTime fromDayNumber(double dayNumber);

} // namespace tovik
