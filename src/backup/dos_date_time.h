#pragma once

#include <QDateTime>

// The packed date and time of the FAT file system that archive entries carry: the date in the
// high 16 bits (years since 1980, month, day), the local time in the low ones (hour, minute,
// seconds / 2). Packed values order like the moments they stand for.
namespace tovik::archive {

// Local times before 1980 become its first moment, those after 2107 its last one; odd seconds
// round down.
quint32 toDosDateTime(const QDateTime& moment);

// An invalid date-time for a value whose fields are out of range.
QDateTime fromDosDateTime(quint32 packed);

} // namespace tovik::archive
