#include "backup/archive_output.h"

#include "backup/backup_file.h"

#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QList>
#include <cstdio>
#include <unistd.h>
#include <utility>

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

bool VolumeFilesOutput::succeeded(const Result<void>& step) {
    if (!step && m_failure.isEmpty())
        m_failure = step.message();
    return step.ok();
}

bool VolumeFilesOutput::write(QByteArrayView bytes) {
    return succeeded(m_volumes.back()->write(bytes));
}

bool VolumeFilesOutput::startVolume(int volume) {
    // A finished volume is synced and closed at once: a long chain must not hold a file
    // handle per volume.
    if (!m_volumes.empty() && !succeeded(m_volumes.back()->sync()))
        return false;
    const QString path = volume == 1 ? m_archiveName : volumeFilePath(m_archiveName, volume);
    auto pending = std::make_unique<ReplacementFile>(path);
    if (!succeeded(pending->open()))
        return false;
    m_volumes.push_back(std::move(pending));
    return true;
}

namespace {

// The volumes an archive replaces, kept under a second name (a hard link, so nothing is
// copied) until the new ones are all in place, and put back when one cannot be.
class PreviousVolumes {
public:
    explicit PreviousVolumes(const std::vector<std::unique_ptr<ReplacementFile>>& volumes) {
        for (const auto& volume : volumes) {
            const QString path = volume->target();
            if (!QFileInfo::exists(path))
                continue;
            const QString kept = path + QStringLiteral(".tovik-previous");
            QFile::remove(kept);
            if (::link(QFile::encodeName(path).constData(), QFile::encodeName(kept).constData()) ==
                0)
                m_kept.append({path, kept});
        }
    }
    ~PreviousVolumes() {
        for (const auto& [path, kept] : std::as_const(m_kept)) {
            if (m_putBack)
                std::rename(QFile::encodeName(kept).constData(),
                            QFile::encodeName(path).constData());
            else
                QFile::remove(kept);
        }
    }
    PreviousVolumes(const PreviousVolumes&) = delete;
    PreviousVolumes& operator=(const PreviousVolumes&) = delete;

    void putBack() { m_putBack = true; }

private:
    QList<std::pair<QString, QString>> m_kept;
    bool m_putBack = false;
};

} // namespace

bool VolumeFilesOutput::commit() {
    for (const auto& volume : m_volumes) {
        if (!succeeded(volume->sync()))
            return false;
    }
    PreviousVolumes previous(m_volumes);
    for (auto volume = m_volumes.rbegin(); volume != m_volumes.rend(); ++volume) {
        if (!succeeded((*volume)->putInPlace())) {
            // Volumes already renamed must not stay beside the old first one.
            previous.putBack();
            return false;
        }
    }
    return true;
}

} // namespace tovik::archive
