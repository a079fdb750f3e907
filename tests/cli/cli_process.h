#pragma once

#include <QByteArray>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QThread>
#include <unistd.h>

// Runs the tovik-cli executable as a separate process, passwords on standard input, so that no
// test ever waits at a terminal.
namespace tovik::test {

struct Run {
    int code; // -1 when the process crashed or did not end
    QByteArray out;
    QByteArray err;
};

// Runs the program with the input on its standard input and waits for its end.
inline Run
runProcess(const QString& program, const QStringList& arguments, const QByteArray& input,
           const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
    QProcess process;
    process.setProcessEnvironment(environment);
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

// The user that rows "as an ordinary user" run tovik-cli as: this one when it is not root, else
// nobody. Permission bits and the kernel's rules hold for such a user, not for root.
inline uid_t ordinaryUser() {
    return ::geteuid() == 0 ? uid_t(65534) : ::geteuid();
}

// Why tovik-cli cannot be run as an ordinary user here (for a QSKIP); empty when it can.
inline QString ordinaryUserUnavailable() {
    if (::geteuid() != 0)
        return {};
    return QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty()
               ? QStringLiteral("the tests run as root and setpriv, to run as nobody, is missing")
               : QString();
}

// tovik-cli as the ordinary user: as itself when this process is not root, else as nobody
// through setpriv. The folders it is given must be open to that user.
inline Run cliProcessAsOrdinaryUser(const QStringList& arguments, const QByteArray& input = {}) {
    if (::geteuid() != 0)
        return cliProcess(arguments, input);
    const QString user = QString::number(ordinaryUser());
    return runProcess(QStringLiteral("setpriv"),
                      QStringList{"--reuid=" + user, "--regid=" + user, "--clear-groups", "--",
                                  QStringLiteral(TOVIK_CLI_PATH), "--password-stdin"} +
                          arguments,
                      input);
}

// How a run that was killed ended.
struct KilledRun {
    bool started = false;
    bool wasRunning = false; // false when it had ended by itself before the kill
};

// Starts the program with the input on its standard input and kills it after `delayMs`, or, with
// a trigger, as soon as that path exists.
inline KilledRun killedCliProcess(const QStringList& arguments, const QByteArray& input,
                                  qint64 delayMs, const QString& trigger = {}) {
    QProcess process;
    process.start(QStringLiteral(TOVIK_CLI_PATH), QStringList{"--password-stdin"} + arguments);
    if (!process.waitForStarted())
        return {};
    process.write(input);
    process.closeWriteChannel();
    if (trigger.isEmpty()) {
        QThread::msleep(static_cast<unsigned long>(delayMs));
    } else {
        while (!QFileInfo::exists(trigger) && !process.waitForFinished(1)) {
        }
    }
    const bool wasRunning = process.state() == QProcess::Running;
    process.kill();
    process.waitForFinished();
    return {true, wasRunning};
}

// Replaces the folder `to` by a copy of `from`, modes and times kept.
inline bool copyTree(const QString& from, const QString& to) {
    QDir(to).removeRecursively();
    return QProcess::execute(QStringLiteral("cp"), {"-a", from, to}) == 0;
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
