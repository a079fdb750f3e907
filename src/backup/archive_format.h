#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

// The byte layout that the archive writer and reader share, and the bounds the reader holds
// every length to. All integers are 32-bit signed little-endian.
namespace tovik::archive {

inline constexpr QByteArrayView kSignatureCurrent("EC2\0", 4);
inline constexpr QByteArrayView kSignatureOld("ECS\0", 4);

inline constexpr qint32 kMaxTitleLength = 32767;
inline constexpr qint32 kMaxNameLength = 4096;
// The largest zlib stream of one 16 384-byte chunk (zlib's compressBound(16384)).
inline constexpr qint32 kMaxCompressedBlock = 16402;
// A volume is full when it cannot be sure of holding one more block, the end of the section and
// the change record.
inline constexpr qint64 kVolumeReserve = 16484;
inline constexpr int kLastVolume = 999;
// Blocks of the old sections: what one may hold and what it may expand to.
inline constexpr qint32 kMaxOldBlockInput = 131072;
inline constexpr qint32 kMaxOldBlockOutput = 65536;
// The file-ID list is read into memory; a larger one is not a list this program wrote.
inline constexpr qint64 kMaxFileListBytes = 16 * 1024 * 1024;

// A failure code inside the reader that is no error: the operation was cancelled or the caller
// has read all it wanted.
inline constexpr int kStopped = -1;

inline QByteArray int32Bytes(qint32 value) {
    const auto u = static_cast<quint32>(value);
    const char bytes[4] = {char(u & 0xFF), char((u >> 8) & 0xFF), char((u >> 16) & 0xFF),
                           char((u >> 24) & 0xFF)};
    return QByteArray(bytes, 4);
}

inline qint32 int32FromBytes(QByteArrayView bytes) {
    quint32 u = 0;
    for (int i = 3; i >= 0; --i)
        u = (u << 8) | static_cast<unsigned char>(bytes[i]);
    return static_cast<qint32>(u);
}

} // namespace tovik::archive
