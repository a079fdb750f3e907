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

QString visibleText(QStringView text, bool keepLineBreaks) {
    QString shown;
    shown.reserve(text.size());
    for (const QChar ch : text) {
        const char16_t unit = ch.unicode();
        if (ch.category() != QChar::Other_Control ||
            (keepLineBreaks && (unit == u'\n' || unit == u'\r'))) {
            shown += ch;
            continue;
        }
        switch (unit) {
        case u'\n':
            shown += QStringLiteral("\\n");
            break;
        case u'\r':
            shown += QStringLiteral("\\r");
            break;
        case u'\t':
            shown += QStringLiteral("\\t");
            break;
        default:
            shown += QStringLiteral("\\x") +
                     QStringLiteral("%1").arg(unsigned(unit), 2, 16, QLatin1Char('0')).toUpper();
        }
    }
    return shown;
}

} // namespace tovik::cli
