#pragma once

#include "util/replacement_file.h"

#include <QByteArrayView>
#include <QIODevice>
#include <memory>
#include <vector>

// Where an archive being written goes: a caller's stream (one volume), or the archive file and
// its volumes, each written to a temporary file and put in place only when all are complete.
namespace tovik::archive {

class ArchiveOutput {
public:
    virtual ~ArchiveOutput() = default;
    virtual bool open() = 0;
    virtual bool write(QByteArrayView bytes) = 0;
    virtual bool canSplit() const = 0;
    // Ends the current volume and begins the given one.
    virtual bool startVolume(int volume) = 0;
    // Everything has been written: makes it durable and visible.
    virtual bool commit() = 0;
    // Why the last step failed, in a sentence, when the output knows.
    virtual QString failure() const { return {}; }
};

class StreamOutput final : public ArchiveOutput {
public:
    explicit StreamOutput(QIODevice& stream)
        : m_stream(stream) {}
    bool open() override;
    bool write(QByteArrayView bytes) override;
    bool canSplit() const override { return false; }
    bool startVolume(int) override { return false; }
    bool commit() override;

private:
    QIODevice& m_stream;
};

class VolumeFilesOutput final : public ArchiveOutput {
public:
    explicit VolumeFilesOutput(QString archiveName)
        : m_archiveName(std::move(archiveName)) {}
    bool open() override { return startVolume(1); }
    bool write(QByteArrayView bytes) override;
    bool canSplit() const override { return true; }
    bool startVolume(int volume) override;
    // Syncs every volume, then renames them into place, the later volumes first and the first
    // one last, so that the archive's own name only ever shows a complete archive. Until then
    // an existing archive and its volumes are untouched; the destructor removes whatever
    // temporary files remain.
    bool commit() override;
    QString failure() const override { return m_failure; }

private:
    bool succeeded(const Result<void>& step);

    QString m_archiveName;
    std::vector<std::unique_ptr<ReplacementFile>> m_volumes;
    QString m_failure;
};

} // namespace tovik::archive
