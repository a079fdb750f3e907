// Feeds arbitrary bytes to the archive reader: restore (plain names, full paths, a stream),
// verify and the header with its file list. The input is split at "=VOL=" into the archive and
// its volumes. After every run, nothing may have been written outside the target folders, and
// no temporary file may be left.
#include "backup/backup_file.h"
#include "util/message_dialogs.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

using namespace tovik;

namespace {

const QByteArray kVolumeMark("=VOL=");
const QString kArchive = QStringLiteral("a.bck");
const QStringList kTargets = {QStringLiteral("plain"), QStringLiteral("full"),
                              QStringLiteral("stream")};

// No run may wait for a person: every question is answered with Cancel.
class NoPerson final : public DialogService {
public:
    bool show(const MessageRequest&) override { return false; }
};

void require(bool condition, const char* what, const QString& detail = QString()) {
    if (condition)
        return;
    std::fprintf(stderr, "fuzz_backup_reader: %s %s\n", what, qPrintable(detail));
    std::abort();
}

QStringList writeVolumes(const QByteArray& input, const QDir& folder) {
    QStringList names;
    qsizetype from = 0;
    for (int volume = 1;; ++volume) {
        const qsizetype mark = input.indexOf(kVolumeMark, from);
        const QByteArray part = input.mid(from, mark < 0 ? -1 : mark - from);
        const QString name =
            volume == 1 ? kArchive : QFileInfo(volumeFilePath(kArchive, volume)).fileName();
        QFile file(folder.filePath(name));
        require(file.open(QIODevice::WriteOnly) && file.write(part) == part.size(), "cannot write",
                name);
        names.append(name);
        if (mark < 0 || volume == 20)
            return names;
        from = mark + kVolumeMark.size();
    }
}

void prepare(TBackupFile& archive, const QString& archivePath) {
    archive.OnError = [](int code, const QString& text) {
        require(code >= 1 && code <= 7 && text == backupErrorText(code), "unknown error");
    };
    archive.OnNeedDisk = [archivePath](quint16 disk, bool& cont) {
        cont = QFileInfo::exists(volumeFilePath(archivePath, disk));
    };
}

// Only the volumes and the target folders at the top; below a target only plain files and
// folders (no links, no leftover temporary files); plain names and a stream make no folders.
void checkFolder(const QDir& folder, const QStringList& volumes) {
    const QStringList top =
        folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : top)
        require(volumes.contains(name) || kTargets.contains(name), "unexpected entry", name);
    QDirIterator it(folder.path(),
                    QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo entry(it.next());
        const QString relative = folder.relativeFilePath(entry.filePath());
        require(!entry.isSymLink(), "link written", relative);
        require(!entry.fileName().startsWith(QLatin1String(".tovik-")), "temporary file left",
                relative);
        if (entry.isDir() && !kTargets.contains(relative))
            require(relative.startsWith(QLatin1String("full/")), "folder written", relative);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    NoPerson noPerson;
    ScopedService<DialogService> dialogs(noPerson);
    QTemporaryDir root;
    require(root.isValid(), "no temporary folder");
    const QDir folder(root.path());
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QStringList volumes = writeVolumes(input, folder);
    const QString archivePath = folder.filePath(kArchive);

    TBackupFile plain;
    prepare(plain, archivePath);
    plain.Restore(archivePath, folder.filePath(kTargets[0]));

    TBackupFile full;
    prepare(full, archivePath);
    full.RestoreFullPath = true;
    full.restoreMode = RestoreMode::rmNewer;
    full.Restore(archivePath, folder.filePath(kTargets[1]));

    QByteArray firstVolume = input.left(input.indexOf(kVolumeMark));
    QBuffer stream(&firstVolume);
    stream.open(QIODevice::ReadOnly);
    TBackupFile fromStream;
    prepare(fromStream, archivePath);
    fromStream.Restore(stream, folder.filePath(kTargets[2]));

    TBackupFile checker;
    prepare(checker, archivePath);
    QList<BackupEntry> entries;
    const bool sound = checker.Verify(archivePath, &entries);
    QStringList list;
    QString title;
    checker.GetArchiveInfo(archivePath, &list, title);
    // A sound archive restores, unless a target cannot be written (a name too long for the
    // file system).
    require(!sound || plain.errorCode() == 0 || plain.errorCode() == kBackupCannotReadFile,
            "verified archive failed to restore");

    checkFolder(folder, volumes);
    return 0;
}
