#pragma once

#include "data/table_rewrite.h"
#include "util/result.h"

#include <QString>

// Tables written before raw keys were used are keyed with a password itself, through SQLCipher's
// own derivation: cheap to guess for the tables under the program password. The upgrade rewrites
// every such table of the folder under its raw key (the program password's derived under the
// folder's key derivation, made now when the folder has none; the built-in one for the others),
// all of them and the derivation as one step (TableRewrite).
namespace tovik {

class TFormModuloDatos;

// How many tables were rewritten. The program password, when one is set, must be known.
Result<int> upgradeTableKeys(const QString& folder, const QString& optionsPath,
                             const RewriteStepHook& stepHook = {});

// upgradeTableKeys on the database folder, with the data module's tables closed for it; the
// sessions are given the new keys.
Result<int> upgradeDatabaseKeys(TFormModuloDatos& module);

} // namespace tovik
