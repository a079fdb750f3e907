#pragma once

#include "util/result.h"

#include <QByteArray>
#include <array>
#include <cstdint>
#include <nettle/twofish.h>
#include <span>

namespace tovik {

// Twofish in 8-bit cipher feedback over byte strings. The block function is nettle's; the key
// padding, the IV rule and the feedback are ours. One context serves one message: keyed, used,
// reset, burnt. The destructor burns it too.
class TwofishContext {
public:
    static constexpr std::size_t BlockSize = 16;
    using Block = std::array<std::uint8_t, BlockSize>;

    TwofishContext() = default;
    ~TwofishContext();
    TwofishContext(const TwofishContext&) = delete;
    TwofishContext& operator=(const TwofishContext&) = delete;

    // The key must be 1 to 32 bytes. Without an IV the IV is E_K(16 x 0xFF).
    Result<void> init(QByteArrayView key, const Block* iv = nullptr);
    bool keyed() const { return m_keyed; }
    int keyBits() const { return m_keyBits; }

    Block encryptBlock(const Block& in) const;

    // Input and output may be the same buffer.
    void encryptCfb8(const std::uint8_t* in, std::uint8_t* out, std::size_t count);
    void decryptCfb8(const std::uint8_t* in, std::uint8_t* out, std::size_t count);

    void reset() { m_lastBlock = m_initBlock; }
    void burn();

private:
    std::uint8_t feedbackByte() const;

    twofish_ctx m_ctx{};
    Block m_initBlock{};
    Block m_lastBlock{};
    int m_keyBits = 0;
    bool m_keyed = false;
};

// One-shot operations: the key is a byte string used whole as the cipher key, no IV given.
// The result has exactly the input's length.
QByteArray twofishEncipher(QByteArrayView text, QByteArrayView key);
QByteArray twofishDecipher(QByteArrayView text, QByteArrayView key);

} // namespace tovik
