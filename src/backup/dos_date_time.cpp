/*
 * Packs a QDateTime into the FAT date-time field and unpacks it again, clamping to the years the
 * 7-bit year field can hold.
 */
#include "backup/dos_date_time.h"

namespace tovik::archive {

namespace {

constexpr int kFirstYear = 1980;
// 127 is the largest 7-bit year offset, so the last year is 2107.
constexpr int kLastYear = kFirstYear + 127;

} // namespace

quint32 toDosDateTime(const QDateTime& moment) {
    const QDateTime local = moment.toLocalTime();
    QDate date = local.date();
    QTime time = local.time();
    if (!date.isValid() || date.year() < kFirstYear) {
        date = QDate(kFirstYear, 1, 1);
        time = QTime(0, 0);
    } else if (date.year() > kLastYear) {
        date = QDate(kLastYear, 12, 31);
        time = QTime(23, 59, 58);
    }
    // E.g. 15 March 2024 at 13:45:31 packs its date as 44<<9 | 3<<5 | 15 = 22639 and its time as
    // 13<<11 | 45<<5 | 15 = 28079.
    const quint32 packedDate =
        quint32(date.year() - kFirstYear) << 9 | quint32(date.month()) << 5 | quint32(date.day());
    const quint32 packedTime =
        quint32(time.hour()) << 11 | quint32(time.minute()) << 5 | quint32(time.second() / 2);
    return packedDate << 16 | packedTime;
}

QDateTime fromDosDateTime(quint32 packed) {
    const quint32 packedDate = packed >> 16;
    const quint32 packedTime = packed & 0xFFFF;
    const QDate date(kFirstYear + int(packedDate >> 9), int((packedDate >> 5) & 0x0F),
                     int(packedDate & 0x1F));
    const QTime time(int(packedTime >> 11), int((packedTime >> 5) & 0x3F),
                     int(packedTime & 0x1F) * 2);
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time);
}

} // namespace tovik::archive
