/*
 * Tests backing up and restoring the database folder with Qt Test, each test on a fresh data
 * folder fixture whose module init opens and cleanup drops. Most tests make a real archive through
 * makeBackup, then change the archive, the folder, the program password or the dates, and run
 * RestoreProcedure on it. They check the outcome it returns, the texts and questions recorded by
 * the fixture's dialog and entry stubs, and folder snapshots taken before and after. The stubs are
 * fed their answers in order before each run, so every test clears and queues them first.
 */
#include "backup/backup_file.h"
#include "backup/backup_names.h"
#include "backup/backup_procedure.h"
#include "backup/restore_procedure.h"
#include "backup/restore_swap.h"
#include "data/catalogue.h"
#include "data/modulo_datos.h"
#include "data_folder_fixture.h"
#include "engine/table.h"
#include "engine/table_maintenance.h"
#include "options/options_store.h"
#include "security/builtin_values.h"
#include "security/password_prompts.h"
#include "security/program_password.h"
#include "security/table_keys.h"
#include "table_keys_fixture.h"
#include "test_support.h"
#include "util/day_number.h"
#include "util/message_dialogs.h"
#include "util/program_folders.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <sqlite3.h>

using namespace tovik;
using test::folderSnapshot;

namespace {

// Whether the keys of the password (empty: the built-in one) open the table.
bool opensWith(const QString& table, const QString& password) {
    // Reads the table in the live database folder, so after a restore it tests the swapped-in
    // tables and not the archive.
    return test::factsUnder(Directorio_Bases_Datos(), table, password).ok();
}

} // namespace

// Backing up and restoring the database folder: names, titles, the access test, the questions,
// and a restore that leaves the folder as it was whenever it does not finish.
class TestBackupProcedures : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before every test function and every data row, so each row starts from
    // its own fixture folder and open module.
    void init();
    // Called after every row; see the body for why the order of the two resets matters.
    void cleanup();
    // Each _data slot supplies the rows its test of the same name runs once per row.
    void fileNames_data();
    void fileNames();
    void titleTellsOurBackupsFromOthers();
    void roundTripBringsBackADeletedRecord();
    void refusedArchivesLeaveTheFolderAsItWas_data();
    void refusedArchivesLeaveTheFolderAsItWas();
    void passwordOfTheBackup_data();
    void passwordOfTheBackup();
    void olderTablesAreUpgradedBeforeTheSwap();
    void aTableBeingWrittenIsNotCopied();
    void olderArchiveAsksTwice_data();
    void olderArchiveAsksTwice();

private:
    // Writes a backup of the current folder into the test folder and returns its path.
    QString makeBackup(TFormModuloDatos& module);
    // Row count of the main table read with every table key, or -1 when the table cannot be read.
    int mainRows();

    // Owns the fixture folder and the module for one test row.
    std::unique_ptr<test::DataFolderFixture> m_data;
    // Borrowed from m_data; valid only while m_data lives.
    TFormModuloDatos* m_module = nullptr;
};

void TestBackupProcedures::init() {
    m_data = std::make_unique<test::DataFolderFixture>(QStringLiteral("data"));
    // If the module does not open, QVERIFY returns here and m_module stays null.
    QVERIFY(m_data->openModule());
    m_module = m_data->module();
}

void TestBackupProcedures::cleanup() {
    // The pointer is cleared before the fixture that owns the module is destroyed, so it never
    // outlives it.
    m_module = nullptr;
    m_data.reset();
}

QString TestBackupProcedures::makeBackup(TFormModuloDatos& module) {
    // The date is fixed, so every call within one test yields the same archive path.
    const QString path = backupArchivePath(m_data->path(), true, QDate(2024, 3, 5));
    // Empty options; a failed backup gives an empty path, which every caller checks with isEmpty.
    if (!performBackup(&module, path, {}))
        return {};
    return path;
}

int TestBackupProcedures::mainRows() {
    const TableKeys keys = allTableKeys();
    auto facts = engine::readTableFacts(Directorio_Bases_Datos(), kBdPpal, keys);
    // -1 keeps an unreadable table apart from an empty one (0 rows).
    return facts ? int(facts->rows) : -1;
}

void TestBackupProcedures::fileNames_data() {
    QTest::addColumn<bool>("withoutDate");
    QTest::addColumn<QString>("name");
    // The date is written as year-month-day, here 2024-03-05, before the extension.
    QTest::newRow("with the date") << false << "Backup Tovik Passwords 1.60 2024-03-05.bck";
    QTest::newRow("without it") << true << "Backup Tovik Passwords 1.60.bck";
}

void TestBackupProcedures::fileNames() {
    QFETCH(bool, withoutDate);
    QFETCH(QString, name);
    // Same fixed date as makeBackup, so both rows compare against known names.
    QCOMPARE(Nombre_Fichero_Backup(withoutDate, QDate(2024, 3, 5)), name);
}

void TestBackupProcedures::titleTellsOurBackupsFromOthers() {
    const QString title = archiveTitle(QStringLiteral("/x/Backup Tovik Passwords 1.60.bck"));
    // The ciphered title keeps the length of the name it came from.
    QCOMPARE(title.size(), QStringLiteral("Backup Tovik Passwords 1.60.bck").size());
    QVERIFY(!title.contains(QStringLiteral("Backup")));
    // Deciphering the title gives back a name the program accepts as its own.
    QVERIFY(isProgramArchiveTitle(decipherArchiveTitle(title)));
    // A prefix of the name without the version and extension is refused.
    QVERIFY(!isProgramArchiveTitle(decipherArchiveTitle(QStringLiteral("Backup Tovik Passwords"))));
    QVERIFY(!isProgramArchiveTitle(decipherArchiveTitle(QString())));
}

void TestBackupProcedures::roundTripBringsBackADeletedRecord() {
    const int rows = mainRows();
    // At least one row is needed so one can be deleted and brought back.
    QVERIFY(rows > 0);
    const QString archive = makeBackup(*m_module);
    QVERIFY(!archive.isEmpty());
    QVERIFY(m_data->dialogs.texts().contains("The backup operation has finished successfully"));
    // The last backup day is recorded as a nonzero day number.
    QVERIFY(optionsRecord().get(opt::dFechaUltimoBackup) != 0);
    const auto atBackup = folderSnapshot(Directorio_Bases_Datos());

    // A renamed archive is still ours: the title inside it counts, not the file name.
    const QString renamed = QDir(m_data->path()).filePath(QStringLiteral("renamed.bck"));
    QVERIFY(QFile::rename(archive, renamed));
    {
        // The block ends the Table object before the restore swaps the files.
        engine::Table records(m_module->DbBds, kBdPpal);
        QVERIFY(records.open().ok());
        QVERIFY(records.remove().ok());
    }
    // remove() deleted exactly one record.
    QCOMPARE(mainRows(), rows - 1);

    m_data->dialogs.clear();
    // Queued answer for the question asked before the restore starts.
    m_data->dialogs.answer(true); // start restoring now
    RestoreProcedure restore(m_module, renamed, {});
    QCOMPARE(restore.run(), RestoreOutcome::Restored);
    QVERIFY2(m_data->dialogs.texts().contains("The restore operation has finished successfully"),
             qPrintable(m_data->dialogs.texts().join('|')));
    QCOMPARE(m_data->dialogs.last().caption, QStringLiteral("Information"));
    QCOMPARE(m_data->dialogs.last().kind, MessageKind::Information);
    QCOMPARE(mainRows(), rows);
    const auto restored = folderSnapshot(Directorio_Bases_Datos());
    // Only the program tables' .dat files are compared; other files in the folder may differ.
    for (const QString& table : programTables()) {
        const QString name = table + QStringLiteral(".dat");
        QVERIFY2(restored.value(name) == atBackup.value(name), qPrintable(name));
    }
    // The temporary work folder of the restore is gone after success.
    QVERIFY(!QFileInfo::exists(restoreWorkFolder(Directorio_Bases_Datos())));
    QVERIFY(m_data->entry.captions.isEmpty()); // nothing asked for a backup without a password
}

void TestBackupProcedures::refusedArchivesLeaveTheFolderAsItWas_data() {
    // Each row builds one kind of bad archive; "missing" builds nothing, so bad.bck does not
    // exist.
    QTest::addColumn<QString>("kind");
    // Outcomes are kept as int and compared through int(restore.run()).
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing") << "missing" << int(RestoreOutcome::NotFound)
                             << "The backup file does no exist";
    QTest::newRow("foreign archive") << "foreign" << int(RestoreOutcome::NotABackup)
                                     << "The selected file is not a backup of this program";
    QTest::newRow("not an archive") << "garbage" << int(RestoreOutcome::NotABackup)
                                    << "The selected file is not a backup of this program";
    QTest::newRow("truncated") << "truncated" << int(RestoreOutcome::Failed)
                               << "An error has been found while restoring the backup";
    QTest::newRow("damaged block") << "damaged" << int(RestoreOutcome::Failed)
                                   << "An error has been found while restoring the backup";
    QTest::newRow("a table twice") << "twice" << int(RestoreOutcome::Failed)
                                   << "An error has been found while restoring the backup";
}

void TestBackupProcedures::refusedArchivesLeaveTheFolderAsItWas() {
    QFETCH(QString, kind);
    QFETCH(int, outcome);
    QFETCH(QString, message);
    const QString good = makeBackup(*m_module);
    QVERIFY(!good.isEmpty());
    QByteArray bytes = test::readFile(good);
    const QString archive = QDir(m_data->path()).filePath(QStringLiteral("bad.bck"));
    if (kind == "foreign") {
        TBackupFile other;
        other.BackupTitle = QStringLiteral("Some other program");
        // Real tables in a valid archive, but under a title the program does not accept.
        QVERIFY(other.Backup({QDir(Directorio_Bases_Datos()).filePath("BD*.*")}, archive));
    } else if (kind == "twice") {
        // Stored names are lower-cased: a second main table from anywhere names the same table.
        const QString other = QDir(m_data->path()).filePath(QStringLiteral("other"));
        QVERIFY(QDir().mkpath(other));
        QVERIFY(QFile::copy(Directorio_Bases_Datos() + "/BdPpal.dat", other + "/bdppal.dat"));
        TBackupFile twice;
        // The real title passes the title check, so the failure comes later, from the duplicate
        // entry.
        twice.BackupTitle = archiveTitle(Nombre_Fichero_Backup(true, QDate(2024, 3, 5)));
        QVERIFY(twice.Backup(filesToBackUp(Directorio_Bases_Datos()) << other + "/bdppal.dat",
                             archive));
    } else if (kind == "garbage") {
        QVERIFY(test::writeFile(archive, QByteArray(5000, 'x')));
    } else if (kind == "truncated") {
        // Keeps the first two thirds: a 30000-byte archive is cut to 20000.
        QVERIFY(test::writeFile(archive, bytes.left(bytes.size() * 2 / 3)));
    } else if (kind == "damaged") {
        // Past the header and the first entry's name: inside the data of the first table.
        for (qsizetype at = 300; at < bytes.size() - 100; at += 997)
            bytes[at] = char(bytes[at] ^ 0x5A);
        // The loop above flips bits at every 997th byte from 300 to 100 before the end; for 5000
        // bytes that is 300, 1297, 2294, 3291 and 4288.
        QVERIFY(test::writeFile(archive, bytes));
    }
    const auto before = folderSnapshot(Directorio_Bases_Datos());
    m_data->dialogs.clear();
    // Three yes answers so any confirming question is accepted and the run reaches the archive
    // check.
    m_data->dialogs.answer({true, true, true});
    RestoreProcedure restore(m_module, archive, {});
    QCOMPARE(int(restore.run()), outcome);
    QVERIFY2(m_data->dialogs.texts().contains(message),
             qPrintable(m_data->dialogs.texts().join('|')));
    if (kind == "twice")
        QVERIFY(m_data->dialogs.texts().join('|').contains("holds the table BdPpal.dat twice"));
    // Every refused or failed restore leaves the folder as the snapshot found it.
    QCOMPARE(folderSnapshot(Directorio_Bases_Datos()), before);
    QVERIFY(!QFileInfo::exists(restoreWorkFolder(Directorio_Bases_Datos())));
    // After the refusal the module's tables are usable again.
    QVERIFY(m_module->QryPpal.open().ok()); // the tables are open again
}

void TestBackupProcedures::passwordOfTheBackup_data() {
    // The empty string means no program password is set at restore time.
    QTest::addColumn<QString>("current"); // the installation's password when restoring
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<int>("outcome");
    // Number of password prompts the restore is expected to show.
    QTest::addColumn<int>("asked");
    QTest::newRow("same installation: nothing asked")
        << "Secret1" << QStringList{} << int(RestoreOutcome::Restored) << 0;
    QTest::newRow("no password now: the old one typed")
        << "" << QStringList{"Secret1"} << int(RestoreOutcome::Restored) << 1;
    QTest::newRow("another password now: wrong, then right")
        << "Other22" << QStringList{"wrong", "Secret1"} << int(RestoreOutcome::Restored) << 2;
    QTest::newRow("two wrong ones refuse")
        << "" << QStringList{"wrong", "Secret2"} << int(RestoreOutcome::AccessDenied) << 2;
    QTest::newRow("a cancelled prompt refuses")
        << "" << QStringList{} << int(RestoreOutcome::AccessDenied) << 1;
}

void TestBackupProcedures::passwordOfTheBackup() {
    QFETCH(QString, current);
    QFETCH(QStringList, typed);
    QFETCH(int, outcome);
    QFETCH(int, asked);
    // The backup is made while Secret1 is the program password.
    QVERIFY(m_data->setProgramPassword(QStringLiteral("Secret1")).ok());
    const QString archive = makeBackup(*m_module);
    QVERIFY(!archive.isEmpty());
    // Switches to the row's password before restoring.
    QVERIFY(m_data->setProgramPassword(current).ok());
    const auto before = folderSnapshot(Directorio_Bases_Datos());

    // Typed answers are queued in order, one per prompt.
    for (const QString& text : typed)
        m_data->entry.answers.append(text);
    m_data->dialogs.clear();
    m_data->dialogs.answer(true);
    RestoreProcedure restore(m_module, archive, {});
    QCOMPARE(int(restore.run()), outcome);
    QCOMPARE(m_data->entry.captions.size(), asked);
    // Every prompt shown carries the same caption.
    for (const QString& caption : m_data->entry.captions)
        QCOMPARE(caption, QStringLiteral("Access to a backup"));
    // On refusal nothing in the folder may have changed.
    if (outcome != int(RestoreOutcome::Restored)) {
        QVERIFY(m_data->dialogs.texts().contains("Access to the selected backup is not granted"));
        QCOMPARE(folderSnapshot(Directorio_Bases_Datos()), before);
        return;
    }
    // The restored tables take the password now in force, and only that one.
    for (const QString& table : {kBdPpal, kBdBlobs}) {
        QVERIFY2(opensWith(table, current), qPrintable(table));
        // Secret1 may open a table only when it is also the current password.
        QVERIFY(!opensWith(table, "Secret1") || current == "Secret1");
    }
}

void TestBackupProcedures::olderTablesAreUpgradedBeforeTheSwap() {
    // A backup made by an earlier version: its main table at user version 0.
    m_module->Cerrar_Bases_Datos_Permanentes();
    // Both the permanent databases and the session connection are closed before the table file is
    // rewritten.
    m_module->SesionBds.close();
    engine::Alteration older;
    // User version 0 stands for a table from an earlier version.
    older.userMajor = 0;
    // The table is altered under the built-in key, the key it is opened with at the end of this
    // test.
    QVERIFY(engine::alterTable(Directorio_Bases_Datos(), kBdPpal, builtinTableKey(), older).ok());
    const QString archive = makeBackup(*m_module);
    QVERIFY(!archive.isEmpty());

    m_data->dialogs.clear();
    m_data->dialogs.answer(true);
    RestoreProcedure restore(m_module, archive, {});
    QCOMPARE(restore.run(), RestoreOutcome::Restored);
    auto facts =
        engine::readTableFacts(Directorio_Bases_Datos(), kBdPpal, {builtinTableKey().view()});
    QVERIFY(facts);
    // The restore raised the main table's user version to 1.
    QCOMPARE(facts->userMajor, 1);
}

void TestBackupProcedures::aTableBeingWrittenIsNotCopied() {
    const QString archive = makeBackup(*m_module);
    QVERIFY(!archive.isEmpty());
    // Contents of the good archive, to show that the failed backup does not overwrite it.
    const QByteArray earlier = test::readFile(archive);
    // Another program in the middle of a commit to the main table.
    sqlite3* writer = nullptr;
    const QByteArray path = QFile::encodeName(Directorio_Bases_Datos() + "/BdPpal.dat");
    // A separate SQLite connection acts as the other program.
    QCOMPARE(sqlite3_open(path.constData(), &writer), SQLITE_OK);
    const SecretBytes key = builtinTableKey();
    // The table is ciphered, so the connection must be keyed with the built-in key before use.
    QCOMPARE(sqlite3_key(writer, key.data(), int(key.size())), SQLITE_OK);
    // SQLCipher settings such as the page size take effect only when set before the first access.
    sqlite3_exec(writer, "pragma cipher_page_size = 4096", nullptr, nullptr, nullptr);
    // Begins the transaction holding the table's write lock at once, so the backup finds the table
    // being written.
    QCOMPARE(sqlite3_exec(writer, "begin exclusive", nullptr, nullptr, nullptr), SQLITE_OK);

    m_data->dialogs.clear();
    // Answers no to the question of making the backup again, so the procedure gives up.
    m_data->dialogs.answer(false); // not again
    QVERIFY(!performBackup(m_module, archive, {}));
    QVERIFY(m_data->dialogs.texts().join('|').contains("being written by another program"));
    QVERIFY(m_data->dialogs.texts().contains(
        "The backup has not been completed.\r\rDo you want to make the backup again?"));
    // The failed backup leaves the existing archive at the same path byte for byte.
    QCOMPARE(test::readFile(archive), earlier);
    // Releases the lock and closes the writer so cleanup can remove the folder.
    sqlite3_exec(writer, "rollback", nullptr, nullptr, nullptr);
    sqlite3_close(writer);
}

void TestBackupProcedures::olderArchiveAsksTwice_data() {
    QTest::addColumn<QList<bool>>("answers");
    // Number of Yes/No questions expected before the run ends.
    QTest::addColumn<int>("questions");
    QTest::addColumn<bool>("restored");
    QTest::newRow("no at the first") << QList<bool>{false} << 1 << false;
    QTest::newRow("no at the second") << QList<bool>{true, false} << 2 << false;
    QTest::newRow("yes to both") << QList<bool>{true, true} << 2 << true;
}

void TestBackupProcedures::olderArchiveAsksTwice() {
    QFETCH(QList<bool>, answers);
    QFETCH(int, questions);
    QFETCH(bool, restored);
    const QString archive = makeBackup(*m_module);
    QVERIFY(!archive.isEmpty());
    QFile file(archive);
    QVERIFY(file.open(QIODevice::ReadWrite));
    // The archive's modification time is set to 2020, before the last backup date set below.
    QVERIFY(file.setFileTime(QDateTime(QDate(2020, 1, 2), QTime(12, 0)),
                             QFileDevice::FileModificationTime));
    file.close();
    // The recorded last backup is later than the archive, which makes the restore ask before going
    // on.
    optionsRecord().set(opt::dFechaUltimoBackup,
                        toDayNumber(QDateTime(QDate(2021, 6, 1), QTime())));
    const auto before = folderSnapshot(Directorio_Bases_Datos());

    m_data->dialogs.clear();
    // Answers are queued in the order the questions are asked; a no ends the run.
    for (bool answer : answers)
        m_data->dialogs.answer(answer);
    RestoreProcedure restore(m_module, archive, {});
    QCOMPARE(restore.run() == RestoreOutcome::Restored, restored);
    int asked = 0;
    for (const MessageRequest& request : m_data->dialogs.requests())
        asked += request.buttons == ButtonSet::YesNo ? 1 : 0;
    QCOMPARE(asked, questions);
    QVERIFY(m_data->dialogs.requests().first().text.contains("The last backup was done on"));
    // The first question's default button is the other one, not yes.
    QVERIFY(m_data->dialogs.requests().first().defaultIsOther);
    if (!restored)
        QCOMPARE(folderSnapshot(Directorio_Bases_Datos()), before);
}

// Runs the tests with a non-GUI application object.
QTEST_GUILESS_MAIN(TestBackupProcedures)
#include "tst_backup_procedures.moc"
