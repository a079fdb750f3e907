#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <exception>
#include <optional>

// The error values the program raises and hands to the error reporter.
namespace tovik {

// Common base: a message the user can read. what() gives the same text in UTF-8.
class ProgramError : public std::exception {
public:
    explicit ProgramError(QString message);
    QString message() const { return m_message; }
    const char* what() const noexcept override { return m_what.constData(); }

private:
    QString m_message;
    QByteArray m_what;
};

// Any failure outside the data layer. An input/output failure of the runtime carries its
// error number.
class GeneralError : public ProgramError {
public:
    explicit GeneralError(QString message, std::optional<int> ioCode = std::nullopt);
    std::optional<int> ioCode() const { return m_ioCode; }

private:
    std::optional<int> m_ioCode;
};

// A failure of the generic data-access layer; it may carry the engine errors behind it, the
// first one being the one that counts.
class DataAccessError : public ProgramError {
public:
    explicit DataAccessError(QString message, QList<int> engineCodes = {});
    const QList<int>& engineCodes() const { return m_engineCodes; }

private:
    QList<int> m_engineCodes;
};

// A failure raised by the table engine itself.
class EngineError : public ProgramError {
public:
    EngineError(int code, QString message);
    int code() const { return m_code; }

private:
    int m_code;
};

} // namespace tovik
