#pragma once

#include "options/options_record.h"
#include "security/table_keys.h"
#include "util/result.h"
#include "util/secret_bytes.h"

#include <QByteArray>
#include <QString>

// The program password. It is never stored: its table form (the password enciphered under the
// data key) is the encryption password of the main table, and the program keeps only that form,
// itself enciphered under the memory key, in memory. The plain password is never kept.
namespace tovik {

inline constexpr int kMinPasswordLength = 4;
inline constexpr int kMaxPasswordLength = 15;

// The table form of a typed password (UTF-8, as the password prompts give it, or text);
// refuses characters outside the stored code page.
Result<SecretBytes> passwordTableForm(QByteArrayView typedUtf8);
Result<SecretBytes> passwordTableForm(QStringView password);

// The process-wide copy of the program password (the memory form). Wiped when it changes and
// when the process ends.
class ProgramPassword {
public:
    static ProgramPassword& instance();
    ~ProgramPassword();

    void set(QByteArrayView tableForm); // empty: no password
    SecretBytes tableForm() const;
    bool isSet() const { return !m_memoryForm.isEmpty(); }
    // Compares in constant time with the table form of what was typed.
    bool matches(QByteArrayView tableForm) const;
    void clear();

    // The raw table key of the password under the derivation. The last one is kept, so that the
    // slow derivation runs once per password and folder, not at every table that opens.
    Result<SecretBytes> tableKey(const KeyDerivation& derivation);
    // Keeps a key just derived for the password, so that it is not derived again.
    void rememberTableKey(const KeyDerivation& derivation, SecretBytes key);

private:
    ProgramPassword() = default;
    SecretBytes m_memoryForm;
    KeyDerivation m_derivedUnder;
    SecretBytes m_derivedKey;
};

// Keeps the table form of the password (empty: none) and records in the options whether one is
// set. The error reporter is told the forms, so that they never reach the screen or the log.
void Establecer_Password(QByteArrayView tableForm);
SecretBytes Password_Tabla_Programa();
bool Hay_Password_Programa();

// The keys the program password may have given the protected tables of the folder (see
// passwordTableKeys); none without a password.
Result<std::vector<SecretBytes>> programTableKeys(const QString& folder);

// Forgets the password and switches off the prompts that need one; the security page's own
// switch and the minute counts keep their values.
void Quitar_Password();

// The options that Establecer_Password (set) or Quitar_Password (removed) change, changed in
// `record`: for writing the options of a new password before it takes effect.
void writePasswordOptions(OptionsRecord& record, bool set);

// The rules of the dialog that sets a password; the sentence of the first rule broken, if any.
struct PasswordChoice {
    bool accepted = false;
    QString warning;
    bool focusConfirmation = false;
};
PasswordChoice validateNewPassword(const QString& password, const QString& confirmation);
// The same rules for UTF-8 secret text; lengths count as the QString ones do.
PasswordChoice validateNewPassword(QByteArrayView passwordUtf8, QByteArrayView confirmationUtf8);

} // namespace tovik
