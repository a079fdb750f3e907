#include "cli/input_checks.h"

#include <QStringDecoder>

namespace tovik::cli {

bool isValidUtf8(QByteArrayView bytes) {
    // Stateless: a sequence cut short at the end counts as an error, not as state for later.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = decoder.decode(bytes);
    return !decoder.hasError();
}

QStringList undecodableArguments(int argc, const char* const* argv) {
    QStringList found;
    for (int i = 0; i < argc; ++i) {
        const QByteArrayView raw(argv[i]);
        if (!isValidUtf8(raw))
            found.append(QString::fromLocal8Bit(raw));
    }
    return found;
}

bool fromUndecodableArgument(const QString& value, const QStringList& undecodable) {
    // Decoding marks what it could not read; a value without the mark was read whole.
    if (!value.contains(QChar::ReplacementCharacter))
        return false;
    for (const QString& argument : undecodable) {
        if (argument.endsWith(value))
            return true;
    }
    return false;
}

std::optional<QString> textProblem(const QString& value, TextRule rule) {
    if (!rule.lineBreaks &&
        (value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r'))))
        return QStringLiteral("holds a line break");
    if (rule.maxLength > 0 && value.size() > rule.maxLength)
        return QStringLiteral("is longer than %1 characters").arg(rule.maxLength);
    return std::nullopt;
}

} // namespace tovik::cli
