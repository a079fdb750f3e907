#pragma once

#include "backup/archive_output.h"
#include "backup/backup_operation.h"

// Writes the records of an archive: the header, each entry with its data sections, the change
// records between volumes and the final 0. A failure stops the operation with its code.
namespace tovik::archive {

class ArchiveWriter {
public:
    // maxSize 0 writes one volume.
    ArchiveWriter(BackupOperation& operation, ArchiveOutput& output, int zlibLevel, qint32 maxSize,
                  qint64 totalSize);

    bool writeHeader(const QByteArray& title, qint32 totalSize, qint32 fileCount);
    // label names the file in the progress events.
    bool writeEntry(QIODevice& source, const QString& label, const QByteArray& storedName,
                    quint32 packedTime);
    bool writeEnd();

private:
    bool put(QByteArrayView bytes);
    bool putInt32(qint32 value);
    bool writeSection(QIODevice& source, const QString& label, bool& more);
    bool writeBlock(QByteArrayView chunk);
    bool volumeFull() const;
    bool nextVolume();

    BackupOperation& m_operation;
    ArchiveOutput& m_output;
    int m_zlibLevel;
    qint32 m_maxSize;
    qint64 m_totalSize;
    qint64 m_processed = 0;
    int m_volume = 1;
    qint64 m_volumeBytes = 0;
    int m_volumeBlocks = 0;
};

} // namespace tovik::archive
