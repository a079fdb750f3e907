#pragma once

#include "util/result.h"
#include "util/secret_bytes.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

// The keys of the table files.
//
// The tables under the program password are keyed with a raw key derived from the password's
// table form by Argon2id, slow and memory-hard on purpose: a copied folder costs an attacker that
// derivation for every guess. Its salt and costs are kept in the key-derivation file of the
// database folder ("BdKeys.kdf", so that backups and copies of the folder take it along), which a
// later version may write with higher costs. A password change writes a new one, with a new salt,
// in the same step as the tables.
//
// Every other table, and these two without a program password, is under a built-in password that
// ships with the program: a slow derivation would protect nothing, so its raw key is a plain hash.
//
// Tables written before raw keys were used are keyed with the passwords themselves (SQLCipher's
// own derivation); their keys are still tried, after the raw ones, until the upgrade rewrites them.
namespace tovik {

namespace engine {
class Session;
}

inline const QString kKeyDerivationFile = QStringLiteral("BdKeys.kdf");

struct KeyDerivation {
    quint32 opsLimit = 0;  // Argon2id passes
    quint32 memoryKiB = 0; // Argon2id memory
    QByteArray salt;       // kKeyDerivationSaltBytes
    friend bool operator==(const KeyDerivation&, const KeyDerivation&) = default;
};

inline constexpr qsizetype kKeyDerivationSaltBytes = 16;
// What a new derivation costs: about half a second and 128 MiB on a desktop of today.
inline constexpr quint32 kDefaultOpsLimit = 3;
inline constexpr quint32 kDefaultMemoryKiB = 128 * 1024;

QString keyDerivationPath(const QString& folder);

// What a new derivation costs: the defaults above; tests install a cheaper one.
class KeyDerivationCost {
public:
    virtual ~KeyDerivationCost() = default;
    virtual quint32 opsLimit() const { return kDefaultOpsLimit; }
    virtual quint32 memoryKiB() const { return kDefaultMemoryKiB; }
    static KeyDerivationCost& fallback();
};

// A new derivation: a random salt and the costs of the KeyDerivationCost service.
KeyDerivation newKeyDerivation();

QByteArray keyDerivationFileContent(const KeyDerivation& derivation);
Result<KeyDerivation> parseKeyDerivation(QByteArrayView content, const QString& path);
// The folder's derivation; none when the folder has no key-derivation file.
Result<std::optional<KeyDerivation>> readKeyDerivation(const QString& folder);

// The raw key of a password's table form under the derivation (slow on purpose).
Result<SecretBytes> deriveTableKey(QByteArrayView tableForm, const KeyDerivation& derivation);

// The keys the built-in table passwords give: their raw keys, then the passwords themselves
// (older files).
std::vector<SecretBytes> builtinTableKeys();
// The raw key of the built-in table password, which new tables are written with.
SecretBytes builtinTableKey();
// The raw key that replaces a built-in table password as the key of an older file; none for any
// other key.
std::optional<SecretBytes> builtinRawKeyFor(QByteArrayView password);

// The keys a password's table form may have given the protected tables of the folder: the raw
// key under the folder's derivation when it has one, then the table form itself (older files).
Result<std::vector<SecretBytes>> passwordTableKeys(const QString& folder, QByteArrayView tableForm);

// Hands the keys to the session (which keeps its own copies).
void addTableKeys(engine::Session& session, const std::vector<SecretBytes>& keys);
void removeTableKeys(engine::Session& session, const std::vector<SecretBytes>& keys);

} // namespace tovik
