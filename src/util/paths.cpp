#include "util/paths.h"

#include "util/program_folders.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace tovik {

namespace {

const QString kDoubled = QStringLiteral("//");

// "READ*.*" becomes "READ.*(\..*)?" anchored, so README and README.md both match. Every other
// character is escaped, so a "+" or "(" in a mask is taken literally.
QString wildcardToPattern(QStringView mask) {
    // As on the systems the program's patterns come from, a final ".*" also matches a name
    // without any extension ("*.*" matches every name, "READ*.*" matches README).
    const bool anyExtension = mask.endsWith(QLatin1String(".*"));
    if (anyExtension)
        mask.chop(2);
    QString pattern;
    pattern.reserve(mask.size() * 2 + 16);
    for (const QChar ch : mask) {
        if (ch == QLatin1Char('*'))
            pattern += QStringLiteral(".*");
        else if (ch == QLatin1Char('?'))
            pattern += QLatin1Char('.');
        else
            pattern += QRegularExpression::escape(QString(ch));
    }
    if (anyExtension)
        pattern += QStringLiteral("(\\..*)?");
    return QRegularExpression::anchoredPattern(pattern);
}

struct SplitPattern {
    QString folder;
    QString mask;
};

// "report.txt" splits into "." and itself, and "/a.txt" keeps "/" as its folder so the root is not
// lost. "/x/" gives an empty mask, for which matchingEntries returns nothing.
SplitPattern splitPattern(const QString& pattern) {
    const qsizetype slash = pattern.lastIndexOf(kPathSeparator);
    if (slash < 0)
        return {QStringLiteral("."), pattern};
    return {slash == 0 ? QString(kPathSeparator) : pattern.left(slash), pattern.mid(slash + 1)};
}

QString withoutExtension(const QString& name) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A name that only begins with a dot (".profile") is a hidden name, not an extension.
    return dot > 0 ? name.left(dot) : name;
}

} // namespace

QString withTrailingSeparator(const QString& path) {
    if (path.endsWith(kPathSeparator))
        return path;
    return path + kPathSeparator;
}

QString expandPath(const QString& path) {
    if (path.isEmpty())
        return {};
    const QString absolute =
        path.startsWith(kPathSeparator) ? path : withTrailingSeparator(QDir::currentPath()) + path;
    // Empty parts stay, so doubled separators (and a trailing one) survive; only "." and ".."
    // are resolved.
    QStringList kept;
    // "/a/./b/../c" gives "/a/c", and "/a//b/" stays "/a//b/". A ".." at the root is dropped, so
    // "/../x" gives "/x".
    const QStringList parts = absolute.mid(1).split(kPathSeparator, Qt::KeepEmptyParts);
    for (const QString& part : parts) {
        if (part == QLatin1String("."))
            continue;
        if (part == QLatin1String("..")) {
            if (!kept.isEmpty())
                kept.removeLast();
            continue;
        }
        kept.append(part);
    }
    return kPathSeparator + kept.join(kPathSeparator);
}

bool hasWildcards(QStringView text) {
    return text.contains(QLatin1Char('*')) || text.contains(QLatin1Char('?'));
}

bool matchesMask(const QString& name, const QString& mask, Qt::CaseSensitivity sensitivity) {
    // The two catch-all masks match without building an expression; a mask whose expression is
    // invalid matches nothing.
    if (mask == QLatin1String("*.*") || mask == QLatin1String("*"))
        return true;
    QRegularExpression::PatternOptions options = QRegularExpression::DotMatchesEverythingOption;
    if (sensitivity == Qt::CaseInsensitive)
        options |= QRegularExpression::CaseInsensitiveOption;
    const QRegularExpression expression(wildcardToPattern(mask), options);
    return expression.isValid() && expression.match(name).hasMatch();
}

QFileInfoList matchingEntries(const QString& pattern) {
    const SplitPattern split = splitPattern(pattern);
    if (split.mask.isEmpty())
        return {};
    const QDir folder(split.folder);
    if (!folder.exists())
        return {};
    QFileInfoList found;
    // Folders, hidden entries and system entries are all included, so callers filter by kind
    // themselves.
    const QFileInfoList entries = folder.entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        if (matchesMask(entry.fileName(), split.mask))
            found.append(entry);
    }
    return found;
}

QString Combinar_Ruta(const QString& folder, const QString& name) {
    // Combinar_Ruta("/x/", "y") gives "/x/y", because withTrailingSeparator adds nothing to "/x/".
    // "/x//y" loses its doubled separator before expandPath runs.
    QString path = folder.isEmpty() ? name : withTrailingSeparator(folder) + name;
    path = path.trimmed();
    // A doubled separator at the very start (a network path) keeps every doubled separator.
    for (qsizetype at = path.indexOf(kDoubled); at > 0; at = path.indexOf(kDoubled))
        path.remove(at, 1);
    return expandPath(path);
}

bool Misma_Ruta(const QString& a, const QString& b) {
    return expandPath(a) == expandPath(b);
}

bool Existe_Fichero(const QString& pathOrPattern) {
    const QString path = pathOrPattern.trimmed();
    if (path.isEmpty())
        return false;
    // Only the last part is checked for wildcards, so a "*" in a folder name is taken literally. A
    // symbolic link whose target is missing still counts as existing.
    if (hasWildcards(splitPattern(path).mask))
        return !matchingEntries(path).isEmpty();
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// Folders and files that cannot be opened both report 0, so 0 does not tell an empty file from a
// failure.
qint64 Tamano_Fichero(const QString& file) {
    if (QFileInfo(file).isDir())
        return 0;
    QFile handle(file);
    if (!handle.open(QIODevice::ReadOnly))
        return 0;
    return handle.size();
}

int Contar_Ficheros(const QString& folder, const QString& pattern) {
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return 0;
    int count = 0;
    // Unlike Listar_Ficheros, this leaves hidden files out of the count.
    for (const QFileInfo& entry : matchingEntries(Combinar_Ruta(folder, pattern))) {
        if (entry.isFile() && !entry.isHidden())
            ++count;
    }
    return count;
}

QStringList Listar_Ficheros(const QString& pattern, bool fullPaths, bool includeFolders,
                            bool keepExtensions) {
    QStringList names;
    for (const QFileInfo& entry : matchingEntries(pattern)) {
        if (entry.isDir() && !includeFolders)
            continue;
        // The extension is cut before the full path is built, so "/d/a.txt" becomes "/d/a".
        const QString name = keepExtensions ? entry.fileName() : withoutExtension(entry.fileName());
        names.append(fullPaths ? expandPath(entry.dir().filePath(name)) : name);
    }
    return names;
}

QString Carpeta_Inicial(const QString& first, const QString& second) {
    for (const QString& text : {first, second}) {
        const QFileInfo named(text);
        // A path naming a file stands for the folder holding it. The folder from
        // Directorio_Datos_Programa is the last resort, and every result ends with a separator.
        const QString candidate = named.isFile() ? named.absolutePath() : text.trimmed();
        if (!candidate.isEmpty() && QFileInfo(candidate).isDir())
            return withTrailingSeparator(expandPath(candidate));
    }
    return withTrailingSeparator(expandPath(Directorio_Datos_Programa()));
}

} // namespace tovik
