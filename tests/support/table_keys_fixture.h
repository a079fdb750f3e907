#pragma once

#include "engine/table_maintenance.h"
#include "util/result.h"
#include "util/secret_bytes.h"

#include <QString>
#include <vector>

// Which password a table file is under, asked as the program asks it: the built-in keys, or the
// keys a program password gives under the folder's key derivation.
namespace tovik::test {

// The keys of the password for the tables of the folder; the built-in ones for an empty
// password. A password whose keys cannot be made (a damaged derivation file) gives none.
std::vector<SecretBytes> keysOf(const QString& folder, const QString& password);

// The facts of the table when one of the password's keys opens it.
Result<engine::TableFacts> factsUnder(const QString& folder, const QString& table,
                                      const QString& password);

// The rows of the table when the password opens it; -1 when it does not.
qint64 rowsUnder(const QString& folder, const QString& table, const QString& password);

} // namespace tovik::test
