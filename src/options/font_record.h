#pragma once

#include <QString>
#include <QtGlobal>
#include <cstdint>
#include <span>

// The 116-byte font layout used by every font field of the options record.
namespace tovik {

struct FontRecord {
    static constexpr int kSize = 116;
    static constexpr int kMaxNameChars = 50;

    enum Style : quint8 { Bold = 0x01, Italic = 0x02, Underline = 0x04, StrikeOut = 0x08 };

    QString name;
    int size = 0;       // points
    quint8 style = 0;   // Style bits
    quint32 colour = 0; // 0x00BBGGRR
    quint8 charset = 1; // 1 = default

    bool isBold() const { return style & Bold; }

    bool operator==(const FontRecord&) const = default;
};

FontRecord readFontRecord(std::span<const std::uint8_t, FontRecord::kSize> bytes);

// Writes every byte of the layout: padding and the reserved tail become zeros, a name longer
// than 50 characters is cut.
void writeFontRecord(std::span<std::uint8_t, FontRecord::kSize> bytes, const FontRecord& font);

} // namespace tovik
