/*
 * Checks the Twofish code from two sides: the keyed context, which sets up from a key, encrypts
 * single 16-byte blocks and runs byte-wise CFB over buffers, and the twofishEncipher and
 * twofishDecipher helpers, whose output the in-place case matches against the context's CFB. Known
 * answers pin the block cipher and the helpers' output. Round trips and the key padding, prefix,
 * in-place, key length and burn cases pin the rules callers rely on: as many bytes out as in, the
 * same output on every call, and no error on a wrong key.
 */
#include "security/twofish.h"

#include <QTest>

using namespace tovik;

class TestTwofish : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void standardVectors_data();
    void standardVectors();
    void knownCfbAnswers_data();
    void knownCfbAnswers();
    void roundTrip_data();
    void roundTrip();
    void shortKeysArePaddedWithZeros();
    void commonPrefixGivesCommonPrefix();
    void wrongKeyGivesSameLengthNoError();
    void inPlaceMatchesSeparateBuffers();
    void refusesKeyLengths_data();
    void refusesKeyLengths();
    void burnClearsTheKey();
};

// Each row holds a key, one 16-byte plain block and the expected block. The keys are 16, 24 and 32
// bytes long, so each key size is tried once.
void TestTwofish::standardVectors_data() {
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("plain");
    QTest::addColumn<QByteArray>("cipher");
    QTest::newRow("128-bit zero key") << QByteArray(16, '\0') << QByteArray(16, '\0')
                                      << QByteArray::fromHex("9F589F5CF6122C32B6BFEC2F2AE8C35A");
    QTest::newRow("192-bit") << QByteArray::fromHex(
                                    "0123456789ABCDEFFEDCBA98765432100011223344556677")
                             << QByteArray(16, '\0')
                             << QByteArray::fromHex("CFD1D2E5A9BE9CDF501F13B892BD2248");
    QTest::newRow("256-bit")
        << QByteArray::fromHex("0123456789ABCDEFFEDCBA987654321000112233445566778899AABBCCDDEEFF")
        << QByteArray(16, '\0') << QByteArray::fromHex("37527BE0052334B89F0CFCCAE87CFA20");
}

void TestTwofish::standardVectors() {
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, plain);
    QFETCH(QByteArray, cipher);
    TwofishContext context;
    QVERIFY(context.init(key).ok());
    TwofishContext::Block in;
    // The copy takes the plain column as exactly 16 bytes, which every row gives.
    std::copy(plain.begin(), plain.end(), in.begin());
    const TwofishContext::Block out = context.encryptBlock(in);
    // Both sides become upper-case hex so that a mismatch prints readably in the test log.
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(out.data()), 16).toHex().toUpper(),
             cipher.toHex().toUpper());
}

// Key "0123456789" is 10 bytes and "Kx" is 2, so both rows go through the zero padding. The 4-byte
// text gives 4 bytes out, one per byte in.
void TestTwofish::knownCfbAnswers_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("cipher");
    QTest::newRow("abcd") << QByteArray("abcd") << QByteArray("0123456789")
                          << QByteArray::fromHex("D3663BF1");
    QTest::newRow("two-byte key") << QByteArray("secreto1") << QByteArray("Kx")
                                  << QByteArray::fromHex("32658B0E8363B0A7");
}

void TestTwofish::knownCfbAnswers() {
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, cipher);
    // Both directions are checked against the same stored answer, so a change that kept round
    // trips working but altered the output would still fail.
    QCOMPARE(twofishEncipher(text, key).toHex(), cipher.toHex());
    QCOMPARE(twofishDecipher(cipher, key), text);
}

void TestTwofish::roundTrip_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("key");
    // everyByte holds 0 through 255 once each, so no byte value is special to the cipher or to
    // QByteArray handling.
    QByteArray everyByte;
    for (int i = 0; i < 256; ++i)
        everyByte.append(static_cast<char>(i));
    QTest::newRow("empty") << QByteArray() << QByteArray("key");
    QTest::newRow("one byte") << QByteArray("x") << QByteArray("key");
    // The explicit lengths keep the embedded zero bytes; without them the text and key would end
    // at the first zero.
    QTest::newRow("zero bytes inside") << QByteArray("a\0b\0\0c", 6) << QByteArray("k\0y", 3);
    QTest::newRow("every byte value") << everyByte << QByteArray("\xFF\xFE\x80\x81", 4);
    QTest::newRow("longer than a block") << QByteArray(1000, 'q') << QByteArray(16, 'K');
    QTest::newRow("32-byte key") << QByteArray("payload") << QByteArray(32, '\x7F');
}

void TestTwofish::roundTrip() {
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, key);
    const QByteArray cipher = twofishEncipher(text, key);
    QCOMPARE(cipher.size(), text.size());
    QCOMPARE(twofishDecipher(cipher, key), text);
    // A second call giving the same output shows the helper takes no random starting value: one
    // text under one key always enciphers the same.
    QCOMPARE(twofishEncipher(text, key), cipher); // the same on every call
}

void TestTwofish::shortKeysArePaddedWithZeros() {
    const QByteArray key("0123456789");
    // Ten key bytes plus six zeros make 16. Equal output shows a short key is padded with zeros to
    // the 128-bit size before keying.
    const QByteArray padded = key + QByteArray(6, '\0');
    QCOMPARE(twofishEncipher("some text", key), twofishEncipher("some text", padded));
}

void TestTwofish::commonPrefixGivesCommonPrefix() {
    const QByteArray abc = twofishEncipher("abc", "key");
    const QByteArray abcd = twofishEncipher("abcd", "key");
    QCOMPARE(abc.size(), 3);
    QCOMPARE(abcd.size(), 4);
    // Each output byte depends only on the bytes before it: enciphering "abcd" yields the three
    // bytes of "abc" followed by one more.
    QCOMPARE(abcd.left(3), abc);
}

void TestTwofish::wrongKeyGivesSameLengthNoError() {
    const QByteArray cipher = twofishEncipher("confidential", "right key");
    // Decipher has no check that the key is right; it returns as many bytes as it gets, just not
    // the text.
    const QByteArray wrong = twofishDecipher(cipher, "wrong key");
    QCOMPARE(wrong.size(), cipher.size());
    QVERIFY(wrong != QByteArray("confidential"));
}

void TestTwofish::inPlaceMatchesSeparateBuffers() {
    const QByteArray text("in place and out of place");
    TwofishContext context;
    QVERIFY(context.init("key bytes").ok());
    QByteArray buffer = text;
    auto* data = reinterpret_cast<std::uint8_t*>(buffer.data());
    // Input and output are the same buffer, so encryption must read each byte before it writes
    // that position back.
    context.encryptCfb8(data, data, static_cast<std::size_t>(buffer.size()));
    QCOMPARE(buffer, twofishEncipher(text, "key bytes"));

    // The context keeps feedback state between calls. reset brings it back to where encryption
    // began, which decryption needs for the buffer to come back as text.
    context.reset();
    context.decryptCfb8(data, data, static_cast<std::size_t>(buffer.size()));
    QCOMPARE(buffer, text);
}

// Lengths round up to a key size: 1 to 16 bytes give 128 bits, 17 to 24 give 192, 25 to 32 give
// 256. Lengths 0 and 33 are refused and leave keyBits at 0.
void TestTwofish::refusesKeyLengths_data() {
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("bits");
    QTest::newRow("empty") << 0 << false << 0;
    QTest::newRow("1 byte") << 1 << true << 128;
    QTest::newRow("16 bytes") << 16 << true << 128;
    QTest::newRow("17 bytes") << 17 << true << 192;
    QTest::newRow("24 bytes") << 24 << true << 192;
    QTest::newRow("25 bytes") << 25 << true << 256;
    QTest::newRow("32 bytes") << 32 << true << 256;
    QTest::newRow("33 bytes") << 33 << false << 0;
}

void TestTwofish::refusesKeyLengths() {
    QFETCH(int, length);
    QFETCH(bool, accepted);
    QFETCH(int, bits);
    TwofishContext context;
    QCOMPARE(context.init(QByteArray(length, 'k')).ok(), accepted);
    // A refused init must leave the context unkeyed, not half set up.
    QCOMPARE(context.keyed(), accepted);
    QCOMPARE(context.keyBits(), bits);
}

void TestTwofish::burnClearsTheKey() {
    TwofishContext context;
    QVERIFY(context.init("key").ok());
    // After burn the context reads as if never keyed: keyed is false and keyBits is back to 0.
    context.burn();
    QVERIFY(!context.keyed());
    QCOMPARE(context.keyBits(), 0);
}

// Runs the slots under a core application only, since nothing here opens a window.
QTEST_GUILESS_MAIN(TestTwofish)
#include "tst_twofish.moc"
