/*
 * Pure string arithmetic for the memo delete command. memoDeleteRange picks the range, removeRange
 * cuts it out, and memoHint builds the control's label.
 */
#include "shell/memo_editing.h"

#include <algorithm>

namespace tovik {

TextRange memoDeleteRange(const QString& text, int caret, int selectionStart, int selectionLength) {
    const int size = static_cast<int>(text.size());
    if (selectionLength > 0) {
        const int start = std::clamp(selectionStart, 0, size);
        // The length is capped at the end of the text: with a text of 5 characters, start 3 and
        // length 10 give {3, 2}.
        return {start, std::min(selectionLength, size - start)};
    }
    if (caret < 0 || caret >= size)
        return {std::clamp(caret, 0, size), 0};
    // At the last position mid returns a single character, so a lone final character never
    // matches.
    if (text.mid(caret, 2) == QStringLiteral("\r\n"))
        return {caret, 2};
    return {caret, 1};
}

QString memoHint(const QString& fieldLabel, const QString& text) {
    if (text.isEmpty())
        return fieldLabel;
    return fieldLabel + QStringLiteral(" (%1 bytes)").arg(text.size());
}

QString removeRange(const QString& text, const TextRange& range) {
    QString result = text;
    result.remove(range.start, range.length);
    return result;
}

} // namespace tovik
