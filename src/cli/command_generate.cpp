/*
 * Implements the generate command. It turns the --no-* and --first-capital flags into
 * GeneratorSettings and checks --length against kMinimumPasswordLength and kMaximumPasswordLength.
 * It also refuses settings that leave no character class. Then it prints one password made by
 * Generar_Password with a SystemRandom. Option mistakes exit with ExitUsage; a failure of the
 * generator itself exits with ExitFailure.
 */
#include "cli/command_generate.h"

#include "cli/command_line.h"
#include "security/password_generator.h"

namespace tovik::cli {

namespace {

// The options of generate, grouped so that runGenerate can hand them to the parser and then test
// each one; the help of --length states the bounds and the default.
struct Options {
    QCommandLineOption length{QStringLiteral("length"),
                              QStringLiteral("Number of characters, %1 to %2 (default %3).")
                                  .arg(kMinimumPasswordLength)
                                  .arg(kMaximumPasswordLength)
                                  .arg(kDefaultPasswordLength),
                              QStringLiteral("N")};
    QCommandLineOption noLetters{QStringLiteral("no-letters"), QStringLiteral("No letters.")};
    QCommandLineOption noDigits{QStringLiteral("no-digits"), QStringLiteral("No digits.")};
    QCommandLineOption noSpecial{QStringLiteral("no-special"),
                                 QStringLiteral("No special characters.")};
    QCommandLineOption firstCapital{QStringLiteral("first-capital"),
                                    QStringLiteral("Begin with a capital letter.")};
};

// toInt rejects text that is not a whole number, so "12.5", "abc" or a number beyond int give ok
// false. The failure message quotes the text as given, for example "--length must be a whole
// number from … to …, not "abc"".
Result<int> parseLength(const QString& text) {
    bool ok = false;
    const int length = text.toInt(&ok);
    if (!ok || length < kMinimumPasswordLength || length > kMaximumPasswordLength)
        return fail(QStringLiteral("--length must be a whole number from %1 to %2, not \"%3\".")
                        .arg(kMinimumPasswordLength)
                        .arg(kMaximumPasswordLength)
                        .arg(text));
    return length;
}

} // namespace

int runGenerate(const QStringList& arguments, Streams streams) {
    Options options;
    CommandLine command(QStringLiteral("generate"), QStringLiteral("Prints one random password."));
    command.addOptions({options.length, options.noLetters, options.noDigits, options.noSpecial,
                        options.firstCapital});
    if (auto stop = command.parse(arguments, streams))
        return *stop;
    const QCommandLineParser& parser = command.parser();

    GeneratorSettings settings;
    settings.firstCapital = parser.isSet(options.firstCapital);
    settings.letters = !parser.isSet(options.noLetters);
    settings.digits = !parser.isSet(options.noDigits);
    settings.special = !parser.isSet(options.noSpecial);
    // Without --length, settings.length keeps the value GeneratorSettings starts with.
    if (parser.isSet(options.length)) {
        const Result<int> length = parseLength(parser.value(options.length));
        if (!length) {
            streams.err << "tovik-cli generate: " << length.message() << Qt::endl;
            return ExitUsage;
        }
        settings.length = *length;
    }
    // This is checked before generating, so turning every class off is a usage error rather than a
    // generator failure.
    if (!canGeneratePassword(settings)) {
        streams.err << "tovik-cli generate: --no-letters, --no-digits and --no-special together "
                       "leave no characters to choose from."
                    << Qt::endl;
        return ExitUsage;
    }

    SystemRandom random;
    const Result<QString> password = Generar_Password(settings, random);
    // A failure from the generator is a runtime failure (ExitFailure), not bad usage.
    if (!password) {
        streams.err << "tovik-cli generate: " << password.message() << Qt::endl;
        return ExitFailure;
    }
    streams.out << *password << Qt::endl;
    return ExitOk;
}

} // namespace tovik::cli
