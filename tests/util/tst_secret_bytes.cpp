/*
 * Tests SecretBytes, a move-only byte buffer that wipes its memory when it is cleared, destroyed
 * or replaced. init installs a wipe observer before each test that records every wiped region and
 * whether it was all zeros at that moment. cleanup puts back the previous observer. Tests then
 * look up wipes by buffer address. Further tests cover cloning and adopting buffers, equality,
 * conversion from text to UTF-8 and CP1252, and taking a QString's text.
 */
#include "util/cp1252.h"
#include "util/secret_bytes.h"

#include <QTest>
#include <type_traits>

using namespace tovik;

// Compile-time checks: copying is disallowed and moves are noexcept, so a change to either breaks
// the build.
static_assert(!std::is_copy_constructible_v<SecretBytes>);
static_assert(!std::is_copy_assignable_v<SecretBytes>);
static_assert(std::is_nothrow_move_constructible_v<SecretBytes>);
static_assert(std::is_nothrow_move_assignable_v<SecretBytes>);

namespace {

// What the wipe observer saw, read while the region was still owned by the object.
struct WipedRegion {
    // The address is only compared against later, never read through after the wipe.
    const unsigned char* data = nullptr;
    std::size_t size = 0;
    bool allZero = false;
};

// Function-local static, created on first use and emptied by init before each test.
QList<WipedRegion>& wipedRegions() {
    static QList<WipedRegion> regions;
    return regions;
}

// Every byte is inspected during the callback, while the buffer still belongs to the object, so
// allZero shows the wipe actually ran.
void recordWipe(const unsigned char* data, std::size_t size) {
    WipedRegion region{data, size, true};
    for (std::size_t i = 0; i < size; ++i)
        region.allZero = region.allZero && data[i] == 0;
    wipedRegions().append(region);
}

// The region wiped at the given address, if any was.
std::optional<WipedRegion> wipeOf(const void* data) {
    for (const WipedRegion& region : wipedRegions()) {
        if (region.data == data)
            return region;
    }
    return std::nullopt;
}

} // namespace

class TstSecretBytes : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        wipedRegions().clear();
        // setWipeObserver returns the observer it replaces, which is kept for cleanup.
        m_previous = SecretBytes::setWipeObserver(&recordWipe);
    }
    void cleanup() { SecretBytes::setWipeObserver(m_previous); }

    void moveConstructionLeavesTheSourceEmptyAndCopiesNothing() {
        SecretBytes source = SecretBytes::copyOf("correct horse");
        const char* buffer = source.data();
        SecretBytes target(std::move(source));
        QVERIFY(source.isEmpty());
        QCOMPARE(source.data(), nullptr);
        QCOMPARE(target.view().toByteArray(), QByteArray("correct horse"));
        // The buffer changed hands: no second copy of the bytes was made to be left behind.
        QCOMPARE(target.data(), buffer);
        // A move hands over the buffer, so nothing is wiped.
        QVERIFY(wipedRegions().isEmpty());
    }

    void moveAssignmentWipesTheReplacedBuffer() {
        SecretBytes target = SecretBytes::copyOf("old secret");
        const char* oldBuffer = target.data();
        SecretBytes source = SecretBytes::copyOf("new secret");
        target = std::move(source);
        QVERIFY(source.isEmpty());
        QCOMPARE(target.view().toByteArray(), QByteArray("new secret"));
        const std::optional<WipedRegion> wiped = wipeOf(oldBuffer);
        QVERIFY(wiped);
        // 10 is the length of "old secret"; the whole old buffer was wiped, not just part of it.
        QCOMPARE(wiped->size, std::size_t(10));
        QVERIFY(wiped->allZero);
    }

    void clearAndDestructionWipe() {
        const void* cleared = nullptr;
        const void* destroyed = nullptr;
        {
            SecretBytes a = SecretBytes::copyOf("first");
            SecretBytes b = SecretBytes::copyOf("second");
            cleared = a.data();
            destroyed = b.data();
            a.clear();
            QVERIFY(a.isEmpty());
            QCOMPARE(a.data(), nullptr);
            QVERIFY(wipeOf(cleared) && wipeOf(cleared)->allZero);
            // b is not wiped before its scope ends; the check after the block sees its wipe from
            // destruction.
            QVERIFY(!wipeOf(destroyed));
        }
        QVERIFY(wipeOf(destroyed) && wipeOf(destroyed)->allZero);
    }

    void cloneAndAdoptOwnTheirBuffers() {
        // An explicit length of 5 keeps the embedded zero byte and 0xff as data.
        const SecretBytes original = SecretBytes::copyOf(QByteArrayView("\0key\xff", 5));
        const SecretBytes copy = original.clone();
        QVERIFY(copy == original);
        // The clone is equal but has its own buffer.
        QVERIFY(copy.data() != original.data());
        QCOMPARE(copy.size(), qsizetype(5));

        QByteArray typed("typed");
        // adopt takes the QByteArray's contents and leaves the moved-from array empty.
        const SecretBytes adopted = SecretBytes::adopt(std::move(typed));
        QCOMPARE(adopted.view().toByteArray(), QByteArray("typed"));
        QVERIFY(typed.isEmpty());
    }

    void equality_data() {
        QTest::addColumn<QByteArray>("a");
        QTest::addColumn<QByteArray>("b");
        QTest::addColumn<bool>("equal");
        QTest::newRow("equal") << QByteArray("secret") << QByteArray("secret") << true;
        QTest::newRow("last byte differs") << QByteArray("secret") << QByteArray("secreT") << false;
        QTest::newRow("first byte differs")
            << QByteArray("secret") << QByteArray("Secret") << false;
        QTest::newRow("prefix") << QByteArray("secret") << QByteArray("secre") << false;
        QTest::newRow("longer") << QByteArray("secret") << QByteArray("secrets") << false;
        QTest::newRow("empty and empty") << QByteArray() << QByteArray() << true;
        QTest::newRow("empty and not") << QByteArray() << QByteArray("x") << false;
        // Buffers are compared over their full length, so embedded zeros are not treated as
        // terminators.
        QTest::newRow("zero bytes") << QByteArray("\0\0", 2) << QByteArray("\0\1", 2) << false;
    }
    void equality() {
        QFETCH(QByteArray, a);
        QFETCH(QByteArray, b);
        QFETCH(bool, equal);
        const SecretBytes sa = SecretBytes::copyOf(a);
        const SecretBytes sb = SecretBytes::copyOf(b);
        QCOMPARE(sa == sb, equal);
        QCOMPARE(sb == sa, equal);
        // equals compares against a plain QByteArray, with the same results as == between two
        // SecretBytes.
        QCOMPARE(sa.equals(b), equal);
    }

    void conversions_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("cp1252");
        QTest::addColumn<bool>("refused");
        QTest::newRow("ASCII") << QStringLiteral("abc123") << QByteArray("abc123") << false;
        QTest::newRow("Western letters")
            << QStringLiteral("ñá€ß") << QByteArray("\xf1\xe1\x80\xdf") << false;
        QTest::newRow("empty") << QString() << QByteArray() << false;
        // Characters with no CP1252 byte are refused, including one that needs a UTF-16 surrogate
        // pair.
        QTest::newRow("outside the code page")
            << QStringLiteral("ab\u4e2d") << QByteArray() << true;
        QTest::newRow("surrogate pair") << QStringLiteral("a\U0001F600") << QByteArray() << true;
    }
    void conversions() {
        QFETCH(QString, text);
        QFETCH(QByteArray, cp1252);
        QFETCH(bool, refused);

        const SecretBytes utf8 = secretUtf8(text);
        QCOMPARE(utf8.view().toByteArray(), QByteArray(text.toUtf8()));

        const Result<SecretBytes> direct = secretCp1252(text);
        const Result<SecretBytes> viaUtf8 = cp1252FromUtf8(utf8);
        // cp1252::encode is the reference for both the accepted bytes and the refusal message.
        const Result<QByteArray> expected = cp1252::encode(text);
        QCOMPARE(direct.ok(), !refused);
        QCOMPARE(viaUtf8.ok(), !refused);
        QCOMPARE(expected.ok(), !refused);
        if (refused) {
            // The same sentence as every other refusal of the code page.
            QCOMPARE(direct.message(), expected.message());
            QCOMPARE(viaUtf8.message(), expected.message());
            return;
        }
        QCOMPARE(direct->view().toByteArray(), QByteArray(cp1252));
        QCOMPARE(viaUtf8->view().toByteArray(), QByteArray(cp1252));
    }

    void takeUtf8WipesTheText() {
        QString typed = QStringLiteral("pässword");
        // detach gives the string its own heap buffer instead of the literal's static data, so
        // takeUtf8 works on a buffer it may clear.
        typed.detach();
        const SecretBytes secret = takeUtf8(typed);
        QVERIFY(typed.isEmpty());
        QCOMPARE(secret.view().toByteArray(), QByteArray("p\xc3\xa4ssword"));
    }

private:
    // Holds the observer that was active before init, so cleanup can restore it.
    SecretBytes::WipeObserver m_previous = nullptr;
};

QTEST_GUILESS_MAIN(TstSecretBytes)
#include "tst_secret_bytes.moc"
