#pragma once

#include <QString>

// The rules of the memo viewer that need no screen: its caption and the search in its text.
namespace tovik {

// "View field "Notes" in "Protected Sites"" while the record is browsed, "Edit ..." while it is
// edited; without a function (an empty plural name) the last part is left out.
QString memoViewerCaption(bool editable, const QString& fieldLabel, const QString& pluralName);

struct MemoFindOptions {
    bool matchCase = false;
    bool wholeWord = false;
};

// The position of the first occurrence of needle in text at or after from, or -1. A whole word
// has no letter, digit or underscore on either side.
qsizetype findInMemo(const QString& text, const QString& needle, qsizetype from,
                     MemoFindOptions options);

} // namespace tovik
