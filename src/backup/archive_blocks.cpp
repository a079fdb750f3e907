#include "backup/archive_blocks.h"

#include "backup/backup_file.h"

#include <zlib.h>

namespace tovik::archive {

namespace {

constexpr int kWindowBits = 15;
constexpr int kMemoryLevel = 8;

class Deflater {
public:
    explicit Deflater(int level) {
        m_ok = deflateInit2(&m_stream, level, Z_DEFLATED, kWindowBits, kMemoryLevel,
                            Z_DEFAULT_STRATEGY) == Z_OK;
    }
    ~Deflater() {
        if (m_ok)
            deflateEnd(&m_stream);
    }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    bool ok() const { return m_ok; }
    z_stream& stream() { return m_stream; }

private:
    z_stream m_stream{};
    bool m_ok = false;
};

class Inflater {
public:
    Inflater() { m_ok = inflateInit(&m_stream) == Z_OK; }
    ~Inflater() {
        if (m_ok)
            inflateEnd(&m_stream);
    }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    bool ok() const { return m_ok; }
    z_stream& stream() { return m_stream; }

private:
    z_stream m_stream{};
    bool m_ok = false;
};

Bytef* bytes(QByteArrayView data) {
    return reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
}

} // namespace

std::optional<PackedBlock> packChunk(QByteArrayView chunk, int zlibLevel) {
    // Level 0 stores the chunk inside the stream: with the header (2 bytes), one stored block's
    // own header (5) and the checksum (4), a chunk that close to the buffer's size cannot fit,
    // and the answer is known without running the compressor.
    constexpr qsizetype kStoredOverhead = 2 + 5 + 4;
    if (zlibLevel == 0 && chunk.size() + kStoredOverhead > kBackupBlockSize)
        return PackedBlock{chunk.toByteArray(), true};
    Deflater deflater(zlibLevel);
    if (!deflater.ok())
        return std::nullopt;
    QByteArray out(kBackupBlockSize, Qt::Uninitialized);
    z_stream& stream = deflater.stream();
    stream.next_in = bytes(chunk);
    stream.avail_in = static_cast<uInt>(chunk.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    switch (deflate(&stream, Z_FINISH)) {
    case Z_STREAM_END:
        out.truncate(static_cast<qsizetype>(stream.total_out));
        return PackedBlock{out, false};
    case Z_OK:
    case Z_BUF_ERROR:
        // The stream did not fit in the buffer: the chunk goes in as it is.
        return PackedBlock{chunk.toByteArray(), true};
    default:
        return std::nullopt;
    }
}

std::optional<QByteArray> inflateBlock(QByteArrayView data) {
    Inflater inflater;
    if (!inflater.ok())
        return std::nullopt;
    QByteArray out(kBackupBlockSize, Qt::Uninitialized);
    z_stream& stream = inflater.stream();
    stream.next_in = bytes(data);
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    // With the whole block given and Z_FINISH, anything but the stream's end means a broken
    // stream, one cut short, or one that would yield more than a chunk.
    if (inflate(&stream, Z_FINISH) != Z_STREAM_END || stream.avail_in != 0)
        return std::nullopt;
    out.truncate(static_cast<qsizetype>(stream.total_out));
    return out;
}

} // namespace tovik::archive
