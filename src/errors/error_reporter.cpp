/*
 * Passes every reported error through one static tExcepcion. The error is classified by its
 * dynamic type into kind, code and message, its texts are redacted, and it is then shown, logged
 * and reset. The fields of tExcepcion hold the error from classification until the reset. Entry
 * points accept a std::exception, a std::exception_ptr or a Failure. A terminate handler,
 * installed once, reports an uncaught exception, then calls the previous handler and aborts.
 */
#include "errors/error_reporter.h"

#include "engine/engine_codes.h"
#include "errors/error_log.h"
#include "errors/error_messages.h"
#include "errors/errors.h"
#include "util/message_dialogs.h"

#include <system_error>

namespace tovik {

namespace {

// The "file not found" system error tells the user nothing and is left out.
constexpr int kFileNotFound = 2;

// Kind, code and message of an error before the texts are redacted.
struct Classification {
    int errorKind = ErrorKindGeneral;
    int errorNumber = 0;
    QString message;
};

// Types are tried in this order and the first match wins; a null error becomes a general "Unknown
// error".
Classification classify(const std::exception* error) {
    if (!error)
        return {ErrorKindGeneral, 0, QStringLiteral("Unknown error")};
    if (const auto* engine = dynamic_cast<const EngineError*>(error))
        return {ErrorKindEngine, engine->code(), engine->message()};
    if (const auto* data = dynamic_cast<const DataAccessError*>(error)) {
        // A data-access error takes its first engine code, or 0 when it has none.
        const int code = data->engineCodes().isEmpty() ? 0 : data->engineCodes().first();
        return {ErrorKindDataAccess, code, data->message()};
    }
    if (const auto* general = dynamic_cast<const GeneralError*>(error))
        return {ErrorKindGeneral, general->ioCode().value_or(0), general->message()};
    const QString message = QString::fromUtf8(error->what());
    // System error codes are kept except 2. Example: code 5 is shown with the message, while code
    // 2 becomes 0 and the message is shown without a code.
    if (const auto* system = dynamic_cast<const std::system_error*>(error)) {
        const int code = system->code().value();
        return {ErrorKindGeneral, code == kFileNotFound ? 0 : code, message};
    }
    return {ErrorKindGeneral, 0, message};
}

struct Report {
    int errorKind;
    int errorNumber;
    QString sentence;
    QString message;
};

bool writeLog(const Report& report) {
    return appendToErrorLogAsking(
        errorLogBytes(errorLogEntry(report.sentence, report.message, report.errorNumber)));
}

// Holds the handler that set_terminate replaced, so reportUncaught can call it.
std::terminate_handler& previousTerminate() {
    static std::terminate_handler handler = nullptr;
    return handler;
}

[[noreturn]] void reportUncaught() {
    // current_exception is null when terminate runs with no active exception; then nothing is
    // reported.
    if (const std::exception_ptr error = std::current_exception())
        Tratar_Excepcion(error, QString());
    // The previous handler runs next; abort follows when there is none or when it returns.
    if (const std::terminate_handler previous = previousTerminate())
        previous();
    std::abort();
}

} // namespace

void tExcepcion::Tratar_Excepcion(const std::exception* error, const QString& sentence) noexcept {
    try {
        // A filter that handles the error ends the call before anything is classified or shown.
        if (fnFiltro && fnFiltro(error))
            return;
        Clasificar_Excepcion(error, sentence);
        Mostrar_Excepcion();
    } catch (...) {
        // The reporter is where errors end; it must not start another one.
    }
    // Also runs after an exception caught above, so the kind goes back to none.
    Reiniciar_Excepcion();
}

void tExcepcion::Clasificar_Excepcion(const std::exception* error, const QString& sentence) {
    const Classification found = classify(error);
    iTipo = found.errorKind;
    iCodigo = found.errorNumber;
    // Both texts are redacted before they are stored, so the screen and the log only ever see the
    // redacted forms.
    sMensajeUsuario = m_redactor.redact(sentence);
    sMensajeError = m_redactor.redact(found.message);
}

QString tExcepcion::reportedErrorText() const {
    return errorMessageText(iTipo, iCodigo, sMensajeUsuario, sMensajeError);
}

void tExcepcion::Mostrar_Excepcion() {
    if (iTipo == ErrorKindNone)
        return;
    // A copy: another error may be reported while the message is on screen.
    const Report report{iTipo, iCodigo, sMensajeUsuario, sMensajeError};
    const bool log = fGuardarFichero;
    try {
        // Any exception from showing the message is swallowed so that the report is still logged.
        Mostrar_Aviso(QStringLiteral("Error"), reportedErrorText(), MessageKind::Error);
    } catch (...) {
        // Not shown is no reason not to log it.
    }
    if (log)
        writeLog(report);
}

bool tExcepcion::Escribir_Fichero_Errores() const {
    // Nothing is written when logging is off or no error is being reported.
    if (!fGuardarFichero || iTipo == ErrorKindNone)
        return false;
    return writeLog({iTipo, iCodigo, sMensajeUsuario, sMensajeError});
}

tExcepcion& errorReporter() {
    static tExcepcion reporter;
    return reporter;
}

void Configurar_Excepciones(bool log, ErrorFilter filter) {
    tExcepcion& reporter = errorReporter();
    reporter.fGuardarFichero = log;
    reporter.fnFiltro = std::move(filter);
    // The initializer runs once, so later calls change only the logging flag and the filter and
    // never install the handler again. Installing it twice would record reportUncaught as its own
    // previous handler.
    static const bool installed = [] {
        previousTerminate() = std::set_terminate(reportUncaught);
        return true;
    }();
    Q_UNUSED(installed);
}

void Tratar_Excepcion(const std::exception& error, const QString& sentence) noexcept {
    errorReporter().Tratar_Excepcion(&error, sentence);
}

void Tratar_Excepcion(const std::exception_ptr& error, const QString& sentence) noexcept {
    if (!error)
        return;
    try {
        // Rethrowing recovers the exception's type so it can be passed as a std::exception.
        std::rethrow_exception(error);
    } catch (const std::exception& caught) {
        errorReporter().Tratar_Excepcion(&caught, sentence);
    } catch (...) {
        // Values that are not a std::exception arrive as null and are classified as "Unknown
        // error".
        errorReporter().Tratar_Excepcion(nullptr, sentence);
    }
}

void reportFailure(const Failure& failure, const QString& sentence) noexcept {
    if (failure.code == engine::kDroppedQuietly)
        return;
    // A positive code is reported as an engine error; zero or a negative code is reported as a
    // general error with no code.
    if (failure.code > 0) {
        const EngineError error(failure.code, failure.message);
        errorReporter().Tratar_Excepcion(&error, sentence);
        return;
    }
    const GeneralError error(failure.message);
    errorReporter().Tratar_Excepcion(&error, sentence);
}

} // namespace tovik
