/*
 * Reads archives by running ArchiveWalk subclasses over an ArchiveInput opened on a file name or a
 * stream, each inside a BackupOperation over the component. The walk's overrides decide for each
 * entry whether to extract it and what to do with its bytes. archive::kStopped ends the walk
 * early, and a positive code from run() becomes the operation's failure. Restore and Verify always
 * end with finish, GetArchiveInfo reports only a failure, and readInfo never reports.
 */
#include "backup/archive_format.h"
#include "backup/archive_names.h"
#include "backup/archive_walk.h"
#include "backup/backup_file.h"
#include "backup/restore_walk.h"
#include "util/cp1252.h"

#include <QFileInfo>

namespace tovik {

namespace {

using archive::ArchiveInput;
using archive::BackupOperation;

// Reads every block of every entry and keeps the list of entries with their sizes.
class VerifyWalk final : public archive::ArchiveWalk {
public:
    VerifyWalk(BackupOperation& operation, ArchiveInput& input, QList<BackupEntry>& entries)
        : ArchiveWalk(operation, input)
        , m_entries(entries) {}

private:
    // The caller's list, filled in place; Verify passes either its caller's list or a local one,
    // and both live for the whole walk.
    QList<BackupEntry>& m_entries;
    // Bytes read over every entry so far, so progress runs across the whole archive against
    // totalSize rather than restarting at each entry.
    qint64 m_read = 0;

    // A rejected name is noted rather than failed, so the walk still reads and lists every later
    // entry.
    int beginEntry(const QString& storedName, quint32 packedTime, bool& extract) override {
        // An entry that a restore would refuse makes the archive unsound.
        if (storedName != kFileListName && !archive::plainFileName(storedName))
            operation().note(kBackupCannotReadArchive);
        m_entries.append(BackupEntry{storedName, packedTime, 0});
        // Every entry is extracted, so every block of the archive is actually read.
        extract = true;
        return kBackupNoError;
    }
    int writeBlock(QByteArrayView bytes) override {
        // last() is the entry just begun, because beginEntry appends it before any of its blocks
        // arrive.
        m_entries.last().size += bytes.size();
        m_read += bytes.size();
        // When the progress handler cancels, kStopped ends the walk; e.g. with 300 of 1000 bytes
        // read the handler sees 30 percent.
        return operation().progress(m_entries.last().storedName, m_read, totalSize())
                   ? kBackupNoError
                   : archive::kStopped;
    }
    int endEntry() override { return kBackupNoError; }
};

// Reads the header and, when asked, the file-ID list that may stand as the first entry.
class InfoWalk final : public archive::ArchiveWalk {
public:
    InfoWalk(BackupOperation& operation, ArchiveInput& input, bool wantList)
        : ArchiveWalk(operation, input)
        , m_wantList(wantList) {}

    const QByteArray& list() const { return m_list; }

private:
    bool m_wantList;
    QByteArray m_list;

    int afterHeader() override { return m_wantList ? kBackupNoError : archive::kStopped; }
    // Only the first entry is ever seen, since endEntry stops after it; if another name stands
    // there, the archive has no list and the list stays empty.
    int beginEntry(const QString& storedName, quint32, bool& extract) override {
        if (storedName != kFileListName)
            return archive::kStopped;
        extract = true;
        return kBackupNoError;
    }
    int writeBlock(QByteArrayView bytes) override {
        // The list is capped at kMaxFileListBytes, and a larger one makes the archive unreadable.
        if (m_list.size() + bytes.size() > archive::kMaxFileListBytes)
            return kBackupCannotReadArchive;
        m_list.append(bytes);
        return kBackupNoError;
    }
    int endEntry() override { return archive::kStopped; }
};

// Decodes the single-byte text, splits it on line feeds, drops a carriage return at each line end
// and drops one empty last line; e.g. "a\r\nb\r\n" splits into "a\r", "b\r", "" and becomes ["a",
// "b"], while empty text gives no lines.
QStringList listLines(const QByteArray& text) {
    QStringList lines = cp1252::decode(text).split(QLatin1Char('\n'));
    for (QString& line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

bool restoreFrom(BackupOperation& operation, ArchiveInput& input, const QString& targetFolder) {
    if (targetFolder.trimmed().isEmpty()) {
        // Without a folder the stored paths would be written to as they are.
        operation.fail(kBackupCannotReadFile);
    } else {
        archive::RestoreWalk walk(operation, input, targetFolder);
        if (const int code = walk.run(); code > 0)
            operation.fail(code);
    }
    // finish also runs after a failure, so progress still reaches 100 and the error is reported.
    operation.finish();
    return operation.succeeded();
}

} // namespace

// A missing archive returns false before any operation exists: the code is cleared, and nothing is
// reported or fired.
bool TBackupFile::Restore(const QString& archiveName, const QString& targetFolder) {
    if (!QFileInfo::exists(archiveName)) {
        m_errorCode = kBackupNoError;
        m_cancelled = false;
        return false;
    }
    BackupOperation operation(*this);
    ArchiveInput input(archiveName);
    return restoreFrom(operation, input, targetFolder);
}

bool TBackupFile::Restore(QIODevice& stream, const QString& targetFolder) {
    BackupOperation operation(*this);
    ArchiveInput input(stream);
    return restoreFrom(operation, input, targetFolder);
}

bool TBackupFile::Verify(const QString& archiveName, QList<BackupEntry>* entries) {
    QList<BackupEntry> listed;
    if (entries)
        entries->clear();
    if (!QFileInfo::exists(archiveName)) {
        m_errorCode = kBackupNoError;
        m_cancelled = false;
        return false;
    }
    BackupOperation operation(*this);
    ArchiveInput input(archiveName);
    // Without a caller's list, the entries are gathered into a local one and then dropped.
    VerifyWalk walk(operation, input, entries ? *entries : listed);
    if (const int code = walk.run(); code > 0)
        operation.fail(code);
    operation.finish();
    return operation.succeeded();
}

bool TBackupFile::GetArchiveInfo(const QString& archiveName, QStringList* fileList,
                                 QString& title) {
    BackupOperation operation(*this);
    ArchiveInput input(archiveName);
    InfoWalk walk(operation, input, fileList != nullptr);
    const int code = walk.run();
    if (code > 0) {
        operation.fail(code);
        operation.report();
        return false;
    }
    title = cp1252::decode(walk.header().title);
    if (fileList)
        *fileList = listLines(walk.list());
    return true;
}

// Reads only the header, with no walk, no progress event and no report; a failed open and a bad
// header both give kBackupCannotReadArchive.
bool TBackupFile::readInfo(const QString& archiveName, BackupArchiveInfo& info) {
    BackupOperation operation(*this);
    ArchiveInput input(archiveName);
    archive::ArchiveHeader header;
    if (!input.open() || archive::readHeader(input, header) != kBackupNoError) {
        operation.fail(kBackupCannotReadArchive);
        return false;
    }
    info.title = cp1252::decode(header.title);
    info.totalSize = header.totalSize;
    info.fileCount = header.fileCount;
    return true;
}

} // namespace tovik
