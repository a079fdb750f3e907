#pragma once

#include "util/result.h"

// The program data folder at start: checked to be the user's own, then tightened where it is
// plainly the program's, over what the private-file helpers do for one file or folder.
namespace tovik {

// The code of a data folder refused by checkDataFolderIsOwn().
inline constexpr int kDataFolderRefused = -23;

// Refuses, with a sentence and before anything is touched, a data folder that is not the user's
// own: one owned by another user, sticky, or writable by every user (/tmp), and a "Datos" in it
// that belongs to another user or is a link to nothing. A folder that does not exist yet is no
// failure: the program makes it its own.
Result<void> checkDataFolderIsOwn();

// At start: when the data folder is plainly the program's (it holds the options file or
// "Datos"), the folder 0700, its "Datos" and temporary trees tightened, and the program's own
// files in it (options, window positions, error log) 0600. A folder the program was merely
// given is left as it is, and so is every entry of another user. Missing entries are skipped.
Result<void> makeDataFolderPrivate();

} // namespace tovik
