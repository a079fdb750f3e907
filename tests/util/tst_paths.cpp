/*
 * Tests the path helpers against a temporary folder that initTestCase fills once and every later
 * test shares. The folder holds a 12-byte file, an upper-case extension, a text file, a hidden dot
 * file, a file with no extension and a nested subfolder. The tests cover joining and normalising
 * paths, comparing them, wildcard existence checks, file size, counting and listing files, and
 * picking an initial folder. The last of these also sets the program data folder globally, so it
 * runs last among its checks.
 */
#include "test_support.h"
#include "util/paths.h"
#include "util/program_folders.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace tovik;

class TstPaths : public QObject {
    Q_OBJECT

private:
    // Created when the test object is built and removed with it, so all test functions see the
    // same files.
    QTemporaryDir m_root;

    QString path(const QString& name) const { return m_root.filePath(name); }
    // QVERIFY inside a void helper only returns from the helper; the test is still marked failed,
    // but the caller carries on.
    void makeFile(const QString& name, const QByteArray& bytes = "x") {
        QVERIFY(test::writeFile(path(name), bytes));
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_root.isValid());
        QVERIFY(QDir(m_root.path()).mkpath(QStringLiteral("sub/deeper")));
        // "twelve bytes" is exactly 12 bytes long, which size() checks.
        makeFile(QStringLiteral("BdPpal.dat"), "twelve bytes");
        makeFile(QStringLiteral("BdGrupos.DAT"));
        makeFile(QStringLiteral("notes.txt"));
        // The leading dot makes this a hidden file; counting skips it but pattern checks and
        // listing find it.
        makeFile(QStringLiteral(".hidden.dat"));
        makeFile(QStringLiteral("README"));
    }

    void combine_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "/data/x"
                               << "a.dat"
                               << "/data/x/a.dat";
        QTest::newRow("folder with separator") << "/data/x/"
                                               << "a.dat"
                                               << "/data/x/a.dat";
        QTest::newRow("separator on both sides") << "/data/x/"
                                                 << "/a.dat"
                                                 << "/data/x/a.dat";
        // Every run of doubled separators collapses, including the one formed where folder and
        // name meet.
        QTest::newRow("every doubled separator collapsed") << "/data//x//"
                                                           << "//a"
                                                           << "/data/x/a";
        // When the folder begins with two separators, nothing is collapsed, and the join itself
        // adds a doubled one: "//server//share/" + "/a" gives "//server//share//a".
        QTest::newRow("leading doubled separator keeps them") << "//server//share/"
                                                              << "/a"
                                                              << "//server//share//a";
        // Spaces around both folder and name are trimmed before joining.
        QTest::newRow("trimmed") << "  /data/x"
                                 << "a.dat  "
                                 << "/data/x/a.dat";
        QTest::newRow("dots resolved") << "/data/x/../y/."
                                       << "a.dat"
                                       << "/data/y/a.dat";
        // An empty folder leaves the name unchanged.
        QTest::newRow("empty folder") << ""
                                      << "/etc/a"
                                      << "/etc/a";
        // A separator at the end of the name survives normalisation.
        QTest::newRow("trailing separator kept") << "/data"
                                                 << "x/"
                                                 << "/data/x/";
    }
    void combine() {
        QFETCH(QString, folder);
        QFETCH(QString, name);
        QTEST(Combinar_Ruta(folder, name), "expected");
    }

    void combineRelativeUsesCurrentFolder() {
        // A relative folder is made absolute against the current working folder, but two empty
        // arguments give an empty string rather than that folder.
        QCOMPARE(Combinar_Ruta(QStringLiteral("rel"), QStringLiteral("a")),
                 QDir::currentPath() + QStringLiteral("/rel/a"));
        QCOMPARE(Combinar_Ruta(QString(), QString()), QString());
    }

    void samePath_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("same");
        QTest::newRow("identical") << "/a/b"
                                   << "/a/b" << true;
        QTest::newRow("dots") << "/a/./c/../b"
                              << "/a/b" << true;
        // Comparison is case-sensitive, after "." and ".." have been resolved (previous row).
        QTest::newRow("case counts") << "/a/B"
                                     << "/a/b" << false;
        QTest::newRow("different") << "/a/b"
                                   << "/a/c" << false;
    }
    void samePath() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QTEST(Misma_Ruta(a, b), "same");
    }

    void exists_data() {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("exists");
        QTest::newRow("empty") << "" << false;
        QTest::newRow("blank") << "   " << false;
        QTest::newRow("file") << "BdPpal.dat" << true;
        QTest::newRow("folder") << "sub" << true;
        QTest::newRow("missing") << "nothing.dat" << false;
        // "BD*.dat" matches BdPpal.dat and BdGrupos.DAT, so matching ignores case in both name and
        // extension.
        QTest::newRow("pattern ignores letter case") << "BD*.dat" << true;
        QTest::newRow("pattern finds hidden files") << ".hid*" << true;
        QTest::newRow("pattern matching nothing") << "*.xyz" << false;
        // "READ*.*" matches README, so "*.*" does not require a dot in the name.
        QTest::newRow("star dot star matches names without a dot") << "READ*.*" << true;
        QTest::newRow("question mark") << "notes.tx?" << true;
        QTest::newRow("pattern in a missing folder") << "none/*.dat" << false;
    }
    void exists() {
        QFETCH(QString, pattern);
        // Empty and blank patterns are passed as they are; joining them to the root would turn
        // them into the existing root folder.
        const QString full = pattern.trimmed().isEmpty() ? pattern : path(pattern);
        QTEST(Existe_Fichero(full), "exists");
    }

    void size() {
        QCOMPARE(Tamano_Fichero(path(QStringLiteral("BdPpal.dat"))), qint64(12));
        // A missing file and a folder both report size 0, not an error.
        QCOMPARE(Tamano_Fichero(path(QStringLiteral("missing"))), qint64(0));
        QCOMPARE(Tamano_Fichero(path(QStringLiteral("sub"))), qint64(0));
    }

    void count() {
        // Plain files only: the hidden one and the folder do not count.
        QCOMPARE(Contar_Ficheros(m_root.path(), QStringLiteral("*.dat")), 2);
        // "*.*" counts BdPpal.dat, BdGrupos.DAT, notes.txt and README; the hidden file and the
        // "sub" folder are left out.
        QCOMPARE(Contar_Ficheros(m_root.path(), QStringLiteral("*.*")), 4);
        QCOMPARE(Contar_Ficheros(path(QStringLiteral("missing")), QStringLiteral("*.*")), 0);
        // An empty folder counts nothing rather than falling back to the current folder.
        QCOMPARE(Contar_Ficheros(QString(), QStringLiteral("*.*")), 0);
    }

    void list_data() {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("folders");
        QTest::addColumn<bool>("extensions");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("files with extensions")
            << "*.dat" << false << true << QStringList{".hidden.dat", "BdGrupos.DAT", "BdPpal.dat"};
        QTest::newRow("without extensions")
            << "Bd*" << false << false << QStringList{"BdGrupos", "BdPpal"};
        QTest::newRow("folders when asked") << "s*" << true << true << QStringList{"sub"};
        QTest::newRow("no folders unless asked") << "s*" << false << true << QStringList{};
    }
    void list() {
        QFETCH(QString, pattern);
        QFETCH(bool, folders);
        QFETCH(bool, extensions);
        QFETCH(QStringList, names);
        // The second argument chooses bare names (false) or full paths (true); both calls must
        // list the same entries in the same order.
        QCOMPARE(Listar_Ficheros(path(pattern), false, folders, extensions), names);
        QStringList full;
        for (const QString& name : names)
            full.append(path(name));
        QCOMPARE(Listar_Ficheros(path(pattern), true, folders, extensions), full);
    }

    void initialFolder() {
        // Expected folder results carry a trailing separator.
        const QString sub = withTrailingSeparator(path(QStringLiteral("sub")));
        // An existing folder is returned itself, with a separator added, even when a fallback is
        // given.
        QCOMPARE(Carpeta_Inicial(path(QStringLiteral("sub/deeper")), sub),
                 path(QStringLiteral("sub/deeper/")));
        // For an existing file, its containing folder is returned.
        QCOMPARE(Carpeta_Inicial(path(QStringLiteral("notes.txt")), QString()),
                 withTrailingSeparator(m_root.path()));
        // For a missing path, the fallback is used after trimming its spaces.
        QCOMPARE(Carpeta_Inicial(path(QStringLiteral("missing")), QStringLiteral("  ") + sub), sub);
        // This sets the program data folder, so it must come after the calls above that expect no
        // such fallback.
        setDirectorioDatosPrograma(path(QStringLiteral("sub")));
        // With no usable path and an empty fallback, the data folder is returned with a separator
        // added.
        QCOMPARE(Carpeta_Inicial(path(QStringLiteral("missing")), QString()), sub);
    }
};

QTEST_GUILESS_MAIN(TstPaths)
#include "tst_paths.moc"
