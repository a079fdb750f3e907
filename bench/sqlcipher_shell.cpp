#include "sqlcipher_shell.h"

#include "fixture.h"

#include <QElapsedTimer>
#include <QProcess>

namespace tovik::bench {

namespace {

// The page size is not stored in the file: it must follow the key, as the engine's attach does.
// LIKE is case-sensitive on the engine's connection, so it is made so here too.
QByteArray preamble() {
    return QByteArrayLiteral("PRAGMA key = '") + kBenchKey +
           QByteArrayLiteral("';\nPRAGMA cipher_page_size = 4096;\n"
                             "PRAGMA case_sensitive_like = ON;\n");
}

} // namespace

QString shellProgram() {
    return QStringLiteral("/usr/bin/sqlcipher");
}

Result<ShellRun> runShell(const QString& filePath, const QByteArray& statements, bool keepOutput) {
    QProcess process;
    if (!keepOutput)
        process.setStandardOutputFile(QProcess::nullDevice());
    const QByteArray input = preamble() + statements;
    QElapsedTimer timer;
    timer.start();
    process.start(shellProgram(), {QStringLiteral("-bail"), QStringLiteral("-batch"), filePath});
    if (!process.waitForStarted())
        return fail(QStringLiteral("%1 could not be started.").arg(shellProgram()));
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(-1))
        return fail(QStringLiteral("%1 did not finish.").arg(shellProgram()));
    ShellRun run;
    run.ms = double(timer.nsecsElapsed()) / 1e6;
    const QByteArray errors = process.readAllStandardError();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0 ||
        !errors.isEmpty())
        return fail(QStringLiteral("%1 failed (exit %2): %3")
                        .arg(shellProgram())
                        .arg(process.exitCode())
                        .arg(QString::fromUtf8(errors).trimmed()));
    if (keepOutput)
        run.output = process.readAllStandardOutput();
    return run;
}

} // namespace tovik::bench
