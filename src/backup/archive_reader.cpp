/*
 * Parses an archive's header, names, packed dates and data sections. A section's four-byte
 * signature selects the current zlib layout or the older layout decoded by lzrw1khDecompress.
 * Every length read from the file is checked against a bound from archive_format.h before its
 * bytes are read, so a corrupt value fails with kBackupCannotReadArchive instead of causing a huge
 * allocation. Decoded chunks go to the sink in order, and a nonzero code from the sink stops the
 * read and is returned unchanged. Without a sink, blocks are read and skipped without decoding.
 */
#include "backup/archive_reader.h"

#include "backup/archive_blocks.h"
#include "backup/archive_format.h"
#include "backup/backup_file.h"
#include "backup/lzrw1kh.h"

#include <limits>

namespace tovik::archive {

namespace {

// Fails for a negative length, one over the maximum, or too few bytes. A zero length leaves bytes
// empty.
int readLength(ArchiveInput& input, qint32 maximum, QByteArray& bytes) {
    qint32 length = 0;
    if (!input.readInt32(length) || length < 0 || length > maximum ||
        !input.readBytes(length, bytes))
        return kBackupCannotReadArchive;
    return kBackupNoError;
}

int readCurrentSection(ArchiveInput& input, const BlockSink* sink) {
    for (;;) {
        qint32 n = 0;
        if (!input.readInt32(n))
            return kBackupCannotReadArchive;
        if (n == 0)
            return kBackupNoError;
        // A positive n is a zlib stream of n bytes, and a negative n is a stored chunk of -n
        // bytes. The lowest qint32 is refused first because negating it overflows. For example,
        // -kBackupBlockSize reads a full raw chunk, while kMaxCompressedBlock + 1 fails.
        if (n == std::numeric_limits<qint32>::min() || n < -kBackupBlockSize ||
            n > kMaxCompressedBlock)
            return kBackupCannotReadArchive;
        QByteArray data;
        if (!input.readBytes(n > 0 ? n : -n, data))
            return kBackupCannotReadArchive;
        // Without a sink the bytes are still read, so the input stays positioned at the next
        // block's length.
        if (!sink)
            continue;
        if (n > 0) {
            const std::optional<QByteArray> chunk = inflateBlock(data);
            if (!chunk)
                return kBackupCompressionError;
            data = *chunk;
        }
        if (const int code = (*sink)(data))
            return code;
    }
}

int readOldSection(ArchiveInput& input, const BlockSink* sink) {
    qint32 left = 0;
    if (!input.readInt32(left) || left < 0)
        return kBackupCannotReadArchive;
    while (left > 0) {
        // Each block counts its own length field and its bytes towards the section's total.
        qint32 m = 0;
        // left is checked before subtracting. With left at 3, a length field would overrun the
        // section, so the read fails instead of letting left go negative.
        if (left < 4 || !input.readInt32(m))
            return kBackupCannotReadArchive;
        left -= 4;
        QByteArray data;
        // m > left keeps each block inside the section's declared total. For example, a left of
        // 100 after the field allows m up to 100 and ends the loop at 0.
        if (m < 1 || m > kMaxOldBlockInput || m > left || !input.readBytes(m, data))
            return kBackupCannotReadArchive;
        left -= m;
        if (!sink)
            continue;
        const std::optional<QByteArray> chunk = lzrw1khDecompress(data, kMaxOldBlockOutput);
        if (!chunk)
            return kBackupCompressionError;
        if (const int code = (*sink)(*chunk))
            return code;
    }
    return kBackupNoError;
}

} // namespace

int readHeader(ArchiveInput& input, ArchiveHeader& header) {
    if (readLength(input, kMaxTitleLength, header.title) != kBackupNoError ||
        !input.readInt32(header.totalSize) || !input.readInt32(header.fileCount))
        return kBackupCannotReadArchive;
    return kBackupNoError;
}

int readName(ArchiveInput& input, QByteArray& name) {
    qint32 length = 0;
    if (!input.readInt32(length) || length < 0 || length > kMaxNameLength)
        return kBackupCannotReadArchive;
    // An empty name reads nothing and clears any earlier contents of name.
    if (length == 0) {
        name.clear();
        return kBackupNoError;
    }
    return input.readBytes(length, name) ? kBackupNoError : kBackupCannotReadArchive;
}

int readDateTime(ArchiveInput& input, quint32& packed) {
    qint32 value = 0;
    if (!input.readInt32(value))
        return kBackupCannotReadArchive;
    // The cast keeps the bits unchanged, so a stored -1 becomes 0xFFFFFFFF.
    packed = static_cast<quint32>(value);
    return kBackupNoError;
}

int readSection(ArchiveInput& input, const BlockSink* sink) {
    QByteArray signature;
    if (!input.readBytes(4, signature))
        return kBackupCannotReadArchive;
    if (signature == kSignatureCurrent)
        return readCurrentSection(input, sink);
    if (signature == kSignatureOld)
        return readOldSection(input, sink);
    // Any other signature is reported as kBackupInvalidType rather than as a read failure, after
    // its four bytes have been consumed.
    return kBackupInvalidType;
}

} // namespace tovik::archive
