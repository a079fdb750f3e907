/*
 * Decompresses one block of an old archive section. The block's first byte is a flag: with
 * kStoredFlag, the rest is copied as it is. Otherwise a Decoder walks the block, reading a 16-bit
 * control word whose bits, highest first, say whether each following item is a literal byte or a
 * two- or four-byte code. Every read is checked against the input's end, and every write against
 * maxOutput.
 */
#include "backup/lzrw1kh.h"

namespace tovik::archive {

namespace {

constexpr unsigned char kStoredFlag = 0x80;
constexpr int kControlBits = 16;
constexpr int kMinimumCopy = 3;
constexpr int kMinimumRun = 16;

// Reads the block one item at a time; every read is checked against the block's end.
class Decoder {
public:
    Decoder(QByteArrayView block, qsizetype maxOutput)
        : m_in(block)
        , m_max(maxOutput) {}

    std::optional<QByteArray> run() {
        // The first byte is the block's flag, then comes the first control word.
        m_at = 1;
        // At least a flag and one control word are needed: a block of under three bytes is
        // refused.
        if (!readControl())
            return std::nullopt;
        while (m_at < m_in.size()) {
            if (m_bitsLeft == 0) {
                if (!readControl())
                    return std::nullopt;
                // A control word with no item after it ends the block cleanly.
                if (m_at >= m_in.size())
                    break;
            }
            const bool code = (m_control & 0x8000) != 0;
            m_control = quint16(m_control << 1);
            --m_bitsLeft;
            if (!(code ? decodeCode() : decodeLiteral()))
                return std::nullopt;
        }
        return m_out;
    }

private:
    QByteArrayView m_in;
    qsizetype m_max;
    qsizetype m_at = 0;
    quint16 m_control = 0;
    int m_bitsLeft = 0;
    QByteArray m_out;

    unsigned char byteAt(qsizetype at) const { return static_cast<unsigned char>(m_in[at]); }
    bool available(qsizetype count) const { return m_in.size() - m_at >= count; }
    bool room(qsizetype count) const { return m_max - m_out.size() >= count; }

    bool readControl() {
        if (!available(2))
            return false;
        m_control = quint16(byteAt(m_at) << 8 | byteAt(m_at + 1));
        m_at += 2;
        m_bitsLeft = kControlBits;
        return true;
    }

    bool decodeLiteral() {
        if (!room(1))
            return false;
        m_out.append(m_in[m_at++]);
        return true;
    }

    bool decodeCode() {
        if (!available(2))
            return false;
        const unsigned char first = byteAt(m_at);
        const unsigned char second = byteAt(m_at + 1);
        // Bytes 0x12 0x34 give an offset of 0x123 (291) and a count of 4+3=7.
        const qsizetype offset = qsizetype(first) << 4 | second >> 4;
        if (offset == 0)
            return decodeRun(second);
        const qsizetype count = (second & 0x0F) + kMinimumCopy;
        // An offset of 1 with a count of 5 repeats the last byte five times.
        if (offset > m_out.size() || !room(count))
            return false;
        // One byte at a time: the copy may overlap what it writes.
        qsizetype from = m_out.size() - offset;
        for (qsizetype i = 0; i < count; ++i)
            m_out.append(m_out.at(from++));
        m_at += 2;
        return true;
    }

    bool decodeRun(unsigned char second) {
        if (!available(4))
            return false;
        // Bytes 00 01 05 41 give 0x105+16=277 copies of the byte 0x41.
        const qsizetype count = (qsizetype(second) << 8 | byteAt(m_at + 2)) + kMinimumRun;
        if (!room(count))
            return false;
        m_out.append(count, m_in[m_at + 3]);
        m_at += 4;
        return true;
    }
};

} // namespace

std::optional<QByteArray> lzrw1khDecompress(QByteArrayView block, qsizetype maxOutput) {
    if (block.isEmpty())
        return std::nullopt;
    if (static_cast<unsigned char>(block.front()) == kStoredFlag) {
        // Stored data must also fit in maxOutput.
        if (block.size() - 1 > maxOutput)
            return std::nullopt;
        return block.sliced(1).toByteArray();
    }
    return Decoder(block, maxOutput).run();
}

} // namespace tovik::archive
