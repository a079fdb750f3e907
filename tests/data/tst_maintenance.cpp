#include "data/catalogue.h"
#include "data/initial_database.h"
#include "data/maintenance.h"
#include "data/modulo_datos.h"
#include "data/progress.h"
#include "data_fixture.h"
#include "engine/database.h"
#include "engine/session.h"
#include "engine/sql_dialect.h"
#include "engine/sqlite_handle.h"
#include "engine/table.h"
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

using namespace tovik;

namespace {

// A progress nobody watches, except that the user has already pressed Cancel.
class CancelledProgress final : public ProgressReporter {
public:
    bool start(const ProgressRequest&) override { return true; }
    bool step(const QString&, int) override { return false; }
    void setRange(int, int) override {}
    void setPosition(int) override {}
    bool cancelled() const override { return true; }
    void finish() override {}
};

enum class Obstacle { Cancelled, OpenInAnotherSession, ExclusiveInAnotherSession, Damaged };

} // namespace

class TestMaintenance : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void compressReleasesSpaceAndKeepsRows();
    void repairSalvagesADamagedMainTable();
    void repairWithoutTables();
    void upgradeBringsTablesUpToDate_data();
    void upgradeBringsTablesUpToDate();
    void failedUpgradeKeepsTheOriginal_data();
    void failedUpgradeKeepsTheOriginal();
    void noCopyAsideNoUpgrade();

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

QTEST_GUILESS_MAIN(TestMaintenance)
#include "tst_maintenance.moc"
