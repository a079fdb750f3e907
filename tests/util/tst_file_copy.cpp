/*
 * Tests the file helpers: Copiar_Carpeta copies a folder tree using a top-level mask and a list of
 * exclusions, Copiar_Fichero copies one file and asks before replacing it, and Copiar_Ficheros and
 * Borrar_Ficheros copy or delete the files that match a pattern. Each test starts in a new
 * temporary folder holding the same source tree, with a scripted dialog service installed. That
 * service records every message request and gives scripted answers, so the tests can check the
 * exact warnings and questions. After each test, cleanup checks that the saved busy cursor count
 * is back to zero. This shows every path, failures included, paired its cursor change.
 */
#include "test_support.h"
#include "util/busy_cursor.h"
#include "util/file_copy.h"
#include "util/message_dialogs.h"
#include "write_failures.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace tovik;

namespace {

// Every file under the folder, as relative paths, sorted.
QStringList treeOf(const QString& folder) {
    QStringList found;
    // Hidden files are listed so ".hidden" counts; only files are returned, so empty folders never
    // appear here.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        found.append(QDir(folder).relativeFilePath(it.next()));
    found.sort();
    return found;
}

} // namespace

class TstFileCopy : public QObject {
    Q_OBJECT

private:
    // Replaced by a new temporary folder in every init, so no test sees files left by another.
    std::unique_ptr<QTemporaryDir> m_root;
    // Records each message request and returns queued answers; it is cleared at the start of every
    // test.
    test::ScriptedDialogs m_dialogs;
    // Installed in init and reset in cleanup, so the scripted dialogs act only during one test.
    std::unique_ptr<ScopedService<DialogService>> m_installed;

    QString path(const QString& name) const { return m_root->filePath(name); }
    // Creates any missing parent folders first, so nested names such as "src/sub/x" work.
    void makeFile(const QString& name, const QByteArray& bytes = "data") {
        QVERIFY(QDir().mkpath(QFileInfo(path(name)).path()));
        QVERIFY(test::writeFile(path(name), bytes));
    }
    // The tree mixes letter cases ("notes.TMP", "sub/old.tmp"), has a dot file, a nested folder
    // and an empty folder, so masks, exclusions and recursion can all be checked against it.
    void makeSourceTree() {
        makeFile(QStringLiteral("src/BdPpal.dat"), "main");
        makeFile(QStringLiteral("src/BdPpal.pak"));
        makeFile(QStringLiteral("src/notes.TMP"));
        makeFile(QStringLiteral("src/.hidden"));
        makeFile(QStringLiteral("src/sub/BdGrupos.dat"));
        makeFile(QStringLiteral("src/sub/old.tmp"));
        QVERIFY(QDir().mkpath(path(QStringLiteral("src/empty"))));
    }

private Q_SLOTS:
    void init() {
        m_root = std::make_unique<QTemporaryDir>();
        QVERIFY(m_root->isValid());
        m_dialogs.clear();
        m_installed = std::make_unique<ScopedService<DialogService>>(m_dialogs);
        makeSourceTree();
    }
    void cleanup() {
        m_installed.reset();
        QCOMPARE(savedCursorCount(), 0); // the busy cursor was paired on every path
    }

    void folderCopy_data() {
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QString>("exclusions");
        QTest::addColumn<QStringList>("copied");
        // "*.*" also matches ".hidden", and every file at every level is copied.
        QTest::newRow("everything")
            << "*.*"
            << "" << QStringList{".hidden",   "BdPpal.dat",       "BdPpal.pak",
                                 "notes.TMP", "sub/BdGrupos.dat", "sub/old.tmp"};
        // Exclusions are separated by semicolons, ignore letter case, and apply inside "sub" as
        // well as at the top.
        QTest::newRow("exclusions at every level, letter case ignored")
            << "*.*"
            << "*.tmp;*.PAK" << QStringList{".hidden", "BdPpal.dat", "sub/BdGrupos.dat"};
        // Empty pieces around the semicolons exclude nothing; only the "*.tmp" piece removes
        // files.
        QTest::newRow("empty piece excludes nothing")
            << "*.*"
            << ";*.tmp;" << QStringList{".hidden", "BdPpal.dat", "BdPpal.pak", "sub/BdGrupos.dat"};
        // An excluded folder name, in any letter case, leaves out that folder and everything in
        // it.
        QTest::newRow("excluded folder")
            << "*.*"
            << "SUB" << QStringList{".hidden", "BdPpal.dat", "BdPpal.pak", "notes.TMP"};
        // The mask filters only the top level: "sub" does not match "Bd*", so nothing below it is
        // copied.
        QTest::newRow("mask chooses the top-level entries")
            << "Bd*"
            << "" << QStringList{"BdPpal.dat", "BdPpal.pak"};
    }
    void folderCopy() {
        QFETCH(QString, mask);
        QFETCH(QString, exclusions);
        QFETCH(QStringList, copied);
        // Neither "out" nor "deep" exists yet, so the copy has to create the whole target path.
        const QString target = path(QStringLiteral("out/deep/target"));
        // The arguments are source, target, mask, overwrite flag and exclusions.
        QVERIFY(Copiar_Carpeta(path(QStringLiteral("src")), target, mask, false, exclusions));
        QCOMPARE(treeOf(target), copied);
        QCOMPARE(m_dialogs.count(), 0);
        QCOMPARE(test::readFile(target + QStringLiteral("/BdPpal.dat")), QByteArray("main"));
    }

    void emptyFoldersAreCopied() {
        QVERIFY(Copiar_Carpeta(path(QStringLiteral("src")), path(QStringLiteral("dst"))));
        QVERIFY(QFileInfo(path(QStringLiteral("dst/empty"))).isDir());
    }

    // With overwrite off, the file already at the target is kept, but the other files are still
    // copied.
    void overwriteFlagIsHonoured_data() {
        QTest::addColumn<bool>("overwrite");
        QTest::addColumn<QByteArray>("contents");
        QTest::newRow("kept") << false << QByteArray("mine");
        QTest::newRow("overwritten") << true << QByteArray("main");
    }
    void overwriteFlagIsHonoured() {
        QFETCH(bool, overwrite);
        makeFile(QStringLiteral("dst/BdPpal.dat"), "mine");
        QVERIFY(Copiar_Carpeta(path(QStringLiteral("src")), path(QStringLiteral("dst")),
                               QStringLiteral("*.*"), overwrite));
        QTEST(test::readFile(path(QStringLiteral("dst/BdPpal.dat"))), "contents");
        QVERIFY(QFile::exists(path(QStringLiteral("dst/sub/BdGrupos.dat"))));
    }

    void ontoItselfCopiesNothing_data() {
        QTest::addColumn<QString>("target");
        // Each target resolves to the source itself, so the call succeeds, changes nothing and
        // shows no message.
        QTest::newRow("same text") << "src";
        QTest::newRow("trailing separator") << "src/";
        QTest::newRow("dotted path") << "src/sub/..";
    }
    void ontoItselfCopiesNothing() {
        QFETCH(QString, target);
        const QStringList before = treeOf(path(QStringLiteral("src")));
        QVERIFY(Copiar_Carpeta(path(QStringLiteral("src")), path(target)));
        QCOMPARE(treeOf(path(QStringLiteral("src"))), before);
        QCOMPARE(m_dialogs.count(), 0);
    }

    void intoItsOwnSubfolderDoesNotRecurse() {
        // The target is inside the source, so the new "backup" folder must not be copied into
        // itself.
        QVERIFY(Copiar_Carpeta(path(QStringLiteral("src")), path(QStringLiteral("src/backup"))));
        QVERIFY(QFile::exists(path(QStringLiteral("src/backup/sub/BdGrupos.dat"))));
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("src/backup/backup"))));
    }

    void targetThatCannotBeCreated() {
        // A regular file sits at the target path, so the folder cannot be created; one warning
        // names it with a trailing "/" and uses "\r" as line breaks.
        makeFile(QStringLiteral("blocker"));
        const QString target = path(QStringLiteral("blocker"));
        QVERIFY(!Copiar_Carpeta(path(QStringLiteral("src")), target));
        QCOMPARE(m_dialogs.count(), 1);
        QCOMPARE(m_dialogs.last().text,
                 QStringLiteral("This folder could not be created:\r\r%1/").arg(target));
        QCOMPARE(m_dialogs.last().kind, MessageKind::Warning);
        QCOMPARE(m_dialogs.last().caption, QStringLiteral("Warning"));
    }

    void failureDeepInTheTreeIsReportedByEachLevel() {
        // A regular file where the sub-folder must go: the inner copy fails, and both levels say
        // so.
        makeFile(QStringLiteral("dst/sub"));
        const QString source = path(QStringLiteral("src"));
        const QString target = path(QStringLiteral("dst"));
        QVERIFY(!Copiar_Carpeta(source, target, QStringLiteral("*.*"), true));
        const QStringList expected{
            QStringLiteral("This folder could not be created:\r\r%1/sub/").arg(target),
            QStringLiteral("An error has occurred while copying files from the first folder to "
                           "the second folder:\r\r%1/\r\r%2/")
                .arg(source, target)};
        QCOMPARE(m_dialogs.texts(), expected);
    }

    void failedSingleCopyFailsTheFolderCopy() {
        // A folder where a file must be written: the copy of that file fails.
        QVERIFY(QDir().mkpath(path(QStringLiteral("dst/BdPpal.dat"))));
        QVERIFY(!Copiar_Carpeta(path(QStringLiteral("src")), path(QStringLiteral("dst")),
                                QStringLiteral("*.dat"), true));
        QCOMPARE(m_dialogs.count(), 1);
        QVERIFY(m_dialogs.last().text.startsWith(QStringLiteral("An error has occurred")));
    }

    void missingSourceFails() {
        // A missing source fails with exactly one message.
        QVERIFY(!Copiar_Carpeta(path(QStringLiteral("none")), path(QStringLiteral("dst"))));
        QCOMPARE(m_dialogs.count(), 1);
    }

    void fileCopyAsksBeforeOverwriting_data() {
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QByteArray>("contents");
        QTest::newRow("yes") << true << true << QByteArray("main");
        QTest::newRow("no") << false << false << QByteArray("mine");
    }
    void fileCopyAsksBeforeOverwriting() {
        QFETCH(bool, answer);
        const QString target = path(QStringLiteral("copy.dat"));
        makeFile(QStringLiteral("copy.dat"), "mine");
        // Queues the answer the scripted confirmation will return: yes replaces the file and
        // returns true, no keeps "mine" and returns false.
        m_dialogs.answer(answer);
        QTEST(Copiar_Fichero(path(QStringLiteral("src/BdPpal.dat")), target, true), "result");
        QTEST(test::readFile(target), "contents");
        QCOMPARE(m_dialogs.count(), 1);
        const MessageRequest& asked = m_dialogs.last();
        QCOMPARE(asked.text,
                 QStringLiteral("The file already exists:\r%1\r\rDo you want to overwrite it?")
                     .arg(target));
        QCOMPARE(asked.kind, MessageKind::Confirmation);
        QCOMPARE(asked.buttons, ButtonSet::YesNo);
        // The question must offer Yes and No with the second button as the default.
        QVERIFY(asked.defaultIsOther);
    }

    void fileCopyResults() {
        const QString source = path(QStringLiteral("src/BdPpal.dat"));
        // The target does not exist yet, so no question is asked.
        QVERIFY(Copiar_Fichero(source, path(QStringLiteral("new.dat")), true));
        QCOMPARE(m_dialogs.count(), 0);
        QCOMPARE(test::readFile(path(QStringLiteral("new.dat"))), QByteArray("main"));
        // Each of these must fail: the source under another spelling (upper case, or through
        // ".."), a missing source, and a target in a folder that does not exist. The last check
        // shows the source bytes were never touched.
        QVERIFY(!Copiar_Fichero(source, source.toUpper(), false));
        QVERIFY(!Copiar_Fichero(path(QStringLiteral("missing")), path(QStringLiteral("x")), false));
        QVERIFY(!Copiar_Fichero(source, path(QStringLiteral("no/such/folder/x")), false));
        QVERIFY(!Copiar_Fichero(source, path(QStringLiteral("src/../src/BdPpal.dat")), false));
        QCOMPARE(test::readFile(source), QByteArray("main"));
    }

    void failedCopyLeavesTheOldTarget_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("full disk") << "full disk";
        QTest::newRow("read-only folder") << "read-only folder";
    }
    void failedCopyLeavesTheOldTarget() {
        // The copy fails halfway through its write, or cannot start it; either way the old file
        // and no stray file remain.
        QFETCH(QString, how);
        // A 512 KiB source against a 64 KiB file size limit makes the write fail partway.
        makeFile(QStringLiteral("src/big.dat"), QByteArray(512 * 1024, 'x'));
        makeFile(QStringLiteral("ro/copy.dat"), "old");
        const QString folder = path(QStringLiteral("ro"));
        bool copied = true;
        if (how == QLatin1String("full disk")) {
            const test::FileSizeLimit limit(64 * 1024);
            copied = Copiar_Fichero(path(QStringLiteral("src/big.dat")),
                                    path(QStringLiteral("ro/copy.dat")), false);
        } else {
            const test::ReadOnlyPath readOnly(folder);
            // Skipped where the folder cannot be made read-only, since the failure under test
            // would not happen there.
            if (!readOnly.active())
                QSKIP(qPrintable(readOnly.failure()));
            copied = Copiar_Fichero(path(QStringLiteral("src/BdPpal.dat")),
                                    path(QStringLiteral("ro/copy.dat")), false);
        }
        QVERIFY(!copied);
        QCOMPARE(test::readFile(path(QStringLiteral("ro/copy.dat"))), QByteArray("old"));
        // Hidden files are listed too, so no leftover temporary file, dotted or not, can escape
        // this check.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"copy.dat"});
    }

    void copyAndDeleteByPattern() {
        const QString source = path(QStringLiteral("src"));
        // The lower-case pattern still matches "BdPpal.*", and only top-level files are copied,
        // with no subfolders.
        QVERIFY(Copiar_Ficheros(source, QStringLiteral("bd*.*"), path(QStringLiteral("flat"))));
        QCOMPARE(treeOf(path(QStringLiteral("flat"))), (QStringList{"BdPpal.dat", "BdPpal.pak"}));
        // A pattern that matches nothing still counts as success.
        QVERIFY(Copiar_Ficheros(source, QStringLiteral("*.none"), path(QStringLiteral("flat"))));
        makeFile(QStringLiteral("blocker"));
        // The target is a regular file, so the copy fails.
        QVERIFY(!Copiar_Ficheros(source, QStringLiteral("*.dat"), path(QStringLiteral("blocker"))));

        // Deleting by pattern ignores case ("notes.TMP" goes) but works only at the top level, so
        // "sub/old.tmp" stays.
        QVERIFY(Borrar_Ficheros(source, QStringLiteral("*.tmp")));
        QVERIFY(Borrar_Ficheros(source, QStringLiteral(".hid*")));
        QCOMPARE(treeOf(source),
                 (QStringList{"BdPpal.dat", "BdPpal.pak", "sub/BdGrupos.dat", "sub/old.tmp"}));
        QVERIFY(QFileInfo(path(QStringLiteral("src/sub"))).isDir()); // folders are never deleted
        // Deleting with no matches counts as success.
        QVERIFY(Borrar_Ficheros(source, QStringLiteral("*.nothing")));
    }
};

// No GUI is needed, so a core application is used.
QTEST_GUILESS_MAIN(TstFileCopy)
#include "tst_file_copy.moc"
