/*
 * Composes the text the user reads for an error: a head made from the caller's sentence or a
 * generic line, then a body. Data-access and engine errors look their code up in a table of plain
 * explanations. Each table row says, per kind, whether the explanation follows the message,
 * replaces it, or is ignored. An unknown code, a Default form and the other kinds all end in the
 * message with its code appended.
 */
#include "errors/error_messages.h"

#include "engine/engine_codes.h"
#include "errors/errors.h"

#include <array>

namespace tovik {

namespace {

// Default adds the numeric code, MessageAndText follows the message with the explanation, and
// TextAlone shows the explanation instead of the message.
enum class Form { Default, MessageAndText, TextAlone };

struct CodeText {
    int code;
    Form dataAccess; // kind 2
    Form engine;     // kind 3
    const char* text;
};

using namespace engine;
// Short aliases keep each table row on one line.
constexpr Form M = Form::MessageAndText;
constexpr Form D = Form::Default;

// Searched in order; the first row with a matching code decides the body.
const std::array<CodeText, 12> kCodeTexts = {{
    {kRecordChangedOrDeleted, M, M, "The record you are trying to access has been deleted"},
    {kKeyNotFound, M, D, "Record not found"},
    {kRecordNotFound, M, M, "Record not found"},
    {kReadError, M, M, "An error has occurred while reading"},
    {kWriteError, M, M, "An error has occurred while writing"},
    {kFolderError, M, D, "We can not access a folder"},
    {kCannotDelete, M, D, "The record can not be deleted"},
    {kKeyViolation, M, Form::TextAlone, "There is another record with the same key values"},
    {kTableLocked, M, M, "This record is being modified by another user"},
    {kRecordLocked, D, M, "This record is being modified by another user"},
    {kNoWriteAccess, M, D, "You are not authorized to modify the database"},
    {kTableInUseExclusive, D, M,
     "The database cannot be opened because it is being used by another user."},
}};

QString withCode(const QString& message, int errorNumber) {
    // Zero means there is no code to show.
    if (errorNumber == 0)
        return message;
    // The two-argument arg() keeps a "%1" inside the message from being filled.
    return QStringLiteral("%1\r\r with the error code %2")
        .arg(message, QString::number(errorNumber));
}

QString databaseBody(int errorKind, int errorNumber, const QString& message) {
    if (errorNumber == 0)
        return message;
    for (const CodeText& entry : kCodeTexts) {
        if (entry.code != errorNumber)
            continue;
        // Any kind other than engine reads the data-access column; only kinds 2 and 3 reach here.
        const Form form = errorKind == ErrorKindEngine ? entry.engine : entry.dataAccess;
        const QString text = QString::fromLatin1(entry.text);
        if (form == Form::TextAlone)
            return text;
        if (form == Form::MessageAndText)
            return message + QStringLiteral("\r\r") + text;
        // Default ends in the with-code form, the same as a code the table lacks. Example:
        // kKeyViolation gives the explanation alone for the engine, the message plus explanation
        // for data access, and kRecordLocked under data access gives the message with its code.
        break;
    }
    return withCode(message, errorNumber);
}

} // namespace

QString errorMessageText(int errorKind, int errorNumber, const QString& sentence,
                         const QString& message) {
    // With an empty sentence the generic head is used.
    const QString head = sentence.isEmpty()
                             ? QStringLiteral("The following error has occurred:\r\r")
                             : sentence + QStringLiteral("\r\r");
    // Other kinds never consult the table.
    if (errorKind == ErrorKindDataAccess || errorKind == ErrorKindEngine)
        return head + databaseBody(errorKind, errorNumber, message);
    return head + withCode(message, errorNumber);
}

} // namespace tovik
