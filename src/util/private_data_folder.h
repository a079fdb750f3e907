#pragma once

#include "util/result.h"

// Tightening the program data folder at start, over what the private-file helpers do for one
// file or folder.
namespace tovik {

// At start: the program data folder 0700, its "Datos" and temporary trees tightened, and the
// program's own files in it (options, window positions, error log) 0600. Missing entries are
// skipped.
Result<void> makeDataFolderPrivate();

} // namespace tovik
