#pragma once

#include "util/result.h"

#include <QByteArray>
#include <QString>

// Reading a file a person names (an import, a document) whole: a regular file only, opened
// without waiting (a pipe with no writer would hang the program for ever), read once to its
// end, and refused when it changed while it was read, so a file cut or still being written is
// never taken for a whole one.
namespace tovik {

// Codes of the failures that refuse the file itself.
inline constexpr int kFileTooLarge = -21;
inline constexpr int kNotRegularFile = -22;

// The file's bytes. A file larger than maxBytes fails with kFileTooLarge, one that is not a
// regular file with kNotRegularFile; each failure says what happened in a sentence.
Result<QByteArray> readWholeFile(const QString& path, qint64 maxBytes);

} // namespace tovik
