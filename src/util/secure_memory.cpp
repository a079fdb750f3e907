/*
 * Overwrites memory through volatile writes, so the stores are kept, and empties Qt containers.
 */
#include "util/secure_memory.h"

namespace tovik {

void secureFill(void* data, std::size_t size, unsigned char value) {
    volatile unsigned char* p = static_cast<volatile unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i)
        p[i] = value;
}

void wipe(QByteArray& bytes) {
    // Writing through data() would detach and fill a fresh copy, so a shared buffer is only let
    // go.
    if (!bytes.isDetached()) {
        bytes.clear();
        return;
    }
    secureFill(bytes.data(), static_cast<std::size_t>(bytes.size()));
    bytes.clear();
}

void wipe(QString& text) {
    if (!text.isDetached()) {
        text.clear();
        return;
    }
    secureFill(text.data(), static_cast<std::size_t>(text.size()) * sizeof(QChar));
    text.clear();
}

} // namespace tovik
