#pragma once

#include <QByteArray>
#include <QFile>
#include <QIODevice>
#include <QString>
#include <memory>

// The volume of an archive being read. Every read is exact: a short read is a failure, never
// a shorter value.
namespace tovik::archive {

class ArchiveInput {
public:
    // The archive file and, after it, the volumes named after it.
    explicit ArchiveInput(QString archiveName);
    // A stream given by the caller: one volume, left open.
    explicit ArchiveInput(QIODevice& stream);
    ArchiveInput(const ArchiveInput&) = delete;
    ArchiveInput& operator=(const ArchiveInput&) = delete;

    // Opens the first volume (a stream must be open for reading).
    bool open();
    bool readInt32(qint32& value);
    bool readBytes(qint64 count, QByteArray& bytes);

    bool hasVolumes() const { return !m_archiveName.isEmpty(); }
    int volume() const { return m_volume; }
    QString volumePath(int volume) const;
    // Closes the current volume and opens the given one.
    bool openVolume(int volume);

private:
    QString m_archiveName;
    std::unique_ptr<QFile> m_file;
    QIODevice* m_device = nullptr;
    int m_volume = 1;
};

} // namespace tovik::archive
