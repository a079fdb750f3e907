/*
 * Builds and parses the NEXT:DISK change record, gives volume numbers their three-digit suffix,
 * and checks names stored in an archive before they become paths. Stored names are split on both
 * kinds of slash, with empty parts dropped. plainFileName keeps only the last part, while
 * relativeStoredPath keeps the whole path minus a leading drive. Both refuse any part that is
 * empty, "." or "..", or holds a control character.
 */
#include "backup/archive_names.h"

#include "backup/backup_file.h"

#include <QStringList>
#include <algorithm>

namespace tovik::archive {

namespace {

constexpr int kVolumeDigits = 3;

QString volumeDigits(int volume) {
    // Pads to at least three characters and keeps the last three: 7 gives "007" and 42 gives
    // "042".
    return (QStringLiteral("00") + QString::number(volume)).right(kVolumeDigits);
}

bool isControl(QChar ch) {
    const char16_t u = ch.unicode();
    // Covers the C0 controls below 0x20, DEL, and the C1 range up to 0x9F.
    return u < 0x20 || (u >= 0x7F && u <= 0x9F);
}

QStringList pathParts(const QString& path) {
    QString normalised = path;
    normalised.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // SkipEmptyParts drops the empty pieces left by a leading slash or a doubled separator, so
    // "/home//x" gives "home" and "x".
    return normalised.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

bool isDrive(const QString& part) {
    return part.size() == 2 && part.at(0).isLetter() && part.at(1) == QLatin1Char(':');
}

} // namespace

QByteArray changeRecord(int volume) {
    return kNextDiskMarker.toLatin1() + volumeDigits(volume).toLatin1();
}

bool isChangeRecord(QByteArrayView name) {
    return name.startsWith(QByteArrayView(kNextDiskMarker.toLatin1()));
}

std::optional<int> changeRecordVolume(QByteArrayView name) {
    const qsizetype prefix = kNextDiskMarker.size();
    // A record must be the marker followed by exactly three characters, each a digit. For example,
    // "NEXT:DISK002" gives 2.
    if (!isChangeRecord(name) || name.size() != prefix + kVolumeDigits)
        return std::nullopt;
    int volume = 0;
    for (const char ch : name.sliced(prefix)) {
        if (ch < '0' || ch > '9')
            return std::nullopt;
        volume = volume * 10 + (ch - '0');
    }
    return volume;
}

bool isPlainName(const QString& name) {
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar ch : name) {
        if (isControl(ch) || ch == QLatin1Char('/') || ch == QLatin1Char('\\') ||
            ch == QLatin1Char(':'))
            return false;
    }
    return true;
}

std::optional<QString> plainFileName(const QString& storedName) {
    // A trailing separator leaves no file name to give, so the name is refused before splitting
    // hides the separator.
    if (storedName.endsWith(QLatin1Char('/')) || storedName.endsWith(QLatin1Char('\\')))
        return std::nullopt;
    // A stored path is expanded when it is written, so a "." or ".." anywhere in it means it
    // was made to point somewhere else. Folder names may hold what a file system allows (a
    // colon, say): only the file name is ever used.
    const QStringList parts = pathParts(storedName);
    if (parts.isEmpty() || !isPlainName(parts.last()))
        return std::nullopt;
    for (const QString& part : parts) {
        if (part == QLatin1String(".") || part == QLatin1String("..") ||
            std::any_of(part.begin(), part.end(), isControl))
            return std::nullopt;
    }
    return parts.last();
}

std::optional<QString> relativeStoredPath(const QString& storedName) {
    QStringList parts = pathParts(storedName);
    // Only the first part may be a drive such as "c:". A colon in any later part fails
    // isPlainName.
    if (!parts.isEmpty() && isDrive(parts.first()))
        parts.removeFirst();
    if (parts.isEmpty())
        return std::nullopt;
    for (const QString& part : parts) {
        if (!isPlainName(part))
            return std::nullopt;
    }
    return parts.join(QLatin1Char('/'));
}

} // namespace tovik::archive

namespace tovik {

QString volumeFilePath(const QString& archive, int disk) {
    const qsizetype slash =
        qMax(archive.lastIndexOf(QLatin1Char('/')), archive.lastIndexOf(QLatin1Char('\\')));
    const qsizetype dot = archive.lastIndexOf(QLatin1Char('.'));
    // A name that only begins with a dot has no extension to replace.
    const QString stem = dot > slash + 1 ? archive.left(dot) : archive;
    return stem + QLatin1Char('.') + archive::volumeDigits(disk);
}

} // namespace tovik
