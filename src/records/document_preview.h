#pragma once

#include <QString>

// A record's rich-text document as plain text, for the read-only views that show it without the
// document editor: control words and hidden groups left out, paragraphs kept as line breaks.
namespace tovik {

QString documentPlainText(const QString& storedDocument);

} // namespace tovik
