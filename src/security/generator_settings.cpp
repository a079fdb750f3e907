/*
 * Converts the password generator window's choices to and from their bytes in the options record,
 * and picks what the window shows when it opens. Writing always sets the marker byte, so a block
 * read after any save yields the stored choices, while an untouched block falls back to the
 * defaults.
 */
#include "security/generator_settings.h"

#include "options/options_record.h"
#include "options/record_bytes.h"

namespace tovik {

namespace gb = generatorblock;
using recordbytes::readByte;
using recordbytes::readInt32;
using recordbytes::writeByte;
using recordbytes::writeInt32;

std::optional<GeneratorSettings> readGeneratorSettings(std::span<const std::uint8_t> block) {
    // A block without the 255 marker, such as one never written, gives no settings, and the caller
    // then uses the defaults.
    if (readByte(block, gb::kMarker) != gb::kSavedMarker)
        return std::nullopt;
    GeneratorSettings settings;
    // Any nonzero int32 reads as true; writing stores only 1 or 0.
    settings.firstCapital = readInt32(block, gb::kFirstCapital) != 0;
    settings.letters = readInt32(block, gb::kLetters) != 0;
    settings.digits = readInt32(block, gb::kDigits) != 0;
    settings.special = readInt32(block, gb::kSpecial) != 0;
    settings.length = clampPasswordLength(readInt32(block, gb::kLength));
    return settings;
}

void writeGeneratorSettings(std::span<std::uint8_t> block, const GeneratorSettings& settings) {
    writeByte(block, gb::kMarker, gb::kSavedMarker);
    writeInt32(block, gb::kFirstCapital, settings.firstCapital ? 1 : 0);
    writeInt32(block, gb::kLetters, settings.letters ? 1 : 0);
    writeInt32(block, gb::kDigits, settings.digits ? 1 : 0);
    writeInt32(block, gb::kSpecial, settings.special ? 1 : 0);
    writeInt32(block, gb::kLength, clampPasswordLength(settings.length));
}

GeneratorSettings generatorSettingsToShow(const OptionsRecord& options) {
    // With the option to remember the windows' parameters off, the defaults show even when a block
    // was saved.
    if (!options.get(opt::fParamVentanas))
        return {};
    return readGeneratorSettings(options.bytes(opt::passwordGenerator))
        .value_or(GeneratorSettings{});
}

void saveGeneratorSettings(OptionsRecord& options, const GeneratorSettings& settings) {
    writeGeneratorSettings(options.bytes(opt::passwordGenerator), settings);
}

} // namespace tovik
