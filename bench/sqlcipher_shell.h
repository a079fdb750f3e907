#pragma once

#include "util/result.h"

#include <QByteArray>
#include <QString>

// The sqlcipher command-line shell as the baseline: a child process that opens the table file
// with the benchmark's passphrase and runs statements read from its standard input.
namespace tovik::bench {

struct ShellRun {
    double ms = 0;     // from starting the process to its end, key derivation included
    QByteArray output; // empty unless asked for
};

// Runs the statements on the file; the output goes to /dev/null unless keepOutput is set. An
// error message from the shell, or a failed exit, is a failure.
Result<ShellRun> runShell(const QString& filePath, const QByteArray& statements,
                          bool keepOutput = false);

QString shellProgram();

} // namespace tovik::bench
