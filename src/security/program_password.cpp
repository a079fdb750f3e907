/*
 * Keeps the program password in memory only in enciphered form. Typed text goes through
 * cp1252FromUtf8 or secretCp1252 and is enciphered under Clave_Datos to give the table form. The
 * singleton stores that form enciphered again under Clave_Memoria and deciphers it on each
 * request. A key derived for a KeyDerivation is cached until another password is set.
 * Establecer_Password keeps fHayClave and the error reporter's secrets in step with the singleton.
 */
#include "security/program_password.h"

#include "errors/error_reporter.h"
#include "options/options_store.h"
#include "security/field_cipher.h"

namespace tovik {

namespace {

Result<SecretBytes> tableForm(Result<SecretBytes> cp1252) {
    if (!cp1252)
        return cp1252.failure();
    return encipherSecret(*cp1252, Clave_Datos());
}

} // namespace

Result<SecretBytes> passwordTableForm(QByteArrayView typedUtf8) {
    return tableForm(cp1252FromUtf8(typedUtf8));
}

Result<SecretBytes> passwordTableForm(QStringView password) {
    return tableForm(secretCp1252(password));
}

ProgramPassword& ProgramPassword::instance() {
    static ProgramPassword password;
    return password;
}

ProgramPassword::~ProgramPassword() {
    clear();
}

// A non-empty form equal to the stored one returns early, so the cached derived key survives. Any
// other form, the empty one included, wipes the old state, and an empty form leaves no password
// set.
void ProgramPassword::set(QByteArrayView tableForm) {
    if (!tableForm.isEmpty() && matches(tableForm))
        return; // the same password keeps its derived key
    clear();
    if (!tableForm.isEmpty())
        m_memoryForm = encipherSecret(tableForm, Clave_Memoria());
}

SecretBytes ProgramPassword::tableForm() const {
    if (m_memoryForm.isEmpty())
        return {};
    return decipherSecret(m_memoryForm, Clave_Memoria());
}

bool ProgramPassword::matches(QByteArrayView tableForm) const {
    const SecretBytes expected = this->tableForm();
    return !expected.isEmpty() && expected.equals(tableForm);
}

void ProgramPassword::clear() {
    m_memoryForm.clear();
    m_derivedKey.clear();
    m_derivedUnder = {};
}

Result<SecretBytes> ProgramPassword::tableKey(const KeyDerivation& derivation) {
    if (m_memoryForm.isEmpty())
        return fail(QStringLiteral("No program password is set."));
    // The cached key is reused only for an equal derivation; a different one replaces the cache,
    // so at most one derived key is held at a time. Callers always receive a clone.
    if (m_derivedKey.isEmpty() || !(m_derivedUnder == derivation)) {
        Result<SecretBytes> derived = deriveTableKey(tableForm(), derivation);
        if (!derived)
            return derived.failure();
        m_derivedKey = std::move(derived.value());
        m_derivedUnder = derivation;
    }
    return m_derivedKey.clone();
}

void Establecer_Password(QByteArrayView tableForm) {
    // The old form is withdrawn from the error reporter before set replaces it, and the new form
    // is registered after, so the reporter holds only the current form.
    if (const SecretBytes previous = ProgramPassword::instance().tableForm(); !previous.isEmpty())
        errorReporter().forgetSecret(previous.view());
    ProgramPassword::instance().set(tableForm);
    optionsRecord().set(opt::fHayClave, !tableForm.isEmpty());
    if (!tableForm.isEmpty())
        errorReporter().registerSecret(tableForm);
}

SecretBytes Password_Tabla_Programa() {
    return ProgramPassword::instance().tableForm();
}

bool Hay_Password_Programa() {
    return ProgramPassword::instance().isSet();
}

void ProgramPassword::rememberTableKey(const KeyDerivation& derivation, SecretBytes key) {
    m_derivedUnder = derivation;
    m_derivedKey = std::move(key);
}

Result<std::vector<SecretBytes>> programTableKeys(const QString& folder) {
    std::vector<SecretBytes> keys;
    ProgramPassword& password = ProgramPassword::instance();
    if (!password.isSet())
        return keys;
    const Result<std::optional<KeyDerivation>> derivation = readKeyDerivation(folder);
    if (!derivation)
        return derivation.failure();
    if (*derivation) {
        Result<SecretBytes> derived = password.tableKey(**derivation);
        if (!derived)
            return derived.failure();
        keys.push_back(std::move(derived.value()));
    }
    // The derived key comes first and the table form itself second. When the folder has no
    // derivation, only the table form is offered; without a password the list is empty.
    keys.push_back(password.tableForm());
    return keys;
}

void Quitar_Password() {
    Establecer_Password({});
    writePasswordOptions(optionsRecord(), false);
}

void writePasswordOptions(OptionsRecord& record, bool set) {
    record.set(opt::fHayClave, set);
    // Setting a password only raises fHayClave. Removing one also clears the six switches listed
    // below.
    if (set)
        return;
    for (const opt::BoolField field :
         {opt::fEmpaquetarDatos, opt::fClaveGeneral, opt::fClaveRestaurar, opt::fClaveOpciones,
          opt::fClavePasswords, opt::fClaveCampos})
        record.set(field, false);
}

namespace {

// UTF-16 units of UTF-8 text, without decoding it: a lead byte counts one, a four-byte
// sequence (a surrogate pair) two.
qsizetype utf16Length(QByteArrayView utf8) {
    qsizetype units = 0;
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        // Continuation bytes (10xxxxxx) are skipped. Example: "a", the two-byte "ñ" and a
        // four-byte emoji count 1 + 1 + 2 = 4, the same as QString::size gives for that text.
        if ((byte & 0xC0) != 0x80)
            units += byte >= 0xF0 ? 2 : 1;
    }
    return units;
}

PasswordChoice choose(qsizetype length, bool confirmed) {
    // Length is checked before the match, so a short pair that also differs reports the length.
    // The third value is true only for the mismatch.
    if (length < kMinPasswordLength)
        return {
            false,
            QStringLiteral("The password must have at least %1 characters").arg(kMinPasswordLength),
            false};
    if (length > kMaxPasswordLength)
        return {
            false,
            QStringLiteral("The password must have at most %1 characters").arg(kMaxPasswordLength),
            false};
    if (!confirmed)
        return {false, QStringLiteral("The passwords do not match"), true};
    return {true, {}, false};
}

} // namespace

PasswordChoice validateNewPassword(const QString& password, const QString& confirmation) {
    return choose(password.size(), password == confirmation);
}

PasswordChoice validateNewPassword(QByteArrayView passwordUtf8, QByteArrayView confirmationUtf8) {
    const bool confirmed = secretEquals(passwordUtf8, confirmationUtf8);
    return choose(utf16Length(passwordUtf8), confirmed);
}

} // namespace tovik
