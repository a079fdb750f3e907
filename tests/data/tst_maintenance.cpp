#include "data/catalogue.h"
#include "data/initial_database.h"
#include "data/maintenance.h"
#include "data/modulo_datos.h"
#include "data/progress.h"
#include "data/table_rewrite.h"
#include "data_fixture.h"
#include "engine/database.h"
#include "engine/session.h"
#include "engine/sql_dialect.h"
#include "engine/sqlite_handle.h"
#include "engine/table.h"
#include "engine/table_locks.h"
#include "engine/table_maintenance.h"
#include "options/options_store.h"
#include "security/builtin_values.h"
#include "security/table_keys.h"
#include "test_support.h"
#include "util/message_dialogs.h"
#include "util/program_folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <sys/stat.h>

using namespace tovik;
using test::modeOf;

namespace {

// A progress nobody watches, except that the user presses Cancel once it has shown the given
// number of steps (at once by default).
class CancelledProgress final : public ProgressReporter {
public:
    explicit CancelledProgress(int stepsBeforeCancel = 0)
        : m_stepsBeforeCancel(stepsBeforeCancel) {}
    bool start(const ProgressRequest&) override { return true; }
    bool step(const QString&, int) override {
        ++m_steps;
        return !cancelled();
    }
    void setRange(int, int) override {}
    void setPosition(int) override {}
    bool cancelled() const override { return m_steps >= m_stepsBeforeCancel; }
    void finish() override {}

private:
    int m_stepsBeforeCancel;
    int m_steps = 0;
};

// Runs an action where the upgrade would pause, while its copy aside exists.
class ActionPause final : public UpgradePause {
public:
    explicit ActionPause(std::function<void()> action)
        : m_action(std::move(action)) {}
    void wait(std::chrono::milliseconds) override { m_action(); }

private:
    std::function<void()> m_action;
};

enum class Obstacle { Cancelled, OpenInAnotherSession, ExclusiveInAnotherSession, Damaged };

QStringList damagedCopies(const QString& folder) {
    return QDir(QDir(folder).filePath(engine::kDamagedFolder)).entryList(QDir::Files);
}

// Puts the folder's files back as they were saved in `saved`.
bool putBack(const QString& saved, const QString& folder) {
    if (!QDir(folder).removeRecursively() || !QDir().mkpath(folder))
        return false;
    for (const QString& name : QDir(saved).entryList(QDir::Files)) {
        if (!QFile::copy(QDir(saved).filePath(name), QDir(folder).filePath(name)))
            return false;
    }
    return true;
}

} // namespace

class TestMaintenance : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void compressReleasesSpaceAndKeepsRows();
    void repairSalvagesADamagedMainTable();
    void repairWithoutTables();
    void stoppedAtEveryStep_data();
    void stoppedAtEveryStep();
    void failureBeforeTheCommitChangesNoTable_data();
    void failureBeforeTheCommitChangesNoTable();
    void upgradeBringsTablesUpToDate_data();
    void upgradeBringsTablesUpToDate();
    void failedUpgradeKeepsTheOriginal_data();
    void failedUpgradeKeepsTheOriginal();
    void noCopyAsideNoUpgrade();
    void copyAsideIsTheOwnersAlone();

private:
    QString folder() const { return m_data->folder(); }
    QString mainFile() const { return folder() + QStringLiteral("/BdPpal.dat"); }
    engine::TableFacts facts() const {
        const Result<engine::TableFacts> read =
            engine::readTableFacts(folder(), kBdPpal, allTableKeys());
        return read ? *read : engine::TableFacts{};
    }
    // Rows with long notes, so that they fill many pages of the main table.
    void addRows(int count);
    // 300 more rows, then noise over a middle page.
    void damageMainTable();
    // Work for the mode: space to release for a compress, a damaged main table for a repair.
    void prepareWork(MaintenanceMode maintenanceMode);

    std::unique_ptr<test::DataFolderFixture> m_data;
};

void TestMaintenance::init() {
    m_data = std::make_unique<test::DataFolderFixture>();
    QVERIFY(m_data->createInitialTables().ok());
    // The main table as an older release left it, at user version 0.
    QVERIFY(test::runOnTable(mainFile(), QStringLiteral("UPDATE t._tovik_meta SET value = '0' "
                                                        "WHERE key = 'user_major'"))
                .ok());
}

void TestMaintenance::cleanup() {
    m_data.reset();
}

void TestMaintenance::addRows(int count) {
    QStringList statements{QStringLiteral("BEGIN")};
    for (int i = 0; i < count; ++i)
        statements.append(
            QStringLiteral("INSERT INTO t.BdPpal (sNombre, mNotas) VALUES (%1, %2)")
                .arg(engine::sqlQuote(QStringLiteral("Filler %1").arg(i)),
                     engine::sqlQuote(QStringLiteral("Note %1. ").arg(i).repeated(80))));
    statements.append(QStringLiteral("COMMIT"));
    const Result<void> added = test::runOnTable(mainFile(), statements.join(QStringLiteral(";\n")));
    QVERIFY2(added.ok(), qPrintable(added.message()));
}

void TestMaintenance::damageMainTable() {
    addRows(300);
    const qint64 pages = QFileInfo(mainFile()).size() / 4096;
    QVERIFY(pages > 20);
    QFile file(mainFile());
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.seek(pages / 2 * 4096 + 1000));
    QByteArray noise(200, Qt::Uninitialized);
    QRandomGenerator generator(7);
    for (char& c : noise)
        c = static_cast<char>(generator.bounded(256));
    QCOMPARE(file.write(noise), noise.size());
}

void TestMaintenance::prepareWork(MaintenanceMode maintenanceMode) {
    if (maintenanceMode == MaintenanceMode::Repair) {
        damageMainTable();
        return;
    }
    addRows(200);
    QVERIFY(test::runOnTable(mainFile(), QStringLiteral("DELETE FROM t.BdPpal WHERE sNombre LIKE "
                                                        "'Filler%' AND sNombre > 'Filler 5'"))
                .ok());
}

void TestMaintenance::compressReleasesSpaceAndKeepsRows() {
    const qint64 initialRows = facts().rows;
    addRows(400);
    QVERIFY(test::runOnTable(mainFile(), QStringLiteral("DELETE FROM t.BdPpal WHERE sNombre LIKE "
                                                        "'Filler%' AND sNombre <> 'Filler 7'"))
                .ok());
    const qint64 before = QFileInfo(mainFile()).size();

    TFormModuloDatos module;
    QVERIFY(module.Abrir_Bases_Datos_Permanentes(true));
    QVERIFY(maintainDatabases(module, MaintenanceMode::Compress));

    QVERIFY(QFileInfo(mainFile()).size() < before / 4);
    QCOMPARE(facts().rows, initialRows + 1);
    QCOMPARE(m_data->dialogs.texts(),
             QStringList{QStringLiteral("The data compression has finished successfully")});
    QVERIFY(module.TblBlobs.isOpen());
    engine::Table records(module.DbBds, kBdPpal);
    QVERIFY(records.open().ok());
    QCOMPARE(records.recordCount(), initialRows + 1);
}

void TestMaintenance::repairSalvagesADamagedMainTable() {
    const qint64 initialRows = facts().rows;
    damageMainTable();

    const QByteArray damaged = test::readFile(mainFile());

    // Rows were lost: the repair says how many it salvaged and where the damaged file is, as an
    // error, and is no success.
    TFormModuloDatos module;
    QVERIFY(!maintainDatabases(module, MaintenanceMode::Repair));

    const qint64 rows = facts().rows;
    QVERIFY2(rows >= (initialRows + 300) / 2 && rows < initialRows + 300,
             qPrintable(QString::number(rows)));
    QCOMPARE(m_data->dialogs.count(), 1);
    const MessageRequest shown = m_data->dialogs.requests().first();
    QCOMPARE(shown.kind, MessageKind::Error);
    QVERIFY2(shown.text.contains(QStringLiteral("BdPpal: %1 of %2 rows salvaged; the damaged file "
                                                "is kept as ")
                                     .arg(rows)
                                     .arg(initialRows + 300)),
             qPrintable(shown.text));
    const QStringList kept = QDir(folder() + QStringLiteral("/.damaged")).entryList(QDir::Files);
    QCOMPARE(kept.size(), 1);
    QVERIFY2(shown.text.contains(kept.first()), qPrintable(shown.text));
    QCOMPARE(test::readFile(folder() + QStringLiteral("/.damaged/") + kept.first()), damaged);
    QVERIFY(module.TblBlobs.isOpen());
    engine::Table records(module.DbBds, kBdPpal);
    QVERIFY(records.open().ok());
    QCOMPARE(records.recordCount(), rows);
    // A second repair finds the table sound.
    const QByteArray repaired = test::readFile(mainFile());
    records.close();
    m_data->dialogs.clear();
    QVERIFY(maintainDatabases(module, MaintenanceMode::Repair));
    QCOMPARE(m_data->dialogs.texts(),
             QStringList{QStringLiteral("The data repairing has finished successfully")});
    QCOMPARE(test::readFile(mainFile()), repaired);
}

void TestMaintenance::repairWithoutTables() {
    TFormModuloDatos module;
    for (const QFileInfo& file : QDir(folder()).entryInfoList({QStringLiteral("*.dat")}))
        QVERIFY(QFile::remove(file.absoluteFilePath()));
    QVERIFY(!maintainDatabases(module, MaintenanceMode::Repair));
    QVERIFY(m_data->dialogs.count() >= 1);
    QVERIFY(m_data->dialogs.requests().first().text.startsWith(
        QStringLiteral("There are no files associated with the following mask:\r\"")));
    QVERIFY(!m_data->dialogs.texts().join('|').contains(QStringLiteral("successfully")));
}

void TestMaintenance::stoppedAtEveryStep_data() {
    QTest::addColumn<MaintenanceMode>("maintenanceMode");
    QTest::newRow("compress") << MaintenanceMode::Compress;
    QTest::newRow("repair") << MaintenanceMode::Repair;
}

// Stopped after any step that writes, syncs, renames or removes a file, and recovered as the next
// start does: every table is the old one, or every table the work touches is the new one, and
// each opens with all its rows (a repaired table with the rows it salvaged).
void TestMaintenance::stoppedAtEveryStep() {
    QFETCH(MaintenanceMode, maintenanceMode);
    const bool repair = maintenanceMode == MaintenanceMode::Repair;
    prepareWork(maintenanceMode);
    const QMap<QString, QByteArray> startFiles = test::tableFiles(folder());
    const QMap<QString, qint64> startRows = test::checkedRows(folder());
    QCOMPARE(startRows.value(kBdPpal) < 0, repair);
    QTemporaryDir saved;
    QVERIFY(saved.isValid() && putBack(folder(), saved.path()));

    // An uninterrupted run: what the tables hold after it.
    {
        TFormModuloDatos module;
        QCOMPARE(maintainDatabases(module, maintenanceMode), !repair); // a repair that lost rows
    }
    const QMap<QString, qint64> endRows = test::checkedRows(folder());
    QVERIFY(!endRows.values().contains(-1));
    // The tables a run replaces.
    const QStringList touched = test::changedFiles(startFiles, test::tableFiles(folder()));
    QCOMPARE(touched.size(), repair ? 1 : startFiles.size());

    int stops = 0;
    for (int stopAt = 0;; ++stopAt) {
        QVERIFY(putBack(saved.path(), folder()));
        int steps = 0;
        {
            TFormModuloDatos module;
            const bool done =
                maintainDatabases(module, maintenanceMode, [&] { return steps++ != stopAt; });
            if (steps <= stopAt) {
                QCOMPARE(done, !repair);
                QCOMPARE(test::checkedRows(folder()), endRows);
                QVERIFY(test::rewriteLeftovers(folder()).isEmpty());
                break; // not stopped: every step has been tried
            }
            QVERIFY(!done);
            ++stops;
        }

        // The next start.
        const Result<void> recovered = recoverInterruptedRewrite(folder(), m_data->optionsPath());
        QVERIFY2(recovered.ok(), qPrintable(recovered.message()));
        const QString where = QStringLiteral("stopped at step %1").arg(stopAt);
        const QStringList changed = test::changedFiles(startFiles, test::tableFiles(folder()));
        QVERIFY2(changed.isEmpty() || changed == touched, qPrintable(where));
        // Tables left byte for byte as they were hold what they held; new ones are checked.
        if (!changed.isEmpty())
            QCOMPARE(test::checkedRows(folder()), endRows);
        QVERIFY2(test::rewriteLeftovers(folder()).isEmpty(),
                 qPrintable(test::rewriteLeftovers(folder()).join(", ")));
        // A repaired table has its damaged file kept aside; one left as it was needs none.
        if (repair)
            QCOMPARE(damagedCopies(folder()).size(), changed.isEmpty() ? 0 : 1);
    }
    // Every table staged, the journal, every rename: many places to stop.
    QVERIFY(stops > startFiles.size() + touched.size());
}

void TestMaintenance::failureBeforeTheCommitChangesNoTable_data() {
    QTest::addColumn<MaintenanceMode>("maintenanceMode");
    QTest::addColumn<Obstacle>("obstacle");
    QTest::newRow("compress cancelled") << MaintenanceMode::Compress << Obstacle::Cancelled;
    QTest::newRow("compress, a table in use")
        << MaintenanceMode::Compress << Obstacle::OpenInAnotherSession;
    QTest::newRow("repair cancelled") << MaintenanceMode::Repair << Obstacle::Cancelled;
    QTest::newRow("repair, a table in use")
        << MaintenanceMode::Repair << Obstacle::OpenInAnotherSession;
}

// The tables before the last have their new files when the last one fails: none of them may
// replace its table, and a repair's copies of damaged files go with them.
void TestMaintenance::failureBeforeTheCommitChangesNoTable() {
    QFETCH(MaintenanceMode, maintenanceMode);
    QFETCH(Obstacle, obstacle);
    prepareWork(maintenanceMode);
    // A table file after the program's in the order of names; the work stops before reading it.
    const QString last = QStringLiteral("Extra");
    QVERIFY(QFile::copy(folder() + QStringLiteral("/BdGrupos.dat"),
                        folder() + QStringLiteral("/Extra.dat")));
    const QStringList names = QDir(folder()).entryList({"*.dat"}, QDir::Files, QDir::Name);
    QCOMPARE(names.last(), last + QStringLiteral(".dat"));
    const auto before = test::folderSnapshot(folder());

    CancelledProgress cancelled(static_cast<int>(names.size()));
    std::optional<ScopedService<ProgressReporter>> progressScope;
    std::unique_ptr<engine::TableLockFile> hold;
    if (obstacle == Obstacle::Cancelled) {
        progressScope.emplace(cancelled);
    } else {
        auto lock = engine::TableLockFile::open(folder(), last);
        QVERIFY(lock && (*lock)->acquireOpen(true));
        hold = std::move(*lock);
    }
    {
        TFormModuloDatos module;
        QVERIFY(!maintainDatabases(module, maintenanceMode));
    }
    hold.reset();

    QCOMPARE(test::folderSnapshot(folder()), before);
    QVERIFY(test::rewriteLeftovers(folder()).isEmpty());
    const QString shown = m_data->dialogs.texts().join('|');
    QVERIFY2(!shown.contains(QStringLiteral("successfully")), qPrintable(shown));
    QVERIFY2(shown.contains(obstacle == Obstacle::Cancelled ? QStringLiteral("cancelled") : last),
             qPrintable(shown));
}

void TestMaintenance::upgradeBringsTablesUpToDate_data() {
    QTest::addColumn<QString>("makeOlder");
    QTest::addColumn<bool>("formatUpgraded");
    QTest::newRow("user version 0 only")
        << QStringLiteral("UPDATE t._tovik_meta SET value = '0' WHERE key = 'user_major'") << false;
    QTest::newRow("format 3.00")
        << QStringLiteral("UPDATE t._tovik_meta SET value = CASE key WHEN 'format' THEN '3.00' "
                          "ELSE '0' END WHERE key IN ('format', 'user_major')")
        << true;
}

void TestMaintenance::upgradeBringsTablesUpToDate() {
    QFETCH(QString, makeOlder);
    QFETCH(bool, formatUpgraded);
    if (!makeOlder.isEmpty())
        QVERIFY(test::runOnTable(mainFile(), makeOlder).ok());
    const engine::TableFacts before = facts();
    QCOMPARE(before.userMajor, 0);
    QCOMPARE(before.formatVersion == kCurrentFormatVersion, !formatUpgraded);

    QVERIFY(Actualizar_Estructura_Bases_Datos(folder(), false, true));

    const engine::TableFacts after = facts();
    QCOMPARE(after.formatVersion, kCurrentFormatVersion);
    QCOMPARE(after.userMajor, 1);
    QCOMPARE(after.userMinor, 0);
    QCOMPARE(after.rows, before.rows);
    QCOMPARE(m_data->dialogs.count(), 0);
    QVERIFY(!QFileInfo::exists(Directorio_Temporal()));
    // Nothing is left to do the next time.
    const QByteArray upgraded = test::readFile(mainFile());
    QCOMPARE(*Actualizar_Version_Bases_Datos(folder(), false), false);
    QCOMPARE(test::readFile(mainFile()), upgraded);
}

void TestMaintenance::failedUpgradeKeepsTheOriginal_data() {
    QTest::addColumn<Obstacle>("obstacle");
    QTest::addColumn<bool>("reportsFailure");
    QTest::newRow("cancelled") << Obstacle::Cancelled << true;
    QTest::newRow("open in another session") << Obstacle::OpenInAnotherSession << true;
    QTest::newRow("exclusive in another session") << Obstacle::ExclusiveInAnotherSession << false;
    // The repair after the failure rewrites the file; the copy aside puts the old one back.
    QTest::newRow("damaged table") << Obstacle::Damaged << true;
}

void TestMaintenance::failedUpgradeKeepsTheOriginal() {
    QFETCH(Obstacle, obstacle);
    QFETCH(bool, reportsFailure);
    if (obstacle == Obstacle::Damaged)
        damageMainTable();
    const QByteArray original = test::readFile(mainFile());
    CancelledProgress cancelled;
    std::optional<ScopedService<ProgressReporter>> progressScope;
    engine::Session other(QStringLiteral("Other"));
    other.addPassword(builtinTableKey());
    engine::Database otherDb(other, QStringLiteral("OtherDb"), folder());
    engine::Table held(otherDb, kBdPpal);
    switch (obstacle) {
    case Obstacle::Cancelled:
        progressScope.emplace(cancelled);
        break;
    case Obstacle::Damaged:
        break;
    case Obstacle::ExclusiveInAnotherSession:
        held.exclusive = true;
        [[fallthrough]];
    case Obstacle::OpenInAnotherSession:
        QVERIFY(held.open().ok());
        break;
    }

    QCOMPARE(Actualizar_Estructura_Bases_Datos(folder(), false, true), !reportsFailure);
    held.close();
    other.close();

    QCOMPARE(test::readFile(mainFile()), original);
    if (reportsFailure) {
        QVERIFY(m_data->dialogs.count() >= 1);
        QVERIFY2(m_data->dialogs.last().text.startsWith(
                     QStringLiteral("Errors have been found while upgrading the following "
                                    "databases:\r\rBdPpal\r\r")),
                 qPrintable(m_data->dialogs.last().text));
    }
    // The copy aside goes only after the files came back intact.
    QVERIFY(!QFileInfo::exists(Directorio_Temporal()));
}

void TestMaintenance::noCopyAsideNoUpgrade() {
    // A file where the working folder should be: the copy aside cannot be made.
    QVERIFY(QDir().mkpath(QFileInfo(Directorio_Temporal()).absolutePath()));
    QFile blocker(Directorio_Temporal());
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QByteArray original = test::readFile(mainFile());

    QVERIFY(!Actualizar_Estructura_Bases_Datos(folder(), false, true));

    QCOMPARE(test::readFile(mainFile()), original);
    QCOMPARE(m_data->dialogs.count(), 1);
    QVERIFY(m_data->dialogs.last().text.contains(QStringLiteral("BdPpal")));
    QVERIFY(QFileInfo(Directorio_Temporal()).isFile());
}

// The upgrade's copy of the folder, in the working folder, is the owner's alone whatever the
// umask: it holds every table.
void TestMaintenance::copyAsideIsTheOwnersAlone() {
    QStringList wider;
    bool seen = false;
    ActionPause pause([&] {
        seen = QFileInfo(Directorio_Temporal()).isDir();
        if (modeOf(Directorio_Temporal()) != 0700)
            wider.append(Directorio_Temporal());
        for (const QFileInfo& file : QDir(Directorio_Temporal()).entryInfoList(QDir::Files)) {
            if (modeOf(file.absoluteFilePath()) != 0600)
                wider.append(file.absoluteFilePath());
        }
    });
    const ScopedService<UpgradePause> pauseScope(pause);
    const mode_t umaskBefore = ::umask(0);
    const bool upgraded = Actualizar_Estructura_Bases_Datos(folder(), false, true);
    ::umask(umaskBefore);
    QVERIFY(upgraded);
    QVERIFY(seen);
    QVERIFY2(wider.isEmpty(), qPrintable(wider.join(", ")));
}

QTEST_GUILESS_MAIN(TestMaintenance)
#include "tst_maintenance.moc"
