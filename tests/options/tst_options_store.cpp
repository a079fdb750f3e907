/*
 * Drives OptionsStore against real files in a fresh temporary data folder for each test, with a
 * scripted dialog service and a fixed fake clock installed as process services. Each test writes a
 * crafted options file, built from the defaults by the helpers below with a chosen version key and
 * start count. It then calls Leer_Opciones and checks the upgraded and obsolete flags, the
 * in-memory record, the dialogs shown and the bytes left on disk. Later tests cover
 * Grabar_Opciones failures, the default-filling functions, monitor-width rules, appearance
 * settings and the process-wide store. Until a store has been loaded, saving writes nothing.
 */
#include "options/appearance_settings.h"
#include "options/options_defaults.h"
#include "options/options_file.h"
#include "options/options_store.h"
#include "security/builtin_values.h"
#include "test_support.h"
#include "util/message_dialogs.h"
#include "util/program_folders.h"
#include "write_failures.h"

#include <QRandomGenerator>
#include <QtEndian>
#include <QtTest>
#include <unistd.h>

using namespace tovik;

namespace {

// Full record length: files the store rewrites have exactly this many bytes, and a longer file is
// read only this far.
constexpr int kSize = OptionsRecord::kSize;
// Text of the error dialog expected whenever an unreadable file is replaced by the defaults.
const QString kReadErrorText =
    QStringLiteral("The program configuration has been initialized due to a read error.");

// Reads a little-endian 32-bit integer at a byte offset of the file image; offset plus 4 must stay
// within bytes.
qint32 int32At(const QByteArray& bytes, int offset) {
    return qFromLittleEndian<qint32>(bytes.constData() + offset);
}

// Serialises a default record for the given display, giving the reference bytes that rewritten
// files are compared against.
QByteArray defaultBytes(const DisplayMetrics& display = {}) {
    OptionsRecord record;
    Opciones_Defecto(record, display);
    return record.toByteArray();
}

// A full-size file: the defaults with a chosen version key and start count.
QByteArray fileWithKey(const QByteArray& rawKey, qint32 starts = 3) {
    QByteArray bytes = defaultBytes();
    // Overwrites only rawKey.size() bytes, so a key shorter than five bytes leaves the default
    // characters after it in place.
    bytes.replace(0, rawKey.size(), rawKey);
    // Places the start count at its field; a read counts one more start, so the default 3 comes
    // back as 4.
    bytes.replace(opt::iNumArranques.offset, 4,
                  QByteArray::fromRawData(reinterpret_cast<const char*>(&starts), 4));
    return bytes;
}

} // namespace

// Each slot runs against the fresh store built in init; a data-driven slot gets the rows of its
// _data table one at a time.
class TestOptionsStore : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void firstStartWritesDefaults();
    void olderShortFileKeepsItsBytes();
    void shortFileIsRewrittenOncePerRun();
    void versionKey_data();
    void versionKey();
    void longerFileIsReadBounded();
    void onlyAWellFormedLaterVersionIsObsolete_data();
    void onlyAWellFormedLaterVersionIsObsolete();
    void unreadableFileThatCannotBeKeptAsideIsNotOverwritten();
    void unreadableFileIsReset();
    void failedWriteKeepsPreviousFile_data();
    void failedWriteKeepsPreviousFile();
    void nothingIsWrittenBeforeLoading();
    void defaultsWithoutSecurityKeepStart();
    void monitorDependentDefaults_data();
    void monitorDependentDefaults();
    void appearanceReset_data();
    void appearanceReset();
    void appearanceSettings_data();
    void appearanceSettings();
    void processWideStoreUsesDataFolder();

private:
    // The options file inside the temporary folder; the process-wide store resolves to this same
    // path once init points the data folder here.
    QString optionsPath() const { return m_dir->filePath(QStringLiteral("Tovik-passwords.opc")); }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<OptionsStore> m_store;
    // Records each message the store would show, so tests can count and inspect them instead of
    // displaying anything.
    test::ScriptedDialogs m_dialogs;
    // Fixed time source: the start date and time fields and the names of files kept aside come
    // from it.
    test::FakeClock m_clock; // 24 September 2018, 10:30:15
    // Install the two fakes as process services for the life of one test.
    std::unique_ptr<ScopedService<DialogService>> m_dialogScope;
    std::unique_ptr<ScopedService<Clock>> m_clockScope;
};

void TestOptionsStore::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Points the program data folder at the temporary folder, so the backup folder default and the
    // process-wide options path land there.
    setDirectorioDatosPrograma(m_dir->path());
    m_dialogs.clear();
    m_dialogScope = std::make_unique<ScopedService<DialogService>>(m_dialogs);
    m_clockScope = std::make_unique<ScopedService<Clock>>(m_clock);
    // Built after the services are installed; nothing is read or written until Leer_Opciones.
    m_store = std::make_unique<OptionsStore>(optionsPath());
}

void TestOptionsStore::cleanup() {
    // Tears down in reverse of init: the store first, then the services it was created under, and
    // the folder last.
    m_store.reset();
    m_clockScope.reset();
    m_dialogScope.reset();
    m_dir.reset();
}

// The first start writes the defaults before counting the start, so the file holds a count of
// 0 and the key "0.00" until the next write.
void TestOptionsStore::firstStartWritesDefaults() {
    bool upgraded = false;
    // Starts true so the check below proves the read clears it.
    bool obsolete = true;
    QVERIFY(m_store->Leer_Opciones(upgraded, obsolete).ok());
    QVERIFY(upgraded);
    QVERIFY(!obsolete);
    QCOMPARE(m_dialogs.count(), 0);

    const QByteArray file = test::readFile(optionsPath());
    QCOMPARE(file.size(), kSize);
    // A length byte of 4 followed by the characters 0.00.
    QCOMPARE(file.left(5), QByteArray("\x04"
                                      "0.00"));
    // Start count field, still 0 on disk.
    QCOMPARE(int32At(file, 10), 0);
    QCOMPARE(file.at(699), '\x01');    // fPosicionVentanas
    QCOMPARE(file.at(195), '\x0a');    // iMinutosClavePasswords
    QCOMPARE(int32At(file, 715), 10);  // iDiasBackup
    QCOMPARE(int32At(file, 6114), -1); // iUltimaPagina
    QCOMPARE(int32At(file, 6110), 1200);
    QCOMPARE(int32At(file, 1350 + 272), 12019);       // connection block
    QCOMPARE(file.mid(3311, 5), QByteArray("Arial")); // rFontForms
    QCOMPARE(int32At(file, 3310 + 52), 8);
    QCOMPARE(file.at(3658 + 56), '\x01'); // rFontEdicion bold
    QCOMPARE(quint32(int32At(file, 2790)), 0x800000u);
    QCOMPARE(file.mid(4449, 1378), QByteArray(1378, '\0')); // rich-text editor block

    // The record in memory has moved past the file: it holds the counted start, the program's
    // version key and the fake clock's start time.
    const OptionsRecord& record = m_store->record();
    QCOMPARE(record.get(opt::sDirBackup), Directorio_Datos_Programa());
    QCOMPARE(record.get(opt::iNumArranques), 1);
    QCOMPARE(record.get(opt::sVersion), Version_Programa().left(4));
    QCOMPARE(record.get(opt::dFechaUltimoArranque), 43367.0);
    // Time of day as a fraction of a day: 10*3600+30*60+15 = 37815 seconds, divided by 86400.
    QCOMPARE(record.get(opt::dHoraUltimoArranque), (10 * 3600 + 30 * 60 + 15) / 86400.0);

    // The next write carries the count of 1 and the program's four-character key, 1.60 here.
    QVERIFY(m_store->Grabar_Opciones().ok());
    const QByteArray saved = test::readFile(optionsPath());
    QCOMPARE(int32At(saved, 10), 1);
    QCOMPARE(saved.left(5), QByteArray("\x04"
                                       "1.60"));
}

void TestOptionsStore::olderShortFileKeepsItsBytes() {
    // A file only as long as the security part, with key 1.50 and a few fields set by hand, stands
    // for an earlier, shorter layout.
    QByteArray old(opt::kSecurityPartSize, '\0');
    old.replace(0, 5,
                QByteArray("\x04"
                           "1.50"));
    old[opt::fClaveGeneral.offset] = 1;
    old[opt::fHayClave.offset] = 1;
    old[opt::iNumArranques.offset] = 7;
    old[opt::iMinutosClaveCampos.offset] = 3;
    QVERIFY(test::writeFile(optionsPath(), old));

    bool upgraded = false;
    bool obsolete = false;
    QVERIFY(m_store->Leer_Opciones(upgraded, obsolete).ok());
    QVERIFY(upgraded);
    QVERIFY(!obsolete);

    const QByteArray file = test::readFile(optionsPath());
    QCOMPARE(file.size(), kSize);
    // The rewrite keeps every byte the file had, key and start count included, and fills only the
    // missing tail from the defaults.
    QCOMPARE(file.left(old.size()), old);
    QCOMPARE(file.mid(old.size()), defaultBytes().mid(old.size()));
    QVERIFY(m_store->record().get(opt::fHayClave));
    // 7 on disk, plus the start counted by this read.
    QCOMPARE(m_store->record().get(opt::iNumArranques), 8);
}

// A truncated current-version file is padded out on the first read; writing the short file back
// and reading again with the same store leaves it untouched, so the padding happens at most once
// per store.
void TestOptionsStore::shortFileIsRewrittenOncePerRun() {
    const QByteArray old = fileWithKey("\x04"
                                       "1.60")
                               .left(1000);
    QVERIFY(test::writeFile(optionsPath(), old));
    bool upgraded = false;
    bool obsolete = false;
    QVERIFY(m_store->Leer_Opciones(upgraded, obsolete).ok());
    QCOMPARE(test::readFile(optionsPath()).size(), kSize);

    QVERIFY(test::writeFile(optionsPath(), old));
    QVERIFY(m_store->Leer_Opciones(upgraded, obsolete).ok());
    QCOMPARE(test::readFile(optionsPath()), old);
}

// Rows pair a raw key (length byte, then characters) with the expected flags and the key the
// record holds afterwards: an older key is replaced by the program's, a newer one is kept.
void TestOptionsStore::versionKey_data() {
    QTest::addColumn<QByteArray>("rawKey");
    QTest::addColumn<bool>("upgraded");
    QTest::addColumn<bool>("obsolete");
    QTest::addColumn<QString>("keyAfter");
    QTest::newRow("same") << QByteArray("\x04"
                                        "1.60")
                          << false << false << "1.60";
    QTest::newRow("older") << QByteArray("\x04"
                                         "1.50")
                           << true << false << "1.60";
    QTest::newRow("newer") << QByteArray("\x04"
                                         "9.99")
                           << false << true << "9.99";
    // 1.6 with length 3 sorts below 1.60, as a shorter text that is a prefix of the longer one.
    QTest::newRow("shorter prefix is lower") << QByteArray("\x03"
                                                           "1.6")
                                             << true << false << "1.60";
}

void TestOptionsStore::versionKey() {
    QFETCH(QByteArray, rawKey);
    QFETCH(bool, upgraded);
    QFETCH(bool, obsolete);
    QFETCH(QString, keyAfter);
    const QByteArray stored = fileWithKey(rawKey);
    QVERIFY(test::writeFile(optionsPath(), stored));

    // The outputs start opposite to the expected values, so each must be set by the read.
    bool wasUpgraded = !upgraded;
    bool wasObsolete = !obsolete;
    QVERIFY(m_store->Leer_Opciones(wasUpgraded, wasObsolete).ok());
    QCOMPARE(wasUpgraded, upgraded);
    QCOMPARE(wasObsolete, obsolete);
    QCOMPARE(m_store->record().get(opt::sVersion), keyAfter);
    // Start count 3 from fileWithKey, plus this start.
    QCOMPARE(m_store->record().get(opt::iNumArranques), 4);
    QCOMPARE(test::readFile(optionsPath()), stored); // the key reaches disk only at a write
}

// A file followed by 5000 bytes of 0xff is read only up to kSize: the record takes the file's own
// bytes, the tail is ignored, and the file stays as it was.
void TestOptionsStore::longerFileIsReadBounded() {
    QByteArray record = fileWithKey("\x04"
                                    "9.99");
    // Clearing a flag that is set by default shows the value came from the file, not from the
    // defaults.
    record[opt::fBarraEstado.offset] = 0;
    const QByteArray file = record + QByteArray(5000, '\xff');
    QVERIFY(test::writeFile(optionsPath(), file));

    bool upgraded = false;
    bool obsolete = false;
    QVERIFY(m_store->Leer_Opciones(upgraded, obsolete).ok());
    // 9.99 is later than the program's key, so the file is reported obsolete.
    QVERIFY(obsolete);
    QVERIFY(!m_store->record().get(opt::fBarraEstado));
    QCOMPARE(m_store->record().toByteArray().mid(opt::iInicioProg.offset),
             record.mid(opt::iInicioProg.offset));
    QCOMPARE(test::readFile(optionsPath()), file);
}

// Only a version text greater than this one's is "later"; a file whose version field is not a
// version text was written by no release: it is unreadable, kept aside, and the defaults go on.
void TestOptionsStore::onlyAWellFormedLaterVersionIsObsolete_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("outcome");
    // A fixed seed gives the same random rows on every run, so a failure can be reproduced.
    QByteArray random(kSize, '\0');
    QRandomGenerator seeded(20181);
    for (char& byte : random)
        byte = char(seeded.generate() & 0xff);
    random[0] = '\x04'; // a plausible length: the characters after it decide
    QTest::newRow("random bytes") << random << "unreadable";
    // 300 bytes from offset 7, so the first byte is whatever the generator produced.
    QTest::newRow("random bytes, short") << random.mid(7, 300) << "unreadable";
    QTest::newRow("zeros") << QByteArray(kSize, '\0') << "unreadable";
    QTest::newRow("empty file") << QByteArray() << "unreadable";
    // Only three bytes: the length byte promises four characters but two are missing.
    QTest::newRow("truncated in the version") << fileWithKey("\x04"
                                                             "1.60")
                                                     .left(3)
                                              << "unreadable";
    QTest::newRow("version with a high byte") << fileWithKey("\x04"
                                                             "\xe9"
                                                             "0.0")
                                              << "unreadable";
    QTest::newRow("version with a letter") << fileWithKey("\x04"
                                                          "1.6x")
                                           << "unreadable";
    QTest::newRow("version without a point") << fileWithKey("\x04"
                                                            "1600")
                                             << "unreadable";
    QTest::newRow("version length 255") << fileWithKey("\xff"
                                                       "1.60")
                                        << "unreadable";
    QTest::newRow("empty version") << fileWithKey(QByteArray("\x00", 1)) << "unreadable";
    QTest::newRow("older") << fileWithKey("\x04"
                                          "1.50")
                           << "older";
    // A file cut to 700 bytes after a well-formed older key is merely old, not unreadable.
    QTest::newRow("older, cut short after the version") << fileWithKey("\x04"
                                                                       "1.50")
                                                               .left(700)
                                                        << "older";
    QTest::newRow("same") << fileWithKey("\x04"
                                         "1.60")
                          << "same";
    QTest::newRow("later") << fileWithKey("\x04"
                                          "9.99")
                           << "later";
}

void TestOptionsStore::onlyAWellFormedLaterVersionIsObsolete() {
    QFETCH(QByteArray, content);
    QFETCH(QString, outcome);
    QVERIFY(test::writeFile(optionsPath(), content));
    // Where an unreadable file is moved: the options path plus a time stamp from the fake clock
    // and .bad.
    const QString aside = optionsPath() + QStringLiteral(".20180924-103015.bad");

    bool upgraded = false;
    bool obsolete = false;
    QVERIFY(m_store->Leer_Opciones(upgraded, obsolete).ok());
    // Every row ends loaded, unreadable ones included, because the defaults take the bad file's
    // place.
    QVERIFY(m_store->loaded());
    QCOMPARE(obsolete, outcome == "later");
    // An unreadable file counts as upgraded, since defaults are written in its place.
    QCOMPARE(upgraded, outcome == "older" || outcome == "unreadable");
    const bool unreadable = outcome == "unreadable";
    QCOMPARE(m_dialogs.count(), unreadable ? 1 : 0);
    QCOMPARE(QFile::exists(aside), unreadable);
    if (!unreadable)
        return;
    QCOMPARE(m_dialogs.last().text, kReadErrorText);
    QCOMPARE(test::readFile(aside), content);
    // The kept copy is readable and writable by its owner only.
    QCOMPARE(QFile::permissions(aside), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                            QFileDevice::ReadUser | QFileDevice::WriteUser);
    const QByteArray rewritten = test::readFile(optionsPath());
    QCOMPARE(rewritten.size(), kSize);
    // Past the five-byte version key, the new file equals the defaults.
    QCOMPARE(rewritten.mid(5), defaultBytes().mid(5));
    QCOMPARE(m_store->record().get(opt::sVersion), Version_Programa().left(4));

    // A second unreadable file in the same second does not replace the first one kept.
    QVERIFY(test::writeFile(optionsPath(), "junk"));
    QVERIFY(m_store->Leer_Opciones(upgraded, obsolete).ok());
    QCOMPARE(test::readFile(aside), content);
    // A second file kept in the same second gets -2 before .bad instead of overwriting the first.
    QCOMPARE(test::readFile(optionsPath() + QStringLiteral(".20180924-103015-2.bad")),
             QByteArray("junk"));
}

// Where the bad file cannot be renamed, it is neither overwritten now nor at the end.
void TestOptionsStore::unreadableFileThatCannotBeKeptAsideIsNotOverwritten() {
    if (::geteuid() == 0)
        QSKIP("the superuser renames inside a read-only folder");
    const QString folder = m_dir->filePath(QStringLiteral("locked"));
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/Tovik-passwords.opc");
    // A zero-filled file is unreadable, so the store tries to move it aside.
    QVERIFY(test::writeFile(path, QByteArray(kSize, '\0')));
    // The owner may list and enter the folder but not create or rename entries in it.
    QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    OptionsStore store(path);

    bool upgraded = false;
    bool obsolete = false;
    const Result<void> read = store.Leer_Opciones(upgraded, obsolete);
    // Write permission comes back before any check can fail, so cleanup can still delete the
    // folder.
    QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ExeOwner));
    QVERIFY(!read.ok());
    QVERIFY2(read.message().contains(QStringLiteral("could not be kept aside")),
             qPrintable(read.message()));
    QVERIFY(!obsolete);
    // The failed read leaves the store unloaded, so the save below writes nothing and the zero
    // file survives.
    QVERIFY(!store.loaded());
    QVERIFY(store.Grabar_Opciones().ok());
    QCOMPARE(test::readFile(path), QByteArray(kSize, '\0'));
}

void TestOptionsStore::unreadableFileIsReset() {
    QVERIFY(QDir().mkpath(optionsPath())); // a folder where the file should be cannot be read
    // Set beforehand to show that the read replaces the whole record with the defaults.
    m_store->record().set(opt::fBarraEstado, false);

    bool upgraded = false;
    bool obsolete = false;
    const Result<void> written = m_store->Leer_Opciones(upgraded, obsolete);
    QCOMPARE(m_dialogs.count(), 1);
    QCOMPARE(m_dialogs.last().text, kReadErrorText);
    QCOMPARE(m_dialogs.last().kind, MessageKind::Error);
    QCOMPARE(m_dialogs.last().caption, Nombre_Programa());
    QVERIFY(m_store->loaded());
    QVERIFY(m_store->record().get(opt::fBarraEstado));
    // The reset record counts this start from zero.
    QCOMPARE(m_store->record().get(opt::iNumArranques), 1);
    QVERIFY(upgraded);
    QVERIFY(!written.ok()); // the folder is still in the way of the rewrite
    QVERIFY(written.message().startsWith(QStringLiteral("The options could not be saved to ")));
}

// Four ways a save can fail; each must leave the previous file intact and no other file in the
// folder.
void TestOptionsStore::failedWriteKeepsPreviousFile_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("full disk") << "full disk";
    QTest::newRow("read-only folder") << "read-only folder";
    QTest::newRow("read-only file") << "read-only file";
    QTest::newRow("folder path is a file") << "folder path is a file";
}

void TestOptionsStore::failedWriteKeepsPreviousFile() {
    QFETCH(QString, how);
    const QByteArray previous = fileWithKey("\x04"
                                            "1.60",
                                            41);
    QVERIFY(test::writeFile(optionsPath(), previous));
    bool upgraded = false;
    bool obsolete = false;
    QVERIFY(m_store->Leer_Opciones(upgraded, obsolete).ok());
    // A change to save, so the attempted write differs from the file on disk.
    m_store->record().set(opt::fBarraEstado, false);

    QString target = optionsPath();
    Result<void> saved;
    if (how == QLatin1String("full disk")) {
        // Caps file size at 4096 bytes for this scope, below kSize, so the write stops partway.
        const test::FileSizeLimit limit(4096);
        saved = m_store->Grabar_Opciones();
    } else if (how == QLatin1String("folder path is a file")) {
        // A path beneath the options file, which is not a folder; writeOptionsFile is called
        // directly to aim at it, and the expected message names this path.
        target = optionsPath() + QStringLiteral("/Tovik-passwords.opc");
        saved = writeOptionsFile(target, m_store->record());
    } else {
        const bool folder = how == QLatin1String("read-only folder");
        const test::ReadOnlyPath readOnly(folder ? m_dir->path() : optionsPath());
        // Where the path cannot be made read-only for this user or system, the row is skipped.
        if (!readOnly.active())
            QSKIP(qPrintable(readOnly.failure()));
        saved = m_store->Grabar_Opciones();
    }
    QVERIFY(!saved.ok());
    // The message names the path with native separators, followed after ': ' by the reason.
    QVERIFY2(saved.message().startsWith(QStringLiteral("The options could not be saved to ") +
                                        QDir::toNativeSeparators(target) + QStringLiteral(": ")),
             qPrintable(saved.message()));
    QCOMPARE(test::readFile(optionsPath()), previous);
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("Tovik-passwords.opc")}); // no temporary file left
}

// Before Leer_Opciones the store is not loaded, and Grabar_Opciones succeeds without creating a
// file.
void TestOptionsStore::nothingIsWrittenBeforeLoading() {
    QVERIFY(!m_store->loaded());
    QVERIFY(m_store->Grabar_Opciones().ok());
    QVERIFY(!QFile::exists(optionsPath()));
}

void TestOptionsStore::defaultsWithoutSecurityKeepStart() {
    OptionsRecord record;
    // Fills each byte with i*7+3, wrapping at 256, so kept bytes can be told apart from default
    // ones.
    for (int i = 0; i < kSize; ++i)
        record.bytes()[i] = static_cast<std::uint8_t>(i * 7 + 3);
    const QByteArray before = record.toByteArray();
    Opciones_Defecto_Sin_Seguridad(record, {});
    const QByteArray after = record.toByteArray();
    // The first 698 bytes are left alone; from byte 698 on, the record equals a full default
    // record.
    QCOMPARE(after.left(698), before.left(698));
    QCOMPARE(after.mid(698), defaultBytes().mid(698));
}

// Widths sit on both sides of the switch points: wrapping and 20 rows begin between 640 and 800,
// the title bar stays and grids turn bold between 800 and 1024, and 25 rows come between 1024 and
// 1920.
void TestOptionsStore::monitorDependentDefaults_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("hideTitleBar");
    QTest::addColumn<bool>("boldGrids");
    QTest::addColumn<bool>("wrapToolbars");
    QTest::addColumn<int>("dropDownRows");
    QTest::newRow("640") << 640 << true << false << false << 15;
    QTest::newRow("800") << 800 << true << false << true << 20;
    QTest::newRow("1024") << 1024 << false << true << true << 20;
    QTest::newRow("1920") << 1920 << false << true << true << 25;
}

void TestOptionsStore::monitorDependentDefaults() {
    QFETCH(int, width);
    QFETCH(bool, hideTitleBar);
    QFETCH(bool, boldGrids);
    QFETCH(bool, wrapToolbars);
    QFETCH(int, dropDownRows);
    const DisplayMetrics display{width};
    OptionsRecord record;
    Opciones_Defecto(record, display);
    QCOMPARE(record.get(opt::fOcultarBarraTitulo), hideTitleBar);
    QCOMPARE(record.get(opt::fGridsBold), boldGrids);
    QCOMPARE(record.get(opt::fWrapToolBars), wrapToolbars);
    QCOMPARE(record.get(opt::rFontInfo).isBold(), boldGrids); // same 800-pixel rule
    QCOMPARE(appearanceFrom(record, display).dropDownRows, dropDownRows);
}

void TestOptionsStore::appearanceReset_data() {
    // Each row passes an AppearancePart as its integer value; a part counts as reset when its
    // checked fields hold their defaults.
    QTest::addColumn<int>("what");
    QTest::addColumn<bool>("fontsReset");
    QTest::addColumn<bool>("coloursReset");
    QTest::newRow("fonts and colours") << 0 << true << true;
    QTest::newRow("fonts only") << 1 << true << false;
    QTest::newRow("colours only") << 2 << false << true;
}

void TestOptionsStore::appearanceReset() {
    QFETCH(int, what);
    QFETCH(bool, fontsReset);
    QFETCH(bool, coloursReset);
    OptionsRecord record;
    Apariencia_Defecto(record, static_cast<AppearancePart>(what), {});

    QCOMPARE(record.get(opt::rFontForms) == defaultWindowFont(), fontsReset);
    QCOMPARE(record.get(opt::cTextoResaltado) == 0x800000u, coloursReset);
    QCOMPARE(record.get(opt::cCamposConFoco) == 0xFFFFE0u, coloursReset);
    if (!fontsReset)
        return;
    // The edit fonts derive from the window font: bold, and 9 points for the memo variant.
    FontRecord edit = defaultWindowFont();
    edit.style = FontRecord::Bold;
    QCOMPARE(record.get(opt::rFontEdicion), edit);
    edit.size = 9;
    QCOMPARE(record.get(opt::rFontEdicionMemo), edit);
    FontRecord info = defaultWindowFont();
    info.size = 9;
    info.colour = 0x800000;
    info.style = FontRecord::Bold;
    QCOMPARE(record.get(opt::rFontInfo), info);
    QCOMPARE(record.get(opt::rFontMemoImp).size, 9);
    QCOMPARE(record.get(opt::rFontImp), defaultWindowFont());
}

void TestOptionsStore::appearanceSettings_data() {
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<bool>("showRecord");
    QTest::addColumn<bool>("confirmDeletions");
    // confirmDeletions is on when either record flag is set.
    QTest::newRow("neither") << false << false << false;
    QTest::newRow("confirm") << true << false << true;
    QTest::newRow("show record") << false << true << true;
}

void TestOptionsStore::appearanceSettings() {
    QFETCH(bool, confirm);
    QFETCH(bool, showRecord);
    QFETCH(bool, confirmDeletions);
    OptionsRecord record;
    Opciones_Defecto(record, {});
    record.set(opt::fConfirmarBorrar, confirm);
    record.set(opt::fVerRegBorrar, showRecord);
    // Non-default values show the grid colour and font are taken from the record.
    record.set(opt::cGrids, 0x123456u);
    FontRecord font = defaultWindowFont();
    font.name = QStringLiteral("Verdana");
    record.set(opt::rFontGrids, font);

    const AppearanceSettings settings = appearanceFrom(record, {});
    QCOMPARE(settings.confirmDeletions, confirmDeletions);
    QCOMPARE(settings.gridColour, 0x123456u);
    QCOMPARE(settings.gridFont, font);
    // Not set here, so it comes from the defaults.
    QCOMPARE(settings.messageTextColour, 0x800000u);
    QVERIFY(settings.applyFonts);
}

// optionsStore() is shared by the whole process; reset clears its loaded state, so this test
// starts from an unloaded store and leaves one behind.
void TestOptionsStore::processWideStoreUsesDataFolder() {
    optionsStore().reset();
    // The process-wide path follows the data folder set in init.
    QCOMPARE(Ruta_Opciones(), optionsPath());
    bool upgraded = false;
    bool obsolete = false;
    QVERIFY(Leer_Opciones(upgraded, obsolete).ok());
    optionsRecord().set(opt::fShowHint, false);
    QVERIFY(Grabar_Opciones().ok());
    // The flag reached disk at its own offset.
    QCOMPARE(test::readFile(optionsPath()).at(opt::fShowHint.offset), '\0');
    optionsStore().reset();
    QVERIFY(!optionsStore().loaded());
    // Reset brings back the default value in memory.
    QVERIFY(optionsRecord().get(opt::fShowHint));
}

QTEST_GUILESS_MAIN(TestOptionsStore)
#include "tst_options_store.moc"
