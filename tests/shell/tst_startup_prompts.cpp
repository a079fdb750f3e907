/*
 * Tests the decisions behind the start-up prompts and the main window placement, each fed an
 * OptionsRecord built in the test and a fixed day or monitor rectangle instead of the clock and
 * screen. The backup reminder cases set the last backup a given number of days before kToday
 * against a 10-day interval. runStartupPrompts is driven through a StartupPromptSteps object whose
 * callbacks record what ran. Dialogs go to a ScriptedDialogs service installed for the scope of
 * each case, so answers are scripted and shown texts can be compared. The placement cases check
 * the centred default, clamping of stored bounds and the stored option fields.
 */
#include "options/options_record.h"
#include "shell/main_window_placement.h"
#include "shell/startup_prompts.h"
#include "test_support.h"
#include "util/day_number.h"
#include "util/message_dialogs.h"
#include "util/screen_geometry.h"

#include <QTest>

using namespace tovik;

class TestStartupPrompts : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void backupReminder_data();
    void backupReminder();
    void reminderAnswerDecidesTheBackup();
    void laterStepsRunAfterAFailure();
    void helpTopicAtStart_data();
    void helpTopicAtStart();
    void title();
    void defaultPlacement_data();
    void defaultPlacement();
    void storedBoundsStayOnTheMonitor_data();
    void storedBoundsStayOnTheMonitor();
    void boundsRoundTrip();
};

namespace {

const QDate kToday(2026, 3, 20);

// A negative daysAgo stores 0.0 as the last backup day, the case of no backup ever made; otherwise
// the day number of kToday minus daysAgo. The interval is 10 days in every case.
OptionsRecord reminderOptions(int daysAgo, bool on = true) {
    OptionsRecord o;
    o.set(opt::fAvisarBackup, on);
    o.set(opt::iDiasBackup, 10);
    o.set(opt::dFechaUltimoBackup, daysAgo < 0 ? 0.0 : toDayNumber(kToday.addDays(-daysAgo)));
    return o;
}

} // namespace

void TestStartupPrompts::backupReminder_data() {
    QTest::addColumn<int>("daysAgo"); // -1: never made a backup
    QTest::addColumn<bool>("on");
    QTest::addColumn<bool>("asked");
    // The reminder is due from the tenth day on: 9 days is not due yet, 10 is.
    QTest::newRow("9 days") << 9 << true << false;
    QTest::newRow("10 days") << 10 << true << true;
    QTest::newRow("45 days") << 45 << true << true;
    QTest::newRow("reminder off") << 45 << false << false;
    // A last-backup value of 0 is never due, even with the reminder on.
    QTest::newRow("never made") << -1 << true << false;
}

void TestStartupPrompts::backupReminder() {
    QFETCH(int, daysAgo);
    QFETCH(bool, on);
    QFETCH(bool, asked);
    test::ScriptedDialogs dialogs;
    const ScopedService<DialogService> scope(dialogs);
    const OptionsRecord o = reminderOptions(daysAgo, on);

    // The check and the prompt agree: askForBackup shows exactly one dialog when the reminder is
    // due and none otherwise.
    QCOMPARE(backupReminderDue(o, kToday), asked);
    askForBackup(o, kToday);
    QCOMPARE(dialogs.count(), asked ? 1 : 0);
    if (!asked)
        return;
    // The configured number is stated, not the days that really passed.
    QCOMPARE(dialogs.last().text,
             QStringLiteral("10 days have elapsed since you made the last backup of your local "
                            "databases.\r\rDo you want to make a backup now?"));
    QCOMPARE(dialogs.last().kind, MessageKind::Confirmation);
    QVERIFY(!dialogs.last().defaultIsOther); // "Yes" is the default
}

void TestStartupPrompts::reminderAnswerDecidesTheBackup() {
    // One round per answer; a new ScriptedDialogs and scope each round keep the answers apart.
    for (const bool yes : {true, false}) {
        test::ScriptedDialogs dialogs;
        const ScopedService<DialogService> scope(dialogs);
        dialogs.answer(yes);
        // 12 days is past the 10-day interval, so the question is asked and the answer alone
        // decides whether makeBackup runs.
        OptionsRecord o = reminderOptions(12);
        int backups = 0;
        StartupPromptSteps steps;
        steps.makeBackup = [&] { ++backups; };
        runStartupPrompts(steps, o, kToday, false);
        QCOMPARE(backups, yes ? 1 : 0);
    }
}

// Whatever goes wrong in the questions, the program still becomes ready and shows its guide.
void TestStartupPrompts::laterStepsRunAfterAFailure() {
    test::ScriptedDialogs dialogs;
    const ScopedService<DialogService> scope(dialogs);
    OptionsRecord o;
    // A first start, for which a help topic is expected after the ready step.
    o.set(opt::iNumArranques, 1);
    QStringList done;
    StartupPromptSteps steps;
    // The throw must be caught inside runStartupPrompts, since the expected list below still holds
    // both later steps.
    steps.offerPassword = []() -> bool { throw std::runtime_error("offer failed"); };
    steps.becomeReady = [&] { done << QStringLiteral("ready"); };
    steps.showHelp = [&](int topic) { done << QString::number(topic); };
    runStartupPrompts(steps, o, kToday, false);
    // Order counts: becomeReady runs before showHelp, and the second entry is the topic number
    // passed to showHelp.
    QCOMPARE(done, (QStringList{QStringLiteral("ready"), QStringLiteral("15010")}));
}

void TestStartupPrompts::helpTopicAtStart_data() {
    QTest::addColumn<int>("starts");
    QTest::addColumn<bool>("upgraded");
    QTest::addColumn<int>("topic");
    // On a first start the quick guide wins even after an upgrade; a later upgraded start gets the
    // upgrade notes, and a plain start gets topic 0.
    QTest::newRow("first start") << 1 << false << kQuickGuideTopic;
    QTest::newRow("first start, upgraded") << 1 << true << kQuickGuideTopic;
    QTest::newRow("upgraded") << 7 << true << kUpgradeNotesTopic;
    QTest::newRow("plain start") << 7 << false << 0;
}

void TestStartupPrompts::helpTopicAtStart() {
    QFETCH(int, starts);
    QFETCH(bool, upgraded);
    QFETCH(int, topic);
    OptionsRecord o;
    o.set(opt::iNumArranques, starts);
    QCOMPARE(startupHelpTopic(o, upgraded), topic);
}

void TestStartupPrompts::title() {
    const QString program = QStringLiteral("Tovik Passwords 1.60");
    QCOMPARE(mainWindowTitle(program, QStringLiteral("Countries")),
             QStringLiteral("Tovik Passwords 1.60 [Countries]"));
    // An empty module name gives the program title alone, without brackets.
    QCOMPARE(mainWindowTitle(program, QString()), program);
}

void TestStartupPrompts::defaultPlacement_data() {
    QTest::addColumn<QRect>("monitor");
    QTest::addColumn<QRect>("bounds");
    // Worked example: 85 % of 1920 by 1080 is 1632 by 918, and centring gives x = (1920 - 1632) /
    // 2 = 144 and y = (1080 - 918) / 2 = 81.
    QTest::newRow("1920 wide") << QRect(0, 0, 1920, 1080) << QRect(144, 81, 1632, 918);
    // The offset counts from the monitor's own origin: 85 % of 1000 by 800 is 850 by 680, at x =
    // 1920 + 75 = 1995 and y = 60.
    QTest::newRow("second monitor") << QRect(1920, 0, 1000, 800) << QRect(1995, 60, 850, 680);
    // A 640 by 480 monitor is filled completely instead of taking 85 %.
    QTest::newRow("640 wide") << QRect(0, 0, 640, 480) << QRect(0, 0, 640, 480);
}

// Without stored bounds (or with the option off) the window takes 85 % of its monitor, centred,
// and those bounds are to be stored.
void TestStartupPrompts::defaultPlacement() {
    QFETCH(QRect, monitor);
    QFETCH(QRect, bounds);
    // With no stored bounds the result is the same whether the position option is off or on.
    for (const bool positionOption : {false, true}) {
        OptionsRecord o;
        o.set(opt::fPosicionVentanas, positionOption);
        const MainWindowPlacement placement = placeMainWindow(o, monitor);
        QCOMPARE(placement.bounds, bounds);
        QVERIFY(placement.storeBounds);
        QVERIFY(!placement.maximise);
    }
    // Stored bounds are ignored while the option is off.
    OptionsRecord off;
    storeMainWindowBounds(off, QRect(10, 10, 700, 500), StoredWindowState::Maximised);
    QCOMPARE(placeMainWindow(off, monitor).bounds, bounds);
}

void TestStartupPrompts::storedBoundsStayOnTheMonitor_data() {
    QTest::addColumn<QRect>("stored");
    QTest::addColumn<QRect>("placed");
    const QRect monitor(0, 0, 1280, 1024);
    QTest::newRow("on the monitor") << QRect(100, 50, 800, 600) << QRect(100, 50, 800, 600);
    // Worked example: the right edge 900 + 800 = 1700 lies past 1280, so the window moves left to
    // 1280 - 800 = 480 and keeps its size.
    QTest::newRow("off the right") << QRect(900, 50, 800, 600) << QRect(480, 50, 800, 600);
    // A negative top moves down to 0.
    QTest::newRow("above") << QRect(100, -300, 800, 600) << QRect(100, 0, 800, 600);
    // A window larger than the monitor shrinks to the monitor's size and takes its origin.
    QTest::newRow("larger") << QRect(-50, -50, 2000, 1500) << QRect(0, 0, 1280, 1024);
}

void TestStartupPrompts::storedBoundsStayOnTheMonitor() {
    QFETCH(QRect, stored);
    QFETCH(QRect, placed);
    OptionsRecord o;
    o.set(opt::fPosicionVentanas, true);
    storeMainWindowBounds(o, stored, StoredWindowState::Maximised);
    const MainWindowPlacement placement = placeMainWindow(o, QRect(0, 0, 1280, 1024));
    QCOMPARE(placement.bounds, placed);
    // A stored Maximised state asks for maximising, and bounds that came from the options need not
    // be stored again.
    QVERIFY(placement.maximise);
    QVERIFY(!placement.storeBounds);
}

void TestStartupPrompts::boundsRoundTrip() {
    OptionsRecord o;
    storeMainWindowBounds(o, QRect(12, 34, 900, 700), StoredWindowState::Normal);
    QCOMPARE(o.get(opt::iLeft), 12);
    QCOMPARE(o.get(opt::iTop), 34);
    QCOMPARE(o.get(opt::iWidth), 900);
    QCOMPARE(o.get(opt::iHeight), 700);
    // The Normal state is stored as 0.
    QCOMPARE(o.get(opt::iEstadoVentana), quint8(0));
    // Centring keeps the size and shrinks a window larger than the monitor.
    QCOMPARE(centredMainWindowBounds(QRect(0, 0, 800, 600), QRect(0, 0, 1000, 800)),
             QRect(100, 100, 800, 600));
    // Worked example: 1800 wide on a 1000-wide monitor shrinks to 1000 at x = 0, while the 600
    // height fits and is centred at (800 - 600) / 2 = 100.
    QCOMPARE(centredMainWindowBounds(QRect(0, 0, 1800, 600), QRect(0, 0, 1000, 800)),
             QRect(0, 100, 1000, 600));
}

QTEST_GUILESS_MAIN(TestStartupPrompts)
#include "tst_startup_prompts.moc"
