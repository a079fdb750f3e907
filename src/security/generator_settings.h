#pragma once

#include "security/password_generator.h"

#include <cstdint>
#include <optional>
#include <span>

namespace tovik {

class OptionsRecord;

// The generator window's remembered choices in their options block: byte 0 is 255 once saved;
// int32 booleans at 5, 9, 13 and 17 (first character a capital letter, letters, digits, special
// characters); the int32 at 21 is the number of characters.
namespace generatorblock {
inline constexpr std::uint8_t kSavedMarker = 255;
inline constexpr int kMarker = 0;
inline constexpr int kFirstCapital = 5;
inline constexpr int kLetters = 9;
inline constexpr int kDigits = 13;
inline constexpr int kSpecial = 17;
inline constexpr int kLength = 21;
} // namespace generatorblock

// The saved choices, or nothing when the block was never saved. A stored length outside the
// window's range (a damaged file) is taken as the nearer bound.
std::optional<GeneratorSettings> readGeneratorSettings(std::span<const std::uint8_t> block);
void writeGeneratorSettings(std::span<std::uint8_t> block, const GeneratorSettings& settings);

// What the window shows when it opens: the saved choices while the option to remember the
// windows' parameters is on, else the defaults.
GeneratorSettings generatorSettingsToShow(const OptionsRecord& options);
void saveGeneratorSettings(OptionsRecord& options, const GeneratorSettings& settings);

} // namespace tovik
