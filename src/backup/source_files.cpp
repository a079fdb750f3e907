#include "backup/source_files.h"

#include "backup/archive_attribute.h"
#include "backup/dos_date_time.h"
#include "util/cp1252.h"
#include "util/paths.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

namespace tovik::archive {

namespace {

struct Mask {
    QString pattern;
    bool subFolders = false;
};

// The sub-folder switch stands apart at the end ("/data/*.* /s"), so that a folder whose name
// begins with "s" is not taken for it.
Mask parseMask(const QString& item) {
    static const QRegularExpression switchAtEnd(QStringLiteral("^(.*\\S)\\s+/s\\s*$"),
                                                QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = switchAtEnd.match(item);
    if (match.hasMatch())
        return {match.captured(1).trimmed(), true};
    return {item.trimmed(), false};
}

class Collector {
public:
    Collector(const QString& archivePath, bool incrementalOnly)
        : m_archive(expandPath(archivePath))
        , m_incrementalOnly(incrementalOnly) {}

    void collect(const QString& pattern, bool subFolders) {
        // The file mask is the part after the last "/", and it is reused in every sub-folder
        // searched.
        const QString fileMask = pattern.section(QLatin1Char('/'), -1);
        // A name without wildcards is that one file, in its own letter case.
        if (!subFolders && !hasWildcards(fileMask)) {
            const QFileInfo file(pattern);
            if (file.isFile())
                add(expandPath(file.filePath()));
            return;
        }
        for (const QFileInfo& entry : matchingEntries(pattern)) {
            // Links to folders are not followed: they could lead back into the tree.
            if (entry.isDir()) {
                if (subFolders && !entry.isSymLink())
                    collect(entry.filePath() + QLatin1Char('/') + fileMask, true);
                continue;
            }
            add(expandPath(entry.filePath()));
        }
    }

    QList<SourceFile> files() const { return m_files; }

private:
    void add(const QString& path) {
        // Paths are expanded before comparison, so the archive is never backed up into itself, and
        // a file matched by two masks is listed once, in the order first found.
        if (path == m_archive || m_seen.contains(path))
            return;
        if (m_incrementalOnly && !hasArchiveAttribute(path))
            return;
        m_seen.insert(path);
        // The stored name is the path lowercased and trimmed.
        m_files.append(SourceFile{path, path.toLower().trimmed()});
    }

    QString m_archive;
    bool m_incrementalOnly;
    QSet<QString> m_seen;
    QList<SourceFile> m_files;
};

} // namespace

QList<SourceFile> listSourceFiles(const QStringList& masks, const QString& archivePath,
                                  bool incrementalOnly) {
    Collector collector(archivePath, incrementalOnly);
    for (const QString& item : masks) {
        const Mask mask = parseMask(item);
        if (!mask.pattern.isEmpty())
            collector.collect(mask.pattern, mask.subFolders);
    }
    return collector.files();
}

QByteArray fileIdList(const QList<SourceFile>& files) {
    QString text;
    for (const SourceFile& file : files) {
        const QFileInfo info(file.path);
        // A file that vanished after listing is left out rather than failing the list.
        if (!info.exists())
            continue;
        // Each line is "stored name<TAB>packed date-time=size" ending in CR LF. The packed value
        // is printed as a signed 32-bit number.
        text += QStringLiteral("%1\t%2=%3\r\n")
                    .arg(file.storedName)
                    .arg(static_cast<qint32>(toDosDateTime(info.lastModified())))
                    .arg(info.size());
    }
    return cp1252::encodeLossy(text);
}

} // namespace tovik::archive
