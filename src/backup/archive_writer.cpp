/*
 * Writes an archive in one pass: writeHeader, then writeEntry for each file, then writeEnd. An
 * entry is its name, its packed time, and one or more sections of zlib blocks, each section closed
 * by 0. When a volume fills, nextVolume writes a change record, asks for the next volume and
 * resets the per-volume counters. All output goes through put, which counts the volume's bytes and
 * turns a write failure into a failed operation.
 */
#include "backup/archive_writer.h"

#include "backup/archive_blocks.h"
#include "backup/archive_format.h"
#include "backup/archive_names.h"

namespace tovik::archive {

namespace {

// Fills the chunk up to a whole block unless the source ends first.
bool readChunk(QIODevice& source, QByteArray& chunk) {
    // One read may return less than asked, so reading goes on until the block is full. A source of
    // 20 000 bytes gives a chunk of 16 384, then one of 3 616. A read error gives false; the end
    // of the data just ends the chunk early.
    chunk.resize(kBackupBlockSize);
    qint64 filled = 0;
    while (filled < kBackupBlockSize) {
        const qint64 got = source.read(chunk.data() + filled, kBackupBlockSize - filled);
        if (got < 0)
            return false;
        if (got == 0)
            break;
        filled += got;
    }
    chunk.truncate(filled);
    return true;
}

} // namespace

ArchiveWriter::ArchiveWriter(BackupOperation& operation, ArchiveOutput& output, int zlibLevel,
                             qint32 maxSize, qint64 totalSize)
    : m_operation(operation)
    , m_output(output)
    , m_zlibLevel(zlibLevel)
    , m_maxSize(output.canSplit() ? maxSize : 0)
    , m_totalSize(totalSize) {}

bool ArchiveWriter::put(QByteArrayView bytes) {
    if (!m_output.write(bytes)) {
        m_operation.fail(kBackupCannotWriteArchive, m_output.failure());
        return false;
    }
    m_volumeBytes += bytes.size();
    return true;
}

bool ArchiveWriter::putInt32(qint32 value) {
    return put(int32Bytes(value));
}

bool ArchiveWriter::writeHeader(const QByteArray& title, qint32 totalSize, qint32 fileCount) {
    return putInt32(static_cast<qint32>(title.size())) && put(title) && putInt32(totalSize) &&
           putInt32(fileCount);
}

bool ArchiveWriter::writeEntry(QIODevice& source, const QString& label,
                               const QByteArray& storedName, quint32 packedTime) {
    if (!putInt32(static_cast<qint32>(storedName.size())) || !put(storedName) ||
        !putInt32(static_cast<qint32>(packedTime)))
        return false;
    // Every entry has at least one section, an empty file too.
    bool more = true;
    while (more && m_operation.running()) {
        if (!writeSection(source, label, more))
            return false;
        // Another section is due only because the volume filled, so the next volume is started
        // before it.
        if (more && m_operation.running() && !nextVolume())
            return false;
    }
    // False when the operation was cancelled between sections, even though every write succeeded.
    return m_operation.running();
}

bool ArchiveWriter::writeEnd() {
    return putInt32(0);
}

bool ArchiveWriter::writeSection(QIODevice& source, const QString& label, bool& more) {
    if (!put(kSignatureCurrent))
        return false;
    // An empty source leaves more false, so its section is the signature and the closing 0 alone.
    more = !source.atEnd();
    while (more && m_operation.running() && !volumeFull()) {
        QByteArray chunk;
        if (!readChunk(source, chunk)) {
            m_operation.fail(kBackupCannotReadFile);
            return false;
        }
        if (!chunk.isEmpty()) {
            if (!writeBlock(chunk))
                return false;
            m_processed += chunk.size();
            m_operation.progress(label, m_processed, m_totalSize);
        }
        // An empty chunk also ends the section, so a source that reports no end but yields no
        // bytes cannot loop.
        more = !chunk.isEmpty() && !source.atEnd();
    }
    return putInt32(0);
}

bool ArchiveWriter::writeBlock(QByteArrayView chunk) {
    const std::optional<PackedBlock> block = packChunk(chunk, m_zlibLevel);
    if (!block) {
        m_operation.fail(kBackupCompressionError);
        return false;
    }
    const qint32 length = static_cast<qint32>(block->data.size());
    // A stored block is marked by a negative length: 300 stored bytes are written as -300.
    if (!putInt32(block->stored ? -length : length) || !put(block->data))
        return false;
    ++m_volumeBlocks;
    return true;
}

bool ArchiveWriter::volumeFull() const {
    // Every volume takes at least one block, however small the limit: the archive always
    // moves on.
    return m_maxSize != 0 && m_volumeBlocks > 0 &&
           m_volumeBytes >= qint64(m_maxSize) - kVolumeReserve;
}

bool ArchiveWriter::nextVolume() {
    if (m_volume >= kLastVolume) {
        m_operation.fail(kBackupCannotWriteArchive);
        return false;
    }
    ++m_volume;
    // The change record is written at the end of the current volume before the next one starts,
    // where the reader meets it right after the broken-off section.
    const QByteArray record = changeRecord(m_volume);
    if (!putInt32(static_cast<qint32>(record.size())) || !put(record))
        return false;
    if (!m_operation.askForVolume(m_volume))
        return false;
    if (!m_output.startVolume(m_volume)) {
        m_operation.fail(kBackupCannotWriteArchive, m_output.failure());
        return false;
    }
    m_volumeBytes = 0;
    m_volumeBlocks = 0;
    return true;
}

} // namespace tovik::archive
