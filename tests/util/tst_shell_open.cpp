/*
 * Checks how Abrir_Documento turns a typed target into a URL and decides whether to open it at
 * once or ask first, with the platform opener and message dialogs replaced by recording doubles.
 * RecordingOpener stores every URL it is given and answers with accept, while ScriptedDialogs
 * records each message shown and replays answers queued with answer(). Both are members of the
 * test object, so init resets them before every test function. Each test then installs them
 * through ScopedService before it calls Abrir_Documento.
 */
#include "test_support.h"
#include "util/message_dialogs.h"
#include "util/shell_open.h"

#include <QTemporaryDir>
#include <QTest>

using namespace tovik;

namespace {

// Stands in for the shell opener: nothing is launched, each requested URL is appended to opened,
// and the call reports accept, so a test can act as a desktop that fails to open anything.
class RecordingOpener final : public ShellOpener {
public:
    QList<QUrl> opened;
    bool accept = true;
    bool open(const QUrl& target) override {
        opened.append(target);
        return accept;
    }
};

} // namespace

class TstShellOpen : public QObject {
    Q_OBJECT

private:
    RecordingOpener m_opener;
    test::ScriptedDialogs m_dialogs;

private Q_SLOTS:
    // QtTest runs init before each test function; without it, URLs, a false accept or queued
    // answers left by one test would leak into the next.
    void init() {
        m_opener.opened.clear();
        m_opener.accept = true;
        m_dialogs.clear();
    }

    void mailtoRule_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("expected");
        QTest::newRow("address") << "ana@example.com"
                                 << "mailto:ana@example.com";
        QTest::newRow("address with blanks") << "  ana@example.com "
                                             << "mailto:ana@example.com";
        QTest::newRow("already mailto") << "mailto:ana@example.com"
                                        << "mailto:ana@example.com";
        QTest::newRow("mailto in capitals") << "MAILTO:ana@example.com"
                                            << "MAILTO:ana@example.com";
        QTest::newRow("web address with @ in its path") << "https://example.com/@ana"
                                                        << "https://example.com/@ana";
        QTest::newRow("http in capitals") << "HTTP://x.org/u@v"
                                          << "HTTP://x.org/u@v";
        QTest::newRow("ftp with a user") << "ftp://ana@files.example.com"
                                         << "ftp://ana@files.example.com";
        QTest::newRow("no @") << "www.example.com"
                              << "www.example.com";
    }
    void mailtoRule() {
        QFETCH(QString, target);
        QTEST(withMailtoRule(target), "expected");
    }

    void opensAddressesDirectly_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QUrl>("url");
        QTest::newRow("e-mail") << "ana@example.com" << QUrl("mailto:ana@example.com");
        QTest::newRow("mailto in capitals")
            << "MAILTO:ana@example.com" << QUrl("MAILTO:ana@example.com");
        QTest::newRow("web address with @")
            << "https://example.com/@ana" << QUrl("https://example.com/@ana");
        QTest::newRow("no scheme") << "www.example.com" << QUrl("http://www.example.com");
        QTest::newRow("host and port") << "example.com:8080/x" << QUrl("http://example.com:8080/x");
        QTest::newRow("ftp") << "ftp://files.example.com" << QUrl("ftp://files.example.com");
    }
    void opensAddressesDirectly() {
        QFETCH(QString, target);
        QFETCH(QUrl, url);
        ScopedService<ShellOpener> opener(m_opener);
        ScopedService<DialogService> dialogs(m_dialogs);
        QVERIFY(Abrir_Documento(target));
        QCOMPARE(m_opener.opened, QList<QUrl>{url});
        QCOMPARE(m_dialogs.count(), 0);
    }

    // The same file is reached three ways; the relative row keeps the bare name, which
    // Abrir_Documento resolves against the folder passed as its second argument.
    void localFilesAskFirst_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("relative");
        QTest::newRow("absolute path") << "doc.pdf" << false;
        QTest::newRow("name in the working folder") << "doc.pdf" << true;
        QTest::newRow("file url") << "file://%1" << false;
    }
    void localFilesAskFirst() {
        QFETCH(QString, target);
        QFETCH(bool, relative);
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("doc.pdf"));
        QVERIFY(test::writeFile(file, "%PDF"));
        // Absolute rows get the full path, while the file url row keeps its %1 placeholder, which
        // the arg call below fills with the path.
        if (!relative && !target.contains(QLatin1Char('%')))
            target = file;
        target = target.arg(file);
        ScopedService<ShellOpener> opener(m_opener);
        ScopedService<DialogService> dialogs(m_dialogs);

        // The first scripted answer declines and the second accepts, so the same target is refused
        // once and then opened.
        m_dialogs.answer({false, true});
        QVERIFY(!Abrir_Documento(target, folder.path()));
        QVERIFY(m_opener.opened.isEmpty());
        QCOMPARE(m_dialogs.count(), 1);
        QCOMPARE(m_dialogs.last().kind, MessageKind::Warning);
        // The dialog's default must be the other choice, and its text must name the full path of
        // the file even for the relative and url forms.
        QVERIFY(m_dialogs.last().defaultIsOther);
        QVERIFY(m_dialogs.last().text.contains(file));

        QVERIFY(Abrir_Documento(target, folder.path()));
        QCOMPARE(m_opener.opened, QList<QUrl>{QUrl::fromLocalFile(file)});
    }

    // An smb target is neither opened nor dropped silently: one dialog is shown, and with no
    // answer queued the call returns false.
    void unusualSchemesAskFirst() {
        ScopedService<ShellOpener> opener(m_opener);
        ScopedService<DialogService> dialogs(m_dialogs);
        QVERIFY(!Abrir_Documento(QStringLiteral("smb://server/share")));
        QCOMPARE(m_dialogs.count(), 1);
        QVERIFY(m_opener.opened.isEmpty());
    }

    void reportsTheRealOutcome() {
        ScopedService<ShellOpener> opener(m_opener);
        ScopedService<DialogService> dialogs(m_dialogs);
        // The opener refuses, so Abrir_Documento has to pass on the opener's result rather than
        // report success, and it must show one warning that quotes the target.
        m_opener.accept = false;
        QVERIFY(!Abrir_Documento(QStringLiteral("https://example.com")));
        QCOMPARE(m_opener.opened.size(), 1);
        // A desktop without a browser: the user is told on screen, not only on standard error.
        QCOMPARE(m_dialogs.count(), 1);
        QCOMPARE(m_dialogs.last().kind, MessageKind::Warning);
        QVERIFY(m_dialogs.last().text.startsWith(
            QStringLiteral("\"https://example.com\" could not be opened")));
        // A blank target is rejected before any URL is built, so neither the opener's list nor the
        // dialog count changes.
        QVERIFY(!Abrir_Documento(QStringLiteral("   ")));
        QCOMPARE(m_opener.opened.size(), 1);
        QCOMPARE(m_dialogs.count(), 1);
    }
};

QTEST_GUILESS_MAIN(TstShellOpen)
#include "tst_shell_open.moc"
