/*
 * Checks the key length before each Twofish call and builds the program's built-in keys from
 * stored values. Encripta and Desencripta are the only calls into the cipher here. Every other
 * function wraps them: encipherText first turns a QString into CP1252 secret bytes, the secret
 * variants hand the result to SecretBytes, and the three Clave_ functions encipher a built-in text
 * under a built-in key.
 */
#include "security/field_cipher.h"

#include "security/builtin_values.h"
#include "security/twofish.h"
#include "util/cp1252.h"
#include "util/message_dialogs.h"

namespace tovik {

namespace {

// A one-byte key gives -1, which becomes the largest std::size_t, so keys that are too short fail
// the same test as a 17-byte key (17 - 2 = 15).
bool keyAccepted(QByteArrayView key) {
    // 2 to 16 bytes: the length minus 2, taken unsigned, is below 15.
    return static_cast<std::size_t>(key.size() - 2) < 15u;
}

const QString kBadKeyText = QStringLiteral("El tamaño de la clave encriptadora no es correcto");

} // namespace

QByteArray Encripta(QByteArrayView text, QByteArrayView key) {
    if (!keyAccepted(key)) {
        Mostrar_Aviso(QStringLiteral("Encripta"), kBadKeyText, MessageKind::Warning);
        // The secret wrappers adopt this empty result, so a bad key also gives empty secret bytes.
        return {};
    }
    return twofishEncipher(text, key);
}

QByteArray Desencripta(QByteArrayView text, QByteArrayView key) {
    if (!keyAccepted(key)) {
        Mostrar_Aviso(QStringLiteral("Desencripta"), kBadKeyText, MessageKind::Warning);
        return {};
    }
    return twofishDecipher(text, key);
}

Result<QByteArray> encipherText(QStringView text, QByteArrayView key) {
    Result<SecretBytes> bytes = secretCp1252(text);
    // A text with a character outside CP1252 stops here, and its failure is passed on without
    // enciphering anything.
    if (!bytes)
        return bytes.failure();
    return Encripta(*bytes, key);
}

SecretBytes encipherSecret(QByteArrayView text, QByteArrayView key) {
    return SecretBytes::adopt(Encripta(text, key));
}

SecretBytes decipherSecret(QByteArrayView text, QByteArrayView key) {
    return SecretBytes::adopt(Desencripta(text, key));
}

QByteArray Clave_Datos() {
    const QByteArray text = builtinValue(BuiltinValue::DataKeyText);
    // Only the 14 bytes from offset 9 of the stored text are enciphered.
    return Encripta(text.mid(9, 14), builtinValue(BuiltinValue::KeyBuildingKey));
}

QByteArray Clave_Memoria() {
    return Encripta(builtinValue(BuiltinValue::MemoryKeyConstant),
                    builtinValue(BuiltinValue::KeyBuildingKey));
}

QByteArray Clave_Textos() {
    const QByteArray text = builtinValue(BuiltinValue::TextKeyText);
    return Encripta(text.mid(17, 12), builtinValue(BuiltinValue::TextKeyKey));
}

} // namespace tovik
