#pragma once

#include "backup/archive_input.h"

#include <QByteArrayView>
#include <functional>

// The records of an archive, read one at a time from its current volume. Each routine returns
// 0 or the error code that stops the operation; every length is checked before it is used.
namespace tovik::archive {

struct ArchiveHeader {
    QByteArray title;
    qint32 totalSize = 0; // as stored: only good for progress
    qint32 fileCount = 0;
};

// Any failure here is "Cannot read archive".
int readHeader(ArchiveInput& input, ArchiveHeader& header);

// An entry's name or a change record; empty at the end of the archive.
int readName(ArchiveInput& input, QByteArray& name);

int readDateTime(ArchiveInput& input, quint32& packed);

// Receives the decoded bytes of each block in order; returns 0 to go on, or a code that stops
// the reading (kStopped included).
using BlockSink = std::function<int(QByteArrayView bytes)>;

// One data section, current or old. With a sink every block is decoded and handed to it;
// without one the blocks are passed over.
int readSection(ArchiveInput& input, const BlockSink* sink);

} // namespace tovik::archive
