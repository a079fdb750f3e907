#pragma once

#include "util/result.h"

#include <QByteArrayView>
#include <QList>
#include <QStringList>

// Comma-separated values as password managers export them: fields in double quotes may hold
// commas, line breaks and doubled quotes; a UTF-8 byte-order mark is dropped; rows end with
// "\r\n", "\n" or "\r". The text must be UTF-8. Sizes are bounded so that a hostile file fails
// with a message instead of exhausting memory.
namespace tovik::transfer {

inline constexpr qsizetype kMaxCsvFieldBytes = 1024 * 1024;
inline constexpr int kMaxCsvColumns = 256;

struct CsvRow {
    int line = 0; // the line of the file on which the row starts, from 1
    QStringList fields;
};

// Every row of the text, blank lines left out. A failure names the line: a quoted value that is
// never closed (a cut file), text after a closing quote, a value or a row beyond the bounds,
// bytes that are not UTF-8.
Result<QList<CsvRow>> readCsv(QByteArrayView bytes);

// One row of CSV text ended by "\r\n": a value is quoted when it holds a comma, a quote, a line
// break or leading or trailing spaces, or begins with a byte-order mark.
QByteArray csvLine(const QStringList& fields);

} // namespace tovik::transfer
