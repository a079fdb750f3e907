#pragma once

#include <QString>

// What the memo menu's delete command removes from a memo's text.
namespace tovik {

struct TextRange {
    int start = 0;
    int length = 0;
    bool operator==(const TextRange&) const = default;
};

// With a selection, the selection. Without one, the character after the caret, or both
// characters of a "\r\n" line break there, so that a break is never cut in half; nothing at the
// end of the text.
TextRange memoDeleteRange(const QString& text, int caret, int selectionStart, int selectionLength);

// A memo control's hint: the field's label, with " (%d bytes)" when the memo holds text.
QString memoHint(const QString& fieldLabel, const QString& text);

// The text with the range removed.
QString removeRange(const QString& text, const TextRange& range);

} // namespace tovik
