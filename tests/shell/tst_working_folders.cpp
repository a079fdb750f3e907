/*
 * Tests the folders the program uses for temporary data. prepareTemporaryDataFolder must create
 * DatosTemp under the data folder, readable by the owner only; it must empty any leftover content
 * without following links; and it must refuse, with a message, a file standing where the folder
 * belongs. The two remove functions must delete both temporary folders and succeed again when
 * there is nothing left to remove. init points the program and data folders into a fresh temporary
 * directory for each test. cleanup clears both settings so that no later test sees paths into a
 * deleted directory.
 */
#include "shell/working_folders.h"
#include "test_support.h"
#include "util/program_folders.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace tovik;

class TstWorkingFolders : public QObject {
    Q_OBJECT

private:
    // Recreated by init before every test, so each test starts from an empty tree.
    std::unique_ptr<QTemporaryDir> m_root;

    QString path(const QString& name) const { return m_root->filePath(name); }

private Q_SLOTS:
    void init() {
        m_root = std::make_unique<QTemporaryDir>();
        QVERIFY(m_root->isValid());
        setDirectorioPrograma(path(QStringLiteral("program")));
        setDirectorioDatosPrograma(path(QStringLiteral("data")));
    }
    void cleanup() {
        setDirectorioPrograma({});
        setDirectorioDatosPrograma({});
    }

    void temporaryDataFolderIsCreatedPrivate() {
        QVERIFY(prepareTemporaryDataFolder());
        QCOMPARE(Directorio_Datos_Temporales(), path(QStringLiteral("data/DatosTemp")));
        QVERIFY(QFileInfo(Directorio_Datos_Temporales()).isDir());
        // 0700 means only the owner may read, write or enter the folder.
        QCOMPARE(test::modeOf(Directorio_Datos_Temporales()), 0700);
    }

    void temporaryDataFolderIsEmptiedWithoutFollowingLinks() {
        const QString folder = path(QStringLiteral("data/DatosTemp"));
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/sub/deeper")));
        QVERIFY(test::writeFile(folder + QStringLiteral("/BdTemp.dat"), "left over"));
        QVERIFY(test::writeFile(folder + QStringLiteral("/.hidden"), "left over"));
        QVERIFY(test::writeFile(folder + QStringLiteral("/sub/deeper/x"), "left over"));
        // Links to things outside: the links go, what they point at stays.
        QVERIFY(QDir().mkpath(path(QStringLiteral("outside"))));
        QVERIFY(test::writeFile(path(QStringLiteral("outside/keep.txt")), "keep"));
        // One link points at a directory and one at a file, both outside the folder being emptied.
        QVERIFY(QFile::link(path(QStringLiteral("outside")), folder + QStringLiteral("/dir")));
        QVERIFY(QFile::link(path(QStringLiteral("outside/keep.txt")),
                            folder + QStringLiteral("/file")));

        QVERIFY(prepareTemporaryDataFolder());

        // Hidden and System widen the listing so that ".hidden" and any leftover link count as
        // entries too.
        QVERIFY(
            QDir(folder)
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
                .isEmpty());
        // The target's content is unchanged, which shows that the links were removed rather than
        // followed.
        QCOMPARE(test::readFile(path(QStringLiteral("outside/keep.txt"))), QByteArray("keep"));
    }

    void aFileInThePlaceOfTheFolderIsReported() {
        QVERIFY(QDir().mkpath(path(QStringLiteral("data"))));
        QVERIFY(test::writeFile(path(QStringLiteral("data/DatosTemp")), "a file"));
        const Result<void> prepared = prepareTemporaryDataFolder();
        QVERIFY(!prepared);
        QVERIFY(prepared.message().contains(QStringLiteral("DatosTemp")));
        // The failed preparation leaves the blocking file untouched.
        QCOMPARE(test::readFile(path(QStringLiteral("data/DatosTemp"))), QByteArray("a file"));
    }

    void bothFoldersAreRemovedAtExit() {
        QVERIFY(prepareTemporaryDataFolder());
        QVERIFY(QDir().mkpath(Directorio_Temporal() + QStringLiteral("/sub")));
        QVERIFY(test::writeFile(Directorio_Temporal() + QStringLiteral("/sub/Temp.ini"), "x"));
        QVERIFY(test::writeFile(Directorio_Datos_Temporales() + QStringLiteral("/t.dat"), "x"));

        QVERIFY(removeTemporaryFolder());
        QVERIFY(removeTemporaryDataFolder());

        QVERIFY(!QFileInfo::exists(Directorio_Temporal()));
        QVERIFY(!QFileInfo::exists(Directorio_Datos_Temporales()));
        // Only the DatosTemp folder under it is removed; the data folder itself remains.
        QVERIFY(QFileInfo(path(QStringLiteral("data"))).isDir());
        // Nothing left to remove is no failure.
        QVERIFY(removeTemporaryFolder());
        QVERIFY(removeTemporaryDataFolder());
    }
};

QTEST_GUILESS_MAIN(TstWorkingFolders)
#include "tst_working_folders.moc"
