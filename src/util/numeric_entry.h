#pragma once

#include <QChar>
#include <QString>

// The key filter and the validation of numeric edits, decided without a widget. An edit's tag
// says what it accepts: decimals (0 or 1) + 10 x sign (0 or 1).
namespace tovik {

int numericTag(bool decimals, bool sign);

enum class KeyDecision { Accept, Refuse, Replace };
struct KeyFilterResult {
    KeyDecision decision = KeyDecision::Refuse;
    QChar replacement; // the character to insert instead, with Replace
    bool operator==(const KeyFilterResult&) const = default;
};

// What to do with a key typed into a numeric edit holding text with the caret at the given
// position (0 = before the first character). Control characters pass; "." or the decimal
// separator becomes the decimal separator where a decimal point may go; a sign only at the
// start, once; a digit never before a sign; anything else is refused.
KeyFilterResult filterNumericKey(const QString& text, int caret, int tag, QChar decimalSeparator,
                                 QChar key);

// The outcome of the validating set-text of a numeric field.
struct NumericCheck {
    enum Kind { Clear, Store, Refuse } kind = Clear;
    double number = 0;  // with Store on a decimal field
    qint64 integer = 0; // with Store on an integer field
    QString message;    // with Refuse: the notice to show (caption "Error", kind Warning)
};

// An empty text clears the field; a text that converts is stored; anything else is refused
// with "\"%s\" is not a valid floating point value" or "\"%s\" is not a valid integer value".
NumericCheck checkNumericText(const QString& text, bool decimals, QChar decimalSeparator);

// The last validation: false after a numeric entry was refused. Reading it sets it back to true.
bool Validacion_Correcta();
void recordValidation(bool correct);

} // namespace tovik
