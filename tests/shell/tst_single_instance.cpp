/*
 * Tests SingleInstance, which lets one copy of a program hold a name in a folder, mostly by
 * starting copies of a helper program that print their role on standard output. startCopy passes
 * each copy the case's temporary folder, a fixed test name and any extra arguments. startFirst
 * waits for the line "first", and runSecond waits for a later copy to exit and returns its output
 * and exit code. The first copy prints "activated" whenever a later one asks it to come forward.
 * init makes a fresh folder per case, and cleanup kills and deletes every copy started in it.
 */
#include "shell/single_instance.h"

#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <unistd.h>

using namespace tovik;

namespace {

// Upper bound in milliseconds for each wait on a child, whether for output or for its end.
constexpr int kWaitMs = 20000;

} // namespace

// Copies of a small program that holds the guard, started under a test name and folder.
class TstSingleInstance : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_folder;
    // Every copy started in the current case, kept so cleanup can end it even when a check stopped
    // the case early.
    QList<QProcess*> m_children;

    QString name() const { return QStringLiteral("tovik-test-instance"); }

    // Parented to the test object, yet also deleted explicitly in cleanup after it has ended.
    QProcess* startCopy(const QStringList& extra = {}) {
        auto* child = new QProcess(this);
        m_children.append(child);
        child->start(QStringLiteral(TOVIK_SINGLE_INSTANCE_CHILD),
                     QStringList{m_folder->path(), name()} + extra);
        return child;
    }

    // Returns the next complete line without surrounding whitespace, or an empty array if no data
    // arrives within kWaitMs; an empty result matches no expected line.
    static QByteArray nextLine(QProcess& child) {
        while (!child.canReadLine()) {
            if (!child.waitForReadyRead(kWaitMs))
                return {};
        }
        return child.readLine().trimmed();
    }

    // Starts a copy that becomes the first one.
    QProcess* startFirst() {
        QProcess* first = startCopy();
        // A copy that prints anything else, or nothing, gives nullptr, which each caller checks
        // with QVERIFY.
        if (nextLine(*first) != "first")
            return nullptr;
        return first;
    }

    // Starts a later copy and waits until it has ended; its output and exit code.
    QPair<QByteArray, int> runSecond(const QStringList& extra = {}) {
        QProcess* second = startCopy(extra);
        // A copy still running after the wait yields "did not end" with code -1, which no case
        // expects.
        if (!second->waitForFinished(kWaitMs))
            return {"did not end", -1};
        return {second->readAllStandardOutput().trimmed(), second->exitCode()};
    }

private Q_SLOTS:
    void init() {
        m_folder = std::make_unique<QTemporaryDir>();
        QVERIFY(m_folder->isValid());
    }
    void cleanup() {
        // Kills each copy, waits for its end before deleting the QProcess, then empties the list
        // for the next case.
        for (QProcess* child : std::as_const(m_children)) {
            child->kill();
            child->waitForFinished(kWaitMs);
            delete child;
        }
        m_children.clear();
    }

    void secondCopyEndsAndTheFirstComesForward() {
        QProcess* first = startFirst();
        QVERIFY(first);
        const auto [output, code] = runSecond();
        QCOMPARE(output, QByteArray("second"));
        QCOMPARE(code, 0);
        QCOMPARE(nextLine(*first), QByteArray("activated"));
        // Again: the first copy keeps listening.
        QCOMPARE(runSecond().first, QByteArray("second"));
        QCOMPARE(nextLine(*first), QByteArray("activated"));
    }

    // Nobody answers the notice of the second copy (the offscreen display has no one at it): it
    // closes by itself, the first copy comes forward and the second ends.
    void unansweredNoticeStillEnds() {
        QProcess* first = startFirst();
        QVERIFY(first);
        // The extra argument changes the later copy's behaviour; its output then has an "ended"
        // line after "second".
        const auto [output, code] = runSecond({QStringLiteral("200")});
        QCOMPARE(output, QByteArray("second\nended"));
        QCOMPARE(code, 0);
        QCOMPARE(nextLine(*first), QByteArray("activated"));
    }

    void copyStartedAfterTheFirstWasKilledBecomesTheFirst() {
        QProcess* first = startFirst();
        QVERIFY(first);
        first->kill(); // SIGKILL: the lock file and the socket stay behind
        QVERIFY(first->waitForFinished(kWaitMs));
        // Built only to read the lock and socket paths for this name and folder; it is never
        // started.
        const SingleInstance probe(name(), m_folder->path());
        QVERIFY(QFileInfo::exists(probe.lockPath()));
        QVERIFY(QFileInfo::exists(probe.socketPath()));

        // The leftover lock file and socket must not stop a new copy from becoming the first.
        QProcess* next = startFirst();
        QVERIFY(next);
        QCOMPARE(runSecond().first, QByteArray("second"));
        QCOMPARE(nextLine(*next), QByteArray("activated"));
    }

    void firstCopyThatEndsCleanlyFreesTheName() {
        QProcess* first = startFirst();
        QVERIFY(first);
        // Closing the copy's standard input makes it end by itself, with exit code 0.
        first->closeWriteChannel();
        QVERIFY(first->waitForFinished(kWaitMs));
        QCOMPARE(first->exitCode(), 0);
        const SingleInstance probe(name(), m_folder->path());
        // A clean end removes the lock file, unlike the killed copy in the case above.
        QVERIFY(!QFileInfo::exists(probe.lockPath()));
        QVERIFY(startFirst());
    }

    // Both guards live in this process, so the activation request is delivered through the event
    // loop that activated.wait runs.
    void twoGuardsInOneProcess() {
        SingleInstance first(name(), m_folder->path());
        SingleInstance second(name(), m_folder->path());
        QSignalSpy activated(&first, &SingleInstance::activationRequested);
        const Result<SingleInstance::Role> firstRole = first.start();
        // Result converts to bool for success; its message explains a failure.
        QVERIFY2(firstRole, qPrintable(firstRole.message()));
        QCOMPARE(*firstRole, SingleInstance::Role::First);
        const Result<SingleInstance::Role> secondRole = second.start();
        QVERIFY(secondRole);
        QCOMPARE(*secondRole, SingleInstance::Role::Second);
        QVERIFY(second.activatePrevious());
        QVERIFY(activated.wait(kWaitMs));
        QCOMPARE(activated.count(), 1);
    }

    void nameIsPerUser() {
        QVERIFY(SingleInstance::defaultName().startsWith(QStringLiteral("tovik-passwords-")));
        // The default name ends with the real user id, so each user gets a separate name.
        QVERIFY(SingleInstance::defaultName().endsWith(QString::number(::getuid())));
    }
};

QTEST_GUILESS_MAIN(TstSingleInstance)
#include "tst_single_instance.moc"
