/*
 * Tests two clipboard wrappers: SecretClipboard, which puts a secret on the clipboard and wipes it
 * later, and DesktopClipboard, which writes to the real system clipboard. Each SecretClipboard
 * test creates a test::FakeClipboard before the guard and then reads the fake's current text,
 * secret flag and clear count, so the guard's writes are expected to land in that fake while it
 * exists. The guard should wipe only text it put there itself, and at most once per copy, whether
 * the wipe comes from its timer, clearNow or its destructor.
 */
#include "test_support.h"
#include "util/clipboard.h"
#include "util/desktop_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>

using namespace tovik;
using namespace std::chrono_literals;

namespace {
// MIME format that DesktopClipboard is expected to add, holding the bytes "secret", only when the
// text is marked secret.
const QString kHint = QStringLiteral("x-kde-passwordManagerHint");
}

class TestClipboard : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void clearsOnlyWhileOurTextIsThere_data();
    void clearsOnlyWhileOurTextIsThere();
    void clearNowClearsAtOnceAndOnlyOnce();
    void emptyCopyDoesNothing();
    void aNewCopyRestartsTheDelay();
    void theGuardClearsWhenItEnds();
    void desktopClipboardMarksSecrets_data();
    void desktopClipboardMarksSecrets();
};

void TestClipboard::clearsOnlyWhileOurTextIsThere_data() {
    QTest::addColumn<QString>("copiedMeanwhile"); // empty: nobody else copied
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("clears");
    // Nothing replaces the secret, so when the delay ends the clipboard is emptied and one clear
    // is counted.
    QTest::newRow("still ours") << QString() << QString() << 1;
    // Another copy happens before the delay ends: cleared is still emitted, but the other text
    // stays and no clear is counted.
    QTest::newRow("someone else's text")
        << QStringLiteral("from the browser") << QStringLiteral("from the browser") << 0;
}

void TestClipboard::clearsOnlyWhileOurTextIsThere() {
    QFETCH(QString, copiedMeanwhile);
    QFETCH(QString, expected);
    QFETCH(int, clears);
    test::FakeClipboard clipboard;
    SecretClipboard guard;
    // A short delay lets QTRY_COMPARE, which polls up to its default timeout, see the timer fire
    // within the test.
    guard.setClearDelay(20ms);
    QSignalSpy cleared(&guard, &SecretClipboard::cleared);
    guard.copy(QStringLiteral("Kq7!mZ2#pL"));
    QCOMPARE(clipboard.current, QStringLiteral("Kq7!mZ2#pL"));
    QVERIFY(clipboard.secret);
    QVERIFY(guard.holdsSecret());
    // Overwriting the fake's text stands for another program copying while the guard still waits.
    if (!copiedMeanwhile.isEmpty())
        clipboard.current = copiedMeanwhile;
    QTRY_COMPARE(cleared.count(), 1);
    QCOMPARE(clipboard.current, expected);
    QCOMPARE(clipboard.clears, clears);
    // In both rows the guard has forgotten its secret once cleared has been emitted.
    QVERIFY(!guard.holdsSecret());
}

void TestClipboard::clearNowClearsAtOnceAndOnlyOnce() {
    test::FakeClipboard clipboard;
    SecretClipboard guard; // the full delay: only clearNow can clear within the test
    guard.copy(QStringLiteral("4711"));
    guard.clearNow();
    QCOMPARE(clipboard.current, QString());
    QCOMPARE(clipboard.clears, 1);
    // The secret is forgotten: whatever comes next is not ours to clear.
    clipboard.current = QStringLiteral("4711");
    // The guard no longer holds a secret, so the same text is left alone and the count stays at 1.
    guard.clearNow();
    QCOMPARE(clipboard.current, QStringLiteral("4711"));
    QCOMPARE(clipboard.clears, 1);
}

void TestClipboard::emptyCopyDoesNothing() {
    test::FakeClipboard clipboard;
    clipboard.current = QStringLiteral("kept");
    SecretClipboard guard;
    // An empty copy must neither replace the existing text nor mark it secret, and the later
    // clearNow must not wipe it.
    guard.copy(QString());
    QCOMPARE(clipboard.current, QStringLiteral("kept"));
    QVERIFY(!clipboard.secret);
    QVERIFY(!guard.holdsSecret());
    guard.clearNow();
    QCOMPARE(clipboard.current, QStringLiteral("kept"));
}

void TestClipboard::aNewCopyRestartsTheDelay() {
    test::FakeClipboard clipboard;
    SecretClipboard guard;
    guard.setClearDelay(20ms);
    QSignalSpy cleared(&guard, &SecretClipboard::cleared);
    guard.copy(QStringLiteral("first"));
    // The second copy replaces the first; a single clear and a single signal are expected, not one
    // per copy.
    guard.copy(QStringLiteral("second"));
    QCOMPARE(clipboard.current, QStringLiteral("second"));
    QTRY_COMPARE(cleared.count(), 1);
    QCOMPARE(clipboard.current, QString());
    QCOMPARE(clipboard.clears, 1);
}

void TestClipboard::theGuardClearsWhenItEnds() {
    test::FakeClipboard clipboard;
    {
        SecretClipboard guard;
        guard.copy(QStringLiteral("customer-102938"));
    }
    // Leaving the scope destroys the guard, and that alone has to empty the clipboard.
    QCOMPARE(clipboard.current, QString());
}

void TestClipboard::desktopClipboardMarksSecrets_data() {
    QTest::addColumn<bool>("secret");
    QTest::newRow("secret") << true;
    QTest::newRow("plain text") << false;
}

void TestClipboard::desktopClipboardMarksSecrets() {
    QFETCH(bool, secret);
    DesktopClipboard clipboard;
    // The real system clipboard is used here, so the test needs the GUI application that
    // QTEST_MAIN creates.
    clipboard.setText(QStringLiteral("https://bank.example.com"), secret);
    QCOMPARE(clipboard.text(), QStringLiteral("https://bank.example.com"));
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    QVERIFY(data);
    // The hint format is present exactly when the text was set as secret.
    QCOMPARE(data->hasFormat(kHint), secret);
    if (secret)
        QCOMPARE(data->data(kHint), QByteArrayLiteral("secret"));
    clipboard.clear();
    QCOMPARE(clipboard.text(), QString());
}

// QTEST_MAIN creates a GUI application object, which QGuiApplication::clipboard needs.
QTEST_MAIN(TestClipboard)
#include "tst_clipboard.moc"
