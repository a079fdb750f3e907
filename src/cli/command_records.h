/*
 * Declares the entry points of the show, add, edit and delete commands, each taking its arguments
 * and Streams and returning an int.
 */
#pragma once

#include "cli/cli_app.h"

namespace tovik::cli {

int runShow(const QStringList& arguments, Streams streams);
int runAdd(const QStringList& arguments, Streams streams);
int runEdit(const QStringList& arguments, Streams streams);
int runDelete(const QStringList& arguments, Streams streams);

} // namespace tovik::cli
