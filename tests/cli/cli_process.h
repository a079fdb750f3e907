#pragma once

#include <QByteArray>
#include <QProcess>
#include <QStringList>

// Runs the tovik-cli executable as a separate process, passwords on standard input, so that no
// test ever waits at a terminal.
namespace tovik::test {

struct Run {
    int code; // -1 when the process crashed or did not end
    QByteArray out;
    QByteArray err;
};

inline Run cliProcess(const QStringList& arguments, const QByteArray& input = {}) {
    QProcess process;
    process.start(QStringLiteral(TOVIK_CLI_PATH), QStringList{"--password-stdin"} + arguments);
    process.write(input);
    process.closeWriteChannel();
    const bool ended = process.waitForFinished(120000);
    const bool normal = ended && process.exitStatus() == QProcess::NormalExit;
    return {normal ? process.exitCode() : -1, process.readAllStandardOutput(),
            process.readAllStandardError()};
}

} // namespace tovik::test
