/*
 * Starts the command-line program. It asks the process not to write core dumps before Qt starts,
 * and installs the built-in program identity as a service for the whole run. It then hands the
 * arguments and both streams to the command runner. A run whose standard output was lost is turned
 * into a failure.
 */
#include "cli/cli_app.h"
#include "cli/input_checks.h"
#include "security/builtin_values.h"
#include "util/process_hardening.h"

#include <QCoreApplication>
#include <QFileDevice>
#include <cstdio>

namespace {

// Whether everything printed reached standard output: a listing or a password that was lost on
// the way (a full disk, a closed pipe) is a failure, not a success.
bool outputWritten(QTextStream& out, QString& reason) {
    // Both layers are checked: the text stream's own buffer and status, then the C stream it
    // writes through.
    out.flush();
    const bool streamOk = out.status() == QTextStream::Ok;
    const bool flushed = std::fflush(stdout) == 0 && !std::ferror(stdout);
    if (streamOk && flushed)
        return true;
    const auto* file = qobject_cast<const QFileDevice*>(out.device());
    // The device's error text is used only when the device is a file with an error set; otherwise
    // the reason stays empty and the caller prints the message without it.
    reason = file && file->error() != QFileDevice::NoError ? file->errorString() : QString();
    return false;
}

} // namespace

int main(int argc, char** argv) {
    // A failure here is only reported as a warning once err exists, and it does not stop the run.
    const tovik::Result<void> hardened = tovik::preventCoreDumps();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tovik-cli"));
    tovik::BuiltinProgramIdentity identity;
    // identity is declared first, so it is destroyed after the scope that registers it.
    const tovik::ScopedService<tovik::ProgramIdentity> identityScope(identity);
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (!hardened)
        err << "tovik-cli: warning: " << hardened.message() << Qt::endl;
    tovik::cli::Streams streams{out, err};
    // These are taken from the raw argv bytes, because QCoreApplication::arguments() has already
    // replaced what it could not decode.
    streams.undecodable = tovik::cli::undecodableArguments(argc, argv);
    int code = tovik::cli::run(QCoreApplication::arguments(), streams);
    if (QString reason; !outputWritten(out, reason)) {
        err << "tovik-cli: standard output could not be written"
            << (reason.isEmpty() ? QString() : QStringLiteral(": ") + reason) << "." << Qt::endl;
        // An error code from the command is kept; only an apparent success becomes a failure.
        if (code == tovik::cli::ExitOk)
            code = tovik::cli::ExitFailure;
    }
    err.flush();
    return code;
}
