/*
 * Exercises the error reporting path: building the text of an error message, classifying
 * exceptions into a kind and a number, showing them through the dialog service, appending entries
 * to the error log file, and hiding registered secrets. Before each test, init points the program
 * data folder at a fresh temporary folder and installs a fake clock, fake host info and scripted
 * dialogs as scoped services. As a result every log entry starts with the same fixed head, and
 * every dialog is recorded instead of shown. Tests then call Tratar_Excepcion or reportFailure and
 * compare the recorded requests with the exact bytes of the log. The reporter returned by
 * errorReporter() is shared across tests, so init also resets its setup and its secrets.
 */
#include "engine/engine_codes.h"
#include "errors/error_log.h"
#include "errors/error_messages.h"
#include "errors/error_reporter.h"
#include "errors/errors.h"
#include "errors/secret_redactor.h"
#include "test_support.h"
#include "util/date_formats.h"
#include "util/message_dialogs.h"
#include "util/program_folders.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>
#include <stdexcept>
#include <system_error>

using namespace tovik;
using tovik::test::readFile;

namespace {

// A dialog service that runs a callback for each request, for the cases a queue of answers
// cannot express (repairing the log between attempts, failing to show).
class CallbackDialogs final : public DialogService {
public:
    // Called for every request, and its return value is the answer; in the retry tests true stands
    // for Yes. It must be assigned before the service is installed, as each test here does.
    std::function<bool(const MessageRequest&)> onShow;
    bool show(const MessageRequest& request) override { return onShow(request); }
};

// The retry question must match this text character for character, in both tests that count the
// prompts.
const QString kRetryText =
    QStringLiteral("Cannot write to the error messages file.?Do you want to retry once more?");

} // namespace

class TestErrorReporter : public QObject {
    Q_OBJECT

private:
    // Recreated in init for every test, so each test starts with no log file; deleting it in
    // cleanup removes the log along with it.
    std::unique_ptr<QTemporaryDir> m_folder;
    test::FakeClock m_clock;
    test::FakeHostInfo m_host;
    test::ScriptedDialogs m_dialogs;
    // Held through unique_ptr so that cleanup can end the scopes in the reverse order of their
    // installation, before the fakes they point at are reused.
    std::unique_ptr<ScopedService<Clock>> m_clockScope;
    std::unique_ptr<ScopedService<HostInfo>> m_hostScope;
    std::unique_ptr<ScopedService<DialogService>> m_dialogScope;

    // The name is fixed; logFileNameDerivesFromTheExecutable checks that errorLogPath resolves to
    // the same path.
    QString logPath() const {
        return m_folder->filePath(QStringLiteral("Tovik-passwords_errores.txt"));
    }
    QByteArray logBytes() const { return readFile(logPath()); }

    // The head that every entry starts with under the fixed clock, the fake host and the time
    // format set in init; it ends in CR LF like every other log line.
    static QByteArray entryHead() {
        return QByteArrayLiteral("***** 24/09/2018 10:30:15   Pc: DESKTOP, Usuario: ana\r\n");
    }

private Q_SLOTS:
    void init() {
        m_folder = std::make_unique<QTemporaryDir>();
        QVERIFY(m_folder->isValid());
        // Sends errorLogPath into the temporary folder.
        setDirectorioDatosPrograma(m_folder->path());
        DateFormats formats;
        // Fixes the time format, so that the head in entryHead carries hours, minutes and seconds.
        formats.longTime = QStringLiteral("HH:mm:ss");
        setProcessDateFormats(formats);
        m_clock.set(QDateTime(QDate(2018, 9, 24), QTime(10, 30, 15)));
        // Reset on every run because logCutsLongNames changes the computer and user names.
        m_host = test::FakeHostInfo();
        // Drops the queued answers and the recorded requests of the previous test.
        m_dialogs.clear();
        m_clockScope = std::make_unique<ScopedService<Clock>>(m_clock);
        m_hostScope = std::make_unique<ScopedService<HostInfo>>(m_host);
        m_dialogScope = std::make_unique<ScopedService<DialogService>>(m_dialogs);
        // Logging back on, since loggingSwitchedOffStillShows turns it off on the shared reporter.
        Configurar_Excepciones(true);
        // Secrets registered in an earlier test would otherwise keep masking text in later ones.
        errorReporter().forgetAllSecrets();
    }

    // Removes the scopes in the reverse order of installation, then deletes the folder together
    // with any log file.
    void cleanup() {
        m_dialogScope.reset();
        m_hostScope.reset();
        m_clockScope.reset();
        m_folder.reset();
    }

    void logFileNameDerivesFromTheExecutable() { QCOMPARE(errorLogPath(), logPath()); }

    // errorKind 3 is an engine error, 2 data access and 1 general, matching the classification
    // rows. An engine key violation shows only its fixed text and drops the message. Some codes
    // add a fixed text that depends on the kind, such as 8709 for data access and 10258 for the
    // engine. Unknown codes add " with the error code N", code 0 adds nothing, and an empty
    // sentence gives way to the generic head.
    void messageText_data() {
        QTest::addColumn<int>("errorKind");
        QTest::addColumn<int>("errorNumber");
        QTest::addColumn<QString>("sentence");
        QTest::addColumn<QString>("expected");

        const QString head = QStringLiteral("Saving.\r\r");
        QTest::newRow("engine key violation: text alone")
            << 3 << 9729 << "Saving." << head + "There is another record with the same key values";
        QTest::newRow("data-access key violation: message + text")
            << 2 << 9729 << "Saving."
            << head + "Msg\r\rThere is another record with the same key values";
        QTest::newRow("engine 8709: default form")
            << 3 << 8709 << "Saving." << head + "Msg\r\r with the error code 8709";
        QTest::newRow("data-access 8709: record not found")
            << 2 << 8709 << "Saving." << head + "Msg\r\rRecord not found";
        QTest::newRow("engine record locked") << 3 << 10258 << "Saving."
                                              << head + "Msg\r\rThis record is being modified by "
                                                        "another user";
        QTest::newRow("data-access record locked: default form")
            << 2 << 10258 << "Saving." << head + "Msg\r\r with the error code 10258";
        QTest::newRow("engine exclusive use")
            << 3 << 11013 << "Saving."
            << head + "Msg\r\rThe database cannot be opened because it is being used by another "
                      "user.";
        QTest::newRow("data-access no write access")
            << 2 << 10501 << "Saving."
            << head + "Msg\r\rYou are not authorized to modify the database";
        QTest::newRow("engine unknown code")
            << 3 << 12345 << "Saving." << head + "Msg\r\r with the error code 12345";
        QTest::newRow("engine code 0: message alone") << 3 << 0 << "Saving." << head + "Msg";
        QTest::newRow("data-access code 0: message alone") << 2 << 0 << "Saving." << head + "Msg";
        QTest::newRow("general with code")
            << 1 << 5 << "Error reading a picture"
            << "Error reading a picture\r\rMsg\r\r with the error code 5";
        QTest::newRow("general without code") << 1 << 0 << "Saving." << head + "Msg";
        QTest::newRow("no sentence") << 1 << 0 << ""
                                     << "The following error has occurred:\r\rMsg";
    }

    void messageText() {
        QFETCH(int, errorKind);
        QFETCH(int, errorNumber);
        QFETCH(QString, sentence);
        QFETCH(QString, expected);
        QCOMPARE(errorMessageText(errorKind, errorNumber, sentence, QStringLiteral("Msg")),
                 expected);
    }

    void messageTextKeepsPercentSignsOfTheMessage() {
        // The %1 and %2 in the message come out unchanged, so placeholders in the message are
        // never substituted.
        QCOMPARE(errorMessageText(1, 7, QString(), QStringLiteral("100%1 done %2")),
                 QStringLiteral("The following error has occurred:\r\r100%1 done %2\r\r with the "
                                "error code 7"));
    }

    // The code column is the input code and errorNumber the expected iCodigo. For a data-access
    // error the first code in the list counts (8709, not 9). A GeneralError keeps any code, even
    // 2, while std::system_error with the file-not-found code from the row name is reported as 0.
    void classification_data() {
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("errorKind");
        QTest::addColumn<int>("errorNumber");

        QTest::newRow("engine error") << "engine" << 9729 << 3 << 9729;
        QTest::newRow("data access, first engine code counts") << "data" << 8709 << 2 << 8709;
        QTest::newRow("data access without engine codes") << "data-plain" << 0 << 2 << 0;
        QTest::newRow("runtime I/O error keeps its code") << "io" << 5 << 1 << 5;
        QTest::newRow("runtime I/O error keeps even code 2") << "io" << 2 << 1 << 2;
        QTest::newRow("system error") << "system" << 13 << 1 << 13;
        QTest::newRow("system error file not found drops the code") << "system" << 2 << 1 << 0;
        QTest::newRow("any other error") << "std" << 0 << 1 << 0;
    }

    void classification() {
        QFETCH(QString, error);
        QFETCH(int, code);
        QFETCH(int, errorKind);
        QFETCH(int, errorNumber);

        std::unique_ptr<std::exception> thrown;
        if (error == QLatin1String("engine"))
            thrown = std::make_unique<EngineError>(code, QStringLiteral("Msg"));
        else if (error == QLatin1String("data"))
            thrown = std::make_unique<DataAccessError>(QStringLiteral("Msg"), QList<int>{code, 9});
        else if (error == QLatin1String("data-plain"))
            thrown = std::make_unique<DataAccessError>(QStringLiteral("Msg"));
        else if (error == QLatin1String("io"))
            thrown = std::make_unique<GeneralError>(QStringLiteral("Msg"), code);
        else if (error == QLatin1String("system"))
            thrown = std::make_unique<std::system_error>(code, std::generic_category(), "Msg");
        else
            thrown = std::make_unique<std::runtime_error>("Msg");

        tExcepcion& reporter = errorReporter();
        // Classification fills iTipo, iCodigo and both message fields on the shared reporter;
        // Reiniciar_Excepcion then sets iTipo back to 0.
        reporter.Clasificar_Excepcion(thrown.get(), QStringLiteral("Doing."));
        QCOMPARE(reporter.iTipo, errorKind);
        QCOMPARE(reporter.iCodigo, errorNumber);
        QCOMPARE(reporter.sMensajeUsuario, QStringLiteral("Doing."));
        // startsWith rather than equality, because std::system_error's what() may add the
        // category's text after the given string.
        QVERIFY(reporter.sMensajeError.startsWith(QLatin1String("Msg")));
        reporter.Reiniciar_Excepcion();
        QCOMPARE(reporter.iTipo, 0);
    }

    // The whole road: shown as an Error notice, then logged byte for byte.
    void reportShowsAndLogsExactBytes() {
        // A GeneralError with code 5 is kind 1, so the shown text carries the sentence, the
        // message and the code.
        Tratar_Excepcion(GeneralError(QStringLiteral("Access denied"), 5),
                         QStringLiteral("Error reading a picture"));

        QCOMPARE(m_dialogs.count(), 1);
        const MessageRequest& shown = m_dialogs.last();
        QCOMPARE(shown.caption, QStringLiteral("Error"));
        QCOMPARE(shown.kind, MessageKind::Error);
        QCOMPARE(shown.buttons, ButtonSet::AcceptOnly);
        QCOMPARE(
            shown.text,
            QStringLiteral("Error reading a picture\r\rAccess denied\r\r with the error code 5"));
        // The entry holds a user message line that keeps the sentence's "\r\r" before its CR LF,
        // then the message, then a code line. That line has a non-ASCII byte, so the log is
        // compared as raw bytes.
        QCOMPARE(logBytes(), entryHead() + "Mensaje de usuario: Error reading a picture\r\r\n"
                                           "Access denied\r\n"
                                           "C\xf3"
                                           "digo de Error: 5\r\n");
        // The reporter is reset after each report, so one report cannot carry its kind into the
        // next.
        QCOMPARE(errorReporter().iTipo, 0);
    }

    void uncaughtErrorHasGenericHeadAndNoSentenceLine() {
        // Existing content must survive, which shows that entries are appended and never overwrite
        // the file.
        QFile existing(logPath());
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.write("earlier\r\n");
        existing.close();

        // With no sentence, the dialog uses the generic head and the log has no user message line.
        // An exception that is not a std::exception, such as this int, is reported as "Unknown
        // error".
        Tratar_Excepcion(std::make_exception_ptr(std::runtime_error("boom")));
        Tratar_Excepcion(std::make_exception_ptr(42));

        QCOMPARE(
            m_dialogs.texts(),
            QStringList({QStringLiteral("The following error has occurred:\r\rboom"),
                         QStringLiteral("The following error has occurred:\r\rUnknown error")}));
        QCOMPARE(logBytes(),
                 "earlier\r\n" + entryHead() + "boom\r\n" + entryHead() + "Unknown error\r\n");
    }

    // A 20-character computer name is cut to its first 15, and a 450-character user name to 399.
    // An entry with an empty sentence and code 0 is the head plus one message line.
    void logCutsLongNames() {
        m_host.computer = QStringLiteral("ABCDEFGHIJKLMNOPQRST");
        m_host.user = QString(450, QLatin1Char('u'));
        const QByteArray bytes = errorLogBytes(errorLogEntry(QString(), QStringLiteral("x"), 0));
        QCOMPARE(bytes, "***** 24/09/2018 10:30:15   Pc: ABCDEFGHIJKLMNO, Usuario: " +
                            QByteArray(399, 'u') + "\r\nx\r\n");
    }

    // answers are queued replies to the retry question, and questions is how many must be asked.
    // Two Yes replies still give only two questions: after the second failed retry, the reporter
    // gives up without another dialog.
    void unwritableLogAsksAtMostTwice_data() {
        QTest::addColumn<QList<bool>>("answers");
        QTest::addColumn<int>("questions");

        QTest::newRow("retry twice, then give up silently") << QList<bool>{true, true} << 2;
        QTest::newRow("no gives up at once") << QList<bool>{false} << 1;
        QTest::newRow("yes then no") << QList<bool>{true, false} << 2;
    }

    void unwritableLogAsksAtMostTwice() {
        QFETCH(QList<bool>, answers);
        QFETCH(int, questions);
        // A folder where the file should be: opening it for appending fails, even as root.
        QVERIFY(QDir().mkpath(logPath()));
        for (const bool answer : answers)
            m_dialogs.answer(answer);

        Tratar_Excepcion(EngineError(9218, QStringLiteral("Disk full")), QStringLiteral("Saving."));

        // One error dialog first, then one question for each retry.
        QCOMPARE(m_dialogs.count(), 1 + questions);
        QCOMPARE(m_dialogs.requests().first().kind, MessageKind::Error); // shown before logging
        // Every question is a system box with Yes and No, asking the same thing.
        for (int i = 1; i <= questions; ++i) {
            const MessageRequest& asked = m_dialogs.requests().at(i);
            QVERIFY(asked.systemBox);
            QCOMPARE(asked.text, kRetryText);
            QCOMPARE(asked.caption, QStringLiteral("Writing error message to file"));
            QCOMPARE(asked.buttons, ButtonSet::YesNo);
            QCOMPARE(asked.kind, MessageKind::Confirmation);
        }
        QCOMPARE(errorReporter().iTipo, 0);
    }

    // At the first retry question the callback removes the folder that blocks the log and answers
    // Yes, so the next write succeeds. Exactly one question is asked, and the log holds the entry
    // with no user message line, since no sentence was given.
    void retryWritesOnceTheLogCanBeWritten() {
        QVERIFY(QDir().mkpath(logPath()));
        CallbackDialogs dialogs;
        int asked = 0;
        dialogs.onShow = [&](const MessageRequest& request) {
            if (request.systemBox) {
                ++asked;
                QDir(logPath()).removeRecursively(); // the user fixed it before answering Yes
            }
            return true;
        };
        ScopedService<DialogService> scope(dialogs);

        Tratar_Excepcion(EngineError(9218, QStringLiteral("Disk full")));

        QCOMPARE(asked, 1);
        QCOMPARE(logBytes(), entryHead() + "Disk full\r\nC\xf3"
                                           "digo de Error: 9218\r\n");
    }

    // With claims true the filter takes the error, and nothing is shown or logged; with false the
    // error goes the usual way.
    void filterClaimsTheError_data() {
        QTest::addColumn<bool>("claims");
        QTest::newRow("claimed: nothing shown or logged") << true;
        QTest::newRow("declined: reported as usual") << false;
    }

    void filterClaimsTheError() {
        QFETCH(bool, claims);
        int seenCode = -1;
        // The filter receives the thrown error itself; seenCode proves the EngineError reached it
        // with its code intact.
        Configurar_Excepciones(true, [&](const std::exception* error) {
            const auto* engine = dynamic_cast<const EngineError*>(error);
            seenCode = engine ? engine->code() : 0;
            return claims;
        });

        Tratar_Excepcion(EngineError(10258, QStringLiteral("Locked")), QStringLiteral("Editing."));

        QCOMPARE(seenCode, 10258);
        QCOMPARE(m_dialogs.count(), claims ? 0 : 1);
        // The log file exists only when the error went through the usual path.
        QCOMPARE(QFile::exists(logPath()), !claims);
        QCOMPARE(errorReporter().iTipo, 0);
    }

    void loggingSwitchedOffStillShows() {
        // With logging off, the error is still shown but no log file is created.
        Configurar_Excepciones(false);
        Tratar_Excepcion(std::runtime_error("boom"), QStringLiteral("Doing."));
        QCOMPARE(m_dialogs.count(), 1);
        QVERIFY(!QFile::exists(logPath()));
    }

    void failingDialogStillLogsAndNeverThrows() {
        // The dialog throws; Tratar_Excepcion must contain it and still write the entry, otherwise
        // the exception would escape and fail the test.
        CallbackDialogs dialogs;
        dialogs.onShow = [](const MessageRequest&) -> bool { throw std::runtime_error("no"); };
        ScopedService<DialogService> scope(dialogs);

        Tratar_Excepcion(std::runtime_error("boom"), QStringLiteral("Doing."));

        QCOMPARE(logBytes(), entryHead() + "Mensaje de usuario: Doing.\r\r\nboom\r\n");
        QCOMPARE(errorReporter().iTipo, 0);
    }

    // reportFailure builds its text like an engine error: 9729 replaces the message with the fixed
    // key text, 10258 appends the locked text, and 0 shows the message alone. kDroppedQuietly
    // shows and logs nothing.
    void failuresOfRoutines_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("shown");
        QTest::newRow("engine key violation")
            << 9729 << "Saving\r\rThere is another record with the same key values";
        QTest::newRow("engine record locked")
            << 10258 << "Saving\r\rlocked\r\rThis record is being modified by another user";
        QTest::newRow("no code") << 0 << "Saving\r\rlocked";
        QTest::newRow("dropped quietly") << engine::kDroppedQuietly << "";
        // Only that one code is dropped: any other failure, whatever its number, is shown.
        QTest::newRow("another negative code") << -2 << "Saving\r\rlocked";
    }

    void failuresOfRoutines() {
        QFETCH(int, code);
        QFETCH(QString, shown);
        reportFailure(Failure{QStringLiteral("locked"), code}, QStringLiteral("Saving"));
        // An empty expected text marks the dropped case: no dialog, and nothing in the log.
        if (shown.isEmpty()) {
            QCOMPARE(m_dialogs.count(), 0);
            QVERIFY(logBytes().isEmpty());
            return;
        }
        QCOMPARE(m_dialogs.count(), 1);
        QCOMPARE(m_dialogs.last().text, shown);
    }

    void registeredSecretsNeverReachTheScreenOrTheLog() {
        tExcepcion& reporter = errorReporter();
        // One text secret and one byte secret; the assertions check that the byte secret stays
        // hidden both in its hex spelling and in its text spelling.
        reporter.registerSecret(QStringLiteral("Pa55-w0rd"));
        reporter.registerSecret(QByteArray("\xf1"
                                           "ame\x01",
                                           5)); // any byte, as a key may be

        Tratar_Excepcion(
            EngineError(26, QStringLiteral("Wrong key Pa55-w0rd (x'f1616d6501', \u00f1ame\u0001)")),
            QStringLiteral("Opening with Pa55-w0rd"));

        const QString shown = m_dialogs.last().text;
        const QByteArray logged = logBytes();
        QVERIFY2(!shown.contains(QLatin1String("Pa55")), qPrintable(shown));
        QVERIFY(!shown.contains(QLatin1String("f1616d6501")));
        QVERIFY(!shown.contains(QStringLiteral("\u00f1ame")));
        // Each occurrence becomes exactly six stars whatever its length, including the one inside
        // the sentence.
        QCOMPARE(shown, QStringLiteral("Opening with ******\r\rWrong key ****** (x'******', ******)"
                                       "\r\r with the error code 26"));
        QVERIFY(!logged.contains("Pa55"));
        QVERIFY(!logged.contains("f1616d6501"));
        QVERIFY(!logged.contains("\xf1"
                                 "ame"));
        // The log gets the redacted sentence too.
        QVERIFY(logged.contains("Mensaje de usuario: Opening with ******\r\r\n"));

        // Once forgotten, the secret is shown again in full.
        reporter.forgetSecret(QStringLiteral("Pa55-w0rd"));
        Tratar_Excepcion(GeneralError(QStringLiteral("Pa55-w0rd")));
        QCOMPARE(m_dialogs.last().text,
                 QStringLiteral("The following error has occurred:\r\rPa55-w0rd"));
    }

    void redactor_data() {
        QTest::addColumn<QStringList>("registered");
        QTest::addColumn<QStringList>("forgotten");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");

        // Replacement is always six stars. When one secret lies inside another, the longer one is
        // hidden whole, with no leftover. A secret registered twice stays hidden until it has been
        // forgotten as many times. An empty secret is ignored, so it never matches.
        QTest::newRow("every occurrence") << QStringList{"abc"} << QStringList{} << "abc-abc"
                                          << "******-******";
        QTest::newRow("a secret inside a longer one leaves no part")
            << QStringList{"abc", "abcdef"} << QStringList{} << "xabcdefx"
            << "x******x";
        QTest::newRow("registered twice, forgotten once: still hidden")
            << QStringList{"abc", "abc"} << QStringList{"abc"} << "abc"
            << "******";
        QTest::newRow("forgotten") << QStringList{"abc"} << QStringList{"abc"} << "abc"
                                   << "abc";
        QTest::newRow("empty secret ignored") << QStringList{""} << QStringList{} << "abc"
                                              << "abc";
    }

    void redactor() {
        QFETCH(QStringList, registered);
        QFETCH(QStringList, forgotten);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        // A standalone redactor, so these rows do not touch the shared reporter's secrets.
        SecretRedactor redactor;
        for (const QString& secret : registered)
            redactor.registerSecret(secret);
        for (const QString& secret : forgotten)
            redactor.forgetSecret(secret);
        QCOMPARE(redactor.redact(text), expected);
    }
};

QTEST_GUILESS_MAIN(TestErrorReporter)
#include "tst_error_reporter.moc"
