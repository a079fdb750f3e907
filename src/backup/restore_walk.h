#pragma once

#include "backup/archive_walk.h"
#include "util/replacement_file.h"

#include <memory>

// Extracts an archive into a target folder. Every target is written to a temporary file beside
// it and renamed over it only once its last block is in (so a failure or a cancel never leaves
// a half-written target), then gets the stored date-time.
namespace tovik::archive {

// Whether the mode restores over what is at the target now.
bool restoreModeAllows(RestoreMode mode, const QString& target, quint32 packedTime);

class RestoreWalk final : public ArchiveWalk {
public:
    // targetFolder must not be empty.
    RestoreWalk(BackupOperation& operation, ArchiveInput& input, const QString& targetFolder);

private:
    int beginEntry(const QString& storedName, quint32 packedTime, bool& extract) override;
    int writeBlock(QByteArrayView bytes) override;
    int endEntry() override;

    std::optional<QString> targetFor(const QString& storedName);

    QString m_folder;
    std::unique_ptr<ReplacementFile> m_target;
    quint32 m_packedTime = 0;
    qint64 m_restored = 0;
};

} // namespace tovik::archive
