/*
 * Checks changeTableKey, alterTable, repairTable, optimizeTable, upgradeTable and readTableFacts
 * on real table files in a new temporary folder for each test. createRecords builds and fills a
 * table through a raw connection with the file attached (runOnFile). idsThroughSession reads the
 * table back the way the program does and checks each row's text against its Id. Tests compare the
 * file's bytes before and after to show that failures leave it untouched. They also check that
 * temporary files, backups and damaged copies appear only where expected.
 */
#include "engine/engine_codes.h"
#include "engine/sql_dialect.h"
#include "engine/table_maintenance.h"
#include "engine_fixture.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTest>

using namespace tovik;
using namespace tovik::engine;
using namespace tovik::test;

namespace {

const QString kTable = QStringLiteral("BdPpal");

QString noteFor(qint64 id) {
    // "Note of record 7. " is 18 characters, so 30 copies make 540. From Id 100 on it is 20
    // characters, making 600, so a few rows fill a page.
    return QStringLiteral("Note of record %1. ").arg(id).repeated(30);
}

QByteArray randomBytes(qsizetype size, quint32 seed) {
    // Seeded, so each damage case writes the same bytes on every run. Each caller uses its own
    // seed.
    QRandomGenerator generator(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& c : bytes)
        c = static_cast<char>(generator.bounded(256));
    return bytes;
}

// Runs SQL on a table file attached as "t", the key bound as a blob.
Result<void> runOnFile(const QString& path, const QByteArray& key, const QString& sql) {
    Result<ConnectionHandle> db = openConnection();
    if (!db)
        return db.failure();
    Result<Statement> attach =
        Statement::prepare(db->get(), QStringLiteral("ATTACH DATABASE ? AS t KEY ?"));
    if (!attach)
        return attach.failure();
    attach->bind(1, path);
    // Bound as a blob, so every byte of the key is passed, including zero bytes.
    attach->bindBlob(2, key);
    if (auto attached = attach->run(QStringLiteral("attach")); !attached)
        return attached;
    return execute(db->get(), sql, QStringLiteral("run"));
}

// A records table with `rows` rows: Id i, name "Row i" and a note of about 600 characters, so
// that the rows fill many pages.
void createRecords(const QString& folder, const QByteArray& key, int rows,
                   const TableSchema& schema = recordsSchema()) {
    // The file and its table are created first. The rows go in afterwards through a raw attached
    // connection, within one BEGIN/COMMIT.
    QVERIFY(Session::createTableFile(folder, kTable, schema, key).ok());
    QStringList statements{QStringLiteral("BEGIN")};
    for (int id = 1; id <= rows; ++id)
        statements.append(
            QStringLiteral("INSERT INTO t.BdPpal (sNombre, mNotas, pGrupo) VALUES "
                           "(%1, %2, %3)")
                .arg(sqlQuote(QStringLiteral("Row %1").arg(id)), sqlQuote(noteFor(id)))
                .arg(id % 7));
    statements.append(QStringLiteral("COMMIT"));
    const QString path = folder + QStringLiteral("/BdPpal.dat");
    const Result<void> filled = runOnFile(path, key, statements.join(QStringLiteral(";\n")));
    QVERIFY2(filled.ok(), qPrintable(filled.message()));
}

// Opens the table the way the program does, through a session that knows only `key`, and
// returns the Ids of its rows; a row whose name or note is not the one it was written with fails.
Result<QList<qint64>> idsThroughSession(const QString& folder, const QByteArray& key) {
    Session session;
    // The session is given only this key, so a file under any other key fails to open.
    session.addPassword(key);
    Database db(session, QStringLiteral("Db"), folder);
    Table records(db, kTable);
    if (auto opened = records.open(); !opened)
        return opened.failure();
    QList<qint64> ids;
    for (int row = 0; row < records.recordCount(); ++row) {
        records.moveTo(row);
        const qint64 id = records.value(u"Id").toLongLong();
        // Name and note are derived from the Id, so any row whose text was damaged or swapped with
        // another row's makes the whole read fail.
        if (records.value(u"sNombre").toString() != QStringLiteral("Row %1").arg(id) ||
            records.value(u"mNotas").toString() != noteFor(id))
            return fail(QStringLiteral("row %1 came back changed").arg(id));
        ids.append(id);
    }
    return ids;
}

// Inclusive at both ends; idRange(1, 3) gives 1, 2, 3.
QList<qint64> idRange(qint64 first, qint64 last) {
    QList<qint64> ids;
    for (qint64 id = first; id <= last; ++id)
        ids.append(id);
    return ids;
}

// Writes over bytes in place without truncating, so only the range written changes.
void overwrite(const QString& path, qint64 offset, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.seek(offset));
    QCOMPARE(file.write(bytes), bytes.size());
}

enum class Damage { MiddleBytes, MiddlePages, Truncated, HalfTruncated };
enum class Obstacle { OpenInAnotherSession, CancelAtStart, CancelAfterCheck, WrongPassword };
enum class Rebuild { Optimise, Repair };

// Owner, group and others' bits of the mode.
QFileDevice::Permissions modeBits(const QString& path) {
    return QFileInfo(path).permissions() & QFileDevice::Permissions(0x7077);
}

// Read and write for the owner only. Rebuilt files and backups must end up with this mode.
const QFileDevice::Permissions kOwnerOnly(QFileDevice::ReadOwner | QFileDevice::WriteOwner);

} // namespace

class TestTableMaintenance : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void changeKey_data();
    void changeKey();
    void failedChangeLeavesFileUntouched_data();
    void failedChangeLeavesFileUntouched();
    void alterationIsReadBack();
    void repairSalvagesReadableRows_data();
    void repairSalvagesReadableRows();
    void soundFileIsNotRepaired();
    void unreadableFilesAreLeftAlone_data();
    void unreadableFilesAreLeftAlone();
    void unfinishedWriteIsLeftAlone();
    void optimiseReleasesDeletedSpace();
    void rebuildInPlaceOrAside_data();
    void rebuildInPlaceOrAside();
    void upgradeOlderFormat_data();
    void upgradeOlderFormat();

private:
    QString path() const { return m_folder + QStringLiteral("/BdPpal.dat"); }
    // Where a rebuild in place keeps the previous file.
    QString backup() const { return m_folder + QStringLiteral("/BdPpal.DBK"); }
    // Temporary rebuild files that every operation must remove, whether it succeeds or fails.
    bool leftovers() const {
        return QFileInfo::exists(path() + QStringLiteral(".tmp")) ||
               QFileInfo::exists(path() + QStringLiteral(".tmp-journal"));
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_folder;
};

void TestTableMaintenance::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_folder = m_dir->path();
}

void TestTableMaintenance::changeKey_data() {
    QTest::addColumn<QByteArray>("oldKey");
    QTest::addColumn<QByteArray>("newKey");
    QTest::newRow("encrypted to another key") << kTestKey << QByteArray("another key");
    // A key with zero bytes in it, to check that the whole byte array counts as the key.
    QTest::newRow("to a key with zero bytes")
        << QByteArray("plain key") << QByteArray("\0zero\0\x01", 7);
    QTest::newRow("unencrypted to encrypted") << QByteArray() << kTestKey;
    QTest::newRow("encrypted to unencrypted") << kTestKey << QByteArray();
}

void TestTableMaintenance::changeKey() {
    QFETCH(QByteArray, oldKey);
    QFETCH(QByteArray, newKey);
    createRecords(m_folder, oldKey, 40);

    // Changes the key from oldKey to newKey; an empty array stands for no key.
    const Result<void> changed = changeTableKey(m_folder, kTable, oldKey, newKey);
    QVERIFY2(changed.ok(), qPrintable(changed.message()));

    const Result<QList<qint64>> ids = idsThroughSession(m_folder, newKey);
    QVERIFY2(ids.ok(), qPrintable(ids.message()));
    QCOMPARE(*ids, idRange(1, 40));
    if (const qsizetype zero = newKey.indexOf('\0'); zero >= 0) // the whole key counts
        QCOMPARE(readTableFacts(m_folder, kTable, {newKey.left(zero)}).failure().code,
                 kWrongPassword);
    const Result<TableFacts> facts = readTableFacts(m_folder, kTable, {newKey});
    QVERIFY2(facts.ok(), qPrintable(facts.message()));
    // After the change the file is encrypted exactly when the new key is not empty, and it carries
    // format 4.00.
    QCOMPARE(facts->encrypted, !newKey.isEmpty());
    QCOMPARE(facts->rows, 40);
    QCOMPARE(facts->formatVersion, QStringLiteral("4.00"));
    // The old key is checked only when a new key was set.
    if (!newKey.isEmpty()) {
        QCOMPARE(idsThroughSession(m_folder, oldKey).failure().code, kWrongPassword);
        QCOMPARE(readTableFacts(m_folder, kTable, {oldKey}).failure().code, kWrongPassword);
    }
    QVERIFY(!leftovers());
    // A key change keeps no backup of the previous file.
    QVERIFY(!QFileInfo::exists(backup()));
}

void TestTableMaintenance::failedChangeLeavesFileUntouched_data() {
    QTest::addColumn<Obstacle>("obstacle");
    QTest::addColumn<int>("code");
    QTest::newRow("open in another session")
        << Obstacle::OpenInAnotherSession << kTableInUseExclusive;
    QTest::newRow("cancelled at the start") << Obstacle::CancelAtStart << kOperationCancelled;
    QTest::newRow("cancelled after the new file was checked")
        << Obstacle::CancelAfterCheck << kOperationCancelled;
    QTest::newRow("wrong current password") << Obstacle::WrongPassword << kWrongPassword;
}

void TestTableMaintenance::failedChangeLeavesFileUntouched() {
    QFETCH(Obstacle, obstacle);
    QFETCH(int, code);
    createRecords(m_folder, kTestKey, 40);
    const QByteArray before = readFile(path());

    Session other;
    other.addPassword(kTestKey);
    Database db(other, QStringLiteral("Db"), m_folder);
    Table holder(db, kTable);
    if (obstacle == Obstacle::OpenInAnotherSession)
        QVERIFY(holder.open().ok());
    // For the two cancel cases, the callback returns false at the first percent at or above
    // cancelAt. With CancelAtStart it lets 0 pass and stops at 5. With CancelAfterCheck it stops
    // at 95. Any other obstacle never cancels.
    const int cancelAt = obstacle == Obstacle::CancelAtStart ? 5 : 95;
    const ProgressCallback progress = [&](int percent) {
        return !(obstacle == Obstacle::CancelAtStart || obstacle == Obstacle::CancelAfterCheck) ||
               percent < cancelAt;
    };
    const QByteArray current =
        obstacle == Obstacle::WrongPassword ? QByteArray("not the key") : kTestKey;

    const Result<void> changed =
        changeTableKey(m_folder, kTable, current, QByteArray("new key"), progress);
    QVERIFY(!changed.ok());
    QCOMPARE(changed.failure().code, code);
    QVERIFY(!changed.message().isEmpty());
    // The other session closes before the file is read back.
    holder.close();

    // Byte for byte the same: a failed change must not write into the table file.
    QCOMPARE(readFile(path()), before);
    QVERIFY(!leftovers());
    const Result<QList<qint64>> ids = idsThroughSession(m_folder, kTestKey);
    QVERIFY2(ids.ok(), qPrintable(ids.message()));
    QCOMPARE(ids->size(), 40);
}

void TestTableMaintenance::alterationIsReadBack() {
    createRecords(m_folder, kTestKey, 30);
    QList<int> steps;
    Alteration alteration;
    alteration.locale = QStringLiteral("Spanish (Modern)");
    alteration.userMajor = 1;
    alteration.userMinor = 2;
    const Result<void> altered =
        alterTable(m_folder, kTable, kTestKey, alteration, [&](int percent) {
            steps.append(percent);
            return true;
        });
    QVERIFY2(altered.ok(), qPrintable(altered.message()));

    // The first key given is wrong, so success shows that the keys are tried in turn.
    const Result<TableFacts> facts = readTableFacts(m_folder, kTable, {QByteArray("x"), kTestKey});
    QVERIFY2(facts.ok(), qPrintable(facts.message()));
    QCOMPARE(facts->locale, QStringLiteral("Spanish (Modern)"));
    QCOMPARE(facts->userMajor, 1);
    QCOMPARE(facts->userMinor, 2);
    QVERIFY(facts->encrypted);
    QCOMPARE(facts->rows, 30);
    // Changing locale and user version leaves the schema as it was.
    QCOMPARE(facts->schema.toJson(), recordsSchema().toJson());

    // Progress: rising multiples of 5, at most 20 of them, ending at 100.
    QVERIFY(!steps.isEmpty() && steps.size() <= 20);
    // The last step must be 100. The loop checks each step is a multiple of 5 and higher than the
    // one before.
    QCOMPARE(steps.last(), 100);
    for (int i = 0; i < steps.size(); ++i) {
        QCOMPARE(steps.at(i) % 5, 0);
        QVERIFY(i == 0 || steps.at(i) > steps.at(i - 1));
    }

    // Asking for what the table already has rewrites nothing.
    const QByteArray before = readFile(path());
    QVERIFY(alterTable(m_folder, kTable, kTestKey, alteration).ok());
    QCOMPARE(readFile(path()), before);
}

void TestTableMaintenance::repairSalvagesReadableRows_data() {
    QTest::addColumn<Damage>("damage");
    QTest::addColumn<bool>("indexed"); // an intact index still counts the rows
    QTest::newRow("bytes in a middle page") << Damage::MiddleBytes << true;
    QTest::newRow("several middle pages") << Damage::MiddlePages << true;
    QTest::newRow("truncated") << Damage::Truncated << true;
    QTest::newRow("half its pages") << Damage::HalfTruncated << true;
    QTest::newRow("middle page, no index") << Damage::MiddleBytes << false;
}

void TestTableMaintenance::repairSalvagesReadableRows() {
    QFETCH(Damage, damage);
    QFETCH(bool, indexed);
    // 300 rows at about 600 characters each make well over 20 pages, enough for damage in the
    // middle to spare the first page.
    constexpr int kRows = 300;
    TableSchema schema = recordsSchema();
    if (!indexed)
        schema.indexes.clear();
    createRecords(m_folder, kTestKey, kRows, schema);
    const qint64 size = QFileInfo(path()).size();
    // Counts 4096-byte pages.
    const qint64 pages = size / 4096;
    QVERIFY(pages > 20);
    switch (damage) {
    case Damage::MiddleBytes:
        // With 80 pages, for example, the 200 random bytes start at 40 * 4096 + 1000 = 164840,
        // inside page 40.
        overwrite(path(), pages / 2 * 4096 + 1000, randomBytes(200, 1));
        break;
    case Damage::MiddlePages:
        // Three whole pages, starting at the page one third of the way in.
        overwrite(path(), pages / 3 * 4096, randomBytes(3 * 4096, 2));
        break;
    case Damage::Truncated:
        // Cuts the file to 60 percent plus 123 bytes, so it ends partway through a page.
        QVERIFY(QFile::resize(path(), size * 6 / 10 + 123));
        break;
    case Damage::HalfTruncated:
        // Cuts the file at a page boundary, halfway through.
        QVERIFY(QFile::resize(path(), pages / 2 * 4096));
        break;
    }
    const QByteArray damagedFile = readFile(path());

    // Called with true; after it, the damaged bytes are also found at backup().
    const Result<RepairReport> report = repairTable(m_folder, kTable, kTestKey, true);
    QVERIFY2(report.ok(), qPrintable(report.message()));
    QVERIFY(report->wasDamaged);
    QVERIFY(report->rowsLost > 0);
    // At least half the rows must survive, or a quarter when half the pages are gone.
    QVERIFY(report->rowsSalvaged >= (damage == Damage::HalfTruncated ? kRows / 4 : kRows / 2));
    QCOMPARE(report->rowsBefore(), kRows); // the Ids were dense

    // The damaged file is kept, owner-only, in the owner-only folder beside the table.
    const QFileInfo copy(report->damagedCopy);
    QCOMPARE(copy.absolutePath(), QDir(m_folder).filePath(kDamagedFolder));
    QVERIFY2(copy.fileName().startsWith(kTable + QLatin1Char(' ')), qPrintable(copy.fileName()));
    // The copy holds exactly the damaged bytes, taken before the repair changed anything.
    QCOMPARE(readFile(copy.absoluteFilePath()), damagedFile);
    const QFileDevice::Permissions modeBits(0x7077); // owner, group and others
    QCOMPARE(copy.permissions() & modeBits,
             QFileDevice::Permissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    QCOMPARE(QFileInfo(copy.absolutePath()).permissions() & modeBits,
             QFileDevice::Permissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                      QFileDevice::ExeOwner));

    const Result<QList<qint64>> ids = idsThroughSession(m_folder, kTestKey);
    QVERIFY2(ids.ok(), qPrintable(ids.message()));
    QCOMPARE(ids->size(), report->rowsSalvaged);
    QCOMPARE(ids->first(), 1);
    // Reading goes on past damage in the middle; a cut-off file has nothing past it.
    if (damage != Damage::Truncated && damage != Damage::HalfTruncated)
        QCOMPARE(ids->last(), kRows);
    // The backup beside the table also holds the damaged file.
    QCOMPARE(readFile(backup()), damagedFile);
    QVERIFY(!leftovers());

    // A second repair of the repaired file finds no damage and makes no copy. The damaged folder
    // still holds only the first copy.
    const Result<RepairReport> again = repairTable(m_folder, kTable, kTestKey, false);
    QVERIFY2(again.ok(), qPrintable(again.message()));
    QVERIFY(!again->wasDamaged);
    QVERIFY(again->damagedCopy.isEmpty());
    QCOMPARE(QDir(copy.absolutePath()).entryList(QDir::Files).size(), 1);
}

void TestTableMaintenance::soundFileIsNotRepaired() {
    createRecords(m_folder, kTestKey, 50);
    const QByteArray before = readFile(path());
    const Result<RepairReport> report = repairTable(m_folder, kTable, kTestKey, true);
    QVERIFY2(report.ok(), qPrintable(report.message()));
    // A sound file comes back reported as undamaged with no rows lost. The checks below show its
    // bytes unchanged, with no backup, damaged folder or leftover files.
    QVERIFY(!report->wasDamaged);
    QCOMPARE(report->rowsLost, 0);
    QCOMPARE(readFile(path()), before);
    QVERIFY(!QFileInfo::exists(backup()));
    QVERIFY(!QFileInfo::exists(QDir(m_folder).filePath(kDamagedFolder)));
    QVERIFY(!leftovers());
}

void TestTableMaintenance::unreadableFilesAreLeftAlone_data() {
    QTest::addColumn<bool>("fromTable"); // damage a real table rather than write the bytes alone
    QTest::addColumn<QByteArray>("bytes");
    // A first page no key reads looks to the engine as a wrong key would: the caller tells the
    // two apart with a second table under the same key.
    QTest::addColumn<int>("code");
    QTest::newRow("random bytes") << false << randomBytes(3 * 4096, 3) << kWrongPassword;
    QTest::newRow("shorter than a page") << false << randomBytes(100, 4) << kWrongPassword;
    QTest::newRow("empty file") << false << QByteArray() << kDamagedTable;
    QTest::newRow("first page destroyed") << true << randomBytes(4096, 5) << kWrongPassword;
}

void TestTableMaintenance::unreadableFilesAreLeftAlone() {
    QFETCH(bool, fromTable);
    QFETCH(QByteArray, bytes);
    QFETCH(int, code);
    if (fromTable) {
        createRecords(m_folder, kTestKey, 50);
        // Overwrites the first page of a real table with random bytes, leaving the rest intact.
        overwrite(path(), 0, bytes);
    } else {
        QVERIFY(writeFile(path(), bytes));
    }
    const QByteArray before = readFile(path());

    // Repair must fail with the row's code and a message. Each other operation must then refuse
    // the same file.
    const Result<RepairReport> repaired = repairTable(m_folder, kTable, kTestKey, true);
    QVERIFY(!repaired.ok());
    QCOMPARE(repaired.failure().code, code);
    QVERIFY(!repaired.message().isEmpty());
    QVERIFY(!optimizeTable(m_folder, kTable, kTestKey, true).ok());
    QVERIFY(!changeTableKey(m_folder, kTable, kTestKey, QByteArray("other")).ok());
    QVERIFY(!upgradeTable(m_folder, kTable, kTestKey).ok());
    QVERIFY(!readTableFacts(m_folder, kTable, {kTestKey}).ok());

    // None of the refused operations changed the file or left a backup or temporary file.
    QCOMPARE(readFile(path()), before);
    QVERIFY(!QFileInfo::exists(backup()));
    QVERIFY(!leftovers());
}

// A writer that stopped halfway leaves its journal beside the file: the file must not be copied
// as it is, nor its journal lost.
void TestTableMaintenance::unfinishedWriteIsLeftAlone() {
    createRecords(m_folder, kTestKey, 200);
    QTemporaryDir crashed;
    const QString copy = crashed.filePath(QStringLiteral("BdPpal.dat"));
    {
        Result<ConnectionHandle> db = openConnection();
        QVERIFY(db.ok());
        Result<Statement> attach =
            Statement::prepare(db->get(), QStringLiteral("ATTACH DATABASE ? AS t KEY ?"));
        QVERIFY(attach.ok());
        attach->bind(1, path());
        attach->bindBlob(2, kTestKey);
        QVERIFY(attach->run(QStringLiteral("attach")).ok());
        // A cache of 5 pages makes SQLite write changed pages into the file before the commit.
        // Doubling every note across 200 rows changes many pages, so the file holds half-done
        // changes while the journal keeps the old pages.
        QVERIFY(execute(db->get(),
                        QStringLiteral("PRAGMA t.cache_size = 5; BEGIN; "
                                       "UPDATE t.BdPpal SET mNotas = mNotas || mNotas"),
                        QStringLiteral("update"))
                    .ok());
        // The state a crash at this moment leaves on disk.
        QVERIFY(QFile::copy(path(), copy));
        // The journal is copied beside the copied file under the name SQLite looks for, making a
        // crash image.
        QVERIFY(
            QFile::copy(path() + QStringLiteral("-journal"), copy + QStringLiteral("-journal")));
        // Rolling back restores the real table, so only the copy in the other folder carries the
        // unfinished write.
        QVERIFY(execute(db->get(), QStringLiteral("ROLLBACK"), QStringLiteral("rollback")).ok());
    }
    const QByteArray file = readFile(copy);
    const QByteArray journal = readFile(copy + QStringLiteral("-journal"));
    QVERIFY(!journal.isEmpty());

    // Optimise and repair on the crash image both fail with kReadError, and the message names the
    // write as unfinished.
    const Result<void> optimised = optimizeTable(crashed.path(), kTable, kTestKey, false);
    QVERIFY(!optimised.ok());
    QCOMPARE(optimised.failure().code, kReadError);
    QVERIFY(optimised.message().contains(QStringLiteral("unfinished")));
    QCOMPARE(repairTable(crashed.path(), kTable, kTestKey, false).failure().code, kReadError);
    // Neither the file nor its journal was touched, and no temporary file was made beside them.
    QCOMPARE(readFile(copy), file);
    QCOMPARE(readFile(copy + QStringLiteral("-journal")), journal);
    QVERIFY(!QFileInfo::exists(copy + QStringLiteral(".tmp")));
}

void TestTableMaintenance::optimiseReleasesDeletedSpace() {
    createRecords(m_folder, kTestKey, 300);
    // Deleting Ids 51 to 300 leaves five sixths of the rows' pages free inside the file.
    QVERIFY(runOnFile(path(), kTestKey, QStringLiteral("DELETE FROM t.BdPpal WHERE Id > 50")).ok());
    const QByteArray before = readFile(path());

    const Result<void> optimised = optimizeTable(m_folder, kTable, kTestKey, true);
    QVERIFY2(optimised.ok(), qPrintable(optimised.message()));
    // With the free pages dropped, the rebuilt file must be under half the old size.
    QVERIFY(QFileInfo(path()).size() < before.size() / 2);
    QCOMPARE(readFile(backup()), before);
    const Result<QList<qint64>> ids = idsThroughSession(m_folder, kTestKey);
    QVERIFY2(ids.ok(), qPrintable(ids.message()));
    QCOMPARE(*ids, idRange(1, 50));

    // The Ids of deleted rows are not given out again.
    Session session;
    session.addPassword(kTestKey);
    Database db(session, QStringLiteral("Db"), m_folder);
    Table records(db, kTable);
    QVERIFY(records.open().ok());
    QVERIFY(records.append().ok());
    QVERIFY(records.setValue(u"sNombre", QStringLiteral("new")).ok());
    QVERIFY(records.post().ok());
    // The next Id is 301, one past the highest Id ever used, even though only 50 rows remain.
    QCOMPARE(records.lastInsertId(), 301);
}

void TestTableMaintenance::rebuildInPlaceOrAside_data() {
    QTest::addColumn<Rebuild>("rebuild");
    QTest::addColumn<bool>("aside"); // the new file left at another path
    QTest::newRow("optimise in place") << Rebuild::Optimise << false;
    QTest::newRow("repair in place") << Rebuild::Repair << false;
    QTest::newRow("optimise aside") << Rebuild::Optimise << true;
    QTest::newRow("repair aside") << Rebuild::Repair << true;
}

// The new file, and the old one kept as a backup, are the owner's alone even when the table was
// readable by others; left aside, the new file is complete and the table stays as it was.
void TestTableMaintenance::rebuildInPlaceOrAside() {
    QFETCH(Rebuild, rebuild);
    QFETCH(bool, aside);
    createRecords(m_folder, kTestKey, 300);
    // Only the repair rows damage a middle page, so the repair has damage to find and rows to
    // lose.
    if (rebuild == Rebuild::Repair)
        overwrite(path(), QFileInfo(path()).size() / 4096 / 2 * 4096 + 1000, randomBytes(200, 6));
    // Group and others can read the table, so the checks below show the rebuild drops those bits.
    QVERIFY(QFile::setPermissions(path(),
                                  kOwnerOnly | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    const QByteArray before = readFile(path());
    const QString asideFolder = m_folder + QStringLiteral("/aside");
    QVERIFY(QDir().mkpath(asideFolder));
    // An empty path makes the rebuild replace the table in place.
    const QString writeTo = aside ? asideFolder + QStringLiteral("/BdPpal.dat") : QString();

    qint64 rows = 300;
    if (rebuild == Rebuild::Optimise) {
        const Result<void> optimised = optimizeTable(m_folder, kTable, kTestKey, true, {}, writeTo);
        QVERIFY2(optimised.ok(), qPrintable(optimised.message()));
    } else {
        const Result<RepairReport> report =
            repairTable(m_folder, kTable, kTestKey, true, {}, writeTo);
        QVERIFY2(report.ok(), qPrintable(report.message()));
        QVERIFY(report->wasDamaged && report->rowsLost > 0);
        // A repair salvages fewer rows than 300, so the read-back is compared with the report's
        // count.
        rows = report->rowsSalvaged;
        // The damaged file goes aside before anything could replace it, in either case.
        QCOMPARE(readFile(report->damagedCopy), before);
    }

    const QString rebuilt = aside ? writeTo : path();
    // Owner-only, whatever the table's mode was before.
    QCOMPARE(modeBits(rebuilt), kOwnerOnly);
    const Result<QList<qint64>> ids =
        idsThroughSession(QFileInfo(rebuilt).absolutePath(), kTestKey);
    QVERIFY2(ids.ok(), qPrintable(ids.message()));
    QCOMPARE(ids->size(), rows);
    QVERIFY(!leftovers());
    // A rebuild written aside leaves the table as it was and keeps no backup. In place, the backup
    // holds the former bytes and is owner-only too.
    if (aside) {
        QCOMPARE(readFile(path()), before);
        QVERIFY(!QFileInfo::exists(backup()));
    } else {
        QCOMPARE(readFile(backup()), before);
        QCOMPARE(modeBits(backup()), kOwnerOnly);
    }
}

void TestTableMaintenance::upgradeOlderFormat_data() {
    QTest::addColumn<QString>("makeOlder");
    // Each row makes the table look older in one way: an older format value, or no format entry at
    // all.
    QTest::newRow("format 3.00") << QStringLiteral(
        "UPDATE t._tovik_meta SET value = '3.00' WHERE key = 'format'");
    QTest::newRow("no format") << QStringLiteral("DELETE FROM t._tovik_meta WHERE key = 'format'");
}

void TestTableMaintenance::upgradeOlderFormat() {
    QFETCH(QString, makeOlder);
    createRecords(m_folder, kTestKey, 60);
    Alteration alteration;
    alteration.locale = QStringLiteral("Spanish");
    alteration.userMajor = 1;
    // The table gets a locale and user version first, so the upgrade must be seen to keep them.
    QVERIFY(alterTable(m_folder, kTable, kTestKey, alteration).ok());
    // A table already at the current format is not upgraded; upgradeTable returns false.
    QCOMPARE(*upgradeTable(m_folder, kTable, kTestKey), false);
    QVERIFY(runOnFile(path(), kTestKey, makeOlder).ok());
    // After the edit, the facts no longer report format 4.00.
    QVERIFY(readTableFacts(m_folder, kTable, {kTestKey})->formatVersion != QStringLiteral("4.00"));

    const Result<bool> upgraded = upgradeTable(m_folder, kTable, kTestKey);
    QVERIFY2(upgraded.ok(), qPrintable(upgraded.message()));
    QVERIFY(*upgraded);
    const Result<TableFacts> facts = readTableFacts(m_folder, kTable, {kTestKey});
    QVERIFY2(facts.ok(), qPrintable(facts.message()));
    QCOMPARE(facts->formatVersion, QStringLiteral("4.00"));
    QCOMPARE(facts->locale, QStringLiteral("Spanish"));
    QCOMPARE(facts->userMajor, 1);
    QCOMPARE(*idsThroughSession(m_folder, kTestKey), idRange(1, 60));

    const QByteArray current = readFile(path());
    // A second upgrade returns false and leaves the file's bytes unchanged.
    QCOMPARE(*upgradeTable(m_folder, kTable, kTestKey), false);
    QCOMPARE(readFile(path()), current);
}

QTEST_GUILESS_MAIN(TestTableMaintenance)
#include "tst_table_maintenance.moc"
