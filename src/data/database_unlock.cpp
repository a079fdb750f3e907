#include "data/database_unlock.h"

#include "data/catalogue.h"
#include "data/modulo_datos.h"
#include "engine/engine_codes.h"
#include "engine/session.h"
#include "security/builtin_values.h"
#include "security/password_prompts.h"
#include "security/program_password.h"
#include "security/table_keys.h"
#include "util/message_dialogs.h"
#include "util/program_folders.h"
#include "util/service.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tovik {

namespace {

Failure damagedMainTable(const QString& folder) {
    return Failure{QStringLiteral("The first page of the table %1 in %2 cannot be read with the "
                                  "key that opens %3: the table is damaged")
                       .arg(kBdPpal, QDir::toNativeSeparators(folder), kBdBlobs),
                   engine::kDamagedTable};
}

constexpr qint64 kFirstPageSize = 4096;

// A first page of one repeated byte (a file of zeros) holds no table under any key: it is
// damaged whatever password would be typed, so none is asked for.
bool firstPageBlank(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray page = file.read(kFirstPageSize);
    return !page.isEmpty() && page.count(page.front()) == page.size();
}

bool underBuiltinKey(const QString& folder, const QString& table) {
    return tableOpensWith(folder, table, builtinTableKeys());
}

// Tables of the current format are under raw keys; an older folder's are under the passwords
// themselves and need no key-derivation file. The tables under the built-in key tell which.
bool rawKeyedFolder(const QString& folder) {
    std::vector<SecretBytes> raw;
    raw.push_back(builtinTableKey());
    for (const QString& table : programTables()) {
        if (!keyWitnessOf(table).isEmpty())
            continue;
        if (QFileInfo::exists(QDir(folder).filePath(table + QStringLiteral(".dat"))))
            return tableOpensWith(folder, table, raw);
    }
    return false;
}

// The key-derivation file lies outside the tables: when it is missing or damaged, no password
// gives the key of the protected tables, and only a copy of the file mends that.
Result<void> checkKeyDerivation(const QString& folder) {
    const Result<std::optional<KeyDerivation>> derivation = readKeyDerivation(folder);
    if (derivation && *derivation)
        return {};
    // Only the tables under the program password need it.
    if (underBuiltinKey(folder, kBdPpal) || underBuiltinKey(folder, kBdBlobs))
        return {};
    if (!derivation)
        return Failure{derivation.message(), kKeyDerivationUnusable};
    if (!rawKeyedFolder(folder))
        return {};
    return Failure{QStringLiteral("The key-derivation file %1 is missing: the tables under the "
                                  "program password cannot be opened without it, whatever "
                                  "password is typed. Restore it from a backup of the data, "
                                  "which holds it.")
                       .arg(QDir::toNativeSeparators(keyDerivationPath(folder))),
                   kKeyDerivationUnusable};
}

void refuse() {
    Mostrar_Aviso(QString(), QStringLiteral("The password is not valid"), MessageKind::Warning);
    Service<PasswordDelay>::get().wait(kWrongPasswordPause);
}

} // namespace

QString keyWitnessOf(const QString& table) {
    if (table.compare(kBdPpal, Qt::CaseInsensitive) == 0)
        return kBdBlobs;
    if (table.compare(kBdBlobs, Qt::CaseInsensitive) == 0)
        return kBdPpal;
    return {};
}

bool tableOpensWith(const QString& folder, const QString& table,
                    const std::vector<SecretBytes>& keys) {
    engine::Session probe(QStringLiteral("KeyProbe"));
    addTableKeys(probe, keys);
    return probe.attach(folder, table).ok();
}

Result<void> unlockDatabases(TFormModuloDatos& module) {
    const QString folder = Directorio_Bases_Datos();
    if (firstPageBlank(QDir(folder).filePath(kBdPpal + QStringLiteral(".dat"))))
        return damagedMainTable(folder);
    if (auto usable = checkKeyDerivation(folder); !usable)
        return usable;
    StartupUnlock& unlock = module.startupUnlock();
    unlock.setKeyWitness([](const QString& tables, const std::vector<SecretBytes>& keys) {
        return tableOpensWith(tables, kBdBlobs, keys);
    });
    const Result<void> unlocked = module.Comprobar_Acceso_Bases_Datos();
    if (unlocked || !unlock.guardedTableDamaged())
        return unlocked;
    // The password was proved right: a repair works under it.
    if (!unlock.typedTableForm().isEmpty()) {
        Establecer_Password(unlock.typedTableForm());
        unlock.passDerivedKey();
        if (auto registered = module.Registrar_Password_Sesiones(); !registered)
            return registered;
    }
    return damagedMainTable(folder);
}

Result<void> takeProgramPassword(const QString& folder) {
    const auto opensEither = [&](const std::vector<SecretBytes>& keys) {
        return tableOpensWith(folder, kBdBlobs, keys) || tableOpensWith(folder, kBdPpal, keys);
    };
    if (opensEither(builtinTableKeys()))
        return {};
    if (Hay_Password_Programa()) {
        const Result<std::vector<SecretBytes>> known = programTableKeys(folder);
        if (known && opensEither(*known))
            return {};
    }
    for (int attempt = 1; attempt <= kPasswordAttempts; ++attempt) {
        const std::optional<SecretBytes> typed = Service<PasswordEntry>::get().ask(
            QStringLiteral("Access to \"%1\"").arg(Nombre_Programa()));
        if (!typed || typed->isEmpty())
            break;
        const Result<SecretBytes> form = passwordTableForm(typed->view());
        if (form) {
            const Result<std::vector<SecretBytes>> keys = passwordTableKeys(folder, *form);
            if (!keys)
                return keys.failure();
            if (opensEither(*keys)) {
                Establecer_Password(*form);
                return {};
            }
        }
        refuse();
    }
    return fail(QStringLiteral("The tables %1 and %2 cannot be mended without the program "
                               "password: it was not given or not correct, or both tables are "
                               "damaged.")
                    .arg(kBdPpal, kBdBlobs),
                engine::kWrongPassword);
}

} // namespace tovik
