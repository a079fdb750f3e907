/*
 * Runs Twofish in 8-bit cipher feedback. init pads the key and fixes the starting register. For
 * each byte, the register is encrypted, its first byte is XORed with the input, and the resulting
 * ciphertext byte is shifted into the register. Both directions shift in the ciphertext byte, so
 * the two sides keep identical registers. oneShot keys a fresh context for each call, runs one
 * direction over the whole text and wipes the context.
 */
#include "security/twofish.h"

#include "util/secure_memory.h"

#include <algorithm>
#include <cstring>

namespace tovik {

TwofishContext::~TwofishContext() {
    burn();
}

Result<void> TwofishContext::init(QByteArrayView key, const Block* iv) {
    burn();
    const auto length = static_cast<std::size_t>(key.size());
    // Example: a 20-byte key is zero-padded to 24 bytes and used as a 192-bit key, a 1-byte key
    // becomes 128 bits, and an empty or 33-byte key fails.
    if (length < 1 || length > TWOFISH_MAX_KEY_SIZE)
        return fail(QStringLiteral("A Twofish key must be 8 to 256 bits long."));

    // Shorter keys are padded with zero bytes to the next of 128, 192 or 256 bits.
    std::array<std::uint8_t, TWOFISH_MAX_KEY_SIZE> padded{};
    std::memcpy(padded.data(), key.data(), length);
    const std::size_t rounded = length <= 16 ? 16 : (length <= 24 ? 24 : 32);
    twofish_set_key(&m_ctx, rounded, padded.data());
    // The zero-padded copy of the key is overwritten before init returns.
    secureFill(padded.data(), padded.size());
    m_keyBits = static_cast<int>(rounded * 8);
    m_keyed = true;

    if (iv) {
        m_initBlock = *iv;
    } else {
        Block ones;
        ones.fill(0xFF);
        // The default IV encrypts sixteen 0xFF bytes, so it can only be computed after the key
        // schedule has been set.
        m_initBlock = encryptBlock(ones);
    }
    m_lastBlock = m_initBlock;
    return {};
}

TwofishContext::Block TwofishContext::encryptBlock(const Block& in) const {
    Block out;
    twofish_encrypt(&m_ctx, BlockSize, out.data(), in.data());
    return out;
}

std::uint8_t TwofishContext::feedbackByte() const {
    return encryptBlock(m_lastBlock)[0];
}

void TwofishContext::encryptCfb8(const std::uint8_t* in, std::uint8_t* out, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        // Only byte 0 of the encrypted register is used, so each byte of text costs one full block
        // encryption.
        const std::uint8_t cipherByte = in[i] ^ feedbackByte();
        std::shift_left(m_lastBlock.begin(), m_lastBlock.end(), 1);
        m_lastBlock[BlockSize - 1] = cipherByte;
        out[i] = cipherByte;
    }
}

void TwofishContext::decryptCfb8(const std::uint8_t* in, std::uint8_t* out, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t cipherByte = in[i]; // read before out[i] may overwrite it
        const std::uint8_t plainByte = cipherByte ^ feedbackByte();
        // Shifting in the ciphertext byte here, as encryptCfb8 does, keeps this register in step
        // with the encrypting side.
        std::shift_left(m_lastBlock.begin(), m_lastBlock.end(), 1);
        m_lastBlock[BlockSize - 1] = cipherByte;
        out[i] = plainByte;
    }
}

void TwofishContext::burn() {
    // Overwrites the key schedule and both blocks with 0xFF and marks the context unkeyed; init
    // calls this first, so rekeying always starts from a wiped state.
    secureFill(&m_ctx, sizeof m_ctx, 0xFF);
    secureFill(m_initBlock.data(), m_initBlock.size(), 0xFF);
    secureFill(m_lastBlock.data(), m_lastBlock.size(), 0xFF);
    m_keyed = false;
    m_keyBits = 0;
}

namespace {

enum class Direction { Encipher, Decipher };

QByteArray oneShot(QByteArrayView text, QByteArrayView key, Direction direction) {
    QByteArray out(text.size(), Qt::Uninitialized);
    // Empty input returns an empty result before the key is checked.
    if (text.isEmpty())
        return out;
    TwofishContext context;
    // A key that init refuses gives an empty result, the same as empty input gives.
    if (!context.init(key))
        return {};
    const auto* in = reinterpret_cast<const std::uint8_t*>(text.data());
    auto* result = reinterpret_cast<std::uint8_t*>(out.data());
    const auto count = static_cast<std::size_t>(text.size());
    if (direction == Direction::Encipher)
        context.encryptCfb8(in, result, count);
    else
        context.decryptCfb8(in, result, count);
    // Resetting and then burning leaves no register or key schedule behind once the result has
    // been copied out.
    context.reset();
    context.burn();
    return out;
}

} // namespace

QByteArray twofishEncipher(QByteArrayView text, QByteArrayView key) {
    return oneShot(text, key, Direction::Encipher);
}

QByteArray twofishDecipher(QByteArrayView text, QByteArrayView key) {
    return oneShot(text, key, Direction::Decipher);
}

} // namespace tovik
