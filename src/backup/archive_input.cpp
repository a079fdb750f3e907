/*
 * Reads archive bytes either from a caller's stream or from a chain of volume files. Volume 1 is
 * the archive name itself, and later volumes take their names from volumeFilePath. open must come
 * before any read. openVolume swaps the current file, and readInt32 and readBytes always read from
 * whichever device is current at the time.
 */
#include "backup/archive_input.h"

#include "backup/archive_format.h"
#include "backup/backup_file.h"

namespace tovik::archive {

ArchiveInput::ArchiveInput(QString archiveName)
    : m_archiveName(std::move(archiveName)) {}

ArchiveInput::ArchiveInput(QIODevice& stream)
    : m_device(&stream) {}

bool ArchiveInput::open() {
    if (!hasVolumes())
        return m_device->isOpen() && m_device->isReadable();
    return openVolume(1);
}

bool ArchiveInput::readInt32(qint32& value) {
    QByteArray bytes;
    if (!readBytes(4, bytes))
        return false;
    value = int32FromBytes(bytes);
    return true;
}

bool ArchiveInput::readBytes(qint64 count, QByteArray& bytes) {
    if (!m_device || count < 0)
        return false;
    bytes.resize(count);
    qint64 done = 0;
    while (done < count) {
        const qint64 got = m_device->read(bytes.data() + done, count - done);
        // A zero-byte read waits, without a time limit, for more data and then retries. Only a
        // read error or a failed wait ends the read as a failure.
        if (got < 0 || (got == 0 && !m_device->waitForReadyRead(-1)))
            return false;
        done += got;
    }
    return true;
}

QString ArchiveInput::volumePath(int volume) const {
    return volume == 1 ? m_archiveName : volumeFilePath(m_archiveName, volume);
}

bool ArchiveInput::openVolume(int volume) {
    if (!hasVolumes())
        return false;
    // The device is cleared before the reset destroys the old file. A failed open then leaves no
    // pointer to a deleted file, and later reads fail.
    m_device = nullptr;
    m_file = std::make_unique<QFile>(volumePath(volume));
    if (!m_file->open(QIODevice::ReadOnly))
        return false;
    m_device = m_file.get();
    m_volume = volume;
    return true;
}

} // namespace tovik::archive
