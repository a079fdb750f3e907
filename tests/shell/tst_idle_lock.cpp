#include "options/options_store.h"
#include "security/password_prompts.h"
#include "security/program_password.h"
#include "shell/idle_lock.h"
#include "shell/idle_lock_windows.h"
#include "test_support.h"
#include "util/clipboard.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>

using namespace tovik;
using std::chrono::milliseconds;

namespace {

// Unlock must match exactly: the wrong answers in the lock test differ from this only in case or
// by a missing word.
const QString kPassword = QStringLiteral("Open sesame");
// A test minute lasts one second, so a 5-minute spell is 5000 ms on the hand-driven clock.
constexpr milliseconds kMinute{1000};

// The kinds of input a person gives; the program's own synthetic events are not among them.
enum class Input { Key, MouseClick, MouseMove, ProgramEvent };

// Waits for the condition while events run; false when it never came.
template <class Condition>
bool settle(Condition condition) {
    // At most 200 rounds of 10 ms, about two seconds, then one last check gives the result.
    for (int round = 0; round < 200 && !condition(); ++round)
        QTest::qWait(10);
    return condition();
}

// Only direct children are searched, so a cover belonging to a nested dialog is not taken for this
// window's; null when the window is not covered.
IdleLockCover* coverOf(QWidget* window) {
    return window->findChild<IdleLockCover*>(QString(), Qt::FindDirectChildrenOnly);
}

// Returns the first visible top-level IdleLockWindow, or null; one that exists but is hidden does
// not count.
IdleLockWindow* shownLockWindow() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* lockWindow = qobject_cast<IdleLockWindow*>(window);
            lockWindow && window->isVisible())
            return lockWindow;
    }
    return nullptr;
}

} // namespace

// Registered so Input can serve as a QTest data column.
Q_DECLARE_METATYPE(Input)

class TstIdleLock : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void locksOnlyWithMinutesAndPassword_data();
    void locksOnlyWithMinutesAndPassword();
    void inputPostponesTheLock_data();
    void inputPostponesTheLock();
    void lockHidesEverythingUntilTheRightPassword();
    void theTimerLocksByItself();
    void dialogInModalLoopKeepsItsWorkAcrossTheLock();
    void windowShownWhileLockedStaysOutOfSight();
    void dialogEndedWhileLockedLeavesAWayBack();
    void removedPasswordLiftsTheLock();

private:
    // A lock whose hooks stand for the main window: disabled and minimised (where there is no tray
    // to hide in), then enabled and shown again.
    std::unique_ptr<IdleLock> makeLock(quint8 minutes);
    // Moves only the fake clock; nothing happens until checkIdle is called.
    void advance(milliseconds by) { m_now += by; }

    test::ScriptedEntry m_entry;
    test::NoDelay m_delay;
    test::ScriptedDialogs m_dialogs;
    // Made fresh for each test; the lock test reads copied text back from its current field and
    // expects the lock to empty it.
    std::unique_ptr<test::FakeClipboard> m_clipboard;
    std::unique_ptr<SecretClipboard> m_guard;
    std::unique_ptr<ScopedService<PasswordEntry>> m_entryScope;
    std::unique_ptr<ScopedService<PasswordDelay>> m_delayScope;
    std::unique_ptr<ScopedService<DialogService>> m_dialogScope;
    std::unique_ptr<ScopedService<SecretClipboard>> m_guardScope;
    std::unique_ptr<QWidget> m_main;
    // The fake clock starts well above zero and is only ever moved forward.
    milliseconds m_now{100000};
    // Counts of calls to the hide and show hooks, reset by init.
    int m_hidden = 0;
    int m_shown = 0;
};

// Options are reset first so an idle-minutes value from an earlier test cannot carry over; the
// scoped services then send password prompts, delays and dialogs to the scripted fakes.
void TstIdleLock::init() {
    optionsStore().reset();
    m_entry = test::ScriptedEntry();
    m_dialogs.clear();
    m_entryScope = std::make_unique<ScopedService<PasswordEntry>>(m_entry);
    m_delayScope = std::make_unique<ScopedService<PasswordDelay>>(m_delay);
    m_dialogScope = std::make_unique<ScopedService<DialogService>>(m_dialogs);
    m_clipboard = std::make_unique<test::FakeClipboard>();
    m_guard = std::make_unique<SecretClipboard>();
    m_guardScope = std::make_unique<ScopedService<SecretClipboard>>(*m_guard);
    m_main = std::make_unique<QWidget>();
    m_main->setObjectName(QStringLiteral("MainWindow"));
    m_main->setGeometry(40, 50, 420, 300);
    m_main->show();
    m_hidden = 0;
    m_shown = 0;
    // A password is set for every test; the row that needs none removes it itself.
    Establecer_Password(*passwordTableForm(kPassword));
}

void TstIdleLock::cleanup() {
    Quitar_Password();
    m_main.reset();
    // The guard's scope goes before the guard, so the service never refers to a destroyed guard.
    m_guardScope.reset();
    m_guard.reset();
    m_clipboard.reset();
    m_entryScope.reset();
    m_delayScope.reset();
    m_dialogScope.reset();
}

// The minute count is written to the options, and the clock and minute length are set, before
// applyOptions arms the lock from them.
std::unique_ptr<IdleLock> TstIdleLock::makeLock(quint8 minutes) {
    optionsRecord().set(opt::idleLockMinutes, minutes);
    IdleLock::Hooks hooks;
    // The hide hook disables and minimises the main window and the show hook enables and restores
    // it; both count their calls.
    hooks.hideMainWindow = [this] {
        ++m_hidden;
        m_main->setEnabled(false);
        m_main->showMinimized();
    };
    hooks.showMainWindow = [this] {
        ++m_shown;
        m_main->setEnabled(true);
        m_main->showNormal();
    };
    auto lock = std::make_unique<IdleLock>(std::move(hooks));
    lock->setMinuteLength(kMinute);
    lock->setClock([this] { return m_now; });
    lock->applyOptions();
    return lock;
}

// With 1000 ms minutes, 5 minutes locks at exactly 5000 ms but not at 4999; a count of 200 locks
// at 99000 ms but not at 98999, so it is treated as 99 minutes, the largest.
void TstIdleLock::locksOnlyWithMinutesAndPassword_data() {
    QTest::addColumn<int>("minutes");
    QTest::addColumn<bool>("password");
    QTest::addColumn<int>("idleMs");
    QTest::addColumn<bool>("locked");
    QTest::newRow("spell over") << 5 << true << 5000 << true;
    QTest::newRow("one moment short") << 5 << true << 4999 << false;
    QTest::newRow("never") << 0 << true << 10000000 << false;
    QTest::newRow("no password to unlock with") << 5 << false << 10000000 << false;
    QTest::newRow("damaged count is the largest") << 200 << true << 99000 << true;
    QTest::newRow("damaged count, short of the largest") << 200 << true << 98999 << false;
}

void TstIdleLock::locksOnlyWithMinutesAndPassword() {
    QFETCH(int, minutes);
    QFETCH(bool, password);
    QFETCH(int, idleMs);
    QFETCH(bool, locked);
    if (!password)
        Quitar_Password();
    const auto lock = makeLock(static_cast<quint8>(minutes));
    // Armed only with a positive minute count and a password; an unarmed lock never locks, however
    // long the idle time.
    QCOMPARE(lock->isArmed(), minutes > 0 && password);
    advance(milliseconds(idleMs));
    lock->checkIdle();
    QCOMPARE(lock->isLocked(), locked);
    // The hide hook runs exactly once on locking, and the main window is then out of sight.
    QCOMPARE(m_hidden, locked ? 1 : 0);
    QCOMPARE(m_main->isVisible(), !locked);
}

void TstIdleLock::inputPostponesTheLock_data() {
    QTest::addColumn<Input>("input");
    QTest::addColumn<bool>("postpones");
    QTest::newRow("key") << Input::Key << true;
    QTest::newRow("mouse click") << Input::MouseClick << true;
    QTest::newRow("mouse move") << Input::MouseMove << true;
    QTest::newRow("event the program sends itself") << Input::ProgramEvent << false;
}

void TstIdleLock::inputPostponesTheLock() {
    QFETCH(Input, input);
    QFETCH(bool, postpones);
    auto* edit = new QLineEdit(m_main.get());
    edit->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
    const auto lock = makeLock(1);
    // Input comes at 900 ms; a check at 1500 ms locks only if the input did not restart the spell,
    // and at 1900 ms, a full 1000 ms after the input, it must lock either way.
    advance(milliseconds(900));
    switch (input) {
    case Input::Key:
        QTest::keyClick(edit, Qt::Key_A);
        break;
    case Input::MouseClick:
        QTest::mouseClick(edit, Qt::LeftButton);
        break;
    case Input::MouseMove:
        // Two moves to different points, so the pointer actually travels over the edit.
        QTest::mouseMove(edit, QPoint(5, 5));
        QTest::mouseMove(edit, QPoint(9, 7));
        break;
    case Input::ProgramEvent: {
        // sendEvent hands the key straight to the edit, and such an event must not count as
        // activity.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QCoreApplication::sendEvent(edit, &press);
        break;
    }
    }
    advance(milliseconds(600)); // 1.5 "minutes" from the start, 0.6 from the input
    lock->checkIdle();
    QCOMPARE(lock->isLocked(), !postpones);
    advance(milliseconds(400)); // a whole spell after the input
    lock->checkIdle();
    QVERIFY(lock->isLocked());
}

// Locking hides the main window through the hook and other windows too, empties a copied secret,
// shows an IdleLockWindow and emits lockedChanged once; unlocking restores everything at its old
// geometry and emits again.
void TstIdleLock::lockHidesEverythingUntilTheRightPassword() {
    QWidget navigator;
    navigator.setObjectName(QStringLiteral("Navigator"));
    navigator.setGeometry(500, 80, 260, 180);
    navigator.show();
    const QRect navigatorBounds = navigator.geometry();
    const auto lock = makeLock(3);
    QSignalSpy changes(lock.get(), &IdleLock::lockedChanged);
    copySecret(QStringLiteral("s3cret"));
    QCOMPARE(m_clipboard->current, QStringLiteral("s3cret"));

    advance(3 * kMinute);
    lock->checkIdle();
    QVERIFY(lock->isLocked());
    QCOMPARE(m_hidden, 1);
    QVERIFY(m_clipboard->current.isEmpty());
    QVERIFY(!navigator.isVisible());
    QVERIFY(!m_main->isVisible()); // minimised by the hook, and then out of sight altogether
    // With no tray to come back from, a small window stays in reach.
    IdleLockWindow* lockWindow = shownLockWindow();
    QVERIFY(lockWindow);
    QCOMPARE(changes.count(), 1);

    // Later spells while locked change nothing.
    advance(10 * kMinute);
    lock->checkIdle();
    QCOMPARE(m_hidden, 1);
    QCOMPARE(changes.count(), 1);

    // Two wrong answers are both asked for and refused: unlock returns false, the first prompt
    // carries the unlock caption, and nothing is shown again.
    m_entry.answers = {QStringLiteral("open sesame"), QStringLiteral("Sesame")};
    QVERIFY(!lock->unlock());
    QCOMPARE(m_entry.asked(), 2);
    QCOMPARE(m_entry.captions.value(0), QStringLiteral("Unlock Tovik Passwords"));
    QVERIFY(lock->isLocked());
    QVERIFY(!navigator.isVisible());
    QVERIFY(!m_main->isVisible());
    QCOMPARE(m_shown, 0);
    QVERIFY(shownLockWindow());

    // The window's own button asks again; the right password brings everything back as it was.
    m_entry.answers = {kPassword};
    // settle lets events run until the lock lifts instead of expecting the unlock to be done when
    // mouseClick returns.
    QTest::mouseClick(lockWindow->unlockButton(), Qt::LeftButton);
    QVERIFY(settle([&] { return !lock->isLocked(); }));
    QCOMPARE(m_entry.asked(), 3);
    QCOMPARE(m_shown, 1);
    QVERIFY(m_main->isVisible());
    QVERIFY(!m_main->isMinimized());
    QVERIFY(navigator.isVisible());
    QCOMPARE(navigator.geometry(), navigatorBounds);
    QVERIFY(!shownLockWindow());
    QCOMPARE(changes.count(), 2);

    // The spell starts again from the unlock.
    advance(3 * kMinute - milliseconds(1));
    lock->checkIdle();
    QVERIFY(!lock->isLocked());
    advance(milliseconds(1));
    lock->checkIdle();
    QVERIFY(lock->isLocked());
}

// A real steady clock and a 20 ms minute, reapplied through applyOptions, so the lock's own timer
// must lock within QTRY_VERIFY's wait without any call to checkIdle.
void TstIdleLock::theTimerLocksByItself() {
    const auto lock = makeLock(1);
    lock->setMinuteLength(milliseconds(20));
    lock->setClock([] {
        return std::chrono::duration_cast<milliseconds>(
            std::chrono::steady_clock::now().time_since_epoch());
    });
    lock->applyOptions();
    QTRY_VERIFY(lock->isLocked());
    QCOMPARE(m_hidden, 1);
}

// A modal editor in its own exec() loop is locked mid-edit: it keeps its text, is covered instead
// of closed, ignores keys that would save or cancel, and runs on after unlock until accepted. Each
// step runs from a timer inside exec and records into seen; the checks come after exec returns,
// since a failed check inside the lambda would leave the loop running.
void TstIdleLock::dialogInModalLoopKeepsItsWorkAcrossTheLock() {
    QDialog editor(m_main.get());
    editor.setObjectName(QStringLiteral("Editor"));
    editor.setWindowTitle(QStringLiteral("Record: Bank"));
    auto* field = new QLineEdit(&editor);
    auto* save = new QPushButton(QStringLiteral("&Save"), &editor);
    save->setDefault(true);
    connect(save, &QPushButton::clicked, &editor, &QDialog::accept);
    auto* layout = new QVBoxLayout(&editor);
    layout->addWidget(field);
    layout->addWidget(save);
    QSignalSpy finished(&editor, &QDialog::finished);
    const auto lock = makeLock(2);

    // Flags start false and the count at -1, so a step skipped because cover was null shows up as
    // a failed check.
    struct Seen {
        bool typed = false, lockedVisible = false, inFront = false, covered = false;
        bool backAfterMinimise = false, inFrontAfterRefusal = false;
        bool titleHidden = false, runningAfterKeys = false, unlocked = false;
        bool backInState = false, runningAfterUnlock = false;
        QString textWhileLocked, textAfterUnlock, titleAfterUnlock;
        int finishedBeforeAccept = -1;
    } seen;

    QTimer::singleShot(0, &editor, [&] {
        seen.typed = QTest::qWaitForWindowExposed(&editor);
        QTest::keyClicks(field, QStringLiteral("unsaved"));
        advance(2 * kMinute);
        lock->checkIdle();
        seen.lockedVisible = lock->isLocked() && editor.isVisible();
        IdleLockCover* cover = coverOf(&editor);
        // The cover must fill the editor's whole client area.
        seen.covered = cover && cover->isVisible() && cover->geometry() == editor.rect();
        // The cover is the way back: in sight, in front and on its button, not on a task bar
        // that a desktop may not have.
        const auto coverInFront = [&] {
            return cover && !editor.isMinimized() && QApplication::activeWindow() == &editor &&
                   cover->unlockButton()->isEnabled() && cover->unlockButton()->isVisible() &&
                   cover->unlockButton()->hasFocus();
        };
        seen.inFront = settle(coverInFront);
        // Taken down with the main window, or by the person, it comes straight back.
        editor.showMinimized();
        seen.backAfterMinimise = settle(coverInFront);
        // The record name must leave the title while locked; it must return after unlock.
        seen.titleHidden = !editor.windowTitle().contains(QStringLiteral("Bank"));
        // Keys aimed at the field or the dialog must not reach them: Enter would save, Escape
        // and the close button would throw the changes away.
        QTest::keyClicks(field, QStringLiteral("xyz"));
        QTest::keyClick(field, Qt::Key_Return);
        QTest::keyClick(field, Qt::Key_S, Qt::AltModifier);
        if (cover)
            QTest::keyClick(cover->unlockButton(), Qt::Key_Escape);
        QTest::keyClick(&editor, Qt::Key_Escape);
        seen.textWhileLocked = field->text();
        seen.runningAfterKeys = editor.isVisible() && finished.isEmpty();

        // Two wrong answers: the cover must still be in front and the lock still on once both are
        // asked.
        m_entry.answers = {QStringLiteral("wrong"), QStringLiteral("wrong")};
        if (cover)
            QTest::mouseClick(cover->unlockButton(), Qt::LeftButton);
        seen.inFrontAfterRefusal =
            settle([&] { return m_entry.asked() == 2; }) && lock->isLocked() && coverInFront();
        m_entry.answers = {kPassword};
        if (cover)
            QTest::mouseClick(cover->unlockButton(), Qt::LeftButton);
        seen.unlocked = settle([&] { return !lock->isLocked(); });
        // Unlocked, the editor is no longer minimised and its cover has been removed.
        seen.backInState = !editor.isMinimized() && !coverOf(&editor);
        seen.titleAfterUnlock = editor.windowTitle();
        seen.textAfterUnlock = field->text();
        seen.runningAfterUnlock = editor.isVisible();
        // finished must not have fired yet; the accept below is what ends the dialog.
        seen.finishedBeforeAccept = static_cast<int>(finished.count());
        editor.accept();
    });
    // exec blocks until the timer's lambda accepts, so every flag is set by the time it returns.
    const int result = editor.exec();

    QVERIFY(seen.typed);
    QVERIFY(seen.lockedVisible);
    QVERIFY(seen.covered);
    QVERIFY(seen.inFront);
    QVERIFY(seen.backAfterMinimise);
    QVERIFY(seen.inFrontAfterRefusal);
    QVERIFY(seen.titleHidden);
    QCOMPARE(seen.textWhileLocked, QStringLiteral("unsaved"));
    QVERIFY(seen.runningAfterKeys);
    QVERIFY(seen.unlocked);
    QVERIFY(seen.backInState);
    QCOMPARE(seen.titleAfterUnlock, QStringLiteral("Record: Bank"));
    QCOMPARE(seen.textAfterUnlock, QStringLiteral("unsaved"));
    QVERIFY(seen.runningAfterUnlock);
    QCOMPARE(seen.finishedBeforeAccept, 0);
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(finished.count(), 1);
    QCOMPARE(m_shown, 1);
    // The covered editor was the way back: no separate lock window was needed.
    QCOMPARE(m_entry.asked(), 3);
}

// A top-level window shown during the lock is hidden again while the lock window stays in sight;
// unlocking shows the late window too.
void TstIdleLock::windowShownWhileLockedStaysOutOfSight() {
    const auto lock = makeLock(1);
    lock->lockNow();
    QVERIFY(lock->isLocked());
    QWidget reminder;
    reminder.setObjectName(QStringLiteral("Reminder"));
    reminder.show();
    QVERIFY(settle([&] { return !reminder.isVisible(); }));
    QVERIFY(shownLockWindow()); // the lock's own window is not put away

    m_entry.answers = {kPassword};
    QVERIFY(lock->unlock());
    QVERIFY(reminder.isVisible());
}

// A covered dialog ended by program code while locked leaves the lock on; with the cover gone
// along with the dialog, a lock window must appear.
void TstIdleLock::dialogEndedWhileLockedLeavesAWayBack() {
    QDialog prompt(m_main.get());
    const auto lock = makeLock(1);
    bool coveredAlone = false;
    QTimer::singleShot(0, &prompt, [&] {
        lock->lockNow();
        // While the dialog is open, its cover is the only way back, so no separate lock window is
        // shown.
        coveredAlone = lock->isLocked() && coverOf(&prompt) && !shownLockWindow();
        prompt.reject(); // the program's own code, not the person
    });
    QCOMPARE(prompt.exec(), int(QDialog::Rejected));
    QVERIFY(coveredAlone);
    QVERIFY(lock->isLocked());
    QVERIFY(settle([] { return shownLockWindow() != nullptr; }));
}

// Removing the password and reapplying options lifts the lock without a prompt and disarms it, and
// the main window shows again.
void TstIdleLock::removedPasswordLiftsTheLock() {
    const auto lock = makeLock(1);
    lock->lockNow();
    QVERIFY(lock->isLocked());
    Quitar_Password();
    lock->applyOptions();
    QVERIFY(!lock->isLocked());
    QVERIFY(!lock->isArmed());
    QVERIFY(m_main->isVisible());
    QCOMPARE(m_entry.asked(), 0);
    // And with no password the lock refuses to begin at all.
    lock->lockNow();
    QVERIFY(!lock->isLocked());
}

QTEST_MAIN(TstIdleLock)
#include "tst_idle_lock.moc"
