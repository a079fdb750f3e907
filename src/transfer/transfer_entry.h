#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// What the readers of other password managers' files give: their entries in one common shape,
// before they are mapped into records.
namespace tovik::transfer {

enum class TransferFormat { Auto, KeepassxcCsv, BitwardenCsv, ChromeCsv, FirefoxCsv, KeepassXml };

// "keepassxc-csv", "bitwarden-csv", "chrome-csv", "firefox-csv", "keepass-xml", "auto".
QString formatName(TransferFormat format);
std::optional<TransferFormat> formatFromName(const QString& name);
QStringList formatNames();

struct TransferEntry {
    int line = 0;          // where the entry starts in the file, from 1
    QStringList groupPath; // below the file's root group; empty for none
    QString title;
    QString user;
    QString password;
    QString url;
    QString notes;
    // Values the record has no field for, kept as "Label: value" lines of the notes.
    QList<QPair<QString, QString>> extras;
    // Carried by this program's own export only.
    QString siteName;
    QString password2;
    QDateTime created; // invalid when the file has none
    QDateTime modified;
};

// The code of a failure that refuses the file itself (not readable as its format, beyond the
// bounds), as against one of the tables.
inline constexpr int kFileRefused = -20;

struct SkippedRow {
    int line = 0;
    QString reason;
};

struct ReadEntries {
    TransferFormat format = TransferFormat::Auto; // the format the file was read as
    QList<TransferEntry> entries;
    QList<SkippedRow> skipped;
};

} // namespace tovik::transfer
