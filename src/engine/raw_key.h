#pragma once

#include "util/secret_bytes.h"

#include <QByteArrayView>

// SQLCipher takes a key written as x'<64 hex digits>' as the encryption key itself and skips its
// own slow derivation from a passphrase. Every other key is a passphrase.
namespace tovik::engine {

inline constexpr qsizetype kRawKeyBytes = 32;

// The raw-key form of 32 key bytes; empty when `key` has another size.
SecretBytes rawKey(QByteArrayView key);
bool isRawKey(QByteArrayView key);

} // namespace tovik::engine
