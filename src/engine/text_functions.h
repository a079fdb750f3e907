#pragma once

#include "util/result.h"

#include <QByteArrayView>

struct sqlite3;

// Text comparison and case functions that know letters beyond ASCII, installed on every engine
// connection.
namespace tovik::engine {

// Name of the collation that compares without regard to case or accents; ñ is its own letter
// between n and o.
inline constexpr const char* kNocaseCollation = "TOVIK_NOCASE";

// Installs on the connection the collation TOVIK_NOCASE and the functions upper(x) and lower(x),
// which replace SQLite's ASCII-only ones.
Result<void> registerTextFunctions(sqlite3* db);

// The comparison TOVIK_NOCASE makes between two UTF-8 texts: negative, zero or positive.
int compareNocase(QByteArrayView left, QByteArrayView right);

} // namespace tovik::engine
