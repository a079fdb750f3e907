/*
 * Checks at start that the data folder and its "Datos" belong to the running user, then narrows
 * the permissions of a data folder that is plainly the program's. checkDataFolderIsOwn judges the
 * folder with stat and "Datos" with lstat and then stat, and refuses with the code
 * kDataFolderRefused. makeDataFolderPrivate works only through the private-file helpers: first the
 * folder itself, then the program's files at its top level, then the database and temporary trees.
 * keepFirst lets every one of those steps run and keeps only the earliest failure to return.
 */
#include "util/private_data_folder.h"

#include "util/private_files.h"
#include "util/program_folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>
#include <unistd.h>

namespace tovik {

namespace {

// Keeps the first failure, goes on with the rest.
void keepFirst(Result<void>& first, Result<void> next) {
    // A success never replaces anything, and once first holds a failure no later result overwrites
    // it, so the caller sees the earliest failure.
    if (first && !next)
        first = std::move(next);
}

// Only regular files whose names begin with the executable's name count, letter case ignored, such
// as "Tovik-passwords.opc" from programFileName; links are left out.
bool isProgramFile(const QFileInfo& entry) {
    return entry.isFile() && !entry.isSymLink() &&
           entry.fileName().startsWith(Nombre_Ejecutable(false), Qt::CaseInsensitive);
}

QString shown(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// Every refusal carries kDataFolderRefused, so a caller can tell a refused folder apart from other
// failures.
Failure refused(const QString& sentence) {
    return fail(sentence, kDataFolderRefused);
}

// The data folder as --data or the start-up named it (a link to it is followed).
Result<void> checkFolder(const QString& folder) {
    // stat follows links, so a data folder given as a link is judged by the folder it leads to.
    struct stat info {};
    // A folder that cannot be examined, such as one not made yet, passes; the program makes it
    // later.
    if (::stat(QFile::encodeName(folder).constData(), &info) != 0)
        return {};
    if (!S_ISDIR(info.st_mode))
        return refused(QStringLiteral("The data folder %1 is not a folder.").arg(shown(folder)));
    // Ownership is compared with the effective user id.
    if (info.st_uid != ::geteuid())
        return refused(QStringLiteral("The data folder %1 belongs to another user; the program "
                                      "keeps its data only in a folder of your own.")
                           .arg(shown(folder)));
    // Either bit alone refuses the folder; when both are set, the message names the write bit
    // because that test comes first.
    if ((info.st_mode & S_ISVTX) || (info.st_mode & S_IWOTH))
        return refused(QStringLiteral("The data folder %1 is shared with other users (%2); the "
                                      "program keeps its data only in a folder of your own.")
                           .arg(shown(folder), (info.st_mode & S_IWOTH)
                                                   ? QStringLiteral("every user may write in it")
                                                   : QStringLiteral("it is sticky")));
    return {};
}

// "Datos" as it stands in the folder, and where it leads when it is a link.
Result<void> checkDatabaseFolder(const QString& path) {
    // lstat judges the entry itself, so a link to a folder of the user's is still refused when the
    // link belongs to someone else.
    const QByteArray name = QFile::encodeName(path);
    struct stat entry {};
    // A missing "Datos" passes.
    if (::lstat(name.constData(), &entry) != 0)
        return {};
    const auto otherUser = [&path]() {
        return refused(QStringLiteral("The database folder %1 belongs to another user; it is not "
                                      "used.")
                           .arg(shown(path)));
    };
    if (entry.st_uid != ::geteuid())
        return otherUser();
    // An entry that is not a link must be a folder; a file or device in its place is refused.
    if (!S_ISLNK(entry.st_mode))
        return S_ISDIR(entry.st_mode)
                   ? Result<void>{}
                   : refused(QStringLiteral("%1 is in the place of the database folder and is not "
                                            "a folder.")
                                 .arg(shown(path)));
    struct stat target {};
    // Here the entry is a link, so stat follows it: a dangling link, a target that is not a
    // folder, or a target owned by another user is refused.
    if (::stat(name.constData(), &target) != 0)
        return refused(QStringLiteral("The database folder %1 is a link to nothing; remove it, or "
                                      "make it lead to a folder of yours.")
                           .arg(shown(path)));
    if (!S_ISDIR(target.st_mode))
        return refused(
            QStringLiteral("The database folder %1 leads to something that is not a folder.")
                .arg(shown(path)));
    if (target.st_uid != ::geteuid())
        return otherUser();
    return {};
}

// A folder that holds the options file or "Datos" is the program's; any other was merely given.
bool isPlainlyTheProgramsFolder(const QString& folder) {
    // "Datos" is looked up through Directorio_Bases_Datos(), which lies under the current data
    // folder, the same folder makeDataFolderPrivate passes in; isDir follows a link.
    return QFileInfo::exists(QDir(folder).filePath(programFileName(QStringLiteral(".opc")))) ||
           QFileInfo(Directorio_Bases_Datos()).isDir();
}

} // namespace

Result<void> checkDataFolderIsOwn() {
    // The database folder is examined only after the data folder passes, and the first refusal is
    // returned.
    if (auto folder = checkFolder(Directorio_Datos_Programa()); !folder)
        return folder;
    return checkDatabaseFolder(Directorio_Bases_Datos());
}

Result<void> makeDataFolderPrivate() {
    const QString dataFolder = Directorio_Datos_Programa();
    // A missing folder, or one that holds neither the options file nor "Datos", is left untouched
    // and counts as success.
    if (!QFileInfo(dataFolder).isDir() || !isPlainlyTheProgramsFolder(dataFolder))
        return {};
    Result<void> result = makeFolderPrivate(dataFolder);
    const QDir folder(dataFolder);
    // Only entries at the top level are visited, hidden ones included; subfolders are not entered
    // here.
    for (const QFileInfo& entry : folder.entryInfoList(QDir::Files | QDir::Hidden)) {
        if (isProgramFile(entry))
            keepFirst(result, makeFilePrivate(entry.filePath()));
    }
    // The temporary trees may lie under the user application-data folder rather than the data
    // folder when the program runs from a removable drive.
    const QStringList trees{Directorio_Bases_Datos(), Directorio_Temporal(),
                            Directorio_Datos_Temporales()};
    for (const QString& tree : trees) {
        const QFileInfo info(tree);
        // A tree that is a link is skipped, so nothing it leads to is changed.
        if (info.isDir() && !info.isSymLink())
            keepFirst(result, makeTreePrivate(tree));
    }
    return result;
}

} // namespace tovik
