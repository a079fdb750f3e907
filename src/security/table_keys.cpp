/*
 * Turns passwords into keys for the table files and keeps the salt and costs of the slow
 * derivation in a small fixed-size file. newKeyDerivation draws a salt and the costs,
 * keyDerivationFileContent serializes them behind a checksum, and readKeyDerivation with
 * parseKeyDerivation reads them back, rejecting damaged or out-of-range files. deriveTableKey runs
 * Argon2id under a derivation that was read. passwordTableKeys and builtinTableKeys gather the
 * candidate keys, raw keys first, which addTableKeys and removeTableKeys pass to an engine session
 * in that order.
 */
#include "security/table_keys.h"

#include "engine/engine_codes.h"
#include "engine/raw_key.h"
#include "engine/session.h"
#include "security/builtin_values.h"
#include "util/service.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <sodium.h>

namespace tovik {

namespace {

// magic, format, algorithm, passes, memory, salt, then a checksum of all of them
constexpr char kMagic[] = "TOVIKKDF";
constexpr qsizetype kMagicSize = 8;
constexpr quint8 kFormat = 1;
constexpr quint8 kArgon2id13 = 1;
constexpr qsizetype kChecksumBytes = 16;
// Body layout: 8 magic bytes, a format byte, an algorithm byte, two little-endian 32-bit costs and
// a 16-byte salt, 34 bytes in all, so a whole file with its checksum is exactly 50 bytes.
constexpr qsizetype kBodySize = kMagicSize + 2 + 4 + 4 + kKeyDerivationSaltBytes;
constexpr qsizetype kFileSize = kBodySize + kChecksumBytes;

// Costs outside these are no derivation this program would write. The file lies outside the
// encryption by nature (its salt and costs are needed before any key exists) and its checksum
// has no key, so whoever can write the data folder can change them: the ceiling keeps that a
// bounded delay of the unlock, a denial of service and never a disclosure, and keeps the demand
// within what a real machine should ever be asked for.
constexpr quint32 kMaxOpsLimit = 16;
// An 8 MiB floor; a file asking for less memory is reported as damaged, not as too demanding.
constexpr quint32 kMinMemoryKiB = 8 * 1024;
// A 2 GiB ceiling, written in KiB (2,097,152).
constexpr quint32 kMaxMemoryKiB = 2 * 1024 * 1024;

// Used as the hash key in builtinRawKey, so the built-in raw key is a keyed BLAKE2b of the
// password, not its bare hash.
constexpr char kBuiltinContext[] = "Tovik built-in table key";

// An unkeyed 16-byte BLAKE2b of the body; parseKeyDerivation recomputes it over the first 34 bytes
// and compares.
QByteArray checksum(QByteArrayView body) {
    QByteArray sum(kChecksumBytes, '\0');
    crypto_generichash(reinterpret_cast<unsigned char*>(sum.data()), kChecksumBytes,
                       reinterpret_cast<const unsigned char*>(body.data()),
                       static_cast<unsigned long long>(body.size()), nullptr, 0);
    return sum;
}

// Costs are written little-endian so that a file reads the same on any machine; qFromLittleEndian
// reverses this in parseKeyDerivation.
void appendU32(QByteArray& bytes, quint32 value) {
    char le[4];
    qToLittleEndian(value, le);
    bytes.append(le, 4);
}

// The one failure for a bad magic, a wrong size, a checksum mismatch or costs below the floors.
Failure damagedFile(const QString& path) {
    return Failure{QStringLiteral("The key-derivation file %1 is damaged; the protected tables "
                                  "cannot be opened without it. Restore it from a backup.")
                       .arg(QDir::toNativeSeparators(path)),
                   engine::kReadError};
}

// A fast hash of kRawKeyBytes bytes, passed through engine::rawKey; subtracting one from sizeof
// leaves the terminating NUL out of the hash key.
SecretBytes builtinRawKey(QByteArrayView password) {
    SecretBytes hash = SecretBytes::zeroed(engine::kRawKeyBytes);
    crypto_generichash(reinterpret_cast<unsigned char*>(hash.data()), engine::kRawKeyBytes,
                       reinterpret_cast<const unsigned char*>(password.data()),
                       static_cast<unsigned long long>(password.size()),
                       reinterpret_cast<const unsigned char*>(kBuiltinContext),
                       sizeof kBuiltinContext - 1);
    return engine::rawKey(hash);
}

} // namespace

QString keyDerivationPath(const QString& folder) {
    return QDir(folder).filePath(kKeyDerivationFile);
}

KeyDerivationCost& KeyDerivationCost::fallback() {
    static KeyDerivationCost cost;
    return cost;
}

KeyDerivation newKeyDerivation() {
    const KeyDerivationCost& cost = Service<KeyDerivationCost>::get();
    KeyDerivation derivation;
    derivation.opsLimit = cost.opsLimit();
    derivation.memoryKiB = cost.memoryKiB();
    derivation.salt = QByteArray(kKeyDerivationSaltBytes, '\0');
    // The salt is 16 fresh random bytes on each call, so no two new derivations share it.
    randombytes_buf(derivation.salt.data(), static_cast<size_t>(derivation.salt.size()));
    return derivation;
}

QByteArray keyDerivationFileContent(const KeyDerivation& derivation) {
    QByteArray bytes(kMagic, kMagicSize);
    bytes.append(static_cast<char>(kFormat));
    bytes.append(static_cast<char>(kArgon2id13));
    appendU32(bytes, derivation.opsLimit);
    appendU32(bytes, derivation.memoryKiB);
    bytes.append(derivation.salt);
    // The checksum covers everything appended so far, magic included, and brings the file to 50
    // bytes.
    bytes.append(checksum(bytes));
    return bytes;
}

Result<KeyDerivation> parseKeyDerivation(QByteArrayView content, const QString& path) {
    // Only 10 bytes are needed to read the format and algorithm bytes, and the exact size is
    // checked after them, so a file of a later format with another length gets the version message
    // rather than the damage one.
    if (content.size() < kMagicSize + 2 || content.first(kMagicSize) != QByteArrayView(kMagic))
        return damagedFile(path);
    const auto format = static_cast<quint8>(content.at(kMagicSize));
    const auto algorithm = static_cast<quint8>(content.at(kMagicSize + 1));
    if (format > kFormat || algorithm != kArgon2id13)
        return fail(QStringLiteral("The key-derivation file %1 was written by a later version of "
                                   "the program; run version %2 or later.")
                        .arg(QDir::toNativeSeparators(path), Version_Programa().left(4)),
                    engine::kReadError);
    // readKeyDerivation reads up to 51 bytes, so a longer file arrives with 51 bytes and fails
    // here instead of being cut down to a valid 50.
    if (content.size() != kFileSize ||
        content.sliced(kBodySize) != QByteArrayView(checksum(content.first(kBodySize))))
        return damagedFile(path);
    KeyDerivation derivation;
    // Offsets: the passes start at byte 10, the memory at byte 14, and the salt spans bytes 18 to
    // 33.
    derivation.opsLimit = qFromLittleEndian<quint32>(content.data() + kMagicSize + 2);
    derivation.memoryKiB = qFromLittleEndian<quint32>(content.data() + kMagicSize + 6);
    derivation.salt = content.sliced(kMagicSize + 10, kKeyDerivationSaltBytes).toByteArray();
    // Costs below libsodium's Argon2 minimum or the memory floor count as damage, while costs over
    // the ceilings get their own message; for example, 4,194,304 KiB is reported as 4096 MiB
    // against a ceiling of 2048 MiB.
    if (derivation.opsLimit < crypto_pwhash_OPSLIMIT_MIN || derivation.memoryKiB < kMinMemoryKiB)
        return damagedFile(path);
    if (derivation.opsLimit > kMaxOpsLimit || derivation.memoryKiB > kMaxMemoryKiB)
        return fail(QStringLiteral("The key-derivation file %1 asks for %2 MiB of memory and %3 "
                                   "passes; this program accepts at most %4 MiB and %5 passes, "
                                   "so the file is damaged or was not written by it. Restore it "
                                   "from a backup.")
                        .arg(QDir::toNativeSeparators(path))
                        .arg(derivation.memoryKiB / 1024)
                        .arg(derivation.opsLimit)
                        .arg(kMaxMemoryKiB / 1024)
                        .arg(kMaxOpsLimit),
                    engine::kReadError);
    return derivation;
}

Result<std::optional<KeyDerivation>> readKeyDerivation(const QString& folder) {
    const QString path = keyDerivationPath(folder);
    // A missing file is a success with an empty optional, meaning the folder has no derivation; a
    // file that exists but cannot be opened is a failure.
    if (!QFileInfo::exists(path))
        return std::optional<KeyDerivation>();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("The key-derivation file %1 could not be read: %2")
                        .arg(QDir::toNativeSeparators(path), file.errorString()),
                    engine::kReadError);
    // The single read of kFileSize + 1 bytes lets parseKeyDerivation detect a file that is too
    // long.
    Result<KeyDerivation> parsed = parseKeyDerivation(file.read(kFileSize + 1), path);
    if (!parsed)
        return parsed.failure();
    return std::optional<KeyDerivation>(std::move(parsed.value()));
}

Result<SecretBytes> deriveTableKey(QByteArrayView tableForm, const KeyDerivation& derivation) {
    // Picks the fastest Argon2 code for this processor; cheap after the first call.
    if (sodium_init() < 0)
        return fail(QStringLiteral("The cryptography library could not start."),
                    engine::kReadError);
    SecretBytes key = SecretBytes::zeroed(engine::kRawKeyBytes);
    // The memory cost is widened to size_t before it is multiplied into bytes; the default of
    // 131,072 KiB asks for 134,217,728 bytes.
    const int rc = crypto_pwhash(
        reinterpret_cast<unsigned char*>(key.data()), engine::kRawKeyBytes, tableForm.data(),
        static_cast<unsigned long long>(tableForm.size()),
        reinterpret_cast<const unsigned char*>(derivation.salt.constData()), derivation.opsLimit,
        static_cast<size_t>(derivation.memoryKiB) * 1024, crypto_pwhash_ALG_ARGON2ID13);
    // Any nonzero return is reported as a shortage of memory, with the cost in MiB (131,072 KiB
    // shows as 128).
    if (rc != 0)
        return fail(QStringLiteral("The key of the protected tables could not be derived: the "
                                   "system has not got %1 MiB of memory free.")
                        .arg(derivation.memoryKiB / 1024),
                    engine::kReadError);
    return engine::rawKey(key);
}

// Only the main built-in password gives the key for new tables; the auxiliary one appears only
// among the keys tried.
SecretBytes builtinTableKey() {
    return builtinRawKey(Password_Tablas());
}

// Returns the raw key of whichever built-in password the given one equals, so a file keyed with
// that password can be given its raw key; any other password yields nothing.
std::optional<SecretBytes> builtinRawKeyFor(QByteArrayView password) {
    for (const QByteArray& builtin : {Password_Tablas(), Password_Tablas_Aux()}) {
        if (secretEquals(password, builtin))
            return builtinRawKey(builtin);
    }
    return std::nullopt;
}

// Four keys, in order: the raw keys of the main and auxiliary built-in passwords, then the two
// passwords themselves for files keyed before raw keys.
std::vector<SecretBytes> builtinTableKeys() {
    const QByteArray main = Password_Tablas();
    const QByteArray aux = Password_Tablas_Aux();
    std::vector<SecretBytes> keys;
    keys.push_back(builtinRawKey(main));
    keys.push_back(builtinRawKey(aux));
    keys.push_back(SecretBytes::copyOf(main));
    keys.push_back(SecretBytes::copyOf(aux));
    return keys;
}

Result<std::vector<SecretBytes>> passwordTableKeys(const QString& folder,
                                                   QByteArrayView tableForm) {
    std::vector<SecretBytes> keys;
    // Without a password there are no keys, and the derivation file is not read at all.
    if (tableForm.isEmpty())
        return keys;
    const Result<std::optional<KeyDerivation>> derivation = readKeyDerivation(folder);
    if (!derivation)
        return derivation.failure();
    // Without a derivation file only the table form is returned; a read or derivation failure
    // returns no keys at all.
    if (*derivation) {
        Result<SecretBytes> derived = deriveTableKey(tableForm, **derivation);
        if (!derived)
            return derived.failure();
        keys.push_back(std::move(derived.value()));
    }
    // The table form goes last, after any derived key, for tables still keyed the older way.
    keys.push_back(SecretBytes::copyOf(tableForm));
    return keys;
}

// Adds each key in list order, so the session receives the raw keys before the older forms.
void addTableKeys(engine::Session& session, const std::vector<SecretBytes>& keys) {
    for (const SecretBytes& key : keys)
        session.addPassword(key);
}

// Removes each key in the list; given the list passed to addTableKeys, it takes back those keys.
void removeTableKeys(engine::Session& session, const std::vector<SecretBytes>& keys) {
    for (const SecretBytes& key : keys)
        session.removePassword(key);
}

} // namespace tovik
