/*
 * Checks that a program password change rewrites the tables and the options file as one step that
 * survives interruption. passwordChangeStoppedAtEveryStep builds a data folder once, then for each
 * stop index it copies that folder, stops changeProgramPassword at that callback call, and runs
 * recoverInterruptedRewrite as the next start does. It then checks that exactly one password opens
 * the tables with every row, that the options file agrees, and that no staged, temporary or
 * journal file remains. The other slots give recovery an untrusted journal, add rows from another
 * session during a change, and hold a table's lock beside leftover files.
 */
#include "data/catalogue.h"
#include "data/modulo_datos.h"
#include "data/password_change.h"
#include "data/table_rewrite.h"
#include "data_folder_fixture.h"
#include "engine/database.h"
#include "engine/session.h"
#include "engine/table.h"
#include "engine/table_locks.h"
#include "engine/table_maintenance.h"
#include "options/options_file.h"
#include "options/options_store.h"
#include "security/builtin_values.h"
#include "security/program_password.h"
#include "table_keys_fixture.h"
#include "util/program_folders.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace tovik;

// Several files replaced as one step: a password change stopped after any of its steps leaves,
// once the next start has recovered, the tables and the options all under the old password or
// all under the new one, with every row.
class TestTableRewrite : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void passwordChangeStoppedAtEveryStep_data();
    void passwordChangeStoppedAtEveryStep();
    void journalThatCannotBeTrustedLeavesTheDataAlone_data();
    void journalThatCannotBeTrustedLeavesTheDataAlone();
    void tableWrittenByAnotherProgramMeanwhileFailsTheCommit();
    void temporaryFileOfATableInUseIsKept();
};

namespace {

// The two passwords used wherever a slot sets or checks a program password other than the built-in
// one.
const QString kOldPassword = QStringLiteral("Old1234");
const QString kNewPassword = QStringLiteral("New1234");

// Copies the table form of a password into a QByteArray, the form that changeProgramPassword and
// Establecer_Password take.
QByteArray tableForm(const QString& password) {
    return passwordTableForm(password)->view().toByteArray();
}

// The rows of a table when the password (empty: the built-in one) opens it; -1 otherwise.
qint64 rowsWith(const QString& table, const QString& password) {
    return test::rowsUnder(Directorio_Bases_Datos(), table, password);
}

// Keyed by table name, so one QCOMPARE checks both tables; a -1 marks a table the password does
// not open.
QMap<QString, qint64> rowsOfProtectedTables(const QString& password) {
    return {{kBdPpal, rowsWith(kBdPpal, password)}, {kBdBlobs, rowsWith(kBdBlobs, password)}};
}

// When the options file cannot be read, the record is started from an empty byte array and
// fHayClave is read from that.
bool passwordSetInOptionsFile(const QString& path) {
    auto content = readOptionsFile(path);
    OptionsRecord record;
    record.overwriteStart(content ? content->bytes : QByteArray());
    return record.get(opt::fHayClave);
}

// The options as the program holds them after start-up, written to their file.
bool loadOptions(const test::DataFolderFixture& data) {
    // The store is marked loaded only after the file is written, so a failed write leaves it
    // unmarked.
    if (!writeOptionsFile(data.optionsPath(), optionsRecord()))
        return false;
    optionsStore().markLoaded();
    return true;
}

// Hidden entries are listed too, so the journal files are found. The staged path of the options
// file is checked by name as well.
QStringList leftovers(const test::DataFolderFixture& data) {
    QStringList found = QDir(data.folder())
                            .entryList({"*.new", "*.tmp", "*.tmp-journal", ".rewrite-journal*"},
                                       QDir::Files | QDir::Hidden);
    if (QFile::exists(TableRewrite::newPath(data.optionsPath())))
        found.append(TableRewrite::newPath(data.optionsPath()));
    return found;
}

// Some rows in the blob store, so that both tables have content to lose.
bool addBlobs(const QString& password) {
    engine::Session session;
    // The keys that test::keysOf gives for the password are added to the session, so the blob
    // table opens under that password.
    for (const SecretBytes& key : test::keysOf(Directorio_Bases_Datos(), password))
        session.addPassword(key);
    engine::Database db(session, "Fill", Directorio_Bases_Datos());
    engine::Table blobs(db, kBdBlobs);
    if (!blobs.open())
        return false;
    // Adds three rows of 5000 bytes each, filled with 'a', 'b' and 'c'. The starting check later
    // expects exactly these three rows in the blob table.
    for (int i = 0; i < 3; ++i) {
        if (!blobs.insert() || !blobs.setValue(u"TipoBlob", 1) || !blobs.setValue(u"pFuncion", 1) ||
            !blobs.setValue(u"pRegistro", i + 1) ||
            !blobs.setValue(u"Blob", QByteArray(5000, char('a' + i))) || !blobs.post())
            return false;
    }
    return true;
}

// The files of a folder, not its hidden lock folder.
bool copyFiles(const QString& from, const QString& to) {
    if (!QDir().mkpath(to))
        return false;
    // QDir::Files without QDir::Hidden lists neither subfolders nor hidden files, which keeps the
    // lock folder out of the copy.
    const QStringList names = QDir(from).entryList(QDir::Files);
    for (const QString& name : names) {
        if (!QFile::copy(QDir(from).filePath(name), QDir(to).filePath(name)))
            return false;
    }
    return true;
}

} // namespace

// One row sets a password over the built-in one. The other goes from kOldPassword back to the
// built-in one.
void TestTableRewrite::passwordChangeStoppedAtEveryStep_data() {
    QTest::addColumn<bool>("fromPassword");
    QTest::newRow("setting a password") << false;
    QTest::newRow("removing the password") << true;
}

void TestTableRewrite::passwordChangeStoppedAtEveryStep() {
    QFETCH(bool, fromPassword);
    const QString builtIn;
    const QString oldKey = fromPassword ? kOldPassword : builtIn;
    const QString newKey = fromPassword ? builtIn : kNewPassword;
    // Removing the password passes an empty form; setting one passes the table form of
    // kNewPassword.
    const QByteArray newForm = fromPassword ? QByteArray() : tableForm(kNewPassword);

    // The data before the change, made once and copied for every stop.
    QTemporaryDir start;
    QMap<QString, qint64> before;
    {
        test::DataFolderFixture data;
        QVERIFY(data.openModule());
        QVERIFY(addBlobs(builtIn));
        QVERIFY(loadOptions(data));
        if (fromPassword)
            QVERIFY(data.setProgramPassword(kOldPassword).ok());
        before = rowsOfProtectedTables(oldKey);
        QVERIFY(before.value(kBdPpal) > 0 && before.value(kBdBlobs) == 3);
        QCOMPARE(passwordSetInOptionsFile(data.optionsPath()), fromPassword);
        data.closeModule();
        QVERIFY(copyFiles(data.folder(), start.path()));
        QVERIFY(QFile::copy(data.optionsPath(), start.filePath("options")));
    }

    int stoppedChanges = 0;
    // stopAt counts up from 0, and the callback returns false only on its call number stopAt. With
    // stopAt 2, calls 0 and 1 go on, call 2 stops the change, and steps is left at 3.
    for (int stopAt = 0;; ++stopAt) {
        test::DataFolderFixture data;
        QVERIFY(copyFiles(start.path(), data.folder()));
        QVERIFY(QFile::rename(data.folder() + "/options", data.optionsPath()));
        // Each round starts from the copied files, so the store is marked loaded again. When
        // starting from a password, the old table form is set before the module is built.
        optionsStore().markLoaded();
        if (fromPassword)
            Establecer_Password(tableForm(kOldPassword));
        TFormModuloDatos module;

        int steps = 0;
        const Result<void> changed =
            changeProgramPassword(module, newForm, [&] { return steps++ != stopAt; });
        // steps at or below stopAt means the callback never reached the stop call. For example,
        // with 14 calls and stopAt 14 the change ran to its end, after earlier rounds stopped it
        // at each call from 0 to 13.
        if (steps <= stopAt) {
            // Not stopped: the whole change, and the loop has tried every step.
            QVERIFY2(changed.ok(), qPrintable(changed.message()));
            QCOMPARE(rowsOfProtectedTables(newKey), before);
            QCOMPARE(passwordSetInOptionsFile(data.optionsPath()), !fromPassword);
            QVERIFY(leftovers(data).isEmpty());
            break;
        }
        QVERIFY(!changed.ok());
        ++stoppedChanges;

        // The next start.
        const Result<void> recovered = recoverInterruptedRewrite(data.folder(), data.optionsPath());
        QVERIFY2(recovered.ok(), qPrintable(recovered.message()));
        // A password counts as opening if either table opens under it. Requiring oldOpens !=
        // newOpens rejects a mixed state, where one table is under each password and both flags
        // are true, as well as a state where neither opens.
        const bool oldOpens = rowsWith(kBdPpal, oldKey) >= 0 || rowsWith(kBdBlobs, oldKey) >= 0;
        const bool newOpens = rowsWith(kBdPpal, newKey) >= 0 || rowsWith(kBdBlobs, newKey) >= 0;
        QVERIFY2(oldOpens != newOpens,
                 qPrintable(QStringLiteral("stopped at step %1").arg(stopAt)));
        QCOMPARE(rowsOfProtectedTables(newOpens ? newKey : oldKey), before);
        // If the new password opens, the options must show a password exactly when one was being
        // set; otherwise they must keep the old setting.
        const bool passwordInForce = newOpens ? !fromPassword : fromPassword;
        QCOMPARE(passwordSetInOptionsFile(data.optionsPath()), passwordInForce);
        QVERIFY2(leftovers(data).isEmpty(), qPrintable(leftovers(data).join(", ")));
    }
    // Two tables and the options staged, the journal and every rename: many places to stop.
    QVERIFY(stoppedChanges >= 12);
}

// Each journal has a header line, then a line holding the content size, the SHA-256 hex digest of
// the staged content and the table path, separated by tabs, then an end line. Each row breaks one
// part: the path and end are cut off, the header differs, the path lies outside the data folder,
// or the staged bytes differ in one letter, so the size matches but the digest does not.
void TestTableRewrite::journalThatCannotBeTrustedLeavesTheDataAlone_data() {
    QTest::addColumn<QByteArray>("journal");
    QTest::addColumn<QByteArray>("newContent");
    const QByteArray content = "new content";
    const QByteArray digest = QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex();
    const QByteArray line = QByteArray::number(content.size()) + '\t' + digest + '\t';
    QTest::newRow("cut short") << QByteArray("tovik rewrite journal 1\n" + line) << content;
    QTest::newRow("unknown header")
        << QByteArray("something else\n" + line + "@TABLE@\nend\n") << content;
    QTest::newRow("outside the folder")
        << QByteArray("tovik rewrite journal 1\n" + line + "/etc/passwd\nend\n") << content;
    QTest::newRow("new content damaged")
        << QByteArray("tovik rewrite journal 1\n" + line + "@TABLE@\nend\n")
        << QByteArray("new contenT");
}

void TestTableRewrite::journalThatCannotBeTrustedLeavesTheDataAlone() {
    QFETCH(QByteArray, journal);
    QFETCH(QByteArray, newContent);
    test::DataFolderFixture data;
    QVERIFY(data.createInitialTables().ok());
    const QString table = QDir(data.folder()).filePath("BdPpal.dat");
    // The placeholder becomes the real path of BdPpal.dat, so only the row's own defect can make
    // the journal untrusted.
    journal.replace("@TABLE@", table.toUtf8());
    QFile journalFile(rewriteJournalPath(data.folder()));
    QVERIFY(journalFile.open(QIODevice::WriteOnly));
    journalFile.write(journal);
    journalFile.close();
    QFile staged(TableRewrite::newPath(table));
    QVERIFY(staged.open(QIODevice::WriteOnly));
    staged.write(newContent);
    staged.close();
    QFile original(table);
    QVERIFY(original.open(QIODevice::ReadOnly));
    const QByteArray before = original.readAll();
    original.close();

    // Recovery must refuse and report that the data is "left as it is", leaving the table's bytes
    // unchanged and the journal in place.
    const Result<void> recovered = recoverInterruptedRewrite(data.folder(), data.optionsPath());
    QVERIFY(!recovered.ok());
    QVERIFY2(recovered.message().contains("left as it is"), qPrintable(recovered.message()));
    QVERIFY(original.open(QIODevice::ReadOnly));
    QCOMPARE(original.readAll(), before);
    QVERIFY(QFile::exists(rewriteJournalPath(data.folder())));
    // The change cannot begin either while the journal stands.
    QVERIFY(!TableRewrite::begin(data.folder(), data.optionsPath()));
}

// In the first change, callback call 1 adds six blob rows before the blob store is copied. In the
// second change, call 2 adds three rows after the copy, and the commit detects them.
void TestTableRewrite::tableWrittenByAnotherProgramMeanwhileFailsTheCommit() {
    test::DataFolderFixture data;
    QVERIFY(data.openModule());
    QVERIFY(loadOptions(data));
    const QString builtIn;
    const auto before = rowsOfProtectedTables(builtIn);
    // Another program adds a blob row once the main table's new file is written.
    int steps = 0;
    bool added = false;
    const Result<void> changed =
        changeProgramPassword(*data.module(), tableForm(kNewPassword), [&] {
            if (steps++ == 1)
                added = addBlobs(builtIn) && addBlobs(builtIn);
            return true;
        });
    QVERIFY(added);
    // The blob store was copied after the rows were added, so the commit goes through.
    QVERIFY2(changed.ok(), qPrintable(changed.message()));

    // Now the rows come between the copy of a table and the commit.
    steps = 0;
    // Returns the program password to the built-in one before the second change.
    QVERIFY(data.setProgramPassword({}).ok());
    const auto withBlobs = rowsOfProtectedTables(builtIn);
    // Two addBlobs calls of three rows each give the six extra rows.
    QCOMPARE(withBlobs.value(kBdBlobs), before.value(kBdBlobs) + 6);
    const Result<void> refused =
        changeProgramPassword(*data.module(), tableForm(kNewPassword), [&] {
            if (steps++ == 2)
                added = addBlobs(builtIn);
            return true;
        });
    QVERIFY(!refused.ok());
    QVERIFY2(refused.message().contains("changed by another program"),
             qPrintable(refused.message()));
    QVERIFY(refused.message().contains("old password is still in force"));
    // The refused change leaves the built-in password in force, keeps the three late rows and
    // leaves no file behind.
    QCOMPARE(rowsWith(kBdBlobs, builtIn), withBlobs.value(kBdBlobs) + 3);
    QVERIFY(rowsWith(kBdPpal, builtIn) >= 0);
    QVERIFY(!passwordSetInOptionsFile(data.optionsPath()));
    QVERIFY(leftovers(data).isEmpty());
}

// Three leftover files sit beside the tables, but only BdPpal's lock is held open. Recovery
// therefore keeps BdPpal's .tmp file and removes the .tmp of BdGrupos and the .new of BdBlobs.
void TestTableRewrite::temporaryFileOfATableInUseIsKept() {
    test::DataFolderFixture data;
    QVERIFY(data.createInitialTables().ok());
    const QDir folder(data.folder());
    for (const char* name : {"BdPpal.dat.tmp", "BdGrupos.dat.tmp", "BdBlobs.dat.new"}) {
        QFile file(folder.filePath(QString::fromLatin1(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // A rebuild of BdPpal in another program holds its table open.
    auto hold = engine::TableLockFile::open(data.folder(), kBdPpal);
    QVERIFY(hold && (*hold)->acquireOpen(true));

    QVERIFY(recoverInterruptedRewrite(data.folder(), data.optionsPath()).ok());
    QVERIFY(folder.exists("BdPpal.dat.tmp"));
    QVERIFY(!folder.exists("BdGrupos.dat.tmp"));
    QVERIFY(!folder.exists("BdBlobs.dat.new"));
}

// Supplies main with a QCoreApplication; the moc include is needed for the Q_OBJECT class declared
// in this file.
QTEST_GUILESS_MAIN(TestTableRewrite)
#include "tst_table_rewrite.moc"
