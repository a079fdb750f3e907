/*
 * Implements DataFolderFixture. The constructor points the program's data folder at the temporary
 * directory, or at a subfolder of it, and resets the options store to test.opc there.
 * createInitialTables builds the initial database into the database folder; openModule then makes
 * a data module and opens its permanent databases. The destructor frees the module before removing
 * the program password and closing the default session.
 */
#include "data_folder_fixture.h"

#include "data/initial_database.h"
#include "data/password_change.h"
#include "engine/session.h"
#include "options/options_store.h"
#include "security/program_password.h"
#include "util/program_folders.h"

#include <QDir>

namespace tovik::test {

DataFolderFixture::DataFolderFixture(const QString& subFolder) {
    setDirectorioDatosPrograma(subFolder.isEmpty() ? m_dir.path() : m_dir.filePath(subFolder));
    optionsStore().reset(optionsPath());
}

DataFolderFixture::~DataFolderFixture() {
    // The module goes first, while the password and the session it used are still in place.
    m_module.reset();
    Quitar_Password();
    engine::Session::defaultSession().close();
    engine::Session::defaultSession().removeAllPasswords();
}

QString DataFolderFixture::path(const QString& name) const {
    return name.isEmpty() ? m_dir.path() : m_dir.filePath(name);
}

QString DataFolderFixture::folder() const {
    return Directorio_Bases_Datos();
}

QString DataFolderFixture::optionsPath() const {
    return m_dir.filePath(QStringLiteral("test.opc"));
}

Result<void> DataFolderFixture::createInitialTables() const {
    return createInitialDatabase(QStringLiteral(TOVIK_INITIAL_SOURCES), folder());
}

bool DataFolderFixture::openModule() {
    // When the tables cannot be created, this returns false without making a module.
    if (!createInitialTables())
        return false;
    m_module = std::make_unique<TFormModuloDatos>();
    return m_module->Comprobar_Acceso_Bases_Datos().ok() &&
           m_module->Abrir_Bases_Datos_Permanentes(true);
}

Result<void> DataFolderFixture::setProgramPassword(const QString& password) {
    if (!m_module)
        return fail(QStringLiteral("The data module is not open."));
    // An empty password passes an empty form, which removes the password instead of setting one.
    if (password.isEmpty())
        return changeProgramPassword(*m_module, {});
    Result<SecretBytes> form = passwordTableForm(password);
    if (!form)
        return form.failure();
    return changeProgramPassword(*m_module, *form);
}

} // namespace tovik::test
