#include "data/password_change.h"

#include "data/catalogue.h"
#include "data/modulo_datos.h"
#include "engine/table_maintenance.h"
#include "options/options_store.h"
#include "security/builtin_values.h"
#include "security/program_password.h"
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

// Writes the new tables and options aside and puts them in place as one step.
Result<void> rewriteUnderNewKey(TableRewrite& rewrite, const SecretBytes& oldKey,
                                const SecretBytes& newKey, bool passwordSet) {
    const QString folder = Directorio_Bases_Datos();
    for (const QString& table : protectedTables()) {
        const QString finalPath = QDir(folder).filePath(table + QStringLiteral(".dat"));
        auto staged = rewrite.stageWith(finalPath, [&](const QString& newPath) {
            return engine::stageTableKey(folder, table, oldKey.view(), newKey.view(), newPath);
        });
        if (!staged)
            return staged;
    }
    if (auto staged = stageOptions(rewrite, passwordSet); !staged)
        return staged;
    return rewrite.commit();
}

// The process takes the password that the files now hold.
void takeNewPassword(TFormModuloDatos& module, bool hadPassword, const SecretBytes& oldKey,
                     QByteArrayView newTableForm) {
    if (hadPassword) {
        module.SesionBds.removePassword(oldKey);
        engine::Session::defaultSession().removePassword(oldKey);
    }
    if (newTableForm.isEmpty())
        Quitar_Password();
    else
        Establecer_Password(newTableForm);
}

} // namespace

Result<void> changeProgramPassword(TFormModuloDatos& module, QByteArrayView newTableForm,
                                   const RewriteStepHook& stepHook) {
    const bool hadPassword = Hay_Password_Programa();
    const SecretBytes oldKey =
        hadPassword ? Password_Tabla_Programa() : SecretBytes::copyOf(Password_Tablas());
    const SecretBytes newKey = SecretBytes::copyOf(
        newTableForm.isEmpty() ? QByteArrayView(Password_Tablas()) : newTableForm);

    module.Cerrar_Bases_Datos_Permanentes();
    module.SesionBds.close(); // no attached copy may keep reading the old files
    Result<void> outcome;
    bool committed = false;
    {
        auto rewrite = TableRewrite::begin(Directorio_Bases_Datos(), Ruta_Opciones(), stepHook);
        if (!rewrite) {
            outcome = rewrite.failure();
        } else {
            outcome = rewriteUnderNewKey(**rewrite, oldKey, newKey, !newTableForm.isEmpty());
            committed = (*rewrite)->committed();
        }
    }
    if (!committed) {
        const Failure failure{
            QStringLiteral("The password could not be changed: %1 The old password is still in "
                           "force.")
                .arg(outcome.message()),
            outcome.failure().code};
        module.Conectar_Base_Datos().ok();
        return failure;
    }
    takeNewPassword(module, hadPassword, oldKey, newTableForm);
    if (!outcome)
        return outcome;
    return module.Conectar_Base_Datos();
}

} // namespace tovik
