#include "data/password_change.h"

#include "data/catalogue.h"
#include "data/modulo_datos.h"
#include "engine/table_maintenance.h"
#include "options/options_store.h"
#include "security/builtin_values.h"
#include "security/program_password.h"
#include "util/program_folders.h"
#include "util/secure_memory.h"

namespace tovik {

namespace {

// The tables kept under the program password.
const QStringList& protectedTables() {
    static const QStringList tables = {kBdPpal, kBdBlobs};
    return tables;
}

} // namespace

Result<void> changeProgramPassword(TFormModuloDatos& module, QByteArrayView newTableForm) {
    const bool hadPassword = Hay_Password_Programa();
    const SecretBytes oldKey =
        hadPassword ? Password_Tabla_Programa() : SecretBytes::copyOf(Password_Tablas());
    const SecretBytes newKey = SecretBytes::copyOf(
        newTableForm.isEmpty() ? QByteArrayView(Password_Tablas()) : newTableForm);
    const QString folder = Directorio_Bases_Datos();

    module.Cerrar_Bases_Datos_Permanentes();
    module.SesionBds.close(); // no attached copy may keep reading the old files
    QStringList changed;
    Result<void> outcome;
    for (const QString& table : protectedTables()) {
        outcome = engine::changeTableKey(folder, table, oldKey, newKey);
        if (!outcome)
            break;
        changed.append(table);
    }
    if (!outcome) {
        // Put back the tables already changed, so that the old password opens everything.
        for (const QString& table : changed)
            engine::changeTableKey(folder, table, newKey, oldKey).ok();
        const Failure failure{
            QStringLiteral("The password could not be changed: %1 The old password is still in "
                           "force.")
                .arg(outcome.message()),
            outcome.failure().code};
        module.Conectar_Base_Datos().ok();
        return failure;
    }

    if (hadPassword) {
        module.SesionBds.removePassword(oldKey);
        engine::Session::defaultSession().removePassword(oldKey);
    }
    if (newTableForm.isEmpty())
        Quitar_Password();
    else
        Establecer_Password(newTableForm);
    if (auto saved = Grabar_Opciones(); !saved)
        return saved;
    return module.Conectar_Base_Datos();
}

} // namespace tovik
