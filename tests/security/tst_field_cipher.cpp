/*
 * Tests the field cipher together with the built-in keys, passwords and program texts. Encripta
 * and Desencripta must warn and return empty for bad key sizes. With keys of 2 to 16 bytes they
 * must keep the text length and undo each other. encipherText first turns text into code-page
 * bytes. Built-in values are checked by length and by a short SHA-256 fingerprint, and an
 * installed BuiltinValueSource can replace one of them. Test doubles are installed with
 * ScopedService inside each test.
 */
#include "security/builtin_values.h"
#include "security/field_cipher.h"
#include "test_support.h"
#include "util/message_dialogs.h"

#include <QCryptographicHash>
#include <QTest>

using namespace tovik;

namespace {

// Replaces the built-in values for one test.
class MapSource final : public BuiltinValueSource {
public:
    // Replacements keyed by value; a value absent from the map gives nullopt.
    QHash<BuiltinValue, QByteArray> values;
    std::optional<QByteArray> replacement(BuiltinValue value) const override {
        const auto it = values.constFind(value);
        return it == values.constEnd() ? std::nullopt : std::optional<QByteArray>(*it);
    }
};

// First 16 hex digits of the SHA-256 of the bytes, enough to pin a value without writing it into
// the test.
QByteArray fingerprint(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().left(16);
}

} // namespace

// Each slot installs its own dialog or value doubles, so no slot depends on another.
class TestFieldCipher : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void badKeySizeWarns_data();
    void badKeySizeWarns();
    void emptyTextNeedsNoMessage();
    void roundTripForEveryKeySize();
    void encipherTextRefusesCharactersOutsideCodePage();
    void encipherTextUsesCodePageBytes();
    void builtinKeysKeepTheirLengths();
    void builtinValuesArePinned_data();
    void builtinValuesArePinned();
    void builtinTexts();
    void installationCanReplaceAValue();
    void doublyEncipheredPasswordKeepsItsLength();
};

// Key lengths of 0, 1 and 17 lie outside 2 to 16; the caption names the function that refused the
// key.
void TestFieldCipher::badKeySizeWarns_data() {
    QTest::addColumn<int>("keyLength");
    QTest::addColumn<bool>("decipher");
    QTest::addColumn<QString>("caption");
    QTest::newRow("encipher, empty key") << 0 << false << "Encripta";
    QTest::newRow("encipher, 1 byte") << 1 << false << "Encripta";
    QTest::newRow("encipher, 17 bytes") << 17 << false << "Encripta";
    QTest::newRow("decipher, 1 byte") << 1 << true << "Desencripta";
    QTest::newRow("decipher, 17 bytes") << 17 << true << "Desencripta";
}

// Each bad call must give an empty result and exactly one warning dialog with the fixed text.
void TestFieldCipher::badKeySizeWarns() {
    QFETCH(int, keyLength);
    QFETCH(bool, decipher);
    QFETCH(QString, caption);
    test::ScriptedDialogs dialogs;
    ScopedService<DialogService> scope(dialogs);
    const QByteArray key(keyLength, 'k');
    const QByteArray result = decipher ? Desencripta("text", key) : Encripta("text", key);
    QVERIFY(result.isEmpty());
    QCOMPARE(dialogs.count(), 1);
    QCOMPARE(dialogs.last().caption, caption);
    QCOMPARE(dialogs.last().kind, MessageKind::Warning);
    QCOMPARE(dialogs.last().text,
             QStringLiteral("El tamaño de la clave encriptadora no es correcto"));
}

// Empty input gives empty output without any dialog, here with a valid 10-byte key.
void TestFieldCipher::emptyTextNeedsNoMessage() {
    test::ScriptedDialogs dialogs;
    ScopedService<DialogService> scope(dialogs);
    QVERIFY(Encripta(QByteArray(), "0123456789").isEmpty());
    QCOMPARE(dialogs.count(), 0);
}

void TestFieldCipher::roundTripForEveryKeySize() {
    test::ScriptedDialogs dialogs;
    ScopedService<DialogService> scope(dialogs);
    // The length of 28 is passed so the embedded zero byte and the text after it are kept; the
    // literal is split so \xF1 is not read together with the following "a" as one hex escape.
    const QByteArray text("Contrase\xF1"
                          "a \x00 with a zero byte",
                          28);
    // For every valid key size: the cipher is as long as the text, deciphering restores the bytes,
    // and enciphering again gives the same cipher.
    for (int size = 2; size <= 16; ++size) {
        const QByteArray key(size, static_cast<char>('A' + size));
        const QByteArray cipher = Encripta(text, key);
        QCOMPARE(cipher.size(), text.size());
        QCOMPARE(Desencripta(cipher, key), text);
        QCOMPARE(Encripta(text, key), cipher);
    }
    QCOMPARE(dialogs.count(), 0);
}

void TestFieldCipher::encipherTextRefusesCharactersOutsideCodePage() {
    // A character with no code-page byte makes encipherText fail, and the message names it as
    // U+4E2D.
    const Result<QByteArray> result = encipherText(u"pass\u4E2Dword", "0123456789");
    QVERIFY(!result.ok());
    QVERIFY(result.message().contains(QStringLiteral("U+4E2D")));
}

void TestFieldCipher::encipherTextUsesCodePageBytes() {
    // "€" is byte 0x80 and "ñ" byte 0xF1 in the code page: the cipher sees those bytes.
    const Result<QByteArray> result = encipherText(u"€ñ", "0123456789");
    QVERIFY(result.ok());
    // The result equals Encripta over the raw bytes, so encipherText adds only the conversion.
    QCOMPARE(*result, Encripta(QByteArray("\x80\xF1"), "0123456789"));
}

void TestFieldCipher::builtinKeysKeepTheirLengths() {
    // Only lengths are checked here; the fingerprints further down catch a changed value.
    QCOMPARE(Clave_Datos().size(), 14);
    QCOMPARE(Clave_Memoria().size(), 10);
    QCOMPARE(Clave_Textos().size(), 12);
    QCOMPARE(builtinValue(BuiltinValue::DataKeyText).size(), 29);
    QCOMPARE(builtinValue(BuiltinValue::TextKeyText).size(), 33);
    QCOMPARE(builtinValue(BuiltinValue::KeyBuildingKey).size(), 12);
    QCOMPARE(builtinValue(BuiltinValue::TextKeyKey).size(), 12);
}

// Every table and archive depends on these: a change here makes existing data unreadable.
void TestFieldCipher::builtinValuesArePinned_data() {
    // Each row pairs a built-in value with its expected fingerprint.
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("Clave_Datos") << Clave_Datos() << QByteArray("386f7ec8b01ce028");
    QTest::newRow("Clave_Memoria") << Clave_Memoria() << QByteArray("2b840331beafdb37");
    QTest::newRow("Clave_Textos") << Clave_Textos() << QByteArray("cf99ab041b9a5859");
    QTest::newRow("Password_Tablas") << Password_Tablas() << QByteArray("ec4d45396ce8888b");
    QTest::newRow("Password_Tablas_Aux") << Password_Tablas_Aux() << QByteArray("de073b780029fcf8");
}

void TestFieldCipher::builtinValuesArePinned() {
    QFETCH(QByteArray, value);
    QFETCH(QByteArray, expected);
    QCOMPARE(fingerprint(value), expected);
}

void TestFieldCipher::builtinTexts() {
    QCOMPARE(Nombre_Programa(), QStringLiteral("Tovik Passwords"));
    QCOMPARE(vendorName(), QStringLiteral("Tovik"));
    QCOMPARE(Version_Programa(), QStringLiteral("1.60"));
    QCOMPARE(Titulo_Programa(), QStringLiteral("Tovik Passwords 1.60"));
    QVERIFY(webAddress().startsWith(QStringLiteral("https://")));
    // The lengths of both table passwords are pinned, and the two passwords must differ.
    QCOMPARE(Password_Tablas().size(), 25);
    QCOMPARE(Password_Tablas_Aux().size(), 9);
    QVERIFY(Password_Tablas() != Password_Tablas_Aux());
    // The plain identity of the layers below security names the program as the built-ins do.
    const BuiltinProgramIdentity builtin;
    QCOMPARE(ProgramIdentity::fallback().name(), builtin.name());
    QCOMPARE(ProgramIdentity::fallback().vendor(), builtin.vendor());
    QCOMPARE(ProgramIdentity::fallback().version(), builtin.version());
}

void TestFieldCipher::installationCanReplaceAValue() {
    const QByteArray before = Password_Tablas();
    MapSource source;
    // The replacement is stored enciphered with Clave_Datos, and Password_Tablas hands back the
    // deciphered text.
    source.values.insert(BuiltinValue::TablePassword, Encripta("replaced pw", Clave_Datos()));
    ScopedService<BuiltinValueSource> scope(source);
    QCOMPARE(Password_Tablas(), QByteArray("replaced pw"));
    QVERIFY(Password_Tablas() != before);
}

void TestFieldCipher::doublyEncipheredPasswordKeepsItsLength() {
    // Fifteen bytes through Clave_Datos and then Clave_Memoria still give 15, since each pass
    // keeps the length.
    const QByteArray password("fifteen chars!!");
    QCOMPARE(password.size(), 15);
    QCOMPARE(Encripta(Encripta(password, Clave_Datos()), Clave_Memoria()).size(), 15);
}

QTEST_GUILESS_MAIN(TestFieldCipher)
#include "tst_field_cipher.moc"
