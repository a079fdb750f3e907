/*
 * Builds and appends entries of the error log. errorLogEntry stamps the time and the computer and
 * user names. errorLogBytes lays out a header line, an optional sentence line, the message and an
 * optional code line, then encodes the text as Windows-1252. appendToErrorLog makes one append
 * attempt. appendToErrorLogAsking wraps it in retries, asking the user between attempts.
 */
#include "errors/error_log.h"

#include "util/cp1252.h"
#include "util/date_formats.h"
#include "util/message_dialogs.h"
#include "util/private_files.h"
#include "util/program_folders.h"
#include "util/system_services.h"

#include <QDir>
#include <QFile>

namespace tovik {

namespace {

// The names are read into fixed buffers of 16 and 400 characters, terminator included.
constexpr int kComputerNameLength = 15;
constexpr int kUserNameLength = 399;
// The user is asked only after a failure that leaves attempts remaining, so three attempts mean at
// most two questions.
constexpr int kAttempts = 3;

const char kCrLf[] = "\r\n";

// A yes/no confirmation box; true means the user wants another attempt.
bool askRetry() {
    MessageRequest request;
    request.caption = QStringLiteral("Writing error message to file");
    request.text =
        QStringLiteral("Cannot write to the error messages file.?Do you want to retry once more?");
    request.kind = MessageKind::Confirmation;
    request.buttons = ButtonSet::YesNo;
    request.systemBox = true;
    return Service<DialogService>::get().show(request);
}

} // namespace

QString errorLogPath() {
    // The file name is built by programFileName from the suffix and placed in the program data
    // folder.
    return QDir(Directorio_Datos_Programa())
        .filePath(programFileName(QStringLiteral("_Errores.txt")));
}

ErrorLogEntry errorLogEntry(const QString& sentence, const QString& message, int code) {
    const HostInfo& host = Service<HostInfo>::get();
    ErrorLogEntry entry;
    entry.when = currentDateTime();
    entry.computer = host.computerName().left(kComputerNameLength);
    entry.user = host.userName().left(kUserNameLength);
    entry.sentence = sentence;
    entry.message = message;
    entry.code = code;
    return entry;
}

QByteArray errorLogBytes(const ErrorLogEntry& entry) {
    QString text = QStringLiteral("***** ") + shortDateText(entry.when.date()) + QLatin1Char(' ') +
                   longTimeText(entry.when.time()) + QStringLiteral("   Pc: ") + entry.computer +
                   QStringLiteral(", Usuario: ") + entry.user + QLatin1String(kCrLf);
    // The sentence line is written only when the caller gave a sentence.
    if (!entry.sentence.isEmpty())
        text += QStringLiteral("Mensaje de usuario: ") + entry.sentence + QStringLiteral("\r") +
                QLatin1String(kCrLf);
    text += entry.message + QLatin1String(kCrLf);
    // Code 0 means the error has no code, and the line is left out.
    if (entry.code != 0)
        text += QStringLiteral("C\u00f3digo de Error: ") + QString::number(entry.code) +
                QLatin1String(kCrLf);
    return cp1252::encodeLossy(text);
}

bool appendToErrorLog(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // Append mode creates the file when it is missing; failing to make the open file private
    // counts as a failed attempt.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append) || !makeOpenFilePrivate(file))
        return false;
    // One write call: the file is opened for appending, so the entry is not split by another
    // writer (the command line shares this log).
    const bool written = file.write(bytes) == bytes.size() && file.flush();
    file.close();
    // The error is checked after close so that a failure surfacing while the file closes also
    // fails the attempt.
    return written && file.error() == QFileDevice::NoError;
}

bool appendToErrorLogAsking(const QByteArray& bytes) {
    try {
        const QString path = errorLogPath();
        // Trace: attempt 1 fails and the user says yes; attempt 2 fails and the user says yes;
        // attempt 3 fails and false is returned without asking.
        for (int attempt = 1; attempt <= kAttempts; ++attempt) {
            if (appendToErrorLog(path, bytes))
                return true;
            if (attempt == kAttempts || !askRetry())
                return false;
        }
    } catch (...) {
        // Writing the log is the last resort of error handling; it must not raise another.
    }
    // Reached when an exception was swallowed.
    return false;
}

} // namespace tovik
