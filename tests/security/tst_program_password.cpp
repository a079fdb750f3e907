/*
 * Exercises the program password without any window. It covers the table form a typed password
 * becomes, how Establecer_Password and Quitar_Password set and clear that form and the related
 * option flags, and the error reporter hiding a form that is set. It also checks the rules for
 * choosing a new password. Tests share process-wide state through ProgramPassword::instance() and
 * the options store, so cleanup() removes the password and resets the options after every test to
 * keep them independent.
 */
#include "errors/error_reporter.h"
#include "options/options_store.h"
#include "security/field_cipher.h"
#include "security/program_password.h"

#include <QTest>

using namespace tovik;

class TestProgramPassword : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void tableFormIsTheDataKeyCipher();
    void setKeepsOnlyTheMemoryForm();
    void passwordsDifferingInCaseDiffer();
    void removingSwitchesThePromptsOff();
    void formsNeverReachTheLog();
    void newPasswordRules_data();
    void newPasswordRules();
};

void TestProgramPassword::cleanup() {
    Quitar_Password();
    optionsStore().reset();
}

void TestProgramPassword::tableFormIsTheDataKeyCipher() {
    // Given as UTF-16, the ñ becomes a single byte, so nine characters give nine bytes, and the
    // form equals Encripta of those bytes under Clave_Datos.
    const Result<SecretBytes> form = passwordTableForm(u"Secreto1ñ");
    QVERIFY(form.ok());
    QCOMPARE(form->size(), 9);
    QCOMPARE(form->view().toByteArray(), Encripta(QByteArray("Secreto1\xF1"), Clave_Datos()));
    // Text with characters outside that single-byte form is refused.
    QVERIFY(!passwordTableForm(u"日本語").ok());
    // Typed as UTF-8, as the password prompts give it: the same form, the same refusal.
    QCOMPARE(passwordTableForm(QByteArrayView("Secreto1\xC3\xB1"))->view().toByteArray(),
             form->view().toByteArray());
    // The refusal of UTF-8 input carries the same message as the refusal of the UTF-16 text.
    QCOMPARE(passwordTableForm(QByteArrayView("\xE6\x97\xA5")).message(),
             passwordTableForm(u"日").message());
}

void TestProgramPassword::setKeepsOnlyTheMemoryForm() {
    // Starts from no password: cleanup guarantees this for every test after the first.
    QVERIFY(!Hay_Password_Programa());
    QVERIFY(Password_Tabla_Programa().isEmpty());
    const QByteArray form = passwordTableForm(u"abcd1234")->view().toByteArray();
    // Setting a form raises fHayClave and keeps exactly that form. matches compares whole forms,
    // so a one-character change fails, and so does an empty array.
    Establecer_Password(form);
    QVERIFY(Hay_Password_Programa());
    QVERIFY(optionsRecord().get(opt::fHayClave));
    QCOMPARE(Password_Tabla_Programa().view().toByteArray(), form);
    QVERIFY(ProgramPassword::instance().matches(form));
    QVERIFY(!ProgramPassword::instance().matches(*passwordTableForm(u"abcd1235")));
    QVERIFY(!ProgramPassword::instance().matches(QByteArray()));

    // An empty form counts as removal: the flag drops, and even an empty candidate no longer
    // matches.
    Establecer_Password({});
    QVERIFY(!Hay_Password_Programa());
    QVERIFY(!optionsRecord().get(opt::fHayClave));
    QVERIFY(!ProgramPassword::instance().matches(QByteArray()));
}

void TestProgramPassword::passwordsDifferingInCaseDiffer() {
    Establecer_Password(*passwordTableForm(u"Password"));
    QVERIFY(!ProgramPassword::instance().matches(*passwordTableForm(u"password")));
}

void TestProgramPassword::removingSwitchesThePromptsOff() {
    OptionsRecord& o = optionsRecord();
    // The flags are switched on first so that clearing them can be observed.
    Establecer_Password(*passwordTableForm(u"abcd"));
    for (const opt::BoolField field :
         {opt::fEmpaquetarDatos, opt::fClaveGeneral, opt::fClaveRestaurar, opt::fClaveOpciones,
          opt::fClaveSeguridad, opt::fClavePasswords, opt::fClaveCampos})
        o.set(field, true);
    o.set(opt::iMinutosClaveCampos, quint8(7));
    // Clears every flag listed except fClaveSeguridad, and leaves the minutes value alone.
    Quitar_Password();
    QVERIFY(!Hay_Password_Programa());
    QVERIFY(!o.get(opt::fHayClave));
    QVERIFY(!o.get(opt::fClaveGeneral));
    QVERIFY(!o.get(opt::fClaveRestaurar));
    QVERIFY(!o.get(opt::fClaveOpciones));
    QVERIFY(!o.get(opt::fClavePasswords));
    QVERIFY(!o.get(opt::fClaveCampos));
    QVERIFY(!o.get(opt::fEmpaquetarDatos));
    QVERIFY(o.get(opt::fClaveSeguridad)); // kept
    QCOMPARE(int(o.get(opt::iMinutosClaveCampos)), 7);
}

// redact hides the hex of the form only while it is set; after clearing, the same text passes
// through unchanged.
void TestProgramPassword::formsNeverReachTheLog() {
    const QByteArray form = passwordTableForm(u"zq9!")->view().toByteArray();
    Establecer_Password(form);
    QVERIFY(!errorReporter()
                 .redact(QString::fromLatin1(form.toHex()))
                 .contains(QString::fromLatin1(form.toHex())));
    Establecer_Password({});
    QCOMPARE(errorReporter().redact(QString::fromLatin1(form.toHex())),
             QString::fromLatin1(form.toHex()));
}

void TestProgramPassword::newPasswordRules_data() {
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("confirmation");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("warning");
    // True when the warning should send focus to the confirmation edit; only the rows where the
    // texts differ expect it.
    QTest::addColumn<bool>("focusConfirmation");
    QTest::newRow("three characters")
        << "abc"
        << "abc" << false << "The password must have at least 4 characters" << false;
    QTest::newRow("four characters") << "abcd"
                                     << "abcd" << true << "" << false;
    QTest::newRow("fifteen characters") << "abcdefghijklmno"
                                        << "abcdefghijklmno" << true << "" << false;
    QTest::newRow("sixteen characters")
        << "abcdefghijklmnop"
        << "abcdefghijklmnop" << false << "The password must have at most 15 characters" << false;
    QTest::newRow("differ") << "abcd"
                            << "abce" << false << "The passwords do not match" << true;
    QTest::newRow("differ in case") << "Abcd"
                                    << "abcd" << false << "The passwords do not match" << true;
    // When the password is both short and different, the length warning wins.
    QTest::newRow("short and differ")
        << "ab"
        << "cd" << false << "The password must have at least 4 characters" << false;
    // Lengths count characters, not the bytes of their UTF-8 form.
    QTest::newRow("four accented letters")
        << QStringLiteral("ñáéí") << QStringLiteral("ñáéí") << true << "" << false;
    // The euro sign is one character but three UTF-8 bytes, so fifteen characters pass although
    // they make seventeen bytes.
    QTest::newRow("fifteen with a euro sign")
        << QStringLiteral("€bcdefghijklmno") << QStringLiteral("€bcdefghijklmno") << true << ""
        << false;
    // "a" and one emoji make three UTF-16 units but five UTF-8 bytes; the row is refused as short,
    // so bytes are not what is counted.
    QTest::newRow("three with a pair of surrogates")
        << QStringLiteral("a\U0001F600") << QStringLiteral("a\U0001F600") << false
        << "The password must have at least 4 characters" << false;
}

void TestProgramPassword::newPasswordRules() {
    QFETCH(QString, password);
    QFETCH(QString, confirmation);
    QFETCH(bool, accepted);
    QFETCH(QString, warning);
    QFETCH(bool, focusConfirmation);
    // The window checks the typed text, the command line its UTF-8 secret form: one verdict.
    const SecretBytes typed = secretUtf8(password);
    const SecretBytes typedAgain = secretUtf8(confirmation);
    // Both overloads, the QString one and the UTF-8 bytes one, must give the same accepted flag,
    // warning and focus hint.
    for (const PasswordChoice& choice : {validateNewPassword(password, confirmation),
                                         validateNewPassword(typed.view(), typedAgain.view())}) {
        QCOMPARE(choice.accepted, accepted);
        QCOMPARE(choice.warning, warning);
        QCOMPARE(choice.focusConfirmation, focusConfirmation);
    }
}

QTEST_GUILESS_MAIN(TestProgramPassword)
#include "tst_program_password.moc"
