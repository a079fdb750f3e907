#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>

// Overwriting memory that held a secret, in a way the optimiser may not drop. Secrets the
// program keeps live in SecretBytes (util/secret_bytes.h); wipe() serves the few containers
// that must stay Qt ones: the texts of the error redactor, a key list handed to a thread, and
// what SecretBytes takes over from a QByteArray or a QString.
namespace tovik {

void secureFill(void* data, std::size_t size, unsigned char value = 0);

// Overwrites the bytes in place (detaching first would leave the shared copy untouched, so
// only a buffer we own alone is wiped) and empties the container.
void wipe(QByteArray& bytes);
void wipe(QString& text);

} // namespace tovik
