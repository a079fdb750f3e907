#pragma once

#include <QString>
#include <QStringView>

// How stored text is shown where it could act on whoever reads it: a terminal that obeys escape
// sequences, text whose order bidirectional controls turn round, a spreadsheet that runs what
// looks like a formula, and a mask that must not tell how long a secret is.
namespace tovik {

// Every protected value is shown as the same eight asterisks whatever its length; an empty
// value stays empty, so an unset password still reads as unset.
inline constexpr int kSecretMaskLength = 8;
QString secretMask();
QString maskedSecret(QStringView value);

// Whether a character is shown as an escape: control characters (C0, DEL, C1), format
// characters (bidirectional controls such as U+202E, zero-width characters such as U+200B and
// U+FEFF), line and paragraph separators and unpaired surrogates.
bool isEscapedCharacter(char32_t code);

// The text with every such character written as a visible escape, and every backslash doubled
// so that the escapes cannot be confused with text that looks like them:
//   "\\" a backslash, "\n", "\r", "\t",
//   "\xHH" any other character below U+0100 (two hex digits, upper case),
//   "\uHHHH" a character of the rest of the first plane, "\UHHHHHHHH" one beyond it.
// Line breaks are kept as they are when asked (a memo's lines stay lines).
QString visibleText(QStringView text, bool keepLineBreaks = false);

// A value that a spreadsheet would run as a formula, one beginning with "=", "+", "-", "@" (or
// their full-width forms), a tab or a carriage return, preceded by an apostrophe, which the
// spreadsheet takes as "this is text" and does not show; any other value unchanged.
QString spreadsheetSafe(const QString& value);

} // namespace tovik
