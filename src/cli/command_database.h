/*
 * Declares the init, tables and list commands, each taking its arguments and streams.
 */
#pragma once

#include "cli/cli_app.h"

namespace tovik::cli {

int runInit(const QStringList& arguments, Streams streams);
int runTables(const QStringList& arguments, Streams streams);
int runList(const QStringList& arguments, Streams streams);

} // namespace tovik::cli
