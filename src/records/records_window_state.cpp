/*
 * Converts the records window state to a fixed 100-byte layout and back. Integers are written as
 * four little-endian bytes, one byte at a time, so the layout does not depend on the host's byte
 * order. The name filter is stored as UTF-8 after a length byte, cut both to a character limit and
 * to the room left in the block. Reading gives nothing unless the marker byte is set, so a block
 * that was never written keeps the defaults.
 */
#include "records/records_window_state.h"

#include <QByteArray>

namespace tovik {

namespace {

// Layout: byte 0 = 255 once saved; byte 1 the filter bar; int32s little-endian from byte 4; the
// name text as UTF-8 after its length byte, cut at a whole character.
constexpr std::uint8_t kSavedMarker = 255;
constexpr int kFilterBar = 1;
constexpr int kGroupKey = 4;
constexpr int kYearIndex = 8;
constexpr int kPage = 12;
constexpr int kPaneHeight = 16;
constexpr int kNameLength = 20;
constexpr int kNameBytes = 21;
constexpr int kStateEnd = 100;
// 79 bytes, from offset 21 to the end of the state.
constexpr int kNameCapacity = kStateEnd - kNameBytes;

qint32 readInt(std::span<const std::uint8_t> block, int at) {
    quint32 value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | block[at + i];
    return static_cast<qint32>(value);
}

void writeInt(std::span<std::uint8_t> block, int at, qint32 value) {
    auto bits = static_cast<quint32>(value);
    for (int i = 0; i < 4; ++i, bits >>= 8)
        block[at + i] = static_cast<std::uint8_t>(bits & 0xFF);
}

// The name's UTF-8 within the character limit and the room of the block.
QByteArray nameBytes(const QString& name) {
    QString cut = name.left(kNameFilterMaxChars);
    // Cutting at 50 UTF-16 units can split a surrogate pair. Dropping the lone high half keeps
    // every character whole.
    if (cut.size() < name.size() && cut.back().isHighSurrogate())
        cut.chop(1);
    QByteArray bytes = cut.toUtf8();
    // Fifty characters can need more than 79 bytes in UTF-8, up to four bytes each. Characters are
    // removed from the end, a surrogate pair as one, until the text fits. The size then also fits
    // the single length byte.
    while (bytes.size() > kNameCapacity) {
        cut.chop(cut.size() > 1 && cut.back().isLowSurrogate() ? 2 : 1);
        bytes = cut.toUtf8();
    }
    return bytes;
}

} // namespace

std::optional<RecordsWindowState> readRecordsWindowState(std::span<const std::uint8_t> block) {
    if (block.size() < std::size_t(kStateEnd) || block[0] != kSavedMarker)
        return std::nullopt;
    RecordsWindowState state;
    state.filterBarShown = block[kFilterBar] != 0;
    state.groupKey = readInt(block, kGroupKey);
    state.yearIndex = readInt(block, kYearIndex);
    state.page = readInt(block, kPage);
    state.paneHeight = readInt(block, kPaneHeight);
    // Clamping the stored length to the capacity keeps a bad length byte from reading past the
    // name area.
    const int length = std::min<int>(block[kNameLength], kNameCapacity);
    const auto* text = reinterpret_cast<const char*>(block.data() + kNameBytes);
    state.nameText = QString::fromUtf8(text, length).left(kNameFilterMaxChars);
    return state;
}

void writeRecordsWindowState(const RecordsWindowState& state, std::span<std::uint8_t> block) {
    if (block.size() < std::size_t(kStateEnd))
        return;
    // Zeroing first leaves no bytes of an earlier, longer name behind the new one. Bytes from 100
    // on are not touched.
    std::fill(block.begin(), block.begin() + kStateEnd, std::uint8_t(0));
    block[0] = kSavedMarker;
    block[kFilterBar] = state.filterBarShown ? 1 : 0;
    // Only the low 32 bits of the 64-bit group key are stored.
    writeInt(block, kGroupKey, static_cast<qint32>(state.groupKey));
    writeInt(block, kYearIndex, state.yearIndex);
    writeInt(block, kPage, state.page);
    writeInt(block, kPaneHeight, state.paneHeight);
    const QByteArray name = nameBytes(state.nameText);
    block[kNameLength] = static_cast<std::uint8_t>(name.size());
    std::copy(name.begin(), name.end(), block.begin() + kNameBytes);
}

} // namespace tovik
