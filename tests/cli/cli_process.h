#pragma once

#include <QByteArray>
#include <QDebug>
#include <QProcess>
#include <QString>
#include <QStringList>

// Runs the tovik-cli executable as a separate process, passwords on standard input, so that no
// test ever waits at a terminal.
namespace tovik::test {

struct Run {
    int code; // -1 when the process crashed or did not end
    QByteArray out;
    QByteArray err;
};

// Runs the program with the input on its standard input and waits for its end.
inline Run runProcess(const QString& program, const QStringList& arguments,
                      const QByteArray& input) {
    QProcess process;
    process.start(program, arguments);
    process.write(input);
    process.closeWriteChannel();
    const bool ended = process.waitForFinished(120000);
    const bool normal = ended && process.exitStatus() == QProcess::NormalExit;
    return {normal ? process.exitCode() : -1, process.readAllStandardOutput(),
            process.readAllStandardError()};
}

inline Run cliProcess(const QStringList& arguments, const QByteArray& input = {}) {
    return runProcess(QStringLiteral(TOVIK_CLI_PATH), QStringList{"--password-stdin"} + arguments,
                      input);
}

// A backup of the data folder into its "backups" folder, without a date; the archive's path, or
// empty when the backup failed.
inline QString backupOf(const QString& data, const QByteArray& input = {}) {
    const Run backup =
        cliProcess({"--data", data, "backup", "--to", data + "/backups", "--no-date"}, input);
    if (backup.code != 0) {
        qWarning() << backup.err;
        return {};
    }
    return QString::fromUtf8(backup.out).trimmed();
}

} // namespace tovik::test
