/*
 * Screen-free rules for the memo viewer. The caption names the verb, the field and, when given,
 * the function. The search walks successive occurrences and, for whole words, skips any with a
 * letter, digit or underscore touching either end.
 */
#include "records/memo_view_rules.h"

namespace tovik {

namespace {

bool isWordCharacter(QChar character) {
    return character.isLetterOrNumber() || character == QLatin1Char('_');
}

bool standsAlone(const QString& text, qsizetype start, qsizetype length) {
    // The text's start and end count as free sides.
    const bool freeBefore = start == 0 || !isWordCharacter(text.at(start - 1));
    const qsizetype end = start + length;
    const bool freeAfter = end >= text.size() || !isWordCharacter(text.at(end));
    return freeBefore && freeAfter;
}

} // namespace

QString memoViewerCaption(bool editable, const QString& fieldLabel, const QString& pluralName) {
    const QString word = editable ? QStringLiteral("Edit") : QStringLiteral("View");
    if (pluralName.isEmpty())
        return QStringLiteral("%1 field \"%2\"").arg(word, fieldLabel);
    return QStringLiteral("%1 field \"%2\" in \"%3\"").arg(word, fieldLabel, pluralName);
}

qsizetype findInMemo(const QString& text, const QString& needle, qsizetype from,
                     MemoFindOptions options) {
    // An empty needle would match at every position, so it finds nothing.
    if (needle.isEmpty() || from < 0)
        return -1;
    const Qt::CaseSensitivity sensitivity =
        options.matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    for (qsizetype at = text.indexOf(needle, from, sensitivity); at >= 0;
         at = text.indexOf(needle, at + 1, sensitivity)) {
        if (!options.wholeWord || standsAlone(text, at, needle.size()))
            return at;
    }
    return -1;
}

} // namespace tovik
