/*
 * Tests how the database folder is filled from the initial "Datos" folder under the program
 * folder: a first start copies everything, a later start adds only tables that are new, and a
 * failed copy removes what it made. Each test gets a new temporary root, with the program folder
 * set to "program" and the data folder to "data". The initial folder is seeded with two tables,
 * the pak marker and a report template. Scripted dialogs stand in for the dialog service so error
 * messages can be counted and read. cleanup removes that service and clears both folder settings
 * so no test sees another test's paths.
 */
#include "security/builtin_values.h"
#include "shell/database_folder.h"
#include "test_support.h"
#include "util/program_folders.h"
#include "write_failures.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace tovik;

namespace {

// The defaulted equality compares both members, so a table rewritten with the same bytes still
// differs because its modification time moves.
struct FileState {
    QByteArray bytes;
    QDateTime modified;
    bool operator==(const FileState&) const = default;
};

// Every file under the folder with its contents and modification time.
QMap<QString, FileState> stateOf(const QString& folder) {
    QMap<QString, FileState> files;
    // Hidden makes dot files such as those under ".locks" visible, and Subdirectories walks into
    // folders such as "Plantillas".
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        // Keys are relative to the folder, e.g. "Plantillas/Informe.qrp", so the state of the same
        // tree can be compared before and after a copy.
        files.insert(QDir(folder).relativeFilePath(file),
                     {test::readFile(file), QFileInfo(file).lastModified()});
    }
    return files;
}

} // namespace

// The program folder holds the initial "Datos"; the data folder starts empty.
class TstDatabaseFolder : public QObject {
    Q_OBJECT

private:
    // Recreated in init, so every test starts with an empty data folder and a freshly seeded
    // initial folder.
    std::unique_ptr<QTemporaryDir> m_root;
    test::ScriptedDialogs m_dialogs;
    // Installs m_dialogs as the dialog service until cleanup resets it; dialogs raised by the code
    // under test land in m_dialogs.
    std::unique_ptr<ScopedService<DialogService>> m_installed;

    QString path(const QString& name) const { return m_root->filePath(name); }
    // With no name this gives the initial folder itself, which is what the snapshots compare.
    QString initial(const QString& name = {}) const {
        return QDir(path(QStringLiteral("program/Datos"))).filePath(name);
    }
    QString tables(const QString& name = {}) const {
        // Resolved through Directorio_Bases_Datos(), so the tests read the same folder the code
        // under test writes to.
        return QDir(Directorio_Bases_Datos()).filePath(name);
    }
    static void makeFile(const QString& file, const QByteArray& bytes = "table") {
        // Parent folders are made first, so nested names such as "Plantillas/Informe.qrp" or
        // ".locks/BdPpal.lock" can be written directly.
        QVERIFY(QDir().mkpath(QFileInfo(file).path()));
        QVERIFY(test::writeFile(file, bytes));
    }

private Q_SLOTS:
    void init() {
        m_root = std::make_unique<QTemporaryDir>();
        QVERIFY(m_root->isValid());
        m_dialogs.clear();
        m_installed = std::make_unique<ScopedService<DialogService>>(m_dialogs);
        setDirectorioPrograma(path(QStringLiteral("program")));
        setDirectorioDatosPrograma(path(QStringLiteral("data")));
        QVERIFY(QDir().mkpath(path(QStringLiteral("data"))));
        makeFile(initial(QStringLiteral("BdPpal.dat")), "main table");
        makeFile(initial(QStringLiteral("BdGrupos.dat")), "groups");
        // This empty marker is the file Hay_Bases_Datos looks for (see
        // onlyThePakMarkerCountsAsDatabases), so a full copy leaves a folder that counts as
        // holding databases.
        makeFile(initial(pakMarkerName()), "");
        makeFile(initial(QStringLiteral("Plantillas/Informe.qrp")), "report");
    }
    void cleanup() {
        m_installed.reset();
        setDirectorioPrograma({});
        setDirectorioDatosPrograma({});
    }

    // With an empty data folder the whole tree is copied and the reopen callback runs once. Files
    // end up 0600 and folders 0700, including the nested "Plantillas", and no dialog is shown.
    void firstStartCopiesTheWholeInitialDatabase() {
        int reopened = 0;
        QVERIFY(Preparar_Bases_Datos([&]() -> Result<void> {
            ++reopened;
            return {};
        }));
        QCOMPARE(reopened, 1);
        QCOMPARE(test::folderSnapshot(tables()), test::folderSnapshot(initial()));
        QCOMPARE(test::modeOf(tables(QStringLiteral("BdPpal.dat"))), 0600);
        QCOMPARE(test::modeOf(tables(QStringLiteral("Plantillas/Informe.qrp"))), 0600);
        QCOMPARE(test::modeOf(tables()), 0700);
        QCOMPARE(test::modeOf(tables(QStringLiteral("Plantillas"))), 0700);
        QVERIFY(m_dialogs.texts().isEmpty());
    }

    // The lock files left by a program that opened the initial folder itself are not copied.
    void lockFilesOfTheInitialFolderAreNotCopied() {
        makeFile(initial(QStringLiteral(".locks/BdPpal.lock")), "");
        QVERIFY(Preparar_Bases_Datos([]() -> Result<void> { return {}; }));
        QVERIFY(QFileInfo::exists(tables(QStringLiteral("BdPpal.dat"))));
        QVERIFY(!QFileInfo::exists(tables(QStringLiteral(".locks"))));
    }

    // One existing table is enough to skip the copy: the callback never runs, and nothing is
    // added, not even the marker.
    void folderWithTablesIsLeftAsItIs() {
        makeFile(tables(QStringLiteral("BdPpal.dat")), "the user's records");
        int reopened = 0;
        QVERIFY(Preparar_Bases_Datos([&]() -> Result<void> {
            ++reopened;
            return {};
        }));
        QCOMPARE(reopened, 0);
        QCOMPARE(test::folderSnapshot(tables()).keys(), QStringList{"BdPpal.dat"});
    }

    // After a first copy, only a table added to the initial folder may arrive; user tables, times
    // and the removed marker must stay as they were.
    void newTableIsCopiedAtTheNextStartAndNothingElseChanges() {
        QVERIFY(Copiar_Datos_Iniciales(true));
        // The user's tables differ from the initial ones and are older; the marker is gone.
        makeFile(tables(QStringLiteral("BdPpal.dat")), "the user's records");
        // Back-dating both tables by 30 days makes any rewrite show up as a changed modification
        // time in the saved state.
        const QDateTime old = QDateTime::currentDateTime().addDays(-30);
        for (const QString& name : {QStringLiteral("BdPpal.dat"), QStringLiteral("BdGrupos.dat")}) {
            QFile file(tables(name));
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(old, QFileDevice::FileModificationTime));
        }
        QVERIFY(QFile::remove(tables(pakMarkerName())));
        const QMap<QString, FileState> before = stateOf(tables());
        makeFile(initial(QStringLiteral("BdHistorial.dat")), "new table");
        // The initial folder now has one more table than the data folder, so the counts differ
        // until the next copy.
        QVERIFY(!Mismo_Numero_Bases());

        QVERIFY(Copiar_Datos_Iniciales(false));

        QMap<QString, FileState> after = stateOf(tables());
        // take removes the new table from the map, so the rest must equal the earlier state
        // exactly. No old file was touched, and the marker was not put back.
        QCOMPARE(after.take(QStringLiteral("BdHistorial.dat")).bytes, QByteArray("new table"));
        QCOMPARE(after, before);
        QVERIFY(!QFileInfo::exists(tables(pakMarkerName())));
        QVERIFY(Mismo_Numero_Bases());
    }

    void failingFileUndoesAFirstCopy() {
        // A file the user left in the folder stays; everything the copy made goes.
        makeFile(tables(QStringLiteral("notes.txt")), "mine");
        // At 256 KiB this file exceeds the 64 KiB limit set below, so the copy fails partway,
        // after other files were already written.
        makeFile(initial(QStringLiteral("Plantillas/Grande.dat")), QByteArray(256 * 1024, 'x'));
        bool copied = true;
        {
            // The limit lasts only for this block and is lifted before the checks, which write and
            // read freely.
            const test::FileSizeLimit limit(64 * 1024);
            copied = Copiar_Datos_Iniciales(true);
        }
        QVERIFY(!copied);
        QCOMPARE(test::folderSnapshot(tables()).keys(), QStringList{"notes.txt"});
        QVERIFY(!QFileInfo::exists(tables(QStringLiteral("Plantillas"))));
        QCOMPARE(m_dialogs.count(), 1);
        QVERIFY2(m_dialogs.last().text.contains(QStringLiteral("Grande.dat")),
                 qPrintable(m_dialogs.last().text));
        // The copied marker was removed as well, so the folder no longer counts as holding
        // databases.
        QVERIFY(!Hay_Bases_Datos(tables()));
    }

    // A first copy into a folder that does not exist yet must, on failure, remove every folder it
    // created, up to "new".
    void failingFirstCopyIntoAMissingFolderRemovesTheFolders() {
        makeFile(initial(QStringLiteral("Plantillas/Grande.dat")), QByteArray(256 * 1024, 'x'));
        Result<void> copied;
        {
            const test::FileSizeLimit limit(64 * 1024);
            // The third argument true asks for a first copy, as Copiar_Datos_Iniciales(true) does
            // above.
            copied = copyInitialData(initial(), path(QStringLiteral("new/deep/Datos")), true);
        }
        QVERIFY(!copied);
        QVERIFY(copied.message().contains(QStringLiteral("Grande.dat")));
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("new"))));
    }

    // A later copy (false) keeps the files it did write, and its message names only the files it
    // could not copy.
    void laterPartialCopyNamesTheMissingFiles() {
        QVERIFY(Copiar_Datos_Iniciales(true));
        makeFile(initial(QStringLiteral("BdAgenda.dat")), "contacts");
        makeFile(initial(QStringLiteral("BdBlobs.dat")), QByteArray(256 * 1024, 'x'));
        Result<void> copied;
        {
            const test::FileSizeLimit limit(64 * 1024);
            copied = copyInitialData(initial(), tables(), false);
        }
        QVERIFY(!copied);
        QVERIFY2(copied.message().contains(QStringLiteral("BdBlobs.dat")),
                 qPrintable(copied.message()));
        // BdAgenda.dat was copied, so the message must not list it among the missing files.
        QVERIFY(!copied.message().contains(QStringLiteral("BdAgenda.dat")));
        QCOMPARE(test::readFile(tables(QStringLiteral("BdAgenda.dat"))), QByteArray("contacts"));
        QVERIFY(!QFileInfo::exists(tables(QStringLiteral("BdBlobs.dat"))));
    }

    // With no initial folder, a single dialog is shown and no database folder is created.
    void missingInitialFolderIsReported() {
        QVERIFY(QDir(initial()).removeRecursively());
        QVERIFY(!Preparar_Bases_Datos());
        QCOMPARE(m_dialogs.count(), 1);
        QVERIFY(!QFileInfo::exists(tables()));
    }

    // The marker alone makes the folder count; a file named like a table but ending in ".txt" does
    // not.
    void onlyThePakMarkerCountsAsDatabases() {
        makeFile(tables(pakMarkerName()), "");
        QVERIFY(Hay_Bases_Datos(tables()));
        QVERIFY(QFile::remove(tables(pakMarkerName())));
        makeFile(tables(QStringLiteral("BdPpal.txt")), "");
        QVERIFY(!Hay_Bases_Datos(tables()));
    }

    // "local" selects the program folder only as the first argument and only as a whole word, in
    // any letter case. A ".pt" marker beside the program does the same.
    void chosenDataFolder_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("marker");
        QTest::addColumn<bool>("besideProgram");
        QTest::newRow("no argument") << QStringList{} << false << false;
        QTest::newRow("LOCAL first") << QStringList{"LOCAL"} << false << true;
        QTest::newRow("local first") << QStringList{"local"} << false << true;
        QTest::newRow("LoCaL first, more after") << QStringList{"LoCaL", "other"} << false << true;
        QTest::newRow("local second") << QStringList{"other", "local"} << false << false;
        QTest::newRow("local as part of a word") << QStringList{"locale"} << false << false;
        QTest::newRow(".pt marker") << QStringList{} << true << true;
    }
    void chosenDataFolder() {
        QFETCH(QStringList, arguments);
        QFETCH(bool, marker);
        QFETCH(bool, besideProgram);
        if (marker)
            makeFile(path(QStringLiteral("program/tovik-passwords.pt")), "");
        const QString chosen = Elegir_Directorio_Datos(arguments);
        if (besideProgram)
            QCOMPARE(chosen, Directorio_Programa());
        else
            QCOMPARE(chosen, userApplicationDataFolder());
    }
};

// GUI-less main: every dialog goes to the scripted service, so no widgets are needed.
QTEST_GUILESS_MAIN(TstDatabaseFolder)
#include "tst_database_folder.moc"
