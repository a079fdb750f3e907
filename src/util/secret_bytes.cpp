/*
 * Keeps secrets in a zero-filled buffer of its own, locked with sodium_mlock where allowed and
 * zeroed by release() before it is freed. A move hands the buffer over and leaves the source
 * empty, so each buffer is wiped once. The text helpers encode or decode straight into such
 * buffers, and withText lends decoded text to a function only while its buffer lives.
 */
#include "util/secret_bytes.h"

#include "util/cp1252.h"
#include "util/secure_memory.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>
#include <cstring>
#include <sodium.h>

namespace tovik {

namespace {

// A test seam only; the program never installs an observer.
SecretBytes::WipeObserver& wipeObserver() {
    // Function-local static shared by the whole process; null means nobody is told of a wipe.
    static SecretBytes::WipeObserver observer = nullptr;
    return observer;
}

} // namespace

// A capacity of zero or less gives no buffer. The "()" zero-fills the buffer, and the size stays 0
// until a factory sets it.
SecretBytes::SecretBytes(qsizetype capacity)
    : m_buffer(capacity > 0 ? new unsigned char[static_cast<std::size_t>(capacity)]() : nullptr)
    , m_capacity(capacity > 0 ? capacity : 0) {
    // A refusal (RLIMIT_MEMLOCK) leaves the buffer swappable; the wipe still happens.
    if (m_buffer)
        m_locked = sodium_mlock(m_buffer.get(), static_cast<std::size_t>(m_capacity)) == 0;
}

SecretBytes::~SecretBytes() {
    release();
}

// The source keeps no buffer and zero counts, so its destructor wipes nothing that now belongs
// here.
SecretBytes::SecretBytes(SecretBytes&& other) noexcept
    : m_buffer(std::move(other.m_buffer))
    , m_capacity(std::exchange(other.m_capacity, 0))
    , m_size(std::exchange(other.m_size, 0))
    , m_locked(std::exchange(other.m_locked, false)) {}

SecretBytes& SecretBytes::operator=(SecretBytes&& other) noexcept {
    // Without this check release() would wipe and free the very buffer about to be taken.
    if (this == &other)
        return *this;
    release();
    m_buffer = std::move(other.m_buffer);
    m_capacity = std::exchange(other.m_capacity, 0);
    m_size = std::exchange(other.m_size, 0);
    m_locked = std::exchange(other.m_locked, false);
    return *this;
}

void SecretBytes::release() noexcept {
    // The whole capacity is zeroed, not only size; the observer then sees the zeros, and only a
    // buffer whose lock succeeded is unlocked before it is freed.
    if (m_buffer) {
        const auto bytes = static_cast<std::size_t>(m_capacity);
        sodium_memzero(m_buffer.get(), bytes);
        if (const WipeObserver observer = wipeObserver())
            observer(m_buffer.get(), bytes);
        if (m_locked)
            sodium_munlock(m_buffer.get(), bytes);
        m_buffer.reset();
    }
    m_capacity = 0;
    m_size = 0;
    m_locked = false;
}

void SecretBytes::clear() {
    release();
}

SecretBytes SecretBytes::copyOf(QByteArrayView bytes) {
    SecretBytes secret(bytes.size());
    // An empty view gives no buffer, so the copy is skipped.
    if (!bytes.isEmpty())
        std::memcpy(secret.m_buffer.get(), bytes.data(), static_cast<std::size_t>(bytes.size()));
    secret.m_size = bytes.size();
    return secret;
}

SecretBytes SecretBytes::adopt(QByteArray&& bytes) {
    SecretBytes secret = copyOf(bytes);
    // Copied first, then wiped; wipe() overwrites only a buffer the QByteArray does not share.
    wipe(bytes);
    return secret;
}

SecretBytes SecretBytes::zeroed(qsizetype size) {
    SecretBytes secret(size);
    secret.m_size = secret.m_capacity;
    return secret;
}

void SecretBytes::truncate(qsizetype size) {
    // A negative size, or one not below the current size, changes nothing. With 10 bytes,
    // truncate(4) zeroes bytes 4 to 9; the capacity stays 10.
    if (size < 0 || size >= m_size)
        return;
    sodium_memzero(m_buffer.get() + size, static_cast<std::size_t>(m_size - size));
    m_size = size;
}

SecretBytes SecretBytes::clone() const {
    return copyOf(view());
}

bool SecretBytes::equals(QByteArrayView other) const {
    return secretEquals(view(), other);
}

bool secretEquals(QByteArrayView a, QByteArrayView b) {
    // Only the contents are compared in constant time; a length difference returns at once. An
    // empty pair never reaches sodium_memcmp.
    if (a.size() != b.size())
        return false;
    if (a.isEmpty())
        return true;
    return sodium_memcmp(a.data(), b.data(), static_cast<std::size_t>(a.size())) == 0;
}

SecretBytes::WipeObserver SecretBytes::setWipeObserver(WipeObserver observer) {
    return std::exchange(wipeObserver(), observer);
}

namespace {

// UTF-8 decoded into secret memory, handed to the function as text.
template <class Function>
auto withText(QByteArrayView utf8, Function function) {
    // UTF-16 never needs more units than UTF-8 has bytes.
    SecretBytes units = SecretBytes::zeroed(utf8.size() * qsizetype(sizeof(QChar)));
    // Two bytes per UTF-8 byte leaves room for one QChar each: 5 bytes give 10, room for 5 units.
    // Empty input has no buffer and gets an empty view.
    QChar* const begin = reinterpret_cast<QChar*>(units.data());
    if (!begin)
        return function(QStringView());
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QChar* const end = decoder.appendToBuffer(begin, utf8);
    // The view points into units, which is wiped on return, so the function must not keep it.
    return function(QStringView(begin, end));
}

} // namespace

SecretBytes secretUtf8(QStringView text) {
    QStringEncoder encoder(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    // requiredSpace gives an upper bound; the truncate below cuts it to the bytes actually
    // written.
    SecretBytes secret = SecretBytes::zeroed(encoder.requiredSpace(text.size()));
    if (secret.isEmpty())
        return secret;
    const char* const end = encoder.appendToBuffer(secret.data(), text);
    secret.truncate(end - secret.data());
    return secret;
}

Result<SecretBytes> secretCp1252(QStringView text) {
    SecretBytes secret = SecretBytes::zeroed(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const std::optional<unsigned char> byte = cp1252::fromUnicode(text[i]);
        // Returning here destroys the partly filled secret, which wipes it.
        if (!byte)
            return cp1252::refusal(text[i]);
        secret.data()[i] = static_cast<char>(*byte);
    }
    return secret;
}

Result<SecretBytes> cp1252FromUtf8(QByteArrayView utf8) {
    return withText(utf8, [](QStringView text) { return secretCp1252(text); });
}

bool isBlankUtf8(QByteArrayView utf8) {
    return withText(utf8, [](QStringView text) {
        return std::all_of(text.begin(), text.end(), [](QChar ch) { return ch.isSpace(); });
    });
}

SecretBytes takeUtf8(QString& text) {
    // Encoded first, then wiped, so the secret is never lost between the two.
    SecretBytes secret = secretUtf8(text);
    wipe(text);
    return secret;
}

} // namespace tovik
