/*
 * Converts a FontRecord to and from its fixed 116-byte layout through the recordbytes helpers,
 * with each field at its own offset. Both directions mask the style byte, so only the four style
 * bits pass in either direction.
 */
#include "options/font_record.h"

#include "options/record_bytes.h"

#include <algorithm>

namespace tovik {

namespace {

constexpr int kNameOffset = 0;
constexpr int kSizeOffset = 52;
constexpr int kStyleOffset = 56;
constexpr int kColourOffset = 60;
constexpr int kCharsetOffset = 64;
// Bits outside these four are dropped on read and on write, so a stray 0x10 in the bytes never
// reaches FontRecord::style.
constexpr quint8 kStyleBits =
    FontRecord::Bold | FontRecord::Italic | FontRecord::Underline | FontRecord::StrikeOut;

} // namespace

FontRecord readFontRecord(std::span<const std::uint8_t, FontRecord::kSize> bytes) {
    FontRecord font;
    font.name = recordbytes::readText(bytes, kNameOffset, FontRecord::kMaxNameChars);
    font.size = recordbytes::readInt32(bytes, kSizeOffset);
    font.style = recordbytes::readByte(bytes, kStyleOffset) & kStyleBits;
    font.colour = recordbytes::readUInt32(bytes, kColourOffset);
    font.charset = recordbytes::readByte(bytes, kCharsetOffset);
    return font;
}

void writeFontRecord(std::span<std::uint8_t, FontRecord::kSize> bytes, const FontRecord& font) {
    // Zeroing first means every byte no field writes, such as offsets 65 to 115 after the one-byte
    // charset, comes out as zero.
    std::fill(bytes.begin(), bytes.end(), std::uint8_t{0});
    recordbytes::writeText(bytes, kNameOffset, FontRecord::kMaxNameChars, font.name);
    recordbytes::writeInt32(bytes, kSizeOffset, font.size);
    recordbytes::writeByte(bytes, kStyleOffset, font.style & kStyleBits);
    recordbytes::writeUInt32(bytes, kColourOffset, font.colour);
    recordbytes::writeByte(bytes, kCharsetOffset, font.charset);
}

} // namespace tovik
