/*
 * Tests offerPasswordAtStart, the start-up offer to protect unprotected data with a password. It
 * covers when the warning appears, what closing it does to the options, and how entering a
 * password re-keys the main and blob tables before the runtime-security question is asked. The
 * warning, the new-password entry and the message dialogs are scripted services installed in init
 * and removed in cleanup in reverse order. Checks on the tables run in separate processes. The
 * test binary relaunches itself with --child, either to report by exit code whether a key opens a
 * table, or to hold a table open or locked so that re-keying it fails.
 */
#include "data/catalogue.h"
#include "data/modulo_datos.h"
#include "data/password_offer.h"
#include "data_folder_fixture.h"
#include "engine/database.h"
#include "engine/session.h"
#include "engine/table.h"
#include "errors/optional_warning.h"
#include "options/options_store.h"
#include "security/builtin_values.h"
#include "security/password_prompts.h"
#include "security/program_password.h"
#include "security/table_keys.h"
#include "table_keys_fixture.h"
#include "test_support.h"
#include "util/message_dialogs.h"
#include "util/program_folders.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>
#include <functional>
#include <iostream>

using namespace tovik;
using namespace Qt::StringLiterals;

namespace {

// Caption of the runtime-security question; the watch hook uses it to pick out that question.
const QString kSecurityCaption = QStringLiteral("Security while the program is running");

// The child side: another program holding a table of the folder ("open" keeps it open, "lock"
// locks it as well) until its standard input closes; or a fresh process that says by its exit
// code whether the table opens with one key ("opens").
int runChild(const QStringList& args) {
    const QString role = args.value(1);
    const QString folder = args.value(2);
    const QString table = args.value(3);
    // Only the opens role takes a key, given in hex. The holding roles use the built-in key, which
    // the tables are under before any change.
    const QByteArray key = role == QLatin1String("opens")
                               ? QByteArray::fromHex(args.value(4).toLatin1())
                               : builtinTableKey().view().toByteArray();
    engine::Session session;
    session.addPassword(key);
    engine::Database db(session, QStringLiteral("Child"), folder);
    engine::Table held(db, table);
    // Exit code 1 tells the parent the table did not open; for the opens role, exit code 0 means
    // it did.
    if (!held.open())
        return 1;
    if (role == QLatin1String("opens"))
        return 0;
    if (role == QLatin1String("lock") && !held.lockTable())
        return 1;
    // The parent waits for this line, so the table is held by the time it goes on. The child then
    // blocks until the parent closes its standard input.
    std::cout << "ready" << std::endl;
    std::string line;
    std::getline(std::cin, line);
    return 0;
}

// Runs a holding child for the life of the object. ready() is true only if the child printed
// "ready" within 20 seconds.
class Child {
public:
    explicit Child(const QStringList& args) {
        m_process.start(QCoreApplication::applicationFilePath(), QStringList{"--child"} + args);
        // Reads whatever output has arrived once data is available, and requires it to begin with
        // "ready".
        m_ready = m_process.waitForReadyRead(20000) &&
                  m_process.readAllStandardOutput().startsWith("ready");
    }
    ~Child() { end(); }
    bool ready() const { return m_ready; }
    // Closing the write channel ends the child's getline. A child still running after five seconds
    // is killed and then waited for again.
    void end() {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(5000);
    }

private:
    QProcess m_process;
    bool m_ready = false;
};

// Whether a fresh process that knows only this key opens the table.
bool opensWithKey(const QString& table, QByteArrayView key) {
    // Only a normal exit with code 0 counts as opened; a timeout, a crash or code 1 counts as not
    // opened.
    QProcess process;
    process.start(QCoreApplication::applicationFilePath(),
                  {"--child", "opens", Directorio_Bases_Datos(), table,
                   QString::fromLatin1(key.toByteArray().toHex())});
    return process.waitForFinished(20000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

// Whether one of the keys of the password (empty: the built-in one) opens the table in a fresh
// process.
bool opensWith(const QString& table, const QString& password) {
    // A password can yield several keys. The table counts as opening if any one of them does, each
    // tried in its own process.
    const std::vector<SecretBytes> keys = test::keysOf(Directorio_Bases_Datos(), password);
    return std::any_of(keys.begin(), keys.end(),
                       [&](const SecretBytes& key) { return opensWithKey(table, key); });
}

// Password prompt that counts how often it is asked. It returns the scripted answer as UTF-8
// bytes, or nothing, which acts as a cancel.
class ScriptedNewPassword final : public NewPasswordEntry {
public:
    std::optional<QString> answer;
    int asked = 0;
    std::optional<SecretBytes> ask() override {
        ++asked;
        if (!answer)
            return std::nullopt;
        return secretUtf8(*answer);
    }
};

// The scripted dialogs, with a look at the world when a given question is asked.
class WatchingDialogs final : public DialogService {
public:
    test::ScriptedDialogs script;
    std::function<void(const MessageRequest&)> watch;
    // The watch runs before the scripted answer, so it sees the tables as they are when the
    // question appears.
    bool show(const MessageRequest& request) override {
        if (watch)
            watch(request);
        return script.show(request);
    }
};

} // namespace

class TestPasswordOffer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void notOffered_data();
    void notOffered();
    void closingTheWarning_data();
    void closingTheWarning();
    void enteringAPasswordReencryptsFirst_data();
    void enteringAPasswordReencryptsFirst();
    void failedReencryptionChangesNothing_data();
    void failedReencryptionChangesNothing();

private:
    QString optionsPath() const { return m_data->optionsPath(); }

    std::unique_ptr<test::DataFolderFixture> m_data;
    WatchingDialogs m_dialogs;
    test::ScriptedWarning m_warning;
    ScriptedNewPassword m_newPassword;
    std::unique_ptr<ScopedService<DialogService>> m_dialogScope;
    std::unique_ptr<ScopedService<OptionalWarningService>> m_warningScope;
    std::unique_ptr<ScopedService<NewPasswordEntry>> m_newPasswordScope;
};

// Reading the options creates the file, so tests can compare its bytes later. The scripted
// services are reset before being reinstalled, so no answer or watch carries over from the
// previous test.
void TestPasswordOffer::init() {
    m_data = std::make_unique<test::DataFolderFixture>();
    QVERIFY(m_data->createInitialTables().ok());
    bool upgraded = false;
    bool obsolete = false;
    QVERIFY(Leer_Opciones(upgraded, obsolete).ok()); // the file exists from now on
    m_dialogs.script.clear();
    m_dialogs.watch = {};
    m_warning = test::ScriptedWarning();
    m_newPassword = ScriptedNewPassword();
    m_dialogScope = std::make_unique<ScopedService<DialogService>>(m_dialogs);
    m_warningScope = std::make_unique<ScopedService<OptionalWarningService>>(m_warning);
    m_newPasswordScope = std::make_unique<ScopedService<NewPasswordEntry>>(m_newPassword);
}

// Scopes are removed in reverse order of installation, before the data folder goes.
void TestPasswordOffer::cleanup() {
    m_newPasswordScope.reset();
    m_warningScope.reset();
    m_dialogScope.reset();
    m_data.reset();
}

// Either a known password or a warning already turned off keeps the offer from appearing.
void TestPasswordOffer::notOffered_data() {
    QTest::addColumn<bool>("password");
    QTest::addColumn<bool>("warningOn");
    QTest::newRow("a password is known") << true << true;
    QTest::newRow("the warning is off") << false << false;
}

void TestPasswordOffer::notOffered() {
    QFETCH(bool, password);
    QFETCH(bool, warningOn);
    if (password)
        Establecer_Password(*passwordTableForm(u"Known1"));
    optionsRecord().set(opt::fAvisoDatosInseguros, warningOn);
    // The warning answer is a pair: whether to accept, and whether the don't-show box is ticked.
    // Accept answers are set so that any prompt shown would appear in the counts.
    m_warning.answer = {true, false};
    m_newPassword.answer = QStringLiteral("Nueva1");
    TFormModuloDatos module;

    QVERIFY(!offerPasswordAtStart(module));
    QVERIFY(m_warning.shown.isEmpty());
    QCOMPARE(m_newPassword.asked, 0);
    QCOMPARE(m_dialogs.script.count(), 0);
}

void TestPasswordOffer::closingTheWarning_data() {
    QTest::addColumn<bool>("ticked");
    QTest::newRow("check box ticked: never again") << true;
    QTest::newRow("check box clear: shown next time") << false;
}

void TestPasswordOffer::closingTheWarning() {
    QFETCH(bool, ticked);
    // Snapshot of the options file, used to show the offer does not write it.
    const QByteArray optionsFile = test::readFile(optionsPath());
    m_warning.answer = {false, ticked};
    TFormModuloDatos module;

    QVERIFY(!offerPasswordAtStart(module));

    QCOMPARE(m_warning.shown.size(), 1);
    const OptionalWarning& shown = m_warning.shown.first();
    QCOMPARE(shown.caption, QStringLiteral("Security warning"));
    QCOMPARE(shown.captionSuffix, Nombre_Programa());
    QCOMPARE(shown.groupTitle, QStringLiteral("Program data security"));
    QVERIFY(shown.message.startsWith(QStringLiteral(
        "Currently, program data is not protected by a password. This means that anyone with "
        "access to your computer could run this program and see the information contained in "
        "it.\r\rIf you wish to keep")));
    QCOMPARE(shown.acceptCaption, QStringLiteral("&Enter a password"));
    QCOMPARE(shown.cancelCaption, QStringLiteral("&Close this dialog"));
    QVERIFY(!shown.cancelIsDefault);
    QVERIFY(shown.offerDontShow);
    QCOMPARE(shown.dontShowCaption, QStringLiteral("&No volver a mostrar este mensaje"));
    // Ticking the box turns the warning off in memory only.
    QCOMPARE(optionsRecord().get(opt::fAvisoDatosInseguros), !ticked);
    QCOMPARE(m_newPassword.asked, 0);
    QCOMPARE(test::readFile(optionsPath()), optionsFile); // written at exit, as every option

    // Accepting, then cancelling the new password, changes nothing either.
    m_warning.answer = {true, false};
    m_newPassword.answer = std::nullopt;
    // The warning is turned back on so the second offer shows it again.
    optionsRecord().set(opt::fAvisoDatosInseguros, true);
    QVERIFY(!offerPasswordAtStart(module));
    QCOMPARE(m_newPassword.asked, 1);
    QVERIFY(!Hay_Password_Programa());
    QVERIFY(!optionsRecord().get(opt::fClaveGeneral));
    QCOMPARE(m_dialogs.script.count(), 0);
    QCOMPARE(test::readFile(optionsPath()), optionsFile);
}

void TestPasswordOffer::enteringAPasswordReencryptsFirst_data() {
    QTest::addColumn<bool>("othersUseIt");
    QTest::newRow("others can use the computer") << true;
    QTest::newRow("nobody else uses it") << false;
}

void TestPasswordOffer::enteringAPasswordReencryptsFirst() {
    QFETCH(bool, othersUseIt);
    TFormModuloDatos module;
    QVERIFY(module.Abrir_Bases_Datos_Permanentes(true));
    m_warning.answer = {true, false};
    m_newPassword.answer = QStringLiteral("Nueva1");
    // Expected stored form of the new password, compared with the program's after the offer.
    const QByteArray newForm = passwordTableForm(u"Nueva1")->view().toByteArray();
    // By the time the question comes, the tables are under the new password already.
    bool tablesChangedFirst = false;
    // Checks both tables at the moment the question appears, in child processes, so they must
    // already be re-keyed before the user is asked.
    m_dialogs.watch = [&](const MessageRequest& request) {
        if (request.caption == kSecurityCaption)
            tablesChangedFirst =
                opensWith(kBdPpal, u"Nueva1"_s) && opensWith(kBdBlobs, u"Nueva1"_s);
    };
    m_dialogs.script.answer(othersUseIt);
    bool modulesClosed = false;

    // The callback sets modulesClosed, and the test requires it to have run during the offer.
    const test::ClosingModuleWindows modules([&] { modulesClosed = true; });
    QVERIFY(offerPasswordAtStart(module));

    QVERIFY(modulesClosed);
    QVERIFY(tablesChangedFirst);
    QCOMPARE(m_dialogs.script.count(), 1);
    const MessageRequest& question = m_dialogs.script.last();
    QCOMPARE(question.caption, kSecurityCaption);
    QCOMPARE(question.text,
             QStringLiteral(
                 "Can other people get access to this computer?\r\rIf you answer \"Yes\" "
                 "the program will activate security options to protect data while it is "
                 "running, in order to prevent other people from accessing the data if you leave "
                 "the computer without closing the program.\r\rIf you answer \"No\", runtime "
                 "security options will not be activated, but you can activate them at any time "
                 "in the program's Options dialog.\r\rIn both cases, your data will be well "
                 "protected when the program is closed."));
    QCOMPARE(question.buttons, ButtonSet::YesNo);
    QVERIFY(!question.defaultIsOther); // "Yes" by default

    // Only the new password opens the protected tables; the others keep the built-in one.
    for (const QString& table : {kBdPpal, kBdBlobs}) {
        QVERIFY(opensWith(table, u"Nueva1"_s));
        QVERIFY(!opensWith(table, QString()));
    }
    QVERIFY(opensWith(kBdGrupos, QString()));
    QCOMPARE(Password_Tabla_Programa().view().toByteArray(), newForm);
    // The blob table is open again after being re-keyed.
    QVERIFY(module.TblBlobs.isOpen());

    // The options file holds the password flag, the start-up switch and the answer.
    OptionsStore written(optionsPath());
    bool upgraded = false;
    bool obsolete = false;
    QVERIFY(written.Leer_Opciones(upgraded, obsolete).ok());
    const OptionsRecord& o = written.record();
    QVERIFY(o.get(opt::fHayClave));
    QVERIFY(o.get(opt::fClaveGeneral));
    // The four runtime switches follow the Yes/No answer, while fClaveGeneral is set either way.
    for (const opt::BoolField field :
         {opt::fClaveRestaurar, opt::fClavePasswords, opt::fClaveCampos, opt::fClaveSeguridad})
        QCOMPARE(o.get(field), othersUseIt);
    QVERIFY(!o.get(opt::fClaveOpciones)); // not among the runtime switches the question sets
    // The password text itself must not appear in the options file.
    QVERIFY(!test::readFile(optionsPath()).contains("Nueva1"));
}

void TestPasswordOffer::failedReencryptionChangesNothing_data() {
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("table");
    // The lock role locks the main table. The open role only holds the blob store open, which is
    // enough to make rewriting it fail.
    QTest::newRow("main table locked by another program") << "lock" << kBdPpal;
    // The main table is re-encrypted first and must be put back.
    QTest::newRow("blob store open in another program") << "open" << kBdBlobs;
}

void TestPasswordOffer::failedReencryptionChangesNothing() {
    QFETCH(QString, role);
    QFETCH(QString, table);
    TFormModuloDatos module;
    QVERIFY(module.Abrir_Bases_Datos_Permanentes(true));
    const QByteArray optionsFile = test::readFile(optionsPath());
    // Copy of the options in memory, compared after the failure.
    const OptionsRecord before = optionsRecord();
    m_warning.answer = {true, false};
    m_newPassword.answer = QStringLiteral("Nueva1");
    {
        // The child holds the table only inside this block; its destructor releases it before the
        // tables are checked.
        Child other({role, Directorio_Bases_Datos(), table});
        QVERIFY(other.ready());
        QVERIFY(!offerPasswordAtStart(module));
    }

    // Reported, and no security question after it.
    QCOMPARE(m_dialogs.script.count(), 1);
    QCOMPARE(m_dialogs.script.last().kind, MessageKind::Error);
    QVERIFY(
        m_dialogs.script.last().text.contains(QStringLiteral("old password is still in force")));
    QVERIFY(!Hay_Password_Programa());
    QCOMPARE(test::readFile(optionsPath()), optionsFile);
    // Neither the options in memory nor the file may change.
    QVERIFY(optionsRecord() == before);
    for (const QString& name : {kBdPpal, kBdBlobs}) {
        QVERIFY(opensWith(name, QString()));
        QVERIFY(!opensWith(name, u"Nueva1"_s));
    }
    QVERIFY(module.TblBlobs.isOpen()); // the tables are open again
}

// With --child the binary runs as the helper process. Otherwise it runs the suite, passing the
// full argv to qExec.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.value(0) == QLatin1String("--child"))
        return runChild(args);
    TestPasswordOffer suite;
    return QTest::qExec(&suite, argc, argv);
}

#include "tst_password_offer.moc"
