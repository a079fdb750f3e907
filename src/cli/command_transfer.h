/*
 * Declares the entry points of the import and export commands, each returning an exit code.
 */
#pragma once

#include "cli/cli_app.h"

namespace tovik::cli {

int runImport(const QStringList& arguments, Streams streams);
int runExport(const QStringList& arguments, Streams streams);

} // namespace tovik::cli
