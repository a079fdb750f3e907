#include "../data/data_fixture.h"
#include "cli_process.h"
#include "test_support.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <map>
#include <memory>

using namespace tovik;
using test::cliProcess;
using test::copyTree;
using test::Run;

// tovik-cli compact and repair killed at any moment: once the next start has recovered, every
// table is as it was or every table the command rewrites is in its new form, never a mix, and
// each opens with every record (a repaired table with the rows the repair salvages).
class TestCliMaintenance : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void killedMaintenanceLosesNothing_data();
    void killedMaintenanceLosesNothing();

private:
    // The data a command starts from, kept to start each kill from, and what an uninterrupted
    // run of the command makes of it.
    struct Fixture {
        QTemporaryDir root;
        QTemporaryDir pristine;
        QMap<QString, QByteArray> filesBefore;
        QMap<QString, qint64> rowsBefore;
        Run listedBefore;
        QStringList rewritten; // the table files an uninterrupted run replaces
        QMap<QString, qint64> rowsAfter;
        Run listedAfter;
        qint64 runMs = 0;
    };

    void prepare(const QString& command);

    std::map<QString, std::unique_ptr<Fixture>> m_fixtures;
};

void TestCliMaintenance::prepare(const QString& command) {
    auto fixture = std::make_unique<Fixture>();
    QVERIFY(fixture->root.isValid() && fixture->pristine.isValid());
    const QString root = fixture->root.path();
    const QString data = root + "/Datos";
    QCOMPARE(cliProcess({"--data", root, "init"}).code, 0);
    if (command == QLatin1String("compact")) {
        // Megabytes to copy, and the space of deleted blobs to release.
        QVERIFY(test::addRandomBlobs(data, 3));
        QVERIFY(test::runOnTable(data + "/BdBlobs.dat", "DELETE FROM t.BdBlobs WHERE pRegistro = 2")
                    .ok());
    } else {
        // A main table of many pages, half of them cut off.
        const Result<void> halved = test::halveMainTable(data + "/BdPpal.dat", 5000);
        QVERIFY2(halved.ok(), qPrintable(halved.message()));
    }
    fixture->filesBefore = test::tableFiles(data);
    fixture->rowsBefore = test::checkedRows(data);
    fixture->listedBefore = cliProcess({"--data", root, "list"});
    QVERIFY(copyTree(root, fixture->pristine.path()));

    // An uninterrupted run, timed the way the kills run, on a fresh copy of the data.
    QVERIFY(copyTree(fixture->pristine.path(), root));
    QElapsedTimer timer;
    timer.start();
    const Run run = cliProcess({"--data", root, command});
    fixture->runMs = timer.elapsed();
    // A repair that salvaged only part of a table says so with its exit code.
    QVERIFY2(run.code == (command == QLatin1String("repair") ? 1 : 0), run.err.constData());
    fixture->rewritten = test::changedFiles(fixture->filesBefore, test::tableFiles(data));
    QVERIFY(!fixture->rewritten.isEmpty());
    fixture->rowsAfter = test::checkedRows(data);
    QVERIFY(!fixture->rowsAfter.values().contains(-1));
    fixture->listedAfter = cliProcess({"--data", root, "list"});
    QCOMPARE(fixture->listedAfter.code, 0);
    m_fixtures[command] = std::move(fixture);
}

void TestCliMaintenance::killedMaintenanceLosesNothing_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("percent");
    QTest::addColumn<QString>("trigger");
    // Besides the kills spread over the time of a whole run, kills as soon as a file appears:
    // the first new table file, the copy of the damaged one, the journal of the commit.
    const std::map<QString, QStringList> triggers = {
        {QStringLiteral("compact"), {"BdBlobs.dat.new", "BdPpal.dat.new", ".rewrite-journal"}},
        {QStringLiteral("repair"), {".damaged", "BdPpal.dat.new", ".rewrite-journal"}}};
    for (const auto& [command, files] : triggers) {
        for (int percent = 0; percent <= 100; percent += 20)
            QTest::addRow("%s killed at %d%%", qPrintable(command), percent)
                << command << percent << QString();
        for (const QString& file : files)
            QTest::addRow("%s killed once %s is there", qPrintable(command), qPrintable(file))
                << command << 0 << file;
    }
}

void TestCliMaintenance::killedMaintenanceLosesNothing() {
    QFETCH(QString, command);
    QFETCH(int, percent);
    QFETCH(QString, trigger);
    if (m_fixtures.count(command) == 0)
        prepare(command);
    QVERIFY(m_fixtures.count(command) == 1);
    const Fixture& fixture = *m_fixtures.at(command);
    const QString root = fixture.root.path();
    const QString data = root + "/Datos";
    QVERIFY(copyTree(fixture.pristine.path(), root));

    const qint64 delay = fixture.runMs * percent / 100;
    const test::KilledRun killed = test::killedCliProcess(
        {"--data", root, command}, {}, delay, trigger.isEmpty() ? QString() : data + "/" + trigger);
    QVERIFY(killed.started);

    // The next start finishes or undoes what the killed process left.
    const Run listed = cliProcess({"--data", root, "list"});
    const QStringList changed = test::changedFiles(fixture.filesBefore, test::tableFiles(data));
    QVERIFY2(changed.isEmpty() || changed == fixture.rewritten,
             qPrintable("the tables are mixed: " + changed.join(", ")));
    const bool made = !changed.isEmpty();
    QCOMPARE(test::checkedRows(data), made ? fixture.rowsAfter : fixture.rowsBefore);
    const Run& expected = made ? fixture.listedAfter : fixture.listedBefore;
    QCOMPARE(listed.code, expected.code);
    QCOMPARE(listed.out, expected.out);
    const QStringList left = test::rewriteLeftovers(data);
    QVERIFY2(left.isEmpty(), qPrintable(left.join(", ")));
    qInfo("killed %s at %lld ms: the tables are %s",
          killed.wasRunning ? "while running" : "after the end", delay,
          made ? "rewritten" : "as before");
}

QTEST_GUILESS_MAIN(TestCliMaintenance)
#include "tst_cli_maintenance.moc"
