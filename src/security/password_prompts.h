#pragma once

#include "engine/session.h"
#include "security/table_keys.h"
#include "util/secret_bytes.h"
#include "util/service.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>
#include <vector>

// Every question for the program password. The typing itself is a service: the password window
// on the desktop, the terminal on the command line, a script in tests.
namespace tovik {

class PasswordEntry {
public:
    virtual ~PasswordEntry() = default;
    // What the user typed, as UTF-8 in secret memory, or nothing when the prompt was cancelled.
    virtual std::optional<SecretBytes> ask(const QString& caption) = 0;
    static PasswordEntry& fallback(); // answers nothing: no way to ask
};

// The choice of a new program password, typed twice and checked against the rules of a new
// password: the window that sets a password on the desktop, a script in tests.
class NewPasswordEntry {
public:
    virtual ~NewPasswordEntry() = default;
    // The accepted new password as UTF-8, or nothing when the user cancelled.
    virtual std::optional<SecretBytes> ask() = 0;
    static NewPasswordEntry& fallback(); // answers nothing: no way to ask
};

// The pause after a wrong password, so that guesses cannot be tried quickly.
class PasswordDelay {
public:
    virtual ~PasswordDelay() = default;
    virtual void wait(std::chrono::milliseconds duration) = 0;
    static PasswordDelay& fallback();
};

inline constexpr std::chrono::milliseconds kWrongPasswordPause{1000};
inline constexpr int kPasswordAttempts = 2;

// Asks up to maxAttempts times until the typed text, enciphered under the key, equals the
// expected value. An empty expected value refuses: there is nothing to compare with.
// On success the typed text (UTF-8) is returned.
std::optional<SecretBytes> Pedir_Password(const QString& caption, QByteArrayView expected,
                                          int maxAttempts, QByteArrayView key);

// The prompt of every runtime check: two attempts against the program password. Without a
// program password there is nothing to ask and access is granted; a password that is set but
// cannot be read refuses.
bool Comprobar_Password(const QString& caption);

// Whole minutes from the earlier to the later time (the truncated difference); a null earlier
// time counts from the start of the day numbers, so it is always "long ago".
qint64 wholeMinutesBetween(const QDateTime& earlier, const QDateTime& later);

// The confidential-field check: asks when a password exists, the switch is on and at least the
// configured minutes have passed since the last accepted access; remembers an accepted access.
bool Acceso_Campos_Confidenciales();
void resetFieldAccess(const QDateTime& when); // the records window sets it on showing

// Where the Navigator is being opened from, for the rule that decides whether to ask.
struct NavigatorOpening {
    bool alreadyVisible = false;
    bool atStartup = false;
    bool firstRun = false;
    bool trayIconShown = false;
};

// Whether the Protected Sites Navigator may open: without a question, after the password, or
// after the warning that no password protects it.
bool Acceso_Navegador(const NavigatorOpening& opening);

// The security page of the options: asks for the password when one exists; an accepted answer
// becomes the known password.
bool Acceso_Opciones_Seguridad(const QString& caption);

// Whether the keys open a table of the folder kept under the same key as the guarded one. SQLCipher
// refuses a wrong key and a damaged first page alike; when the other table opens with the keys,
// they are right and the guarded table is damaged.
using KeyWitness = std::function<bool(const QString& folder, const std::vector<SecretBytes>& keys)>;

// The table engine's request for the main table's password at start-up: at most two attempts,
// the typed password remembered for the run. Installed on the data module's sessions, which name
// the one table kept under the program password. Any other table has already been offered every
// key the program knows, so one that refuses them all is damaged: its request fails as such.
class StartupUnlock {
public:
    explicit StartupUnlock(QString guardedTable)
        : m_guardedTable(std::move(guardedTable)) {}
    engine::PasswordAnswer operator()(const engine::PasswordRequest& request);
    // With a witness, a guarded table that refuses keys the witness accepts is given up at once,
    // without asking (again) or calling the password wrong; guardedTableDamaged() then tells so.
    void setKeyWitness(KeyWitness witness) { m_witness = std::move(witness); }
    bool guardedTableDamaged() const { return m_damaged; }
    // The table form typed at the prompt that opened the table (or that the witness accepted),
    // for Establecer_Password.
    const SecretBytes& typedTableForm() const { return m_typed; }
    // Hands the key derived from the last answer to the program password, so that taking that
    // password does not derive it again.
    void passDerivedKey();
    void reset();

private:
    engine::PasswordAnswer answerWithKeys(const QString& folder);
    bool witnessAccepts(const QString& folder, const std::vector<SecretBytes>& keys);

    QString m_guardedTable;
    KeyWitness m_witness;
    bool m_damaged = false;
    int m_counter = 0;
    SecretBytes m_typed;
    std::optional<KeyDerivation> m_derivation; // of the folder, when the answer's key was derived
    SecretBytes m_derivedKey;
};

} // namespace tovik
