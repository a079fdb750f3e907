#include "options/options_file.h"

#include "util/private_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace tovik {

namespace {

Failure saveFailure(const QString& path, const QString& reason) {
    return fail(QStringLiteral("The options could not be saved to %1: %2")
                    .arg(QDir::toNativeSeparators(path), reason));
}

Failure readFailure(const QString& path, const QString& reason) {
    return fail(QStringLiteral("The options could not be read from %1: %2")
                    .arg(QDir::toNativeSeparators(path), reason));
}

} // namespace

Result<OptionsFileContent> readOptionsFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return readFailure(path, file.errorString());
    OptionsFileContent content;
    content.fileSize = file.size();
    const qint64 wanted = qMin<qint64>(content.fileSize, OptionsRecord::kSize);
    content.bytes = file.read(wanted);
    if (content.bytes.size() != wanted)
        return readFailure(path, file.error() != QFileDevice::NoError
                                     ? file.errorString()
                                     : QStringLiteral("the file ended early"));
    return content;
}

Result<void> writeOptionsFile(const QString& path, const OptionsRecord& record) {
    const QFileInfo info(path);
    // The owner's write bit counts too: replacing the file by rename would otherwise ignore a
    // file the user made read-only (and so would any user allowed to bypass permissions).
    const bool readOnly =
        info.exists() && (!info.isWritable() || !(info.permissions() & QFileDevice::WriteOwner));
    if (readOnly)
        return saveFailure(path, QStringLiteral("the file is read-only"));
    if (auto made = makePrivateFolder(info.absolutePath()); !made)
        return saveFailure(path, made.message());

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return saveFailure(path, file.errorString());
    if (auto restricted = makeOpenFilePrivate(file); !restricted) {
        file.cancelWriting();
        return saveFailure(path, restricted.message());
    }
    const QByteArray bytes = record.toByteArray();
    // The write is buffered, and a failed flush does not stop commit() from renaming the short
    // file into place (Qt 6.4), so the flush is checked here.
    if (file.write(bytes) != bytes.size() || !file.flush() ||
        file.error() != QFileDevice::NoError) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return saveFailure(path, reason);
    }
    if (!file.commit())
        return saveFailure(path, file.errorString());
    return {};
}

} // namespace tovik
