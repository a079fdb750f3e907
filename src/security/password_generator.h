#pragma once

#include "util/result.h"

#include <QString>
#include <cstdint>

// Random passwords from chosen character classes. The classes are drawn with the weights
// 54 : 20 : 24 among those chosen, no character follows an identical one, and the first
// character can be asked to be a capital letter.
namespace tovik {

struct GeneratorSettings {
    int length = 15;
    bool firstCapital = true;
    bool letters = true;
    bool digits = true;
    bool special = true;
};

inline constexpr int kMinimumPasswordLength = 6;
inline constexpr int kMaximumPasswordLength = 99;
inline constexpr int kDefaultPasswordLength = 15;

// The draws; the program uses the operating system's generator, tests a scripted one.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual std::uint32_t bounded(std::uint32_t n) = 0; // uniform in [0, n)
};

class SystemRandom final : public RandomSource {
public:
    std::uint32_t bounded(std::uint32_t n) override;
};

QStringView passwordLetters();
QStringView passwordDigits();
QStringView passwordSpecials();

// A typed length outside 6..99 is taken as the nearer bound.
int clampPasswordLength(int length);

// At least one of letters, digits and special characters must be chosen.
bool canGeneratePassword(const GeneratorSettings& settings);

Result<QString> Generar_Password(const GeneratorSettings& settings, RandomSource& random);

} // namespace tovik
