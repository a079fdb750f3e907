/*
 * Tests the autostart entry written under XDG_CONFIG_HOME, which points at a temporary folder for
 * the whole run. It checks how an executable path is quoted for the Exec line, and that setting 1
 * writes the entry with mode 0600 while 0 or 2 remove it. It also checks that a run-once entry
 * goes at the next start while a regular one stays, and that a failed write names the entry's
 * path. init deletes the entry before each test, so every test starts without one.
 */
#include "shell/autostart.h"
#include "test_support.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace tovik;

class TstAutostart : public QObject {
    Q_OBJECT

private:
    // Used as the configuration home by every test, and deleted with the test object.
    QTemporaryDir m_config;
    // A path with a space in it, so every Exec line written from it shows the quoting.
    const QString m_executable = QStringLiteral("/opt/Tovik Passwords/bin/tovik-passwords");

    // The entry file's bytes exactly as they are on disk.
    static QByteArray entry() { return test::readFile(autostartEntryPath()); }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_config.isValid());
        // Set before any path is asked for, so the entry lands in the temporary folder; the
        // comparison shows the path is built from this variable plus
        // autostart/tovik-passwords.desktop.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
        QCOMPARE(autostartEntryPath(),
                 m_config.filePath(QStringLiteral("autostart/tovik-passwords.desktop")));
    }
    void init() { QFile::remove(autostartEntryPath()); }

    // The expected texts are C++ literals, so each backslash in the file appears doubled here. In
    // the file, a double quote, dollar or backquote gets two backslashes before it, a backslash
    // becomes four, a percent becomes %%, and a line break becomes a backslash and n. Plain and
    // blank paths are only wrapped in quotes.
    void execArgument_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("written");
        QTest::newRow("plain") << "/usr/bin/tovik-passwords"
                               << "\"/usr/bin/tovik-passwords\"";
        QTest::newRow("blank") << "/opt/My Apps/tp"
                               << "\"/opt/My Apps/tp\"";
        QTest::newRow("double quote") << "/opt/a\"b/tp"
                                      << "\"/opt/a\\\\\"b/tp\"";
        QTest::newRow("dollar and backquote") << "/opt/$x`y/tp"
                                              << "\"/opt/\\\\$x\\\\`y/tp\"";
        QTest::newRow("backslash") << "/opt/a\\b/tp"
                                   << "\"/opt/a\\\\\\\\b/tp\"";
        QTest::newRow("percent") << "/opt/100%/tp"
                                 << "\"/opt/100%%/tp\"";
        QTest::newRow("line break") << "/opt/a\nb/tp"
                                    << "\"/opt/a\\nb/tp\"";
    }
    void execArgument() {
        QFETCH(QString, path);
        QFETCH(QString, written);
        QCOMPARE(desktopExecArgument(path), written);
    }

    void settingOneWritesTheEntryAndZeroOrTwoRemoveIt_data() {
        QTest::addColumn<int>("off");
        QTest::newRow("0") << 0;
        QTest::newRow("2") << 2;
    }
    // Writes the entry and checks its keys and its 0600 mode, then removes it with the off value
    // of the row. The second removal, with nothing left to remove, must still succeed.
    void settingOneWritesTheEntryAndZeroOrTwoRemoveIt() {
        QFETCH(int, off);
        QVERIFY(applyAutostartSetting(1, m_executable));
        const QByteArray text = entry();
        QVERIFY(text.startsWith("[Desktop Entry]\n"));
        QVERIFY(text.contains("\nType=Application\n"));
        QVERIFY(text.contains("\nExec=\"/opt/Tovik Passwords/bin/tovik-passwords\"\n"));
        QVERIFY(!text.contains(kRunOnceKey));
        // Owner read and write only.
        QCOMPARE(test::modeOf(autostartEntryPath()), 0600);
        // Applying the options again changes nothing and fails nothing.
        QVERIFY(applyAutostartSetting(1, m_executable));
        QCOMPARE(entry(), text);

        QVERIFY(applyAutostartSetting(off, m_executable));
        QVERIFY(!QFileInfo::exists(autostartEntryPath()));
        QVERIFY(applyAutostartSetting(off, m_executable)); // nothing to remove
    }

    // A run-once entry carries the run-once key next to the same Exec line; removeRunOnceEntry
    // deletes it, and calling it again with no entry left still succeeds.
    void runOnceEntryIsRemovedAtTheNextStart() {
        QVERIFY(registerRunOnce(m_executable));
        QVERIFY(entry().contains("\nX-Tovik-RunOnce=true\n"));
        QVERIFY(entry().contains("\nExec=\"/opt/Tovik Passwords/bin/tovik-passwords\"\n"));
        QVERIFY(removeRunOnceEntry());
        QVERIFY(!QFileInfo::exists(autostartEntryPath()));
        QVERIFY(removeRunOnceEntry()); // none left
    }

    // An entry written by the setting has no run-once key, so removeRunOnceEntry must leave it
    // byte for byte as it was.
    void regularEntryOutlivesTheStart() {
        QVERIFY(applyAutostartSetting(1, m_executable));
        const QByteArray text = entry();
        QVERIFY(removeRunOnceEntry());
        QCOMPARE(entry(), text);
    }

    void entryThatCannotBeWrittenIsReported() {
        // The autostart folder's place is taken by a file.
        const QString folder = QFileInfo(autostartEntryPath()).path();
        // The folder is removed first so a plain file can take its name; writing the entry inside
        // that "folder" must then fail.
        QDir(folder).removeRecursively();
        QVERIFY(test::writeFile(folder, "not a folder"));
        const Result<void> written = applyAutostartSetting(1, m_executable);
        // The file is deleted before the result is checked, so a failing check does not leave it
        // behind for later tests.
        QVERIFY(QFile::remove(folder));
        QVERIFY(!written);
        QVERIFY(written.message().contains(autostartEntryPath()));
    }
};

QTEST_GUILESS_MAIN(TstAutostart)
#include "tst_autostart.moc"
