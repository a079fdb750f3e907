#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>

// Overwriting memory that held a secret, in a way the optimiser may not drop.
namespace tovik {

void secureFill(void* data, std::size_t size, unsigned char value = 0);

// Overwrites the bytes in place (detaching first would leave the shared copy untouched, so
// only a buffer we own alone is wiped) and empties the container.
void wipe(QByteArray& bytes);
void wipe(QString& text);

// Compares without stopping at the first difference, so that the time taken does not tell
// how much of a guessed secret was right.
bool constantTimeEquals(QByteArrayView a, QByteArrayView b);

} // namespace tovik
