/*
 * Declares the entry point of the archive command, which takes its arguments and streams.
 */
#pragma once

#include "cli/cli_app.h"

namespace tovik::cli {

int runArchive(const QStringList& arguments, Streams streams);

} // namespace tovik::cli
