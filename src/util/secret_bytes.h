#pragma once

#include "util/result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstddef>
#include <memory>

// Bytes of a secret (a password, a table key) held in memory that nothing else shares: the
// buffer belongs to one owner, is locked against swapping where the system allows it, and is
// overwritten with zeros before it is given back. There is no implicit copy; clone() makes one
// where two owners are really needed.
namespace tovik {

class SecretBytes {
public:
    SecretBytes() noexcept = default;
    ~SecretBytes();
    SecretBytes(SecretBytes&& other) noexcept;
    SecretBytes& operator=(SecretBytes&& other) noexcept;
    SecretBytes(const SecretBytes&) = delete;
    SecretBytes& operator=(const SecretBytes&) = delete;

    // A copy of bytes that are not secret themselves or that the caller wipes.
    static SecretBytes copyOf(QByteArrayView bytes);
    // Takes the bytes of a container that was made for this purpose and wipes it.
    static SecretBytes adopt(QByteArray&& bytes);
    // Zero bytes to be written through data(), e.g. by an encoder.
    static SecretBytes zeroed(qsizetype size);

    SecretBytes clone() const;
    void clear();                  // wipes and releases the buffer
    void truncate(qsizetype size); // wipes the bytes from size on; the buffer stays

    const char* data() const { return reinterpret_cast<const char*>(m_buffer.get()); }
    char* data() { return reinterpret_cast<char*>(m_buffer.get()); }
    qsizetype size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    // A view for a call that only reads the bytes (SQLCipher's key calls, the cipher); valid as
    // long as this object is neither changed nor destroyed.
    QByteArrayView view() const { return {data(), m_size}; }
    operator QByteArrayView() const { return view(); }

    // Equality that takes the same time wherever the first difference is.
    bool equals(QByteArrayView other) const;
    friend bool operator==(const SecretBytes& a, const SecretBytes& b) { return a.equals(b); }

    // Whether the buffer is locked in memory (mlock may be refused by the process's limit).
    bool isLocked() const { return m_locked; }

    // Told of every region just before it is given back, after it was overwritten; tests watch
    // the wiping through it. Returns the previous observer.
    using WipeObserver = void (*)(const unsigned char* data, std::size_t size);
    static WipeObserver setWipeObserver(WipeObserver observer);

private:
    explicit SecretBytes(qsizetype capacity);
    void release() noexcept;

    std::unique_ptr<unsigned char[]> m_buffer;
    qsizetype m_capacity = 0;
    qsizetype m_size = 0;
    bool m_locked = false;
};

// Equality of two secrets that takes the same time wherever the first difference is.
bool secretEquals(QByteArrayView a, QByteArrayView b);

// The text as UTF-8, written straight into secret memory (no temporary copy).
SecretBytes secretUtf8(QStringView text);

// The text as CP1252, refused as cp1252::encode refuses a character outside the code page.
Result<SecretBytes> secretCp1252(QStringView text);

// UTF-8 secret text re-encoded as CP1252 (same refusal), through secret memory only.
Result<SecretBytes> cp1252FromUtf8(QByteArrayView utf8);

// Whether UTF-8 secret text holds nothing but white space (or nothing at all).
bool isBlankUtf8(QByteArrayView utf8);

// A QString that held a secret and cannot be kept from being one: converted, then wiped.
SecretBytes takeUtf8(QString& text);

} // namespace tovik
