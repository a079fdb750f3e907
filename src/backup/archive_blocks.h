#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <optional>

// The zlib side of the archive blocks: one chunk of at most 16 384 bytes becomes one complete
// zlib stream, or stays as it is when the stream does not fit in 16 384 bytes.
namespace tovik::archive {

struct PackedBlock {
    QByteArray data;
    bool stored = false; // the chunk itself, written with a negative length
};

// zlibLevel as deflate takes it (-1 for its default). Nothing when the compressor fails.
std::optional<PackedBlock> packChunk(QByteArrayView chunk, int zlibLevel);

// Inflates one block: it must be one complete zlib stream that ends exactly at the end of the
// data and yields at most 16 384 bytes. Nothing otherwise.
std::optional<QByteArray> inflateBlock(QByteArrayView data);

} // namespace tovik::archive
