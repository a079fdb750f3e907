/*
 * Formats the not-found warning. The carriage return moves the "has not been found" part onto a
 * second line, and where is appended last and may be empty.
 */
#include "records/search_messages.h"

namespace tovik {

QString textNotFoundMessage(const QString& text, const QString& where, bool again) {
    const QString pattern = again ? QStringLiteral("The text \"%1\"\rhas not been found again %2")
                                  : QStringLiteral("The text \"%1\"\rhas not been found %2");
    return pattern.arg(text, where);
}

} // namespace tovik
