/*
 * Covers the key material for table files: the key-derivation file (round trip, damage detection
 * and cost ceiling), Argon2id derivation of a raw key from a password form, and raw keys opened by
 * the engine. It also checks the built-in keys with their raw counterparts, and which keys a
 * password yields depending on whether the folder holds a derivation file. Each file test writes
 * into its own QTemporaryDir, so nothing persists between tests.
 * programPasswordDerivesOncePerDerivation uses the shared ProgramPassword instance and clears it
 * at the end.
 */
#include "data/catalogue.h"
#include "engine/engine_codes.h"
#include "engine/raw_key.h"
#include "engine/session.h"
#include "engine/table_maintenance.h"
#include "security/builtin_values.h"
#include "security/program_password.h"
#include "security/table_keys.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

using namespace tovik;

// The keys of the table files: the key-derivation file and its damage, the Argon2id key, the
// raw keys SQLCipher takes as they are, and the built-in keys.
class TestTableKeys : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void derivationFileRoundTrip();
    void damagedDerivationFile_data();
    void damagedDerivationFile();
    void costCeiling_data();
    void costCeiling();
    void derivedKeyDependsOnPasswordSaltAndCosts();
    void rawKeyIsTakenAsTheKeyItself();
    void builtinKeys();
    void passwordKeysFollowTheFolder();
    void programPasswordDerivesOncePerDerivation();
};

namespace {

// Costs low enough for tests; the file format is the same.
KeyDerivation cheapDerivation(char saltByte = 's') {
    // One pass and 8 * 1024 KiB keep derivation fast. The salt repeats a single byte, so two calls
    // with the same byte give equal derivations and different bytes give different salts.
    return KeyDerivation{1, 8 * 1024, QByteArray(kKeyDerivationSaltBytes, saltByte)};
}

bool opens(const QString& folder, const QString& table, QByteArrayView key) {
    // True when the table opens with this key as the only key tried.
    return engine::readTableFacts(folder, table, {key}).ok();
}

QString uppercaseHex(QByteArrayView raw) {
    // Upper-cases the whole key text, then restores the lower-case x' prefix, so the result
    // differs from the key only in the case of its hex digits.
    return QString::fromLatin1(raw.toByteArray()).toUpper().replace(QLatin1String("X'"), "x'");
}

} // namespace

void TestTableKeys::derivationFileRoundTrip() {
    const KeyDerivation derivation = newKeyDerivation();
    QCOMPARE(derivation.opsLimit, kDefaultOpsLimit);
    QCOMPARE(derivation.memoryKiB, kDefaultMemoryKiB);
    QCOMPARE(derivation.salt.size(), kKeyDerivationSaltBytes);
    // Two calls must give different salts.
    QVERIFY(newKeyDerivation().salt != derivation.salt); // a fresh salt every time

    const QTemporaryDir dir;
    // A folder with no file is no error: the result is ok but holds no derivation.
    QVERIFY(readKeyDerivation(dir.path()).ok());
    QVERIFY(!readKeyDerivation(dir.path())->has_value()); // no file: no derivation

    QFile file(keyDerivationPath(dir.path()));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(keyDerivationFileContent(derivation));
    file.close();
    const auto read = readKeyDerivation(dir.path());
    QVERIFY2(read.ok(), qPrintable(read.message()));
    QVERIFY(read->has_value());
    QVERIFY(**read == derivation);
}

void TestTableKeys::damagedDerivationFile_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message");

    const QByteArray good = keyDerivationFileContent(cheapDerivation());
    // A body changed after the checksum was made, then given a checksum of its own again.
    const auto resealed = [&](qsizetype offset, QByteArrayView bytes) {
        QByteArray body = good.first(good.size() - 16);
        body.replace(offset, bytes.size(), bytes.toByteArray());
        KeyDerivation d;
        d.opsLimit = qFromLittleEndian<quint32>(body.constData() + 10);
        d.memoryKiB = qFromLittleEndian<quint32>(body.constData() + 14);
        d.salt = body.sliced(18, 16);
        QByteArray sealed = keyDerivationFileContent(d);
        sealed.replace(0, body.size(), body); // keep format and algorithm bytes as changed
        return sealed;
    };
    QByteArray flippedSalt = good;
    // One salt bit flipped under the old checksum must be caught as damage.
    flippedSalt[20] = static_cast<char>(flippedSalt[20] ^ 1);
    QByteArray laterFormat = good;
    // Bytes 8 and 9 are set to values the reader does not know; both rows expect "later version"
    // rather than damage.
    laterFormat[8] = 2;
    QByteArray otherAlgorithm = good;
    otherAlgorithm[9] = 7;
    char hugeMemory[4];
    // The largest 32-bit count of KiB, far above the ceiling.
    qToLittleEndian<quint32>(0xFFFFFFFFu, hugeMemory);
    char noPasses[4];
    qToLittleEndian<quint32>(0, noPasses);

    const QString damaged = QStringLiteral("is damaged");
    const QString later = QStringLiteral("later version");
    QTest::newRow("empty") << QByteArray() << damaged;
    QTest::newRow("zeros") << QByteArray(good.size(), '\0') << damaged;
    QTest::newRow("truncated") << good.first(good.size() - 1) << damaged;
    QTest::newRow("longer") << good + 'x' << damaged;
    QTest::newRow("salt byte flipped") << flippedSalt << damaged;
    QTest::newRow("later format") << laterFormat << later;
    QTest::newRow("unknown algorithm") << otherAlgorithm << later;
    // Costs no version writes, sealed with a good checksum: a hostile file must not make the
    // program allocate 4 TiB or run no pass at all.
    QTest::newRow("memory beyond the limit")
        << resealed(14, {hugeMemory, 4})
        << QStringLiteral("accepts at most 2048 MiB and 16 passes");
    // Zero passes under a valid checksum is reported as damage, not as the ceiling.
    QTest::newRow("no passes") << resealed(10, {noPasses, 4}) << damaged;
}

void TestTableKeys::damagedDerivationFile() {
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    const QTemporaryDir dir;
    QFile file(keyDerivationPath(dir.path()));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();

    const auto read = readKeyDerivation(dir.path());
    QVERIFY(!read);
    QVERIFY2(read.message().contains(message), qPrintable(read.message()));
    // The message also names the derivation file.
    QVERIFY(read.message().contains(kKeyDerivationFile));
    // The keys of a password cannot be made either: the failure says why, it is no wrong password.
    const auto keys = passwordTableKeys(dir.path(), "a table form");
    QVERIFY(!keys);
    // passwordTableKeys fails with the very same message the read gave.
    QCOMPARE(keys.message(), read.message());
}

void TestTableKeys::costCeiling_data() {
    QTest::addColumn<quint32>("memoryKiB");
    QTest::addColumn<quint32>("opsLimit");
    QTest::addColumn<bool>("accepted");
    // kGiB counts KiB, so 2 * kGiB is 2048 MiB. One KiB or one pass above that is refused.
    constexpr quint32 kGiB = 1024 * 1024;
    QTest::newRow("2 GiB, 16 passes") << 2 * kGiB << 16u << true;
    QTest::newRow("1 KiB more than 2 GiB") << 2 * kGiB + 1 << 16u << false;
    QTest::newRow("17 passes") << 2 * kGiB << 17u << false;
    QTest::newRow("4 GiB, 64 passes") << 4 * kGiB << 64u << false;
}

// The checksum has no key, so a file sealed with any costs passes it: the ceiling is what refuses.
void TestTableKeys::costCeiling() {
    QFETCH(quint32, memoryKiB);
    QFETCH(quint32, opsLimit);
    QFETCH(bool, accepted);
    KeyDerivation costly = cheapDerivation();
    costly.memoryKiB = memoryKiB;
    costly.opsLimit = opsLimit;
    const Result<KeyDerivation> parsed =
        parseKeyDerivation(keyDerivationFileContent(costly), QStringLiteral("BdKeys.kdf"));
    QCOMPARE(parsed.ok(), accepted);
    if (accepted) {
        QCOMPARE(*parsed, costly);
        return;
    }
    // Refused costs are reported in MiB, rounded down by the integer division: 2 GiB + 1 KiB
    // prints 2048.
    QVERIFY2(
        parsed.message().contains(
            QStringLiteral("%1 MiB of memory and %2 passes").arg(memoryKiB / 1024).arg(opsLimit)),
        qPrintable(parsed.message()));
    QVERIFY(parsed.message().contains(QStringLiteral("at most 2048 MiB and 16 passes")));
}

void TestTableKeys::derivedKeyDependsOnPasswordSaltAndCosts() {
    const KeyDerivation base = cheapDerivation();
    const auto key = deriveTableKey("form one", base);
    QVERIFY(key.ok());
    QVERIFY(engine::isRawKey(*key));
    // Derivation is deterministic: the same inputs give the same key.
    QVERIFY(deriveTableKey("form one", base)->equals(*key)); // the same inputs, the same key

    KeyDerivation otherSalt = base;
    otherSalt.salt[0] = 'x';
    KeyDerivation morePasses = base;
    morePasses.opsLimit = 2;
    KeyDerivation moreMemory = base;
    moreMemory.memoryKiB = 16 * 1024;
    // Changing any one input (the form, the salt, the passes or the memory) changes the key.
    QVERIFY(!deriveTableKey("form two", base)->equals(*key));
    QVERIFY(!deriveTableKey("form one", otherSalt)->equals(*key));
    QVERIFY(!deriveTableKey("form one", morePasses)->equals(*key));
    QVERIFY(!deriveTableKey("form one", moreMemory)->equals(*key));
}

void TestTableKeys::rawKeyIsTakenAsTheKeyItself() {
    // 31 bytes give an empty key; 32 are needed.
    QVERIFY(engine::rawKey(QByteArray(31, 'k')).isEmpty());
    const SecretBytes raw = engine::rawKey(QByteArray(32, 'k'));
    QVERIFY(engine::isRawKey(raw));
    // Hex digits that are not hex make no raw key, and neither does the text password of the
    // tables.
    QVERIFY(!engine::isRawKey("x'zz'"));
    QVERIFY(!engine::isRawKey(Password_Tablas()));

    const QTemporaryDir dir;
    QVERIFY(
        engine::Session::createTableFile(dir.path(), kBdPaises, programTableSchema(kBdPaises), raw)
            .ok());
    QVERIFY(opens(dir.path(), kBdPaises, raw));
    // As a passphrase the upper-case text would be another key; as a raw key it is the same.
    const QByteArray upper = uppercaseHex(raw).toLatin1();
    QVERIFY(upper != raw.view().toByteArray());
    QVERIFY(opens(dir.path(), kBdPaises, upper));
    // A different 32-byte key is refused.
    QVERIFY(!opens(dir.path(), kBdPaises, engine::rawKey(QByteArray(32, 'j'))));
}

void TestTableKeys::builtinKeys() {
    const std::vector<SecretBytes> keys = builtinTableKeys();
    // Four keys in a fixed order: the two raw ones first, then the two text passwords that map to
    // them.
    QCOMPARE(keys.size(), std::size_t(4));
    QVERIFY(keys.at(0).equals(builtinTableKey()));
    QVERIFY(engine::isRawKey(keys.at(0)) && engine::isRawKey(keys.at(1)));
    QVERIFY(keys.at(2).equals(Password_Tablas()) && keys.at(3).equals(Password_Tablas_Aux()));
    QVERIFY(builtinRawKeyFor(Password_Tablas())->equals(keys.at(0)));
    QVERIFY(builtinRawKeyFor(Password_Tablas_Aux())->equals(keys.at(1)));
    // Any other password has no raw counterpart.
    QVERIFY(!builtinRawKeyFor("another password"));
}

void TestTableKeys::passwordKeysFollowTheFolder() {
    const QTemporaryDir older;
    const auto legacy = passwordTableKeys(older.path(), "the form");
    QVERIFY(legacy.ok());
    // Without a derivation file only the form itself is tried, and an empty form gives no keys at
    // all.
    QCOMPARE(legacy->size(), std::size_t(1)); // a folder without derivation: the form itself
    QVERIFY(legacy->front().equals("the form"));
    QVERIFY(passwordTableKeys(older.path(), {})->empty());

    const QTemporaryDir current;
    QFile file(keyDerivationPath(current.path()));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(keyDerivationFileContent(cheapDerivation()));
    file.close();
    const auto keys = passwordTableKeys(current.path(), "the form");
    QVERIFY(keys.ok());
    // With the file, the derived key comes first and the bare form second.
    QCOMPARE(keys->size(), std::size_t(2));
    QVERIFY(keys->front().equals(*deriveTableKey("the form", cheapDerivation())));
    QVERIFY(keys->back().equals("the form"));
}

void TestTableKeys::programPasswordDerivesOncePerDerivation() {
    ProgramPassword& password = ProgramPassword::instance();
    password.set("first form");
    const auto first = password.tableKey(cheapDerivation('a'));
    QVERIFY(first.ok());
    QVERIFY(first->equals(*deriveTableKey("first form", cheapDerivation('a'))));
    // Setting the same password again keeps what was derived; another password forgets it.
    password.set("first form");
    // The remembered key survives setting the same form again, so tableKey returns "kept" instead
    // of deriving.
    password.rememberTableKey(cheapDerivation('a'), SecretBytes::copyOf("kept"));
    password.set("first form");
    QVERIFY(password.tableKey(cheapDerivation('a'))->equals("kept"));
    // Another salt has nothing remembered, so its key is derived from the current form.
    QVERIFY(password.tableKey(cheapDerivation('b'))
                ->equals(*deriveTableKey("first form", cheapDerivation('b'))));
    // A different form forgets every remembered key.
    password.set("second form");
    QVERIFY(password.tableKey(cheapDerivation('b'))
                ->equals(*deriveTableKey("second form", cheapDerivation('b'))));
    password.clear();
    // After clear there is no form, so tableKey fails.
    QVERIFY(!password.tableKey(cheapDerivation('b')));
}

QTEST_GUILESS_MAIN(TestTableKeys)
#include "tst_table_keys.moc"
