#include "backup/archive_output.h"

#include "backup/backup_file.h"

#include <QFileDevice>

namespace tovik::archive {

bool StreamOutput::open() {
    return m_stream.isOpen() && m_stream.isWritable();
}

bool StreamOutput::write(QByteArrayView bytes) {
    return m_stream.write(bytes.data(), bytes.size()) == bytes.size();
}

bool StreamOutput::commit() {
    auto* file = qobject_cast<QFileDevice*>(&m_stream);
    return !file || file->flush();
}

bool VolumeFilesOutput::write(QByteArrayView bytes) {
    QFileDevice& file = m_volumes.back()->device();
    return file.write(bytes.data(), bytes.size()) == bytes.size();
}

bool VolumeFilesOutput::startVolume(int volume) {
    // A finished volume is synced and closed at once: a long chain must not hold a file
    // handle per volume.
    if (!m_volumes.empty() && !m_volumes.back()->sync())
        return false;
    const QString path = volume == 1 ? m_archiveName : Nombre_Volumen(m_archiveName, volume);
    auto pending = std::make_unique<PendingFile>(path);
    if (!pending->open())
        return false;
    m_volumes.push_back(std::move(pending));
    return true;
}

bool VolumeFilesOutput::commit() {
    for (const auto& volume : m_volumes) {
        if (!volume->sync())
            return false;
    }
    for (auto volume = m_volumes.rbegin(); volume != m_volumes.rend(); ++volume) {
        if (!(*volume)->putInPlace())
            return false;
    }
    return true;
}

} // namespace tovik::archive
