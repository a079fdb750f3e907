#pragma once

#include <QFileInfoList>
#include <QString>
#include <QStringList>

// Paths, file patterns and folder listings. A pattern is a path whose last part may hold the
// wildcards "*" and "?"; it is matched ignoring letter case, and a final ".*" also matches a
// name without extension ("*.*" stands for every name), so that the program's patterns
// ("BD*.dat", "*.*") mean the same on every file system.
namespace tovik {

inline constexpr QChar kPathSeparator = QLatin1Char('/');

// The text as a full path: relative to the current folder when not absolute, "." and ".."
// resolved; every other separator, doubled or trailing, is kept. Symbolic links are not
// resolved. An empty text stays empty.
QString expandPath(const QString& path);
QString withTrailingSeparator(const QString& path);

bool hasWildcards(QStringView text);
// Whole-name match of "*" (any run) and "?" (one character); "*.*" matches every name.
bool matchesMask(const QString& name, const QString& mask,
                 Qt::CaseSensitivity sensitivity = Qt::CaseInsensitive);

// Entries (files and folders, hidden ones included, never "." or "..") of the pattern's folder
// whose names match its last part, in name order.
QFileInfoList matchingEntries(const QString& pattern);

// folder + "/" + name, trimmed; doubled separators collapsed unless the path begins with one;
// expanded to a full path. An empty folder gives the name alone (expanded).
QString Combinar_Ruta(const QString& folder, const QString& name);

// The two texts expanded to full paths are equal, letter case counting.
bool Misma_Ruta(const QString& a, const QString& b);

// At least one file or folder matches the path or pattern; false for an empty text.
bool Existe_Fichero(const QString& pathOrPattern);

// The size in bytes; 0 when the file cannot be opened for reading.
qint64 Tamano_Fichero(const QString& file);

// Plain files (no folders, no hidden files) matching Combinar_Ruta(folder, pattern); 0 unless
// the folder exists.
int Contar_Ficheros(const QString& folder, const QString& pattern);

// Every entry matching the pattern, hidden ones included; folders only when asked; with full
// paths each name is expanded, without extensions each name loses its last extension.
QStringList Listar_Ficheros(const QString& pattern, bool fullPaths, bool includeFolders,
                            bool keepExtensions);

// The folder to start a file dialog in: the first of the two texts that names an existing
// folder (a file's own folder when it names a file), else the program data folder. Expanded,
// with a trailing separator.
QString Carpeta_Inicial(const QString& first, const QString& second);

} // namespace tovik
