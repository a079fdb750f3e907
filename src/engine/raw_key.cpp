/*
 * Turns 32 key bytes into the raw-key text x'…' that SQLCipher takes, and recognises text of that
 * shape; rawKey writes the hex straight into secret memory.
 */
#include "engine/raw_key.h"

#include <sodium.h>

namespace tovik::engine {

namespace {

constexpr qsizetype kRawKeySize = 2 * kRawKeyBytes + 3; // x' … '

bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

} // namespace

SecretBytes rawKey(QByteArrayView key) {
    if (key.size() != kRawKeyBytes)
        return {};
    // Written straight into secret memory: the hex text is the key as much as the bytes are.
    SecretBytes raw = SecretBytes::zeroed(kRawKeySize + 1);
    char* out = raw.data();
    out[0] = 'x';
    out[1] = '\'';
    // Writes 64 hex digits from offset 2 and a terminating NUL at offset 66, which the closing
    // quote then overwrites. Truncating to 67 leaves x', the 64 digits and '.
    sodium_bin2hex(out + 2, 2 * kRawKeyBytes + 1,
                   reinterpret_cast<const unsigned char*>(key.data()),
                   static_cast<size_t>(key.size()));
    out[kRawKeySize - 1] = '\'';
    raw.truncate(kRawKeySize);
    return raw;
}

bool isRawKey(QByteArrayView key) {
    if (key.size() != kRawKeySize || key.at(0) != 'x' || key.at(1) != '\'' ||
        key.at(kRawKeySize - 1) != '\'')
        return false;
    const QByteArrayView digits = key.sliced(2, 2 * kRawKeyBytes);
    return std::all_of(digits.begin(), digits.end(), isHexDigit);
}

} // namespace tovik::engine
