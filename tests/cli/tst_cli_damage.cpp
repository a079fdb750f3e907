/*
 * Drives tovik-cli through a password-protected data folder damaged in one of several ways,
 * checking what list reports and with which exit code, and then what repair does to the table
 * files. A single data-driven slot carries all the expectations per row: the input typed as the
 * password, list's and repair's codes and texts, which table file repair must replace, and whether
 * the listing afterwards matches the one taken before the damage. damageFiles applies the damage
 * only after that clean listing, and test::tableFiles snapshots the tables so the changed files
 * and the copy under .damaged can be compared.
 */
#include "../data/data_fixture.h"
#include "cli_process.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace tovik;
using test::cliProcess;
using test::Run;

// Damaged table files, a missing key-derivation file and a wrong password through tovik-cli: what
// `list` says of each and with which exit code, and what `repair` then does.
class TestCliDamage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void damagedFilesAreNamedAndRepaired_data();
    void damagedFilesAreNamedAndRepaired();
};

namespace {

// Ways damageFiles spoils the folder; None serves the wrong-password row, where every file stays
// whole.
enum class Damage { MainFirstPage, MainZeros, GroupsZeros, DerivationFileDeleted, None };

// Returns false when reading back, writing or removing fails, or for a value outside the enum.
bool damageFiles(const QString& data, Damage what) {
    // Overwrites a file with as many null bytes as it held, so its size stays the same.
    const auto zero = [](const QString& path) {
        return test::writeFile(path, QByteArray(test::readFile(path).size(), '\0'));
    };
    switch (what) {
    case Damage::MainFirstPage: {
        QByteArray bytes = test::readFile(data + "/BdPpal.dat");
        // Each of the 64 bytes at offsets 200 to 263 is XORed with 0x5A, which the row expects to
        // make the first page unreadable.
        for (int i = 200; i < 264; ++i)
            bytes[i] = static_cast<char>(bytes[i] ^ 0x5A);
        return test::writeFile(data + "/BdPpal.dat", bytes);
    }
    case Damage::MainZeros:
        return zero(data + "/BdPpal.dat");
    case Damage::GroupsZeros:
        return zero(data + "/BdGrupos.dat");
    case Damage::DerivationFileDeleted:
        return QFile::remove(data + "/BdKeys.kdf");
    case Damage::None:
        return true;
    }
    return false;
}

const QByteArray kSecret = "Secret12";

} // namespace

void TestCliDamage::damagedFilesAreNamedAndRepaired_data() {
    QTest::addColumn<Damage>("what");
    QTest::addColumn<QByteArray>("typed");
    QTest::addColumn<int>("listCode");
    QTest::addColumn<QByteArray>("listSays");
    QTest::addColumn<int>("repairCode");
    QTest::addColumn<QByteArray>("repairSays");
    QTest::addColumn<QString>("repaired"); // the one table file a repair replaces; empty: none
    QTest::addColumn<bool>("allRows");     // the records list as before once it is repaired

    // The right password followed by a newline, as the CLI reads it from standard input.
    const QByteArray right = kSecret + '\n';
    QTest::newRow("first page of BdPpal flipped")
        << Damage::MainFirstPage << right << 1 << QByteArray("BdPpal in ") << 1
        << QByteArray("BdPpal: its first page could not be read; ") << "BdPpal.dat" << true;
    QTest::newRow("BdPpal zeroed")
        << Damage::MainZeros << right << 1 << QByteArray("BdPpal in ") << 1
        << QByteArray("no row could be salvaged") << "BdPpal.dat" << false;
    QTest::newRow("BdGrupos zeroed")
        << Damage::GroupsZeros << right << 1 << QByteArray("BdGrupos in ") << 1
        << QByteArray("BdGrupos: its first page could not be read") << "BdGrupos.dat" << false;
    QTest::newRow("BdKeys.kdf deleted")
        << Damage::DerivationFileDeleted << right << 1 << QByteArray("BdKeys.kdf is missing") << 1
        << QByteArray("BdKeys.kdf is missing") << QString() << false;
    // Two wrong lines are typed, so any second prompt also reads a wrong password; both list and
    // repair exit 3.
    QTest::newRow("wrong password")
        << Damage::None << QByteArray("Wrong123\nWrong456\n") << 3 << QByteArray("is not correct")
        << 3 << QByteArray("is not correct") << QString() << false;
}

void TestCliDamage::damagedFilesAreNamedAndRepaired() {
    QFETCH(Damage, what);
    QFETCH(QByteArray, typed);
    QFETCH(int, listCode);
    QFETCH(QByteArray, listSays);
    QFETCH(int, repairCode);
    QFETCH(QByteArray, repairSays);
    QFETCH(QString, repaired);
    QFETCH(bool, allRows);

    QTemporaryDir root;
    const QString data = root.path() + "/Datos";
    QCOMPARE(cliProcess({"--data", root.path(), "init"}).code, 0);
    QCOMPARE(cliProcess({"--data", root.path(), "passwd"}, kSecret + '\n' + kSecret + '\n').code,
             0);
    const Run listedBefore = cliProcess({"--data", root.path(), "list"}, kSecret + '\n');
    QCOMPARE(listedBefore.code, 0);
    QVERIFY(damageFiles(data, what));
    const QMap<QString, QByteArray> filesBefore = test::tableFiles(data);

    const Run list = cliProcess({"--data", root.path(), "list"}, typed);
    QCOMPARE(list.code, listCode);
    QVERIFY2(list.err.contains(listSays), list.err.constData());
    // Damage is not a wrong password, and a wrong password is not damage.
    const bool damaged = listCode == 1 && !repaired.isEmpty();
    if (damaged)
        QVERIFY2(list.err.contains("is damaged") && list.err.contains("run tovik-cli repair"),
                 list.err.constData());
    // The password phrase appears exactly when list exits 3, and never for damage.
    QVERIFY2(list.err.contains("The password is not valid") == (listCode == 3),
             list.err.constData());
    if (listCode != 3)
        QVERIFY2(!list.err.contains("not correct"), list.err.constData());

    const Run repair = cliProcess({"--data", root.path(), "repair"}, typed);
    QCOMPARE(repair.code, repairCode);
    // The expected text may come on either stream, so both are searched together.
    QVERIFY2((repair.out + repair.err).contains(repairSays), repair.err.constData());
    const QStringList changed = test::changedFiles(filesBefore, test::tableFiles(data));
    // Exactly the named table file changed, or none at all.
    QCOMPARE(changed, repaired.isEmpty() ? QStringList() : QStringList{repaired});
    const QStringList copies = QDir(data + "/.damaged").entryList(QDir::Files);
    // One kept copy for a repaired table, and none when nothing was replaced.
    QCOMPARE(copies.size(), repaired.isEmpty() ? 0 : 1);
    if (repaired.isEmpty())
        return;
    // The single copy under .damaged holds the bytes the table had just before repair ran.
    QCOMPARE(test::readFile(data + "/.damaged/" + copies.first()), filesBefore.value(repaired));
    const Run listedAfter = cliProcess({"--data", root.path(), "list"}, kSecret + '\n');
    QCOMPARE(listedAfter.code, 0);
    // Only rows where repair keeps every row must list as before the damage; for the others,
    // opening again with exit 0 suffices.
    if (allRows)
        QCOMPARE(listedAfter.out, listedBefore.out);
}

QTEST_GUILESS_MAIN(TestCliDamage)
#include "tst_cli_damage.moc"
