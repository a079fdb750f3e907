#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The files a backup takes: every item of the list is a path with a file mask ("folder/BD*.*");
// an item that ends in " /s" searches the matching sub-folders too, with the same mask.
namespace tovik::archive {

struct SourceFile {
    QString path;       // where the bytes are read from
    QString storedName; // the expanded full path, lower-cased, as the archive keeps it
};

// Each file once, in the order of the list; never the archive itself; with incrementalOnly,
// only files whose archive attribute is set.
QList<SourceFile> listSourceFiles(const QStringList& masks, const QString& archivePath,
                                  bool incrementalOnly);

// The file-ID list: one line per file with its stored name, a tab, its packed date-time, "="
// and its size.
QByteArray fileIdList(const QList<SourceFile>& files);

} // namespace tovik::archive
