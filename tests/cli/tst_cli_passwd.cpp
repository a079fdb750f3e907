#include "../data/data_fixture.h"
#include "cli_process.h"
#include "data/catalogue.h"
#include "engine/database.h"
#include "engine/session.h"
#include "engine/table.h"
#include "engine/table_maintenance.h"
#include "security/builtin_values.h"
#include "security/program_password.h"
#include "security/table_keys.h"
#include "table_keys_fixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using namespace tovik;
using test::cliProcess;
using test::copyTree;
using test::Run;

// tovik-cli passwd killed at any moment: the next start leaves the data opening with exactly one
// of the two passwords, the old or the new, with every record.
class TestCliPasswd : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void killedChangeLocksNobodyOut_data();
    void killedChangeLocksNobodyOut();

private:
    void prepare();

    // A data folder under the old password, kept to start each kill from, its records as listed
    // with the old password, and how long an uninterrupted change takes.
    struct Fixture {
        QTemporaryDir root;
        QTemporaryDir pristine;
        QByteArray listed;
        qint64 blobs = 0;
        qint64 changeMs = 0;
    } m_fixture;
};

namespace {

const QByteArray kOldPassword = "Old12345";
const QByteArray kNewPassword = "New12345";
const QByteArray kChangeInput = kOldPassword + '\n' + kNewPassword + '\n' + kNewPassword + '\n';
constexpr int kBlobCount = 4;

// The rows of the blob store read under the password; -1 when it does not open with it.
qint64 blobRowsWith(const QString& data, const QByteArray& password) {
    return test::rowsUnder(data, kBdBlobs, QString::fromUtf8(password));
}

} // namespace

void TestCliPasswd::prepare() {
    QVERIFY(m_fixture.root.isValid() && m_fixture.pristine.isValid());
    const QString root = m_fixture.root.path();
    QCOMPARE(cliProcess({"--data", root, "init"}).code, 0);
    // Some megabytes of blobs, so that a change takes long enough to be stopped half-way.
    QVERIFY(test::addRandomBlobs(root + "/Datos", kBlobCount));
    const Run set =
        cliProcess({"--data", root, "passwd"}, kOldPassword + '\n' + kOldPassword + '\n');
    QVERIFY2(set.code == 0, set.err.constData());
    const Run listed = cliProcess({"--data", root, "list"}, kOldPassword + '\n');
    QCOMPARE(listed.code, 0);
    QVERIFY(listed.out.contains("Example Bank"));
    m_fixture.listed = listed.out;
    m_fixture.blobs = blobRowsWith(root + "/Datos", kOldPassword);
    QCOMPARE(m_fixture.blobs, qint64(kBlobCount));
    QVERIFY(copyTree(root, m_fixture.pristine.path()));

    // How long a whole change takes here, so that the kills fall across all of it: timed the
    // way the kills run, on a fresh copy of the data.
    QVERIFY(copyTree(m_fixture.pristine.path(), root));
    QElapsedTimer timer;
    timer.start();
    const Run timing = cliProcess({"--data", root, "passwd"}, kChangeInput);
    m_fixture.changeMs = timer.elapsed();
    QVERIFY2(timing.code == 0, timing.err.constData());
    QCOMPARE(cliProcess({"--data", root, "list"}, kNewPassword + '\n').out, m_fixture.listed);
}

void TestCliPasswd::killedChangeLocksNobodyOut_data() {
    QTest::addColumn<int>("percent");
    QTest::addColumn<QString>("trigger");
    for (int percent = 0; percent <= 100; percent += 7)
        QTest::addRow("killed at %d%%", percent) << percent << QString();
    // The commit is a small part of the whole: these kills fall inside it for certain.
    for (const char* file :
         {"BdBlobs.dat.new", "BdKeys.kdf.new", ".rewrite-journal", "BdPpal.dat.new"})
        QTest::addRow("killed once %s is there", file) << 0 << QString::fromLatin1(file);
}

void TestCliPasswd::killedChangeLocksNobodyOut() {
    QFETCH(int, percent);
    QFETCH(QString, trigger);
    if (m_fixture.changeMs == 0)
        prepare();
    QVERIFY(m_fixture.changeMs > 0);
    const QString root = m_fixture.root.path();
    QVERIFY(copyTree(m_fixture.pristine.path(), root));

    const test::KilledRun change = test::killedCliProcess(
        {"--data", root, "passwd"}, kChangeInput, m_fixture.changeMs * percent / 100,
        trigger.isEmpty() ? QString() : root + "/Datos/" + trigger);
    QVERIFY(change.started);

    // The next start finishes or undoes what the killed process left.
    const Run withOld = cliProcess({"--data", root, "list"}, kOldPassword + '\n');
    const Run withNew = cliProcess({"--data", root, "list"}, kNewPassword + '\n');
    QVERIFY2((withOld.code == 0) != (withNew.code == 0),
             (withOld.err + " / " + withNew.err).constData());
    const bool changed = withNew.code == 0;
    QCOMPARE((changed ? withNew : withOld).out, m_fixture.listed);
    const QByteArray inForce = changed ? kNewPassword : kOldPassword;
    QCOMPARE(blobRowsWith(root + "/Datos", inForce), m_fixture.blobs);
    // The options agree: the data does not open without a password.
    QVERIFY(cliProcess({"--data", root, "list"}).code != 0);
    const QStringList left =
        QDir(root + "/Datos")
            .entryList({"*.new", "*.tmp", "*.tmp-journal", ".rewrite-journal*"},
                       QDir::Files | QDir::Hidden);
    QVERIFY2(left.isEmpty(), qPrintable(left.join(", ")));
    qInfo("killed %s at %lld ms: the %s password is in force",
          change.wasRunning ? "while running" : "after the end", m_fixture.changeMs * percent / 100,
          changed ? "new" : "old");
}

QTEST_GUILESS_MAIN(TestCliPasswd)
#include "tst_cli_passwd.moc"
