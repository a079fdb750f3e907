#pragma once

// Numeric codes carried by the engine's failures (Failure::code). The data layer reacts to them
// (retry questions for locks, refresh on a changed record) and the error reporter picks its texts
// by them, so each condition keeps its own number and each number names one condition.
namespace tovik::engine {

// Not an error to show: an error event chose to drop the failure quietly (the user was already
// asked, or answered "no"). The reporter tells nobody about it; any other code is reported.
inline constexpr int kDroppedQuietly = -1;

inline constexpr int kRecordChangedOrDeleted = 8708; // changed or deleted since it was read
inline constexpr int kKeyNotFound = 8709;            // no record with the key looked for
inline constexpr int kRecordNotFound = 8710;
inline constexpr int kDamagedTable = 8961;
inline constexpr int kNotATable = 8962;
inline constexpr int kReadError = 9217;
inline constexpr int kWriteError = 9218;
inline constexpr int kFolderError = 9219;
inline constexpr int kCannotDelete = 9220;
inline constexpr int kKeyViolation = 9729;
inline constexpr int kTableLocked = 10241;  // another holder has the table locked
inline constexpr int kRecordLocked = 10258; // another holder has the record locked
inline constexpr int kNoWriteAccess = 10501;
inline constexpr int kTableNotFound = 11010;
inline constexpr int kTableInUseExclusive =
    11013; // cannot be opened exclusively, or is so by another
inline constexpr int kWrongPassword = 11016;
inline constexpr int kSqlError = 11949;
inline constexpr int kOperationCancelled = 11101; // a progress callback asked to stop
// A data set was asked for something its state does not allow (posting while browsing, reading a
// row again while editing): a fault of the calling code, not of the table.
inline constexpr int kDataSetState = 12801;

} // namespace tovik::engine
