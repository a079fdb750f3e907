#include "../data/data_fixture.h"
#include "cli_process.h"
#include "test_support.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

using namespace tovik;
using test::cliProcess;
using test::modeOf;
using test::Run;

namespace {

bool setMode(const QString& path, int mode) {
    return ::chmod(QFile::encodeName(path).constData(), mode_t(mode)) == 0;
}

// Every entry under the folder (the folder too) whose mode is not 0700 for a folder or 0600 for a
// file, with its mode.
QStringList widerEntries(const QString& folder) {
    QStringList wider;
    const auto check = [&](const QString& path, bool isFolder) {
        const int mode = modeOf(path);
        if (mode != (isFolder ? 0700 : 0600))
            wider.append(QStringLiteral("%1 %2").arg(path).arg(mode, 0, 8));
    };
    check(folder, true);
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        check(it.filePath(), it.fileInfo().isDir());
    }
    return wider;
}

bool setOwner(const QString& path, uid_t user) {
    return ::lchown(QFile::encodeName(path).constData(), user, user) == 0;
}

// The mode and owner of every entry under the folder (the folder too), links not followed.
QStringList modesAndOwners(const QString& folder) {
    QStringList entries;
    const auto note = [&](const QString& path) {
        struct stat info {};
        if (::lstat(QFile::encodeName(path).constData(), &info) == 0)
            entries.append(QStringLiteral("%1 %2 %3")
                               .arg(QDir(folder).relativeFilePath(path))
                               .arg(info.st_mode, 0, 8)
                               .arg(info.st_uid));
    };
    note(folder);
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        note(it.next());
    entries.sort();
    return entries;
}

bool ran(const Run& run) {
    if (run.code != 0)
        qWarning() << run.code << run.err;
    return run.code == 0;
}

} // namespace

// The child processes inherit a umask of 000: nothing the program makes may depend on it.
class TestCliPrivateFiles : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { m_umask = ::umask(0); }
    void cleanupTestCase() { ::umask(m_umask); }

    void everythingWrittenIsPrivate();
    void widerModesAreTightenedAtStart_data();
    void widerModesAreTightenedAtStart();
    void givenFoldersAreRefusedOrLeftAsTheyAre_data();
    void givenFoldersAreRefusedOrLeftAsTheyAre();

private:
    mode_t m_umask = 022;
};

// Checked after each command: the next start would tighten what a command left wider.
void TestCliPrivateFiles::everythingWrittenIsPrivate() {
    QTemporaryDir dir;
    const QString home = dir.filePath("home/TovikPasswords_Eng"); // made by init, parents too
    const QStringList data{"--data", home};
    const auto runAndCheck = [&](const QStringList& arguments, const QByteArray& input,
                                 int code = 0) {
        const Run run = cliProcess(data + arguments, input);
        if (run.code != code) {
            qWarning() << arguments.first() << run.code << run.err;
            return false;
        }
        const QStringList wider = widerEntries(home);
        if (!wider.isEmpty())
            qWarning().noquote() << arguments.first() << "left:" << wider.join(' ');
        return wider.isEmpty();
    };
    QVERIFY(runAndCheck({"init"}, {}));
    QCOMPARE(modeOf(dir.filePath("home")), 0700);
    QVERIFY(runAndCheck({"add", "--name", "Mail", "--site", "Web|https://x.example|ana"},
                        "pw-one-Zq8\npw-two-Xy5\n"));
    QVERIFY(runAndCheck(
        {"backup", "--to", home + "/backups", "--no-date", "--volume-size", "65536"}, {}));
    QVERIFY(QFile::exists(home + "/backups/Backup Tovik Passwords 1.60.002")); // volumes too
    QVERIFY(runAndCheck({"compact"}, {}));
    // A repair that rebuilds a table and keeps the damaged file aside; rows are lost, so it fails.
    QVERIFY(test::halveMainTable(home + "/Datos/BdPpal.dat", 60).ok());
    QVERIFY(runAndCheck({"repair"}, {}, 1));
    QCOMPARE(QDir(home + "/Datos/.damaged").entryList(QDir::Files).size(), 1);
    const QStringList archives = QDir(home + "/backups").entryList({"*.bck"}, QDir::Files);
    QCOMPARE(archives.size(), 1);
    QVERIFY(runAndCheck({"restore", home + "/backups/" + archives.first(), "--yes"}, {}));
    QVERIFY(runAndCheck({"passwd"}, "Secret1\nSecret1\n"));
    QVERIFY(runAndCheck({"passwd"}, "Secret1\nOther22\nOther22\n"));
    QVERIFY(runAndCheck({"list"}, "Other22\n"));

    QVERIFY(QFileInfo::exists(home + "/Datos/.locks"));
    QVERIFY(!QDir(home).entryList({"*.opc"}, QDir::Files).isEmpty());
}

// A folder and files left readable by others (an older release, a copy) are tightened by the
// next start of any command that opens the data folder.
void TestCliPrivateFiles::widerModesAreTightenedAtStart_data() {
    QTest::addColumn<QStringList>("command");
    QTest::newRow("list") << QStringList{"list"};
    QTest::newRow("tables") << QStringList{"tables"};
}

void TestCliPrivateFiles::widerModesAreTightenedAtStart() {
    QFETCH(QStringList, command);
    QTemporaryDir dir;
    const QString home = dir.filePath("data");
    QVERIFY(ran(cliProcess({"--data", home, "init"})));
    QVERIFY(setMode(home, 0755));
    QVERIFY(setMode(home + "/Datos", 0777));
    const QStringList files = QDir(home + "/Datos").entryList({"*.dat"}, QDir::Files);
    QVERIFY(!files.isEmpty());
    for (const QString& file : files)
        QVERIFY(setMode(home + "/Datos/" + file, 0644));
    for (const QString& file : QDir(home).entryList(QDir::Files))
        QVERIFY(setMode(home + "/" + file, 0666));
    QVERIFY(!widerEntries(home).isEmpty());

    QVERIFY(ran(cliProcess(QStringList{"--data", home} + command)));
    const QStringList wider = widerEntries(home);
    QVERIFY2(wider.isEmpty(), qPrintable(wider.join('\n')));
}

// A folder the program is merely given keeps its modes; one that is not the user's own (another
// user's, writable by all, sticky) is refused before anything in it changes, and so is a
// "Datos" of another user or a link to nothing.
void TestCliPrivateFiles::givenFoldersAreRefusedOrLeftAsTheyAre_data() {
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("ordinary"); // run as an ordinary user, not as root
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("said");
    const QString notOwn =
        QStringLiteral("the program keeps its data only in a folder of your own");
    for (const bool ordinary : {false, true}) {
        const char* who = ordinary ? "ordinary user" : "root";
        QTest::addRow("given folder, generate, %s", who)
            << "given"
            << "generate" << ordinary << 0 << QString();
        QTest::addRow("another user's folder, generate, %s", who)
            << "other's"
            << "generate" << ordinary << 1 << "belongs to another user; " + notOwn;
        QTest::addRow("another user's Datos, init, %s", who)
            << "other's Datos"
            << "init" << ordinary << 1 << "Datos belongs to another user; it is not used";
    }
    QTest::newRow("writable by all, generate")
        << "writable by all"
        << "generate" << false << 1
        << "is shared with other users (every user may write in it); " + notOwn;
    QTest::newRow("sticky, list") << "sticky"
                                  << "list" << false << 1
                                  << "is shared with other users (it is sticky)";
    QTest::newRow("Datos a link to nothing, init")
        << "dangling Datos"
        << "init" << false << 1 << "is a link to nothing";
}

void TestCliPrivateFiles::givenFoldersAreRefusedOrLeftAsTheyAre() {
    QFETCH(QString, setup);
    QFETCH(QString, command);
    QFETCH(bool, ordinary);
    QFETCH(int, code);
    QFETCH(QString, said);
    if (ordinary && !test::ordinaryUserUnavailable().isEmpty())
        QSKIP(qPrintable(test::ordinaryUserUnavailable()));
    if (::geteuid() != 0 && (setup.startsWith("other's") || ordinary))
        QSKIP("making another user's folders needs root");
    // In the build tree: the system's temporary folder may be closed to other users.
    QTemporaryDir dir(test::outputPath(QStringLiteral("private-files-XXXXXX")));
    QVERIFY(setMode(dir.path(), 0755));
    const uid_t runner = ordinary ? test::ordinaryUser() : ::geteuid();
    // Root's folders are "another user's" for the ordinary user, nobody's for root.
    const uid_t other = ordinary ? 0 : 65534;
    const QString given = dir.filePath("given");
    QVERIFY(QDir().mkdir(given));
    for (const char* name : {"Temp", "DatosTemp", "Temp/work"}) {
        QVERIFY(QDir(given).mkdir(name));
        QVERIFY(setMode(given + "/" + name, 0755));
        QVERIFY(setOwner(given + "/" + name, runner));
    }
    QVERIFY(test::writeFile(given + "/Temp/work/notes.txt", "shared notes"));
    QVERIFY(setMode(given + "/Temp/work/notes.txt", 0644));
    QVERIFY(setOwner(given + "/Temp/work/notes.txt", runner));
    QVERIFY(setOwner(given, setup == "other's" ? other : runner));
    const QMap<QString, mode_t> modes{{"given", 0755},           {"other's", 0755},
                                      {"writable by all", 0777}, {"sticky", 01755},
                                      {"other's Datos", 0700},   {"dangling Datos", 0700}};
    QVERIFY(setMode(given, modes.value(setup)));
    if (setup == "other's Datos") {
        QVERIFY(QDir(given).mkdir("Datos"));
        QVERIFY(setOwner(given + "/Datos", other));
    }
    if (setup == "dangling Datos")
        QVERIFY(QFile::link(dir.filePath("nowhere"), given + "/Datos"));
    const QStringList before = modesAndOwners(given);

    const QStringList arguments{"--data", given, command};
    const Run run = ordinary ? test::cliProcessAsOrdinaryUser(arguments) : cliProcess(arguments);
    QVERIFY2(run.code == code, run.err.constData());
    QVERIFY2(QString::fromUtf8(run.err).contains(said), run.err.constData());
    QCOMPARE(modesAndOwners(given), before);
}

QTEST_GUILESS_MAIN(TestCliPrivateFiles)
#include "tst_cli_private_files.moc"
