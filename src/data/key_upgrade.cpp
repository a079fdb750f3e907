/*
 * Replaces the password-based keys of the folder's tables with raw keys. candidatesFor gathers the
 * program password's table keys, then the built-in keys, and the folder's key derivation if it has
 * one. pendingTables picks each BD*.dat table that opens with a candidate that is not already a
 * raw key. upgradeTableKeys works out each table's raw key, stages a re-keyed copy of each table
 * in one TableRewrite, adds a new key-derivation file when a protected table needs one, and
 * commits. upgradeDatabaseKeys closes the module's tables and session first and registers the
 * passwords again afterwards.
 */
#include "data/key_upgrade.h"

#include "data/modulo_datos.h"
#include "engine/raw_key.h"
#include "engine/session.h"
#include "engine/table_maintenance.h"
#include "options/options_store.h"
#include "security/program_password.h"
#include "security/table_keys.h"
#include "util/program_folders.h"

#include <QDir>
#include <QFileInfo>
#include <optional>
#include <vector>

namespace tovik {

namespace {

struct PendingTable {
    QString table;
    // -1 means no key was found.
    qsizetype oldKey = -1; // among the candidates
    bool protectedTable = false;
};

// The keys that may open a table of the folder, raw ones first; `protectedKeys` is how many of
// them are the program password's.
struct Candidates {
    std::vector<SecretBytes> keys;
    qsizetype protectedKeys = 0;
    std::optional<KeyDerivation> derivation;
};

Result<Candidates> candidatesFor(const QString& folder) {
    Candidates candidates;
    const Result<std::optional<KeyDerivation>> derivation = readKeyDerivation(folder);
    if (!derivation)
        return derivation.failure();
    candidates.derivation = *derivation;
    Result<std::vector<SecretBytes>> program = programTableKeys(folder);
    if (!program)
        return program.failure();
    candidates.keys = std::move(program.value());
    // Indices below this count are program-password keys: with two of them and three built-in
    // keys, indices 0 and 1 mark protected tables and 2 to 4 do not.
    candidates.protectedKeys = static_cast<qsizetype>(candidates.keys.size());
    for (SecretBytes& key : builtinTableKeys())
        candidates.keys.push_back(std::move(key));
    return candidates;
}

Result<std::vector<PendingTable>> pendingTables(const QString& folder,
                                                const Candidates& candidates) {
    // The views point into candidates.keys, so the candidates must outlive every use of them.
    const std::vector<QByteArrayView> views(candidates.keys.begin(), candidates.keys.end());
    std::vector<PendingTable> pending;
    const QStringList files =
        QDir(folder).entryList({QStringLiteral("BD*.dat")}, QDir::Files, QDir::Name);
    for (const QString& file : files) {
        // For example, "BDX.dat" gives the table name "BDX".
        const QString table = QFileInfo(file).completeBaseName();
        const Result<engine::TableFacts> facts =
            engine::readTableFacts(folder, table, engine::CandidateKeys(views));
        // A table that does not open is left for the repair; opening it tells the user.
        if (!facts || facts->keyIndex < 0)
            continue;
        const SecretBytes& key = candidates.keys.at(facts->keyIndex);
        // Tables already under a raw key are skipped, so a second run finds nothing pending and
        // returns 0.
        if (engine::isRawKey(key))
            continue;
        pending.push_back({table, facts->keyIndex, facts->keyIndex < candidates.protectedKeys});
    }
    return pending;
}

// The raw key that replaces a password: the built-in table password's own raw key, or the
// program password's under the folder's derivation.
Result<SecretBytes> rawKeyFor(const PendingTable& pending, const Candidates& candidates,
                              const KeyDerivation& derivation) {
    // A protected table gets the program password's raw key under the derivation chosen by the
    // caller.
    if (pending.protectedTable)
        return ProgramPassword::instance().tableKey(derivation);
    std::optional<SecretBytes> raw = builtinRawKeyFor(candidates.keys.at(pending.oldKey));
    if (!raw)
        return fail(QStringLiteral("The table %1 is under a password this program does not know.")
                        .arg(pending.table));
    return std::move(*raw);
}

} // namespace

Result<int> upgradeTableKeys(const QString& folder, const QString& optionsPath,
                             const RewriteStepHook& stepHook) {
    const Result<Candidates> candidates = candidatesFor(folder);
    if (!candidates)
        return candidates.failure();
    const Result<std::vector<PendingTable>> pending = pendingTables(folder, *candidates);
    if (!pending)
        return pending.failure();
    // With nothing to upgrade, no rewrite is begun.
    if (pending->empty())
        return 0;

    // A new derivation is made only when the folder has none; an existing one is reused.
    const bool newDerivation = !candidates->derivation;
    const KeyDerivation derivation = newDerivation ? newKeyDerivation() : *candidates->derivation;
    auto rewrite = TableRewrite::begin(folder, optionsPath, stepHook);
    if (!rewrite)
        return rewrite.failure();
    bool derivationNeeded = false;
    for (const PendingTable& table : *pending) {
        const Result<SecretBytes> newKey = rawKeyFor(table, *candidates, derivation);
        if (!newKey)
            return newKey.failure();
        // Only protected tables need the derivation file; tables under the built-in key do not.
        derivationNeeded = derivationNeeded || table.protectedTable;
        const QString finalPath = QDir(folder).filePath(table.table + QStringLiteral(".dat"));
        const SecretBytes& oldKey = candidates->keys.at(table.oldKey);
        // finalPath names the table file this staged copy is meant to replace; newPath is where
        // the re-keyed copy is written.
        auto staged = (*rewrite)->stageWith(finalPath, [&](const QString& newPath) {
            return engine::stageTableKey(folder, table.table, oldKey, *newKey, newPath);
        });
        if (!staged)
            return staged.failure();
    }
    // The derivation file is staged only when it is new and some protected table uses it, so an
    // existing file is never rewritten.
    if (derivationNeeded && newDerivation) {
        if (auto staged = (*rewrite)->stageContent(keyDerivationPath(folder),
                                                   keyDerivationFileContent(derivation));
            !staged)
            return staged.failure();
    }
    // Every failure above returns before commit is called.
    if (auto committed = (*rewrite)->commit(); !committed)
        return committed.failure();
    // The count of re-keyed tables.
    return static_cast<int>(pending->size());
}

Result<int> upgradeDatabaseKeys(TFormModuloDatos& module) {
    // The permanent tables are closed first, so none of them keeps a table file open during the
    // rewrite.
    module.Cerrar_Bases_Datos_Permanentes();
    module.SesionBds.close(); // no attached copy may keep reading the old files
    const Result<int> upgraded = upgradeTableKeys(Directorio_Bases_Datos(), Ruta_Opciones());
    // The passwords are registered again whether or not the upgrade succeeded, and a registration
    // failure is returned in place of the upgrade's result.
    if (auto registered = module.Registrar_Password_Sesiones(); !registered)
        return registered.failure();
    return upgraded;
}

} // namespace tovik
