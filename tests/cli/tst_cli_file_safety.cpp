/*
 * Runs tovik-cli export, backup and import against targets set up to be refused or to fail, and
 * checks the exit code, the error text, and that the target and any file it leads to are
 * unchanged. plant builds each kind of target (pipe, socket, folder, device, links, and entries
 * owned by another uid in a root-owned sticky folder), and describe reduces a path to a string so
 * its state before and after can be compared. Rows that need another owner or an ordinary user are
 * skipped unless the test runs as root; the ordinary user's data is a chowned copy of root's,
 * prepared in initTestCase. FullDisk and test::FileSizeLimit make writes fail for the full-disk
 * and size-limit rows, and import rows compare the table bytes before and after.
 */
#include "cli_process.h"
#include "test_support.h"
#include "write_failures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

using namespace tovik;
using test::cliProcess;
using test::Run;

namespace {

// The owner of the entries planted by "another user": neither root nor nobody, so that it is
// another user for both kinds of run.
constexpr uid_t kOtherUser = 1;

// The path in the file system's encoding, for the POSIX calls that take a char pointer.
QByteArray native(const QString& path) {
    return QFile::encodeName(path);
}

// What a path holds, enough to see that nothing changed: its kind, a link's target, a file's
// bytes, a device's numbers.
QByteArray describe(const QString& path) {
    // lstat, not stat, so a link is described as itself rather than by what it points to; a failed
    // lstat counts as absent.
    struct stat info {};
    if (::lstat(native(path).constData(), &info) != 0)
        return "absent";
    if (S_ISLNK(info.st_mode))
        return "link to " + native(QFile::symLinkTarget(path));
    if (S_ISREG(info.st_mode))
        return "file holding " + test::readFile(path);
    if (S_ISFIFO(info.st_mode))
        return "fifo";
    if (S_ISSOCK(info.st_mode))
        return "socket";
    if (S_ISDIR(info.st_mode))
        return "folder";
    if (S_ISCHR(info.st_mode))
        return "device " + QByteArray::number(major(info.st_rdev)) + ',' +
               QByteArray::number(minor(info.st_rdev));
    return "other";
}

// The temporary files of a write that failed, left in the folder.
QStringList leftovers(const QString& folder) {
    // Hidden and System are included so the dot-named temporaries are listed.
    return QDir(folder).entryList({".tovik-*"}, QDir::Files | QDir::Hidden | QDir::System);
}

bool makeSocket(const QString& path) {
    // Binding the Unix socket creates its node at path; closing the descriptor afterwards leaves
    // that node in place.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path is cut to fit sun_path, and the zeroed address keeps the last byte as the
    // terminator.
    std::strncpy(address.sun_path, native(path).constData(), sizeof address.sun_path - 1);
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

bool setOwner(const QString& path, uid_t user) {
    // lchown changes a link itself, not its target; the user id is used as the group id too.
    return ::lchown(native(path).constData(), user, user) == 0;
}

bool setMode(const QString& path, mode_t mode) {
    return ::chmod(native(path).constData(), mode) == 0;
}

// A shared folder as /tmp is: root's, sticky and writable by everyone.
bool makeSharedFolder(const QString& path) {
    // Mode 01777 is the sticky bit plus read, write and search for everyone.
    return QDir().mkpath(path) && setOwner(path, 0) && setMode(path, 01777);
}

// A target planted for an export: the path given to the command, and a second path that a write
// through a link would change.
struct Planted {
    QString path;
    QString watched;
};

// Plants the kind of target in the folder; the runner's entries belong to `runner`.
Planted plant(const QString& kind, const QString& folder, uid_t runner) {
    // The first kinds plant export.csv directly in folder; the shared-folder kinds plant inside
    // folder/shared instead.
    const QString target = folder + "/export.csv";
    const auto owned = [runner](const QString& path) { return setOwner(path, runner); };
    if (kind == "fifo")
        return ::mkfifo(native(target).constData(), 0600) == 0 && owned(target)
                   ? Planted{target, target}
                   : Planted{};
    if (kind == "socket")
        return makeSocket(target) && owned(target) ? Planted{target, target} : Planted{};
    if (kind == "folder")
        return QDir().mkdir(target) && owned(target) ? Planted{target, target} : Planted{};
    if (kind == "device") {
        // A twin of /dev/null where root may make one; an ordinary user is given /dev/null.
        if (::geteuid() != 0 || runner != 0)
            return {"/dev/null", "/dev/null"};
        return ::mknod(native(target).constData(), S_IFCHR | 0666, makedev(1, 3)) == 0
                   ? Planted{target, target}
                   : Planted{};
    }
    if (kind == "own link") {
        const QString real = folder + "/real.csv";
        // The link and its real file both belong to the runner, so only the link itself causes
        // refusal, and real.csv must keep its content.
        return test::writeFile(real, "keep") && owned(real) && QFile::link(real, target) &&
                       owned(target)
                   ? Planted{target, real}
                   : Planted{};
    }
    if (kind == "dangling link") {
        const QString nowhere = folder + "/nowhere.csv";
        // The link's target does not exist; a write through it would create nowhere.csv, and
        // describe would then no longer report it as absent.
        return QFile::link(nowhere, target) && owned(target) ? Planted{target, nowhere} : Planted{};
    }
    // The remaining kinds need the root-owned sticky folder; an unknown kind also creates it
    // before returning empty.
    const QString shared = folder + "/shared";
    if (!makeSharedFolder(shared))
        return {};
    if (kind == "other's link in shared") {
        const QString real = folder + "/elsewhere.csv";
        const QString link = shared + "/export.csv";
        // The real file lies outside the shared folder; only the link inside it is given to
        // kOtherUser.
        return test::writeFile(real, "keep") && QFile::link(real, link) &&
                       setOwner(link, kOtherUser)
                   ? Planted{link, real}
                   : Planted{};
    }
    if (kind == "other's file in shared") {
        const QString theirs = shared + "/export.csv";
        return test::writeFile(theirs, "theirs") && setOwner(theirs, kOtherUser)
                   ? Planted{theirs, theirs}
                   : Planted{};
    }
    if (kind == "through other's link in shared") {
        const QString elsewhere = folder + "/elsewhere";
        const QString link = shared + "/linked";
        // The planted path goes through another user's link to a folder; the watched path is where
        // the export would land if that link were followed.
        return QDir().mkdir(elsewhere) && QFile::link(elsewhere, link) && setOwner(link, kOtherUser)
                   ? Planted{link + "/export.csv", elsewhere + "/export.csv"}
                   : Planted{};
    }
    return {};
}

// A tmpfs mounted on the folder for a scope and filled up, so that the next write finds the disk
// full. failure() says why it could not be (for a QSKIP).
class FullDisk {
public:
    // When not root, or when the mount fails, it only records why in m_failure and leaves the
    // folder as it was; on success it mounts a 256 KiB tmpfs and fills it.
    explicit FullDisk(const QString& folder)
        : m_folder(folder) {
        if (::geteuid() != 0) {
            m_failure = QStringLiteral("only root can mount a small file system to fill");
            return;
        }
        if (::mount("tmpfs", native(folder).constData(), "tmpfs", 0, "size=256k,mode=0700") != 0) {
            m_failure = QStringLiteral("a tmpfs cannot be mounted here: %1")
                            .arg(QString::fromLocal8Bit(std::strerror(errno)));
            return;
        }
        m_mounted = true;
        fill();
    }
    ~FullDisk() {
        // A lazy detach, so the unmount goes through even if something still holds the mount open.
        if (m_mounted)
            ::umount2(native(m_folder).constData(), MNT_DETACH);
    }
    // Not copyable, so only one object ever unmounts the folder.
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    const QString& failure() const { return m_failure; }

private:
    // Writes 4 KiB blocks to a file named filler until write returns 0 or an error, which on the
    // small tmpfs happens once it is full; the filler stays, and the test expects it to be the
    // only file afterwards.
    void fill() {
        const int fd =
            ::open(native(m_folder + "/filler").constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        const QByteArray block(4096, 'x');
        while (fd >= 0 && ::write(fd, block.constData(), block.size()) > 0) {
        }
        if (fd >= 0)
            ::close(fd);
    }

    QString m_folder;
    bool m_mounted = false;
    QString m_failure;
};

// Concatenates every .dat file under data/Datos in entryList's order, so an import that changes
// any table shows as a difference.
QByteArray tableBytes(const QString& data) {
    QByteArray bytes;
    for (const QString& file : QDir(data + "/Datos").entryList({"*.dat"}, QDir::Files))
        bytes += test::readFile(data + "/Datos/" + file);
    return bytes;
}

// A keepassxc-csv file of many rows.
QByteArray csvRows(int rows) {
    // A header plus the given number of rows, each with its own title, password and URL, numbered
    // from 0.
    QByteArray bytes = "\"Group\",\"Title\",\"Username\",\"Password\",\"URL\",\"Notes\"\n";
    for (int i = 0; i < rows; ++i)
        bytes += "\"Root\",\"Site " + QByteArray::number(i) + "\",\"user\",\"pw-" +
                 QByteArray::number(i) + "\",\"https://s" + QByteArray::number(i) +
                 ".example\",\"\"\n";
    return bytes;
}

} // namespace

// Exports, backups and imports through tovik-cli: a target that is not a regular file of the
// user's own is refused and left as it was, standard output is the way to stream, a full disk
// or a size limit is named, and an import reads only a whole regular file.
class TestCliFileSafety : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void exportRefusesTargetsThatAreNotTheUsersFiles_data();
    void exportRefusesTargetsThatAreNotTheUsersFiles();
    void exportStreamsToStandardOutput();
    void fullDiskAndSizeLimitAreNamed_data();
    void fullDiskAndSizeLimitAreNamed();
    void importReadsOnlyWholeRegularFiles_data();
    void importReadsOnlyWholeRegularFiles();

private:
    // A data folder with one record.
    bool prepareData(const QString& data);

    // In the build tree: the system's temporary folder may be closed to other users.
    QTemporaryDir m_dir{test::outputPath(QStringLiteral("file-safety-XXXXXX"))};
    // Root's data folder with one record, made in initTestCase.
    QString m_data;
    // The ordinary user's copy; it stays empty when no ordinary user is available, and the rows
    // that need it skip.
    QString m_ordinaryData;
};

bool TestCliFileSafety::prepareData(const QString& data) {
    // Runs one command and logs its arguments, code and error text when it exits non-zero, so a
    // failing setup says why.
    const auto run = [](const QStringList& arguments, const QByteArray& input = {}) {
        const Run done = cliProcess(arguments, input);
        if (done.code != 0)
            qWarning() << arguments << done.code << done.err;
        return done.code == 0;
    };
    // The record's first password is what exportStreamsToStandardOutput later looks for in the
    // exported text.
    return run({"--data", data, "init"}) &&
           run({"--data", data, "add", "--name", "Mail", "--site", "Web|https://x.example|ana"},
               "pw-one-Zq8\npw-two-Xy5\n");
}

void TestCliFileSafety::initTestCase() {
    QVERIFY(m_dir.isValid());
    // The ordinary user must reach its folders inside.
    QVERIFY(setMode(m_dir.path(), 0755));
    m_data = m_dir.filePath("data");
    QVERIFY(prepareData(m_data));
    // Without an ordinary user only root's data is set up, and the ordinary rows skip.
    if (!test::ordinaryUserUnavailable().isEmpty())
        return;
    const QString home = m_dir.filePath("ordinary");
    QVERIFY(QDir().mkdir(home));
    // The home belongs to the ordinary user and is closed to others.
    QVERIFY(setOwner(home, test::ordinaryUser()) && setMode(home, 0700));
    // A copy of root's (the initial databases beside the program are closed to other users).
    m_ordinaryData = home + "/data";
    QVERIFY(test::copyTree(m_data, m_ordinaryData));
    const QString user = QString::number(test::ordinaryUser());
    // chown -R gives every file of the copy to the ordinary user, with that id as the group as
    // well.
    QCOMPARE(QProcess::execute("chown", {"-R", user + ":" + user, m_ordinaryData}), 0);
}

void TestCliFileSafety::exportRefusesTargetsThatAreNotTheUsersFiles_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("ordinary"); // run as an ordinary user, not as root
    QTest::addColumn<QString>("said");
    const QString notRegular = QStringLiteral("not a regular file; it is not replaced");
    const QString link = QStringLiteral("is a symbolic link; files are not written through links");
    const QString others = QStringLiteral("belongs to another user in a shared folder");
    // Both runners get rows for the four kinds that plant on either; the remaining kinds run only
    // as root.
    for (const bool ordinary : {false, true}) {
        const char* who = ordinary ? "ordinary user" : "root";
        QTest::addRow("fifo, %s", who) << "fifo" << ordinary << "a pipe (FIFO), " + notRegular;
        QTest::addRow("device, %s", who) << "device" << ordinary << "a device, " + notRegular;
        QTest::addRow("own link, %s", who) << "own link" << ordinary << link;
        QTest::addRow("other's link in a shared folder, %s", who)
            << "other's link in shared" << ordinary << link;
    }
    QTest::newRow("socket") << "socket" << false << "a socket, " + notRegular;
    QTest::newRow("folder") << "folder" << false << "a folder, " + notRegular;
    QTest::newRow("dangling link") << "dangling link" << false << link;
    QTest::newRow("other's file in a shared folder")
        << "other's file in shared" << false << "export.csv " + others;
    QTest::newRow("through other's link in a shared folder")
        << "through other's link in shared" << false
        << "a symbolic link of another user in a shared folder; it is not followed";
}

void TestCliFileSafety::exportRefusesTargetsThatAreNotTheUsersFiles() {
    QFETCH(QString, kind);
    QFETCH(bool, ordinary);
    QFETCH(QString, said);
    // Skips the ordinary-user rows when there is no such user, and, when not root, any row that
    // needs chown to another id.
    if (ordinary && !test::ordinaryUserUnavailable().isEmpty())
        QSKIP(qPrintable(test::ordinaryUserUnavailable()));
    if (::geteuid() != 0 && (kind.contains("other's") || ordinary))
        QSKIP("planting another user's entries needs root");
    const QString rows = m_dir.filePath("rows");
    QVERIFY(QDir().mkpath(rows));
    // Each row gets its own world-searchable folder under rows, so an ordinary user can reach its
    // targets.
    QTemporaryDir row(rows + "/export-XXXXXX");
    QVERIFY(setMode(row.path(), 0755));
    const uid_t runner = ordinary ? test::ordinaryUser() : ::geteuid();
    const QString folder = row.filePath("targets");
    QVERIFY(QDir().mkdir(folder) && setOwner(folder, runner));
    const Planted planted = plant(kind, folder, runner);
    QVERIFY(!planted.path.isEmpty());
    // Both the given path and the watched one are described, so a write through a link is caught
    // too.
    const QByteArray before = describe(planted.path) + " / " + describe(planted.watched);

    const QStringList arguments{"--data",   ordinary ? m_ordinaryData : m_data,
                                "export",   planted.path,
                                "--format", "keepassxc-csv"};
    const Run run = ordinary ? test::cliProcessAsOrdinaryUser(arguments) : cliProcess(arguments);
    // A refusal is exit 1, with the row's text on standard error and no success summary on
    // standard output.
    QVERIFY2(run.code == 1, run.err.constData());
    QVERIFY2(QString::fromUtf8(run.err).contains(said), run.err.constData());
    QVERIFY2(!run.out.contains("Exported"), run.out.constData());
    QCOMPARE(describe(planted.path) + " / " + describe(planted.watched), before);
    // No temporary file named .tovik-* is left beside the target.
    QCOMPARE(leftovers(QFileInfo(planted.path).absolutePath()), QStringList());
}

// "-" writes the records to standard output and nothing else there; the summary goes to the
// error stream.
void TestCliFileSafety::exportStreamsToStandardOutput() {
    QTemporaryDir dir;
    const Run run = cliProcess({"--data", m_data, "export", "-", "--format", "keepassxc-csv"});
    QVERIFY2(run.code == 0, run.err.constData());
    QVERIFY2(run.out.contains("Title") && run.out.contains("Mail"), run.out.constData());
    QVERIFY(run.out.contains("pw-one-Zq8"));
    QVERIFY(!run.out.contains("Exported"));
    QVERIFY2(run.err.contains("records") && run.err.contains("to standard output"),
             run.err.constData());
    // The dash must not be taken as a file name in the working directory.
    QVERIFY(!QFileInfo::exists(QDir::current().filePath("-")));
}

void TestCliFileSafety::fullDiskAndSizeLimitAreNamed_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("fullDisk"); // else a file size limit (ulimit -f)
    QTest::addColumn<QString>("said");
    const QString full = QStringLiteral("The disk is full");
    const QString limit = QStringLiteral("The file is larger than the allowed size");
    const QString exported = QStringLiteral("export.csv could not be written: ");
    const QString archive = QStringLiteral("Cannot write to archive. ");
    QTest::newRow("export, size limit") << "export" << false << exported + limit;
    QTest::newRow("backup, size limit") << "backup" << false << archive;
    QTest::newRow("export, full disk") << "export" << true << exported + full;
    QTest::newRow("backup, full disk") << "backup" << true << archive;
}

// Nothing is left behind: no target, no temporary file.
void TestCliFileSafety::fullDiskAndSizeLimitAreNamed() {
    QFETCH(QString, command);
    QFETCH(bool, fullDisk);
    QFETCH(QString, said);
    const QString full = QStringLiteral("The disk is full.");
    const QString limit = QStringLiteral("The file is larger than the allowed size.");
    QTemporaryDir dir;
    const QString folder = dir.filePath("out");
    QVERIFY(QDir().mkdir(folder));
    // optional, so the mount exists only for full-disk rows and is undone when the slot returns.
    std::optional<FullDisk> disk;
    if (fullDisk) {
        disk.emplace(folder);
        if (!disk->failure().isEmpty())
            QSKIP(qPrintable(disk->failure()));
    }
    const QStringList arguments =
        command == "export"
            ? QStringList{"--data",   m_data,         "export", folder + "/export.csv",
                          "--format", "keepassxc-csv"}
            : QStringList{"--data", m_data, "backup", "--to", folder, "--no-date"};
    Run run;
    {
        // The size limit is held only within this scope around the child's run and is gone before
        // the checks that follow.
        std::optional<test::FileSizeLimit> sizeLimit;
        if (!fullDisk)
            sizeLimit.emplace(64);
        run = cliProcess(arguments);
    }
    QVERIFY2(run.code == 1, run.err.constData());
    QVERIFY2(QString::fromUtf8(run.err).contains(said), run.err.constData());
    // Both the command's own prefix and the cause, ending in a full stop, must appear.
    QVERIFY2(QString::fromUtf8(run.err).contains(fullDisk ? full : limit), run.err.constData());
    // On the full disk only the filler remains; under the size limit the folder is empty: no
    // partial target and no temporary file.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System),
             fullDisk ? QStringList{"filler"} : QStringList());
}

void TestCliFileSafety::importReadsOnlyWholeRegularFiles_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("said");
    QTest::newRow("fifo without a writer")
        << "fifo" << 2 << "is a pipe (FIFO); only a regular file";
    QTest::newRow("folder") << "folder" << 2 << "is a folder; only a regular file";
    QTest::newRow("device") << "device" << 2 << "is a device; only a regular file";
    QTest::newRow("cut while read") << "cut" << 1 << "changed while it was read";
}

// Refused before anything is written: the tables stay as they were.
void TestCliFileSafety::importReadsOnlyWholeRegularFiles() {
    QFETCH(QString, kind);
    QFETCH(int, code);
    QFETCH(QString, said);
    QTemporaryDir dir;
    const QString data = dir.filePath("data");
    QVERIFY(test::copyTree(m_data, data));
    QString file = dir.filePath("import.csv");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (kind == "fifo")
        QVERIFY(::mkfifo(native(file).constData(), 0600) == 0);
    else if (kind == "folder")
        QVERIFY(QDir().mkdir(file));
    else if (kind == "device")
        file = QStringLiteral("/dev/zero");
    else {
        QVERIFY(test::writeFile(file, csvRows(4000)));
        // The cut row imports a real CSV with the TOVIK_CUT_WHILE_READ library preloaded and
        // TOVIK_CUT_FILE naming the file, set only in the child's environment.
        environment.insert("LD_PRELOAD", QStringLiteral(TOVIK_CUT_WHILE_READ));
        environment.insert("TOVIK_CUT_FILE", file);
    }
    const QByteArray before = tableBytes(data);

    // The CLI binary is run directly so it gets the custom environment; --password-stdin is given
    // with empty input.
    const Run run = test::runProcess(
        QStringLiteral(TOVIK_CLI_PATH),
        {"--password-stdin", "--data", data, "import", file, "--format", "keepassxc-csv"}, {},
        environment);
    QVERIFY2(run.code == code, run.err.constData());
    QVERIFY2(QString::fromUtf8(run.err).contains(said), run.err.constData());
    // The table bytes are unchanged, so nothing was written before the refusal.
    QVERIFY(tableBytes(data) == before);
}

QTEST_GUILESS_MAIN(TestCliFileSafety)
#include "tst_cli_file_safety.moc"
