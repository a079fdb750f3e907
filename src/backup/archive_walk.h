#pragma once

#include "backup/archive_input.h"
#include "backup/archive_reader.h"
#include "backup/backup_operation.h"

// Walks an archive entry by entry across its volumes: the header, each entry's name, date-time
// and data sections, the change records between volumes, the final 0. What happens to each
// entry is left to the subclass.
namespace tovik::archive {

class ArchiveWalk {
public:
    ArchiveWalk(BackupOperation& operation, ArchiveInput& input);
    virtual ~ArchiveWalk() = default;
    ArchiveWalk(const ArchiveWalk&) = delete;
    ArchiveWalk& operator=(const ArchiveWalk&) = delete;

    // Returns 0 at the end of the archive, kStopped when cancelled or stopped by the subclass,
    // else the error code.
    int run();
    const ArchiveHeader& header() const { return m_header; }

protected:
    BackupOperation& operation() { return m_operation; }
    qint64 totalSize() const { return m_header.totalSize; }

    virtual int afterHeader() { return kBackupNoError; }
    // Every entry, "FILE:LIST" included; extract set means its blocks are decoded and handed to
    // writeBlock, else they are passed over. Nothing is known about the entry's size yet.
    virtual int beginEntry(const QString& storedName, quint32 packedTime, bool& extract) = 0;
    virtual int writeBlock(QByteArrayView bytes) = 0;
    // After the entry's last section (which may lie in a later volume).
    virtual int endEntry() = 0;

private:
    int changeVolume(const QByteArray& record);

    BackupOperation& m_operation;
    ArchiveInput& m_input;
    ArchiveHeader m_header;
    BlockSink m_sink;
    bool m_extract = false;
};

} // namespace tovik::archive
