#include "data/catalogue.h"
#include "data/database_unlock.h"
#include "data/maintenance.h"
#include "data/modulo_datos.h"
#include "data_fixture.h"
#include "engine/engine_codes.h"
#include "engine/sql_dialect.h"
#include "engine/table.h"
#include "security/program_password.h"
#include "security/table_keys.h"
#include "table_keys_fixture.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace tovik;

// A table file damaged in each of the ways that look alike to SQLCipher, or the key-derivation
// file gone, or a wrong password: what the unlock says of each, and what a repair then does.
namespace {

const QString kPassword = QStringLiteral("Secret12");

enum class Damage {
    MainFirstPage,
    MainSalt,
    MainCutInFirstPage,
    MainZeros,
    GroupsZeros,
    DerivationFileDeleted,
    DerivationSaltFlipped,
    None,
};

void flip(QByteArray& bytes, qsizetype from, qsizetype count) {
    for (qsizetype i = from; i < from + count; ++i)
        bytes[i] = static_cast<char>(bytes[i] ^ 0x5A);
}

bool damage(const QString& folder, Damage what) {
    const QString main = QDir(folder).filePath(QStringLiteral("BdPpal.dat"));
    QByteArray bytes = test::readFile(main);
    switch (what) {
    case Damage::MainFirstPage:
        flip(bytes, 200, 64); // inside the first page, after the salt
        return test::writeFile(main, bytes);
    case Damage::MainSalt:
        flip(bytes, 3, 1);
        return test::writeFile(main, bytes);
    case Damage::MainCutInFirstPage:
        return QFile::resize(main, 2000);
    case Damage::MainZeros:
        return test::writeFile(main, QByteArray(bytes.size(), '\0'));
    case Damage::GroupsZeros: {
        const QString groups = QDir(folder).filePath(QStringLiteral("BdGrupos.dat"));
        return test::writeFile(groups, QByteArray(test::readFile(groups).size(), '\0'));
    }
    case Damage::DerivationFileDeleted:
        return QFile::remove(keyDerivationPath(folder));
    case Damage::DerivationSaltFlipped: {
        QByteArray kdf = test::readFile(keyDerivationPath(folder));
        flip(kdf, 20, 1);
        return test::writeFile(keyDerivationPath(folder), kdf);
    }
    case Damage::None:
        return true;
    }
    return false;
}

QStringList damagedCopies(const QString& folder) {
    return QDir(QDir(folder).filePath(engine::kDamagedFolder)).entryList(QDir::Files);
}

} // namespace

class TestDamagedFiles : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void damageIsNamedAndRepaired_data();
    void damageIsNamedAndRepaired();
};

void TestDamagedFiles::damageIsNamedAndRepaired_data() {
    QTest::addColumn<Damage>("what");
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<int>("code");         // of the unlock; 0: it opens
    QTest::addColumn<QString>("message");  // a part of the unlock's sentence
    QTest::addColumn<int>("asked");        // password questions at the unlock
    QTest::addColumn<QString>("repaired"); // the table a repair rebuilds; empty: none is run
    QTest::addColumn<bool>("allRows");     // the repaired table came back with every row

    const QStringList right{kPassword};
    const QStringList wrong{QStringLiteral("Wrong123"), QStringLiteral("Wrong456")};
    const int damaged = engine::kDamagedTable;
    // The blob store opens with the key of the password typed: the main table is damaged. Its
    // rows are on other pages than the first, so a new first page brings them all back.
    QTest::newRow("first page of BdPpal flipped")
        << Damage::MainFirstPage << right << damaged << "BdPpal" << 1 << kBdPpal << true;
    // Without its salt no page of the file can be read: it comes back empty, kept aside.
    QTest::newRow("salt of BdPpal flipped")
        << Damage::MainSalt << right << damaged << "BdPpal" << 1 << kBdPpal << false;
    QTest::newRow("BdPpal cut inside its first page")
        << Damage::MainCutInFirstPage << right << damaged << "BdPpal" << 0 << kBdPpal << false;
    // A file of zeros is no table under any key: nothing is asked to say so; the repair asks
    // for the password to rebuild it under.
    QTest::newRow("BdPpal zeroed")
        << Damage::MainZeros << right << damaged << "BdPpal" << 0 << kBdPpal << false;
    // The groups are under the built-in key: no password of theirs can be wrong.
    QTest::newRow("BdGrupos zeroed")
        << Damage::GroupsZeros << right << 0 << QString() << 1 << kBdGrupos << false;
    // Without the key-derivation file no password gives the key: nothing is asked.
    QTest::newRow("BdKeys.kdf deleted")
        << Damage::DerivationFileDeleted << right << kKeyDerivationUnusable
        << "is missing: the tables under the program password cannot be opened without it" << 0
        << QString() << false;
    QTest::newRow("salt of BdKeys.kdf flipped")
        << Damage::DerivationSaltFlipped << right << kKeyDerivationUnusable
        << "BdKeys.kdf is damaged" << 0 << QString() << false;
    QTest::newRow("wrong password") << Damage::None << wrong << engine::kWrongPassword
                                    << "is not correct" << 2 << QString() << false;
}

void TestDamagedFiles::damageIsNamedAndRepaired() {
    QFETCH(Damage, what);
    QFETCH(QStringList, typed);
    QFETCH(int, code);
    QFETCH(QString, message);
    QFETCH(int, asked);
    QFETCH(QString, repaired);
    QFETCH(bool, allRows);

    test::DataFolderFixture data;
    QVERIFY(data.openModule());
    QVERIFY(data.setProgramPassword(kPassword).ok());
    data.closeModule();
    ProgramPassword::instance().clear();
    const QString folder = data.folder();
    const qint64 rowsBefore = test::rowsUnder(folder, repaired.isEmpty() ? kBdPpal : repaired,
                                              repaired == kBdGrupos ? QString() : kPassword);
    QVERIFY(rowsBefore > 0);
    QVERIFY(damage(folder, what));
    const QMap<QString, QByteArray> before = test::tableFiles(folder);

    for (const QString& answer : typed)
        data.entry.answers.append(answer);
    TFormModuloDatos module;
    const Result<void> unlocked = unlockDatabases(module);
    QCOMPARE(unlocked.ok() ? 0 : unlocked.failure().code, code);
    if (!unlocked)
        QVERIFY2(unlocked.message().contains(message), qPrintable(unlocked.message()));
    QCOMPARE(data.entry.asked(), asked);
    // Only a password that was refused is called not valid, once for each attempt.
    const int refusals =
        static_cast<int>(data.dialogs.texts().count(QStringLiteral("The password is not valid")));
    QCOMPARE(refusals, code == engine::kWrongPassword ? asked : 0);
    if (what == Damage::GroupsZeros) {
        engine::Table groups(module.DbBds, kBdGrupos);
        const Result<void> opened = groups.open();
        QCOMPARE(opened.failure().code, engine::kDamagedTable);
        QVERIFY2(opened.message().contains(QStringLiteral("BdGrupos")) &&
                     opened.message().contains(QStringLiteral("damaged")),
                 qPrintable(opened.message()));
    }
    if (repaired.isEmpty())
        return;

    // The repair works on the damaged table, under the key that opens the others.
    data.dialogs.clear();
    QVERIFY(!maintainDatabases(module, MaintenanceMode::Repair)); // rows may be lost: no success
    const QString report = data.dialogs.texts().join(QLatin1Char('\n'));
    QVERIFY2(report.contains(repaired + QStringLiteral(": its first page could not be read")),
             qPrintable(report));
    QVERIFY2(!report.contains(QStringLiteral("password is not correct")), qPrintable(report));
    QCOMPARE(test::changedFiles(before, test::tableFiles(folder)),
             QStringList{repaired + QStringLiteral(".dat")});
    const QStringList copies = damagedCopies(folder);
    QCOMPARE(copies.size(), 1);
    QVERIFY(copies.first().startsWith(repaired + QLatin1Char(' ')));
    QCOMPARE(test::readFile(
                 QDir(folder).filePath(engine::kDamagedFolder + QLatin1Char('/') + copies.first())),
             before.value(repaired + QStringLiteral(".dat")));
    const QString password = repaired == kBdGrupos ? QString() : kPassword;
    const qint64 rowsAfter = test::rowsUnder(folder, repaired, password);
    QCOMPARE(rowsAfter, allRows ? rowsBefore : 0);
    // Every table opens again, each under its own key.
    for (const QString& table : programTables())
        QVERIFY2(test::rowsUnder(folder, table,
                                 keyWitnessOf(table).isEmpty() ? QString() : kPassword) >= 0,
                 qPrintable(table));
}

QTEST_GUILESS_MAIN(TestDamagedFiles)
#include "tst_damaged_files.moc"
