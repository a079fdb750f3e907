#include "security/program_password.h"

#include "errors/error_reporter.h"
#include "options/options_store.h"
#include "security/field_cipher.h"
#include "util/secure_memory.h"

namespace tovik {

Result<QByteArray> Forma_Tabla_Password(QStringView password) {
    return encipherText(password, Clave_Datos());
}

ProgramPassword& ProgramPassword::instance() {
    static ProgramPassword password;
    return password;
}

ProgramPassword::~ProgramPassword() {
    clear();
}

void ProgramPassword::set(const QByteArray& tableForm) {
    clear();
    if (!tableForm.isEmpty())
        m_memoryForm = Encripta(tableForm, Clave_Memoria());
}

QByteArray ProgramPassword::tableForm() const {
    if (m_memoryForm.isEmpty())
        return {};
    return Desencripta(m_memoryForm, Clave_Memoria());
}

bool ProgramPassword::matches(QByteArrayView tableForm) const {
    QByteArray expected = this->tableForm();
    const bool equal = !expected.isEmpty() && constantTimeEquals(expected, tableForm);
    wipe(expected);
    return equal;
}

void ProgramPassword::clear() {
    wipe(m_memoryForm);
}

void Establecer_Password(const QByteArray& tableForm) {
    QByteArray previous = ProgramPassword::instance().tableForm();
    if (!previous.isEmpty())
        Excepcion().forgetSecret(previous);
    wipe(previous);
    ProgramPassword::instance().set(tableForm);
    opciones().set(opt::fHayClave, !tableForm.isEmpty());
    if (!tableForm.isEmpty())
        Excepcion().registerSecret(tableForm);
}

QByteArray Password_Tabla_Programa() {
    return ProgramPassword::instance().tableForm();
}

bool Hay_Password_Programa() {
    return ProgramPassword::instance().isSet();
}

void Quitar_Password() {
    Establecer_Password({});
    OptionsRecord& o = opciones();
    for (const opt::BoolField field :
         {opt::fHayClave, opt::fEmpaquetarDatos, opt::fClaveGeneral, opt::fClaveRestaurar,
          opt::fClaveOpciones, opt::fClavePasswords, opt::fClaveCampos})
        o.set(field, false);
}

PasswordChoice Validar_Nuevo_Password(const QString& password, const QString& confirmation) {
    if (password.size() < kLongitudMinimaPassword)
        return {false,
                QStringLiteral("The password must have at least %1 characters")
                    .arg(kLongitudMinimaPassword),
                false};
    if (password.size() > kLongitudMaximaPassword)
        return {false,
                QStringLiteral("The password must have at most %1 characters")
                    .arg(kLongitudMaximaPassword),
                false};
    if (password != confirmation)
        return {false, QStringLiteral("The passwords do not match"), true};
    return {true, {}, false};
}

} // namespace tovik
