/*
 * Constructors of the error types; each derived one hands its message to ProgramError and keeps
 * its own codes beside it.
 */
#include "errors/errors.h"

namespace tovik {

// m_what is built from m_message, which is declared first and so already holds the moved text when
// m_what is made; what() points into m_what.
ProgramError::ProgramError(QString message)
    : m_message(std::move(message))
    , m_what(m_message.toUtf8()) {}

GeneralError::GeneralError(QString message, std::optional<int> ioCode)
    : ProgramError(std::move(message))
    , m_ioCode(ioCode) {}

DataAccessError::DataAccessError(QString message, QList<int> engineCodes)
    : ProgramError(std::move(message))
    , m_engineCodes(std::move(engineCodes)) {}

EngineError::EngineError(int code, QString message)
    : ProgramError(std::move(message))
    , m_code(code) {}

} // namespace tovik
