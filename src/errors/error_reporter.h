#pragma once

#include "errors/error_messages.h"
#include "errors/secret_redactor.h"
#include "util/result.h"

#include <QString>
#include <exception>
#include <functional>

// The one error reporter of the process: turns an error into a message for the user and an
// entry of the error log. Operations catch errors at their own boundary and hand them here with
// a sentence saying what failed; errors nobody caught come here with an empty sentence.
namespace tovik {

// Pre-filter: true when it has dealt with the error itself. The error is null for a thrown
// value that is not a std::exception. Its context is whatever the callable captures.
using ErrorFilter = std::function<bool(const std::exception* error)>;

class tExcepcion {
public:
    bool fGuardarFichero = true; // write each reported error to the log
    int iTipo = 0;               // ErrorKind; 0 between reports
    qint32 iCodigo = 0;
    QString sMensajeUsuario; // the caller's sentence, secrets hidden
    QString sMensajeError;   // the error's own text, secrets hidden
    ErrorFilter fnFiltro;

    // Filter, classify, show, log, reset. Never throws.
    void Tratar_Excepcion(const std::exception* error, const QString& sentence) noexcept;

    void Clasificar_Excepcion(const std::exception* error, const QString& sentence);
    // Shows the message and writes the log; nothing when iTipo is 0.
    void Mostrar_Excepcion();
    void Reiniciar_Excepcion() { iTipo = ErrorKindNone; }
    // Appends the entry of the error being reported; false when it could not be written.
    bool Escribir_Fichero_Errores() const;

    // The message text of the error being reported.
    QString reportedErrorText() const;

    // Texts that must never reach the screen or the log through an error text; the security
    // layer registers the program password's forms here.
    void registerSecret(const QString& secret) { m_redactor.registerSecret(secret); }
    void registerSecret(const QByteArray& secret) { m_redactor.registerSecret(secret); }
    void registerSecret(QByteArrayView secret) { m_redactor.registerSecret(secret); }
    void forgetSecret(const QString& secret) { m_redactor.forgetSecret(secret); }
    void forgetSecret(const QByteArray& secret) { m_redactor.forgetSecret(secret); }
    void forgetSecret(QByteArrayView secret) { m_redactor.forgetSecret(secret); }
    void forgetAllSecrets() { m_redactor.clear(); }
    QString redact(const QString& text) const { return m_redactor.redact(text); }

private:
    SecretRedactor m_redactor;
};

// The process's reporter.
tExcepcion& errorReporter();

// Sets logging and the pre-filter, and makes the reporter the last handler of errors that
// nobody caught (it reports them before the process ends).
void Configurar_Excepciones(bool log, ErrorFilter filter = {});

// The entry point for every caught error. EngineError, DataAccessError, GeneralError and any
// other std::exception are told apart by their type.
void Tratar_Excepcion(const std::exception& error, const QString& sentence = {}) noexcept;

// For catch (...) blocks and the application's handler of uncaught errors
// (std::current_exception()).
void Tratar_Excepcion(const std::exception_ptr& error, const QString& sentence = {}) noexcept;

// A failure handed back by a routine: reported as an engine error when it carries an engine
// code, as a general error otherwise. A failure that an error event already dropped quietly
// (engine::kDroppedQuietly) is not reported again.
void reportFailure(const Failure& failure, const QString& sentence = {}) noexcept;

} // namespace tovik
