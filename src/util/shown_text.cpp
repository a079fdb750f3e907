/*
 * Turns stored text into something that cannot act on its reader. visibleText walks the UTF-16
 * units, joins each surrogate pair into one code, and writes the escape that escapeOf chooses for
 * every code that isEscapedCharacter picks out and for every backslash; escapeOf falls back to
 * hexEscape, whose width follows the code's range. spreadsheetSafe looks only at the first unit.
 * The two mask functions never look at a secret's content, only at whether it is empty.
 */
#include "util/shown_text.h"

namespace tovik {

namespace {

constexpr char32_t kLastOfFirstPlane = 0xFFFF;
constexpr char32_t kLastSingleByte = 0xFF;

QString hexEscape(char32_t code) {
    const auto hex = [code](QLatin1Char prefix, int digits) {
        return QLatin1Char('\\') + QString(prefix) +
               QStringLiteral("%1").arg(unsigned(code), digits, 16, QLatin1Char('0')).toUpper();
    };
    if (code <= kLastSingleByte)
        return hex(QLatin1Char('x'), 2);
    if (code <= kLastOfFirstPlane)
        return hex(QLatin1Char('u'), 4);
    return hex(QLatin1Char('U'), 8);
}

QString escapeOf(char32_t code) {
    switch (code) {
    case U'\\':
        return QStringLiteral("\\\\");
    case U'\n':
        return QStringLiteral("\\n");
    case U'\r':
        return QStringLiteral("\\r");
    case U'\t':
        return QStringLiteral("\\t");
    default:
        return hexEscape(code);
    }
}

} // namespace

QString secretMask() {
    return QString(kSecretMaskLength, QLatin1Char('*'));
}

QString maskedSecret(QStringView value) {
    return value.isEmpty() ? QString() : secretMask();
}

bool isEscapedCharacter(char32_t code) {
    switch (QChar::category(code)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return false;
    }
}

QString visibleText(QStringView text, bool keepLineBreaks) {
    QString shown;
    shown.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar unit = text.at(i);
        char32_t code = unit.unicode();
        qsizetype units = 1;
        // A pair of surrogates is one character; an unpaired one stays a code of its own.
        if (unit.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            code = QChar::surrogateToUcs4(unit, text.at(i + 1));
            units = 2;
        }
        const bool lineBreak = code == U'\n' || code == U'\r';
        // The backslash test comes first so that a backslash is always doubled, even though its
        // own category would let it through. With keepLineBreaks only \n and \r pass raw, while \t
        // and U+2028 are still escaped.
        if (code != U'\\' && (!isEscapedCharacter(code) || (keepLineBreaks && lineBreak)))
            shown += text.mid(i, units);
        else
            shown += escapeOf(code);
        i += units - 1;
    }
    return shown;
}

QString spreadsheetSafe(const QString& value) {
    if (value.isEmpty())
        return value;
    switch (value.front().unicode()) {
    case u'=':
    case u'+':
    case u'-':
    case u'@':
    case u'\t':
    case u'\r':
    case u'\uFF1D': // full-width = + - @, which some spreadsheets read as the narrow ones
    case u'\uFF0B':
    case u'\uFF0D':
    case u'\uFF20':
        return QLatin1Char('\'') + value;
    default:
        return value;
    }
}

} // namespace tovik
