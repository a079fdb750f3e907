#pragma once

#include "options/options_record.h"
#include "util/result.h"

#include <QByteArray>
#include <QString>

// Reading and writing the options file: exactly the bytes of the record, nothing else.
namespace tovik {

// At most the record's size is read, whatever the file's size; a longer file can only come
// from a later layout and its tail is left alone.
struct OptionsFileContent {
    QByteArray bytes; // the first kSize bytes at most
    qint64 fileSize = 0;
};

Result<OptionsFileContent> readOptionsFile(const QString& path);

// Writes the whole record or nothing: the previous file stays as it was when anything fails.
// A file the user made read-only is not replaced.
Result<void> writeOptionsFile(const QString& path, const OptionsRecord& record);

} // namespace tovik
