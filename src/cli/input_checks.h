#pragma once

#include "util/shown_text.h" // visibleText: how stored text reaches a terminal

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <optional>

// What the command line accepts as the text of a record, and how it shows that text: a value
// that cannot be kept whole is refused instead of being cut or mended, and stored text reaches a
// terminal without control characters.
namespace tovik::cli {

bool isValidUtf8(QByteArrayView bytes);

// The arguments, as QCoreApplication decodes them, whose bytes are not valid UTF-8: the decoding
// replaced what it could not read, so their text is not what was typed.
QStringList undecodableArguments(int argc, const char* const* argv);

// Whether an option's value came from one of those arguments: the value is a whole argument or
// the part after "--option=".
bool fromUndecodableArgument(const QString& value, const QStringList& undecodable);

// How a value may be kept.
struct TextRule {
    int maxLength = 0; // in the units the tables count (UTF-16); 0 for no limit
    bool lineBreaks = false;
};

// The problem that keeps the value from being stored as given, as the end of a sentence that
// starts with the value's description ("is longer than 100 characters"); nothing when it fits.
std::optional<QString> textProblem(const QString& value, TextRule rule);

} // namespace tovik::cli
