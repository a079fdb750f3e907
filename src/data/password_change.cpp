#include "data/password_change.h"

#include "data/catalogue.h"
#include "data/maintenance.h"
#include "data/modulo_datos.h"
#include "engine/table_maintenance.h"
#include "options/options_store.h"
#include "security/builtin_values.h"
#include "security/program_password.h"
#include "security/table_keys.h"
#include "util/program_folders.h"
#include "util/secure_memory.h"

#include <QDir>
#include <QFileInfo>

namespace tovik {

namespace {

// The tables kept under the program password.
const QStringList& protectedTables() {
    static const QStringList tables = {kBdPpal, kBdBlobs};
    return tables;
}

// The options file holds whether a password is set; it changes in the same step as the tables.
// Options that were never loaded are not written, as Grabar_Opciones does.
Result<void> stageOptions(TableRewrite& rewrite, bool passwordSet) {
    OptionsStore& store = optionsStore();
    if (!store.loaded())
        return {};
    const QString path = store.Ruta_Opciones();
    const QFileInfo info(path);
    if (info.exists() && (!info.isWritable() || !(info.permissions() & QFileDevice::WriteOwner)))
        return fail(QStringLiteral("The options file %1 is read-only.")
                        .arg(QDir::toNativeSeparators(path)));
    OptionsRecord record = store.record();
    writePasswordOptions(record, passwordSet);
    return rewrite.stageContent(path, record.toByteArray());
}

// The key a password gives the protected tables: a raw key derived under a new derivation (a
// new salt with every change), or the built-in key when the password is removed.
struct NewKey {
    SecretBytes key;
    std::optional<KeyDerivation> derivation;
};

Result<NewKey> newKeyFor(QByteArrayView newTableForm) {
    if (newTableForm.isEmpty())
        return NewKey{builtinTableKey(), std::nullopt};
    KeyDerivation derivation = newKeyDerivation();
    Result<SecretBytes> derived = deriveTableKey(newTableForm, derivation);
    if (!derived)
        return derived.failure();
    return NewKey{std::move(derived.value()), std::move(derivation)};
}

// Stages the table under the new key, opening it with whichever of the old keys opens it.
Result<void> stageTable(TableRewrite& rewrite, const QString& folder, const QString& table,
                        const TableKeys& oldKeys, const SecretBytes& newKey) {
    const QString finalPath = QDir(folder).filePath(table + QStringLiteral(".dat"));
    return rewrite.stageWith(finalPath, [&](const QString& newPath) {
        const Result<engine::TableFacts> facts = engine::readTableFacts(folder, table, oldKeys);
        if (!facts)
            return Result<void>(facts.failure());
        const QByteArrayView oldKey =
            facts->keyIndex < 0 ? QByteArrayView() : QByteArrayView(oldKeys.at(facts->keyIndex));
        return engine::stageTableKey(folder, table, oldKey, newKey.view(), newPath);
    });
}

// Writes the new tables, their key derivation and the options aside and puts them in place as
// one step.
Result<void> rewriteUnderNewKey(TableRewrite& rewrite, const TableKeys& oldKeys,
                                const NewKey& newKey, bool passwordSet) {
    const QString folder = Directorio_Bases_Datos();
    for (const QString& table : protectedTables()) {
        if (auto staged = stageTable(rewrite, folder, table, oldKeys, newKey.key); !staged)
            return staged;
    }
    if (newKey.derivation) {
        if (auto staged = rewrite.stageContent(keyDerivationPath(folder),
                                               keyDerivationFileContent(*newKey.derivation));
            !staged)
            return staged;
    }
    if (auto staged = stageOptions(rewrite, passwordSet); !staged)
        return staged;
    return rewrite.commit();
}

// The process takes the password that the files now hold, and the key derived from it.
void takeNewPassword(TFormModuloDatos& module, const std::vector<SecretBytes>& oldProgramKeys,
                     QByteArrayView newTableForm, NewKey& newKey) {
    removeTableKeys(module.SesionBds, oldProgramKeys);
    removeTableKeys(engine::Session::defaultSession(), oldProgramKeys);
    if (newTableForm.isEmpty()) {
        Quitar_Password();
        return;
    }
    Establecer_Password(newTableForm);
    ProgramPassword::instance().rememberTableKey(*newKey.derivation, std::move(newKey.key));
}

} // namespace

Result<void> changeProgramPassword(TFormModuloDatos& module, QByteArrayView newTableForm,
                                   const RewriteStepHook& stepHook) {
    const auto keepOld = [](const Failure& failure) {
        return Failure{QStringLiteral("The password could not be changed: %1 The old password "
                                      "is still in force.")
                           .arg(failure.message),
                       failure.code};
    };
    std::vector<SecretBytes> oldProgramKeys;
    if (Result<std::vector<SecretBytes>> keys = programTableKeys(Directorio_Bases_Datos()))
        oldProgramKeys = std::move(keys.value());
    else
        return keepOld(keys.failure());
    Result<NewKey> newKey = newKeyFor(newTableForm);
    if (!newKey)
        return keepOld(newKey.failure());
    const TableKeys oldKeys = allTableKeys();

    module.Cerrar_Bases_Datos_Permanentes();
    module.SesionBds.close(); // no attached copy may keep reading the old files
    Result<void> outcome;
    bool committed = false;
    {
        auto rewrite = TableRewrite::begin(Directorio_Bases_Datos(), Ruta_Opciones(), stepHook);
        if (!rewrite) {
            outcome = rewrite.failure();
        } else {
            outcome = rewriteUnderNewKey(**rewrite, oldKeys, *newKey, !newTableForm.isEmpty());
            committed = (*rewrite)->committed();
        }
    }
    if (!committed) {
        module.Conectar_Base_Datos().ok();
        return keepOld(outcome.failure());
    }
    takeNewPassword(module, oldProgramKeys, newTableForm, *newKey);
    if (!outcome)
        return outcome;
    return module.Conectar_Base_Datos();
}

} // namespace tovik
