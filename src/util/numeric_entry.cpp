/*
 * Decides, from plain text and a caret position, whether a key typed into a numeric edit is
 * accepted, refused or replaced, and checks a whole text before it is stored. The tag packs two
 * permissions into one number: numericTag builds it, and allowsDecimals and allowsSign read it
 * back. A file-wide flag remembers a failed validation until Validacion_Correcta reads it and
 * resets it.
 */
#include "util/numeric_entry.h"

#include <QLocale>
#include <optional>

namespace tovik {

namespace {

// Tag 11 allows both, 10 only a sign, 1 only decimals and 0 neither; a tag of 21 allows decimals
// but no sign, since only a tens digit of exactly 1 counts.
bool allowsDecimals(int tag) {
    return tag % 10 == 1;
}
bool allowsSign(int tag) {
    return tag / 10 == 1;
}

bool holdsSign(const QString& text) {
    return text.contains(QLatin1Char('+')) || text.contains(QLatin1Char('-'));
}

bool isDigit(QChar key) {
    return key >= QLatin1Char('0') && key <= QLatin1Char('9');
}

KeyFilterResult accept() {
    return {KeyDecision::Accept, {}};
}
KeyFilterResult refuse() {
    return {KeyDecision::Refuse, {}};
}

// Refused when decimals are off, when a separator is already present, or when the caret sits
// before a sign. A typed "." with "," as the separator comes back as Replace with ",".
KeyFilterResult decimalPoint(const QString& text, int caret, int tag, QChar separator, QChar key) {
    if (!allowsDecimals(tag) || text.contains(separator) || (caret == 0 && holdsSign(text)))
        return refuse();
    if (key == separator)
        return accept();
    return {KeyDecision::Replace, separator};
}

bool& lastValidation() {
    static bool correct = true;
    return correct;
}

// With "," as the separator, "3,5" becomes "3.5" and converts, while "3.5" is refused outright so
// the point cannot pass as a decimal. The C locale with RejectGroupSeparator refuses "1,000" when
// "." is the separator.
std::optional<double> toNumber(const QString& text, QChar separator) {
    QString plain = text.trimmed();
    if (separator != QLatin1Char('.')) {
        if (plain.contains(QLatin1Char('.')))
            return std::nullopt;
        plain.replace(separator, QLatin1Char('.'));
    }
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double number = c.toDouble(plain, &ok);
    return ok ? std::optional<double>(number) : std::nullopt;
}

} // namespace

int numericTag(bool decimals, bool sign) {
    return (decimals ? 1 : 0) + (sign ? 10 : 0);
}

KeyFilterResult filterNumericKey(const QString& text, int caret, int tag, QChar decimalSeparator,
                                 QChar key) {
    // Codes below 32, such as backspace, pass through so editing keys keep working.
    if (key.unicode() < 32)
        return accept();
    if (key == decimalSeparator || key == QLatin1Char('.'))
        return decimalPoint(text, caret, tag, decimalSeparator, key);
    if (key == QLatin1Char('+') || key == QLatin1Char('-')) {
        if (!allowsSign(tag) || caret != 0 || holdsSign(text))
            return refuse();
        return accept();
    }
    if (isDigit(key))
        return caret == 0 && holdsSign(text) ? refuse() : accept();
    return refuse();
}

NumericCheck checkNumericText(const QString& text, bool decimals, QChar decimalSeparator) {
    NumericCheck check;
    if (text.isEmpty())
        return check;
    if (decimals) {
        if (const std::optional<double> number = toNumber(text, decimalSeparator)) {
            check.kind = NumericCheck::Store;
            check.number = *number;
            return check;
        }
        check.kind = NumericCheck::Refuse;
        check.message = QStringLiteral("\"%1\" is not a valid floating point value").arg(text);
        return check;
    }
    bool ok = false;
    const qint64 integer = text.trimmed().toLongLong(&ok);
    if (ok) {
        check.kind = NumericCheck::Store;
        check.integer = integer;
        return check;
    }
    check.kind = NumericCheck::Refuse;
    check.message = QStringLiteral("\"%1\" is not a valid integer value").arg(text);
    return check;
}

bool Validacion_Correcta() {
    const bool correct = lastValidation();
    lastValidation() = true;
    return correct;
}

void recordValidation(bool correct) {
    lastValidation() = correct;
}

} // namespace tovik
