#pragma once

#include <QString>

// The text the user reads for a reported error, and the plain-words explanation of the table
// engine's error numbers.
namespace tovik {

// Kinds of a reported error (tExcepcion::iTipo).
enum ErrorKind : int {
    ErrorKindNone = 0,
    ErrorKindGeneral = 1,
    ErrorKindDataAccess = 2, // generic data-access layer
    ErrorKindEngine = 3,     // table engine
};

// Head ("sentence\r\r", or the generic head without a sentence) followed by the body chosen by
// kind and code.
QString errorMessageText(int errorKind, int errorNumber, const QString& sentence,
                         const QString& message);

} // namespace tovik
