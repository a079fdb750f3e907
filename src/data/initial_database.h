#pragma once

#include "util/result.h"

#include <QString>

// Builds the initial database folder that ships beside the executable: every table of the
// catalogue, encrypted under the built-in table password, with the rows of the JSON sources
// (a list of objects per table, "<Table>.json", field names as keys).
namespace tovik {

Result<void> createInitialDatabase(const QString& sourceFolder, const QString& targetFolder);

} // namespace tovik
