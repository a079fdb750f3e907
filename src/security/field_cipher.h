#pragma once

#include "util/result.h"
#include "util/secret_bytes.h"

#include <QByteArray>
#include <QString>

// The text cipher every stored value of the program goes through: Twofish in CFB-8 under a key
// of 2 to 16 bytes, with the IV fixed per key, so that the same text always gives the same bytes.
// Texts are CP1252 byte strings; an enciphered text may hold any byte, zero included.
namespace tovik {

// A key outside 2..16 bytes shows a warning and gives the empty text.
QByteArray Encripta(QByteArrayView text, QByteArrayView key);
QByteArray Desencripta(QByteArrayView text, QByteArrayView key);

// Converts the text to CP1252 first and refuses one that holds a character outside it.
Result<QByteArray> encipherText(QStringView text, QByteArrayView key);

// Encripta and Desencripta of a secret, whose result goes straight into secret memory.
SecretBytes encipherSecret(QByteArrayView text, QByteArrayView key);
SecretBytes decipherSecret(QByteArrayView text, QByteArrayView key);

// The built-in keys, rebuilt on every call (never cached).
QByteArray Clave_Datos();
QByteArray Clave_Memoria();
QByteArray Clave_Textos();

} // namespace tovik
