/*
 * Writes archives. Backup puts a BackupOperation and a BackupRun over the component. The run plans
 * the files and the total size, checks the limits, opens the output, and drives an ArchiveWriter
 * through the header, the optional file-ID list entry, one entry per source file and the end. The
 * output is either volume files for the named archive or the caller's stream, and it is committed
 * only after the whole write succeeded. Archive attributes are cleared only once the operation has
 * succeeded, and both overloads end with finish.
 */
#include "backup/archive_attribute.h"
#include "backup/archive_format.h"
#include "backup/archive_output.h"
#include "backup/archive_writer.h"
#include "backup/backup_file.h"
#include "backup/dos_date_time.h"
#include "backup/source_files.h"
#include "util/cp1252.h"
#include "util/system_services.h"

#include <QBuffer>
#include <QFileInfo>
#include <limits>

namespace tovik {

namespace {

using archive::ArchiveOutput;
using archive::BackupOperation;
using archive::SourceFile;

// The compressor level: none gives 0, fastest 1 and max 9; clDefault and any unlisted value give
// -1.
int zlibLevel(CompressionLevel level) {
    switch (level) {
    case CompressionLevel::clFastest:
        return 1;
    case CompressionLevel::clNone:
        return 0;
    case CompressionLevel::clMax:
        return 9;
    case CompressionLevel::clDefault:
        break;
    }
    return -1;
}

// The stored name in the archive's single-byte text. Only the file name has to survive
// exactly (a restore uses nothing else); a folder character the code page lacks becomes "?".
std::optional<QByteArray> encodeStoredName(const QString& storedName) {
    // cut is the index just after the last slash, or 0 when there is none; e.g. "data/BD01.dat"
    // gives cut 5, so "BD01.dat" must encode exactly while "data/" may be encoded lossily.
    const qsizetype cut = storedName.lastIndexOf(QLatin1Char('/')) + 1;
    const Result<QByteArray> name = cp1252::encode(QStringView(storedName).mid(cut));
    if (!name)
        return std::nullopt;
    const QByteArray bytes = cp1252::encodeLossy(QStringView(storedName).left(cut)) + *name;
    // An empty result, or one longer than kMaxNameLength, cannot be stored.
    if (bytes.isEmpty() || bytes.size() > archive::kMaxNameLength)
        return std::nullopt;
    return bytes;
}

struct Plan {
    QList<SourceFile> files;
    QByteArray fileIdList; // empty unless the list is stored
    qint64 totalSize = 0;
};

class BackupRun {
public:
    BackupRun(TBackupFile& component, BackupOperation& operation)
        : m_component(component)
        , m_operation(operation) {}

    // Writes the whole archive into the output; false (with the operation stopped) otherwise.
    bool write(const QStringList& masks, const QString& archivePath, ArchiveOutput& output) {
        // A cancel at this first 0% event stops the run before anything is planned or opened.
        if (!m_operation.progressPercent(QString(), 0))
            return false;
        if (m_component.MaxSize < 0)
            return stop(kBackupCannotWriteArchive);
        const Plan plan = makePlan(masks, archivePath);
        // The format records 32-bit sizes.
        if (plan.totalSize > std::numeric_limits<qint32>::max())
            return stop(kBackupCannotWriteArchive);
        const Result<QByteArray> title = cp1252::encode(m_component.BackupTitle);
        if (!title || title->size() > archive::kMaxTitleLength)
            return stop(kBackupCannotWriteArchive);
        if (!output.open())
            return stop(kBackupCannotWriteArchive, output.failure());
        archive::ArchiveWriter writer(m_operation, output, zlibLevel(m_component.compressionLevel),
                                      m_component.MaxSize, plan.totalSize);
        // The casts hold after the checks above; the file count includes planned files that may
        // vanish before they are written.
        if (!writer.writeHeader(*title, static_cast<qint32>(plan.totalSize),
                                static_cast<qint32>(plan.files.size())))
            return false;
        // The list is written only under the same SaveFileID flag that added its bytes to the
        // total in makePlan.
        if (m_component.SaveFileID && !writeFileIdList(writer, plan.fileIdList))
            return false;
        for (const SourceFile& file : plan.files) {
            // running is checked before each file, so a cancel from a progress event stops the run
            // between files.
            if (!m_operation.running() || !writeFile(writer, file))
                return false;
        }
        return m_operation.running() && writer.writeEnd();
    }

    // Clears the archive attribute of every archived file; only once the archive is in place,
    // so that a failed backup leaves every file marked for the next one.
    void markArchived() const {
        if (!m_component.SetArchiveFlag)
            return;
        // m_archived holds only files whose entry was written in full.
        for (const QString& path : m_archived)
            archive::clearArchiveAttribute(path);
    }

private:
    bool stop(int code, const QString& detail = {}) {
        m_operation.fail(code, detail);
        return false;
    }

    Plan makePlan(const QStringList& masks, const QString& archivePath) const {
        Plan plan;
        plan.files = archive::listSourceFiles(
            masks, archivePath, m_component.backupMode() == BackupMode::bmIncremental);
        for (const SourceFile& file : plan.files) {
            const QFileInfo info(file.path);
            if (info.isFile())
                plan.totalSize += info.size();
        }
        if (m_component.SaveFileID) {
            plan.fileIdList = archive::fileIdList(plan.files);
            plan.totalSize += plan.fileIdList.size();
        }
        return plan;
    }

    // The list is taken by value so the QBuffer reads its own copy; the entry uses kFileListName
    // as both source and stored name and is stamped with the current time.
    bool writeFileIdList(archive::ArchiveWriter& writer, QByteArray list) {
        QBuffer buffer(&list);
        if (!buffer.open(QIODevice::ReadOnly))
            return stop(kBackupNoTemporaryFile);
        return writer.writeEntry(buffer, kFileListName, kFileListName.toLatin1(),
                                 archive::toDosDateTime(currentDateTime()));
    }

    bool writeFile(archive::ArchiveWriter& writer, const SourceFile& file) {
        // A file that has gone since the list was made is counted but has no entry.
        const QFileInfo info(file.path);
        // A dangling symbolic link passes this test and then fails below with
        // kBackupCannotReadFile, because isFile is false for it.
        if (!info.exists() && !info.isSymLink())
            return true;
        const std::optional<QByteArray> name = encodeStoredName(file.storedName);
        if (!name)
            return stop(kBackupCannotWriteArchive);
        QFile source(file.path);
        if (!info.isFile() || !source.open(QIODevice::ReadOnly))
            return stop(kBackupCannotReadFile);
        if (!writer.writeEntry(source, file.path, *name,
                               archive::toDosDateTime(info.lastModified())))
            return false;
        m_archived.append(file.path);
        return true;
    }

    TBackupFile& m_component;
    BackupOperation& m_operation;
    QStringList m_archived;
};

} // namespace

bool TBackupFile::Backup(const QStringList& fileList, const QString& archiveName) {
    BackupOperation operation(*this);
    BackupRun run(*this, operation);
    {
        // The block ends the volume output's life before attributes are cleared and the report is
        // made.
        archive::VolumeFilesOutput output(archiveName);
        // Commit runs only after a full write, and a failed commit fails the operation with the
        // output's detail.
        if (run.write(fileList, archiveName, output) && !output.commit())
            operation.fail(kBackupCannotWriteArchive, output.failure());
    }
    if (operation.succeeded())
        run.markArchived();
    operation.finish();
    return operation.succeeded();
}

// The stream output has no archive path, so listSourceFiles gets an empty one.
bool TBackupFile::Backup(const QStringList& fileList, QIODevice& stream) {
    BackupOperation operation(*this);
    BackupRun run(*this, operation);
    archive::StreamOutput output(stream);
    if (run.write(fileList, QString(), output) && !output.commit())
        operation.fail(kBackupCannotWriteArchive, output.failure());
    if (operation.succeeded())
        run.markArchived();
    operation.finish();
    return operation.succeeded();
}

} // namespace tovik
