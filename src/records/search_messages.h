#pragma once

#include <QString>

// The warnings of every text search in the program (the records, the memo viewer).
namespace tovik {

// "The text "…" has not been found …" (a first search) or "… has not been found again …"; where
// is "in any field", "in field "…"" or empty.
QString textNotFoundMessage(const QString& text, const QString& where, bool again);

} // namespace tovik
