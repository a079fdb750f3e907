/*
 * Tests the prompts that guard the program with its password: the two-try check, the runtime
 * checks for options, the navigator and confidential fields, the timed confidential-field window,
 * the warning given when there is no password, and the start-up unlock of the main table. Every
 * test runs against scripted password entry, dialogs and optional warnings, a delay that does not
 * wait and a clock the test moves, each installed as a service in init and removed in cleanup. The
 * program password, field access and options are shared global state, so init resets the options
 * and cleanup clears the password and field access before the next row.
 */
#include "data/catalogue.h"
#include "engine/database.h"
#include "engine/engine_codes.h"
#include "engine/table.h"
#include "errors/optional_warning.h"
#include "options/options_store.h"
#include "security/field_cipher.h"
#include "security/password_prompts.h"
#include "security/program_password.h"
#include "test_support.h"
#include "util/message_dialogs.h"

#include <QTemporaryDir>
#include <QTest>

using namespace tovik;

// The runtime checks that ask for the program password.
enum class RuntimePrompt { Check, Navigator, ConfidentialFields };
// Needed to carry RuntimePrompt in a data column.
Q_DECLARE_METATYPE(RuntimePrompt)

class TestPasswordPrompts : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void prompt_data();
    void prompt();
    void emptyExpectedRefusesWithoutAsking();
    void runtimePromptsNeedAPassword_data();
    void runtimePromptsNeedAPassword();
    void confidentialMinutes_data();
    void confidentialMinutes();
    void confidentialWithoutPassword();
    void navigatorRule_data();
    void navigatorRule();
    void startupUnlock_data();
    void startupUnlock();

private:
    test::ScriptedEntry m_entry;
    test::NoDelay m_delay;
    test::ScriptedDialogs m_dialogs;
    test::ScriptedWarning m_warning;
    test::FakeClock m_clock;
    // Held by pointer so each scope lives only from init to cleanup of one test row.
    std::unique_ptr<ScopedService<PasswordEntry>> m_entryScope;
    std::unique_ptr<ScopedService<PasswordDelay>> m_delayScope;
    std::unique_ptr<ScopedService<DialogService>> m_dialogScope;
    std::unique_ptr<ScopedService<OptionalWarningService>> m_warningScope;
    std::unique_ptr<ScopedService<Clock>> m_clockScope;
};

void TestPasswordPrompts::init() {
    // Reset before its scope is made, so answers and captions left by the previous row do not
    // carry into this one.
    m_entry = test::ScriptedEntry();
    m_delay.waits.clear();
    m_dialogs.clear();
    m_warning.shown.clear();
    m_entryScope = std::make_unique<ScopedService<PasswordEntry>>(m_entry);
    m_delayScope = std::make_unique<ScopedService<PasswordDelay>>(m_delay);
    m_dialogScope = std::make_unique<ScopedService<DialogService>>(m_dialogs);
    m_warningScope = std::make_unique<ScopedService<OptionalWarningService>>(m_warning);
    m_clockScope = std::make_unique<ScopedService<Clock>>(m_clock);
    optionsStore().reset();
}

void TestPasswordPrompts::cleanup() {
    // Without this a password set by one row would still be in force for the next.
    Quitar_Password();
    resetFieldAccess({});
    m_entryScope.reset();
    m_delayScope.reset();
    m_dialogScope.reset();
    m_warningScope.reset();
    m_clockScope.reset();
}

void TestPasswordPrompts::prompt_data() {
    QTest::addColumn<QList<std::optional<QString>>>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("warnings");
    using Typed = QList<std::optional<QString>>;
    QTest::newRow("right") << Typed{QStringLiteral("Open sesame")} << true << 0;
    QTest::newRow("wrong, then right")
        << Typed{QStringLiteral("open sesame"), QStringLiteral("Open sesame")} << true << 1;
    // Only two tries are allowed: the third answer is never read, so the right password typed last
    // still refuses, after two warnings and two pauses.
    QTest::newRow("wrong twice") << Typed{QStringLiteral("a"), QStringLiteral("b"),
                                          QStringLiteral("Open sesame")}
                                 << false << 2;
    QTest::newRow("cancelled") << Typed{std::nullopt} << false << 0;
    QTest::newRow("wrong, then cancelled")
        << Typed{QStringLiteral("x"), std::nullopt} << false << 1;
}

void TestPasswordPrompts::prompt() {
    QFETCH(QList<std::optional<QString>>, typed);
    QFETCH(bool, accepted);
    QFETCH(int, warnings);
    Establecer_Password(*passwordTableForm(u"Open sesame"));
    m_entry.answers = typed;
    QCOMPARE(Comprobar_Password(QStringLiteral("Access to program options")), accepted);
    QCOMPARE(m_dialogs.count(), warnings);
    QCOMPARE(m_delay.waits.size(), warnings); // a pause after every wrong password
    for (const MessageRequest& request : m_dialogs.requests())
        QCOMPARE(request.text, QStringLiteral("The password is not valid"));
    // The caption of a second try is not checked, only that there are at most two.
    QVERIFY(m_entry.captions.size() <= 2);
    QCOMPARE(m_entry.captions.value(0), QStringLiteral("Access to program options"));
}

void TestPasswordPrompts::emptyExpectedRefusesWithoutAsking() {
    m_entry.answers = {QStringLiteral("anything")};
    // An empty expected password refuses outright and never reaches the entry service, even with
    // an answer queued.
    QVERIFY(!Pedir_Password(QStringLiteral("Access"), {}, 2, Clave_Datos()).has_value());
    QVERIFY(m_entry.captions.isEmpty());
}

namespace {

bool runPrompt(RuntimePrompt prompt) {
    switch (prompt) {
    case RuntimePrompt::Check:
        return Comprobar_Password(QStringLiteral("Access to program options"));
    case RuntimePrompt::Navigator:
        return Acceso_Navegador({});
    case RuntimePrompt::ConfidentialFields:
        return Acceso_Campos_Confidenciales();
    }
    // Reached only for a value outside the enumeration.
    return false;
}

} // namespace

void TestPasswordPrompts::runtimePromptsNeedAPassword_data() {
    QTest::addColumn<RuntimePrompt>("prompt");
    QTest::addColumn<bool>("password");
    // Every switch that asks is on, as an options file may keep them after the password went.
    for (const auto& [name, prompt] :
         {std::pair{"check", RuntimePrompt::Check},
          std::pair{"navigator", RuntimePrompt::Navigator},
          std::pair{"confidential fields", RuntimePrompt::ConfidentialFields}}) {
        QTest::addRow("%s, no password", name) << prompt << false;
        QTest::addRow("%s, password set", name) << prompt << true;
    }
}

void TestPasswordPrompts::runtimePromptsNeedAPassword() {
    QFETCH(RuntimePrompt, prompt);
    QFETCH(bool, password);
    if (password)
        Establecer_Password(*passwordTableForm(u"Open sesame"));
    for (const opt::BoolField field :
         {opt::fHayClave, opt::fClaveGeneral, opt::fClaveRestaurar, opt::fClaveOpciones,
          opt::fClavePasswords, opt::fClaveCampos})
        optionsRecord().set(field, true);
    optionsRecord().set(opt::iMinutosClaveCampos, quint8(0));
    m_entry.answers = {std::nullopt}; // the person cancels whatever is asked

    // Without a password nothing is asked and nothing is shown; with one the cancelled
    // question refuses.
    QCOMPARE(runPrompt(prompt), !password);
    // One question when a password is set, since the cancelled answer ends it at once; none
    // without one.
    QCOMPARE(m_entry.asked(), password ? 1 : 0);
    QCOMPARE(m_dialogs.count(), 0);
    QVERIFY(m_warning.shown.isEmpty());
}

void TestPasswordPrompts::confidentialMinutes_data() {
    QTest::addColumn<int>("minutesLater");
    QTest::addColumn<bool>("asks");
    QTest::newRow("9 minutes") << 9 << false;
    QTest::newRow("10 minutes") << 10 << true;
    QTest::newRow("a day") << 1440 << true;
}

void TestPasswordPrompts::confidentialMinutes() {
    QFETCH(int, minutesLater);
    QFETCH(bool, asks);
    Establecer_Password(*passwordTableForm(u"Open sesame"));
    optionsRecord().set(opt::fClaveCampos, true);
    // Opens a ten-minute window after an accepted password.
    optionsRecord().set(opt::iMinutosClaveCampos, quint8(10));

    // Never accepted before: the first action asks.
    m_entry.answers = {QStringLiteral("Open sesame")};
    QVERIFY(Acceso_Campos_Confidenciales());
    QCOMPARE(m_entry.captions.size(), 1);
    QCOMPARE(m_entry.captions.first(), QStringLiteral("Access to confidential fields"));

    // Traced: at 9 minutes the window still holds, so nothing is asked and access is given; at 10
    // minutes or more it has closed, both wrong answers are used up and access is refused, leaving
    // three captions in all.
    m_clock.advanceSeconds(minutesLater * 60);
    m_entry.answers = {QStringLiteral("wrong"), QStringLiteral("wrong")};
    QCOMPARE(Acceso_Campos_Confidenciales(), !asks);
    QCOMPARE(m_entry.captions.size(), asks ? 3 : 1);
}

void TestPasswordPrompts::confidentialWithoutPassword() {
    QVERIFY(optionsRecord().get(opt::fAvisoCamposSinClave));
    m_warning.answer = {true, true}; // accepted, and "do not show again" ticked
    QVERIFY(Acceso_Campos_Confidenciales());
    QCOMPARE(m_warning.shown.size(), 1);
    QCOMPARE(m_warning.shown.first().groupTitle,
             QStringLiteral("Confidential fields not protected"));
    QVERIFY(m_warning.shown.first().offerDontShow);
    // Ticking the box clears the option, so the warning is not offered again.
    QVERIFY(!optionsRecord().get(opt::fAvisoCamposSinClave));

    QVERIFY(Acceso_Campos_Confidenciales()); // the warning is off for good
    QCOMPARE(m_warning.shown.size(), 1);
    QVERIFY(m_entry.captions.isEmpty());
}

void TestPasswordPrompts::navigatorRule_data() {
    // What the options and the opening say; whether it asks the password, warns, and opens.
    QTest::addColumn<bool>("password");
    QTest::addColumn<bool>("clavePasswords");
    QTest::addColumn<bool>("claveGeneral");
    QTest::addColumn<bool>("atStartup");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<bool>("asks");
    QTest::addColumn<bool>("warns");
    QTest::newRow("already visible") << true << true << false << false << true << false << false;
    QTest::newRow("switch on") << true << true << false << false << false << true << false;
    // With the general switch on, an opening at start-up does not ask even though fClavePasswords
    // is on.
    QTest::newRow("at start-up with the general switch")
        << true << true << true << true << false << false << false;
    QTest::newRow("password, switch off")
        << true << false << false << false << false << false << false;
    // Without a password the warning is shown instead of a question; the fake declines it, so the
    // navigator does not open.
    QTest::newRow("no password: warning")
        << false << false << false << false << false << false << true;
}

void TestPasswordPrompts::navigatorRule() {
    QFETCH(bool, password);
    QFETCH(bool, clavePasswords);
    QFETCH(bool, claveGeneral);
    QFETCH(bool, atStartup);
    QFETCH(bool, visible);
    QFETCH(bool, asks);
    QFETCH(bool, warns);
    if (password)
        Establecer_Password(*passwordTableForm(u"Open sesame"));
    optionsRecord().set(opt::fClavePasswords, clavePasswords);
    optionsRecord().set(opt::fClaveGeneral, claveGeneral);
    m_entry.answers = {QStringLiteral("Open sesame")};
    // Declined, with "do not show again" unticked, in the same order as the pair used for the
    // confidential-field warning.
    m_warning.answer = {false, false};
    NavigatorOpening opening;
    opening.atStartup = atStartup;
    opening.alreadyVisible = visible;
    const bool opened = Acceso_Navegador(opening);
    QCOMPARE(m_entry.captions.size(), asks ? 1 : 0);
    QCOMPARE(m_warning.shown.size(), warns ? 1 : 0);
    QCOMPARE(opened, !warns); // the warning was declined
    if (asks)
        QCOMPARE(m_entry.captions.first(), QStringLiteral("Access to Protected Sites"));
}

void TestPasswordPrompts::startupUnlock_data() {
    QTest::addColumn<QList<std::optional<QString>>>("typed");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<int>("asked");
    QTest::addColumn<int>("warnings");
    using Typed = QList<std::optional<QString>>;
    QTest::newRow("right") << Typed{QStringLiteral("Open sesame")} << true << 1 << 0;
    QTest::newRow("wrong, then right")
        << Typed{QStringLiteral("open"), QStringLiteral("Open sesame")} << true << 2 << 1;
    // Two wrong answers use up both tries: the third, right answer is never asked for and the open
    // fails.
    QTest::newRow("two wrong") << Typed{QStringLiteral("a1b2"), QStringLiteral("c3d4"),
                                        QStringLiteral("Open sesame")}
                               << false << 2 << 2;
    // Cancelling ends the unlock after one question; the right password queued after it is never
    // read.
    QTest::newRow("cancelled") << Typed{std::nullopt, QStringLiteral("Open sesame")} << false << 1
                               << 0;
}

void TestPasswordPrompts::startupUnlock() {
    QFETCH(QList<std::optional<QString>>, typed);
    QFETCH(bool, opens);
    QFETCH(int, asked);
    QFETCH(int, warnings);
    QTemporaryDir dir;
    // The table file is created under the table form of the password, which a right answer must
    // reproduce to open it.
    const QByteArray tableForm = passwordTableForm(u"Open sesame")->view().toByteArray();
    QVERIFY(engine::Session::createTableFile(dir.path(), kBdPpal, programTableSchema(kBdPpal),
                                             tableForm)
                .ok());
    m_entry.answers = typed;
    StartupUnlock unlock(kBdPpal);
    engine::Session session;
    // The session hands every password request of the table to the unlock object, so opening the
    // table is what drives the prompts.
    session.setPasswordHandler([&](const engine::PasswordRequest& r) { return unlock(r); });
    engine::Database db(session, kDatabaseName, dir.path());
    engine::Table records(db, kBdPpal);
    const Result<void> opened = records.open();
    QCOMPARE(opened.ok(), opens);
    // A refused unlock comes back as the engine's wrong-password failure; an accepted one keeps
    // the typed table form, which must equal the stored one.
    if (!opens)
        QCOMPARE(opened.failure().code, engine::kWrongPassword);
    else
        QCOMPARE(unlock.typedTableForm().view().toByteArray(), tableForm);
    QCOMPARE(m_entry.captions.size(), asked);
    // Every row asks at least once, so the first caption exists here.
    QCOMPARE(m_entry.captions.first(), QStringLiteral("Access to \"Tovik Passwords\""));
    QCOMPARE(m_dialogs.count(), warnings);
}

QTEST_GUILESS_MAIN(TestPasswordPrompts)
#include "tst_password_prompts.moc"
