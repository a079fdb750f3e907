#pragma once

#include "cli/cli_app.h"

// tovik-cli backup and restore: the same procedures as the program's backup and restore windows.
namespace tovik::cli {

int runBackup(const QStringList& arguments, Streams streams);
int runRestore(const QStringList& arguments, Streams streams);

} // namespace tovik::cli
