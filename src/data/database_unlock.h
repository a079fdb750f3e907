#pragma once

#include "util/result.h"

// The start-up check of the data that tells a damaged main table from a locked one.
//
// SQLCipher reports a wrong key and a damaged first page alike, so a main table that refuses
// every password would look locked and send the user to guess passwords forever. The main table is
// damaged, not locked, when its first page is blank (a file of zeros), or when the blob store,
// kept under the same key, opens with a key the main table refused: the built-in one, or that of
// a password typed at the prompt.
namespace tovik {

class TFormModuloDatos;

// Comprobar_Acceso_Bases_Datos with that verdict: a damaged main table fails with
// engine::kDamagedTable and a sentence naming the table and the folder (the caller adds what the
// user can do about it); a password that was not given or not right fails as the check does.
Result<void> unlockDatabases(TFormModuloDatos& module);

} // namespace tovik
