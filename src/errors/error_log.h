#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

// The one error log of the program: a Windows-1252 text file in the program data folder, one
// entry per reported error, lines ending in CR LF.
namespace tovik {

struct ErrorLogEntry {
    QDateTime when;
    QString computer;
    QString user;
    QString sentence; // what the program was doing; may be empty
    QString message;  // the error's own text
    int code = 0;
};

// "<data folder>/Tovik-passwords_errores.txt"
QString errorLogPath();

// An entry stamped now, with this computer's and this user's names.
ErrorLogEntry errorLogEntry(const QString& sentence, const QString& message, int code);

// The entry's bytes exactly as they go into the file.
QByteArray errorLogBytes(const ErrorLogEntry& entry);

// One attempt at appending the bytes (the file is created when missing).
bool appendToErrorLog(const QString& path, const QByteArray& bytes);

// Up to three attempts; after each of the first two failures the user is asked whether to try
// again. Never throws; false when the entry could not be written.
bool appendToErrorLogAsking(const QByteArray& bytes);

} // namespace tovik
