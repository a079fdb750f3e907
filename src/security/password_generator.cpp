/*
 * Builds random passwords in rounds, drawing every random number through a RandomSource so that
 * tests can script the draws. Each round draws a character class with fixed weights, gives nothing
 * when that class was not chosen, and otherwise draws one character of the class uniformly.
 */
#include "security/password_generator.h"

#include <QRandomGenerator>

namespace tovik {

namespace {

constexpr char16_t kLetters[] = u"abcdefghijklmnñopqrstuvwxyzABCDEFGHIJKLMNÑOPQRSTUVWXYZ";
constexpr char16_t kDigits[] = u"0123456789";
constexpr char16_t kSpecials[] = u",.+-:;_<>!\"·$%&/()=?¿¡*^";

// One round picks a class by a draw in [0, 98): letters below 54, digits below 74, specials above.
constexpr std::uint32_t kClassDraw = 98;
constexpr std::uint32_t kLetterWeight = 54;
constexpr std::uint32_t kDigitWeight = 20;

QChar draw(QStringView characters, RandomSource& random) {
    return characters.at(random.bounded(static_cast<std::uint32_t>(characters.size())));
}

QChar capital(QChar letter) {
    return letter == QChar(u'ñ') ? QChar(u'Ñ') : letter.toUpper();
}

// The character of one round, or a null QChar when the class drawn was not chosen.
QChar drawRound(const GeneratorSettings& settings, RandomSource& random) {
    // Example: draws of 10, 60 and 80 give a letter, a digit and a special, each only when its
    // class is enabled. Otherwise the round yields nothing and the loop draws again, so a disabled
    // class shifts the proportions among the others but never shortens the password.
    const std::uint32_t b = random.bounded(kClassDraw);
    if (b < kLetterWeight)
        return settings.letters ? draw(passwordLetters(), random) : QChar();
    if (b < kLetterWeight + kDigitWeight)
        return settings.digits ? draw(passwordDigits(), random) : QChar();
    return settings.special ? draw(passwordSpecials(), random) : QChar();
}

} // namespace

std::uint32_t SystemRandom::bounded(std::uint32_t n) {
    return QRandomGenerator::system()->bounded(n);
}

QStringView passwordLetters() {
    return QStringView(kLetters);
}
QStringView passwordDigits() {
    return QStringView(kDigits);
}
QStringView passwordSpecials() {
    return QStringView(kSpecials);
}

int clampPasswordLength(int length) {
    return std::clamp(length, kMinimumPasswordLength, kMaximumPasswordLength);
}

bool canGeneratePassword(const GeneratorSettings& settings) {
    return settings.letters || settings.digits || settings.special;
}

Result<QString> Generar_Password(const GeneratorSettings& settings, RandomSource& random) {
    if (!canGeneratePassword(settings))
        return fail(
            QStringLiteral("Choose at least one of letters, digits and special characters."));

    const int length = clampPasswordLength(settings.length);
    QString password;
    password.reserve(length);
    // previous starts null, so the first drawn character is never dropped. After a forced capital
    // it holds that capital, so an identical letter that follows is dropped. Example: rounds
    // giving "a", "a", "b" append "a" and "b".
    QChar previous;
    if (settings.firstCapital) {
        previous = capital(draw(passwordLetters(), random));
        password.append(previous);
    }
    while (password.size() < length) {
        const QChar ch = drawRound(settings, random);
        if (ch.isNull())
            continue;
        if (ch != previous)
            password.append(ch);
        previous = ch;
    }
    return password;
}

} // namespace tovik
