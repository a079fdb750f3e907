/*
 * Decides whether the database folder holds tables and, when it holds none, fills it from the
 * initial data folder. copyInitialData first refuses to copy a folder onto itself, then hands the
 * work to InitialDataCopy, which walks the source tree depth-first, keeps any target file that
 * already exists, and records each file and folder it creates so that a failed complete copy can
 * remove them. Preparar_Bases_Datos fixes the order of steps: recover an interrupted restore, look
 * for tables, copy the initial data, check again, and only then run the reopen callback. Failures
 * are shown or reported, and each public entry answers with a bool.
 */
#include "shell/database_folder.h"

#include "backup/restore_swap.h"
#include "errors/error_reporter.h"
#include "security/builtin_values.h"
#include "util/file_copy.h"
#include "util/message_dialogs.h"
#include "util/paths.h"
#include "util/private_files.h"
#include "util/program_folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tovik {

namespace {

// Mismo_Numero_Bases compares the initial and live folders with this count, so the pattern here is
// the wider "Bd*", not the "BD*.dat" that Hay_Bases_Datos looks for.
int countTableFiles(const QString& folder) {
    // Data, index and blob files alike: every plain file whose name begins with "Bd".
    return Contar_Ficheros(folder, QStringLiteral("Bd*"));
}

// QFileInfo::exists follows links, so a dangling link reads as absent; isSymLink makes such a link
// count as taken, so it is neither overwritten nor treated as a folder still to be made.
bool existsOrLink(const QString& path) {
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// One copy of the initial tree. It notes every file and folder it makes, so that a first copy
// that fails half-way can take them away again and leave the target as it found it.
class InitialDataCopy {
public:
    // complete chooses all-or-nothing: a failing file stops the walk and undoes it. Otherwise
    // failing files are collected in m_missing and the walk goes on.
    InitialDataCopy(QString source, QString target, bool complete)
        : m_source(std::move(source))
        , m_target(std::move(target))
        , m_complete(complete) {}

    // In partial mode copyFile never fails, so a failure reaching here there comes from making a
    // folder, and nothing is undone. The list of missing files is reported only after the whole
    // tree has been tried.
    Result<void> run() {
        if (!QFileInfo(m_source).isDir())
            return fail(QStringLiteral("The folder of the initial databases does not exist:\r\r%1")
                            .arg(QDir::toNativeSeparators(m_source)));
        Result<void> copied = copyFolder(m_source, m_target);
        if (!copied) {
            if (m_complete)
                undo();
            return copied;
        }
        if (!m_missing.isEmpty())
            return fail(
                QStringLiteral("These files of the initial databases could not be copied "
                               "into %1:\r\r%2")
                    .arg(QDir::toNativeSeparators(m_target), m_missing.join(QLatin1Char('\r'))));
        return {};
    }

private:
    // Names are matched at every depth, not only at the top. The marker is skipped only in partial
    // mode, so a top-up copy never creates the one file that alone makes Hay_Bases_Datos answer
    // true.
    bool excluded(const QString& name) const {
        // The lock files of a program that opened the initial folder itself are not data.
        if (name == QLatin1String(".locks"))
            return true;
        return !m_complete && name.compare(pakMarkerName(), Qt::CaseInsensitive) == 0;
    }

    Result<void> makeFolder(const QString& folder) {
        if (QFileInfo(folder).isDir())
            return {};
        // The missing parents are made too, and noted, outermost first.
        QStringList missing;
        // Example: making /a/b/c when only /a exists gives missing = [/a/b, /a/b/c]; the walk
        // stops at /a. The break below stops it at the root, whose path() is itself.
        for (QString path = folder; !path.isEmpty() && !existsOrLink(path);
             path = QFileInfo(path).path()) {
            missing.prepend(path);
            if (QFileInfo(path).path() == path)
                break;
        }
        if (Result<void> made = makePrivateFolder(folder); !made)
            return fail(QStringLiteral("The folder %1 could not be created: %2")
                            .arg(QDir::toNativeSeparators(folder), made.message()));
        // Parents are noted only once the folder was made, so undo removes them innermost first,
        // as it reads the list backwards.
        m_madeFolders.append(missing);
        return {};
    }

    // Entries are taken in name order, hidden and system ones included. The first failure from any
    // depth ends the walk at once and is handed back unchanged.
    Result<void> copyFolder(const QString& source, const QString& target) {
        if (Result<void> made = makeFolder(target); !made)
            return made;
        const QFileInfoList entries = QDir(source).entryInfoList(
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        for (const QFileInfo& entry : entries) {
            if (excluded(entry.fileName()))
                continue;
            const QString to = QDir(target).filePath(entry.fileName());
            // A linked folder is not followed: it could lead back into the tree.
            if (entry.isDir() && entry.isSymLink())
                continue;
            Result<void> copied =
                entry.isDir() ? copyFolder(entry.filePath(), to) : copyFile(entry.filePath(), to);
            if (!copied)
                return copied;
        }
        return {};
    }

    // An existing target is kept and not recorded, so undo never removes a file this copy did not
    // make. A failing file is named by its native path relative to the target root.
    Result<void> copyFile(const QString& source, const QString& target) {
        if (existsOrLink(target))
            return {};
        Result<void> copied = copyFileSafely(source, target);
        if (copied) {
            m_madeFiles.append(target);
            return {};
        }
        const QString name = QDir(m_target).relativeFilePath(target);
        if (!m_complete) {
            m_missing.append(QDir::toNativeSeparators(name));
            return {};
        }
        return fail(QStringLiteral("The initial databases could not be copied into %1: the file "
                                   "%2 failed (%3).\r\rThe files copied before it have been "
                                   "removed.")
                        .arg(QDir::toNativeSeparators(m_target), QDir::toNativeSeparators(name),
                             copied.message()));
    }

    // Only what this copy made goes, newest first; a folder that holds something else stays.
    void undo() {
        // Files go before folders, so a folder is empty by the time rmdir reaches it; rmdir leaves
        // non-empty folders alone. Return values are ignored, so one failed removal does not stop
        // the rest.
        for (auto file = m_madeFiles.crbegin(); file != m_madeFiles.crend(); ++file)
            QFile::remove(*file);
        for (auto folder = m_madeFolders.crbegin(); folder != m_madeFolders.crend(); ++folder)
            QDir().rmdir(*folder);
    }

    const QString m_source;
    const QString m_target;
    const bool m_complete;
    // m_madeFiles is in creation order, and m_madeFolders is outermost first within each
    // makeFolder call. m_missing holds relative native paths for the partial-mode message.
    QStringList m_madeFiles;
    QStringList m_madeFolders;
    QStringList m_missing;
};

} // namespace

// When neither folder exists, the path beside the executable is returned anyway, so any later
// failure message names that path.
QString initialDataFolder() {
    const QString beside = Directorio_Programa() + QStringLiteral("/Datos");
    if (QFileInfo(beside).isDir())
        return beside;
    const QString installed =
        QDir::cleanPath(Directorio_Programa() + QStringLiteral("/../share/tovik-passwords/Datos"));
    return QFileInfo(installed).isDir() ? installed : beside;
}

QString pakMarkerName() {
    return Nombre_Programa() + QStringLiteral(".pak");
}

// An empty name would make QDir mean the current directory, so it is answered false first.
bool Hay_Bases_Datos(const QString& folder) {
    if (folder.isEmpty())
        return false;
    if (QFileInfo::exists(QDir(folder).filePath(pakMarkerName())))
        return true;
    return Contar_Ficheros(folder, QStringLiteral("BD*.dat")) > 0;
}

bool Comprobar_Bases_Datos() {
    if (Hay_Bases_Datos(Directorio_Bases_Datos()))
        return true;
    Mostrar_Aviso(QString(),
                  QStringLiteral("%1 can not find databases in this directory:\r\r%2")
                      .arg(Titulo_Programa(), Directorio_Bases_Datos()),
                  MessageKind::Error);
    return false;
}

// The string comparison comes first. The canonical check then catches links and other spellings of
// one folder; canonicalFilePath is empty for a missing source, and that case is skipped so two
// empty strings never count as the same folder.
Result<void> copyInitialData(const QString& source, const QString& target, bool complete) {
    if (Misma_Ruta(source, target))
        return {};
    const QString canonical = QFileInfo(source).canonicalFilePath();
    if (!canonical.isEmpty() && canonical == QFileInfo(target).canonicalFilePath())
        return {};
    return InitialDataCopy(source, target, complete).run();
}

bool Copiar_Datos_Iniciales(bool complete) {
    const Result<void> copied =
        copyInitialData(initialDataFolder(), Directorio_Bases_Datos(), complete);
    if (!copied)
        reportFailure(copied.failure());
    return copied.ok();
}

// Equal counts mean true, including when both folders hold no such files.
bool Mismo_Numero_Bases() {
    return countTableFiles(initialDataFolder()) == countTableFiles(Directorio_Bases_Datos());
}

// reopen runs only after a fresh copy has passed Comprobar_Bases_Datos; when tables already exist
// it is not called. An empty reopen means there is nothing to reopen.
bool Preparar_Bases_Datos(const ReopenDatabase& reopen) {
    // A restore that ended half-way puts the previous tables back before anything reads them.
    if (auto recovered = recoverInterruptedRestore(Directorio_Bases_Datos()); !recovered) {
        reportFailure(recovered.failure());
        return false;
    }
    if (Hay_Bases_Datos(Directorio_Bases_Datos()))
        return true;
    if (!Copiar_Datos_Iniciales(true) || !Comprobar_Bases_Datos())
        return false;
    if (!reopen)
        return true;
    if (Result<void> reopened = reopen(); !reopened) {
        reportFailure(reopened.failure(), QStringLiteral("The databases could not be opened."));
        return false;
    }
    return true;
}

} // namespace tovik
