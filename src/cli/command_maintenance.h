#pragma once

#include "cli/cli_app.h"

namespace tovik::cli {

// The two maintenance actions over the database folder.
int runCompact(const QStringList& arguments, Streams streams);
int runRepair(const QStringList& arguments, Streams streams);

} // namespace tovik::cli
