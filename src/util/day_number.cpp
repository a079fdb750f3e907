/*
 * Converts between Qt dates and day numbers counted from 30 December 1899. toDayNumber adds the
 * time of day as a fraction, and fromDayNumber splits a number back into whole days and
 * milliseconds. An invalid input gives kInvalidDayNumber, 0.0, the same value as midnight of day
 * 0.
 */
#include "util/day_number.h"

#include <cmath>

namespace tovik {

namespace {

constexpr qint64 kMsecsPerDay = 86'400'000;

QDate dayZero() {
    return QDate(1899, 12, 30);
}

} // namespace

double toDayNumber(const QDate& date) {
    if (!date.isValid())
        return kInvalidDayNumber;
    return static_cast<double>(dayZero().daysTo(date));
}

double toDayNumber(const QDateTime& moment) {
    if (!moment.isValid())
        return kInvalidDayNumber;
    const double days = toDayNumber(moment.date());
    const double fraction = static_cast<double>(moment.time().msecsSinceStartOfDay()) /
                            static_cast<double>(kMsecsPerDay);
    // Before day 0 the time still runs forwards, so it moves the value away from zero.
    return days < 0 ? days - fraction : days + fraction;
}

QDateTime fromDayNumber(double dayNumber) {
    // 3,000,000 days is more than 8,000 years, so anything beyond that is refused before the
    // conversion to qint64 and addDays.
    if (!std::isfinite(dayNumber) || std::fabs(dayNumber) > 3'000'000.0)
        return {};
    // trunc goes towards zero, so -1.25 gives whole -1, and fabs turns the remainder into the
    // forward time 06:00.
    double whole = std::trunc(dayNumber);
    qint64 msecs = std::llround(std::fabs(dayNumber - whole) * static_cast<double>(kMsecsPerDay));
    if (msecs >= kMsecsPerDay) { // 23:59:59.9996 rounds up into the next calendar day
        msecs -= kMsecsPerDay;
        whole += 1.0;
    }
    const QDate date = dayZero().addDays(static_cast<qint64>(whole));
    // Only the years 1-9999 are accepted.
    if (!date.isValid() || date.year() < 1 || date.year() > 9999)
        return {};
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(static_cast<int>(msecs)));
}

} // namespace tovik
