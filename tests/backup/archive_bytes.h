/*
 * Lets the backup suites write archive bytes by hand and read written ones back without the code
 * under test. ArchiveBuilder appends little-endian 32-bit integers, length-prefixed texts,
 * entries, section marks and blocks to one array, in call order. VolumeParser walks a volume with
 * a cursor and turns each short read into a cleared flag, so parse can report whether every byte
 * was consumed. zlibStream and inflated wrap zlib's one-shot calls. noise and prose make
 * incompressible and compressible inputs of an exact size.
 */
#pragma once

#include <QByteArray>
#include <QList>
#include <zlib.h>

// Archives built byte by byte, and the bytes of a written archive taken apart, so that the
// suites can state the layout without going through the code under test.
namespace tovik::test {

// Writes the least significant byte first, through an unsigned copy so that negative values keep
// their bits: le32(1) is 01 00 00 00 and le32(-1) is FF FF FF FF.
inline QByteArray le32(qint32 value) {
    const auto u = static_cast<quint32>(value);
    QByteArray bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = char((u >> (8 * i)) & 0xFF);
    return bytes;
}

inline qint32 fromLe32(const QByteArray& bytes, qsizetype at) {
    quint32 u = 0;
    // Builds the value from the highest byte down, so bytes at..at+3 read back what le32 wrote;
    // the caller must make sure all four bytes are there.
    for (int i = 3; i >= 0; --i)
        u = (u << 8) | static_cast<unsigned char>(bytes.at(at + i));
    return static_cast<qint32>(u);
}

inline QByteArray zlibStream(const QByteArray& data, int level = Z_DEFAULT_COMPRESSION) {
    // compressBound gives zlib's worst-case size for this input, so the buffer fits any data;
    // truncate then keeps only what compress2 wrote.
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    QByteArray out(static_cast<qsizetype>(size), '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size,
              reinterpret_cast<const Bytef*>(data.constData()), static_cast<uLong>(data.size()),
              level);
    out.truncate(static_cast<qsizetype>(size));
    return out;
}

inline QByteArray inflated(const QByteArray& stream, qsizetype expectedAtMost) {
    uLongf size = static_cast<uLongf>(expectedAtMost);
    QByteArray out(expectedAtMost, '\0');
    // Gives an empty array for a damaged stream or for one that would produce more than
    // expectedAtMost bytes.
    if (uncompress(reinterpret_cast<Bytef*>(out.data()), &size,
                   reinterpret_cast<const Bytef*>(stream.constData()),
                   static_cast<uLong>(stream.size())) != Z_OK)
        return {};
    out.truncate(static_cast<qsizetype>(size));
    return out;
}

// A deterministic run of bytes that zlib cannot shrink.
inline QByteArray noise(qsizetype size, quint32 seed) {
    QByteArray bytes(size, '\0');
    quint32 state = seed * 2654435761u + 1;
    for (qsizetype i = 0; i < size; ++i) {
        // These are the xorshift32 steps, so the same seed always yields the same bytes.
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        bytes[i] = char(state & 0xFF);
    }
    return bytes;
}

// A text that compresses well but is not one repeated byte.
inline QByteArray prose(qsizetype size) {
    QByteArray text;
    for (int line = 0; text.size() < size; ++line)
        text += "Line " + QByteArray::number(line) + " of the sample text, with some words.\n";
    return text.left(size);
}

// Uses the standard DOS packing: years since 1980 in the top seven bits, then month, day, hour and
// minute, and finally the seconds halved, so the 7 in the low five bits stands for 14 seconds.
inline constexpr quint32 kSampleTime =
    (44u << 25) | (3u << 21) | (5u << 16) | (10u << 11) | (30u << 5) | 7u; // 2024-03-05 10:30:14

class ArchiveBuilder {
public:
    // The first volume's header: the title as a length-prefixed text, then the total size and the
    // file count as integers.
    ArchiveBuilder& header(const QByteArray& title = "T", qint32 total = 0, qint32 count = 0) {
        return text(title).int32(total).int32(count);
    }
    ArchiveBuilder& int32(qint32 value) {
        m_bytes += le32(value);
        return *this;
    }
    ArchiveBuilder& raw(const QByteArray& bytes) {
        m_bytes += bytes;
        return *this;
    }
    ArchiveBuilder& text(const QByteArray& bytes) {
        return int32(static_cast<qint32>(bytes.size())).raw(bytes);
    }
    ArchiveBuilder& entry(const QByteArray& name, quint32 time = kSampleTime) {
        return text(name).int32(static_cast<qint32>(time));
    }
    ArchiveBuilder& ec2() { return raw(QByteArray("EC2\0", 4)); }
    ArchiveBuilder& storedBlock(const QByteArray& data) {
        // A stored block is marked by the negative of its length, so VolumeParser takes its bytes
        // as they are.
        return int32(-static_cast<qint32>(data.size())).raw(data);
    }
    ArchiveBuilder& zlibBlock(const QByteArray& data) { return text(zlibStream(data)); }
    ArchiveBuilder& endSection() { return int32(0); }
    // An empty name ends the archive, and its zero length is the same four bytes that endSection
    // writes.
    ArchiveBuilder& end() { return int32(0); }
    // An entry with one section holding the data in stored blocks.
    ArchiveBuilder& file(const QByteArray& name, const QByteArray& data) {
        entry(name).ec2();
        // Empty data gets a section with no block, only its end mark.
        if (!data.isEmpty())
            zlibBlock(data);
        return endSection();
    }

    QByteArray bytes() const { return m_bytes; }
    operator QByteArray() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

struct ParsedBlock {
    qint32 n = 0;
    QByteArray source; // the chunk the block holds
};

struct ParsedEntry {
    QByteArray name;
    quint32 time = 0;
    QList<QList<ParsedBlock>> sections;
};

// One volume taken apart. The first volume starts with the header; a later one with the
// continued section (held by an entry with an empty name).
struct ParsedVolume {
    bool ok = false;
    QByteArray title;
    qint32 totalSize = 0;
    qint32 fileCount = 0;
    QList<ParsedEntry> entries;
    QByteArray changeRecord; // the last record when the volume ends with one
    bool endsArchive = false;
};

class VolumeParser {
public:
    explicit VolumeParser(QByteArray bytes)
        : m_bytes(std::move(bytes)) {}

    ParsedVolume parse(bool first) {
        ParsedVolume volume;
        if (first) {
            volume.title = text();
            volume.totalSize = int32();
            volume.fileCount = int32();
        } else {
            volume.entries.append(ParsedEntry{});
            volume.entries.last().sections.append(section());
        }
        while (m_good) {
            const QByteArray name = text();
            // A length cut off by the end of the bytes also reads as zero, so the flag must be
            // checked before an empty name is taken as the end of the archive.
            if (!m_good)
                break;
            if (name.isEmpty()) {
                volume.endsArchive = true;
                break;
            }
            if (name.startsWith("NEXT:DISK")) {
                volume.changeRecord = name;
                break;
            }
            ParsedEntry entry;
            entry.name = name;
            entry.time = static_cast<quint32>(int32());
            entry.sections.append(section());
            volume.entries.append(entry);
        }
        // ok holds only when nothing failed and the cursor stands at the last byte, so bytes left
        // over after the end also count as a failure.
        volume.ok = m_good && m_at == m_bytes.size();
        return volume;
    }

private:
    QByteArray m_bytes;
    qsizetype m_at = 0;
    bool m_good = true;

    qint32 int32() {
        if (m_at + 4 > m_bytes.size()) {
            m_good = false;
            return 0;
        }
        const qint32 value = fromLe32(m_bytes, m_at);
        m_at += 4;
        return value;
    }
    QByteArray take(qsizetype count) {
        if (count < 0 || m_at + count > m_bytes.size()) {
            m_good = false;
            return {};
        }
        const QByteArray part = m_bytes.mid(m_at, count);
        m_at += count;
        return part;
    }
    QByteArray text() { return take(int32()); }
    QList<ParsedBlock> section() {
        QList<ParsedBlock> blocks;
        if (take(4) != QByteArray("EC2\0", 4)) {
            m_good = false;
            return blocks;
        }
        while (m_good) {
            const qint32 n = int32();
            if (n == 0)
                break;
            const QByteArray data = take(n > 0 ? n : -n);
            // A positive n means a zlib stream, inflated with room for one 16384-byte chunk. A
            // negative n means that many bytes stored as they are. Zero ends the section.
            blocks.append(ParsedBlock{n, n > 0 ? inflated(data, 16384) : data});
        }
        return blocks;
    }
};

} // namespace tovik::test
