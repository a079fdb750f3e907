/*
 * Copies single files, sets of files and whole folder trees, and deletes sets of files. Each file
 * copy goes through copyFileSafely, which reads the source in 256 KiB chunks into a
 * ReplacementFile and commits it only after every chunk was written. Copiar_Carpeta drives a
 * TreeCopy that walks the source depth first, copies links as links, skips excluded names and the
 * target root, and shows a warning for a folder that fails. The public functions show a busy
 * cursor while they work and report overall success as a bool.
 */
#include "util/file_copy.h"

#include "util/busy_cursor.h"
#include "util/message_dialogs.h"
#include "util/paths.h"
#include "util/private_files.h"
#include "util/replacement_file.h"
#include "util/text_lists.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tovik {

namespace {

constexpr qint64 kChunkSize = 256 * 1024;

// canonicalFilePath is empty for a missing entry, so a missing path never matches; links are
// resolved, so a link to the source does match.
bool sameExistingEntry(const QString& a, const QString& b) {
    const QString canonicalA = QFileInfo(a).canonicalFilePath();
    return !canonicalA.isEmpty() && canonicalA == QFileInfo(b).canonicalFilePath();
}

Result<void> copyContents(QFile& in, ReplacementFile& out) {
    QByteArray buffer;
    while (!in.atEnd()) {
        buffer = in.read(kChunkSize);
        // Only an empty read with an error set fails; the loop ends on atEnd.
        if (buffer.isEmpty() && in.error() != QFileDevice::NoError)
            return fail(QStringLiteral("Cannot read %1: %2").arg(in.fileName(), in.errorString()));
        if (auto written = out.write(buffer); !written)
            return written;
    }
    return {};
}

bool existsOrLink(const QString& path) {
    const QFileInfo info(path);
    // exists() follows links, so a dangling link counts only through isSymLink.
    return info.exists() || info.isSymLink();
}

// A link is copied as a link, never followed: a linked folder could lead back into the tree.
bool copyLink(const QFileInfo& link, const QString& target, bool overwrite) {
    // Without overwrite, an existing target is left as it is and counts as copied.
    if (existsOrLink(target)) {
        if (!overwrite)
            return true;
        if (!QFile::remove(target))
            return false;
    }
    // The new link points at the target of the source link, as symLinkTarget gives it.
    return QFile::link(link.symLinkTarget(), target);
}

struct TreeCopy {
    QStringList exclusions;
    bool overwrite = true;
    QString targetRoot; // never descended into when it lies inside the source

    bool excluded(const QString& name) const {
        for (const QString& mask : exclusions) {
            // Exclusions are compared ignoring case; the copy mask in copyEntries uses
            // matchesMask's default.
            if (matchesMask(name, mask, Qt::CaseInsensitive))
                return true;
        }
        return false;
    }

    bool isTargetRoot(const QFileInfo& folder) const {
        // Looked up each time: the target root only exists once the copy has created it.
        return folder.canonicalFilePath() == QFileInfo(targetRoot).canonicalFilePath();
    }

    bool copyFile(const QFileInfo& entry, const QString& target) const {
        if (existsOrLink(target) && !overwrite)
            return true;
        // The error text is dropped here; the caller learns only success or failure.
        return copyFileSafely(entry.filePath(), target).ok();
    }

    bool copyEntry(const QFileInfo& entry, const QString& target) const {
        // A link to a folder, or a dangling link, is copied as a link; a link to a file has its
        // contents copied like a plain file.
        if (entry.isSymLink() && (entry.isDir() || !entry.exists()))
            return copyLink(entry, target, overwrite);
        if (entry.isDir())
            return copyFolder(entry.filePath(), target, QStringLiteral("*.*"));
        return copyFile(entry, target);
    }

    bool copyEntries(const QString& source, const QString& target, const QString& mask) const {
        const QDir folder(source);
        if (!folder.exists() || !folder.isReadable())
            return false;
        const QFileInfoList entries = folder.entryInfoList(
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        for (const QFileInfo& entry : entries) {
            const QString name = entry.fileName();
            if (!matchesMask(name, mask) || excluded(name))
                continue;
            // When the target lies inside the source, this skips it, so the copy does not copy
            // itself again and again ever deeper; the target was already created, so its canonical
            // path resolves.
            if (entry.isDir() && !entry.isSymLink() && isTargetRoot(entry))
                continue;
            // The first failure ends the walk; entries already copied stay in place.
            if (!copyEntry(entry, target + name))
                return false;
        }
        return true;
    }

    bool copyFolder(const QString& sourceFolder, const QString& targetFolder,
                    const QString& mask) const {
        const QString source = withTrailingSeparator(sourceFolder);
        const QString target = withTrailingSeparator(targetFolder);
        // The target folder is created before any entry is copied into it.
        if (!makePrivateFolder(target)) {
            Mostrar_Aviso(QString(),
                          QStringLiteral("This folder could not be created:\r\r%1").arg(target),
                          MessageKind::Warning);
            return false;
        }
        if (copyEntries(source, target, mask))
            return true;
        // A failure deep in the tree shows a warning at each folder level on the way back up,
        // since each copyFolder reports its own failure.
        Mostrar_Aviso(QString(),
                      QStringLiteral("An error has occurred while copying files from the first "
                                     "folder to the second folder:\r\r%1\r\r%2")
                          .arg(source, target),
                      MessageKind::Warning);
        return false;
    }
};

} // namespace

Result<void> copyFileSafely(const QString& source, const QString& target) {
    const QFileInfo sourceInfo(source);
    // A folder, a missing path or anything else that is not a plain file is refused.
    if (!sourceInfo.isFile())
        return fail(QStringLiteral("%1 is not a file that can be copied.").arg(source));
    // Copying onto itself is refused before either file is opened.
    if (sameExistingEntry(source, target))
        return fail(QStringLiteral("%1 cannot be copied onto itself.").arg(source));
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("Cannot read %1: %2").arg(source, in.errorString()));
    ReplacementFile out(target);
    if (Result<void> opened = out.open(); !opened)
        return opened;
    if (Result<void> copied = copyContents(in, out); !copied)
        return copied;
    // The modification time goes with the contents, as the system copy does; the contents are
    // what counts, so a failure here does not fail the copy. The permissions do not: every copy
    // is the owner's alone.
    (void)out.setModificationTime(sourceInfo.lastModified());
    // The result of commit is the result of the whole copy.
    return out.commit();
}

bool Copiar_Fichero(const QString& source, const QString& target, bool ask) {
    // Paths that differ only in case count as the same and return false without copying, whether
    // or not the file exists.
    if (source.compare(target, Qt::CaseInsensitive) == 0)
        return false;
    // Without ask, an existing target is replaced without a question.
    if (ask && Existe_Fichero(target)) {
        const QString question =
            QStringLiteral("The file already exists:\r%1\r\rDo you want to overwrite it?")
                .arg(target);
        if (!Pedir_Confirmacion(QString(), question, true))
            return false;
    }
    const BusyCursor busy;
    return copyFileSafely(source, target).ok();
}

bool Copiar_Ficheros(const QString& folder, const QString& pattern,
                     const QString& destinationFolder) {
    const QStringList files = Listar_Ficheros(Combinar_Ruta(folder, pattern), true, false, true);
    // An empty list counts as success, and no destination folder is created.
    if (files.isEmpty())
        return true;
    const BusyCursor busy;
    if (!makePrivateFolder(destinationFolder))
        return false;
    bool all = true;
    for (const QString& file : files) {
        const QString target = Combinar_Ruta(destinationFolder, QFileInfo(file).fileName());
        // The copy comes before && all, so every file is tried even after a failure.
        all = copyFileSafely(file, target).ok() && all;
    }
    return all;
}

bool Copiar_Carpeta(const QString& source, const QString& target, const QString& mask,
                    bool overwrite, const QString& exclusions) {
    // Copying a folder onto itself counts as done.
    if (Misma_Ruta(source, target) || sameExistingEntry(source, target))
        return true;
    const BusyCursor busy;
    TreeCopy copy;
    copy.exclusions = Separar_Lista(exclusions);
    copy.overwrite = overwrite;
    copy.targetRoot = target;
    // targetRoot is set before the walk, so a target lying inside the source can be skipped.
    return copy.copyFolder(source, target, mask);
}

bool Borrar_Ficheros(const QString& folder, const QString& pattern) {
    const BusyCursor busy;
    const QStringList files = Listar_Ficheros(Combinar_Ruta(folder, pattern), true, false, true);
    bool all = true;
    for (const QString& file : files)
        all = QFile::remove(file) && all;
    return all;
}

} // namespace tovik
