/*
 * Drives the reading of an archive. run reads the header, then takes names and data sections in
 * turn until an empty name ends the archive. Each entry goes to the subclass through beginEntry,
 * writeBlock (reached through m_sink) and endEntry. Change records between sections open the next
 * volume through changeVolume. Every step returns 0 or the code that stops the walk.
 */
#include "backup/archive_walk.h"

#include "backup/archive_format.h"
#include "backup/archive_names.h"
#include "util/cp1252.h"

namespace tovik::archive {

ArchiveWalk::ArchiveWalk(BackupOperation& operation, ArchiveInput& input)
    : m_operation(operation)
    , m_input(input)
    , m_sink([this](QByteArrayView bytes) { return writeBlock(bytes); }) {}

int ArchiveWalk::run() {
    if (!m_input.open() || readHeader(m_input, m_header) != kBackupNoError)
        return kBackupCannotReadArchive;
    if (const int code = afterHeader())
        return code;
    bool inEntry = false;
    // The loop leaves with kStopped once the operation no longer runs, whether it was cancelled or
    // a failure was noted.
    while (m_operation.running()) {
        QByteArray name;
        if (const int code = readName(m_input, name))
            return code;
        // An empty name ends the archive; a pending entry is closed first.
        if (name.isEmpty())
            return inEntry ? endEntry() : kBackupNoError;
        if (isChangeRecord(name)) {
            // A change record only ever interrupts the sections of an entry.
            if (!inEntry)
                return kBackupCannotReadArchive;
            if (const int code = changeVolume(name))
                return code;
        } else {
            if (inEntry) {
                inEntry = false;
                if (const int code = endEntry())
                    return code;
            }
            quint32 packedTime = 0;
            if (const int code = readDateTime(m_input, packedTime))
                return code;
            if (const int code = beginEntry(cp1252::decode(name), packedTime, m_extract))
                return code;
            inEntry = true;
        }
        // Every name, entry or change record, is followed by one section. After a change record
        // m_extract still holds the choice beginEntry made, so an entry split across volumes is
        // extracted or skipped as a whole.
        if (const int code = readSection(m_input, m_extract ? &m_sink : nullptr))
            return code;
    }
    return kStopped;
}

int ArchiveWalk::changeVolume(const QByteArray& record) {
    // Only the volume right after the current one may follow; anything else would loop or skip.
    const std::optional<int> volume = changeRecordVolume(record);
    // On volume 2, only a record naming volume 3 is accepted.
    if (!volume || !m_input.hasVolumes() || *volume != m_input.volume() + 1)
        return kBackupCannotReadArchive;
    // Waits until the volume's file exists or the request is refused.
    if (!m_operation.waitForVolume(*volume, m_input.volumePath(*volume)))
        return kStopped;
    return m_input.openVolume(*volume) ? kBackupNoError : kBackupCannotReadArchive;
}

} // namespace tovik::archive
