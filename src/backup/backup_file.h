#pragma once

#include <QIODevice>
#include <QString>
#include <QStringList>
#include <functional>

// The backup archive: a list of files packed into one file (or a chain of volumes ".002",
// ".003" …) as zlib blocks of at most 16 384 source bytes, and restored from it. The reader
// trusts nothing it reads: every length is bounded, a stored name becomes one plain file name
// inside the target folder, and a block may not inflate beyond its chunk.
namespace tovik {

namespace archive {
class BackupOperation;
}

enum class BackupMode { bmAll, bmIncremental };
enum class CompressionLevel { clFastest, clNone, clDefault, clMax };
enum class RestoreMode { rmAll, rmNoOverwrite, rmNewer, rmExisting, rmExistingNewer };

// Error codes of an archive operation; 0 is none.
enum BackupError : int {
    kBackupNoError = 0,
    kBackupCannotReadFile = 1,     // "Cannot read file"
    kBackupOverwriteFailed = 2,    // "Overwriting file failed"
    kBackupCannotReadArchive = 3,  // "Cannot read archive"
    kBackupCannotWriteArchive = 4, // "Cannot write to archive"
    kBackupInvalidType = 5,        // "Invalid archive type"
    kBackupCompressionError = 6,   // "Compression error"
    kBackupNoTemporaryFile = 7,    // "Cannot create temporary file to save the file IDs"
};

// The text of an error code ("" for 0 or an unknown code).
QString backupErrorText(int code);

// The name of the entry that holds the list of archived files.
inline const QString kFileListName = QStringLiteral("FILE:LIST");
// The start of the record that sends the reader on to the next volume.
inline const QString kNextDiskMarker = QStringLiteral("NEXT:DISK");
// Source bytes per block.
inline constexpr int kBackupBlockSize = 16384;

// The volume that follows `archive` with number `disk` (2, 3 …): the extension replaced by
// "." and three digits.
QString volumeFilePath(const QString& archive, int disk);

// One entry as the archive lists it.
struct BackupEntry {
    QString storedName; // as stored (lower-cased full path, or "FILE:LIST")
    quint32 dosDateTime = 0;
    qint64 size = 0; // source bytes, after all its blocks
};

struct BackupArchiveInfo {
    QString title;
    qint64 totalSize = 0;
    qint32 fileCount = 0;
};

class TBackupFile {
public:
    // Percent is 0–100; set cont to false to cancel.
    using ProgressHandler = std::function<void(const QString& fileName, int percent, bool& cont)>;
    using NeedDiskHandler = std::function<void(quint16 diskId, bool& cont)>;
    // fileTime is the stored DOS date-time; the handler may change the target and the decision.
    using RestoreFileHandler =
        std::function<void(QString& targetFileName, quint32 fileTime, bool& doRestore)>;
    using ErrorHandler = std::function<void(int code, const QString& text)>;

    QString Version() const { return QStringLiteral("3.00"); }

    QString BackupTitle;
    BackupMode backupMode() const { return m_backupMode; }
    void setBackupMode(BackupMode mode); // incremental also switches SetArchiveFlag on
    CompressionLevel compressionLevel = CompressionLevel::clDefault;
    RestoreMode restoreMode = RestoreMode::rmAll;
    qint32 MaxSize = 0; // bytes per volume; 0 = one file
    bool SetArchiveFlag = false;
    bool RestoreFullPath = false;
    bool SaveFileID = false;

    ProgressHandler OnProgress;
    NeedDiskHandler OnNeedDisk; // without one, the dialog service asks for the disk
    RestoreFileHandler OnRestoreFile;
    ErrorHandler OnError; // without one, the dialog service shows the text as an error

    // Writes an archive of the files the masks name ("folder/BD*.*", "/s" for sub-folders).
    // The archive and its volumes are written to temporary files and renamed into place only
    // when complete and synced; an existing archive of that name survives any failure.
    bool Backup(const QStringList& fileList, const QString& archiveName);
    // Writes a one-volume archive straight to a stream that stays open (MaxSize does not apply).
    bool Backup(const QStringList& fileList, QIODevice& stream);

    // Extracts the archive into targetFolder (each file under its plain stored file name).
    // False at once, with no message, when the archive does not exist; an empty target folder
    // is refused (stored paths are never written to as they are).
    bool Restore(const QString& archiveName, const QString& targetFolder);
    bool Restore(QIODevice& stream, const QString& targetFolder);

    // Reads the header; with fileList given and a first entry "FILE:LIST", the list's lines.
    bool GetArchiveInfo(const QString& archiveName, QStringList* fileList, QString& title);
    // The header alone, without reporting anything.
    bool readInfo(const QString& archiveName, BackupArchiveInfo& info);

    // Reads every entry and inflates every block of the archive (and its volumes) without
    // writing anything; true only when the whole archive is sound. Entries are listed as read.
    // A missing volume is asked for as in Restore; false, with no message, when the archive
    // does not exist.
    bool Verify(const QString& archiveName, QList<BackupEntry>* entries = nullptr);

    int errorCode() const { return m_errorCode; }
    // The code's text, followed by what caused it when that is known ("… The disk is full"),
    // without a final full stop.
    QString errorText() const;
    bool cancelled() const { return m_cancelled; }
    bool running() const { return m_running; }

private:
    friend class archive::BackupOperation;

    BackupMode m_backupMode = BackupMode::bmAll;
    int m_errorCode = 0;
    QString m_errorDetail;
    bool m_cancelled = false;
    bool m_running = false;
};

} // namespace tovik
