#pragma once

#include "util/result.h"
#include "util/secret_bytes.h"

#include <QString>
#include <vector>

// The start-up check of the data that tells apart the ways the main table can refuse to open.
//
// SQLCipher reports a wrong key and a damaged first page alike. The two tables under the program
// password (the main table and the blob store) witness for each other: when one of them opens
// with a key the other refused, the key is right and the other is damaged. Every other table is
// under the built-in key, so one that refuses it is damaged: no password is wrong there. Without
// the key-derivation file the program password gives no key at all, which is neither damage nor
// a wrong password.
namespace tovik {

class TFormModuloDatos;

// Code of the failure when the key-derivation file is missing or damaged: restoring it from a
// backup is what mends it, not a repair of the tables nor another password.
inline constexpr int kKeyDerivationUnusable = 9221;

// Comprobar_Acceso_Bases_Datos with that verdict:
// - a damaged main table fails with engine::kDamagedTable and a sentence naming the table and the
//   folder (the caller adds what the user can do about it); when the password typed was proved
//   right by the blob store it becomes the known password, so that a repair works under it;
// - a missing or damaged key-derivation file fails with kKeyDerivationUnusable before anything
//   is asked, saying where a copy of it is;
// - a password that was not given or not right fails as the check does (engine::kWrongPassword).
Result<void> unlockDatabases(TFormModuloDatos& module);

// For mending the tables under the program password when that password is not known (the main
// table did not open, so nothing asked for it): asks for it, at most twice, and takes an answer
// whose keys open one of those tables. Without a program password (one of them opens with the
// built-in key), or with a known one that opens them, nothing is asked. Fails with
// engine::kWrongPassword when no answer was right.
Result<void> takeProgramPassword(const QString& folder);

// The table under the same key as a table under the program password; empty for other tables.
QString keyWitnessOf(const QString& table);

// Whether one of the keys opens the table of the folder.
bool tableOpensWith(const QString& folder, const QString& table,
                    const std::vector<SecretBytes>& keys);

} // namespace tovik
